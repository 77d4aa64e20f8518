// Travel-order optimisation of points, vectors and contour blocks.
#include "slices/processing/M2DSliceOperatorOptimizeOrder.h"

#include "slices/slicedata/M2DSlice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace
{
// Sums the jumps from each vector's end to the start of the next; the lengths of the vectors
// themselves and the way to the first one are left out. Vectors that follow end to start add 0,
// and an empty or one-vector block gives 0 as the loop begins at index 1.
double Travel(M2DSliceVectorBlock const& b)
{
    double t = 0;
    for (std::size_t i = 1; i < b.size(); ++i)
        t += std::hypot(double(b[i].x1 - b[i - 1].x2), double(b[i].y1 - b[i - 1].y2));
    return t;
}

// Each vector in undirected form, sorted: the same multiset before and after means none lost or repeated.
std::vector<M2DSliceVector> Undirected(M2DSliceVectorBlock const& b)
{
    std::vector<M2DSliceVector> out;
    for (M2DSliceVector v : b)
    {
        // Puts the smaller end point first, comparing x and then y: (10000, 0)-(0, 0) turns into
        // (0, 0)-(10000, 0). The optimiser may reverse a vector, and both forms must compare
        // equal. v is a copy, so the block stays as it is.
        if (std::make_pair(v.x2, v.y2) < std::make_pair(v.x1, v.y1))
            v = M2DSliceVector(v.x2, v.y2, v.x1, v.y1);
        out.push_back(v);
    }
    std::sort(out.begin(), out.end(), [](M2DSliceVector const& a, M2DSliceVector const& c) {
        // All four coordinates take part, as vectors sharing a start could otherwise land in
        // either order and make equal sets look different.
        return std::tie(a.x1, a.y1, a.x2, a.y2) < std::tie(c.x1, c.y1, c.x2, c.y2);
    });
    return out;
}

// Appends a block, so the order of calls is the order of the blocks in the slice. Tests hold on to
// the returned pointer to fill the block and, in several cases, to read the result after the
// operator has changed it in place.
M2DSliceVectorBlock* AddBlock(M2DSlice& slice, e2DSliceVectorType type)
{
    M2DSliceVectorBlock* b = slice.GetVectorsUpdate()->AddNewBlock();
    b->GetTypeInfo().SetType(type);
    return b;
}
} // namespace

TEST(OptimizeVectorOrder, RandomLayoutsNeverTravelFarther)
{
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u})
    {
        std::mt19937 rng(seed);
        // Vectors reach at most 5000 units along an axis in a field of a million, so the jumps
        // depend almost entirely on the order and hardly on a vector's direction.
        std::uniform_int_distribution<std::int64_t> c(0, 1000000), d(-5000, 5000);
        M2DSlice slice;
        M2DSliceVectorBlock* b = AddBlock(slice, e2DSliceVectorTypeBorder);
        for (int i = 0; i < 300; ++i)
        {
            std::int64_t const x = c(rng), y = c(rng);
            b->push_back(M2DSliceVector(x, y, x + d(rng), y + d(rng)));
        }
        double const before = Travel(*b);
        auto const items = Undirected(*b);
        M2DSliceOperatorOptimizeVectorOrder op;
        op.Operate(&slice);
        M2DSliceVectorBlock const& after = *slice.GetVectors().GetFirstBlock();
        EXPECT_LE(Travel(after), before) << seed;
        // Two random points in a square are on average about half a side apart, while among 300
        // spread points the nearest neighbour is about 3 % of a side away, so a third leaves wide
        // room.
        EXPECT_LT(Travel(after), before / 3) << seed; // a real improvement on a random order
        EXPECT_EQ(Undirected(after), items) << seed;
    }
}

TEST(OptimizeVectorOrder, HatchAndSupportBlocksKeepTheirOrder)
{
    M2DSlice slice;
    M2DSliceVectorBlock* border = AddBlock(slice, e2DSliceVectorTypeBorder);
    M2DSliceVectorBlock* hatch = AddBlock(slice, e2DSliceVectorTypeHatching);
    M2DSliceVectorBlock* down = AddBlock(slice, e2DSliceVectorTypeHatchingDown);
    M2DSliceVectorBlock* up = AddBlock(slice, e2DSliceVectorTypeHatchingUp);
    M2DSliceVectorBlock* support = AddBlock(slice, e2DSliceVectorTypeBorder);
    // The type is the same as that of the first block, so this flag alone is what keeps the
    // support block's order.
    support->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    for (M2DSliceVectorBlock* b : {border, hatch, down, up, support})
        for (std::int64_t x : {90000, 10000, 50000, 30000, 70000})
            b->push_back(M2DSliceVector(x, 0, x + 100, 0));
    std::vector<M2DSliceVector> const input(hatch->begin(), hatch->end());
    M2DSliceOperatorOptimizeVectorOrder op;
    op.Operate(&slice);
    for (M2DSliceVectorBlock const* kept : {hatch, down, up, support})
        EXPECT_EQ(std::vector<M2DSliceVector>(kept->begin(), kept->end()), input)
            << kept->GetTypeInfo().GetTypeID();
    // The control: the same input in a plain border block must change, which shows that the
    // operator did reorder something in this slice.
    EXPECT_NE(std::vector<M2DSliceVector>(border->begin(), border->end()), input);
}

