// A download over whichever transport is open.

#include "camera/camera_link.h"
#include "camera/picture_names.h"

namespace vx {

Download CameraLink::ReadPicture(std::string_view name, std::uint32_t size, Progress* progress) {
    // Turns a safe catalogue name back into the camera's eight bytes, so "S%5C..%5C..%5C" is
    // requested as the bytes "S\..\..\".
    return ReadCameraFile(CameraFileName(name), size, progress);
}

Download CameraLink::ReadCameraFile(const FileName8& file, std::uint32_t size, Progress* progress) {
    // Cleared so that a broken flag left by an earlier download does not carry over to this one.
    lastDownloadBroken_ = false;
    const std::string_view wire = WireName(file);
    switch (mode_) {
        case LinkMode::Usb:
            return ReadPictureUsb(wire, size, progress);
        case LinkMode::Serial:
            // Over serial the file must first be selected. A failed select gives an empty
            // download.
            if (SelectPictureSerial(wire))
                return ReadPictureSerial(wire, size, progress);
            return {};
        case LinkMode::None:
            break;
    }
    // With no link open, the result is an empty download.
    return {};
}

}  // namespace vx
