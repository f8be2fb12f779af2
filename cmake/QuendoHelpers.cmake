# The installer takes the first "====Separate====" in its own file as the start of the payload,
# so no executable we build may hold those 16 bytes contiguously. A compiler can fold the
# single-character stores that build the separator into one constant; this check catches that.
set(QUENDO_SEPARATOR_CHECK ${CMAKE_SOURCE_DIR}/cmake/check-no-separator.sh)

function(quendo_check_no_separator target)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${QUENDO_SEPARATOR_CHECK} $<TARGET_FILE:${target}>
        VERBATIM)
endfunction()
