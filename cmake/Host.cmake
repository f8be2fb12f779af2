# The host configuration: the platform-free code with its tests, fuzzers and benchmarks, and
# the installer builder.
if(BUILD_TESTING)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    file(GLOB portable_test_sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/portable/*.cpp
        ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
    add_executable(portable_tests ${portable_test_sources})
    target_link_libraries(portable_tests PRIVATE quendo_portable GTest::gtest GTest::gtest_main)
    target_include_directories(portable_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(portable_tests PRIVATE QUENDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}/")
    quendo_check_no_separator(portable_tests)
    quendo_test_program(portable_tests)
    gtest_discover_tests(portable_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
endif()

file(GLOB quendo_host_extra CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/CMakeLists.host.cmake
    ${CMAKE_SOURCE_DIR}/*/*/CMakeLists.host.cmake)
foreach(extra ${quendo_host_extra})
    include(${extra})
endforeach()
