#include "SaxMeshSupport.h"
#include "TopologyTestSupport.h"

#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/editing/MStlMarkTrianglesByMasks.h"
#include "triangles/data/editing/MStlMarkTrianglesSax.h"
#include "triangles/data/editing/MStlMarkedTrianglesInfo.h"
#include "triangles/data/editing/MStlMarkedTrianglesUtils.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TopologyTest;

namespace
{
std::vector<MStlTriangle*> TrianglesOf(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// A flat grid of n x n squares (two triangles each) in z = 0.
void AddGrid(MStlBase& mesh, int n, long step, long z = 0)
{
    std::vector<MStlPoint*> p;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            p.push_back(mesh.GetPointList().AddPoint(i * step, j * step, z, true));
    auto at = [&](int i, int j) { return p[static_cast<std::size_t>(j * (n + 1) + i)]; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            mesh.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    mesh.UpdateNormals(true);
}

TEST(MaskStrategy, KeepsModesInMasksAndIgnoresVisibility)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    auto t = TrianglesOf(mesh);
    MStlMarkTrianglesByMasks* masks = MStlMarkTrianglesByMasks::GetDependency(&mesh, true);
    ASSERT_NE(masks, nullptr);
    EXPECT_EQ(MStlMarkTrianglesByMasks::GetDependency(&mesh, false), masks);
    masks->MarkTriangleInMode(*t[0], 3);
    EXPECT_EQ(masks->GetNumMasks(), 4);
    EXPECT_EQ(masks->GetTriangleBits(*t[0]), 8u);
    EXPECT_EQ(t[0]->GetMarkByte(), 0); // the triangle's own byte is not used
    t[0]->SetVisibleFlag(false);
    EXPECT_TRUE(masks->IsTriangleMarked(*t[0]));
    masks->SetTriangleBits(*t[1], 0x105);
    EXPECT_EQ(masks->GetTriangleBits(*t[1]), 5u);
    EXPECT_EQ(masks->GetMarkedTrianglesInfo().CountMarked(), 2u);
    masks->UnmarkTriangle(*t[1]);
    EXPECT_FALSE(masks->IsTriangleMarked(*t[1]));
    EXPECT_EQ(masks->GetMarkedTrianglesInfo().CountMarked(), 1u);
}

TEST(DefaultStrategyEntryPoints, ModeBitsVisibilityAndToggles)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    auto t = TrianglesOf(mesh);
    IStlMarkTriangles& s = mesh.GetMarkTriangles();
    s.SetTriangleBits(*t[0], 0x105);
    EXPECT_EQ(t[0]->GetMarkByte(), 5);
    t[1]->SetMarkByte(12);
    EXPECT_EQ(t[1]->GetMarkMode(), 2);
    EXPECT_EQ(t[2]->GetMarkMode(), 0);
    t[2]->MarkInMode(3);
    t[2]->Mark();
    EXPECT_EQ(t[2]->GetMarkByte(), 1);
    t[3]->Mark();
    t[3]->MakeInvisible();
    EXPECT_FALSE(t[3]->IsMarked());
    EXPECT_FALSE(t[3]->IsMarkedAnyMode()); // hiding cleared the marks
    t[3]->SetMarkByte(1);
    EXPECT_FALSE(t[3]->IsMarked());
    EXPECT_TRUE(t[3]->IsMarkedAnyMode());
    EXPECT_FALSE(t[3]->IsVisibleAndMarked());
    t[3]->ToggleVisibility();
    EXPECT_TRUE(t[3]->IsVisible());
    t[4]->ToggleMark();
    EXPECT_TRUE(t[4]->IsMarked());
    t[4]->ToggleMark();
    EXPECT_FALSE(t[4]->IsMarked());
}

TEST(RegionWalks, MarkAllNeighboursShowsHiddenOnesAndEndsMarked)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    auto t = TrianglesOf(mesh);
    t[5]->MakeInvisible();
    t[0]->MarkAllNeighbours(false);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 12u);
    EXPECT_TRUE(t[5]->IsVisible());
    mesh.UnMark();
    t[7]->MakeInvisible();
    t[0]->MarkAllNeighbours(true);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 11u);
    t[0]->UnmarkAllMarkedNeighbours();
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 0u);
    t[0]->MarkAllNeighbours(true);
    t[0]->UnmarkAllNeighbours(true);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 0u);
}

