// The commands behind the buttons, against the virtual camera: download from the
// camera, save into a folder, delete, select all and the folder load.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "browser/messages.h"
#include "camera/messages.h"
#include "tests/browser/browser_rig.h"
#include "tests/catalogue/catalogue_check.h"
#include "tests/jpeg/stream_builder.h"

namespace vx::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These are the Quellam configuration's control ids, so they fit only rigs built with
// kQuellamBrowser.
constexpr auto& kIds = kQuellamBrowser.commands;

// For example, ProgressTexts(3) gives "1 of 3", "2 of 3" and "3 of 3", and a total of 0 gives an
// empty list.
std::vector<std::string> ProgressTexts(int total) {
    std::vector<std::string> texts;
    for (int k = 1; k <= total; ++k)
        texts.push_back(std::to_string(k) + " of " + std::to_string(total));
    return texts;
}

// The pointer from Find is dereferenced without a check, so picture i must still be on the card.
const Bytes& CardFile(const BrowserRig& r, int i) {
    return *r.camera.card.Find(PictureName(i) + ".JPG");
}

// Keeps the calls whose description begins "Escape 1010", which the delete tests expect in the
// form "Escape 1010 @0+0 SBCD0006".
std::vector<std::string> DeleteEscapes(const BrowserRig& r) {
    std::vector<std::string> deletes;
    for (const std::string& call : Describe(r.camera.usb.calls())) {
        if (call.rfind("Escape 1010", 0) == 0)
            deletes.push_back(call);
    }
    return deletes;
}

// The state every save ends in, a cancelled one too.
void ExpectSaveEndState(const BrowserRig& r, const std::string& name) {
    // Position 1 when the catalogue holds entries, otherwise 0.
    EXPECT_EQ(r.browser.catalogue().position(), r.browser.catalogue().count() > 0 ? 1 : 0) << name;
    EXPECT_THAT(SelectedIndexes(r.browser.catalogue()), IsEmpty()) << name;
    EXPECT_THAT(r.browser.clickList(), IsEmpty()) << name;
    EXPECT_TRUE(r.browser.gridInput()) << name;
    EXPECT_FALSE(r.view.repaints.empty()) << name;
    if (!r.view.repaints.empty()) {
        EXPECT_EQ(r.view.repaints.back(), kInvalidateAllText) << name;
    }
    for (int id : r.browser.config().commandControls) {
        if (id == r.browser.config().commands.prev || id == r.browser.config().commands.next)
            continue;  // the paging rule's
        // IsEnabled is empty for a control the view never heard about; such controls are not
        // checked.
        if (r.view.IsEnabled(id).has_value()) {
            EXPECT_TRUE(*r.view.IsEnabled(id)) << name;
        }
    }
    EXPECT_TRUE(IsConsistent(r.browser.catalogue())) << name;
}

// USB is taken away by clearing the still-image devices, and serial is offered by attaching the
// camera to COM1. The Pelorin configuration with serial only ends in LinkMode::None because it
// never tries the serial link. The progress window is created once only when pictures were listed.
TEST(StartUp, ListsTheCameraOnTheFirstLinkFoundOrSaysThereIsNone) {
    const struct {
        const char* name;
        const BrowserConfig* config;
        bool usb;
        bool serial;
        LinkMode mode;
        int pictures;
        std::vector<std::string> messages;
    } cases[] = {
        {"USB first", &kQuellamBrowser, true, true, LinkMode::Usb, 3, {}},
        {"serial when USB finds nothing", &kQuellamBrowser, false, true, LinkMode::Serial, 3, {}},
        {"neither", &kQuellamBrowser, false, false, LinkMode::None, 0, {kTextNoCamera}},
        {"the stand-alone program over USB", &kPelorinBrowser, true, false, LinkMode::Usb, 3, {}},
        {"the stand-alone program never tries serial",
         &kPelorinBrowser,
         false,
         true,
         LinkMode::None,
         0,
         {kTextNoCamera}},
    };
    for (const auto& c : cases) {
        BrowserRig r(*c.config);
        r.camera.card = CameraCard(3);
        if (!c.usb)
            r.stand.sti.devices.clear();
        r.stand.ports.Attach("COM1", c.serial ? &r.camera.serial : nullptr);
        r.stand.ports.Attach("COM2", nullptr);
        r.browser.StartUp();
        EXPECT_EQ(r.browser.linkMode(), c.mode) << c.name;
        EXPECT_EQ(r.browser.catalogue().count(), c.pictures) << c.name;
        EXPECT_EQ(r.view.messages, c.messages) << c.name;
        EXPECT_EQ(r.view.progress.created, c.pictures > 0 ? 1 : 0) << c.name;
    }
}

