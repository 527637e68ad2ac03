# shellcheck shell=bash
# ./dev demo --interactive (or ./dev run): Pelorin on the user's own display, on a copy
# of the demo card served over USB, for a person to click through. Saves go where the
# person chooses inside the throwaway prefix (Documents is a plain folder there) and are
# copied to build/demo/saved-interactive/ at the end; deletions change only the copy.
# Closing Pelorin ends the demo. Sourced by scripts/demo.sh.

interactive_card=$(card_copy card-interactive "$OUT/card")
echo "== Pelorin on $DISPLAY, on a copy of build/demo/card over USB; close it to end the demo"
VX_STI_CARD=$(winpath "$interactive_card") "$WINE_APP" "$BIN/Pelorin.exe" </dev/null >/dev/null 2>&1 || true
documents=$(documents_dir)
if ls "$documents"/*.jpg >/dev/null 2>&1; then
    rm -rf "$OUT/saved-interactive"
    mkdir -p "$OUT/saved-interactive"
    cp "$documents"/*.jpg "$OUT/saved-interactive/"
    echo "== pictures saved into Documents, copied to build/demo/saved-interactive:"
    for file in "$OUT"/saved-interactive/*.jpg; do
        echo "   $(basename "$file")  $(stat -c %s "$file") bytes"
    done
fi
echo "== pictures left on the card copy: $(find "$interactive_card" -name 'S*.JPG' | wc -l) of $(find "$OUT/card" -name 'S*.JPG' | wc -l)"
