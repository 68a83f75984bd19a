#pragma once
// A transfer curve as a table of cubic pieces, for the kernels that run a curve on every pixel.
// The table is filled by calling the system's own curve function (an entry of
// `colorscience::gamma::to_linear` or `from_linear`); no formula is restated here.
//
// Cells: an input's sign, exponent and top kCellBits mantissa bits pick its cell, so cells are
// evenly spaced relative to their size from 2^kLowExponent up to 2^kHighExponent on both sides
// of zero; the input's remaining mantissa bits are its exact position t in [0, 1) inside the
// cell. A cell holds a cubic in t fitted to the function through the cell's first value, which
// is therefore returned exactly.
//
// Self-checking: when a cell is built its cubic is compared with the function at 33 points
// across the cell and at the cell's last float; a cell further than kCheckedSteps floats from
// the function at any of them is left to the function, and so is a cell where the curve crosses
// or touches zero (next to a crossing, results are far smaller than the cubic's terms). So are
// inputs the cells do not cover (|x| below 2^kLowExponent other than ±0, |x| from
// 2^kHighExponent on) and any result that is not finite; infinities and NaNs take the function's
// results kept from the build. A cell where the curve is NaN throughout gives that NaN.
//
// Bound: every result is the function's own or within kBoundSteps floats of it (floats counted
// along the number line, so +0 and -0 are one value), a relative 2^-19. Between check points the
// curves computed in double precision stay within a float or two of the checked error; the
// curves that are defined in single precision wobble by some floats at that scale, which the
// margin up to kBoundSteps covers. The tests hold the bound for every key, on dense inputs.
//
// Tables are shared by the whole process: `CurveTable::decoder` and `encoder` build the table of
// a (key, range) on first use, once, whichever thread asks; curves by key never change.

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "colour_science/transfer_curves.h"
#include "kernels/colour_vectors.h"

namespace hvk {

class CurveTable {
public:
    static constexpr int kCellBits = 7;            // cells per octave: 2^kCellBits
    static constexpr int kLowExponent = -24;       // the smallest half-float step
    static constexpr int kHighExponent = 16;       // beyond the largest half float
    static constexpr uint32_t kCheckedSteps = 12;  // allowed at a cell's check points
    static constexpr uint32_t kBoundSteps = 32;    // held for every input

    // A cubic c0 + c1 t + c2 t^2 + c3 t^3; c0 is NaN in a cell left to the function (and c1
    // is NaN too where the curve is NaN throughout the cell).
    struct alignas(16) Cell {
        float c0, c1, c2, c3;
    };

    CurveTable(colorscience::gamma::curve_function function, colorscience::data_range::type range);

    // The process's table of a decoding (to_linear) or encoding (from_linear) curve key over a
    // code-value range, or nullptr for a key without a curve.
    static const CurveTable* decoder(int32_t key, colorscience::data_range::type range);
    static const CurveTable* encoder(int32_t key, colorscience::data_range::type range);

    // The curve at x.
    float operator()(float x) const {
        const float r = from_cell(x);
        return is_finite(r) ? r : resolve(x);
    }
    // The curve at each of r, g and b.
    void operator()(float& r, float& g, float& b) const { r = (*this)(r), g = (*this)(g), b = (*this)(b); }

#ifdef __AVX2__
    // The curve at each of eight values; the same results as operator() on each.
    f8 operator()(f8 x) const {
        __m256 v[1] = {x.v};
        evaluate(v);
        return v[0];
    }
    // The same on three vectors (the channels of eight pixels) at once.
    void operator()(f8& r, f8& g, f8& b) const {
        __m256 v[3] = {r.v, g.v, b.v};
        evaluate(v);
        r = v[0], g = v[1], b = v[2];
    }

