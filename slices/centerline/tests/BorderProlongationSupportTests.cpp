#include "CenterLineTestSupport.h"

#include "slices/centerline/BorderConnectionFilter.h"
#include "slices/centerline/ProlongationFilter.h"
#include "slices/centerline/SupportFilter.h"

using namespace CenterLineTest;

namespace
{
struct Sites : HandGraph
{
    CenterLineBorderContour* outer =
        AddSiteContour({{-5000, -5000}, {5000, -5000}, {5000, 5000}, {-5000, 5000}});
    CenterLineBorderPoint* s0 = PointOf(outer, 0);
    CenterLineBorderPoint* s2 = PointOf(outer, 2);
    // A pair of edges between u and v with segment sites.
    Edge Join(Vertex u, Vertex v) { return AddPair(u, v, s0, s2); }
};

// Numbers the graph and runs the border-connection filter on it; whether it changed anything.
bool RunBorderConnection(Sites& s, double maxLength, bool keepWidest = false)
{
    s.Renumber();
    BorderConnectionFilter filter(&s.info);
    filter.SetParams(maxLength, keepWidest);
    return filter.Filter();
}

// Branches of 500 (a) and 800 (b) meet at J, which goes on to far and end; longFirst numbers b before a.
struct MeetingBranches
{
    Sites s;
    Vertex a = 0, b = 0, J = 0, far = 0, end = 0;

    explicit MeetingBranches(bool longFirst)
    {
        if (longFirst)
        {
            b = s.AddVertex(1000, 800, 0);
            a = s.AddVertex(500, 0, 0);
        }
        else
        {
            a = s.AddVertex(500, 0, 0);
            b = s.AddVertex(1000, 800, 0);
        }
        J = s.AddVertex(1000, 0, 50);
        far = s.AddVertex(1000, -5000, 400);
        end = s.AddVertex(1000, -9000, 400);
        s.Join(a, J);
        s.Join(b, J);
        s.Join(J, far);
        s.Join(far, end);
    }
};
} // namespace

TEST(BorderConnectionFilter, NoExactBorderContactChangesNothing)
{
    Sites s;
    Vertex a = s.AddVertex(0, 0, 1e-12), b = s.AddVertex(100, 0, 5);
    s.Join(a, b);
    EXPECT_FALSE(RunBorderConnection(s, 1200));
    EXPECT_EQ(EdgeCount(s.g), 2u);
}

// A border branch of length 1000 into a junction J of three edges is not removed while growing, but in
// the pass over short free branches (J stays).
TEST(BorderConnectionFilter, ShortLoneBranchGoesInTheFreeBranchPass)
{
    Sites s;
    Vertex v = s.AddVertex(0, 0, 0), m = s.AddVertex(500, 0, 100), J = s.AddVertex(1000, 0, 200);
    Vertex x = s.AddVertex(1000, 3000, 300), y = s.AddVertex(1000, -3000, 300);
    s.Join(v, m);
    s.Join(m, J);
    s.Join(J, x);
    s.Join(J, y);
    EXPECT_TRUE(RunBorderConnection(s, 1200));
    EXPECT_FALSE(s.HasVertex(v));
    EXPECT_FALSE(s.HasVertex(m));
    EXPECT_TRUE(s.HasVertex(J));
    EXPECT_TRUE(s.HasPair(J, x));
    EXPECT_TRUE(s.HasPair(J, y));
}

// Branches of 500 and 800 meet at J with one further edge: the 500 branch goes, J continues with 800.
TEST(BorderConnectionFilter, ShorterOfTwoMeetingBranchesGoesFirst)
{
    for (bool longFirst : {false, true})
    {
        MeetingBranches m(longFirst);
        Sites& s = m.s;
        Vertex const a = m.a, b = m.b, J = m.J, far = m.far;
        EXPECT_TRUE(RunBorderConnection(s, 1200));
        EXPECT_FALSE(s.HasVertex(a)) << longFirst;
        EXPECT_TRUE(s.HasVertex(b)) << longFirst;
        EXPECT_TRUE(s.HasPair(b, J)) << longFirst;
        EXPECT_TRUE(s.HasPair(J, far)) << longFirst;
    }
}

