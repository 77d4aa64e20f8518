// Adding triangles by vertex indices gives the mesh that adding the same triangles by their corners'
// coordinates gives: the same points in the same order, the same triangles in the same order, the same
// neighbour counts, whatever the vertex list holds (equal coordinates, unused entries, wide values) and
// whatever the mesh held and stored in before.
#include "StlMeshSupport.h"
#include "StlTestSupport.h"
#include "testsupport/ThreadSettings.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlIndexedTriangleTarget.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

using namespace StlTest;

namespace
{

using Vertex = MStlIndexedTriangleTarget::Vertex;
using Indices = std::array<std::size_t, 3>;

struct IndexedCase
{
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<Indices> triangles;
    bool cubeBefore = false; // the mesh holds a cube sharing coordinates with the vertices
    bool unsorted = false;   // the mesh's point list is not sorted
    MStlHybrid::MState storage = MStlHybrid::Standard;
};

void PrintTo(IndexedCase const& c, std::ostream* os)
{
    *os << c.name;
}

struct MeshFigures
{
    std::vector<std::array<long, 4>> points; // coordinates and triangle count, in list order
    std::vector<std::array<long, 9>> corners;
    std::vector<Facet> facets;
    std::vector<bool> added;
    bool operator==(MeshFigures const&) const = default;
};

void PrepareMesh(MStlBase& mesh, IndexedCase const& c)
{
    if (c.cubeBefore)
        AddCube(mesh, nullptr, 0, 1000);
    if (c.unsorted)
        mesh.GetPointList().SetSortMode(0, false, false);
    if (c.storage != MStlHybrid::Standard)
        PutInStorage(mesh, c.storage);
}

MeshFigures Figures(MStlBase& mesh, std::vector<bool> added)
{
    MeshFigures figures;
    figures.added = std::move(added);
    if (mesh.GetHybrid().GetState() == MStlHybrid::Standard)
    {
        for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
            figures.points.push_back({node->element.GetX(), node->element.GetY(), node->element.GetZ(),
                                      static_cast<long>(node->element.GetNumTriangles())});
        figures.facets = Facets(mesh);
    }
    figures.corners = StorageCorners(mesh);
    return figures;
}

// What the mesh becomes when the triangles go through the raw target one by one with their corners'
// coordinates, leaving out those whose corners meet.
MeshFigures ByCoordinates(IndexedCase const& c)
{
    MStlBase mesh;
    PrepareMesh(mesh, c);
    MStlRawTriangleTargetStlBase target(&mesh);
    MStlRawTrianglesContext context;
    context.withColors = false;
    context.countKnown = false;
    context.numberOfTriangles = 0;
    target.StartAddingTriangles(context);
    std::vector<bool> added;
    for (Indices const& t : c.triangles)
    {
        MStlRawTriangle raw;
        for (int k = 0; k < 3; ++k)
            raw.corners[k] = c.vertices[t[k]];
        added.push_back(!raw.IsCollapsed() && target.AddTriangle(raw, MStlFileTriangle()));
    }
    target.StopAddingTriangles();
    return Figures(mesh, added);
}

MeshFigures ByIndices(IndexedCase const& c)
{
    MStlBase mesh;
    PrepareMesh(mesh, c);
    MStlIndexedTriangleTarget target(&mesh);
    target.Start(0);
    std::vector<bool> added;
    for (Indices const& t : c.triangles)
        added.push_back(target.AddTriangle(c.vertices, t[0], t[1], t[2]));
    target.Stop();
    return Figures(mesh, added);
}

// The same triangles handed over in bulk, in runs of up to 1000, a run's count compared with what
// AddTriangle answers for its triangles; the run is told their count when `counted`.
MeshFigures ByIndicesInBulk(IndexedCase const& c, std::vector<bool> const& addedOneByOne,
                            bool counted = false)
{
    MStlBase mesh;
    PrepareMesh(mesh, c);
    MStlIndexedTriangleTarget target(&mesh);
    target.Start(counted ? c.triangles.size() : 0);
    std::vector<std::int64_t> corners;
    for (Indices const& t : c.triangles)
        for (std::size_t v : t)
            corners.push_back(static_cast<std::int64_t>(v));
    for (std::size_t first = 0; first < c.triangles.size(); first += 1000)
    {
        std::size_t const n = std::min<std::size_t>(1000, c.triangles.size() - first);
        std::size_t const expected = static_cast<std::size_t>(
            std::count(addedOneByOne.begin() + static_cast<std::ptrdiff_t>(first),
                       addedOneByOne.begin() + static_cast<std::ptrdiff_t>(first + n), true));
        EXPECT_EQ(expected, target.AddTriangles(c.vertices, corners.data() + 3 * first, n));
    }
    target.Stop();
    return Figures(mesh, addedOneByOne);
}

// A closed grid torus of n x m quads, its vertices listed in a shuffled order.
IndexedCase ShuffledTorus(std::string const& name, int n, int m, bool shuffled = true)
{
    IndexedCase c{name, {}, {}};
    std::vector<std::size_t> order(static_cast<std::size_t>(n * m));
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::mt19937 random(7);
    if (shuffled)
        std::shuffle(order.begin(), order.end(), random);
    c.vertices.resize(order.size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            double const u = 6.283185307179586 * i / n, v = 6.283185307179586 * j / m;
            double const r = 300000.0 + 100000.0 * std::cos(v);
            c.vertices[order[static_cast<std::size_t>(i * m + j)]] =
                Vertex(std::lround(r * std::cos(u)), std::lround(r * std::sin(u)), std::lround(100000.0 * std::sin(v)));
        }
    auto at = [&](int i, int j) { return order[static_cast<std::size_t>((i % n) * m + j % m)]; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            c.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            c.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    return c;
}

// A torus long enough that the vertices sharing coordinates are found on the worker threads, every
// `every`-th triangle's first corner taken from a copy of its vertex appended to the list.
IndexedCase LongTorusWithCopies(std::string const& name, std::size_t every, bool cubeBefore)
{
    IndexedCase c = ShuffledTorus(name, 240, 160);
    for (std::size_t t = 0; t < c.triangles.size(); t += every)
    {
        c.vertices.push_back(c.vertices[c.triangles[t][0]]);
        c.triangles[t][0] = c.vertices.size() - 1;
    }
    c.cubeBefore = cubeBefore;
    return c;
}

std::vector<IndexedCase> Cases()
{
    Vertex const o(0, 0, 0), x(1000, 0, 0), y(0, 1000, 0), z(0, 0, 1000), xy(1000, 1000, 0);
    long const wide = 5000000000L; // beyond 32 bits
    std::vector<IndexedCase> cases = {
        {"SharedEdge", {o, x, y, xy}, {{0, 1, 2}, {1, 3, 2}}},
        {"EqualCoordinatesShareAPoint", {o, x, y, x, xy, y}, {{0, 1, 2}, {3, 4, 5}}},
        {"RepeatedIndexLeftOut", {o, x, y}, {{0, 1, 1}, {0, 1, 2}, {2, 2, 2}}},
        {"MeetingCornersLeftOut", {o, x, y, o}, {{0, 1, 3}, {3, 1, 2}}},
        {"UnusedVerticesMakeNoPoints", {z, o, xy, x, z, y}, {{1, 3, 5}}},
        {"TrianglesInReverseVertexOrder", {o, x, y, z}, {{3, 2, 1}, {0, 3, 1}, {2, 0, 3}}},
        {"WideCoordinates", {Vertex(wide, 0, 0), Vertex(0, -wide, 0), o, Vertex(wide, 0, 0)}, {{0, 1, 2}, {3, 2, 1}}},
        {"SharesTheMeshsPoints", {o, x, y, Vertex(5000, 0, 0)}, {{0, 1, 2}, {1, 3, 2}}, true},
        {"UnsortedListMakesAPointPerCorner", {o, x, y, xy}, {{0, 1, 2}, {1, 3, 2}}, false, true},
        {"UnsortedListAfterACube", {o, x, y, xy}, {{0, 1, 2}, {1, 3, 2}}, true, true},
        {"CompactStorage", {o, x, y, xy, x}, {{0, 1, 2}, {4, 3, 2}, {0, 0, 1}}, false, false, MStlHybrid::Compact},
        {"OnDiskStorage", {o, x, y, xy, x}, {{0, 1, 2}, {4, 3, 2}, {0, 0, 1}}, false, false, MStlHybrid::OnDisk},
        {"Empty", {o, x, y}, {}},
    };
    cases.push_back(ShuffledTorus("ShuffledTorus", 60, 40));
    // Several batches of triangles, entered beside the caller.
    cases.push_back(ShuffledTorus("ShuffledTorusInBatches", 250, 120));
    IndexedCase cubeAndTorus = ShuffledTorus("TorusInBatchesAfterACube", 200, 100);
    cubeAndTorus.cubeBefore = true;
    cases.push_back(cubeAndTorus);
    cases.push_back(LongTorusWithCopies("LongListWithCopiedVertices", 7, false));
    cases.push_back(LongTorusWithCopies("LongListWithCopiedVerticesAfterACube", 5, true));
    cases.push_back(LongTorusWithCopies("LongListEveryCornerUsingACopy", 1, false));
    return cases;
}

class StlIndexedTarget : public ::testing::TestWithParam<IndexedCase>
{
};

} // namespace

TEST_P(StlIndexedTarget, GivesTheMeshThatCoordinatesGive)
{
    MeshFigures const expected = ByCoordinates(GetParam());
    MeshFigures const got = ByIndices(GetParam());
    EXPECT_EQ(expected.added, got.added);
    EXPECT_EQ(expected.points, got.points);
    EXPECT_EQ(expected.facets, got.facets);
    EXPECT_EQ(expected.corners, got.corners);
    MeshFigures const bulk = ByIndicesInBulk(GetParam(), got.added);
    EXPECT_EQ(expected.points, bulk.points);
    EXPECT_EQ(expected.facets, bulk.facets);
    EXPECT_EQ(expected.corners, bulk.corners);
}

INSTANTIATE_TEST_SUITE_P(Meshes, StlIndexedTarget, ::testing::ValuesIn(Cases()),
                         [](auto const& info) { return info.param.name; });

// The batches are entered on the caller's thread with one thread, beside it with two, and with three
// the points of each batch are made beside the triangles of the one before: every way gives the mesh.
class StlIndexedTargetThreads : public ::testing::TestWithParam<std::tuple<unsigned long, IndexedCase>>
{
};

TEST_P(StlIndexedTargetThreads, GivesTheMeshThatCoordinatesGive)
{
    auto const& [threads, c] = GetParam();
    MeshFigures const expected = ByCoordinates(c);
    TrevTest::ThreadSettings const settings(threads);
    MeshFigures const got = ByIndices(c);
    EXPECT_EQ(expected.added, got.added);
    EXPECT_EQ(expected.points, got.points);
    EXPECT_EQ(expected.facets, got.facets);
    EXPECT_EQ(expected.corners, got.corners);
    MeshFigures const bulk = ByIndicesInBulk(c, got.added);
    EXPECT_EQ(expected.points, bulk.points);
    EXPECT_EQ(expected.facets, bulk.facets);
    EXPECT_EQ(expected.corners, bulk.corners);
    // Told the count, the run makes the triangle nodes of a long run beforehand (beside the caller with
    // three threads).
    MeshFigures const counted = ByIndicesInBulk(c, got.added, true);
    EXPECT_EQ(expected.points, counted.points);
    EXPECT_EQ(expected.facets, counted.facets);
    EXPECT_EQ(expected.corners, counted.corners);
}

std::vector<IndexedCase> BatchCases()
{
    IndexedCase cubeAndTorus = ShuffledTorus("TorusAfterACube", 200, 100);
    cubeAndTorus.cubeBefore = true;
    return {ShuffledTorus("ShuffledTorus", 250, 120), ShuffledTorus("TorusInRingOrder", 250, 120, false),
            cubeAndTorus, LongTorusWithCopies("LongListWithCopiedVertices", 7, false)};
}

INSTANTIATE_TEST_SUITE_P(Batches, StlIndexedTargetThreads,
                         ::testing::Combine(::testing::Values(1ul, 2ul, 3ul),
                                            ::testing::ValuesIn(BatchCases())),
                         [](auto const& info) {
                             return std::get<1>(info.param).name + "With" +
                                    std::to_string(std::get<0>(info.param)) + "Threads";
                         });

TEST(StlIndexedTargetRun, RefusesIndicesPastTheListAndTrianglesOutsideARun)
{
    std::vector<Vertex> const vertices = {Vertex(0, 0, 0), Vertex(1000, 0, 0), Vertex(0, 1000, 0)};
    MStlBase mesh;
    MStlIndexedTriangleTarget target(&mesh);
    EXPECT_FALSE(target.AddTriangle(vertices, 0, 1, 2));
    target.Start(1);
    EXPECT_FALSE(target.AddTriangle(vertices, 0, 1, 3));
    // In bulk, numbers past the list or below 0 refuse their triangle only.
    std::int64_t const corners[] = {0, 1, 3, -1, 1, 2, 0, 2, 1, 2, 1, 0};
    EXPECT_EQ(0u, target.AddTriangles(vertices, corners, 2));
    EXPECT_TRUE(target.AddTriangle(vertices, 0, 1, 2));
    target.Stop();
    EXPECT_FALSE(target.AddTriangle(vertices, 0, 1, 2));
    EXPECT_EQ(0u, target.AddTriangles(vertices, corners + 6, 2));
    EXPECT_EQ(1u, mesh.GetNumTriangles());
    EXPECT_EQ(3u, mesh.GetPointList().GetNumberOfPoints());
    // The list is sorted again and the neighbour arrays are back.
    EXPECT_NE(0u, mesh.GetPointList().GetSortMode());
    EXPECT_TRUE(mesh.GetPointList().GetFirstPoint()->element.HasNeighbourArray());
}

TEST(StlIndexedTargetRun, ARunNotStoppedKeepsEveryTriangleItTook)
{
    IndexedCase const torus = ShuffledTorus("", 200, 100);
    MStlBase mesh;
    {
        MStlIndexedTriangleTarget target(&mesh);
        target.Start(0);
        for (Indices const& t : torus.triangles)
            EXPECT_TRUE(target.AddTriangle(torus.vertices, t[0], t[1], t[2]));
    }
    EXPECT_EQ(torus.triangles.size(), mesh.GetNumTriangles());
    EXPECT_EQ(torus.vertices.size(), mesh.GetPointList().GetNumberOfPoints());
    EXPECT_NE(0u, mesh.GetPointList().GetSortMode());
}

TEST(StlIndexedTargetRun, AVertexListGrowingWhileBatchesAreEnteredGivesTheSameMesh)
{
    // In ring order the triangles of ring i use the vertices of rings i and i + 1 only: the list is
    // grown (and moved) ring by ring while the batches before are entered.
    int const n = 200, m = 100;
    IndexedCase const torus = ShuffledTorus("RingByRing", n, m, false);
    MStlBase mesh;
    MStlIndexedTriangleTarget target(&mesh);
    target.Start(0);
    std::vector<Vertex> growing;
    std::vector<bool> added;
    for (std::size_t t = 0; t < torus.triangles.size(); ++t)
    {
        std::size_t const ring = t / (2 * m);
        std::size_t const needed = std::min(torus.vertices.size(), (ring + 2) * m);
        if (growing.size() < needed)
        {
            std::vector<Vertex> moved(torus.vertices.begin(), torus.vertices.begin() + static_cast<std::ptrdiff_t>(needed));
            growing.swap(moved);
        }
        Indices const& i = torus.triangles[t];
        added.push_back(target.AddTriangle(growing, i[0], i[1], i[2]));
    }
    target.Stop();
    MeshFigures const expected = ByCoordinates(torus);
    MeshFigures const got = Figures(mesh, added);
    EXPECT_EQ(expected.added, got.added);
    EXPECT_EQ(expected.points, got.points);
    EXPECT_EQ(expected.facets, got.facets);
}

TEST(StlIndexedTargetRun, AVertexListGrowingDuringTheRunKeepsEarlierPoints)
{
    std::vector<Vertex> vertices = {Vertex(0, 0, 0), Vertex(1000, 0, 0), Vertex(0, 1000, 0)};
    MStlBase mesh;
    MStlIndexedTriangleTarget target(&mesh);
    target.Start(0);
    EXPECT_TRUE(target.AddTriangle(vertices, 0, 1, 2));
    vertices.emplace_back(1000, 1000, 0);
    vertices.emplace_back(0, 1000, 0);
    EXPECT_TRUE(target.AddTriangle(vertices, 1, 3, 4));
    target.Stop();
    EXPECT_EQ(2u, mesh.GetNumTriangles());
    EXPECT_EQ(4u, mesh.GetPointList().GetNumberOfPoints());
}

namespace
{
/// Adds the case's triangles one at a time from a list that holds its first `initial` vertices until triangle
/// `growAt` and all of them from there on; the mesh must be the one its coordinates give.
void ExpectTheMeshOfTheCoordinatesWhileTheListGrows(IndexedCase const& c, std::size_t initial,
                                                    std::size_t growAt, MStlBase& mesh)
{
    MStlIndexedTriangleTarget target(&mesh);
    target.Start(0);
    std::vector<Vertex> growing(c.vertices.begin(),
                                c.vertices.begin() + static_cast<std::ptrdiff_t>(initial));
    std::vector<bool> added;
    for (std::size_t t = 0; t < c.triangles.size(); ++t)
    {
        if (t == growAt)
            growing = c.vertices;
        Indices const& i = c.triangles[t];
        added.push_back(target.AddTriangle(growing, i[0], i[1], i[2]));
    }
    target.Stop();
    MeshFigures const expected = ByCoordinates(c);
    MeshFigures const got = Figures(mesh, added);
    EXPECT_EQ(expected.added, got.added);
    EXPECT_EQ(expected.points, got.points);
    EXPECT_EQ(expected.facets, got.facets);
    EXPECT_EQ(expected.corners, got.corners);
}
} // namespace

TEST(StlIndexedTargetRun, ALongListGrowingLaterFindsThePointsOfEarlierCoordinates)
{
    // The last ring's triangles use copies of the first ring's vertices, appended to the list only
    // when they come: their corners must share the points made for the first ring.
    int const n = 240, m = 160;
    IndexedCase torus = ShuffledTorus("CopiesComeLater", n, m, false);
    std::size_t const rings = torus.vertices.size();
    for (int j = 0; j < m; ++j)
        torus.vertices.push_back(torus.vertices[static_cast<std::size_t>(j)]);
    std::size_t const lastRing = static_cast<std::size_t>(2 * m * (n - 1));
    for (std::size_t t = lastRing; t < torus.triangles.size(); ++t)
        for (std::size_t& v : torus.triangles[t])
            if (v < static_cast<std::size_t>(m))
                v += rings;
    MStlBase mesh;
    ExpectTheMeshOfTheCoordinatesWhileTheListGrows(torus, rings, lastRing, mesh);
    EXPECT_EQ(rings, mesh.GetPointList().GetNumberOfPoints());
}

TEST(StlIndexedTargetRun, ALongListCopiedInSharesAndGrownLaterGivesTheSameMesh)
{
    // Long enough that the worker threads copy the list, the first time from its start and then from
    // the middle, where the list grows once the first half of the rings is in.
    int const n = 700, m = 400;
    IndexedCase const torus = ShuffledTorus("GrownByHalves", n, m, false);
    std::size_t const half = torus.triangles.size() / 2;
    MStlBase mesh;
    ExpectTheMeshOfTheCoordinatesWhileTheListGrows(torus, static_cast<std::size_t>((n / 2 + 1) * m), half,
                                                   mesh);
}
