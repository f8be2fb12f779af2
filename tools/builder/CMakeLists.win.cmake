# The installer builder as a Windows program. CLI11 is header-only under /usr/include/CLI, but
# /usr/include itself must stay out of a cross build (its C library headers are the host's), so
# the build gets a folder that holds only a link to CLI.
set(cli11_include ${CMAKE_BINARY_DIR}/cli11-include)
file(MAKE_DIRECTORY ${cli11_include})
file(CREATE_LINK /usr/include/CLI ${cli11_include}/CLI SYMBOLIC)
include(${CMAKE_SOURCE_DIR}/tools/builder/BuilderTargets.cmake)
if(BUILD_TESTING)
    # Under Wine, so that the Windows name conversion (WideCharToMultiByte) is tested too, and the
    # installer's decoder of each architecture reads what the builder wrote.
    quendo_add_wine_gtests(builder_tests 300)
endif()

# The demo installer, built by the Windows tool under Wine from the real stub and the demo
# payload: the command line, the wide-argument path and the stub checks against the real
# QuendoSetup.exe. Wine sees the build machine's files on drive Z:.
if(BUILD_TESTING AND TARGET QuendoSetup AND TARGET demo_payload)
    add_test(NAME Builder.DemoInstaller
        COMMAND quendo-builder --stub Z:$<TARGET_FILE:QuendoSetup>
                --folder Z:${QUENDO_DEMO_PAYLOAD} --output Z:${CMAKE_BINARY_DIR}/QuendoDemoSetup.exe)
    set_tests_properties(Builder.DemoInstaller PROPERTIES
        ENVIRONMENT "QUENDO_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT 120)
    quendo_test_needs(quendo-builder QuendoSetup demo_payload)
endif()

# The engine's tests install from installers that the builder made.
if(BUILD_TESTING AND TARGET win_tests)
    target_link_libraries(win_tests PRIVATE quendo_builder)
endif()
