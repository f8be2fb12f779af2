# LinkInfo: prints the targets of shell links; the demo command shows the installed shortcuts
# with it.
add_executable(LinkInfo ${CMAKE_SOURCE_DIR}/tools/linkinfo/LinkInfo.cpp)
target_include_directories(LinkInfo PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(LinkInfo PRIVATE ole32 uuid shell32)
