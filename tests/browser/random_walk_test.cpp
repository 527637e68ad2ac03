// A seeded random walk over everything a user and a data source can do to the
// browser, against a virtual camera with random faults. Inside every modal call (a
// question, a message, the folder picker, a call into the data source) and at progress
// events, more may arrive at random: commands, clicks, folder loads, reconnects and
// the data source's calls, nested up to two deep. After every step the catalogue must
// be whole, the click list sane, the paging buttons must follow their rule whenever a
// step set them, the command controls must be enabled unless a transfer to the data
// source is in progress, no command may be left running, no camera picture or folder
// file may be gone that was not selected and confirmed, every file a save wrote must
// be the card's (or the folder's) file byte for byte, and the link in use must be the
// one the existing window was given. A failure names the seed and the step.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "browser/messages.h"
#include "tests/browser/browser_rig.h"
#include "tests/catalogue/catalogue_check.h"

namespace vx::test {
namespace {

constexpr auto& kIds = kQuellamBrowser.commands;

// Files under the walk's temporary folder are real (the folder load decodes them
// there); everything else, the save's target included, lives in memory. Every write
// that succeeded is noted with what it wrote, and the file it copied.
class WalkFiles final : public BrowserFiles {
  public:
    explicit WalkFiles(std::string diskFolder) : diskFolder_(std::move(diskFolder)) {}

    struct Write {
        std::string path;
        std::string from;  // the file copied, or empty for downloaded bytes
        Bytes bytes;
    };

    bool Exists(const std::string& path) override {
        return OnDisk(path) ? disk_.Exists(path) : memory.Exists(path);
    }
    bool IsFileInFolder(const std::string& path, const std::string& folder) override {
        return OnDisk(path) ? disk_.IsFileInFolder(path, folder)
                            : memory.IsFileInFolder(path, folder);
    }
    WriteResult WriteWhole(const std::string& path, std::span<const std::uint8_t> bytes) override {
        return Noted(path, "", bytes,
                     OnDisk(path) ? disk_.WriteWhole(path, bytes) : memory.WriteWhole(path, bytes));
    }
    WriteResult CopyWhole(const std::string& from, const std::string& to) override {
        if (!OnDisk(from)) {
            if (OnDisk(to))
                return WriteResult::Failed;
            const auto it = memory.files.find(from);
            const Bytes bytes = it != memory.files.end() ? it->second : Bytes{};
            return Noted(to, from, bytes, memory.CopyWhole(from, to));
        }
        if (!disk_.Exists(from))
            return WriteResult::Failed;
        const Bytes bytes = ReadWholeFile(from);
        const WriteResult result =
            OnDisk(to) ? disk_.WriteWhole(to, bytes) : memory.WriteWhole(to, bytes);
        return Noted(to, from, bytes, result);
    }
    bool Delete(const std::string& path) override {
        return OnDisk(path) ? disk_.Delete(path) : memory.Delete(path);
    }
    std::vector<std::string> FindJpegFiles(const std::string& folder) override {
        return OnDisk(folder) ? disk_.FindJpegFiles(folder) : memory.FindJpegFiles(folder);
    }

    MemoryFiles memory;
    std::vector<Write> writes;

  private:
    bool OnDisk(const std::string& path) const { return path.rfind(diskFolder_, 0) == 0; }
    WriteResult Noted(const std::string& path, const std::string& from,
                      std::span<const std::uint8_t> bytes, WriteResult result) {
        if (result == WriteResult::Written)
            writes.push_back({path, from, Bytes(bytes.begin(), bytes.end())});
        return result;
    }
    std::string diskFolder_;
    DiskFiles disk_;
};

class Walk {
  public:
    explicit Walk(unsigned seed)
        : random_(seed), files_(dir_.folder()), r_(kQuellamBrowser, &files_) {
        r_.view.answerer = [this](const std::string& text) { return Answer(text); };
        r_.view.onQuestion = [this](const std::string&) { MaybeNest(3); };
        r_.view.onMessage = [this](const std::string&) { MaybeNest(3); };
        r_.view.onPickFolder = [this] { MaybeNest(2); };
        r_.view.onNotify = [this](std::uint16_t, std::uint32_t) { MaybeNest(3); };
        r_.view.onProgress = [this](const std::string&) { MaybeNest(60); };
        r_.stand.ports.Attach("COM1", &r_.camera.serial);
        r_.stand.ports.Attach("COM2", nullptr);
        windowLink_ = &r_.browser.link();
        FillFolder();
        NewCard();
        r_.browser.OpenUsbLink();
    }

