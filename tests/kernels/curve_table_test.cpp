// The transfer-curve tables against the curve functions they are built from: every key of both
// maps over both code-value ranges, on dense and adversarial inputs. A result is the function's
// own wherever the table defers to it, and within CurveTable::kBoundSteps floats of it
// everywhere else.

#include "kernels/curve_table.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using hvk::CurveTable;
namespace gamma = colorscience::gamma;
namespace data_range = colorscience::data_range;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

float fromBits(uint32_t b) { return std::bit_cast<float>(b); }

// Where the curves change formula (code values and linear light), from their published
// definitions, plus the ends of the signal and of the HLG scene range.
// clang-format off
constexpr double kBranchPoints[] = {
    -0.3013698630136986, -0.0684932, -0.0452664, -0.0139999986, 0.000889, 0.00089, 0.00262409, 0.0031308,
    0.005, 0.0078, 0.0078125, 0.01, 0.010591, 0.01125, 0.0140000014, 0.018, 0.02740668, 0.030001222851889303,
    0.04045, 0.04076162, 0.06256109481915934, 0.081, 0.092809, 0.0928641251, 0.100537775223865,
    0.100686685370811, 0.105357102, 0.13388378308666996, 0.14, 0.149658, 0.155251141552511,
    0.16736099187966763, 0.181, 0.20855531595464202, 0.328, 0.5, 1.0, 1.4679963120447153, 12.0};
// clang-format on

// Every finite and non-finite half float; the first, middle and last float and a random one of
// every cell on both sides of zero; the bounds of the cells' range; zeros, denormals, the
// largest floats, infinities and NaNs; the branch points and the floats around them.
std::vector<float> denseInputs() {
    std::vector<float> v;
    for (uint32_t h = 0; h < 65536; ++h) v.push_back(float(std::bit_cast<_Float16>(uint16_t(h))));
    std::mt19937 random(7);
    const uint32_t fraction = (1u << (23 - CurveTable::kCellBits)) - 1;
    const uint32_t first = std::bit_cast<uint32_t>(std::ldexp(1.0f, CurveTable::kLowExponent));
    for (uint32_t sign : {0u, 0x80000000u})
        for (uint32_t cell = 0; cell < CurveTable::kCoveredCells; ++cell) {
            const uint32_t start = sign | (first + (cell << (23 - CurveTable::kCellBits)));
            for (uint32_t offset : {0u, fraction / 2, fraction, uint32_t(random()) & fraction})
                v.push_back(fromBits(start + offset));
        }
    for (float bound : {std::ldexp(1.0f, CurveTable::kLowExponent), std::ldexp(1.0f, CurveTable::kHighExponent)})
        for (float b : {bound, -bound}) {
            v.push_back(std::nextafter(b, 0.0f));
            v.push_back(b);
            v.push_back(std::nextafter(b, 2 * b));
        }
    for (float x : {0.0f, -0.0f, std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                    std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(), 1e-30f, -1e-30f,
                    std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(), kInf, -kInf, kNaN, -kNaN,
                    fromBits(0x7fa00001u), fromBits(0xffc00123u)})
        v.push_back(x);
    for (double point : kBranchPoints) {
        float x = float(point);
        for (int i = 0; i < 3; ++i) x = std::nextafter(x, -kInf);
        for (int i = 0; i < 7; ++i, x = std::nextafter(x, kInf)) v.push_back(x);
    }
    return v;
}

const std::vector<float>& inputs() {
    static const std::vector<float> v = denseInputs();
    return v;
}

struct Table {
    const char* direction;
    int32_t key;
    data_range::type range;
    const CurveTable* table;
};

// The table of every key of both maps, over both ranges.
std::vector<Table> everyTable() {
    std::vector<Table> tables;
    for (int32_t key = 0; key < gamma::curve_map::key_limit; ++key)
        for (data_range::type range : {data_range::full, data_range::legal}) {
            if (gamma::to_linear.contains(key))
                tables.push_back({"decoder", key, range, CurveTable::decoder(key, range)});
            if (gamma::from_linear.contains(key))
                tables.push_back({"encoder", key, range, CurveTable::encoder(key, range)});
        }
    return tables;
}

