// What the picker's hand-off and start-up cost under wine64, through the real
// Quellam.dll with this program as the data source (its own DS_Entry).
//
//   handoff_bench usb BIGCARD SMALLCARD   BIGCARD: 10 pictures of 1792 x 1200;
//                                         SMALLCARD: the 30-picture test card
//   handoff_bench serial CARD             inside scripts/with-serial-cameras, with the
//                                         paced stand-in serving CARD on COM1
//
// usb: per picture, the hand-off split of UI_GETIMAGEINFO at the start of its decode
// (seen as the allocation of the block decoded into): fetch (the link alone), window
// (the call up to its decode, less the fetch: the progress window made, stepped and
// destroyed around the fetch), decode (the rest of the call: the decode straight into
// the global block), export (UI_GETIMAGE handing the kept
// block out) and block (what the same decode outside the picker costs more when it
// writes into a new movable global block than into the decoder's own rows). The
// system's own work (decode + export) is set against one decode by the system's
// decoder in the same state (the goal: 1.1 at most): after the same fetch in the same
// progress window, by the link alone in this program; and, beside it, against the
// same decode repeated at once, which finds the processor's caches warm. Also the
// escapes per picture from the stand-in's log. Then where the window's time goes: the
// same progress window alone (the library's template, its bar stepped once per
// 4096-byte block as a download steps it) and a bare dialog of an empty template
// created, shown and destroyed; over 50 connect-acquire-disconnect cycles the handles
// and the committed private memory of this process; the wall time of UI_CONNECT on the
// 30-picture card split into listing, thumbnail fetches, the system's decoding and
// reducing, and the rest (windows, paint), with the link's work against the virtual
// camera in-process beside it.
// serial: the FROMDSC command, and the same exchange by the link alone, against the
// line-time floor of the bytes it moves (11 bits a byte at 115200 baud).

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "camera/camera_link.h"
#include "camera/constants.h"
#include "browser/win/global_block_memory.h"
#include "browser/win/progress_dialog.h"
#include "camera/win/serial_port_win.h"
#include "camera/win/still_image_win.h"
#include "catalogue/make_thumbnail.h"
#include "jpeg/jpeg_decoder.h"
#include "standins/virtual_camera/in_process.h"
#include "standins/virtual_camera/line_timing.h"
#include "standins/virtual_camera/virtual_camera.h"
#include "tests/picker_wine/picker_host.h"
#include "tests/picker_wine_handoff/own_data_source.h"
#include "tests/wine_support/files.h"
#include "tests/wine_support/handle_count.h"
#include "tests/wine_support/temp_folder.h"

namespace {

using namespace vx::test;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void Command(HWND window, int id) {
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    Pump();
}

HWND Connect() {
    const HWND window = Quellam().connect(OwnPath().c_str(), nullptr, 1);
    if (window != nullptr)
        UpdateWindow(window);  // the grid painted before the clock stops
    Pump();
    return window;
}

void Disconnect() {
    Quellam().disconnect();
    Pump();
}

int CountLines(const std::string& path, const char* prefix) {
    int n = 0;
    for (const std::string& line : ReadLines(path))
        n += line.rfind(prefix, 0) == 0;
    return n;
}

// Committed private memory of the process, summed over its regions: Wine leaves the
// PrivateUsage counter of GetProcessMemoryInfo at 0, so it is printed beside it only.
SIZE_T CommittedPrivateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region{};
    for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
        if (region.RegionSize == 0)
            break;
    }
    return total;
}

SIZE_T PrivateUsage() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return counters.PrivateUsage;
}

double Mb(SIZE_T bytes) {
    return static_cast<double>(bytes) / 1048576.0;
}

// One decode of a JPEG file's bytes into the decoder's own rows.
double DecodeMs(vx::PictureBytes file) {
    vx::JpegDecoder decoder;
    const auto start = Clock::now();
    const std::uint8_t* pixels =
        decoder.DecodeMemory(file.data(), static_cast<std::uint32_t>(file.size()));
    const auto spent = Clock::now() - start;
    return pixels != nullptr ? Ms(spent) : -1.0;
}

