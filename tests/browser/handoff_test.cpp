// Handing pictures to the data source: ACQUIRE and its checks, the four picture
// calls for camera and folder pictures, and the close after the last one.

#include <algorithm>
#include <functional>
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
using Notification = RecordingView::Notification;

constexpr auto& kIds = kQuellamBrowser.commands;

TEST(Acquire, ChecksTheSelectionBeforeTellingTheDataSource) {
    const struct {
        const char* name;
        int selected;
        std::vector<bool> answers;
        bool warned;
        bool told;
        std::vector<std::string> messages;
    } cases[] = {
        {"nothing selected", 0, {}, false, false, {kTextSelectFirst}},
        {"thirty: no warning", 30, {}, false, true, {}},
        {"thirty-one, answered No", 31, {false}, true, false, {}},
        {"thirty-one, answered Yes", 31, {true}, true, true, {}},
    };
    for (const auto& c : cases) {
        BrowserRig r;
        AddCameraEntries(r.browser.catalogue(), 40);
        r.browser.catalogue().ToFirst();
        r.browser.catalogue().Forward(7);
        if (c.selected > 0)
            r.browser.catalogue().SelectRange(3, static_cast<unsigned>(2 + c.selected));
        r.view.answers.assign(c.answers.begin(), c.answers.end());
        r.browser.Acquire();

        EXPECT_EQ(r.view.questions.size(), c.warned ? 1u : 0u) << c.name;
        if (c.warned) {
            EXPECT_EQ(r.view.questions[0].text, kTextTooManyForDataSource) << c.name;
            EXPECT_EQ(r.view.questions[0].icon, BrowserView::Icon::Exclamation) << c.name;
        }
        EXPECT_EQ(r.view.messages, c.messages) << c.name;
        EXPECT_TRUE(r.browser.infoPending()) << c.name;
        EXPECT_EQ(r.browser.returnRow(), 6) << c.name;
        if (c.told) {
            EXPECT_THAT(
                r.view.notifications,
                ElementsAre(Notification{MSG_PICKER_READY, static_cast<std::uint32_t>(c.selected)}))
                << c.name;
            EXPECT_EQ(r.browser.acquireCount(), c.selected) << c.name;
            EXPECT_EQ(r.browser.catalogue().position(), 4) << c.name;  // the first selected
            EXPECT_FALSE(r.browser.gridInput()) << c.name;
            for (int id : kQuellamBrowser.commandControls)
                EXPECT_EQ(r.view.IsEnabled(id), false) << c.name << " " << id;
        } else {
            EXPECT_THAT(r.view.notifications, IsEmpty()) << c.name;
            EXPECT_TRUE(r.browser.gridInput()) << c.name;
            EXPECT_THAT(r.view.enabled, IsEmpty()) << c.name;
            EXPECT_EQ(r.browser.catalogue().position(), 8) << c.name;
        }
    }
}

TEST(Acquire, AnUnreachableDataSourceIsReportedAndTheControlsComeBack) {
    BrowserRig r;
    AddCameraEntries(r.browser.catalogue(), 3);
    SelectIndexes(r.browser.catalogue(), {1});
    r.view.dataSourceReachable = false;
    r.browser.Acquire();
    EXPECT_THAT(r.view.messages, ElementsAre(kTextNoDataSource));
    EXPECT_TRUE(r.browser.gridInput());
    for (int id : kQuellamBrowser.commandControls)
        EXPECT_EQ(r.view.IsEnabled(id), true) << id;
}