// Three rigs: the default picker sends MSG_PICKER_CLOSE with 0 and does not close the program; an
// unreachable data source gives kTextNoDataSource; the Pelorin program notifies nothing and closes
// itself once.
TEST(Exit, TellsTheDataSourceOrClosesTheProgram) {
    BrowserRig picker;
    picker.browser.Exit();
    EXPECT_THAT(picker.view.notifications,
                ElementsAre(RecordingView::Notification{MSG_PICKER_CLOSE, 0}));
    EXPECT_EQ(picker.view.programCloses, 0);

    BrowserRig unreachable;
    unreachable.view.dataSourceReachable = false;
    unreachable.browser.Exit();
    EXPECT_THAT(unreachable.view.messages, ElementsAre(kTextNoDataSource));

    BrowserRig program(kPelorinBrowser);
    program.browser.Exit();
    EXPECT_THAT(program.view.notifications, IsEmpty());
    EXPECT_EQ(program.view.programCloses, 1);
}

TEST(DownloadFromCamera, TwelvePicturesWithProgressThenTheFirstRowAndNextEnabled) {
    BrowserRig r;
    r.camera.card = CameraCard(12);
    r.OpenUsb();
    r.browser.DownloadFromCamera();

    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i)
        names.push_back(PictureName(i));
    EXPECT_EQ(Names(r.browser.catalogue()), names);
    EXPECT_EQ(r.browser.catalogue().position(), 1);
    // The full sequence has 30 events: 4 opening ones, a text and a stepit for each of the 12
    // pictures, then hide and destroy.
    std::vector<std::string> events = {"create", "range 1..12", "step 1", "show"};
    for (const std::string& text : ProgressTexts(12)) {
        events.push_back("text " + text);
        events.push_back("stepit");
    }
    events.push_back("hide");
    events.push_back("destroy");
    EXPECT_EQ(r.view.progress.events, events);
    // Twelve pictures are more than one grid page holds, so Next is shown and enabled while Prev
    // stays off on the first page.
    EXPECT_EQ(r.view.IsShown(kIds.next), true);
    EXPECT_EQ(r.view.IsEnabled(kIds.next), true);
    EXPECT_EQ(r.view.IsEnabled(kIds.prev), false);
    EXPECT_EQ(r.view.GridRepaints(), 1);
    EXPECT_THAT(r.view.messages, IsEmpty());
    EXPECT_EQ(r.view.waitCursor, 0);
    EXPECT_TRUE(IsConsistent(r.browser.catalogue()));
}

TEST(DownloadFromCamera, CorruptedThumbnailsAreLeftOutAndReportedOnce) {
    BrowserRig r;
    for (int i = 1; i <= 5; ++i) {
        // Pictures 2 and 4 get BrokenJpeg thumbnails. Both are dropped, yet
        // kTextCorruptedThumbnails appears only once and the progress still counts all five.
        const bool broken = i == 2 || i == 4;
        r.camera.card.AddPicture(
            Key(i), PictureJpeg(i),
            vc::Card::MakeThumbnailFile(broken ? BrokenJpeg() : PictureJpeg(i)));
    }
    r.OpenUsb();
    r.browser.DownloadFromCamera();
    EXPECT_THAT(Names(r.browser.catalogue()),
                ElementsAre(PictureName(1), PictureName(3), PictureName(5)));
    EXPECT_THAT(r.view.messages, ElementsAre(kTextCorruptedThumbnails));
    EXPECT_EQ(r.view.progress.texts, ProgressTexts(5));
}

// A thumbnail declaring a frame far beyond the camera's 160 x 120 costs no memory: it
// counts as corrupted, whatever it holds.
TEST(DownloadFromCamera, AThumbnailFrameBeyondTheLimitIsACorruptedThumbnail) {
    // Pictures 1 and 3 (640 x 8 and 16 x 480) are kept. Pictures 2 and 4 (656 x 8 and 16 x 488)
    // are left out.
    const struct {
        int width;
        int height;
    } frames[] = {{640, 8}, {656, 8}, {16, 480}, {16, 488}};
    BrowserRig r;
    int i = 0;
    for (const auto& f : frames) {
        // Four zeroed blocks for each 16 x 8 unit, as in PictureJpeg; for example, 656 x 8 gives
        // 41 * 1 * 4 = 164 blocks.
        const std::size_t blocks = static_cast<std::size_t>((f.width / 16) * (f.height / 8) * 4);
        ++i;
        r.camera.card.AddPicture(Key(i), PictureJpeg(i),
                                 vc::Card::MakeThumbnailFile(
                                     BuildPicture(f.width, f.height, std::vector<Block>(blocks))));
    }
    r.OpenUsb();
    r.browser.DownloadFromCamera();
    EXPECT_THAT(Names(r.browser.catalogue()), ElementsAre(PictureName(1), PictureName(3)));
    EXPECT_THAT(r.view.messages, ElementsAre(kTextCorruptedThumbnails));
}

