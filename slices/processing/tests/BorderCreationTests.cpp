// The border creator: border counts and types, offsets in closed form and against Clipper's offsetter,
// odd layers, the repeated first border, skin trimming, closest-neighbour starts, offset correction
// through a medial-axis calculator, corner paths and the intermediate correction offsets.

#include "MedialAxisTestCalculator.h"
#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceStackPostProcessBorders.h"
#include "slices/processing/M2DSliceStackPostProcessSources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace slicetest;
using namespace M2DSliceStackPostProcess;

namespace
{
// A flat copy of one output block, so a test can go on comparing the results of one Run after the
// next Run has cleared the slice they came from.
struct BlockInfo
{
    std::int32_t type;
    std::int64_t border, priority, pass;
    // Holes run counterclockwise and so subtract. The sum means an area for closed runs; an open
    // path, such as a border cut by a skin, yields a number without that meaning.
    double area;   // material area of the block's closed runs (clockwise positive)
    double length; // summed vector lengths
    std::size_t vectors;
    bool blocked;
};

// Walks the linked list of blocks in output order, and the tests rely on that order: entry 0 is
// the first border, and further borders follow from the outside in. An index that is not set on a
// block reads as -1.
std::vector<BlockInfo> Blocks(M2DSlice const& slice)
{
    std::vector<BlockInfo> out;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b; b = b->next)
    {
        // The braces zero the struct, which the += sums below need as their starting point.
        BlockInfo i{};
        auto const& t = b->GetTypeInfo();
        i.type = t.GetTypeID();
        i.border = t.GetIndex(e2DSliceVectorTypeIndexBorder);
        i.priority = t.GetIndex(e2DSliceVectorTypeIndexScanPriority);
        i.pass = t.GetIndex(e2DSliceVectorTypeIndexScanPass);
        i.blocked = t.GetFlag(e2DSliceVectorTypeFlagIsBlockedPath);
        for (M2DSliceVector const& v : *b)
        {
            // Trapezoid under the vector, signed by its x direction. The clockwise square (0,0),
            // (0,10), (10,10), (10,0) gives 0 + 100 + 0 + 0 = 100; the reverse order gives -100.
            // The product is formed in double, so large coordinates cannot overflow an integer
            // there.
            i.area += double(v.x2 - v.x1) * double(v.y1 + v.y2) / 2;
            i.length += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
        }
        i.vectors = b->size();
        out.push_back(i);
    }
    return out;
}

// A regular n-gon inscribed in the circle, its corners rounded to whole units. With n = 1440 and r
// = 100000 the chord midpoints lie about 0.24 units inside the true circle, far below the
// tolerances of the tests that use it.
Poly Disc(std::int64_t cx, std::int64_t cy, double r, int n)
{
    Poly p;
    for (int i = 0; i < n; ++i)
    {
        // The negative angle gives the clockwise order of an outer contour: for n = 4 and r = 10
        // the points are (10,0), (0,-10), (-10,0), (0,10).
        double const a = -2 * M_PI * i / n; // clockwise
        p.push_back({cx + std::llround(r * std::cos(a)), cy + std::llround(r * std::sin(a))});
    }
    return p;
}

