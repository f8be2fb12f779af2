# The demo application that the demo installer carries: Quendo.exe, the library it loads
# (QuendoCore.dll), the uninstaller Purgo.exe (uninstaller/) and three Shift-JIS texts. The six files are
# gathered in <build>/demo-payload, the folder the installer builder takes.

set(QUENDO_DEMO_PAYLOAD ${CMAKE_BINARY_DIR}/demo-payload)

add_library(QuendoCore SHARED demo/QuendoCore.cpp)
# MinGW names shared libraries libX.dll by default; the application imports QuendoCore.dll.
set_target_properties(QuendoCore PROPERTIES PREFIX "" OUTPUT_NAME QuendoCore)
target_compile_definitions(QuendoCore PRIVATE QUENDOCORE_BUILD)
target_include_directories(QuendoCore PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(QuendoCore PRIVATE gdi32 user32)
# Stripped: the symbol tables of the static run-time would triple the payload.
target_link_options(QuendoCore PRIVATE -s)
quendo_check_no_separator(QuendoCore)

# WIN32 links with -mwindows: a GUI program, no console window.
add_executable(QuendoDemo WIN32 demo/Quendo.cpp demo/Quendo.rc)
set_target_properties(QuendoDemo PROPERTIES OUTPUT_NAME Quendo)
target_link_libraries(QuendoDemo PRIVATE QuendoCore gdi32 user32)
target_link_options(QuendoDemo PRIVATE -s)
quendo_check_no_separator(QuendoDemo)

# Purgo.exe and the uninstaller library.
include(${CMAKE_SOURCE_DIR}/uninstaller/Purgo.cmake)

set(quendo_demo_texts)
foreach(text Help License ReleaseNotes)
    add_custom_command(OUTPUT ${QUENDO_DEMO_PAYLOAD}/${text}.txt
        COMMAND ${CMAKE_COMMAND} -E make_directory ${QUENDO_DEMO_PAYLOAD}
        COMMAND ${CMAKE_SOURCE_DIR}/demo/to-shift-jis.sh ${CMAKE_SOURCE_DIR}/demo/text/${text}.txt
                ${QUENDO_DEMO_PAYLOAD}/${text}.txt
        DEPENDS ${CMAKE_SOURCE_DIR}/demo/text/${text}.txt ${CMAKE_SOURCE_DIR}/demo/to-shift-jis.sh
        VERBATIM)
    list(APPEND quendo_demo_texts ${QUENDO_DEMO_PAYLOAD}/${text}.txt)
endforeach()

add_custom_target(demo_payload ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:QuendoDemo>
            $<TARGET_FILE:QuendoCore> $<TARGET_FILE:Purgo> ${QUENDO_DEMO_PAYLOAD}
    DEPENDS QuendoDemo QuendoCore Purgo ${quendo_demo_texts}
    COMMENT "Gathering the demo payload in ${QUENDO_DEMO_PAYLOAD}"
    VERBATIM)

if(BUILD_TESTING)
    add_executable(demo_tests demo/tests/DemoLaunchTest.cpp tests/support/TempFolder.cpp)
    target_include_directories(demo_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    # The test folders' helpers name files through the installer's own text layer.
    target_link_libraries(demo_tests PRIVATE quendo_win GTest::gtest GTest::gtest_main)
    add_dependencies(demo_tests demo_payload)
    quendo_check_no_separator(demo_tests)
    quendo_add_wine_gtests(demo_tests 120)
endif()