// When the library's decode of a picture starts: the hand-off decodes straight into
// the block it hands out, so its first step after reading the stream's header (a few
// microseconds) is the allocation of that block. This benchmark sees it by pointing
// Quellam.dll's import of GlobalAlloc at a watcher that notes the time of every
// allocation of a picture's size; the library itself is unchanged.
constexpr SIZE_T kPictureBlockBytes = 1 << 20;
Clock::time_point g_blockAllocated{};
decltype(&GlobalAlloc) g_globalAlloc = nullptr;

HGLOBAL WINAPI WatchGlobalAlloc(UINT flags, SIZE_T bytes) {
    if (bytes >= kPictureBlockBytes)
        g_blockAllocated = Clock::now();
    return g_globalAlloc(flags, bytes);
}

// Points `module`'s import of `dll`!`name` at `replacement`; the import's address so
// far goes to `original`. False when the module does not import it by name.
bool RedirectImport(HMODULE module, const char* dll, const char* name, void* replacement,
                    void** original) {
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0)
        return false;
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0)
            continue;
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
                continue;
            DWORD protection = 0;
            if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                                &protection))
                return false;
            *original = reinterpret_cast<void*>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
            return true;
        }
    }
    return false;
}

bool WatchPictureBlocks() {
    void* original = nullptr;
    if (!RedirectImport(QuellamModule(), "kernel32.dll", "GlobalAlloc",
                        reinterpret_cast<void*>(&WatchGlobalAlloc), &original))
        return false;
    g_globalAlloc = reinterpret_cast<decltype(&GlobalAlloc)>(original);
    return true;
}

// Selects every picture and takes `pictures` of them as a data source does; per picture
// the wall time of the header call (fetch and decode) and of the bitmap call (the kept
// bitmap handed out in a global block), and the escapes they made.
struct PictureCost {
    double infoMs = 0;
    double decodeMs = 0;  // of infoMs: from the block's allocation on (negative: not seen)
    double imageMs = 0;
    int escapes = 0;
    bool ok = false;
};
std::vector<PictureCost> Transfer(HWND window, int pictures, const std::string& stiLog) {
    Command(window, 1014);
    Command(window, 1001);
    std::vector<PictureCost> costs;
    for (int k = 0; k < pictures; ++k) {
        PictureCost cost;
        g_blockAllocated = {};
        const int escapes = CountLines(stiLog, "escape ");
        const auto start = Clock::now();
        const BITMAPINFOHEADER* info = Quellam().getImageInfo();
        const auto between = Clock::now();
        HGLOBAL block = Quellam().getImage();
        cost.imageMs = Ms(Clock::now() - between);
        cost.infoMs = Ms(between - start);
        cost.decodeMs = g_blockAllocated > start ? Ms(between - g_blockAllocated) : -1.0;
        cost.escapes = CountLines(stiLog, "escape ") - escapes;
        cost.ok = info != nullptr && block != nullptr;
        if (block != nullptr)
            GlobalFree(block);
        Quellam().toNextSelectedImage();
        costs.push_back(cost);
    }
    return costs;
}

class QuietUser final : public vx::UserSide {
  public:
    void ShowMessage(const std::string& text) override {
        std::printf("message: %s\n", text.c_str());
    }
};

// The camera link of the system on its own, in this program, over the same Still
// Image stand-in the picker uses.
struct StandAloneLink {
    vx::WinStillImageSystem stillImage{GetModuleHandleW(nullptr)};
    vx::SystemClock clock;
    QuietUser user;
    vx::PictureCatalogue catalogue;
    vx::CameraLink link{
        {.stillImage = stillImage, .clock = clock, .user = user, .catalogue = catalogue}};
};

// The fetch of one picture alone, as the hand-off's header call makes it.
double FetchMs(StandAloneLink& s, const std::string& name, std::uint32_t size) {
    const auto start = Clock::now();
    const bool ok = !s.link.ReadPictureUsb(name, size, nullptr).empty();
    const auto spent = Clock::now() - start;
    return ok ? Ms(spent) : -1.0;
}

