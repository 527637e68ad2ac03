#pragma once
// What the browser's logic asks of the window it runs in, and of the files it saves
// and loads. The Windows dialog implements these with real controls and files; tests
// implement them with recordings, so the rules are checked without a window.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "browser/geometry.h"
#include "camera/user_side.h"

namespace vx {

class BrowserView : public UserSide {
  public:
    enum class Icon { Question, Exclamation };

    // Controls by number; a number without a control is ignored.
    virtual void EnableControl(int id, bool enable) = 0;
    virtual void ShowControl(int id, bool show) = 0;
    // Repainting: a rectangle of the client area, or all of it.
    virtual void Invalidate(const Rect& area, bool erase) = 0;
    virtual void InvalidateAll(bool erase) = 0;
    virtual void Validate(const Rect& area) = 0;
    // Paints what is invalid now, before returning.
    virtual void UpdateNow() = 0;
    // The grid area (the hidden frame control) in client coordinates.
    virtual Rect GridArea() const = 0;
    // Pair them through WaitCursor.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // A question with Yes and No, No the default. True for Yes.
    virtual bool AskYesNo(const std::string& text, Icon icon) = 0;
    // A hidden progress window, destroyed with the object.
    virtual std::unique_ptr<Progress> CreateProgress() = 0;
    // The folder picker, opened with no initial folder; the confirmed folder, or none.
    virtual std::optional<std::string> PickFolder() = 0;
    // One call into the data source's entry point; false when it cannot be reached.
    virtual bool NotifyDataSource(std::uint16_t message, std::uint32_t data) = 0;
    // The stand-alone program's Exit: ends the dialog (when nothing holds it).
    virtual void CloseProgram() {}
};

// The wait cursor while it lives (when `show`), back to the cursor before at its end,
// whatever way the scope is left.
class WaitCursor {
  public:
    WaitCursor(BrowserView& view, bool show) : view_(view), shown_(show) {
        if (shown_)
            view_.BeginWaitCursor();
    }
    ~WaitCursor() {
        if (shown_)
            view_.EndWaitCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

  private:
    BrowserView& view_;
    bool shown_;
};

// Files as the save, the delete and the folder load see them. Paths are the
// platform's (ANSI, backslashes).
class BrowserFiles {
  public:
    enum class WriteResult { Written, Failed };

    virtual ~BrowserFiles() = default;
    virtual bool Exists(const std::string& path) = 0;
    // True when the platform resolves `path` to a file directly inside `folder` (which
    // ends with its separator) that is neither a folder nor a device: the only kind of
    // place a save writes to.
    virtual bool IsFileInFolder(const std::string& path, const std::string& folder) = 0;
    // Writes the whole file under a temporary name beside it and renames it over
    // `path` only when complete; on failure nothing is left behind and an existing
    // file is untouched.
    virtual WriteResult WriteWhole(const std::string& path,
                                   std::span<const std::uint8_t> bytes) = 0;
    // The same for a copy of an existing file.
    virtual WriteResult CopyWhole(const std::string& from, const std::string& to) = 0;
    virtual bool Delete(const std::string& path) = 0;
    // File names matching "*.jpg" in `folder` (which ends with its separator), in the
    // order the file system returns them.
    virtual std::vector<std::string> FindJpegFiles(const std::string& folder) = 0;
};

}  // namespace vx
