// jpeg_bench [PICTURE...]: decoding time of the system's decoder, on each
// instruction-set path the processor has, beside libjpeg-turbo's TurboJPEG API
// (accurate integer DCT, BGR, bottom-up) with its SIMD code on and off: milliseconds
// of processor time per decode and the speed ratios. Every decoder writes into one
// buffer it is given, as the hand-off does with DecodeMemoryInto; the system's
// decoder is also timed with DecodeMemory, which allocates its own rows. The
// SIMD-off figures come from a child process started with JSIMD_FORCENONE=1, which
// libjpeg-turbo reads once per process.

#include <turbojpeg.h>

#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "jpeg/jpeg_decoder.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "jpeg_bench: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Processor time of this process, so that time spent descheduled on a busy
// machine does not count.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Seconds per call of each decoder: the best average over rounds of about 0.1 s,
// the decoders taking turns round by round so that all see the same machine.
std::vector<double> SecondsPerDecode(const std::vector<std::function<void()>>& calls) {
    std::vector<double> best(calls.size(), 1e9);
    for (const auto& call : calls) {
        call();  // warm caches and page tables
    }
    for (int round = 0; round < 15; ++round) {
        for (std::size_t i = 0; i < calls.size(); ++i) {
            int count = 0;
            const double start = CpuSeconds();
            double elapsed = 0;
            do {
                calls[i]();
                ++count;
                elapsed = CpuSeconds() - start;
            } while (elapsed < 0.1);
            best[i] = std::min(best[i], elapsed / count);
        }
    }
    return best;
}

struct Picture {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;
};

Picture Load(const std::string& path) {
    Picture p{ReadFile(path)};
    tjhandle h = tjInitDecompress();
    int subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(h, p.bytes.data(), p.bytes.size(), &p.width, &p.height, &subsampling,
                            &colourspace) != 0) {
        std::fprintf(stderr, "jpeg_bench: %s: not a JPEG file\n", path.c_str());
        std::exit(1);
    }
    tjDestroy(h);
    return p;
}

// libjpeg-turbo decodes into one buffer it is given, with one handle: its best case.
class Turbo {
  public:
    explicit Turbo(const Picture& p)
        : p_(p),
          handle_(tjInitDecompress()),
          out_(static_cast<std::size_t>(p.width) * p.height * 3) {}
    ~Turbo() { tjDestroy(handle_); }
    void operator()() {
        if (tjDecompress2(handle_, p_.bytes.data(), p_.bytes.size(), out_.data(), p_.width,
                          p_.width * 3, p_.height, TJPF_BGR,
                          TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT) != 0) {
            std::fprintf(stderr, "jpeg_bench: libjpeg-turbo: %s\n", tjGetErrorStr2(handle_));
            std::exit(1);
        }
    }

  private:
    const Picture& p_;
    tjhandle handle_;
    std::vector<std::uint8_t> out_;
};

void Refused() {
    std::fprintf(stderr, "jpeg_bench: the decoder refuses the picture\n");
    std::exit(1);
}

// One decoder object per picture, as the system's callers use it, writing into
// the buffer given.
class Own {
  public:
    Own(const Picture& p, vx::JpegPath path)
        : p_(p),
          path_(path),
          out_((static_cast<std::size_t>(p.width) + 15) / 16 * 16 * 3 *
               ((static_cast<std::size_t>(p.height) + 7) / 8 * 8)) {}
    void operator()() {
        vx::JpegDecoder decoder;
        decoder.UsePath(path_);
        if (!decoder.DecodeMemoryInto(p_.bytes.data(), static_cast<std::uint32_t>(p_.bytes.size()),
                                      [this](const vx::BitmapInfoHeader& h) {
                                          return h.biSizeImage == out_.size() ? out_.data()
                                                                              : nullptr;
                                      })) {
            Refused();
        }
    }

  private:
    const Picture& p_;
    vx::JpegPath path_;
    std::vector<std::uint8_t> out_;
};

