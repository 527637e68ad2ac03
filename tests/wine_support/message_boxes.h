#pragma once
// Plays the user at message boxes: reads what a box shows and presses one of its
// buttons, the way a click would (BM_CLICK on the button).
//
// A box of the test's own thread runs a modal loop inside the call under test, so the
// answer must come from within that loop: ThreadBoxAnswerer sets a timer of the
// thread, which keeps firing while the box is up. A box of another process is found
// by polling with a time limit (AnswerBox).

#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace vx::test {

// What a box showed and how it was answered.
struct BoxSeen {
    std::string caption;
    std::string text;          // the static control 0xFFFF
    std::vector<int> buttons;  // ids of the buttons present, in increasing order
    int defaultButton = 0;     // the button with the BS_DEFPUSHBUTTON style, 0 if none
    int pressed = 0;
    // Where the box stood: its owner window, and the icon it showed (null: none).
    // Not compared: tests that care check them by name.
    HWND owner = nullptr;
    HICON icon = nullptr;
    bool operator==(const BoxSeen& other) const {
        return caption == other.caption && text == other.text && buttons == other.buttons &&
               defaultButton == other.defaultButton && pressed == other.pressed;
    }
};
std::ostream& operator<<(std::ostream& out, const BoxSeen& box);

// The box's contents as BoxSeen (pressed left 0), for any #32770 window.
BoxSeen ReadBox(HWND box);
// Presses the button with this id; false when the box has no such button. Posted, so
// the caller never runs inside the box's handling.
bool PressButton(HWND box, int button);

// One scripted answer: the text the box should show ("" for any) and the button.
struct BoxAnswer {
    std::string text;
    int button = IDOK;
};

// Answers the message boxes of the calling thread, in order, from a script, while it
// lives. Only boxes owned by `owner` count when one is given. A box whose text is not
// the scripted one is still answered as scripted (so the run goes on); a box beyond
// the script is answered with Cancel, No or OK, whichever it has first. Deviations()
// tells both. One answerer per thread at a time.
class ThreadBoxAnswerer {
  public:
    explicit ThreadBoxAnswerer(std::vector<BoxAnswer> script, HWND owner = nullptr);
    ~ThreadBoxAnswerer();
    ThreadBoxAnswerer(const ThreadBoxAnswerer&) = delete;
    ThreadBoxAnswerer& operator=(const ThreadBoxAnswerer&) = delete;

    // Every box answered so far, in the order they appeared.
    const std::vector<BoxSeen>& Seen() const { return seen_; }
    // "" when exactly the scripted boxes appeared, with the scripted texts; otherwise
    // one line per deviation.
    std::string Deviations() const;

  private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    static BOOL CALLBACK Visit(HWND window, LPARAM self);
    void Answer(HWND box);

    std::vector<BoxAnswer> script_;
    HWND owner_;
    UINT_PTR timer_ = 0;
    std::vector<BoxSeen> seen_;
    std::vector<std::string> deviations_;
};

// Which box of another process to answer: by caption, by process, or both.
struct BoxQuery {
    std::string caption;  // "" for any caption
    DWORD processId = 0;  // 0 for any process
};

// Waits up to `timeLimitMs` for a visible #32770 window matching the query, reads it
// and presses `button`. Nothing when no such box appeared in time.
std::optional<BoxSeen> AnswerBox(const BoxQuery& query, int button, DWORD timeLimitMs);
// Answers boxes matching the query one after another as scripted, each within
// `timeLimitMs` of the previous one; stops at the first that does not come. The boxes
// as seen, in order: a text other than the scripted one shows there (the scripted
// button is pressed all the same).
std::vector<BoxSeen> AnswerBoxes(const BoxQuery& query, const std::vector<BoxAnswer>& script,
                                 DWORD timeLimitMs);

}  // namespace vx::test