// One decode of the same bytes straight into a new movable global block, as the
// hand-off decodes (the block freed after the clock stops): beside DecodeMs, what
// decoding into the block handed out costs over decoding into the decoder's own rows.
double DecodeIntoGlobalBlockMs(vx::PictureBytes file) {
    vx::JpegDecoder decoder;
    HGLOBAL block = nullptr;
    const auto start = Clock::now();
    const bool ok = decoder.DecodeMemoryInto(
        file.data(), static_cast<std::uint32_t>(file.size()),
        [&block](const vx::BitmapInfoHeader& header) -> std::uint8_t* {
            if (block != nullptr)
                return nullptr;
            block = GlobalAlloc(GMEM_MOVEABLE, 40 + SIZE_T{header.biSizeImage});
            auto* at = block != nullptr ? static_cast<std::uint8_t*>(GlobalLock(block)) : nullptr;
            return at != nullptr ? at + 40 : nullptr;
        });
    if (block != nullptr)
        GlobalUnlock(block);
    const auto spent = Clock::now() - start;
    if (block != nullptr)
        GlobalFree(block);
    return ok ? Ms(spent) : -1.0;
}

// One decode by the system's decoder in the state the hand-off's decode meets: the
// picture fetched by the link alone inside the library's progress window, stepped per
// block, the window destroyed, then its bytes decoded by the hand-off's own call
// straight into a new movable global block (freed after the clock stops). The window's and the Wine
// server's work leave the processor's caches and predictors cold, which a decode repeated at once
// does not see.
double DecodeAfterFetchMs(StandAloneLink& s, const std::string& name, std::uint32_t size) {
    vx::Download bytes;
    {
        CProgDLg progress(QuellamModule(), vx::kQuellamBrowser.progress);
        bytes = s.link.ReadPictureUsb(name, size, &progress);
    }
    if (bytes.empty())
        return -1.0;
    const auto start = Clock::now();
    std::optional<vx::BitmapBlock> block =
        s.link.DecodePicture(bytes.bytes(), size, vx::GlobalBlockMemory());
    const auto spent = Clock::now() - start;
    return block ? Ms(spent) : -1.0;
}

// The picker's progress window alone: created from the library's template, shown,
// stepped once per block, hidden, destroyed; and the part of that which is stepping.
// (Unowned here: in the library the picker owns it as the application's main window.)
struct WindowTimes {
    double life = 0;
    double steps = 0;
};
WindowTimes ProgressWindowAlone(int blocks) {
    WindowTimes t;
    const auto start = Clock::now();
    {
        CProgDLg progress(QuellamModule(), vx::kQuellamBrowser.progress);
        progress.SetRange(1, blocks);
        progress.SetStep(1);
        progress.Show();
        progress.SetText("SVXB0001");
        const auto stepping = Clock::now();
        for (int k = 0; k < blocks; ++k)
            progress.StepIt();
        t.steps = Ms(Clock::now() - stepping);
        progress.Hide();
    }
    t.life = Ms(Clock::now() - start);
    return t;
}

