# Purgo.exe, the application's uninstaller: a program of its own, which the demo payload carries
# beside the application. Its logic is a library of its own, which the Windows tests use too.
add_library(quendo_uninstall STATIC
    ${CMAKE_SOURCE_DIR}/uninstaller/CUninstaller.cpp
    ${CMAKE_SOURCE_DIR}/uninstaller/CSelfRemover.cpp)
target_link_libraries(quendo_uninstall PUBLIC quendo_win)

add_executable(Purgo WIN32 ${CMAKE_SOURCE_DIR}/uninstaller/PurgoMain.cpp
    ${CMAKE_SOURCE_DIR}/uninstaller/Purgo.rc)
target_link_libraries(Purgo PRIVATE quendo_uninstall)
# The resource compiler's dependency file names the headers only, not the manifest it embeds.
set_source_files_properties(${CMAKE_SOURCE_DIR}/uninstaller/Purgo.rc PROPERTIES
    OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/uninstaller/Purgo.manifest)
target_link_options(Purgo PRIVATE -s)
quendo_check_no_separator(Purgo)
quendo_check_dpi_manifest(Purgo)

if(TARGET win_tests)
    target_link_libraries(win_tests PRIVATE quendo_uninstall)
    # The version-resource test reads the real Quendo.exe and Purgo.exe.
    add_dependencies(win_tests Purgo QuendoDemo)
endif()

# Purgo runs elevated from the installation folder and its copy from a temporary one: what it
# imports at load time must not be plantable there (cmake/check-imports.sh).
add_test(NAME Purgo.StaticChecks
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-imports.sh ${CMAKE_OBJDUMP} $<TARGET_FILE:Purgo>)
set_tests_properties(Purgo.StaticChecks PROPERTIES LABELS static)
