// A small TWAIN application: opens the platform's source manager and its default
// source, negotiates as the options say, enables the source and runs its message loop
// through the source. When the source reports a transfer ready it transfers the
// pending pictures and saves each as OUTDIR\image_NN.bmp, with one line per picture in
// OUTDIR\transfers.txt:
//     NN WIDTH HEIGHT BYTES MILLISECONDS XDPI YDPI HOW   (BYTES: the packed bitmap;
//                                                        HOW: native, or memory/STRIPS)
//     NN failed WHAT RETURN-CODE CONDITION-CODE          (a step that failed)
// When the source asks to be closed it disables and closes the source and the manager
// and exits 0.
//
// usage: twain_app OUTDIR [options]
//   --time-limit SECONDS  give up after this long (default 60)
//   --memory BYTES        buffered memory transfer with strips of at most BYTES bytes,
//                         reassembled into the bitmap a native transfer gives
//   --count N             CAP_XFERCOUNT N before enabling
//   --no-ui               enable with ShowUI false
//   --query-caps          first ask every capability the source lists (and one it does
//                         not) for every message; answers in OUTDIR\caps.txt
//   --reset-after-first   MSG_RESET the pending transfers after the first picture
//   --close-while-open    close the source (MSG_CLOSEDS, no disable) half a second after
//                         enabling, and write OUTDIR\closed.txt: "picker-windows N" (the
//                         process's windows left besides the application's own) and
//                         "picker-library N" (1: Quellam.dll still loaded)
//   --list                only list the manager's sources (MSG_GETFIRST/MSG_GETNEXT)
//                         in OUTDIR\sources.txt, one per line:
//                         MANUFACTURER|FAMILY|NAME|VERSION-INFO|MAJOR.MINOR|PROTOCOL|GROUPS
// Exit status: 0 closed at the source's request (or by the application as its mode
// says) after every transfer succeeded; 1 a step failed (after a failed transfer the
// application ends the pending transfers and closes the source itself); 2 usage; 3 the
// time limit ran out.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "datasource/twain_defs.h"
#include "datasource/twain_names.h"
#include "standins/twain_app/bmp_file.h"
#include "standins/twain_app/container_text.h"
#include "standins/twain_app/stand_in_identity.h"

using namespace twain;

namespace {

// Timer identifiers on the application window; WindowProc tells the time-limit timer from the
// one-shot close timer by them.
constexpr UINT_PTR kTimeLimitTimer = 1;
constexpr UINT_PTR kCloseTimer = 2;
// Set only by WindowProc and read by Run's loop after each message: g_timedOut ends the loop, and
// g_closeNow triggers CloseWhileOpen.
bool g_timedOut = false;
bool g_closeNow = false;

// Timer messages reach this procedure only when Run dispatches them, that is, when the enabled
// source did not claim them. The time-limit timer keeps running because the loop ends on the flag;
// the close timer is killed so it fires once.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimeLimitTimer) {
        g_timedOut = true;
        return 0;
    }
    if (message == WM_TIMER && wParam == kCloseTimer) {
        KillTimer(window, kCloseTimer);
        g_closeNow = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Joins with a backslash unless the folder already ends in a separator: out and a.txt give
// out\a.txt, while out/ gives out/a.txt.
std::string InFolder(const std::string& folder, const std::string& file) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        return folder + file;
    return folder + "\\" + file;
}

