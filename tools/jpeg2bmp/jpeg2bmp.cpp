// jpeg2bmp IN.jpg OUT.bmp: decodes a JPEG file with the system's decoder and writes
// what it decoded as a .bmp file (the decoder's header and rows behind a bitmap
// file header). Exit status 0 on success, 1 with a one-line reason otherwise.

#include <cstdint>
#include <cstdio>

#include "dib/bmp_file.h"
#include "jpeg/jpeg_decoder.h"

namespace {

const char* Reason(vx::JpegStatus status) {
    switch (status) {
        case vx::JpegStatus::Ok:
            return "no error";
        case vx::JpegStatus::NoMemory:
            return "not enough memory";
        case vx::JpegStatus::CannotOpen:
            return "cannot open the input file";
        case vx::JpegStatus::CannotRead:
            return "cannot read the input file";
        case vx::JpegStatus::NotDecodable:
            return "not a JPEG stream this decoder handles";
    }
    return "unknown error";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: jpeg2bmp IN.jpg OUT.bmp\n");
        return 2;
    }
    vx::JpegDecoder decoder;
    const std::uint8_t* rows = decoder.DecodeFile(argv[1]);
    if (rows == nullptr) {
        std::fprintf(stderr, "jpeg2bmp: %s: %s\n", argv[1], Reason(decoder.status()));
        return 1;
    }
    const vx::BitmapInfoHeader& header = decoder.header();
    switch (vx::WriteBmpFile(argv[2], header, {rows, header.biSizeImage})) {
        case vx::BmpWrite::Written:
            return 0;
        case vx::BmpWrite::CannotCreate:
            std::fprintf(stderr, "jpeg2bmp: %s: cannot create the output file\n", argv[2]);
            return 1;
        case vx::BmpWrite::CannotWrite:
            break;
    }
    std::fprintf(stderr, "jpeg2bmp: %s: cannot write the output file\n", argv[2]);
    return 1;
}
