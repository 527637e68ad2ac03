#pragma once
// The browser's window as a recording: what the logic enabled, showed, repainted,
// said and asked, with the user's answers, the folder picker and the data source
// scripted by the test. The hooks run inside the calls that would run a modal loop on
// Windows (a message box, the folder browser, the data source) or touch a window (the
// progress window), so a test can make anything arrive there, as such a loop lets it.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "browser/browser_view.h"

namespace vx::test {

// Repaint requests in a comparable form: "invalidate 6,23,122,109 erase", "validate ...",
// "invalidate all erase", "update".
std::string Describe(const Rect& r);
std::string InvalidateText(const Rect& r);
std::string ValidateText(const Rect& r);
inline constexpr char kUpdateText[] = "update";
inline constexpr char kInvalidateAllText[] = "invalidate all erase";

// Everything every progress window of one view was told, in order: "create",
// "range 1..12", "step 1", "show", "text 1 of 12", "stepit", "hide", "destroy".
struct ProgressLog {
    std::vector<std::string> events;
    std::vector<std::string> texts;
    int created = 0;
};

class RecordingView final : public BrowserView {
  public:
    struct Question {
        std::string text;
        Icon icon;
    };
    struct Notification {
        std::uint16_t message;
        std::uint32_t data;
        friend bool operator==(const Notification&, const Notification&) = default;
    };

    // --- UserSide ---
    void ShowMessage(const std::string& text) override {
        messages.push_back(text);
        if (onMessage)
            onMessage(text);
    }

    // --- BrowserView ---
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    void ShowControl(int id, bool show) override { shown[id] = show; }
    void Invalidate(const Rect& area, bool erase) override {
        repaints.push_back(erase ? InvalidateText(area) : "invalidate " + Describe(area) + " keep");
    }
    void InvalidateAll(bool erase) override {
        repaints.push_back(erase ? kInvalidateAllText : "invalidate all keep");
    }
    void Validate(const Rect& area) override { repaints.push_back(ValidateText(area)); }
    void UpdateNow() override {
        ++updates;
        repaints.push_back(kUpdateText);
    }
    Rect GridArea() const override { return gridArea; }
    void BeginWaitCursor() override { ++waitCursor; }
    void EndWaitCursor() override { --waitCursor; }
    bool AskYesNo(const std::string& text, Icon icon) override;
    std::unique_ptr<Progress> CreateProgress() override;
    std::optional<std::string> PickFolder() override {
        ++folderPicks;
        if (onPickFolder)
            onPickFolder();
        return pickedFolder;
    }
    bool NotifyDataSource(std::uint16_t message, std::uint32_t data) override;
    void CloseProgram() override { ++programCloses; }

    // State of a control as the last call left it; unset when never called.
    std::optional<bool> IsEnabled(int id) const;
    std::optional<bool> IsShown(int id) const;
    // How often the grid area was invalidated since the repaint log was last cleared.
    int GridRepaints() const;

    // --- recordings ---
    std::map<int, bool> enabled;
    std::map<int, bool> shown;
    std::vector<std::string> repaints;
    int updates = 0;
    int waitCursor = 0;  // begins minus ends
    std::vector<std::string> messages;
    std::vector<Question> questions;
    ProgressLog progress;
    int folderPicks = 0;
    std::vector<Notification> notifications;
    int programCloses = 0;

    // --- scripts ---
    Rect gridArea{14, 14, 362, 413};
    // Answers to AskYesNo in order; when empty, `answerer` decides (a test failure
    // without one).
    std::deque<bool> answers;
    std::function<bool(const std::string&)> answerer;
    // Runs when a question is asked, before it is answered.
    std::function<void(const std::string&)> onQuestion;
    // Runs inside a message box, as other windows' messages do in its modal loop.
    std::function<void(const std::string&)> onMessage;
    std::optional<std::string> pickedFolder;
    // Runs while the folder picker is open, before it answers.
    std::function<void()> onPickFolder;
    // Runs at every progress event ("show", "text 1 of 3", ...), after it is logged.
    std::function<void(const std::string&)> onProgress;
    // What NotifyDataSource returns, and what the data source does inside the call.
    bool dataSourceReachable = true;
    std::function<void(std::uint16_t, std::uint32_t)> onNotify;
};

}  // namespace vx::test
