#include "tools/sample_data/reverse_lut_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <thread>

#include "kernels/lut_sampling.h"

namespace sampledata {

namespace {

constexpr int kPoints = 64;
constexpr colorscience::gamut::type kAces2065 = 13;  // ACES AP0
constexpr std::size_t kNodes = std::size_t(kPoints) * kPoints * kPoints;
// Greys of each source camera that the grey diagonal is fitted to, from code 0 to 1.
constexpr std::size_t kGreySteps = 4096;

// A tetrahedron's four corners run from its lowest to its highest lattice point, each a step of
// one or more axes from the one before; so every pair of corners differs by one of seven
// positive steps (red 1, green 2, blue 4 as bits). The normal equations keep, for each lattice
// point, its own coefficient (slot 0) and those of its seven forward neighbours.
constexpr int kSlots = 8;
constexpr std::array<int, 8> kSlotOfBits = {0, 1, 2, 4, 3, 5, 6, 7};
constexpr std::ptrdiff_t kRow = kPoints, kSlice = std::ptrdiff_t(kPoints) * kPoints;
constexpr std::array<std::ptrdiff_t, 8> kStepOfSlot = {0,        1,          kRow,          kSlice,
                                                       1 + kRow, 1 + kSlice, kRow + kSlice, 1 + kRow + kSlice};

// The render's tetrahedron and weights for an interchange value (the LUT kernels' lattice_cell
// and corner choice, in single precision as there).
struct Tetrahedron {
    std::array<std::size_t, 4> node;
    std::array<int, 4> bits;
    std::array<double, 4> weight;
};

void cell(float v, std::size_t& k, float& f) {
    std::uint32_t index = 0;
    hvk::lattice_cell(v, kPoints, index, f);
    k = index;
}

Tetrahedron tetrahedron(const float* u) {
    std::size_t ir, ig, ib;
    float fr, fg, fb;
    cell(u[0], ir, fr);
    cell(u[1], ig, fg);
    cell(u[2], ib, fb);
    const float hi = std::max(fr, std::max(fg, fb)), lo = std::min(fr, std::min(fg, fb));
    const float mid = std::max(std::min(fr, fg), std::min(std::max(fr, fg), fb));
    const int axisHi = (fr >= fg && fr >= fb) ? 1 : (fg >= fb ? 2 : 4);
    const int axisLo = (fb <= fg && fb <= fr) ? 4 : (fg <= fr ? 2 : 1);
    const std::size_t base = ir + kPoints * (ig + kPoints * ib);
    Tetrahedron t;
    t.bits = {0, axisHi, 7 - axisLo, 7};
    for (int k = 0; k < 4; ++k) t.node[k] = base + std::size_t(kStepOfSlot[kSlotOfBits[t.bits[k]]]);
    t.weight = {1.0f - hi, hi - mid, mid - lo, lo};
    return t;
}

// The weight of one source lattice point in the fit, before the target is known. Greys count
// most (they must come out within half a code value); colours outside ACES 2065-1 (imaginary,
// beyond the spectral locus) count next to nothing, so that they only steer lattice points that
// nothing else reaches and leave the cells they share with real colours to those; colours near
// grey, which is most of what a scene holds, count more than saturated ones.
double source_weight(const rgb& aces, bool grey) {
    if (grey) return 50.0;
    const double lowest = std::min({aces.x, aces.y, aces.z});
    const double highest = std::max({aces.x, aces.y, aces.z});
    const double top = std::max({std::fabs(lowest), std::fabs(highest), 0.01});
    if (lowest < -0.0005 * top) return 0.001;
    const double saturation = highest > 0 ? std::clamp((highest - lowest) / highest, 0.0, 1.0) : 1.0;
    return 1.0 + 4.0 * (1.0 - saturation);
}

// Colours outside the target's code values count little, so that the cells they share with
// colours the target records fit those: above its top next to nothing from just beyond it; below
// its black somewhat more, down to a tenth of the range, since the target's darkest saturated
// colours lie between lattice points that reach there.
double target_weight(const rgb& code) {
    const double low = std::min({code.x, code.y, code.z});
    const double high = std::max({code.x, code.y, code.z});
    if (low < -0.1 || high > 1.01) return 0.001;
    return low < 0 ? 0.3 : 1.0;
}

// The normal equations of the fit: a symmetric matrix of kSlots coefficients a lattice point,
// and a right-hand side of three channels a lattice point.
struct NormalEquations {
    std::vector<double> matrix = std::vector<double>(kNodes * kSlots, 0.0);
    std::vector<double> rhs = std::vector<double>(kNodes * 3, 0.0);