TEST(DownloadFromCamera, WithoutALinkShowsNoProgressAndKeepsTheCatalogue) {
    // No link is opened, so both configurations keep the two catalogue entries, show no progress
    // and repaint nothing; dialogTemplate only labels a failure.
    for (const BrowserConfig* config : {&kQuellamBrowser, &kPelorinBrowser}) {
        BrowserRig r(*config);
        r.camera.card = CameraCard(3);
        AddCameraEntries(r.browser.catalogue(), 2);
        r.browser.DownloadFromCamera();
        EXPECT_EQ(r.view.progress.created, 0) << config->dialogTemplate;
        EXPECT_EQ(r.browser.catalogue().count(), 2) << config->dialogTemplate;
        EXPECT_THAT(r.view.repaints, IsEmpty()) << config->dialogTemplate;
    }
}

TEST(SaveToFolder, WritesTheCardsBytesIntoADriveRoot) {
    BrowserRig r;
    r.Download(4);
    // Indexes 1 and 3 are pictures 2 and 4. They are written as the name plus a lower-case ".jpg",
    // directly under "C:\\" with no doubled backslash, and the folder stays "C:\\".
    SelectIndexes(r.browser.catalogue(), {1, 3});
    r.view.pickedFolder = "C:\\";
    r.browser.SaveToFolder();
    EXPECT_EQ(r.memory.files.size(), 2u);
    EXPECT_EQ(r.memory.files["C:\\SBCD0002.jpg"], CardFile(r, 2));
    EXPECT_EQ(r.memory.files["C:\\SBCD0004.jpg"], CardFile(r, 4));
    EXPECT_THAT(r.view.questions, IsEmpty());
    EXPECT_THAT(r.view.messages, IsEmpty());
    EXPECT_EQ(r.browser.folder(), "C:\\");
    ExpectSaveEndState(r, "drive root");
}

TEST(SaveToFolder, AsksBeforeOverwritingWithThePictureAlreadyDownloaded) {
    BrowserRig r;
    r.Download(12);
    // Next moves to the second page, yet the end state checked below is back on the first page
    // with Next on and Prev off.
    r.browser.Next();
    SelectIndexes(r.browser.catalogue(), {1, 3});
    const Bytes old = {1, 2, 3};
    r.memory.files["C:\\OUT\\SBCD0002.jpg"] = old;
    r.memory.files["C:\\OUT\\SBCD0004.jpg"] = old;
    r.view.pickedFolder = "C:\\OUT";
    // The first question is answered no, so SBCD0002 keeps the old bytes; the second is answered
    // yes, so SBCD0004 is overwritten.
    r.view.answers = {false, true};
    std::vector<int> downloadedBefore;
    std::vector<bool> controlsOffDuring;
    // Runs inside each question. A count of 1 means the picture was fetched exactly once before
    // being asked about, and the grid, fromFile and exit are checked to be off while the question
    // is open.
    r.view.onQuestion = [&](const std::string& text) {
        const int picture = text.find("SBCD0002") != std::string::npos ? 2 : 4;
        downloadedBefore.push_back(r.BlockRequests(PictureName(picture)));
        controlsOffDuring.push_back(!r.browser.gridInput() &&
                                    r.view.IsEnabled(kIds.fromFile) == false &&
                                    r.view.IsEnabled(kIds.exit) == false);
    };
    r.browser.SaveToFolder();

    ASSERT_EQ(r.view.questions.size(), 2u);
    EXPECT_EQ(r.view.questions[0].text, FormatOverwriteQuestion("C:\\OUT\\SBCD0002.jpg"));
    EXPECT_EQ(r.view.questions[1].text, FormatOverwriteQuestion("C:\\OUT\\SBCD0004.jpg"));
    EXPECT_EQ(r.view.questions[0].icon, BrowserView::Icon::Question);
    EXPECT_THAT(downloadedBefore, ElementsAre(1, 1));
    EXPECT_THAT(controlsOffDuring, ElementsAre(true, true));
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0002.jpg"], old);
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0004.jpg"], CardFile(r, 4));
    ExpectSaveEndState(r, "overwrite");
    EXPECT_EQ(r.view.IsEnabled(kIds.next), true);
    EXPECT_EQ(r.view.IsEnabled(kIds.prev), false);
}

TEST(SaveToFolder, OverSerialDownloadsOverTheSerialLink) {
    BrowserRig r;
    r.camera.card = CameraCard(3);
    r.OpenSerial();
    r.browser.DownloadFromCamera();
    ASSERT_EQ(r.browser.catalogue().count(), 3);
    // Indexes 0 and 2 are pictures 1 and 3, fetched over the serial link.
    SelectIndexes(r.browser.catalogue(), {0, 2});
    r.view.pickedFolder = "C:\\OUT";
    r.browser.SaveToFolder();
    EXPECT_EQ(r.memory.files.size(), 2u);
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0001.jpg"], CardFile(r, 1));
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0003.jpg"], CardFile(r, 3));
    EXPECT_THAT(r.view.messages, IsEmpty());
    ExpectSaveEndState(r, "serial");
}