TEST(RegionWalks, SurfaceWalkStopsAtSharpEdgesAndSurfaces)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    mesh.UpdateNormals(true);
    auto t = TrianglesOf(mesh);
    t[0]->MarkAllSurfaceNeighbours(1, 0.99f, true);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 2u); // one face
    t[0]->UnmarkAllSurfaceNeighbours(1, 0.99f, true);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 0u);
    t[0]->MarkAllSurfaceNeighbours(1, -1.0f, true);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 12u);
}

TEST(RegionWalks, WalksDoNotCrossOpenOrInconsistentEdges)
{
    MStlBase mesh;
    // Two triangles sharing edge 1-2 in the same direction (inconsistent), and one beyond an open edge.
    AddMesh(mesh, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, {{0, 1, 2}, {1, 2, 3}});
    auto t = TrianglesOf(mesh);
    t[0]->MarkAllNeighbours(true);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 1u);
}

TEST(RegionWalks, SameColourWalkTogglesTheConnectedColouredRegion)
{
    MStlBase mesh;
    AddGrid(mesh, 2, 10);
    auto t = TrianglesOf(mesh);
    for (MStlTriangle* u : t)
        u->SetRGB(0x112233);
    t[7]->SetRGB(0x445566);
    t[0]->MarkAllNeighboursWithSameColor(1);
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 7u);
    t[7]->Mark();
    t[0]->MarkAllNeighboursWithSameColor(1); // marked seed: unmarks its colour's region only
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 1u);
    EXPECT_TRUE(t[7]->IsMarked());
}

TEST(Curvature, FlatIsZeroBigTrianglesAreZeroAndZeroEdgesAddNothing)
{
    MStlBase flat;
    AddGrid(flat, 2, 1000);
    EXPECT_EQ(TrianglesOf(flat)[0]->EstimateLocalCurvature(), 0.0);
    MStlBase big;
    AddCube(big, 20 * 10000);
    big.UpdateNormals(true);
    EXPECT_EQ(TrianglesOf(big)[0]->EstimateLocalCurvature(), 0.0);
    MStlBase small;
    AddCube(small, 10000); // 1 mm cube: sharp edges curve strongly
    small.UpdateNormals(true);
    double const k = TrianglesOf(small)[0]->EstimateLocalCurvature();
    EXPECT_GT(k, 0.5);
    EXPECT_TRUE(std::isfinite(k));
    // A collapsed corner pair: the zero-length edge is skipped and the estimate stays finite.
    MStlBase degenerate;
    AddMesh(degenerate, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {0, 0, 1000}},
            {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}});
    degenerate.UpdateNormals(true);
    EXPECT_TRUE(std::isfinite(TrianglesOf(degenerate)[0]->EstimateLocalCurvature()));
    TrianglesOf(flat)[0]->MarkAllCurvatureNeighbours(1, 0.5, false, true);
    EXPECT_EQ(flat.GetNumberOfMarkedTriangles(), 8u);
    TrianglesOf(flat)[0]->UnmarkAllCurvatureNeighbours(1, 0.5, false, true);
    EXPECT_EQ(flat.GetNumberOfMarkedTriangles(), 0u);
}

// Two triangles folded along a shared edge: the vertex normals weigh each triangle's normal by its corner
// angle, and the estimate is the largest corner value (computed apart from the formula, 1/mm).
TEST(Curvature, FoldedPairFollowsTheAngleWeightedVertexNormals)
{
    MStlBase mesh;
    AddMesh(mesh, {{0, 0, 0}, {0, 1000, 0}, {1000, 0, 0}, {-1000, 500, 800}}, {{0, 1, 2}, {1, 0, 3}});
    mesh.UpdateNormals(true);
    EXPECT_NEAR(TrianglesOf(mesh)[0]->EstimateLocalCurvature(), 5.0829467, 1e-4);
    EXPECT_NEAR(TrianglesOf(mesh)[1]->EstimateLocalCurvature(), 5.0829467, 1e-4);
    // The same pair mirrored (x and y exchanged) has the same estimate.
    MStlBase mirrored;
    AddMesh(mirrored, {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {500, -1000, 800}}, {{0, 1, 2}, {1, 0, 3}});
    mirrored.UpdateNormals(true);
    EXPECT_NEAR(TrianglesOf(mirrored)[0]->EstimateLocalCurvature(), 5.0829467, 1e-4);
    EXPECT_NEAR(TrianglesOf(mirrored)[1]->EstimateLocalCurvature(), 5.0829467, 1e-4);
}

