// Building, sharing and running the transfer-curve tables.

#include "kernels/curve_table.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <mutex>

// oneTBB is not built with ThreadSanitizer, which reports the scheduler's own synchronisation as
// races; under it a table's cells are built on the asking thread alone.
#if defined(__SANITIZE_THREAD__)
#define HV_CURVE_TABLE_SERIAL_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HV_CURVE_TABLE_SERIAL_BUILD 1
#endif
#endif

namespace hvk {

namespace {

using colorscience::gamma::curve_function;
namespace data_range = colorscience::data_range;

// Fitting samples per cell: t = j / kFitIntervals for j = 0 .. kFitIntervals (the last is the
// next cell's first value); check points: t = j / kCheckIntervals for j below kCheckIntervals,
// and the cell's last float.
constexpr int kFitIntervals = 16;
constexpr int kCheckIntervals = 32;

// The least-squares cubic through (0, y0): c1..c3 = P (y_j - y0), j = 1 .. kFitIntervals. P is
// the pseudo-inverse of the samples' powers of t, the same for every cell.
struct Projection {
    std::array<std::array<double, kFitIntervals>, 3> rows{};

    Projection() {
        double G[3][3] = {};
        for (int j = 1; j <= kFitIntervals; ++j) {
            const double t = double(j) / kFitIntervals;
            const double p[3] = {t, t * t, t * t * t};
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) G[a][b] += p[a] * p[b];
        }
        // The inverse of the 3 x 3 Gram matrix by cofactors.
        const double det = G[0][0] * (G[1][1] * G[2][2] - G[1][2] * G[2][1]) -
                           G[0][1] * (G[1][0] * G[2][2] - G[1][2] * G[2][0]) +
                           G[0][2] * (G[1][0] * G[2][1] - G[1][1] * G[2][0]);
        double inv[3][3];
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                const int r0 = (b + 1) % 3, r1 = (b + 2) % 3, q0 = (a + 1) % 3, q1 = (a + 2) % 3;
                inv[a][b] = (G[r0][q0] * G[r1][q1] - G[r0][q1] * G[r1][q0]) / det;
            }
        for (int j = 1; j <= kFitIntervals; ++j) {
            const double t = double(j) / kFitIntervals;
            const double p[3] = {t, t * t, t * t * t};
            for (int a = 0; a < 3; ++a) rows[a][j - 1] = inv[a][0] * p[0] + inv[a][1] * p[1] + inv[a][2] * p[2];
        }
    }
};

const Projection& projection() {
    static const Projection p;
    return p;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The table cache: one slot per direction, key and range (full, legal, any other value).
struct SharedTables {
    std::once_flag built[2][colorscience::gamma::curve_map::key_limit][3];
    std::unique_ptr<CurveTable> table[2][colorscience::gamma::curve_map::key_limit][3];
};

const CurveTable* shared(int direction, const colorscience::gamma::curve_map& map, int32_t key,
                         data_range::type range) {
    const curve_function f = map.find(key);
    if (!f) return nullptr;
    // Never destroyed, so that a dispatch still running while the process exits reads whole
    // tables.
    static SharedTables& tables = *new SharedTables;
    const int r = range == data_range::full ? 0 : range == data_range::legal ? 1 : 2;
    // Any range other than full and legal takes neither range step, as unspecified does.
    const data_range::type canonical = r == 0 ? data_range::full : r == 1 ? data_range::legal : data_range::unspecified;
    std::call_once(tables.built[direction][key][r],
                   [&] { tables.table[direction][key][r] = std::make_unique<CurveTable>(f, canonical); });
    return tables.table[direction][key][r].get();
}

}  // namespace

CurveTable::CurveTable(curve_function function, data_range::type range)
    : function_(function), range_(range), cells_(2 * kCellsPerSign) {
    build();
}

const CurveTable* CurveTable::decoder(int32_t key, data_range::type range) {
    return shared(0, colorscience::gamma::to_linear, key, range);
}

const CurveTable* CurveTable::encoder(int32_t key, data_range::type range) {
    return shared(1, colorscience::gamma::from_linear, key, range);
}

uint32_t CurveTable::float_steps(float a, float b) {
    if (a != a || b != b) return std::numeric_limits<uint32_t>::max();
    const auto ordered = [](float f) {
        const int32_t i = std::bit_cast<int32_t>(f);
        return i < 0 ? int64_t(std::numeric_limits<int32_t>::min()) - i : int64_t(i);
    };
    const int64_t d = ordered(a) - ordered(b);
    const int64_t m = d < 0 ? -d : d;
    return m > int64_t(std::numeric_limits<uint32_t>::max() - 1) ? std::numeric_limits<uint32_t>::max() - 1
                                                                 : uint32_t(m);
}