    // How often the walk got somewhere, so a walk that never reaches the interesting
    // states does not pass unnoticed.
    struct Tally {
        int selections = 0;
        int downloads = 0;
        int folderLoads = 0;
        int deletions = 0;
        int savedFiles = 0;
        int transfers = 0;
        int images = 0;
        int closes = 0;
        int nested = 0;
        int reconnects = 0;
        int confirmedDeletes = 0;
    };
    const Tally& tally() const { return tally_; }

    void Run(int steps) {
        for (step_ = 0; step_ < steps; ++step_) {
            ArmFaults();
            r_.view.shown.clear();
            r_.view.enabled.erase(kIds.prev);
            r_.view.enabled.erase(kIds.next);
            notifiedBefore_ = r_.view.notifications.size();
            pagingMayLag_ = false;
            confirmed_.clear();
            files_.writes.clear();
            TakeSnapshot();
            lastAction_ = transfer_ ? TransferStep() : BrowsingStep();
            NoteNotifications();
            Check();
            if (::testing::Test::HasFailure())
                return;
        }
    }

  private:
    bool Chance(int oneIn) { return Pick(oneIn) == 0; }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    void FillFolder() {
        const int n = Pick(12);
        for (int i = 0; i < n; ++i)
            dir_.Write("F" + std::to_string(i) + ".jpg", Chance(8) ? BrokenJpeg() : PictureJpeg(i));
        TakeSnapshot();
    }

    // What is on the card and in the folder before the browser acts, and the sizes the
    // catalogue knows the card's pictures by.
    void TakeSnapshot() {
        listedSizes_.clear();
        for (const PictureEntry* e = r_.browser.catalogue().head(); e != nullptr; e = e->next())
            listedSizes_[e->name()] = e->pictureSize();
        cardBefore_.clear();
        for (int i = 1; i <= kMostPictures; ++i) {
            if (const Bytes* file = r_.camera.card.Find(PictureName(i) + ".JPG"))
                cardBefore_[PictureName(i)] = *file;
        }
        folderBefore_.clear();
        for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
            folderBefore_[dir_.folder() + entry.path().filename().string()] =
                ReadWholeFile(entry.path());
    }

    // The user's answer; a Yes to the delete question confirms what is selected then.
    bool Answer(const std::string& text) {
        const bool yes = Chance(2);
        if (yes && text.rfind("Do you want to delete", 0) == 0) {
            for (const PictureEntry* e = r_.browser.catalogue().head(); e != nullptr;
                 e = e->next()) {
                if (e->selected() != 0)
                    confirmed_.insert(e->name());
            }
        }
        return yes;
    }

    // Something more arrives inside a modal call, now and then.
    void MaybeNest(int oneIn) {
        if (depth_ >= 2 || !Chance(oneIn))
            return;
        ++depth_;
        ++tally_.nested;
        NestedStep();
        --depth_;
    }

    // What may arrive inside a modal loop: the user's clicks and buttons, the owner's
    // commands, the data source's calls, and a reconnect.
    void NestedStep() {
        switch (Pick(12)) {
            case 0:
            case 1:
                Click();
                break;
            case 2:
                r_.browser.DeleteSelected();
                break;
            case 3:
                PickSaveTarget();
                r_.browser.SaveToFolder();
                break;
            case 4:
                r_.browser.LoadFolder();
                break;
            case 5:
                if (r_.browser.linkMode() != LinkMode::Serial ||
                    r_.camera.card.Directory().size() <= 4)
                    r_.browser.DownloadFromCamera();
                break;
            case 6:
                r_.browser.SelectAll();
                break;
            case 7:
                switch (Pick(4)) {
                    case 0:
                        r_.browser.Next();
                        break;
                    case 1:
                        r_.browser.Prev();
                        break;
                    case 2:
                        r_.browser.Acquire();
                        break;
                    default:
                        r_.browser.Exit();
                        break;
                }
                break;
            case 8:
                if (Chance(4))
                    r_.browser.OpenSerialLink();
                else
                    r_.browser.OpenUsbLink();
                break;
            case 9:
                // UI_DISCONNECT, then UI_CONNECT: a new window with its start-up.
                ++tally_.reconnects;
                NewWindow();
                r_.browser.StartUp();
                break;
            default:
                // Admitted only inside READY and CLOSE; it moves the cursor then, and
                // the picture calls leave the paging buttons alone.
                pagingMayLag_ = true;
                HandOffCall();
                break;
        }
    }