TEST(SaveToFolder, APictureThatCannotBeDownloadedIsNamedAtTheEnd) {
    BrowserRig r;
    r.Download(3);
    SelectIndexes(r.browser.catalogue(), {0, 1, 2});
    // The first three block requests fail; the later pictures then arrive. The not-saved list ends
    // each name with a newline.
    r.camera.usbFaults.blockFails = vc::Fault::Times(3);  // every attempt at the first picture
    r.view.pickedFolder = "C:\\OUT";
    r.browser.SaveToFolder();
    EXPECT_EQ(r.memory.files.count("C:\\OUT\\SBCD0001.jpg"), 0u);
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0002.jpg"], CardFile(r, 2));
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0003.jpg"], CardFile(r, 3));
    ASSERT_FALSE(r.view.messages.empty());
    EXPECT_EQ(r.view.messages.back(), FormatNotSaved("SBCD0001\n"));
    ExpectSaveEndState(r, "failed download");
}

TEST(SaveToFolder, ATargetThatCannotBeWrittenStopsTheSaveAndGivesTheControlsBack) {
    BrowserRig r;
    r.Download(3);
    SelectIndexes(r.browser.catalogue(), {0, 1, 2});
    // Writing the second target fails. The first file stays, the third is never fetched (no block
    // requests), and every command control is on again.
    r.memory.failingWrites = {"C:\\OUT\\SBCD0002.jpg"};
    r.view.pickedFolder = "C:\\OUT";
    r.browser.SaveToFolder();
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0001.jpg"], CardFile(r, 1));
    EXPECT_EQ(r.memory.files.count("C:\\OUT\\SBCD0002.jpg"), 0u);
    EXPECT_EQ(r.memory.files.count("C:\\OUT\\SBCD0003.jpg"), 0u);
    EXPECT_EQ(r.BlockRequests("SBCD0003"), 0);
    EXPECT_THAT(r.view.messages, ElementsAre(FormatCannotWrite("C:\\OUT\\SBCD0002.jpg")));
    for (int id : kQuellamBrowser.commandControls)
        EXPECT_EQ(r.view.IsEnabled(id), true) << id;
    ExpectSaveEndState(r, "write failure");
}

// Saves the three pictures of a card whose directory gives the second this size.
void SaveThreeWithTheSecondOfSize(BrowserRig& r, std::uint32_t size) {
    // The second directory record is rewritten to claim `size`. ClearLogs after selecting leaves
    // only the save's messages and notifications to check.
    r.camera.card = CameraCard(3);
    std::vector<vc::CardRecord> records = r.camera.card.Directory();
    records[1].size = size;
    r.camera.card.SetDirectory(records);
    r.OpenUsb();
    r.browser.DownloadFromCamera();
    SelectIndexes(r.browser.catalogue(), {0, 1, 2});
    r.ClearLogs();
    r.view.pickedFolder = "C:\\OUT";
    r.browser.SaveToFolder();
}

// A directory size no picture of the camera reaches is a damaged record: that picture
// is named among those not saved, the others are saved, and nothing closes.
TEST(SaveToFolder, APictureSizeBeyondAnyPictureIsNamedNotFatal) {
    BrowserRig r;
    // 300u << 20 is 314572800 bytes.
    SaveThreeWithTheSecondOfSize(r, 300u << 20);
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0001.jpg"], CardFile(r, 1));
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0003.jpg"], CardFile(r, 3));
    EXPECT_EQ(r.memory.files.size(), 2u);
    EXPECT_THAT(r.view.messages, ElementsAre(FormatNotSaved("SBCD0002\n")));
    EXPECT_THAT(r.view.notifications, IsEmpty());
    ExpectSaveEndState(r, "beyond the size limit");
}

// Out of memory for a picture, the save ends (the picker is asked to close), but first
// it names every picture it did not save: that one and those it did not reach.
TEST(SaveToFolder, NoMemoryForAPictureEndsTheSaveNamingWhatWasNotSaved) {
    // The download may take 512u << 10 = 524288 bytes, and the second picture claims 1u << 20 =
    // 1048576, so no memory is found for it. Pictures 2 and 3 are then named after kTextNoMemory,
    // and the picker is asked to close.
    BrowserRig r(kQuellamBrowser, nullptr, 512u << 10);
    SaveThreeWithTheSecondOfSize(r, 1u << 20);  // a picture's size, beyond the memory there is
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0001.jpg"], CardFile(r, 1));
    EXPECT_EQ(r.memory.files.size(), 1u);
    EXPECT_THAT(r.view.messages,
                ElementsAre(kTextNoMemory, FormatNotSaved("SBCD0002\nSBCD0003\n")));
    ASSERT_EQ(r.view.notifications.size(), 1u);
    EXPECT_EQ(r.view.notifications[0].message, MSG_PICKER_CLOSE);
    ExpectSaveEndState(r, "no memory");
}