INT_PTR CALLBACK BareProcedure(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// CreateDialog + ShowWindow + DestroyWindow of an empty template (a pop-up with a
// caption, no controls, no font), owned by the picker window.
double BareDialogMs(HWND picker) {
    struct {
        DLGTEMPLATE head;
        WORD menu, windowClass, title;
    } empty{};
    empty.head.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    empty.head.cx = 136;
    empty.head.cy = 42;
    const auto start = Clock::now();
    const HWND dialog = CreateDialogIndirectParamA(nullptr, &empty.head, picker, BareProcedure, 0);
    if (dialog == nullptr)
        return -1.0;
    ShowWindow(dialog, SW_SHOW);
    DestroyWindow(dialog);
    return Ms(Clock::now() - start);
}

struct Split {
    double fetch = 0, window = 0, decode = 0, block = 0, exported = 0;
    double oneDecode = 0;  // after the same fetch and window, as the hand-off decodes
    double hotDecode = 0;  // the same decode repeated at once
    double own() const { return decode + exported; }
    // Each figure the least of the two.
    void Lower(const Split& o) {
        for (auto field : kFields)
            this->*field = std::min(this->*field, o.*field);
    }
    void Add(const Split& o, double weight) {
        for (auto field : kFields)
            this->*field += weight * (o.*field);
    }
    static constexpr double Split::*kFields[] = {
        &Split::fetch,    &Split::window,    &Split::decode,   &Split::block,
        &Split::exported, &Split::oneDecode, &Split::hotDecode};
};

// One line of the split; `escapes` (per picture) is left out when negative.
void PrintSplit(const std::string& what, bool ok, const Split& s, double escapes) {
    std::printf(
        "%s  %s  fetch %5.1f  window %6.1f  decode %5.1f  export %5.2f ms (block: a decode into "
        "one %+5.2f ms)"
        "  | one decode %5.1f ms  own work (decode + export) / one decode %4.2f"
        "  | the decode repeated at once %5.1f ms, own work / it %4.2f",
        what.c_str(), ok ? "ok  " : "FAIL", s.fetch, s.window, s.decode, s.exported, s.block,
        s.oneDecode, s.own() / s.oneDecode, s.hotDecode, s.own() / s.hotDecode);
    if (escapes >= 0)
        std::printf(" | escapes %.1f", escapes);
    std::printf("\n");
}

// The hand-off of the whole card, kRounds times (the machine is shared: each figure
// per picture is also given as its least over the rounds), then where the window's time
// goes, on the same picker window.
void HandOffCost(const std::string& bigCard, const std::string& stiLog) {
    SetEnvironmentVariableA("VX_STI_CARD", bigCard.c_str());
    const std::vector<std::string> names = CardPictureNames(bigCard);
    constexpr int kRounds = 5;
    std::vector<Bytes> files;
    for (const std::string& name : names)
        files.push_back(ReadBytes(bigCard + "\\" + name + ".JPG"));
    StandAloneLink aloneLink;
    std::vector<Split> least(names.size());
    std::vector<int> escapes(names.size(), 0);
    bool ok = !names.empty();
    HWND window = nullptr;
    for (int round = 0; round < kRounds && ok; ++round) {
        window = Connect();
        if (window == nullptr) {
            ok = false;
            break;
        }
        const std::vector<PictureCost> costs =
            Transfer(window, static_cast<int>(names.size()), stiLog);
        if (round + 1 < kRounds)
            Disconnect();
        // The link alone and the decodes of each picture, right after the round.
        if (round == 0)
            aloneLink.link.OpenUsbLink();
        Split mean;
        for (std::size_t k = 0; k < costs.size(); ++k) {
            const PictureCost& c = costs[k];
            const auto size = static_cast<std::uint32_t>(files[k].size());
            Split s;
            s.fetch = FetchMs(aloneLink, names[k], size);
            s.window = c.infoMs - c.decodeMs - s.fetch;
            s.decode = c.decodeMs;
            s.exported = c.imageMs;
            s.oneDecode = DecodeAfterFetchMs(aloneLink, names[k], size);
            s.hotDecode = DecodeMs(files[k]);
            s.block = DecodeIntoGlobalBlockMs(files[k]) - s.hotDecode;
            ok = ok && c.ok && c.decodeMs > 0 && s.fetch > 0 && s.oneDecode > 0 && s.hotDecode > 0;
            escapes[k] = c.escapes;
            if (round == 0)
                least[k] = s;
            else
                least[k].Lower(s);
            mean.Add(s, 1.0 / static_cast<double>(costs.size()));
        }
        const std::string what = "hand-off round " + std::to_string(round + 1) + ", mean of " +
                                 std::to_string(costs.size()) + " pictures";
        PrintSplit(what, ok, mean, -1);
    }
    Split mean;
    double meanEscapes = 0;
    const double n = static_cast<double>(names.size());
    for (std::size_t k = 0; k < least.size() && ok; ++k) {
        const Split& l = least[k];
        const std::string what = "hand-off " + names[k] + " least of " + std::to_string(kRounds);
        PrintSplit(what, true, l, escapes[k]);
        mean.Add(l, 1.0 / n);
        meanEscapes += escapes[k] / n;
    }
    const std::string what =
        "hand-off mean of the least, " + std::to_string(names.size()) + " pictures";
    PrintSplit(what, ok, mean, meanEscapes);
    if (window == nullptr)
        return;

    constexpr int kWindowRepeats = 10;
    const int blocks = static_cast<int>(meanEscapes + 0.5);
    // The same window made first after a new picker window is much cheaper than the
    // ones after it (seen here as the first one or two downloads of every round):
    // Wine's and the X server's doing, no code of the system runs in it.
    Disconnect();
    window = Connect();
    if (window == nullptr)
        return;
    const double first = ProgressWindowAlone(blocks).life;
    WindowTimes alone;
    double bare = 0, alone0 = 0;
    for (int i = 0; i < kWindowRepeats; ++i) {
        const WindowTimes t = ProgressWindowAlone(blocks);
        alone.life += t.life / kWindowRepeats;
        alone.steps += t.steps / kWindowRepeats;
        alone0 += ProgressWindowAlone(0).life / kWindowRepeats;
        bare += BareDialogMs(window) / kWindowRepeats;
        Pump();
    }
    Disconnect();
    std::printf(
        "hand-off window alone (library template, mean of %d): created, shown, %d steps, "
        "hidden, destroyed %5.1f ms, of it the %d steps %5.1f ms (%.2f ms a step); with no "
        "steps %4.1f ms; a bare dialog of an empty template created, shown and destroyed "
        "%4.1f ms; the first window with %d steps after a new picker window %5.1f ms\n",
        kWindowRepeats, blocks, alone.life, blocks, alone.steps,
        blocks > 0 ? alone.steps / blocks : 0.0, alone0, bare, blocks, first);
}

void Cycles(const std::string& bigCard) {
    SetEnvironmentVariableA("VX_STI_CARD", bigCard.c_str());
    SetEnvironmentVariableA("VX_STI_LOG", "");  // the log would only grow
    constexpr int kCycles = 50;
    constexpr int kWarmUp = 2;  // first-use allocations of the system and the library
    DWORD handlesStart = 0;
    SIZE_T bytesStart = 0, usageStart = 0;
    int failed = 0;
    for (int cycle = 0; cycle < kWarmUp + kCycles; ++cycle) {
        if (cycle == kWarmUp) {
            handlesStart = HandleCount();
            bytesStart = CommittedPrivateBytes();
            usageStart = PrivateUsage();
        }
        const HWND window = Connect();
        if (window == nullptr) {
            ++failed;
            continue;
        }
        for (const PictureCost& cost : Transfer(window, 2, ""))
            failed += !cost.ok;
        Disconnect();
    }
    std::printf(
        "cycles %d connect-acquire(2)-disconnect  %s  handles %lu -> %lu  committed "
        "private %.2f -> %.2f MB  (PrivateUsage %.2f -> %.2f MB)\n",
        kCycles, failed == 0 ? "ok  " : "FAIL", static_cast<unsigned long>(handlesStart),
        static_cast<unsigned long>(HandleCount()), Mb(bytesStart), Mb(CommittedPrivateBytes()),
        Mb(usageStart), Mb(PrivateUsage()));
}

// The link's part of a start-up: open and list (with the settling pause the listing
// ends with), then fetch and decode every thumbnail into a catalogue.
struct LinkTimes {
    double listing = 0;
    double thumbnails = 0;
};
LinkTimes LinkStartUp(vx::StillImageSystem& stillImage, vx::Clock& clock) {
    QuietUser user;
    vx::PictureCatalogue catalogue;
    vx::CameraLink link(
        {.stillImage = stillImage, .clock = clock, .user = user, .catalogue = catalogue});
    LinkTimes t;
    const auto start = Clock::now();
    link.OpenUsbLink();
    vx::PictureList pictures;
    link.ListPictures(pictures);
    const auto listed = Clock::now();
    for (const vx::PictureNode& node : pictures)
        link.FetchThumbnail(node);
    t.listing = Ms(listed - start);
    t.thumbnails = Ms(Clock::now() - listed);
    return t;
}

// The system's own decoding and reducing of the card's thumbnails, from their files.
double ThumbnailsDecodeMs(const std::string& card) {
    Clock::duration spent{};
    for (const std::string& name : CardPictureNames(card)) {
        const Bytes file = ReadBytes(card + "\\T" + name.substr(1) + ".JPG");
        if (file.size() <= vx::THUMBNAIL_OFFSET)
            continue;
        const auto start = Clock::now();
        vx::JpegDecoder decoder;
        const std::uint8_t* pixels =
            decoder.DecodeMemory(file.data() + vx::THUMBNAIL_OFFSET,
                                 static_cast<std::uint32_t>(file.size() - vx::THUMBNAIL_OFFSET));
        if (pixels != nullptr) {
            const vx::BitmapInfoHeader& h = decoder.header();
            std::optional<vx::DibImage> picture =
                vx::DibImage::Create(h.biWidth, h.biHeight, h.biXPelsPerMeter);
            if (picture) {
                std::memcpy(picture->pixels(), pixels,
                            std::min<std::size_t>(picture->bytes().size() - 40, h.biSizeImage));
                vx::MakeThumbnail(picture->bytes());
            }
        }
        spent += Clock::now() - start;
    }
    return Ms(spent);
}

// UI_CONNECT on the 30-picture card, and where its time goes: the link over the
// stand-in (listing with its designed pause, thumbnail fetches), the system's decoding
// and reducing, and the rest (window, progress window, paint). The same link work
// against the virtual camera in this process, on a simulated clock (no pause, no Wine,
// no stand-in DLL), shows what the protocol and the camera simulation alone take.
void ConnectCost(const std::string& smallCard) {
    namespace vc = vx::virtualcam;
    SetEnvironmentVariableA("VX_STI_CARD", smallCard.c_str());
    SetEnvironmentVariableA("VX_STI_LOG", "");
    std::optional<vc::Card> card = vc::Card::FromFolder(smallCard);
    constexpr int kRepeats = 5;
    double connect = 0, decode = 0;
    LinkTimes real, simulated;
    bool ok = card.has_value();
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = Clock::now();
        ok = Connect() != nullptr && ok;
        connect += Ms(Clock::now() - start);
        Disconnect();
        StandAloneLink alone;
        const LinkTimes r = LinkStartUp(alone.stillImage, alone.clock);
        real.listing += r.listing;
        real.thumbnails += r.thumbnails;
        if (card) {
            vc::VirtualCamera camera(*card);
            vc::SimulatedClock clock;
            vc::VirtualStillImageSystem sti{camera.usb, clock};
            const LinkTimes v = LinkStartUp(sti, clock);
            simulated.listing += v.listing;
            simulated.thumbnails += v.thumbnails;
        }
        decode += ThumbnailsDecodeMs(smallCard);
    }
    const double r = kRepeats;
    connect /= r;
    decode /= r;
    const double listing = real.listing / r, fetch = real.thumbnails / r - decode;
    const double rest = connect - listing - real.thumbnails / r;
    const auto share = [&](double part) { return 100.0 * part / connect; };
    std::printf(
        "UI_CONNECT 30 pictures  %s  %6.1f ms = listing %6.1f ms (%.0f%%, of it the "
        "settling pause %u ms) + thumbnail fetches %6.1f ms (%.0f%%) + thumbnails "
        "decoded and reduced %5.1f ms (%.0f%%) + window, progress and paint %6.1f ms "
        "(%.0f%%)\n",
        ok ? "ok  " : "FAIL", connect, listing, share(listing), vx::LISTING_PAUSE_MS, fetch,
        share(fetch), decode, share(decode), rest, share(rest));
    std::printf(
        "UI_CONNECT link work against the virtual camera in-process (no stand-in DLL, "
        "no Wine, no pause): listing %5.1f ms, thumbnail fetches %5.1f ms\n",
        simulated.listing / r, simulated.thumbnails / r - decode);
}

