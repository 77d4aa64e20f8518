// The conversion of file coordinates to internal units and back.

#include "FileFloats.h"
#include "LayerFileSupport.h"

#include "slices/slicedata/M2DSliceBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

// Rounds as std::lround does (halves away from zero), at the edges of the double's precision too, and refuses
// what the internal coordinates cannot hold.
TEST(LayerFileSupport, ToInternalRoundsAsLroundAndRefusesTheUnusable)
{
    double const almostHalf = std::nextafter(0.5, 0.0);
    double const values[] = {0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             1.5,
                             -1.5,
                             2.5,
                             -2.5,
                             almostHalf,
                             -almostHalf,
                             0.49999999999999994,
                             1e15 + 0.5,
                             -1e15 - 0.5,
                             4503599627370495.5,
                             -4503599627370495.5,
                             9007199254740993.0,
                             123456.4999,
                             -123456.5001,
                             3.9e18,
                             -3.9e18};
    for (double v : values)
    {
        std::int64_t out = 0;
        ASSERT_TRUE(LayerFileSupport::ToInternal(v, 1.0, out)) << v;
        EXPECT_EQ(out, std::lround(v)) << v;
    }
    std::int64_t out = 7;
    for (double v :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 4.1e18, -4.1e18})
    {
        EXPECT_FALSE(LayerFileSupport::ToInternal(v, 1.0, out)) << v;
        EXPECT_EQ(out, 7) << v;
    }
    ASSERT_TRUE(LayerFileSupport::ToInternal(1.23456f, 10000.0, out));
    EXPECT_EQ(out, std::lround(double(1.23456f) * 10000.0));
}

// A block converted at once gives, value for value, what ToInternal gives each, for separate vectors and
// for chains of points, at the halves, around 2^51 (where the vector path hands over to the plain one), at
// the limit of the internal range and for values that are refused; the extent comes out as WidenByVectors
// measures the vectors.
TEST(LayerFileSupport, BlockConversionEqualsTheConversionOfEachValue)
{
    float const nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        char const* name;
        double scale;
        std::vector<float> values;
    };
    std::vector<float> mixed;
    for (int i = 0; i < 64; ++i)
        mixed.push_back(float((i * 7919) % 2001 - 1000) * 0.37f + float(i % 2) * 0.5f);
    Case const cases[] = {
        {"halves", 1.0, {0.5f, -0.5f, 1.5f, -1.5f, 2.5f, -2.5f, 0.0f, -0.0f, 0.49999997f, -0.49999997f, 3.5f, -7.5f}},
        {"millimetres", 1e6, mixed},
        {"file steps", 0.1, mixed},
        {"fine steps", 1e-3, mixed},
        {"around 2^51", 1.0, {2251799813685248.0f, -2251799813685248.0f, 2251799813685248.0f * 0.99999994f,
                              -2251799813685248.0f * 0.99999994f, 1125899906842624.5f, 4503599627370496.0f, 1.0f,
                              -1.0f}},
        {"scaled past 2^51", 2251799813685247.0, {1.0f, -1.0f, 0.5f, -0.99999994f, 0.25f, 0.75f, 1.0f, 0.0f}},
        {"range limit", 1.0, {3.9e18f, -3.9e18f, 4.0e18f, -4.0e18f, 1.0f, 2.0f, 3.0f, 4.0f}},
        {"past the range", 1.0, {4.1e18f, 1.0f, 2.0f, 3.0f, 5.0f, 6.0f, 7.0f, 8.0f}},
        {"not finite", 1.0, {1.0f, nan, 2.0f, 3.0f, inf, 5.0f, -inf, 7.0f}},
        {"overflow by scaling", 1e30, {1e-20f, 1e-25f, 1.0f, 1e-29f, 0.0f, 1e-30f, 1e-31f, 1e-26f}},
    };
    // Every count up to the whole block: a chain converts its points in pairs and ends with a vector of its
    // own when the count is even.
    for (Case const& test : cases)
        for (std::size_t step : {std::size_t(4), std::size_t(2)})
            for (std::size_t count = 0;
                 count <= (step == 4 ? test.values.size() / 4 : test.values.size() / 2 - 1); ++count)
            {
                bool expectedOk = true;
                std::vector<M2DSliceVector> expected(count), got(count), plain(count);
                for (std::size_t k = 0; k < count; ++k)
                {
                    float const* c = test.values.data() + k * step;
                    std::int64_t v[4] = {};
                    for (int i = 0; i < 4; ++i)
                        expectedOk &= LayerFileSupport::ToInternal(double(c[i]), test.scale, v[i]);
                    expected[k] = M2DSliceVector(v[0], v[1], v[2], v[3]);
                }
                std::int64_t extent[4], plainExtent[4];
                bool const ok = LayerFileSupport::ToInternalVectors(test.values.data(), count, step,
                                                                    test.scale, got.data(), extent);
                bool const plainOk = LayerFileSupport::ToInternalVectorsPlain(
                    test.values.data(), count, step, test.scale, plain.data(), plainExtent);
                EXPECT_EQ(ok, expectedOk) << test.name << ", step " << step << ", count " << count;
                EXPECT_EQ(plainOk, expectedOk) << test.name << ", step " << step << ", count " << count;
                if (!expectedOk)
                    continue;
                for (std::size_t k = 0; k < count; ++k)
                {
                    EXPECT_EQ(got[k], expected[k]) << test.name << ", step " << step << ", vector " << k;
                    EXPECT_EQ(plain[k], expected[k]) << test.name << ", step " << step << ", vector " << k;
                }
                // The extent is that of both ends of every vector, also of those that took the plain way.
                std::int64_t expectedExtent[4] = {
                    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
                LayerFileSupport::WidenByVectors(expected.data(), count, expectedExtent);
                for (int i = 0; i < 4; ++i)
                {
                    EXPECT_EQ(extent[i], expectedExtent[i])
                        << test.name << ", step " << step << ", bound " << i;
                    EXPECT_EQ(plainExtent[i], expectedExtent[i])
                        << test.name << ", step " << step << ", bound " << i;
                }
            }
}

