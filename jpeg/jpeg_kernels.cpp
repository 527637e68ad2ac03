// The portable path of the inverse DCT and the colour conversion, in plain C++,
// and the choice of path. The inverse DCT splits each 8-point pass of the integer
// matrix into its even and odd halves (nothing is rounded inside a pass, so the
// sums are identical) and skips rows that are zero.

#include "jpeg/jpeg_kernels.h"

#include <cfloat>

#include "jpeg/jpeg_kernels_x86.h"

// The colour products must be formed in double precision, not in the x87 unit's
// extended precision; the build selects SSE2 arithmetic for 32-bit x86.
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "double arithmetic must not use excess precision (build with -msse2 -mfpmath=sse)"
#endif

namespace vx {

namespace {

using u32 = std::uint32_t;

// One 8-point pass: out[i] = (sum over u of x[u] * K[i][u] + round) >> shift,
// evaluated as even part E and odd part O with out[i] = E + O, out[7 - i] = E - O.
template <int Shift, typename Out>
inline void Pass(u32 x0, u32 x1, u32 x2, u32 x3, u32 x4, u32 x5, u32 x6, u32 x7, u32 round,
                 Out* out, std::ptrdiff_t step) {
    const u32 a = (x0 + x4) * 8192u + round;
    const u32 c = (x0 - x4) * 8192u + round;
    const u32 b0 = x2 * 10703u + x6 * 4433u;
    const u32 b1 = x2 * 4433u - x6 * 10704u;
    const u32 e0 = a + b0, e3 = a - b0, e1 = c + b1, e2 = c - b1;
    const u32 o0 = x1 * 11363u + x3 * 9633u + x5 * 6437u + x7 * 2260u;
    const u32 o1 = x1 * 9633u - x3 * 2259u - x5 * 11362u - x7 * 6436u;
    const u32 o2 = x1 * 6437u - x3 * 11362u + x5 * 2261u + x7 * 9633u;
    const u32 o3 = x1 * 2260u - x3 * 6436u + x5 * 9633u - x7 * 11363u;
    out[0 * step] = static_cast<Out>(static_cast<std::int32_t>(e0 + o0) >> Shift);
    out[7 * step] = static_cast<Out>(static_cast<std::int32_t>(e0 - o0) >> Shift);
    out[1 * step] = static_cast<Out>(static_cast<std::int32_t>(e1 + o1) >> Shift);
    out[6 * step] = static_cast<Out>(static_cast<std::int32_t>(e1 - o1) >> Shift);
    out[2 * step] = static_cast<Out>(static_cast<std::int32_t>(e2 + o2) >> Shift);
    out[5 * step] = static_cast<Out>(static_cast<std::int32_t>(e2 - o2) >> Shift);
    out[3 * step] = static_cast<Out>(static_cast<std::int32_t>(e3 + o3) >> Shift);
    out[4 * step] = static_cast<Out>(static_cast<std::int32_t>(e3 - o3) >> Shift);
}

inline std::uint8_t Clamp(std::int32_t v) {
    return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 255 ? 255 : v);
}

void PortableStoreMcu(const McuSamples& samples, std::uint8_t* top, std::ptrdiff_t rowStep) {
    std::int16_t blue[64], green[64], red[64];
    PortableChromaTerms(samples, blue, green, red);
    for (int r = 0; r < 8; ++r) {
        std::uint8_t* out = top + r * rowStep;
        for (int c = 0; c < 16; ++c) {
            const std::int32_t y = samples.luma[r][c] + 128;
            const int k = 8 * r + c / 2;
            out[3 * c + 0] = Clamp(y + blue[k]);
            out[3 * c + 1] = Clamp(y - green[k]);
            out[3 * c + 2] = Clamp(y + red[k]);
        }
    }
}

void PortableFinishMcu(const std::int32_t (*blocks)[64], const unsigned* rows, std::uint8_t* top,
                       std::ptrdiff_t rowStep) {
    McuSamples samples;
    PortableInverseDct(blocks[0], rows[0], &samples.luma[0][0], 16);
    PortableInverseDct(blocks[1], rows[1], &samples.luma[0][8], 16);
    PortableInverseDct(blocks[2], rows[2], &samples.chroma[0][0], 16);
    PortableInverseDct(blocks[3], rows[3], &samples.chroma[0][8], 16);
    PortableStoreMcu(samples, top, rowStep);
}

const JpegKernels kPortableKernels{JpegPath::Portable, "portable", &PortableInverseDct,
                                   &PortableStoreMcu, &PortableFinishMcu};

}  // namespace

