// Point and triangle fans and side surfaces.
#include "IteratorTestSupport.h"

#include "triangles/iterators/MStlFanContainers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using IteratorTest::Grid;

namespace
{
bool Marked(MStlPoint const* p)
{
    return p->GetStatus(0, 1) != 0;
}
} // namespace

TEST(MStlContainerFanPointUnOrdered, EachNeighbourOnceAndMarksCleared)
{
    Grid g;
    MStlContainerFanPointUnOrdered fan;
    fan.Set(g.p[1][1], nullptr);
    EXPECT_EQ(6u, fan.size());
    EXPECT_EQ(6u, std::set<MStlPoint const*>(fan.begin(), fan.end()).size());
    for (MStlPoint const* p : fan)
        EXPECT_FALSE(Marked(p));
    EXPECT_FALSE(Marked(g.p[1][1]));

    // Within a surface: only its triangles count; the other corners stay marked.
    MStlSurface* other = g.mesh.AddNewSurface();
    g.Add(g.p[2][2], g.p[1][1], g.mesh.AddPoint(30, 30, 5, false), other);
    fan.Set(g.p[1][1], other);
    EXPECT_EQ(2u, fan.size());
    EXPECT_TRUE(Marked(g.p[0][0]));

    MStlPoint* lonely = g.mesh.AddPoint(99, 99, 99, false);
    fan.Set(lonely, nullptr);
    EXPECT_TRUE(fan.empty());
}

TEST(MStlContainerFanPointOrdered, ClosedFanTurnsOnceAround)
{
    Grid g;
    MStlContainerFanPointOrdered fan;
    for (bool direction : {true, false})
    {
        fan.Set(g.p[1][1], g.p[0][0], nullptr, direction);
        ASSERT_EQ(6u, fan.size()) << direction;
        EXPECT_EQ(g.p[0][0], fan.front());
        EXPECT_EQ(6u, std::set<MStlPoint*>(fan.begin(), fan.end()).size());
    }
    std::vector<MStlPoint*> forward;
    fan.Set(g.p[1][1], g.p[0][0], nullptr, true);
    forward = fan;
    fan.Set(g.p[1][1], g.p[0][0], nullptr, false);
    std::reverse(fan.begin() + 1, fan.end());
    EXPECT_EQ(forward, static_cast<std::vector<MStlPoint*>&>(fan));
}

TEST(MStlContainerFanPointOrdered, BorderPointRunsFromBorderToBorder)
{
    Grid g;
    MStlContainerFanPointOrdered fan;
    fan.Set(g.p[1][0], nullptr, nullptr, true);
    std::vector<MStlPoint*> const one = fan;
    fan.Set(g.p[1][0], nullptr, nullptr, false);
    std::vector<MStlPoint*> two = fan;
    ASSERT_EQ(4u, one.size());
    std::reverse(two.begin(), two.end());
    EXPECT_EQ(one, two);
    EXPECT_TRUE((one.front() == g.p[0][0] && one.back() == g.p[2][0]) ||
                (one.front() == g.p[2][0] && one.back() == g.p[0][0]));

    // Start on the border side: into the fan in one sense, start alone in the other.
    fan.Set(g.p[1][0], g.p[0][0], nullptr, true);
    EXPECT_EQ(4u, fan.size());
    EXPECT_EQ(g.p[0][0], fan.front());
    fan.Set(g.p[1][0], g.p[0][0], nullptr, false);
    ASSERT_EQ(1u, fan.size());
    EXPECT_EQ(g.p[0][0], fan.front());

    fan.Set(g.p[1][0], g.p[2][2], nullptr, true); // shares no triangle
    EXPECT_TRUE(fan.empty());
}

TEST(MStlContainerFanPointOrdered, AThirdTriangleOnASideEndsTheWalk)
{
    Grid g;
    g.Add(g.p[1][1], g.p[2][1], g.mesh.AddPoint(15, 5, 10, false)); // a fin on side p11-p21
    MStlContainerFanPointOrdered fan;
    fan.Set(g.p[1][1], g.p[1][0], nullptr, true);
    EXPECT_LT(fan.size(), 7u);
    EXPECT_FALSE(fan.empty());
}