// Output longer than the 512-byte buffer is cut short by snprintf.
std::string Format(const char* format, auto... values) {
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Whole 300 with Frac 32768 gives 300.5.
double Dpi(const TW_FIX32& value) {
    return value.Whole + value.Frac / 65536.0;
}

struct Options {
    std::string outDir;
    // ParseOptions rejects 0.
    unsigned timeLimit = 60;
    TW_UINT32 memoryStrip = 0;  // 0: native transfers
    int count = 0;              // 0: CAP_XFERCOUNT left as it is
    bool showUi = true;
    bool queryCaps = false;
    bool resetAfterFirst = false;
    bool closeWhileOpen = false;
    bool list = false;
};

// Drives one session with the source manager. managerOpen_, sourceOpen_ and enabled_ record what
// has been opened, so Close undoes only those steps. failed_ never resets and decides exit status
// 1, done_ ends Run's loop, and pictures_ numbers pictures across every transfer batch.
class Application {
  public:
    explicit Application(Options options) : o_(std::move(options)) {}

    int Run(HWND window);

  private:
    // Every request goes through the manager's entry point with app_ as the origin; a null
    // destination addresses the manager, source_ the open source.
    TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) {
        return dsm_(&app_, dest, group, dat, msg, data);
    }
    TW_UINT16 ToSource(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        return Call(&source_, group, dat, msg, data);
    }
    // The condition code of the source's last operation, or TWCC_BUMMER when the status request
    // itself fails.
    TW_UINT16 SourceCondition() {
        TW_STATUS status{};
        return ToSource(DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS
                   ? status.ConditionCode
                   : TWCC_BUMMER;
    }
    bool OpenManager(HWND window);
    bool Open();
    bool Negotiate();
    bool SetOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value);
    void QueryCapabilities();
    std::string Ask(TW_UINT16 cap, TW_UINT16 msg);
    void ListSources();
    void CloseWhileOpen();
    void Close();
    void TransferAll();
    bool TransferOne(int index);
    bool MemoryTransfer(int index, const TW_IMAGEINFO& info, std::vector<std::uint8_t>* dib,
                        int* strips);
    void Record(const std::string& file, const std::string& line);
    void RecordFailure(int index, TW_UINT16 dat, TW_UINT16 rc);

    Options o_;
    HMODULE manager_ = nullptr;
    DSMENTRYPROC dsm_ = nullptr;
    HWND window_ = nullptr;
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
    bool managerOpen_ = false;
    bool sourceOpen_ = false;
    bool enabled_ = false;
    bool failed_ = false;
    bool done_ = false;
    int pictures_ = 0;
};

// Opens, appends one CRLF-terminated line and closes each time, so each line is on disk once
// recorded. A file that cannot be opened makes the run fail.
void Application::Record(const std::string& file, const std::string& line) {
    std::FILE* out = std::fopen(InFolder(o_.outDir, file).c_str(), "ab");
    if (out == nullptr) {
        std::fprintf(stderr, "twain_app: cannot write %s in %s\n", file.c_str(), o_.outDir.c_str());
        failed_ = true;
        return;
    }
    std::fprintf(out, "%s\r\n", line.c_str());
    std::fclose(out);
}

// The condition is asked for right after the failing call, before anything else is sent to the
// source.
void Application::RecordFailure(int index, TW_UINT16 dat, TW_UINT16 rc) {
    const TW_UINT16 condition = SourceCondition();
    Record("transfers.txt", Format("%d failed %s %s %u", index, DatName(dat).c_str(),
                                   ReturnCodeName(rc).c_str(), static_cast<unsigned>(condition)));
    failed_ = true;
}

// app_ must be filled before MSG_OPENDSM because Call passes it with every request. The window
// handle is kept in window_ because the manager is given its address.
bool Application::OpenManager(HWND window) {
    manager_ = LoadLibraryA("twain_32.dll");
    dsm_ = manager_ ? reinterpret_cast<DSMENTRYPROC>(
                          reinterpret_cast<void*>(GetProcAddress(manager_, "DSM_Entry")))
                    : nullptr;
    if (dsm_ == nullptr) {
        std::fprintf(stderr, "twain_app: no source manager (twain_32.dll)\n");
        return false;
    }
    app_ = twain::StandInIdentity("VX2917 TWAIN Application");
    window_ = window;
    if (Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window_) != TWRC_SUCCESS) {
        std::fprintf(stderr, "twain_app: the source manager did not open\n");
        return false;
    }
    managerOpen_ = true;
    return true;
}

void Application::ListSources() {
    TW_IDENTITY found{};
    TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &found);
    // At most 64 entries are read. A listing that ends on anything but TWRC_ENDOFLIST marks the
    // run failed, and that includes a listing cut off by this limit.
    for (int guard = 0; rc == TWRC_SUCCESS && guard < 64; ++guard) {
        Record("sources.txt",
               Format("%s|%s|%s|%s|%u.%u|%u.%u|%lu", found.Manufacturer, found.ProductFamily,
                      found.ProductName, found.Version.Info, found.Version.MajorNum,
                      found.Version.MinorNum, found.ProtocolMajor, found.ProtocolMinor,
                      static_cast<unsigned long>(found.SupportedGroups)));
        // Cleared so a GETNEXT that writes nothing cannot repeat the previous entry.
        found = TW_IDENTITY{};
        rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &found);
    }
    if (rc != TWRC_ENDOFLIST) {
        std::fprintf(stderr, "twain_app: listing the sources ended with %s\n",
                     ReturnCodeName(rc).c_str());
        failed_ = true;
    }
}

