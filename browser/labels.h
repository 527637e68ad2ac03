#pragma once
// Texts the browser derives from names and paths: the label under a picture, the
// folder picker's status line, and where a saved picture goes.

#include <string>
#include <string_view>

namespace vx {

// The label under a picture: a folder picture's file name (the text after the last
// backslash at index 2 or later), a camera picture's name whole; longer than 11
// characters it becomes its first 9 and "...". Null or one character: "".
std::string ShortLabel(const char* name);

// The folder picker's status line: longer than 35 characters, the first 35 and "...".
std::string FolderStatusText(std::string_view path);

// The folder a save writes into: the chosen folder with a backslash appended when its
// text is longer than 3 characters (a drive root such as "C:\" already ends with one).
std::string TargetFolder(std::string_view chosen);

// The part of a path after its last backslash or slash (the whole path without one).
std::string_view FileNameOf(std::string_view path);

}  // namespace vx