// A block that arrives short is fetched again from where it stopped; a picture that
// still does not arrive whole is named and no file is written for it.
TEST(SaveToFolder, ShortBlocksGiveTheWholeFileOrNone) {
    // The first picture's blocks are always whole, and shortBytes is 100. One or two short
    // deliveries still give the whole second file; always-short gives no file and names SBCD0002.
    const struct {
        const char* name;
        vc::Fault fault;
        bool saved;
    } cases[] = {
        {"once", vc::Fault::Once(), true},
        {"twice", vc::Fault::Times(2), true},
        {"always", vc::Fault::Always(), false},
    };
    for (const auto& c : cases) {
        BrowserRig r;
        r.camera.card = CameraCard(2);
        r.OpenUsb();
        r.browser.DownloadFromCamera();
        SelectIndexes(r.browser.catalogue(), {0, 1});
        r.ClearLogs();
        // Only the second picture's blocks arrive short.
        r.camera.usbFaults.blockShort = vc::Fault(c.fault).After(1);
        r.camera.usbFaults.shortBytes = 100;
        r.view.pickedFolder = "C:\\OUT";
        r.browser.SaveToFolder();
        EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0001.jpg"], CardFile(r, 1)) << c.name;
        if (c.saved) {
            EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0002.jpg"], CardFile(r, 2)) << c.name;
            EXPECT_THAT(r.view.messages, IsEmpty()) << c.name;
        } else {
            EXPECT_EQ(r.memory.files.count("C:\\OUT\\SBCD0002.jpg"), 0u) << c.name;
            EXPECT_THAT(r.view.messages, ElementsAre(FormatNotSaved("SBCD0002\n"))) << c.name;
        }
        ExpectSaveEndState(r, c.name);
    }
}

// Whatever the picture is called, the save writes a file only directly inside the
// chosen folder; a name that could not be one is left out and named, and the others
// are saved.
TEST(SaveToFolder, OnlyFilesDirectlyInsideTheChosenFolder) {
    BrowserRig r;
    AddFolderEntries(r.browser.catalogue(), {"C:\\PICS\\A.JPG", "C:\\PICS\\CON.JPG",
                                             "C:\\PICS\\B.JPG", "C:\\PICS\\C.JPG"});
    // Every source file holds one byte, so only naming and the target decide which are saved.
    for (const char* name : {"A", "CON", "B", "C"})
        r.memory.files[std::string("C:\\PICS\\") + name + ".JPG"] = {0x1};
    // A folder already sits where B.JPG would go, so that target cannot be written.
    r.memory.folders.insert("D:\\OUT\\B.JPG");  // a folder where the file would go
    SelectIndexes(r.browser.catalogue(), {0, 1, 2, 3});
    r.view.pickedFolder = "D:\\OUT";
    r.browser.SaveToFolder();
    EXPECT_EQ(r.memory.files.count("D:\\OUT\\A.JPG"), 1u);
    EXPECT_EQ(r.memory.files.count("D:\\OUT\\C.JPG"), 1u);
    EXPECT_EQ(r.memory.files.count("D:\\OUT\\CON.JPG"), 0u);
    EXPECT_EQ(r.memory.files.count("D:\\OUT\\B.JPG"), 0u);
    // A and C are saved. CON.JPG and B.JPG are named by their full source paths, in catalogue
    // order, through the two-argument FormatNotSaved with an empty first part.
    EXPECT_THAT(r.view.messages,
                ElementsAre(FormatNotSaved("", "C:\\PICS\\CON.JPG\nC:\\PICS\\B.JPG\n")));
    ExpectSaveEndState(r, "refused names");
}

TEST(SaveToFolder, FolderPicturesAreCopiedUnderTheirOwnNames) {
    BrowserRig r;
    AddFolderEntries(r.browser.catalogue(), {"C:\\PICS\\A.JPG", "C:\\PICS\\B.JPG"});
    SelectIndexes(r.browser.catalogue(), {0, 1});
    r.memory.files["C:\\PICS\\A.JPG"] = {0xA};
    r.memory.files["C:\\PICS\\B.JPG"] = {0xB};
    // Only B's target already exists, so exactly one question is asked; answering yes replaces its
    // byte with 0xB.
    r.memory.files["D:\\OUT\\B.JPG"] = {0};
    r.view.pickedFolder = "D:\\OUT";
    r.view.answers = {true};
    r.browser.SaveToFolder();
    EXPECT_EQ(r.memory.files["D:\\OUT\\A.JPG"], Bytes{0xA});
    EXPECT_EQ(r.memory.files["D:\\OUT\\B.JPG"], Bytes{0xB});
    ASSERT_EQ(r.view.questions.size(), 1u);
    EXPECT_EQ(r.view.questions[0].text, FormatOverwriteQuestion("D:\\OUT\\B.JPG"));
    ExpectSaveEndState(r, "folder pictures");
}