// The failed notification leaves the grid on the page the user saw (it is drawn and
// clicked from the cursor, which ACQUIRE moved to the first selected picture), with
// the paging buttons as that page wants them; rows beyond 255 included.
TEST(Acquire, AnUnreachableDataSourceLeavesThePageAsItWas) {
    const struct {
        const char* name;
        int entries;
        unsigned pageStart;
        unsigned selected;
        bool prevEnabled;
        bool nextEnabled;
    } cases[] = {
        {"first page", 30, 0, 4, false, true},
        {"row 282", 300, 282, 290, true, true},
    };
    for (const auto& c : cases) {
        BrowserRig r;
        AddCameraEntries(r.browser.catalogue(), c.entries);
        PictureCatalogue& catalogue = r.browser.catalogue();
        catalogue.ToFirst();
        for (unsigned left = c.pageStart; left > 0; left -= std::min(left, 200u))
            catalogue.Forward(std::min(left, 200u));
        ASSERT_EQ(catalogue.position(), static_cast<std::int32_t>(c.pageStart + 1)) << c.name;
        catalogue.ToggleSelectedAt(c.selected - c.pageStart);
        r.view.dataSourceReachable = false;
        r.browser.Acquire();
        EXPECT_EQ(catalogue.position(), static_cast<std::int32_t>(c.pageStart + 1)) << c.name;
        EXPECT_EQ(r.view.IsEnabled(kIds.prev), c.prevEnabled) << c.name;
        EXPECT_EQ(r.view.IsEnabled(kIds.next), c.nextEnabled) << c.name;
        EXPECT_TRUE(r.browser.gridInput()) << c.name;
    }
}

// The data source's side of a transfer: the four calls per picture, as it makes them.
struct Transfer {
    std::vector<Decoded> images;
    std::vector<int> headerWidths;
    bool closeDuringGetImage = false;
    int closesSeen = 0;
};

void PullAll(BrowserRig& r, int n, Transfer& t) {
    bool inGetImage = false;
    r.view.onNotify = [&](std::uint16_t message, std::uint32_t) {
        if (message == MSG_PICKER_CLOSE) {
            ++t.closesSeen;
            t.closeDuringGetImage = inGetImage && static_cast<int>(t.images.size()) == n - 1;
        }
    };
    for (int k = 0; k < n; ++k) {
        const BitmapInfoHeader* info = r.browser.GetImageInfo();
        t.headerWidths.push_back(info != nullptr ? info->biWidth : -1);
        inGetImage = true;
        std::optional<BitmapBlock> image = r.browser.GetImage();
        inGetImage = false;
        t.images.push_back(image ? Contents(*image) : Decoded{});
        if (k + 1 < n) {
            EXPECT_TRUE(r.browser.ToNextSelectedImage()) << k;
        }
    }
    r.view.onNotify = nullptr;
}

TEST(HandOff, CameraPicturesOverUsbAreFetchedOnceDecodedAndTheLastClosesThePicker) {
    BrowserRig r;
    r.Download(6);
    SelectIndexes(r.browser.catalogue(), {1, 2, 4});
    r.browser.Acquire();
    Transfer t;
    PullAll(r, 3, t);

    const int pictures[] = {2, 3, 5};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(t.images[static_cast<std::size_t>(k)],
                  DecodeWithDecoder(PictureJpeg(pictures[k])))
            << k;
        EXPECT_EQ(t.headerWidths[static_cast<std::size_t>(k)], 16) << k;
        EXPECT_EQ(r.BlockRequests(PictureName(pictures[k])), 1) << k;
    }
    EXPECT_TRUE(t.closeDuringGetImage);
    EXPECT_EQ(t.closesSeen, 1);
    EXPECT_THAT(r.view.notifications,
                ElementsAre(Notification{MSG_PICKER_READY, 3}, Notification{MSG_PICKER_CLOSE, 0}));
    EXPECT_EQ(r.browser.handOutCount(), 0);
    EXPECT_EQ(r.browser.handedOver(), 3);
    EXPECT_FALSE(r.browser.ToNextSelectedImage());
    EXPECT_THAT(r.view.messages, IsEmpty());
}

TEST(HandOff, ADataSourcePullingFromInsideTheReadyCallGetsEveryPicture) {
    BrowserRig r;
    r.Download(4);
    SelectIndexes(r.browser.catalogue(), {0, 3});
    std::vector<Decoded> images;
    r.view.onNotify = [&](std::uint16_t message, std::uint32_t) {
        if (message == MSG_PICKER_READY)
            images = r.TakePictures(2);
    };
    r.browser.Acquire();
    EXPECT_THAT(images,
                ElementsAre(DecodeWithDecoder(PictureJpeg(1)), DecodeWithDecoder(PictureJpeg(4))));
    EXPECT_THAT(r.view.notifications,
                ElementsAre(Notification{MSG_PICKER_READY, 2}, Notification{MSG_PICKER_CLOSE, 0}));
}

