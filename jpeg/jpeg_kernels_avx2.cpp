// The AVX2 path of the decoder's kernels, built for AVX2 and run only where the
// processor has it: the inverse DCT on two blocks at once (Y0 with Y1, Cb with Cr),
// the colour products of Cb and Cr side by side, and the pixels of two rows
// interleaved by byte shuffles. Nothing here may be shared with code built for
// other instruction sets: every function is local to this file.

#include "jpeg/jpeg_kernels_x86.h"

#if VX_JPEG_X86

#include <immintrin.h>

#include "jpeg/jpeg_idct_simd.h"

namespace vx {

namespace {

struct Avx2 {
    using T = __m256i;
    static T Zero() { return _mm256_setzero_si256(); }
    static T Set32(std::int32_t v) { return _mm256_set1_epi32(v); }
    static T Set16(std::int16_t v) { return _mm256_set1_epi16(v); }
    static T Add32(T a, T b) { return _mm256_add_epi32(a, b); }
    static T Sub32(T a, T b) { return _mm256_sub_epi32(a, b); }
    static T Shift32(T a, int n) { return _mm256_srai_epi32(a, n); }
    static T Madd(T a, T b) { return _mm256_madd_epi16(a, b); }
    static T UnpackLo16(T a, T b) { return _mm256_unpacklo_epi16(a, b); }
    static T UnpackHi16(T a, T b) { return _mm256_unpackhi_epi16(a, b); }
    static T UnpackLo32(T a, T b) { return _mm256_unpacklo_epi32(a, b); }
    static T UnpackHi32(T a, T b) { return _mm256_unpackhi_epi32(a, b); }
    static T UnpackLo64(T a, T b) { return _mm256_unpacklo_epi64(a, b); }
    static T UnpackHi64(T a, T b) { return _mm256_unpackhi_epi64(a, b); }
    static T Pack32(T a, T b) { return _mm256_packs_epi32(a, b); }
    static T Equal16(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static bool Any(T a) { return _mm256_movemask_epi8(a) != 0; }
};

using Idct = simd::Idct16<Avx2>;

__m256i Load(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
void Store(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}
void Store(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

std::int16_t DcSample(std::int32_t dc) {
    const auto row = static_cast<std::uint32_t>(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(dc) * 8192u + 1024u) >> 11);
    return static_cast<std::int16_t>(static_cast<std::int32_t>(row * 8192u + 131072u) >> 18);
}

// The inverse DCT of blocks `a` and `b`: row i of the samples goes to out[i], a's
// eight samples followed by b's.
void InverseDctPair(const std::int32_t* a, unsigned rowsA, const std::int32_t* b, unsigned rowsB,
                    std::int16_t (*out)[16]) {
    if ((rowsA & rowsB & kDcOnly) != 0) {
        const __m256i v =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_set1_epi16(DcSample(a[0]))),
                                    _mm_set1_epi16(DcSample(b[0])), 1);
        for (int r = 0; r < 8; ++r) {
            Store(out[r], v);
        }
        return;
    }
    const unsigned rows = (rowsA | rowsB) & 0xFFu;
    const bool checked = (rowsA & rowsB & kSmallValues) == 0;
    __m256i m[8];
    __m256i saturated = _mm256_setzero_si256();
    for (int r = 0; r < 8; ++r) {
        if ((rows & (1u << r)) == 0) {
            m[r] = _mm256_setzero_si256();
            continue;
        }
        // Halves: a's row r, then b's row r.
        const __m256i low = Load(a + 8 * r);
        const __m256i high = Load(b + 8 * r);
        const __m256i packed =
            checked ? Idct::Pack(low, high, saturated) : _mm256_packs_epi32(low, high);
        m[r] = _mm256_permute4x64_epi64(packed, 0xD8);
    }
    if (Avx2::Any(saturated) || !Idct::Run(m, (rows & 0xF0u) == 0, checked)) {
        PortableInverseDct(a, rowsA, out[0], 16);
        PortableInverseDct(b, rowsB, out[0] + 8, 16);
        return;
    }
    for (int i = 0; i < 8; ++i) {
        Store(out[i], m[i]);
    }
}

void InverseDct(const std::int32_t* coefficients, unsigned rows, std::int16_t* out,
                std::ptrdiff_t outStride) {
    alignas(32) std::int16_t pair[8][16];
    InverseDctPair(coefficients, rows, coefficients, rows, pair);
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            out[r * outStride + c] = pair[r][c];
        }
    }
}

// trunc(c * d) for the sixteen values d of Cb (low half) and Cr (high half) whose
// magnitudes are `twice` / 2, c given by its 16-bit factors for each half.
__m256i Terms(__m256i twice, __m256i d, std::uint16_t cbFactor, std::uint16_t crFactor) {
    const __m256i factors = _mm256_setr_m128i(_mm_set1_epi16(static_cast<std::int16_t>(cbFactor)),
                                              _mm_set1_epi16(static_cast<std::int16_t>(crFactor)));
    return _mm256_sign_epi16(_mm256_mulhi_epu16(twice, factors), d);
}

