// Memory for downloads, and what the user hears when there is none.

#include <new>
#include <utility>

#include "camera/camera_link.h"
#include "camera/messages.h"

namespace vx {

bool CameraLink::AllocateDownload(std::vector<std::uint8_t>& block, std::uint64_t size) const {
    if (size == 0 || size > env_.maxDownloadBytes)
        return false;
    try {
        block.assign(static_cast<std::size_t>(size), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CameraLink::ShowNoMemory() {
    env_.user.ShowMessage(kTextNoMemory);
    // The window closes on this, but only once the core has returned to it.
    exitRequested_ = true;
}

bool CameraLink::TakeExitRequest() {
    return std::exchange(exitRequested_, false);
}

}  // namespace vx