// Common ground of the border tests: set p, then SetArea and possibly SetSkin, then Run. State
// stays in the fixture between runs within one test, so a test with several rows has to set again
// whatever an earlier row changed.
struct BorderFixture : ::testing::Test
{
    BorderFixture()
    {
        // Skins are off unless a test turns them on, so plain geometry tests see uncut borders.
        p.SkinFills.Enabled = false;
        info.Init();
    }
    // The input contours; with no beam compensation they are also the compensated layer.
    void SetArea(std::vector<Poly> const& polys)
    {
        auto slice = boost::shared_ptr<M2DSlice>(new M2DSlice(std::int64_t(0)));
        {
            // The inner scope ends the border update before the slice is handed to the area info.
            auto border = slice->GetBorderUpdate();
            AddPolys(*border, polys);
        }
        auto& layer = info._AccessContourLayer(M2DSliceAreaInfo::SliceArea);
        // Clearing first makes a second SetArea replace the area instead of adding to it; the
        // random polygon test calls it once per iteration.
        layer->Clear();
        AddPolys(*layer, polys);
        // Orientation decides what is a hole: a contour with positive material area becomes outer,
        // one with negative or zero area does not.
        for (M2DSliceContour* c = layer->GetFirstContour(); c; c = c->GetNextContour())
            c->SetOuter(MaterialArea(*c) > 0);
        info._SetInputSlice(slice);
    }
    // Replaces one skin layer by a single contour and leaves the other layers as they are. The
    // kind matters: the tests use the plain skin layers for splitting the first border and the cut
    // layers for trimming further ones.
    void SetSkin(M2DSliceAreaInfo::EContourLayer kind, Poly const& poly)
    {
        auto& layer = info._AccessContourLayer(kind);
        layer->Clear();
        AddContour(*layer, poly);
    }
    // Builds a fresh creator from the current parameters, source and calculator, so changes made
    // between two runs take effect. The blocks stay in out as well, for tests that need single
    // vectors; those must be read before the next Run.
    std::vector<BlockInfo> Run(std::int64_t layerIndex = 0)
    {
        BorderCreator creator(&p, extra, boost::shared_ptr<IStartingPointCalculatorFactory>(
                                             new DefaultStartingPointCalculatorFactory(p.VectorSorting)),
                              boost::shared_ptr<IContourReorderingFactory>(
                                  new DefaultContourReorderingFactory(p.VectorSorting)),
                              calculator);
        out.Clear();
        IBorderCreator::Context context;
        context.slice = &out;
        context.areaInfo = &info;
        context.borders = &p.Borders;
        context.layerThickness = 1000;
        context.layerIndex = layerIndex;
        // The same height as the output slice. The extra-source tests depend on it: a slice at
        // 5000 trims, one at 6000 does not.
        context.z = 5000;
        creator.Operate(context);
        return Blocks(out);
    }

    Parameters p;
    M2DSliceAreaInfo info;
    M2DSlice out{std::int64_t(5000)};
    // Not owned. A test points it at a local source and resets it to null before that source goes
    // out of scope.
    ISource2DSlices const* extra = nullptr;
    // While this is null, no blocked paths appear even with offset correction enabled; the
    // thin-wall test uses that as its baseline.
    boost::shared_ptr<M2DSliceMedialAxis::ICalculator> calculator;
};

// ---- counts, types and indices ----

struct CountRow
{
    char const* name;
    std::uint64_t count;
    bool totalFill;
    bool insideOut;
    std::vector<std::int32_t> types;      // per block
    std::vector<std::int64_t> borders;    // IndexBorder per block (-1: none)
    std::vector<std::int64_t> priorities; // IndexScanPriority per block (-1: none)
};

class BorderCounts : public BorderFixture, public ::testing::WithParamInterface<CountRow>
{
};

TEST_P(BorderCounts, TypesAndIndices)
{
    CountRow const& row = GetParam();
    p.Borders.NumberOfBorders = row.count;
    p.Borders.TotalFill = row.totalFill;
    p.Borders.InsideOut = row.insideOut;
    p.Borders.BorderOffset = 10000;
    SetArea({RectCW(0, 0, 200000, 200000)});
    auto const blocks = Run();
    // An ASSERT, because the loop below indexes the row's lists by block and must not start when
    // the counts differ.
    ASSERT_EQ(blocks.size(), row.types.size());
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i].type, row.types[i]) << i;
        EXPECT_EQ(blocks[i].border, row.borders[i]) << i;
        EXPECT_EQ(blocks[i].priority, row.priorities[i]) << i;
    }
}

