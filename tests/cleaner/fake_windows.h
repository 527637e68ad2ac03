/*
 * Plays the cleaner's registry, file system, program starter and user with one object, and records
 * each request so tests can check it afterwards. Key paths and file paths are stored lower case,
 * so lookups ignore case. A key delete is refused while any stored key lies under it, and a file
 * removal while its read-only flag is set. Only Start clears that flag. System hands out this same
 * object for all four parts, so it must outlive the CleanerSystem it returns.
 */
#pragma once
// An in-memory Windows for the cleaner: a registry with NT deletion semantics (a key
// with subkeys is not deleted), files with a read-only flag, an attribute tool that
// clears it, and a user who answers the question as told.

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cleaner/cleaner_system.h"

namespace vx::test {

inline std::string Lower(std::string s) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A file path as Windows resolves it: lower case, "folder\.." steps taken.
inline std::string FileKey(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    const std::string lower = Lower(path);
    while (start <= lower.size()) {
        const std::size_t end = std::min(lower.find('\\', start), lower.size());
        const std::string part = lower.substr(start, end - start);
        // ".." drops the last part only when more than one is kept, so the drive stays:
        // "C:\Windows\inf\..\victim.txt" becomes "c:\windows\victim.txt", while a ".." that would
        // remove the first part is kept as a part.
        if (part == ".." && parts.size() > 1)
            parts.pop_back();
        else if (part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    std::string key;
    for (const std::string& part : parts)
        key += (key.empty() ? "" : "\\") + part;
    return key;
}

struct StartedProgram {
    std::string program;
    std::string commandLine;
    bool wait;
    bool operator==(const StartedProgram&) const = default;
    // Lets googletest print a StartedProgram in failure messages, as operator== lets EXPECT_EQ
    // compare them.
    friend void PrintTo(const StartedProgram& p, std::ostream* os) {
        *os << "{" << p.program << " | " << p.commandLine << " | " << (p.wait ? "wait" : "no wait")
            << "}";
    }
};

class FakeWindows : public Registry, public FileSystem, public ProgramStarter, public Confirmation {
  public:
    // Registry (names compare without case, as on Windows).
    std::map<std::string, std::map<std::string, std::string>> keys;  // lower-case path -> values
    void AddKey(const std::string& path, std::map<std::string, std::string> values = {}) {
        keys[Lower(path)] = std::move(values);
    }
    bool HasKey(const std::string& path) const { return keys.count(Lower(path)) != 0; }

    std::unique_ptr<RegistryKey> OpenForQuery(const std::string& path) override {
        auto it = keys.find(Lower(path));
        if (it == keys.end())
            return nullptr;
        // The key reads the stored values in place, not a copy, so it must not be used once that
        // key is erased.
        return std::make_unique<Key>(it->second);
    }
    void DeleteKey(const std::string& path) override {
        const std::string lower = Lower(path);
        // Recorded before the subkey check, so refused requests are listed too.
        deleteRequests.push_back(path);
        // Only stored keys count as subkeys: AddKey creates no parents, so a key is refused only
        // when a deeper path was added itself.
        for (const auto& [other, values] : keys) {
            if (other.size() > lower.size() && other.compare(0, lower.size(), lower) == 0 &&
                other[lower.size()] == '\\') {
                return;  // has subkeys: refused
            }
        }
        keys.erase(lower);
    }

    // Files.
    std::string windowsDirectory = "C:\\windows";
    std::map<std::string, bool> files;  // FileKey -> read-only
    std::vector<std::string> removeRequests;
    void AddFile(const std::string& path, bool readOnly = false) {
        files[FileKey(path)] = readOnly;
    }
    bool HasFile(const std::string& path) const { return files.count(FileKey(path)) != 0; }

    std::optional<std::string> WindowsDirectory(std::size_t capacity) override {
        // The capacity counts the terminating null: "C:\windows" has 10 characters and needs 11.
        if (windowsDirectory.size() + 1 > capacity)
            return std::nullopt;
        return windowsDirectory;
    }
    void RemoveFile(const std::string& path) override {
        removeRequests.push_back(path);
        auto it = files.find(FileKey(path));
        // A missing file is ignored and a read-only one stays; the request is recorded either way.
        if (it != files.end() && !it->second)
            files.erase(it);
    }

    // Programs: the attribute tool really clears the flag of the file it is given.
    std::vector<StartedProgram> started;
    void Start(const std::string& program, const std::string& commandLine, bool wait) override {
        started.push_back({program, commandLine, wait});
        const std::string prefix = program + " -r ";
        // The command line must repeat the program exactly, then " -r " and a path, e.g.
        // "C:\windows\system32\attrib.exe -r C:\windows\inf\oem3.inf". A path with no stored file
        // adds none.
        if (Lower(program).ends_with("\\system32\\attrib.exe") && commandLine.starts_with(prefix)) {
            auto it = files.find(FileKey(commandLine.substr(prefix.size())));
            if (it != files.end())
                it->second = false;
        }
    }

    // The user.
    bool answerYes = true;
    std::vector<std::string> questions;
    bool AskYesNo(const std::string& question) override {
        questions.push_back(question);
        return answerYes;
    }

    std::vector<std::string> deleteRequests;
    CleanerSystem System() { return {*this, *this, *this, *this}; }

  private:
    class Key : public RegistryKey {
      public:
        explicit Key(const std::map<std::string, std::string>& values) : values_(values) {}
        std::optional<std::string> ReadString(const std::string& name,
                                              std::size_t capacity) override {
            // Value names match exactly, unlike key paths, and the value plus its terminator must
            // fit the capacity.
            auto it = values_.find(name);
            if (it == values_.end() || it->second.size() + 1 > capacity)
                return std::nullopt;
            return it->second;
        }

      private:
        const std::map<std::string, std::string>& values_;
    };
};

}  // namespace vx::test
