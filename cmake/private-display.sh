# shellcheck shell=bash
# Sourced by the scripts that show Wine windows: a private Xvfb when there is no display.
#
#   private_display_start
#       When DISPLAY is unset, starts Xvfb on a free display and exports DISPLAY. Xvfb picks the
#       display itself (-displayfd) and names it once it accepts connections, so two callers
#       starting at the same moment never take the same number, and nobody waits longer than
#       the server needs.
#   private_display_stop
#       Ends that Xvfb, if one was started, and unsets DISPLAY again.

private_display_pid=

private_display_start() {
    [ -z "${DISPLAY:-}" ] || return 0
    local number_file number waited
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    private_display_pid=$!
    for waited in $(seq 1 300); do
        number=$(head -n 1 "$number_file")
        [ -z "$number" ] || break
        kill -0 "$private_display_pid" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$number_file"
    if [ -z "$number" ]; then
        echo "error: Xvfb did not start (waited ${waited}00 ms)" >&2
        return 1
    fi
    export DISPLAY=":$number"
}

private_display_stop() {
    if [ -n "$private_display_pid" ]; then
        kill "$private_display_pid" 2>/dev/null || true
        # Gone with it: a later private_display_start starts another.
        private_display_pid=
        unset DISPLAY
    fi
}
