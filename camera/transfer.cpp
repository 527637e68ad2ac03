// A download over whichever transport is open.

#include "camera/camera_link.h"

namespace vx {

Download CameraLink::ReadPicture(std::string_view name, std::uint32_t size, Progress* progress) {
    switch (mode_) {
        case LinkMode::Usb:
            return ReadPictureUsb(name, size, progress);
        case LinkMode::Serial:
            if (SelectPictureSerial(name))
                return ReadPictureSerial(name, size, progress);
            return {};
        case LinkMode::None:
            break;
    }
    return {};
}

}  // namespace vx
