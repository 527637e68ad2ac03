# shellcheck shell=bash
# Demo step 0: the x64 installer package installed silently into the demo's prefix, as
# an administrator deploys it; the steps after it use the installed places. Sourced by
# scripts/demo.sh.

PACKAGE="$ROOT/build/win64/package/VX2917-$(sed -n 's/^#define VX_VERSION_TEXT "\(.*\)"/\1/p' \
    "$ROOT/resources/product_version.h")-x64.msi"
PROGRAM_DIR='C:\Program Files\VX2917'
SOURCE_DIR='C:\windows\twain_64\VX2917'
UNINSTALL_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VX2917'

say ""
say "0. Installing ${PACKAGE#"$ROOT"/} (msiexec /i ... /qn)"
if "$WINE" msiexec /i "$(winpath "$PACKAGE")" /qn </dev/null >/dev/null 2>&1; then
    say "   installed:"
    (cd "$WINEPREFIX/drive_c" &&
        find "Program Files/VX2917" windows/twain_64/VX2917 users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/VX2917* \
            -type f 2>/dev/null) | sed 's|^|     C:\\|; s|/|\\|g' | tee -a "$OUT/report.txt"
    say "   the entry in the list of installed programs ($UNINSTALL_KEY):"
    "$WINE" reg query "$UNINSTALL_KEY" </dev/null 2>/dev/null | grep REG_ |
        sed 's/^ */     /' | tee -a "$OUT/report.txt"
else
    problem "the package did not install"
fi

# The Still Image stand-in where an installed program finds it (the system folder),
# chosen over Wine's own.
cp "$BIN/sti.dll" "$WINEPREFIX/drive_c/windows/system32/sti.dll"
"$WINE" reg add 'HKCU\Software\Wine\DllOverrides' /v sti /d native /f >/dev/null 2>&1
