#include "MInterferingTrianglesDetector.h"
#include "analysis/surface/MIntersectingTrianglesDetector.h"

#include "SurfaceTestSupport.h"
#include "triangles/data/masks/MStlBaseMasks.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using D = MInterferingTrianglesDetector;

struct BoxedMesh
{
    MStlBase mesh;
    D::Triangles triangles;
    std::unique_ptr<D::Boxes> boxes;
    void Finish()
    {
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) { triangles.push_back(&n->element); });
        boxes = MIntersectingTrianglesDetector::ComputeTriangleBBoxes(mesh);
    }
    MStlTriangle* Add(long const (&a)[3], long const (&b)[3], long const (&c)[3])
    {
        return mesh.AddTriangle(mesh.AddPoint(a[0], a[1], a[2], true), mesh.AddPoint(b[0], b[1], b[2], true),
                                mesh.AddPoint(c[0], c[1], c[2], true));
    }
};
} // namespace

TEST(SurfaceInterfering, TriangleCellsTable)
{
    long const big = std::numeric_limits<long>::max();
    struct Case
    {
        std::pair<long, long> range, total;
        int n;
        std::pair<int, int> cells;
        char const* what;
    };
    Case const cases[] = {
        {{5, 5}, {5, 5}, 64, {0, 1}, "no extent"},
        {{0, 10}, {0, 100}, 10, {0, 2}, "generous by one"},
        {{0, 8}, {0, 100}, 10, {0, 1}, "one past the maximum still in the first cell"},
        {{100, 100}, {0, 100}, 10, {9, 10}, "at the top"},
        {{-big, -big + 10}, {-big, big}, 64, {0, 1}, "the whole 64-bit span, low end"},
        {{big - 10, big}, {-big, big}, 64, {63, 64}, "the whole 64-bit span, high end"},
        {{0, 0}, {-big, big}, 64, {32, 33}, "the whole span, middle"},
    };
    for (Case const& c : cases)
    {
        std::pair<int, int> got;
        D::GetTriangleCells(c.range, c.total, c.n, got);
        EXPECT_EQ(got, c.cells) << c.what;
    }
}

TEST(SurfaceInterfering, UniqueContainerSwitchesIndexAndKeepsOrder)
{
    std::vector<MStlTriangle> pool(300);
    D::MUniqueTrianglesContainer c;
    for (auto& t : pool)
        c.Add(&t);
    c.Add(&pool[5]); // indexed now: a repeat is ignored
    ASSERT_EQ(c.GetContent().size(), 300u);
    c.Remove(&pool[0]);
    EXPECT_EQ(c.GetContent()[0], &pool[299]) << "removed by a swap with the last";
    for (int i = 1; i < 250; ++i)
        c.Remove(&pool[i]);
    c.Remove(&pool[1]); // absent, without index again
    c.Add(&pool[260]);  // present: ignored
    EXPECT_EQ(c.GetContent().size(), 50u);
}

TEST(SurfaceInterfering, ReceiversAndOfferedPairs)
{
    BoxedMesh m;
    // Two triangles whose boxes touch on every axis of the sweep, and a far one.
    MStlTriangle* a = m.Add({0, 0, 0}, {10, 0, 0}, {0, 10, 10});
    MStlTriangle* b = m.Add({10, 0, 0}, {20, 0, 0}, {10, 10, 10});
    MStlTriangle* far = m.Add({500, 500, 500}, {510, 500, 500}, {500, 510, 500});
    m.Finish();
    std::vector<std::pair<MStlTriangle const*, MStlTriangle const*>> offered;
    auto checker = [&](MStlTriangle const& x, MStlTriangle const& y) {
        offered.emplace_back(&x, &y);
        return true;
    };
    EXPECT_EQ(D::Operate(checker, m.triangles, *m.boxes, nullptr, nullptr, true), D::eNoReceiver);
    EXPECT_TRUE(offered.empty()) << "no work without a receiver";
    std::uint64_t count = 99;
    D::Triangles list = {far};
    EXPECT_EQ(D::Operate(checker, m.triangles, *m.boxes, &count, &list, false), D::eSuccess);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_LT(list[0], list[1]);
    ASSERT_FALSE(offered.empty());
    for (auto const& [x, y] : offered)
    {
        EXPECT_NE(x, y) << "never paired with itself";
        EXPECT_TRUE((x == b && y == a)) << "the later begin first";
    }
    D::Triangles none;
    EXPECT_EQ(D::Operate(checker, none, *m.boxes, &count, &list, false), D::eSuccess);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(list.empty());
}

