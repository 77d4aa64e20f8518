#include "MeshBuilding.h"

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompact.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Corners = std::array<std::array<long, 3>, 3>;

using MeshBuild::SortedTriangles;

std::vector<Corners> SortedTriangles(MStlCompact const& c)
{
    std::vector<Corners> result;
    for (unsigned long i = 0; i < c.GetNumTriangles(); ++i)
    {
        Corners t;
        for (int k = 0; k < 3; ++k)
        {
            auto const* v = c.GetTriangle(i).corners[k];
            t[k] = {static_cast<long>(v->x), static_cast<long>(v->y), static_cast<long>(v->z)};
        }
        result.push_back(t);
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Records every surface announced to the storage.
class RecordingCompact : public MStlCompact
{
public:
    void StartAddingSurfaceTriangles(MStlSurface* surface) override
    {
        surfaces.push_back({surface, GetNumTriangles()});
    }
    std::vector<std::pair<MStlSurface*, unsigned long>> surfaces;
};
} // namespace

TEST(CompactConversion, BoxRoundTripsThroughCompact)
{
    MStlBase source;
    MeshBuild::AddBox(source, 0, 0, 0, 1000, 2000, 3000);
    source.SetName("box");
    RecordingCompact compact;
    compact.ConvertFromStlBase(&source, nullptr);
    EXPECT_EQ(compact.GetNumVertices(), 8u);
    EXPECT_EQ(compact.GetNumTriangles(), 12u);
    EXPECT_TRUE(compact.AreVerticesShared());
    EXPECT_EQ(compact.GetName(), "box");
    ASSERT_EQ(compact.surfaces.size(), 1u);
    EXPECT_EQ(compact.surfaces[0].second, 0u);
    EXPECT_EQ(SortedTriangles(compact), SortedTriangles(source));
    EXPECT_EQ(compact.GetBoundingBox()[3], 1000);
    EXPECT_EQ(compact.GetBoundingBox()[5], 3000);
    // The compact copy of a closed box is closed.
    compact.EnableNeighbourInfo(true);
    for (unsigned long t = 0; t < compact.GetNumTriangles(); ++t)
        for (signed char e = 0; e < 3; ++e)
            EXPECT_NE(compact.GetNeighbour(compact.GetTriangle(t), e), nullptr);
    compact.EnableNeighbourInfo(false);

    MStlBase target;
    compact.ConvertToStlBase(&target, nullptr);
    EXPECT_TRUE(compact.IsLinked());
    EXPECT_EQ(target.GetNumTriangles(), 12u);
    EXPECT_EQ(MeshBuild::Coordinates(target).size(), 8u);
    EXPECT_EQ(SortedTriangles(target), SortedTriangles(source));
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(target), MeshBuild::Volume(source));
    EXPECT_STREQ(target.GetName(), "box");
    // Triangle links name the mesh triangles in order.
    std::vector<MStlTriangle*> made;
    target.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { made.push_back(&node->element); });
    for (unsigned long i = 0; i < 12; ++i)
        EXPECT_EQ(compact.GetTriangle(i).data.link, made[i]);
    compact._ResetStlBaseLinks();
    EXPECT_FALSE(compact.IsLinked());
    EXPECT_EQ(compact.GetVertex(7).index, 7u);
    for (unsigned long i = 0; i < compact.GetNumVertices(); ++i)
        EXPECT_EQ(compact.GetVertex(i).index, i);
    // Every triangle's slot holds its normal again, not the link.
    for (unsigned long t = 0; t < compact.GetNumTriangles(); ++t)
    {
        MStlCompact::MTriangle fresh = compact.GetTriangle(t);
        fresh._CalculateNormal();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(compact.GetTriangle(t).data.packed.normal[k], fresh.data.packed.normal[k]) << t;
    }
}