TEST(Selections, CopyAndSwapStopAtTheShorterMesh)
{
    MStlBase big, small;
    AddGrid(big, 2, 10);
    AddGrid(small, 1, 10);
    auto b = TrianglesOf(big);
    auto s = TrianglesOf(small);
    for (MStlTriangle* t : b)
        t->Mark();
    big.GetMarkTriangles().CopyTo(small.GetMarkTriangles());
    EXPECT_EQ(small.GetNumberOfMarkedTriangles(), 2u);
    small.GetMarkTriangles().UnmarkAll();
    small.GetMarkTriangles().CopyTo(big.GetMarkTriangles());
    EXPECT_EQ(big.GetNumberOfMarkedTriangles(), 6u);
    s[0]->Mark();
    big.GetMarkTriangles().SwapWith(small.GetMarkTriangles());
    EXPECT_EQ(big.GetNumberOfMarkedTriangles(), 7u);
    EXPECT_EQ(small.GetNumberOfMarkedTriangles(), 0u);
    big.GetMarkTriangles().ToggleAll();
    EXPECT_EQ(big.GetNumberOfMarkedTriangles(), 1u);
}

TEST(Selections, MarkAllAndTheTargetsBorderAfterACopy)
{
    MStlBase mesh;
    AddGrid(mesh, 2, 10);
    auto t = TrianglesOf(mesh);
    mesh.GetMarkTriangles().MarkAll();
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), t.size());
    mesh.GetMarkTriangles().UnmarkAll();
    EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 0u);

    // The copy's target recomputes its border once the copy has put it out of date.
    MStlMarkTrianglesByMasks masks(&mesh);
    MStlMarkedTrianglesInfo& info = masks.GetMarkedTrianglesInfo();
    info._CalculateBorder();
    ASSERT_NE(info.GetBorder(), nullptr);
    EXPECT_EQ(info.GetBorder()->GetNumContours(), 0u);
    t[0]->Mark();
    mesh.GetMarkTriangles().CopyTo(masks);
    EXPECT_TRUE(info.IsBorderValid());
    ASSERT_EQ(info.GetBorder()->GetNumContours(), 1u);
    EXPECT_EQ(ContourPoints(info.GetBorder()->GetFirstContour()).size(), 3u);

    // Switched off, the border is destroyed and not calculated; switched on, it is made again.
    info.SetBorderOfMarkedTriangles(false);
    EXPECT_EQ(info.GetBorder(), nullptr);
    info._CalculateBorder();
    EXPECT_EQ(info.GetBorder(), nullptr);
    info.SetBorderOfMarkedTriangles(true);
    info._CalculateBorder();
    ASSERT_NE(info.GetBorder(), nullptr);
    EXPECT_EQ(info.GetBorder()->GetNumContours(), 1u);
}

TEST(Selections, MarkedTrianglesAreRemovedWithTheirFreePoints)
{
    MStlBase mesh;
    AddGrid(mesh, 1, 10);
    AddCube(mesh, 10);
    auto t = TrianglesOf(mesh);
    t[0]->Mark();
    t[1]->Mark();
    unsigned long const points = mesh.GetPointList().GetNumberOfPoints();
    EXPECT_EQ(MStlMarkedTrianglesUtils::RemoveMarkedTriangles(mesh, true, nullptr), 2u);
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
    EXPECT_LT(mesh.GetPointList().GetNumberOfPoints(), points);
}

TEST(MarkedBorder, ContoursOfOneTriangleARegionWithAHoleAndTouchingRegions)
{
    MStlBase mesh;
    AddGrid(mesh, 3, 10);
    auto t = TrianglesOf(mesh);
    MStlSurfaceBorder* border = mesh.GetBorderOfMarkedTriangles();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->GetNumContours(), 0u);
    t[8]->Mark();
    border = mesh.GetBorderOfMarkedTriangles();
    ASSERT_EQ(border->GetNumContours(), 1u);
    EXPECT_EQ(ContourPoints(border->GetFirstContour()).size(), 3u);
    EXPECT_TRUE(border->GetFirstContour()->IsClosed());
    // Everything but the middle square: an outer contour and one around the hole.
    mesh.Mark();
    t[8]->Unmark();
    t[9]->Unmark();
    border = mesh.GetBorderOfMarkedTriangles();
    EXPECT_EQ(border->GetNumContours(), 2u);
    for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        EXPECT_TRUE(c->IsClosed());
    // A neighbour marked in another mode is across a border edge.
    mesh.UnMark();
    t[0]->Mark();
    t[1]->MarkInMode(2);
    border = mesh.GetBorderOfMarkedTriangles();
    EXPECT_EQ(border->GetNumContours(), 2u);
}

