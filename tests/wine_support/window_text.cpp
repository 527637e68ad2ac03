/*
 * Reads a window's text and its class name into std::string through the ANSI calls.
 */
#include "tests/wine_support/window_text.h"

namespace vx::test {

std::string WindowText(HWND window) {
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // The length call may overstate, so the string is cut to the count GetWindowTextA actually
    // copied.
    text.resize(static_cast<std::size_t>(GetWindowTextA(window, text.data(), length + 1)));
    return text;
}

std::string ClassNameOf(HWND window) {
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

}  // namespace vx::test
