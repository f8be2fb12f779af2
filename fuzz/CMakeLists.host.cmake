# libFuzzer targets of every parser that reads bytes someone else wrote, built with clang. Off by
# default: the normal host build needs no clang. scripts/fuzz.sh configures build folders of its
# own with QUENDO_FUZZ=ON and runs them:
#   QUENDO_FUZZ_INSTRUMENT=sanitize  AddressSanitizer and UndefinedBehaviorSanitizer, every
#                                    report fatal (the fuzzing runs);
#   QUENDO_FUZZ_INSTRUMENT=coverage  clang's source-based coverage instead, so that the corpora
#                                    can be replayed to see which lines of each parser they reach.
option(QUENDO_FUZZ "Build the parsers' libFuzzer targets (needs clang)" OFF)
set(QUENDO_FUZZ_INSTRUMENT sanitize CACHE STRING "sanitize or coverage")

if(QUENDO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "QUENDO_FUZZ needs clang (configure with CC=clang CXX=clang++)")
    endif()
    if(QUENDO_FUZZ_INSTRUMENT STREQUAL "coverage")
        set(quendo_fuzz_instrument -fprofile-instr-generate -fcoverage-mapping)
    elseif(QUENDO_FUZZ_INSTRUMENT STREQUAL "sanitize")
        set(quendo_fuzz_instrument -fsanitize=address,undefined -fno-sanitize-recover=all)
    else()
        message(FATAL_ERROR "QUENDO_FUZZ_INSTRUMENT is sanitize or coverage")
    endif()
    # clang cannot produce Shift-JIS literals (-fexec-charset accepts only UTF-8); the parsers
    # compiled here hold no Japanese texts, so these builds replace the tree's compile options.
    set(quendo_fuzz_options -g -O2 -fno-omit-frame-pointer ${quendo_fuzz_instrument} -Wall -Wextra)
    find_package(OpenSSL REQUIRED COMPONENTS Crypto)
    find_package(Threads REQUIRED)

    # A static library of parsers (and what they call) built for fuzzing. TRACE_CMP: with
    # comparison tracing, which steers libFuzzer through magic numbers, lengths and name checks.
    # The round trip spends its time in the encoder's search loops, where comparison tracing
    # slows each run tenfold and finds nothing that edge coverage misses, so it goes without.
    function(quendo_fuzz_library name)
        cmake_parse_arguments(PARSE_ARGV 1 arg "TRACE_CMP" "" "SOURCES;LIBRARIES")
        list(TRANSFORM arg_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/)
        add_library(${name} STATIC ${arg_SOURCES})
        set(coverage -fsanitize=fuzzer-no-link)
        if(NOT arg_TRACE_CMP)
            list(APPEND coverage -fno-sanitize-coverage=trace-cmp)
        endif()
        set_target_properties(${name} PROPERTIES COMPILE_OPTIONS
            "${quendo_fuzz_options};${coverage}")
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}
            PRIVATE ${QUENDO_XXHASH_INCLUDE} ${CMAKE_SOURCE_DIR}/tools/builder)
        target_link_libraries(${name} PUBLIC ${arg_LIBRARIES})
    endfunction()

    # A program built with the fuzzing options, checked for the separator like every other.
    function(quendo_fuzz_program name source)
        cmake_parse_arguments(PARSE_ARGV 2 arg "FUZZER" "" "LIBRARIES")
        add_executable(${name} ${CMAKE_SOURCE_DIR}/${source})
        set(link ${quendo_fuzz_instrument})
        set(compile ${quendo_fuzz_options})
        if(arg_FUZZER)
            list(APPEND link -fsanitize=fuzzer)
            list(APPEND compile -fsanitize=fuzzer)
        endif()
        set_target_properties(${name} PROPERTIES COMPILE_OPTIONS "${compile}")
        target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}
            ${CMAKE_SOURCE_DIR}/tools/builder)
        target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
        target_link_options(${name} PRIVATE ${link})
        quendo_check_no_separator(${name})
    endfunction()

    # Every platform-free source, as quendo_portable has them.
    quendo_fuzz_library(quendo_fuzz_payload TRACE_CMP SOURCES ${QUENDO_PORTABLE_SOURCES})
    quendo_fuzz_library(quendo_fuzz_codec_edges SOURCES
        payload/PayloadCodec.cpp
        payload/PayloadEncoder.cpp)
    # The builder's reading of a finished installer (--verify) and its name rules; SHA-256 and
    # the Shift-JIS conversion come from the host's libraries, as in the builder.
    quendo_fuzz_library(quendo_fuzz_builder TRACE_CMP SOURCES
        ${QUENDO_BUILDER_SOURCES} tools/builder/Sha256OpenSsl.cpp
        LIBRARIES quendo_fuzz_payload OpenSSL::Crypto Threads::Threads)

    quendo_fuzz_program(payload_decode_fuzzer fuzz/DecodeFuzzer.cpp FUZZER
        LIBRARIES quendo_fuzz_payload)
    quendo_fuzz_program(payload_roundtrip_fuzzer fuzz/RoundTripFuzzer.cpp FUZZER
        LIBRARIES quendo_fuzz_codec_edges)
    quendo_fuzz_program(archive_index_fuzzer fuzz/ArchiveIndexFuzzer.cpp FUZZER
        LIBRARIES quendo_fuzz_payload)
    quendo_fuzz_program(installer_layout_fuzzer fuzz/InstallerLayoutFuzzer.cpp FUZZER
        LIBRARIES quendo_fuzz_builder)
    quendo_fuzz_program(version_strings_fuzzer fuzz/VersionStringsFuzzer.cpp FUZZER
        LIBRARIES quendo_fuzz_payload)
    quendo_fuzz_program(uninstall_record_fuzzer fuzz/UninstallRecordFuzzer.cpp FUZZER
        LIBRARIES quendo_fuzz_payload)
    quendo_fuzz_program(uninstall_list_fuzzer fuzz/UninstallListFuzzer.cpp FUZZER
        LIBRARIES quendo_fuzz_payload)
    quendo_fuzz_program(builder_names_fuzzer fuzz/BuilderNamesFuzzer.cpp FUZZER
        LIBRARIES quendo_fuzz_builder)

    # The seeds of every target (scripts/fuzz.sh writes them before each run). Built with the
    # sanitizers only: the parsers' libraries call libFuzzer's tracing hooks, which the
    # sanitizers' run time answers in a program without libFuzzer.
    if(QUENDO_FUZZ_INSTRUMENT STREQUAL "sanitize")
        quendo_fuzz_program(fuzz_seeds fuzz/MakeSeeds.cpp LIBRARIES quendo_fuzz_builder)
    endif()
endif()
