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

// Renumbers a hand graph and traces its supported area: the points of each contour.
std::vector<Line> SupportedArea(HandGraph& h, unsigned long maxBorderWalk)
{
    h.Renumber();
    CenterLineBorder out;
    h.op.GetSupportedArea(out, maxBorderWalk, 0);
    std::vector<Line> contours;
    for (auto const* c = out.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        contours.push_back(PointsOf(*c));
    return contours;
}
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

// At a junction j reached from a (heading +x), the trace takes, of the two other branches, the one turning
// farthest to the left when the site's contour is an outer one, to the right when it is a hole; the
// branches are listed in the given order. With no border walk allowed the contour holds the feet and the
// vertices where the trace turns back: its fifth point is the end of the branch taken.
struct JunctionTurnRow
{
    char const* name;
    bool outer;
    Pt first, last; // the ends of the two branches, in list order
    Pt taken;
};

class JunctionTurn : public testing::TestWithParam<JunctionTurnRow>
{
};

TEST_P(JunctionTurn, TakesTheBranchFarthestToTheSiteSide)
{
    JunctionTurnRow const& row = GetParam();
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{0, -50}, {100, -50}, {100, 50}, {0, 50}}, row.outer);
    Vertex j = h.AddVertex(50, 0, 20), a = h.AddVertex(10, 0, 5);
    Vertex b = h.AddVertex(double(row.first.first), double(row.first.second), 5);
    Vertex c = h.AddVertex(double(row.last.first), double(row.last.second), 5);
    CenterLineBorderPoint* bottom = HandGraph::PointOf(box, 0);
    CenterLineBorderPoint* top = HandGraph::PointOf(box, 2);
    h.AddPair(a, j, bottom, top);
    h.AddPair(j, b, bottom, top);
    h.AddPair(j, c, bottom, top);
    std::vector<Line> const out = SupportedArea(h, 0);
    ASSERT_GE(out.size(), 1u);
    Line const& points = out[0];
    ASSERT_EQ(points.size(), 6u);
    EXPECT_EQ(points[0], (MMPoint2d<double>(10, 50)));
    EXPECT_EQ(points[1], (MMPoint2d<double>(10, 0)));
    EXPECT_EQ(points[4], (MMPoint2d<double>(double(row.taken.first), double(row.taken.second))));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, JunctionTurn,
    testing::Values(JunctionTurnRow{"OuterTurnsLeft", true, {90, 10}, {85, -20}, {90, 10}},
                    JunctionTurnRow{"HoleTurnsRight", false, {90, 10}, {85, -20}, {85, -20}},
                    JunctionTurnRow{"OfTwoRightTurnsTheGentlerOne", true, {70, -35}, {30, -35}, {70, -35}},
                    JunctionTurnRow{"OfTwoLeftTurnsTheSharperOne", true, {30, 35}, {70, 35}, {30, 35}},
                    JunctionTurnRow{"ASharpLeftTurnBeatsASharpRightOne", true, {15, -20}, {15, 20}, {15, 20}}),
    [](auto const& info) { return std::string(info.param.name); });

// A pair whose way out runs along the box's lower side and whose way back has a site of another kind: a
// point site and a prolongation edge's back direction have their feet at the site point, the prolongation
// edge's out direction at its target. No border walk is allowed, so the feet show in the contour, except
// where a prolongation edge walks the border to its site.
struct SiteFeetRow
{
    char const* name;
    std::int32_t backKind;
    Line points;
};

class SiteFeet : public testing::TestWithParam<SiteFeetRow>
{
};

TEST_P(SiteFeet, LieWhereTheSiteKindPutsThem)
{
    SiteFeetRow const& row = GetParam();
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{0, -5}, {100, -5}, {100, 5}, {0, 5}});
    Vertex a = h.AddVertex(10, 0, 5), b = h.AddVertex(90, 0, 5);
    h.AddPair(a, b, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2), SiteSegment, row.backKind);
    std::vector<Line> const out = SupportedArea(h, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], row.points);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SiteFeet,
    testing::Values(
        // Back at b: the foot (90, -5), b and the site point (100, 5); closing: the site point, a, a's foot.
        SiteFeetRow{"PointSite", SitePoint, {{90, -5}, {90, 0}, {100, 5}, {100, 5}, {10, 0}, {10, -5}}},
        // Back at b the prolongation walks from (100, -5) to its site (100, 5); closing: the site point.
        SiteFeetRow{"ProlongationBack", SiteProlongationBack, {{100, -5}, {100, 5}, {100, 5}, {10, 0}, {10, -5}}},
        // ... closing: the edge's target a.
        SiteFeetRow{"ProlongationOut", SiteProlongationOut, {{100, -5}, {100, 5}, {10, 0}, {10, 0}, {10, -5}}}),
    [](auto const& info) { return std::string(info.param.name); });

