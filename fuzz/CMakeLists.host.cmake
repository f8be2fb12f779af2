# libFuzzer targets of the payload codec, built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer. Off by default: the normal host build needs no clang.
# scripts/fuzz.sh configures a build folder of its own with QUENDO_FUZZ=ON and runs them.
option(QUENDO_FUZZ "Build the payload codec's libFuzzer targets (needs clang)" OFF)

if(QUENDO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "QUENDO_FUZZ needs clang (configure with CC=clang CXX=clang++)")
    endif()
    # clang cannot produce Shift-JIS literals (-fexec-charset accepts only UTF-8); the codec
    # holds no texts, so its fuzzing builds replace the tree's compile options.
    set(quendo_fuzz_options -g -O2 -fno-omit-frame-pointer -fsanitize=address,undefined
        -fno-sanitize-recover=all -Wall -Wextra)

    # The decoder is built with comparison tracing, which steers libFuzzer through the header
    # and code checks. The round trip spends its time in the encoder's search loops, where
    # comparison tracing slows each run tenfold and finds nothing that edge coverage misses.
    add_library(quendo_payload_fuzz OBJECT ${CMAKE_SOURCE_DIR}/payload/PayloadCodec.cpp
        ${CMAKE_SOURCE_DIR}/payload/PayloadEncoder.cpp)
    set_target_properties(quendo_payload_fuzz PROPERTIES COMPILE_OPTIONS
        "${quendo_fuzz_options};-fsanitize=fuzzer-no-link")
    add_library(quendo_payload_fuzz_edges OBJECT ${CMAKE_SOURCE_DIR}/payload/PayloadCodec.cpp
        ${CMAKE_SOURCE_DIR}/payload/PayloadEncoder.cpp)
    set_target_properties(quendo_payload_fuzz_edges PROPERTIES COMPILE_OPTIONS
        "${quendo_fuzz_options};-fsanitize=fuzzer-no-link;-fno-sanitize-coverage=trace-cmp")
    foreach(library quendo_payload_fuzz quendo_payload_fuzz_edges)
        target_include_directories(${library} PUBLIC ${CMAKE_SOURCE_DIR})
    endforeach()

    add_executable(payload_decode_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/DecodeFuzzer.cpp)
    target_link_libraries(payload_decode_fuzzer PRIVATE quendo_payload_fuzz)
    add_executable(payload_roundtrip_fuzzer ${CMAKE_SOURCE_DIR}/fuzz/RoundTripFuzzer.cpp)
    target_link_libraries(payload_roundtrip_fuzzer PRIVATE quendo_payload_fuzz_edges)
    foreach(target payload_decode_fuzzer payload_roundtrip_fuzzer)
        set_target_properties(${target} PROPERTIES COMPILE_OPTIONS
            "${quendo_fuzz_options};-fsanitize=fuzzer")
        target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
        quendo_check_no_separator(${target})
    endforeach()

    add_executable(payload_fuzz_seeds ${CMAKE_SOURCE_DIR}/fuzz/MakeSeeds.cpp)
    set_target_properties(payload_fuzz_seeds PROPERTIES COMPILE_OPTIONS "${quendo_fuzz_options}")
    target_link_libraries(payload_fuzz_seeds PRIVATE quendo_payload_fuzz)
    target_link_options(payload_fuzz_seeds PRIVATE -fsanitize=address,undefined)
    quendo_check_no_separator(payload_fuzz_seeds)
endif()