TEST(MarkedBorder, TouchingRegionsHiddenNeighboursAndAnEdgeOfFourTriangles)
{
    struct Count
    {
        std::size_t contours = 0, points = 0;
        bool closed = true;
    };
    auto count = [](MStlBase& mesh) {
        Count c;
        MStlSurfaceBorder* border = mesh.GetBorderOfMarkedTriangles();
        for (auto* k = border->GetFirstContour(); k != nullptr; k = k->GetNextContour())
        {
            ++c.contours;
            c.points += ContourPoints(k).size();
            c.closed = c.closed && k->IsClosed();
        }
        return c;
    };
    {
        // Squares (0, 0) and (1, 1) of the grid touch at one point only: two contours of four points.
        MStlBase mesh;
        AddGrid(mesh, 3, 10);
        auto t = TrianglesOf(mesh);
        for (int i : {0, 1, 8, 9})
            t[i]->Mark();
        Count const c = count(mesh);
        EXPECT_EQ(c.contours, 2u);
        EXPECT_EQ(c.points, 8u);
        EXPECT_TRUE(c.closed);
    }
    {
        // A hidden neighbour with its mark byte set does not belong to the region.
        MStlBase mesh;
        AddGrid(mesh, 3, 10);
        auto t = TrianglesOf(mesh);
        t[0]->Mark();
        t[1]->MakeInvisible();
        t[1]->Mark();
        EXPECT_TRUE(t[1]->IsMarkedAnyMode());
        Count const c = count(mesh);
        EXPECT_EQ(c.contours, 1u);
        EXPECT_EQ(c.points, 3u);
        EXPECT_EQ(mesh.GetNumberOfMarkedTriangles(), 1u);
    }
    {
        // Four triangles on the edge a-b, two running each way: paired first with first and second with
        // second, so a-b is no border edge and two quadrilaterals remain.
        MStlBase mesh;
        MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
        MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
        mesh.AddTriangle(a, b, mesh.AddPoint(5, 10, 0, false));
        mesh.AddTriangle(a, b, mesh.AddPoint(5, 5, 10, false));
        mesh.AddTriangle(b, a, mesh.AddPoint(5, -10, 0, false));
        mesh.AddTriangle(b, a, mesh.AddPoint(5, -5, 10, false));
        mesh.UpdateNormals(true);
        mesh.Mark();
        Count const c = count(mesh);
        EXPECT_EQ(c.contours, 2u);
        EXPECT_EQ(c.points, 8u);
        EXPECT_TRUE(c.closed);
    }
    {
        // The same edge with the first triangle of one direction hidden (with or without its mark byte), or
        // marked in another mode: it is not counted, so the second of that direction pairs with the first of
        // the other, and the last one is left on its own (the one in another mode is a region of its own).
        // Three triangles on the edge, one running one way: it pairs with the first of the other two.
        enum Variant
        {
            Hidden,
            HiddenWithItsMarkByte,
            OtherMode,
            Three
        };
        for (Variant const variant : {Hidden, HiddenWithItsMarkByte, OtherMode, Three})
        {
            MStlBase mesh;
            MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
            MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
            MStlTriangle* first = &mesh.AddTriangle(a, b, mesh.AddPoint(5, 10, 0, false), nullptr)->element;
            if (variant != Three)
                mesh.AddTriangle(a, b, mesh.AddPoint(5, 5, 10, false));
            mesh.AddTriangle(b, a, mesh.AddPoint(5, -10, 0, false));
            mesh.AddTriangle(b, a, mesh.AddPoint(5, -5, 10, false));
            mesh.UpdateNormals(true);
            mesh.Mark();
            if (variant == Hidden || variant == HiddenWithItsMarkByte)
                first->MakeInvisible();
            if (variant == HiddenWithItsMarkByte)
                first->SetMarkByte(1);
            if (variant == OtherMode)
                first->SetMarkByte(2);
            Count const c = count(mesh);
            // a quadrilateral and a lone triangle, and the triangle in another mode
            EXPECT_EQ(c.contours, variant == OtherMode ? 3u : 2u) << variant;
            EXPECT_EQ(c.points, variant == OtherMode ? 10u : 7u) << variant;
            EXPECT_TRUE(c.closed) << variant;
        }
    }
}

