#include "CenterLineTestSupport.h"

using namespace CenterLineTest;

namespace
{
struct Shapes : HandGraph
{
    CenterLineBorderContour* box =
        AddSiteContour({{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}});
    Edge Join(Vertex u, Vertex v) { return AddPair(u, v, PointOf(box, 0), PointOf(box, 2)); }
    std::vector<std::vector<MMPoint2d<double>>> Output(std::vector<bool>* closed = nullptr)
    {
        Renumber();
        CenterLineBorder out;
        op.GetOutputCenterLine(out);
        std::vector<std::vector<MMPoint2d<double>>> result;
        for (auto const* c = out.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            result.push_back(PointsOf(*c));
            if (closed != nullptr)
                closed->push_back(c->IsClosed());
        }
        return result;
    }
};
using Line = std::vector<MMPoint2d<double>>;
} // namespace

TEST(CenterLineOutput, PathGivesOneOpenContourInPathOrder)
{
    Shapes s;
    Vertex a = s.AddVertex(1.7, 0, 0), b = s.AddVertex(10, 0, 0), c = s.AddVertex(20, -5.9, 0);
    s.Join(b, c);
    s.Join(b, a);
    std::vector<bool> closed;
    auto out = s.Output(&closed);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(closed, (std::vector<bool>{false}));
    // Coordinates are truncated toward zero.
    EXPECT_EQ(out[0], (Line{{1, 0}, {10, 0}, {20, -5}}));
}

TEST(CenterLineOutput, CycleGivesOneClosedContourWithEachVertexOnce)
{
    Shapes s;
    Vertex a = s.AddVertex(0, 0, 0), b = s.AddVertex(10, 0, 0), c = s.AddVertex(5, 8, 0);
    s.Join(a, b);
    s.Join(b, c);
    s.Join(c, a);
    std::vector<bool> closed;
    auto out = s.Output(&closed);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(closed, (std::vector<bool>{true}));
    EXPECT_EQ(out[0].size(), 3u);
}

TEST(CenterLineOutput, StarGivesTwoContoursJoiningTheFirstTwoBranches)
{
    Shapes s;
    Vertex centre = s.AddVertex(0, 0, 0);
    Vertex b1 = s.AddVertex(10, 0, 0), b2 = s.AddVertex(0, 10, 0), b3 = s.AddVertex(-10, 0, 0);
    s.Join(centre, b1);
    s.Join(centre, b2);
    s.Join(centre, b3);
    std::vector<bool> closed;
    auto out = s.Output(&closed);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], (Line{{0, 10}, {0, 0}, {10, 0}}));
    EXPECT_EQ(out[1], (Line{{0, 0}, {-10, 0}}));
    EXPECT_EQ(closed, (std::vector<bool>{false, false}));
}

TEST(CenterLineOutput, VertexWithoutEdgesGivesAClosedSinglePoint)
{
    Shapes s;
    s.AddVertex(3, 4, 1);
    std::vector<bool> closed;
    auto out = s.Output(&closed);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (Line{{3, 4}}));
    EXPECT_EQ(closed, (std::vector<bool>{true}));
}

TEST(SupportedArea, SingleSegmentPairTurnsBackAtTheDeadEnd)
{
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{0, -5}, {100, -5}, {100, 5}, {0, 5}});
    Vertex a = h.AddVertex(10, 0, 5), b = h.AddVertex(90, 0, 5);
    h.AddPair(a, b, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    h.Renumber();
    CenterLineBorder out;
    h.op.GetSupportedArea(out, 1000, 0);
    ASSERT_EQ(out.GetNumContours(), 1u);
    auto points = PointsOf(*out.GetFirstContour());
    EXPECT_TRUE(out.GetFirstContour()->IsClosed());
    // Over the walked border steps: the right side on turning back, the left side on closing.
    EXPECT_EQ(points, (Line{{100, -5}, {100, 5}, {0, 5}, {0, -5}}));
    CenterLineBorder shortWalk;
    h.op.GetSupportedArea(shortWalk, 15, 0);
    ASSERT_EQ(shortWalk.GetNumContours(), 1u);
    // Walks longer than the limit are replaced by the feet and the centre-line vertex.
    EXPECT_EQ(PointsOf(*shortWalk.GetFirstContour()),
              (Line{{90, -5}, {90, 0}, {90, 5}, {10, 5}, {10, 0}, {10, -5}}));
    // Each turn's walk is 10 + 10 from the feet to the side's corners and 10 along the side: 30 in all. A
    // limit of 30 stops it as it arrives, before it has met the site; 31 lets it arrive.
    for (auto [limit, walked] : {std::pair{30ul, false}, std::pair{31ul, true}})
    {
        CenterLineBorder area;
        h.op.GetSupportedArea(area, limit, 0);
        ASSERT_EQ(area.GetNumContours(), 1u) << limit;
        Line const border{{100, -5}, {100, 5}, {0, 5}, {0, -5}};
        Line const feet{{90, -5}, {90, 0}, {90, 5}, {10, 5}, {10, 0}, {10, -5}};
        EXPECT_EQ(PointsOf(*area.GetFirstContour()), walked ? border : feet) << limit;
    }
}

