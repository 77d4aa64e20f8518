// The 3D-core split (groups of layers, rings, inner areas, nested cores) and the pattern split.

#include "PostProcessHatchingSupport.h"

#include "slices/slicedata/M2DSliceTransformation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

using namespace hatchtest;
using slicetest::RectCW;

namespace
{
// Checks how HatchingSteps divides one layer's area around 3D cores and into pattern cells. Tests
// first change the fixture's parameters, core slices, main outline or pattern angles, then call
// Split, which builds a new context from that state, so a change counts only for later calls.
// Results are read from the ordered list of areas: CoreIndex is -1 for the main parameters and
// otherwise the core's index, and CoreBorder marks rings. Some pattern tests go past Split to
// _DoPatternSplit, to choose shape and angle directly. The last test uses the voxeliser alone,
// without the fixture.
struct CoreFixture : ::testing::Test
{
    std::shared_ptr<Parameters> p = MakeParameters();
    CoreSlices cores;
    Poly main = RectCW(0, 0, 30000, 30000);
    Poly core = RectCW(10000, 10000, 20000, 20000);
    std::vector<std::vector<double>> patternAngles; // per set (main, core 0, ...) and layer

    HatchAreas Split(std::uint64_t layer, std::int64_t thickness)
    {
        HatchingContext c;
        c.parameters = p.get();
        c.layerThickness = thickness;
        c.coreSlice = cores.Function();
        c.patternAngles = patternAngles;
        HatchingSteps steps(c);
        // The slice's height follows from the layer number, so both describe the same layer: layer
        // 2 at thickness 300 lies at 600.
        M2DSlice input(static_cast<std::int64_t>(layer) * thickness);
        HatchAreas areas;
        steps._SplitUpAreaToHatch(input, *Layer({main}), layer, areas, false);
        return areas;
    }
};

// The bounding box of every cell, in order.
std::vector<std::array<std::int64_t, 4>> CellBoxes(HatchAreas const& cells)
{
    // The boxes keep the order of the cells, so comparing two results also compares cell order,
    // and with exact integers rather than a tolerance.
    std::vector<std::array<std::int64_t, 4>> boxes;
    for (auto const& h : cells)
    {
        std::array<std::int64_t, 4> b{};
        M2DSliceUtilities::GetExtremes(*h.Area, b[0], b[1], b[2], b[3]);
        boxes.push_back(b);
    }
    return boxes;
}

// Counts areas flagged as core border, not contours; the areas hatched inside or around a core
// don't add to it.
std::size_t CountRings(HatchAreas const& a)
{
    std::size_t n = 0;
    for (auto const& h : a)
        n += h.CoreBorder ? 1 : 0;
    return n;
}
} // namespace

TEST_F(CoreFixture, OnlyTheLastLayerOfAGroupCarriesTheCore)
{
    p->Core3d.resize(1);
    p->Core3d[0].NumberOfLayers = 3;
    for (std::uint64_t l = 0; l < 9; ++l)
        cores.Set(0, l, {core});
    for (std::uint64_t l = 0; l < 9; ++l)
    {
        HatchAreas const a = Split(l, 300);
        bool const last = l % 3 == 2; // z = 600, 1500, 2400
        // Stops the test before a[0] and a.back() would read from an empty list.
        ASSERT_GE(a.size(), 1u);
        EXPECT_EQ(a[0].CoreIndex, -1);
        // The core is cut out of the main area in all nine layers, 9e8 - 1e8 = 8e8, including
        // those where the core itself is not built. Otherwise layers 0 and 1 would be hatched with
        // the main parameters and then covered again by the core of layer 2.
        EXPECT_NEAR(slicetest::MaterialArea(*a[0].Area), 30000.0 * 30000 - 10000.0 * 10000, 1.0) << l;
        EXPECT_EQ(CountRings(a), last ? 1u : 0u) << l;
        // The core's inner area is expected at the end of the list, after the main area and the
        // ring. In the other layers the last entry still belongs to the main parameters.
        EXPECT_EQ(a.back().CoreIndex, last ? 0 : -1) << l;
    }
}