TEST(SaveToFolder, CancelOrNothingSelectedStillEndsOnTheFirstRowWithNothingSelected) {
    BrowserRig r;
    r.Download(12);
    r.browser.Next();
    SelectIndexes(r.browser.catalogue(), {4, 5});
    // Clearing the recorded states lets the fromFile check see only what this save set. No
    // pickedFolder is given, so the picker cancels.
    r.view.enabled.clear();
    r.browser.SaveToFolder();  // the picker cancelled
    EXPECT_EQ(r.view.folderPicks, 1);
    EXPECT_THAT(r.memory.files, IsEmpty());
    // Off while the folder picker was open, on again after.
    EXPECT_EQ(r.view.IsEnabled(kIds.fromFile), true);
    // The folder is not empty after the cancelled pick.
    EXPECT_NE(r.browser.folder(), "");
    ExpectSaveEndState(r, "cancelled");

    r.ClearLogs();
    // The first save cleared the selection, so this one says kTextSelectFirst without opening the
    // picker; folderPicks stays at 1.
    r.browser.SaveToFolder();
    EXPECT_THAT(r.view.messages, ElementsAre(kTextSelectFirst));
    EXPECT_EQ(r.view.folderPicks, 1);
}

TEST(SaveToFolder, AFolderLoadAfterASaveListsTheFolderSavedInto) {
    BrowserRig r;
    r.Download(2);
    SelectIndexes(r.browser.catalogue(), {1});
    r.view.pickedFolder = "C:\\OUT";  // the picker gives folders without a final backslash
    r.browser.SaveToFolder();
    // A backslash is appended to the picked folder, and LoadFolder then finds the one saved file,
    // shown by the single "1 of 1" progress text.
    EXPECT_EQ(r.browser.folder(), "C:\\OUT\\");
    r.ClearLogs();
    r.browser.LoadFolder();
    // The saved file is found (the in-memory file cannot be decoded from disk).
    EXPECT_EQ(r.view.progress.texts, ProgressTexts(1));
}

TEST(SaveToFolder, TheStandAloneProgramKeepsAcquireOffAfterwards) {
    BrowserRig r(kPelorinBrowser);
    r.Download(2);
    SelectIndexes(r.browser.catalogue(), {0});
    r.view.pickedFolder = "C:\\OUT";
    r.browser.SaveToFolder();
    EXPECT_EQ(r.memory.files["C:\\OUT\\SBCD0001.jpg"], CardFile(r, 1));
    for (int id : {PELORIN_IDC_GRID, PELORIN_IDC_USB, PELORIN_IDC_FROMDSC, PELORIN_IDC_FROMFILE,
                   PELORIN_IDC_PREV, PELORIN_IDC_NEXT, PELORIN_IDC_DELETE, PELORIN_IDC_SELECT,
                   PELORIN_IDC_EXIT})
        EXPECT_EQ(r.view.IsEnabled(id), true) << id;
    // "Not true" accepts both false and a control the view never recorded.
    EXPECT_NE(r.view.IsEnabled(PELORIN_IDC_ACQUIRE), true) << "never turned on";
}

TEST(DeleteSelected, DeletesOnTheCameraInCatalogueOrderThenShowsTheFirstRow) {
    BrowserRig r;
    r.Download(12);
    r.browser.Next();
    // On the second page, indexes 0, 5 and 10 are pictures 1, 6 and 11. One question counts three,
    // and the deletes go out in catalogue order.
    SelectIndexes(r.browser.catalogue(), {0, 5, 10});
    r.ClearLogs();
    r.view.answers = {true};
    r.browser.DeleteSelected();
    ASSERT_EQ(r.view.questions.size(), 1u);
    EXPECT_EQ(r.view.questions[0].text, FormatDeleteQuestion(3));
    EXPECT_THAT(DeleteEscapes(r),
                ElementsAre("Escape 1010 @0+0 SBCD0001", "Escape 1010 @0+0 SBCD0006",
                            "Escape 1010 @0+0 SBCD0011"));
    EXPECT_EQ(r.camera.card.Find("SBCD0006.JPG"), nullptr);
    EXPECT_NE(r.camera.card.Find("SBCD0002.JPG"), nullptr);
    EXPECT_EQ(r.browser.catalogue().count(), 9);
    EXPECT_EQ(r.browser.catalogue().position(), 1);
    EXPECT_THAT(SelectedIndexes(r.browser.catalogue()), IsEmpty());
    EXPECT_EQ(r.view.GridRepaints(), 1);
    // 12 - 3 = 9 entries fit on one grid page, so Next is hidden.
    EXPECT_EQ(r.view.IsShown(kIds.next), false);  // nine left
    EXPECT_TRUE(IsConsistent(r.browser.catalogue()));
}

