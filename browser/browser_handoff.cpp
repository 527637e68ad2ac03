// Handing pictures to the data source: ACQUIRE and EXIT tell it, the four picture
// calls deliver the selected pictures one by one as decoded bitmaps.
//
// Each camera picture is fetched once and decoded once: the image-information call
// fetches it and decodes it straight into the block that the image call then hands
// out, untouched. A second image call for the same picture decodes the kept bytes
// again, into a new block.

#include <algorithm>
#include <utility>

#include "browser/browser.h"
#include "browser/messages.h"

namespace vx {
namespace {

constexpr std::int32_t kMaxCursorMove = 255;

}  // namespace

void Browser::Acquire() {
    const std::optional<RunningCommand> command = Begin(Caller::Window);
    if (!command)
        return;
    ClearClickList();
    infoPending_ = true;
    handedOver_ = 0;
    returnRow_ = (catalogue_.position() - 1) / 3 * 3;
    const std::int32_t count = catalogue_.CountSelected();
    if (count == 0) {
        view_.ShowMessage(kTextSelectFirst);
        return;
    }
    if (count > kMostPicturesWithoutWarning) {
        const bool goOn = view_.AskYesNo(kTextTooManyForDataSource, BrowserView::Icon::Exclamation);
        if (!goOn || !command->windowStands())
            return;
    }
    catalogue_.ToFirstSelected();
    acquireCount_ = static_cast<std::uint16_t>(count);
    // A transfer abandoned half-way must not make this one stop early.
    handOutCount_ = 0;
    EnableCommandControls(false);
    // The data source may call back into the picture calls, and even close the window,
    // before this returns: everything is set already.
    const bool reached = Notify(MSG_PICKER_READY, static_cast<std::uint32_t>(count));
    if (reached || !command->windowStands())
        return;
    view_.ShowMessage(kTextNoDataSource);
    if (!command->windowStands())
        return;
    // Nobody else could ever close the picker: give the user the buttons back, on the
    // page that was shown. The grid is drawn and clicked from the cursor, which went to
    // the first selected picture above. Moves take 8 bits: a far row is reached in steps.
    catalogue_.ToFirst();
    for (std::int32_t left = returnRow_; left > 0; left -= kMaxCursorMove)
        catalogue_.Forward(static_cast<unsigned>(std::min(left, kMaxCursorMove)));
    EnableCommandControls(true);
    UpdatePageButtons();
}

void Browser::Exit() {
    if (idle())
        RequestClose();
}

void Browser::RequestClose() {
    ClearClickList();
    if (!config_.handsPicturesOn()) {
        view_.CloseProgram();
        return;
    }
    if (!Notify(MSG_PICKER_CLOSE, 0))
        view_.ShowMessage(kTextNoDataSource);
}

bool Browser::FetchCursorPicture(const RunningCommand& command) {
    fetched_.reset();  // one picture's bytes in memory at a time
    if (catalogue_.GetName() == nullptr)
        return false;
    // A copy: the download's messages may let the entry go.
    const std::string name = catalogue_.GetName();
    std::unique_ptr<Progress> progress = view_.CreateProgress();
    Download bytes = command.link().ReadPicture(name, catalogue_.GetPictureSize(), progress.get());
    progress.reset();
    if (!command.windowStands())
        return false;
    // Kept also when it brought nothing: the image call then does not ask again.
    fetched_.emplace(catalogue_, std::move(bytes));
    if (command.link().TakeExitRequest()) {
        RequestClose();
        return false;
    }
    if (fetched_->bytes().empty())
        return false;
    std::optional<BitmapBlock> decoded = command.link().DecodePicture(
        fetched_->bytes(), catalogue_.GetPictureSize(), platform_.handOutMemory);
    // The no-memory message may have let the window go, and the fetched picture with it.
    if (!command.windowStands() || !fetched_)
        return false;
    fetched_->KeepDecoded(std::move(decoded));
    return true;
}

const BitmapInfoHeader* Browser::GetImageInfo() {
    const std::optional<RunningCommand> command = Begin(Caller::DataSource);
    if (!command || catalogue_.cursor() == nullptr)
        return nullptr;
    if (infoPending_) {
        infoPending_ = false;
        // A folder picture's header is known from its load; a camera picture is
        // fetched over whichever link is open.
        if (IsCameraPicture(catalogue_.GetThumbnailSize())) {
            FetchCursorPicture(*command);
            if (!command->windowStands())
                return nullptr;
        }
    }
    // A camera picture that could not be fetched or decoded has no header to tell: the
    // data source sees the failure here rather than a header of a picture the image
    // call will refuse.
    if (fetched_ && fetched_->IsOfCursor(catalogue_) && !fetched_->decodes())
        return nullptr;
    return catalogue_.GetPictureInfo();
}

bool Browser::ToNextSelectedImage() {
    if (!Begin(Caller::DataSource))
        return false;
    infoPending_ = true;
    if (!catalogue_.ToNextSelected())
        return false;
    fetched_.reset();  // handed over: its memory goes before the next fetch
    return true;
}

bool Browser::ToFirstImage() {
    if (!Begin(Caller::DataSource))
        return false;
    catalogue_.ToFirst();
    // Cursor moves take 8 bits: a row beyond 255 wraps.
    return catalogue_.Forward(static_cast<unsigned>(returnRow_));
}

std::optional<BitmapBlock> Browser::GetImage() {
    const std::optional<RunningCommand> command = Begin(Caller::DataSource);
    if (!command)
        return std::nullopt;
    const std::int32_t count = acquireCount_;
    if (count == 0 || handOutCount_ == count || catalogue_.cursor() == nullptr)
        return std::nullopt;
    ++handOutCount_;
    if (IsCameraPicture(catalogue_.GetThumbnailSize()))
        return HandOverCameraPicture(*command);
    return HandOverFolderPicture(*command);
}

std::optional<BitmapBlock> Browser::HandOverFolderPicture(const RunningCommand& command) {
    std::optional<BitmapBlock> image =
        command.link().DecodeFolderPicture(catalogue_.GetName(), platform_.handOutMemory);
    if (!command.windowStands())
        return image;  // the caller's, whatever became of the window
    if (acquireCount_ == handOutCount_)
        handOutCount_ = 0;
    return image;
}

std::optional<BitmapBlock> Browser::HandOverCameraPicture(const RunningCommand& command) {
    // Only bytes fetched for this very picture are handed over; anything else is
    // fetched now (or the hand-off fails cleanly).
    if (!fetched_ || !fetched_->IsOfCursor(catalogue_))
        FetchCursorPicture(command);
    if (!command.windowStands())
        return std::nullopt;
    if (!fetched_ || fetched_->bytes().empty()) {
        // The camera could not bring the file whole: it is damaged on the card.
        if (command.link().lastDownloadBroken())
            view_.ShowMessage(kTextCorruptedPicture);
        return std::nullopt;
    }
    std::optional<BitmapBlock> image = fetched_->TakeDecoded();
    if (!image) {  // taken by an earlier image call, or it did not decode
        image = command.link().DecodePicture(fetched_->bytes(), catalogue_.GetPictureSize(),
                                             platform_.handOutMemory);
        if (!command.windowStands())
            return image;  // the caller's, whatever became of the window
    }
    if (!image) {
        view_.ShowMessage(kTextCorruptedPicture);
        return std::nullopt;
    }
    if (acquireCount_ == handOutCount_)
        handOutCount_ = 0;
    ++handedOver_;
    if (handedOver_ == catalogue_.CountSelected()) {
        view_.InvalidateAll(true);
        RequestClose();
    }
    return image;
}

}  // namespace vx