// FROMDSC's exchange (list, then fetch and decode every thumbnail) over an open serial
// link of the system: the bytes it moved both ways and the time it took.
struct SerialExchange {
    std::size_t bytes = 0;
    double ms = 0;
    bool ok = false;
};
SerialExchange ListAndFetch(vx::CameraLink& link, const vx::Clock& clock) {
    SerialExchange e;
    const auto start = clock.Now();
    vx::PictureList pictures;
    e.ok = link.ListPictures(pictures) > 0;
    for (const vx::PictureNode& node : pictures)
        e.ok = !link.FetchThumbnail(node) && e.ok;
    e.ms = std::chrono::duration<double, std::milli>(clock.Now() - start).count();
    return e;
}

// The same exchange against the virtual camera in this process, on a simulated line:
// the bytes on the line, and the line time the protocol itself needs (its waits for
// answers included), free of Wine, the terminal and the windows.
SerialExchange SimulatedFromDsc(const std::string& card) {
    namespace vc = vx::virtualcam;
    std::optional<vc::Card> served = vc::Card::FromFolder(card);
    if (!served)
        return {};
    vc::VirtualCamera camera(std::move(*served));
    vc::SimulatedClock clock;
    vc::VirtualStillImageSystem sti{camera.usb, clock};
    sti.devices.clear();
    vc::VirtualSerialPorts ports{clock};
    ports.Attach("COM1", &camera.serial);
    QuietUser user;
    vx::PictureCatalogue catalogue;
    vx::CameraLink link({.stillImage = sti,
                         .serialPorts = &ports,
                         .clock = clock,
                         .user = user,
                         .catalogue = catalogue});
    link.OpenSerialLink();
    ports.ClearLog("COM1");
    SerialExchange e = ListAndFetch(link, clock);
    e.bytes = ports.log("COM1").written.size() + ports.log("COM1").received.size();
    return e;
}

