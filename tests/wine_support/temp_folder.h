#pragma once
// A fresh folder under the system's temporary folder for one test, removed with
// everything in it (subfolders and read-only files too) when the object goes.

#include <string>

namespace vx::test {

class TempFolder {
  public:
    // The name carries the tag, this process's id and a counter, so parallel test
    // programs and several folders in one test never meet.
    explicit TempFolder(const std::string& tag = "tmp");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder as a Windows path, without a trailing backslash.
    const std::string& Path() const { return path_; }
    // Path() + "\\" + name.
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

  private:
    std::string path_;
};

// Removes a folder and everything below it; read-only files included.
void RemoveTree(const std::string& folder);

}  // namespace vx::test