TEST_F(CoreFixture, OneLayerGroupsAndZeroCountAsOne)
{
    for (std::uint64_t n : {1u, 0u})
    {
        // Replaces the entry with a default one, so nothing carries over from the previous pass.
        p->Core3d.assign(1, MCore3d());
        p->Core3d[0].NumberOfLayers = n;
        cores.Set(0, 5, {core});
        HatchAreas const a = Split(5, 100);
        EXPECT_EQ(CountRings(a), 1u) << n;
        // No rings' offset and no hatching offset: the inner area is exactly the core slice.
        ASSERT_EQ(a.back().CoreIndex, 0);
        EXPECT_EQ(slicetest::Points(*a.back().Area->GetFirstContour()).size(), 4u);
        // The comparison can be exact because the outline is passed on unchanged: 10000 x 10000 =
        // 1e8.
        EXPECT_DOUBLE_EQ(slicetest::MaterialArea(*a.back().Area), 1e8);
        EXPECT_EQ(a.back().Area->GetFirstContour()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexCore3D), 0);
    }
}

TEST_F(CoreFixture, RingPrioritiesFollowInsideOut)
{
    struct Row
    {
        bool insideOut;
        std::vector<std::int64_t> priorities; // of the rings from the outermost inwards
    };
    // Three rings 1000 apart, listed from the outermost inwards. The order in the list is the same
    // for both rows; only the priority numbers turn round, falling inwards when InsideOut is off
    // and rising when it is on.
    for (Row const& row : {Row{false, {2, 1, 0}}, Row{true, {0, 1, 2}}})
    {
        SCOPED_TRACE(row.insideOut ? "inside out" : "outside in");
        p->Core3d.resize(1);
        p->Core3d[0].Borders.NumberOfBorders = 3;
        p->Core3d[0].Borders.BorderOffset = 1000;
        p->Core3d[0].Borders.InsideOut = row.insideOut;
        cores.Set(0, 0, {core});
        HatchAreas const a = Split(0, 100);
        std::vector<std::int64_t> priorities;
        for (auto const& h : a)
            if (h.CoreBorder)
            {
                M2DSliceVectorTypeInfo const& t = h.Area->GetFirstContour()->GetTypeInfo();
                EXPECT_EQ(t.GetTypeID(), e2DSliceVectorTypeBorderAdditional);
                priorities.push_back(t.GetIndex(e2DSliceVectorTypeIndexScanPriority));
            }
        // Comparing whole vectors checks the number of rings as well as their order.
        EXPECT_EQ(priorities, row.priorities);
        // The inner area lies inside the innermost ring: 10000 - 2 x 2000.
        EXPECT_NEAR(slicetest::MaterialArea(*a.back().Area), 6000.0 * 6000.0, 1.0);
    }
}

TEST_F(CoreFixture, RingsAreAddedOncePerLayerWhateverTheNumberOfAreas)
{
    p->Core3d.resize(1);
    p->IncrementalHatching.SetNumhatchSteps(1);
    // With two main areas, adding the rings once per area would give two rings and two inner
    // areas, where one of each is expected.
    p->IncrementalHatching.SetHatchOffset(0, 2000, 0); // two areas of the main parameters: ring and core
    cores.Set(0, 0, {core});
    HatchAreas const a = Split(0, 100);
    EXPECT_EQ(CountRings(a), 1u);
    std::size_t inner = 0;
    for (auto const& h : a)
        inner += h.CoreIndex == 0 && h.Hatch ? 1 : 0;
    EXPECT_EQ(inner, 1u);
}

