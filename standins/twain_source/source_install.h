#pragma once
// Installs a data source where the platform's source manager looks for one, for as
// long as the object lives: the manager loads only %WINDIR%\twain_64\sane.ds (and a
// camera source of its own), so the built source is copied over that file and the
// file that was there is put back afterwards. The Windows directory is that of the
// prefix the calling program runs in.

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

    // Where the manager looks: %WINDIR%\twain_64\sane.ds.
    static std::string ManagerSourcePath();

  private:
    std::string target_;
    std::string saved_;
    std::string error_;
    bool installed_ = false;
};

}  // namespace twainsource
