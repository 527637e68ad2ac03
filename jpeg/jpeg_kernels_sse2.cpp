// The SSE2 path of the decoder's kernels: one block per 128-bit vector in the
// inverse DCT; the colour products as 16-bit fixed-point multiplies (exact in
// their range, the portable double products outside it); packing with unsigned
// saturation does the limiting to 0..255.

#include "jpeg/jpeg_kernels_x86.h"

#if VX_JPEG_X86

#include <emmintrin.h>

#include <cstring>

#include "jpeg/jpeg_idct_simd.h"

namespace vx {

namespace {

struct Sse2 {
    using T = __m128i;
    static T Zero() { return _mm_setzero_si128(); }
    static T Set32(std::int32_t v) { return _mm_set1_epi32(v); }
    static T Set16(std::int16_t v) { return _mm_set1_epi16(v); }
    static T Add32(T a, T b) { return _mm_add_epi32(a, b); }
    static T Sub32(T a, T b) { return _mm_sub_epi32(a, b); }
    static T Shift32(T a, int n) { return _mm_srai_epi32(a, n); }
    static T Madd(T a, T b) { return _mm_madd_epi16(a, b); }
    static T UnpackLo16(T a, T b) { return _mm_unpacklo_epi16(a, b); }
    static T UnpackHi16(T a, T b) { return _mm_unpackhi_epi16(a, b); }
    static T UnpackLo32(T a, T b) { return _mm_unpacklo_epi32(a, b); }
    static T UnpackHi32(T a, T b) { return _mm_unpackhi_epi32(a, b); }
    static T UnpackLo64(T a, T b) { return _mm_unpacklo_epi64(a, b); }
    static T UnpackHi64(T a, T b) { return _mm_unpackhi_epi64(a, b); }
    static T Pack32(T a, T b) { return _mm_packs_epi32(a, b); }
    static T Equal16(T a, T b) { return _mm_cmpeq_epi16(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static bool Any(T a) { return _mm_movemask_epi8(a) != 0; }
};

using Idct = simd::Idct16<Sse2>;

__m128i Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
void Store(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// The value of every sample of a block holding only its DC coefficient.
std::int16_t DcSample(std::int32_t dc) {
    const auto row = static_cast<std::uint32_t>(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(dc) * 8192u + 1024u) >> 11);
    return static_cast<std::int16_t>(static_cast<std::int32_t>(row * 8192u + 131072u) >> 18);
}

void InverseDct(const std::int32_t* coefficients, unsigned rows, std::int16_t* out,
                std::ptrdiff_t outStride) {
    if ((rows & kDcOnly) != 0) {
        const __m128i v = _mm_set1_epi16(DcSample(coefficients[0]));
        for (int r = 0; r < 8; ++r) {
            Store(out + r * outStride, v);
        }
        return;
    }
    __m128i m[8];
    const bool checked = (rows & kSmallValues) == 0;
    __m128i saturated = _mm_setzero_si128();
    for (int r = 0; r < 8; ++r) {
        if ((rows & (1u << r)) == 0) {
            m[r] = _mm_setzero_si128();
            continue;
        }
        const __m128i low = Load(coefficients + 8 * r);
        const __m128i high = Load(coefficients + 8 * r + 4);
        m[r] = checked ? Idct::Pack(low, high, saturated) : _mm_packs_epi32(low, high);
    }
    if (Sse2::Any(saturated) || !Idct::Run(m, (rows & 0xF0u) == 0, checked)) {
        PortableInverseDct(coefficients, rows, out, outStride);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        Store(out + i * outStride, m[i]);
    }
}

// trunc(c * d) for the eight values d whose magnitudes are `twice` / 2 and whose
// signs are `sign` (all ones for negative d), c given by its 16-bit factor.
__m128i Term(__m128i twice, __m128i sign, std::uint16_t factor) {
    const __m128i t = _mm_mulhi_epu16(twice, _mm_set1_epi16(static_cast<std::int16_t>(factor)));
    return _mm_sub_epi16(_mm_xor_si128(t, sign), sign);
}

// The colour terms of the 64 chroma samples (see PortableChromaTerms).
void ChromaTerms(const McuSamples& s, std::int16_t* blue, std::int16_t* green, std::int16_t* red) {
    const __m128i limit = _mm_set1_epi16(kFastChromaLimit);
    __m128i far = _mm_setzero_si128();
    for (int r = 0; r < 8; ++r) {
        const __m128i cb = Load(s.chroma[r]);
        const __m128i cr = Load(s.chroma[r] + 8);
        const __m128i cbSign = _mm_srai_epi16(cb, 15);
        const __m128i crSign = _mm_srai_epi16(cr, 15);
        const __m128i cbSize = _mm_max_epi16(cb, _mm_sub_epi16(_mm_setzero_si128(), cb));
        const __m128i crSize = _mm_max_epi16(cr, _mm_sub_epi16(_mm_setzero_si128(), cr));
        far = _mm_or_si128(
            far, _mm_or_si128(_mm_cmpgt_epi16(cbSize, limit), _mm_cmpgt_epi16(crSize, limit)));
        const __m128i cb2 = _mm_add_epi16(cbSize, cbSize);
        const __m128i cr2 = _mm_add_epi16(crSize, crSize);
        Store(blue + 8 * r, Term(cb2, cbSign, kBlueFactor));
        Store(green + 8 * r,
              _mm_add_epi16(Term(cb2, cbSign, kGreenCbFactor), Term(cr2, crSign, kGreenCrFactor)));
        Store(red + 8 * r, Term(cr2, crSign, kRedFactor));
    }
    if (_mm_movemask_epi8(far) != 0) {
        PortableChromaTerms(s, blue, green, red);
    }
}

// Y + 128 lies in -8064..8319 and the terms within +-14518 (green: +-8669), so the
// sums fit 16-bit lanes, and packing with unsigned saturation limits them to 0..255.
void StoreMcu(const McuSamples& s, std::uint8_t* top, std::ptrdiff_t rowStep) {
    alignas(16) std::int16_t blue[64], green[64], red[64];
    ChromaTerms(s, blue, green, red);
    const __m128i levelShift = _mm_set1_epi16(128);
    const __m128i zero = _mm_setzero_si128();
    const __m128i lowPixel = _mm_set_epi32(0, -1, 0, -1);
    // Four B, G, R, 0 pixels to two groups of six bytes, at the bottom of each half.
    auto compact = [&](__m128i p) {
        return _mm_or_si128(_mm_and_si128(p, lowPixel),
                            _mm_srli_epi64(_mm_andnot_si128(lowPixel, p), 8));
    };
    auto store8 = [](std::uint8_t* at, __m128i v) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(at), v);
    };
    for (int r = 0; r < 8; ++r) {
        const __m128i yl = _mm_add_epi16(Load(s.luma[r]), levelShift);
        const __m128i yr = _mm_add_epi16(Load(s.luma[r] + 8), levelShift);
        const __m128i tb = Load(blue + 8 * r);
        const __m128i tg = Load(green + 8 * r);
        const __m128i tr = Load(red + 8 * r);
        const __m128i b = _mm_packus_epi16(_mm_add_epi16(yl, _mm_unpacklo_epi16(tb, tb)),
                                           _mm_add_epi16(yr, _mm_unpackhi_epi16(tb, tb)));
        const __m128i g = _mm_packus_epi16(_mm_sub_epi16(yl, _mm_unpacklo_epi16(tg, tg)),
                                           _mm_sub_epi16(yr, _mm_unpackhi_epi16(tg, tg)));
        const __m128i rr = _mm_packus_epi16(_mm_add_epi16(yl, _mm_unpacklo_epi16(tr, tr)),
                                            _mm_add_epi16(yr, _mm_unpackhi_epi16(tr, tr)));
        const __m128i bgLow = _mm_unpacklo_epi8(b, g);
        const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
        const __m128i r0Low = _mm_unpacklo_epi8(rr, zero);
        const __m128i r0High = _mm_unpackhi_epi8(rr, zero);
        const __m128i c0 = compact(_mm_unpacklo_epi16(bgLow, r0Low));
        const __m128i c1 = compact(_mm_unpackhi_epi16(bgLow, r0Low));
        const __m128i c2 = compact(_mm_unpacklo_epi16(bgHigh, r0High));
        const __m128i c3 = compact(_mm_unpackhi_epi16(bgHigh, r0High));
        // Eight-byte stores six bytes apart, each overwriting the two spare bytes
        // of the one before; the last two pixels go exactly, so nothing is
        // written past the row's 48 bytes.
        std::uint8_t* out = top + r * rowStep;
        store8(out + 0, c0);
        store8(out + 6, _mm_srli_si128(c0, 8));
        store8(out + 12, c1);
        store8(out + 18, _mm_srli_si128(c1, 8));
        store8(out + 24, c2);
        store8(out + 30, _mm_srli_si128(c2, 8));
        store8(out + 36, c3);
        alignas(8) std::uint8_t last[8];
        store8(last, _mm_srli_si128(c3, 8));
        std::memcpy(out + 42, last, 6);
    }
}

void FinishMcu(const std::int32_t (*blocks)[64], const unsigned* rows, std::uint8_t* top,
               std::ptrdiff_t rowStep) {
    McuSamples samples;
    InverseDct(blocks[0], rows[0], &samples.luma[0][0], 16);
    InverseDct(blocks[1], rows[1], &samples.luma[0][8], 16);
    InverseDct(blocks[2], rows[2], &samples.chroma[0][0], 16);
    InverseDct(blocks[3], rows[3], &samples.chroma[0][8], 16);
    StoreMcu(samples, top, rowStep);
}

}  // namespace

const JpegKernels kSse2Kernels{JpegPath::Sse2, "SSE2", &InverseDct, &StoreMcu, &FinishMcu};

}  // namespace vx

#endif
