// Point reduction of contours and layers, and rescaling of layers and slices.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceReduce.h"

#include <gtest/gtest.h>

#include <string>

using namespace slicetest;
using namespace M2DSliceUtilities;

namespace
{
struct ReduceRow
{
    char const* name; // what the row probes
    Poly in;
    bool closed;
    Poly expected;
};

class ReduceContourTable : public ::testing::TestWithParam<ReduceRow>
{
};

TEST_P(ReduceContourTable, KeepsExactlyTheShapePoints)
{
    ReduceRow const& row = GetParam();
    M2DSliceContourLayer layer;
    M2DSliceContour* c = AddContour(layer, row.in, row.closed);
    ReduceContour(*c, ReduceParameters(5));
    EXPECT_EQ(Points(*c), row.expected);
}

std::vector<ReduceRow> const kReduceRows = {
    {"MidpointOfSquareSide",
     {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {500, 0}},
     true,
     {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}},
    {"RepeatedPoint",
     {{0, 0}, {0, 1000}, {0, 1000}, {1000, 1000}, {1000, 0}},
     true,
     {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}},
    {"OpenCollinearKeepsEnds", {{0, 0}, {1000, 0}, {2000, 0}}, false, {{0, 0}, {2000, 0}}},
    {"DistanceEqualToToleranceStays",
     {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {500, -5}},
     true,
     {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {500, -5}}},
    {"DistanceBelowToleranceGoes",
     {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {500, -4}},
     true,
     {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}}},
    // (1000,3) goes and loads its kept neighbour with 3; (2000,0), 4 from the new line, would add 4 more
    // and so stays although it alone lies within the tolerance.
    {"AccumulatedDeviationStopsRemovals",
     {{0, 0}, {1000, 3}, {2000, 0}, {3000, 6}, {4000, 0}},
     false,
     {{0, 0}, {2000, 0}, {3000, 6}, {4000, 0}}},
    {"SpikeBeyondNeighbourStays",
     {{0, 0}, {2000, 1}, {1000, 0}, {3000, 0}},
     false,
     {{0, 0}, {2000, 1}, {1000, 0}, {3000, 0}}},
    {"EmptyContour", {}, true, {}},
    // A point that projects onto one of its neighbours is not between them and stays.
    {"ProjectsOntoItsPredecessorStays", {{0, 0}, {0, 3}, {1000, 0}}, false, {{0, 0}, {0, 3}, {1000, 0}}},
    {"ProjectsOntoItsSuccessorStays", {{0, 0}, {1000, 3}, {1000, 0}}, false, {{0, 0}, {1000, 3}, {1000, 0}}},
    // The last point of an open contour lies 1.4 units off the line from its predecessor round to the
    // first point, and stays.
    {"OpenLastPointStays",
     {{0, 0}, {0, 1000}, {1000, 1000}, {500, 502}},
     false,
     {{0, 0}, {0, 1000}, {1000, 1000}, {500, 502}}},
    // A point equal to its predecessor goes, also where that predecessor is a kept end.
    {"OpenRepeatedFirstPointGoes",
     {{0, 0}, {0, 0}, {1000, 0}, {1000, 500}},
     false,
     {{0, 0}, {1000, 0}, {1000, 500}}},
    // The walk stops once fewer than 3 points are left.
    {"ThreeEqualPointsKeepTwo", {{5, 5}, {5, 5}, {5, 5}}, true, {{5, 5}, {5, 5}}},
    // The first point goes (2.7 off the line from (-500, 4) to (1000, 0)) and loads the ring's last point
    // with that deviation; the last point, 4 off the bottom side, would add 4 and so stays. The
    // successor of the first point comes first.
    {"DeviationOfTheRingsLastPointCounts",
     {{0, 0}, {1000, 0}, {1000, 1000}, {-1000, 1000}, {-1000, 0}, {-500, 4}},
     true,
     {{1000, 0}, {1000, 1000}, {-1000, 1000}, {-1000, 0}, {-500, 4}}},
};

INSTANTIATE_TEST_SUITE_P(Reduce, ReduceContourTable, ::testing::ValuesIn(kReduceRows),
                         [](::testing::TestParamInfo<ReduceRow> const& info) {
                             return std::string(info.param.name);
                         });

