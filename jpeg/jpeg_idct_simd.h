#pragma once
// The inverse DCT on 16-bit lanes, written once for any vector width: `V` wraps
// the instructions of one instruction set (SSE2: one block per 128-bit vector;
// AVX2: two blocks side by side, one per 128-bit half, since every instruction
// used here works within the halves). Each source file that uses it passes a type
// of its own, so the code built for one instruction set stays in its file.
//
// Exactness: each multiply-and-add forms two products of 16-bit values exactly and
// adds them modulo 2^32, and every further sum wraps modulo 2^32 like the portable
// pass, so the results are the matrix's own. Blocks whose coefficients or row-pass
// results do not fit 16 bits are refused and left to the portable path.

#include <cstdint>

#include "jpeg/jpeg_kernels.h"

namespace vx::simd {

template <class V>
struct Idct16 {
    using T = typename V::T;

    // Two 16-bit factors in each 32-bit lane, for multiply-and-add of interleaved inputs.
    static T Factors(std::int32_t low, std::int32_t high) {
        return V::Set32(static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) |
                                                  (static_cast<std::uint32_t>(low) & 0xFFFF)));
    }

    // Outputs i = 0..7 for four lanes, from the inputs interleaved in pairs (0, 4),
    // (2, 6), (1, 3), (5, 7): the even part from inputs 0, 2, 4, 6, the odd part
    // from 1, 3, 5, 7 (with `lowInputsOnly`, inputs 4 to 7 are zero).
    template <int Shift>
    static void Outputs(T x04, T x26, T x13, T x57, T round, bool lowInputsOnly, T* out) {
        const T a = V::Add32(V::Madd(x04, Factors(8192, 8192)), round);
        const T c = V::Add32(V::Madd(x04, Factors(8192, -8192)), round);
        const T b0 = V::Madd(x26, Factors(10703, 4433));
        const T b1 = V::Madd(x26, Factors(4433, -10704));
        const T e[4] = {V::Add32(a, b0), V::Add32(c, b1), V::Sub32(c, b1), V::Sub32(a, b0)};
        for (int i = 0; i < 4; ++i) {
            const std::int32_t* k = kIdctMatrix[i];
            T o = V::Madd(x13, Factors(k[1], k[3]));
            if (!lowInputsOnly) {
                o = V::Add32(o, V::Madd(x57, Factors(k[5], k[7])));
            }
            out[i] = V::Shift32(V::Add32(e[i], o), Shift);
            out[7 - i] = V::Shift32(V::Sub32(e[i], o), Shift);
        }
    }

    // One pass over eight lanes: x[u] holds input u of every lane; the results for
    // lanes 0-3 go to `low`, for lanes 4-7 to `high`. With `lowLanesOnly` lanes 4-7
    // of x are zero and so are their results.
    template <int Shift>
    static void Pass(const T* x, std::int32_t round, bool lowLanesOnly, bool lowInputsOnly, T* low,
                     T* high) {
        const T rounding = V::Set32(round);
        Outputs<Shift>(V::UnpackLo16(x[0], x[4]), V::UnpackLo16(x[2], x[6]),
                       V::UnpackLo16(x[1], x[3]), V::UnpackLo16(x[5], x[7]), rounding,
                       lowInputsOnly, low);
        if (lowLanesOnly) {
            for (int i = 0; i < 8; ++i) {
                high[i] = V::Zero();
            }
            return;
        }
        Outputs<Shift>(V::UnpackHi16(x[0], x[4]), V::UnpackHi16(x[2], x[6]),
                       V::UnpackHi16(x[1], x[3]), V::UnpackHi16(x[5], x[7]), rounding,
                       lowInputsOnly, high);
    }

    // Transposes eight rows of eight 16-bit values.
    static void Transpose(T* m) {
        const T a0 = V::UnpackLo16(m[0], m[1]);
        const T a1 = V::UnpackHi16(m[0], m[1]);
        const T a2 = V::UnpackLo16(m[2], m[3]);
        const T a3 = V::UnpackHi16(m[2], m[3]);
        const T a4 = V::UnpackLo16(m[4], m[5]);
        const T a5 = V::UnpackHi16(m[4], m[5]);
        const T a6 = V::UnpackLo16(m[6], m[7]);
        const T a7 = V::UnpackHi16(m[6], m[7]);
        const T b0 = V::UnpackLo32(a0, a2);
        const T b1 = V::UnpackHi32(a0, a2);
        const T b2 = V::UnpackLo32(a1, a3);
        const T b3 = V::UnpackHi32(a1, a3);
        const T b4 = V::UnpackLo32(a4, a6);
        const T b5 = V::UnpackHi32(a4, a6);
        const T b6 = V::UnpackLo32(a5, a7);
        const T b7 = V::UnpackHi32(a5, a7);
        m[0] = V::UnpackLo64(b0, b4);
        m[1] = V::UnpackHi64(b0, b4);
        m[2] = V::UnpackLo64(b1, b5);
        m[3] = V::UnpackHi64(b1, b5);
        m[4] = V::UnpackLo64(b2, b6);
        m[5] = V::UnpackHi64(b2, b6);
        m[6] = V::UnpackLo64(b3, b7);
        m[7] = V::UnpackHi64(b3, b7);
    }

    // Packs 32-bit values to 16 bits; `saturated` gathers lanes that may not have
    // fit (a packed value at a limit).
    static T Pack(T low, T high, T& saturated) {
        const T p = V::Pack32(low, high);
        saturated = V::Or(saturated,
                          V::Or(V::Equal16(p, V::Set16(32767)), V::Equal16(p, V::Set16(-32768))));
        return p;
    }

    // m[r]: row r of the coefficients (rows 4-7 zero with `upperRowsZero`); on
    // success m[i] becomes row i of the samples. Returns false, with m undefined,
    // when the row pass's results do not fit 16 bits; `checked` false promises
    // that they do.
    static bool Run(T* m, bool upperRowsZero, bool checked) {
        Transpose(m);  // m[u]: coefficient u of every row
        T low[8], high[8];
        Pass<11>(m, 1024, upperRowsZero, false, low, high);
        if (checked) {
            T saturated = V::Zero();
            for (int i = 0; i < 8; ++i) {
                m[i] = Pack(low[i], high[i], saturated);  // row-pass result i of every row
            }
            if (V::Any(saturated)) {
                return false;
            }
        } else {
            for (int i = 0; i < 8; ++i) {
                m[i] = V::Pack32(low[i], high[i]);
            }
        }
        Transpose(m);  // m[v]: row v of the row pass's results
        Pass<18>(m, 131072, false, upperRowsZero, low, high);
        for (int i = 0; i < 8; ++i) {
            m[i] = V::Pack32(low[i], high[i]);  // within -8192..8191
        }
        return true;
    }
};

}  // namespace vx::simd
