#include "CenterLineTestSupport.h"

#include "slices/centerline/ChainFilterBase.h"
#include "slices/centerline/ParallelismFilter.h"

#include <algorithm>
#include <cstring>

using namespace CenterLineTest;

namespace
{
// A chain filter that records the free end of every chain and changes nothing.
class RecordingChainFilter : public ChainFilterBase
{
public:
    explicit RecordingChainFilter(CenterLineInfo* info) : ChainFilterBase(info) {}
    bool AcceptsChainStart(Edge) override { return true; }
    bool FilterChain(ChainEdgeList const& chain) override
    {
        starts.push_back(boost::source(chain.front(), centerLineInfo->graph));
        lengths.push_back(chain.size());
        return false;
    }
    std::vector<Vertex> starts;
    std::vector<std::size_t> lengths;
};

struct Corridor : HandGraph
{
    CenterLineBorderContour* sites = AddSiteContour({{-100, 0}, {100, 0}, {100, 200}, {-100, 200}});
    CenterLineBorderPoint* bottom = PointOf(sites, 0);
    CenterLineBorderPoint* right = PointOf(sites, 1);
    CenterLineBorderPoint* top = PointOf(sites, 2);
};

// The graph numbered, with a border-connection record for each of its vertices and the contours a labelling
// from one vertex met.
struct Records
{
    explicit Records(Corridor& c) : g((c.Renumber(), c.g)), records(boost::num_vertices(g)), info(records, g)
    {
    }
    // Labels the component of v with its outer contour; whether it did (not when v has a label or no edge).
    bool LabelFrom(Vertex v) { return SetGraphIndex(v, g, info, contours, nullptr); }

    Graph& g;
    std::vector<BorderConnectionVertexInfo> records;
    BorderConnectionInfoMap info;
    std::set<CenterLineBorderContour*> contours;
};
} // namespace

TEST(ChainFilterBase, SinglePathIsWalkedFromTheLaterEndFirstThenFromTheOther)
{
    Corridor c;
    Vertex v0 = c.AddVertex(0, 0, 1), v1 = c.AddVertex(10, 0, 1), v2 = c.AddVertex(20, 0, 1);
    c.AddPair(v0, v1, c.bottom, c.top);
    c.AddPair(v1, v2, c.bottom, c.top);
    c.Renumber();
    RecordingChainFilter filter(&c.info);
    EXPECT_FALSE(filter.Filter());
    EXPECT_EQ(filter.starts, (std::vector<Vertex>{v2, v0}));
    EXPECT_EQ(filter.lengths, (std::vector<std::size_t>{2, 2}));
}

TEST(ChainFilterBase, GraphWithoutFreeEndsHasNoChain)
{
    Corridor c;
    Vertex a = c.AddVertex(0, 0, 1), b = c.AddVertex(10, 0, 1), d = c.AddVertex(5, 5, 1);
    c.AddPair(a, b, c.bottom, c.top);
    c.AddPair(b, d, c.bottom, c.top);
    c.AddPair(d, a, c.bottom, c.top);
    c.Renumber();
    RecordingChainFilter filter(&c.info);
    EXPECT_FALSE(filter.Filter());
    EXPECT_TRUE(filter.starts.empty());
    EXPECT_EQ(boost::num_vertices(c.g), 3u);
}

namespace
{
// A chain filter that records every chain and removes the chains that start at one of the given vertices.
class PruningChainFilter : public RecordingChainFilter
{
public:
    PruningChainFilter(CenterLineInfo* info, std::vector<Vertex> prune)
        : RecordingChainFilter(info), prune(prune)
    {
    }
    bool FilterChain(ChainEdgeList const& chain) override
    {
        RecordingChainFilter::FilterChain(chain);
        Vertex const start = boost::source(chain.front(), centerLineInfo->graph);
        if (std::find(prune.begin(), prune.end(), start) == prune.end())
            return false;
        for (Edge e : chain)
            RemoveEdgeAndReverse(centerLineInfo->graph, e);
        return true;
    }
    std::vector<Vertex> prune;
};

// A chain filter that cuts the half next to the start out of the first edge of every chain and reports
// the change only when told to.
class HalvingChainFilter : public ChainFilterBase
{
public:
    HalvingChainFilter(CenterLineInfo* info, bool report) : ChainFilterBase(info), report(report) {}
    bool AcceptsChainStart(Edge) override { return true; }
    bool FilterChain(ChainEdgeList const& chain) override
    {
        CutEdge(centerLineInfo->graph, newEdges, chain.front(), Interval{0.0, 0.5});
        return report;
    }
    bool report;
};
} // namespace