// The extent of a block takes the smallest and largest of both ends, up to the limits of the coordinates,
// and leaves the bounds as they were for no vectors.
TEST(LayerFileSupport, BlockExtentTakesBothEndsOfEveryVector)
{
    std::int64_t const lo = std::numeric_limits<std::int64_t>::min(),
                       hi = std::numeric_limits<std::int64_t>::max();
    struct Case
    {
        char const* name;
        std::vector<M2DSliceVector> vectors;
    };
    std::vector<M2DSliceVector> many;
    for (int i = 0; i < 37; ++i)
        many.emplace_back((i * 7) % 23 - 11, (i * 13) % 29 - 14, (i * 5) % 31 - 15, (i * 11) % 19 - 9);
    Case const cases[] = {
        {"none", {}},
        {"one", {{3, -4, -5, 6}}},
        {"ends swapped", {{10, 20, -10, -20}, {-30, 5, 30, -5}}},
        {"coordinate limits", {{lo, hi, hi, lo}, {0, 0, 0, 0}}},
        {"many", many},
    };
    for (Case const& test : cases)
    {
        std::vector<M2DSliceVector> const& vectors = test.vectors;
        std::int64_t expected[4] = {hi, lo, hi, lo};
        for (M2DSliceVector const& v : vectors)
        {
            expected[0] = std::min({expected[0], v.x1, v.x2});
            expected[1] = std::max({expected[1], v.x1, v.x2});
            expected[2] = std::min({expected[2], v.y1, v.y2});
            expected[3] = std::max({expected[3], v.y1, v.y2});
        }
        std::int64_t bounds[4] = {hi, lo, hi, lo};
        LayerFileSupport::WidenByVectors(vectors.data(), vectors.size(), bounds);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bounds[i], expected[i]) << test.name << ", bound " << i;
    }
}

