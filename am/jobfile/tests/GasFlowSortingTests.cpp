#include "GasFlowSortingTestSupport.h"

#include "am/jobfile/blt/AdditionalSorting.h"
#include "am/jobfile/ruvo/AdditionalSorting.h"

#include "slices/slicedata/M2DSliceRegions.h"

#include <gtest/gtest.h>

using namespace GasFlowTest;
using Ids = std::vector<std::int64_t>;
using Waits = std::vector<std::vector<std::int64_t>>;

namespace
{
void Quad(TestLayer& t, AdditionalSortingParameters const& p, std::vector<M2DSliceContourLayer> const& fields,
          GasFlowRules const& rules = GasFlowRules::Ruvo())
{
    GasFlowQuadSorting sorting(p, rules, t.layer, fields);
    sorting.Sort();
}

// Field 0 at x 0..1000, field 1 at x 1000..2000 with a second region far right at x 5000..6000.
std::vector<M2DSliceContourLayer> SideBySide()
{
    return Fields({{{0, 0, 1000, 1000}}, {{1000, 0, 2000, 1000}, {5000, 0, 6000, 1000}}});
}
} // namespace

TEST(GasFlowQuadSorting, DownstreamFieldWaitsForUpstreamRegion)
{
    for (bool atEnd : {false, true})
    {
        SCOPED_TRACE(atEnd);
        TestLayer t;
        t.AddAt(10, 1, 1500, 500); // field 1, region near field 0
        t.AddAt(11, 1, 5500, 500); // field 1, far region
        t.AddAt(20, 0, 500, 500);  // field 0
        Quad(t, Grid(1, 2, 0, 600, 0, atEnd), SideBySide());
        EXPECT_EQ(t.Ids(), atEnd ? (Ids{20, 11, 10}) : (Ids{20, 10, 11}));
        Waits expected = atEnd ? Waits{{}, {}, {20}} : Waits{{}, {20}, {}};
        EXPECT_EQ(t.Waits(), expected);
    }
}

TEST(GasFlowQuadSorting, EdgeCasesOfLocatingBlocks)
{
    // A block in no region, a block without vectors and a contour-like empty block stay at the end in
    // layer order; far-apart regions of one field get no dependencies and follow their sort order.
    TestLayer t;
    t.AddAt(1, 0, 9000, 9000); // in no region
    t.AddAt(2, 0, 5500, 500);  // field 0, right region
    t.AddEmpty(3, 0);
    t.AddAt(4, 0, 500, 500); // field 0, left region
    t.AddAt(5, 1, 20500, 500);
    Quad(t, Grid(1, 2, 0, 100),
         Fields({{{0, 0, 1000, 1000}, {5000, 0, 6000, 1000}}, {{20000, 0, 21000, 1000}}}));
    EXPECT_EQ(t.Ids(), (Ids{4, 2, 5, 1, 3}));
    EXPECT_EQ(t.Waits(), (Waits{{}, {}, {}, {}, {}}));
}

// An L-shaped region: a block in its notch lies inside the region's box but not in the region, and goes to
// the end.
TEST(GasFlowQuadSorting, ABlockInTheNotchOfARegionLiesInNoRegion)
{
    std::vector<M2DSliceContourLayer> fields(1);
    M2DSliceContour* c = fields[0].AddNewContour();
    for (auto [x, y] : {std::pair{0, 0}, {0, 2000}, {1000, 2000}, {1000, 1000}, {2000, 1000}, {2000, 0}})
        c->AppendPoint(x, y);
    c->SetOuter(true);
    for (GasFlowRules const& rules : {GasFlowRules::Ruvo(), GasFlowRules::Blt()})
    {
        TestLayer t;
        t.AddAt(1, 0, 1500, 1500); // in the notch
        t.AddAt(2, 0, 500, 500);
        Quad(t, Grid(1, 1, 0), fields, rules);
        EXPECT_EQ(t.Ids(), (Ids{2, 1}));
    }
}

