# Payload decoder benchmark (Google Benchmark, zlib for comparison) and the file tool used to
# measure the decoder's peak memory.
find_package(benchmark QUIET)
find_package(ZLIB QUIET)
if(benchmark_FOUND AND ZLIB_FOUND)
    add_executable(payload_decoder_benchmark ${CMAKE_SOURCE_DIR}/bench/DecoderBenchmark.cpp)
    target_link_libraries(payload_decoder_benchmark PRIVATE quendo_portable benchmark::benchmark
        ZLIB::ZLIB)
    quendo_check_no_separator(payload_decoder_benchmark)
else()
    message(STATUS "Google Benchmark or zlib missing: no payload decoder benchmark")
endif()

add_executable(payload_file_tool ${CMAKE_SOURCE_DIR}/bench/PayloadFileTool.cpp)
target_link_libraries(payload_file_tool PRIVATE quendo_portable)
quendo_check_no_separator(payload_file_tool)

if(BUILD_TESTING)
    # The separator check must really fail on a file holding the separator (it guards every
    # executable's build), and pass on one that holds only parts of it. The sample is put
    # together from halves so that this file does not hold the text either.
    set(half "====")
    set(separator_sample ${CMAKE_BINARY_DIR}/separator-check/holds-separator.bin)
    set(near_miss_sample ${CMAKE_BINARY_DIR}/separator-check/near-miss.bin)
    file(WRITE ${separator_sample} "MZ image bytes ${half}Separate${half} payload")
    file(WRITE ${near_miss_sample} "${half}Separate=== ${half}Separat ===Separate${half}")
    add_test(NAME SeparatorCheck.FailsOnFileWithSeparator
        COMMAND ${QUENDO_SEPARATOR_CHECK} ${separator_sample})
    set_tests_properties(SeparatorCheck.FailsOnFileWithSeparator PROPERTIES WILL_FAIL TRUE)
    add_test(NAME SeparatorCheck.PassesOnPartsOfTheSeparator
        COMMAND ${QUENDO_SEPARATOR_CHECK} ${near_miss_sample})
endif()
