#pragma once
// Installs the camera's data source where the platform's source manager looks for one,
// for as long as the object lives: Wine's manager loads only sane.ds (and a camera
// source of its own) from %WINDIR%\twain_64 (twain_32 for a 32-bit program), so the
// built VX2917.ds is copied over that file, with the picker library it loads copied
// beside it as Quellam.dll (the real one, a test double, or none when the picker file is
// empty: the folder then holds no Quellam.dll). The files that were there
// are put back afterwards. The Windows directory is that of the prefix the calling
// program runs in.

#include <string>
#include <vector>

namespace vx::test {

class InstalledTwainSource {
  public:
    InstalledTwainSource(const std::string& sourceFile, const std::string& pickerFile);
    ~InstalledTwainSource();
    InstalledTwainSource(const InstalledTwainSource&) = delete;
    InstalledTwainSource& operator=(const InstalledTwainSource&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // The folder the manager of this program's bitness loads sources from.
    static std::string ManagerFolder();
    // Where the source and its picker library are installed.
    static std::string SourcePath() { return ManagerFolder() + "\\sane.ds"; }
    static std::string PickerPath() { return ManagerFolder() + "\\Quellam.dll"; }

  private:
    void Install(const std::string& from, const std::string& target);

    struct Placed {
        std::string target;
        std::string saved;
    };
    std::vector<Placed> placed_;
    std::string error_;
};

}  // namespace vx::test
