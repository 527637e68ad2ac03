# shellcheck shell=bash
# Demo step 1: Pelorin, the stand-alone browser, on the 12-picture card over USB. The
# scripted user selects four pictures with plain, shift and control clicks across two
# pages, saves them into Documents, deletes one picture and opens the about box from the
# system menu. Sourced by scripts/demo.sh.

# Pelorin's controls (dialog 102).
PELORIN_FROMFILE=1003 PELORIN_NEXT=1005 PELORIN_DELETE=1006 PELORIN_EXIT=1009

say ""
say "1. Pelorin, the stand-alone browser, on the camera over USB"
pelorin_card=$(card_copy card-pelorin "$OUT/card")
pelorin_shots="$OUT/pelorin"
VX_STI_CARD=$(winpath "$pelorin_card") "$WINE_APP" "$BIN/Pelorin.exe" </dev/null >"$WORK/pelorin.out" 2>&1 &
pelorin_pid=$!
# The dialog shows once its initialisation has fetched every thumbnail.
if ! wait_window "$VX_CAPTION" 60000; then
    problem "Pelorin's window did not open"
    return 0
fi
wait_gone "Downloading..." 30000 || true
settle 0.8
shot "$pelorin_shots/01-opened.png" "$VX_CAPTION"
say "   opened on a card of $(find "$pelorin_card" -name 'S*.JPG' | wc -l) pictures"
say_bits "Pelorin.exe (i686)" "$VX_CAPTION"

say "   the user selects: plain click SDSC0002, shift-click SDSC0005 (2 to 5),"
say "   control-click SDSC0003 (off again), NEXT, control-click SDSC0011"
click_cell 1 && settle
shot "$pelorin_shots/02-plain-click.png" "$VX_CAPTION"
click_cell 4 shift && settle
shot "$pelorin_shots/03-shift-click.png" "$VX_CAPTION"
click_cell 2 ctrl && settle
shot "$pelorin_shots/04-control-click.png" "$VX_CAPTION"
click_control "$VX_CAPTION" $PELORIN_NEXT && settle
shot "$pelorin_shots/05-next-row.png" "$VX_CAPTION"
# One row further down, SDSC0011 sits in cell 7.
click_cell 7 ctrl && settle
shot "$pelorin_shots/06-control-click-next-row.png" "$VX_CAPTION"

say "   Save Hard Disk: the folder browser opens; the user picks Documents and OK"
documents=$(documents_dir)
click_control "$VX_CAPTION" $PELORIN_FROMFILE
if wait_window "Browse for Folder"; then
    # The tree lists Desktop, then "/", Documents, My Computer and Trash below it: the
    # click goes to the third row, and the status line must then name Documents.
    read -r tx ty _ _ <<<"$(probe rect "Browse for Folder" 14145)"
    row=$(probe row-height "Browse for Folder" 14145)
    click_at $((tx + 75)) $((ty + 2 + 2 * row + row / 2))
    status=$(wait_text "Browse for Folder" 14147 'Documents' 5) || status=""
    settle 0.3
    shot "$pelorin_shots/07-folder-browser.png" "$VX_CAPTION" "Browse for Folder"
    if [ -z "$status" ]; then
        problem "the click on Documents did not select it"
    fi
    click_control "Browse for Folder" 1
    wait_gone "Browse for Folder" || problem "the folder browser did not close"
else
    problem "no folder browser after Save Hard Disk"
fi

expected_saved=(SDSC0002 SDSC0004 SDSC0005 SDSC0011)
deadline=$((SECONDS + 60))
while true; do
    missing=0
    for name in "${expected_saved[@]}"; do [ -f "$documents/$name.jpg" ] || missing=1; done
    # The save enables its controls again when it has written the last file.
    if [ $missing -eq 0 ] && probe --timeout 0 enabled "$VX_CAPTION" $PELORIN_FROMFILE; then break; fi
    if ((SECONDS >= deadline)); then
        problem "the save did not write the four selected pictures within 60 s"
        break
    fi
    sleep 0.2
done
settle
shot "$pelorin_shots/08-saved.png" "$VX_CAPTION"
mkdir -p "$OUT/saved"
cp "$documents"/*.jpg "$OUT/saved/" 2>/dev/null || true
say "   saved into Documents (copied to build/demo/saved):"
saved_names=$(cd "$OUT/saved" && ls ./*.jpg 2>/dev/null | sed 's|^\./||; s|\.jpg$||' | tr '\n' ' ')
for name in $saved_names; do
    size=$(stat -c %s "$OUT/saved/$name.jpg")
    if cmp -s "$OUT/saved/$name.jpg" "$pelorin_card/$name.JPG"; then
        say "     $name.jpg  $size bytes, identical to the card's $name.JPG"
    else
        problem "$name.jpg ($size bytes) differs from the card's $name.JPG"
    fi
done
if [ "${saved_names% }" != "${expected_saved[*]}" ]; then
    problem "saved: ${saved_names:-nothing}; selected were ${expected_saved[*]}"
fi

say "   Delete: the user selects SDSC0007 and answers the question with Yes"
click_cell 6 && settle
click_control "$VX_CAPTION" $PELORIN_DELETE
if wait_window "Pelorin"; then
    question=$(probe text "Pelorin" 65535)
    say "     the question: \"$question\""
    settle 0.3
    shot "$pelorin_shots/09-delete-question.png" "$VX_CAPTION" "Pelorin"
    click_control "Pelorin" 6  # Yes
    wait_gone "Pelorin" || problem "the question box did not close"
    settle
    shot "$pelorin_shots/10-deleted.png" "$VX_CAPTION"
    if [ -e "$pelorin_card/SDSC0007.JPG" ]; then
        problem "SDSC0007.JPG is still on the card"
    else
        say "     SDSC0007.JPG is gone from the card; $(find "$pelorin_card" -name 'S*.JPG' | wc -l) pictures remain"
    fi
else
    problem "no question after Delete"
fi

say "   the system menu (Alt+Space) and its last entry, the about box"
read -r ox oy <<<"$(probe client "$VX_CAPTION")"
click_at $((ox + 380)) $((oy + 430))  # an empty spot of the window: keyboard focus
xdotool key alt+space && settle
shot "$pelorin_shots/11-system-menu.png" "$VX_CAPTION"
xdotool key Up && settle 0.2
xdotool key Return
if ! wait_window "About VX2917" 3000; then
    say "     (the menu did not answer the keys; the about command is posted instead)"
    xdotool key Escape
    probe syscommand "$VX_CAPTION" 16 >/dev/null || true
fi
if wait_window "About VX2917" 5000; then
    settle
    shot "$pelorin_shots/12-about.png" "About VX2917"
    click_control "About VX2917" 1
    wait_gone "About VX2917" || problem "the about box did not close"
else
    problem "no about box"
fi

click_control "$VX_CAPTION" $PELORIN_EXIT
if wait_exit "$pelorin_pid" 20; then
    say "   EXIT: Pelorin ended"
else
    problem "Pelorin did not end after EXIT"
fi