TEST(HandOff, GetImageTwiceWithoutAStepDecodesAgainIntoANewBlockAndCountsBoth) {
    BrowserRig r;
    r.Download(5);
    SelectIndexes(r.browser.catalogue(), {0, 1, 2});
    r.browser.Acquire();
    r.browser.GetImageInfo();
    std::optional<BitmapBlock> first = r.browser.GetImage();
    std::optional<BitmapBlock> second = r.browser.GetImage();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(Contents(*first), DecodeWithDecoder(PictureJpeg(1)));
    EXPECT_EQ(Contents(*second), DecodeWithDecoder(PictureJpeg(1)));
    EXPECT_NE(first->handle(), second->handle());
    EXPECT_EQ(r.browser.handOutCount(), 2);
    EXPECT_EQ(r.browser.handedOver(), 2);
    EXPECT_EQ(r.BlockRequests(PictureName(1)), 1);
    EXPECT_THAT(r.view.notifications, ElementsAre(Notification{MSG_PICKER_READY, 3}));
}

// The information call decodes into the block the image call hands out: one block per
// picture, nothing copied, unlocked when it goes, equal to the decoder's own output.
TEST(HandOff, TheBlockHandedOutIsTheOneDecodedIntoByTheInformationCall) {
    BrowserRig r;
    r.Download(3);
    SelectIndexes(r.browser.catalogue(), {0, 2});
    r.browser.Acquire();
    ASSERT_NE(r.browser.GetImageInfo(), nullptr);
    EXPECT_EQ(r.blocks.allocated(), 1);
    EXPECT_EQ(r.blocks.live(), 1);  // kept by the fetched picture
    std::optional<BitmapBlock> image = r.browser.GetImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(r.blocks.allocated(), 1);
    EXPECT_EQ(TestBlockMemory::LockCount(image->handle()), 0);
    EXPECT_EQ(Contents(*image), DecodeWithDecoder(PictureJpeg(1)));
    EXPECT_EQ(BitmapInfoHeader::ReadFrom(TestBlockMemory::Read(image->handle()).data()),
              *r.browser.catalogue().GetPictureInfo());
    // The receiver owns it now: handing it out freed nothing.
    BlockMemory::Handle taken = image->Release();
    EXPECT_EQ(r.blocks.live(), 1);
    r.blocks.Free(taken);
    EXPECT_EQ(r.blocks.live(), 0);
    EXPECT_EQ(r.blocks.misuse(), 0);
}

// A bitmap decoded but never taken goes with its picture: when the data source steps
// on, starts again, or the window goes in the middle of a hand-off.
TEST(HandOff, ABitmapNeverTakenIsFreedWhenItsPictureIsAbandoned) {
    const struct {
        const char* name;
        std::function<void(BrowserRig&)> abandon;
        int live;  // blocks left: the new fetch keeps its own
    } cases[] = {
        {"step to the next", [](BrowserRig& r) { r.browser.ToNextSelectedImage(); }, 0},
        {"window destroyed", [](BrowserRig& r) { r.browser.WindowDestroyed(); }, 0},
        {"a new ACQUIRE and fetch",
         [](BrowserRig& r) {
             r.browser.Acquire();
             r.browser.GetImageInfo();
         },
         1},
    };
    for (const auto& c : cases) {
        BrowserRig r;
        r.Download(3);
        SelectIndexes(r.browser.catalogue(), {0, 1});
        r.browser.Acquire();
        ASSERT_NE(r.browser.GetImageInfo(), nullptr) << c.name;
        c.abandon(r);
        EXPECT_EQ(r.blocks.live(), c.live) << c.name;
        EXPECT_EQ(r.blocks.allocated(), 1 + c.live) << c.name;
        EXPECT_EQ(r.blocks.misuse(), 0) << c.name;
    }
}

