#pragma once
// Checks of a program's own resources through the real platform: bitmaps loaded by
// name or number, dialogs created from their templates. Shared by the test programs of
// the two resource sets (each links one set, as their names overlap).

#include <windows.h>

#include <cstdint>
#include <vector>

namespace vx::test {

struct ExpectedBitmap {
    const char* name;
    int width;
    int height;
};

// The button images both browsers load by name, with the size each is drawn at.
const std::vector<ExpectedBitmap>& ButtonBitmapsOfBothBrowsers();

// Width and height of a bitmap resource of this program as LoadBitmap gives it;
// {0, 0} when it does not load.
SIZE LoadedBitmapSize(const char* name);

// The header of a bitmap resource exactly as stored (bit depth, compression).
BITMAPINFOHEADER StoredBitmapHeader(int id);

// The pixels of a bitmap resource of this program, top row first, as 0x00RRGGBB.
std::vector<std::uint32_t> BitmapPixels(int id, int width, int height);

// The two cell frames: 100 x 104 at 8 bits per pixel, a grey picture field over
// columns 2..97 and rows 18..87, the selected one different only in its corners.
// The browser lays its frames out from the hidden grid control, and the system font
// decides where that lands: at client (14, 14), 348 x 402 pixels, the thumbnails sit on
// the frames' grey fields.
void ExpectGridArea(int dialogId, int gridId);
void ExpectCellFrames(int plainId, int selectedId);

struct ExpectedControl {
    int id;
    const char* className;
    const char* text;  // nullptr: not checked
    DWORD style;       // the control's own style bits (low word) with WS_VISIBLE,
                       // WS_DISABLED and WS_TABSTOP; nothing else is compared
    RECT dlu;          // left, top, width, height in dialog units
    bool checkSize = true;
};

struct ExpectedDialog {
    int templateId;
    const char* caption;
    DWORD styleOn;   // every one of these style bits set
    DWORD styleOff;  // none of these
    DWORD exStyleOn;
    int widthDlu;
    int heightDlu;
    std::vector<ExpectedControl> controls;  // in template order
};

// Creates a dialog from a template of this program with a procedure that does nothing;
// destroys it when it goes out of scope.
class TemplateDialog {
  public:
    explicit TemplateDialog(int templateId);
    ~TemplateDialog();
    TemplateDialog(const TemplateDialog&) = delete;
    TemplateDialog& operator=(const TemplateDialog&) = delete;
    HWND hwnd() const { return hwnd_; }

  private:
    HWND hwnd_;
};

// Creates the dialog and checks caption, style, client size and every control.
void ExpectDialogMatches(const ExpectedDialog& want);

// A control's rectangle in the client coordinates of its dialog.
RECT ClientRectOf(HWND dialog, int controlId);

}  // namespace vx::test
