// The default sorter: block rules, by-region distribution, region tours, the vector order of the
// left-to-right rule and the distances of regions and blocks.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceOperatorDetermineRegions.h"
#include "slices/processing/M2DSliceStackPostProcessSorter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace slicetest;
using namespace M2DSliceStackPostProcess;

namespace
{
// Appends a block of the given type at the end of the slice's vector layer and hands back a raw
// pointer into it. Tests keep changing the block through that pointer after the update object has
// gone out of scope, for example to set its border index or add vectors, so it must be used before
// the slice is cleared or replaced.
M2DSliceVectorBlock* AddBlock(M2DSlice& slice, std::vector<M2DSliceVector> const& vectors,
                              e2DSliceVectorType type = e2DSliceVectorTypeHatching)
{
    auto update = slice.GetVectorsUpdate();
    M2DSliceVectorBlock* b = update->AddNewBlock();
    b->SetTypeInfo(M2DSliceVectorTypeInfo(type));
    for (auto const& v : vectors)
        b->push_back(v);
    return b;
}

// One vector from (x, y) one unit to the right.
M2DSliceVector At(std::int64_t x, std::int64_t y)
{
    return M2DSliceVector(x, y, x + 1, y);
}

// Reduces a layer to the start x of each block's first vector, in list order. An empty block shows
// up as -1, so tests that tell blocks apart this way give them distinct, non-negative start
// positions.
std::vector<std::int64_t> FirstStartsX(M2DSlice const& slice)
{
    std::vector<std::int64_t> out;
    for (auto const* b = slice.GetVectors().GetFirstBlock(); b; b = b->next)
        out.push_back(b->empty() ? -1 : b->front().x1);
    return out;
}

// The output slice is both source and result: tests fill it with blocks and the sorter rearranges
// it in place, while the input slice only supplies the border contours that regions come from.
// Settings have to be in place before Run, which reads them when it builds the sorter.
struct SorterFixture : ::testing::Test
{
    // Builds a new sorter from the current settings on each call, so a test can change them
    // between two runs and have the change take effect.
    DefaultSorter Make() const { return DefaultSorter(sorting, merging); }
    void Run()
    {
        DefaultSorter sorter = Make();
        sorter.Operate(ISorter::Context{&input, &output});
    }
    MVectorSorting sorting;
    VectorBlockMerging merging;
    M2DSlice input{std::int64_t(0)};
    M2DSlice output{std::int64_t(0)};
};

TEST_F(SorterFixture, UnknownRuleWithoutMergingKeepsTheOrder)
{
    // A number without a block rule. Tests use it to switch block sorting off, so that any change
    // of order comes from the step under test.
    sorting.Type = MVectorSorting::EType(17);
    for (std::int64_t x : {30, 10, 20})
        AddBlock(output, {At(x, 0)});
    DefaultSorter sorter = Make();
    sorter.Operate(ISorter::Context{nullptr, &output}); // without regions the input is never read
    EXPECT_EQ(FirstStartsX(output), (std::vector<std::int64_t>{30, 10, 20}));
}

TEST_F(SorterFixture, LeftToRightOrdersVectorsByStartXThenYAndKeepsEqualStarts)
{
    // The chain is stored with starts 10 then 5, so sorting by start has to swap its two vectors
    // even though that breaks the head-to-tail sequence.
    sorting.Type = MVectorSorting::LeftToRight;
    // A connected chain stays one block through the polyline split; inside it the vectors are ordered
    // by their starts.
    AddBlock(output, {M2DSliceVector(10, 0, 5, 0), M2DSliceVector(5, 0, 0, 0)});
    Run();
    ASSERT_EQ(output.GetVectors().GetNumBlocks(), 1u);
    M2DSliceVectorBlock const& block = *output.GetVectors().GetFirstBlock();
    ASSERT_EQ(block.size(), 2u);
    EXPECT_EQ(block[0].x1, 5);
    EXPECT_EQ(block[1].x1, 10);

    // The comparison is also checked directly. The y values in the first two rows point the other
    // way from x, and the last row differs only in its end point, so neither y before x nor the
    // end may decide.
    DefaultSorter::DummyVectorCompare compare;
    struct Row
    {
        M2DSliceVector a, b;
        int expected;
    } const rows[] = {
        {M2DSliceVector(1, 9, 0, 0), M2DSliceVector(2, 0, 0, 0), -1}, // smaller x first
        {M2DSliceVector(3, 0, 0, 0), M2DSliceVector(2, 9, 0, 0), 1},
        {M2DSliceVector(2, 1, 0, 0), M2DSliceVector(2, 4, 0, 0), -1}, // equal x: smaller y
        {M2DSliceVector(2, 4, 9, 9), M2DSliceVector(2, 4, 0, 0), 0},  // same start: equal
    };
    for (Row const& r : rows)
        EXPECT_EQ(compare.Compare(r.a, r.b), r.expected);
}

// The block rules by number: 0 inside-out, 2 laser melting and 4 (no name) the CFC rule of the slice
// utilities, each giving its own order of the same blocks.
TEST_F(SorterFixture, EachRuleNumberSortsWithItsOwnBlockRule)
{
    struct Row
    {
        std::int32_t type;
        void (*rule)(M2DSliceVectorLayer&);
    } const rows[] = {{MVectorSorting::InsideOut, M2DSliceUtilities::SortVectorBlocksInsideOut},
                      {MVectorSorting::LaserMelting, M2DSliceUtilities::SortVectorBlocksLaserMelting},
                      {4, M2DSliceUtilities::SortVectorBlocksInsstekCFC}};
    // Fills a slice with 16 blocks, eight types times two border indexes, starting at x = 10, 20,
    // up to 160. Each start is unique and so identifies its block. Border index 1 is added before
    // 0, which gives a rule that ranks by that index something to move.
    auto fill = [](M2DSlice& slice) {
        std::int64_t x = 0;
        for (e2DSliceVectorType type :
             {e2DSliceVectorTypeHatching, e2DSliceVectorTypeGeneral, e2DSliceVectorTypeBorder,
              e2DSliceVectorTypeHatchingBorder, e2DSliceVectorTypeHatchingDown, e2DSliceVectorTypeHatchingUp,
              e2DSliceVectorTypeBorderAdditional, e2DSliceVectorTypeHatchingDownBorder})
            for (std::int64_t border : {1, 0})
            {
                M2DSliceVectorBlock* b = AddBlock(slice, {At(x += 10, 0)}, type);
                b->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexBorder, border);
            }
    };
    std::vector<std::vector<std::int64_t>> orders;
    for (Row const& row : rows)
    {
        sorting.Type = MVectorSorting::EType(row.type);
        // Starts each rule from an empty slice; otherwise the blocks of the previous pass would be
        // sorted along with the new ones.
        output = M2DSlice(std::int64_t(0));
        fill(output);
        Run();
        M2DSlice expected(std::int64_t(0));
        fill(expected);
        // The expected order comes from calling the rule directly on an identical fill. The test
        // therefore pins which rule a number selects, not the order that rule produces.
        row.rule(*expected.GetVectorsUpdate());
        EXPECT_EQ(FirstStartsX(output), FirstStartsX(expected)) << "rule " << row.type;
        orders.push_back(FirstStartsX(expected));
    }
    // If two rules gave the same order for this fill, a mixed-up mapping would go unnoticed.
    // Inequality is not transitive, so all three pairs are compared.
    EXPECT_NE(orders[0], orders[1]);
    EXPECT_NE(orders[1], orders[2]);
    EXPECT_NE(orders[0], orders[2]);
}