TEST(GasFlowQuadSorting, RegionWithoutBlockAddsNoDependency)
{
    TestLayer t;
    t.AddAt(10, 1, 1500, 500);
    Quad(t, Grid(1, 2, 0, 600), SideBySide());
    EXPECT_EQ(t.Ids(), (Ids{10}));
    EXPECT_EQ(t.Waits(), (Waits{{}}));
}

TEST(GasFlowQuadSorting, BlockOfOverlappingFieldsIsTakenOnce)
{
    // The fields overlap at x 800..1000; the block lies in both regions. Field 0's region sorts first.
    TestLayer t;
    t.AddAt(7, 1, 900, 500);
    Quad(t, Grid(1, 2, 0), Fields({{{0, 0, 1000, 1000}}, {{800, 0, 2000, 1000}}}));
    EXPECT_EQ(t.Ids(), (Ids{7}));
}

TEST(GasFlowQuadSorting, OnlyTheDependentsAtEndWalkMatchesTheBlocksField)
{
    // Block 8 carries field 1 but lies in field 0's region only. Walking together takes it with that region;
    // the dependents-at-end walk takes only blocks of the region's own field, so it goes to the end.
    auto const fields = Fields({{{0, 0, 1000, 1000}}, {{5000, 0, 6000, 1000}}});
    for (bool atEnd : {false, true})
    {
        SCOPED_TRACE(atEnd);
        TestLayer t;
        t.AddAt(9, 1, 5500, 500);
        t.AddAt(8, 1, 500, 500);
        t.AddAt(7, 0, 600, 600);
        Quad(t, Grid(1, 2, 0, 0, 0, atEnd), fields);
        EXPECT_EQ(t.Ids(), atEnd ? (Ids{7, 9, 8}) : (Ids{8, 7, 9}));
    }
}

TEST(GasFlowQuadSorting, WithoutFieldsOrOnSecondCallNothingChanges)
{
    TestLayer t;
    t.AddAt(2, 0, 500, 500);
    t.AddAt(1, 0, 9000, 500);
    Quad(t, Grid(1, 1, 0), {});
    EXPECT_EQ(t.Ids(), (Ids{2, 1}));
}

TEST(GasFlowQuadSorting, RegionsFollowTheGasFlowByAngleAndFamily)
{
    // Three apart boxes of one field: A low left, B high in the middle, C in between on the right.
    auto const fields = Fields({{{0, 0, 1000, 1000}, {2000, 5000, 3000, 6000}, {4000, 2000, 5000, 3000}}});
    struct Case
    {
        std::int64_t angle;
        bool blt;
        Ids order;
    };
    // A is block 1, B block 2, C block 3.
    Case const cases[] = {
        {0, false, {1, 2, 3}},   // XMin ascending
        {90, false, {1, 3, 2}},  // YMin ascending
        {180, false, {3, 2, 1}}, // XMax descending
        {270, false, {2, 3, 1}}, // YMax descending
        {45, false, {1, 2, 3}},  // as 0
        {0, true, {1, 2, 3}},    {180, true, {3, 2, 1}},
        {90, true, {2, 3, 1}}, // BLT runs the vertical angles the other way
        {270, true, {1, 3, 2}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.angle) + (c.blt ? " BLT" : " RUVO"));
        TestLayer t;
        t.AddAt(3, 0, 4500, 2500);
        t.AddAt(1, 0, 500, 500);
        t.AddAt(2, 0, 2500, 5500);
        Quad(t, Grid(1, 1, c.angle), fields, c.blt ? GasFlowRules::Blt() : GasFlowRules::Ruvo());
        EXPECT_EQ(t.Ids(), c.order);
        EXPECT_EQ(t.Waits(), (Waits{{}, {}, {}}));
    }
}