// A conversion replaces what the storage held: converting the same mesh again gives the same counts.
TEST(CompactConversion, ConvertingAgainReplacesTheVerticesAndTriangles)
{
    MStlBase source;
    MeshBuild::AddBox(source, 0, 0, 0, 1000, 2000, 3000);
    MStlCompact compact;
    compact.ConvertFromStlBase(&source, nullptr);
    compact.ConvertFromStlBase(&source, nullptr);
    EXPECT_EQ(compact.GetNumVertices(), 8u);
    EXPECT_EQ(compact.GetNumTriangles(), 12u);
    EXPECT_EQ(SortedTriangles(compact), SortedTriangles(source));
}

TEST(CompactConversion, TriangleMarksTravelBothWays)
{
    MStlBase source;
    MeshBuild::AddBox(source, 0, 0, 0, 1000, 1000, 1000);
    std::vector<MStlTriangle*> triangles;
    source.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    ASSERT_EQ(triangles.size(), 12u);
    triangles[3]->SetMarkByte(5);
    MStlCompact compact;
    compact.ConvertFromStlBase(&source, nullptr);
    ASSERT_NE(compact.GetMarkInfo(), nullptr);
    EXPECT_EQ((*compact.GetMarkInfo())[3], 5u);
    EXPECT_EQ((*compact.GetMarkInfo())[4], 0u);

    MStlBase target;
    compact.ConvertToStlBase(&target, nullptr);
    std::vector<int> marks;
    target.ForEachTriangle(
        [&](DLIST_ELEMENT<MStlTriangle>* node) { marks.push_back(node->element.GetMarkByte()); });
    std::vector<int> expected(12, 0);
    expected[3] = 5;
    EXPECT_EQ(marks, expected);
}

// The conversion gives every point and triangle the mask index of its compact element, exchanging indices
// with the element that held it, so each mask value is found at the compact index of its element while the
// standard mesh still reads the same values through its elements.
TEST(CompactConversion, ElementsTakeTheMaskIndexOfTheirCompactElement)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 2000, 3000);
    // The sorted point list and a re-added triangle put list order and mask order apart.
    DLIST_ELEMENT<MStlTriangle>* first = mesh.GetMainSurface()->GetBeginTriangle();
    MStlPoint* corners[3] = {first->element.GetPoint(0), first->element.GetPoint(1), first->element.GetPoint(2)};
    mesh.RemoveTriangle(first);
    mesh.AddTriangle(corners[0], corners[1], corners[2]);
    MDataMask<MStlPoint, long> pointValues(mesh.GetMasks(), -1);
    MDataMask<MStlTriangle, long> triangleValues(mesh.GetMasks(), -1);
    auto pointValue = [](MStlPoint const& p) { return p.GetX() + 7 * p.GetY() + 13 * p.GetZ(); };
    auto triangleValue = [&](MStlTriangle const& t) {
        return pointValue(*t.GetPoint(0)) + 3 * pointValue(*t.GetPoint(1)) + 5 * pointValue(*t.GetPoint(2));
    };
    std::vector<MStlPoint*> points;
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
    {
        points.push_back(&node->element);
        pointValues.SetInfo(node->element, pointValue(node->element));
    }
    std::vector<MStlTriangle*> triangles;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        triangles.push_back(&node->element);
        triangleValues.SetInfo(node->element, triangleValue(node->element));
    });
    bool apart = false;
    for (std::size_t i = 0; i < points.size(); ++i)
        apart = apart || points[i]->GetMaskIndex() != i;
    ASSERT_TRUE(apart);

    MStlCompact compact;
    compact.ConvertFromStlBase(&mesh, nullptr);
    ASSERT_EQ(compact.GetNumVertices(), points.size());
    for (unsigned long i = 0; i < points.size(); ++i)
    {
        EXPECT_EQ(points[i]->GetMaskIndex(), i);
        EXPECT_EQ(pointValues.GetInfo(*points[i]), pointValue(*points[i]));
        MStlCompact::MVertex const& v = compact.GetVertex(i);
        EXPECT_EQ(pointValues.GetInfo(i), static_cast<long>(v.x + 7 * v.y + 13 * v.z));
    }
    ASSERT_EQ(compact.GetNumTriangles(), triangles.size());
    for (unsigned long i = 0; i < triangles.size(); ++i)
    {
        EXPECT_EQ(triangles[i]->GetMaskIndex(), i);
        EXPECT_EQ(triangleValues.GetInfo(i), triangleValue(*triangles[i]));
    }
}