// The two branches above, the 800 one in four pieces of 200: the branch's length is the sum of its pieces,
// so it is still the longer and the 500 branch goes.
TEST(BorderConnectionFilter, ABranchOfSeveralPiecesCountsItsWholeLength)
{
    Sites s;
    Vertex a = s.AddVertex(500, 0, 0), b = s.AddVertex(1000, 800, 0);
    Vertex b1 = s.AddVertex(1000, 600, 20), b2 = s.AddVertex(1000, 400, 30), b3 = s.AddVertex(1000, 200, 40);
    Vertex J = s.AddVertex(1000, 0, 50), far = s.AddVertex(1000, -5000, 400),
           end = s.AddVertex(1000, -9000, 400);
    s.Join(a, J);
    s.Join(b, b1);
    s.Join(b1, b2);
    s.Join(b2, b3);
    s.Join(b3, J);
    s.Join(J, far);
    s.Join(far, end);
    EXPECT_TRUE(RunBorderConnection(s, 1200));
    EXPECT_FALSE(s.HasVertex(a));
    EXPECT_TRUE(s.HasPair(b3, J));
    EXPECT_TRUE(s.HasPair(J, far));
}

// A branch exactly as long as the limit is not shorter than it, and stays, in each of the three places
// where the length is compared: the free-branch pass (a lone branch of 1000), a shorter branch arriving
// after a longer one (500 after 800) and a longer one arriving after a shorter (800 after 500); the limit is
// the lone or the shorter branch's length.
TEST(BorderConnectionFilter, ABranchExactlyAsLongAsTheLimitStays)
{
    {
        Sites s;
        Vertex v = s.AddVertex(0, 0, 0), J = s.AddVertex(1000, 0, 200);
        Vertex x = s.AddVertex(1000, 3000, 300), y = s.AddVertex(1000, -3000, 300);
        s.Join(v, J);
        s.Join(J, x);
        s.Join(J, y);
        EXPECT_FALSE(RunBorderConnection(s, 1000));
        EXPECT_TRUE(s.HasPair(v, J));
    }
    for (bool longFirst : {true, false})
    {
        SCOPED_TRACE(longFirst ? "800 first" : "500 first");
        MeetingBranches m(longFirst);
        Sites& s = m.s;
        Vertex const a = m.a, b = m.b, J = m.J;
        EXPECT_FALSE(RunBorderConnection(s, 500));
        EXPECT_TRUE(s.HasPair(a, J));
        EXPECT_TRUE(s.HasPair(b, J));
    }
}

// A vertex of radius 1e-12 is no border contact: of two branches into J only b's, from an exact contact, is
// walked; it is shorter than the limit and goes in the free-branch pass, while a's branch stays.
TEST(BorderConnectionFilter, ANearlyZeroRadiusStartsNoWalk)
{
    Sites s;
    Vertex a = s.AddVertex(500, 0, 1e-12), b = s.AddVertex(1000, 800, 0);
    Vertex J = s.AddVertex(1000, 0, 50), far = s.AddVertex(1000, -5000, 400),
           end = s.AddVertex(1000, -9000, 400);
    s.Join(a, J);
    s.Join(b, J);
    s.Join(J, far);
    s.Join(far, end);
    EXPECT_TRUE(RunBorderConnection(s, 1200));
    EXPECT_TRUE(s.HasPair(a, J));
    EXPECT_FALSE(s.HasVertex(b));
}

// Branches of 500 and 800 meet at J; the 500 one goes and J, left with two edges, carries the walk on with
// 800 to a second junction K 100 further, where a border branch of 300 arrived before: the walk arrives
// there with 900 and the 300 branch goes. K is then an ordinary vertex, so the 800 branch's way from its
// contact runs on past K, and it stays in the free-branch pass.
TEST(BorderConnectionFilter, AJunctionLeftWithTwoEdgesCarriesTheWalkOn)
{
    Sites s;
    Vertex a = s.AddVertex(500, 0, 0), b = s.AddVertex(1000, 800, 0), e = s.AddVertex(1300, -100, 0);
    Vertex J = s.AddVertex(1000, 0, 50), K = s.AddVertex(1000, -100, 60), far = s.AddVertex(1000, -5000, 400),
           end = s.AddVertex(1000, -9000, 400);
    s.Join(a, J);
    s.Join(b, J);
    s.Join(J, K);
    s.Join(e, K);
    s.Join(K, far);
    s.Join(far, end);
    EXPECT_TRUE(RunBorderConnection(s, 1200));
    EXPECT_FALSE(s.HasVertex(a));
    EXPECT_FALSE(s.HasVertex(e));
    EXPECT_TRUE(s.HasPair(b, J));
    EXPECT_TRUE(s.HasPair(J, K));
    EXPECT_TRUE(s.HasPair(K, far));
}

