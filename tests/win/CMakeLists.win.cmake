# The Windows tests carry the wizard's dialog templates, picture and common-controls manifest.
if(TARGET win_tests)
    target_sources(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/win/WinTests.rc)
    # The dialog-template test reads the installer program built beside the tests.
    if(TARGET QuendoSetup)
        add_dependencies(win_tests QuendoSetup)
    endif()
endif()

# The wizard's pages at 144 and 192 DPI (WizardDpiTest, which the 96-DPI run covers too), each
# in a prefix of its own whose DPI is set (run-at-dpi.sh).
if(TARGET win_tests)
    foreach(dpi 144 192)
        add_test(NAME WizardDpi.${dpi}
            COMMAND ${CMAKE_SOURCE_DIR}/tests/win/run-at-dpi.sh ${CMAKE_BINARY_DIR} ${dpi}
                    $<TARGET_FILE:win_tests> --gtest_filter=WizardDpiTest.*)
        set_tests_properties(WizardDpi.${dpi} PROPERTIES
            ENVIRONMENT "QUENDO_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 600
            FAIL_REGULAR_EXPRESSION "Running 0 tests")
    endforeach()
endif()
