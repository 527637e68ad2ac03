// The grid: what a paint lays out, hit testing, the click gestures, paging and the
// paging buttons.

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/browser/browser_rig.h"
#include "tests/catalogue/catalogue_check.h"

namespace vx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Step = std::function<void(BrowserRig&)>;

constexpr auto& kIds = kQuellamBrowser.commands;

// `count` camera-like entries, the grid starting at `position`, laid out once.
void Place(BrowserRig& r, int count, int position) {
    // Position counts from 1: from the first entry, Forward(position - 1) leaves the cursor on
    // index position - 1. With position 7, cell 0 of the grid shows index 6.
    AddCameraEntries(r.browser.catalogue(), count);
    r.browser.catalogue().ToFirst();
    r.browser.catalogue().Forward(static_cast<unsigned>(position - 1));
    // The clicks and hit tests below are checked against the cells this paint filled.
    r.Paint();
}

Point Centre(int cell) {
    const Rect t = ThumbRect(cell);
    // Clicks aim at the middle of a cell's picture area, because HitTest counts only picture
    // areas, not the frame around them.
    return {t.left + t.width() / 2, t.top + t.height() / 2};
}

Step ClickOn(int cell, HeldKeys keys) {
    return [cell, keys](BrowserRig& r) {
        // A click is a press and a release at the same point. Only the press takes the held keys;
        // the release has no keys argument.
        r.browser.ButtonDown(Centre(cell), keys);
        r.browser.ButtonUp(Centre(cell));
    };
}
Step Plain(int cell) {
    return ClickOn(cell, {});
}
Step Ctrl(int cell) {
    return ClickOn(cell, {.control = true});
}
Step Shift(int cell) {
    return ClickOn(cell, {.shift = true});
}

// Every case starts with 20 entries and the grid at position 7, so cell n shows index 6 + n.
// Plain(4) is index 10, Ctrl(0) is index 6 and Shift(8) is index 14. In the paging case, Next
// moves the grid one row to position 10. Shift(5) then lands on index 14 again and extends from
// index 10.
TEST(GridGestures, SelectAndRememberClicksAsTheKeysSay) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<int> selected;
        std::vector<std::uint8_t> clickList;
    } cases[] = {
        {"plain click", {Plain(4)}, {10}, {10}},
        {"control-click adds", {Plain(4), Ctrl(0)}, {6, 10}, {10, 6}},
        {"control-click again removes", {Plain(4), Ctrl(0), Ctrl(0)}, {10}, {10, 6}},
        {"shift-click from the latest click not beyond",
         {Plain(4), Ctrl(0), Ctrl(0), Shift(8)},
         {10, 11, 12, 13, 14},
         {14}},
        {"shift with control held is a shift-click",
         {Plain(4), ClickOn(8, {.control = true, .shift = true})},
         {10, 11, 12, 13, 14},
         {14}},
        {"plain click replaces the selection", {Plain(0), Ctrl(1), Plain(2)}, {8}, {8}},
        {"shift-click first after a command starts at the first picture",
         {Plain(0), [](BrowserRig& r) { r.browser.SelectAll(); }, Shift(4)},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
         {10}},
        {"shift-click below every click starts at the first picture",
         {Plain(8), Shift(1)},
         {0, 1, 2, 3, 4, 5, 6, 7},
         {7}},
        {"down on one picture, up on another",
         {[](BrowserRig& r) {
             // The press is on cell 1 (index 7) and the release on cell 2 (index 8). That pair
             // neither selects anything nor records a click.
             r.browser.ButtonDown(Centre(1), {});
             r.browser.ButtonUp(Centre(2));
         }},
         {},
         {}},
        {"keys count as they were at the button-down",
         {Plain(4),
          [](BrowserRig& r) {
              // Control goes only with the press. The outcome still equals Ctrl(0): index 6 is
              // added after index 10.
              r.browser.ButtonDown(Centre(0), {.control = true});
              r.browser.ButtonUp(Centre(0));
          }},
         {6, 10},
         {10, 6}},
        {"down and up outside every picture",
         {[](BrowserRig& r) {
             // The point (5, 5) lies above and to the left of cell 0's picture, so nothing is hit.
             r.browser.ButtonDown({5, 5}, {});
             r.browser.ButtonUp({5, 5});
         }},
         {},
         {}},
        {"clicks ignored while the grid takes no input",
         {[](BrowserRig& r) { r.browser.EnableCommandControls(false); }, Plain(4), Shift(8)},
         {},
         {}},
        {"a press outlives a spell without input: its button-up counts later",
         {[](BrowserRig& r) {
             // The first release comes while input is off and is ignored. The pending press
             // survives the spell, so the second release completes a plain click on index 10.
             r.browser.ButtonDown(Centre(4), {});
             r.browser.EnableCommandControls(false);
             r.browser.ButtonUp(Centre(4));
             r.browser.EnableCommandControls(true);
             r.browser.ButtonUp(Centre(4));
         }},
         {10},
         {10}},
        {"paging keeps the clicks: shift-click on the next row extends",
         {Plain(4), [](BrowserRig& r) { r.browser.Next(); }, Shift(5)},
         {10, 11, 12, 13, 14},
         {14}},
    };
    // A fresh rig per case keeps one case's selection and click list out of the next.
    for (const auto& c : cases) {
        BrowserRig r;
        Place(r, 20, 7);
        for (const Step& step : c.steps)
            step(r);
        EXPECT_EQ(SelectedIndexes(r.browser.catalogue()), c.selected) << c.name;
        EXPECT_THAT(r.browser.clickList(), ElementsAreArray(c.clickList)) << c.name;
        EXPECT_TRUE(IsConsistent(r.browser.catalogue())) << c.name;
    }
}