// Two border branches of 500 into J, which has one further edge: the one that arrived first goes.
TEST(BorderConnectionFilter, OfTwoEqualMeetingBranchesTheFirstToArriveGoes)
{
    Sites s;
    Vertex a = s.AddVertex(-500, 0, 0), b = s.AddVertex(0, 500, 0);
    Vertex J = s.AddVertex(0, 0, 50), far = s.AddVertex(0, -5000, 400), end = s.AddVertex(0, -9000, 400);
    s.Join(a, J);
    s.Join(b, J);
    s.Join(J, far);
    s.Join(far, end);
    EXPECT_TRUE(RunBorderConnection(s, 1200));
    EXPECT_FALSE(s.HasVertex(a));
    EXPECT_TRUE(s.HasPair(b, J));
    EXPECT_TRUE(s.HasPair(J, far));
}

// The centre line touches the border in the middle of a short line: that contact is no free end, and the
// line stays although it is shorter than the limit.
TEST(BorderConnectionFilter, AContactWithTwoEdgesIsNoFreeBranch)
{
    Sites s;
    Vertex x = s.AddVertex(-100, 0, 50), v = s.AddVertex(0, 0, 0), y = s.AddVertex(100, 0, 50);
    s.Join(v, x);
    s.Join(v, y);
    EXPECT_FALSE(RunBorderConnection(s, 1200));
    EXPECT_EQ(boost::num_vertices(s.g), 3u);
    EXPECT_TRUE(s.HasPair(v, x));
    EXPECT_TRUE(s.HasPair(v, y));
}

TEST(BorderConnectionFilter, VanishedRegionKeepsItsWidestVertex)
{
    for (bool keep : {false, true})
    {
        Sites s;
        Vertex a = s.AddVertex(0, 0, 0), c = s.AddVertex(300, 0, 300), d = s.AddVertex(600, 0, 300),
               b = s.AddVertex(900, 0, 0);
        s.Join(a, c);
        s.Join(c, d);
        s.Join(d, b);
        EXPECT_TRUE(RunBorderConnection(s, 1200, keep));
        EXPECT_EQ(EdgeCount(s.g), 0u);
        if (keep)
        {
            ASSERT_EQ(boost::num_vertices(s.g), 1u);
            EXPECT_TRUE(s.HasVertex(c)); // the first of the two widest
        }
        else
            EXPECT_EQ(boost::num_vertices(s.g), 0u);
    }
}

// A border contact of two edges on a loop of vertices of two edges: the walks stop at their start.
TEST(BorderConnectionFilter, WalkOnAClosedLoopEnds)
{
    Sites s;
    Vertex a = s.AddVertex(0, 0, 0), b = s.AddVertex(100, 0, 10), c = s.AddVertex(50, 80, 10);
    s.Join(a, b);
    s.Join(b, c);
    s.Join(c, a);
    EXPECT_FALSE(RunBorderConnection(s, 1200));
    EXPECT_EQ(EdgeCount(s.g), 6u);
}

namespace
{
// A branch a-b along the x axis whose end a points at the contour edge x = -5 (the box's left side).
struct Prolong : HandGraph
{
    CenterLineBorderContour* box = AddSiteContour({{-5, -50}, {100, -50}, {100, 50}, {-5, 50}});
    Vertex a = AddVertex(0, 0, 5), b = AddVertex(40, 0, 20);
    Prolong()
    {
        AddPair(a, b, PointOf(box, 0), PointOf(box, 2));
        Vertex c = AddVertex(60, 10, 30), d = AddVertex(60, -10, 30);
        AddPair(b, c, PointOf(box, 0), PointOf(box, 2));
        AddPair(b, d, PointOf(box, 0), PointOf(box, 2));
        Renumber();
    }
};
} // namespace

