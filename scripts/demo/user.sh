# shellcheck shell=bash
# The demo's scripted user: it looks at the screen through window_probe (child controls
# are no X windows, so their places and texts come from Windows) and acts only with real
# X input through xdotool, which Wine turns into the same messages a person's mouse and
# keyboard would send. Screenshots are cut from the root window with ImageMagick.
# Sourced by scripts/demo.sh; needs WINE_APP, BIN, WORK and DISPLAY.

PROBE_EXE="$BIN/window_probe.exe"
IMPORT=/usr/bin/import  # another import or convert may come first on PATH

# The main window of both the picker library and Pelorin carries this caption.
VX_CAPTION="VX2917  V2.08 -- KESTRA"

# The grid's picture areas (86 x 62) at these client points, cells 0 to 8 in reading order.
GRID_POINTS=("21,35" "141,35" "261,35" "21,165" "141,165" "261,165" "21,295" "141,295" "261,295")

# probe COMMAND CAPTION [ARG]: window_probe's answer without the console's carriage returns.
probe() {
    "$WINE_APP" "$PROBE_EXE" "$@" </dev/null 2>>"$WORK/probe-errors.txt" | tr -d '\r'
}

wait_window() { probe --timeout "${2:-15000}" wait "$1" >/dev/null; }
wait_gone() { probe --timeout "${2:-15000}" gone "$1" >/dev/null; }

# center_of CAPTION [ID]: "X Y", the screen centre of a window or of one of its controls.
center_of() {
    local r
    r=$(probe rect "$@") || return 1
    read -r x y w h <<<"$r"
    echo "$((x + w / 2)) $((y + h / 2))"
}

# click_at X Y [ctrl|shift]: one left click with the modifier key held.
click_at() {
    local x=$1 y=$2 key=${3:-}
    xdotool mousemove "$x" "$y"
    if [ -n "$key" ]; then
        xdotool keydown "$key" click 1 keyup "$key"
    else
        xdotool click 1
    fi
}

# click_control CAPTION ID [ctrl|shift]
click_control() {
    local point
    point=$(center_of "$1" "$2") || { echo "no control $2 in \"$1\"" >&2; return 1; }
    # shellcheck disable=SC2086  # "X Y"
    click_at $point "${3:-}"
}

# click_cell CELL [ctrl|shift]: a click in the middle of a grid cell's picture (0 to 8).
click_cell() {
    local origin gx gy
    origin=$(probe client "$VX_CAPTION") || return 1
    read -r ox oy <<<"$origin"
    IFS=, read -r gx gy <<<"${GRID_POINTS[$1]}"
    click_at $((ox + gx + 43)) $((oy + gy + 31)) "${2:-}"
}

# Lets the X server show what the last input made the program draw.
settle() { sleep "${1:-0.4}"; }

# shot FILE CAPTION...: a screenshot of the smallest rectangle holding the named windows.
shot() {
    local file=$1 left=100000 top=100000 right=0 bottom=0 caption r
    shift
    for caption in "$@"; do
        r=$(probe --timeout 2000 rect "$caption") || continue
        read -r x y w h <<<"$r"
        ((x < left)) && left=$x
        ((y < top)) && top=$y
        ((x + w > right)) && right=$((x + w))
        ((y + h > bottom)) && bottom=$((y + h))
    done
    if ((right == 0)); then
        echo "   (no window for $(basename "$file"))"
        return 1
    fi
    mkdir -p "$(dirname "$file")"
    "$IMPORT" -display "$DISPLAY" -window root -crop "$((right - left))x$((bottom - top))+$left+$top" \
        +repage "$file"
    echo "   screenshot ${file#"$ROOT"/}"
}

# wait_text CAPTION ID REGEX SECONDS: polls the control's text until it matches; prints it.
wait_text() {
    local deadline=$((SECONDS + $4)) text
    while ((SECONDS < deadline)); do
        text=$(probe --timeout 0 text "$1" "$2" 2>/dev/null) || text=""
        if [[ $text =~ $3 ]]; then
            echo "$text"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# wait_enabled CAPTION ID SECONDS
wait_enabled() {
    local deadline=$((SECONDS + $3))
    until probe --timeout 0 enabled "$1" "$2"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# wait_exit PID SECONDS: waits for a background process; its exit status, or 124 on time-out.
wait_exit() {
    local deadline=$((SECONDS + $2))
    while kill -0 "$1" 2>/dev/null; do
        ((SECONDS < deadline)) || return 124
        sleep 0.1
    done
    wait "$1"
}
