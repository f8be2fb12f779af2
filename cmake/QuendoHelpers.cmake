# The installer takes the first "====Separate====" in its own file as the start of the payload,
# so no executable we build may hold those 16 bytes contiguously. A compiler can fold the
# single-character stores that build the separator into one constant; this check catches that.
set(QUENDO_SEPARATOR_CHECK ${CMAKE_SOURCE_DIR}/cmake/check-no-separator.sh)

function(quendo_check_no_separator target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${QUENDO_SEPARATOR_CHECK} $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()

# The programs that the tests run, gathered into the target test_programs: the test command
# builds that instead of the whole tree, so that benchmarks and the demo's tools wait for no
# test run.
#   quendo_test_program(<target>)   a test program: also compiled quickly (below)
#   quendo_test_needs(<target>...)  a program, library or payload that a test runs or reads
# Test programs are compiled at -O1 rather than the tree's -O3: most of their build is spent
# optimising GoogleTest's templates, and what they test is compiled into the libraries with
# the options that ship (cmake/Windows.cmake), which this does not change.
function(quendo_test_needs)
    set_property(GLOBAL APPEND PROPERTY QUENDO_TEST_PROGRAMS ${ARGN})
endfunction()

function(quendo_test_program target)
    target_compile_options(${target} PRIVATE -O1)
    quendo_test_needs(${target})
endfunction()

function(quendo_make_test_programs_target)
    get_property(programs GLOBAL PROPERTY QUENDO_TEST_PROGRAMS)
    add_custom_target(test_programs)
    if(programs)
        list(REMOVE_DUPLICATES programs)
        add_dependencies(test_programs ${programs})
    endif()
endfunction()
cmake_language(DEFER CALL quendo_make_test_programs_target)

# Tests whose behaviour cannot depend on the system's ANSI code page carry the label
# codepage-free, and the test command's second pass, under code page 1252, leaves them out.
# Such are the suites of tests/portable: the platform-free code (payload codec, checksum, PE
# tables, the Shift-JIS text helpers on bytes), which calls no Windows function at all.
set(QUENDO_CODEPAGE_FREE_SOURCES_DIR ${CMAKE_SOURCE_DIR}/tests/portable/)

# The test suites defined in the target's sources, or in those of them under a folder.
function(quendo_gtest_suites target out_var)
    set(under ${ARGN})
    get_target_property(sources ${target} SOURCES)
    set(suites)
    foreach(source ${sources})
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
        if(under AND NOT source MATCHES "^${under}")
            continue()
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
        file(STRINGS ${source} lines REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST)\\([A-Za-z0-9_]+,")
        foreach(line ${lines})
            string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+),.*" "\\1" suite "${line}")
            list(APPEND suites ${suite})
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES suites)
    set(${out_var} ${suites} PARENT_SCOPE)
endfunction()

# Registers a GoogleTest program as one test per test suite rather than one per test. Used where
# every process start is expensive (the i686 build, whose programs run under an emulator on some
# machines): about forty processes instead of four hundred. The suites are read from the
# program's sources, so a new TEST, TEST_F or TEST_P is picked up when its file changes; a
# filter that selects no test fails instead of passing silently.
# Suites that check which control has the keyboard focus: under Wine a thread keeps its focus
# only while its window is X's active window, which a window of any test running beside it can
# take (seen: GetFocus() NULL in the licence page's test, in both builds, only when other tests
# showed windows at the same time). Both builds run them alone.
set(QUENDO_FOCUS_SUITES WizardFocusTest)

function(quendo_add_gtest_suites target timeout)
    quendo_gtest_suites(${target} suites)
    quendo_gtest_suites(${target} codepage_free_suites ${QUENDO_CODEPAGE_FREE_SOURCES_DIR})
    foreach(suite ${suites})
        # Parameterised suites are named Prefix/Suite.Test/Index.
        add_test(NAME ${target}.${suite}
            COMMAND ${target} --gtest_filter=${suite}.*:*/${suite}.*)
        set_tests_properties(${target}.${suite} PROPERTIES
            ENVIRONMENT "QUENDO_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT ${timeout}
            FAIL_REGULAR_EXPRESSION "Running 0 tests")
        if(suite IN_LIST QUENDO_FOCUS_SUITES)
            set_tests_properties(${target}.${suite} PROPERTIES RUN_SERIAL TRUE)
        endif()
        if(suite IN_LIST codepage_free_suites)
            set_tests_properties(${target}.${suite} PROPERTIES LABELS codepage-free)
        endif()
    endforeach()
endfunction()

# Registers the tests of a GoogleTest program under Wine: one test per test in the x86_64 build,
# one per suite in the i686 build (see quendo_add_gtest_suites).
function(quendo_add_wine_gtests target timeout)
    quendo_test_program(${target})
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
        # Separate discoveries: the focus suites with RUN_SERIAL, the code-page-free suites with
        # their label, everything else with neither. Parameterised suites are Prefix/Suite.
        quendo_gtest_suites(${target} codepage_free ${QUENDO_CODEPAGE_FREE_SOURCES_DIR})
        set(focus_patterns)
        foreach(suite ${QUENDO_FOCUS_SUITES})
            list(APPEND focus_patterns "${suite}.*" "*/${suite}.*")
        endforeach()
        list(JOIN focus_patterns ":" focus_filter)
        set(free_patterns)
        foreach(suite ${codepage_free})
            list(APPEND free_patterns "${suite}.*" "*/${suite}.*")
        endforeach()
        list(JOIN free_patterns ":" free_filter)
        set(others_filter "-${focus_filter}")
        if(free_filter)
            string(APPEND others_filter ":${free_filter}")
            gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                NO_PRETTY_VALUES TEST_FILTER "${free_filter}"
                PROPERTIES ENVIRONMENT "QUENDO_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT ${timeout}
                           LABELS codepage-free)
        endif()
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
            NO_PRETTY_VALUES TEST_FILTER "${others_filter}"
            PROPERTIES ENVIRONMENT "QUENDO_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT ${timeout})
        gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
            NO_PRETTY_VALUES TEST_FILTER "${focus_filter}"
            PROPERTIES ENVIRONMENT "QUENDO_BUILD_DIR=${CMAKE_BINARY_DIR}" TIMEOUT ${timeout}
                       RUN_SERIAL TRUE)
    else()
        quendo_add_gtest_suites(${target} 1200)
    endif()
endfunction()

# Static check that a program's manifest declares per-monitor v2 DPI awareness with the older
# dpiAware beside it (cmake/check-dpi-manifest.py): Wine runs every program per-monitor aware,
# so no test under it would see the declaration missing.
function(quendo_check_dpi_manifest target)
    add_test(NAME ${target}.DpiManifest
        COMMAND python3 ${CMAKE_SOURCE_DIR}/cmake/check-dpi-manifest.py $<TARGET_FILE:${target}>)
    set_tests_properties(${target}.DpiManifest PROPERTIES LABELS static)
endfunction()