    static constexpr int kMostPictures = 13;

    void NewCard(int most = kMostPictures) {
        const int n = Pick(most + 1);
        vc::Card card;
        for (int i = 1; i <= n; ++i) {
            card.AddPicture(
                Key(i), Chance(10) ? BrokenJpeg() : PictureJpeg(i),
                vc::Card::MakeThumbnailFile(Chance(10) ? BrokenJpeg() : PictureJpeg(i)));
        }
        r_.camera.card = std::move(card);
        TakeSnapshot();
    }

    void ArmFaults() {
        vc::UsbFaults& usb = r_.camera.usbFaults;
        vc::SerialFaults& serial = r_.camera.serialFaults;
        usb = {};
        serial = {};
        shortBlocks_ = false;
        if (!Chance(4))
            return;
        switch (Pick(8)) {
            case 0:
                usb.busy = vc::Fault::Once();
                break;
            case 1:
                usb.blockFails = vc::Fault::Times(1 + Pick(4));
                break;
            case 2:
                usb.blockShort = vc::Fault::Once();
                usb.shortBytes = 1 + Pick(300);
                shortBlocks_ = true;  // the camera itself delivers a wrong file
                break;
            case 3:
                usb.deleteFails = vc::Fault::Once();
                break;
            case 4:
                usb.dirBlockFails = vc::Fault::Once();
                break;
            case 5:
                serial.shortBlock = vc::Fault::Times(1 + Pick(3));
                break;
            case 6:
                serial.badStatus = vc::Fault::Once();
                serial.status = 0xE1 + Pick(3);
                break;
            default:
                serial.silent = vc::Fault::Once();
                break;
        }
    }

    Point RandomPoint() {
        if (Chance(5))
            return {Pick(400), Pick(420)};
        const Rect t = ThumbRect(Pick(kGridCells));
        return {t.left + Pick(t.width()), t.top + Pick(t.height())};
    }

    std::string Click() {
        static constexpr HeldKeys kKeys[] = {
            {}, {.control = true}, {.shift = true}, {.control = true, .shift = true}};
        const HeldKeys keys = kKeys[Pick(4)];
        const Point down = RandomPoint();
        const Point up = Chance(6) ? RandomPoint() : down;
        // Usually a paint comes between the clicks; without one the cells clickable are
        // those of an older paint.
        if (!Chance(4))
            r_.Paint();
        r_.browser.ButtonDown(down, keys);
        r_.browser.ButtonUp(up);
        tally_.selections += r_.browser.catalogue().CountSelected() > 0 ? 1 : 0;
        return "click";
    }

    void PickSaveTarget() {
        switch (Pick(4)) {
            case 0:
                r_.view.pickedFolder.reset();
                break;
            case 1:
                r_.view.pickedFolder = "C:\\";
                break;
            default:
                r_.view.pickedFolder = "C:\\SAVE";
                break;
        }
        files_.memory.failingWrites.clear();
        if (Chance(6))
            files_.memory.failingWrites.insert("C:\\SAVE\\SBCD000" + std::to_string(1 + Pick(9)) +
                                               ".jpg");
    }