// a - j - k - b along the box's middle, j and k at one point: the trace from a looks through the zero-length
// edge j-k and goes on to b without taking it, so the far point site of that edge never shows.
TEST(SupportedArea, AZeroLengthEdgeIsLookedThroughAndNotTaken)
{
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{0, -5}, {100, -5}, {100, 5}, {0, 5}});
    CenterLineBorderContour* far = h.AddSiteContour({{500, 500}, {600, 500}, {600, 600}});
    Vertex a = h.AddVertex(10, 0, 5), j = h.AddVertex(50, 0, 5), k = h.AddVertex(50, 0, 5),
           b = h.AddVertex(90, 0, 5);
    CenterLineBorderPoint* bottom = HandGraph::PointOf(box, 0);
    CenterLineBorderPoint* top = HandGraph::PointOf(box, 2);
    h.AddPair(a, j, bottom, top);
    h.AddPair(j, k, HandGraph::PointOf(far, 0), HandGraph::PointOf(far, 0), SitePoint, SitePoint);
    h.AddPair(k, b, bottom, top);
    std::vector<Line> const out = SupportedArea(h, 0);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], (Line{{90, -5}, {90, 0}, {90, 5}, {10, 5}, {10, 0}, {10, -5}}));
}

// Edges that the prolongation adds never start a supported-area contour, in either direction.
TEST(SupportedArea, ProlongationEdgesNeverStartAContour)
{
    HandGraph h;
    CenterLineBorderContour* box = h.AddSiteContour({{0, -5}, {100, -5}, {100, 5}, {0, 5}});
    Vertex a = h.AddVertex(10, 0, 5), b = h.AddVertex(90, 0, 5);
    h.AddPair(a, b, HandGraph::PointOf(box, 0), HandGraph::PointOf(box, 2), SiteProlongationOut,
              SiteProlongationBack);
    EXPECT_EQ(SupportedArea(h, 1000).size(), 0u);
}

// Two edges in a row on one site: the second moves only the second of the remembered feet, which a later
// site that the walk cannot reach then shows.
TEST(SupportedArea, ASecondEdgeOnTheSameSiteMovesOnlyTheSecondFoot)
{
    HandGraph h;
    CenterLineBorderContour* square = h.AddSiteContour({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    Vertex s = h.AddVertex(40, 50, 5), t = h.AddVertex(60, 50, 5);
    CenterLineBorderPoint* one = HandGraph::PointOf(square, 0);
    CenterLineBorderPoint* other = HandGraph::PointOf(square, 2);
    Edge e = h.AddPair(s, t, other, one);
    h.Renumber();
    CenterLineBorder out;
    CenterLineBorderContour* contour = out.AddNewContour();
    MOperatorCenterLine2DVroniImpl::Feet previousFeet;
    CenterLineBorderPoint* previousSite = nullptr;
    MOperatorCenterLine2DVroniImpl::Feet const firstFeet{{1, 10}, {2, 20}}, secondFeet{{3, 30}, {4, 40}},
        thirdFeet{{5, 50}, {6, 60}};
    MOperatorCenterLine2DVroniImpl::ProcessSegments(*contour, previousFeet, previousSite, firstFeet, one, e, h.g,
                                                    0, 0);
    MOperatorCenterLine2DVroniImpl::ProcessSegments(*contour, previousFeet, previousSite, secondFeet, one, e,
                                                    h.g, 0, 0);
    EXPECT_TRUE(PointsOf(*contour).empty());
    EXPECT_EQ(previousFeet.first, firstFeet.first);
    EXPECT_EQ(previousFeet.second, secondFeet.second);
    MOperatorCenterLine2DVroniImpl::ProcessSegments(*contour, previousFeet, previousSite, thirdFeet, other, e,
                                                    h.g, 0, 0);
    EXPECT_EQ(PointsOf(*contour), (Line{{4, 40}, {40, 50}, {5, 50}}));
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
    MMPoint2d<double> s{40, 50}, t{60, 50}; // the prolongation edge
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
    Vertex s = h.AddVertex(row.s.x, row.s.y, 5), t = h.AddVertex(row.t.x, row.t.y, 5);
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
        // (100, 0) lies 30 from the edge's end (100, 30).
        ProlongationWalkRow{
            "ExactlyAtTheDistance", SiteProlongationOut, 30, true, {{100, 0}, {100, 100}}, {40, 30}, {100, 30}},
        ProlongationWalkRow{"JustBeyondTheDistance", SiteProlongationOut, 29, true, {{100, 100}}, {40, 30}, {100, 30}},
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
