/*
 * Simulates a USB camera that answers lock, status and escape calls from a Card. Every call is
 * appended to calls_, either through Log or through the escape record. Calls made without holding
 * the lock are noted in breaches_ but still carried out. The escapes give the directory length,
 * directory blocks of up to 25 records, file blocks by offset and length, and deletion. faults_
 * can make chosen calls fail, return short or report overridden counts.
 */
#include "standins/virtual_camera/usb_camera.h"

#include <algorithm>
#include <cstring>

#include "dib/little_endian.h"

namespace vx::virtualcam {
namespace {

// 25 records of 20 bytes after a 12-byte header fill one 512-byte block exactly: 12 + 25 * 20 =
// 512.
constexpr std::uint32_t kBlock = 512;
constexpr std::uint32_t kRecordsPerBlock = 25;
constexpr std::size_t kRequestSize = 24;

// Parsed from a 24-byte request: the offset at byte 4, the length at byte 8 and the name field
// from byte 12. Bytes 0 to 3 are not read.
struct Request {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    std::string file;  // "S1234567.JPG", empty when the name field is not a file name
};

// The 24-byte request; a file's name is 8 bytes, "JPG" and a zero byte. The 8 bytes
// are the directory's own, whatever they hold (a damaged card's names included).
bool ParseRequest(std::span<const std::uint8_t> input, Request& request) {
    if (input.size() != kRequestSize)
        return false;
    request.offset = ReadLe32(input.data() + 4);
    request.length = ReadLe32(input.data() + 8);
    const char* name = reinterpret_cast<const char*>(input.data() + 12);
    // Bytes 8 to 11 of the name field must be "JPG" followed by a zero. Anything else leaves file
    // empty, and the file and delete escapes reject that.
    if (std::memcmp(name + 8, "JPG", 4) == 0) {  // includes the zero byte
        request.file = std::string(name, 8) + ".JPG";
    }
    return true;
}

}  // namespace

bool UsbCamera::Log(UsbCall::Kind kind, bool succeeded) {
    UsbCall call;
    call.kind = kind;
    call.succeeded = succeeded;
    calls_.push_back(std::move(call));
    // Returning the flag lets callers end with return Log(...).
    return succeeded;
}

bool UsbCamera::Lock() {
    // A second lock while the lock is held fails, as does a lock when the busy fault strikes; in
    // both cases locked_ stays unchanged.
    if (locked_ || faults_.busy.Strike())
        return Log(UsbCall::Kind::Lock, false);
    locked_ = true;
    return Log(UsbCall::Kind::Lock, true);
}

bool UsbCamera::Unlock() {
    // Unlock succeeds even when nothing is locked; the breach is only recorded.
    if (!locked_)
        breaches_.push_back("unlock without a lock");
    locked_ = false;
    return Log(UsbCall::Kind::Unlock, true);
}

bool UsbCamera::Subscribe() {
    return Log(UsbCall::Kind::Subscribe, true);
}
bool UsbCamera::UnSubscribe() {
    return Log(UsbCall::Kind::UnSubscribe, true);
}
bool UsbCamera::Reset() {
    return Log(UsbCall::Kind::Reset, true);
}

bool UsbCamera::GetStatus() {
    if (!locked_)
        breaches_.push_back("status query without a lock");
    return Log(UsbCall::Kind::GetStatus, !faults_.statusFails.Strike());
}

std::uint32_t UsbCamera::DirectoryLength() const {
    const auto records = static_cast<std::uint32_t>(card_.Directory().size());
    // Each full block counts 512 bytes, and the last partial block counts its 12-byte header plus
    // 20 per record: 30 records give 512 + 12 + 100 = 624.
    return kBlock * (records / kRecordsPerBlock) + 12 + 20 * (records % kRecordsPerBlock);
}

bool UsbCamera::Escape(std::uint32_t code, std::span<const std::uint8_t> input,
                       std::span<std::uint8_t> output, std::uint32_t& actual) {
    actual = 0;
    // The escape still runs; the breach is only recorded.
    if (!locked_)
        breaches_.push_back("escape without a lock");
    bool ok = false;
    switch (code) {
        case kEscDirLength:
            if (input.empty() && output.size() >= 4 && !faults_.dirLengthFails.Strike()) {
                // An overriding length is reported as it is, even when it disagrees with the card.
                const std::uint32_t length = faults_.directoryLength.value_or(DirectoryLength());
                for (int i = 0; i < 4; ++i)
                    output[i] = static_cast<std::uint8_t>(length >> (8 * i));
                actual = 4;
                ok = true;
            }
            break;
        case kEscDirBlock:
            ok = DirBlock(input, output, actual);
            break;
        case kEscFileBlock:
            ok = FileBlock(input, output, actual);
            break;
        case kEscBlockRecover:
            // Succeeds only for the 4-byte value 1, and returns no data.
            ok = input.size() == 4 && ReadLe32(input.data()) == 1;
            break;
        case kEscDeleteFile:
            ok = DeleteFile(input, output, actual);
            break;
        default:
            break;
    }
    UsbCall call;
    call.kind = UsbCall::Kind::Escape;
    call.succeeded = ok;
    call.code = code;
    // Failed escapes are recorded too, with their whole input, so CountEscapes counts them.
    call.input.assign(input.begin(), input.end());
    call.outputSize = static_cast<std::uint32_t>(output.size());
    call.actual = actual;
    calls_.push_back(std::move(call));
    return ok;
}

bool UsbCamera::DirBlock(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                         std::uint32_t& actual) {
    Request request;
    // Offsets must fall on a block boundary. Malformed requests fail before any fault is
    // consulted.
    if (!ParseRequest(input, request) || request.offset % kBlock != 0)
        return false;
    if (faults_.dirBlockFails.Strike())
        return false;

    std::uint8_t block[kBlock] = {};
    // The header's other bytes mean something to the camera only; they are not zero.
    std::memcpy(block, "VXDIRBLOCK", 10);
    block[11] = 0xFF;
    const std::vector<CardRecord> records = card_.Directory();
    // Block n starts at record 25n: offset 512 with 30 records gives first 25 and count 5. An
    // offset past the end gives an empty block.
    const std::size_t first = std::size_t{request.offset / kBlock} * kRecordsPerBlock;
    const std::size_t count = first < records.size()
                                  ? std::min<std::size_t>(kRecordsPerBlock, records.size() - first)
                                  : 0;
    // A recordCount fault changes only this byte, not how many records are written.
    block[10] = faults_.recordCount.value_or(static_cast<std::uint8_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        records[first + i].WriteTo(block + 12 + 20 * i);

    // The copy is limited by the block size, the requested length and the output buffer, so a
    // 100-byte request gets the block's first 100 bytes.
    actual = static_cast<std::uint32_t>(
        std::min<std::size_t>({std::size_t{kBlock}, std::size_t{request.length}, output.size()}));
    if (actual > 0)
        std::memcpy(output.data(), block, actual);
    return true;
}

bool UsbCamera::FileBlock(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                          std::uint32_t& actual) {
    Request request;
    if (!ParseRequest(input, request) || request.file.empty())
        return false;
    const std::vector<std::uint8_t>* file = card_.Find(request.file);
    if (file == nullptr)
        return false;
    if (faults_.blockFails.Strike())
        return false;

    // An offset at or past the end of the file reads 0 bytes and still succeeds.
    const std::size_t available = request.offset < file->size() ? file->size() - request.offset : 0;
    std::size_t n = std::min<std::size_t>({std::size_t{request.length}, output.size(), available});
    // A short-block fault caps the count at shortBytes.
    if (faults_.blockShort.Strike())
        n = std::min<std::size_t>(n, faults_.shortBytes);
    if (n > 0)
        std::memcpy(output.data(), file->data() + request.offset, n);
    actual = static_cast<std::uint32_t>(n);
    return true;
}

bool UsbCamera::DeleteFile(std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                           std::uint32_t& actual) {
    Request request;
    if (!ParseRequest(input, request) || request.file.empty())
        return false;
    if (faults_.deleteFails.Strike())
        return false;
    if (!card_.DeletePicture(request.file))
        return false;
    // Success answers with up to four zero bytes.
    const std::size_t n = std::min<std::size_t>(4, output.size());
    std::fill_n(output.begin(), n, 0);
    actual = static_cast<std::uint32_t>(n);
    return true;
}

int UsbCamera::CountEscapes(std::uint32_t code) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const UsbCall& c) {
        return c.kind == UsbCall::Kind::Escape && c.code == code;
    }));
}

}  // namespace vx::virtualcam
