#pragma once
// The 3 x 3 block of a matrix applied to the (r, g, b) of a run of RGBA pixels in place, alpha
// kept. Each row is summed left to right in single precision without fused multiply-adds, as
// the CPU's matrix-vector product (`math::matrix4 * math::vector3`) does, so results are the
// CPU's bit for bit; the vector path gives the same bits as the portable one.

#include <cstdint>

#include "kernels/rgb_vectors.h"
#include "maths/matrix4.h"

namespace hvk {

inline void apply_rgb_matrix_portable(const math::matrix4<float>& M, float* p, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const math::vector3<float> v = M * math::vector3<float>{p[4 * i], p[4 * i + 1], p[4 * i + 2]};
        p[4 * i] = v.x, p[4 * i + 1] = v.y, p[4 * i + 2] = v.z;
    }
}

#ifdef __AVX2__
// The block's nine entries broadcast, for eight pixels held as vectors of red, green and blue.
struct RgbMatrix8 {
    __m256 m[9];
    explicit RgbMatrix8(const math::matrix4<float>& M) {
        for (int row = 0; row < 3; ++row)
            for (int c = 0; c < 3; ++c) m[3 * row + c] = _mm256_set1_ps(M(row, c));
    }
    void apply(RgbaVectors& v) const {
        const auto row = [&](int k) {
            return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[k], v.r), _mm256_mul_ps(m[k + 1], v.g)),
                                 _mm256_mul_ps(m[k + 2], v.b));
        };
        const __m256 r = row(0), g = row(3), b = row(6);
        v.r = r, v.g = g, v.b = b;
    }
};
#endif

inline void apply_rgb_matrix(const math::matrix4<float>& M, float* p, uint32_t n) {
    uint32_t i = 0;
#ifdef __AVX2__
    const RgbMatrix8 M8(M);
    for (; i + 8 <= n; i += 8) {
        RgbaVectors v = load_rgba8(p + 4 * i);
        M8.apply(v);
        store_rgba8(p + 4 * i, v);
    }
#endif
    apply_rgb_matrix_portable(M, p + 4 * i, n - i);
}

}  // namespace hvk
