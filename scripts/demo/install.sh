# shellcheck shell=bash
# Demo step 0: both installer packages installed silently into the demo's prefix, as an
# administrator deploys them; they install side by side. The x86 package (the shipped
# i686 programs) by the 32-bit msiexec, the x64 one by the 64-bit msiexec. The steps
# after it use the x86 package's installed places. Sourced by scripts/demo.sh.

VERSION_TEXT=$(sed -n 's/^#define VX_VERSION_TEXT "\(.*\)"/\1/p' "$ROOT/resources/product_version.h")
PACKAGE32="$ROOT/build/win32/package/VX2917-$VERSION_TEXT-x86.msi"
PACKAGE64="$ROOT/build/win64/package/VX2917-$VERSION_TEXT-x64.msi"
PROGRAM_DIR='C:\Program Files (x86)\VX2917'
UNINSTALL_KEY='HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\VX2917'

# install_package LOADER MSI PROGRAM_FOLDER TWAIN_FOLDER: msiexec /i MSI /qn, then what
# landed where and the entry in the list of installed programs (in the loader's view).
install_package() {
    local loader=$1 msi=$2 programs=$3 twain=$4
    say "   ${msi#"$ROOT"/} (msiexec /i ... /qn, $([ "$loader" = "$WINE_APP" ] && echo 32 || echo 64)-bit msiexec)"
    if ! "$loader" msiexec /i "$(winpath "$msi")" /qn </dev/null >/dev/null 2>&1; then
        problem "${msi##*/} did not install"
        return 0
    fi
    say "     installed:"
    (cd "$WINEPREFIX/drive_c" &&
        find "$programs/VX2917" "windows/$twain/VX2917" \
            -type f 2>/dev/null) | sed 's|^|       C:\\|; s|/|\\|g' | tee -a "$OUT/report.txt"
    say "     the entry in the list of installed programs ($UNINSTALL_KEY):"
    "$loader" reg query "$UNINSTALL_KEY" </dev/null 2>/dev/null | grep REG_ |
        sed 's/^ */       /' | tee -a "$OUT/report.txt"
}

say ""
say "0. Installing both packages"
install_package "$WINE_APP" "$PACKAGE32" "Program Files (x86)" twain_32
install_package "$WINE" "$PACKAGE64" "Program Files" twain_64
say "     Start-menu entries:"
(cd "$WINEPREFIX/drive_c" &&
    find users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/VX2917* -type f 2>/dev/null) |
    sed 's|^|       C:\\|; s|/|\\|g' | tee -a "$OUT/report.txt"

# The Still Image stand-in where an installed 32-bit program finds it (the 32-bit system
# folder), chosen over Wine's own.
cp "$BIN/sti.dll" "$WINEPREFIX/drive_c/windows/syswow64/sti.dll"
"$WINE" reg add 'HKCU\Software\Wine\DllOverrides' /v sti /d native /f >/dev/null 2>&1
