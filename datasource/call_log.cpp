#include "datasource/call_log.h"

#include <windows.h>

#include <cstdio>

namespace twain {
namespace {

int g_depth = 0;

void AppendLine(const std::string& line) {
    char path[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("VX_TWAIN_LOG", path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return;
    // Opened per line: the manager loads and frees the source several times, and a
    // test reads the file while the application still runs.
    const HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

// One field: never empty, never with a space in it, so a line splits on spaces.
std::string Field(std::string text) {
    if (text.empty())
        return "-";
    for (char& c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            c = '_';
    }
    return text;
}

}  // namespace

LoggedCall::LoggedCall(const char* direction, std::string what, std::string message,
                       std::string data)
    : depth_(++g_depth),
      direction_(direction),
      what_(std::move(what)),
      message_(std::move(message)),
      data_(std::move(data)) {}

LoggedCall::~LoggedCall() {
    --g_depth;
    AppendLine(std::to_string(depth_) + " " + direction_ + " " + Field(what_) + " " +
               Field(message_) + " " + Field(data_) + " -> " + Field(result_) + "\r\n");
}

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}

}  // namespace twain