TEST(OptimizeVectorOrder, VectorsThatContinueEachOtherComeBackAsOne)
{
    M2DSlice slice;
    M2DSliceVectorBlock* b = AddBlock(slice, e2DSliceVectorTypeBorder);
    b->push_back(M2DSliceVector(50000, 50000, 60000, 50000));
    b->push_back(M2DSliceVector(0, 0, 10000, 0));
    b->push_back(M2DSliceVector(10000, 0, 0, 0)); // the same vector again, the other way round
    b->push_back(M2DSliceVector(10000, 0, 20000, 0));
    M2DSliceOperatorOptimizeVectorOrder op;
    op.Operate(&slice);
    // Of the four vectors the reversed repeat is dropped, and the pieces from 0 to 10000 and from
    // 10000 to 20000 are joined, which leaves two. The number of vectors is therefore not
    // preserved when they touch or repeat.
    ASSERT_EQ(b->size(), 2u);
    // The tool starts at the origin: the joined vector first, from the origin.
    EXPECT_EQ((*b)[0], M2DSliceVector(0, 0, 20000, 0));
    EXPECT_EQ((*b)[1], M2DSliceVector(50000, 50000, 60000, 50000));
}

TEST(OptimizePointOrder, PointsOneUnitApartOnADiagonalStayTwoPoints)
{
    M2DSlice slice;
    M2DSlicePointBlock* b = slice.GetPointsUpdate()->AddNewBlock();
    for (auto [x, y] : std::vector<std::array<std::int64_t, 2>>{{90000, 90000}, {1000, 1000}, {1001, 1001}})
        b->push_back(M2DSlicePoint{x, y});
    M2DSliceOperatorOptimizePointOrder op;
    op.Operate(&slice);
    ASSERT_EQ(b->size(), 3u);
    std::vector<std::array<std::int64_t, 2>> got;
    for (unsigned long i = 0; i < b->size(); ++i)
        got.push_back({(*b)[i].x, (*b)[i].y});
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::array<std::int64_t, 2>>{{1000, 1000}, {1001, 1001}, {90000, 90000}}));
}

TEST(OptimizePointOrder, PointsOnALineComeOutMonotone)
{
    M2DSlice slice;
    M2DSlicePointBlock* b = slice.GetPointsUpdate()->AddNewBlock();
    std::vector<std::int64_t> xs;
    for (int i = 0; i < 100; ++i)
        xs.push_back(1000 + 3000 * i);
    std::shuffle(xs.begin(), xs.end(), std::mt19937(7));
    for (std::int64_t x : xs)
        b->push_back(M2DSlicePoint{x, 5000});
    M2DSliceOperatorOptimizePointOrder op;
    op.Operate(&slice);
    ASSERT_EQ(b->size(), 100u);
    std::vector<std::int64_t> got;
    for (unsigned long i = 0; i < b->size(); ++i)
        got.push_back((*b)[i].x);
    // A line may be run from either end, so ascending and descending both pass; a single turn back
    // fails both checks.
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()) || std::is_sorted(got.rbegin(), got.rend()));
    // the points themselves, whichever way their steps came back
    std::sort(got.begin(), got.end());
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(got, xs);
    for (unsigned long i = 0; i < b->size(); ++i)
        EXPECT_EQ((*b)[i].y, 5000);
}

// Two rows of points: the way back along the second row may take the points' steps reversed; the points
// come back as they were.
TEST(OptimizePointOrder, TwoRowsOfPointsComeBackUnchanged)
{
    M2DSlice slice;
    M2DSlicePointBlock* b = slice.GetPointsUpdate()->AddNewBlock();
    std::vector<std::array<std::int64_t, 2>> in;
    for (std::int64_t y : {5000, 9000})
        for (int i = 0; i < 30; ++i)
            in.push_back({1000 + 3000 * i, y});
    std::shuffle(in.begin(), in.end(), std::mt19937(3));
    for (auto [x, y] : in)
        b->push_back(M2DSlicePoint{x, y});
    M2DSliceOperatorOptimizePointOrder op;
    op.Operate(&slice);
    ASSERT_EQ(b->size(), in.size());
    std::vector<std::array<std::int64_t, 2>> got;
    for (unsigned long i = 0; i < b->size(); ++i)
        got.push_back({(*b)[i].x, (*b)[i].y});
    std::sort(got.begin(), got.end());
    std::sort(in.begin(), in.end());
    EXPECT_EQ(got, in);
}

