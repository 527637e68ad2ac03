// A small TWAIN application: opens the platform's source manager and its default
// source, enables the source with its user interface shown, and runs its message loop
// through the source. When the source reports a transfer ready it transfers every
// pending picture natively and saves each as OUTDIR\image_NN.bmp, with one line per
// picture in OUTDIR\transfers.txt:
//     NN WIDTH HEIGHT BYTES MILLISECONDS XDPI YDPI      (BYTES: the packed bitmap)
//     NN failed WHAT RETURN-CODE CONDITION-CODE           (a step that failed)
// When the source asks to be closed it disables and closes the source and the manager
// and exits 0.
//
// usage: twain_app OUTDIR [--time-limit SECONDS]
// Exit status: 0 closed at the source's request after every transfer succeeded;
// 1 a step failed (after a failed transfer the application ends the pending transfers
// and closes the source itself); 2 usage; 3 the time limit (default 60 s) ran out.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "standins/twain/twain_defs.h"
#include "standins/twain/stand_in_identity.h"
#include "standins/twain/twain_names.h"
#include "standins/twain_app/bmp_file.h"

using namespace twain;

namespace {

constexpr UINT_PTR kTimeLimitTimer = 1;
bool g_timedOut = false;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER && wParam == kTimeLimitTimer) {
        g_timedOut = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

std::string InFolder(const std::string& folder, const std::string& file) {
    if (!folder.empty() && (folder.back() == '\\' || folder.back() == '/'))
        return folder + file;
    return folder + "\\" + file;
}

std::string Format(const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

double Dpi(const TW_FIX32& value) {
    return value.Whole + value.Frac / 65536.0;
}

class Application {
  public:
    explicit Application(std::string outDir) : outDir_(std::move(outDir)) {}

    int Run(HWND window, unsigned timeLimitSeconds);

  private:
    TW_UINT16 Call(TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) {
        return dsm_(&app_, dest, group, dat, msg, data);
    }
    TW_UINT16 ToSource(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
        return Call(&source_, group, dat, msg, data);
    }
    TW_UINT16 SourceCondition() {
        TW_STATUS status{};
        return ToSource(DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS
                   ? status.ConditionCode
                   : TWCC_BUMMER;
    }
    bool Open(HWND window);
    void Close();
    void TransferAll();
    bool TransferOne(int index);
    void Record(const std::string& line);
    void RecordFailure(int index, TW_UINT16 dat, TW_UINT16 rc);

    std::string outDir_;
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

void Application::Record(const std::string& line) {
    std::FILE* file = std::fopen(InFolder(outDir_, "transfers.txt").c_str(), "ab");
    if (file == nullptr) {
        std::fprintf(stderr, "twain_app: cannot write transfers.txt in %s\n", outDir_.c_str());
        failed_ = true;
        return;
    }
    std::fprintf(file, "%s\r\n", line.c_str());
    std::fclose(file);
}

void Application::RecordFailure(int index, TW_UINT16 dat, TW_UINT16 rc) {
    const TW_UINT16 condition = SourceCondition();
    Record(Format("%d failed %s %s %u", index, DatName(dat).c_str(), ReturnCodeName(rc).c_str(),
                  static_cast<unsigned>(condition)));
    failed_ = true;
}

bool Application::Open(HWND window) {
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

    // Asked as most applications ask; a source that negotiates nothing refuses.
    TW_CAPABILITY count{CAP_XFERCOUNT, 0, nullptr};
    if (ToSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &count) == TWRC_SUCCESS && count.hContainer)
        GlobalFree(count.hContainer);

    TW_USERINTERFACE ui{1, 0, window_};
    const TW_UINT16 rc = ToSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    if (rc != TWRC_SUCCESS) {
        std::fprintf(stderr, "twain_app: the source was not enabled (%s, condition %u)\n",
                     ReturnCodeName(rc).c_str(), static_cast<unsigned>(SourceCondition()));
        return false;
    }
    enabled_ = true;
    return true;
}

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

// One picture: its description, the native transfer, the file, the end of the
// transfer. False when nothing further is pending (or a step failed).
bool Application::TransferOne(int index) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);

    TW_IMAGEINFO info{};
    TW_UINT16 rc = ToSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (rc != TWRC_SUCCESS) {
        RecordFailure(index, DAT_IMAGEINFO, rc);
        return false;
    }
    TW_HANDLE handle = nullptr;
    rc = ToSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (rc != TWRC_XFERDONE || handle == nullptr) {
        RecordFailure(index, DAT_IMAGENATIVEXFER, rc);
        return false;
    }
    const HGLOBAL block = static_cast<HGLOBAL>(handle);
    const auto* dib = static_cast<const std::uint8_t*>(GlobalLock(block));
    const auto layout = twainapp::MeasurePackedDib(dib, GlobalSize(block));
    const std::string file = InFolder(outDir_, Format("image_%02d.bmp", index));
    const bool saved = layout && twainapp::WriteBmpFile(file, dib, *layout);
    GlobalUnlock(block);
    GlobalFree(block);

    TW_PENDINGXFERS pending{};
    const TW_UINT16 endRc = ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    QueryPerformanceCounter(&end);
    const long long ms = (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
    if (!saved) {
        Record(Format("%d failed %s", index, layout ? "write" : "bitmap"));
        failed_ = true;
    } else {
        Record(Format("%d %ld %ld %zu %lld %.2f %.2f", index, static_cast<long>(info.ImageWidth),
                      static_cast<long>(info.ImageLength), layout->size, ms, Dpi(info.XResolution),
                      Dpi(info.YResolution)));
    }
    if (endRc != TWRC_SUCCESS) {
        RecordFailure(index, DAT_PENDINGXFERS, endRc);
        return false;
    }
    return pending.Count != 0;
}

void Application::TransferAll() {
    while (TransferOne(++pictures_)) {
    }
    if (failed_) {
        // Whatever is still pending is given up; the picker sends no close request
        // after a failed hand-off, so the application closes the source itself.
        TW_PENDINGXFERS pending{};
        ToSource(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        done_ = true;
    }
}

int Application::Run(HWND window, unsigned timeLimitSeconds) {
    if (!Open(window)) {
        Close();
        return 1;
    }
    SetTimer(window, kTimeLimitTimer, timeLimitSeconds * 1000, nullptr);
    MSG msg;
    while (!done_ && !g_timedOut && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TW_EVENT event{&msg, MSG_NULL};
        if (ToSource(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT) {
            if (event.TWMessage == MSG_XFERREADY)
                TransferAll();
            else if (event.TWMessage == MSG_CLOSEDSREQ)
                done_ = true;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    KillTimer(window, kTimeLimitTimer);
    Close();
    if (g_timedOut) {
        std::fprintf(stderr, "twain_app: time limit of %u s reached\n", timeLimitSeconds);
        return 3;
    }
    return failed_ ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string outDir;
    unsigned timeLimit = 60;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--time-limit") == 0 && i + 1 < argc)
            timeLimit = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (outDir.empty() && argv[i][0] != '-')
            outDir = argv[i];
        else
            outDir.clear(), i = argc;
    }
    if (outDir.empty() || timeLimit == 0) {
        std::fprintf(stderr, "usage: twain_app OUTDIR [--time-limit SECONDS]\n");
        return 2;
    }
    CreateDirectoryA(outDir.c_str(), nullptr);

    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VxTwainApplication";
    RegisterClassA(&windowClass);
    const HWND window =
        CreateWindowA("VxTwainApplication", "VX2917 TWAIN Application", WS_OVERLAPPEDWINDOW, 0, 0,
                      100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "twain_app: no window\n");
        return 1;
    }
    Application application(outDir);
    const int status = application.Run(window, timeLimit);
    DestroyWindow(window);
    return status;
}
