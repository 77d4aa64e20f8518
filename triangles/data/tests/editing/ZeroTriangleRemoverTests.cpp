#include "MeshBuilding.h"

#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/editing/MZeroTriangleRemover.h"
#include "triangles/data/mesh/MStlBaseOperator.h"
#include "triangles/data/topology/MStlNeighbourQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

namespace
{
using Corners = std::array<int, 3>;

// A box of side 30 whose bottom diagonal 0 -> 3 carries extra points `inner` (indices 8, 9, ... in
// order from point 0 towards point 3). The bottom triangle (0, 2, 3) is split at all of them, and the
// collapsed triangles `sliver` fill the gap between its pieces and the triangle (0, 3, 1), so the mesh
// is closed. Triangle (0, 3, 1) is coloured. `mirrored` mirrors the box in x (x := 30 - x, corner order
// reversed), so that the sliver runs along (-1, 1, 0).
struct SliverBox
{
    MStlBase mesh;
    std::vector<MStlPoint*> p;
    MStlTriangle* across = nullptr; // (0, 3, 1), the triangle across the sliver's long side

    SliverBox(std::vector<std::array<long, 3>> const& inner, std::vector<Corners> const& sliver,
              bool mirrored = false)
    {
        auto x = [mirrored](long v) { return mirrored ? 30 - v : v; };
        for (int i = 0; i < 8; ++i)
            p.push_back(mesh.AddPoint(x(i & 1 ? 30 : 0), i & 2 ? 30 : 0, i & 4 ? 30 : 0, false));
        for (auto const& c : inner)
            p.push_back(mesh.AddPoint(x(c[0]), c[1], c[2], false));
        std::vector<Corners> triangles = {{4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4}, {2, 6, 7},
                                          {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
        // (0, 2, 3) split along 3 -> ... -> 0 at the inner points.
        std::vector<int> chain = {3};
        for (int i = static_cast<int>(inner.size()) - 1; i >= 0; --i)
            chain.push_back(8 + i);
        chain.push_back(0);
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            triangles.push_back({chain[i], chain[i + 1], 2});
        triangles.insert(triangles.end(), sliver.begin(), sliver.end());
        for (auto const& t : triangles)
            mesh.AddTriangle(p[t[0]], p[mirrored ? t[2] : t[1]], p[mirrored ? t[1] : t[2]], nullptr);
        across = &mesh.AddTriangle(p[0], p[mirrored ? 1 : 3], p[mirrored ? 3 : 1], nullptr)->element;
        across->SetRGB(0x336699);
        mesh.UpdateNormals(true);
    }
};

unsigned long CountCollapsed(MStlBase& mesh)
{
    unsigned long n = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        n += MZeroTriangleRemover::_IsCollapsed(node->element) ? 1 : 0;
    });
    return n;
}

// Closed (every edge paired with exactly one opposite edge), no collapsed triangle, the box's volume.
::testing::AssertionResult IsCleanClosedBox(MStlBase& mesh)
{
    for (int field = 0; field < MStlValidity::NumFields; ++field)
        mesh.InvalidateField(field);
    if (unsigned long n = CountCollapsed(mesh); n != 0)
        return ::testing::AssertionFailure() << n << " collapsed triangles left";
    if (unsigned long n = mesh.GetProperties().GetNumBadEdges(); n != 0)
        return ::testing::AssertionFailure() << n << " bad edges";
    double const volume = mesh.GetProperties().GetGeomProperties().m_volume;
    if (std::abs(volume - 27000.0) > 1e-6)
        return ::testing::AssertionFailure() << "volume " << volume;
    return ::testing::AssertionSuccess();
}

TEST(ZeroTriangleRemover, MeshWithoutCollapsedTrianglesIsUnchanged)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    auto const before = MeshBuild::Triangles(mesh);
    MZeroTriangleRemover remover;
    remover.SetGrowStl(&mesh);
    EXPECT_EQ(0u, remover.REMOVE_ZERO_TRIANGLES());
    EXPECT_EQ(before, MeshBuild::Triangles(mesh));
}

struct SliverCase
{
    char const* name;
    std::vector<std::array<long, 3>> inner; // points on the diagonal, from point 0 towards point 3
    std::vector<Corners> sliver;            // the collapsed triangles
    unsigned long triangles;                // triangle count before and after
};

class Slivers : public ::testing::TestWithParam<SliverCase>
{
};