// With a group size of 2, core 1 ends its group in layer 1 but not in layer 0, while core 0 ends
// one in both layers. Layer 0 therefore shows a core that is due inside one that is not.
TEST_F(CoreFixture, NestedCoresUseTheirOwnGroupSize)
{
    p->Core3d.resize(2);
    p->Core3d[0].NumberOfLayers = 1;
    p->Core3d[1].NumberOfLayers = 2;
    Poly const inner = RectCW(13000, 13000, 17000, 17000);
    for (std::uint64_t l = 0; l < 2; ++l)
    {
        cores.Set(0, l, {core});
        cores.Set(1, l, {inner});
    }
    HatchAreas const a0 = Split(0, 100); // core 1 not at the end of its group: only cut out of core 0
    HatchAreas const a1 = Split(1, 100);
    // Counts the rings of one core only, since both cores may add rings to the same layer.
    auto count = [](HatchAreas const& a, std::int64_t k) {
        std::size_t n = 0;
        for (auto const& h : a)
            n += h.CoreBorder && h.CoreIndex == k ? 1 : 0;
        return n;
    };
    EXPECT_EQ(count(a0, 0), 1u);
    EXPECT_EQ(count(a0, 1), 0u);
    EXPECT_EQ(count(a1, 1), 1u);
    // What remains of core 0's inner area outside core 1 is hatched with the main parameters.
    double mainArea = 0;
    for (auto const& h : a0)
        if (h.Hatch && h.CoreIndex == -1)
            mainArea += slicetest::MaterialArea(*h.Area);
    // The sum has two parts: the main area around core 0, 9e8 - 1e8 = 8e8, and core 0 without core
    // 1, 1e8 - 1.6e7 = 8.4e7. Together they give 8.84e8, so only the square of core 1 stays
    // unhatched.
    EXPECT_NEAR(mainArea, 30000.0 * 30000 - 4000.0 * 4000, 2.0);
}

// ---- pattern split ----

namespace
{
struct PatternRow
{
    // Becomes the suffix of the test's name, so it has to be unique among the rows and made of
    // letters, digits and underscores.
    char const* name;
    Poly area;
    std::int64_t size;
    std::size_t cells; // closed form: the grid cells the area overlaps
};

// Takes the parameter interface alone, because CoreFixture already derives from ::testing::Test
// and TestWithParam would bring in a second such base.
class RectangularPattern : public CoreFixture, public ::testing::WithParamInterface<PatternRow>
{
};
} // namespace

TEST_P(RectangularPattern, CellCountOfTheClosedForm)
{
    PatternRow const& row = GetParam();
    p->Pattern.Enabled = true;
    p->Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
    p->Pattern.Size = row.size;
    main = row.area;
    HatchAreas const a = Split(0, 100);
    EXPECT_EQ(a.size(), row.cells);
    for (std::size_t j = 0; j < a.size(); ++j)
    {
        EXPECT_TRUE(a[j].Transformation);
        // Pattern indices run without gaps from 0 in list order, so an index also gives the cell's
        // place in the list.
        EXPECT_EQ(a[j].Area->GetFirstContour()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexPattern), std::int64_t(j));
    }
}

