# shellcheck shell=bash
# Demo step 3: the uninstall. The prefix is seeded with a camera driver installation
# (device keys, driver class keys, Image class instances, read-only INF/PNF files, the
# stored INF copy, a registered uninstaller) and decoys; Tidrek.exe runs, its question
# is answered Yes, and the report lists what went and what stayed. Sourced by
# scripts/demo.sh.

say ""
say "3. Tidrek, the uninstall cleaner"
# Seeded and read back through the 32-bit registry view, the one the i686 Tidrek sees.
reg_add() { "$WINE_APP" reg add "HKLM\\$1" "${@:2}" /f >/dev/null 2>&1; }
IMAGE='SYSTEM\CurrentControlSet\Control\Class\{6bdd1fc6-810f-11d0-bec7-08002be2092f}'
CLASS='System\CurrentControlSet\Services\Class'

say "   the prefix is seeded with the camera's installation and some decoys"
reg_add 'Enum\USB\VID_0D96&PID_4100\INST_0' /v Driver /d 'Image\0000'
reg_add 'Enum\USB\VID_0D96&PID_4100\INST_10' /v Driver /d 'Image\0010'
reg_add 'Enum\USB\VID_0D96&PID_4102'
reg_add "$CLASS\\Image\\0000" /v Class /d Image
reg_add "$CLASS\\Image\\0010" /v Class /d Image
reg_add "$IMAGE\\0000" /v DriverDesc /d VX2917
reg_add "$IMAGE\\0000" /v InfPath /d oem3.inf
reg_add "$IMAGE\\0001" /v DriverDesc /d vx2917
reg_add "$IMAGE\\0001" /v InfPath /d oem4.inf
reg_add "$IMAGE\\0002" /v DriverDesc /d VX6158
reg_add "$IMAGE\\0002" /v InfPath /d oem5.inf
INF="$WINEPREFIX/drive_c/windows/inf"
mkdir -p "$INF/other"
for f in oem3.inf oem3.pnf oem4.inf oem4.pnf oem5.inf oem5.pnf; do echo "[Version]" >"$INF/$f"; done
echo "[Version]" >"$INF/other/MicrosoftVX2917.inf"
"$WINE_APP" attrib +r 'C:\windows\inf\oem3.inf' >/dev/null 2>&1
"$WINE_APP" attrib +r 'C:\windows\inf\oem3.pnf' >/dev/null 2>&1
cp "$BIN/cmdline_recorder.exe" "$WINEPREFIX/drive_c/uninstaller.exe"
reg_add 'SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VX2917' /v UninstallString \
    /d 'C:\uninstaller.exe /remove C:\vx2917\install.log'
export VX_RECORD_FILE='C:\uninstaller-calls.txt'

snapshot() {
    for k in 'Enum\USB\VID_0D96&PID_4100' 'Enum\USB\VID_0D96&PID_4100\INST_0' \
             'Enum\USB\VID_0D96&PID_4100\INST_10' 'Enum\USB\VID_0D96&PID_4102' \
             "$CLASS\\Image\\0000" "$CLASS\\Image\\0010" \
             "$IMAGE\\0000" "$IMAGE\\0001" "$IMAGE\\0002"; do
        if "$WINE_APP" reg query "HKLM\\$k" >/dev/null 2>&1; then echo "key  HKLM\\$k"; fi
    done
    (cd "$INF" && ls oem3.* oem4.* oem5.* other/MicrosoftVX2917.inf 2>/dev/null || true) |
        sed 's|^|file C:\\windows\\inf\\|; s|/|\\|g'
    return 0
}
snapshot >"$WORK/before"
say "   before:"
sed 's/^/     /' "$WORK/before" | tee -a "$OUT/report.txt"

say "   Tidrek.exe asks its question; the user clicks Yes"
"$WINE_APP" "$BIN/Tidrek.exe" </dev/null >/dev/null 2>&1 &
tidrek_pid=$!
if wait_window Tidrek 30000; then
    say_bits "Tidrek.exe (i686)" Tidrek
    say "     the question: \"$(probe text Tidrek 65535)\""
    settle 0.3
    shot "$OUT/tidrek/01-question.png" Tidrek
    click_control Tidrek 6  # Yes
else
    problem "Tidrek asked no question"
fi
status=0
wait_exit "$tidrek_pid" 30 || status=$?
[ $status -ne 124 ] || problem "Tidrek did not end"
# The uninstaller is started without waiting for it: give it a moment to write.
for _ in $(seq 100); do
    if [ -f "$WINEPREFIX/drive_c/uninstaller-calls.txt" ]; then break; fi
    sleep 0.05
done

snapshot >"$WORK/after"
say "   removed:"
comm -23 <(sort "$WORK/before") <(sort "$WORK/after") | sed 's/^/     /' | tee -a "$OUT/report.txt"
say "   kept:"
comm -12 <(sort "$WORK/before") <(sort "$WORK/after") | sed 's/^/     /' | tee -a "$OUT/report.txt"
say "   the uninstaller was started with the command line:"
if [ -f "$WINEPREFIX/drive_c/uninstaller-calls.txt" ]; then
    sed 's/^/     /' "$WINEPREFIX/drive_c/uninstaller-calls.txt" | tee -a "$OUT/report.txt"
else
    problem "the uninstaller was not started"
fi
