# The Windows tests carry the wizard's dialog templates, picture and common-controls manifest.
if(TARGET win_tests)
    target_sources(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/win/WinTests.rc)
endif()
