#pragma once
// Whole files read and written in one call, and byte comparison that says where two
// contents part. Paths are Windows paths.

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

using Bytes = std::vector<std::uint8_t>;

// An unreadable file reads as empty.
Bytes ReadBytes(const std::string& path);
// The file as text with every carriage return removed.
std::string ReadText(const std::string& path);
std::vector<std::string> ReadLines(const std::string& path);
std::vector<std::string> SplitLines(const std::string& text);
// How many of the lines from index `from` on start with `prefix` (a stand-in's log: the
// escapes it heard, the devices it made).
int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix,
                      std::size_t from = 0);
// Replaces the file; false when it cannot be written.
bool WriteBytes(const std::string& path, const Bytes& bytes);
bool WriteText(const std::string& path, const std::string& text);

bool FileExists(const std::string& path);
// Names of the files (not folders) in a folder, sorted.
std::vector<std::string> FileNames(const std::string& folder);
// Copies the files (not subfolders) of one folder into another, made if missing.
void CopyFolder(const std::string& from, const std::string& to);

// "" when equal; otherwise where they first differ ("sizes 10 and 12, equal up to
// there" or "byte 7: 0x1f and 0x20"), for the message of a failed check.
std::string FirstDifference(const Bytes& expected, const Bytes& actual);

}  // namespace vx::test
