# shellcheck shell=bash
# Sourced by the commands that work in steps (scripts/demo.sh, scripts/test.sh): each step says
# what it is doing, runs, and says how long it took; the summary lists every step.
#
#   step <title> <command...>   runs the command as one step; returns its status
#   steps_summary               prints each step's time and status, and the total
#   steps_record <title> <seconds> <status> [cpu seconds]
#                               adds a step that ran elsewhere (in a lane of its own)
#
# Beside the wall time each step shows the processor time of the processes it waited for (user
# and system, from the shell's 'times'): on a machine shared with other work the wall time
# grows with the load, the processor time much less. Programs that outlive the step (a
# persistent wineserver, Xvfb) are not in it.

steps_lines=()
steps_started=$EPOCHREALTIME

# Differences in tenths of a second, by awk: bc is not on every fresh machine.
steps_difference() { # later, earlier
    awk -v later="${1/,/.}" -v earlier="${2/,/.}" 'BEGIN { printf "%.1f", later - earlier }'
}

steps_seconds_since() { # start time ($EPOCHREALTIME)
    steps_difference "$EPOCHREALTIME" "$1"
}

# Sets steps_cpu_now to the user and system time of the children waited for so far, in
# seconds. 'times' must run in this shell, its output through a file: in a pipe or in $(...) it
# would run in a subshell and count that subshell's children only.
steps_times_file=$(mktemp)
steps_cpu() {
    times >"$steps_times_file"
    steps_cpu_now=$(tail -n 1 "$steps_times_file" | awk '{ sum = 0
        for (i = 1; i <= NF; ++i) { split($i, part, "m"); sub("s", "", part[2])
                                    sum += part[1] * 60 + part[2] }
        printf "%.1f", sum }')
}

steps_record() {
    local title=$1 seconds=$2 status=$3 cpu=${4:-} mark=
    [ "$status" -eq 0 ] || mark="  (failed: exit $status)"
    steps_lines+=("$(printf '%8.1f s %10s  %s%s' "$seconds" "${cpu:+${cpu} s cpu}" "$title" \
        "$mark")")
}

step() {
    local title=$1
    shift
    echo "== $title"
    local started=$EPOCHREALTIME cpu_started status=0
    steps_cpu
    cpu_started=$steps_cpu_now
    "$@" || status=$?
    local seconds cpu
    seconds=$(steps_seconds_since "$started")
    steps_cpu
    cpu=$(steps_difference "$steps_cpu_now" "$cpu_started")
    steps_record "$title" "$seconds" "$status" "$cpu"
    printf '   %s: %.1f s (%s s processor time)%s\n' "$title" "$seconds" "$cpu" \
        "$([ $status -eq 0 ] || echo ", failed")"
    return $status
}

steps_summary() {
    echo
    echo "== Time per step"
    printf '%s\n' "${steps_lines[@]}"
    steps_cpu
    printf '%8.1f s %10s  total\n' "$(steps_seconds_since "$steps_started")" \
        "$steps_cpu_now s cpu"
}
