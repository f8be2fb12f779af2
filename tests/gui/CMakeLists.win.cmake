# The wizard driver: a console program that drives a running installer from outside.
add_executable(WizardDriver ${CMAKE_SOURCE_DIR}/tests/gui/WizardDriver.cpp)
target_link_libraries(WizardDriver PRIVATE user32 shell32 comctl32)