constexpr std::int32_t B = e2DSliceVectorTypeBorder, A = e2DSliceVectorTypeBorderAdditional;
// Both scan orders emit the blocks in the same sequence and differ in priority. Inside out, the
// priority equals the border index (1, 2); outside in, it is count - 1 - index, so 3 - 1 - 1 = 1
// and 3 - 1 - 2 = 0. The first border carries neither index. A count of 0 also wins over
// TotalFill.
INSTANTIATE_TEST_SUITE_P(
    Rows, BorderCounts,
    ::testing::Values(CountRow{"None", 0, false, true, {}, {}, {}},
                      CountRow{"NoneEvenWithTotalFill", 0, true, true, {}, {}, {}},
                      CountRow{"FirstOnly", 1, false, true, {B}, {-1}, {-1}},
                      CountRow{"ThreeInsideOut", 3, false, true, {B, A, A}, {-1, 1, 2}, {-1, 1, 2}},
                      CountRow{"ThreeOutsideIn", 3, false, false, {B, A, A}, {-1, 1, 2}, {-1, 1, 0}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(BorderFixture, TotalFillRaisesTheCountUntilTheAreaIsFull)
{
    p.Borders.NumberOfBorders = 1;
    p.Borders.TotalFill = true;
    p.Borders.BorderOffset = 10000;
    SetArea({RectCW(0, 0, 100000, 100000)});
    // floor(100000 / 10000 * pi / 4) = 7 layers are asked for; the square runs out after offset 50000.
    auto const blocks = Run();
    // Border 4 still has a side of 100000 - 80000 = 20000, while border 5 would shrink to a point.
    // Hence a lower bound of five blocks instead of an exact count.
    ASSERT_GE(blocks.size(), 5u);
    // Holds when the indices have no gap and each border comes out as one block.
    EXPECT_EQ(blocks.back().border, std::int64_t(blocks.size() - 1));
}

TEST_F(BorderFixture, OddLayersTakeTheirOwnCount)
{
    p.UseOddLayerBorders = true;
    p.Borders.NumberOfBorders = 3;
    p.Borders.NumberOfBordersOddLayers = 2;
    SetArea({RectCW(0, 0, 100000, 100000)});
    // Layer -1 takes the normal count. In C++ -1 % 2 is -1, so a change of the parity test from
    // "equals 1" to "is not 0" would show up here.
    for (std::int64_t layer : {0, 1, 2, 3, -1})
        EXPECT_EQ(Run(layer).size(), layer == 1 || layer == 3 ? 2u : 3u) << layer;
}

TEST_F(BorderFixture, FirstBorderScanPassRepeatsItWithPassZero)
{
    p.Borders.AddFirstBorderScanPass = true;
    SetArea({RectCW(0, 0, 100000, 100000)});
    auto const blocks = Run();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].type, B);
    EXPECT_EQ(blocks[0].pass, -1);
    EXPECT_EQ(blocks[1].type, B);
    EXPECT_EQ(blocks[1].pass, 0);
    // The repeat traces the same contour, so the lengths match without a geometric tolerance.
    EXPECT_DOUBLE_EQ(blocks[0].length, blocks[1].length);
}

// The repeat of an up- or down-facing first border keeps its type but loses its facing mark; the first
// pass keeps the mark.
TEST_F(BorderFixture, TheRepeatedFirstBorderLosesItsFacingMark)
{
    struct Row
    {
        char const* name;
        M2DSliceAreaInfo::EContourLayer skin;
        e2DSliceVectorType type;
        e2DSliceVectorTypeFlag facing;
    };
    for (Row const& row :
         {Row{"Up", M2DSliceAreaInfo::UpSkin, e2DSliceVectorTypeBorderUp, e2DSliceVectorTypeFlagIsUpFacing},
          Row{"Down", M2DSliceAreaInfo::DownSkin, e2DSliceVectorTypeBorderDown,
              e2DSliceVectorTypeFlagIsDownFacing}})
    {
        SCOPED_TRACE(row.name);
        p.Borders.AddFirstBorderScanPass = true;
        p.SkinFills.Enabled = true;
        // Assigned for both skins in each row, so the Down row does not inherit the split of the
        // Up row.
        p.SkinFills.Up.SplitBorder = row.skin == M2DSliceAreaInfo::UpSkin;
        p.SkinFills.Down.SplitBorder = row.skin == M2DSliceAreaInfo::DownSkin;
        info.Init();
        SetArea({RectCW(0, 0, 100000, 100000)});
        // The overhang of 10 units puts the outline strictly inside the skin; with equal
        // rectangles it would lie exactly on the skin's edge.
        SetSkin(row.skin, RectCW(-10, -10, 100010, 100010)); // the whole layer
        Run();
        std::vector<std::pair<std::int64_t, bool>> facing; // scan pass, facing mark
        for (M2DSliceVectorBlock const* b = out.GetVectors().GetFirstBlock(); b; b = b->next)
            if (b->GetTypeInfo().GetTypeID() == row.type)
                facing.emplace_back(b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexScanPass),
                                    b->GetTypeInfo().GetFlag(row.facing));
        // Comparing whole lists also fixes number and order: exactly two blocks of the type, the
        // marked one first.
        EXPECT_EQ(facing, (std::vector<std::pair<std::int64_t, bool>>{{-1, true}, {0, false}}));
    }
}