TEST(ProlongationFilter, BranchReachesTheContourWithinTheLimit)
{
    for (unsigned long limit : {0ul, 4ul, 5ul, 10ul}) // the contour is 5 away: a limit of 5 reaches it
    {
        Prolong p;
        ProlongationFilter filter(&p.info);
        filter.SetParams(limit);
        bool const changed = filter.Filter();
        if (limit < 5)
        {
            EXPECT_FALSE(changed) << limit;
            EXPECT_EQ(boost::num_vertices(p.g), 4u);
            continue;
        }
        EXPECT_TRUE(changed);
        ASSERT_EQ(boost::num_vertices(p.g), 5u);
        Vertex added = *std::next(boost::vertices(p.g).first, 4);
        EXPECT_EQ(p.g[added].point.x, -5.0);
        EXPECT_EQ(p.g[added].point.y, 0.0);
        EXPECT_EQ(p.g[added].radius, 0.0);
        Edge out, back;
        ASSERT_TRUE(p.FindEdge(p.a, added, out));
        ASSERT_TRUE(p.FindEdge(added, p.a, back));
        EXPECT_EQ(p.g[out].siteType, SiteProlongationOut);
        EXPECT_EQ(p.g[out].site, HandGraph::PointOf(p.box, 3));
        EXPECT_EQ(p.g[back].siteType, SiteProlongationBack);
        EXPECT_EQ(p.g[back].site, HandGraph::PointOf(p.box, 0));
    }
}

namespace
{
// The vertex of radius 0 that a prolongation added at the end of the run and joined to `from`, or none.
bool FindProlongation(HandGraph& h, Vertex from, MMPoint2d<double>& at)
{
    for (auto [e, end] = boost::out_edges(from, h.g); e != end; ++e)
        if (h.g[*e].siteType == SiteProlongationOut)
        {
            at = h.g[boost::target(*e, h.g)].point;
            return h.g[boost::target(*e, h.g)].radius == 0.0;
        }
    return false;
}

// Numbers the graph and runs the prolongation filter on it; whether it changed anything.
bool RunProlongation(HandGraph& h, double maxLength)
{
    h.Renumber();
    ProlongationFilter filter(&h.info);
    filter.SetParams(maxLength);
    return filter.Filter();
}
} // namespace

// A lone edge between two free ends reaches the contour at both ends in one run.
TEST(ProlongationFilter, ALoneEdgeIsProlongedAtBothEnds)
{
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{-5, -50}, {45, -50}, {45, 50}, {-5, 50}});
    Vertex a = h.AddVertex(0, 0, 5), b = h.AddVertex(40, 0, 5);
    h.AddPair(a, b, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    EXPECT_TRUE(RunProlongation(h, 10));
    EXPECT_EQ(boost::num_vertices(h.g), 4u);
    MMPoint2d<double> at;
    ASSERT_TRUE(FindProlongation(h, a, at));
    EXPECT_EQ(at.x, -5.0);
    ASSERT_TRUE(FindProlongation(h, b, at));
    EXPECT_EQ(at.x, 45.0);
}

// The ray from a, pointing to -x, crosses the left sides of two boxes (x = -8 listed first, x = -5) or
// leaves a triangle through its corner at x = -5.
TEST(ProlongationFilter, TheNearestCrossingCountsAndACornerOnTheRayDoesNot)
{
    for (bool corner : {false, true})
    {
        SCOPED_TRACE(corner ? "corner" : "two sides");
        HandGraph h;
        CenterLineBorderContour* outer = h.AddSiteContour({{-8, -60}, {110, -60}, {110, 60}, {-8, 60}});
        if (corner)
            h.AddSiteContour({{-5, 0}, {100, -50}, {100, 50}});
        else
            h.AddSiteContour({{-5, -50}, {100, -50}, {100, 50}, {-5, 50}});
        Vertex a = h.AddVertex(0, 0, 5), b = h.AddVertex(40, 0, 20);
        Vertex c = h.AddVertex(60, 10, 30), d = h.AddVertex(60, -10, 30);
        h.AddPair(a, b, HandGraph::PointOf(outer, 0), HandGraph::PointOf(outer, 2));
        h.AddPair(b, c, HandGraph::PointOf(outer, 0), HandGraph::PointOf(outer, 2));
        h.AddPair(b, d, HandGraph::PointOf(outer, 0), HandGraph::PointOf(outer, 2));
        EXPECT_TRUE(RunProlongation(h, 10));
        MMPoint2d<double> at;
        ASSERT_TRUE(FindProlongation(h, a, at));
        EXPECT_EQ(at.x, corner ? -8.0 : -5.0);
        EXPECT_EQ(at.y, 0.0);
    }
}

