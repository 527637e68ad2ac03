# shellcheck shell=bash
# Demo step 2: a 32-bit TWAIN application (twain_app) acquires pictures through Wine's
# 32-bit source manager and the camera's data source VX2917.ds, which loads the picker
# library Quellam.dll beside it: first from the 12-picture card over USB by native
# transfer, then from a 3-picture card over RS-232 at the real line rate, slow enough to
# watch the "Downloading..." window, by buffered memory transfer (strips of 64 KB). Each
# acquired bitmap is compared with ImageMagick's own decoding of the card's file.
# Sourced by scripts/demo.sh.

# The picker's controls (dialog 9876).
PICKER_ACQUIRE=1001 PICKER_SELECT=1014

# Wine's 32-bit source manager (C:\windows\twain_32.dll) loads only this file: the
# camera's source takes its place, with the picker library beside it as an installation
# puts it (in a VX2917 folder there).
mkdir -p "$WINEPREFIX/drive_c/windows/twain_32"
cp "$BIN/VX2917.ds" "$WINEPREFIX/drive_c/windows/twain_32/sane.ds"
cp "$BIN/Quellam.dll" "$WINEPREFIX/drive_c/windows/twain_32/Quellam.dll"

# check_acquired DIR CARD NAME...: the application's transfers, each bitmap against the
# card's picture it came from (pictures arrive in catalogue order), and a contact sheet.
check_acquired() {
    local dir=$1 card=$2 n=0 name line psnr
    shift 2
    if [ ! -f "$dir/transfers.txt" ]; then
        problem "no transfers recorded in ${dir#"$ROOT"/}"
        return 0
    fi
    for name in "$@"; do
        n=$((n + 1))
        line=$(grep -E "^$n " "$dir/transfers.txt" || true)
        local bmp
        bmp=$(printf '%s/image_%02d.bmp' "$dir" "$n")
        if [ -z "$line" ] || [ ! -f "$bmp" ]; then
            problem "picture $n ($name) was not transferred: ${line:-no line}"
            continue
        fi
        read -r _ width height bytes ms _ <<<"$line"
        # PSNR against another decoder: identical pictures decode within rounding.
        psnr=$(/usr/bin/compare -metric PSNR "$bmp" "$card/$name.JPG" null: 2>&1 || true)
        say "     $(basename "$bmp")  $name  ${width} x ${height}, $bytes bytes, ${ms} ms, PSNR $psnr dB against the card's file"
        if ! awk -v p="$psnr" 'BEGIN { exit !(p + 0 >= 30) }'; then
            problem "$(basename "$bmp") does not show $name"
        fi
    done
    if [ "$(grep -c . "$dir/transfers.txt")" -ne "$n" ]; then
        problem "expected $n transfers, the application recorded $(grep -c . "$dir/transfers.txt")"
    fi
    if ls "$dir"/image_*.bmp >/dev/null 2>&1; then
        /usr/bin/montage "$dir"/image_*.bmp -resize 320x320 -tile 3x -geometry +6+6 \
            -background '#202020' "$dir/contact-sheet.png"
        say "     contact sheet: ${dir#"$ROOT"/}/contact-sheet.png"
    fi
}

say ""
say "2. A TWAIN application acquires through the camera's data source VX2917.ds"
if "$WINE_APP" "$BIN/twain_app.exe" "$(winpath "$WORK")" --list </dev/null >/dev/null 2>&1 &&
    grep -q '^KESTRA|VX2917|VX2917|2.08|' "$WORK/sources.txt"; then
    say "   the source manager lists it: $(grep '^KESTRA' "$WORK/sources.txt" | tr -d '\r')"
else
    problem "the source manager does not list the VX2917 source"
fi
say "   over USB (native transfer): the user selects SDSC0001, SDSC0006 and SDSC0009 and"
say "   presses ACQUIRE"
usb_card=$(card_copy card-usb "$OUT/card")
usb_out="$OUT/acquired/usb"
mkdir -p "$usb_out"
VX_STI_CARD=$(winpath "$usb_card") VX_TWAIN_LOG=$(winpath "$WORK/twain-usb.log") \
    "$WINE_APP" "$BIN/twain_app.exe" "$(winpath "$usb_out")" --time-limit 120 \
    </dev/null >"$WORK/twain-usb.out" 2>&1 &
