# shellcheck shell=bash
# Demo step 3: the removal, the way a user removes the product: the Start-menu entry
# "Uninstall VX2917" of the x86 package runs the installed i686 Tidrek.exe. The prefix is seeded with a
# camera driver installation (device keys, driver class keys, Image class instances,
# read-only INF/PNF files, the stored INF copy) and decoys beside the package's files and
# keys; Tidrek's question is answered Yes, it cleans the driver entries and starts the
# uninstaller the package registered, and the report lists what went and what stayed
# (the x64 package beside it among what stayed). The x64 package then goes by msiexec /x.
# Sourced by scripts/demo.sh.

say ""
say "3. Removal: the Start-menu entry runs Tidrek, the uninstall cleaner"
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
reg_add 'SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VX2917 Tools' /v DisplayName /d 'VX2917 Tools'
mkdir -p "$WINEPREFIX/drive_c/Program Files (x86)/VX2917 Tools"
echo keep >"$WINEPREFIX/drive_c/Program Files (x86)/VX2917 Tools/keep.txt"
echo keep >"$WINEPREFIX/drive_c/windows/twain_32/VX2917-keep.ds"

snapshot() {
    for k in 'Enum\USB\VID_0D96&PID_4100' 'Enum\USB\VID_0D96&PID_4100\INST_0' \
             'Enum\USB\VID_0D96&PID_4100\INST_10' 'Enum\USB\VID_0D96&PID_4102' \
             "$CLASS\\Image\\0000" "$CLASS\\Image\\0010" \
             "$IMAGE\\0000" "$IMAGE\\0001" "$IMAGE\\0002" \
             'SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VX2917' \
             'SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VX2917 Tools' \
             'Software\Classes\Pelorin.Application' \
             'Software\Classes\CLSID\{A3B671B8-E597-473A-8EAC-108A998533A4}'; do
        if "$WINE_APP" reg query "HKLM\\$k" >/dev/null 2>&1; then echo "key  HKLM\\$k"; fi
    done
    (cd "$INF" && ls oem3.* oem4.* oem5.* other/MicrosoftVX2917.inf 2>/dev/null || true) |
        sed 's|^|file C:\\windows\\inf\\|; s|/|\\|g'
    (cd "$WINEPREFIX/drive_c" &&
        find "Program Files (x86)/VX2917" "Program Files (x86)/VX2917 Tools" windows/twain_32/VX2917 \
            windows/twain_32/VX2917-keep.ds "Program Files/VX2917" windows/twain_64/VX2917 users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/VX2917* \
            2>/dev/null || true) | sed 's|^|path C:\\|; s|/|\\|g'
    return 0
}
snapshot >"$WORK/before"
say "   before:"
sed 's/^/     /' "$WORK/before" | tee -a "$OUT/report.txt"

say "   the x86 package's UninstallString, which Tidrek starts:"
"$WINE_APP" reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VX2917' /v UninstallString \
    </dev/null 2>/dev/null | grep REG_ | sed 's/^ */     /' | tee -a "$OUT/report.txt"
say "   the user opens the Start-menu entry \"Uninstall VX2917\"; Tidrek asks its question; the user clicks Yes"
"$WINE_APP" start /wait 'C:\users\'"$(id -un)"'\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\VX2917\Uninstall VX2917.lnk' \
    </dev/null >/dev/null 2>&1 &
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
# The uninstaller is started without waiting for it: wait until its work is done.
for _ in $(seq 600); do
    "$WINE_APP" reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VX2917' \
        </dev/null >/dev/null 2>&1 || break
    sleep 0.1
done
sleep 1

snapshot >"$WORK/after"
say "   removed:"
comm -23 <(sort "$WORK/before") <(sort "$WORK/after") | sed 's/^/     /' | tee -a "$OUT/report.txt"
say "   kept:"
comm -12 <(sort "$WORK/before") <(sort "$WORK/after") | sed 's/^/     /' | tee -a "$OUT/report.txt"
if grep -q 'Program Files (x86)\\VX2917$' "$WORK/after"; then
    problem "the x86 package was not removed"
fi
if ! grep -q 'Program Files\\VX2917$' "$WORK/after"; then
    problem "the removal of the x86 package took the x64 package with it"
fi
# The name Pelorin.Application is one key both registry views share: the x64 package
# still has it.
if "$WINE" reg query 'HKLM\Software\Classes\Pelorin.Application\CLSID' </dev/null >/dev/null 2>&1; then
    say "   the x64 package's automation class is still registered by name (a key both views share)"
else
    problem "the removal of the x86 package took the automation class name of the x64 package"
fi

say "   the x64 package goes the way an administrator removes it: msiexec /x ... /qn"
"$WINE" msiexec /x "$(winpath "$PACKAGE64")" /qn </dev/null >/dev/null 2>&1 ||
    problem "msiexec /x of the x64 package failed"
if [ -e "$WINEPREFIX/drive_c/Program Files/VX2917" ] || [ -e "$WINEPREFIX/drive_c/windows/twain_64/VX2917" ] ||
    "$WINE" reg query 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VX2917' </dev/null >/dev/null 2>&1 ||
    "$WINE" reg query 'HKLM\Software\Classes\Pelorin.Application' </dev/null >/dev/null 2>&1; then
    problem "the x64 package left files or its uninstall entry behind"
else
    say "     C:\\Program Files\\VX2917, C:\\windows\\twain_64\\VX2917, its uninstall entry and Pelorin.Application are gone"
fi