// No block to be had: the user hears of it, and a data source that closes the picker
// from inside that message leaves nothing behind, in either call.
TEST(HandOff, NoMemoryForTheBlockIsToldAndAWindowClosedMeanwhileLeavesNothing) {
    for (const bool inImageCall : {false, true}) {
        BrowserRig r;
        r.Download(3);
        SelectIndexes(r.browser.catalogue(), {0, 1});
        r.browser.Acquire();
        std::optional<BitmapBlock> taken;
        if (inImageCall) {
            ASSERT_NE(r.browser.GetImageInfo(), nullptr);
            taken = r.browser.GetImage();  // the kept block; the next call decodes anew
        }
        r.blocks.refuse = true;
        r.view.onMessage = [&](const std::string& text) {
            if (text == kTextNoMemory)
                r.browser.WindowDestroyed();
        };
        if (inImageCall)
            EXPECT_FALSE(r.browser.GetImage());
        else
            EXPECT_EQ(r.browser.GetImageInfo(), nullptr);
        EXPECT_THAT(r.view.messages, ElementsAre(kTextNoMemory)) << inImageCall;
        taken.reset();
        EXPECT_EQ(r.blocks.live(), 0) << inImageCall;
        EXPECT_EQ(r.blocks.misuse(), 0) << inImageCall;
    }
}

TEST(HandOff, NeverHandsOutTheBytesOfAnotherPicture) {
    BrowserRig r;
    r.Download(5);
    SelectIndexes(r.browser.catalogue(), {0, 3});
    r.browser.Acquire();
    r.browser.GetImageInfo();  // picture 1 fetched
    ASSERT_TRUE(r.browser.ToNextSelectedImage());
    // The data source asks for the image without asking for its information first.
    std::optional<BitmapBlock> image = r.browser.GetImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(Contents(*image), DecodeWithDecoder(PictureJpeg(4)));
    EXPECT_EQ(r.BlockRequests(PictureName(4)), 1);

    // The very first GetImage of a window, without GetImageInfo, fetches too.
    BrowserRig s;
    s.Download(3);
    SelectIndexes(s.browser.catalogue(), {2});
    s.browser.Acquire();
    std::optional<BitmapBlock> first = s.browser.GetImage();
    ASSERT_TRUE(first);
    EXPECT_EQ(Contents(*first), DecodeWithDecoder(PictureJpeg(3)));
}

// The data source may close the picker from inside any modal loop, a message box shown
// in the middle of a serial download included: the download must finish on the link
// it started with, and the next window finds the camera afresh on a link of its own.
TEST(HandOff, WindowClosedDuringAMessageOfASerialDownload) {
    BrowserRig r;
    r.camera.card = CameraCard(3);
    r.OpenSerial();
    r.browser.DownloadFromCamera();
    SelectIndexes(r.browser.catalogue(), {1});
    r.browser.Acquire();
    r.camera.serialFaults.badStatus = vc::Fault::Once().OnCommand(0xC4);
    int closed = 0;
    r.view.onMessage = [&](const std::string&) {
        if (closed++ == 0)
            r.browser.WindowDestroyed();
    };
    EXPECT_EQ(r.browser.GetImageInfo(), nullptr) << "its window is gone";
    EXPECT_EQ(closed, 1) << "the download showed a status message";
    EXPECT_EQ(r.browser.linkMode(), LinkMode::None) << "the next window's link is a fresh one";
    r.view.onMessage = nullptr;
    r.browser.StartUp();
    EXPECT_EQ(r.browser.linkMode(), LinkMode::Serial);
}

TEST(HandOff, OverSerialGetImageInfoFetchesOverTheSerialLink) {
    BrowserRig r;
    r.camera.card = CameraCard(3);
    r.OpenSerial();
    r.browser.DownloadFromCamera();
    SelectIndexes(r.browser.catalogue(), {1});
    r.browser.Acquire();
    Transfer t;
    PullAll(r, 1, t);
    EXPECT_EQ(t.images[0], DecodeWithDecoder(PictureJpeg(2)));
    EXPECT_EQ(t.headerWidths[0], 16);
    EXPECT_EQ(t.closesSeen, 1);
}

