#include "CenterLineTestSupport.h"

#include "slices/centerline/PeaksFilter.h"
#include "slices/centerline/RadiusFilter.h"

using namespace CenterLineTest;

struct IntersectionRow
{
    MMPoint2d<double> a1, a2, b1, b2;
    bool meets;
    MMPoint2d<double> expected;
};

class SegmentIntersectionTable : public ::testing::TestWithParam<IntersectionRow>
{
};

TEST_P(SegmentIntersectionTable, MeetsWhereExpected)
{
    IntersectionRow const& row = GetParam();
    MMPoint2d<double> result(-99, -99);
    EXPECT_EQ(GetSegmentIntersection(result, row.a1, row.a2, row.b1, row.b2), row.meets);
    if (row.meets)
    {
        EXPECT_NEAR(result.x, row.expected.x, 1e-12);
        EXPECT_NEAR(result.y, row.expected.y, 1e-12);
    }
}

using D = MMPoint2d<double>;
INSTANTIATE_TEST_SUITE_P(
    Rows, SegmentIntersectionTable,
    ::testing::Values(IntersectionRow{D(0, 0), D(2, 2), D(0, 2), D(2, 0), true, D(1, 1)},  // crossing
                      IntersectionRow{D(0, 0), D(2, 0), D(1, 0), D(1, 1), true, D(1, 0)},  // end on segment
                      IntersectionRow{D(0, 0), D(2, 0), D(1, 0), D(3, 0), true, D(2, 0)},  // overlap
                      IntersectionRow{D(0, 0), D(1, 0), D(1, 0), D(2, 0), true, D(1, 0)},  // shared end
                      IntersectionRow{D(0, 0), D(2, 2), D(1.5, 0), D(2, 0.4), false, D()}, // boxes overlap
                      IntersectionRow{D(0, 0), D(2, 0), D(0, 1), D(2, 1), false, D()},     // box test
                      IntersectionRow{D(0, 0), D(2, 2), D(1, 0), D(3, 2), false, D()},     // orientation
                      IntersectionRow{D(0, 0), D(0, 2), D(0, 1), D(0, 3), true, D(0, 2)},  // overlap, upright
                      // In line within the tolerance, a's end at b's largest x: not strictly inside, so b's
                      // start, inside a, is taken.
                      IntersectionRow{D(0, 0), D(2, 0), D(1, 1e-20), D(2, 1e-20), true, D(1, 1e-20)}));

TEST(IntersectingSegments, CollinearTouchingEndToEndDoNotMeet)
{
    EXPECT_FALSE(IntersectingSegments(D(0, 0), D(1, 0), D(1, 0), D(2, 0), 3.140185e-16));
    EXPECT_TRUE(IntersectingSegments(D(0, 0), D(2, 0), D(1, 0), D(3, 0), 3.140185e-16));
}

namespace
{
// A spur into a corner of 160 degrees (interior below), cut short of the corner, ending in a junction J whose
// two other branches end on their own site points (so they start no chain).
struct Peak : HandGraph
{
    CenterLineBorderContour* sites = AddSiteContour({{-1000, -176}, {0, 0}, {1000, -176}, {0, -2000}});
    Vertex v1 = AddVertex(0, -50, 8), v2 = AddVertex(0, -100, 17), J = AddVertex(0, -200, 35);
    Vertex k1 = AddVertex(-1000, -176, 0), k2 = AddVertex(1000, -176, 0);
    Peak()
    {
        AddPair(v1, v2, PointOf(sites, 0), PointOf(sites, 1));
        AddPair(v2, J, PointOf(sites, 0), PointOf(sites, 1));
        AddPair(k1, J, PointOf(sites, 0), PointOf(sites, 3), SitePoint, SiteSegment);
        AddPair(k2, J, PointOf(sites, 2), PointOf(sites, 1), SitePoint, SiteSegment);
        Renumber();
    }
};

// Numbers the graph and runs the peaks filter on it; whether it changed anything.
bool RunPeaks(HandGraph& h, double limitAngle)
{
    h.Renumber();
    PeaksFilter filter(&h.info);
    filter.SetParams(limitAngle);
    return filter.Filter();
}
} // namespace