// Four triangles on one side a-b, two running each way: across that side a triangle's walk goes on to
// the one at its own place in the other direction's list (the first to the first).
TEST(MStlContainerFanTriangle, AWalkCrossesASideOfFourTrianglesToItsPartner)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0L, 0L, 0L, false);
    MStlPoint* b = mesh.AddPoint(10L, 0L, 0L, false);
    MStlTriangle* t1 = &mesh.AddTriangle(a, b, mesh.AddPoint(5L, 10L, 0L, false), nullptr)->element;
    MStlTriangle* t2 = &mesh.AddTriangle(b, a, mesh.AddPoint(5L, -10L, 0L, false), nullptr)->element;
    mesh.AddTriangle(a, b, mesh.AddPoint(5L, 0L, 10L, false), nullptr);
    mesh.AddTriangle(b, a, mesh.AddPoint(5L, 0L, -10L, false), nullptr);
    MStlContainerFanTriangleOrdered ordered;
    ordered.Set(a, nullptr, true);
    EXPECT_EQ(ordered, (std::vector<MStlTriangle*>{t2, t1}));

    // The second triangle running a to b (the first lies in another surface) goes on to the second one
    // running back.
    MStlBase book;
    MStlPoint* p = book.AddPoint(0L, 0L, 0L, false);
    MStlPoint* q = book.AddPoint(10L, 0L, 0L, false);
    MStlTriangle* first = &book.AddTriangle(p, q, book.AddPoint(5L, 10L, 0L, false), nullptr)->element;
    MStlTriangle* second = &book.AddTriangle(p, q, book.AddPoint(5L, 0L, 10L, false), nullptr)->element;
    book.AddTriangle(q, p, book.AddPoint(5L, -10L, 0L, false), nullptr);
    MStlTriangle* secondBack = &book.AddTriangle(q, p, book.AddPoint(5L, 0L, -10L, false), nullptr)->element;
    book.MoveTriangle(DListNodeOf(first), book.AddNewSurface());
    ordered.Set(p, book.GetSurface(0), true);
    EXPECT_EQ(ordered, (std::vector<MStlTriangle*>{secondBack, second}));
}

TEST(MStlContainerFanTriangle, OrderedAndUnorderedFans)
{
    Grid g;
    MStlContainerFanTriangleOrdered ordered;
    ordered.Set(g.p[1][1], nullptr, true);
    ASSERT_EQ(7u, ordered.size());
    EXPECT_EQ(ordered.front(), ordered.back());
    ordered.Set(g.p[1][1], nullptr, false);
    ASSERT_EQ(6u, ordered.size());
    EXPECT_EQ(6u, std::set<MStlTriangle*>(ordered.begin(), ordered.end()).size());
    // Each triangle is followed by the one across its side from the corner before p to p.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i)
    {
        MStlTriangle* t = ordered[i];
        int const k = t->GetPointIndex(g.p[1][1]);
        MStlPoint* before = t->GetPoint((k + 2) % 3);
        EXPECT_GE(ordered[i + 1]->GetPointIndex(before), 0) << i;
    }
    for (MStlTriangle* t : ordered)
        EXPECT_EQ(0, t->GetStatus() & 1);

    ordered.Set(g.p[1][0], nullptr, true); // open fan: no repetition
    EXPECT_EQ(3u, ordered.size());

    MStlContainerFanTriangleUnOrdered unordered;
    unordered.Set(g.p[1][1], nullptr);
    EXPECT_EQ(6u, unordered.size());
    unordered.Set(g.p[1][1], g.mesh.AddNewSurface());
    EXPECT_TRUE(unordered.empty());
    MStlPoint* lonely = g.mesh.AddPoint(99, 99, 99, false);
    ordered.Set(lonely, nullptr, true);
    EXPECT_TRUE(ordered.empty());
}

