/*
 * Checks how contours are sorted into regions, and that values can be stored per point of a
 * medial-axis graph. The region tests build a layer of outer contours and holes, run
 * DetermineRegions on it and compare the contour pointers held by each region, so identity and
 * order both count.
 */
#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceMedialAxis.h"
#include "slices/processing/M2DSliceOperatorDetermineRegions.h"

#include <gtest/gtest.h>

using namespace slicetest;

namespace
{
M2DSliceContour* AddHole(M2DSliceContourLayer& layer, Poly const& points)
{
    M2DSliceContour* c = AddContour(layer, points);
    // The callers pass holes that run clockwise like the outer contours, so the flag is what sets
    // them apart.
    c->SetOuter(false);
    return c;
}
} // namespace

TEST(DetermineRegions, TwoSquaresWithOneHoleEachAndAnEmptyCatchAll)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* a = AddContour(layer, RectCW(0, 0, 100, 100));
    M2DSliceContour* ha = AddHole(layer, RectCW(10, 10, 20, 20));
    M2DSliceContour* b = AddContour(layer, RectCW(200, 0, 300, 100));
    M2DSliceContour* hb = AddHole(layer, RectCW(210, 10, 220, 20));
    M2DSliceOperatorDetermineRegions regions;
    EXPECT_EQ(regions.GetDummyRegionIndex(), -1);
    ASSERT_TRUE(regions.DetermineRegions(&layer));
    // Two outer contours give regions 0 and 1; the catch-all follows them at index 2.
    ASSERT_EQ(regions.GetRegions().size(), 3u);
    EXPECT_EQ(regions.GetDummyRegionIndex(), 2);
    EXPECT_EQ(regions.GetRegions()[0].GetContoursConst(), (std::vector<M2DSliceContour const*>{a, ha}));
    EXPECT_EQ(regions.GetRegions()[1].GetContoursConst(), (std::vector<M2DSliceContour const*>{b, hb}));
    EXPECT_TRUE(regions.GetRegions()[2].GetContoursConst().empty());
}

TEST(DetermineRegions, HoleInNoOuterContourGoesToTheCatchAll)
{
    M2DSliceContourLayer layer;
    AddContour(layer, RectCW(0, 0, 100, 100));
    // The hole starts at 500, well outside the square that ends at 100, so region 1, the
    // catch-all, gets it.
    M2DSliceContour* stray = AddHole(layer, RectCW(500, 500, 510, 510));
    M2DSliceOperatorDetermineRegions regions;
    regions.DetermineRegions(&layer);
    ASSERT_EQ(regions.GetRegions().size(), 2u);
    EXPECT_EQ(regions.GetRegions()[1].GetContoursConst(), (std::vector<M2DSliceContour const*>{stray}));
}

TEST(DetermineRegions, EmptyLayerGivesOnlyTheCatchAll)
{
    M2DSliceContourLayer layer;
    M2DSliceOperatorDetermineRegions regions;
    regions.DetermineRegions(&layer);
    ASSERT_EQ(regions.GetRegions().size(), 1u);
    EXPECT_EQ(regions.GetDummyRegionIndex(), 0);
}

TEST(MedialAxisInfo, MasksGrowWithTheGraph)
{
    M2DSliceMedialAxis::MedialAxisInfo info;
    // The point is added after the info was built, so the mask has to take a point it did not
    // start with.
    M2dGraphPoint* p = info.GetGraph().AddPoint(5, 7);
    ASSERT_NE(p, nullptr);
    info.GetPointValues().SetInfo(*p, 2.5);
    EXPECT_EQ(info.GetPointValues().GetInfo(*p), 2.5);
    EXPECT_EQ(info.GetNumContours(), 0u);
    EXPECT_EQ(info.GetPointValues().GetDefault(), 0.0);
    EXPECT_EQ(info.GetLineLinks().GetDefault(), nullptr);
}