void PortableInverseDct(const std::int32_t* coefficients, unsigned rows, std::int16_t* out,
                        std::ptrdiff_t outStride) {
    constexpr u32 kRowRound = 1024;
    constexpr u32 kColumnRound = 131072;
    // A block holding only its DC value is one constant.
    if ((rows & kDcOnly) != 0) {
        const u32 row = static_cast<u32>(
            static_cast<std::int32_t>(static_cast<u32>(coefficients[0]) * 8192u + kRowRound) >> 11);
        const auto v =
            static_cast<std::int16_t>(static_cast<std::int32_t>(row * 8192u + kColumnRound) >> 18);
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                out[r * outStride + c] = v;
            }
        }
        return;
    }
    // Rows: a zero row stays zero; a row holding only its first value is constant.
    std::int32_t block[64];
    for (int r = 0; r < 8; ++r) {
        std::int32_t* row = block + 8 * r;
        const std::int32_t* in = coefficients + 8 * r;
        if ((rows & (1u << r)) == 0) {
            for (int i = 0; i < 8; ++i) {
                row[i] = 0;
            }
            continue;
        }
        const u32 x0 = static_cast<u32>(in[0]);
        if ((in[1] | in[2] | in[3] | in[4] | in[5] | in[6] | in[7]) == 0) {
            const std::int32_t v = static_cast<std::int32_t>(x0 * 8192u + kRowRound) >> 11;
            for (int i = 0; i < 8; ++i) {
                row[i] = v;
            }
            continue;
        }
        Pass<11>(x0, static_cast<u32>(in[1]), static_cast<u32>(in[2]), static_cast<u32>(in[3]),
                 static_cast<u32>(in[4]), static_cast<u32>(in[5]), static_cast<u32>(in[6]),
                 static_cast<u32>(in[7]), kRowRound, row, 1);
    }
    // Columns.
    for (int c = 0; c < 8; ++c) {
        const std::int32_t* col = block + c;
        Pass<18>(static_cast<u32>(col[0]), static_cast<u32>(col[8]), static_cast<u32>(col[16]),
                 static_cast<u32>(col[24]), static_cast<u32>(col[32]), static_cast<u32>(col[40]),
                 static_cast<u32>(col[48]), static_cast<u32>(col[56]), kColumnRound, out + c,
                 outStride);
    }
}

// Cb - 128 and Cr - 128 after the level shift are the inverse DCT outputs
// themselves. Each product is formed in double precision and truncated.
void PortableChromaTerms(const McuSamples& samples, std::int16_t* blue, std::int16_t* green,
                         std::int16_t* red) {
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const double b = samples.chroma[r][c];
            const double d = samples.chroma[r][8 + c];
            blue[8 * r + c] = static_cast<std::int16_t>(1.772 * b);
            green[8 * r + c] = static_cast<std::int16_t>(static_cast<std::int32_t>(0.34414 * b) +
                                                         static_cast<std::int32_t>(0.71414 * d));
            red[8 * r + c] = static_cast<std::int16_t>(1.402 * d);
        }
    }
}

std::span<const JpegPath> AvailableJpegPaths() {
    static const auto paths = [] {
        struct List {
            JpegPath path[3];
            std::size_t count;
        } list{{JpegPath::Portable}, 1};
#if VX_JPEG_X86
        list.path[list.count++] = JpegPath::Sse2;
        if (ProcessorHasAvx2()) {
            list.path[list.count++] = JpegPath::Avx2;
        }
#endif
        return list;
    }();
    return {paths.path, paths.count};
}

JpegPath FastestJpegPath() {
    static const JpegPath fastest = AvailableJpegPaths().back();
    return fastest;
}

const JpegKernels& KernelsFor(JpegPath path) {
#if VX_JPEG_X86
    if (path == JpegPath::Sse2) {
        return kSse2Kernels;
    }
    if (path == JpegPath::Avx2) {
        return kAvx2Kernels;
    }
#endif
    (void)path;
    return kPortableKernels;
}

}  // namespace vx