TEST(GridGestures, AClickRepaintsTheOccupiedFramesButNotTheirPictures) {
    BrowserRig r;
    Place(r, 5, 1);
    // Dropping the logs of the paint made by Place leaves only the calls the click caused.
    r.ClearLogs();
    Plain(2)(r);
    std::vector<std::string> expected;
    // For each of the five filled cells, the whole cell is invalidated and then its picture area
    // is validated again. A single update follows. Empty cells get no call.
    for (int i = 0; i < 5; ++i) {
        expected.push_back(InvalidateText(CellRect(i)));
        expected.push_back(ValidateText(ThumbRect(i)));
    }
    expected.push_back(kUpdateText);
    EXPECT_EQ(r.view.repaints, expected);
}

TEST(GridLayout, FillsTheCellsFromTheCursorOn) {
    BrowserRig r;
    Place(r, 5, 1);
    // With the cursor at position 1, cell i shows index i. Its label is PictureName(i + 1), since
    // picture names count from 1. Only cells 1 and 4 get a selected frame.
    SelectIndexes(r.browser.catalogue(), {1, 4});
    const auto cells = r.Paint();
    for (int i = 0; i < kGridCells; ++i) {
        const GridCell& cell = cells[static_cast<std::size_t>(i)];
        EXPECT_EQ(cell.filled, i < 5) << "cell " << i;
        EXPECT_EQ(cell.thumbnail != nullptr, i < 5) << "cell " << i;
        EXPECT_EQ(cell.selectedFrame, i == 1 || i == 4) << "cell " << i;
        EXPECT_EQ(cell.label, i < 5 ? PictureName(i + 1) : "") << "cell " << i;
        EXPECT_EQ(r.browser.cellPaintedFilled(i), i < 5) << "cell " << i;
    }
}

TEST(GridLayout, AnEntryWithoutThumbnailAfterTheCursorStillCountsAsFilled) {
    BrowserRig r;
    PictureCatalogue& catalogue = r.browser.catalogue();
    AddCameraEntries(catalogue, 1);
    // The empty last argument gives the entry no thumbnail. It still fills cell 1, and HitTest
    // answers 2 there, because slots count from 1.
    catalogue.AddPicture("SNOTHUMB", 1000, 28672, {});
    catalogue.ToFirst();
    const auto cells = r.Paint();
    EXPECT_TRUE(cells[1].filled);
    EXPECT_EQ(cells[1].thumbnail, nullptr);
    EXPECT_EQ(cells[1].label, "SNOTHUMB");
    EXPECT_FALSE(cells[2].filled);
    EXPECT_EQ(r.browser.HitTest(Centre(1)), 2);
}

TEST(GridLayout, ACursorEntryWithoutThumbnailFillsNothingAndKeepsTheClickableCells) {
    BrowserRig r;
    PictureCatalogue& catalogue = r.browser.catalogue();
    AddCameraEntries(catalogue, 3);
    catalogue.AddPicture("SNOTHUMB", 1000, 28672, {});
    AddCameraEntries(catalogue, 1);
    catalogue.ToFirst();
    // The five entries are indexes 0..4, with SNOTHUMB at index 3.
    r.Paint();  // cells 0..4 filled
    // Forward(3) puts the cursor on SNOTHUMB, so the next paint fills no cell. cellPaintedFilled
    // still reports cells 0..4 from the earlier paint.
    catalogue.Forward(3);
    const auto cells = r.Paint();
    for (const GridCell& cell : cells) {
        EXPECT_FALSE(cell.filled);
        EXPECT_EQ(cell.thumbnail, nullptr);
        EXPECT_EQ(cell.label, "");
    }
    for (int i = 0; i < kGridCells; ++i)
        EXPECT_EQ(r.browser.cellPaintedFilled(i), i < 5) << "cell " << i;
}

