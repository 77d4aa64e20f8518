#include "analysis/surface/M3DPointTree.h"

#include "SurfaceQueryTestSupport.h"
#include "SurfaceTestSupport.h"
#include "triangles/data/mesh/MStlPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <set>

using MeshQueries::M3DPointTree;
using MeshQueries::Vertex3D;

namespace
{
using P = MMPoint3d<double>;
constexpr double inf = std::numeric_limits<double>::infinity();

using SurfaceTest::RandomVertices;

double Sq(Vertex3D const& v, P const& q)
{
    return (v.x - q.x) * (v.x - q.x) + (v.y - q.y) * (v.y - q.y) + (v.z - q.z) * (v.z - q.z);
}
} // namespace

TEST(SurfacePointTree, NearestAndKNearestMatchABruteForce)
{
    auto const vertices = RandomVertices(5000, 100000, 1);
    M3DPointTree tree(vertices);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> c(-120000, 120000);
    for (int i = 0; i < 200; ++i)
    {
        P const q(c(rng), c(rng), c(rng));
        std::vector<double> all;
        for (auto const& v : vertices)
            all.push_back(Sq(v, q));
        std::sort(all.begin(), all.end());
        Vertex3D found;
        double best = inf;
        ASSERT_TRUE(tree.NearestPoint(q, found, best));
        EXPECT_EQ(best, all[0]);
        EXPECT_EQ(Sq(found, q), all[0]);
        auto const heap = tree.NNearestPoints(q, 12, inf);
        std::vector<double> got;
        for (auto const& [v, d] : heap.GetContent())
            got.push_back(d);
        EXPECT_EQ(heap.GetContent().front().second, all[11]) << "farthest first";
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, std::vector<double>(all.begin(), all.begin() + 12));
        auto const within = tree.NNearestPoints(q, 50, all[4]);
        EXPECT_EQ(within.GetContent().size(),
                  static_cast<std::size_t>(std::upper_bound(all.begin(), all.end(), all[4]) - all.begin()));
    }
}

TEST(SurfacePointTree, EdgeCases)
{
    M3DPointTree empty(std::vector<Vertex3D>{});
    Vertex3D v;
    v.x = 7;
    double best = inf;
    EXPECT_FALSE(empty.NearestPoint(P(0, 0, 0), v, best));
    EXPECT_EQ(v.x, 7);
    EXPECT_EQ(best, inf);

    auto const vertices = RandomVertices(300, 1000, 3);
    M3DPointTree tree(vertices);
    EXPECT_TRUE(tree.NNearestPoints(P(0, 0, 0), 0, inf).GetContent().empty());
    EXPECT_TRUE(tree.NNearestPoints(P(0, 0, 0), -3, inf).GetContent().empty());
    double zero = 0;
    EXPECT_TRUE(tree.NearestPoint(P(double(vertices[17].x), double(vertices[17].y), double(vertices[17].z)),
                                  v, zero));
    EXPECT_EQ(v.x, vertices[17].x);
    double none = 0;
    EXPECT_FALSE(tree.NearestPoint(P(0.5, 0.5, 0.5), v, none)) << "best 0 finds only an exact position";
}

TEST(SurfacePointTree, CoincidentVerticesEndAsOneLeaf)
{
    // More than 50 equal points, plus a few others: the build ends and every query still answers.
    std::vector<Vertex3D> vertices(500);
    for (std::size_t i = 0; i < vertices.size(); ++i)
        vertices[i].x = vertices[i].y = vertices[i].z = 42;
    for (long i = 0; i < 20; ++i)
        vertices.push_back({nullptr, i * 1000, 0, 0});
    M3DPointTree tree(vertices);
    Vertex3D v;
    double best = inf;
    ASSERT_TRUE(tree.NearestPoint(P(40, 40, 40), v, best));
    EXPECT_EQ(v.x, 42);
    EXPECT_EQ(tree.NNearestPoints(P(42, 42, 42), 100, inf).GetContent().size(), 100u);
    EXPECT_EQ(tree.NNearestPoints(P(42, 42, 42), 100, inf).GetContent().front().second, 0.0);
}

TEST(SurfacePointTree, HeapOfOneKeepsTheFirstOfEqualDistances)
{
    std::vector<Vertex3D> vertices = {{nullptr, 10, 0, 0}, {nullptr, -10, 0, 0}};
    M3DPointTree tree(vertices);
    auto const heap = tree.NNearestPoints(P(0, 0, 0), 1, inf);
    ASSERT_EQ(heap.GetContent().size(), 1u);
    Vertex3D v;
    double best = inf;
    tree.NearestPoint(P(0, 0, 0), v, best);
    EXPECT_NE(heap.GetContent()[0].first.x, v.x)
        << "the nearest query takes the later, the heap keeps the first";
}