// (floor(max / size) - floor(min / size) + 1) cells per axis.
INSTANTIATE_TEST_SUITE_P(Rows, RectangularPattern,
                         ::testing::Values(PatternRow{"aligned4x4", RectCW(2500, 2500, 17500, 17500), 5000, 16},
                                           PatternRow{"oneCell", RectCW(100, 100, 4900, 4900), 5000, 1},
                                           PatternRow{"strip6x2", RectCW(1000, 1000, 29000, 9000), 5000, 12}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST_F(CoreFixture, RectangularCellsOverlapTheirNeighboursByFourUnits)
{
    HatchingContext c;
    c.parameters = p.get();
    HatchingSteps steps(c);
    MPattern q;
    q.Type = M2DSliceGridSplitParameters::Rectangular;
    q.Size = 5000;
    HatchArea whole;
    whole.Area = Layer({RectCW(0, 0, 30000, 30000)});
    HatchAreas cells;
    steps._DoPatternSplit(M2DSlice(), whole, 0, cells, &q, 0.0, true);
    // The largest cell is compared because cells at the rim may be cut by the area's edge and come
    // out smaller than 5004 a side.
    double largest = 0;
    for (auto const& h : cells)
        largest = std::max(largest, slicetest::MaterialArea(*h.Area));
    EXPECT_DOUBLE_EQ(largest, 5004.0 * 5004.0); // an inner cell widened by 2 on each side
}

// For layer 2 the grid's own angle is 30 + 2 x 10 = 50 degrees, so passing -1 must give the same
// cells as passing 50.
TEST_F(CoreFixture, AnAngleOfMinusOneLetsTheGridTurnItself)
{
    HatchingContext c;
    c.parameters = p.get();
    HatchingSteps steps(c);
    MPattern q;
    q.Type = M2DSliceGridSplitParameters::Stripe;
    q.Size = 5000;
    q.Rotation = 30;
    q.RotationIncrement = 10;
    HatchArea whole;
    whole.Area = Layer({RectCW(0, 0, 30000, 30000)});
    HatchAreas own, fixed;
    steps._DoPatternSplit(M2DSlice(), whole, 2, own, &q, -1.0, true);
    steps._DoPatternSplit(M2DSlice(), whole, 2, fixed, &q, 50.0, true);
    ASSERT_FALSE(own.empty());
    ASSERT_EQ(own.size(), fixed.size());
    // Stripe cells stay in slice coordinates: the grid's turn shows in their outlines.
    EXPECT_EQ(CellBoxes(own), CellBoxes(fixed));
    HatchAreas other;
    // A third split at 0 degrees shows that the angle really changes the boxes; without it the
    // equality above would also hold if the angle were ignored.
    steps._DoPatternSplit(M2DSlice(), whole, 2, other, &q, 0.0, true);
    EXPECT_NE(CellBoxes(other), CellBoxes(own));
}

TEST_F(CoreFixture, WhatRemainsAroundACoreKeepsTheAreasType)
{
    p->IncrementalHatching.SetNumhatchSteps(1);
    p->IncrementalHatching.SetHatchOffset(0, 2000, 0); // two areas: 2D-core indices 1 and 0
    // Has to be taken before the core is configured, since Split reads the shared parameters at
    // the time of the call.
    HatchAreas const plain = Split(0, 100);
    p->Core3d.resize(1);
    p->Core3d[0].NumberOfLayers = 1;
    cores.Set(0, 0, {core});
    HatchAreas const cut = Split(0, 100);
    std::vector<std::int64_t> before, after;
    for (auto const& h : plain)
        before.push_back(h.Area->GetFirstContour()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexCore2D));
    for (auto const& h : cut)
        if (h.CoreIndex == -1)
            after.push_back(h.Area->GetFirstContour()->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexCore2D));
    EXPECT_EQ(before, (std::vector<std::int64_t>{1, 0}));
    EXPECT_EQ(after, before);
}

TEST_F(CoreFixture, TheMainAreaTakesThePatternAngleOfTheFirstSet)
{
    p->Pattern.Enabled = true;
    p->Pattern.Type = M2DSliceGridSplitParameters::Stripe;
    p->Pattern.Size = 5000;
    // The outer index is the set and the inner one the layer: 30 belongs to the main area in layer
    // 0, 60 to core 0. Taking the wrong set would turn the stripes to 60.
    patternAngles = {{30.0}, {60.0}};
    HatchAreas const split = Split(0, 100);

    HatchingContext c;
    c.parameters = p.get();
    HatchingSteps steps(c);
    HatchArea whole;
    whole.Hatch = true;
    whole.Area = Layer({main});
    HatchAreas at30, at0;
    steps._DoPatternSplit(M2DSlice(), whole, 0, at30, &p->Pattern, 30.0, true);
    steps._DoPatternSplit(M2DSlice(), whole, 0, at0, &p->Pattern, 0.0, true);
    // The two reference splits must differ first, otherwise matching the one at 30 would prove
    // nothing.
    ASSERT_NE(CellBoxes(at30), CellBoxes(at0));
    EXPECT_EQ(CellBoxes(split), CellBoxes(at30));
}