// Three branches meeting at a junction j: the trace from j to a turns back at a's dead end and, at j, turns
// onto the branch to b (the candidates there are the branches other than the way back); back at j the start
// edge is among the candidates, which completes the first contour. The branch to c, not yet visited, is
// traced as the second.
TEST(SupportedArea, AJunctionsTraceTurnsOntoTheNextBranch)
{
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{0, -50}, {100, -50}, {100, 50}, {0, 50}});
    Vertex j = h.AddVertex(50, 0, 20), a = h.AddVertex(10, 0, 5), b = h.AddVertex(90, 10, 5),
           c = h.AddVertex(90, -10, 5);
    h.AddPair(a, j, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    h.AddPair(j, b, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    h.AddPair(j, c, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    h.Renumber();
    CenterLineBorder out;
    h.op.GetSupportedArea(out, 1000, 0);
    ASSERT_EQ(out.GetNumContours(), 2u);
    EXPECT_TRUE(out.GetFirstContour()->IsClosed());
}

TEST(SupportedArea, ZeroLengthEdgeNeverStartsAContour)
{
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{0, -5}, {100, -5}, {100, 5}, {0, 5}});
    Vertex a = h.AddVertex(10, 0, 5), b = h.AddVertex(10, 0, 5);
    h.AddPair(a, b, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2));
    h.Renumber();
    CenterLineBorder out;
    h.op.GetSupportedArea(out, 1000, 0);
    EXPECT_EQ(out.GetNumContours(), 0u);
}

// The border between two sites along a prolongation edge s-t: the walk from the point after the
// previous site, p0, to the site, p2, of a square takes p1 unless it lies beyond the border distance;
// a site the walk never meets gives the previous foot, s and the current foot instead.
struct ProlongationWalkRow
{
    char const* name;
    std::int32_t kind;
    unsigned long maxBorderDistance;
    bool siteOnTheSquare;
    Line points;
};

class ProlongationWalk : public testing::TestWithParam<ProlongationWalkRow>
{
};

TEST_P(ProlongationWalk, AppendsTheBorderOrTheFeet)
{
    ProlongationWalkRow const& row = GetParam();
    HandGraph h;
    CenterLineBorderContour* square = h.AddSiteContour({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    CenterLineBorderContour* elsewhere = h.AddSiteContour({{500, 500}, {600, 500}, {600, 600}});
    Vertex s = h.AddVertex(40, 50, 5), t = h.AddVertex(60, 50, 5);
    CenterLineBorderPoint* site =
        row.siteOnTheSquare ? HandGraph::PointOf(square, 2) : HandGraph::PointOf(elsewhere, 0);
    Edge e = h.AddPair(s, t, site, site, row.kind, row.kind);
    h.Renumber();
    CenterLineBorder out;
    CenterLineBorderContour* contour = out.AddNewContour();
    MOperatorCenterLine2DVroniImpl::Feet previousFeet{{0, 10}, {1, 20}}, currentFeet{{2, 30}, {3, 40}};
    CenterLineBorderPoint* previousSite = HandGraph::PointOf(square, 0);
    MOperatorCenterLine2DVroniImpl::ProcessSegments(*contour, previousFeet, previousSite, currentFeet, site,
                                                    e, h.g, 0, row.maxBorderDistance);
    EXPECT_EQ(PointsOf(*contour), row.points);
    EXPECT_EQ(previousSite, site);
    EXPECT_EQ(previousFeet, currentFeet);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProlongationWalk,
    testing::Values(
        ProlongationWalkRow{"AnyDistance", SiteProlongationBack, 0, true, {{100, 0}, {100, 100}}},
        ProlongationWalkRow{"NearPointsOnly", SiteProlongationOut, 10, true, {{100, 100}}},
        ProlongationWalkRow{"WithinTheDistance", SiteProlongationOut, 80, true, {{100, 0}, {100, 100}}},
        ProlongationWalkRow{"SiteNeverMet", SiteProlongationBack, 0, false, {{1, 20}, {40, 50}, {2, 30}}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(CenterLineOutput, EmptyGraphGivesNothing)
{
    HandGraph h;
    CenterLineBorder out;
    h.op.GetOutputCenterLine(out);
    h.op.GetSupportedArea(out, 100, 0);
    EXPECT_EQ(out.GetNumContours(), 0u);
}