    void add(const Tetrahedron& t, double weight, const rgb& y) {
        for (int a = 0; a < 4; ++a) {
            const double wa = weight * t.weight[a];
            if (wa == 0) continue;
            double* row = &matrix[t.node[a] * kSlots];
            row[0] += wa * t.weight[a];
            for (int b = a + 1; b < 4; ++b) row[kSlotOfBits[t.bits[b] ^ t.bits[a]]] += wa * t.weight[b];
            double* r = &rhs[t.node[a] * 3];
            r[0] += wa * y.x;
            r[1] += wa * y.y;
            r[2] += wa * y.z;
        }
    }

    // out = matrix * x, for one channel: each lattice point gathers from its forward neighbours
    // (its own row) and from its backward neighbours (their rows, by symmetry).
    void multiply(const std::vector<double>& x, std::vector<double>& out) const {
        for (std::size_t i = 0; i < kNodes; ++i) {
            const double* row = &matrix[i * kSlots];
            double sum = row[0] * x[i];
            for (int s = 1; s < kSlots; ++s) {
                const std::size_t step = std::size_t(kStepOfSlot[s]);
                if (i + step < kNodes) sum += row[s] * x[i + step];
                if (i >= step) sum += matrix[(i - step) * kSlots + s] * x[i - step];
            }
            out[i] = sum;
        }
    }
};

// Conjugate gradients with a diagonal preconditioner on one channel, from x. The sampled lattice
// values are a close start, so a few dozen steps settle the fit to far below a code value.
constexpr int kIterations = 30;

void solve(const NormalEquations& equations, const std::vector<double>& rhs, std::vector<double>& x) {
    std::vector<double> residual(kNodes), z(kNodes), direction(kNodes), product(kNodes), inverse_diagonal(kNodes);
    for (std::size_t i = 0; i < kNodes; ++i) inverse_diagonal[i] = 1.0 / equations.matrix[i * kSlots];
    equations.multiply(x, product);
    double rz = 0;
    for (std::size_t i = 0; i < kNodes; ++i) {
        residual[i] = rhs[i] - product[i];
        z[i] = residual[i] * inverse_diagonal[i];
        direction[i] = z[i];
        rz += residual[i] * z[i];
    }
    const double first = rz;
    for (int iteration = 0; iteration < kIterations && rz > 1e-14 * first && rz > 0; ++iteration) {
        equations.multiply(direction, product);
        double dp = 0;
        for (std::size_t i = 0; i < kNodes; ++i) dp += direction[i] * product[i];
        if (!(dp > 0)) break;
        const double alpha = rz / dp;
        double next = 0;
        for (std::size_t i = 0; i < kNodes; ++i) {
            x[i] += alpha * direction[i];
            residual[i] -= alpha * product[i];
            z[i] = residual[i] * inverse_diagonal[i];
            next += residual[i] * z[i];
        }
        const double beta = next / rz;
        rz = next;
        for (std::size_t i = 0; i < kNodes; ++i) direction[i] = z[i] + beta * direction[i];
    }
}

double finite_or(double v, double otherwise) { return std::isfinite(v) ? v : otherwise; }

// A target code value as the fit aims at it: colours far outside the target's code values (a
// saturated colour of a wider camera, whose curve as it stands runs on to huge values) are aimed
// at the edge of a band around the code range, so that their few and lightly weighted points do
// not fling the lattice values of cells that also hold colours the target does record.
constexpr double kAimLow = -0.25, kAimHigh = 1.25;
rgb bounded(const rgb& y) {
    return {std::clamp(y.x, kAimLow, kAimHigh), std::clamp(y.y, kAimLow, kAimHigh), std::clamp(y.z, kAimLow, kAimHigh)};
}

// The lattice points on the grey diagonal of the cube.
constexpr std::size_t kDiagonalStep = 1 + kPoints + std::size_t(kPoints) * kPoints;
bool on_diagonal(std::size_t i) { return i % kDiagonalStep == 0; }

// The grey fit's reweighting: the error (code values) below which it does not weigh a source's
// greys up, its rounds, and the power of the errors whose sum it ends up least.
constexpr double kGreyTolerance = 0.3 / 1023.0;
constexpr int kGreyRounds = 40;
constexpr double kGreyPower = 8;

// The grey diagonal of the reverse LUT, one channel: greys look the cube up between diagonal
// lattice points only, so these 64 values alone decide how every grey comes out. A grey of a
// source camera comes out of the composed cube as the blend of the two source lattice greys around
// it, each of which is the blend of the two diagonal values around its interchange value; the
// diagonal is fitted by weighted least squares so that those blends give the target's code
// values of dense greys of every source camera. The normal equations are small: 64 unknowns.
struct DiagonalFit {
    std::array<std::array<double, kPoints>, kPoints> matrix{};
    std::array<double, kPoints> rhs{};