// ---- geometry: closed forms ----

struct ShapeRow
{
    char const* name;
    std::vector<Poly> polys;
    std::function<double(double d)> area;   // closed-form material area of the border at offset d
    std::function<double(double d)> length; // closed-form outline length at offset d
};

class BorderShapes : public BorderFixture, public ::testing::WithParamInterface<ShapeRow>
{
};

TEST_P(BorderShapes, AreasAndLengthsFollowTheClosedForm)
{
    ShapeRow const& row = GetParam();
    double const d = 15000; // 1.5 mm between borders
    p.Borders.NumberOfBorders = 3;
    p.Borders.BorderOffset = std::int64_t(d);
    SetArea(row.polys);
    auto const blocks = Run();
    ASSERT_EQ(blocks.size(), 3u);
    double worst = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        double const di = d * double(i);
        // Serves as the scale of the tolerance: shifting an outline by one unit changes its area
        // by about its length.
        double const outline = row.length(di);
        // The offsetter simplifies within 10 units, and its round joins stay within 0.01 mm (100 units)
        // of the true arc: at most a full turn of arcs of radius d lies 100 units inside.
        double const slack = outline * 12.0 + 2 * M_PI * di * 100.0;
        // For the square at border 2 the outline is 560000, so the slack is 6.72e6 + 2 * pi *
        // 30000 * 100, about 2.56e7. Against an area of 140000 squared = 1.96e10 that is roughly
        // 0.13 percent.
        EXPECT_NEAR(blocks[i].area, row.area(di), slack) << "border " << i;
        EXPECT_NEAR(blocks[i].length, outline, outline * 1e-3) << "border " << i;
        // Collected for the printed figure below; it decides nothing about passing.
        worst = std::max(worst, std::fabs(blocks[i].area - row.area(di)) / outline);
    }
    std::printf("[ figures  ] borders of %s: worst area deviation %.3f units per unit of outline\n", row.name, worst);
}

// Coordinates have 10000 units per millimetre. The closed forms use these constants while the
// rectangles below repeat the numbers as literals, so both must be changed together.
constexpr double S = 200000, H = 40000, R = 100000; // 20 mm square, 4 mm hole, 10 mm radius
// The hole's area is a square of side H + 2d less the four rounded corners, (4 - pi) * d * d. At d
// = 15000 that is 4.9e9 - 1.93e8, taken from 170000 squared = 2.89e10, which leaves about 2.42e10.
// At the deepest border, d = 30000, the hole ends at 50000 and the outer side at 30000, so the two
// do not yet meet.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BorderShapes,
    ::testing::Values(
        ShapeRow{"Square", {RectCW(0, 0, 200000, 200000)}, [](double d) { return (S - 2 * d) * (S - 2 * d); },
                 [](double d) { return 4 * (S - 2 * d); }},
        ShapeRow{"Disc", {Disc(0, 0, R, 1440)}, [](double d) { return M_PI * (R - d) * (R - d); },
                 [](double d) { return 2 * M_PI * (R - d); }},
        // The hole grows with rounded corners.
        ShapeRow{"SquareWithHole",
                 {RectCW(0, 0, 200000, 200000), RectCCW(80000, 80000, 120000, 120000)},
                 [](double d) { return (S - 2 * d) * (S - 2 * d) - ((H + 2 * d) * (H + 2 * d) - (4 - M_PI) * d * d); },
                 [](double d) { return 4 * (S - 2 * d) + 4 * H + 2 * M_PI * d; }}),
    [](auto const& info) { return std::string(info.param.name); });

// ---- geometry: against Clipper's offsetter on random polygons ----

