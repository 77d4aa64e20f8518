#include "MeshBuilding.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

namespace
{
// Adds the square (0,0)-(10,10) at height z as two triangles of the current surface.
void AddSquare(MStlCompactHybrid& c, std::int64_t z)
{
    unsigned long const a = c.AddVertex(0, 0, z), b = c.AddVertex(10, 0, z), d = c.AddVertex(10, 10, z),
                        e = c.AddVertex(0, 10, z);
    c.AddTriangle(a, b, d);
    c.AddTriangle(a, d, e);
}

unsigned long CountTriangles(MStlSurface* s)
{
    unsigned long n = 0;
    for (auto* node = s->GetBeginTriangle(); node != nullptr; node = node->next)
        ++n;
    return n;
}
} // namespace

TEST(CompactHybrid, RecordsRunsAndConvertsIntoTheirSurfaces)
{
    MStlBase mesh;
    MStlSurface* first = mesh.AddNewSurface();
    MStlSurface* second = mesh.AddNewSurface();
    MStlCompactHybrid c(&mesh);
    c.EnableVertexSharing(true);
    c.StartAddingSurfaceTriangles(first);
    AddSquare(c, 0);
    c.StartAddingSurfaceTriangles(second);
    AddSquare(c, 5);
    c.StartAddingSurfaceTriangles(first);
    AddSquare(c, 9);
    MStlGraph* converted = mesh.GetGraphsFeature()->AddNewGraph();
    c.StartAddingGraphEdges(converted);
    c.AddEdge(0, 1);
    ASSERT_EQ(c.GetSurfaceRecords().size(), 3u);
    EXPECT_EQ(c.FindSurface(first), c.GetSurfaceRecords()[2].get());
    EXPECT_EQ(c.FindSurface(first)->first, 4u);
    EXPECT_EQ(c.FindSurface(second)->count, 2u);
    EXPECT_EQ(c.GetNumVertices(), 12u);

    c.ConvertToStlBase(&mesh, nullptr);
    EXPECT_EQ(CountTriangles(first), 4u);
    EXPECT_EQ(CountTriangles(second), 2u);
    EXPECT_EQ(c.FindSurface(first), nullptr); // the maps are emptied, the records stay
    EXPECT_EQ(c.FindGraph(converted), nullptr);
    EXPECT_EQ(converted->GetNumEdges(), 1u);
    EXPECT_EQ(c.GetSurfaceRecords().size(), 3u);
    c.Clear();
    EXPECT_TRUE(c.GetSurfaceRecords().empty());
    // Later records of the same graph or contour are the ones found, as for surfaces.
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    auto* contour = reinterpret_cast<MStlSurfaceBorderContour*>(0x40);
    c.StartAddingGraphEdges(graph);
    c.StartNewContour(contour);
    c.StartAddingGraphEdges(graph);
    c.StartNewContour(contour);
    EXPECT_EQ(c.FindGraph(graph), c.GetGraphRecords().back().get());
    EXPECT_EQ(c.FindContour(contour), c.GetContourRecords().back().get());
    // Clearing forgets the records of surfaces, graphs and contours as well as the lists; a triangle
    // added afterwards goes to a new record of no surface.
    c.StartAddingSurfaceTriangles(second);
    AddSquare(c, 0);
    c.Clear();
    EXPECT_EQ(c.FindSurface(second), nullptr);
    EXPECT_EQ(c.FindGraph(graph), nullptr);
    EXPECT_EQ(c.FindContour(contour), nullptr);
    AddSquare(c, 0);
    ASSERT_NE(c.FindSurface(nullptr), nullptr);
    EXPECT_EQ(c.FindSurface(nullptr)->count, 2u);
}

// An empty storage widens nothing; edges keep the parent's edge masks ahead of the storage's edge count.
TEST(CompactHybrid, AnEmptyStorageWidensNothingAndEdgesSizeTheEdgeMasks)
{
    MStlBase mesh;
    mesh.GetPointList().AddPoint(0, 0, 0, false);
    mesh.GetPointList().AddPoint(10, 20, 30, false);
    auto const before = mesh.GetExtremes();
    MStlCompactHybrid c(&mesh);
    c.UpdateParentBoundingBox();
    auto const& after = mesh.GetExtremes();
    EXPECT_EQ((std::array<long, 6>{after[0], after[1], after[2], after[3], after[4], after[5]}),
              (std::array<long, 6>{before[0], before[1], before[2], before[3], before[4], before[5]}));
    c.AddEdge(c.AddVertex(0, 0, 0), c.AddVertex(1, 0, 0));
    EXPECT_GE(mesh.GetMasks().GetCompactEdgeMasks().GetIndexCount(), 1u);
}

