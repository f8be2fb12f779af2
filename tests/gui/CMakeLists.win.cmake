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
# architecture (cases in wizard-test.sh). Each case has a prefix, a wineserver and an X display
# of its own (Xvfb), so the cases run side by side with each other and with the in-process tests:
# no window of another test can take the keyboard focus from the case's wizard. They need
# QuendoDemoSetup.exe, which Builder.DemoInstaller makes.
#
# The second pass of the test command (code page 1252) leaves out the cases whose behaviour
# cannot depend on the code page beyond what another case of that pass shows (label
# codepage-free): second-instance and cancel read and write no text (page states and a mutex of
# ASCII name); swap, install-signed and no-payload add to install-plain and cdrom only what lies in
# bytes and ASCII paths (a file lock, a command line naming another installer, a certificate
# table, a missing payload).
if(BUILD_TESTING)
    set(quendo_gui_codepage_free second-instance cancel swap install-signed no-payload)
    foreach(case pages install-plain install-startup install-all-users install-from-hangul-folder
            install-signed install-hand-made exchanged-payload swap
            cdrom no-payload second-instance cancel uninstall-plain uninstall-startup
            uninstall-all-users uninstall-user-files reinstall uninstall-refused
            uninstall-record-writable)
        add_test(NAME Gui.${case}
            COMMAND ${CMAKE_SOURCE_DIR}/tests/gui/wizard-test.sh ${CMAKE_BINARY_DIR} ${case})
        set(labels gui)
        if(case IN_LIST quendo_gui_codepage_free)
            list(APPEND labels codepage-free)
        endif()
        set_tests_properties(Gui.${case} PROPERTIES LABELS "${labels}" TIMEOUT 600
            FIXTURES_REQUIRED quendo_demo_installer)
    endforeach()
    quendo_test_needs(WizardDriver QuendoSetup quendo-builder demo_payload)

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
