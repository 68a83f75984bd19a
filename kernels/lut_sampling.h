#pragma once
// Tetrahedral lookup in a cube held as a 3D RGBA float texture: red on x, green on y, blue on z,
// lattice point i of an axis at input value i / (size - 1). Inputs outside [0, 1] take the
// cube's edge (a cube holds no values beyond it). Shared by the frame's LUT kernel and the
// kernel that composes camera-match cubes, so both sample the same way.

#include <algorithm>
#include <cstdint>

#include "kernels/kernel_support.h"

#ifdef __AVX2__
#include "maths/simd.h"
#endif

namespace hvk {

// Where v falls on a lattice of `points` points over [0, 1] (point i at i / (points - 1)): the
// cell `k` in [0, points - 2] and the fraction `f` in [0, 1] across it. Values below 0 and NaN
// take the first point, values above 1 the last.
inline void lattice_cell(float v, uint32_t points, uint32_t& k, float& f) {
    const float top = float(points - 1);
    float x = v * top;
    x = x > 0.0f ? x : 0.0f;  // NaN goes to 0 too
    x = x < top ? x : top;
    k = static_cast<uint32_t>(x);
    if (k >= points - 1) k = points - 2;
    f = x - float(k);
}

#ifdef __AVX2__
// The same for eight values, step for step: MAXPS gives its second operand (+0) for NaN and -0
// as the select does.
inline void lattice_cell(__m256 v, uint32_t points, __m256i& k, __m256& f) {
    const __m256 top = _mm256_set1_ps(float(points - 1));
    __m256 x = _mm256_mul_ps(v, top);
    x = _mm256_max_ps(x, _mm256_setzero_ps());
    x = _mm256_min_ps(x, top);
    k = _mm256_min_epi32(_mm256_cvttps_epi32(x), _mm256_set1_epi32(int32_t(points) - 2));
    f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(k));
}
#endif

struct CubeLut {
    const float* texels = nullptr;  // RGBA, red index fastest
    uint32_t size = 0;
    uint64_t rowStride = 0;    // floats per row
    uint64_t sliceStride = 0;  // floats per slice

    // Refuses anything but a cubic 3D RGBA float texture of at least 2 points.
    explicit CubeLut(const hv_texture_binding& t) {
        if (!t.data) throw Refusal("no 3D LUT texture bound");
        if (t.dimensions != 3 || t.pixel_format != HV_PIXEL_FORMAT_RGBA32_FLOAT || t.width != t.height ||
            t.width != t.depth || t.width < 2)
            throw Refusal("the LUT texture is not a cube of RGBA floats");
        texels = reinterpret_cast<const float*>(t.data);
        size = t.width;
        rowStride = t.bytes_per_row / 4;
        sliceStride = t.bytes_per_image / 4;
        offsetsFit = sliceStride * size + rowStride + 8 < (uint64_t(1) << 31);
    }

    // Whether every float of the cube lies within a signed 32-bit offset of the first, which the
    // eight-at-a-time lookup needs.
    bool offsetsFit = false;

    // Looks (r, g, b) up and writes the result's red, green and blue to out.
    void sample(float r, float g, float b, float* out) const {
        uint32_t ir, ig, ib;
        float fr, fg, fb;
        lattice_cell(r, size, ir, fr);
        lattice_cell(g, size, ig, fg);
        lattice_cell(b, size, ib, fb);
        // Tetrahedral interpolation: the cell is split into six tetrahedra along its grey
        // diagonal, and each lookup blends the four corners of the one that holds the input.
        const float* p000 = texels + ib * sliceStride + ig * rowStride + uint64_t(ir) * 4;
        const float* p111 = p000 + sliceStride + rowStride + 4;
        const uint64_t dr = 4, dg = rowStride, db = sliceStride;
        // The tetrahedron follows the order of the three fractions: from p000 along the axis of
        // the largest, then the middle one, to p111. Chosen with selects, not branches, since a
        // frame's colours come in no order.
        const float hi = std::max(fr, std::max(fg, fb)), lo = std::min(fr, std::min(fg, fb));
        const float mid = std::max(std::min(fr, fg), std::min(std::max(fr, fg), fb));
        const uint64_t axisHi = (fr >= fg && fr >= fb) ? dr : (fg >= fb ? dg : db);
        const uint64_t axisLo = (fb <= fg && fb <= fr) ? db : (fg <= fr ? dg : dr);
        const uint64_t first = axisHi, second = dr + dg + db - axisLo;
        const float w0 = 1.0f - hi, w1 = hi - mid, w2 = mid - lo, w3 = lo;
        const float* p1 = p000 + first;
        const float* p2 = p000 + second;
        for (int c = 0; c < 3; ++c) out[c] = w0 * p000[c] + w1 * p1[c] + w2 * p2[c] + w3 * p111[c];
    }

    // Looks up a run of n RGBA pixels in place, alpha kept: exactly what sample() gives for
    // each pixel, only faster.
    void sample_run(float* rgba, uint32_t n) const {
        uint32_t i = 0;
#ifdef __AVX2__
        if (offsetsFit)
            for (; i + 8 <= n; i += 8) sample_eight(rgba + 4 * i);
#endif
        sample_run_scalar(rgba + 4 * i, n - i);
    }

