# The wizard driver: a console program that drives a running installer from outside.
add_executable(WizardDriver ${CMAKE_SOURCE_DIR}/tests/gui/WizardDriver.cpp)
target_link_libraries(WizardDriver PRIVATE user32 shell32 comctl32)
target_include_directories(WizardDriver PRIVATE ${CMAKE_SOURCE_DIR})

# Times the status page's log (figures in docs/benchmarks.md). It shows the real pages, so it
# carries their resources.
add_executable(StatusLogBenchmark ${CMAKE_SOURCE_DIR}/tests/gui/StatusLogBenchmark.cpp
    ${CMAKE_SOURCE_DIR}/tests/win/WinTests.rc)
target_link_libraries(StatusLogBenchmark PRIVATE quendo_win)

# End-to-end tests of the real installers under Wine, driven by WizardDriver of the same
# architecture (cases in wizard-test.sh). Each case has a prefix and a wineserver of its own and shows windows, so the
# cases run one at a time and alone. They need QuendoDemoSetup.exe, which Builder.DemoInstaller
# makes.
if(BUILD_TESTING)
    foreach(case pages install-plain install-startup install-all-users install-from-hangul-folder
            install-signed install-hand-made exchanged-payload swap
            cdrom no-payload second-instance cancel uninstall-plain uninstall-startup
            uninstall-all-users uninstall-user-files reinstall uninstall-refused)
        add_test(NAME Gui.${case}
            COMMAND ${CMAKE_SOURCE_DIR}/tests/gui/wizard-test.sh ${CMAKE_BINARY_DIR} ${case})
        set_tests_properties(Gui.${case} PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 600
            FIXTURES_REQUIRED quendo_demo_installer)
    endforeach()

    # The builder's file, which adds Builder.DemoInstaller, is included after this one; its
    # properties can be set only once it exists.
    function(quendo_gui_demo_installer_fixture)
        if(TEST Builder.DemoInstaller)
            set_tests_properties(Builder.DemoInstaller PROPERTIES
                FIXTURES_SETUP quendo_demo_installer)
        endif()
    endfunction()
    cmake_language(DEFER CALL quendo_gui_demo_installer_fixture)
endif()