TEST_F(SorterFixture, InputBasedLaterEntryOfATypeSetsItsPriority)
{
    sorting.Type = MVectorSorting::InputBased;
    // Border is listed at positions 0 and 2. If the first entry counted, border would rank above
    // hatching and the blocks would keep their order 1, 2; the expected swap shows that the last
    // entry wins.
    sorting.Order = {M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder), M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching),
                     M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)};
    AddBlock(output, {At(1, 0)}, e2DSliceVectorTypeBorder);
    AddBlock(output, {At(2, 0)}, e2DSliceVectorTypeHatching);
    Run();
    // Border's later position (2 of 3) gives it priority 0, below the hatching's 1.
    EXPECT_EQ(FirstStartsX(output), (std::vector<std::int64_t>{2, 1}));
}

TEST_F(SorterFixture, RegionPerVectorSplitsABlockOverIslandsAndSendsStraysToTheFallback)
{
    sorting.Type = MVectorSorting::EType(17); // no block rule: the region order shows
    sorting.ByRegionSorting.Enabled = true;
    sorting.ByRegionSorting.CheckRegionPerVector = true;
    {
        // The inner scope ends the border update before Run reads the contours.
        auto border = input.GetBorderUpdate();
        AddContour(*border, RectCW(0, 0, 100, 100))->SetOuter(true);
        AddContour(*border, RectCW(1000, 0, 1100, 100))->SetOuter(true);
    }
    // The block starts with a vector of the second island, and the stray at 5000 separates the two
    // vectors of the first. The result thus shows both the regrouping and the region order.
    AddBlock(output, {At(1010, 10), At(10, 10), At(5000, 5000), At(20, 20)});
    Run();
    auto const& v = output.GetVectors();
    ASSERT_EQ(v.GetNumBlocks(), 3u);
    M2DSliceVectorBlock const* b = v.GetFirstBlock();
    EXPECT_EQ(b->size(), 2u); // both vectors of the first island
    EXPECT_EQ(b->front().x1, 10);
    EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea), 0);
    b = b->next;
    EXPECT_EQ(b->front().x1, 1010);
    EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea), 1);
    b = b->next;
    EXPECT_EQ(b->front().x1, 5000);
    // The two islands have area indexes 0 and 1; the fallback region follows them with 2.
    EXPECT_EQ(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea), 2);
}

