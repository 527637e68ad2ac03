// Downloading one file over USB, in 4096-byte escapes straight into the block handed out.
// Every request carries its offset, so a block that arrives short is completed by
// asking for its rest; a file that still does not arrive whole is no download.

#include <algorithm>

#include "camera/camera_link.h"
#include "camera/constants.h"
#include "camera/limits.h"
#include "camera/picture_names.h"
#include "camera/progress_shown.h"
#include "camera/usb_transaction.h"

namespace vx {
namespace {

// The camera wants to hear about a wrong count before it sends anything else.
void TellWrongCount(StillImageDevice& device) {
    const std::uint8_t one[4] = {1, 0, 0, 0};
    std::uint32_t none = 0;
    device.Escape(ESC_BLOCK_RECOVER, one, {}, none);
}

}  // namespace

bool CameraLink::FetchUsbBlock(StillImageDevice& device, const FileName8& file,
                               std::span<std::uint8_t> block, std::uint32_t offset,
                               std::uint32_t length) {
    const std::uint32_t size = static_cast<std::uint32_t>(block.size());
    int failures = 0;
    int refetches = 0;
    while (length > 0) {
        const auto request = CameraFileRequest::ForFile(offset, length, file);
        const std::span<std::uint8_t> room(block.data() + offset, size - offset);
        std::uint32_t actual = 0;
        const bool succeeded = device.Escape(ESC_FILE_BLOCK, request.Encode(), room, actual);
        if (succeeded && actual == length)
            return true;
        TellWrongCount(device);
        if (!succeeded || actual > length) {
            // Nothing delivered can be trusted: the same request again, three at most.
            if (++failures == USB_BLOCK_ATTEMPTS)
                return false;
            continue;
        }
        // Short: what came is in place; ask for the rest, a bounded number of times.
        if (refetches++ == USB_SHORT_BLOCK_REFETCHES)
            return false;
        offset += actual;
        length -= actual;
    }
    return true;
}

Download CameraLink::ReadPictureUsb(std::string_view name, std::uint32_t size, Progress* progress) {
    lastDownloadBroken_ = false;
    if (!stillImage_ || !device_)
        return {};
    if (size == 0)
        return {};  // nothing to download is no download
    if (size > PICTURE_SIZE_MAX) {
        lastDownloadBroken_ = true;
        return {};
    }
    auto bracket = UsbTransaction::Open(device_, UsbTransaction::Form::Full);
    if (!bracket)
        return {};

    std::vector<std::uint8_t> block;
    if (!AllocateDownload(block, size)) {
        ShowNoMemory();
        return {};
    }

    const FileName8 file = MakeFileName8(name);
    const std::uint32_t blocks = size / USB_BLOCK_SIZE + (size % USB_BLOCK_SIZE != 0);
    if (progress) {
        progress->SetRange(1, static_cast<std::int32_t>(blocks));
        progress->SetStep(1);
    }
    ProgressShown shown(progress);
    if (progress)
        progress->SetText(CatalogueName(file));

    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint32_t offset = i * USB_BLOCK_SIZE;
        const std::uint32_t length = std::min(size - offset, USB_BLOCK_SIZE);
        if (!FetchUsbBlock(bracket->device(), file, block, offset, length)) {
            lastDownloadBroken_ = true;
            return {};
        }
        if (progress)
            progress->StepIt();
    }
    bracket.reset();
    shown.Hide();
    return Download(std::move(block), size);
}

}  // namespace vx
