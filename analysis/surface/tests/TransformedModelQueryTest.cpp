/*
 * Checks MTransformedModelQuery, which is built from a list of triangles and a matrix and returns
 * the triangles whose moved shape meets a given box. Expected answers come from hand-counted
 * tables, from Scan, which tests the triangles one by one without a tree, and from a second query
 * with the shift moved from the model to the box. Triangles are identified by pointers into the
 * mesh that AllTriangles walks, so each test keeps its mesh alive and unchanged while it queries.
 * The last test calls the nested box checker directly and pins down its return codes.
 */
#include "analysis/surface/MTransformedModelQuery.h"

#include "SurfaceTestSupport.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "math/mathcore/M3DBoundingBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace
{
std::vector<MStlTriangle const*> AllTriangles(MStlBase const& mesh)
{
    // The pointers lead to the elements inside the mesh's own list nodes, so they are good only as
    // long as those nodes exist.
    std::vector<MStlTriangle const*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// The answer of a linear scan: every triangle whose transformed form meets the box.
std::set<MStlTriangle const*> Scan(std::vector<MStlTriangle const*> const& all, MMTransformMatrix const& m,
                                   M3DBoundingBox<double> const& box)
{
    // A set makes the comparison independent of the order in which a query reports its hits.
    std::set<MStlTriangle const*> out;
    for (MStlTriangle const* t : all)
    {
        MMPoint3d<double> c[3];
        for (int k = 0; k < 3; ++k)
            m.Transform(c[k], t->GetVertex(k), false);
        // The box stays fixed and the corners are moved, so the test happens in the space after
        // the transform, the same space in which callers of the query give their boxes.
        if (box.DoesIntersectTriangle(c))
            out.insert(t);
    }
    return out;
}

MMTransformMatrix Translation(double dx, double dy, double dz)
{
    MMTransformMatrix m;
    m.AddTranslation(MMPoint3d<double>(dx, dy, dz));
    return m;
}
} // namespace

TEST(SurfaceTransformedModelQuery, EmptySetFindsNothing)
{
    // With no triangles there is nothing to build a tree from, and even a box of a billion units
    // each way must give an empty list.
    MTransformedModelQuery query({}, MMTransformMatrix());
    EXPECT_TRUE(query.GetTrianglesInBBox(M3DBoundingBox<double>(-1e9, 1e9, -1e9, 1e9, -1e9, 1e9)).empty());
}

TEST(SurfaceTransformedModelQuery, ClosedBoxTouchesAndInvalidBoxes)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 100, 100, 100); // 12 triangles: the root is a leaf
    auto const all = AllTriangles(mesh);
    MTransformedModelQuery query(all, MMTransformMatrix());
    struct Case
    {
        M3DBoundingBox<double> box;
        std::size_t count;
        char const* what;
    };
    // Boxes are written as minimum and maximum for x, then y, then z. In the first row the corner
    // is p[7] of AddBox; it ends the splitting diagonal of three faces, so both halves of each
    // face use it, which makes 3 * 2 = 6. In the fourth row only x is reversed, while y and z
    // still span the solid.
    Case const cases[] = {
        {{100, 110, 100, 110, 100, 110}, 6, "touches only the corner (100,100,100): its six triangles"},
        {{100.5, 110, 0, 100, 0, 100}, 0, "within the widened integer boxes, off the exact faces"},
        {{10, 20, 10, 20, 10, 20}, 0, "wholly inside the solid, off every face"},
        {{10, 5, 0, 100, 0, 100}, 0, "minimum above maximum"},
        {{-10, 110, -10, 110, -10, 110}, 12, "around the whole box"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(query.GetTrianglesInBBox(c.box).size(), c.count) << c.what;
}

// Forty small triangles in a row along x, moved by half a unit in -x: the first now starts at x = -0.5,
// the last ends at 39009.5. Boxes that touch only those fractional ends still find them through the tree's
// inner nodes, whose integer boxes are widened by a unit before truncation toward zero.
TEST(SurfaceTransformedModelQuery, FractionalEndsOnEitherSignStayInsideTheNodeBoxes)
{
    MStlBase mesh;
    // The triangles are 10 units wide and start 1000 apart, so a narrow box at either end can
    // reach just one of them.
    for (long k = 0; k < 40; ++k)
        mesh.AddTriangle(mesh.AddPoint(1000 * k, 0, 0, false), mesh.AddPoint(1000 * k + 10, 0, 0, false),
                         mesh.AddPoint(1000 * k, 10, 0, false));
    auto const all = AllTriangles(mesh);
    MTransformedModelQuery query(all, Translation(-0.5, 0, 0));
    // Truncating -0.5 gives 0, which lies beyond this box's maximum of -0.5; widened first, -1.5
    // becomes -1 and the node is entered. At the other end 39009.5 would become 39009, short of
    // the box's minimum, while 39010.5 becomes 39010.
    auto const low = query.GetTrianglesInBBox(M3DBoundingBox<double>(-1.0, -0.5, -1, 11, -1, 1));
    ASSERT_EQ(low.size(), 1u);
    // The query hands back the caller's own triangles, so the coordinate is the unmoved 0 and not
    // -0.5.
    EXPECT_EQ(low[0]->GetPoint(0)->GetX(), 0);
    auto const high = query.GetTrianglesInBBox(M3DBoundingBox<double>(39009.5, 39010.0, -1, 11, -1, 1));
    ASSERT_EQ(high.size(), 1u);
    EXPECT_EQ(high[0]->GetPoint(0)->GetX(), 39000);
}

TEST(SurfaceTransformedModelQuery, MatchesScanOnManyTrianglesWithoutRepeats)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 5000, 1500, 60, 30); // 3600 triangles, several levels
    auto const all = AllTriangles(mesh);
    MMTransformMatrix m;
    m.MakeRotationInPlane(MMPoint3d<double>(1, 1.4142135623730951, 1.7320508075688772),
                          MMPoint3d<double>(1, 0, 0), MMPoint3d<double>(0, 0, 0));
    MTransformedModelQuery query(all, m);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> pos(-7000, 7000), size(0, 2500);
    for (int i = 0; i < 200; ++i)
    {
        double const x = pos(rng), y = pos(rng), z = pos(rng) / 3;
        M3DBoundingBox<double> const box(x, x + size(rng), y, y + size(rng), z, z + size(rng));
        auto const found = query.GetTrianglesInBBox(box);
        std::set<MStlTriangle const*> const unique(found.begin(), found.end());
        // This has to be checked on the sizes, because the set comparison below would hide a
        // triangle that was reported twice.
        ASSERT_EQ(unique.size(), found.size()) << "a triangle was reported twice";
        ASSERT_EQ(unique, Scan(all, m, box)) << "query " << i;
    }
}