// Every vertex added keeps the parent's point masks one entry ahead of the storage's vertex count.
TEST(CompactHybrid, AddedVerticesKeepTheParentsPointMasksOneAhead)
{
    MStlBase mesh;
    MStlCompactHybrid c(&mesh);
    for (std::int64_t i = 0; i < 3; ++i)
        c.AddVertex(i, 0, 0);
    EXPECT_GE(mesh.GetMasks().GetCompactPointMasks().GetIndexCount(), 4u);
}

TEST(CompactHybrid, MarksParentValidityUnlessBlocked)
{
    MStlBase mesh;
    MStlCompactHybrid c(&mesh);
    MValidityBit geometry(mesh.GetValidity()._IndexToPtr(0));
    // A new storage marks its parent's fields from the start.
    geometry.SetValidated();
    AddSquare(c, 0);
    EXPECT_FALSE(geometry.IsValid());
    geometry.SetValidated();
    c._TemporarilyBlockParentInvalidation(true);
    AddSquare(c, 0);
    EXPECT_TRUE(geometry.IsValid());
    c._TemporarilyBlockParentInvalidation(false);
    AddSquare(c, 1);
    EXPECT_FALSE(geometry.IsValid());
    geometry.SetValidated();
    MStlCompactHybrid empty(&mesh);
    empty._Invert();
    EXPECT_TRUE(geometry.IsValid());
    MValidityBit topology(mesh.GetValidity()._IndexToPtr(1));
    topology.SetValidated();
    c._Invert();
    EXPECT_FALSE(geometry.IsValid());
    EXPECT_FALSE(topology.IsValid());
    EXPECT_EQ(c.GetTriangle(0).data.packed.normal[2], -127);
    // A move marks the point positions as well.
    MValidityBit positions(mesh.GetValidity()._IndexToPtr(2));
    positions.SetValidated();
    c.Translate(1, 0, 0);
    EXPECT_FALSE(positions.IsValid());
    positions.Unregister();
    topology.Unregister();
    geometry.Unregister();
}

TEST(CompactHybrid, NameBelongsToTheParentAndTransformsWidenItsExtremes)
{
    MStlBase mesh;
    MStlCompactHybrid c(&mesh);
    c.SetName("part");
    EXPECT_STREQ(mesh.GetName(), "part");
    EXPECT_EQ(c.GetName(), "part");
    AddSquare(c, 0);
    c.Translate(100, 0, 0);
    EXPECT_EQ(mesh.GetExtremes()[1], 110);
}

// Both corners of the compact box widen the mesh's box, each coordinate in its place.
TEST(CompactHybrid, TransformsWidenTheMeshBoxAtBothCorners)
{
    MStlBase mesh;
    MStlCompactHybrid c(&mesh);
    c.AddTriangle(c.AddVertex(100, 5, 7), c.AddVertex(110, 5, 7), c.AddVertex(110, 50, 9));
    c.Translate(1, 0, 0);
    auto& box = mesh.GetExtremes();
    EXPECT_EQ((std::array<long, 6>{box[0], box[1], box[2], box[3], box[4], box[5]}),
              (std::array<long, 6>{101, 111, 5, 50, 7, 9}));
}

// After a mesh has gone over to compact storage, changes of the compact form mark the mesh's fields again.
TEST(CompactHybrid, AfterTheSwitchChangesMarkTheMeshAgain)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Compact));
    MValidityBit geometry(mesh.GetValidity()._IndexToPtr(0));
    geometry.SetValidated();
    AddSquare(mesh.GetHybrid().GetCompact(), 5);
    EXPECT_FALSE(geometry.IsValid());
    geometry.Unregister();
}

TEST(CompactHybrid, ContourRunsSurviveClear)
{
    MStlBase mesh;
    MStlCompactHybrid c(&mesh);
    c.StartNewContour(nullptr);
    c.AddContourPoint(3);
    c.AddContourPoint(4);
    c.Clear();
    auto* run = c.StartNewContour(nullptr);
    EXPECT_EQ(run->first, 2u);
    c.AddContourPoint(7);
    EXPECT_EQ(run->count, 1u);
    EXPECT_EQ(c.GetContourPoints()[2], 7u);
}