// a - J - b, J - m - e: J has three edges, m two.
TEST(ChainFilterBase, ABranchVertexLeftWithOneEdgeStartsTheNextChainAndKeepsItsFirstDegree)
{
    Corridor c;
    Vertex a = c.AddVertex(-10, 0, 1), b = c.AddVertex(10, 0, 1), j = c.AddVertex(0, 0, 1);
    Vertex m = c.AddVertex(0, 10, 1), e = c.AddVertex(0, 20, 1);
    c.AddPair(a, j, c.bottom, c.top);
    c.AddPair(b, j, c.bottom, c.top);
    c.AddPair(j, m, c.bottom, c.top);
    c.AddPair(m, e, c.bottom, c.top);
    c.Renumber();
    PruningChainFilter filter(&c.info, {e, b});
    EXPECT_TRUE(filter.Filter());
    // The free end whose edge comes last goes first; the chain from b stops at J, which still counts as a
    // branch although it has only two edges left; J, left with one, is taken before the older start a.
    EXPECT_EQ(filter.starts, (std::vector<Vertex>{e, b, j, a}));
    EXPECT_EQ(filter.lengths, (std::vector<std::size_t>{2, 1, 1, 1}));
    // The vertices that lost every edge are gone.
    EXPECT_EQ(boost::num_vertices(c.g), 2u);
    EXPECT_TRUE(c.HasPair(a, j));
    EXPECT_FALSE(c.HasVertex(m) || c.HasVertex(e) || c.HasVertex(b));
}

TEST(ChainFilterBase, CutEdgesAreAddedOnlyWhenTheRunReportsAChange)
{
    for (bool report : {false, true})
    {
        SCOPED_TRACE(report ? "reported" : "not reported");
        Corridor c;
        Vertex v0 = c.AddVertex(0, 0, 1), v1 = c.AddVertex(10, 0, 1);
        c.AddPair(v0, v1, c.bottom, c.top);
        c.Renumber();
        HalvingChainFilter filter(&c.info, report);
        EXPECT_EQ(filter.Filter(), report);
        if (report)
        {
            // The cut from v1 keeps the half next to v0; v1, left without edges, is removed.
            ASSERT_EQ(boost::num_vertices(c.g), 2u);
            EXPECT_FALSE(c.HasVertex(v1));
            Vertex const half = *std::next(boost::vertices(c.g).first);
            EXPECT_TRUE(c.HasPair(v0, half));
            EXPECT_EQ(c.g[half].point.x, 5.0);
        }
        else
        {
            // The pair is gone, the new vertex stays without its queued edges and nothing is removed.
            EXPECT_EQ(boost::num_vertices(c.g), 3u);
            EXPECT_EQ(EdgeCount(c.g), 0u);
        }
    }
}

TEST(CutEdge, MiddleCutAddsOneVertexAndQueuesItsEdges)
{
    Corridor c;
    Vertex s = c.AddVertex(0, 0, 1), t = c.AddVertex(10, 0, 7);
    Edge e = c.AddPair(s, t, c.bottom, c.top);
    c.Renumber();
    PooledList<NewEdgeInfo> queued;
    CutEdge(c.g, queued, e, Interval{0.0, 0.5});
    EXPECT_EQ(EdgeCount(c.g), 0u);
    ASSERT_EQ(boost::num_vertices(c.g), 3u);
    Vertex b = *std::next(boost::vertices(c.g).first, 2);
    EXPECT_EQ(c.g[b].point.x, 5.0);
    EXPECT_EQ(c.g[b].radius, 7.0);
    EXPECT_EQ(c.g[b].id, c.g[t].id);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued.front().source, b);
    EXPECT_EQ(queued.front().target, t);
    EXPECT_EQ(queued.front().info.site, c.bottom);
    EXPECT_EQ(queued.back().source, t);
    EXPECT_EQ(queued.back().info.site, c.top);
}

TEST(CutEdge, BoundsBeyondTheToleranceOnlyRemoveThePair)
{
    Corridor c;
    Vertex s = c.AddVertex(0, 0, 1), t = c.AddVertex(10, 0, 1);
    Edge e = c.AddPair(s, t, c.bottom, c.top);
    PooledList<NewEdgeInfo> queued;
    CutEdge(c.g, queued, e, Interval{1.6e-07, 0.9999999});
    EXPECT_EQ(EdgeCount(c.g), 0u);
    EXPECT_EQ(boost::num_vertices(c.g), 2u);
    EXPECT_TRUE(queued.empty());
}

