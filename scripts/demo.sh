#!/usr/bin/env bash
# demo.sh [--interactive]
# The product at work in a throwaway Wine prefix, driven by a scripted user with real
# mouse clicks and key presses (scripts/demo/user.sh):
# 1. Pelorin opens on a camera card served over USB by the Still Image stand-in; the
#    user selects pictures (plain, control and shift clicks, a page further down), saves
#    them into the Documents folder, deletes one picture and opens the about box.
# 2. A TWAIN application acquires pictures through the camera's data source and the
#    picker library, first over USB by native transfer, then over RS-232 from the
#    serial camera stand-in at the real line rate by memory transfer.
# 3. Tidrek removes a seeded driver installation after its question is answered Yes.
# Screenshots, saved and acquired files and report.txt land in build/demo/.
# The shipped form runs: the i686 build's programs in 32-bit processes, started by Wine's
# 32-bit loader, with Wine's 32-bit TWAIN source manager; the report says so for each
# window it looks at.
# --interactive: Pelorin on the camera card over USB for a person to click through; the
# demo ends when Pelorin closes.
# Expects the win32 build and DISPLAY (./dev demo provides them).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BIN="$ROOT/build/win32/bin"
SERIAL_CAMERA="$ROOT/build/win32/host/serial_camera"
VX_ROOT=$ROOT
# shellcheck source=scripts/wine-env
. "$ROOT/scripts/wine-env"
# The loader of the programs the demo shows (and of the registry tool that seeds what
# they read, so values land in the 32-bit programs' view). Wine's own set-up (prefix,
# services, COM ports) stays with the 64-bit loader.
WINE_APP=$WINE32
INTERACTIVE=""
[ "${1:-}" = --interactive ] && INTERACTIVE=1
WORK=$(mktemp -d /tmp/vx2917-demo.XXXXXX)
OUT="$ROOT/build/demo"
vx_wine_env "$WORK/prefix"
# shellcheck source=scripts/demo/user.sh
. "$ROOT/scripts/demo/user.sh"

# Everything the demo starts ends with it: the prefix's server takes every Windows
# program along; background shell jobs (the serial stand-in wrapper) are then waited for.
BACKGROUND=()
cleanup() {
    "$WINESERVER" -k >/dev/null 2>&1 || true
    "$WINESERVER" -w >/dev/null 2>&1 || true
    local pid
    for pid in "${BACKGROUND[@]}"; do
        wait_exit "$pid" 5 >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    done
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

winpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# The report: every line on the console and in build/demo/report.txt.
PROBLEMS=0
say() { echo "$*" | tee -a "$OUT/report.txt"; }
problem() {
    say "   PROBLEM: $*"
    PROBLEMS=$((PROBLEMS + 1))
}
# say_bits WHAT CAPTION: which kind of process shows the window; the shipped programs
# are 32-bit ones.
say_bits() {
    local bits
    bits=$(probe bits "$2") || bits=unknown
    say "   $1: a $bits-bit process"
    [ "$bits" = 32 ] || problem "$1 is not a 32-bit process"
}

# make_card DIR ARGS...: a card from the sample photographs, made once and kept.
make_card() {
    local dir=$1
    shift
    [ -f "$dir/.complete" ] && return 0
    echo "== making the card ${dir#"$ROOT"/} from sample photographs (once)"
    rm -rf "$dir"
    "$ROOT/scripts/make-card" "$dir" "$@" >/dev/null
    touch "$dir/.complete"
}

# card_copy NAME CARD: a working copy of a card (deletions change only the copy).
card_copy() {
    rm -rf "${WORK:?}/$1"
    mkdir -p "$WORK/$1"
    cp "$2"/*.JPG "$WORK/$1/"
    echo "$WORK/$1"
}

# The prefix's user folders are links to $HOME in a new prefix: a save into Documents
# must stay inside the prefix, so they become plain folders.
own_user_folders() {
    local link
    for link in "$WINEPREFIX"/drive_c/users/*/{Desktop,Documents,Downloads,Music,Pictures,Videos}; do
        if [ -L "$link" ]; then
            rm "$link"
            mkdir "$link"
        fi
    done
}

documents_dir() { echo "$WINEPREFIX/drive_c/users/$(id -un)/Documents"; }

echo "== creating a throwaway Wine prefix"
vx_make_prefix "$WINEPREFIX"
own_user_folders
# One persistent server for the whole demo: it reads the COM port mapping once, and the
# serial stand-in's link must outlive the programs that come and go.
"$WINESERVER" -k >/dev/null 2>&1 || true
"$WINESERVER" -w
"$WINESERVER" -p
vx_start_wine_services

mkdir -p "$OUT"
make_card "$OUT/card" --count 12

if [ -n "$INTERACTIVE" ]; then
    # shellcheck source=scripts/demo/interactive.sh
    . "$ROOT/scripts/demo/interactive.sh"
    exit 0
fi

make_card "$OUT/serial-card" --count 3 --size 640x480
rm -rf "$OUT/pelorin" "$OUT/saved" "$OUT/acquired" "$OUT/tidrek" "$OUT/report.txt" \
    "$OUT/thumbnails" "$OUT/pictures" "$OUT/contact-sheet.png"
say "VX2917 demo, $(date '+%Y-%m-%d %H:%M')"
say "the shipped form: the i686 programs of build/win32 in 32-bit processes (Wine's 32-bit loader)"

# shellcheck source=scripts/demo/pelorin.sh
. "$ROOT/scripts/demo/pelorin.sh"
# shellcheck source=scripts/demo/acquire.sh
. "$ROOT/scripts/demo/acquire.sh"
# shellcheck source=scripts/demo/cleaner.sh
. "$ROOT/scripts/demo/cleaner.sh"

say ""
if [ "$PROBLEMS" -eq 0 ]; then
    say "demo finished: everything as expected (build/demo/)"
else
    say "demo finished with $PROBLEMS problem(s): see above"
    exit 1
fi