TEST(SurfaceTransformedModelQuery, TranslationShiftsTheQueryBox)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 3000, 1000, 40, 20);
    auto const all = AllTriangles(mesh);
    double const d = 12345;
    // Moving the model by d and the box by d must give the same hits as moving neither.
    MTransformedModelQuery moved(all, Translation(d, 0, 0)), still(all, MMTransformMatrix());
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(-4500, 4500);
    for (int i = 0; i < 50; ++i)
    {
        double const x = pos(rng), y = pos(rng), z = pos(rng) / 4;
        M3DBoundingBox<double> const b(x + d, x + d + 800, y, y + 800, z, z + 800);
        M3DBoundingBox<double> const shifted(x, x + 800, y, y + 800, z, z + 800);
        auto a = moved.GetTrianglesInBBox(b), s = still.GetTrianglesInBBox(shifted);
        // The two queries may report in different orders. Both were built from the same pointers,
        // so sorting by address lines the lists up, and repeated entries would still show.
        std::sort(a.begin(), a.end());
        std::sort(s.begin(), s.end());
        EXPECT_EQ(a, s);
    }
}

TEST(SurfaceTransformedModelQuery, CheckerCodes)
{
    MTransformedModelQuery::MBBoxIntersectionChecker checker(M3DBoundingBox<double>(0, 10, 0, 10, 0, 10),
                                                             MMTransformMatrix());
    // Code 2 means that the two meet, with contact at the single point (10,10,10) being enough,
    // and code 1 means that they are apart.
    EXPECT_EQ(checker.GetIntersection(M3DBoundingBox<double>(10, 20, 10, 20, 10, 20)), 2); // touching
    EXPECT_EQ(checker.GetIntersection(M3DBoundingBox<double>(10.5, 20, 0, 10, 0, 10)), 1);
    EXPECT_EQ(checker.GetIntersection(M3DBoundingBox<double>()), 1); // the empty box

    // A triangle is tested as the matrix moves it.
    MStlBase mesh;
    MStlTriangle const* triangle = mesh.AddTriangle(mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(5, 0, 0, false),
                                                    mesh.AddPoint(0, 5, 0, false));
    struct Row
    {
        double dx, dy, dz;
        int code;
    };
    // The unmoved triangle spans 0 to 5 in x. Shifted by -5.5 it ends at -0.5 and misses the box,
    // shifted by -5 it ends at exactly 0 and touches, and shifted by 8 on each axis it keeps its
    // first corner inside at (8,8,8).
    for (Row const& row : {Row{0, 0, 0, 2}, Row{100, 0, 0, 1}, Row{8, 8, 8, 2}, Row{-5.5, 0, 0, 1},
                           Row{-5, 0, 0, 2} /* its corner touches the box */})
    {
        MTransformedModelQuery::MBBoxIntersectionChecker moved(M3DBoundingBox<double>(0, 10, 0, 10, 0, 10),
                                                               Translation(row.dx, row.dy, row.dz));
        EXPECT_EQ(moved.GetIntersection(triangle), row.code) << row.dx << " " << row.dy << " " << row.dz;
    }
}