    // The same run, one pixel at a time.
    void sample_run_scalar(float* rgba, uint32_t n) const {
        for (uint32_t i = 0; i < n; ++i) sample(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2], rgba + 4 * i);
    }

#ifdef __AVX2__
    // Eight pixels: the cell, tetrahedron and weights of all eight found side by side with the
    // very operations of sample() (selects become blends, min/max the same choices), then each
    // pixel's four corners blended as four-float vectors, in sample()'s order of sums.
    void sample_eight(float* p) const {
        const __m256 q0 = _mm256_loadu_ps(p), q1 = _mm256_loadu_ps(p + 8);
        const __m256 q2 = _mm256_loadu_ps(p + 16), q3 = _mm256_loadu_ps(p + 24);
        // Channels side by side, pixels in the lane order 0 2 4 6 1 3 5 7.
        const __m256 t0 = _mm256_unpacklo_ps(q0, q1), t1 = _mm256_unpackhi_ps(q0, q1);
        const __m256 t2 = _mm256_unpacklo_ps(q2, q3), t3 = _mm256_unpackhi_ps(q2, q3);
        const __m256 r = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
        const __m256 g = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
        const __m256 b = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));

        __m256i ir, ig, ib;
        __m256 fr, fg, fb;
        lattice_cell(r, size, ir, fr);
        lattice_cell(g, size, ig, fg);
        lattice_cell(b, size, ib, fb);
        const __m256 hi = _mm256_max_ps(fr, _mm256_max_ps(fg, fb));
        const __m256 lo = _mm256_min_ps(fr, _mm256_min_ps(fg, fb));
        const __m256 mid = _mm256_max_ps(_mm256_min_ps(fr, fg), _mm256_min_ps(_mm256_max_ps(fr, fg), fb));
        const __m256i dr = _mm256_set1_epi32(4), dg = _mm256_set1_epi32(int32_t(rowStride));
        const __m256i db = _mm256_set1_epi32(int32_t(sliceStride));
        const auto select = [](__m256 mask, __m256i yes, __m256i no) {
            return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(no), _mm256_castsi256_ps(yes), mask));
        };
        const __m256 rHi = _mm256_and_ps(_mm256_cmp_ps(fr, fg, _CMP_GE_OQ), _mm256_cmp_ps(fr, fb, _CMP_GE_OQ));
        const __m256i axisHi = select(rHi, dr, select(_mm256_cmp_ps(fg, fb, _CMP_GE_OQ), dg, db));
        const __m256 bLo = _mm256_and_ps(_mm256_cmp_ps(fb, fg, _CMP_LE_OQ), _mm256_cmp_ps(fb, fr, _CMP_LE_OQ));
        const __m256i axisLo = select(bLo, db, select(_mm256_cmp_ps(fg, fr, _CMP_LE_OQ), dg, dr));
        const __m256i diagonal = _mm256_add_epi32(_mm256_add_epi32(dr, dg), db);
        alignas(32) int32_t base[8], first[8], second[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(base),
                           _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(ib, db), _mm256_mullo_epi32(ig, dg)),
                                            _mm256_slli_epi32(ir, 2)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(first), axisHi);
        _mm256_store_si256(reinterpret_cast<__m256i*>(second), _mm256_sub_epi32(diagonal, axisLo));
        const __m256 w0 = _mm256_sub_ps(_mm256_set1_ps(1.0f), hi), w1 = _mm256_sub_ps(hi, mid);
        const __m256 w2 = _mm256_sub_ps(mid, lo), w3 = lo;

        // Lanes k and k + 4 hold the neighbouring pixels 2k and 2k + 1: blend them together,
        // one pixel in each half of a vector.
        const int32_t toCorner111 = int32_t(sliceStride + rowStride + 4);
        for (int k = 0; k < 4; ++k) {
            const __m256i pick = _mm256_setr_epi32(k, k, k, k, k + 4, k + 4, k + 4, k + 4);
            const float* a = texels + base[k];
            const float* b = texels + base[k + 4];
            const auto corners = [](const float* lower, const float* upper) {
                return _mm256_loadu2_m128(upper, lower);
            };
            const __m256 c0 = corners(a, b);
            const __m256 c1 = corners(a + first[k], b + first[k + 4]);
            const __m256 c2 = corners(a + second[k], b + second[k + 4]);
            const __m256 c3 = corners(a + toCorner111, b + toCorner111);
            const __m256 sum =
                _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_permutevar8x32_ps(w0, pick), c0),
                                                          _mm256_mul_ps(_mm256_permutevar8x32_ps(w1, pick), c1)),
                                            _mm256_mul_ps(_mm256_permutevar8x32_ps(w2, pick), c2)),
                              _mm256_mul_ps(_mm256_permutevar8x32_ps(w3, pick), c3));
            float* px = p + 8 * k;
            _mm256_storeu_ps(px, _mm256_blend_ps(sum, _mm256_loadu_ps(px), 0b10001000));  // alpha kept
        }
    }
#endif
};

}  // namespace hvk