TEST(GasFlowQuadSorting, RegionTakesTheIdOfTheLastBlockStartingInIt)
{
    // Field 0's box lies within the back extension of field 1's. Block 5 starts in field 0's box, but its
    // middle vector lies in no region, so it goes to the end. RUVO names a region by the last block whose
    // first vector starts in it (5, not 4); BLT by the block whose middle vector lies in it (4).
    auto const fields = Fields({{{0, 0, 1000, 1000}}, {{1000, 0, 2000, 1000}}});
    for (bool blt : {false, true})
    {
        SCOPED_TRACE(blt ? "BLT" : "RUVO");
        TestLayer t;
        t.AddAt(4, 0, 500, 500);
        t.Add(5, 0, {M2DSliceVector(500, 500, 510, 500), M2DSliceVector(9000, 9000, 9010, 9000)});
        t.AddAt(6, 1, 1500, 500);
        Quad(t, Grid(1, 2, 0, 600), fields, blt ? GasFlowRules::Blt() : GasFlowRules::Ruvo());
        EXPECT_EQ(t.Ids(), (Ids{4, 6, 5}));
        EXPECT_EQ(t.Waits(), (Waits{{}, {blt ? 4 : 5}, {}}));
    }
}

TEST(GasFlowQuadSorting, ExtendedBoxesByAngleAndFamily)
{
    std::vector<M2DSliceContourLayer> layers = Fields({{{100, 200, 300, 400}}});
    M2DSliceRegion region(layers[0].GetFirstContour());
    struct Case
    {
        std::int64_t angle;
        bool blt;
        GasFlowBox box;
    };
    // Back extension 10, side extension 1.
    Case const cases[] = {
        {0, false, {90, 199, 300, 401}},    {90, false, {99, 190, 301, 400}},
        {180, false, {100, 199, 310, 401}}, {270, false, {99, 200, 301, 410}},
        {45, false, {100, 200, 300, 400}},  {0, true, {90, 199, 300, 401}},
        {90, true, {99, 200, 301, 410}},    {180, true, {100, 199, 310, 401}},
        {270, true, {99, 190, 301, 400}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.angle) + (c.blt ? " BLT" : " RUVO"));
        TestLayer t;
        GasFlowQuadSorting sorting(Grid(1, 1, c.angle, 10, 1),
                                   c.blt ? GasFlowRules::Blt() : GasFlowRules::Ruvo(), t.layer, {});
        GasFlowBox const b = sorting._GetExtendedExtrems(region);
        EXPECT_EQ((Ids{b.XMin, b.YMin, b.XMax, b.YMax}),
                  (Ids{c.box.XMin, c.box.YMin, c.box.XMax, c.box.YMax}));
    }
}

TEST(GasFlowQuadSorting, BltRules)
{
    // Angle 90 runs from high y down for BLT. Field 0 holds two stacked boxes that touch (the shrinking
    // keeps them two regions); field 1 sits beside the upper one. Dependencies on the own field are left
    // out, and only the first block of a region gets any.
    auto fields = Fields({{{0, 0, 1000, 1000}, {0, 1000, 1000, 2000}}, {{1000, 1000, 2000, 2000}}});
    TestLayer t;
    t.AddAt(1, 0, 500, 500);   // field 0, lower region
    t.AddAt(2, 0, 500, 1500);  // field 0, upper region
    t.AddAt(3, 1, 1500, 1500); // field 1
    t.AddAt(4, 1, 1600, 1600); // field 1, second block of the region
    Quad(t, Grid(1, 2, 90, 600, 600), fields, GasFlowRules::Blt());
    EXPECT_EQ(t.Ids(), (Ids{2, 1, 3, 4}));
    // The lower region overlaps both upper ones but waits only for field 1's block (the last one
    // located there, 4); field 1 waits for field 0's upper region (2), once.
    EXPECT_EQ(t.Waits(), (Waits{{}, {4}, {2}, {}}));

    TestLayer r;
    r.AddAt(1, 0, 500, 500);
    r.AddAt(2, 0, 500, 1500);
    r.AddAt(3, 1, 1500, 1500);
    r.AddAt(4, 1, 1600, 1600);
    Quad(r, Grid(1, 2, 90, 600, 600), fields, GasFlowRules::Ruvo());
    // RUVO angle 90 sorts by YMin ascending (lower, then upper and field 1, tied, in field order); every
    // block of a region waits, also for its own field.
    EXPECT_EQ(r.Ids(), (Ids{1, 2, 3, 4}));
    EXPECT_EQ(r.Waits(), (Waits{{}, {1}, {1, 2}, {1, 2}}));
}