TEST(PeaksFilter, BranchIntoAShallowCornerGoesUpToItsJunction)
{
    Peak p;
    PeaksFilter filter(&p.info);
    filter.SetParams(30.0); // the feet open by 20 degrees along the whole spur
    EXPECT_TRUE(filter.Filter());
    EXPECT_FALSE(p.HasVertex(p.v1));
    EXPECT_FALSE(p.HasVertex(p.v2));
    EXPECT_TRUE(p.HasVertex(p.J));
    EXPECT_EQ(boost::out_degree(p.J, p.g), 2u);
    ExpectTwoDirections(p.g);
}

// The feet open by 2 atan(0.176) = 19.96 degrees along the spur: a limit of 20 degrees takes it, 19.9 leaves
// it.
TEST(PeaksFilter, TheLimitAngleIsGivenInDegrees)
{
    for (auto [angle, trimmed] : {std::pair{20.0, true}, std::pair{19.9, false}})
    {
        Peak p;
        PeaksFilter filter(&p.info);
        filter.SetParams(angle);
        EXPECT_EQ(filter.Filter(), trimmed) << angle;
        EXPECT_EQ(p.HasVertex(p.v1), !trimmed) << angle;
    }
}

// A vertex that had no edge before the run (a kept contour centre, say) is not one the run emptied, and
// stays when the spur is trimmed.
TEST(PeaksFilter, AVertexWithoutEdgesFromTheStartStays)
{
    Peak p;
    Vertex lone = p.AddVertex(5000, 5000, 100);
    EXPECT_TRUE(RunPeaks(p, 30.0));
    EXPECT_FALSE(p.HasVertex(p.v1));
    EXPECT_TRUE(p.HasVertex(lone));
}

TEST(PeaksFilter, BranchWhoseFirstVertexFailsTheAngleStays)
{
    Peak p;
    PeaksFilter filter(&p.info);
    filter.SetParams(10.0);
    EXPECT_FALSE(filter.Filter());
    EXPECT_EQ(boost::num_vertices(p.g), 5u);
    EXPECT_EQ(EdgeCount(p.g), 8u);
}

// The spur of the same corner with a third edge that climbs through the chord between its source's feet on
// the two sides: the first two edges go and the third is cut where it crosses the chord.
TEST(PeaksFilter, ACrossingOnTheThirdEdgeCutsItThere)
{
    HandGraph h;
    CenterLineBorderContour* sites = h.AddSiteContour({{-1000, -176}, {0, 0}, {1000, -176}, {0, -2000}});
    // The feet of (0, -150) on the two sides lie at y = -150 * 176^2 / (1000^2 + 176^2).
    double const chordY = -150.0 * 176.0 * 176.0 / (1000.0 * 1000.0 + 176.0 * 176.0);
    double const top = -150.0 + (chordY + 150.0) / 0.4; // the chord at 40 % of the third edge
    Vertex v1 = h.AddVertex(0, -50, 8), v2 = h.AddVertex(0, -100, 17), v3 = h.AddVertex(0, -150, 26);
    Vertex J = h.AddVertex(0, top, 35);
    Vertex k1 = h.AddVertex(-1000, -176, 0), k2 = h.AddVertex(1000, -176, 0);
    h.AddPair(v1, v2, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 1));
    h.AddPair(v2, v3, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 1));
    h.AddPair(v3, J, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 1));
    h.AddPair(k1, J, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 3), SitePoint, SiteSegment);
    h.AddPair(k2, J, HandGraph::PointOf(sites, 2), HandGraph::PointOf(sites, 1), SitePoint, SiteSegment);
    EXPECT_TRUE(RunPeaks(h, 30.0));
    EXPECT_FALSE(h.HasVertex(v1));
    EXPECT_FALSE(h.HasVertex(v2));
    EXPECT_FALSE(h.HasVertex(v3));
    ASSERT_TRUE(h.HasVertex(J));
    EXPECT_EQ(boost::out_degree(J, h.g), 3u);
    std::size_t added = 0;
    for (auto [it, end] = boost::vertices(h.g); it != end; ++it)
    {
        if (*it == J || *it == k1 || *it == k2)
            continue;
        ++added;
        EXPECT_NEAR(h.g[*it].point.x, 0.0, 1e-9);
        EXPECT_NEAR(h.g[*it].point.y, chordY, 1e-6);
        EXPECT_EQ(h.g[*it].radius, 35.0); // a copy of the kept end's node
        EXPECT_TRUE(h.HasPair(*it, J));
    }
    EXPECT_EQ(added, 1u);
    ExpectTwoDirections(h.g);
}

