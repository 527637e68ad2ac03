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

    // Output i and output 7 - i for four lanes, from the inputs interleaved in pairs
    // (0, 4), (2, 6), (1, 3), (5, 7): even part E from inputs 0, 2, 4, 6, odd part O
    // from 1, 3, 5, 7 (with `lowInputsOnly`, inputs 4 to 7 are zero); output i is
    // E + O, output 7 - i is E - O, since row 7 - i of K is row i with the odd
    // columns negated.
    template <int Shift>
    static void Outputs(int i, T x04, T x26, T x13, T x57, T round, bool lowInputsOnly, T& sum,
                        T& difference) {
        const std::int32_t* k = kIdctMatrix[i];
        const T e = V::Add32(
            V::Add32(V::Madd(x04, Factors(k[0], k[4])), V::Madd(x26, Factors(k[2], k[6]))), round);
        T o = V::Madd(x13, Factors(k[1], k[3]));
        if (!lowInputsOnly) {
            o = V::Add32(o, V::Madd(x57, Factors(k[5], k[7])));
        }
        sum = V::Shift32(V::Add32(e, o), Shift);
        difference = V::Shift32(V::Sub32(e, o), Shift);
    }

    // Packs 32-bit values to 16 bits; `saturated` gathers lanes that may not have
    // fit (a packed value at a limit).
    static T Pack(T low, T high, T& saturated) {
        const T p = V::Pack32(low, high);
        saturated = V::Or(saturated,
                          V::Or(V::Equal16(p, V::Set16(32767)), V::Equal16(p, V::Set16(-32768))));
        return p;
    }

    // One pass over eight lanes, in place: x[u] holds input u of every lane, and
    // becomes output u of every lane packed to 16 bits. With `lowLanesOnly` lanes
    // 4-7 of x are zero and so are their results. With `checked`, lanes whose
    // results may not fit are gathered in `saturated`; without, the caller knows
    // they fit. Each output is packed as soon as it is formed, which keeps the
    // values in flight within the registers.
    template <int Shift>
    static void Pass(T* x, std::int32_t round, bool lowLanesOnly, bool lowInputsOnly, bool checked,
                     T& saturated) {
        const T rounding = V::Set32(round);
        const T low04 = V::UnpackLo16(x[0], x[4]), high04 = V::UnpackHi16(x[0], x[4]);
        const T low26 = V::UnpackLo16(x[2], x[6]), high26 = V::UnpackHi16(x[2], x[6]);
        const T low13 = V::UnpackLo16(x[1], x[3]), high13 = V::UnpackHi16(x[1], x[3]);
        const T low57 = V::UnpackLo16(x[5], x[7]), high57 = V::UnpackHi16(x[5], x[7]);
        for (int i = 0; i < 4; ++i) {
            T lowSum, lowDifference, highSum = V::Zero(), highDifference = V::Zero();
            Outputs<Shift>(i, low04, low26, low13, low57, rounding, lowInputsOnly, lowSum,
                           lowDifference);
            if (!lowLanesOnly) {
                Outputs<Shift>(i, high04, high26, high13, high57, rounding, lowInputsOnly, highSum,
                               highDifference);
            }
            if (checked) {
                x[i] = Pack(lowSum, highSum, saturated);
                x[7 - i] = Pack(lowDifference, highDifference, saturated);
            } else {
                x[i] = V::Pack32(lowSum, highSum);
                x[7 - i] = V::Pack32(lowDifference, highDifference);
            }
        }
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

    // m[r]: row r of the coefficients (rows 4-7 zero with `upperRowsZero`); on
    // success m[i] becomes row i of the samples. Returns false, with m undefined,
    // when the row pass's results do not fit 16 bits; `checked` false promises
    // that they do.
    static bool Run(T* m, bool upperRowsZero, bool checked) {
        Transpose(m);  // m[u]: coefficient u of every row
        T saturated = V::Zero();
        Pass<11>(m, 1024, upperRowsZero, false, checked, saturated);  // m[i]: result i of every row
        if (checked && V::Any(saturated)) {
            return false;
        }
        Transpose(m);  // m[v]: row v of the row pass's results
        Pass<18>(m, 131072, false, upperRowsZero, false, saturated);  // within -8192..8191
        return true;
    }
};

}  // namespace vx::simd
