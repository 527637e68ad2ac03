// Handing pictures to the data source: ACQUIRE and EXIT tell it, the four picture
// calls deliver the selected pictures one by one as decoded bitmaps.
//
// Each camera picture is fetched once and decoded once: the image-information call
// fetches and decodes it and keeps the bitmap, the image call hands that bitmap out.
// A second image call for the same picture decodes the kept bytes again.

#include <algorithm>

#include "browser/browser.h"
#include "browser/messages.h"

namespace vx {
namespace {

constexpr std::int32_t kMaxCursorMove = 255;

}  // namespace

void Browser::ForgetFetchedPicture() {
    fetchedEntry_ = nullptr;
    fetchedBytes_ = false;
    decoded_.reset();
}

void Browser::Acquire() {
    const Busy busy(*this);
    ClearClickList();
    infoPending_ = true;
    handedOver_ = 0;
    returnRow_ = (catalogue_.position() - 1) / 3 * 3;
    const std::int32_t count = catalogue_.CountSelected();
    if (count == 0) {
        view_.ShowMessage(kTextSelectFirst);
        return;
    }
    if (count > kMaxQuietAcquire &&
        !view_.AskYesNo(kTextTooManyForDataSource, BrowserView::Icon::Exclamation))
        return;
    catalogue_.ToFirstSelected();
    acquireCount_ = static_cast<std::uint16_t>(count);
    // A transfer abandoned half-way must not make this one stop early.
    handOutCount_ = 0;
    EnableCommandControls(false);
    // The data source may call back into the exports, and even close the window,
    // before this returns: everything is set already.
    if (!view_.NotifyDataSource(MSG_PICKER_READY, static_cast<std::uint32_t>(count))) {
        view_.ShowMessage(kTextNoDataSource);
        // Nobody else could ever close the picker: give the user the buttons back, on
        // the page that was shown. The grid is drawn and clicked from the cursor, which
        // went to the first selected picture above. Moves take 8 bits: a far row is
        // reached in steps.
        catalogue_.ToFirst();
        for (std::int32_t left = returnRow_; left > 0; left -= kMaxCursorMove)
            catalogue_.Forward(static_cast<unsigned>(std::min(left, kMaxCursorMove)));
        EnableCommandControls(true);
        UpdatePageButtons();
    }
}

void Browser::Exit() {
    const Busy busy(*this);
    ClearClickList();
    if (!config_.handsOff) {
        view_.CloseProgram();
        return;
    }
    if (!view_.NotifyDataSource(MSG_PICKER_CLOSE, 0))
        view_.ShowMessage(kTextNoDataSource);
}

bool Browser::FetchCursorPicture() {
    ForgetFetchedPicture();
    const char* name = catalogue_.GetName();
    if (name == nullptr)
        return false;
    std::unique_ptr<Progress> progress = view_.CreateProgress();
    const PictureBytes bytes =
        link_->ReadPicture(name, catalogue_.GetPictureSize(), progress.get());
    progress.reset();
    fetchedEntry_ = catalogue_.cursor();
    if (link_->TakeExitRequest()) {
        Exit();
        return false;
    }
    if (bytes.empty())
        return false;
    fetchedBytes_ = true;
    decoded_ = link_->DecodePicture(bytes, catalogue_.GetPictureSize());
    return true;
}

const BitmapInfoHeader* Browser::GetImageInfo() {
    const Busy busy(*this);
    if (catalogue_.cursor() == nullptr)
        return nullptr;
    if (infoPending_) {
        infoPending_ = false;
        // A folder picture's header is known from its load; a camera picture is
        // fetched over whichever link is open.
        if (catalogue_.GetThumbnailSize() != 0)
            FetchCursorPicture();
    }
    return catalogue_.GetPictureInfo();
}

bool Browser::ToNextSelectedImage() {
    infoPending_ = true;
    decoded_.reset();
    return catalogue_.ToNextSelected();
}

bool Browser::ToFirstImage() {
    catalogue_.ToFirst();
    // Cursor moves take 8 bits: a row beyond 255 wraps.
    return catalogue_.Forward(static_cast<unsigned>(returnRow_));
}

std::optional<DibImage> Browser::GetImage() {
    const Busy busy(*this);
    const std::int32_t count = acquireCount_;
    if (count == 0 || handOutCount_ == count || catalogue_.cursor() == nullptr)
        return std::nullopt;
    ++handOutCount_;
    if (catalogue_.GetThumbnailSize() != 0)
        return HandOverCameraPicture();
    return HandOverFolderPicture();
}

std::optional<DibImage> Browser::HandOverFolderPicture() {
    std::optional<DibImage> image = link_->DecodeFolderPicture(catalogue_.GetName());
    if (acquireCount_ == handOutCount_)
        handOutCount_ = 0;
    return image;
}

std::optional<DibImage> Browser::HandOverCameraPicture() {
    // Only bytes fetched for this very picture are handed over; anything else is
    // fetched now (or the hand-off fails cleanly).
    if (fetchedEntry_ != catalogue_.cursor())
        FetchCursorPicture();
    if (!fetchedBytes_) {
        // The camera could not bring the file whole: it is damaged on the card.
        if (link_->lastDownloadBroken())
            view_.ShowMessage(kTextCorruptedPicture);
        return std::nullopt;
    }
    std::optional<DibImage> image;
    if (decoded_) {
        image = std::move(decoded_);
        decoded_.reset();
    } else {
        image = link_->DecodePicture(link_->pictureBuffer(), catalogue_.GetPictureSize());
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
        Exit();
    }
    return image;
}

}  // namespace vx