// A picture the camera still holds keeps its entry, unselected, and is named.
TEST(DeleteSelected, APictureTheCameraRefusesToDeleteStaysAndIsNamed) {
    const struct {
        const char* name;
        bool serial;
        std::vector<std::string> messages;
    } cases[] = {
        {"usb", false, {FormatNotDeleted("SBCD0001\n")}},
        {"serial card error",
         true,
         {"Can't find compact flash card!", FormatNotDeleted("SBCD0001\n")}},
    };
    for (const auto& c : cases) {
        BrowserRig r;
        r.camera.card = CameraCard(3);
        c.serial ? r.OpenSerial() : r.OpenUsb();
        r.browser.DownloadFromCamera();
        ASSERT_EQ(r.browser.catalogue().count(), 3) << c.name;
        // Pictures 1 and 3 are selected: the first is refused, so it stays unselected, and the
        // third is deleted.
        SelectIndexes(r.browser.catalogue(), {0, 2});
        r.ClearLogs();
        if (c.serial) {
            // The first 0xC3 command gets status 0xE1, which yields the card message before the
            // not-deleted list.
            r.camera.serialFaults.badStatus = vc::Fault::Once().OnCommand(0xC3);  // the first
            r.camera.serialFaults.status = 0xE1;
        } else {
            r.camera.usbFaults.deleteFails = vc::Fault::Once();
        }
        r.view.answers = {true};
        r.browser.DeleteSelected();
        EXPECT_EQ(r.view.messages, c.messages) << c.name;
        EXPECT_NE(r.camera.card.Find("SBCD0001.JPG"), nullptr) << c.name;
        EXPECT_EQ(r.camera.card.Find("SBCD0003.JPG"), nullptr) << c.name;
        EXPECT_THAT(Names(r.browser.catalogue()), ElementsAre(PictureName(1), PictureName(2)))
            << c.name;
        EXPECT_THAT(SelectedIndexes(r.browser.catalogue()), IsEmpty()) << c.name;
        EXPECT_TRUE(IsConsistent(r.browser.catalogue())) << c.name;
    }
}

TEST(DeleteSelected, AFolderPictureTheDiskRefusesToDeleteStaysAndIsNamed) {
    BrowserRig r;
    AddFolderEntries(r.browser.catalogue(), {"C:\\PICS\\A.JPG", "C:\\PICS\\B.JPG"});
    // The delete of A.JPG fails because it is missing from the memory files, so A stays and is
    // named while B goes.
    r.memory.files["C:\\PICS\\B.JPG"] = {0xB};  // A.JPG is not there to delete
    SelectIndexes(r.browser.catalogue(), {0, 1});
    r.view.answers = {true};
    r.browser.DeleteSelected();
    EXPECT_THAT(Names(r.browser.catalogue()), ElementsAre("C:\\PICS\\A.JPG"));
    EXPECT_THAT(r.view.messages, ElementsAre(FormatNotDeleted("C:\\PICS\\A.JPG\n")));
    EXPECT_EQ(r.memory.files.count("C:\\PICS\\B.JPG"), 0u);
}

TEST(DeleteSelected, NothingSelectedOrAnsweredNoDeletesNothing) {
    BrowserRig r;
    r.Download(4);
    // With nothing selected, kTextSelectFirst is shown and no question is asked.
    r.browser.DeleteSelected();
    EXPECT_THAT(r.view.messages, ElementsAre(kTextSelectFirst));
    EXPECT_THAT(r.view.questions, IsEmpty());

    SelectIndexes(r.browser.catalogue(), {1});
    // Answering no sends no delete requests and keeps all four entries with index 1 still
    // selected.
    r.view.answers = {false};
    r.browser.DeleteSelected();
    EXPECT_THAT(DeleteEscapes(r), IsEmpty());
    EXPECT_EQ(r.browser.catalogue().count(), 4);
    EXPECT_THAT(SelectedIndexes(r.browser.catalogue()), ElementsAre(1));
}

TEST(DeleteSelected, FolderPicturesDeleteTheirFiles) {
    BrowserRig r;
    AddFolderEntries(r.browser.catalogue(), {"C:\\P\\A.JPG", "C:\\P\\B.JPG", "C:\\P\\C.JPG"});
    for (const char* path : {"C:\\P\\A.JPG", "C:\\P\\B.JPG", "C:\\P\\C.JPG"})
        r.memory.files[path] = {1};
    SelectIndexes(r.browser.catalogue(), {0, 2});
    r.view.answers = {true};
    r.browser.DeleteSelected();
    // The files are deleted in catalogue order, and B's entry alone remains.
    EXPECT_THAT(r.memory.deleted, ElementsAre("C:\\P\\A.JPG", "C:\\P\\C.JPG"));
    EXPECT_THAT(Names(r.browser.catalogue()), ElementsAre("C:\\P\\B.JPG"));
}