TEST_F(SorterFixture, WholeBlocksGoToTheirRegionInRegionOrder)
{
    sorting.Type = MVectorSorting::EType(17);
    sorting.ByRegionSorting.Enabled = true;
    sorting.ByRegionSorting.CheckRegionPerVector = false;
    sorting.ByRegionSorting.SortRegionsType = MVectorSorting::ByRegionSorting::SortXY;
    {
        auto border = input.GetBorderUpdate();
        // The far island is added first, and so is its block below, so only sorting the regions
        // can bring the block at 10 to the front.
        AddContour(*border, RectCW(100000, 0, 100100, 100))->SetOuter(true);
        AddContour(*border, RectCW(0, 0, 100, 100))->SetOuter(true);
    }
    // The second island lies two grid cells (5 mm) to the right of the first.
    AddBlock(output, {At(100010, 10)});
    AddBlock(output, {At(10, 10)});
    Run();
    EXPECT_EQ(FirstStartsX(output), (std::vector<std::int64_t>{10, 100010}));
}

// Three islands on a line, given out of order: without region sorting their blocks follow the islands' order,
// on the grid they run along x, with the tour they run along the line from one end.
TEST_F(SorterFixture, RegionTypesOrderTheIslandsBlocks)
{
    sorting.Type = MVectorSorting::EType(17);
    sorting.ByRegionSorting.Enabled = true;
    sorting.ByRegionSorting.CheckRegionPerVector = false;
    {
        auto border = input.GetBorderUpdate();
        for (std::int64_t x : {0, 200000, 100000})
            AddContour(*border, RectCW(x, 0, x + 100, 100))->SetOuter(true);
    }
    // Runs one region order on a fresh set of blocks. They are added as 200010, 10, 100010, which
    // differs from both the islands' order and the order along x, so leaving the blocks untouched
    // cannot pass for any of the expected results.
    auto run = [&](MVectorSorting::ByRegionSorting::ESortRegionsType type) {
        sorting.ByRegionSorting.SortRegionsType = type;
        output.Clear();
        for (std::int64_t x : {200010, 10, 100010})
            AddBlock(output, {At(x, 10)});
        Run();
        return FirstStartsX(output);
    };
    // A tour has no preferred direction, so a run from either end of the line is accepted.
    std::vector<std::int64_t> const tour = run(MVectorSorting::ByRegionSorting::SortTSP);
    EXPECT_TRUE(tour == (std::vector<std::int64_t>{10, 100010, 200010}) ||
                tour == (std::vector<std::int64_t>{200010, 100010, 10}))
        << tour[0] << " " << tour[1] << " " << tour[2];
    EXPECT_EQ(run(MVectorSorting::ByRegionSorting::SortXY), (std::vector<std::int64_t>{10, 100010, 200010}));
    EXPECT_EQ(run(MVectorSorting::ByRegionSorting::SortNone),
              (std::vector<std::int64_t>{10, 200010, 100010}));
}