    // What the user can do while the buttons work.
    std::string BrowsingStep() {
        switch (Pick(20)) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
                return Click();
            case 5:
                r_.browser.Next();
                return "next";
            case 6:
                r_.browser.Prev();
                return "prev";
            case 7:
                r_.browser.FirstRows();
                return "first rows";
            case 8:
                r_.browser.LastRows();
                return "last rows";
            case 9:
                r_.browser.SelectAll();
                return "select";
            case 10: {
                const std::int32_t before = r_.browser.catalogue().count();
                r_.browser.DeleteSelected();
                tally_.deletions += r_.browser.catalogue().count() < before ? 1 : 0;
                return "delete";
            }
            case 11: {
                const std::size_t before = files_.memory.files.size();
                PickSaveTarget();
                r_.browser.SaveToFolder();
                tally_.savedFiles += static_cast<int>(files_.memory.files.size() - before);
                return "save";
            }
            case 12:
                if (Chance(3))
                    FillFolder();
                r_.browser.SetFolder(dir_.folder());
                r_.browser.LoadFolder();
                tally_.folderLoads += r_.browser.catalogue().count() > 0 &&
                                              r_.browser.catalogue().head()->thumbnailSize() == 0
                                          ? 1
                                          : 0;
                return "folder load";
            case 13:
                // Thumbnails over the serial line are slow to simulate: small cards there.
                if (r_.browser.linkMode() == LinkMode::Serial) {
                    if (Chance(3) || r_.camera.card.Directory().size() > 4)
                        NewCard(4);
                } else if (Chance(3)) {
                    NewCard();
                }
                r_.browser.DownloadFromCamera();
                tally_.downloads +=
                    r_.browser.catalogue().count() > 0 &&
                            IsCameraPicture(r_.browser.catalogue().head()->thumbnailSize())
                        ? 1
                        : 0;
                return "download";
            case 14:
                r_.view.dataSourceReachable = !Chance(8);
                r_.browser.Acquire();
                return "acquire";
            case 15:
                r_.browser.Exit();
                return "exit";
            case 16:
                r_.browser.OpenUsbLink();
                return "usb";
            case 17:
                // Serial downloads are slow to simulate: the serial link is the rarer one.
                if (Chance(6)) {
                    r_.browser.OpenSerialLink();
                    return "serial";
                }
                r_.browser.OpenUsbLink();
                return "usb";
            case 18:
                return HandOffCall();
            default:
                NewWindow();
                return "new window";
        }
    }

    // What can happen while the picker waits for the data source: clicks that must be
    // ignored, the data source's calls, and its disconnect.
    std::string TransferStep() {
        switch (Pick(8)) {
            case 0:
                return Click();
            case 1:
                NewWindow();
                return "disconnect";
            default:
                return HandOffCall();
        }
    }

    std::string HandOffCall() {
        switch (Pick(5)) {
            case 0:
                r_.browser.GetImageInfo();
                return "get image info";
            case 1:
            case 2:
                tally_.images += r_.browser.GetImage().has_value() ? 1 : 0;
                return "get image";
            case 3:
                r_.browser.ToNextSelectedImage();
                return "to next selected";
            default:
                r_.browser.ToFirstImage();
                return "to first";
        }
    }

    // The window goes and a new one comes, as between two connections.
    void NewWindow() {
        r_.browser.WindowDestroyed();
        windowLink_ = &r_.browser.link();
        transfer_ = false;
        // What the old window was told is no news for the new one.
        notifiedBefore_ = r_.view.notifications.size();
        r_.view.enabled.clear();
        if (depth_ == 0 && Chance(2))
            r_.browser.OpenUsbLink();
    }

    void NoteNotifications() {
        const auto& all = r_.view.notifications;
        for (std::size_t i = notifiedBefore_; i < all.size(); ++i) {
            if (all[i].message == MSG_PICKER_READY && r_.view.dataSourceReachable) {
                transfer_ = true;
                ++tally_.transfers;
            }
            tally_.closes += all[i].message == MSG_PICKER_CLOSE ? 1 : 0;
        }
    }

    std::string Where() const { return "step " + std::to_string(step_) + " (" + lastAction_ + ")"; }