// Falls back to the first listed source when there is no default. Capabilities are queried before
// Negotiate, so caps.txt holds answers from before anything is set. On false, Run's Close undoes
// whichever flags were set.
bool Application::Open() {
    if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &source_) != TWRC_SUCCESS &&
        Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source_) != TWRC_SUCCESS) {
        std::fprintf(stderr, "twain_app: no data source\n");
        return false;
    }
    if (Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_) != TWRC_SUCCESS) {
        std::fprintf(stderr, "twain_app: the source \"%s\" did not open\n", source_.ProductName);
        return false;
    }
    sourceOpen_ = true;
    std::printf("source: %s\n", source_.ProductName);
    if (o_.queryCaps)
        QueryCapabilities();
    if (!Negotiate())
        return false;

    // ShowUI from the options, ModalUI 0, and the application window as parent.
    TW_USERINTERFACE ui{static_cast<TW_BOOL>(o_.showUi ? 1 : 0), 0, window_};
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    if (rc != TWRC_SUCCESS) {
        std::fprintf(stderr, "twain_app: the source was not enabled (%s, condition %u)\n",
                     ReturnCodeName(rc).c_str(), static_cast<unsigned>(SourceCondition()));
        return false;
    }
    enabled_ = true;
    // Half a second later WindowProc sets g_closeNow, and Run then calls CloseWhileOpen.
    if (o_.closeWhileOpen)
        SetTimer(window_, kCloseTimer, 500, nullptr);
    return true;
}

// Builds a 6-byte one-value container: the item type in two little-endian bytes, then the value in
// four. A count of -1 as TWTY_INT16 arrives as 0xFFFF and is stored FF FF 00 00. The block is
// freed once MSG_SET returns, whatever the result.
bool Application::SetOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value) {
    const HGLOBAL block = GlobalAlloc(GHND, 6);
    if (block == nullptr)
        return false;
    auto* bytes = static_cast<std::uint8_t*>(GlobalLock(block));
    bytes[0] = static_cast<std::uint8_t>(itemType);
    bytes[1] = static_cast<std::uint8_t>(itemType >> 8);
    for (int i = 0; i < 4; ++i)
        bytes[2 + i] = static_cast<std::uint8_t>(value >> (8 * i));
    GlobalUnlock(block);
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, block};
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    GlobalFree(block);
    if (rc != TWRC_SUCCESS) {
        std::fprintf(stderr, "twain_app: setting capability 0x%04X failed (%s, condition %u)\n",
                     cap, ReturnCodeName(rc).c_str(), static_cast<unsigned>(SourceCondition()));
        return false;
    }
    return true;
}

// Asked as most applications ask; then what the options want.
bool Application::Negotiate() {
    // The answer is not used; the container the source returns is freed here.
    TW_CAPABILITY count{CAP_XFERCOUNT, TWON_DONTCARE16, nullptr};
    if (ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &count) == TWRC_SUCCESS && count.hContainer)
        GlobalFree(count.hContainer);
    // Passing through TW_INT16 to TW_UINT16 keeps a negative count's 16-bit pattern with zero high
    // bytes.
    if (o_.count != 0 && !SetOneValue(CAP_XFERCOUNT, TWTY_INT16,
                                      static_cast<TW_UINT16>(static_cast<TW_INT16>(o_.count))))
        return false;
    // ICAP_XFERMECH is set only for memory transfers; otherwise the source's mechanism is left as
    // it is.
    if (o_.memoryStrip != 0 && !SetOneValue(ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY))
        return false;
    return true;
}

// TWRC_FAILURE is reported with the condition code, and any other result without a container by
// name. A returned container is described, then freed here.
std::string Application::Ask(TW_UINT16 cap, TW_UINT16 msg) {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
    if (rc == TWRC_FAILURE)
        return "FAILURE " + std::to_string(SourceCondition());
    if (capability.hContainer == nullptr)
        return ReturnCodeName(rc) + " without a container";
    const HGLOBAL block = static_cast<HGLOBAL>(capability.hContainer);
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
    const std::string text =
        bytes ? twainapp::DescribeContainer(capability.ConType, {bytes, GlobalSize(block)})
              : "unreadable container";
    GlobalUnlock(block);
    GlobalFree(block);
    return text;
}