TEST(OptimizePointOrder, SinglePointsAndPointAreasChangeNothing)
{
    M2DSlice slice;
    M2DSlicePointBlock* b = slice.GetPointsUpdate()->AddNewBlock();
    b->push_back(M2DSlicePoint{5, 5});
    M2DSliceOperatorOptimizePointOrder op;
    op.Operate(&slice); // the area is one point
    ASSERT_EQ(b->size(), 1u);
    EXPECT_EQ((*b)[0].x, 5);
    // The same operator object runs again on a slice with no blocks, and must not add one.
    M2DSlice empty;
    op.Operate(&empty);
    EXPECT_EQ(empty.GetPoints().GetNumBlocks(), 0u);
}

TEST(OptimizeToolpath, ContourBlockStartsNextToThePreviousEnd)
{
    M2DSlice slice;
    // Ends about 112 units from the square's corner (10000, 10000), so the vector starting there,
    // index 2 of the input, has to come first.
    AddBlock(slice, e2DSliceVectorTypeBorder)->push_back(M2DSliceVector(0, 0, 10100, 10050));
    M2DSliceVectorBlock* square = AddBlock(slice, e2DSliceVectorTypeBorder);
    for (auto [x1, y1, x2, y2] : std::vector<std::array<std::int64_t, 4>>{
             {0, 0, 0, 10000}, {0, 10000, 10000, 10000}, {10000, 10000, 10000, 0}, {10000, 0, 0, 0}})
        square->push_back(M2DSliceVector(x1, y1, x2, y2));
    // The last end (5, 5) differs from the first start (0, 0), so this chain is open, and rotating
    // it would put a jump in its middle.
    M2DSliceVectorBlock* open = AddBlock(slice, e2DSliceVectorTypeBorder);
    open->push_back(M2DSliceVector(0, 0, 5, 0));
    open->push_back(M2DSliceVector(5, 0, 5, 5));
    M2DSliceOperatorOptimizeToolpath op;
    op.SetInputSlice(&slice);
    op.Operate();
    EXPECT_EQ((*square)[0], M2DSliceVector(10000, 10000, 10000, 0));
    EXPECT_EQ((*square)[1], M2DSliceVector(10000, 0, 0, 0));
    EXPECT_EQ((*square)[3], M2DSliceVector(0, 10000, 10000, 10000));
    EXPECT_EQ((*open)[0], M2DSliceVector(0, 0, 5, 0));
}

TEST(OptimizeToolpath, FirstBlocksAndBlocksAfterEmptyOnesStayAsTheyAre)
{
    M2DSlice slice;
    // Each triangle is closed, so being open is not what keeps these blocks as they are.
    auto triangle = [&] {
        M2DSliceVectorBlock* t = AddBlock(slice, e2DSliceVectorTypeBorder);
        t->push_back(M2DSliceVector(0, 0, 1000, 0));
        t->push_back(M2DSliceVector(1000, 0, 1000, 1000));
        t->push_back(M2DSliceVector(1000, 1000, 0, 0));
        return t;
    };
    M2DSliceVectorBlock* first = triangle();
    AddBlock(slice, e2DSliceVectorTypeBorder); // empty
    M2DSliceVectorBlock* afterEmpty = triangle();
    M2DSliceVectorBlock* adjusted = triangle(); // after a triangle ending at (0, 0): already right
    (void)adjusted;
    M2DSliceOperatorOptimizeToolpath op;
    op.SetInputSlice(&slice);
    EXPECT_TRUE(op.Operate());
    EXPECT_EQ((*first)[0], M2DSliceVector(0, 0, 1000, 0));
    EXPECT_EQ((*afterEmpty)[0], M2DSliceVector(0, 0, 1000, 0));
    // Without a slice from SetInputSlice, Operate reports false, so the setter has to come first.
    M2DSliceOperatorOptimizeToolpath none;
    EXPECT_FALSE(none.Operate());
}

