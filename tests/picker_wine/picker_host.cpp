#include "tests/picker_wine/picker_host.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "camera/constants.h"
#include "catalogue/make_thumbnail.h"
#include "jpeg/jpeg_decoder.h"
#include "tests/wine_support/bin_folder.h"
#include "tests/wine_support/browser_grid.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/message_queue.h"

namespace vx::test {
namespace {

// Casts the looked-up address through void* into the export's pointer type; target becomes null
// when the name is not exported. The names carry stdcall decoration, where the number after @
// counts argument bytes, e.g. 12 for connect's three 4-byte arguments on 32-bit.
template <class Function>
void Resolve(Function& target, const char* name) {
    target =
        reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(QuellamModule(), name)));
}

// Progress texts are gathered by a hook on this thread's window procedure calls.
std::vector<std::string> g_progressTexts;
// These are file-scope because the hook procedure gets no context pointer; every ProgressTexts
// reads these same vectors, and constructing one clears what an earlier one gathered.
int g_progressShown = 0;
std::vector<HWND> g_progressOwners;
std::vector<std::string> g_barMessages;

bool IsProgressWindow(HWND window) {
    // A caption longer than 31 characters is cut to fit the buffer, so it cannot equal the
    // progress caption.
    char caption[32] = {};
    GetWindowTextA(window, caption, sizeof caption);
    return std::strcmp(caption, "Downloading...") == 0;
}

LRESULT CALLBACK WatchProgress(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // Records a text only when it is set on child 1008 of a progress window and lParam points
        // to a string.
        if (call->message == WM_SETTEXT && GetDlgCtrlID(call->hwnd) == 1008 &&
            IsProgressWindow(GetParent(call->hwnd)) && call->lParam != 0)
            g_progressTexts.emplace_back(reinterpret_cast<const char*>(call->lParam));
        if (call->message == WM_SHOWWINDOW && call->wParam == TRUE &&
            IsProgressWindow(call->hwnd)) {
            ++g_progressShown;
            // Each show appends one entry, with the owner read at the moment of showing.
            g_progressOwners.push_back(GetWindow(call->hwnd, GW_OWNER));
        }
        if (IsProgressWindow(GetParent(call->hwnd))) {
            switch (call->message) {
                case PBM_SETRANGE:
                    // PBM_SETRANGE packs the minimum in the low word and the maximum in the high
                    // word, so lParam MAKELPARAM(1, 12) is recorded as "range 1..12".
                    g_barMessages.push_back("range " + std::to_string(LOWORD(call->lParam)) + ".." +
                                            std::to_string(HIWORD(call->lParam)));
                    break;
                case PBM_SETSTEP:
                    g_barMessages.push_back("step " + std::to_string(call->wParam));
                    break;
                case PBM_SETPOS:
                    g_barMessages.push_back("position " + std::to_string(call->wParam));
                    break;
                case PBM_STEPIT:
                    g_barMessages.push_back("step it");
                    break;
                default:
                    break;
            }
        }
    }
    // Every call is passed on, so the hook only observes.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

HMODULE QuellamModule() {
    // As a function-local static it is loaded on first use and kept for the rest of the program;
    // it is null when the file beside the test cannot be loaded.
    static HMODULE module = LoadLibraryA(BinPath("Quellam.dll").c_str());
    return module;
}

const QuellamExports& Quellam() {
    // The lambda builds the table once; SetUp asserts that connect resolved before any test uses
    // it.
    static const QuellamExports exports = [] {
        QuellamExports e;
        Resolve(e.connect, "_UI_CONNECT@12");
        Resolve(e.disconnect, "_UI_DISCONNECT@0");
        Resolve(e.getImage, "_UI_GETIMAGE@0");
        Resolve(e.getImageInfo, "_UI_GETIMAGEINFO@0");
        Resolve(e.toFirstImage, "_UI_ToFirstImage@0");
        Resolve(e.toNextSelectedImage, "_UI_ToNextSelectedImage@0");
        return e;
    }();
    return exports;
}

std::string TestCard(const std::string& name) {
    // VX_TEST_CARDS must be a string-literal macro, since it is joined to the neighbouring
    // literals at compile time.
    return BinFolder() + "..\\" VX_TEST_CARDS "\\" + name;
}

std::vector<std::string> CardPictureNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const std::string& file : FileNames(folder)) {
        // Keeps 12-character names starting with S and strips the extension, so "SVXA0001.JPG"
        // becomes "SVXA0001"; T files and other files are skipped.
        if (file.size() == 12 && file[0] == 'S')
            names.push_back(file.substr(0, 8));
    }
    return names;
}