// The extent of a record's x and y values comes out the same eight at a time and one at a time, with the
// rest after the last eight, at the limits of the finite floats, and any value that is not finite, in the
// eights or in the rest, is found.
TEST(LayerFileSupport, PairExtentTakesEveryValue)
{
    float const inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    float const big = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
    struct Case
    {
        char const* name;
        std::vector<float> values;
    };
    std::vector<float> many;
    for (int i = 0; i < 34; ++i)
        many.push_back(float((i * 7919) % 211 - 105) * 0.25f);
    std::vector<Case> cases = {
        {"one point", {3, -4}},
        {"three points", {1, 2, -3, 4, 5, -6}},
        {"eight values", {1, 8, 2, 7, 3, 6, 4, 5}},
        {"many", many},
        {"limits", {big, -big, -big, big, tiny, -tiny, 0.0f, -0.0f, 1, 1}},
        {"signed zeros", {-0.0f, 0.0f, 0.0f, -0.0f, -0.0f, -0.0f, 0.0f, 0.0f, -0.0f, 0.0f}},
    };
    for (std::size_t at : {std::size_t(0), std::size_t(5), std::size_t(7), std::size_t(16), std::size_t(33)})
        for (float bad : {inf, -inf, nan})
        {
            Case c{"not finite", many};
            c.values[at] = bad;
            cases.push_back(c);
        }
    for (Case const& c : cases)
    {
        std::size_t const n = c.values.size();
        float lo[2] = {c.values[0], c.values[1]}, hi[2] = {c.values[0], c.values[1]};
        bool finite = true;
        for (std::size_t i = 0; i < n; ++i)
        {
            finite = finite && std::isfinite(c.values[i]);
            lo[i & 1] = std::min(lo[i & 1], c.values[i]);
            hi[i & 1] = std::max(hi[i & 1], c.values[i]);
        }
        float vlo[2], vhi[2], plo[2], phi[2];
        EXPECT_EQ(LayerFileSupport::PairExtent(c.values.data(), n, vlo, vhi), finite) << c.name;
        EXPECT_EQ(LayerFileSupport::PairExtentPlain(c.values.data(), n, plo, phi), finite) << c.name;
        if (!finite)
            continue;
        for (int k = 0; k < 2; ++k)
        {
            EXPECT_EQ(vlo[k], lo[k]) << c.name << " " << k;
            EXPECT_EQ(vhi[k], hi[k]) << c.name << " " << k;
            EXPECT_EQ(plo[k], lo[k]) << c.name << " " << k;
            EXPECT_EQ(phi[k], hi[k]) << c.name << " " << k;
        }
    }
}

