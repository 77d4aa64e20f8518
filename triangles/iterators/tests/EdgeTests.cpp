// Directed edges, their side triangles and the edge iterators.
#include "IteratorTestSupport.h"

#include "triangles/iterators/MStlEdge.h"
#include "triangles/iterators/MStlEdgeIterators.h"

#include <gtest/gtest.h>

#include <algorithm>

using IteratorTest::Grid;

// An edge's forward triangle has the first and then the second point in its corner order, its
// backward triangle has them the other way round. The side number is the corner at which the side
// begins in that triangle, or 3 when there is no triangle.
TEST(MStlEdge, InteriorBorderAndUnconnectedEdges)
{
    Grid g;
    MStlSurface* s = g.mesh.GetSurface(0);
    // The interior diagonal p00 -> p11 runs forward in (p00, p11, p01) and backward in (p00, p10, p11).
    MStlEdge inner(g.p[0][0], g.p[1][1], s);
    EXPECT_EQ(g.triangles[1], inner.GetForwardTriangle());
    EXPECT_EQ(g.triangles[0], inner.GetBackwardTriangle());
    EXPECT_EQ(g.p[0][1], inner.GetOtherForwardPoint());
    EXPECT_EQ(g.p[1][0], inner.GetOtherBackwardPoint());
    EXPECT_EQ(0, inner.GetForwardSide());  // p00 is corner 0 of (p00, p11, p01)
    EXPECT_EQ(2, inner.GetBackwardSide()); // p11 is corner 2 of (p00, p10, p11)

    // p00 -> p10 runs from corner 0 to corner 1 of triangle 0, and no triangle lies below it. The
    // backward side is then 3, one past the valid corners 0 to 2.
    MStlEdge border(g.p[0][0], g.p[1][0], s); // along the open bottom border
    EXPECT_EQ(g.triangles[0], border.GetForwardTriangle());
    EXPECT_EQ(nullptr, border.GetBackwardTriangle());
    EXPECT_EQ(3, border.GetBackwardSide());
    EXPECT_EQ(nullptr, border.GetOtherBackwardPoint());

    // Both points exist, but p11 lies between them on the diagonal, so no triangle has both as
    // corners.
    MStlEdge none(g.p[0][0], g.p[2][2], s);
    EXPECT_EQ(nullptr, none.GetForwardTriangle());
    EXPECT_EQ(nullptr, none.GetBackwardTriangle());
    // Without a second point there is no side either.
    MStlEdge open(g.p[1][1], nullptr, s);
    EXPECT_EQ(nullptr, open.GetForwardTriangle());
    EXPECT_EQ(nullptr, open.GetBackwardTriangle());
    EXPECT_EQ(3, none.GetForwardSide());

    // Turning swaps the two points and with them the two sides, so a second turn must give back an
    // edge equal to the first.
    MStlEdge turned = inner;
    turned.TurnAround();
    EXPECT_EQ(g.p[1][1], turned.GetFirstPoint());
    EXPECT_EQ(g.triangles[0], turned.GetForwardTriangle());
    turned.TurnAround();
    EXPECT_FALSE(turned != inner);
    EXPECT_EQ(inner.GetForwardTriangle(), turned.GetForwardTriangle());
    EXPECT_EQ(inner.GetBackwardTriangle(), turned.GetBackwardTriangle());

    // Restricted to another surface no side is found; any-surface finds them again.
    MStlSurface* other = g.mesh.AddNewSurface();
    // The new surface holds no triangles, as the grid's eight all lie in surface 0.
    MStlEdge elsewhere(g.p[0][0], g.p[1][1], other);
    EXPECT_EQ(nullptr, elsewhere.GetForwardTriangle());
    EXPECT_TRUE(elsewhere != inner); // the same two points on another surface are another edge
    // The last argument lifts the limit to the surface, so triangle 1 is found although it is not
    // in the given one.
    MStlEdge anywhere(g.p[0][0], g.p[1][1], other, true, 126, true);
    EXPECT_EQ(g.triangles[1], anywhere.GetForwardTriangle());
}

TEST(MStlEdge, IgnoredStatusIsNeverASide)
{
    Grid g;
    MStlTriangle* t = g.triangles[1];
    t->SetStatus(126);
    // Built from a point and a triangle, the edge runs to the corner after that point: p00 is
    // corner 0 of (p00, p11, p01), so the second point is p11. The points are set even though the
    // triangle itself is ignored as a side.
    MStlEdge e(g.p[0][0], t); // even as the reference
    EXPECT_EQ(g.p[1][1], e.GetSecondPoint());
    EXPECT_EQ(nullptr, e.GetForwardTriangle());
    EXPECT_EQ(g.triangles[0], e.GetBackwardTriangle());
    // Clearing the status does not search again; the Set that follows does, and it finds the
    // triangle although its status is still 126.
    e.ClearIgnoreStatus();
    e.Set(g.p[0][0], t);
    EXPECT_EQ(t, e.GetForwardTriangle());

    t->SetStatus(200);
    // 200 and -56 share the same eight bits (200 - 256 = -56). The triangle is found only as long
    // as the values are compared, 200 against -56, and not the bits.
    MStlEdge negative(g.p[0][0], g.p[1][1], g.mesh.GetSurface(0), true, static_cast<char>(-56));
    EXPECT_EQ(t, negative.GetForwardTriangle()); // a negative status never equals a status byte
}