// Every capability the source lists, and one it does not, for every message that reads.
void Application::QueryCapabilities() {
    // The list is recorded, then parsed back from its own text: after "ARRAY UINT16 " come hex
    // items split by commas. strtoul stops at a comma, or at the space before a size note, so
    // "ARRAY UINT16 0x0001,0x0002" yields two capabilities. Any other answer leaves caps empty.
    const std::string listed = Ask(CAP_SUPPORTEDCAPS, MSG_GET);
    Record("caps.txt", "0x1005 MSG_GET " + listed);
    std::vector<TW_UINT16> caps;
    const std::size_t list = listed.find(' ', std::strlen("ARRAY UINT16"));
    if (listed.rfind("ARRAY UINT16 ", 0) == 0 && list != std::string::npos) {
        for (std::size_t at = list + 1; at < listed.size();) {
            caps.push_back(static_cast<TW_UINT16>(std::strtoul(listed.c_str() + at, nullptr, 16)));
            const std::size_t comma = listed.find(',', at);
            at = comma == std::string::npos ? listed.size() : comma + 1;
        }
    }
    // Appended whether or not the source listed it.
    caps.push_back(CAP_DEVICEONLINE);
    for (const TW_UINT16 cap : caps) {
        for (const TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_QUERYSUPPORT}) {
            // Already asked and recorded above.
            if (cap == CAP_SUPPORTEDCAPS && msg == MSG_GET)
                continue;
            Record("caps.txt",
                   Format("0x%04X %s %s", cap, MsgName(msg).c_str(), Ask(cap, msg).c_str()));
        }
    }
}

struct OtherWindows {
    HWND own;
    int windows = 0;
};

// Counts visible windows of the enumerated thread other than the application's own; returning TRUE
// keeps the enumeration going.
BOOL CALLBACK CountOtherWindow(HWND window, LPARAM param) {
    auto* count = reinterpret_cast<OtherWindows*>(param);
    if (window != count->own && IsWindowVisible(window))
        ++count->windows;
    return TRUE;
}

// Closes the source with its picker still open, and records what is left of the picker
// in this process.
void Application::CloseWhileOpen() {
    // Sent to the manager with no MSG_DISABLEDS first. The flags are cleared even when the close
    // fails, so Close neither disables nor closes the source again. Windows are counted on this
    // thread only, and the module check is by name within this process.
    const TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
    if (rc != TWRC_SUCCESS) {
        std::fprintf(stderr, "twain_app: closing the enabled source failed\n");
        failed_ = true;
    }
    sourceOpen_ = enabled_ = false;
    OtherWindows count{window_};
    EnumThreadWindows(GetCurrentThreadId(), CountOtherWindow, reinterpret_cast<LPARAM>(&count));
    Record("closed.txt", Format("picker-windows %d", count.windows));
    Record("closed.txt",
           Format("picker-library %d", GetModuleHandleA("Quellam.dll") != nullptr ? 1 : 0));
    done_ = true;
}

// Undoes the opening steps in reverse order: disable, close the source, close the manager, unload
// the library. Each step is guarded by its flag, so Close can follow a failure at any point;
// results are not checked.
void Application::Close() {
    if (enabled_) {
        TW_USERINTERFACE ui{0, 0, window_};
        ToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        enabled_ = false;
    }
    if (sourceOpen_) {
        Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
        sourceOpen_ = false;
    }
    if (managerOpen_) {
        Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window_);
        managerOpen_ = false;
    }
    if (manager_ != nullptr)
        FreeLibrary(manager_);
    manager_ = nullptr;
}