TEST(MStlContainerSurfaceSideSurface, NeighboursAndOpenEdges)
{
    Grid g;
    MStlContainerSurfaceSideSurface open(g.mesh.GetSurface(0));
    ASSERT_EQ(1u, open.size());
    EXPECT_EQ(nullptr, open.front());

    // The right column of the grid moved into a surface of its own.
    MStlSurface* right = g.mesh.AddNewSurface();
    for (MStlTriangle* t : g.triangles)
        if (t->GetPointIndex(g.p[2][0]) >= 0 || t->GetPointIndex(g.p[2][2]) >= 0 ||
            (t->GetPointIndex(g.p[2][1]) >= 0 && t->GetPointIndex(g.p[1][0]) < 0 &&
             t->GetPointIndex(g.p[1][2]) < 0))
            g.mesh.MoveTriangle(DListNodeOf(t), right);
    MStlContainerSurfaceSideSurface sides(right);
    std::set<MStlSurface*> const found(sides.begin(), sides.end());
    EXPECT_EQ(2u, sides.size());
    EXPECT_EQ(1u, found.count(g.mesh.GetSurface(0)));
    EXPECT_EQ(1u, found.count(nullptr));
}

// The centre point p11 on the border between the grid's left half and its right column, which is moved
// into a surface of its own: only the triangles of the asked surface take part, the others end a walk.
TEST(MStlContainerFans, ASurfaceLimitsTheOrderedFans)
{
    Grid g;
    MStlSurface* left = g.mesh.GetSurface(0);
    MStlSurface* right = g.mesh.AddNewSurface();
    for (int i = 4; i < 8; ++i) // the four triangles with a corner at x = 20
        g.mesh.MoveTriangle(DListNodeOf(g.triangles[i]), right);
    MStlPoint* centre = g.p[1][1];
    using Points = std::vector<MStlPoint*>;
    using Triangles = std::vector<MStlTriangle*>;

    MStlContainerFanPointOrdered fan;
    // Without a start the fan runs from one border to the other within the surface.
    fan.Set(centre, nullptr, right, true);
    EXPECT_EQ((Points{g.p[1][2], g.p[2][2], g.p[2][1], g.p[1][0]}), static_cast<Points&>(fan));
    fan.Set(centre, nullptr, left, true);
    EXPECT_EQ(4u, fan.size());
    EXPECT_EQ((std::set<MStlPoint*>{g.p[1][0], g.p[0][0], g.p[0][1], g.p[1][2]}),
              std::set<MStlPoint*>(fan.begin(), fan.end()));
    // A start on the side the two surfaces share: into the surface in one sense, start alone in the other.
    fan.Set(centre, g.p[1][0], right, false);
    EXPECT_EQ((Points{g.p[1][0], g.p[2][1], g.p[2][2], g.p[1][2]}), static_cast<Points&>(fan));
    fan.Set(centre, g.p[1][0], right, true);
    EXPECT_EQ((Points{g.p[1][0]}), static_cast<Points&>(fan));
    // A start met only through triangles of the other surface: nothing.
    fan.Set(centre, g.p[2][1], left, true);
    EXPECT_TRUE(fan.empty());
    fan.Set(centre, nullptr, g.mesh.AddNewSurface(), true);
    EXPECT_TRUE(fan.empty());

    MStlContainerFanTriangleOrdered triangles;
    triangles.Set(centre, right, true); // open within the surface: no repetition
    EXPECT_EQ((Triangles{g.triangles[5], g.triangles[6], g.triangles[7]}),
              static_cast<Triangles&>(triangles));
    triangles.Set(centre, left, false);
    EXPECT_EQ(3u, triangles.size());
    EXPECT_TRUE(std::all_of(triangles.begin(), triangles.end(),
                            [&](MStlTriangle* t) { return t->GetSurface() == left; }));
}
