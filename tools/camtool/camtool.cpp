// camtool: lists, fetches and deletes the camera's pictures from the command line,
// through the same camera link as the browser. The link's messages are printed on
// stdout instead of shown in boxes; download progress goes to stderr; any failure
// ends with a non-zero exit status.
//
//   camtool [--usb | --serial] list               one line per picture: name and size
//   camtool [--usb | --serial] thumbs DIR         thumbnails as DIR\NAME.bmp
//   camtool [--usb | --serial] get NAME... DIR    pictures as DIR\NAME.jpg (a thumbnail
//                                                 name gives its first 28672 bytes)
//   camtool [--usb | --serial] delete NAME...
// Without --usb or --serial the link is chosen as at the browser's start-up.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "camera/camera_link.h"
#include "camera/constants.h"
#include "camera/messages.h"
#include "camera/picture_names.h"
#include "camera/win/serial_port_win.h"
#include "camera/win/still_image_win.h"
#include "catalogue/file_name_rules.h"
#include "dib/bmp_file.h"

namespace {

// Exit statuses: 0 on success, 1 for any camera, link or file failure, and 2 for a bad command
// line, including a name that `list` would never print.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: camtool [--usb | --serial] list\n"
    "       camtool [--usb | --serial] thumbs DIR\n"
    "       camtool [--usb | --serial] get NAME... DIR\n"
    "       camtool [--usb | --serial] delete NAME...\n";

// Flushes after each line, so messages appear at once and in order with the progress line on
// stderr, even when stdout goes to a file or pipe.
void Print(std::FILE* stream, const std::string& line) {
    std::fputs(line.c_str(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Each message the link would show in a box becomes one line on stdout.
class ConsoleUser final : public vx::UserSide {
  public:
    void ShowMessage(const std::string& text) override { Print(stdout, text); }
};

// The progress window as one line on stderr, rewritten in place.
class ConsoleProgress final : public vx::Progress {
  public:
    // A new range also moves the position back to its low end; StepIt then adds step_ each time.
    void SetRange(std::int32_t low, std::int32_t high) override {
        low_ = low;
        high_ = high;
        position_ = low;
    }
    void SetStep(std::int32_t step) override { step_ = step; }
    void StepIt() override {
        position_ += step_;
        Draw();
    }
    void SetText(const std::string& text) override {
        text_ = text;
        Draw();
    }
    void Show() override {
        shown_ = true;
        Draw();
    }
    void Hide() override {
        if (shown_)
            std::fputc('\n', stderr);
        shown_ = false;
    }

  private:
    void Draw() {
        if (!shown_)
            return;
        // Blocks done of all blocks, as far as a progress bar would show them.
        const std::int32_t total = std::max(high_ - low_ + 1, 0);
        // For example, range 0..9 gives 10 blocks, and three steps of 1 show [3/10]; the clamp
        // shows an overrun as [10/10], and a reversed range gives a total of 0.
        const std::int32_t done = std::clamp(position_ - low_, 0, total);
        // "\r" returns to the start of the same line; the trailing spaces cover what a longer
        // earlier text left behind.
        std::fprintf(stderr, "\r%s [%d/%d]   ", text_.c_str(), done, total);
        std::fflush(stderr);
    }

    // step_ starts at 1, so StepIt still advances when SetStep is never called.
    std::int32_t low_ = 0, high_ = 0, position_ = 0, step_ = 1;
    std::string text_;
    bool shown_ = false;
};

// Any existing file is truncated; the stream's final state is false if either the open or the
// write failed.
bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Only BmpWrite::Written counts as success; a file that cannot be created or written fails alike.
bool WriteBitmapFile(const std::string& path, const vx::DibImage& image) {
    return vx::WriteBmpFile(path, image.bytes(), vx::BitmapInfoHeader::kSize) ==
           vx::BmpWrite::Written;
}

// For example, "C:\pics" and "A.bmp" give "C:\pics\A.bmp", while "out/" gives "out/A.bmp"; an
// empty folder leaves the bare name, in the current directory.
std::string InFolder(const std::string& folder, const std::string& file) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder + file;
    return folder + "\\" + file;
}

// The folder and any missing folders above it.
bool MakeFolder(const std::string& folder) {
    // The search starts at index 3 to step over a drive root: for "C:\a\b" the first separator
    // used is at index 4, creating "C:\a". Failures, such as an existing folder, are ignored here.
    for (std::size_t at = folder.find_first_of("\\/", 3); at != std::string::npos;
         at = folder.find_first_of("\\/", at + 1)) {
        CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
    }
    // Success is judged only by whether a directory exists afterwards, so an existing folder
    // passes and a plain file of that name fails.
    CreateDirectoryA(folder.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

class Tool {
  public:
    // link_ is declared after every member it refers to, so those are constructed before it and
    // destroyed after it.
    Tool()
        : link_({.stillImage = stillImage_,
                 .serialPorts = &serialPorts_,
                 .clock = clock_,
                 .user = user_,
                 .catalogue = catalogue_}) {}

    // With no option given, the choice is empty and falls to the start-up choice; the two options
    // judge success by the link mode after the attempt.
    bool Open(std::string_view choice) {
        if (choice == "--usb") {
            link_.OpenUsbLink();
            if (link_.mode() == vx::LinkMode::Usb)
                return true;
            Print(stdout, vx::kTextNoUsbCamera);
            return false;
        }
        if (choice == "--serial") {
            link_.OpenSerialLink();
            if (link_.mode() == vx::LinkMode::Serial)
                return true;
            Print(stdout, vx::kTextNoSerialCamera);
            return false;
        }
        return link_.ChooseLinkAtStartUp();
    }

    int List() {
        vx::PictureList pictures;
        // A zero result from ListPictures is taken as failure.
        if (link_.ListPictures(pictures) == 0)
            return kFailed;
        for (const vx::PictureNode& node : pictures) {
            Print(stdout,
                  vx::CatalogueName(node.pictureName) + " " + std::to_string(node.pictureSize));
        }
        return kOk;
    }

    int Thumbnails(const std::string& folder) {
        if (!MakeFolder(folder))
            return CannotWrite(folder);
        vx::PictureList pictures;
        if (link_.ListPictures(pictures) == 0)
            return kFailed;
        // corrupted gathers FetchThumbnail's answers over all pictures, and missing marks pictures
        // that gave no thumbnail; neither stops the loop, but either makes the exit status 1. A
        // failed write stops at once.
        bool corrupted = false;
        bool missing = false;
        for (const vx::PictureNode& node : pictures) {
            // The catalogue count before the fetch tells whether the fetch added an entry.
            const std::int32_t before = catalogue_.count();
            corrupted |= link_.FetchThumbnail(node);
            // Where the browser would close, the tool gives up.
            if (link_.TakeExitRequest())
                return kFailed;
            // A fetched and decoded thumbnail is the new cursor entry of the catalogue.
            const vx::DibImage* thumbnail =
                catalogue_.count() > before ? catalogue_.GetThumbnail() : nullptr;
            if (thumbnail == nullptr) {
                missing = true;
                continue;
            }
            const std::string path = InFolder(folder, vx::CatalogueName(node.pictureName) + ".bmp");
            if (!WriteBitmapFile(path, *thumbnail))
                return CannotWrite(path);
        }
        if (corrupted)
            Print(stdout, "Some files are corrupted");
        // For example, with five pictures and one thumbnail that does not arrive, four .bmp files
        // are written and the exit status is 1.
        return corrupted || missing ? kFailed : kOk;
    }

    int Get(const std::vector<std::string>& names, const std::string& folder) {
        if (!MakeFolder(folder))
            return CannotWrite(folder);
        vx::PictureList pictures;
        if (link_.ListPictures(pictures) == 0)
            return kFailed;
        int result = kOk;
        for (const std::string& name : names) {
            // The name may match either a picture name or a thumbnail name.
            const vx::PictureNode* node = Find(pictures, name);
            // A thumbnail name reads the thumbnail file as far as the browser reads it.
            const bool thumbnail =
                node != nullptr && vx::CatalogueName(node->thumbnailName) == name;
            if (node == nullptr) {
                Print(stdout, name + ": no such picture on the camera");
                result = kFailed;
                continue;
            }
            // A thumbnail name downloads only thumbnailReadSize bytes instead of the picture's
            // full size.
            const std::uint32_t size = thumbnail ? node->thumbnailReadSize : node->pictureSize;
            // Each file gets a fresh progress object, and with it its own line on stderr.
            ConsoleProgress progress;
            const vx::Download download = link_.ReadPicture(name, size, &progress);
            if (link_.TakeExitRequest())
                return kFailed;
            // A failed download fails only this name; the remaining names are still fetched.
            if (download.empty()) {
                Print(stdout, name + ": download failed");
                result = kFailed;
                continue;
            }
            // The file takes the name as typed, so a thumbnail name gives its own .jpg beside the
            // picture's.
            const std::string path = InFolder(folder, name + ".jpg");
            if (!WriteFile(path, download.bytes()))
                return CannotWrite(path);
        }
        return result;
    }

    // Names are not checked against the camera's list; each goes to DeletePicture, and a failure
    // is reported while the other names are still tried.
    int Delete(const std::vector<std::string>& names) {
        int result = kOk;
        for (const std::string& name : names) {
            if (!link_.DeletePicture(name)) {
                Print(stdout, name + ": delete failed");
                result = kFailed;
            }
        }
        return result;
    }

  private:
    // The returned pointer points into pictures, so it is valid only while that list lives.
    static const vx::PictureNode* Find(const vx::PictureList& pictures, const std::string& name) {
        for (const vx::PictureNode& node : pictures) {
            if (vx::CatalogueName(node.pictureName) == name ||
                vx::CatalogueName(node.thumbnailName) == name)
                return &node;
        }
        return nullptr;
    }
    // Returns kFailed, so a caller can return its result directly.
    static int CannotWrite(const std::string& path) {
        Print(stdout, "cannot write " + path);
        return kFailed;
    }

    // The program's own module handle.
    vx::WinStillImageSystem stillImage_{GetModuleHandleW(nullptr)};
    vx::WinSerialPortSystem serialPorts_;
    vx::SystemClock clock_;
    ConsoleUser user_;
    vx::PictureCatalogue catalogue_;
    vx::CameraLink link_;
};

// A name as `list` prints it: eight characters, or a longer safe form of them.
bool IsPictureName(const std::string& name) {
    // Requires at least NAME_LENGTH characters and that the name with ".jpg" passes
    // IsSafeFileName, which keeps it usable as an output file name.
    return name.size() >= vx::NAME_LENGTH && vx::IsSafeFileName(name + ".jpg");
}

int Usage() {
    std::fputs(kUsageText, stderr);
    return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0], the program's name, is dropped.
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string choice;
    // The link option is recognised only as the very first argument.
    if (!args.empty() && (args[0] == "--usb" || args[0] == "--serial")) {
        choice = args[0];
        args.erase(args.begin());
    }
    if (args.empty())
        return Usage();
    const std::string command = args[0];
    args.erase(args.begin());

    std::string folder;
    if (command == "list") {
        if (!args.empty())
            return Usage();
    } else if (command == "thumbs") {
        if (args.size() != 1)
            return Usage();
        folder = args[0];
    } else if (command == "get") {
        if (args.size() < 2)
            return Usage();
        // For get, the last argument is the folder and the rest are names, so at least one name is
        // needed.
        folder = args.back();
        args.pop_back();
    } else if (command == "delete") {
        if (args.empty())
            return Usage();
    } else {
        return Usage();
    }
    // Names are checked before the camera is opened, so a bad name never touches the link.
    if (command == "get" || command == "delete") {
        for (const std::string& name : args) {
            if (!IsPictureName(name)) {
                std::fprintf(stderr, "camtool: %s is not a picture name as list shows it\n",
                             name.c_str());
                return kUsage;
            }
        }
    }

    // Constructing the Tool only builds the link; Open makes the connection.
    Tool tool;
    if (!tool.Open(choice))
        return kFailed;
    if (command == "list")
        return tool.List();
    if (command == "thumbs")
        return tool.Thumbnails(folder);
    if (command == "get")
        return tool.Get(args, folder);
    return tool.Delete(args);
}