namespace
{
struct StartRow
{
    // Also turned into the test's name with spaces replaced by underscores, so use letters, digits
    // and spaces and keep it unique.
    char const* what;
    std::array<std::int64_t, 2> previousEnd;        // where the block before ends
    std::vector<std::array<std::int64_t, 4>> block; // x1, y1, x2, y2 of each vector
    // An index into block as written above: 2 with three vectors means the order 2, 0, 1, and 0
    // means unchanged.
    std::size_t first; // the vector that comes first afterwards (cyclic order kept)
};

class OptimizeToolpathStart : public ::testing::TestWithParam<StartRow>
{
};

TEST_P(OptimizeToolpathStart, NearestStartWhoseVectorThePreviousEndDoesNotLieBeyond)
{
    StartRow const& row = GetParam();
    M2DSlice slice;
    AddBlock(slice, e2DSliceVectorTypeBorder)
        ->push_back(M2DSliceVector(-50000, -50000, row.previousEnd[0], row.previousEnd[1]));
    M2DSliceVectorBlock* block = AddBlock(slice, e2DSliceVectorTypeBorder);
    for (auto [x1, y1, x2, y2] : row.block)
        block->push_back(M2DSliceVector(x1, y1, x2, y2));
    M2DSliceOperatorOptimizeToolpath op;
    op.SetInputSlice(&slice);
    op.Operate();
    ASSERT_EQ(block->size(), row.block.size());
    for (std::size_t i = 0; i < row.block.size(); ++i)
    {
        // Output i is input (first + i) mod size, which checks the whole cyclic order and not just
        // the new first vector.
        auto const [x1, y1, x2, y2] = row.block[(row.first + i) % row.block.size()];
        EXPECT_EQ((*block)[i], M2DSliceVector(x1, y1, x2, y2)) << row.what << ", vector " << i;
    }
}

// In the first row the starts lie 20, about 693 and 580 units from (20, 0). Projected on the first
// vector the point falls at 20, past its length of 10, so that start is skipped. On the third
// vector, from (600, 0) to (0, 0), it falls at 580 of 600, so index 2 wins. In the second row the
// projection is exactly 10 of 10, which still counts as within, and index 0 stays.
INSTANTIATE_TEST_SUITE_P(
    Rows, OptimizeToolpathStart,
    ::testing::Values(
        // The nearest start, (0, 0), is passed over: the previous end lies beyond its vector's end.
        StartRow{
            "beyond the nearest vector", {20, 0}, {{0, 0, 10, 0}, {500, 500, 500, 600}, {600, 0, 0, 0}}, 2},
        // Projecting onto the very end of the nearest vector is not beyond it.
        StartRow{"at the end of the nearest vector", {10, 5}, {{0, 0, 10, 0}, {500, 500, 500, 600}, {600, 0, 0, 0}}, 0},
        StartRow{"beyond the nearest vector off the axis",
                 {20, 1000},
                 {{0, 1000, 10, 1000}, {500, 1500, 500, 1600}, {600, 1000, 0, 1000}},
                 2},
        // A vector without length is never the start, though its start is as near as the next one's.
        StartRow{"no vector without length",
                 {1000, 10},
                 {{0, 0, 1000, 0}, {1000, 0, 1000, 0}, {1000, 0, 0, 0}},
                 2},
        StartRow{"the first of equally near starts",
                 {1000, -10},
                 {{0, 0, 1000, 0}, {1000, 0, 1000, 500}, {1000, 0, 0, 0}},
                 1},
        // Not closed (the last end is not the first start): left as it is.
        StartRow{"an open block", {1000, -10}, {{0, 0, 1000, 0}, {1000, 0, 1000, 1000}}, 0},
        // ending straight above its start is no closing either
        StartRow{"an open block ending above its start", {1000, -10}, {{0, 0, 1000, 0}, {1000, 0, 0, 1000}}, 0}),
    [](auto const& info) {
        // GoogleTest accepts no spaces in the names of parameterised tests.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });
} // namespace

// A slice whose area is a single point gives the vector order nothing to work on: a block of repeated
// vectors without length keeps every one of them.
TEST(OptimizeVectorOrder, ASliceOfOnePointChangesNothing)
{
    M2DSlice slice;
    M2DSliceVectorBlock* b = AddBlock(slice, e2DSliceVectorTypeBorder);
    b->push_back(M2DSliceVector(5, 5, 5, 5));
    b->push_back(M2DSliceVector(5, 5, 5, 5));
    M2DSliceOperatorOptimizeVectorOrder().Operate(&slice);
    // In a slice with some extent a repeated vector is dropped, as the test with four vectors
    // shows; here the count must remain 2.
    ASSERT_EQ(b->size(), 2u);
    EXPECT_EQ((*b)[1], M2DSliceVector(5, 5, 5, 5));
}
