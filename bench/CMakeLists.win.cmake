# Benchmarks of the Windows code, run under wine64 by their scripts in this folder.
add_executable(DivideBenchmark ${CMAKE_CURRENT_LIST_DIR}/DivideBenchmark.cpp)
target_link_libraries(DivideBenchmark PRIVATE quendo_win)
quendo_check_no_separator(DivideBenchmark)

add_executable(InstallEngineBenchmark ${CMAKE_CURRENT_LIST_DIR}/InstallEngineBenchmark.cpp)
target_link_libraries(InstallEngineBenchmark PRIVATE quendo_win psapi)
quendo_check_no_separator(InstallEngineBenchmark)

add_executable(ChecksumBenchmark ${CMAKE_CURRENT_LIST_DIR}/ChecksumBenchmark.cpp)
target_link_libraries(ChecksumBenchmark PRIVATE quendo_win)
quendo_check_no_separator(ChecksumBenchmark)
