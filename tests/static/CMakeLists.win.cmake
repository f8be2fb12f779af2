# The import check (cmake/check-imports.sh) shown failing: each case is a small program built to
# import something plantable, and the test passes only on the check's error for it.
set(quendo_planted_cases
    "version|1|version|imports version\\.dll, which is not a known DLL"
    "comctl32|2|comctl32|imports comctl32\\.dll without the Common Controls dependency"
    "random|3|advapi32|imports ADVAPI32\\.dll:SystemFunction036, which advapi32 forwards")
foreach(planted ${quendo_planted_cases})
    string(REPLACE "|" ";" planted "${planted}")
    list(GET planted 0 name)
    list(GET planted 1 number)
    list(GET planted 2 library)
    list(GET planted 3 error)
    add_executable(PlantedImport.${name} WIN32 ${CMAKE_CURRENT_LIST_DIR}/PlantedImport.cpp)
    target_compile_definitions(PlantedImport.${name} PRIVATE QUENDO_PLANTED=${number})
    target_link_libraries(PlantedImport.${name} PRIVATE ${library})
    quendo_test_needs(PlantedImport.${name})
    add_test(NAME StaticChecks.RefusesPlantedImport.${name}
        COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-imports.sh ${CMAKE_OBJDUMP}
                $<TARGET_FILE:PlantedImport.${name}>)
    set_tests_properties(StaticChecks.RefusesPlantedImport.${name} PROPERTIES LABELS static
        PASS_REGULAR_EXPRESSION "${error}")
endforeach()
