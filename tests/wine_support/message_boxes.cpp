/*
 * Finds and answers message boxes in two ways. For boxes on the test's own thread,
 * ThreadBoxAnswerer stores itself in a thread-local pointer and starts a 20 ms thread timer. Tick
 * enumerates the thread's windows, Visit takes the first unanswered box (with the right owner when
 * one is given), and Answer reads it, presses the scripted or escape button and records what it
 * saw. AnswerBox instead polls all top-level windows until one matches a BoxQuery. Both paths read
 * through ReadBox and press through PressButton, which marks the box so it is never answered
 * twice.
 */
#include "tests/wine_support/message_boxes.h"

#include "tests/wine_support/window_text.h"

#include <cstring>

namespace vx::test {
namespace {

// Marks a box already answered: a box takes a moment to close after the press, and a
// later box may even reuse its handle.
const char kAnsweredMark[] = "vx.test.answered";
// Checked in this order, so BoxSeen::buttons lists the ids in increasing order; a button whose id
// is not in this list is never seen.
const int kButtonIds[] = {IDOK, IDCANCEL, IDABORT, IDRETRY,    IDIGNORE,  IDYES,
                          IDNO, IDCLOSE,  IDHELP,  IDTRYAGAIN, IDCONTINUE};

thread_local ThreadBoxAnswerer* activeAnswerer = nullptr;

// A message box: a dialog-class window with the box's text control. Other dialogs of
// the thread (the program's own, a progress window, the folder browser) are not boxes.
bool IsDialogBox(HWND window) {
    char cls[16] = {};
    GetClassNameA(window, cls, sizeof cls);
    // Control 0xFFFF must exist and 0x3741 must not, and the mark set by PressButton leaves out a
    // box still closing after its answer.
    return std::strcmp(cls, "#32770") == 0 && IsWindowVisible(window) &&
           GetDlgItem(window, 0xFFFF) != nullptr && GetDlgItem(window, 0x3741) == nullptr &&
           GetPropA(window, kAnsweredMark) == nullptr;
}

int EscapeButton(const BoxSeen& box) {
    // Preference order is Cancel, then No, then OK, so a Yes/No box gives No. A box with none of
    // these falls back to its first listed button, and one with no buttons to Cancel.
    for (int id : {IDCANCEL, IDNO, IDOK}) {
        for (int present : box.buttons) {
            if (present == id)
                return id;
        }
    }
    return box.buttons.empty() ? IDCANCEL : box.buttons.front();
}

struct Search {
    const BoxQuery* query;
    HWND found = nullptr;
};

BOOL CALLBACK MatchBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // A query processId of 0 matches windows of any process.
    if (search->query->processId != 0 && processId != search->query->processId)
        return TRUE;
    if (!IsDialogBox(window))
        return TRUE;
    if (!search->query->caption.empty() && WindowText(window) != search->query->caption)
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK FindIcon(HWND child, LPARAM icon) {
    // The first visible static control with the icon style supplies the icon; without one, the
    // icon stays null.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON || !IsWindowVisible(child))
        return TRUE;
    *reinterpret_cast<HICON*>(icon) =
        reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
    return FALSE;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const BoxSeen& box) {
    out << "[" << box.caption << "] \"" << box.text << "\" buttons";
    for (int id : box.buttons)
        out << " " << id;
    return out << ", default " << box.defaultButton << ", pressed " << box.pressed;
}

BoxSeen ReadBox(HWND box) {
    BoxSeen seen;
    seen.caption = WindowText(box);
    seen.owner = GetWindow(box, GW_OWNER);
    EnumChildWindows(box, &FindIcon, reinterpret_cast<LPARAM>(&seen.icon));
    const HWND text = GetDlgItem(box, 0xFFFF);
    if (text != nullptr)
        seen.text = WindowText(text);
    for (int id : kButtonIds) {
        const HWND button = GetDlgItem(box, id);
        if (button == nullptr)
            continue;
        seen.buttons.push_back(id);
        // The style, not DM_GETDEFID: Wine's answer to that one is not the default.
        if ((GetWindowLongA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            seen.defaultButton = id;
    }
    return seen;
}

bool PressButton(HWND box, int button) {
    const HWND control = GetDlgItem(box, button);
    if (control == nullptr)
        return false;
    // The mark is set before the click is posted, so the next tick skips this box while it is
    // still visible.
    SetPropA(box, kAnsweredMark, reinterpret_cast<HANDLE>(1));
    return PostMessageA(control, BM_CLICK, 0, 0) != FALSE;
}

ThreadBoxAnswerer::ThreadBoxAnswerer(std::vector<BoxAnswer> script, HWND owner)
    : script_(std::move(script)), owner_(owner) {
    // The newest answerer on a thread takes over; Tick reads this pointer because a thread timer
    // callback carries no object.
    activeAnswerer = this;
    timer_ = SetTimer(nullptr, 0, 20, &ThreadBoxAnswerer::Tick);
}

ThreadBoxAnswerer::~ThreadBoxAnswerer() {
    KillTimer(nullptr, timer_);
    if (activeAnswerer == this)
        activeAnswerer = nullptr;
}

void CALLBACK ThreadBoxAnswerer::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (activeAnswerer != nullptr)
        EnumThreadWindows(GetCurrentThreadId(), &ThreadBoxAnswerer::Visit,
                          reinterpret_cast<LPARAM>(activeAnswerer));
}

BOOL CALLBACK ThreadBoxAnswerer::Visit(HWND window, LPARAM self) {
    auto* answerer = reinterpret_cast<ThreadBoxAnswerer*>(self);
    if (!IsDialogBox(window))
        return TRUE;
    if (answerer->owner_ != nullptr && GetWindow(window, GW_OWNER) != answerer->owner_)
        return TRUE;
    answerer->Answer(window);
    return FALSE;  // one box per tick: the next one is shown only after this one closes
}

void ThreadBoxAnswerer::Answer(HWND box) {
    BoxSeen seen = ReadBox(box);
    // The number of boxes already answered is the index into the script, so the nth box gets the
    // nth answer.
    const std::size_t index = seen_.size();
    if (index < script_.size()) {
        const BoxAnswer& answer = script_[index];
        // A different text is recorded, but the scripted button is still pressed.
        if (!answer.text.empty() && seen.text != answer.text) {
            deviations_.push_back("box " + std::to_string(index + 1) + " showed \"" + seen.text +
                                  "\", not \"" + answer.text + "\"");
        }
        seen.pressed = answer.button;
    } else {
        seen.pressed = EscapeButton(seen);
        deviations_.push_back("box " + std::to_string(index + 1) + " not scripted: \"" + seen.text +
                              "\"");
    }
    // When the scripted button is missing, EscapeButton picks another one the box has. For
    // example, a scripted IDYES on an OK-only box presses IDOK.
    if (!PressButton(box, seen.pressed)) {
        deviations_.push_back("box " + std::to_string(index + 1) + " has no button " +
                              std::to_string(seen.pressed) + "; closed with its escape button");
        seen.pressed = EscapeButton(seen);
        PressButton(box, seen.pressed);
    }
    seen_.push_back(std::move(seen));
}

std::string ThreadBoxAnswerer::Deviations() const {
    std::string text;
    for (const std::string& line : deviations_)
        text += line + "\n";
    // Each script entry past the boxes seen adds a "never appeared" line.
    for (std::size_t i = seen_.size(); i < script_.size(); ++i)
        text += "box " + std::to_string(i + 1) + " (\"" + script_[i].text + "\") never appeared\n";
    return text;
}

std::optional<BoxSeen> AnswerBox(const BoxQuery& query, int button, DWORD timeLimitMs) {
    // The do-while searches at least once, even with a time limit of zero.
    const ULONGLONG deadline = GetTickCount64() + timeLimitMs;
    do {
        Search search{&query};
        EnumWindows(MatchBox, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            BoxSeen seen = ReadBox(search.found);
            // pressed stays 0 when the box lacks the button; the box is still returned.
            if (PressButton(search.found, button))
                seen.pressed = button;
            return seen;
        }
        Sleep(20);
    } while (GetTickCount64() < deadline);
    return std::nullopt;
}

std::vector<BoxSeen> AnswerBoxes(const BoxQuery& query, const std::vector<BoxAnswer>& script,
                                 DWORD timeLimitMs) {
    std::vector<BoxSeen> seen;
    for (const BoxAnswer& answer : script) {
        std::optional<BoxSeen> box = AnswerBox(query, answer.button, timeLimitMs);
        // A box that does not come in time ends the run, and the remaining answers are skipped.
        // Because PressButton marks each box, the next search finds a later box and not this one.
        if (!box)
            break;
        seen.push_back(std::move(*box));
    }
    return seen;
}

}  // namespace vx::test