TEST_F(BorderFixture, BordersAgreeWithClipperOffsetOnRandomPolygons)
{
    // The fixed seed repeats the same draws on each run, so a failing iteration can be reproduced
    // from its printed number.
    std::mt19937 rng(4242);
    double worst = 0;
    for (int iter = 0; iter < 60; ++iter)
    {
        Poly const star = RandomStar(rng, 0, 0, 40000, 90000, 8 + int(rng() % 12));
        // Between 2000 and 9999, so the innermost of the four borders lies up to 29997 units
        // inside and narrow arms of a star can break off.
        std::int64_t const d = 2000 + std::int64_t(rng() % 8000);
        p.Borders.NumberOfBorders = 4;
        p.Borders.BorderOffset = d;
        SetArea({star});
        auto const blocks = Run();
        // Count the borders per IndexBorder (a border may fall into several pieces, one block each).
        std::vector<double> area(4, 0.0), length(4, 0.0);
        for (BlockInfo const& b : blocks)
        {
            // The first border has index -1 and is booked under 0. The check after this line keeps
            // a surprising index from writing past the vectors.
            std::size_t const i = b.border < 0 ? 0 : std::size_t(b.border);
            ASSERT_LT(i, 4u);
            area[i] += b.area;
            length[i] += b.length;
        }
        for (std::size_t i = 0; i < 4; ++i)
        {
            // The miter limit of 2.0 plays no part with round joins. The arc tolerance lets
            // Clipper's arcs deviate by up to 100 units.
            ClipperLib::ClipperOffset co(2.0, 100.0);
            co.AddPath(ToClipper(star), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths sol;
            // A negative delta shrinks the polygon; for i = 0 the delta is zero and the star
            // itself is compared.
            co.Execute(sol, -double(d) * double(i));
            double const expected = ClipperArea(sol);
            // A border that has vanished has length 0; the floor of 1 keeps the quotient below
            // finite.
            double const outline = std::max(length[i], 1.0);
            double const diff = std::fabs(area[i] - expected);
            worst = std::max(worst, diff / outline);
            // The constant 1e4 matters for tiny remnants, whose outline alone would allow almost
            // no difference.
            ASSERT_LE(diff, outline * 20.0 + 1e4) << "iter " << iter << " border " << i << " d " << d;
        }
    }
    std::printf("[ figures  ] borders against ClipperOffset: worst area difference %.3f units per unit of outline\n",
                worst);
}

TEST_F(BorderFixture, DifferentOffsetsPlaceFurtherBordersAtTheListedOffsets)
{
    p.Borders.NumberOfBorders = 3;
    p.Borders.DifferentOffsets = true;
    p.Borders.Offset = {1000, 15000, 40000}; // the first entry belongs to border 0, never emitted
    SetArea({RectCW(0, 0, 200000, 200000)});
    auto const blocks = Run();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_NEAR(blocks[0].area, S * S, 1.0);
    // The listed offsets count from the outline and do not add up: border 2 lies at 40000 and has
    // a side of 120000. Added to the 15000 before it, the side would be 90000, far outside the
    // tolerance.
    EXPECT_NEAR(blocks[1].area, (S - 30000) * (S - 30000), 4 * S * 12);
    EXPECT_NEAR(blocks[2].area, (S - 80000) * (S - 80000), 4 * S * 12);
}

TEST_F(BorderFixture, VanishingBorderEndsTheList)
{
    p.Borders.NumberOfBorders = 5;
    p.Borders.BorderOffset = 10000;
    SetArea({RectCW(0, 0, 200000, 30000)}); // 3 mm wide: the border at 2 mm is gone
    auto const blocks = Run();
    // At 10000 a strip 10000 wide is left; 20000 would need a width of more than 40000. Vanished
    // borders leave no empty blocks behind, so five requested borders give two.
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].border, 1);
}

// ---- skins, extra source, starts ----