void OwnAllocating(const Picture& p) {
    vx::JpegDecoder decoder;
    if (decoder.DecodeMemory(p.bytes.data(), static_cast<std::uint32_t>(p.bytes.size())) ==
        nullptr) {
        Refused();
    }
}

double TurboSecondsWithoutSimd(const char* self, const std::string& path) {
    const std::string command =
        "JSIMD_FORCENONE=1 '" + std::string(self) + "' --turbo-seconds '" + path + "'";
    std::FILE* child = popen(command.c_str(), "r");
    double seconds = 0;
    if (child == nullptr || std::fscanf(child, "%lf", &seconds) != 1 || pclose(child) != 0) {
        std::fprintf(stderr, "jpeg_bench: the SIMD-off run failed\n");
        std::exit(1);
    }
    return seconds;
}

std::string ProcessorName() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("model name", 0) == 0) {
            return line.substr(line.find(':') + 2);
        }
    }
    return "unknown processor";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--turbo-seconds") == 0) {
        const Picture p = Load(argv[2]);
        Turbo turbo(p);
        std::printf("%.9f\n", SecondsPerDecode({[&] { turbo(); }})[0]);
        return 0;
    }
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        paths.push_back(argv[i]);
    }
    if (paths.empty()) {
        paths = {VX_JPEG_LARGE "/full_1792x1200_q90.jpg",
                 VX_JPEG_BENCH "/full_1792x1200_q75.jpg",
                 VX_JPEG_BENCH "/full_1792x1200_q98.jpg",
                 VX_JPEG_BENCH "/vga_640x480_q90.jpg",
                 VX_JPEG_LARGE "/vga_640x480_q75.jpg",
                 VX_JPEG_SMALL "/thumb_160x120_q75.jpg",
                 VX_JPEG_SMALL "/thumb_160x120_q95_optimized.jpg"};
    }
    const auto ours = vx::AvailableJpegPaths();
    std::printf("processor: %s\n", ProcessorName().c_str());
    std::printf("decoder path taken: %s (paths here:", vx::KernelsFor(vx::FastestJpegPath()).name);
    for (vx::JpegPath path : ours) {
        std::printf(" %s", vx::KernelsFor(path).name);
    }
    std::printf(")\n");
    std::printf(
        "ms of processor time per decode, best of 15 rounds; ratios are speeds "
        "(libjpeg-turbo's time / ours)\n");
    std::printf("%-32s", "picture");
    for (vx::JpegPath path : ours) {
        std::printf(" %9s", vx::KernelsFor(path).name);
    }
    std::printf(" %9s %9s %9s %9s %9s", "own-alloc", "turboSIMD", "turboPlain", "vs SIMD",
                "vs plain");
    if (ours.size() > 2) {
        std::printf(" %9s", "SSE2/SIMD");
    }
    std::printf("\n");
    for (const auto& path : paths) {
        const Picture p = Load(path);
        std::vector<Own> own;
        own.reserve(ours.size());
        std::vector<std::function<void()>> calls;
        for (vx::JpegPath ourPath : ours) {
            own.emplace_back(p, ourPath);
            calls.push_back([&o = own.back()] { o(); });
        }
        Turbo turbo(p);
        calls.push_back([&p] { OwnAllocating(p); });
        calls.push_back([&turbo] { turbo(); });
        const std::vector<double> seconds = SecondsPerDecode(calls);
        const double fastest = seconds[ours.size() - 1];
        const double allocating = seconds[ours.size()];
        const double simd = seconds[ours.size() + 1];
        const double plain = TurboSecondsWithoutSimd(argv[0], path);
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::printf("%-32s", name.c_str());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            std::printf(" %9.3f", seconds[i] * 1e3);
        }
        std::printf(" %9.3f %9.3f %9.3f %9.2f %9.2f", allocating * 1e3, simd * 1e3, plain * 1e3,
                    simd / fastest, plain / fastest);
        if (ours.size() > 2) {
            std::printf(" %9.2f", simd / seconds[1]);
        }
        std::printf("\n");
    }
    return 0;
}