// Sharing the vertices renumbers the contour points with them: each still names its coordinates.
TEST(CompactHybrid, ContourPointsFollowTheSharedVertices)
{
    MStlBase mesh;
    MStlCompactHybrid c(&mesh);
    using Point = std::array<std::int64_t, 3>;
    std::vector<Point> const points = {{0, 0, 0},  {10, 0, 0},  {0, 10, 0},
                                       {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    for (Point const& p : points)
        c.AddVertex(p[0], p[1], p[2]);
    c.AddTriangle(0, 1, 2);
    c.AddTriangle(3, 4, 5);
    auto* run = c.StartNewContour(nullptr);
    for (std::uint64_t i : {3u, 4u, 5u})
        c.AddContourPoint(i);
    ASSERT_FALSE(c.AreVerticesShared());
    c.ShareVertices(nullptr);
    ASSERT_EQ(c.GetNumVertices(), 4u);
    for (unsigned long k = 0; k < 3; ++k)
    {
        MStlCompact::MVertex const& v =
            c.GetVertex(static_cast<unsigned long>(c.GetContourPoints()[run->first + k]));
        EXPECT_EQ((Point{v.x, v.y, v.z}), points[3 + k]) << k;
    }
}

TEST(CompactHybrid, BadEdgesOfSingleTriangleAndClosedBox)
{
    MStlBase mesh;
    MStlCompactHybrid c(&mesh);
    unsigned long const a = c.AddVertex(0, 0, 0), b = c.AddVertex(10, 0, 0), d = c.AddVertex(0, 10, 0);
    c.AddTriangle(a, b, d);
    c._CalculateBadEdges(nullptr);
    ASSERT_EQ(c.GetContourRecords().size(), 1u);
    auto const& run = *c.GetContourRecords()[0];
    ASSERT_EQ(run.count, 3u);
    // Shared and sorted by z, x, y: (0,0,0) 0, (0,10,0) 1, (10,0,0) 2.
    EXPECT_EQ(c.GetContourPoints()[run.first], 0u);
    EXPECT_EQ(c.GetContourPoints()[run.first + 1], 2u);
    EXPECT_EQ(c.GetContourPoints()[run.first + 2], 1u);
    EXPECT_EQ(mesh.GetBorderBadEdges(false)->GetNumContours(), 1u);
    EXPECT_EQ(c.GetNeighbourOffsets(), nullptr);
    // A second calculation starts from clean edge flags: it finds the same contour again.
    mesh.GetBorderBadEdges(false)->ClearBorder();
    c._CalculateBadEdges(nullptr);
    ASSERT_EQ(c.GetContourRecords().size(), 2u);
    EXPECT_EQ(c.GetContourRecords()[1]->count, 3u);

    MStlBase closed;
    MeshBuild::AddBox(closed, 0, 0, 0, 10, 10, 10);
    MStlCompactHybrid box(&closed);
    box.ConvertFromStlBase(&closed, nullptr);
    box._CalculateBadEdges(nullptr);
    EXPECT_TRUE(box.GetContourRecords().empty());
}

TEST(CompactHybrid, BadEdgesOfBoxWithoutLidFormOneSquare)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    // Drop the two triangles of the top face (z = 10 on all corners).
    std::vector<MStlTriangle*> top;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        bool all = true;
        for (int k = 0; k < 3; ++k)
            all &= node->element.GetPoint(k)->GetZ() == 10;
        if (all)
            top.push_back(&node->element);
    });
    ASSERT_EQ(top.size(), 2u);
    for (MStlTriangle* t : top)
        mesh.RemoveTriangle(t);
    MStlCompactHybrid c(&mesh);
    c.ConvertFromStlBase(&mesh, nullptr);
    c._CalculateBadEdges(nullptr);
    ASSERT_EQ(c.GetContourRecords().size(), 1u);
    EXPECT_EQ(c.GetContourRecords()[0]->count, 4u);
    for (unsigned long k = 0; k < 4; ++k)
        EXPECT_EQ(c.GetVertex(c.GetContourPoints()[k]).z, 10);
}