TEST(MarkedBorder, InconsistentRegionEndsWithOpenContoursInsteadOfLooping)
{
    MStlBase mesh;
    AddGrid(mesh, 2, 10);
    auto t = TrianglesOf(mesh);
    t[3]->Invert(0);
    mesh.Mark();
    MStlSurfaceBorder* border = mesh.GetBorderOfMarkedTriangles();
    ASSERT_NE(border, nullptr);
    // Every border edge is traced once: the contours' points stay below the number of directed edges.
    std::size_t points = 0;
    for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        points += ContourPoints(c).size();
    EXPECT_GT(border->GetNumContours(), 0u);
    EXPECT_LE(points, 3 * t.size());
}

// The reader owns pushed helpers and deletes them with itself: the loaded bytes are applied and kept
// when the helpers are initialised after loading.
struct LoadInto : MStlMarkTrianglesSax
{
    LoadInto(IStlMarkTriangles* target, std::vector<std::uint8_t>* loaded)
        : MStlMarkTrianglesSax(nullptr), _target(target), _loaded(loaded)
    {
    }
    void InitAfterLoading() override
    {
        *_loaded = GetLoadedBytes();
        StoreDataAfterLoading(*_target);
    }
    IStlMarkTriangles* _target;
    std::vector<std::uint8_t>* _loaded;
};

TEST(MarkPersistence, WritesAndReadsTheMarkBytes)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    auto t = TrianglesOf(mesh);
    t[0]->SetMarkByte(0x02); // the first triangle's byte is applied too
    t[1]->Mark();
    t[4]->SetMarkByte(0x24);
    mesh.GetMarkTriangles().InvalidateMarks();
    std::string const path = SaxMesh::TempPath("marks.xml");
    SaxMesh::Root root;
    root.tag = "Marks";
    MStlMarkTrianglesSax writer(&mesh.GetMarkTriangles());
    root.write = [&](MSAXWriter& w) { return writer.Write(w); };
    ASSERT_TRUE(SaxMesh::WriteFile(SaxMesh::Container::Xml, path, root));
    std::string const text = SaxMesh::Slurp(path);
    EXPECT_NE(text.find("<Dim>1</Dim>"), std::string::npos);
    EXPECT_NE(text.find("<DataType>byte</DataType>"), std::string::npos);
    EXPECT_NE(text.find("<Count>12</Count>"), std::string::npos);

    MStlBase copy;
    AddGrid(copy, 1, 10); // two triangles only: only they are set
    std::vector<std::uint8_t> loaded;
    SaxMesh::Root in;
    in.tag = "Marks";
    in.read = [&](MSAXReader& r) { r.PushTagHandlerHelper(new LoadInto(&copy.GetMarkTriangles(), &loaded)); };
    SaxMesh::ReadFile(path, in);
    ASSERT_EQ(loaded.size(), 12u);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(loaded[i], t[i]->GetMarkByte()) << i;
    auto c = TrianglesOf(copy);
    EXPECT_EQ(c[0]->GetMarkByte(), t[0]->GetMarkByte());
    EXPECT_EQ(c[1]->GetMarkByte(), 1);
    std::remove(path.c_str());
}

TEST(MarkPersistence, CountBeyondTheBlobIsAFormatError)
{
    MStlBase mesh;
    AddCube(mesh, 10);
    std::string const path = SaxMesh::TempPath("marks_short.xml");
    SaxMesh::Root root;
    root.tag = "Marks";
    MStlMarkTrianglesSax writer(&mesh.GetMarkTriangles());
    root.write = [&](MSAXWriter& w) { return writer.Write(w); };
    ASSERT_TRUE(SaxMesh::WriteFile(SaxMesh::Container::Xml, path, root));
    std::string text = SaxMesh::Slurp(path);
    std::size_t const at = text.find("<Count>12</Count>");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 17, "<Count>4000000000</Count>");
    std::ofstream(path) << text;
    std::vector<std::uint8_t> loaded;
    SaxMesh::Root in;
    in.tag = "Marks";
    in.read = [&](MSAXReader& r) { r.PushTagHandlerHelper(new LoadInto(&mesh.GetMarkTriangles(), &loaded)); };
    EXPECT_ANY_THROW(SaxMesh::ReadFile(path, in));
    std::remove(path.c_str());
}
} // namespace