app_pid=$!
if wait_window "$VX_CAPTION" 60000; then
    wait_gone "Downloading..." 30000 || true
    settle 0.8
    say_bits "twain_app with the data source and Quellam.dll (i686)" "$VX_CAPTION"
    shot "$usb_out/01-picker.png" "$VX_CAPTION"
    click_cell 0 && settle 0.2
    click_cell 5 ctrl && settle 0.2
    click_cell 8 ctrl && settle
    shot "$usb_out/02-selected.png" "$VX_CAPTION"
    click_control "$VX_CAPTION" $PICKER_ACQUIRE
else
    problem "the picker did not open in the TWAIN application"
fi
status=0
wait_exit "$app_pid" 120 || status=$?
say "   the application ended with status $status after $(grep -c . "$usb_out/transfers.txt" 2>/dev/null || echo 0) transfers"
[ $status -eq 0 ] || problem "twain_app over USB: status $status ($(tr '\n' ' ' <"$WORK/twain-usb.out"))"
check_acquired "$usb_out" "$usb_card" SDSC0001 SDSC0006 SDSC0009

say "   over RS-232 (COM1, 115200 baud; memory transfer in strips of 64 KB): no USB camera;"
say "   the picker finds the serial one, the user presses Select All and ACQUIRE"
serial_card=$(card_copy card-serial "$OUT/serial-card")
serial_out="$OUT/acquired/serial"
mkdir -p "$serial_out"
VX_STI_DEVICES=none VX_WINEPREFIX=$WINEPREFIX VX_SERIAL_CAMERA=$SERIAL_CAMERA \
    VX_TWAIN_LOG=$(winpath "$WORK/twain-serial.log") \
    "$ROOT/scripts/with-serial-cameras" --com1 "--card $serial_card" --com2 none -- \
    "$WINE_APP" "$BIN/twain_app.exe" "$(winpath "$serial_out")" --time-limit 240 --memory 65536 \
    </dev/null >"$WORK/twain-serial.out" 2>&1 &
app_pid=$!
BACKGROUND+=("$app_pid")
# At the line rate each 28672-byte thumbnail file takes about 2.7 s. The window's text
# line is set before each thumbnail but repainted only when the program next handles
# its messages, so the screen may still show the count before.
if wait_text "Downloading..." 1008 '^2 of 3$' 60 >/dev/null; then
    shot "$serial_out/01-downloading-thumbnails.png" "$VX_CAPTION" "Downloading..."
    say "     the start-up counts the thumbnails in \"Downloading...\" (k of 3)"
else
    problem "no \"k of N\" progress while the thumbnails came over the serial line"
fi
if wait_window "$VX_CAPTION" 60000 && wait_gone "Downloading..." 60000; then
    settle 0.8
    shot "$serial_out/02-picker.png" "$VX_CAPTION"
    click_control "$VX_CAPTION" $PICKER_SELECT && settle
    shot "$serial_out/03-selected.png" "$VX_CAPTION"
    click_control "$VX_CAPTION" $PICKER_ACQUIRE
    if text=$(wait_text "Downloading..." 1008 '^[4-9][0-9]% of SDSC0002$' 60); then
        shot "$serial_out/04-downloading-pictures.png" "$VX_CAPTION" "Downloading..."
        say "     the transfer shows its progress in \"Downloading...\": \"$text\""
    else
        problem "no progress while the pictures came over the serial line"
    fi
else
    problem "the picker did not get ready over the serial line"
fi
status=0
wait_exit "$app_pid" 240 || status=$?
say "   the application ended with status $status after $(grep -c . "$serial_out/transfers.txt" 2>/dev/null || echo 0) transfers"
[ $status -eq 0 ] || problem "twain_app over RS-232: status $status ($(tr '\n' ' ' <"$WORK/twain-serial.out"))"
check_acquired "$serial_out" "$serial_card" SDSC0001 SDSC0002 SDSC0003