TEST_F(BorderFixture, FurtherBordersLeaveTheDownSkinAreaButTheFirstKeepsIt)
{
    p.SkinFills.Enabled = true;
    p.Borders.NumberOfBorders = 2;
    p.Borders.BorderOffset = 10000;
    SetArea({RectCW(0, 0, 200000, 200000)});
    SetSkin(M2DSliceAreaInfo::DownSkinCut, RectCW(-10, -10, 100000, 200010)); // the left half
    Run();
    M2DSliceVectorBlock const* first = out.GetVectors().GetFirstBlock();
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(Blocks(out)[0].length, 4 * S, 1.0);
    std::size_t inside = 0, further = 0;
    for (M2DSliceVectorBlock const* b = first->next; b; b = b->next)
        for (M2DSliceVector const& v : *b)
        {
            ++further;
            // The midpoint is compared with 99000, not 100000, so vectors along the cut edge are
            // not counted. An untrimmed border 1 has its left side at x = 10000 and would be
            // caught by it; its top and bottom sides have their midpoint at 100000 and would not.
            inside += (v.x1 + v.x2) / 2 < 99000;
        }
    // Without this check the test would also pass if no further border came out at all.
    EXPECT_GT(further, 0u);
    EXPECT_EQ(inside, 0u);
}

// Further borders leave the cut area of a skin, the up skin's as the down skin's, unless that skin takes
// additional borders.
TEST_F(BorderFixture, FurtherBordersLeaveASkinUnlessItTakesAdditionalBorders)
{
    struct Row
    {
        char const* name;
        M2DSliceAreaInfo::EContourLayer cut;
        bool additional; // of the skin whose cut area is set
        bool trimmed;
    };
    for (Row const& row : {Row{"Up", M2DSliceAreaInfo::UpSkinCut, false, true},
                           Row{"UpWithAdditionalBorders", M2DSliceAreaInfo::UpSkinCut, true, false},
                           Row{"DownWithAdditionalBorders", M2DSliceAreaInfo::DownSkinCut, true, false}})
    {
        SCOPED_TRACE(row.name);
        p.SkinFills.Enabled = true;
        // Both flags are written in each row, so only the skin under test can take additional
        // borders.
        p.SkinFills.Up.AdditionalBorders = row.cut == M2DSliceAreaInfo::UpSkinCut && row.additional;
        p.SkinFills.Down.AdditionalBorders = row.cut == M2DSliceAreaInfo::DownSkinCut && row.additional;
        p.Borders.NumberOfBorders = 2;
        p.Borders.BorderOffset = 10000;
        info.Init();
        SetArea({RectCW(0, 0, 200000, 200000)});
        SetSkin(row.cut, RectCW(-10, -10, 100000, 200010)); // the left half
        Run();
        std::size_t inside = 0, further = 0;
        for (M2DSliceVectorBlock const* b = out.GetVectors().GetFirstBlock()->next; b; b = b->next)
            for (M2DSliceVector const& v : *b)
            {
                ++further;
                inside += (v.x1 + v.x2) / 2 < 99000;
            }
        EXPECT_GT(further, 0u);
        // For the untrimmed rows it is enough that one vector, such as the left side, lies in the
        // skin.
        EXPECT_EQ(inside == 0, row.trimmed) << inside << " of " << further;
    }
}

// An extra border source without a slice at the layer's height trims nothing.
TEST_F(BorderFixture, ExtraSourceWithoutTheLayersZTrimsNothing)
{
    p.Borders.NumberOfBorders = 2;
    p.Borders.BorderOffset = 10000;
    p.Borders.TrimSecondBorder = true;
    SetArea({RectCW(0, 0, 200000, 200000)});
    // The baseline has TrimSecondBorder set but no source, so the two runs differ in the source
    // alone.
    auto const plain = Run();
    Source2DSlicesVectorOfSlices source;
    auto slice = boost::shared_ptr<M2DSlice>(new M2DSlice(std::int64_t(6000)));
    AddContour(*slice->GetBorderUpdate(), RectCW(-10, -10, 100000, 200010));
    source.GetVector().push_back(slice);
    extra = &source;
    auto const other = Run();
    extra = nullptr;
    ASSERT_EQ(other.size(), plain.size());
    EXPECT_DOUBLE_EQ(other[1].length, plain[1].length);
}