TEST(SurfacePointTree, CachedTreeFollowsMeshChanges)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    auto const* first = MeshQueries::M3DPointTreeProperty::GetInstance(&mesh);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetNumberOfVertices(), 8u);
    EXPECT_EQ(MeshQueries::M3DPointTreeProperty::GetInstance(&mesh), first) << "no change: the same tree";
    MStlPoint* p = &*mesh.BeginPoint();
    p->Set(5000, 5000, 5000);
    auto const* second = MeshQueries::M3DPointTreeProperty::GetInstance(&mesh);
    Vertex3D v;
    double best = inf;
    ASSERT_TRUE(second->NearestPoint(P(4990, 5000, 5000), v, best));
    EXPECT_EQ(v.point, p);
    EXPECT_EQ(v.x, 5000) << "rebuilt over the moved point";
    EXPECT_EQ(MeshQueries::M3DPointTreeProperty::GetInstance(nullptr), nullptr);
}

// A point moved without an event, then the mesh's geometry field marked out of date: the next tree is
// built over the moved point.
TEST(SurfacePointTree, CachedTreeFollowsAnInvalidatedGeometryField)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    ASSERT_NE(MeshQueries::M3DPointTreeProperty::GetInstance(&mesh), nullptr);
    MStlPoint* p = &*mesh.BeginPoint();
    p->_SetRaw(5000, 5000, 5000);
    mesh.GetValidity().Invalidate(MStlValidity::Geometry);
    auto const* tree = MeshQueries::M3DPointTreeProperty::GetInstance(&mesh);
    Vertex3D v;
    double best = inf;
    ASSERT_TRUE(tree->NearestPoint(P(4990, 5000, 5000), v, best));
    EXPECT_EQ(v.point, p);
    EXPECT_EQ(v.x, 5000);
}

namespace
{
// A change to a box mesh, made after its tree was taken, at a place no box corner is at.
struct PointChange
{
    char const* name;
    bool unsorted;                 ///< the point list is left unsorted before the tree is taken
    bool freePointBefore;          ///< a free point stands at the place before the tree is taken
    void (*change)(MStlBase& mesh); ///< what changes the mesh afterwards
    std::size_t verticesAfter;     ///< the vertices of the next tree
    bool placeFoundAfter;          ///< whether the next tree has a vertex at the place
};

constexpr long Place = 500;

PointChange const pointChanges[] = {
    // Removing a point marks only the extremes out of date, never the geometry.
    {"RemoveFreePoints", false, true, [](MStlBase& mesh) { mesh.RemoveFreePoints(false); }, 8, false},
    // Appending to an unsorted list marks no field at all.
    {"AddToUnsortedList", true, false, [](MStlBase& mesh) { mesh.AddPoint(Place, Place, Place, false); }, 9,
     true},
};

class SurfacePointTreeAfterPointChange : public testing::TestWithParam<PointChange>
{
};
} // namespace

TEST_P(SurfacePointTreeAfterPointChange, CachedTreeIsRebuilt)
{
    PointChange const& row = GetParam();
    MStlBase mesh;
    if (row.unsorted)
        mesh.GetPointList().SetSortMode(0, false, true);
    SurfaceTest::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    if (row.freePointBefore)
        mesh.AddPoint(Place, Place, Place, false);
    auto const* before = MeshQueries::M3DPointTreeProperty::GetInstance(&mesh);
    ASSERT_EQ(before->GetNumberOfVertices(), row.freePointBefore ? 9u : 8u);
    row.change(mesh);

    auto const* after = MeshQueries::M3DPointTreeProperty::GetInstance(&mesh);
    ASSERT_EQ(after->GetNumberOfVertices(), row.verticesAfter);
    Vertex3D v;
    double best = inf;
    ASSERT_TRUE(after->NearestPoint(P(Place, Place, Place), v, best));
    ASSERT_NE(v.point, nullptr);
    // The point is read through its pointer: a tree kept over a removed point reads freed memory.
    EXPECT_EQ(v.point->GetX() == Place, row.placeFoundAfter);
    EXPECT_EQ(v.x == Place, row.placeFoundAfter);
    std::set<MStlPoint const*> meshPoints;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        meshPoints.insert(&*it);
    auto const heap = after->NNearestPoints(P(Place, Place, Place), 20, inf);
    EXPECT_EQ(heap.GetContent().size(), row.verticesAfter);
    for (auto const& entry : heap.GetContent())
        EXPECT_EQ(meshPoints.count(entry.first.point), 1u) << "every vertex found is a point of the mesh";
}

INSTANTIATE_TEST_SUITE_P(Changes, SurfacePointTreeAfterPointChange, testing::ValuesIn(pointChanges),
                         [](testing::TestParamInfo<PointChange> const& info) { return info.param.name; });