TEST(SurfaceInterfering, SweepComparesOnlyXAndYAndOrdersEqualBeginsByMaskIndex)
{
    BoxedMesh m;
    // Three triangles that begin at the same x, each overlapping the others on x and y; the third lies
    // far above the other two, so its box shares nothing with theirs on z.
    MStlTriangle* first = m.Add({0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    MStlTriangle* second = m.Add({0, 0, 1}, {12, 0, 1}, {0, 12, 1});
    MStlTriangle* high = m.Add({0, 0, 900}, {14, 0, 900}, {0, 14, 900});
    m.Finish();
    ASSERT_LT(first->GetMaskIndex(), second->GetMaskIndex());
    ASSERT_LT(second->GetMaskIndex(), high->GetMaskIndex());
    std::vector<std::pair<MStlTriangle const*, MStlTriangle const*>> offered;
    auto checker = [&](MStlTriangle const& x, MStlTriangle const& y) {
        offered.emplace_back(&x, &y);
        return &x == high;
    };
    // The group in the reverse of the mask order: the begins at equal x still come in mask order.
    D::Triangles const group = {high, second, first};
    D::TriangleSet const found = D::FindInterferencesInGroup(checker, group, 0, *m.boxes);
    std::vector<std::pair<MStlTriangle const*, MStlTriangle const*>> const expected = {
        {second, first}, {high, first}, {high, second}};
    EXPECT_EQ(offered, expected);
    EXPECT_EQ(found, (D::TriangleSet{first, second, high}));
}

// Whatever the sweep axis, a pair is offered only when its boxes overlap on x and on y.
TEST(SurfaceInterfering, BoxesApartOnXOrOnYAreNeverOffered)
{
    BoxedMesh m;
    MStlTriangle* a = m.Add({0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    MStlTriangle* apartInY = m.Add({0, 20, 0}, {10, 20, 0}, {0, 30, 0});
    MStlTriangle* apartInX = m.Add({20, 0, 0}, {30, 0, 0}, {20, 10, 0});
    MStlTriangle* overlapping = m.Add({5, 5, 0}, {15, 5, 0}, {5, 15, 0});
    m.Finish();
    std::vector<std::pair<MStlTriangle const*, MStlTriangle const*>> offered;
    auto checker = [&](MStlTriangle const& x, MStlTriangle const& y) {
        offered.emplace_back(&x, &y);
        return false;
    };
    D::FindInterferencesInGroup(checker, D::Triangles{a, apartInY}, 0, *m.boxes);
    D::FindInterferencesInGroup(checker, D::Triangles{a, apartInX}, 1, *m.boxes);
    D::FindInterferencesInGroup(checker, D::Triangles{a, apartInY, apartInX}, 2, *m.boxes);
    EXPECT_TRUE(offered.empty());
    D::FindInterferencesInGroup(checker, D::Triangles{a, overlapping}, 2, *m.boxes);
    EXPECT_EQ(offered.size(), 1u);
}

TEST(SurfaceInterfering, AxisChoiceAndCoarseningGrid)
{
    BoxedMesh flat;
    // Long thin triangles along x, spread along z: the sweep runs along z.
    for (long k = 0; k < 20; ++k)
        flat.Add({0, 0, 100 * k}, {10000, 0, 100 * k}, {0, 10, 100 * k + 1});
    flat.Finish();
    EXPECT_EQ(D::SelectBestAxisForPlaneSweep(flat.triangles, *flat.boxes), 2);
    BoxedMesh huge;
    // Triangles that all span the whole extent: every grid but 1 x 1 is too fine.
    for (long k = 0; k < 10; ++k)
        huge.Add({0, 0, k}, {1000, 1000, k}, {0, 1000, k + 1});
    huge.Finish();
    auto const groups = D::SplitTrianglesIntoGroups(huge.triangles, *huge.boxes, 2);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].size(), 10u);
}

// Ties of the overlap ratios S / (E + 1) go to the lower axis: a triangle whose box is a cube gives three
// equal ratios (x); two triangles whose boxes give S_x = 10 over E_x = 9 and S_y = 20 over E_y = 19 (both
// 1 with the added unit, z far larger) give x too.
TEST(SurfaceInterfering, EqualOverlapRatiosGoToTheLowerAxis)
{
    BoxedMesh cube;
    cube.Add({0, 0, 0}, {10, 10, 0}, {0, 10, 10});
    cube.Finish();
    EXPECT_EQ(D::SelectBestAxisForPlaneSweep(cube.triangles, *cube.boxes), 0);
    BoxedMesh pair;
    pair.Add({0, 0, 0}, {5, 10, 50}, {0, 10, 100});
    pair.Add({4, 9, 0}, {9, 19, 50}, {4, 19, 100});
    pair.Finish();
    EXPECT_EQ(D::SelectBestAxisForPlaneSweep(pair.triangles, *pair.boxes), 0);
}

// Across a sweep along z, the triangle that spans everything reaches 4 cells of the 2 x 2 grid and the
// one across the middle of x but low in y reaches 2: 6 memberships, exactly three per triangle, so the
// 2 x 2 grid is taken (every finer grid gives the large triangle alone 16 or more).
TEST(SurfaceInterfering, AGridWithExactlyThreeMembershipsPerTriangleIsTaken)
{
    BoxedMesh m;
    m.Add({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
    m.Add({10, 0, 0}, {80, 0, 0}, {10, 10, 0});
    m.Finish();
    auto const groups = D::SplitTrianglesIntoGroups(m.triangles, *m.boxes, 2);
    ASSERT_EQ(groups.size(), 4u);
    std::size_t total = 0;
    for (auto const& g : groups)
        total += g.size();
    EXPECT_EQ(total, 6u);
}

TEST(SurfaceInterfering, GroupsHoldEveryTriangleTheirCellReachesInListOrder)
{
    BoxedMesh m;
    // Over 0 to 1000 in x and y, a 2 x 2 grid: cells of 500. One triangle in each lower cell, one across
    // the whole extent.
    MStlTriangle* left = m.Add({0, 0, 0}, {100, 0, 0}, {0, 100, 0});
    MStlTriangle* right = m.Add({900, 0, 0}, {1000, 0, 0}, {900, 100, 0});
    MStlTriangle* across = m.Add({0, 0, 0}, {1000, 0, 0}, {0, 1000, 0});
    m.Finish();
    auto const groups = D::SplitTrianglesIntoGroups(m.triangles, *m.boxes, 2, 2, 1);
    ASSERT_EQ(groups.size(), 4u);
    // Cell (x, y) has the index x + 2 y.
    EXPECT_EQ(groups[0], (D::Triangles{left, across}));
    EXPECT_EQ(groups[1], (D::Triangles{right, across}));
    EXPECT_EQ(groups[2], (D::Triangles{across}));
    EXPECT_EQ(groups[3], (D::Triangles{across}));

    // A pair that shares several groups is offered in each; the result names each triangle once.
    BoxedMesh pair;
    MStlTriangle* one = pair.Add({0, 0, 0}, {1000, 0, 0}, {0, 1000, 0});
    MStlTriangle* twin = pair.Add({0, 0, 0}, {1000, 0, 1}, {0, 1000, 0});
    pair.Finish();
    int offers = 0;
    auto checker = [&](MStlTriangle const&, MStlTriangle const&) {
        ++offers;
        return true;
    };
    D::TriangleSet all;
    for (auto const& group : D::SplitTrianglesIntoGroups(pair.triangles, *pair.boxes, 2, 2, 1))
    {
        D::TriangleSet const found = D::FindInterferencesInGroup(checker, group, 2, *pair.boxes);
        all.insert(found.begin(), found.end());
    }
    EXPECT_EQ(offers, 4);
    EXPECT_EQ(all, (D::TriangleSet{one, twin}));
}

TEST(SurfaceIntersectingDetector, CodesAndCrossingBoxes)
{
    MIntersectingTrianglesDetector d;
    std::uint64_t count = 7;
    EXPECT_EQ(d.Operate(), 1);
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    d.SetInputModel(&mesh);
    EXPECT_EQ(d.Operate(), 2);
    d.SetIntersectingTrianglesCountReceiver(count);
    EXPECT_EQ(d.Operate(), 0);
    EXPECT_EQ(count, 0u) << "a closed box has no self-intersection";
    SurfaceTest::AddBox(mesh, 50, 50, 50, 150, 150, 150);
    std::vector<MStlTriangle*> list;
    d.SetIntersectingTrianglesReceiver(list);
    d.DisableParallelization();
    EXPECT_EQ(d.Operate(), 0);
    // The faces x, y, z = 100 of the first box cross the second; the second's faces x, y, z = 50 cross the
    // first: two triangles each, or more where the diagonal split meets the other box.
    EXPECT_EQ(count, list.size());
    EXPECT_GE(count, 12u);
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    auto boxes = MIntersectingTrianglesDetector::ComputeTriangleBBoxes(mesh);
    IDataMask* const raw = boxes.get();
    EXPECT_TRUE(mesh.GetMasks().IsMaskRegistered(raw));
    boxes.reset();
    EXPECT_FALSE(mesh.GetMasks().IsMaskRegistered(raw)) << "destroying the boxes unregisters them";
}

TEST(SurfaceIntersectingDetector, OnlyTheReceiversSetAreWritten)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    SurfaceTest::AddBox(mesh, 50, 50, 50, 150, 150, 150);
    std::vector<MStlTriangle*> list;
    MIntersectingTrianglesDetector listOnly;
    listOnly.SetInputModel(&mesh);
    listOnly.SetIntersectingTrianglesReceiver(list);
    EXPECT_EQ(listOnly.Operate(), 0);
    EXPECT_GE(list.size(), 12u);

    std::uint64_t count = 0;
    MIntersectingTrianglesDetector countOnly;
    countOnly.SetInputModel(&mesh);
    countOnly.SetIntersectingTrianglesCountReceiver(count);
    EXPECT_EQ(countOnly.Operate(), 0);
    EXPECT_EQ(count, list.size());

    // A mesh without triangles: a count of 0 and an emptied list.
    MStlBase empty;
    MIntersectingTrianglesDetector both;
    both.SetInputModel(&empty);
    both.SetIntersectingTrianglesCountReceiver(count);
    both.SetIntersectingTrianglesReceiver(list);
    EXPECT_EQ(both.Operate(), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(list.empty());
}