TEST_F(SorterFixture, TourOfRegionsPutsTheEmptyFallbackLast)
{
    M2DSliceContourLayer layer;
    for (std::int64_t x : {0, 20000, 10000})
        AddContour(layer, RectCW(x, 0, x + 100, 100))->SetOuter(true);
    M2DSliceOperatorDetermineRegions determine;
    determine.DetermineRegions(&layer);
    M2DSliceRegions regions = determine;
    // Three islands plus the fallback region, which has no contours and comes last.
    ASSERT_EQ(regions.GetRegions().size(), 4u);
    // The index and the swap belong together: the fallback moves from slot 3 to slot 0, and the
    // stored index has to name its new slot before the tour is computed.
    regions.SetDummyRegionIndex(0); // put the dummy first to see that its index follows it
    std::swap(regions.GetRegions()[0], regions.GetRegions()[3]);
    Make()._SortTSP(regions);
    auto const& r = regions.GetRegions();
    EXPECT_EQ(regions.GetDummyRegionIndex(), 3);
    EXPECT_TRUE(r[3].GetContoursConst().empty());
    std::vector<std::int64_t> xs;
    // Only the first three slots are read, because the fallback in the last one has no contours to
    // take a minimum from.
    for (std::size_t i = 0; i < 3; ++i)
        xs.push_back(r[i].GetMinX());
    EXPECT_TRUE(xs == (std::vector<std::int64_t>{0, 10000, 20000}) || xs == (std::vector<std::int64_t>{20000, 10000, 0}))
        << xs[0] << " " << xs[1] << " " << xs[2];
}

TEST(SorterDistances, EmptyFallbackRegionLiesFarWithoutOverflow)
{
    M2DSliceRegion empty;
    M2DSliceContourLayer layer;
    // The box runs from -big to big, so its width is about twice the largest 64-bit value, while
    // each corner by itself is still representable.
    std::int64_t const big = std::numeric_limits<std::int64_t>::max() - 10;
    AddContour(layer, {{-big, -big}, {-big, big}, {big, big}, {big, -big}});
    M2DSliceRegion wide(layer.GetFirstContour());
    M2DSliceContourLayer small;
    AddContour(small, RectCW(0, 0, 10, 10));
    M2DSliceRegion unit(small.GetFirstContour());
    // The wide box's centre is 0: max - min would overflow in 64 bits.
    EXPECT_DOUBLE_EQ(RegionDistance2(wide, unit), 2 * 5.0 * 5.0);
    // The empty region counts as lying at the largest 64-bit value on both axes. Against a centre
    // of 0 that gives far squared twice, which a double holds easily, though no 64-bit integer
    // could.
    double const far = double(std::numeric_limits<std::int64_t>::max());
    EXPECT_DOUBLE_EQ(RegionDistance2(empty, wide), 2 * far * far);
    EXPECT_GT(RegionDistance2(empty, unit), RegionDistance2(wide, unit));
}

TEST(SorterDistances, BlockCentresAndMissingBlocks)
{
    M2DSliceVectorBlock a, b, none;
    // The centre is that of the bounding box, x 0 to 10 and y 0 to 10. Averaging the four end
    // points would give (7.5, 2.5) instead.
    a.push_back(M2DSliceVector(0, 0, 10, 0));
    a.push_back(M2DSliceVector(10, 0, 10, 10)); // centre (5, 5)
    b.push_back(M2DSliceVector(8, 9, 8, 9));    // centre (8, 9)
    // From (5, 5) to (8, 9) the steps are 3 and 4, and the result stays squared: 9 + 16 = 25.
    EXPECT_DOUBLE_EQ(VectorBlockDistance2(&a, &b), 9.0 + 16.0);
    // An empty block has no centre. Like a null pointer, it yields the largest double, so it
    // compares as farther away than any block with vectors.
    EXPECT_EQ(VectorBlockDistance2(&a, &none), std::numeric_limits<double>::max());
    EXPECT_EQ(VectorBlockDistance2(nullptr, &b), std::numeric_limits<double>::max());
}

TEST_F(SorterFixture, PreSortPutsBlocksInTourOrderAndEmptyBlocksLast)
{
    M2DSliceVectorLayer layer;
    // The -1 stands for a block without vectors. It is placed before 1000 so that it has to move
    // to reach the end.
    for (std::int64_t x : {0, 10000, -1, 1000})
    {
        M2DSliceVectorBlock* b = layer.AddNewBlock();
        if (x >= 0)
            b->push_back(At(x, 0));
    }
    Make()._PreSortInRegion(layer);
    std::vector<std::int64_t> xs;
    for (auto const* b = layer.GetFirstBlock(); b; b = b->next)
        xs.push_back(b->empty() ? -1 : b->front().x1);
    // The tour 0 -> 1000 -> 10000 -> 0 opens at its longest step (back to 0).
    EXPECT_EQ(xs, (std::vector<std::int64_t>{0, 1000, 10000, -1}));
}

