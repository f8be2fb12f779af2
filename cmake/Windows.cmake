# The Windows configuration: the installer, its class-library layer and every subsystem, the
# tests that run under Wine (wine64 for x86_64, the 32-bit loader for i686), and the demo
# application.
enable_language(RC)

add_compile_definitions(WINVER=0x0601 _WIN32_WINNT=0x0601 _WIN32_IE=0x0800 STRICT)
# Link the run-time statically so the installer needs no DLL of the toolchain beside it.
add_link_options(-static -static-libgcc -static-libstdc++)
# Reproducible images: the linker would stamp each image with the time of the link, so two
# builds of the same sources would differ in the PE header (and in the checksum of a signature).
# Paths of the build folder must not reach the images either.
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)

# The platform-free folders (text/, payload/) are quendo_portable (CMakeLists.txt); on Windows
# the text layer has its boundary to the platform as well (UTF-16), which the builder's Windows
# build needs as much as the installer does.
target_sources(quendo_portable PRIVATE ${CMAKE_SOURCE_DIR}/text/WideText.cpp)
set(QUENDO_SUBSYSTEMS app engine fileops params pages record winlib)
set(quendo_win_sources)
foreach(dir ${QUENDO_SUBSYSTEMS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND quendo_win_sources ${found})
endforeach()
list(REMOVE_ITEM quendo_win_sources ${CMAKE_SOURCE_DIR}/app/WinMain.cpp
    ${CMAKE_SOURCE_DIR}/app/LeanRuntime.cpp)
# The platform-free halves of params/ and record/ (the record's and the list's text) are in
# quendo_portable already.
get_target_property(quendo_portable_sources quendo_portable SOURCES)
foreach(source ${quendo_portable_sources})
    list(REMOVE_ITEM quendo_win_sources ${CMAKE_SOURCE_DIR}/${source})
endforeach()

add_library(quendo_win STATIC ${quendo_win_sources})
target_link_libraries(quendo_win PUBLIC quendo_portable
    shell32 shlwapi ole32 uuid comctl32 comdlg32 gdi32 user32 advapi32 kernel32)

# The installer is half of every download, so it and every library it links are built for size,
# each function and datum in a section of its own so that the link keeps only what is reached,
# and with std::string's members instantiated where they are used (cmake/size-prelude.h). The
# Windows tests link the same libraries: what they test is what ships. (Figures in
# docs/benchmarks.md.)
set(QUENDO_SIZE_OPTIONS -Os -ffunction-sections -fdata-sections
    -include ${CMAKE_SOURCE_DIR}/cmake/size-prelude.h)
target_compile_options(quendo_win PRIVATE ${QUENDO_SIZE_OPTIONS})
target_compile_options(quendo_portable PRIVATE ${QUENDO_SIZE_OPTIONS})

# The installer stub. File alignment 4096 makes the end of its image a 4096-byte boundary, where
# the builder appends the payload.
if(EXISTS ${CMAKE_SOURCE_DIR}/app/WinMain.cpp)
    # LeanRuntime.cpp replaces run-time functions whose library versions cost the image more
    # than they are worth; it must be an object of the program, not a library member, to be
    # taken before the library's.
    add_executable(QuendoSetup WIN32 app/WinMain.cpp app/LeanRuntime.cpp res/installer.rc)
    # windres reports no dependencies: a changed manifest must still rebuild the resources.
    set_source_files_properties(res/installer.rc PROPERTIES
        OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/res/QuendoSetup.manifest)
    target_link_libraries(QuendoSetup PRIVATE quendo_win)
    target_compile_options(QuendoSetup PRIVATE ${QUENDO_SIZE_OPTIONS})
    # Stripped: a symbol table would stand behind the last section, where the payload goes.
    # The link map shows what takes the space (bench/stub-size.sh).
    target_link_options(QuendoSetup PRIVATE -s -Wl,--file-alignment,4096 -Wl,--gc-sections
        -Wl,-Map,${CMAKE_BINARY_DIR}/QuendoSetup.map)
    # The posix-thread compiler (the tests need its std::mutex) links a C++ run time whose
    # exception handling locks through winpthreads: about 32 KB of the i686 image. The installer
    # uses no thread facility of the library (its worker is a CWorkerThread over the Win32 API),
    # so it links the run time of the win32-thread variant of the same compiler, which locks
    # through Win32 directly; the two differ only in their thread support. Its libraries come
    # first in the search path, so -lstdc++, -lgcc and -lgcc_eh find them.
    string(REPLACE "-posix" "-win32" quendo_win32_threads_cxx "${CMAKE_CXX_COMPILER}")
    execute_process(COMMAND ${quendo_win32_threads_cxx} -print-file-name=libstdc++.a
        OUTPUT_VARIABLE quendo_win32_threads_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE quendo_win32_threads_result ERROR_QUIET)
    if(quendo_win32_threads_result EQUAL 0 AND IS_ABSOLUTE "${quendo_win32_threads_libstdcxx}"
       AND EXISTS "${quendo_win32_threads_libstdcxx}")
        get_filename_component(quendo_win32_threads_libdir ${quendo_win32_threads_libstdcxx}
            DIRECTORY)
        target_link_options(QuendoSetup PRIVATE -L${quendo_win32_threads_libdir})
    else()
        message(WARNING "${quendo_win32_threads_cxx} not found: the installer links "
            "winpthreads and will fail its size check")
    endif()
    quendo_check_no_separator(QuendoSetup)
    # The largest the stub may grow: what it measures today (docs/benchmarks.md) and a few pages
    # more, so that growth shows in a test and is weighed before it lands.
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        set(quendo_pe_format pei-x86-64)
        set(quendo_stub_max_bytes 290816)   # 284 KiB
    else()
        set(quendo_pe_format pei-i386)
        set(quendo_stub_max_bytes 339968)   # 332 KiB
    endif()
    add_test(NAME QuendoSetup.StaticChecks
        COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-pe.sh ${CMAKE_OBJDUMP}
                $<TARGET_FILE:QuendoSetup> ${quendo_pe_format} ${quendo_stub_max_bytes})
    set_tests_properties(QuendoSetup.StaticChecks PROPERTIES LABELS static)
    quendo_test_needs(QuendoSetup)
    quendo_check_dpi_manifest(QuendoSetup)
endif()

if(BUILD_TESTING)
    set(QUENDO_BUILD_DIR ${CMAKE_BINARY_DIR})
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Quick to build, as the test programs are (quendo_test_program).
    target_compile_options(gtest PRIVATE -O1)
    target_compile_options(gtest_main PRIVATE -O1)
    include(GoogleTest)

    file(GLOB win_test_sources CONFIGURE_DEPENDS
        ${CMAKE_SOURCE_DIR}/tests/win/*.cpp
        ${CMAKE_SOURCE_DIR}/tests/support/*.cpp
        ${CMAKE_SOURCE_DIR}/tests/portable/*.cpp)
    add_executable(win_tests ${win_test_sources})
    target_link_libraries(win_tests PRIVATE quendo_win GTest::gtest GTest::gtest_main)
    target_include_directories(win_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # Tests that read the project's own files find them here: __FILE__ no longer names the
    # checkout (-ffile-prefix-map).
    target_compile_definitions(win_tests PRIVATE QUENDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}/")
    quendo_check_no_separator(win_tests)
    # Each test (x86_64) or test suite (i686) runs as its own Wine process in the build's
    # private prefix: under wine64, or under Wine's 32-bit loader (cmake/wine-run.sh chooses).
    quendo_add_wine_gtests(win_tests 300)
endif()

file(GLOB quendo_win_extra CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/CMakeLists.win.cmake
    ${CMAKE_SOURCE_DIR}/*/*/CMakeLists.win.cmake)
foreach(extra ${quendo_win_extra})
    include(${extra})
endforeach()