// Gives the very float the division gives, bit for bit: on exact ties between two floats, where a product
// one unit off rounds the other way, on values near them, across the whole 64-bit range, and for steps that
// take no reciprocal.
TEST(LayerFileSupport, FileFloatsRoundAsTheDivisionDoes)
{
    double const steps[] = {10000.0,
                            1000.0,
                            3.0,
                            7.0,
                            25.4,
                            0.1,
                            1e-3,
                            1.0 / 3.0,
                            1.0,
                            1024.0,
                            0.0009765625,
                            1e9,
                            1e30,
                            1e-30,
                            1e300,
                            1e-300,
                            4.9e-324,
                            -5.0,
                            0.0,
                            -0.0,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(20261231);
    for (double const step : steps)
    {
        LayerFileSupport::FileFloats const toFile(step);
        std::size_t mismatches = 0;
        auto check = [&](std::int64_t v) {
            float const expected = float(double(v) / step);
            if (std::bit_cast<std::uint32_t>(toFile(v)) != std::bit_cast<std::uint32_t>(expected) &&
                mismatches++ < 5)
                ADD_FAILURE() << "step " << step << " value " << v;
        };
        for (std::int64_t v = -70000; v <= 70000; ++v)
            check(v);
        for (std::int64_t v :
             {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()})
            check(v);
        // Halfway points between floats are odd multiples of 2^k in the binade from 2^(24+k): the integers
        // nearest the step times one of them give quotients at or near that tie.
        if (std::isnormal(step) && step > 1e-4 && step < 1e10)
            for (int k = 0; k < 40; ++k)
                for (int i = 0; i < 2000; ++i)
                {
                    double const tie =
                        double((random() % (1u << 23)) * 2 + (1u << 24) + 1) * std::ldexp(1.0, k);
                    double const v = std::nearbyint(tie * std::fabs(step));
                    if (v > 4e18)
                        break;
                    for (std::int64_t d = -3; d <= 3; ++d)
                    {
                        check(std::int64_t(v) + d);
                        check(-std::int64_t(v) - d);
                    }
                }
        std::vector<std::int64_t> values;
        for (int i = 0; i < 200000; ++i)
        {
            std::int64_t const v = std::int64_t(random() >> (random() % 64));
            check(v);
            check(-v);
            values.push_back(random() % 4 == 0 ? -v : v);
        }
        EXPECT_EQ(mismatches, 0u) << "step " << step;

        // Whole blocks, as every vector and as chain ends: small and odd sizes, values that all fit 2^51,
        // blocks with one that does not, and blocks with an exact tie.
        auto checkBlock = [&](std::vector<M2DSliceVector> const& block, char const* what) {
            std::vector<float> all(4 * block.size() + 1, -1.0f), ends(2 * block.size() + 1, -1.0f);
            toFile.Vectors(block.data(), block.size(), all.data());
            toFile.Ends(block.data(), block.size(), ends.data());
            for (std::size_t i = 0; i < block.size(); ++i)
            {
                M2DSliceVector const& v = block[i];
                std::int64_t const order[4] = {v.x1, v.y1, v.x2, v.y2};
                for (int c = 0; c < 4; ++c)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(all[4 * i + c]),
                              std::bit_cast<std::uint32_t>(float(double(order[c]) / step)))
                        << what << " step " << step << " vector " << i << " of " << block.size();
                for (int c = 0; c < 2; ++c)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(ends[2 * i + c]),
                              std::bit_cast<std::uint32_t>(float(double(order[2 + c]) / step)))
                        << what << " step " << step << " end " << i << " of " << block.size();
            }
            EXPECT_EQ(all.back(), -1.0f) << what;
            EXPECT_EQ(ends.back(), -1.0f) << what;
        };
        std::size_t at = 0;
        auto next = [&](std::int64_t limit) {
            std::int64_t const v = values[at++ % values.size()];
            return limit == 0 ? v : v % limit;
        };
        for (std::size_t n : {0, 1, 2, 3, 7, 500, 501})
            for (std::int64_t limit : {std::int64_t(1) << 40, std::int64_t(1) << 51, std::int64_t(0)})
            {
                std::vector<M2DSliceVector> block;
                for (std::size_t i = 0; i < n; ++i)
                    block.emplace_back(next(limit), next(limit), next(limit), next(limit));
                checkBlock(block, "random");
            }
        double const tie = double((std::int64_t(1) << 24) + 1);
        if (std::isnormal(step) && step > 1e-4 && step < 1e10)
            for (std::size_t place = 0; place < 4; ++place)
            {
                std::vector<M2DSliceVector> block(9, M2DSliceVector(1, 2, 3, 4));
                std::int64_t const v = std::int64_t(std::nearbyint(tie * std::fabs(step)));
                block[place] = M2DSliceVector(place == 0 ? v : 5, place == 1 ? v : 6, place == 2 ? v : 7,
                                              place == 3 ? v : 8);
                checkBlock(block, "tie");
            }
        std::vector<M2DSliceVector> wide(5, M2DSliceVector(10, 20, 30, 40));
        wide[3].y2 = (std::int64_t(1) << 51) + 12345;
        checkBlock(wide, "beyond 2^51");
        wide[3].y2 = -(std::int64_t(1) << 51) - 1;
        checkBlock(wide, "below -2^51");
    }
}