void CopyCard(const std::string& card, const std::string& folder, int pictures) {
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::vector<std::string> names = CardPictureNames(TestCard(card));
    // Stops at the card's size, so asking for more pictures than the card holds copies all of
    // them.
    for (int i = 0; i < pictures && i < static_cast<int>(names.size()); ++i) {
        // Drops the leading S so that both the S and the T file of a picture are copied:
        // "SVXA0001" gives key "VXA0001".
        const std::string key = names[static_cast<std::size_t>(i)].substr(1);
        for (const char* kind : {"S", "T"}) {
            const std::string file = kind + key + ".JPG";
            CopyFileA((TestCard(card) + "\\" + file).c_str(), (folder + "\\" + file).c_str(),
                      FALSE);
        }
    }
}

DibImage DecodedLikeTheCamera(const std::uint8_t* data, std::size_t size) {
    JpegDecoder decoder;
    const std::uint8_t* pixels = decoder.DecodeMemory(data, static_cast<std::uint32_t>(size));
    if (pixels == nullptr)
        return {};
    const BitmapInfoHeader& header = decoder.header();
    std::optional<DibImage> picture =
        DibImage::Create(header.biWidth, header.biHeight, header.biXPelsPerMeter);
    if (!picture)
        return {};
    // The pixel area is the DIB's bytes after its header; the copy takes no more than that and no
    // more than the decoder's biSizeImage.
    const std::size_t rows = picture->bytes().size() - BitmapInfoHeader::kSize;
    std::memcpy(picture->pixels(), pixels, std::min<std::size_t>(rows, header.biSizeImage));
    return std::move(*picture);
}

namespace {
DibImage Reduced(const DibImage& picture) {
    if (picture.empty())
        return {};
    std::optional<DibImage> thumbnail = MakeThumbnail(picture.bytes());
    return thumbnail ? std::move(*thumbnail) : DibImage{};
}
}  // namespace

DibImage ExpectedFileThumbnail(const std::string& path) {
    const Bytes file = ReadBytes(path);
    return Reduced(DecodedLikeTheCamera(file.data(), file.size()));
}

DibImage ExpectedThumbnail(const std::string& cardFolder, const std::string& pictureName) {
    const Bytes file = ReadBytes(cardFolder + "\\T" + pictureName.substr(1) + ".JPG");
    // A file not longer than THUMBNAIL_OFFSET has nothing to decode after that point, so the
    // result is empty.
    if (file.size() <= THUMBNAIL_OFFSET)
        return {};
    return Reduced(
        DecodedLikeTheCamera(file.data() + THUMBNAIL_OFFSET, file.size() - THUMBNAIL_OFFSET));
}

int ThumbnailMismatches(const Screenshot& shot, int cell, const DibImage& thumbnail) {
    if (thumbnail.empty())
        return -1;  // nothing to compare with is no match
    // The corner comes from the cell and the thumbnail's size, placing it where the picker centres
    // it.
    const POINT at = ThumbnailCorner(cell, thumbnail.width(), thumbnail.height());
    int mismatches = 0;
    for (int y = 0; y < thumbnail.height(); ++y) {
        const std::uint8_t* row = thumbnail.RowFromTop(y);
        for (int x = 0; x < thumbnail.width(); ++x) {
            // DIB rows hold blue, green, red, so bytes 2, 1, 0 form the Rgb. An 80 by 60 thumbnail
            // makes 4800 comparisons, and each differing pixel counts once.
            if (shot.At(at.x + x, at.y + y) != Rgb{row[3 * x + 2], row[3 * x + 1], row[3 * x]})
                ++mismatches;
        }
    }
    return mismatches;
}

Screenshot LibraryBitmap(int id) {
    return ResourceBitmap(QuellamModule(), id);
}

Screenshot ResourceBitmap(HMODULE module, int id) {
    HBITMAP bitmap = LoadBitmapA(module, MAKEINTRESOURCEA(id));
    if (bitmap == nullptr)
        return {};
    BITMAP metrics{};
    GetObjectA(bitmap, sizeof metrics, &metrics);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = metrics.bmWidth;
    info.bmiHeader.biHeight = -metrics.bmHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Rows of a 24-bit DIB are padded to four bytes: width 5 gives 15 bytes, and (15 + 3) & ~3 =
    // 16.
    const int stride = (metrics.bmWidth * 3 + 3) & ~3;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * metrics.bmHeight);
    // GetDIBits needs a device context for the conversion; the screen's is borrowed and released
    // right after.
    HDC screen = GetDC(nullptr);
    GetDIBits(screen, bitmap, 0, static_cast<UINT>(metrics.bmHeight), bits.data(), &info,
              DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    DeleteObject(bitmap);
    Screenshot picture(metrics.bmWidth, metrics.bmHeight);
    for (int y = 0; y < metrics.bmHeight; ++y) {
        for (int x = 0; x < metrics.bmWidth; ++x) {
            const std::uint8_t* p = &bits[static_cast<std::size_t>(y * stride + x * 3)];
            // Reorders each pixel's blue, green, red bytes into Rgb.
            picture.Set(x, y, Rgb{p[2], p[1], p[0]});
        }
    }
    return picture;
}