TEST(ReduceContourLayer, DropsDegenerateClosedContoursOnlyWhenAsked)
{
    Poly const thin = {{0, 0}, {1000, 1}, {2000, 0}};
    M2DSliceContourLayer on;
    AddContour(on, thin);
    AddContour(on, {{0, 0}, {1000, 0}}, false); // open contours stay whatever their size
    ReduceContourLayer(on);
    ASSERT_EQ(on.GetNumContours(), 1u);
    EXPECT_FALSE(on.GetFirstContour()->IsClosed());

    M2DSliceContourLayer off;
    AddContour(off, thin);
    ReduceParameters keep;
    keep.removeDegenerateContours = false;
    ReduceContourLayer(off, keep);
    ASSERT_EQ(off.GetNumContours(), 1u);
    EXPECT_EQ(off.GetFirstContour()->GetNumPoints(), 2u);
}

TEST(ReduceParameters, DefaultToleranceIsHalfAMicrometre)
{
    EXPECT_EQ(ReduceParameters().tolerance, 5);
    EXPECT_TRUE(ReduceParameters().removeDegenerateContours);
}

TEST(Rescale, ScalesAboutTheCentreAndTruncatesTowardZero)
{
    M2DSliceContourLayer layer;
    AddContour(layer, {{1500, 7}, {999, 7}, {-3, 7}});
    ScaleParameters s;
    s.xFactor = 2.0;
    s.centreX = 1000;
    Rescale(layer, s);
    EXPECT_EQ(Points(*layer.GetFirstContour()), (Poly{{2000, 7}, {998, 7}, {-1006, 7}}));

    M2DSlicePointLayer points;
    points.AddNewBlock()->Append(M2DSlicePoint{-3, 3});
    ScaleParameters half;
    half.xFactor = 0.5;
    half.yFactor = 0.5;
    Rescale(points, half);
    EXPECT_EQ((*points.GetFirstBlock())[0].x, -1);
    EXPECT_EQ((*points.GetFirstBlock())[0].y, 1);

    // Each axis about its own centre: x about 10 by 3, y about 100 by 2.
    M2DSliceVectorLayer vectors;
    vectors.AddNewBlock()->push_back(M2DSliceVector(20, 150, 0, 99));
    ScaleParameters apart;
    apart.xFactor = 3.0;
    apart.yFactor = 2.0;
    apart.centreX = 10;
    apart.centreY = 100;
    Rescale(vectors, apart);
    EXPECT_EQ(vectors.GetFirstBlock()->front(), M2DSliceVector(40, 200, -20, 98));
}

// A slice that records the order of its hooks.
class RecordingSlice : public M2DSlice
{
public:
    mutable std::string log;
    void _OnAccessBorder() const override
    {
        log += "aB ";
        M2DSlice::_OnAccessBorder();
    }
    void _OnChangedBorder() override
    {
        log += "cB ";
        M2DSlice::_OnChangedBorder();
    }
    void _OnAccessVectors() const override
    {
        log += "aV ";
        M2DSlice::_OnAccessVectors();
    }
    void _OnChangedVectors() override
    {
        log += "cV ";
        M2DSlice::_OnChangedVectors();
    }
    void _OnAccessPoints() const override
    {
        log += "aP ";
        M2DSlice::_OnAccessPoints();
    }
    void _OnChangedPoints() override
    {
        log += "cP ";
        M2DSlice::_OnChangedPoints();
    }
    void _OnAccessAreas() const override
    {
        log += "aA ";
        M2DSlice::_OnAccessAreas();
    }
    void _OnChangedAreas() override
    {
        log += "cA ";
        M2DSlice::_OnChangedAreas();
    }
};

TEST(Rescale, SliceRescalesEveryLayerThroughItsHooks)
{
    RecordingSlice slice;
    AddContour(*slice.GetBorderUpdate(), {{10, 10}, {10, 20}, {20, 20}});
    slice.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(10, 10, 20, 30));
    slice.GetPointsUpdate()->AddNewBlock()->Append(M2DSlicePoint{5, 6});
    AddContour(*slice.GetAreasUpdate(), {{1, 1}, {1, 2}, {2, 2}});
    slice.log.clear();
    ScaleParameters s;
    s.xFactor = 2.0;
    s.yFactor = 3.0;
    Rescale(slice, s);
    EXPECT_EQ(slice.log, "aB cB aV cV aP cP aA cA ");
    EXPECT_EQ(Points(*slice.GetBorder().GetFirstContour()), (Poly{{20, 30}, {20, 60}, {40, 60}}));
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->front(), M2DSliceVector(20, 30, 40, 90));
    EXPECT_EQ((*slice.GetPoints().GetFirstBlock())[0].x, 10);
    EXPECT_EQ((*slice.GetPoints().GetFirstBlock())[0].y, 18);
    EXPECT_EQ(Points(*slice.GetAreas().GetFirstContour()), (Poly{{2, 3}, {2, 6}, {4, 6}}));
}
} // namespace