TEST(GasFlowSuperAGFSorting, GroupsByAngleAndFamily)
{
    struct Case
    {
        std::int64_t angle;
        bool blt;
        std::vector<Ids> groups;
    };
    Case const cases[] = {
        {0, false, {{0, 2}, {1, 3}}},
        {180, false, {{1, 3}, {0, 2}}},
        {90, false, {{2, 3}, {0, 1}}},
        {270, false, {{0, 1}, {2, 3}}},
        {0, true, {{0, 2}, {1, 3}}},
        {180, true, {{1, 3}, {0, 2}}},
        {90, true, {{0, 1}, {2, 3}}},
        {270, true, {{2, 3}, {0, 1}}},
        {-90, false, {{0, 2}, {1, 3}}},
        {45, false, {}},
        {360, false, {}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.angle) + (c.blt ? " BLT" : " RUVO"));
        TestLayer t;
        GasFlowSuperAGFSorting s(Grid(2, 2, c.angle), c.blt ? GasFlowRules::Blt() : GasFlowRules::Ruvo(),
                                 t.layer);
        EXPECT_EQ(s.GetGroups(), c.groups);
    }
    TestLayer t;
    // Four groups rotate by two.
    GasFlowSuperAGFSorting four(Grid(1, 4, 180), GasFlowRules::Ruvo(), t.layer);
    EXPECT_EQ(four.GetGroups(), (std::vector<Ids>{{2}, {3}, {0}, {1}}));
}

TEST(GasFlowSuperAGFSorting, FirstBlockOfEachFieldWaitsForPreviousGroup)
{
    TestLayer t;
    for (std::int64_t field : {3, 0, 1, 2, 0, 1})
        t.AddAt(static_cast<std::int64_t>(t.layer.DataBlocks.size()), field, 0, 0);
    GasFlowSuperAGFSorting(Grid(2, 2, 0), GasFlowRules::Ruvo(), t.layer).Sort();
    // Groups {0, 2}, {1, 3}: field 0 (1, 4), field 2 (3), field 1 (2, 5), field 3 (0).
    EXPECT_EQ(t.Ids(), (Ids{1, 4, 3, 2, 5, 0}));
    EXPECT_EQ(t.Waits(), (Waits{{}, {}, {}, {4, 3}, {}, {4, 3}}));
}

TEST(GasFlowSuperAGFSorting, EmptyFieldAndBadLayersOrGrids)
{
    TestLayer t;
    t.AddAt(0, 1, 0, 0);
    t.AddAt(1, 3, 0, 0);
    GasFlowSuperAGFSorting(Grid(2, 2, 0), GasFlowRules::Ruvo(), t.layer).Sort();
    EXPECT_EQ(t.Waits(), (Waits{{}, {}})); // group {0, 2} has no blocks

    struct Case
    {
        char const* name;
        AdditionalSortingParameters grid;
        std::int64_t field;
    };
    Case const cases[] = {
        {"field -1", Grid(2, 2, 0), -1},
        {"field outside the grid", Grid(2, 2, 0), 4},
        {"angle 45", Grid(2, 2, 45), 1},
        {"no rows", Grid(0, 2, 0), 1},
        {"negative columns", Grid(2, -2, 0), 1},
        {"too many fields", Grid(65537, 1, 0), 1},
        {"product over the cap", Grid(300, 300, 0), 1},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestLayer u;
        u.AddAt(5, 0, 0, 0);
        u.AddAt(6, c.field, 0, 0);
        u.AddAt(7, 0, 0, 0);
        GasFlowSuperAGFSorting(c.grid, GasFlowRules::Ruvo(), u.layer).Sort();
        EXPECT_EQ(u.Ids(), (Ids{5, 6, 7}));
        EXPECT_EQ(u.Waits(), (Waits{{}, {}, {}}));
    }
}

