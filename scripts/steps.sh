# shellcheck shell=bash
# Sourced by the commands that work in steps (scripts/demo.sh, scripts/test.sh): each step says
# what it is doing, runs, and says how long it took; the summary lists every step.
#
#   step <title> <command...>   runs the command as one step; returns its status
#   steps_summary               prints each step's time and status, and the total
#   steps_record <title> <seconds> <status>
#                               adds a step that ran elsewhere (in a lane of its own)

steps_lines=()
steps_started=$EPOCHREALTIME

steps_seconds_since() { # start time ($EPOCHREALTIME)
    bc <<<"scale=1; (${EPOCHREALTIME/,/.} - ${1/,/.}) / 1"
}

steps_record() {
    local title=$1 seconds=$2 status=$3 mark=
    [ "$status" -eq 0 ] || mark="  (failed: exit $status)"
    steps_lines+=("$(printf '%8.1f s  %s%s' "$seconds" "$title" "$mark")")
}

step() {
    local title=$1
    shift
    echo "== $title"
    local started=$EPOCHREALTIME status=0
    "$@" || status=$?
    local seconds
    seconds=$(steps_seconds_since "$started")
    steps_record "$title" "$seconds" "$status"
    printf '   %s: %.1f s%s\n' "$title" "$seconds" "$([ $status -eq 0 ] || echo ", failed")"
    return $status
}

steps_summary() {
    echo
    echo "== Time per step"
    printf '%s\n' "${steps_lines[@]}"
    printf '%8.1f s  total\n' "$(steps_seconds_since "$steps_started")"
}
