#pragma once
// The arithmetic of the decoder's last steps, on one MCU: the integer inverse DCT
// and the conversion from Y, Cb, Cr to blue, green, red with its stores. Each comes
// in one version per instruction-set path (the portable one in plain C++, and on
// x86 SSE2 and AVX2); every path gives the same bytes. The decoder takes the
// fastest path the processor has, chosen once; tests hold every path against the
// portable one and the plain definitions.

#include <cstddef>
#include <cstdint>
#include <span>

namespace vx {

// The integer inverse DCT matrix K (row i = output sample, column u = frequency):
// 13 fractional bits, applied to rows (rounded, >> 11) then columns (rounded, >> 18).
inline constexpr std::int32_t kIdctMatrix[8][8] = {
    {8192, 11363, 10703, 9633, 8192, 6437, 4433, 2260},
    {8192, 9633, 4433, -2259, -8192, -11362, -10704, -6436},
    {8192, 6437, -4433, -11362, -8192, 2261, 10704, 9633},
    {8192, 2260, -10703, -6436, 8192, 9633, -4433, -11363},
    {8192, -2260, -10703, 6436, 8192, -9633, -4433, 11363},
    {8192, -6437, -4433, 11362, -8192, -2261, 10704, -9633},
    {8192, -9633, 4433, 2259, -8192, 11362, -10704, 6436},
    {8192, -11363, 10703, -9633, 8192, -6437, 4433, -2260},
};

// Added to a block's row mask when its DC coefficient is the only one that may be
// non-zero.
inline constexpr unsigned kDcOnly = 0x100;
// Added when every coefficient of the block lies in -1024..1023: then neither pass
// of the inverse DCT can leave 16 bits (|sum| <= 1024 * 61213 + 1024 < 2^26), and
// the faster paths need not check.
inline constexpr unsigned kSmallValues = 0x200;

// The samples of one MCU before the level shift, each in -8192..8191: row r of
// `luma` is row r of Y0 followed by row r of Y1 (the MCU's 16 pixels), row r of
// `chroma` is row r of Cb followed by row r of Cr.
struct alignas(32) McuSamples {
    std::int16_t luma[8][16];
    std::int16_t chroma[8][16];
};

enum class JpegPath { Portable, Sse2, Avx2 };

struct JpegKernels {
    JpegPath path;
    const char* name;
    // The inverse DCT of 64 dequantised coefficients in natural order (32-byte
    // aligned): row r of the samples goes to `out` + r * `outStride`. Bit r of
    // `rows` is clear only if row r is all zero; kDcOnly and kSmallValues as above. Sums wrap
    // modulo 2^32 (hostile streams can overflow them), so every sample lies in -8192..8191.
    void (*inverseDct)(const std::int32_t* coefficients, unsigned rows, std::int16_t* out,
                       std::ptrdiff_t outStride);
    // Converts one MCU and stores it: 8 rows of 16 pixels (blue, green, red), the
    // top row at `top`, each next row `rowStep` bytes further (negative for
    // bottom-up rows). Writes nothing else.
    void (*storeMcu)(const McuSamples& samples, std::uint8_t* top, std::ptrdiff_t rowStep);
    // Both steps for the four blocks Y0, Y1, Cb, Cr of one MCU.
    void (*finishMcu)(const std::int32_t (*blocks)[64], const unsigned* rows, std::uint8_t* top,
                      std::ptrdiff_t rowStep);
};

// The paths this processor can run, the portable one first and the fastest last.
std::span<const JpegPath> AvailableJpegPaths();
JpegPath FastestJpegPath();
const JpegKernels& KernelsFor(JpegPath path);

// The portable path's pieces, which the faster paths call for what they leave to
// it: blocks whose values do not fit their 16-bit lanes, chroma values outside the
// range of their integer colour products.
void PortableInverseDct(const std::int32_t* coefficients, unsigned rows, std::int16_t* out,
                        std::ptrdiff_t outStride);
// The colour terms trunc(1.772 (Cb - 128)), trunc(0.34414 (Cb - 128)) +
// trunc(0.71414 (Cr - 128)), trunc(1.402 (Cr - 128)) of the 64 chroma samples.
void PortableChromaTerms(const McuSamples& samples, std::int16_t* blue, std::int16_t* green,
                         std::int16_t* red);

// The colour products as 16-bit fixed-point multiplies, exact (the same as the
// double products truncated) for |Cb - 128|, |Cr - 128| up to kFastChromaLimit:
// trunc(c * d) = sign(d) * ((2 |d| * M) >> 16). Checked over the whole range at
// compile time.
inline constexpr int kFastChromaLimit = 554;
inline constexpr std::uint16_t kBlueFactor = 58065;     // 1.772
inline constexpr std::uint16_t kGreenCbFactor = 11277;  // 0.34414
inline constexpr std::uint16_t kGreenCrFactor = 23401;  // 0.71414
inline constexpr std::uint16_t kRedFactor = 45941;      // 1.402

namespace detail {
constexpr bool FactorIsExact(double c, std::uint32_t factor) {
    for (std::uint32_t n = 0; n <= kFastChromaLimit; ++n) {
        if (static_cast<std::uint32_t>(c * n) != (2 * n * factor) >> 16) {
            return false;
        }
    }
    return true;
}
}  // namespace detail
static_assert(detail::FactorIsExact(1.772, kBlueFactor));
static_assert(detail::FactorIsExact(0.34414, kGreenCbFactor));
static_assert(detail::FactorIsExact(0.71414, kGreenCrFactor));
static_assert(detail::FactorIsExact(1.402, kRedFactor));

}  // namespace vx
