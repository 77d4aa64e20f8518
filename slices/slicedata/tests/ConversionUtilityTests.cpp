/*
 * Builds small layers of vectors or contours, runs the conversion utilities on them and compares
 * the result with plain value lists. The helpers copy blocks out of a layer, so that a whole layer
 * can be compared with one expectation. Vectors become contours, runs are lengthened or cut for
 * overlap, equal neighbours are removed, rings are restarted at another point and blocks are split
 * at gaps. The last test repeats the removal on random rings and checks it against an independent
 * count of runs.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceConversionUtilities.h"

#include <gtest/gtest.h>

#include <random>

using namespace M2DSliceUtilities;

namespace
{
using Vectors = std::vector<M2DSliceVector>;

// Hands back the block that the layer created, so that a caller can go on to set its type or flags
// in place.
M2DSliceVectorBlock* AddBlock(M2DSliceVectorLayer& layer, Vectors const& vectors)
{
    M2DSliceVectorBlock* b = layer.AddNewBlock();
    b->assign(vectors.begin(), vectors.end());
    return b;
}

// Copies the blocks out in list order, so that both the contents and the order of the blocks enter
// the comparison.
std::vector<Vectors> BlocksOf(M2DSliceVectorLayer const& layer)
{
    std::vector<Vectors> out;
    for (M2DSliceVectorBlock const* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
        out.emplace_back(b->begin(), b->end());
    return out;
}

// A rule that always answers the contour's third point.
struct ThirdPoint : IContourStartingPointCalculator
{
    // The next->next step needs at least three points; shorter contours answer their first point
    // instead, so the links are not followed past what is there.
    M2DSliceContourPoint const* FindOptimalStartingPoint(M2DSliceContour const& c) override
    {
        return c.GetNumPoints() < 3 ? c.GetFirstPoint() : c.GetFirstPoint()->next->next;
    }
};
} // namespace

// The lists contours and closed run in parallel: entry i of closed is the flag expected for
// contour i.
struct ChainRow
{
    char const* what;
    Vectors vectors;
    std::vector<Points> contours;
    std::vector<bool> closed;
};

class VectorsToContoursTest : public ::testing::TestWithParam<ChainRow>
{
};

TEST_P(VectorsToContoursTest, ChainsBecomeContours)
{
    ChainRow const& row = GetParam();
    M2DSliceVectorLayer vectors;
    M2DSliceVectorBlock* b = AddBlock(vectors, row.vectors);
    // Set before the conversion, because the loop below expects every resulting contour to carry
    // the type of its block.
    b->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
    M2DSliceContourLayer layer;
    ConvertVectorsToContours(vectors, layer);
    EXPECT_EQ(ContoursOf(layer), row.contours) << row.what;
    std::vector<bool> closed;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        closed.push_back(c->IsClosed());
        EXPECT_EQ(c->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
    }
    EXPECT_EQ(closed, row.closed) << row.what;
}

// A chain that ends where it began is closed and does not repeat its start: three vectors give
// three points. The vector from (5,5) to (5,5) meets its own start at once, hence one point and a
// closed contour. An open chain has one point more than it has vectors.
INSTANTIATE_TEST_SUITE_P(
    ConversionUtilities, VectorsToContoursTest,
    ::testing::Values(
        ChainRow{"a chain back to its start",
                 {{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}},
                 {{{0, 0}, {10, 0}, {10, 10}}},
                 {true}},
        ChainRow{"an open chain", {{0, 0, 10, 0}, {10, 0, 10, 10}}, {{{0, 0}, {10, 0}, {10, 10}}}, {false}},
        ChainRow{"two separate vectors",
                 {{0, 0, 10, 0}, {20, 0, 30, 0}},
                 {{{0, 0}, {10, 0}}, {{20, 0}, {30, 0}}},
                 {false, false}},
        ChainRow{"a vector of zero length", {{5, 5, 5, 5}}, {{{5, 5}}}, {true}},
        ChainRow{"an empty block", {}, {}, {}}));

// The run is two vectors of 10000 each on a closed triangle. A positive overlap appends the
// beginning of the run again: 15000 repeats the first vector whole and 5000 of the second. A
// negative one cuts from the end: -15000 drops the second vector and shortens the first to 5000.
TEST(ConversionUtilities, OverlapLengthensOrShortensTheRunOfAClosedContour)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddContour(layer, {{0, 0}, {10000, 0}, {10000, 10000}});
    Vectors const run{{0, 0, 10000, 0}, {10000, 0, 10000, 10000}};
    struct Row
    {
        long overlap;
        Vectors expected;
    };
    std::vector<Row> const rows{
        {5000, {{0, 0, 10000, 0}, {10000, 0, 10000, 10000}, {0, 0, 5000, 0}}},
        {-5000, {{0, 0, 10000, 0}, {10000, 0, 10000, 5000}}},
        {15000, {{0, 0, 10000, 0}, {10000, 0, 10000, 10000}, {0, 0, 10000, 0}, {10000, 0, 10000, 5000}}},
        {30000, // capped at 20000
         {{0, 0, 10000, 0}, {10000, 0, 10000, 10000}, {0, 0, 10000, 0}, {10000, 0, 10000, 10000}}},
        {-15000, {{0, 0, 5000, 0}}},
        {-30000, {{0, 0, 0, 0}}}, // capped at 20000: exactly the run, its first vector cut to nothing
        {0, run},
    };
    for (Row const& row : rows)
    {
        M2DSliceVectorBlock block;
        block.assign(run.begin(), run.end());
        AdjustVectorsForContourOverlap(*c, block, 0, row.overlap);
        EXPECT_EQ(Vectors(block.begin(), block.end()), row.expected) << row.overlap;
    }
    // An open contour leaves the block unchanged; a run that starts later keeps what lies before it.
    M2DSliceVectorBlock block;
    block.assign(run.begin(), run.end());
    c->SetClosed(false);
    AdjustVectorsForContourOverlap(*c, block, 0, 5000);
    EXPECT_EQ(Vectors(block.begin(), block.end()), run);
    c->SetClosed(true);
    // The run now starts at index 1, so it is a single vector of 10000. A cut of 20000 removes it
    // whole and must not reach vector 0.
    AdjustVectorsForContourOverlap(*c, block, 1, -20000);
    EXPECT_EQ(Vectors(block.begin(), block.end()), Vectors{run[0]});
}

struct EqualPointsRow
{
    char const* what;
    Points ring;
    Points expected;
};

class RemoveEqualPointsTest : public ::testing::TestWithParam<EqualPointsRow>
{
};

// The ring is cyclic here: the first point's predecessor is the last point.
TEST_P(RemoveEqualPointsTest, NoPointEqualsItsPredecessorAfterwards)
{
    EqualPointsRow const& row = GetParam();
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddContour(layer, row.ring);
    RemoveEqualPoints(layer);
    EXPECT_EQ(PointsOf(*c), row.expected) << row.what;
}

// A single point is its own predecessor, so it goes too and the contour ends empty, as do rings
// whose points are all equal. In the run across the start, the two (0,0) at the front and the two
// at the back are one run of four and leave one point.
INSTANTIATE_TEST_SUITE_P(
    ConversionUtilities, RemoveEqualPointsTest,
    ::testing::Values(
        EqualPointsRow{"one repeat", {{0, 0}, {1, 0}, {1, 0}, {2, 2}}, {{0, 0}, {1, 0}, {2, 2}}},
        EqualPointsRow{"two equal points", {{3, 3}, {3, 3}}, {}},
        EqualPointsRow{"a single point", {{3, 3}}, {}},
        EqualPointsRow{"all points equal", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, {}},
        // A fixed count of steps would leave the last repeats of these rings unchecked.
        EqualPointsRow{"several runs",
                       {{0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 0}, {3, 1}, {3, 1}},
                       {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        EqualPointsRow{"a run across the start",
                       {{0, 0}, {0, 0}, {5, 0}, {5, 5}, {0, 0}, {0, 0}},
                       {{0, 0}, {5, 0}, {5, 5}}},
        EqualPointsRow{"nothing to remove", {{0, 0}, {5, 0}, {5, 5}}, {{0, 0}, {5, 0}, {5, 5}}}));

TEST(ConversionUtilities, StartingPointsMoveOnlyWhereTheRingBegins)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* closed = AddContour(layer, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    M2DSliceContour* open = AddContour(layer, {{0, 0}, {0, 10}, {10, 10}}, false);
    boost::shared_ptr<IContourStartingPointCalculator> rule(new ThirdPoint());
    SetContourOptimalStartingPoints(layer, rule);
    // The third point (10,10) becomes the first and the cyclic order stays. The layer form passes
    // over the open contour.
    EXPECT_EQ(PointsOf(*closed), (Points{{10, 10}, {10, 0}, {0, 0}, {0, 10}}));
    EXPECT_EQ(PointsOf(*open), (Points{{0, 0}, {0, 10}, {10, 10}}));
    // The single-contour form restarts open contours too.
    SetContourOptimalStartingPoint(*open, rule);
    // Restarting an open contour changes its line: the former end (10,10) is now followed by the
    // former start (0,0).
    EXPECT_EQ(PointsOf(*open), (Points{{10, 10}, {0, 0}, {0, 10}}));
    // An empty contour has no point to start from and must stay empty.
    M2DSliceContour empty;
    SetContourOptimalStartingPoint(empty, rule);
    EXPECT_EQ(empty.GetNumPoints(), 0u);
}

// Gaps are measured from the end of one vector to the start of the next. From (2,0) to (5,0) it is
// 3, from (7,0) to (9,9) it is 2 in x and 9 in y. A limit of 0 therefore cuts at both, 3 only at
// the second, and 100 at neither.
TEST(ConversionUtilities, BlocksSplitAtGapsWiderThanTheLimit)
{
    // The last one continues the one before it straight up (no gap in y either).
    Vectors const vectors{{0, 0, 1, 0}, {1, 0, 2, 0},  {5, 0, 6, 0},
                          {6, 0, 7, 0}, {9, 9, 9, 10}, {9, 10, 9, 11}};
    struct Row
    {
        long maxGap;
        std::vector<Vectors> blocks;
    };
    std::vector<Row> const rows{
        {0, {{vectors[0], vectors[1]}, {vectors[2], vectors[3]}, {vectors[4], vectors[5]}}},
        {3,
         {{vectors[0], vectors[1], vectors[2], vectors[3]},
          {vectors[4], vectors[5]}}}, // a gap of exactly 3 is no cut
        {100, {vectors}},
    };
    for (Row const& row : rows)
    {
        M2DSliceVectorLayer layer;
        AddBlock(layer, vectors)->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
        // A second block behind the split one shows that the pieces take the place of their
        // source, ahead of the blocks that followed it.
        AddBlock(layer, {{50, 50, 60, 60}});
        OptionsPolylineToVectorBlocks options;
        options.maxGap = row.maxGap;
        SplitInPolylineVectorBlocks(layer, options);
        std::vector<Vectors> expected = row.blocks;
        expected.push_back({{50, 50, 60, 60}});
        EXPECT_EQ(BlocksOf(layer), expected) << row.maxGap;
        EXPECT_EQ(layer.GetNumBlocks(), expected.size());
        // The block before the last is the final piece of the split block, so the flag must have
        // been passed on to it.
        EXPECT_EQ(layer.GetLastBlock()->previous->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport),
                  true);
    }
}

TEST(ConversionUtilities, RemoveEqualPointsLeavesNoRepeatOnRandomRings)
{
    // The fixed seed gives the same rings on each run, so a failing round number can be repeated.
    std::mt19937 random(115);
    for (int round = 0; round < 200; ++round)
    {
        // Rings of a few distinct values, so that repeats (also across the start) are frequent.
        Points ring;
        int const n = 1 + int(random() % 12);
        for (int i = 0; i < n; ++i)
            ring.emplace_back(std::int64_t(random() % 3), 0);
        M2DSliceContourLayer layer;
        M2DSliceContour* c = AddContour(layer, ring);
        RemoveEqualPoints(*c);
        Points const left = PointsOf(*c);
        for (std::size_t i = 0; i < left.size(); ++i)
            EXPECT_NE(left[i], left[(i + left.size() - 1) % left.size()]) << round;
        // What stays is the ring with its runs of equal points each reduced to one point.
        Points runs;
        // The index wraps, so the first point is compared with the last. For x values 1, 1, 2, 1
        // only the 2 and the last 1 differ from their predecessor, giving two runs. Only the sizes
        // are compared, because this list may begin at another point of the ring than the contour
        // does.
        for (std::size_t i = 0; i < ring.size(); ++i)
            if (ring[i] != ring[(i + ring.size() - 1) % ring.size()])
                runs.push_back(ring[i]);
        EXPECT_EQ(left.size(), runs.size()) << round;
    }
}