struct ShapeRow
{
    char const* name;
    M2DSliceGridSplitParameters::MShape type;
    bool ownCoordinates; // cells given in their own coordinates with a transformation back
};

class PatternShapes : public CoreFixture, public ::testing::WithParamInterface<ShapeRow>
{
};

// Only rectangular cells are moved into their own coordinates (and hatched there, one direction per cell);
// the cells of every other shape tile the area where it lies and are hatched like any area.
TEST_P(PatternShapes, OnlyRectangularCellsGetTheirOwnCoordinates)
{
    ShapeRow const& row = GetParam();
    HatchingContext c;
    c.parameters = p.get();
    HatchingSteps steps(c);
    MPattern q;
    q.Type = row.type;
    q.Size = 5000;
    HatchArea whole;
    whole.Area = Layer({RectCW(0, 0, 30000, 30000)});
    HatchAreas cells;
    steps._DoPatternSplit(M2DSlice(), whole, 0, cells, &q, 0.0, true);
    // A single cell would mean that the area was not split, and the checks below could then pass
    // for the wrong reason.
    ASSERT_GT(cells.size(), 1u);
    double total = 0;
    std::int64_t widest = 0;
    for (auto const& h : cells)
    {
        EXPECT_EQ(static_cast<bool>(h.Transformation), row.ownCoordinates);
        total += slicetest::MaterialArea(*h.Area);
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        M2DSliceUtilities::GetExtremes(*h.Area, x0, y0, x1, y1);
        // Only the largest x is kept. It tells the two cases apart: near the cell size for cells
        // about their own origin, at the area's right edge for cells left in place.
        widest = std::max(widest, x1);
    }
    if (row.ownCoordinates)
        EXPECT_LE(widest, 5004); // every cell, widened by 4, about its own origin
    else
    {
        EXPECT_EQ(widest, 30000);
        // The tolerance comes to 900 square units out of 9e8, so cells widened like the
        // rectangular ones would not pass.
        EXPECT_NEAR(total, 30000.0 * 30000.0, 30000.0 * 30000.0 * 1e-6); // the cells tile the area in place
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, PatternShapes,
                         ::testing::Values(ShapeRow{"Rectangular", M2DSliceGridSplitParameters::Rectangular, true},
                                           ShapeRow{"Diamond", M2DSliceGridSplitParameters::Diamond, false},
                                           ShapeRow{"Hexagonal", M2DSliceGridSplitParameters::Hexagonal, false},
                                           ShapeRow{"Stripe", M2DSliceGridSplitParameters::Stripe, false}),
                         [](auto const& info) { return std::string(info.param.name); });

// The square from 6000 to 7000 lies in the cell from 5000 to 10000 on both axes and grows to 5000
// x 5000 = 25e6. The exact value also shows that these cells are not widened as in the pattern
// split.
TEST(ContourLayerVoxeliser, ASmallAreaBecomesItsWholeCell)
{
    M2DSliceGridSplitParameters g;
    g.Type = M2DSliceGridSplitParameters::Rectangular;
    g.Size = 5000;
    ContourLayerVoxeliser const v(g);
    auto l = Layer({RectCW(6000, 6000, 7000, 7000)});
    v.OperateOn(*l);
    EXPECT_DOUBLE_EQ(slicetest::MaterialArea(*l), 25e6);
    M2DSliceContourLayer empty;
    // An empty layer must stay empty rather than gain a cell.
    v.OperateOn(empty);
    EXPECT_EQ(empty.GetNumContours(), 0u);
    // An area across two cells side by side becomes both, merged into one outline.
    auto across = Layer({RectCW(4000, 6000, 6000, 7000)});
    v.OperateOn(*across);
    EXPECT_EQ(across->GetNumContours(), 1u);
    // In x the area reaches from 4000 to 6000 and touches the cells starting at 0 and 5000; in y
    // it stays within one. That makes 2 x 25e6 = 50e6.
    EXPECT_DOUBLE_EQ(slicetest::MaterialArea(*across), 50e6);
}
