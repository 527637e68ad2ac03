#pragma once
// What a window says about itself: its text and its class name.

#include <windows.h>

#include <string>

namespace vx::test {

// The whole window text (a caption, a control's text).
std::string WindowText(HWND window);
std::string ClassNameOf(HWND window);

}  // namespace vx::test