TEST(GasFlowSortingCreators, QuadNeedsTheLayersZAndSuperAGFTakesEvery)
{
    TestLayer t;
    t.AddAt(0, 1, 1500, 500);
    t.AddAt(1, 0, 500, 500);
    t.layer.Z = 500;
    TrevAM::RUVO::QuadSortingCreator::FieldLayers map;
    map.emplace(500, SideBySide());
    TrevAM::RUVO::QuadSortingCreator quad(Grid(1, 2, 0, 600), map);
    t.layer.Z = 501;
    EXPECT_EQ(quad.CreateSorting(t.layer), nullptr);
    t.layer.Z = 500;
    auto op = quad.CreateSorting(t.layer);
    ASSERT_NE(op, nullptr);
    op->Sort();
    EXPECT_EQ(t.Ids(), (Ids{1, 0}));

    for (DataBlock& b : t.layer.DataBlocks)
        b.Timing.Dependencies.clear();
    TrevAM::BLT::SuperAGFSortingCreator agf(Grid(1, 2, 0));
    auto bop = agf.CreateSorting(t.layer);
    ASSERT_NE(bop, nullptr);
    bop->Sort();
    EXPECT_EQ(t.Waits(), (Waits{{}, {1}}));
}

// Extended boxes depend on each other only when they overlap: boxes that share an edge do not. Each field
// shrinks by 2 units, so field 1's box is placed 4 units into field 0's to touch it.
TEST(GasFlowQuadSorting, BoxesThatOnlyTouchDoNotOverlap)
{
    struct Row
    {
        char const* name;
        Box second;
        std::int64_t x, y;
        Waits waits;
    };
    Row const rows[] = {
        {"beside", {996, 0, 1996, 1000}, 1500, 500, {{}, {}}},
        {"above", {0, 996, 1000, 1996}, 500, 1500, {{}, {}}},
        {"below", {0, -996, 1000, 4}, 500, -500, {{}, {}}},
        {"one unit into it", {995, 0, 1995, 1000}, 1500, 500, {{}, {1}}},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.name);
        TestLayer t;
        t.AddAt(1, 0, 500, 500);
        t.AddAt(2, 1, row.x, row.y);
        Quad(t, Grid(1, 2, 0), Fields({{{0, 0, 1000, 1000}}, {row.second}}));
        EXPECT_EQ(t.Ids(), (Ids{1, 2}));
        EXPECT_EQ(t.Waits(), row.waits);
    }
}

// With the BLT rules a block lying in the regions of two overlapping fields gives its ID to the first of
// them only, so the second keeps the ID of its own block for those that wait on it.
TEST(GasFlowQuadSorting, BltGivesABlockInTwoRegionsToTheFirstOnly)
{
    TestLayer t;
    t.AddAt(8, 1, 1500, 500); // field 1 only
    t.AddAt(7, 0, 900, 500);  // field 0 and field 1
    t.AddAt(9, 2, 2500, 500); // field 2, overlapping field 1
    Quad(t, Grid(1, 3, 0), Fields({{{0, 0, 1000, 1000}}, {{800, 0, 2000, 1000}}, {{1900, 0, 3000, 1000}}}),
         GasFlowRules::Blt());
    EXPECT_EQ(t.Ids(), (Ids{7, 8, 9}));
    EXPECT_EQ(t.Waits(), (Waits{{}, {7}, {8}}));
}

// A field beyond the grid (here a second field on a grid of one) is not walked: its blocks keep their order
// at the end of the layer.
TEST(GasFlowQuadSorting, BlocksOfAFieldBeyondTheGridGoToTheEnd)
{
    TestLayer t;
    t.AddAt(5, 1, 5500, 500); // the field beyond the grid
    t.AddAt(6, 0, 500, 500);
    Quad(t, Grid(1, 1, 0), Fields({{{0, 0, 1000, 1000}}, {{5000, 0, 6000, 1000}}}));
    EXPECT_EQ(t.Ids(), (Ids{6, 5}));
}