TEST_P(Slivers, AreRemovedAndTheMeshStaysClosed)
{
    SliverCase const& c = GetParam();
    SliverBox box(c.inner, c.sliver);
    ASSERT_EQ(c.triangles, box.mesh.GetNumTriangles());
    ASSERT_EQ(c.sliver.size(), CountCollapsed(box.mesh));
    ASSERT_EQ(0u, box.mesh.GetProperties().GetNumBadEdges()) << "the fixture is closed";

    EXPECT_TRUE(box.mesh.RecalculateNormals(true));
    EXPECT_EQ(c.triangles, box.mesh.GetNumTriangles()) << "each removed triangle is matched by a split";
    EXPECT_TRUE(IsCleanClosedBox(box.mesh));
    // Every inner point became a corner of the pieces of the triangle across the sliver, which keep its
    // colour and are visible.
    std::set<MStlPoint const*> corners;
    unsigned long coloured = 0;
    box.mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        if (t.GetRGB() != 0x336699u)
            return;
        ++coloured;
        EXPECT_TRUE(t.IsVisible());
        for (int k = 0; k < 3; ++k)
            corners.insert(t.GetPoint(k));
    });
    EXPECT_EQ(c.inner.size() + 1, coloured);
    for (std::size_t i = 0; i < c.inner.size(); ++i)
        EXPECT_TRUE(corners.count(box.p[8 + i])) << "inner point " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Slivers,
    ::testing::Values(
        // one collapsed triangle, its middle corner halfway along the diagonal
        SliverCase{"single", {{15, 15, 0}}, {{0, 8, 3}}, 14},
        // the middle corner close to one end
        SliverCase{"singleOffCentre", {{3, 3, 0}}, {{0, 8, 3}}, 14},
        // two collapsed triangles in one sliver: the whole sliver goes and both points cross over
        SliverCase{"twoInOneSliver", {{10, 10, 0}, {20, 20, 0}}, {{0, 8, 9}, {0, 9, 3}}, 16},
        // the same sliver triangulated the other way
        SliverCase{"twoOtherFan", {{10, 10, 0}, {20, 20, 0}}, {{0, 8, 3}, {8, 9, 3}}, 16},
        // three collapsed triangles with unequal steps
        SliverCase{"three", {{2, 2, 0}, {11, 11, 0}, {25, 25, 0}}, {{0, 8, 9}, {0, 9, 10}, {0, 10, 3}}, 18}),
    [](::testing::TestParamInfo<SliverCase> const& info) { return std::string(info.param.name); });

// The walk along the sliver measures along its own direction in x, y and z alike: mirrored, the sliver runs
// along (-1, 1, 0) and is repaired the same way.
TEST(ZeroTriangleRemover, AMirroredSliverIsRemovedAlike)
{
    struct Row
    {
        std::vector<std::array<long, 3>> inner;
        std::vector<Corners> sliver;
        unsigned long triangles;
    } const rows[] = {{{{15, 15, 0}}, {{0, 8, 3}}, 14},
                      {{{2, 2, 0}, {11, 11, 0}, {25, 25, 0}}, {{0, 8, 9}, {0, 9, 10}, {0, 10, 3}}, 18}};
    for (Row const& row : rows)
    {
        SliverBox box(row.inner, row.sliver, true);
        ASSERT_EQ(row.sliver.size(), CountCollapsed(box.mesh));
        ASSERT_EQ(0u, box.mesh.GetProperties().GetNumBadEdges()) << "the fixture is closed";
        EXPECT_TRUE(box.mesh.RecalculateNormals(true));
        EXPECT_EQ(row.triangles, box.mesh.GetNumTriangles());
        EXPECT_TRUE(IsCleanClosedBox(box.mesh));
    }
}

TEST(ZeroTriangleRemover, SingleSliverSplitsTheTriangleAcrossItsLongSide)
{
    SliverBox box({{15, 15, 0}}, {{0, 8, 3}});
    MZeroTriangleRemover remover;
    remover.SetGrowStl(&box.mesh);
    EXPECT_EQ(1u, remover.REMOVE_ZERO_TRIANGLES());
    // (0, 3, 1) became (0, 8, 1) and (8, 3, 1).
    auto has = [&](int a, int b, int c) {
        return box.mesh.GET_TRIANGLE_ELEMENT_THROUGH(box.p[a], box.p[b], box.p[c]) != nullptr;
    };
    EXPECT_TRUE(has(0, 8, 1));
    EXPECT_TRUE(has(8, 3, 1));
    EXPECT_FALSE(has(0, 3, 1));
}

