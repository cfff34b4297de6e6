# shellcheck shell=bash
# Sourced by the scripts that need a private X server of their own.
#   source tools/lib/xvfb.sh
#   start_private_xvfb SCREEN WORKDIR [COMMAND_PREFIX...] || exit 1
#   ...
#   stop_private_xvfb
# SCREEN is WIDTHxHEIGHTxDEPTH (640x480x24); WORKDIR is a scratch folder that
# gets the display-number file and the server's log; a prefix such as
# "nice -n -10" runs the server under that command.
# The server picks a free display number itself and has a black root, no TCP
# and no other clients. On success DISPLAY names it and XVFB_PID is its process.

XVFB_PID=
XVFB_START_TIMEOUT_S=30 # a loaded machine can take seconds to start a server
XVFB_POLL_S=0.1

start_private_xvfb() {
    local screen=$1 workdir=$2
    shift 2
    local displayFile=$workdir/xvfb.display logFile=$workdir/xvfb.log
    : >"$displayFile"
    "$@" Xvfb -displayfd 3 -screen 0 "$screen" -br -nolisten tcp 3>"$displayFile" 2>"$logFile" &
    XVFB_PID=$!

    # The server writes its display number once it accepts clients.
    local deadline=$((SECONDS + XVFB_START_TIMEOUT_S))
    until grep -q '^[0-9][0-9]*$' "$displayFile"; do
        if ! kill -0 "$XVFB_PID" 2>/dev/null || ((SECONDS >= deadline)); then
            echo "Xvfb did not start (screen $screen); its log:" >&2
            cat -- "$logFile" >&2
            stop_private_xvfb
            return 1
        fi
        sleep "$XVFB_POLL_S"
    done
    DISPLAY=:$(head -n 1 "$displayFile")
    export DISPLAY
}

stop_private_xvfb() {
    if [[ -n $XVFB_PID ]]; then
        # "|| true": callers may run under "set -e", and the server ends on a signal.
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=
    fi
    return 0
}
