/*
 * Reads and writes whole files through standard streams, using Win32 calls only to check that a
 * path exists and to list a folder. ReadLines is ReadText followed by SplitLines, so no line ever
 * keeps a carriage return. WriteText goes through WriteBytes, so text is written byte for byte
 * with no newline translation. FirstDifference pairs with ReadBytes to describe where two contents
 * part.
 */
#include "tests/wine_support/files.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vx::test {

// A stream that failed to open yields no characters, so the range constructor gives an empty
// vector instead of failing.
Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removes every carriage return, not only those before a newline: "a\r\nb" becomes "a\nb", and
    // a lone "\r" vanishes too.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each '\n'. A last line without one is still kept, and a trailing newline adds
    // no empty line, so "a\nb\n" gives two lines.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> ReadLines(const std::string& path) {
    return SplitLines(ReadText(path));
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix,
                      std::size_t from) {
    // Clamping `from` to the size keeps the iterator in range; a `from` past the end counts
    // nothing.
    const auto first = lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size()));
    return static_cast<int>(std::count_if(first, lines.end(), [&](const std::string& line) {
        return line.starts_with(prefix);
    }));
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // flush returns the stream, whose state tells whether both opening and writing succeeded.
    return static_cast<bool>(out.flush());
}

bool WriteText(const std::string& path, const std::string& text) {
    return WriteBytes(path, Bytes(text.begin(), text.end()));
}

bool FileExists(const std::string& path) {
    // Any attributes count, so a folder exists here too.
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> FileNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    // The pattern also matches "." and ".." and subfolders; the directory test below leaves them
    // out.
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // The find calls promise no order, so sorting keeps the list the same from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

void CopyFolder(const std::string& from, const std::string& to) {
    // Its result is ignored, so an existing target folder is fine; FALSE lets CopyFileA overwrite
    // files already there.
    CreateDirectoryA(to.c_str(), nullptr);
    for (const std::string& name : FileNames(from))
        CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE);
}

std::string FirstDifference(const Bytes& expected, const Bytes& actual) {
    const auto [e, a] =
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    // Both ran out together with no mismatch: equal, and this includes two empty contents.
    if (e == expected.end() && a == actual.end())
        return "";
    char text[96];
    // One ran out first, so the shorter is a prefix of the longer, e.g. 10 and 12 bytes that agree
    // on the first 10.
    if (e == expected.end() || a == actual.end()) {
        std::snprintf(text, sizeof text, "sizes %zu and %zu, equal up to there", expected.size(),
                      actual.size());
    } else {
        std::snprintf(text, sizeof text, "byte %td: 0x%02x and 0x%02x", e - expected.begin(), *e,
                      *a);
    }
    return text;
}

}  // namespace vx::test