TEST(CompactConversion, UnsharedStorageIsSharedFirstAndCollapsedTrianglesAreRefused)
{
    MStlCompact compact;
    // Two triangles of a square with unshared corners and one triangle whose corners collapse.
    long const sq[6][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (int t = 0; t < 2; ++t)
    {
        unsigned long i[3];
        for (int k = 0; k < 3; ++k)
            i[k] = compact.AddVertex(sq[t * 3 + k][0], sq[t * 3 + k][1], sq[t * 3 + k][2]);
        compact.AddTriangle(i[0], i[1], i[2]);
    }
    unsigned long a = compact.AddVertex(0, 0, 0), b = compact.AddVertex(0, 0, 0),
                  c = compact.AddVertex(5, 5, 0);
    compact.AddTriangle(a, b, c);
    ASSERT_FALSE(compact.AreVerticesShared());
    MStlBase target;
    compact.ConvertToStlBase(&target, nullptr);
    EXPECT_EQ(compact.GetNumVertices(), 5u);
    EXPECT_EQ(target.GetNumTriangles(), 2u);
    EXPECT_EQ(compact.GetTriangle(2).data.link, nullptr);
    EXPECT_NE(compact.GetTriangle(1).data.link, nullptr);
}

TEST(CompactNormals, CornersTooFarApartForTheirDifferencesGiveNoNormalAndNoOverflow)
{
    // Corners near the ends of the 64-bit range, as a damaged file may hold: their differences do not fit
    // the coordinates' type and their cross product not a float. The triangle gets no normal (the bytes of
    // a degenerate one); a sound triangle beside it still gets its own.
    MStlCompact compact;
    std::int64_t const far = 9'000'000'000'000'000'000;
    unsigned long const a = compact.AddVertex(-far, -far, -far), b = compact.AddVertex(far, -far, -far),
                        c = compact.AddVertex(-far, far, far);
    compact.AddTriangle(a, b, c);
    unsigned long const d = compact.AddVertex(0, 0, 0), e = compact.AddVertex(10, 0, 0),
                        f = compact.AddVertex(0, 10, 0);
    compact.AddTriangle(d, e, f);
    auto const& wide = compact.GetTriangle(0).data.packed.normal;
    EXPECT_EQ(wide[0], 0);
    EXPECT_EQ(wide[1], 0);
    EXPECT_EQ(wide[2], 0);
    auto const& sound = compact.GetTriangle(1).data.packed.normal;
    EXPECT_EQ(sound[0], 0);
    EXPECT_EQ(sound[1], 0);
    EXPECT_EQ(sound[2], 127);
}

// Vertices moved in place are found at their new coordinates by the vertex sharing once the move is told.
TEST(CompactConversion, SharingFindsVerticesWhereTheyWereMoved)
{
    MStlBase source;
    MeshBuild::AddBox(source, 0, 0, 0, 1000, 2000, 3000);
    MStlCompact compact;
    compact.ConvertFromStlBase(&source, nullptr);
    compact.EnableVertexSharing(true);
    for (unsigned long i = 0; i < compact.GetNumVertices(); ++i)
    {
        MStlCompact::MVertex const& v = compact.GetVertex(i);
        compact._SetVertex(i, 50000 - v.x, v.y, 7000 - v.z); // an order of their own
    }
    compact._OnVerticesMoved();
    unsigned long const n = compact.GetNumVertices();
    for (unsigned long i = 0; i < n; ++i)
    {
        MStlCompact::MVertex const v = compact.GetVertex(i);
        EXPECT_EQ(compact.AddVertex(v.x, v.y, v.z), i);
    }
    EXPECT_EQ(compact.GetNumVertices(), n);
}