// By regions, the blocks of an island get the tour order when the pre-sort is asked for, and keep their
// order otherwise (no block rule).
TEST_F(SorterFixture, PreSortInRegionOrdersAnIslandsBlocksAlongTheTour)
{
    sorting.Type = MVectorSorting::EType(17);
    sorting.ByRegionSorting.Enabled = true;
    sorting.ByRegionSorting.CheckRegionPerVector = false;
    // One island encloses all the blocks, so the order of regions cannot affect the result. It is
    // added once, outside the loop, because both passes share the input.
    AddContour(*input.GetBorderUpdate(), RectCW(-1000, -1000, 20000, 1000))->SetOuter(true);
    for (bool preSort : {false, true})
    {
        sorting.ByRegionSorting.PreSortInRegion = preSort;
        // The output still holds the sorted blocks of the previous pass.
        output.Clear();
        for (std::int64_t x : {0, 10000, 1000})
            AddBlock(output, {At(x, 0)});
        Run();
        EXPECT_EQ(FirstStartsX(output), preSort ? (std::vector<std::int64_t>{0, 1000, 10000})
                                                : (std::vector<std::int64_t>{0, 10000, 1000}));
    }
}

// By regions, a closed block after another one is turned to start at its vector nearest to where the
// block before ends.
TEST_F(SorterFixture, ByRegionsAClosedBlockStartsNearestToTheEndOfTheBlockBefore)
{
    sorting.Type = MVectorSorting::EType(17);
    sorting.ByRegionSorting.Enabled = true;
    sorting.ByRegionSorting.CheckRegionPerVector = false;
    AddContour(*input.GetBorderUpdate(), RectCW(-1000, -1000, 1000, 1000))->SetOuter(true);
    AddBlock(output, {At(0, 0)}); // ends at (1, 0)
    // The ring is stored starting at (100, 100). The block before ends at (1, 0), and of the
    // ring's starts (0, 0) is the nearest, one unit away, so its third vector has to come first.
    AddBlock(output, {M2DSliceVector(100, 100, 0, 100), M2DSliceVector(0, 100, 0, 0),
                      M2DSliceVector(0, 0, 100, 0), M2DSliceVector(100, 0, 100, 100)});
    Run();
    ASSERT_EQ(output.GetVectors().GetNumBlocks(), 2u);
    M2DSliceVectorBlock const& ring = *output.GetVectors().GetFirstBlock()->next;
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_EQ(std::make_pair(ring.front().x1, ring.front().y1),
              std::make_pair(std::int64_t{0}, std::int64_t{0}));
    // Turning the ring only changes where it begins. The vector that used to precede the new first
    // one, from (0, 100) to (0, 0), is now last, so the block still closes.
    EXPECT_EQ(std::make_pair(ring.back().x2, ring.back().y2),
              std::make_pair(std::int64_t{0}, std::int64_t{0}));
}

// Merged after sorting by regions, blocks that differ only in their border index join; merged within a
// region (and without regions) they do not.
TEST_F(SorterFixture, MergingByRegionsIgnoresTheBorderIndex)
{
    sorting.Type = MVectorSorting::EType(17);
    merging.Enabled = true;
    AddContour(*input.GetBorderUpdate(), RectCW(-1000, -1000, 1000, 1000))->SetOuter(true);
    for (bool byRegion : {false, true})
    {
        sorting.ByRegionSorting.Enabled = byRegion;
        output.Clear();
        AddBlock(output, {At(0, 0)});
        // AddBlock only takes the type, so the border index is set afterwards. It is the one
        // difference between the type infos of the two blocks.
        AddBlock(output, {At(5, 0)})->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexBorder, 1);
        Run();
        EXPECT_EQ(output.GetVectors().GetNumBlocks(), byRegion ? 1u : 2u)
            << (byRegion ? "by regions" : "whole layer");
    }
}

TEST_F(SorterFixture, MergingJoinsLikeNeighbours)
{
    sorting.Type = MVectorSorting::EType(17);
    merging.Enabled = true;
    AddBlock(output, {At(0, 0)});
    AddBlock(output, {At(5, 0)});
    // The first two blocks share a type and merge although there is a gap from x = 1 to x = 5
    // between them. The third differs in type and stays separate.
    AddBlock(output, {At(9, 0)}, e2DSliceVectorTypeBorder);
    Run();
    ASSERT_EQ(output.GetVectors().GetNumBlocks(), 2u);
    EXPECT_EQ(output.GetVectors().GetFirstBlock()->size(), 2u);
}
} // namespace