// Three triangles run from a to b and none from b to a, so there are several candidates for the
// forward side and none for the backward one.
TEST(MStlEdge, NonManifoldEdgeTakesFirstOrClosestNormal)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
    MStlTriangle* up = &mesh.AddTriangle(a, b, mesh.AddPoint(0, 10, 0, false), nullptr)->element;
    MStlTriangle* side = &mesh.AddTriangle(a, b, mesh.AddPoint(0, 0, 10, false), nullptr)->element;
    mesh.AddTriangle(a, b, mesh.AddPoint(0, -10, 0, false), nullptr);
    // Its normal is (10, 0, 0) x (0, 0, 10) = (0, -100, 0), the same as that of side; the normals
    // of the other two point along +z and -z. It shares no point with the edge and serves for its
    // direction alone.
    MStlTriangle* reference =
        &mesh.AddTriangle(mesh.AddPoint(50, 0, 0, false), mesh.AddPoint(60, 0, 0, false),
                          mesh.AddPoint(50, 0, 10, false), nullptr)
             ->element;
    // Without a reference the first triangle added wins.
    MStlEdge e(a, b, mesh.GetSurface(0));
    EXPECT_EQ(up, e.GetForwardTriangle());
    EXPECT_EQ(nullptr, e.GetBackwardTriangle());
    e._SetNeighbourTriangles(reference);
    EXPECT_EQ(side, e.GetForwardTriangle());
}

TEST(MStlIteratorTriangleEdge, VisitsTheThreeSidesInCornerOrder)
{
    Grid g;
    MStlTriangle* t = g.triangles[3]; // (p01, p12, p02)
    std::vector<std::pair<MStlPoint*, MStlPoint*>> seen;
    for (auto it = MStlIteratorTriangleEdge::Begin(t); it != MStlIteratorTriangleEdge::End(t); ++it)
    {
        seen.emplace_back(it->GetFirstPoint(), it->GetSecondPoint());
        EXPECT_EQ(t, it->GetForwardTriangle());
        // Stops the test at a fourth edge, should the walk fail to meet its end.
        ASSERT_LT(seen.size(), 4u);
    }
    ASSERT_EQ(3u, seen.size());
    // Side i runs from corner i to corner (i + 1) % 3, so the last one closes the triangle from
    // corner 2 to corner 0.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(t->GetPoint(i), seen[i].first);
        EXPECT_EQ(t->GetPoint((i + 1) % 3), seen[i].second);
    }
    auto it = MStlIteratorTriangleEdge::Begin(t);
    ++it;
    --it;
    EXPECT_EQ(t->GetPoint(0), it->GetFirstPoint());
    EXPECT_FALSE(it != MStlIteratorTriangleEdge::Begin(t));
}

// Paths of points and the number of edges they give.
struct PathCase
{
    // How many points are taken from the front of the ring.
    int points;
    // Whether the last point is joined back to the first.
    bool cyclic;
    // n points give n - 1 edges when open and n when cyclic; a single point gives none either way.
    int edges;
};

class MStlContainerSurfacePathEdgeTest : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(MStlContainerSurfacePathEdgeTest, GivesOneEdgePerStep)
{
    Grid g;
    // Neighbours in this ring are joined by grid sides, but the closing step p21 -> p00 is not a
    // side of any triangle. The cyclic path must still give that edge.
    MStlPoint* ring[] = {g.p[0][0], g.p[1][0], g.p[2][0], g.p[2][1]};
    std::list<MStlPoint*> points(ring, ring + GetParam().points);
    MStlContainerSurfacePathEdge path(points, g.mesh.GetSurface(0), GetParam().cyclic);
    int count = 0;
    for (auto it = path.begin(); it != path.end() && count < 10; ++it, ++count)
    {
        EXPECT_EQ(ring[count], it->GetFirstPoint());
        // For four points the last cyclic step has count 3 and (3 + 1) % 4 = 0, the first point
        // again. An empty path must not get here, as the remainder by zero is undefined.
        EXPECT_EQ(ring[(count + 1) % GetParam().points], it->GetSecondPoint());
    }
    EXPECT_EQ(GetParam().edges, count);
}

