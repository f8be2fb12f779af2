# The installer builder, for the host and for Windows: a library with the logic, the thin
# command-line tool quendo-builder and its tests. Included by CMakeLists.host.cmake and
# CMakeLists.win.cmake; cli11_include is the folder that holds CLI/.

add_library(quendo_builder STATIC ${QUENDO_BUILDER_SOURCES})
target_include_directories(quendo_builder PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tools/builder)
find_package(Threads REQUIRED)
target_link_libraries(quendo_builder PUBLIC quendo_portable Threads::Threads)
# SHA-256 (CSha256) from the platform: OpenSSL's libcrypto on the host (Debian's libssl-dev),
# CNG on Windows, through the installer's own use of it in the Windows library.
if(WIN32)
    target_link_libraries(quendo_builder PUBLIC quendo_win)
else()
    find_package(OpenSSL REQUIRED COMPONENTS Crypto)
    target_sources(quendo_builder PRIVATE tools/builder/Sha256OpenSsl.cpp)
    target_link_libraries(quendo_builder PUBLIC OpenSSL::Crypto)
endif()

add_executable(quendo-builder tools/builder/main.cpp)
target_include_directories(quendo-builder SYSTEM PRIVATE ${cli11_include})
target_link_libraries(quendo-builder PRIVATE quendo_builder)
if(WIN32)
    target_link_libraries(quendo-builder PRIVATE shell32)
endif()
quendo_check_no_separator(quendo-builder)

if(BUILD_TESTING)
    file(GLOB builder_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/builder/tests/*.cpp)
    if(WIN32)
        # On Windows the installer's own decoder reads what the builder wrote.
        file(GLOB builder_win_test_sources CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/tools/builder/tests/win/*.cpp)
        list(APPEND builder_test_sources ${builder_win_test_sources})
    else()
        # On the host the tests also run the command-line tool itself.
        file(GLOB builder_host_test_sources CONFIGURE_DEPENDS
            ${CMAKE_SOURCE_DIR}/tools/builder/tests/host/*.cpp)
        list(APPEND builder_test_sources ${builder_host_test_sources})
    endif()
    add_executable(builder_tests ${builder_test_sources})
    if(NOT WIN32)
        target_compile_definitions(builder_tests PRIVATE
            QUENDO_BUILDER_PATH="$<TARGET_FILE:quendo-builder>")
        add_dependencies(builder_tests quendo-builder)
    endif()
    target_link_libraries(builder_tests PRIVATE quendo_builder GTest::gtest GTest::gtest_main)
    if(WIN32)
        target_link_libraries(builder_tests PRIVATE quendo_win)
    endif()
    quendo_check_no_separator(builder_tests)
endif()