    void Check() {
        const PictureCatalogue& catalogue = r_.browser.catalogue();
        ASSERT_TRUE(IsConsistent(catalogue)) << Where();

        const auto clicks = r_.browser.clickList();
        EXPECT_LE(clicks.size(), 256u) << Where();
        EXPECT_EQ(std::set<std::uint8_t>(clicks.begin(), clicks.end()).size(), clicks.size())
            << Where();

        // Paging buttons, whenever this step set them.
        const std::int32_t n = catalogue.count();
        const std::int32_t p = catalogue.position();
        for (int id : {kIds.prev, kIds.next}) {
            if (const auto shown = r_.view.IsShown(id)) {
                EXPECT_EQ(*shown, n > kGridCells) << Where() << " control " << id;
            }
        }
        if (r_.view.IsShown(kIds.next) == true && !pagingMayLag_) {
            EXPECT_EQ(r_.view.IsEnabled(kIds.next), n - p > 8) << Where();
            EXPECT_EQ(r_.view.IsEnabled(kIds.prev), p > 3) << Where();
        }

        // Command controls: off exactly while a transfer is in progress.
        EXPECT_EQ(r_.browser.gridInput(), !transfer_) << Where();
        for (int id : kQuellamBrowser.commandControls) {
            if (id == kIds.prev || id == kIds.next)
                continue;  // their state is the paging rule's once it has run
            const bool enabled = r_.view.IsEnabled(id).value_or(true);
            EXPECT_EQ(enabled, !transfer_) << Where() << " control " << id;
        }

        if (r_.browser.acquireCount() > 0) {
            EXPECT_GE(r_.browser.handOutCount(), 0) << Where();
            EXPECT_LE(r_.browser.handOutCount(), r_.browser.acquireCount()) << Where();
        }

        EXPECT_TRUE(r_.browser.idle()) << Where() << ": a command was left running";
        EXPECT_EQ(&r_.browser.link(), windowLink_) << Where() << ": not the window's link";

        // Gone only when selected and confirmed.
        for (const auto& [name, bytes] : cardBefore_) {
            if (r_.camera.card.Find(name + ".JPG") == nullptr) {
                EXPECT_EQ(confirmed_.count(name), 1u) << Where() << ": " << name << " deleted";
                ++tally_.confirmedDeletes;
            }
        }
        for (const auto& [path, bytes] : folderBefore_) {
            if (!std::filesystem::exists(path)) {
                EXPECT_EQ(confirmed_.count(path), 1u) << Where() << ": " << path << " deleted";
                ++tally_.confirmedDeletes;
            }
        }

        // Every file saved is the picture it names, byte for byte.
        for (const WalkFiles::Write& w : files_.writes) {
            if (!w.from.empty()) {
                const auto it = folderBefore_.find(w.from);
                ASSERT_NE(it, folderBefore_.end()) << Where() << ": " << w.path;
                EXPECT_TRUE(w.bytes == it->second) << Where() << ": " << w.path;
                continue;
            }
            const std::string file = w.path.substr(w.path.find_last_of('\\') + 1);
            const auto it = cardBefore_.find(file.substr(0, file.size() - 4));
            ASSERT_NE(it, cardBefore_.end()) << Where() << ": " << w.path;
            // A catalogue listed from an earlier card asks for the picture by an old size:
            // what comes back is not this card's file, and not the browser's doing.
            const auto listed = listedSizes_.find(it->first);
            const bool listedFromThisCard =
                listed != listedSizes_.end() && listed->second == it->second.size();
            if (!shortBlocks_ && listedFromThisCard) {
                EXPECT_TRUE(w.bytes == it->second) << Where() << ": " << w.path;
            }
        }
    }

    std::mt19937 random_;
    TempDir dir_;
    WalkFiles files_;
    BrowserRig r_;
    bool transfer_ = false;
    std::size_t notifiedBefore_ = 0;
    int depth_ = 0;
    bool shortBlocks_ = false;
    bool pagingMayLag_ = false;
    const CameraLink* windowLink_ = nullptr;
    std::map<std::string, std::uint32_t> listedSizes_;
    std::map<std::string, Bytes> cardBefore_;
    std::map<std::string, Bytes> folderBefore_;
    std::set<std::string> confirmed_;
    Tally tally_;
    int step_ = 0;
    std::string lastAction_;
};

class RandomWalk : public ::testing::TestWithParam<unsigned> {};

TEST_P(RandomWalk, KeepsEveryRuleAtEveryStep) {
    Walk walk(GetParam());
    walk.Run(2000);
    const Walk::Tally& t = walk.tally();
    EXPECT_GT(t.selections, 0);
    EXPECT_GT(t.downloads, 0);
    EXPECT_GT(t.folderLoads, 0);
    EXPECT_GT(t.deletions, 0);
    EXPECT_GT(t.savedFiles, 0);
    EXPECT_GT(t.transfers, 0);
    EXPECT_GT(t.images, 0);
    EXPECT_GT(t.closes, 0);
    EXPECT_GT(t.nested, 0);
    EXPECT_GT(t.reconnects, 0);
    std::cout << "selections " << t.selections << ", downloads " << t.downloads << ", folder loads "
              << t.folderLoads << ", deletions " << t.deletions << ", saved files " << t.savedFiles
              << ", transfers " << t.transfers << ", images " << t.images << ", closes " << t.closes
              << ", nested calls " << t.nested << ", reconnects " << t.reconnects
              << ", confirmed deletions " << t.confirmedDeletes << "\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomWalk, ::testing::Values(1u, 2u, 3u, 4u, 5u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace vx::test