void CurveTable::build() {
    projection();  // made before the threads need it
    for (uint32_t sign = 0; sign < 2; ++sign) {
        infinity_[sign] = call(sign ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity());
        nan_[sign] = call(sign ? -kNaN : kNaN);
        Cell* cells = &cells_[sign * kCellsPerSign];
        cells[0] = {call(sign ? -0.0f : 0.0f), 0.0f, 0.0f, 0.0f};
        cells[1] = {kNaN, 0.0f, 0.0f, 0.0f};
    }
    const auto buildCells = [&](uint32_t begin, uint32_t end) {
        for (uint32_t i = begin; i < end; ++i) {
            const uint32_t sign = i / kCoveredCells, key = i % kCoveredCells;
            const uint32_t firstBits = (sign << 31) | ((key + uint32_t(kLowKey)) << kFractionBits);
            cells_[sign * kCellsPerSign + 2 + key] = fit(firstBits);
        }
    };
#ifdef HV_CURVE_TABLE_SERIAL_BUILD
    buildCells(0, 2 * kCoveredCells);
#else
    // Cells are independent; the work is isolated so that a thread waiting here never picks up
    // an outer task that might ask for this same table.
    tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<uint32_t>(0, 2 * kCoveredCells, 256),
                          [&](const tbb::blocked_range<uint32_t>& r) { buildCells(r.begin(), r.end()); });
    });
#endif
}

CurveTable::Cell CurveTable::fit(uint32_t firstBits) const {
    // Function values at the fitting samples and the check points, three per call.
    constexpr int kFitShift = kFractionBits - 4, kCheckShift = kFractionBits - 5;
    static_assert((1 << 4) == kFitIntervals && (1 << 5) == kCheckIntervals);
    constexpr int kPoints = kCheckIntervals + 2;  // j / 32 for j = 0 .. 32, and the last float
    std::array<uint32_t, kPoints> bits;
    for (int j = 0; j <= kCheckIntervals; ++j) bits[j] = firstBits + (uint32_t(j) << kCheckShift);
    bits[kPoints - 1] = firstBits + kFractionMask;
    std::array<float, kPoints + 2> y{};
    for (int j = 0; j < kPoints; j += 3) {
        const auto x = [&](int k) { return std::bit_cast<float>(bits[std::min(j + k, kPoints - 1)]); };
        const auto v = function_({x(0), x(1), x(2)}, range_);
        y[j] = v.x, y[j + 1] = v.y, y[j + 2] = v.z;
    }
    static_assert(kCheckShift + 1 == kFitShift);

    const Projection& P = projection();
    const double y0 = y[0];
    double c[3] = {0, 0, 0};
    for (int j = 1; j <= kFitIntervals; ++j) {
        const double residual = double(y[2 * j]) - y0;
        for (int a = 0; a < 3; ++a) c[a] += P.rows[a][j - 1] * residual;
    }
    const Cell deferred{kNaN, 0.0f, 0.0f, 0.0f};
    // Where the curve is NaN from the cell's first float to its last (a curve undefined below
    // some input, such as a logarithm), the whole cell is: its result is that NaN.
    if (std::all_of(y.begin(), y.begin() + kPoints, [](float v) { return v != v; })) return {y[0], kNaN, 0.0f, 0.0f};
    // Where it is zero throughout (a curve clipped to 0), the cell gives that zero.
    if (std::all_of(y.begin(), y.begin() + kPoints, [](float v) { return v == 0.0f; })) return {y[0], 0.0f, 0.0f, 0.0f};
    // A cell where the curve crosses or touches zero is left to the function: next to the
    // crossing the results are far smaller than the cubic's terms, so their relative error is
    // not bounded. Transfer curves are monotonic, so the samples' signs show every crossing.
    const bool positive = y[0] > 0.0f;
    for (int j = 0; j < kPoints; ++j)
        if (!(positive ? y[j] > 0.0f : y[j] < 0.0f)) return deferred;
    const Cell cell{y[0], float(c[0]), float(c[1]), float(c[2])};
    if (!is_finite(cell.c0) || !is_finite(cell.c1) || !is_finite(cell.c2) || !is_finite(cell.c3)) return deferred;
    for (int j = 0; j < kPoints; ++j) {
        if (j == kCheckIntervals) continue;  // the next cell's first value
        const float r = evaluate(cell, position(bits[j]));
        if (!is_finite(r) || float_steps(r, y[j]) > kCheckedSteps) return deferred;
    }
    return cell;
}

#ifdef __AVX2__
void CurveTable::resolve_lanes(const __m256* x, __m256* r, int n, uint64_t lanes) const {
    alignas(32) float in[8 * 8], out[8 * 8];
    for (int k = 0; k < n; ++k) {
        _mm256_store_ps(in + 8 * k, x[k]);
        _mm256_store_ps(out + 8 * k, r[k]);
    }
    // Lanes whose result the table keeps (infinities, NaNs, cells NaN throughout) are filled at
    // once; the others wait for the function, which transforms three values per call.
    int waiting[8 * 8], count = 0;
    for (int i = 0; i < 8 * n; ++i) {
        if (!((lanes >> i) & 1)) continue;
        const uint32_t bits = std::bit_cast<uint32_t>(in[i]);
        if (!is_finite(in[i]) || is_undefined(cells_[cell_index(bits)]))
            out[i] = resolve(in[i]);
        else
            waiting[count++] = i;
    }
    for (int j = 0; j < count; j += 3) {
        const int a = waiting[j], b = waiting[std::min(j + 1, count - 1)], c = waiting[std::min(j + 2, count - 1)];
        const auto f = function_({in[a], in[b], in[c]}, range_);
        out[a] = f.x, out[b] = f.y, out[c] = f.z;
    }
    for (int k = 0; k < n; ++k) r[k] = _mm256_load_ps(out + 8 * k);
}
#endif

}  // namespace hvk
