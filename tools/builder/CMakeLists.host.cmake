# The installer builder for the machine it runs on; CLI11 comes from the system's include folder.
set(cli11_include /usr/include)
include(${CMAKE_SOURCE_DIR}/tools/builder/BuilderTargets.cmake)
if(BUILD_TESTING)
    gtest_discover_tests(builder_tests DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES)
    quendo_test_program(builder_tests)
endif()