TEST(PeaksFilter, FreeEndOnItsOwnSitePointStartsNoChain)
{
    HandGraph h;
    CenterLineBorderContour* sites = h.AddSiteContour({{0, 0}, {100, 0}, {100, 100}});
    Vertex a = h.AddVertex(0, 0, 0), b = h.AddVertex(50, 1, 1);
    h.AddPair(a, b, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 0), SitePoint, SitePoint);
    Vertex c = h.AddVertex(100, 0, 0);
    h.AddPair(c, b, HandGraph::PointOf(sites, 1), HandGraph::PointOf(sites, 1), SitePoint, SitePoint);
    EXPECT_FALSE(RunPeaks(h, 30.0));
    EXPECT_EQ(EdgeCount(h.g), 4u);
}

// The spur of Peak with its free end exactly the graph tolerance below the corner (0, 0), the site point
// of its first edge: that is not more than the tolerance, so no chain starts there and nothing goes.
TEST(PeaksFilter, AFreeEndExactlyTheToleranceFromItsSitePointStartsNoChain)
{
    HandGraph h;
    CenterLineBorderContour* sites = h.AddSiteContour({{-1000, -176}, {0, 0}, {1000, -176}, {0, -2000}});
    Vertex v1 = h.AddVertex(0, -GraphEpsilon, 0), v2 = h.AddVertex(0, -100, 17), J = h.AddVertex(0, -200, 35);
    Vertex k1 = h.AddVertex(-1000, -176, 0), k2 = h.AddVertex(1000, -176, 0);
    h.AddPair(v1, v2, HandGraph::PointOf(sites, 1), HandGraph::PointOf(sites, 0));
    h.AddPair(v2, J, HandGraph::PointOf(sites, 1), HandGraph::PointOf(sites, 0));
    h.AddPair(k1, J, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 3), SitePoint, SiteSegment);
    h.AddPair(k2, J, HandGraph::PointOf(sites, 2), HandGraph::PointOf(sites, 1), SitePoint, SiteSegment);
    EXPECT_FALSE(RunPeaks(h, 30.0));
    EXPECT_TRUE(h.HasVertex(v1));
    EXPECT_EQ(EdgeCount(h.g), 8u);
}

// Radius filter rows on a path of vertices at x = 0, 10, 20, ... with the given radii.
struct RadiusRow
{
    char const* what;
    std::vector<double> radii;
    unsigned long maxRadius, restore;
    CenterLine2D::RadiusFilter::ERadiusFilterMode mode;
    bool changed;
    std::size_t vertices, pieces;
    std::vector<double> newRadii; // radii of the vertices added by cuts, in vertex order
};

class RadiusFilterTable : public ::testing::TestWithParam<RadiusRow>
{
};

TEST_P(RadiusFilterTable, PrunesAsExpected)
{
    RadiusRow const& row = GetParam();
    HandGraph h;
    CenterLineBorderContour* sites = h.AddSiteContour({{-100, -100}, {1000, -100}, {1000, 100}, {-100, 100}});
    std::vector<Vertex> v;
    for (std::size_t i = 0; i < row.radii.size(); ++i)
        v.push_back(h.AddVertex(10.0 * double(i), 0.0, row.radii[i]));
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
        h.AddPair(v[i], v[i + 1], HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 2));
    h.Renumber();
    RadiusFilter filter(&h.info);
    filter.SetParams(row.maxRadius, row.restore, row.mode);
    EXPECT_EQ(filter.Filter(), row.changed) << row.what;
    EXPECT_EQ(boost::num_vertices(h.g), row.vertices) << row.what;
    EXPECT_EQ(EdgeCount(h.g) / 2, row.pieces) << row.what;
    ExpectTwoDirections(h.g);
    std::vector<double> added;
    std::size_t index = 0;
    for (auto [it, end] = boost::vertices(h.g); it != end; ++it, ++index)
        if (std::find(v.begin(), v.end(), *it) == v.end())
            added.push_back(h.g[*it].radius);
    EXPECT_EQ(added, row.newRadii) << row.what;
}