// The strips of one picture into the application's own buffer, reassembled.
bool Application::MemoryTransfer(int index, const TW_IMAGEINFO& info,
                                 std::vector<std::uint8_t>* dib, int* strips) {
    // The source's preferred sizes are requested but not used; the buffer is sized by --memory.
    TW_SETUPMEMXFER setup{};
    TW_UINT16 rc = ToSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    if (rc != TWRC_SUCCESS) {
        RecordFailure(index, DAT_SETUPMEMXFER, rc);
        return false;
    }
    std::vector<std::uint8_t> buffer(o_.memoryStrip);
    std::vector<std::uint8_t> rows;
    *strips = 0;
    do {
        TW_IMAGEMEMXFER strip{};
        strip.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, o_.memoryStrip, buffer.data()};
        rc = ToSource(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &strip);
        // Any other result leaves the loop, and the check after it records that result.
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE)
            break;
        // For the order check below: after two strips of 10 rows of 300 bytes, rows holds 6000
        // bytes, so the next strip must start at YOffset 20.
        ++*strips;
        // Strips come in order from the top; one out of place or overfull is a fault.
        if (strip.YOffset * std::uint64_t{strip.BytesPerRow} != rows.size() ||
            strip.BytesWritten > o_.memoryStrip ||
            strip.BytesWritten != strip.Rows * strip.BytesPerRow) {
            Record("transfers.txt", Format("%d failed strip %d at row %lu", index, *strips,
                                           static_cast<unsigned long>(strip.YOffset)));
            failed_ = true;
            return false;
        }
        // Only BytesWritten bytes are taken from the reused buffer.
        rows.insert(rows.end(), buffer.begin(), buffer.begin() + strip.BytesWritten);
    } while (rc == TWRC_SUCCESS);
    if (rc != TWRC_XFERDONE) {
        RecordFailure(index, DAT_IMAGEMEMXFER, rc);
        return false;
    }
    // Dots per inch to pixels per metre, rounded: 300 / 0.0254 = 11811.02 gives 11811.
    const auto perMetre = [](TW_FIX32 dpi) {
        return static_cast<std::int32_t>(Dpi(dpi) / 0.0254 + 0.5);
    };
    *dib = twainapp::PackedDibFromRows(
        static_cast<std::uint32_t>(info.ImageWidth), static_cast<std::uint32_t>(info.ImageLength),
        perMetre(info.XResolution), perMetre(info.YResolution), rows);
    // True even when PackedDibFromRows returned empty; TransferOne then finds no layout and
    // records "failed bitmap".
    return true;
}

// One picture: its description, the transfer, the file, the end of the transfer.
// False when nothing further is pending (or a step failed).
bool Application::TransferOne(int index) {
    // The recorded time spans the image-info request through the end of the transfer.
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);

    TW_IMAGEINFO info{};
    TW_UINT16 rc = ToSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (rc != TWRC_SUCCESS) {
        RecordFailure(index, DAT_IMAGEINFO, rc);
        return false;
    }
    std::vector<std::uint8_t> dib;
    std::string how = "native";
    if (o_.memoryStrip != 0) {
        int strips = 0;
        if (!MemoryTransfer(index, info, &dib, &strips))
            return false;
        how = "memory/" + std::to_string(strips);
    } else {
        TW_HANDLE handle = nullptr;
        rc = ToSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
        if (rc != TWRC_XFERDONE || handle == nullptr) {
            RecordFailure(index, DAT_IMAGENATIVEXFER, rc);
            return false;
        }
        // The application frees the returned block. It is measured against its allocated size, and
        // only the bitmap's own bytes are copied.
        const HGLOBAL block = static_cast<HGLOBAL>(handle);
        const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(block));
        const auto layout = twainapp::MeasurePackedDib(bytes, GlobalSize(block));
        if (layout)
            dib.assign(bytes, bytes + layout->size);
        GlobalUnlock(block);
        GlobalFree(block);
    }
    // Measuring the copy covers both paths; an empty dib gives no layout.
    const auto layout = twainapp::MeasurePackedDib(dib.data(), dib.size());
    const std::string file = InFolder(o_.outDir, Format("image_%02d.bmp", index));
    const bool saved = layout && twainapp::WriteBmpFile(file, dib.data(), *layout);

    TW_PENDINGXFERS pending{};
    // Ended even when saving failed, so the source moves on; pending.Count then says whether more
    // pictures follow.
    const TW_UINT16 endRc = ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    QueryPerformanceCounter(&end);
    const long long ms = (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
    if (!saved) {
        // "write" means the bitmap was valid but the file was not written; "bitmap" means no valid
        // layout.
        Record("transfers.txt", Format("%d failed %s", index, layout ? "write" : "bitmap"));
        failed_ = true;
    } else {
        Record("transfers.txt",
               Format("%d %ld %ld %zu %lld %.2f %.2f %s", index, static_cast<long>(info.ImageWidth),
                      static_cast<long>(info.ImageLength), layout->size, ms, Dpi(info.XResolution),
                      Dpi(info.YResolution), how.c_str()));
    }
    if (endRc != TWRC_SUCCESS) {
        RecordFailure(index, DAT_PENDINGXFERS, endRc);
        return false;
    }
    // After a reset the batch ends whatever the reset returned. The source stays enabled and the
    // loop keeps waiting.
    if (pending.Count != 0 && o_.resetAfterFirst) {
        rc = ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        if (rc != TWRC_SUCCESS)
            RecordFailure(index, DAT_PENDINGXFERS, rc);
        return false;
    }
    // A nonzero count makes TransferAll call again for the next picture.
    return pending.Count != 0;
}