void ChromaTerms(const McuSamples& s, std::int16_t* blue, std::int16_t* green, std::int16_t* red) {
    const __m256i limit = _mm256_set1_epi16(kFastChromaLimit);
    __m256i far = _mm256_setzero_si256();
    for (int r = 0; r < 8; ++r) {
        const __m256i d = Load(s.chroma[r]);  // Cb row r, Cr row r
        const __m256i size = _mm256_abs_epi16(d);
        far = _mm256_or_si256(far, _mm256_cmpgt_epi16(size, limit));
        const __m256i twice = _mm256_add_epi16(size, size);
        const __m256i blueRed = Terms(twice, d, kBlueFactor, kRedFactor);
        const __m256i greens = Terms(twice, d, kGreenCbFactor, kGreenCrFactor);
        Store(blue + 8 * r, _mm256_castsi256_si128(blueRed));
        Store(red + 8 * r, _mm256_extracti128_si256(blueRed, 1));
        Store(green + 8 * r,
              _mm_add_epi16(_mm256_castsi256_si128(greens), _mm256_extracti128_si256(greens, 1)));
    }
    if (_mm256_movemask_epi8(far) != 0) {
        PortableChromaTerms(s, blue, green, red);
    }
}

// Byte shuffles that interleave 16 blue, 16 green and 16 red bytes (one row in
// each 128-bit half) into the row's 48 bytes: kInterleave[part][channel] gives
// bytes 16 part .. 16 part + 15.
struct alignas(32) Interleave {
    std::int8_t index[3][3][32];
};
constexpr Interleave MakeInterleave() {
    Interleave m{};
    for (int part = 0; part < 3; ++part) {
        for (int channel = 0; channel < 3; ++channel) {
            for (int j = 0; j < 32; ++j) {
                const int byte = 16 * part + j % 16;
                m.index[part][channel][j] =
                    static_cast<std::int8_t>(byte % 3 == channel ? byte / 3 : -128);
            }
        }
    }
    return m;
}
constexpr Interleave kInterleave = MakeInterleave();

// Each chroma term of row r, then of row r + 1 (`halves` holds both), widened to
// the sixteen pixels of its row.
__m256i Widen(__m256i halves, bool second) {
    const __m256i quads =
        second ? _mm256_permute4x64_epi64(halves, 0xFA) : _mm256_permute4x64_epi64(halves, 0x50);
    return _mm256_unpacklo_epi16(quads, quads);
}

// Sixteen 16-bit values of row r and of row r + 1 to bytes with unsigned
// saturation: row r in the low half, row r + 1 in the high half.
__m256i Bytes(__m256i first, __m256i second) {
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
}

void StoreMcu(const McuSamples& s, std::uint8_t* top, std::ptrdiff_t rowStep) {
    alignas(32) std::int16_t blue[64], green[64], red[64];
    ChromaTerms(s, blue, green, red);
    const __m256i levelShift = _mm256_set1_epi16(128);
    __m256i shuffle[3][3];
    for (int part = 0; part < 3; ++part) {
        for (int channel = 0; channel < 3; ++channel) {
            shuffle[part][channel] = Load(kInterleave.index[part][channel]);
        }
    }
    for (int r = 0; r < 8; r += 2) {
        const __m256i y0 = _mm256_add_epi16(Load(s.luma[r]), levelShift);
        const __m256i y1 = _mm256_add_epi16(Load(s.luma[r + 1]), levelShift);
        const __m256i tb = Load(blue + 8 * r);
        const __m256i tg = Load(green + 8 * r);
        const __m256i tr = Load(red + 8 * r);
        const __m256i channels[3] = {
            Bytes(_mm256_add_epi16(y0, Widen(tb, false)), _mm256_add_epi16(y1, Widen(tb, true))),
            Bytes(_mm256_sub_epi16(y0, Widen(tg, false)), _mm256_sub_epi16(y1, Widen(tg, true))),
            Bytes(_mm256_add_epi16(y0, Widen(tr, false)), _mm256_add_epi16(y1, Widen(tr, true))),
        };
        std::uint8_t* first = top + r * rowStep;
        std::uint8_t* second = first + rowStep;
        for (int part = 0; part < 3; ++part) {
            const __m256i bytes =
                _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(channels[0], shuffle[part][0]),
                                                _mm256_shuffle_epi8(channels[1], shuffle[part][1])),
                                _mm256_shuffle_epi8(channels[2], shuffle[part][2]));
            Store(first + 16 * part, _mm256_castsi256_si128(bytes));
            Store(second + 16 * part, _mm256_extracti128_si256(bytes, 1));
        }
    }
}

void FinishMcu(const std::int32_t (*blocks)[64], const unsigned* rows, std::uint8_t* top,
               std::ptrdiff_t rowStep) {
    McuSamples samples;
    InverseDctPair(blocks[0], rows[0], blocks[1], rows[1], samples.luma);
    InverseDctPair(blocks[2], rows[2], blocks[3], rows[3], samples.chroma);
    StoreMcu(samples, top, rowStep);
}

}  // namespace

const JpegKernels kAvx2Kernels{JpegPath::Avx2, "AVX2", &InverseDct, &StoreMcu, &FinishMcu};

}  // namespace vx

#endif