namespace
{
// Nested islands: a square with a hole holding an island, a second square, and a hole in no island.
void FillNested(M2DSlice& input)
{
    auto border = input.GetBorderUpdate();
    AddContour(*border, RectCW(0, 0, 100000, 100000))->SetOuter(true);
    AddContour(*border, RectCCW(20000, 20000, 80000, 80000))->SetOuter(false);
    AddContour(*border, RectCW(40000, 40000, 60000, 60000))->SetOuter(true);
    AddContour(*border, RectCW(150000, 0, 180000, 30000))->SetOuter(true);
    AddContour(*border, RectCCW(300000, 300000, 310000, 310000))->SetOuter(false);
}

struct PlacementRow
{
    char const* name;
    bool perVector; // CheckRegionPerVector
};

// Joins the shared fixture with the row parameter, so the placement test can use both the sorter
// settings and GetParam.
class RegionPlacement : public SorterFixture, public ::testing::WithParamInterface<PlacementRow>
{
};

TEST_P(RegionPlacement, AgreesWithTheRegionSetsOwnAnswer)
{
    sorting.Type = MVectorSorting::EType(17);
    sorting.ByRegionSorting.Enabled = true;
    sorting.ByRegionSorting.CheckRegionPerVector = GetParam().perVector;
    FillNested(input);
    // Regions are determined a second time here, independently of the sorter. The comparison
    // relies on the area index the sorter writes using the same numbering as this set.
    M2DSliceOperatorDetermineRegions regions;
    regions.DetermineRegions(&input.GetBorder());
    // The fixed seed repeats the same points on every run. The range extends 10000 beyond the
    // contours on both sides, so points outside all of them can occur too.
    std::mt19937 rng(99);
    std::uniform_int_distribution<std::int64_t> coordinate(-10000, 320000);
    // Random points, and points on outlines and corners (where the boundary rules decide).
    std::vector<std::pair<std::int64_t, std::int64_t>> starts;
    for (int i = 0; i < 400; ++i)
        starts.emplace_back(coordinate(rng), coordinate(rng));
    // Ten values with three points each add 30 starts to the 400 random ones. For 50000 the three
    // points coincide; the duplicates are kept and counted.
    for (std::int64_t v : {0, 20000, 40000, 50000, 60000, 80000, 100000, 150000, 180000, 300000})
        starts.emplace_back(v, v), starts.emplace_back(v, 50000), starts.emplace_back(50000, v);
    if (GetParam().perVector)
    {
        // All starts go into a single block, so in this mode the sorter has to split it over the
        // regions by itself.
        M2DSliceVectorBlock* b = AddBlock(output, {});
        for (auto const& s : starts)
            b->push_back(M2DSliceVector(s.first, s.second, s.first + 7, s.second + 3));
    }
    else
        for (auto const& s : starts)
            AddBlock(output, {M2DSliceVector(s.first, s.second, s.first + 7, s.second + 3)});
    Run();
    std::size_t seen = 0;
    for (M2DSliceVectorBlock const* b = output.GetVectors().GetFirstBlock(); b; b = b->next)
    {
        std::int64_t const area = b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexArea);
        for (M2DSliceVector const& v : *b)
        {
            ++seen;
            // Per vector, the region is looked up by the start point alone, even where the end,
            // offset by (7, 3), lies across an outline. Otherwise the whole block is passed to the
            // lookup.
            long const expected = GetParam().perVector ? regions.GetSuitedRegion(long(v.x1), long(v.y1))
                                                       : regions.GetSuitedRegion(b);
            EXPECT_EQ(area, expected) << v.x1 << "," << v.y1;
        }
    }
    // The loop only checks vectors that are present, so this count of 430 is what reveals a vector
    // lost or duplicated while blocks are split and regrouped.
    EXPECT_EQ(seen, starts.size());
}

// The row's name becomes the suffix of the test name, so names must be unique and limited to
// characters that GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Rows, RegionPlacement,
                         ::testing::Values(PlacementRow{"PerVector", true}, PlacementRow{"PerBlock", false}),
                         [](auto const& info) { return std::string(info.param.name); });
} // namespace