    void add(const std::array<std::size_t, 4>& node, const std::array<double, 4>& w, double weight, double y) {
        for (int a = 0; a < 4; ++a) {
            for (int b = 0; b < 4; ++b) matrix[node[a]][node[b]] += weight * w[a] * w[b];
            rhs[node[a]] += weight * w[a] * y;
        }
    }

    // Solved by Gaussian elimination, each value drawn gently towards `sampled`.
    std::array<double, kPoints> solve(const std::array<double, kPoints>& sampled, double pull) const {
        auto m = matrix;
        std::array<double, kPoints> r = rhs, x{};
        for (int k = 0; k < kPoints; ++k) {
            m[k][k] += pull;
            r[k] += pull * sampled[k];
        }
        for (int k = 0; k < kPoints; ++k)
            for (int i = k + 1; i < kPoints; ++i) {
                if (m[i][k] == 0) continue;
                const double factor = m[i][k] / m[k][k];
                for (int j = k; j < kPoints; ++j) m[i][j] -= factor * m[k][j];
                r[i] -= factor * r[k];
            }
        for (int k = kPoints - 1; k >= 0; --k) {
            double sum = r[k];
            for (int j = k + 1; j < kPoints; ++j) sum -= m[k][j] * x[j];
            x[k] = sum / m[k][k];
        }
        return x;
    }
};

// The grey diagonal of `target`'s reverse LUT (three channels), fitted to dense greys of every
// source as the composed cube blends them. A plain least-squares fit lets a source whose greys
// bend between its own lattice points (Apple Log's, Canon Log 3's toes) pull the diagonal off
// the exact values that the other sources' greys need; so the fit is reweighted round by round
// towards the least sum of high powers of the errors (close to the smallest worst error), each
// source's errors measured against what its own lattice allows: the conversion sampled at its
// lattice greys and blended between them, or kGreyTolerance where that is closer.
std::array<std::array<double, kPoints>, 3> fit_grey_diagonal(const CameraColour& target,
                                                             const std::vector<const FitSource*>& sources) {
    const math::matrix4<double> to_target = math::matrix4<double>::inverse(target.interchange_matrix());
    struct GreySample {
        std::array<std::size_t, 4> node;
        std::array<double, 4> w;
        double weight;
        double y[3];
        double tolerance;
    };
    std::vector<GreySample> samples;
    for (const FitSource* source : sources) {
        // The interchange values of the source's lattice greys, and the diagonal cells they fall in.
        std::array<std::size_t, kPoints> cell_of;
        std::array<float, kPoints> fraction_of;
        for (std::size_t k = 0; k < std::size_t(kPoints); ++k) {
            const float* u = &source->interchange[3 * k * kDiagonalStep];
            cell((u[0] + u[1] + u[2]) / 3.0f, cell_of[k], fraction_of[k]);
        }
        const auto target_code = [&](double level) {
            return target.encode_as_it_stands(apply(to_target, rgb{level, level, level}));
        };
        const std::size_t first = samples.size();
        double lattice_error = 0;
        for (std::size_t n = 0; n < source->grey.size(); ++n) {
            const rgb y = target_code(source->grey[n]);
            if (!std::isfinite(y.x) || !std::isfinite(y.y) || !std::isfinite(y.z)) continue;
            // Greys the target holds count; the others only steer what nothing else reaches.
            const bool held = std::min({y.x, y.y, y.z}) >= 0 && std::max({y.x, y.y, y.z}) <= 1;
            std::size_t k;
            float f;
            const double code = double(n) / double(source->grey.size() - 1);
            cell(static_cast<float>(code), k, f);
            if (held) {
                // The conversion at the source's two lattice greys around the code, blended.
                const double last = kPoints - 1;
                const rgb below = target_code(source->linear[3 * k * kDiagonalStep]);
                const rgb above = target_code(source->linear[3 * (k + 1) * kDiagonalStep]);
                const double t = code * last - double(k);
                lattice_error = std::max(lattice_error, std::fabs(below.x + t * (above.x - below.x) - y.x));
            }
            samples.push_back({{cell_of[k], cell_of[k] + 1, cell_of[k + 1], cell_of[k + 1] + 1},
                               {(1.0 - f) * (1.0 - fraction_of[k]), (1.0 - f) * fraction_of[k],
                                f * (1.0 - fraction_of[k + 1]), f * fraction_of[k + 1]},
                               held ? 1.0 : 0.01,
                               {bounded(y).x, bounded(y).y, bounded(y).z},
                               0.0});
        }
        const double tolerance = std::max(lattice_error, kGreyTolerance);
        for (std::size_t n = first; n < samples.size(); ++n) samples[n].tolerance = tolerance;
    }

    std::array<std::array<double, kPoints>, 3> sampled;
    for (int k = 0; k < kPoints; ++k) {
        const double u = double(k) / (kPoints - 1);
        const rgb v = target.from_interchange({u, u, u});
        const double value[3] = {v.x, v.y, v.z};
        for (int c = 0; c < 3; ++c) sampled[c][k] = std::clamp(finite_or(value[c], 0.0), -1.0, 2.0);
    }
    std::array<std::array<double, kPoints>, 3> greys;
    std::vector<double> multiplier(samples.size(), 1.0);
    for (int round = 0;; ++round) {
        for (int c = 0; c < 3; ++c) {
            DiagonalFit fit;
            for (std::size_t n = 0; n < samples.size(); ++n)
                fit.add(samples[n].node, samples[n].w, samples[n].weight * multiplier[n], samples[n].y[c]);
            greys[c] = fit.solve(sampled[c], 1e-3);
        }
        if (round == kGreyRounds) break;
        // Each held grey's weight grows with its error against its tolerance, then the held
        // greys' weights are brought back to a mean of 1.
        double total = 0;
        std::size_t held = 0;
        for (std::size_t n = 0; n < samples.size(); ++n) {
            const GreySample& s = samples[n];
            if (s.weight < 1.0) continue;
            double error = 0;
            for (int c = 0; c < 3; ++c) {
                double value = 0;
                for (int a = 0; a < 4; ++a) value += s.w[a] * greys[c][s.node[a]];
                error = std::max(error, std::fabs(value - s.y[c]));
            }
            // Towards the least sum of the errors' kGreyPower-th powers, the power rising from 2
            // over the rounds and each new weight averaged with the last, which keeps the rounds
            // steady.
            const double power = 2 + (kGreyPower - 2) * double(round + 1) / kGreyRounds;
            multiplier[n] = std::sqrt(multiplier[n] * std::pow(std::max(error / s.tolerance, 1e-3), power - 2));
            total += multiplier[n];
            ++held;
        }
        if (held == 0 || !(total > 0)) break;
        for (std::size_t n = 0; n < samples.size(); ++n)
            if (samples[n].weight >= 1.0) multiplier[n] *= double(held) / total;
    }
    return greys;
}

}  // namespace

FitSource fit_source(const CameraColour& camera) {
    FitSource source;
    source.interchange.resize(3 * kNodes);
    source.linear.resize(3 * kNodes);
    source.weight.resize(kNodes);
    const math::matrix4<double> to_aces = gamut_conversion(camera.space(), kAces2065);
    const double last = kPoints - 1;
    for (std::size_t i = 0; i < kNodes; ++i) {
        const std::size_t r = i % kPoints, g = (i / kPoints) % kPoints, b = i / (kPoints * kPoints);
        const rgb linear = camera.decode({double(r) / last, double(g) / last, double(b) / last});
        const rgb on_primaries = camera.to_interchange_primaries(linear);
        const double values[3] = {on_primaries.x, on_primaries.y, on_primaries.z};
        for (int c = 0; c < 3; ++c) {
            source.interchange[3 * i + c] = static_cast<float>(interchange_encode(values[c]));
            source.linear[3 * i + c] = static_cast<float>(values[c]);
        }
        source.weight[i] = static_cast<float>(source_weight(apply(to_aces, linear), r == g && g == b));
    }
    source.grey.resize(kGreySteps);
    for (std::size_t n = 0; n < kGreySteps; ++n) {
        const double code = double(n) / double(kGreySteps - 1);
        const rgb level = camera.to_interchange_primaries(camera.decode({code, code, code}));
        source.grey[n] = static_cast<float>((level.x + level.y + level.z) / 3.0);
    }
    return source;
}

camerapack::lut forward_lut(const FitSource& source) {
    camerapack::lut table{4, kPoints, std::vector<float>(4 * kNodes, 1.0f)};
    for (std::size_t i = 0; i < kNodes; ++i)
        for (int c = 0; c < 3; ++c) table.data[4 * i + c] = source.interchange[3 * i + c];
    return table;
}

std::vector<float> fit_reverse_lut(const CameraColour& target, const std::vector<const FitSource*>& sources) {
    NormalEquations equations;
    const math::matrix4<double> to_target = math::matrix4<double>::inverse(target.interchange_matrix());
    for (const FitSource* source : sources) {
        for (std::size_t i = 0; i < kNodes; ++i) {
            const float* u = &source->interchange[3 * i];
            // A colour the interchange does not hold is clamped to its edge: it says nothing about
            // the lattice values there.
            if (!(u[0] >= 0.0f && u[0] <= 1.0f && u[1] >= 0.0f && u[1] <= 1.0f && u[2] >= 0.0f && u[2] <= 1.0f))
                continue;
            const float* l = &source->linear[3 * i];
            const rgb y = target.encode_as_it_stands(apply(to_target, rgb{l[0], l[1], l[2]}));
            if (!std::isfinite(y.x) || !std::isfinite(y.y) || !std::isfinite(y.z)) continue;
            equations.add(tetrahedron(u), source->weight[i] * target_weight(y), bounded(y));
        }
    }

    // The grey diagonal, fitted on its own and then held: the other lattice points are fitted
    // around it, so that colours never bend the greys.
    const std::array<std::array<double, kPoints>, 3> greys = fit_grey_diagonal(target, sources);

    // Every lattice point is drawn gently towards the target's code value of its own interchange
    // value, which settles the points no colour reaches and keeps the system well posed.
    constexpr double kPull = 1e-4;
    std::vector<double> start(3 * kNodes);
    const double last = kPoints - 1;
    for (std::size_t i = 0; i < kNodes; ++i) {
        const rgb u{double(i % kPoints) / last, double((i / kPoints) % kPoints) / last,
                    double(i / (kPoints * kPoints)) / last};
        const rgb v = target.from_interchange(u);
        const double value[3] = {v.x, v.y, v.z};
        for (int c = 0; c < 3; ++c) {
            start[3 * i + c] = std::clamp(finite_or(value[c], 0.0), -1.0, 2.0);
            equations.rhs[3 * i + c] += kPull * start[3 * i + c];
        }
        equations.matrix[i * kSlots] += kPull;
    }

    // Hold the diagonal: its rows become identities and its couplings move to the right-hand side.
    for (std::size_t i = 0; i < kNodes; ++i)
        for (int s = 1; s < kSlots; ++s) {
            double& a = equations.matrix[i * kSlots + s];
            if (a == 0) continue;
            const std::size_t j = i + std::size_t(kStepOfSlot[s]);
            const bool fixed_i = on_diagonal(i), fixed_j = on_diagonal(j);
            for (int c = 0; c < 3; ++c) {
                if (fixed_i && !fixed_j) equations.rhs[3 * j + c] -= a * greys[c][i / kDiagonalStep];
                if (fixed_j && !fixed_i) equations.rhs[3 * i + c] -= a * greys[c][j / kDiagonalStep];
            }
            if (fixed_i || fixed_j) a = 0;
        }
    for (std::size_t k = 0; k < std::size_t(kPoints); ++k) {
        const std::size_t i = k * kDiagonalStep;
        equations.matrix[i * kSlots] = 1.0;
        for (int c = 0; c < 3; ++c) equations.rhs[3 * i + c] = start[3 * i + c] = greys[c][k];
    }

    // The three channels share the matrix and are solved side by side.
    std::vector<float> lut(4 * kNodes, 1.0f);
    std::vector<std::thread> channels;
    for (int c = 0; c < 3; ++c)
        channels.emplace_back([&, c] {
            std::vector<double> rhs(kNodes), x(kNodes);
            for (std::size_t i = 0; i < kNodes; ++i) {
                rhs[i] = equations.rhs[3 * i + c];
                x[i] = start[3 * i + c];
            }
            solve(equations, rhs, x);
            // A pack holds finite values only: a lattice point the fit could not settle keeps its
            // sampled value.
            for (std::size_t i = 0; i < kNodes; ++i)
                lut[4 * i + c] = static_cast<float>(std::isfinite(x[i]) ? x[i] : start[3 * i + c]);
        });
    for (std::thread& channel : channels) channel.join();
    return lut;
}

}  // namespace sampledata
