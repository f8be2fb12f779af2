# The committed wizard picture matches its drawing script.
if(BUILD_TESTING)
    add_test(NAME WizardBitmap.MatchesItsScript
        COMMAND ${CMAKE_SOURCE_DIR}/res/check-wizard-bitmap.sh ${CMAKE_BINARY_DIR}/res-check)
endif()