// A free end a with a first edge no longer than the tolerance is prolonged from the source of the first
// longer edge along it; a free end on its own site point starts no chain.
TEST(ProlongationFilter, StartsPastATinyFirstEdgeAndNeverAtItsOwnSite)
{
    for (bool onSite : {false, true})
    {
        SCOPED_TRACE(onSite ? "on its site" : "tiny first edge");
        HandGraph h;
        CenterLineBorderContour* box = h.AddSiteContour({{-5, -50}, {100, -50}, {100, 50}, {-5, 50}});
        // Met 10.05 away by the ray from a on its site, were that a chain start.
        h.AddSiteContour({{-8, -60}, {110, -60}, {110, 60}, {-8, 60}});
        CenterLineBorderPoint* site = HandGraph::PointOf(box, onSite ? 3 : 2);
        Vertex a = onSite ? h.AddVertex(-5, 50, 5) : h.AddVertex(0, 1e-8, 5);
        Vertex a2 = h.AddVertex(0, 0, 5), b = h.AddVertex(40, 0, 20);
        Vertex c = h.AddVertex(60, 10, 30), d = h.AddVertex(60, -10, 30);
        h.AddPair(a, a2, site, HandGraph::PointOf(box, 0));
        h.AddPair(a2, b, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
        h.AddPair(b, c, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
        h.AddPair(b, d, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
        MMPoint2d<double> at;
        if (onSite)
        {
            EXPECT_FALSE(RunProlongation(h, 20));
            EXPECT_EQ(boost::num_vertices(h.g), 5u);
            continue;
        }
        EXPECT_TRUE(RunProlongation(h, 20));
        EXPECT_FALSE(FindProlongation(h, a, at));
        ASSERT_TRUE(FindProlongation(h, a2, at));
        EXPECT_EQ(at.x, -5.0);
        EXPECT_EQ(at.y, 0.0);
    }
}

// The case above moved so that a's site point is the origin, with a exactly the graph tolerance below it:
// that is not more than the tolerance, so a starts no chain, and nothing is prolonged.
TEST(ProlongationFilter, AFreeEndExactlyTheToleranceFromItsSitePointStartsNoChain)
{
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{0, -100}, {105, -100}, {105, 0}, {0, 0}});
    h.AddSiteContour({{-3, -110}, {115, -110}, {115, 10}, {-3, 10}});
    Vertex a = h.AddVertex(0, -GraphEpsilon, 5);
    Vertex a2 = h.AddVertex(5, -50, 5), b = h.AddVertex(45, -50, 20);
    Vertex c = h.AddVertex(65, -40, 30), d = h.AddVertex(65, -60, 30);
    h.AddPair(a, a2, HandGraph::PointOf(box, 3), HandGraph::PointOf(box, 0));
    h.AddPair(a2, b, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    h.AddPair(b, c, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    h.AddPair(b, d, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    EXPECT_FALSE(RunProlongation(h, 20));
    EXPECT_EQ(boost::num_vertices(h.g), 5u);
}

// A free end that lies on the contour (a on the box's left side, away from its site point): the ray meets
// that side at its own start, which is not ahead of it, and nothing else lies ahead; the other end is
// prolonged to the right side.
TEST(ProlongationFilter, AFreeEndOnTheContourIsNotProlongedOntoItself)
{
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{-5, -50}, {45, -50}, {45, 50}, {-5, 50}});
    Vertex a = h.AddVertex(-5, 0, 0), b = h.AddVertex(40, 0, 5);
    h.AddPair(a, b, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    EXPECT_TRUE(RunProlongation(h, 10));
    EXPECT_EQ(boost::num_vertices(h.g), 3u);
    MMPoint2d<double> at;
    EXPECT_FALSE(FindProlongation(h, a, at));
    ASSERT_TRUE(FindProlongation(h, b, at));
    EXPECT_EQ(at.x, 45.0);
}

namespace
{
// An edge of length 10 midway between two parallel border segments running along its whole length.
struct Supported : HandGraph
{
    CenterLineBorderContour* box = AddSiteContour({{-100, -5}, {100, -5}, {100, 5}, {-100, 5}});
    Vertex a = AddVertex(0, 0, 5), b = AddVertex(10, 0, 5);
    Vertex j = AddVertex(20, 0, 5), k = AddVertex(30, 5, 0), l = AddVertex(30, -5, 0);
    Supported(bool pointSites)
    {
        if (pointSites)
            AddPair(a, b, PointOf(box, 0), PointOf(box, 1), SitePoint, SitePoint);
        else
            AddPair(a, b, PointOf(box, 0), PointOf(box, 2));
        AddPair(b, j, PointOf(box, 0), PointOf(box, 2));
        // j's other branches end on their own site points' segments: keep them supported.
        AddPair(j, k, PointOf(box, 0), PointOf(box, 2));
        AddPair(j, l, PointOf(box, 0), PointOf(box, 2));
        Renumber();
    }
};
} // namespace

TEST(SupportFilter, EdgeStaysWhenItsRatioIsWithinTheLimit)
{
    for (double ratio : {0.5, 0.4})
    {
        Supported s(false);
        SupportFilter filter(&s.info);
        filter.SetParams(ratio);
        filter.Filter();
        EXPECT_EQ(s.HasVertex(s.a) && s.HasPair(s.a, s.b), ratio == 0.5) << ratio;
    }
}

TEST(SupportFilter, EdgeBetweenPointSitesAlwaysGoes)
{
    Supported s(true);
    SupportFilter filter(&s.info);
    filter.SetParams(1e9);
    EXPECT_TRUE(filter.Filter());
    EXPECT_FALSE(s.HasVertex(s.a));
    EXPECT_TRUE(s.HasPair(s.b, s.j));
}

// A chain a-b-j into a junction j whose two other branches run along the corridor (ratio 0.5); b-j has
// point sites. With segment sites a-b is supported and the chain stays whole; with point sites the chain
// goes up to j, which keeps its other branches.
TEST(SupportFilter, AnUnsupportedChainGoesUpToItsJunctionAndASupportedOneStaysWhole)
{
    for (bool pointSites : {false, true})
    {
        SCOPED_TRACE(pointSites ? "point sites" : "segment sites");
        HandGraph h;
        CenterLineBorderContour* box = h.AddSiteContour({{-100, -5}, {100, -5}, {100, 5}, {-100, 5}});
        CenterLineBorderPoint* low = HandGraph::PointOf(box, 0);
        CenterLineBorderPoint* high = HandGraph::PointOf(box, 2);
        Vertex a = h.AddVertex(0, 0, 5), b = h.AddVertex(10, 0, 5), j = h.AddVertex(20, 0, 5);
        Vertex k = h.AddVertex(60, 0, 5), l = h.AddVertex(-60, 0, 5);
        std::int32_t const kind = pointSites ? SitePoint : SiteSegment;
        h.AddPair(a, b, low, high, kind, kind);
        h.AddPair(b, j, low, high, SitePoint, SitePoint);
        h.AddPair(j, k, low, high);
        h.AddPair(j, l, low, high);
        h.Renumber();
        SupportFilter filter(&h.info);
        filter.SetParams(0.6);
        EXPECT_EQ(filter.Filter(), pointSites);
        EXPECT_EQ(h.HasVertex(a), !pointSites);
        EXPECT_EQ(h.HasVertex(b), !pointSites);
        EXPECT_EQ(EdgeCount(h.g), pointSites ? 4u : 8u);
        EXPECT_TRUE(h.HasPair(j, k));
        EXPECT_TRUE(h.HasPair(j, l));
    }
}