// A source of one slice at a given z, for the trim of the second border.
TEST_F(BorderFixture, ExtraSourceTrimsTheSecondBorderAtTheLayersZ)
{
    p.Borders.NumberOfBorders = 3;
    p.Borders.BorderOffset = 10000;
    p.Borders.TrimSecondBorder = true;
    SetArea({RectCW(0, 0, 200000, 200000)});
    Source2DSlicesVectorOfSlices source;
    auto slice = boost::shared_ptr<M2DSlice>(new M2DSlice(std::int64_t(5000)));
    {
        auto border = slice->GetBorderUpdate();
        AddContour(*border, RectCW(-10, -10, 100000, 200010));
    }
    source.GetVector().push_back(slice);
    extra = &source;
    auto const trimmed = Run();
    extra = nullptr;
    auto const plain = Run();
    ASSERT_EQ(trimmed.size(), plain.size());
    // Untrimmed, border 1 measures 4 * 180000 = 720000. Its open right half keeps 90000 + 180000 +
    // 90000 = 360000, a ratio of 0.5. Closing it along the cut would add 180000 and give 0.75, so
    // the limit of 0.6 also rules out a run along the cut edge.
    EXPECT_LT(trimmed[1].length, plain[1].length * 0.6); // border 1 lost its left half
    EXPECT_DOUBLE_EQ(trimmed[2].length, plain[2].length); // border 2 is never trimmed
}

TEST_F(BorderFixture, ClosestNeighbourStartsFurtherBordersNearTheFirstBordersStart)
{
    p.Borders.NumberOfBorders = 3;
    p.Borders.BorderOffset = 10000;
    p.VectorSorting.FindClosestNeighbor = true;
    // With no starting-point mode the first border keeps the input's first point, which gives the
    // chain a known start.
    p.VectorSorting.ModeBorderStartingPoint = MVectorSorting::None;
    // The first border starts at its first point (0, 200000), the top-left corner.
    SetArea({{{0, 200000}, {200000, 200000}, {200000, 0}, {0, 0}}});
    Run();
    M2DSliceVectorBlock const* b = out.GetVectors().GetFirstBlock();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->front().x1, 0);
    EXPECT_EQ(b->front().y1, 200000);
    // The point of border l nearest to that start is its own top-left corner, for instance (20000,
    // 180000) for l = 2. Counting l along with the blocks assumes one block per border.
    for (std::int64_t l = 1; (b = b->next) != nullptr; ++l)
    {
        EXPECT_NEAR(double(b->front().x1), double(10000 * l), 15.0) << l;
        EXPECT_NEAR(double(b->front().y1), double(200000 - 10000 * l), 15.0) << l;
    }
}

// ---- offset correction ----

TEST_F(BorderFixture, CorrectionInsertsBlockedPathsWhereAFurtherBorderLosesAThinWall)
{
    // A 20 mm block whose top side runs on as a 0.15 mm wall of 8 mm: the border 0.2 mm inside loses it.
    Poly const shape{{0, 0}, {0, 200000}, {280000, 200000}, {280000, 198500}, {200000, 198500}, {200000, 0}};
    // Border 1 lies 2000 inside and needs more than 4000 units of width; the wall from y = 198500
    // to 200000 has 1500, so it disappears from that border.
    p.Borders.NumberOfBorders = 2;
    p.Borders.BorderOffset = 2000;
    p.Borders.OffsetCorrection.Enabled = true;
    SetArea({shape});
    auto const without = Run();
    calculator.reset(new VoronoiCalculator);
    auto const with = Run();
    auto blocked = [](std::vector<BlockInfo> const& blocks) {
        double len = 0;
        for (auto const& b : blocks)
            if (b.blocked)
                len += b.length;
        return len;
    };
    EXPECT_EQ(blocked(without), 0.0);
    // The wall is 80000 long; the limit of three quarters leaves room for the paths to stop short
    // of its ends.
    EXPECT_GT(blocked(with), 60000.0); // most of the wall's 8 mm
}

TEST_F(BorderFixture, BordersWithoutTheirOwnReferenceAreCorrectedAgainstTheLastOne)
{
    // The intermediate references come from NumberOfBorders (2) while odd layers make 4 borders.
    p.UseOddLayerBorders = true;
    p.Borders.NumberOfBorders = 2;
    p.Borders.NumberOfBordersOddLayers = 4;
    p.Borders.BorderOffset = 5000;
    p.Borders.OffsetCorrection.Enabled = true;
    p.Borders.OffsetCorrection.AdditionalBorders.IntermediateOffsetCorrection = true;
    calculator.reset(new VoronoiCalculator);
    SetArea({RectCW(0, 0, 200000, 200000)});
    auto const blocks = Run(1);
    // Four blocks, one per border, also mean that the correction added no blocked paths to a
    // square that has no thin places.
    ASSERT_EQ(blocks.size(), 4u);
    // Borders beyond the reference count must keep their plain geometry: border 3 lies 15000
    // inside with a side of 170000, an area of 2.89e10.
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_NEAR(blocks[i].area, (S - 10000.0 * double(i)) * (S - 10000.0 * double(i)), 4 * S * 12) << i;
}