// The same exchange by the system's link alone over Wine's COM1 (the paced stand-in),
// without the picker's windows.
SerialExchange LinkFromDsc() {
    vx::WinStillImageSystem stillImage{GetModuleHandleW(nullptr)};
    vx::WinSerialPortSystem ports;
    vx::SystemClock clock;
    QuietUser user;
    vx::PictureCatalogue catalogue;
    vx::CameraLink link({.stillImage = stillImage,
                         .serialPorts = &ports,
                         .clock = clock,
                         .user = user,
                         .catalogue = catalogue});
    link.OpenSerialLink();
    return ListAndFetch(link, clock);
}

int Serial(const std::string& card) {
    SetEnvironmentVariableA("VX_STI_DEVICES", "none");
    // First the link alone: its port is closed again before the picker opens it.
    const SerialExchange alone = LinkFromDsc();
    const HWND window = Connect();  // the start-up finds the camera on COM1 and lists it
    if (window == nullptr) {
        std::printf("serial: no picker window\n");
        return 1;
    }
    const auto start = Clock::now();
    Command(window, 1006);
    const double spent = Ms(Clock::now() - start);
    Disconnect();
    const SerialExchange simulated = SimulatedFromDsc(card);
    const double floor = std::chrono::duration<double, std::milli>(
                             vx::virtualcam::LineTiming{}.Bytes(simulated.bytes))
                             .count();
    std::printf(
        "serial FROMDSC %zu thumbnails paced  %s  %zu B on the line  floor %7.1f ms  "
        "picker %7.1f ms (ratio %.4f)  link alone %7.1f ms (ratio %.4f)  simulated "
        "line %7.1f ms (ratio %.4f)\n",
        CardPictureNames(card).size(), simulated.ok && alone.ok ? "ok  " : "FAIL", simulated.bytes,
        floor, spent, spent / floor, alone.ms, alone.ms / floor, simulated.ms,
        simulated.ms / floor);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (QuellamModule() == nullptr) {
        std::printf("Quellam.dll not found next to the benchmark\n");
        return 1;
    }
    OwnDataSource source;
    SetEnvironmentVariableA("VX_STI_FAULTS", "");
    if (args.size() == 3 && args[0] == "usb") {
        TempFolder work("handoff_bench");
        const std::string stiLog = work / "sti.log";
        SetEnvironmentVariableA("VX_STI_DEVICES", "VX2917");
        SetEnvironmentVariableA("VX_STI_LOG", stiLog.c_str());
        if (!WatchPictureBlocks()) {
            std::printf("Quellam.dll does not import GlobalAlloc from kernel32.dll\n");
            return 1;
        }
        HandOffCost(args[1], stiLog);
        Cycles(args[1]);
        ConnectCost(args[2]);
        return 0;
    }
    if (args.size() == 2 && args[0] == "serial")
        return Serial(args[1]);
    std::printf("usage: handoff_bench usb BIGCARD SMALLCARD | serial CARD\n");
    return 2;
}