// A picture that does not decode: its header call says so (null, also when asked again),
// its image call shows the message and hands nothing over.
TEST(HandOff, ACorruptedPictureIsReportedAndNotCountedAsHandedOver) {
    BrowserRig r;
    r.camera.card.AddPicture(Key(1), BrokenJpeg(), vc::Card::MakeThumbnailFile(PictureJpeg(1)));
    r.OpenUsb();
    r.browser.DownloadFromCamera();
    ASSERT_EQ(r.browser.catalogue().count(), 1);
    SelectIndexes(r.browser.catalogue(), {0});
    r.browser.Acquire();
    EXPECT_EQ(r.browser.GetImageInfo(), nullptr) << "the failed decode is reported";
    EXPECT_EQ(r.browser.GetImageInfo(), nullptr) << "and stays reported";
    EXPECT_FALSE(r.browser.GetImage());
    EXPECT_THAT(r.view.messages, ElementsAre(kTextCorruptedPicture));
    EXPECT_EQ(r.browser.handOutCount(), 1);
    EXPECT_EQ(r.browser.handedOver(), 0);
}

// A picture that cannot arrive whole (a size no picture of the camera has, blocks that
// keep arriving short) is reported as corrupted; the picker stays open.
TEST(HandOff, APictureThatCannotArriveWholeIsReportedAsCorrupted) {
    const struct {
        const char* name;
        void (*arm)(BrowserRig&);
    } cases[] = {
        {"size beyond any picture",
         [](BrowserRig& r) {
             std::vector<vc::CardRecord> records = r.camera.card.Directory();
             records[0].size = 300u << 20;
             r.camera.card.SetDirectory(records);
         }},
        {"blocks always short",
         [](BrowserRig& r) {
             // After the two thumbnails, 7 requests each.
             r.camera.usbFaults.blockShort = vc::Fault::Always().After(14);
             r.camera.usbFaults.shortBytes = 10;
         }},
    };
    for (const auto& c : cases) {
        BrowserRig r;
        r.camera.card = CameraCard(2);
        c.arm(r);
        r.OpenUsb();
        r.browser.DownloadFromCamera();
        ASSERT_EQ(r.browser.catalogue().count(), 2) << c.name;
        SelectIndexes(r.browser.catalogue(), {0});
        r.ClearLogs();
        r.browser.Acquire();
        r.browser.GetImageInfo();
        EXPECT_FALSE(r.browser.GetImage()) << c.name;
        EXPECT_THAT(r.view.messages, ElementsAre(kTextCorruptedPicture)) << c.name;
        EXPECT_THAT(r.view.notifications, ElementsAre(Notification{MSG_PICKER_READY, 1})) << c.name;
        EXPECT_EQ(r.browser.handedOver(), 0) << c.name;
    }
}

// A picture declaring a frame far beyond the camera's 1792 x 1200 is not decoded.
TEST(HandOff, APictureFrameBeyondTheLimitIsReportedAsCorrupted) {
    const struct {
        int width;
        bool handedOver;
    } cases[] = {{4096, true}, {4112, false}};
    for (const auto& c : cases) {
        BrowserRig r;
        const auto blocks = static_cast<std::size_t>(c.width / 16 * 4);
        r.camera.card.AddPicture(Key(1), BuildPicture(c.width, 8, std::vector<Block>(blocks)),
                                 vc::Card::MakeThumbnailFile(PictureJpeg(1)));
        r.OpenUsb();
        r.browser.DownloadFromCamera();
        SelectIndexes(r.browser.catalogue(), {0});
        r.browser.Acquire();
        r.browser.GetImageInfo();
        const std::optional<BitmapBlock> image = r.browser.GetImage();
        EXPECT_EQ(image.has_value(), c.handedOver) << c.width;
        if (c.handedOver) {
            EXPECT_EQ(Contents(*image).width, c.width);
            EXPECT_THAT(r.view.messages, IsEmpty());
        } else {
            EXPECT_THAT(r.view.messages, ElementsAre(kTextCorruptedPicture));
        }
    }
}

TEST(HandOff, ToNextSelectedImageAtTheLastSelectedStaysButSetsTheFetchPending) {
    BrowserRig r;
    AddCameraEntries(r.browser.catalogue(), 6);
    SelectIndexes(r.browser.catalogue(), {1, 4});
    r.browser.Acquire();
    r.browser.GetImageInfo();  // no link: nothing fetched, the pending flag is spent
    EXPECT_FALSE(r.browser.infoPending());
    ASSERT_TRUE(r.browser.ToNextSelectedImage());
    r.browser.GetImageInfo();
    EXPECT_FALSE(r.browser.ToNextSelectedImage());
    EXPECT_EQ(r.browser.catalogue().position(), 5);
    EXPECT_TRUE(r.browser.infoPending());
}

