#include "triangles/data/storage/MStlCompact.h"

#include "ProgressRecorder.h"

#include "common/progress/IProgressDelegate.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using V3 = std::array<std::int64_t, 3>;

// A closed, consistently oriented tetrahedron with every corner a separate vertex (12 unshared vertices).
void AddUnsharedTetrahedron(MStlCompact& c)
{
    V3 const p[4] = {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {0, 0, 1000}};
    int const faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    for (auto const& f : faces)
    {
        unsigned long idx[3];
        for (int j = 0; j < 3; ++j)
            idx[j] = c.AddVertex(p[f[j]][0], p[f[j]][1], p[f[j]][2]);
        c.AddTriangle(idx[0], idx[1], idx[2]);
    }
}

using MeshTest::ProgressRecorder;

std::array<int, 3> NormalOf(MStlCompact::MTriangle const& t)
{
    return {t.data.packed.normal[0], t.data.packed.normal[1], t.data.packed.normal[2]};
}
} // namespace

TEST(CompactStorage, SharingMergesEqualCoordinatesOnlyWhenOn)
{
    MStlCompact c;
    EXPECT_TRUE(c.AreVerticesShared());
    c.EnableVertexSharing(true);
    EXPECT_EQ(c.AddVertex(1, 2, 3), 0u);
    EXPECT_EQ(c.AddVertex(1, 2, 3), 0u);
    EXPECT_EQ(c.GetNumVertices(), 1u);
    EXPECT_TRUE(c.AreVerticesShared());
    c.EnableVertexSharing(false);
    EXPECT_EQ(c.AddVertex(1, 2, 3), 1u);
    EXPECT_EQ(c.GetNumVertices(), 2u);
    EXPECT_FALSE(c.AreVerticesShared());
    // Clear switches sharing off and marks the storage shared again.
    c.EnableVertexSharing(true);
    c.Clear();
    EXPECT_TRUE(c.AreVerticesShared());
    EXPECT_FALSE(c.IsVertexSharingEnabled());
    c.AddVertex(5, 5, 5);
    EXPECT_FALSE(c.AreVerticesShared());
}

TEST(CompactStorage, BlocksKeepAddressesAndAllocateRoundsUp)
{
    MStlCompact c;
    EXPECT_EQ(c.AllocateVertices(0), 0u);
    EXPECT_EQ(c.AllocateVertices(1), 8192u);
    EXPECT_EQ(c.AllocateVertices(8193), 16384u);
    EXPECT_EQ(c.GetNumVertices(), 0u);
    c.AddVertex(0, 0, 0);
    MStlCompact::MVertex const* first = &c.GetVertex(0);
    for (int i = 1; i < 20000; ++i)
        c.AddVertex(i, 0, 0);
    EXPECT_EQ(first, &c.GetVertex(0));
    EXPECT_EQ(c.GetVertex(19999).x, 19999);
    EXPECT_EQ(c.GetVertex(19999).index, 19999u);
    EXPECT_EQ(c.GetVertices().capacity(), 24576u);
}

