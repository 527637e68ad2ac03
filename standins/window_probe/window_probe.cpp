// window_probe [--timeout MS] COMMAND CAPTION [ARGUMENTS]
// The scripted user's eyes and hands where X alone cannot help: child controls are no X
// windows, so their places and texts come from Windows itself. CAPTION names a visible
// top-level window exactly (the first one found); every command waits for it up to the
// time-out (default 10000 ms).
//   wait CAPTION                   the window is there
//   gone CAPTION                   no such window is left
//   rect CAPTION [ID]              prints "X Y W H": the window's screen rectangle, or that
//                                  of its control ID
//   client CAPTION                 prints "X Y": the screen point of the window's client origin
//   text CAPTION [ID]              prints the window's or the control's text
//   enabled CAPTION ID             exit 0 when the control is enabled, 1 when not
//   row-height CAPTION ID          prints the item height of tree-view control ID
//   syscommand CAPTION CODE        posts WM_SYSCOMMAND CODE (the system menu's entries)
//   bits CAPTION                   prints 32 or 64: the kind of process the window belongs
//                                  to (on a 64-bit system, a 32-bit one runs under WOW64)
// Exit status: 0 done, 1 not so within the time-out (or disabled), 2 bad arguments,
// 3 no such control.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Search {
    const char* caption;
    HWND found;
};

BOOL CALLBACK MatchCaption(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    char caption[256] = {};
    GetWindowTextA(window, caption, sizeof caption);
    if (IsWindowVisible(window) && std::strcmp(caption, search->caption) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindVisible(const char* caption) {
    Search search{caption, nullptr};
    EnumWindows(MatchCaption, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Polls until a window with the caption is there, or the time-out passes (then null).
HWND WaitForWindow(const char* caption, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (HWND window = FindVisible(caption))
            return window;
        if (GetTickCount() - start >= timeoutMs)
            return nullptr;
        Sleep(20);
    }
}

bool WaitUntilGone(const char* caption, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (FindVisible(caption) != nullptr) {
        if (GetTickCount() - start >= timeoutMs)
            return false;
        Sleep(20);
    }
    return true;
}

std::string TextOf(HWND window) {
    // Not WM_GETTEXT: a window whose thread is busy (a download blocks it) would not answer;
    // the text the system keeps for the window is read without asking its thread.
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: window_probe [--timeout MS] wait|gone|rect|client|text|enabled|row-height|"
                 "syscommand|bits CAPTION [ID|CODE]\n");
    return 2;
}

// 32 or 64, the bitness of the window's process; 0 when the process cannot be asked.
int ProcessBits(HWND window) {
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr)
        return 0;
    BOOL wow64 = FALSE;
    const BOOL asked = IsWow64Process(process, &wow64);
    CloseHandle(process);
    if (!asked)
        return 0;
    return wow64 ? 32 : 64;
}

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    DWORD timeoutMs = 10000;
    if (argc > 2 && std::strcmp(argv[1], "--timeout") == 0) {
        timeoutMs = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10));
        next = 3;
    }
    if (argc - next < 2)
        return Usage();
    const std::string command = argv[next];
    const char* caption = argv[next + 1];
    const char* argument = argc - next > 2 ? argv[next + 2] : nullptr;
    const int number = argument != nullptr ? std::atoi(argument) : 0;

    if (command == "gone") {
        if (WaitUntilGone(caption, timeoutMs))
            return 0;
        std::fprintf(stderr, "window_probe: \"%s\" still there after %lu ms\n", caption,
                     static_cast<unsigned long>(timeoutMs));
        return 1;
    }
    HWND window = WaitForWindow(caption, timeoutMs);
    if (window == nullptr) {
        std::fprintf(stderr, "window_probe: no window \"%s\" within %lu ms\n", caption,
                     static_cast<unsigned long>(timeoutMs));
        return 1;
    }
    if (command == "wait")
        return 0;
    if (command == "bits") {
        const int bits = ProcessBits(window);
        if (bits == 0) {
            std::fprintf(stderr, "window_probe: cannot ask the process of \"%s\"\n", caption);
            return 1;
        }
        std::printf("%d\n", bits);
        return 0;
    }
    if (command == "syscommand") {
        if (argument == nullptr)
            return Usage();
        PostMessageA(window, WM_SYSCOMMAND, static_cast<WPARAM>(number), 0);
        return 0;
    }

    HWND target = window;
    if (argument != nullptr) {
        target = GetDlgItem(window, number);
        if (target == nullptr) {
            std::fprintf(stderr, "window_probe: \"%s\" has no control %d\n", caption, number);
            return 3;
        }
    }
    if (command == "rect") {
        RECT r{};
        GetWindowRect(target, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
        return 0;
    }
    if (command == "client") {
        POINT origin{0, 0};
        ClientToScreen(target, &origin);
        std::printf("%ld %ld\n", origin.x, origin.y);
        return 0;
    }
    if (command == "text") {
        std::printf("%s\n", TextOf(target).c_str());
        return 0;
    }
    if (command == "enabled" && argument != nullptr)
        return IsWindowEnabled(target) ? 0 : 1;
    if (command == "row-height" && argument != nullptr) {
        std::printf("%ld\n", static_cast<long>(SendMessageA(target, TVM_GETITEMHEIGHT, 0, 0)));
        return 0;
    }
    return Usage();
}