INSTANTIATE_TEST_SUITE_P(Paths, MStlContainerSurfacePathEdgeTest,
                         ::testing::Values(PathCase{4, false, 3}, PathCase{4, true, 4}, PathCase{2, false, 1},
                                           PathCase{1, false, 0}, PathCase{1, true, 0},
                                           PathCase{0, false, 0}));

TEST(MStlContainerFanEdgeUnOrdered, InteriorAndBorderFans)
{
    Grid g;
    MStlContainerFanEdgeUnOrdered inner(g.p[1][1], g.mesh.GetSurface(0));
    // Six triangles meet at p11, and its six neighbours are p00, p10, p21, p22, p12 and p01.
    ASSERT_EQ(6u, inner.size());
    for (MStlEdge const& e : inner)
    {
        EXPECT_EQ(g.p[1][1], e.GetFirstPoint());
        EXPECT_NE(nullptr, e.GetForwardTriangle());
        EXPECT_NE(nullptr, e.GetBackwardTriangle());
    }

    MStlContainerFanEdgeUnOrdered border(g.p[1][0], nullptr);
    // Three triangles meet at p10, which gives four neighbours: p00, p11, p21 and p20. The edges
    // to p00 and p20 lie on the open border and have one side each.
    ASSERT_EQ(4u, border.size());
    int oneSided = 0;
    for (MStlEdge const& e : border)
        oneSided += (e.GetForwardTriangle() == nullptr) != (e.GetBackwardTriangle() == nullptr) ? 1 : 0;
    EXPECT_EQ(2, oneSided);

    // Only triangle 4, (p10, p20, p21), has both corners.
    for (MStlTriangle* t : g.triangles)
        if (t->GetPointIndex(g.p[1][0]) >= 0 && t->GetPointIndex(g.p[2][0]) >= 0)
            t->SetStatus(126);
    MStlEdge start(g.p[1][0], g.p[1][1], g.mesh.GetSurface(0));
    // The edge supplies the centre, its first point, and the ignored status 126. p21 stays in the
    // fan because triangle 5 also reaches it.
    MStlContainerFanEdgeUnOrdered skipped(start);
    EXPECT_EQ(3u, skipped.size()); // p20 is met only through the ignored triangle
    EXPECT_TRUE(std::none_of(skipped.begin(), skipped.end(),
                             [&](MStlEdge const& e) { return e.GetSecondPoint() == g.p[2][0]; }));
}

// The lower left square of the grid in a surface of its own: without a surface the fan of the centre
// takes its six edges with the triangles of every surface on their sides; within the main surface it has
// five, and the two along the other surface have a side only in the main one.
TEST(MStlContainerFanEdgeUnOrdered, SidesComeFromEverySurfaceOnlyWithoutASurface)
{
    Grid g;
    MStlSurface* other = g.mesh.AddNewSurface();
    for (MStlTriangle* t : g.triangles)
        if (t->GetPointIndex(g.p[0][0]) >= 0)
            g.mesh.MoveTriangle(DListNodeOf(t), other);
    MStlContainerFanEdgeUnOrdered every(g.p[1][1], nullptr);
    ASSERT_EQ(6u, every.size());
    for (MStlEdge const& e : every)
    {
        EXPECT_NE(nullptr, e.GetForwardTriangle());
        EXPECT_NE(nullptr, e.GetBackwardTriangle());
    }
    MStlContainerFanEdgeUnOrdered own(g.p[1][1], g.mesh.GetSurface(0));
    // Triangles 2, 5, 6 and 7 remain around p11, so p00 is no longer reached. The edges to p10 and
    // p01 have lost triangles 0 and 1 on one side.
    ASSERT_EQ(5u, own.size());
    int oneSided = 0;
    for (MStlEdge const& e : own)
        oneSided += (e.GetForwardTriangle() == nullptr) != (e.GetBackwardTriangle() == nullptr) ? 1 : 0;
    EXPECT_EQ(2, oneSided);
}