TEST(CutEdge, MissingReverseEdgeLeavesTheEdgeAlone)
{
    Corridor c;
    Vertex s = c.AddVertex(0, 0, 1), t = c.AddVertex(10, 0, 1);
    Edge e = boost::add_edge(s, t, EdgeInfo{c.bottom, SiteSegment, 0}, c.g).first;
    PooledList<NewEdgeInfo> queued;
    CutEdge(c.g, queued, e, Interval{0.0, 0.5});
    EXPECT_EQ(EdgeCount(c.g), 1u);
    EXPECT_TRUE(queued.empty());
}

TEST(RemoveSubTree, PathFromItsFirstVertexMarksTheRest)
{
    Corridor c;
    Vertex a = c.AddVertex(0, 0, 0), b = c.AddVertex(10, 0, 1), d = c.AddVertex(20, 0, 1);
    c.AddPair(a, b, c.bottom, c.top);
    c.AddPair(b, d, c.bottom, c.top);
    Records r(c);
    RemoveSubTree(a, b, c.g, r.info);
    EXPECT_EQ(EdgeCount(c.g), 0u);
    EXPECT_EQ(r.info[b].state, 2);
    EXPECT_EQ(r.info[d].state, 2);
    EXPECT_EQ(r.info[a].state, 2); // a has no edge left either
}

// An edge whose own site lies on the outer contour and whose reverse runs along a hole: the outer contour of
// the edge itself is taken, before the reverse edge's is looked at.
TEST(SetGraphIndex, TakesTheEdgesOwnOuterContourFirst)
{
    Corridor c;
    CenterLineBorderContour* hole = c.AddSiteContour({{-10, 50}, {-10, 60}, {10, 60}}, false);
    Vertex a = c.AddVertex(0, 0, 0), b = c.AddVertex(10, 0, 1);
    c.AddPair(a, b, c.bottom, HandGraph::PointOf(hole, 0));
    Records r(c);
    EXPECT_TRUE(r.LabelFrom(a));
    EXPECT_EQ(r.info[a].contour, c.sites);
    EXPECT_EQ(r.info[b].contour, c.sites);
    EXPECT_EQ(r.contours, (std::set<CenterLineBorderContour*>{c.sites}));
}

// Of a vertex's two edges, the first runs along a hole with the outer contour behind it, the second along
// holes on both sides: the search stops at the first outer contour it meets, behind the first edge, rather
// than ending on the last contour looked at.
TEST(SetGraphIndex, StopsAtTheFirstOuterContourBehindAnEdge)
{
    Corridor c;
    CenterLineBorderContour* hole = c.AddSiteContour({{-10, 50}, {-10, 60}, {10, 60}}, false);
    CenterLineBorderContour* other = c.AddSiteContour({{-10, 150}, {-10, 160}, {10, 160}}, false);
    Vertex a = c.AddVertex(0, 0, 0), b = c.AddVertex(10, 0, 1), d = c.AddVertex(0, 10, 1);
    c.AddPair(a, b, HandGraph::PointOf(hole, 0), c.bottom);
    c.AddPair(a, d, HandGraph::PointOf(hole, 1), HandGraph::PointOf(other, 0));
    Records r(c);
    EXPECT_TRUE(r.LabelFrom(a));
    EXPECT_EQ(r.info[a].contour, c.sites);
    EXPECT_EQ(r.info[d].contour, c.sites);
    EXPECT_EQ(r.contours, (std::set<CenterLineBorderContour*>{c.sites}));
}

TEST(SetGraphIndex, LabelsTheComponentOnceWithItsOuterContour)
{
    Corridor c;
    CenterLineBorderContour* hole = c.AddSiteContour({{-10, 50}, {-10, 60}, {10, 60}}, false);
    Vertex a = c.AddVertex(0, 0, 0), b = c.AddVertex(10, 0, 1), d = c.AddVertex(99, 99, 1);
    c.AddPair(a, b, HandGraph::PointOf(hole, 0), c.bottom);
    Records r(c);
    EXPECT_TRUE(r.LabelFrom(a));
    EXPECT_EQ(r.info[a].contour, c.sites); // the hole is passed over for the outer contour behind the edge
    EXPECT_EQ(r.info[b].contour, c.sites);
    EXPECT_EQ(r.info[d].contour, nullptr);
    EXPECT_EQ(r.contours, (std::set<CenterLineBorderContour*>{c.sites}));
    std::set<CenterLineBorderContour*> again;
    EXPECT_FALSE(SetGraphIndex(b, c.g, r.info, again, nullptr));
    EXPECT_TRUE(again.empty());
    EXPECT_FALSE(SetGraphIndex(d, c.g, r.info, again, nullptr)); // no edge
}

