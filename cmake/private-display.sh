# shellcheck shell=bash
# Sourced by the scripts that show Wine windows: a private Xvfb when there is no display.
#
#   private_display_start <first display number>
#       When DISPLAY is unset, starts Xvfb on the first free display from that number on and
#       exports DISPLAY. Callers take different ranges, so that a test run and a script started
#       beside it do not race for the same number.
#   private_display_stop
#       Ends that Xvfb, if one was started, and unsets DISPLAY again.

private_display_pid=

private_display_start() {
    local first=$1 n
    [ -z "${DISPLAY:-}" ] || return 0
    for n in $(seq "$first" $((first + 29))); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
            private_display_pid=$!
            export DISPLAY=":$n"
            break
        fi
    done
    sleep 1
}

private_display_stop() {
    if [ -n "$private_display_pid" ]; then
        kill "$private_display_pid" 2>/dev/null || true
        # Gone with it: a later private_display_start starts another.
        private_display_pid=
        unset DISPLAY
    fi
}