// The pieces of a split triangle take its colour and marks but not its hiding: they are visible.
TEST(ZeroTriangleRemover, SplitPiecesKeepTheMarksAndAreVisible)
{
    SliverBox box({{15, 15, 0}}, {{0, 8, 3}});
    box.across->SetMarkByte(0x05);
    box.across->SetVisibleFlag(false);
    MZeroTriangleRemover remover;
    remover.SetGrowStl(&box.mesh);
    EXPECT_EQ(1u, remover.REMOVE_ZERO_TRIANGLES());
    for (auto const& corners : {Corners{0, 8, 1}, Corners{8, 3, 1}})
    {
        DLIST_ELEMENT<MStlTriangle>* t =
            box.mesh.GET_TRIANGLE_ELEMENT_THROUGH(box.p[corners[0]], box.p[corners[1]], box.p[corners[2]]);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->element.GetMarkByte(), 0x05);
        EXPECT_EQ(t->element.GetRGB(), 0x336699u);
        EXPECT_TRUE(t->element.IsVisible());
    }
}

// A textured triangle split at the sliver's middle point keeps its texture: the new corner gets the
// coordinates interpolated at its place, the old corners keep theirs (here u = x / 30 and v = y / 30).
TEST(ZeroTriangleRemover, ASplitTexturedTriangleKeepsItsTextureInterpolated)
{
    SliverBox box({{15, 15, 0}}, {{0, 8, 3}});
    MStlTexture* texture = box.mesh.AddTexture();
    MStlTextureCoordinates coordinates;
    for (int i = 0; i < 3; ++i)
    {
        coordinates.u[i] = static_cast<float>(box.across->GetPoint(i)->GetX()) / 30.0f;
        coordinates.v[i] = static_cast<float>(box.across->GetPoint(i)->GetY()) / 30.0f;
    }
    ASSERT_TRUE(texture->AddTriangle(box.across, coordinates, true));
    MZeroTriangleRemover remover;
    remover.SetGrowStl(&box.mesh);
    EXPECT_EQ(1u, remover.REMOVE_ZERO_TRIANGLES());
    int split = 0;
    for (auto const& corners : {Corners{0, 8, 1}, Corners{8, 3, 1}})
    {
        DLIST_ELEMENT<MStlTriangle>* t =
            box.mesh.GET_TRIANGLE_ELEMENT_THROUGH(box.p[corners[0]], box.p[corners[1]], box.p[corners[2]]);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(box.mesh.GetTextureFactory()->GetTextureFromTriangle(&t->element, 0), texture);
        MStlTextureCoordinates got;
        ASSERT_TRUE(texture->GetCoordinates(&t->element, got, true));
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(got.u[i], static_cast<float>(t->element.GetPoint(i)->GetX()) / 30.0f, 1e-5f);
            EXPECT_NEAR(got.v[i], static_cast<float>(t->element.GetPoint(i)->GetY()) / 30.0f, 1e-5f);
        }
        ++split;
    }
    EXPECT_EQ(split, 2);
    EXPECT_EQ(texture->GetNumTriangles(), 2u);
    // The textured triangle that was split is gone from the mesh.
    EXPECT_EQ(box.mesh.GET_TRIANGLE_ELEMENT_THROUGH(box.p[0], box.p[3], box.p[1]), nullptr);
    EXPECT_EQ(box.mesh.GetNumTriangles(), 14u);
}

TEST(ZeroTriangleRemover, CoincidentCornersDoNotBlockTheRepair)
{
    // A collapsed triangle whose corners 0 and 1 stand at the same place (two point objects): its line
    // still follows from its longest edge.
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* twin = mesh.AddPoint(0, 0, 0, true);
    MStlPoint* c = mesh.AddPoint(30, 0, 0, false);
    MStlPoint* x = mesh.AddPoint(15, 20, 0, false);
    MStlPoint* y = mesh.AddPoint(15, -20, 0, false);
    // The sliver (a, twin, c) between (a, c, x) across its long side and (c, twin, y).
    mesh.AddTriangle(a, twin, c, nullptr);
    mesh.AddTriangle(a, c, x, nullptr);
    mesh.AddTriangle(c, twin, y, nullptr);
    mesh.UpdateNormals(true);
    ASSERT_EQ(1u, CountCollapsed(mesh));
    EXPECT_TRUE(mesh.RecalculateNormals(true));
    EXPECT_EQ(0u, CountCollapsed(mesh));
    // The faces on both sides of the sliver now share the edge c - twin.
    EXPECT_EQ(2u, mesh.GetNumTriangles());
    DLIST_ELEMENT<MStlTriangle>* first = nullptr;
    MStlPoint* third = nullptr;
    EXPECT_EQ(2u, NumberOfTrianglesThrough(c, twin, first, third, false));
    EXPECT_EQ(0u, a->GetNumTriangles());
}

TEST(MeshOperatorBase, IsAnOperatorOnMeshes)
{
    static_assert(std::is_base_of_v<MOperator<MStlBase>, MStlBaseOperator>);
    static_assert(std::is_same_v<MStlBaseOperator::ObjectType, MStlBase>);
    MStlBaseOperator op;
    EXPECT_EQ(nullptr, op.GetStl());
}
} // namespace