TEST(SelectAll, RepaintsNineFramesAndADeleteAsksForAll) {
    BrowserRig r;
    // Thirty entries are on the catalogue but only the first page shows. SelectAll invalidates
    // each grid cell once, clears the click list, and the delete question still counts all 30.
    AddCameraEntries(r.browser.catalogue(), 30);
    r.browser.catalogue().ToFirst();
    r.browser.SelectAll();
    std::vector<std::string> frames;
    for (int i = 0; i < kGridCells; ++i)
        frames.push_back(InvalidateText(CellRect(i)));
    EXPECT_EQ(r.view.repaints, frames);
    EXPECT_EQ(r.browser.catalogue().CountSelected(), 30);
    EXPECT_THAT(r.browser.clickList(), IsEmpty());
    r.view.answers = {false};
    r.browser.DeleteSelected();
    ASSERT_EQ(r.view.questions.size(), 1u);
    EXPECT_EQ(r.view.questions[0].text, "Do you want to delete 30 image(s)?");
}

TEST(LoadFolder, LoadsTheFilesThatDecodeAndReportsEachOneThatDoesNot) {
    TempDir dir;
    std::vector<std::string> loaded;
    for (int i = 1; i <= 14; ++i) {
        // The zero padding keeps IMG_09 before IMG_10, matching the order expected in `loaded`.
        const std::string name =
            "IMG_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".jpg";
        dir.Write(name, PictureJpeg(i));
        loaded.push_back(dir.folder() + name);
    }
    dir.Write("BAD.jpg", BrokenJpeg());
    // notes.txt is not a JPEG and is not counted. BAD.jpg is counted (15 in total) and reported
    // once with kTextJpegNotSupported. The two camera entries are replaced by the 14 loaded files.
    dir.Write("notes.txt", {1, 2, 3});
    DiskFiles files;
    BrowserRig r(kQuellamBrowser, &files);
    AddCameraEntries(r.browser.catalogue(), 2);
    r.browser.SetFolder(dir.folder());
    r.browser.LoadFolder();

    EXPECT_THAT(r.view.messages, ElementsAre(kTextJpegNotSupported));
    EXPECT_EQ(Names(r.browser.catalogue()), loaded);
    EXPECT_EQ(r.browser.catalogue().position(), 1);
    EXPECT_EQ(r.browser.catalogue().GetThumbnailSize(), 0u);
    ASSERT_NE(r.browser.catalogue().GetPictureInfo(), nullptr);
    EXPECT_EQ(r.browser.catalogue().GetPictureInfo()->biWidth, 16);
    EXPECT_EQ(r.view.progress.texts, ProgressTexts(15));
    ASSERT_GE(r.view.progress.events.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(r.view.progress.events.begin(),
                                         r.view.progress.events.begin() + 4),
                ElementsAre("create", "range 0..15", "step 1", "show"));
    // The grid fills while the load goes on: nine cells, each painted at once.
    std::vector<std::string> fills;
    // Each of the grid cells is invalidated with its fill rectangle and updated at once, and a
    // final invalidate and update covers the whole grid area.
    for (int i = 0; i < kGridCells; ++i) {
        fills.push_back(InvalidateText(FolderFillRect(i)));
        fills.push_back(kUpdateText);
    }
    fills.push_back(InvalidateText(r.view.gridArea));
    fills.push_back(kUpdateText);
    EXPECT_EQ(r.view.repaints, fills);
    EXPECT_EQ(r.view.IsShown(kIds.next), true);
    EXPECT_TRUE(IsConsistent(r.browser.catalogue()));
}

TEST(LoadFolder, AFolderWithoutJpegFilesChangesNothing) {
    TempDir dir;
    dir.Write("notes.txt", {1});
    DiskFiles files;
    BrowserRig r(kQuellamBrowser, &files);
    AddCameraEntries(r.browser.catalogue(), 3);
    r.browser.SetFolder(dir.folder());
    // With no JPEG files, nothing changes: the three entries stay, and no progress, repaint or
    // message appears.
    r.browser.LoadFolder();
    EXPECT_EQ(r.browser.catalogue().count(), 3);
    EXPECT_EQ(r.view.progress.created, 0);
    EXPECT_THAT(r.view.repaints, IsEmpty());
    EXPECT_THAT(r.view.messages, IsEmpty());
}

}  // namespace
}  // namespace vx::test