// Parallelism filter on one path, rows in walking order from the later free end: 'P' parallel border,
// 'N' perpendicular border, 'D' a border 45 degrees off, 'S' and 'T' a parallel border of 50 on the one or
// the other side, 'O' point sites.
struct ParallelRow
{
    char const* what;
    char const* kinds;
    unsigned long minLength;
    std::size_t remainingPieces;
    bool changed;
    double maxAngle = 30.0;
};

class ParallelismFilterTable : public ::testing::TestWithParam<ParallelRow>
{
};

TEST_P(ParallelismFilterTable, TrimsAsExpected)
{
    ParallelRow const& row = GetParam();
    Corridor c;
    // A border running down-left at 45 degrees: against the bottom's direction it is 45 degrees off.
    CenterLineBorderPoint* diagonal =
        HandGraph::PointOf(c.AddSiteContour({{300, 300}, {200, 200}, {400, 200}}), 0);
    // A parallel border only 50 long: the piece weighs the shorter of its two borders.
    CenterLineBorderPoint* shortSide =
        HandGraph::PointOf(c.AddSiteContour({{150, 300}, {100, 300}, {100, 400}}), 0);
    std::size_t const n = std::strlen(row.kinds);
    std::vector<Vertex> v;
    for (std::size_t i = 0; i <= n; ++i)
        v.push_back(c.AddVertex(double(i) * 10.0, 100.0, 50.0));
    // Piece k of the row joins v[n-k] and v[n-k-1], walked from v[n].
    for (std::size_t k = 0; k < n; ++k)
    {
        Vertex from = v[n - k], to = v[n - k - 1];
        switch (row.kinds[k])
        {
        case 'P':
            c.AddPair(from, to, c.bottom, c.top);
            break;
        case 'N':
            c.AddPair(from, to, c.bottom, c.right);
            break;
        case 'D':
            c.AddPair(from, to, c.bottom, diagonal);
            break;
        case 'S':
            c.AddPair(from, to, c.bottom, shortSide);
            break;
        case 'T':
            c.AddPair(from, to, shortSide, c.bottom);
            break;
        default:
            c.AddPair(from, to, c.bottom, c.top, SitePoint, SitePoint);
            break;
        }
    }
    // Edges must come in graph order with v[n]'s edge last: add the pairs from the low end.
    c.Renumber();
    ParallelismFilter filter(&c.info);
    filter.SetParams(row.minLength, row.maxAngle);
    EXPECT_EQ(filter.Filter(), row.changed) << row.what;
    EXPECT_EQ(EdgeCount(c.g) / 2, row.remainingPieces) << row.what;
    ExpectTwoDirections(c.g);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParallelismFilterTable,
    ::testing::Values(ParallelRow{"too short for one window goes whole", "PP", 1000, 0, true},
                      ParallelRow{"mostly parallel window stays", "PPP", 100, 3, false},
                      ParallelRow{"equal weights lose the first edge", "NPP", 400, 2, true},
                      ParallelRow{"zero length trims to the first parallel edge", "NNP", 0, 1, true},
                      ParallelRow{"point-site edges count nothing but go", "ONP", 200, 1, true},
                      ParallelRow{"perpendicular spur is cut edge by edge", "NNNPPP", 200, 3, true},
                      // The cosine of 90 degrees is a little above 0: perpendicular borders still differ.
                      ParallelRow{"not parallel at 90 degrees either", "NNNPPP", 200, 3, true, 90.0},
                      // At 0 degrees the cosine is 1: borders in exactly the same direction still count.
                      ParallelRow{"exactly parallel at 0 degrees", "PPP", 100, 3, false, 0.0},
                      // The largest angle is given in degrees.
                      ParallelRow{"45 degrees off is parallel within 50", "DDD", 100, 3, false, 50.0},
                      ParallelRow{"45 degrees off is not parallel within 40", "DDD", 100, 0, true, 40.0},
                      // 50 + 50 parallel against 200 perpendicular, from either end: the window never leans
                      // parallel.
                      ParallelRow{"short parallel borders weigh their shorter side", "STN", 250, 0, true}));