std::string describe(const Table& t) {
    std::ostringstream s;
    s << t.direction << " " << t.key << (t.range == data_range::legal ? " legal" : " full");
    return s.str();
}

bool sameResult(float a, float b) {
    return (a != a && b != b) || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

TEST(CurveTable, EveryCurveWithinTheBoundAndExactWhereItDefers) {
    const std::vector<Table> tables = everyTable();
    ASSERT_EQ(tables.size(), 4 * gamma::to_linear.size());
    const std::vector<float>& x = inputs();
    for (const Table& t : tables) {
        ASSERT_NE(t.table, nullptr) << describe(t);
        int failures = 0;
        for (size_t i = 0; i < x.size(); i += 3) {
            // The function of three inputs at once, each channel on its own.
            const float a = x[i], b = x[std::min(i + 1, x.size() - 1)], c = x[std::min(i + 2, x.size() - 1)];
            const auto f = t.table->function()({a, b, c}, t.range);
            for (const auto& [in, want] : {std::pair{a, f.x}, std::pair{b, f.y}, std::pair{c, f.z}}) {
                const float got = (*t.table)(in);
                const bool ok = sameResult(got, want) ||
                                (!t.table->defers(in) && CurveTable::float_steps(got, want) <= CurveTable::kBoundSteps);
                if (!ok && ++failures <= 5)
                    ADD_FAILURE() << describe(t) << " at " << in << " (bits " << std::hex << std::bit_cast<uint32_t>(in)
                                  << std::dec << "): " << got << " against " << want << ", "
                                  << CurveTable::float_steps(got, want) << " floats apart"
                                  << (t.table->defers(in) ? " where the table defers" : "");
            }
        }
        EXPECT_EQ(failures, 0) << describe(t);
    }
}

// Ordinary signals are served by the table, not handed to the function: code values in the
// middle of each curve for decoders, scene light from black to well over white for encoders.
TEST(CurveTable, OrdinarySignalsComeFromTheTable) {
    for (const Table& t : everyTable()) {
        const bool decoder = std::string(t.direction) == "decoder";
        const std::vector<float> signals =
            decoder ? std::vector<float>{0.3f, 0.45f, 0.6f, 0.7f} : std::vector<float>{0.05f, 0.18f, 0.45f, 0.9f, 3.0f};
        for (float x : signals) EXPECT_FALSE(t.table->defers(x)) << describe(t) << " at " << x;
    }
}

TEST(CurveTable, UnknownKeysHaveNoTable) {
    for (int32_t key : {-1, 0, 14, 15, 38, 1000}) {
        EXPECT_EQ(CurveTable::decoder(key, data_range::full), nullptr) << key;
        EXPECT_EQ(CurveTable::encoder(key, data_range::legal), nullptr) << key;
    }
}

// A range other than full and legal takes no range step, as the curve functions do.
TEST(CurveTable, OtherRangesActAsUnspecified) {
    const CurveTable* unspecified = CurveTable::decoder(1, data_range::unspecified);
    const CurveTable* other = CurveTable::decoder(1, 7);
    ASSERT_NE(unspecified, nullptr);
    EXPECT_EQ(other, unspecified);
    EXPECT_EQ(other->range(), data_range::unspecified);
    const float x = 0.4f;
    EXPECT_EQ(gamma::slog2_to_linear(math::vector3<float>{x, x, x}, 7).x, other->call(x));
    EXPECT_NE((*CurveTable::decoder(1, data_range::full))(x), (*other)(x))
        << "the full range steps a legal-normalised curve";
}

TEST(CurveTable, FloatStepsCountAlongTheNumberLine) {
    const float denorm = std::numeric_limits<float>::denorm_min();
    const struct {
        float a, b;
        uint32_t steps;
    } cases[] = {
        {0.0f, -0.0f, 0},
        {1.0f, 1.0f, 0},
        {1.0f, std::nextafter(1.0f, 2.0f), 1},
        {1.0f, std::nextafter(1.0f, 0.0f), 1},
        {-denorm, denorm, 2},
        {-0.0f, denorm, 1},
        {2.0f, fromBits(std::bit_cast<uint32_t>(2.0f) + 40), 40},
        {-3.0f, fromBits(std::bit_cast<uint32_t>(-3.0f) - 7), 7},
        {kNaN, kNaN, std::numeric_limits<uint32_t>::max()},
        {1.0f, kNaN, std::numeric_limits<uint32_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CurveTable::float_steps(c.a, c.b), c.steps) << c.a << " " << c.b;
        EXPECT_EQ(CurveTable::float_steps(c.b, c.a), c.steps) << c.b << " " << c.a;
    }
}

// The vector path gives the portable path's results bit for bit, on runs that end in a partial
// block, with every kind of value in every channel; alpha is never touched.
TEST(CurveTable, VectorAndPortablePathsAgree) {
    std::mt19937 random(11);
    const std::vector<float>& x = inputs();
    std::vector<float> pixels;
    for (int i = 0; i < 4 * 4099; ++i) {
        // Half random bit patterns (NaN payloads, denormals, huge values), half dense inputs.
        pixels.push_back(i % 2 ? fromBits(uint32_t(random())) : x[random() % x.size()]);
    }
    for (const Table& t : everyTable()) {
        if (t.range != data_range::full) continue;
        std::vector<float> vector = pixels, portable = pixels;
        // As the kernels walk pixels (eight at a time where they can), and one value at a time.
        const CurveTable& curve = *t.table;
        hvk::for_each_colour(vector.data(), uint32_t(vector.size() / 4),
                             [&curve](auto& r, auto& g, auto& b) { curve(r, g, b); });
        for (size_t i = 0; i < portable.size(); ++i)
            if (i % 4 != 3) portable[i] = curve(portable[i]);
        ASSERT_EQ(std::memcmp(vector.data(), portable.data(), 4 * vector.size()), 0) << describe(t);
        for (size_t i = 3; i < pixels.size(); i += 4)
            ASSERT_EQ(std::bit_cast<uint32_t>(vector[i]), std::bit_cast<uint32_t>(pixels[i])) << describe(t);
    }
}

#ifdef __AVX2__
// Several vectors looked up together give each value's single lookup, whichever vector a value
// that the table defers sits in.
template <int N>
void expectVectorsAsSingleValues(const CurveTable& table, const std::vector<float>& values) {
    for (size_t start = 0; start + 8 * N <= values.size(); start += 8 * N) {
        __m256 v[N];
        for (int k = 0; k < N; ++k) v[k] = _mm256_loadu_ps(&values[start + 8 * k]);
        table.evaluate(v);
        alignas(32) float got[8 * N];
        for (int k = 0; k < N; ++k) _mm256_store_ps(got + 8 * k, v[k]);
        for (int i = 0; i < 8 * N; ++i)
            ASSERT_TRUE(sameResult(got[i], table(values[start + i]))) << N << " vectors, value " << values[start + i];
    }
}

TEST(CurveTable, VectorsTogetherAsSingleValues) {
    std::mt19937 random(13);
    const std::vector<float>& x = inputs();
    std::vector<float> values;
    for (int i = 0; i < 8 * 8 * 64; ++i) values.push_back(x[random() % x.size()]);
    for (int32_t key : {2, 17, 24, 31, 36})
        for (const CurveTable* t :
             {CurveTable::decoder(key, data_range::full), CurveTable::encoder(key, data_range::full)}) {
            expectVectorsAsSingleValues<1>(*t, values);
            expectVectorsAsSingleValues<3>(*t, values);
            expectVectorsAsSingleValues<6>(*t, values);
            expectVectorsAsSingleValues<8>(*t, values);
        }
}
#endif

}  // namespace