using RM = CenterLine2D::RadiusFilter;
INSTANTIATE_TEST_SUITE_P(
    Rows, RadiusFilterTable,
    ::testing::Values(
        RadiusRow{"nothing beyond", {10, 15, 12}, 20, 0, RM::RemoveGreater, false, 3, 2, {}},
        RadiusRow{"cut at the crossing", {10, 30}, 20, 0, RM::RemoveGreater, true, 2, 1, {10}},
        RadiusRow{"part beyond at most epsilon is kept", {10, 20.000001}, 20, 0, RM::RemoveGreater, false, 2, 1, {}},
        RadiusRow{"from the threshold up goes whole", {20, 30}, 20, 0, RM::RemoveGreater, true, 1, 0, {}},
        RadiusRow{"short bulge restored", {10, 30, 10}, 20, 5, RM::RemoveGreater, false, 3, 2, {}},
        RadiusRow{"longer bulge cut", {10, 30, 10}, 20, 4, RM::RemoveGreater, true, 4, 2, {10, 10}},
        RadiusRow{"thin part removed in the other mode", {30, 10}, 20, 0, RM::RemoveLess, true, 2, 1, {30}},
        // Edges of 10: the stretch removed is 5 + 10 + 5, 15 from an inner vertex to the far kept point.
        RadiusRow{"long bulge restored", {10, 30, 30, 10}, 20, 15, RM::RemoveGreater, false, 4, 3, {}},
        RadiusRow{"long bulge one short", {10, 30, 30, 10}, 20, 14, RM::RemoveGreater, true, 4, 2, {10, 10}},
        RadiusRow{"kept edge before a bulge", {10, 10, 30, 10}, 20, 5, RM::RemoveGreater, false, 4, 3, {}},
        // Restoring the short bulge stops where the centre line is kept again: the long one after it is cut.
        RadiusRow{"a restored bulge leaves the next one",
                  {10, 30, 10, 10, 30, 30, 30, 10}, 20, 5, RM::RemoveGreater, true, 7, 5, {10, 10}},
        // The kept vertex after the bulge measures the whole stretch (20) behind it, not its last piece (5).
        RadiusRow{"long bulge one short, kept edge after it",
                  {10, 30, 30, 10, 10}, 20, 14, RM::RemoveGreater, true, 5, 3, {10, 10}},
        // A removed stretch at a free end has no kept point behind it: it is never restored from its
        // kept side, however long the restore length.
        RadiusRow{"bulge at a free end", {30, 30, 10, 10}, 20, 1000, RM::RemoveGreater, true, 3, 2, {10}},
        // The end below the threshold goes with its edge; the end at it stays alone.
        RadiusRow{"threshold down goes whole", {20, 10}, 20, 0, RM::RemoveLess, true, 1, 0, {}}));

// A vertex without edges beyond the threshold is removed even when every marked edge is restored: the run
// then reports a change though nothing was cut.
TEST(RadiusFilter, ALoneVertexBeyondTheThresholdGoesAndCountsAsAChange)
{
    HandGraph h;
    CenterLineBorderContour* sites = h.AddSiteContour({{-100, -100}, {1000, -100}, {1000, 100}, {-100, 100}});
    Vertex a = h.AddVertex(0, 0, 10), b = h.AddVertex(10, 0, 30), c = h.AddVertex(20, 0, 10);
    h.AddPair(a, b, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 2));
    h.AddPair(b, c, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 2));
    h.AddVertex(500, 0, 30);
    h.Renumber();
    RadiusFilter filter(&h.info);
    filter.SetParams(20, 5, RM::RemoveGreater);
    EXPECT_TRUE(filter.Filter());
    EXPECT_EQ(boost::num_vertices(h.g), 3u);
    EXPECT_EQ(EdgeCount(h.g), 4u);
}

TEST(RadiusFilter, ClosedLoopRemovedWholeIsNeverRestored)
{
    HandGraph h;
    CenterLineBorderContour* sites = h.AddSiteContour({{-100, -100}, {100, -100}, {100, 100}});
    Vertex a = h.AddVertex(0, 0, 30), b = h.AddVertex(10, 0, 30), c = h.AddVertex(5, 8, 30);
    h.AddPair(a, b, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 1));
    h.AddPair(b, c, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 1));
    h.AddPair(c, a, HandGraph::PointOf(sites, 0), HandGraph::PointOf(sites, 1));
    h.Renumber();
    RadiusFilter filter(&h.info);
    filter.SetParams(20, 1000000, RM::RemoveGreater);
    EXPECT_TRUE(filter.Filter());
    EXPECT_EQ(boost::num_vertices(h.g), 0u);
}