TEST(MStlEdge, SettersFindTheSidesOfTheNewEdge)
{
    Grid g;
    MStlSurface* s = g.mesh.GetSurface(0);
    struct Row
    {
        char const* step;
        MStlPoint* first;
        MStlPoint* second;
        MStlTriangle* forward;
        MStlTriangle* backward;
    };
    MStlEdge e(g.p[0][0], g.p[1][1], s);
    // Takes e by reference, so each call sees the edge as the latest step left it.
    auto check = [&](Row const& row) {
        EXPECT_EQ(row.first, e.GetFirstPoint()) << row.step;
        EXPECT_EQ(row.second, e.GetSecondPoint()) << row.step;
        EXPECT_EQ(row.forward, e.GetForwardTriangle()) << row.step;
        EXPECT_EQ(row.backward, e.GetBackwardTriangle()) << row.step;
    };
    e.SetSecondPoint(g.p[1][0]); // along the open bottom border
    check({"second point", g.p[0][0], g.p[1][0], g.triangles[0], nullptr});
    // p11 -> p10 runs from corner 2 to corner 0 of triangle 5, (p10, p21, p11), and against
    // triangle 0.
    e.SetFirstPoint(g.p[1][1]);
    check({"first point", g.p[1][1], g.p[1][0], g.triangles[5], g.triangles[0]});
    // Moves the edge on: the old second point p10 becomes the first.
    e.SetNext(g.p[2][1]);
    check({"next", g.p[1][0], g.p[2][1], g.triangles[5], g.triangles[4]});
    // Moves the edge back: the old first point p10 becomes the second.
    e.SetPrevious(g.p[0][0]);
    check({"previous", g.p[0][0], g.p[1][0], g.triangles[0], nullptr});

    // A new ignored status takes effect at the next search.
    g.triangles[0]->SetStatus(7);
    e.SetIgnoreStatus(7);
    check({"status set, no search yet", g.p[0][0], g.p[1][0], g.triangles[0], nullptr});
    e.Set(g.p[0][0], g.p[1][0], s);
    check({"ignored", g.p[0][0], g.p[1][0], nullptr, nullptr});
    e.ClearIgnoreStatus();
    e.Set(g.p[0][0], g.p[1][0], s);
    check({"no longer ignored", g.p[0][0], g.p[1][0], g.triangles[0], nullptr});
}

TEST(MStlIteratorTriangleEdge, WalksTheForwardTriangleOfAnEdgeWithPostfixSteps)
{
    Grid g;
    MStlEdge e(g.p[0][0], g.p[1][1], g.mesh.GetSurface(0)); // forward in (p00, p11, p01)
    std::vector<std::pair<MStlPoint*, MStlPoint*>> seen;
    // The walk begins with the side that the edge itself lies on. The size limit ends a walk that
    // would miss its end.
    for (auto it = MStlIteratorTriangleEdge::Begin(e);
         it != MStlIteratorTriangleEdge::End(e) && seen.size() < 4; it++)
    {
        MStlEdge const copy = *it;
        seen.emplace_back(copy.GetFirstPoint(), copy.GetSecondPoint());
    }
    using Pair = std::pair<MStlPoint*, MStlPoint*>;
    EXPECT_EQ(seen,
              (std::vector<Pair>{{g.p[0][0], g.p[1][1]}, {g.p[1][1], g.p[0][1]}, {g.p[0][1], g.p[0][0]}}));

    auto it = MStlIteratorTriangleEdge::Begin(e);
    // The returned iterator must keep its own edge, so that stepping it does not change before.
    auto const before = it++;
    EXPECT_EQ(g.p[0][0], (*before).GetFirstPoint());
    EXPECT_EQ(g.p[1][1], it->GetFirstPoint());
    auto const back = it--;
    EXPECT_EQ(g.p[1][1], (*back).GetFirstPoint());
    EXPECT_EQ(g.p[0][0], it->GetFirstPoint());

    // Dereferencing gives a copy; the pointer forms give the iterator's own edge.
    MStlEdge copy = *it;
    // The copy now starts at p11, while the iterator's edge must still start at p00.
    copy.TurnAround();
    EXPECT_EQ(g.p[0][0], it->GetFirstPoint());
    MStlEdge* own = it;
    EXPECT_EQ(own, it.operator->());
}

TEST(MStlIteratorPointListEdge, DereferencingRefreshesAndPostfixStepsReturnTheEarlierEdge)
{
    Grid g;
    std::list<MStlPoint*> points{g.p[0][0], g.p[1][0], g.p[2][0]};
    MStlContainerSurfacePathEdge path(points, g.mesh.GetSurface(0), false);
    auto it = path.begin();
    // Here, unlike with the triangle iterator, dereferencing gives a reference to the iterator's
    // own edge.
    MStlEdge& first = *it;
    EXPECT_EQ(g.p[0][0], first.GetFirstPoint());
    EXPECT_EQ(g.triangles[0], first.GetForwardTriangle());
    auto const before = it++;
    MStlEdge* current = it; // refreshed for the second step
    EXPECT_EQ(g.p[1][0], current->GetFirstPoint());
    EXPECT_EQ(g.p[2][0], current->GetSecondPoint());
    EXPECT_EQ(g.triangles[4], current->GetForwardTriangle());
    // Dereferencing refreshes the edge held in the iterator, so a copy that is not const is used.
    auto earlier = before;
    EXPECT_EQ(g.p[0][0], (*earlier).GetFirstPoint());
    // Three points in an open path give two edges, so the second step reaches the end.
    ++it;
    EXPECT_FALSE(it != path.end());
}