TEST(IntermediateCorrection, OffsetsLieHalfABorderOutside)
{
    M2DSliceUtilities::AdditionalBordersParameters in, out;
    in.count = 3;
    in.spacing = 1000;
    in.firstOffset = 0;
    AdjustParametersForIntermediateOffsetCorrection(in, out, 500);
    EXPECT_TRUE(out.explicitOffsets);
    // Three offsets one spacing of 1000 apart, each half a spacing away from its multiples.
    EXPECT_EQ(out.offsets, (std::vector<std::int64_t>{500, 1500, 2500}));
    in.explicitOffsets = true;
    in.offsets = {7, 8};
    AdjustParametersForIntermediateOffsetCorrection(in, out, 500);
    // Explicit offsets pass through unshifted and replace the three values left in out by the
    // first call.
    EXPECT_EQ(out.offsets, (std::vector<std::int64_t>{7, 8}));
    in.explicitOffsets = false;
    in.count = 0;
    AdjustParametersForIntermediateOffsetCorrection(in, out, 500);
    // The input list still holds 7 and 8, but with explicitOffsets off it is ignored, and a count
    // of 0 empties the old result in out.
    EXPECT_TRUE(out.offsets.empty());
}

// ---- corner paths ----

struct CornerRow
{
    char const* name;
    bool nextStartsAtA;             // the contour after the path starts at the path's end point A
    bool pathFirst;                 // the path comes first (else after a contour ending at `before`)
    bool beforeEndsAtA;             // with a contour before: it ends at A
    std::vector<Pt> expected;       // the path's points afterwards
};

class CornerPaths : public BorderFixture, public ::testing::WithParamInterface<CornerRow>
{
};

// The path runs from A to the tip and back, and one of its two passes is dropped. If the deciding
// neighbour touches A, the first point goes and tip to A remains; otherwise the last point goes
// and A to tip remains.
TEST_P(CornerPaths, LoseTheEndThatDoesNotJoin)
{
    CornerRow const& row = GetParam();
    auto layer = boost::shared_ptr<M2DSliceContourLayer>(new M2DSliceContourLayer());
    Pt const a{100, 100}, tip{500, 500};
    if (!row.pathFirst)
    {
        M2DSliceContour* c = AddContour(*layer, {{0, 0}, row.beforeEndsAtA ? a : Pt{7, 7}}, false);
        (void)c;
    }
    M2DSliceContour* path = AddContour(*layer, {a, tip, a}, false);
    path->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsBlockedPath, true);
    AddContour(*layer, {row.nextStartsAtA ? a : Pt{9000, 9000}, {9000, 0}}, false);
    // The factories and the calculator may stay null because the corner step is called directly
    // and Operate is not run on this creator.
    BorderCreator creator(&p, nullptr, {}, {}, {});
    creator._ScanFromTipOfCorner(layer);
    // The contour is edited in place, so the pointer taken before the call shows the result.
    EXPECT_EQ(Points(*path), row.expected);
}

// A contour before the path decides alone. The last two rows set the next contour's start to
// contradict it: with the earlier contour ending elsewhere the result is A to tip, although the
// next one starts at A. The next contour counts when the path comes first.
INSTANTIATE_TEST_SUITE_P(
    Rows, CornerPaths,
    ::testing::Values(CornerRow{"FirstNextAtA", true, true, false, {{500, 500}, {100, 100}}},
                      CornerRow{"FirstNextElsewhere", false, true, false, {{100, 100}, {500, 500}}},
                      CornerRow{"AfterAContourEndingAtA", false, false, true, {{500, 500}, {100, 100}}},
                      CornerRow{"AfterAContourEndingElsewhere", true, false, false, {{100, 100}, {500, 500}}}),
    [](auto const& info) { return std::string(info.param.name); });
} // namespace