    // The curve at each value of N vectors, in place. Each step is taken for all N before the
    // next, so that the processor overlaps the N lookups' long chains of dependent steps.
    template <int N>
    [[gnu::always_inline]] void evaluate(__m256 (&v)[N]) const {
        alignas(32) int32_t index[N][8];
        __m256 t[N];
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) {
            const __m256i bits = _mm256_castps_si256(v[k]);
            const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi32(0x7fffffff));
            const __m256i key =
                _mm256_sub_epi32(_mm256_srli_epi32(magnitude, kFractionBits), _mm256_set1_epi32(kLowKey));
            const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_set1_epi32(int32_t(kCoveredCells)), key),
                                                    _mm256_cmpgt_epi32(key, _mm256_set1_epi32(-1)));
            __m256i cell =
                _mm256_blendv_epi8(_mm256_set1_epi32(1), _mm256_add_epi32(key, _mm256_set1_epi32(2)), inside);
            cell = _mm256_andnot_si256(_mm256_cmpeq_epi32(magnitude, _mm256_setzero_si256()), cell);
            cell = _mm256_add_epi32(
                cell, _mm256_and_si256(_mm256_srai_epi32(bits, 31), _mm256_set1_epi32(int32_t(kCellsPerSign))));
            _mm256_store_si256(reinterpret_cast<__m256i*>(index[k]), _mm256_slli_epi32(cell, 2));
            t[k] = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(bits, _mm256_set1_epi32(int32_t(kFractionMask)))),
                                 _mm256_set1_ps(kPositionStep));
        }
        // Each lane's cubic loaded whole and the eight transposed into coefficient vectors
        // (faster than four gathers).
        const float* base = &cells_[0].c0;
        __m256 c[N][4];
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k)
#pragma GCC unroll 4
            for (int lane = 0; lane < 4; ++lane)
                c[k][lane] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(base + index[k][lane])),
                                                  _mm_load_ps(base + index[k][lane + 4]), 1);
        static_assert(N <= 8, "one byte of the mask per vector");
        uint64_t missed = 0;
        __m256 r[N];
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) {
            transpose_halves(c[k][0], c[k][1], c[k][2], c[k][3]);
            r[k] =
                _mm256_fmadd_ps(_mm256_fmadd_ps(_mm256_fmadd_ps(c[k][3], t[k], c[k][2]), t[k], c[k][1]), t[k], c[k][0]);
            // NaN or infinite lanes go the slow way.
            const __m256 magnitude = _mm256_and_ps(r[k], _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
            missed |=
                uint64_t(_mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(3.40282347e+38f), _CMP_NLE_UQ)))
                << (8 * k);
        }
        if (missed) resolve_lanes(v, r, N, missed);
#pragma GCC unroll 8
        for (int k = 0; k < N; ++k) v[k] = r[k];
    }
#endif

    // True where the table hands x to the function.
    bool defers(float x) const {
        const Cell& c = cells_[cell_index(std::bit_cast<uint32_t>(x))];
        return !is_finite(evaluate(c, position(std::bit_cast<uint32_t>(x)))) && !is_undefined(c);
    }
    // The function itself at x.
    float call(float x) const { return function_({x, x, x}, range_).x; }

    colorscience::gamma::curve_function function() const { return function_; }
    colorscience::data_range::type range() const { return range_; }

    // Floats between a and b along the number line (0 for +0 and -0); NaN is far from all.
    static uint32_t float_steps(float a, float b);

    // Cells per sign: one for zero, one for inputs outside the cells, then the covered cells.
    static constexpr uint32_t kCoveredCells = uint32_t(kHighExponent - kLowExponent) << kCellBits;
    static constexpr uint32_t kCellsPerSign = kCoveredCells + 2;

private:
    static constexpr int kFractionBits = 23 - kCellBits;
    static constexpr uint32_t kFractionMask = (1u << kFractionBits) - 1;
    static constexpr int32_t kLowKey = (127 + kLowExponent) << kCellBits;
    static constexpr float kPositionStep = 1.0f / float(1u << kFractionBits);

    static bool is_finite(float r) { return r - r == 0.0f; }

    static uint32_t cell_index(uint32_t bits) {
        const uint32_t magnitude = bits & 0x7fffffffu;
        const int32_t key = int32_t(magnitude >> kFractionBits) - kLowKey;
        const uint32_t cell = magnitude == 0 ? 0 : (key >= 0 && key < int32_t(kCoveredCells) ? uint32_t(key) + 2 : 1);
        return cell + (bits >> 31) * kCellsPerSign;
    }

    // A cell where the curve is NaN throughout: c0 is that NaN and c1 is NaN too.
    static bool is_undefined(const Cell& c) { return c.c1 != c.c1; }
    // x whose cell gives no finite result: the cell's NaN, or the function's own result (kept
    // from the build for infinities and NaNs, which every curve treats alike whatever the NaN).
    float resolve(float x) const {
        const uint32_t bits = std::bit_cast<uint32_t>(x);
        if (!is_finite(x)) return x != x ? nan_[bits >> 31] : infinity_[bits >> 31];
        const Cell& c = cells_[cell_index(bits)];
        return is_undefined(c) ? c.c0 : call(x);
    }

#ifdef __AVX2__
    // Replaces the lanes of r[0 .. n) set in `lanes` (byte k for vector k) by the results of
    // resolve() on the same lanes of x, calling the function on three values at a time.
    void resolve_lanes(const __m256* x, __m256* r, int n, uint64_t lanes) const;
#endif

    // The cubic of x's cell at x: NaN or infinite where the table leaves x to the function.
    float from_cell(float x) const {
        const uint32_t bits = std::bit_cast<uint32_t>(x);
        return evaluate(cells_[cell_index(bits)], position(bits));
    }
    static float position(uint32_t bits) { return float(bits & kFractionMask) * kPositionStep; }
    static float evaluate(const Cell& c, float t) {
        return std::fma(std::fma(std::fma(c.c3, t, c.c2), t, c.c1), t, c.c0);
    }

    void build();
    Cell fit(uint32_t firstBits) const;

    colorscience::gamma::curve_function function_;
    colorscience::data_range::type range_;
    std::vector<Cell> cells_;
    float infinity_[2] = {};  // the function at +inf and -inf
    float nan_[2] = {};       // at a NaN with the sign bit clear and set
};

}  // namespace hvk
