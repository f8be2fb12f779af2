# The wizard driver: a console program that drives a running installer from outside.
add_executable(WizardDriver ${CMAKE_SOURCE_DIR}/tests/gui/WizardDriver.cpp)
target_link_libraries(WizardDriver PRIVATE user32 shell32 comctl32)

# Times the status page's log (figures in docs/benchmarks.md). It shows the real pages, so it
# carries their resources.
add_executable(StatusLogBenchmark ${CMAKE_SOURCE_DIR}/tests/gui/StatusLogBenchmark.cpp
    ${CMAKE_SOURCE_DIR}/tests/win/WinTests.rc)
target_link_libraries(StatusLogBenchmark PRIVATE quendo_win)
