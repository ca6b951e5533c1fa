# shellcheck shell=bash
# Sourced by the scripts that drive the program on an X display of their own: scripts/monkey, scripts/kill-test
# and scripts/screenshots. `start_x_server DISPLAY FOLDER` starts Xvfb on DISPLAY and the window manager of
# scripts/openbox.xml, with their logs in FOLDER, and points DISPLAY at it; `stop_x_server` ends both.
#
# The scripts that time the program from outside (scripts/race-visual, scripts/first-seconds, scripts/bench)
# read its screen from a file: `start_screen_server FOLDER` starts Xvfb with its screen in FOLDER/Xvfb_screen0
# on a display that no other server holds, points DISPLAY at it and leaves its process in x_server. With
# DISPLAY_FROM=N it takes the first free one of the DISPLAY_COUNT (5) displays from :N, so that runs keep to
# the numbers their user was given; without it, any free one.

x_server=""
window_manager=""
x_display=""
x_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Whether the process $1 has ended: gone, or a child of ours that waits to be reaped.
x_process_gone() {
    [[ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null || echo gone)" =~ ^(Z|gone)$ ]]
}

start_x_server() {
    local display=$1 folder=$2
    x_display=$display
    # No key repeat: a key the drive sends once must arrive once, however long the machine keeps it waiting.
    Xvfb "$display" -screen 0 1600x1000x24 -r -nolisten tcp -noreset >"$folder/xvfb.log" 2>&1 &
    x_server=$!
    # The program must draw here, not on the compositor of a Wayland session it was started from; an empty
    # WAYLAND_DISPLAY would still have the toolkit look for its Wayland plugin.
    export DISPLAY=$display
    unset WAYLAND_DISPLAY
    sleep 1
    # One that found the display taken has left.
    if x_process_gone "$x_server"; then
        echo "the X server did not start on $display:"
        sed 's/^/    /' "$folder/xvfb.log"
        x_server=""
        return 1
    fi
    openbox --sm-disable --config-file "$x_scripts/openbox.xml" >"$folder/openbox.log" 2>&1 &
    window_manager=$!
    # A window that asks to be shown while the window manager takes over the screen may never be shown: wait
    # until it says it manages it, at most ten seconds.
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.1
    done
    echo "the window manager did not start on $display:"
    sed 's/^/    /' "$folder/openbox.log"
    return 1
}

stop_x_server() {
    if [ -n "$window_manager" ]; then
        kill "$window_manager" 2>/dev/null || true
        wait "$window_manager" 2>/dev/null || true
        window_manager=""
    fi
    [ -n "$x_server" ] || return 0
    # Ended politely, the X server removes its lock file, which would otherwise keep the next run off the display
    # for as long as its number names a process.
    if kill "$x_server" 2>/dev/null; then
        for _ in $(seq 1 50); do
            [ ! -e "/tmp/.X${x_display#:}-lock" ] && x_process_gone "$x_server" && break
            sleep 0.1
        done
        kill -9 "$x_server" 2>/dev/null || true
    fi
    wait "$x_server" 2>/dev/null || true
    x_server=""
}

# Starts Xvfb with the arguments given after FOLDER and waits until it listens; fails when it cannot, as when
# another server holds the display asked for.
x_screen_server_on() {
    local folder=$1
    shift
    rm -f "$folder/display"
    Xvfb "$@" -displayfd 3 -screen 0 1600x1000x24 -fbdir "$folder" -noreset 3>"$folder/display" \
        2>>"$folder/xvfb.log" &
    x_server=$!
    until [ -s "$folder/display" ]; do
        if x_process_gone "$x_server"; then
            wait "$x_server" 2>/dev/null || true
            x_server=""
            return 1
        fi
        sleep 0.1
    done
    x_display=:$(cat "$folder/display")
    export DISPLAY=$x_display
}

start_screen_server() {
    local folder=$1 from=${DISPLAY_FROM:-}
    if [ -z "$from" ]; then
        x_screen_server_on "$folder" && return 0
    else
        [[ "$from" =~ ^[0-9]+$ && "${DISPLAY_COUNT:-5}" =~ ^[1-9][0-9]*$ ]] || {
            echo "DISPLAY_FROM and DISPLAY_COUNT are display numbers, not '$from' and '${DISPLAY_COUNT:-}'" >&2
            return 1
        }
        local display
        for ((display = from; display < from + ${DISPLAY_COUNT:-5}; ++display)); do
            # A lock file left by a server that has gone stops Xvfb too: the number is skipped, not taken over.
            x_screen_server_on "$folder" ":$display" && return 0
        done
    fi
    echo "no X server could start${from:+ on the displays from :$from}:" >&2
    sed 's/^/    /' "$folder/xvfb.log" >&2
    return 1
}
