#!/bin/sh
# Runs every benchmark program of an optimised build (./dev bench builds it), then,
# given the x86_64 Windows build, the benchmark that needs Wine: the picker's hand-off
# under wine64 (the caller provides the display and the Wine server), its report
# written to WIN64DIR/reports/handoff_bench.txt as well.
#   bench.sh [BENCHDIR [WIN64DIR]]
set -eu
dir=${1:-build/bench}
win=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
found=0
for b in $(find "$dir/benchmarks" -type f -perm -u+x -name '*_bench' 2>/dev/null | sort); do
    found=1
    echo "== $(basename "$b")"
    "$b"
done
[ "$found" -eq 1 ] || { echo "no benchmarks built in $dir"; exit 1; }
[ -n "$win" ] || exit 0

# A Linux folder as Wine sees it through its Z: drive.
windows_path() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }

win=$(realpath "$win")
bench=$win/bin/handoff_bench.exe
[ -x "$bench" ] || { echo "no $bench"; exit 1; }
reports=$win/reports
mkdir -p "$reports"
report=$reports/handoff_bench.txt
echo "== handoff_bench (wine64)"
# Program output goes to a file: Wine's services keep a pipe open.
"$here/wine-run" "$bench" usb "$(windows_path "$win/benchmarks/handoff/card_1792x1200")" \
    "$(windows_path "$win/tests/camera_wine/cards/c30")" >"$report" 2>&1 </dev/null

# FROMDSC over the paced serial stand-in: a card of the first three test pictures.
card=$win/benchmarks/handoff/card_serial3
rm -rf "$card"
mkdir -p "$card"
for k in 1 2 3; do cp "$win/tests/camera_wine/cards/c30/"[ST]VXA000$k.JPG "$card/"; done
VX_SERIAL_CAMERA=${VX_SERIAL_CAMERA:-$win/host/serial_camera} \
    "$here/with-serial-cameras" --com1 "--card $card" --com2 none -- \
    "$here/wine-run" "$bench" serial "$(windows_path "$card")" >>"$report" 2>&1 </dev/null
cat "$report"