void Application::TransferAll() {
    // Pre-incremented, so numbering starts at 1 and continues across later transfer-ready events.
    while (TransferOne(++pictures_)) {
    }
    if (failed_) {
        // Whatever is still pending is given up, and the application closes the source
        // itself.
        TW_PENDINGXFERS pending{};
        ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        // Run's loop then ends, and its Close disables and closes the source.
        done_ = true;
    }
}

int Application::Run(HWND window) {
    // Each return path calls Close, so a partly opened manager or source is released.
    if (!OpenManager(window)) {
        Close();
        return 1;
    }
    // List mode opens no source.
    if (o_.list) {
        ListSources();
        Close();
        return failed_ ? 1 : 0;
    }
    if (!Open()) {
        Close();
        return 1;
    }
    // The time limit starts only once the source is enabled.
    SetTimer(window, kTimeLimitTimer, o_.timeLimit * 1000, nullptr);
    MSG msg;
    // GetMessageA returns 0 on WM_QUIT and -1 on error; both end the loop.
    while (!done_ && !g_timedOut && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TW_EVENT event{&msg, MSG_NULL};
        // While the source is enabled, every message goes to it first. TWRC_DSEVENT means the
        // source took the message and may have filled TWMessage; only other messages are
        // dispatched.
        const bool ours =
            enabled_ && ToSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT;
        if (ours) {
            if (event.TWMessage == MSG_XFERREADY)
                TransferAll();
            else if (event.TWMessage == MSG_CLOSEDSREQ)
                done_ = true;
        } else {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Runs from the loop rather than inside the timer handler; done_ keeps it from running
        // twice.
        if (g_closeNow && !done_)
            CloseWhileOpen();
    }
    KillTimer(window, kTimeLimitTimer);
    Close();
    // A timeout takes precedence over a failure in the exit status.
    if (g_timedOut) {
        std::fprintf(stderr, "twain_app: time limit of %u s reached\n", o_.timeLimit);
        return 3;
    }
    return failed_ ? 1 : 0;
}

// Value options match only when a following argument exists; otherwise they fall through and fail.
// The first argument without a leading '-' becomes the output folder, and a second one is an
// error. A non-numeric --time-limit parses as 0 and is rejected at the end.
bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--time-limit" && hasValue)
            o->timeLimit = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--memory" && hasValue)
            o->memoryStrip = static_cast<TW_UINT32>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--count" && hasValue)
            o->count = std::atoi(argv[++i]);
        else if (arg == "--no-ui")
            o->showUi = false;
        else if (arg == "--query-caps")
            o->queryCaps = true;
        else if (arg == "--reset-after-first")
            o->resetAfterFirst = true;
        else if (arg == "--close-while-open")
            o->closeWhileOpen = true;
        else if (arg == "--list")
            o->list = true;
        else if (o->outDir.empty() && arg[0] != '-')
            o->outDir = arg;
        else
            return false;
    }
    return !o->outDir.empty() && o->timeLimit != 0 && o->memoryStrip <= 0x10000000;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fprintf(stderr,
                     "usage: twain_app OUTDIR [--time-limit SECONDS] [--memory BYTES] [--count N]"
                     " [--no-ui] [--query-caps] [--reset-after-first] [--close-while-open]"
                     " [--list]\n");
        return 2;
    }
    // The result is ignored, so an existing folder is fine; a folder that cannot be written shows
    // up when Record fails.
    CreateDirectoryA(options.outDir.c_str(), nullptr);

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VxTwainApplication";
    RegisterClassA(&windowClass);
    // Never shown; it is the parent handed to the manager and the source, and the target of both
    // timers.
    const HWND window =
        CreateWindowA("VxTwainApplication", "VX2917 TWAIN Application", WS_OVERLAPPEDWINDOW, 0, 0,
                      100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "twain_app: no window\n");
        return 1;
    }
    Application application(std::move(options));
    const int status = application.Run(window);
    DestroyWindow(window);
    return status;
}
