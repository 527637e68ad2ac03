// The browser's life, its buttons, and the grid: layout, hit testing, the click
// gestures and paging.

#include "browser/browser.h"

#include <algorithm>
#include <utility>

#include "browser/labels.h"

namespace vx {

// MakeLink reads config_, platform_, view_ and catalogue_, all declared before link_, so they are
// built by the time link_ is initialised here.
Browser::Browser(const BrowserConfig& config, const BrowserPlatform& platform)
    : config_(config), platform_(platform), view_(platform.view), link_(MakeLink()) {}

Browser::~Browser() = default;

std::shared_ptr<CameraLink> Browser::MakeLink() {
    // The link gets serial ports only when the configuration turns the serial transport on;
    // otherwise it sees null and cannot use them.
    return std::make_shared<CameraLink>(CameraEnvironment{
        .stillImage = platform_.stillImage,
        .serialPorts = config_.serialTransport ? platform_.serialPorts : nullptr,
        .clock = platform_.clock,
        .user = view_,
        .catalogue = catalogue_,
        .maxDownloadBytes = platform_.maxDownloadBytes,
    });
}

// Taking admitting_ to Nothing refuses every later arrival until this command ends; the shared
// link_ reference keeps the old link alive if WindowDestroyed replaces the browser's link
// meanwhile.
Browser::RunningCommand::RunningCommand(Browser& browser)
    : browser_(browser),
      link_(browser.link_),
      window_(browser.window_),
      before_(std::exchange(browser.admitting_, Admitting::Nothing)) {}

Browser::RunningCommand::~RunningCommand() {
    // A new window has its own rule already.
    if (windowStands())
        browser_.admitting_ = before_;
}

// Anything lets any caller in; DataSourceCalls lets only the data source in. During Notify, for
// example, a grid click is refused while the data source's GetImage is admitted and becomes its
// own command.
std::optional<Browser::RunningCommand> Browser::Begin(Caller caller) {
    const bool admitted =
        admitting_ == Admitting::Anything ||
        (admitting_ == Admitting::DataSourceCalls && caller == Caller::DataSource);
    if (!admitted)
        return std::nullopt;
    // Built in place because RunningCommand can be neither copied nor moved.
    return std::optional<RunningCommand>(std::in_place, *this);
}

bool Browser::Notify(std::uint16_t message, std::uint32_t data) {
    // Opens the door to the data source's calls for the length of the notification, remembering
    // the previous rule.
    const Admitting before = std::exchange(admitting_, Admitting::DataSourceCalls);
    const std::uint64_t window = window_;
    const bool reached = view_.NotifyDataSource(message, data);
    // WindowDestroyed inside the call has already set Anything for the new window, so the old rule
    // is put back only while the window counter is unchanged.
    if (window_ == window)
        admitting_ = before;
    return reached;
}

void Browser::StartUp() {
    if (const std::optional<RunningCommand> command = Begin(Caller::Window))
        StartUp(*command);
}

// ChooseLinkAtStartUp may run a modal loop, so the window is checked before the download starts.
void Browser::StartUp(const RunningCommand& command) {
    if (command.link().ChooseLinkAtStartUp() && command.windowStands())
        DownloadFromCamera(command);
}

void Browser::WindowDestroyed() {
    // Whatever still runs keeps its own link and stops at its next look.
    ++window_;
    // Anything here also lets the new window in while an old command is still inside a modal loop;
    // that command no longer restores its saved rule.
    admitting_ = Admitting::Anything;
    link_ = MakeLink();
    fetched_.reset();
    // A new window starts with a grid that takes clicks, whatever the last one was doing.
    gridInput_ = true;
    pressSlot_ = 0;
    pressKeys_ = {};
}

void Browser::UpdatePageButtons() {
    // Example: with 12 entries and position 4, next is disabled (12 - 4 = 8, not above 8) and prev
    // enabled (4 > 3).
    const std::int32_t count = catalogue_.count();
    const std::int32_t position = catalogue_.position();
    if (count > kGridCells) {
        view_.ShowControl(config_.commands.prev, true);
        view_.ShowControl(config_.commands.next, true);
        view_.EnableControl(config_.commands.next, count - position > 8);
        view_.EnableControl(config_.commands.prev, position > 3);
    } else {
        view_.ShowControl(config_.commands.prev, false);
        view_.ShowControl(config_.commands.next, false);
    }
}

void Browser::EnableCommandControls(bool enable) {
    // The list ends at the first 0 id; ids after it are left alone.
    for (int id : config_.commandControls) {
        if (id == 0)
            break;
        view_.EnableControl(id, enable);
    }
    gridInput_ = enable;
}

void Browser::RepaintGridArea() {
    view_.Invalidate(view_.GridArea(), true);
}

namespace {

// Each command of a configuration, bound to the member that runs it.
struct CommandBinding {
    int BrowserCommands::*number;
    void (Browser::*run)();
};
// The first binding whose configured number equals the id wins, so table order decides between
// commands sharing a number.
constexpr CommandBinding kCommandBindings[] = {
    {&BrowserCommands::exit, &Browser::Exit},
    {&BrowserCommands::acquire, &Browser::Acquire},
    {&BrowserCommands::del, &Browser::DeleteSelected},
    {&BrowserCommands::fromDsc, &Browser::DownloadFromCamera},
    {&BrowserCommands::fromFile, &Browser::SaveToFolder},
    {&BrowserCommands::prev, &Browser::Prev},
    {&BrowserCommands::next, &Browser::Next},
    {&BrowserCommands::select, &Browser::SelectAll},
    {&BrowserCommands::usb, &Browser::OpenUsbLink},
    {&BrowserCommands::serial, &Browser::OpenSerialLink},
    {&BrowserCommands::folderLoad, &Browser::LoadFolder},
    {&BrowserCommands::firstRows, &Browser::FirstRows},
    {&BrowserCommands::lastRows, &Browser::LastRows},
};

}  // namespace

bool Browser::RunCommand(int id) {
    // Rejecting 0 first keeps a command left at 0 in the configuration from matching an unknown id
    // of 0.
    if (id == 0)
        return false;
    for (const CommandBinding& binding : kCommandBindings) {
        if (config_.commands.*binding.number == id) {
            (this->*binding.run)();
            return true;
        }
    }
    return false;
}

GridLayout Browser::LayoutGrid() const {
    GridLayout cells;
    // Selection frames are set for all nine cells, even those the pictures do not reach.
    for (int i = 0; i < kGridCells; ++i)
        cells[static_cast<std::size_t>(i)].selectedFrame =
            catalogue_.IsSelectedAt(static_cast<unsigned>(i)) != 0;
    // Without a thumbnail for the first cell the pictures are not drawn at all.
    const PictureEntry* entry = catalogue_.cursor();
    if (entry == nullptr || entry->thumbnail() == nullptr)
        return cells;
    for (int i = 0; i < kGridCells && entry != nullptr; ++i, entry = entry->next()) {
        GridCell& cell = cells[static_cast<std::size_t>(i)];
        cell.filled = true;
        cell.thumbnail = entry->thumbnail();  // may be null after the first cell
        cell.label = ShortLabel(entry->name());
    }
    return cells;
}

void Browser::GridPainted(const GridLayout& layout) {
    // The cells keep the clickable state of the last paint that drew pictures.
    if (!layout[0].filled)
        return;
    // The record is copied only from paints whose first cell was filled, so a paint that skipped
    // the pictures leaves earlier clickable cells in place.
    for (int i = 0; i < kGridCells; ++i)
        paintedFilled_[static_cast<std::size_t>(i)] = layout[static_cast<std::size_t>(i)].filled;
}

int Browser::HitTest(Point p) const {
    for (int i = 0; i < kGridCells; ++i) {
        if (paintedFilled_[static_cast<std::size_t>(i)] && ThumbRect(i).Contains(p))
            return i + 1;
    }
    return 0;
}

void Browser::ButtonDown(Point p, HeldKeys keys) {
    if (!gridInput_ || !idle())
        return;
    // A press outside every filled cell records slot 0, and the matching release then does
    // nothing.
    pressSlot_ = static_cast<std::uint8_t>(HitTest(p));
    pressKeys_ = keys;
}

void Browser::ButtonUp(Point p) {
    if (!gridInput_ || !idle())
        return;
    // The click counts only where the button went down, with the keys held then.
    const int slot = pressSlot_;
    const bool plain = !pressKeys_.control;
    const bool shift = pressKeys_.shift;
    pressSlot_ = 0;
    pressKeys_ = {};
    if (slot != 0 && HitTest(p) == slot)
        ClickSlot(slot, plain, shift);
}

void Browser::RemoveFromClickList(std::uint8_t index) {
    const auto first = clickList_.begin();
    // std::remove shifts the kept entries forward; the new end gives the shorter count.
    const auto last = std::remove(first, first + clickCount_, index);
    clickCount_ = static_cast<std::int32_t>(last - first);
}

void Browser::ClickSlot(int slot, bool plain, bool shift) {
    // Catalogue index of the clicked cell, cut to 8 bits: position 4 and slot 1 give 3; offset is
    // the cell's place from the cursor.
    const auto clicked = static_cast<std::uint8_t>(catalogue_.position() + slot - 2);
    const auto offset = static_cast<unsigned>(slot - 1);
    if (shift) {
        // The range starts at the latest click not beyond this one (0 when none).
        std::uint8_t anchor = 0;
        for (std::int32_t i = 0; i < clickCount_; ++i) {
            const std::uint8_t value = clickList_[static_cast<std::size_t>(i)];
            // Zero entries never become the anchor, and 0 is also the default when no earlier
            // click qualifies.
            if (value > 0 && value <= clicked)
                anchor = std::max(anchor, value);
        }
        ClearClickList();
        catalogue_.ClearSelection();
        catalogue_.SelectRange(anchor, clicked);
    } else if (plain) {
        ClearClickList();
        catalogue_.ClearSelection();
        catalogue_.ToggleSelectedAt(offset);
    } else {
        // A control-click removes the index before it is appended below, so the list ends in the
        // order of the latest clicks.
        RemoveFromClickList(clicked);
        catalogue_.ToggleSelectedAt(offset);
    }
    // Every index is in the list at most once, so at most 256 entries are used.
    if (static_cast<std::size_t>(clickCount_) < clickList_.size())
        clickList_[static_cast<std::size_t>(clickCount_++)] = clicked;
    RepaintFrames();
    view_.UpdateNow();
}

void Browser::RepaintFrames() {
    const int cells = std::min<std::int32_t>(catalogue_.count(), kGridCells);
    for (int i = 0; i < cells; ++i) {
        view_.Invalidate(CellRect(i), true);
        // Validating each thumbnail after invalidating its cell repaints only the frame and label
        // around it.
        view_.Validate(ThumbRect(i));  // the pictures themselves need no repaint
    }
}

void Browser::Next() {
    // Moves one row of 3 only while more than 8 entries lie past the position, so the last page
    // still fills the grid.
    if (idle() && catalogue_.count() - catalogue_.position() > 8 && catalogue_.Forward(3)) {
        RepaintGridArea();
        UpdatePageButtons();
    }
}

void Browser::Prev() {
    if (idle() && catalogue_.Back(3)) {
        RepaintGridArea();
        UpdatePageButtons();
    }
}

void Browser::FirstRows() {
    if (idle() && catalogue_.ToFirst()) {
        RepaintGridArea();
        UpdatePageButtons();
    }
}

void Browser::LastRows() {
    if (!idle())
        return;
    bool moved = false;
    // Steps row by row until no more than 8 entries remain past the position or Forward refuses;
    // the buttons are updated even when nothing moved.
    while (catalogue_.count() - catalogue_.position() > 8) {
        if (!catalogue_.Forward(3))
            break;
        moved = true;
    }
    UpdatePageButtons();
    if (moved)
        RepaintGridArea();
}

}  // namespace vx