TEST(HandOff, ToFirstImageReturnsToTheSavedRowModulo256) {
    const struct {
        int count;
        int position;
        int back;  // where the cursor ends
        bool moved;
    } cases[] = {
        {20, 8, 7, true},       // row of position 8 starts at index 6
        {300, 262, 6, true},    // index 261 wraps to 5
        {300, 257, 256, true},  // row 255 still fits in 8 bits
        {300, 259, 3, true},    // row 258 wraps to 2
        {5, 1, 1, true},        // row 0
    };
    for (const auto& c : cases) {
        BrowserRig r;
        AddCameraEntries(r.browser.catalogue(), c.count);
        r.browser.catalogue().ToFirst();
        while (r.browser.catalogue().position() < c.position)
            r.browser.catalogue().Forward(1);
        r.browser.catalogue().SelectRange(0, 0);
        r.browser.Acquire();
        EXPECT_EQ(r.browser.ToFirstImage(), c.moved) << c.position;
        EXPECT_EQ(r.browser.catalogue().position(), c.back) << c.position;
    }
}

TEST(HandOff, FolderPicturesAreDecodedFromTheirFilesWithoutAnAutomaticClose) {
    TempDir dir;
    dir.Write("A.jpg", PictureJpeg(7));
    dir.Write("B.jpg", PictureJpeg(8));
    dir.Write("C.jpg", PictureJpeg(9));
    DiskFiles files;
    BrowserRig r(kQuellamBrowser, &files);
    r.camera.card = CameraCard(3);
    r.OpenUsb();  // a camera link is open, yet the folder pictures never use it
    r.browser.SetFolder(dir.folder());
    r.browser.LoadFolder();
    ASSERT_EQ(r.browser.catalogue().count(), 3);
    SelectIndexes(r.browser.catalogue(), {0, 2});
    r.browser.Acquire();
    Transfer t;
    PullAll(r, 2, t);
    EXPECT_THAT(t.images,
                ElementsAre(DecodeWithDecoder(PictureJpeg(7)), DecodeWithDecoder(PictureJpeg(9))));
    EXPECT_THAT(t.headerWidths, ElementsAre(16, 16));
    EXPECT_EQ(t.closesSeen, 0);
    EXPECT_EQ(r.browser.handOutCount(), 0);
    EXPECT_EQ(r.browser.handedOver(), 0);
    EXPECT_THAT(r.view.notifications, ElementsAre(Notification{MSG_PICKER_READY, 2}));
    EXPECT_TRUE(r.camera.usb.calls().empty());
}

TEST(HandOff, AnAbandonedTransferDoesNotShortenTheNextOne) {
    BrowserRig r;
    r.Download(4);
    SelectIndexes(r.browser.catalogue(), {0, 1, 2});
    r.browser.Acquire();
    r.browser.GetImageInfo();
    ASSERT_TRUE(r.browser.GetImage());
    EXPECT_EQ(r.browser.handOutCount(), 1);
    // The data source goes away; a new window opens on the same browser.
    r.browser.WindowDestroyed();
    r.OpenUsb();
    r.ClearLogs();
    r.browser.Acquire();
    EXPECT_EQ(r.browser.handOutCount(), 0);
    Transfer t;
    PullAll(r, 3, t);
    EXPECT_THAT(t.images,
                ElementsAre(DecodeWithDecoder(PictureJpeg(1)), DecodeWithDecoder(PictureJpeg(2)),
                            DecodeWithDecoder(PictureJpeg(3))));
    EXPECT_EQ(t.closesSeen, 1);
    EXPECT_EQ(r.browser.handOutCount(), 0);
}

TEST(HandOff, NothingToHandOutBeforeAnAcquireOrAfterTheLast) {
    BrowserRig r;
    r.Download(3);
    SelectIndexes(r.browser.catalogue(), {0});
    EXPECT_FALSE(r.browser.GetImage());  // no ACQUIRE yet
    EXPECT_EQ(r.browser.handOutCount(), 0);

    BrowserRig e;
    EXPECT_EQ(e.browser.GetImageInfo(), nullptr);  // empty catalogue
    EXPECT_FALSE(e.browser.GetImage());
}

}  // namespace
}  // namespace vx::test