TEST(CompactStorage, NormalBytes)
{
    MStlCompact c;
    unsigned long a = c.AddVertex(0, 0, 0), b = c.AddVertex(10, 0, 0), d = c.AddVertex(0, 10, 0),
                  e = c.AddVertex(20, 0, 0);
    c.AddTriangle(a, b, d);
    c.AddTriangle(a, d, b);
    c.AddTriangle(a, b, e);                    // collinear
    c.AddTriangle(a, a, b);                    // coinciding corners
    c.AddTriangle(a, b, d, 0.5f, -0.5f, 1.0f); // given normal, truncated
    EXPECT_EQ(NormalOf(c.GetTriangle(0)), (std::array<int, 3>{0, 0, 127}));
    EXPECT_EQ(NormalOf(c.GetTriangle(1)), (std::array<int, 3>{0, 0, -127}));
    EXPECT_EQ(NormalOf(c.GetTriangle(2)), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(NormalOf(c.GetTriangle(3)), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(NormalOf(c.GetTriangle(4)), (std::array<int, 3>{63, -63, 127}));
    EXPECT_TRUE(c.GetTriangle(3).IsCollapsed());
    EXPECT_FALSE(c.GetTriangle(0).IsCollapsed());
}

TEST(CompactStorage, ShareVerticesMergesAndSorts)
{
    MStlCompact c;
    AddUnsharedTetrahedron(c);
    ASSERT_EQ(c.GetNumVertices(), 12u);
    ASSERT_FALSE(c.AreVerticesShared());
    c.ShareVertices(nullptr);
    ASSERT_EQ(c.GetNumVertices(), 4u);
    EXPECT_TRUE(c.AreVerticesShared());
    EXPECT_FALSE(c.IsVertexSharingEnabled());
    for (unsigned long i = 0; i < 4; ++i)
        EXPECT_EQ(c.GetVertex(i).index, i);
    for (unsigned long i = 1; i < 4; ++i)
    {
        auto const& p = c.GetVertex(i - 1);
        auto const& q = c.GetVertex(i);
        EXPECT_TRUE(std::tie(p.z, p.x, p.y) < std::tie(q.z, q.x, q.y));
    }
    // Corners point into the vertex array and keep their coordinates.
    auto const& t = c.GetTriangle(3); // (1000,0,0) (0,1000,0) (0,0,1000)
    EXPECT_EQ(t.corners[0]->x, 1000);
    EXPECT_EQ(t.corners[1]->y, 1000);
    EXPECT_EQ(t.corners[2]->z, 1000);
    EXPECT_EQ(t.corners[2], &c.GetVertex(3));
    // Vertex sharing ends with the merge, also when it was on before.
    MStlCompact on;
    AddUnsharedTetrahedron(on);
    on.EnableVertexSharing(true);
    on.ShareVertices(nullptr);
    EXPECT_EQ(on.GetNumVertices(), 4u);
    EXPECT_FALSE(on.IsVertexSharingEnabled());
    // A second call on a shared storage changes nothing.
    c.ShareVertices(nullptr);
    EXPECT_EQ(c.GetNumVertices(), 4u);
}

// Neighbour counts made before the sharing described the old vertices: the sharing drops them, and the
// neighbour information built afterwards finds every neighbour of the closed tetrahedron.
TEST(CompactStorage, NeighbourInformationAfterSharingDescribesTheSharedVertices)
{
    for (bool const full : {false, true})
    {
        MStlCompact c;
        AddUnsharedTetrahedron(c);
        if (full)
            c.EnableNeighbourInfo(true);
        else
            c._EnableNumNeighbours(true);
        c.ShareVertices(nullptr);
        c.EnableNeighbourInfo(true);
        for (unsigned long t = 0; t < c.GetNumTriangles(); ++t)
            for (signed char e = 0; e < 3; ++e)
                EXPECT_NE(c.GetNeighbour(c.GetTriangle(t), e), nullptr) << full << t << int(e);
        // There is no fourth edge.
        EXPECT_EQ(c.GetNeighbour(c.GetTriangle(0), 3), nullptr);
    }
}

// Triangles added while the neighbour counts exist are counted at their corners: the adjacency built from
// those counts afterwards holds them.
TEST(CompactStorage, TrianglesAddedWhileCountingAreCounted)
{
    MStlCompact c;
    c.EnableVertexSharing(true);
    AddUnsharedTetrahedron(c); // shared: four vertices
    ASSERT_EQ(c.GetNumVertices(), 4u);
    // Take the last face away again by building the storage anew without it, counting, then adding it.
    MStlCompact d;
    for (unsigned long i = 0; i < 4; ++i)
        d.AddVertex(c.GetVertex(i).x, c.GetVertex(i).y, c.GetVertex(i).z);
    for (unsigned long t = 0; t < 3; ++t)
        d.AddTriangle(c.GetTriangle(t).corners[0]->index, c.GetTriangle(t).corners[1]->index,
                      c.GetTriangle(t).corners[2]->index);
    d._EnableNumNeighbours(true);
    d.AddTriangle(c.GetTriangle(3).corners[0]->index, c.GetTriangle(3).corners[1]->index,
                  c.GetTriangle(3).corners[2]->index);
    d.EnableNeighbourInfo(true);
    for (unsigned long t = 0; t < 4; ++t)
        for (signed char e = 0; e < 3; ++e)
            EXPECT_NE(d.GetNeighbour(d.GetTriangle(t), e), nullptr) << t << int(e);
}

// The sharing reports one step per old vertex and one per triangle.
TEST(CompactStorage, ShareVerticesCountsVerticesAndTriangles)
{
    MStlCompact c;
    AddUnsharedTetrahedron(c);
    auto progress = std::make_shared<ProgressRecorder>();
    c.ShareVertices(progress);
    ASSERT_EQ(progress->starts.size(), 1u);
    EXPECT_EQ(progress->starts[0],
              std::make_pair(std::string("TrevSDK.Triangles.Data.MStlCompact.ShareVertices"), 16ull));
}

TEST(CompactStorage, GraphEdgesFollowTheMergedVertices)
{
    MStlCompact c;
    AddUnsharedTetrahedron(c);
    // Edges over unshared vertices of their own: (0,0,0) to (1000,0,0) and (0,0,1000) to (0,1000,0).
    unsigned long const a = c.AddVertex(0, 0, 0), b = c.AddVertex(1000, 0, 0);
    unsigned long const d = c.AddVertex(0, 0, 1000), e = c.AddVertex(0, 1000, 0);
    c.AddEdge(a, b);
    c.AddEdge(d, e);
    ASSERT_EQ(c.GetNumVertices(), 16u);
    c.ShareVertices(nullptr);
    ASSERT_EQ(c.GetNumVertices(), 4u);
    ASSERT_EQ(c.GetNumEdges(), 2u);
    auto within = [&c](MStlCompact::MVertex const* v) {
        for (unsigned long i = 0; i < c.GetNumVertices(); ++i)
            if (v == &c.GetVertex(i))
                return true;
        return false;
    };
    std::array<V3, 4> const ends{V3{0, 0, 0}, V3{1000, 0, 0}, V3{0, 0, 1000}, V3{0, 1000, 0}};
    for (unsigned long k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
        {
            MStlCompact::MVertex const* v = c.GetEdge(k).ends[j];
            ASSERT_TRUE(within(v)) << k << " " << j;
            EXPECT_EQ((V3{v->x, v->y, v->z}), ends[k * 2 + j]) << k << " " << j;
            EXPECT_EQ(v, &c.GetVertex(static_cast<unsigned long>(v->index)));
        }
}

TEST(CompactStorage, NeighboursOfClosedMesh)
{
    MStlCompact c;
    AddUnsharedTetrahedron(c);
    c.ShareVertices(nullptr);
    c.EnableNeighbourInfo(true);
    ASSERT_NE(c.GetNeighbourOffsets(), nullptr);
    for (unsigned long v = 0; v < 4; ++v)
        EXPECT_EQ((*c.GetNeighbourCounts())[v], 3u);
    for (unsigned long t = 0; t < 4; ++t)
        for (signed char e = 0; e < 3; ++e)
        {
            auto const& tri = c.GetTriangle(t);
            MStlCompact::MTriangle const* n = c.GetNeighbour(tri, e);
            ASSERT_NE(n, nullptr);
            EXPECT_NE(n, &tri);
            // The neighbour has the reversed edge.
            bool reversed = false;
            for (int k = 0; k < 3; ++k)
                reversed |=
                    n->corners[k] == tri.corners[(e + 1) % 3] && n->corners[(k + 1) % 3] == tri.corners[e];
            EXPECT_TRUE(reversed);
        }
    c.EnableNeighbourInfo(false);
    EXPECT_EQ(c.GetNeighbourCounts(), nullptr);
    EXPECT_EQ(c.GetNeighbourList(), nullptr);
}

TEST(CompactStorage, NoNeighbourForOpenFinOrSameDirectionEdges)
{
    struct Case
    {
        char const* name;
        std::vector<std::array<unsigned long, 3>> triangles;
    };
    // Vertices: 0 (0,0,0), 1 (10,0,0), 2 (0,10,0), 3 (0,-10,0), 4 (0,0,10).
    Case const cases[] = {
        {"open", {{0, 1, 2}}},
        {"three triangles on edge 0-1", {{0, 1, 2}, {1, 0, 3}, {1, 0, 4}}},
        {"same direction", {{0, 1, 2}, {0, 1, 3}}},
        {"same direction and one against", {{0, 1, 2}, {0, 1, 3}, {1, 0, 4}}},
    };
    for (auto const& cs : cases)
    {
        MStlCompact c;
        c.AddVertex(0, 0, 0);
        c.AddVertex(10, 0, 0);
        c.AddVertex(0, 10, 0);
        c.AddVertex(0, -10, 0);
        c.AddVertex(0, 0, 10);
        for (auto const& t : cs.triangles)
            c.AddTriangle(t[0], t[1], t[2]);
        c.EnableNeighbourInfo(true);
        EXPECT_EQ(c.GetNeighbour(c.GetTriangle(0), 0), nullptr) << cs.name;
    }
}

TEST(CompactStorage, NeighbourInfoNeedsTriangles)
{
    MStlCompact c;
    c.AddVertex(0, 0, 0);
    c.EnableNeighbourInfo(true);
    EXPECT_EQ(c.GetNeighbourOffsets(), nullptr);
    EXPECT_EQ(c.GetNeighbourCounts(), nullptr);
}

TEST(CompactStorage, SharedNormalSkipsSharpNeighbours)
{
    MStlCompact c;
    AddUnsharedTetrahedron(c);
    c.ShareVertices(nullptr);
    c.EnableNeighbourInfo(true);
    // Every face of the tetrahedron bends by more than 40 degrees against the others.
    auto const& t = c.GetTriangle(0);
    float n[3];
    c.CalculateSharedNormal(t, MStlCompact::IndexOf(t.corners[0]), n);
    EXPECT_FLOAT_EQ(n[0], t.data.packed.normal[0] / 127.0f);
    EXPECT_FLOAT_EQ(n[2], t.data.packed.normal[2] / 127.0f);

    // Two coplanar triangles average to the same normal.
    MStlCompact flat;
    unsigned long a = flat.AddVertex(0, 0, 0), b = flat.AddVertex(10, 0, 0), d = flat.AddVertex(10, 10, 0),
                  e = flat.AddVertex(0, 10, 0);
    flat.AddTriangle(a, b, d);
    flat.AddTriangle(a, d, e);
    flat.EnableNeighbourInfo(true);
    flat.CalculateSharedNormal(flat.GetTriangle(0), a, n);
    EXPECT_FLOAT_EQ(n[2], 1.0f);

    // Two coplanar triangles of a tilted plane: every component is the average.
    MStlCompact tilted;
    a = tilted.AddVertex(0, 0, 0);
    b = tilted.AddVertex(10, 0, 10);
    d = tilted.AddVertex(10, 10, 10);
    e = tilted.AddVertex(0, 10, 0);
    tilted.AddTriangle(a, b, d);
    tilted.AddTriangle(a, d, e);
    tilted.EnableNeighbourInfo(true);
    auto const& own = tilted.GetTriangle(0).data.packed.normal;
    ASSERT_NE(own[0], 0);
    tilted.CalculateSharedNormal(tilted.GetTriangle(0), a, n);
    EXPECT_FLOAT_EQ(n[0], own[0] / 127.0f);
    EXPECT_FLOAT_EQ(n[2], own[2] / 127.0f);
}

TEST(CompactStorage, NormalBytesAndSharedNormalsAtTheFortyDegreeLimit)
{
    // The normal of a triangle made without one: the unit normal times 127, truncated.
    MStlCompact c;
    unsigned long const o = c.AddVertex(0, 0, 0), x = c.AddVertex(10, 0, 0), y = c.AddVertex(0, 10, 0);
    unsigned long const slope = c.AddVertex(0, 8, 6); // (0, -0.6, 0.8) with x
    c.AddTriangle(o, x, y);
    c.AddTriangle(o, x, slope);
    EXPECT_EQ(NormalOf(c.GetTriangle(0)), (std::array<int, 3>{0, 0, 127}));
    EXPECT_EQ(NormalOf(c.GetTriangle(1)), (std::array<int, 3>{0, -76, 101}));
    c.AddTriangle(o, y, c.AddVertex(6, 0, 8)); // (0.8, 0, -0.6)
    EXPECT_EQ(NormalOf(c.GetTriangle(2)), (std::array<int, 3>{101, 0, -76}));

    // At o, a neighbour bending by 35 degrees is averaged in, one bending by 50 degrees is not.
    MStlCompact fan;
    unsigned long const a = fan.AddVertex(0, 0, 0), b = fan.AddVertex(1000, 0, 0),
                        d = fan.AddVertex(0, 1000, 0);
    fan.AddTriangle(a, b, d, 0.0f, 0.0f, 1.0f);
    unsigned long const e = fan.AddVertex(-1000, 0, 0), f = fan.AddVertex(-1000, -1000, 0);
    fan.AddTriangle(a, e, f, 0.0f, -std::sin(35.0f * 3.14159265f / 180.0f),
                    std::cos(35.0f * 3.14159265f / 180.0f));
    unsigned long const g = fan.AddVertex(0, -1000, 0);
    fan.AddTriangle(a, f, g, 0.0f, -std::sin(50.0f * 3.14159265f / 180.0f),
                    std::cos(50.0f * 3.14159265f / 180.0f));
    fan.EnableNeighbourInfo(true);
    float n[3];
    fan.CalculateSharedNormal(fan.GetTriangle(0), a, n);
    float const bent = static_cast<float>(NormalOf(fan.GetTriangle(1))[2]) / 127.0f;
    EXPECT_FLOAT_EQ(n[2], (1.0f + bent) / 2.0f);
}

TEST(CompactStorage, RescaleTranslateTransform)
{
    MStlCompact c;
    AddUnsharedTetrahedron(c);
    c.ShareVertices(nullptr);
    float const unit[3] = {1, 1, 1};
    std::int64_t const centre[3] = {0, 0, 0};
    auto const before = c.GetTriangle(0).corners[0];
    c.Rescale(unit, centre);
    EXPECT_EQ(c.GetTriangle(0).corners[0], before);

    float const mirror[3] = {-1, 1, 1};
    MStlCompact::MVertex* c0 = c.GetTriangle(0).corners[0];
    MStlCompact::MVertex* c1 = c.GetTriangle(0).corners[1];
    c.Rescale(mirror, centre);
    EXPECT_EQ(c.GetTriangle(0).corners[0], c1);
    EXPECT_EQ(c.GetTriangle(0).corners[1], c0);
    EXPECT_EQ(c.GetBoundingBox()[0], -1000);
    EXPECT_EQ(c.GetBoundingBox()[3], 0);
    // Still a closed, consistently oriented mesh.
    c.EnableNeighbourInfo(true);
    for (unsigned long t = 0; t < 4; ++t)
        for (signed char e = 0; e < 3; ++e)
            EXPECT_NE(c.GetNeighbour(c.GetTriangle(t), e), nullptr);
    c.EnableNeighbourInfo(false);

    c.Translate(5, 6, 7);
    EXPECT_EQ(c.GetBoundingBox()[0], -995);
    EXPECT_EQ(c.GetBoundingBox()[4], 1006);
    EXPECT_EQ(c.GetBoundingBox()[5], 1007);

    MMTransformMatrix m;
    m.MakeIdentity();
    double const shift[3] = {100, 0, -7};
    m.AddTranslation(shift);
    c.Transform(m);
    EXPECT_EQ(c.GetBoundingBox()[0], -895);
    EXPECT_EQ(c.GetBoundingBox()[2], 0);
    c.UpdateBoundingBox();
    EXPECT_EQ(c.GetBoundingBox()[0], -895);
}

// A triangle is collapsed when any two of its corners have equal coordinates, whichever two they are.
TEST(CompactStorage, CollapsedTrianglesHaveTwoEqualCorners)
{
    MStlCompact c;
    for (auto const& v :
         {std::array<std::int64_t, 3>{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}})
        c.AddVertex(v[0], v[1], v[2]);
    struct Row
    {
        unsigned long a, b, c;
        bool collapsed;
    };
    for (Row const& row : {Row{0, 1, 2, false}, Row{3, 0, 1, true}, Row{0, 1, 3, true}, Row{0, 1, 4, true}})
    {
        unsigned long const t = c.AddTriangle(row.a, row.b, row.c);
        EXPECT_EQ(c.GetTriangle(t).IsCollapsed(), row.collapsed) << row.a << row.b << row.c;
    }
}

// Clear empties the edges, the box and the mark information too; a triangle added while marks are kept
// gets the mark 0.
TEST(CompactStorage, ClearEmptiesEdgesTheBoxAndTheMarks)
{
    MStlCompact c;
    unsigned long const a = c.AddVertex(0, 0, 0), b = c.AddVertex(10, 0, 0), d = c.AddVertex(0, 10, 0);
    c.AddTriangle(a, b, d);
    c.AddEdge(a, b);
    c.EnableMarkInfo(true);
    ASSERT_NE(c.GetMarkInfo(), nullptr);
    EXPECT_EQ((*c.GetMarkInfo())[0], 0);
    (*c.GetMarkInfo())[0] = 7;
    // A triangle added while marks are kept starts unmarked.
    unsigned long const second = c.AddTriangle(a, d, b);
    ASSERT_EQ(c.GetMarkInfo()->size(), 2u);
    EXPECT_EQ((*c.GetMarkInfo())[second], 0);
    c.Clear();
    EXPECT_EQ(c.GetNumEdges(), 0u);
    EXPECT_EQ(c.GetMarkInfo(), nullptr);
    EXPECT_EQ(c.GetBoundingBox()[0], std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(c.GetBoundingBox()[4], std::numeric_limits<std::int64_t>::min());
}

// Switching sharing on again keeps the sort list; sharing the vertices of a storage that is shared
// already does nothing, not even sorting them.
TEST(CompactStorage, SharingOnTwiceKeepsItAndASharedStorageIsNotSortedAgain)
{
    MStlCompact c;
    c.EnableVertexSharing(true);
    EXPECT_EQ(c.AddVertex(10, 0, 0), 0u);
    c.EnableVertexSharing(true);
    EXPECT_TRUE(c.IsVertexSharingEnabled());
    EXPECT_EQ(c.AddVertex(10, 0, 0), 0u);
    EXPECT_EQ(c.AddVertex(0, 0, 0), 1u);
    ASSERT_TRUE(c.AreVerticesShared());
    c.ShareVertices(nullptr);
    EXPECT_EQ(c.GetVertex(0).x, 10);
    EXPECT_EQ(c.GetVertex(1).x, 0);
}

// The rules of Rescale one by one: a factor on z alone scales, products are truncated toward zero, two
// negative factors turn without mirroring, a mirror recomputes the normals, and the sort list follows the
// moved vertices. The identity transform changes nothing, not even normals given by the caller.
TEST(CompactStorage, RescaleRulesAndTheIdentityTransform)
{
    std::int64_t const centre[3] = {0, 0, 0};
    {
        MStlCompact c;
        c.AddVertex(3, 0, 3);
        float const zOnly[3] = {1, 1, 2};
        c.Rescale(zOnly, centre);
        EXPECT_EQ(c.GetVertex(0).z, 6);
        float const half[3] = {1.5f, 1, 1};
        c.Rescale(half, centre);
        EXPECT_EQ(c.GetVertex(0).x, 4); // 4.5 truncated
    }
    {
        MStlCompact c;
        unsigned long const a = c.AddVertex(0, 0, 0), b = c.AddVertex(10, 0, 0), d = c.AddVertex(0, 10, 0);
        c.AddTriangle(a, b, d);
        MStlCompact::MVertex* c0 = c.GetTriangle(0).corners[0];
        float const turn[3] = {-1, -1, 1};
        c.Rescale(turn, centre);
        EXPECT_EQ(c.GetTriangle(0).corners[0], c0);
        EXPECT_EQ(c.GetTriangle(0).data.packed.normal[2], 127);
        float const mirrorZ[3] = {1, 1, -1};
        c.Rescale(mirrorZ, centre);
        EXPECT_EQ(c.GetTriangle(0).data.packed.normal[2], -127);
    }
    {
        MStlCompact c;
        c.EnableVertexSharing(true);
        for (std::int64_t x = 0; x < 50; x += 10)
            c.AddVertex(x, 0, 0);
        float const mirror[3] = {-1, 1, 1};
        c.Rescale(mirror, centre);
        for (std::int64_t x = 0; x < 50; x += 10)
            EXPECT_EQ(c.AddVertex(-x, 0, 0), static_cast<unsigned long>(x / 10)) << x;
        EXPECT_EQ(c.GetNumVertices(), 5u);
        // A half turn about z brings them back: the sort list follows a transform as well.
        MMTransformMatrix halfTurn;
        halfTurn.MakeRotationZYX(0, 0, 180);
        c.Transform(halfTurn);
        for (std::int64_t x = 0; x < 50; x += 10)
            EXPECT_EQ(c.AddVertex(x, 0, 0), static_cast<unsigned long>(x / 10)) << x;
        EXPECT_EQ(c.GetNumVertices(), 5u);
    }
    {
        MStlCompact c;
        unsigned long const a = c.AddVertex(0, 0, 0), b = c.AddVertex(10, 0, 0), d = c.AddVertex(0, 10, 0);
        c.AddTriangle(a, b, d, 1.0f, 0.0f, 0.0f);
        MMTransformMatrix identity;
        identity.MakeIdentity();
        c.Transform(identity);
        EXPECT_EQ(c.GetTriangle(0).data.packed.normal[0], 127);
        EXPECT_EQ(c.GetTriangle(0).data.packed.normal[2], 0);
        // Any other transform truncates the coordinates toward zero and recomputes the normals.
        MMTransformMatrix shift;
        shift.MakeIdentity();
        double const by[3] = {0.6, 0, 0};
        shift.AddTranslation(by);
        c.Transform(shift);
        EXPECT_EQ(c.GetVertex(a).x, 0);
        EXPECT_EQ(c.GetVertex(b).x, 10);
        EXPECT_EQ(c.GetTriangle(0).data.packed.normal[0], 0);
        EXPECT_EQ(c.GetTriangle(0).data.packed.normal[2], 127);
    }
}

// Converting back to a standard mesh: an unshared storage doubles the range and shares first (half the
// range), then the points and the triangles take their shares; an empty storage has the range 1. The
// point list is sorted again afterwards.
TEST(CompactStorage, ConvertingToAStandardMeshReportsItsRangeAndSortsThePointList)
{
    std::string const scope = "TrevSDK.Triangles.Data.MStlCompact.ConvertToStlBase";
    using Step = std::pair<std::string, unsigned long long>;
    {
        MStlCompact c;
        AddUnsharedTetrahedron(c); // 12 vertices and 4 triangles before sharing, 4 vertices after
        MStlBase mesh;
        auto progress = std::make_shared<ProgressRecorder>();
        c.ConvertToStlBase(&mesh, progress);
        ASSERT_FALSE(progress->starts.empty());
        EXPECT_EQ(progress->starts[0], std::make_pair(scope, 32ull));
        EXPECT_EQ(progress->nestings, (std::vector<Step>{{scope, 0}, {scope, 16}, {scope, 20}}));
        EXPECT_EQ(static_cast<int>(mesh.GetPointList().GetSortMode()), 1);
        EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 4u);
    }
    {
        MStlCompact c;
        c.EnableVertexSharing(true);
        AddUnsharedTetrahedron(c);
        MStlBase mesh;
        auto progress = std::make_shared<ProgressRecorder>();
        c.ConvertToStlBase(&mesh, progress);
        ASSERT_FALSE(progress->starts.empty());
        EXPECT_EQ(progress->starts[0], std::make_pair(scope, 8ull));
    }
    {
        MStlCompact c;
        MStlBase mesh;
        auto progress = std::make_shared<ProgressRecorder>();
        c.ConvertToStlBase(&mesh, progress);
        ASSERT_FALSE(progress->starts.empty());
        EXPECT_EQ(progress->starts[0], std::make_pair(scope, 1ull));
    }
}

// Filling from a standard mesh starts the box afresh: what the storage held before does not widen it.
TEST(CompactStorage, ConvertingFromAStandardMeshStartsTheBoxAfresh)
{
    MStlCompact c;
    c.AddVertex(-5000, -5000, -5000);
    MStlBase mesh;
    mesh.AddTriangle(mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(10, 0, 0, false),
                     mesh.AddPoint(0, 10, 0, false));
    c.ConvertFromStlBase(&mesh, nullptr);
    EXPECT_EQ(c.GetBoundingBox()[0], 0);
    EXPECT_EQ(c.GetBoundingBox()[1], 0);
}

TEST(CompactStorage, EmptyBoxSentinels)
{
    MStlCompact c;
    EXPECT_EQ(c.GetBoundingBox()[0], std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(c.GetBoundingBox()[5], std::numeric_limits<std::int64_t>::min());
}

TEST(CompactStorage, SignalsMarksAndValidity)
{
    MStlCompact* c = new MStlCompact;
    std::vector<unsigned long> vertices, triangles;
    int destroyed = 0;
    fastsig::connection vc =
        c->vertexAdded.connect([&](MStlCompact&, unsigned long i) { vertices.push_back(i); });
    c->triangleAdded.connect([&](MStlCompact&, unsigned long i) { triangles.push_back(i); });
    fastsig::connection self;
    self = c->vertexAdded.connect([&](MStlCompact&, unsigned long) { self.disconnect(); });
    c->destroyed.connect([&](MStlCompact&) { ++destroyed; });
    MValidityBit geometry(c->GetOwnValidity()._IndexToPtr(0)), topology(c->GetOwnValidity()._IndexToPtr(1));
    geometry.SetValidated();
    topology.SetValidated();
    c->AddVertex(0, 0, 0);
    EXPECT_FALSE(self.connected());
    c->AddVertex(1, 0, 0);
    c->AddVertex(0, 1, 0);
    c->EnableMarkInfo(true);
    c->AddTriangle(0, 1, 2);
    EXPECT_FALSE(geometry.IsValid());
    EXPECT_FALSE(topology.IsValid());
    // An edge changes the geometry field alone.
    geometry.SetValidated();
    topology.SetValidated();
    c->AddEdge(0, 1);
    EXPECT_FALSE(geometry.IsValid());
    EXPECT_TRUE(topology.IsValid());
    geometry.Unregister();
    topology.Unregister();
    ASSERT_NE(c->GetMarkInfo(), nullptr);
    EXPECT_EQ(c->GetMarkInfo()->size(), 1u);
    EXPECT_EQ(vertices, (std::vector<unsigned long>{0, 1, 2}));
    EXPECT_EQ(triangles, (std::vector<unsigned long>{0}));
    c->_CreateRenderVector();
    ASSERT_EQ(c->GetRenderVector().size(), 1u);
    EXPECT_EQ(c->GetRenderVector()[0], &c->GetTriangle(0));
    delete c;
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(vc.connected());
    vc.disconnect(); // safe after the signal is gone
}