TEST(GridHitTest, OnlyTheFilledCellsPictureAreasRightAndBottomExclusive) {
    BrowserRig r;
    // Five entries fill cells 0..4, three to a row. By these cases, cell 0's picture covers x
    // 21..106 and y 35..96, so 107 and 97 miss. Columns repeat every 120 pixels and rows every
    // 130. So (184, 196) is cell 4 and answers 5. (261, 165) is cell 5, which is empty and answers
    // 0.
    Place(r, 5, 1);
    const struct {
        Point p;
        int slot;
    } cases[] = {
        {{21, 35}, 1}, {{106, 96}, 1}, {{107, 35}, 0}, {{21, 97}, 0},   {{20, 35}, 0},
        {{21, 34}, 0}, {{141, 35}, 2}, {{226, 96}, 2}, {{261, 165}, 0}, {{184, 196}, 5},
        {{10, 30}, 0}, {{26, 120}, 0}, {{21, 165}, 4}, {{21, 295}, 0},  {{-5, -5}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r.browser.HitTest(c.p), c.slot) << c.p.x << "," << c.p.y;
    }
}

TEST(GridHitTest, AnEmptyCatalogueFillsNothingToClick) {
    BrowserRig r;
    r.Paint();
    // With no entries the paint fills no cell, so even the centre of cell 0 misses.
    EXPECT_EQ(r.browser.HitTest(Centre(0)), 0);
    Plain(0)(r);
    EXPECT_TRUE(r.browser.clickList().empty());
}

// Expected state of the previous/next pair. The enabled flags matter only when shown is true.
struct PageButtons {
    bool shown;
    bool nextEnabled;
    bool prevEnabled;
};

void ExpectPageButtons(const RecordingView& view, const PageButtons& want,
                       const std::string& name) {
    EXPECT_EQ(view.IsShown(kIds.prev), want.shown) << name;
    EXPECT_EQ(view.IsShown(kIds.next), want.shown) << name;
    // Hidden buttons have their enabled state left unchecked.
    if (want.shown) {
        EXPECT_EQ(view.IsEnabled(kIds.next), want.nextEnabled) << name;
        EXPECT_EQ(view.IsEnabled(kIds.prev), want.prevEnabled) << name;
    }
}

TEST(UpdatePageButtons, ShowsAboveNinePicturesAndEnablesWhereTheGridCanMove) {
    const struct {
        int count;
        int position;
        PageButtons want;
    } cases[] = {
        {0, 0, {false, false, false}}, {9, 1, {false, false, false}}, {10, 1, {true, true, false}},
        {10, 2, {true, false, false}}, {10, 4, {true, false, true}},  {12, 1, {true, true, false}},
        {12, 3, {true, true, false}},  {12, 4, {true, false, true}},  {12, 10, {true, false, true}},
    };
    // The buttons show from ten pictures on. Next is enabled while more than eight pictures follow
    // the cursor, and previous once the cursor is past position 3. For example, 12 at 3 leaves 9
    // after it, so next is on and previous is off. 10 at 2 leaves 8, so both are off.
    for (const auto& c : cases) {
        BrowserRig r;
        // Empty cases skip Place, so nothing is added or painted before the update.
        if (c.count > 0)
            Place(r, c.count, c.position);
        r.browser.UpdatePageButtons();
        ExpectPageButtons(r.view, c.want,
                          std::to_string(c.count) + "@" + std::to_string(c.position));
    }
}

