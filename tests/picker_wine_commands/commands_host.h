#pragma once
// What the tests of the picker's commands need beyond the picker fixture: the moments
// at which message boxes open, files removed from a folder in the order they went, the
// frames a screenshot shows selected, a file held open, and the picker's sample folder.

#include <windows.h>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dib/dib_image.h"
#include "tests/wine_support/screenshot.h"

namespace vx::test {

// The command controls a save disables while it runs.
inline constexpr int kCommandControls[] = {1004, 1011, 1006, 1007, 1020,
                                           1021, 1002, 1001, 1014, 1000};

// Samples a value (for example the length of a log) whenever a message box of this
// thread is set up, before anybody can answer it.
class BoxMoments {
  public:
    explicit BoxMoments(std::function<std::size_t()> sample);
    ~BoxMoments();
    BoxMoments(const BoxMoments&) = delete;
    BoxMoments& operator=(const BoxMoments&) = delete;
    // One value per box, in the order the boxes opened.
    const std::vector<std::size_t>& values() const;

  private:
    HHOOK hook_ = nullptr;
};

// Runs an action inside each message box's modal loop of this thread, as the box opens
// (before anybody can answer it): whatever the action posts arrives while it is up.
class WhenBoxOpens {
  public:
    explicit WhenBoxOpens(std::function<void()> action)
        : moments_([action = std::move(action)] {
              action();
              return std::size_t{0};
          }) {}

  private:
    BoxMoments moments_;
};

// Runs an action once, inside the command under test, when the progress window first
// shows a text (a download has begun and nothing is written yet).
class AtFirstProgressText {
  public:
    explicit AtFirstProgressText(std::function<void()> action);
    ~AtFirstProgressText();
    AtFirstProgressText(const AtFirstProgressText&) = delete;
    AtFirstProgressText& operator=(const AtFirstProgressText&) = delete;

  private:
    HHOOK hook_ = nullptr;
};

// The names of the files removed from a folder while it lives, in the order the file
// system reported them.
class RemovedFiles {
  public:
    explicit RemovedFiles(const std::string& folder);
    ~RemovedFiles();
    RemovedFiles(const RemovedFiles&) = delete;
    RemovedFiles& operator=(const RemovedFiles&) = delete;
    // Waits (up to a few seconds) until at least `expected` removals were reported, then
    // stops watching and gives the names.
    std::vector<std::string> Stop(std::size_t expected = 0);

  private:
    void Watch();

    HANDLE folder_ = INVALID_HANDLE_VALUE;
    HANDLE stop_ = nullptr;
    std::mutex mutex_;
    std::condition_variable reported_;
    std::vector<std::string> names_;  // guarded by mutex_
    std::thread watcher_;
};

// A file opened with no sharing, as another program may hold it.
class HeldFile {
  public:
    explicit HeldFile(const std::string& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return file_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

// The folder the picker's folder load lists until a save changes it; made for a test
// and removed again (with whatever of its parents the test made).
class SampleFolder {
  public:
    static constexpr char kPath[] = "C:\\WINDOWS\\TWAIN_32\\VX2917\\SAMPLE";
    SampleFolder();
    ~SampleFolder();
    SampleFolder(const SampleFolder&) = delete;
    SampleFolder& operator=(const SampleFolder&) = delete;
    std::string operator/(const std::string& name) const {
        return std::string(kPath) + "\\" + name;
    }

  private:
    std::string madeFrom_;  // the outermost folder this object made
};

// The cells whose frame area shows the selected frame (bitmap 158); `thumbnails` are
// the pictures the cells show (left out of the comparison), one per filled cell.
std::vector<int> SelectedCells(const Screenshot& shot, const std::vector<DibImage>& thumbnails);

// The label a cell shows, drawn as the picker draws it, compared with the screen:
// the number of pixels that differ in the label's area.
int LabelMismatches(const Screenshot& shot, int cell, const std::string& label);

}  // namespace vx::test
