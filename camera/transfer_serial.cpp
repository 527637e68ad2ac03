// Downloading one file over serial: select it by name, then 512-byte blocks, each
// asked for with CMD_NEXT_BLOCK, or with CMD_RESEND_BLOCK after a failed attempt.

#include <algorithm>
#include <cstring>

#include "camera/camera_link.h"
#include "camera/constants.h"
#include "camera/limits.h"
#include "camera/messages.h"
#include "camera/picture_names.h"
#include "camera/progress_shown.h"
#include "camera/serial_io.h"

namespace vx {

bool CameraLink::SelectPictureSerial(std::string_view name) {
    const std::shared_ptr<SerialPort> held = port_;
    if (!held)
        return false;
    SerialPort& port = *held;
    std::uint8_t ack = 0;
    if (!SerialWriteByte(port, CMD_SELECT) || !SerialReadByte(port, ack))
        return false;

    std::array<std::uint8_t, WIRE_NAME_SIZE> wireName{};
    const FileName8 file = MakeFileName8(name);
    std::memcpy(wireName.data(), file.data(), NAME_LENGTH);
    std::memcpy(wireName.data() + NAME_LENGTH, "JPG ", 4);
    std::uint32_t written = 0;
    if (!SerialWrite(port, wireName, written, SERIAL_BYTE_CONSTANT_MS))
        return false;
    return SerialReadByte(port, ack);
}

Download CameraLink::ReadPictureSerial(std::string_view name, std::uint32_t size,
                                       Progress* progress) {
    lastDownloadBroken_ = false;
    // Held for the whole download: its status messages may run anything, a command
    // that closes this link's port included.
    const std::shared_ptr<SerialPort> held = port_;
    if (!held)
        return {};
    if (size == 0)
        return {};  // nothing to download is no download
    if (size > PICTURE_SIZE_MAX) {
        lastDownloadBroken_ = true;
        return {};
    }
    SerialPort& port = *held;
    const std::string shownName = CatalogueName(MakeFileName8(name));

    // Blocks travel whole; the buffer holds them all and its first `size` bytes are the file.
    const std::uint32_t blocks = size / SERIAL_BLOCK_SIZE + (size % SERIAL_BLOCK_SIZE != 0);
    std::vector<std::uint8_t> file;
    if (!AllocateDownload(file, std::uint64_t{blocks} * SERIAL_BLOCK_SIZE)) {
        ShowNoMemory();
        return {};
    }
    if (progress) {
        progress->SetRange(1, static_cast<std::int32_t>(blocks));
        progress->SetStep(1);
    }
    ProgressShown shown(progress);

    std::array<std::uint8_t, SERIAL_BLOCK_SIZE> data{};
    std::uint8_t byte = 0;  // acknowledgement, status and trailer share it
    int failures = 0;
    bool gaveUp = false;
    for (std::uint32_t k = 0; k < blocks;) {
        if (failures == 0) {
            SerialWriteByte(port, CMD_NEXT_BLOCK);
        } else if (failures >= SERIAL_BLOCK_FAILURES) {
            gaveUp = true;
            break;
        } else {
            // Whatever is left of the failed attempt must not be read as the new answer.
            port.Purge(kPurgeAll);
            SerialWriteByte(port, CMD_RESEND_BLOCK);
        }

        bool acknowledged = false;
        for (int i = 0; i < SERIAL_WAIT_READS && !acknowledged; ++i) {
            acknowledged = SerialReadByte(port, byte);
        }
        if (!acknowledged) {
            ++failures;
            continue;
        }
        SerialReadByte(port, byte);  // no status: the acknowledgement is judged instead
        if (byte != REPLY_DATA) {
            ShowStatusMessage(byte, true);
            ++failures;
            continue;
        }
        if (SerialRead(port, data, SERIAL_BLOCK_CONSTANT_MS) < data.size()) {
            ++failures;
            continue;
        }
        SerialReadByte(port, byte);
        if (progress) {
            progress->StepIt();
            const std::uint64_t percent = std::uint64_t{100} * k / blocks;
            progress->SetText(std::to_string(percent) + "% of " + shownName);
        }
        if (byte != REPLY_BLOCK_END) {
            ++failures;
            continue;
        }
        std::copy(data.begin(), data.end(), file.begin() + std::size_t{k} * SERIAL_BLOCK_SIZE);
        failures = 0;
        ++k;
    }
    shown.Hide();
    if (gaveUp) {
        env_.user.ShowMessage(kTextDownloadError);
        return {};
    }
    return Download(std::move(file), size);
}

}  // namespace vx
