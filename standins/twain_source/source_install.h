#pragma once
// Installs a data source where the platform's source manager looks for one, for as
// long as the object lives: the manager loads only %WINDIR%\twain_64\sane.ds (the
// 32-bit manager %WINDIR%\twain_32\sane.ds) and a camera source of its own, so the
// built source is copied over that file and the file that was there is put back
// afterwards. The folder is that of the calling program's bitness, which must be the
// source's; the Windows directory is that of the prefix the program runs in.

#include <string>

namespace twainsource {

class InstalledSource {
  public:
    explicit InstalledSource(const std::string& sourceFile);
    ~InstalledSource();
    InstalledSource(const InstalledSource&) = delete;
    InstalledSource& operator=(const InstalledSource&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Where the manager of this program's bitness looks: %WINDIR%\twain_64\sane.ds,
    // or %WINDIR%\twain_32\sane.ds in a 32-bit program.
    static std::string ManagerSourcePath();

  private:
    std::string target_;
    std::string saved_;
    std::string error_;
    bool installed_ = false;
};

}  // namespace twainsource