ProgressTexts::ProgressTexts() {
    g_progressTexts.clear();
    g_progressShown = 0;
    g_progressOwners.clear();
    g_barMessages.clear();
    // WH_CALLWNDPROC on the current thread only, so WatchProgress sees the messages sent to
    // windows of this thread.
    hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &WatchProgress, nullptr, GetCurrentThreadId());
}

ProgressTexts::~ProgressTexts() {
    // The hook is removed only if it was installed.
    if (hook_ != nullptr)
        UnhookWindowsHookEx(hook_);
}

const std::vector<std::string>& ProgressTexts::texts() const {
    return g_progressTexts;
}

int ProgressTexts::windowsShown() const {
    return g_progressShown;
}

const std::vector<HWND>& ProgressTexts::owners() const {
    return g_progressOwners;
}

const std::vector<std::string>& ProgressTexts::barMessages() const {
    return g_barMessages;
}

void PickerTest::SetUp() {
    // An ASSERT in SetUp stops the test before its body runs when the library or its connect
    // export is absent.
    ASSERT_NE(QuellamModule(), nullptr) << "Quellam.dll not found next to the test";
    ASSERT_NE(Quellam().connect, nullptr);
    // Each test gets a fresh temporary folder holding its card copy and the log that StiLog reads
    // back.
    work_ = std::make_unique<TempFolder>("picker");
    card_ = work_->Path() + "\\card";
    stiLog_ = work_->Path() + "\\sti.log";
    SetEnvironmentVariableA("VX_STI_LOG", stiLog_.c_str());
    SetEnvironmentVariableA("VX_STI_FAULTS", "");
    // Every test starts with 30 pictures unless it calls UseUsbCard or NoUsbCamera itself.
    UseUsbCard(30);
}

void PickerTest::TearDown() {
    // Disconnects only while the window still exists, then pumps so the messages from the teardown
    // are dispatched.
    if (window_ != nullptr && IsWindow(window_))
        Quellam().disconnect();
    window_ = nullptr;
    Pump();
}

void PickerTest::UseUsbCard(int pictures) {
    // Removing the old card first keeps a smaller card from inheriting pictures from an earlier
    // copy.
    RemoveTree(card_);
    CopyCard("c30", card_, pictures);
    SetEnvironmentVariableA("VX_STI_CARD", card_.c_str());
    // Calling this after NoUsbCamera makes the camera present again, because the device list is
    // set anew.
    SetEnvironmentVariableA("VX_STI_DEVICES", "VX2917");
}

void PickerTest::NoUsbCamera() {
    SetEnvironmentVariableA("VX_STI_DEVICES", "none");
}

void PickerTest::SetUsbFaults(const std::string& faults) {
    SetEnvironmentVariableA("VX_STI_FAULTS", faults.c_str());
}

HWND PickerTest::Connect(DWORD showFlags) {
    // Stores the handle in window_ so that Click, Command, Item and Shot act on it; no parent
    // window is given here.
    window_ = Quellam().connect((BinFolder() + "no_data_source.ds").c_str(), nullptr, showFlags);
    Pump();
    return window_;
}

BOOL PickerTest::Disconnect() {
    const BOOL result = Quellam().disconnect();
    Pump();
    return result;
}

void PickerTest::Pump() {
    DispatchQueued();
}

void PickerTest::Click(int cell, WPARAM keys) {
    const POINT at = PictureCentre(cell);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    // Both messages are sent synchronously at the picture centre: the press carries MK_LBUTTON
    // plus the given keys, the release only the keys.
    SendMessageA(window_, WM_LBUTTONDOWN, MK_LBUTTON | keys, where);
    SendMessageA(window_, WM_LBUTTONUP, keys, where);
    Pump();
}

void PickerTest::Command(int id) {
    // Imitates a button press with a BN_CLICKED notification and no control handle in lParam.
    SendMessageA(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    Pump();
}

Screenshot PickerTest::Shot(const std::string& name) {
    // Pumping first lets queued paints land before the client area is captured.
    Pump();
    Screenshot shot = CaptureClient(window_);
    shot.WritePng(ScreenshotPath(name + ".png"));
    return shot;
}

std::vector<std::string> PickerTest::StiLog() const {
    return ReadLines(stiLog_);
}

}  // namespace vx::test
