# The Windows tests carry the wizard's dialog templates, picture and common-controls manifest.
if(TARGET win_tests)
    target_sources(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/win/WinTests.rc)
    # The dialog-template test reads the installer program built beside the tests.
    if(TARGET QuendoSetup)
        add_dependencies(win_tests QuendoSetup)
    endif()
endif()