TEST(Paging, MovesByRowsAndRepaintsOnlyWhenTheRuleSays) {
    const struct {
        const char* name;
        void (Browser::*command)();
        int count;
        int from;
        int to;
        int repaints;
        bool buttonsUpdated;
    } cases[] = {
        {"NEXT from the first row", &Browser::Next, 10, 1, 4, 1, true},
        {"NEXT with nothing beyond", &Browser::Next, 10, 4, 4, 0, false},
        {"NEXT with nine", &Browser::Next, 9, 1, 1, 0, false},
        {"NEXT in the middle", &Browser::Next, 20, 4, 7, 1, true},
        {"PREV stops at the first", &Browser::Prev, 12, 2, 1, 1, true},
        {"PREV at the first still repaints", &Browser::Prev, 12, 1, 1, 1, true},
        {"PREV a row", &Browser::Prev, 20, 10, 7, 1, true},
        {"PREV on nothing", &Browser::Prev, 0, 0, 0, 0, false},
        {"first rows", &Browser::FirstRows, 20, 7, 1, 1, true},
        {"first rows at the first", &Browser::FirstRows, 20, 1, 1, 0, false},
        {"last rows", &Browser::LastRows, 20, 1, 13, 1, true},
        {"last rows with nine", &Browser::LastRows, 9, 1, 1, 0, true},
        {"last rows already there", &Browser::LastRows, 20, 13, 13, 0, true},
        {"last rows off the row grid", &Browser::LastRows, 20, 2, 14, 1, true},
    };
    // Moves go by rows of three: Next from 4 lands on 7, and Prev from 10 on 7. LastRows keeps the
    // start's row alignment: from 1 it reaches 13 and from 2 it reaches 14. In both, at most eight
    // pictures follow (7 and 6), while one row earlier would leave 10 or 9.
    for (const auto& c : cases) {
        BrowserRig r;
        if (c.count > 0)
            Place(r, c.count, c.from);
        // Clearing the repaint log and the shown and enabled records lets each case see whether
        // the command repainted and whether it touched the paging buttons at all.
        r.ClearLogs();
        r.view.shown.clear();
        r.view.enabled.clear();
        (r.browser.*c.command)();
        EXPECT_EQ(r.browser.catalogue().position(), c.to) << c.name;
        EXPECT_EQ(r.view.GridRepaints(), c.repaints) << c.name;
        // The whole log must have exactly the expected length, so a move adds no repaint call
        // besides the grid's.
        EXPECT_EQ(r.view.repaints.size(), static_cast<std::size_t>(c.repaints)) << c.name;
        EXPECT_EQ(!r.view.shown.empty(), c.buttonsUpdated) << c.name;
        if (c.buttonsUpdated) {
            const int n = c.count;
            const int p = c.to;
            // The expected buttons apply the same rule as UpdatePageButtons to the count and the
            // landing position. For example, 20 landing on 13 gives shown, next off (7 follow) and
            // previous on.
            ExpectPageButtons(r.view, {n > 9, n - p > 8, p > 3}, c.name);
        }
    }
}

TEST(Paging, LeavesSelectionAndClicksAlone) {
    BrowserRig r;
    Place(r, 20, 1);
    // Cell 1 from position 1 is index 1. After four paging commands, the selection and the click
    // list must still hold only that index.
    Plain(1)(r);
    r.browser.Next();
    r.browser.LastRows();
    r.browser.Prev();
    r.browser.FirstRows();
    EXPECT_THAT(SelectedIndexes(r.browser.catalogue()), ElementsAre(1));
    EXPECT_THAT(r.browser.clickList(), ElementsAre(1));
}

TEST(CommandControls, DisableAllAndEnableAllButWhatTheProgramKeepsOff) {
    // Both program configs are checked. Zero entries in commandControls stand for no control and
    // are skipped.
    for (const BrowserConfig* config : {&kQuellamBrowser, &kPelorinBrowser}) {
        BrowserRig r(*config);
        r.browser.EnableCommandControls(false);
        // Grid input goes off and on together with the command controls.
        EXPECT_FALSE(r.browser.gridInput());
        for (int id : config->commandControls) {
            if (id != 0) {
                EXPECT_EQ(r.view.IsEnabled(id), false) << id;
            }
        }
        r.browser.EnableCommandControls(true);
        EXPECT_TRUE(r.browser.gridInput());
        for (int id : config->commandControls) {
            if (id != 0) {
                EXPECT_EQ(r.view.IsEnabled(id), true) << id;
            }
        }
        // The program has no hand-off: nothing turns its ACQUIRE on.
        if (config == &kPelorinBrowser) {
            EXPECT_NE(r.view.IsEnabled(PELORIN_IDC_ACQUIRE), true);
        }
    }
}

TEST(WindowDestroyed, ResetsTheLinkAndTheGridInputButKeepsTheCatalogue) {
    BrowserRig r;
    // Download(4) leaves a USB link and four pictures.
    r.Download(4);
    ASSERT_EQ(r.browser.linkMode(), LinkMode::Usb);
    // Disabling first shows that the window's destruction turns grid input back on.
    r.browser.EnableCommandControls(false);
    r.browser.WindowDestroyed();
    EXPECT_EQ(r.browser.linkMode(), LinkMode::None);
    EXPECT_FALSE(r.browser.link().hasDevice());
    EXPECT_FALSE(r.browser.link().hasStillImage());
    // No still-image device object is left alive in the stand once the link is reset.
    EXPECT_EQ(r.stand.sti.devicesAlive, 0);
    EXPECT_TRUE(r.browser.gridInput());
    EXPECT_EQ(r.browser.catalogue().count(), 4);

    // A second rig covers the serial link. Destroying the window closes COM1 and leaves the link
    // with no open port.
    BrowserRig s;
    s.OpenSerial();
    ASSERT_EQ(s.browser.linkMode(), LinkMode::Serial);
    ASSERT_TRUE(s.stand.ports.isOpen("COM1"));
    s.browser.WindowDestroyed();
    EXPECT_EQ(s.browser.linkMode(), LinkMode::None);
    EXPECT_FALSE(s.stand.ports.isOpen("COM1"));
    EXPECT_FALSE(s.browser.link().portOpen());
}

}  // namespace
}  // namespace vx::test
