/*
 * Checks the mesh class as a whole: adding and removing points and triangles, copying, merging,
 * moving and clearing meshes, the cached extremes and validity bits, memory estimates, and
 * building from flat arrays. Most tests build a small mesh from single triangles or from
 * MeshBuild::AddCube, which gives 8 points and 12 triangles, act on it once or twice and compare
 * counts, extremes or volumes. Recorders count the events raised on the way. Coordinates inside
 * the mesh are whole internal units, while ConstructStl takes millimetres, 10000 units each.
 */
#include "MeshBuildSupport.h"
#include "MeshTestSupport.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/mesh/MeshConstruction.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using MeshTest::Recorder;

TEST(Mesh, NewMeshIsEmptyWithDefaults)
{
    MStlBase mesh;
    MStlBase const& view = mesh;
    EXPECT_EQ(0u, mesh.GetNumTriangles());
    EXPECT_EQ(0u, mesh.GetPointList().GetNumberOfPoints());
    EXPECT_EQ(MStlHybrid::Standard, mesh.GetHybrid().GetState());
    EXPECT_TRUE(mesh.GetKeepNeighbourInfo());
    EXPECT_EQ(MStlBase::RemoveDelete, mesh.GetRemoveTriangleMode());
    EXPECT_STREQ("", mesh.GetName());
    EXPECT_TRUE(mesh.GetMaterial() == MStlMaterial());
    // The const form only looks, so it finds no main surface yet. The non-const form below creates
    // it, after which the const view returns the same one.
    EXPECT_EQ(nullptr, view.GetMainSurface());
    MStlSurface* main = mesh.GetMainSurface();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(main, view.GetMainSurface());
    // The box of an empty mesh is inverted, with the largest 32-bit value as minimum and the
    // smallest as maximum, so the first point taken in replaces both.
    EXPECT_EQ(2147483647L, mesh.GetXMin());
    EXPECT_EQ(-2147483648L, mesh.GetXMax());
}

TEST(Mesh, AddPointReusesOrDuplicatesInSortedList)
{
    MStlBase mesh;
    Recorder rec(&mesh);
    rec._EnableEvent(STL_EVENT_POINT_ADDED);
    MStlPoint* a = mesh.AddPoint(1, 2, 3, false);
    // With false an existing point at the same place is returned and no event is raised; with true
    // a second point is made and announced.
    EXPECT_EQ(a, mesh.AddPoint(1, 2, 3, false));
    EXPECT_EQ(1, rec.Count(STL_EVENT_POINT_ADDED));
    MStlPoint* b = mesh.AddPoint(1, 2, 3, true);
    EXPECT_NE(a, b);
    EXPECT_EQ(2, rec.Count(STL_EVENT_POINT_ADDED));
    // Doubles go to the nearest whole unit with halves away from zero: 1.5 becomes 2, -1.5 becomes
    // -2 and 2.4999 becomes 2.
    MStlPoint* r = mesh.AddPoint(MMPoint3d<double>(1.5, -1.5, 2.4999), false);
    EXPECT_EQ(2, r->GetX());
    EXPECT_EQ(-2, r->GetY());
    EXPECT_EQ(2, r->GetZ());
    EXPECT_EQ(r, mesh.GetPoint(2, -2, 2));
}

TEST(Mesh, TriangleOnRepeatedCornerIsRefused)
{
    MStlBase mesh;
    EXPECT_EQ(nullptr, mesh.AddTriangle(0, 0, 0, 0, 0, 0, 10, 0, 0, nullptr));
    // Refusing the triangle does not take back its corners: the two distinct places, (0, 0, 0) and
    // (10, 0, 0), remain as points.
    EXPECT_EQ(2u, mesh.GetPointList().GetNumberOfPoints());
    EXPECT_EQ(0u, mesh.GetNumTriangles());
}

TEST(Mesh, UserDefinedPointOnUsedPointIsRefused)
{
    MStlBase mesh;
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    // The triangle already uses the point at the origin, so it cannot be turned into a
    // user-defined one. The later calls use places without a triangle.
    EXPECT_EQ(nullptr, mesh.AddUserDefinedPoint(0, 0, 0, false));
    MStlPoint* free = mesh.AddUserDefinedPoint(5, 5, 5, false);
    ASSERT_NE(nullptr, free);
    EXPECT_TRUE(free->IsUserDefined());
    MStlPoint* placed = mesh.AddUserDefinedPoint(1, 2, 3, false);
    ASSERT_NE(nullptr, placed);
    EXPECT_EQ(placed, mesh.GetPoint(1, 2, 3));
}

TEST(Mesh, RemovalModesDeleteMoveOrKeep)
{
    MStlBase mesh;
    MStlTriangleList removed(&mesh);
    auto* a = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    auto* b = mesh.AddTriangle(0, 0, 5, 10, 0, 5, 0, 10, 5, nullptr);
    auto* c = mesh.AddTriangle(0, 0, 9, 10, 0, 9, 0, 10, 9, nullptr);
    mesh._SetRemoveTriangleMode(MStlBase::RemoveMoveToList, &removed);
    mesh.RemoveTriangle(a);
    // The element itself changes lists, so the pointer from AddTriangle stays usable after the
    // removal.
    EXPECT_EQ(&removed, a->element.GetOwnerList());
    EXPECT_EQ(a, removed.GetTail());
    mesh._SetRemoveTriangleMode(MStlBase::RemoveKeep, &removed);
    mesh.RemoveTriangle(b);
    // In this mode the removal leaves b in the surface's list, and it is still counted.
    EXPECT_EQ(&mesh.GetMainSurface()->GetTriangleList(), b->element.GetOwnerList());
    mesh._SetRemoveTriangleMode(MStlBase::RemoveDelete, nullptr);
    mesh.RemoveTriangle(c);
    // Of the three, a was moved out, c was deleted and b was kept.
    EXPECT_EQ(1u, mesh.GetNumTriangles());
    removed.ClearList();
}

TEST(Mesh, CopyTakesEverythingAndSelfCopyChangesNothing)
{
    MStlBase source;
    source.SetName("part");
    source.SetRGB(0x123456);
    // A closed cube makes the volume comparison meaningful and gives the copy no open edges, as
    // the GetNumBadEdges check expects.
    MeshBuild::AddCube(source, 0, 0, 0, 100000);
    source.AddPoint(7, 7, 7, false);
    source.AddPoint(7, 7, 7, true); // a second point at the same place survives the copy
    source.GetProperties().SetIsSupport(true);
    source.GetProperties().SetIsSupposedSolid(false);
    MStlBase copy(source);
    EXPECT_STREQ("part", copy.GetName());
    EXPECT_EQ(0x123456u, copy.GetRGB());
    EXPECT_EQ(12u, copy.GetNumTriangles());
    EXPECT_EQ(source.GetPointList().GetNumberOfPoints(), copy.GetPointList().GetNumberOfPoints());
    EXPECT_DOUBLE_EQ(source.Volume(), copy.Volume());
    EXPECT_TRUE(copy.GetProperties().GetIsSupport());
    EXPECT_FALSE(copy.GetProperties().GetIsSupposedSolid());
    EXPECT_EQ(0u, copy.GetProperties().GetNumBadEdges());
    // Both ways of copying a mesh onto itself must leave it whole; clearing the target before
    // reading the source would lose the 12 triangles.
    copy = copy;
    copy.Copy(copy);
    EXPECT_EQ(12u, copy.GetNumTriangles());
    // The caller owns the clone, hence the smart pointer.
    std::unique_ptr<MStlBase> clone(source.Clone());
    EXPECT_EQ(12u, clone->GetNumTriangles());
}

// A copy, by construction or by assignment, takes the source's preferred position.
TEST(Mesh, CopyTakesThePreferredPosition)
{
    MStlBase source;
    MeshBuild::AddCube(source, 0, 0, 0, 1000);
    MMTransformMatrix shift;
    // Three different shifts, one of them negative, so that exchanged axes or a lost sign are
    // noticed. They are read back from column 3 of the rows 0 to 2.
    shift.MakeTranslation(MMPoint3d<double>(5.0, -6.0, 7.0));
    source.GetPosition().SetPreferredPosition(shift);
    MStlBase constructed(source);
    MStlBase assigned;
    assigned = source;
    for (MStlBase const* copy : {&constructed, &assigned})
    {
        MMTransformMatrix const& preferred = copy->GetPosition().GetPreferredPosition();
        EXPECT_EQ(preferred.GetElement(0, 3, false), 5.0);
        EXPECT_EQ(preferred.GetElement(1, 3, false), -6.0);
        EXPECT_EQ(preferred.GetElement(2, 3, false), 7.0);
    }
}

// The last triangle is the tail of the main surface's list; a mesh without a main surface has none.
TEST(Mesh, LastTriangleIsTheTailOfTheMainSurface)
{
    MStlBase mesh;
    EXPECT_EQ(static_cast<MStlBase const&>(mesh).GetLastTriangle(), nullptr);
    DLIST_ELEMENT<MStlTriangle>* first = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    DLIST_ELEMENT<MStlTriangle>* second = mesh.AddTriangle(0, 0, 5, 10, 0, 5, 0, 10, 5, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mesh.GetLastTriangle(), second);
}

TEST(Mesh, MergeKeepsNameAndMaterialAndMergesPoints)
{
    MStlBase target, source;
    target.SetName("target");
    target.SetRGB(0x00FF00);
    source.SetName("source");
    source.SetRGB(0x0000FF);
    MeshBuild::AddCube(target, 0, 0, 0, 100000);
    MeshBuild::AddCube(source, 100000, 0, 0, 100000); // shares a face's four corners
    // The recorder listens to the source, since the mesh being added is the one that raises this
    // event.
    Recorder rec(&source);
    rec._EnableEvent(STL_EVENT_ADDED_TO_OTHER);
    target.AddStl(source, false);
    EXPECT_STREQ("target", target.GetName());
    EXPECT_EQ(0x00FF00u, target.GetRGB());
    EXPECT_EQ(24u, target.GetNumTriangles());
    // The cubes touch at x = 100000, so four of the 16 corners coincide and 16 - 4 = 12 points
    // remain. The triangles are not merged: the source's 12 arrive in a surface of their own.
    EXPECT_EQ(12u, target.GetPointList().GetNumberOfPoints());
    EXPECT_EQ(2u, target.GetNumSurfaces());
    EXPECT_EQ(1, rec.Count(STL_EVENT_ADDED_TO_OTHER));
    // A cube of side 1e5 has a volume of 1e15 cubic units, and two of them 2e15.
    EXPECT_NEAR(2e15, target.GetProperties().GetGeomProperties().m_volume, 1.0);

    MStlBase inverted;
    // With true the triangles are added turned round, which gives the same volume with a negative
    // sign.
    inverted.AddStl(source, true);
    EXPECT_NEAR(-1e15, inverted.GetProperties().GetGeomProperties().m_volume, 1.0);
}

TEST(Mesh, MoveToEmptiesTheSourceAndClearRaisesEvent7)
{
    MStlBase a, b;
    MeshBuild::AddCube(a, 0, 0, 0, 1000);
    Recorder rec(&a);
    rec._EnableEvent(STL_EVENT_CLEARED);
    a.MoveTo(b);
    EXPECT_EQ(12u, b.GetNumTriangles());
    EXPECT_EQ(0u, a.GetNumTriangles());
    EXPECT_EQ(0u, a.GetPointList().GetNumberOfPoints());
    EXPECT_EQ(1, rec.Count(STL_EVENT_CLEARED));
    // The extremes go back to those of an empty mesh rather than keeping the old box.
    EXPECT_EQ(2147483647L, a.GetXMin());
}

TEST(Mesh, AddInNewSurfaceCopiesTrianglesOnly)
{
    MStlBase a, b;
    MeshBuild::AddCube(a, 0, 0, 0, 1000);
    // Creates the main surface first, so that the added one takes index 1. Without this call the
    // new surface would be the first, at index 0.
    b.GetMainSurface();
    b.AddInNewSurface(a);
    EXPECT_EQ(2u, b.GetNumSurfaces());
    EXPECT_EQ(12u, b.GetSurface(1)->GetNumTriangles());
}

// Each added triangle takes its source's colour, marks and status; its visibility stays its own.
TEST(Mesh, AddedTrianglesTakeColourMarksAndStatusButNotVisibility)
{
    MStlBase source;
    MStlTriangle& t = source.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr)->element;
    MStlColor red;
    red.SetValue(0x0000FFu);
    t.SetColor(red);
    t.SetMarkByte(3);
    t.GetStatusAccessor().Set(7);
    // Hidden in the source on purpose: the added triangle must come out visible, which a plain
    // copy of all flags would not give.
    t.SetVisibleFlag(false);
    MStlBase target;
    target.AddInNewSurface(source);
    ASSERT_EQ(1u, target.GetNumTriangles());
    // The target had no main surface when the source was added, so the new surface is at index 0.
    MStlTriangle& added = target.GetSurface(0)->GetBeginTriangle()->element;
    EXPECT_EQ(red, added.GetColor());
    EXPECT_EQ(3, added.GetMarkByte());
    EXPECT_EQ(7, added.GetStatusAccessor().Get());
    EXPECT_TRUE(added.IsVisible());
}

// Removed triangles live in elements of the pool that clearing frees: the removed-triangles list is
// emptied with it.
TEST(Mesh, ClearingEmptiesTheRemovedTrianglesList)
{
    MStlBase mesh;
    MStlTriangleList removed(&mesh);
    auto* a = mesh.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    mesh._SetRemoveTriangleMode(MStlBase::RemoveMoveToList, &removed);
    mesh.RemoveTriangle(a);
    ASSERT_EQ(1u, removed.GetCount());
    mesh.ClearStl(true);
    EXPECT_EQ(0u, removed.GetCount());
    // The mode is reset to take the list away from the mesh, because removed is declared later and
    // is therefore destroyed first.
    mesh._SetRemoveTriangleMode(MStlBase::RemoveDelete, nullptr);
}

TEST(Mesh, NeighbourInfoRebuildsInMeshOrder)
{
    MStlBase mesh;
    MeshBuild::AddCube(mesh, 0, 0, 0, 1000);
    MStlPoint* corner = mesh.GetPoint(0, 0, 0);
    // Copied into a vector because switching neighbour information off drops the point's array.
    // The comparison at the end covers the order of the triangles as well as which ones they are.
    std::vector<DLIST_ELEMENT<MStlTriangle>*> before(corner->GetNeighbours(),
                                                     corner->GetNeighbours() + corner->GetNumTriangles());
    mesh.SetKeepNeighbourInfo(false);
    EXPECT_FALSE(corner->HasNeighbourArray());
    mesh.SetKeepNeighbourInfo(true);
    std::vector<DLIST_ELEMENT<MStlTriangle>*> after(corner->GetNeighbours(),
                                                    corner->GetNeighbours() + corner->GetNumTriangles());
    EXPECT_EQ(before, after);
}

TEST(Mesh, MaterialAndColourMarkField8OnlyOnChange)
{
    MStlBase mesh;
    MValidityBit bit(mesh.GetValidity()._IndexToPtr(MStlValidity::Material));
    // The bit is set to valid by hand before each call, so its state afterwards tells whether that
    // call marked the material as changed. Setting an equal colour or material must leave it
    // valid.
    bit.SetValidated();
    mesh.SetRGB(mesh.GetMaterial().GetRGB());
    EXPECT_TRUE(bit.IsValid());
    mesh.SetRGB(0xABCDEF);
    EXPECT_FALSE(bit.IsValid());
    bit.SetValidated();
    mesh.SetMaterial(mesh.GetMaterial());
    EXPECT_TRUE(bit.IsValid());
    MStlMaterial other = mesh.GetMaterial();
    other.SetRGB(0x123456);
    mesh.SetMaterial(other);
    EXPECT_FALSE(bit.IsValid());
    EXPECT_EQ(0x123456u, mesh.GetRGB());
}

// Unforced, valid extremes stay as they are; forced, they are worked out again. Update runs the parts its
// bits ask for: 0x01 the extremes, 0x20 the surface borders.
TEST(Mesh, UpdateRunsTheAskedPartsAndOnlyForcedExtremesAreRedone)
{
    MStlBase mesh;
    MeshBuild::AddCube(mesh, 0, 0, 0, 1000);
    ASSERT_EQ(1000, mesh.GetXMax());
    // Moved behind the caches' back.
    mesh.GetPoint(1000, 1000, 1000)->_SetRaw(2000, 1000, 1000);
    // The cached maximum of 1000 still counts as valid although a corner now lies at 2000, as
    // _SetRaw does not invalidate it.
    mesh.UpdateExtremes(false);
    EXPECT_EQ(1000, mesh.GetXMax());
    mesh.UpdateExtremes(true);
    EXPECT_EQ(2000, mesh.GetXMax());
    mesh.GetPoint(0, 0, 0)->_SetRaw(-500, 0, 0);
    mesh.Update(0x01, true);
    EXPECT_EQ(-500, mesh.GetXMin());

    MStlSurface* surface = mesh.GetMainSurface();
    // Ensures that the border is still to be worked out; otherwise the check after Update would
    // pass without Update doing anything.
    ASSERT_FALSE(surface->GetBorder().GetValidityBit().IsValid());
    // No force is needed here, because a part that is not valid is worked out anyway.
    mesh.Update(0x20, false);
    EXPECT_TRUE(surface->GetBorder().GetValidityBit().IsValid());
}

TEST(Mesh, ClearEmptiesEverySurfaceMarksTheTriangleFieldsAndRaisesRemovalsToListeners)
{
    struct Case
    {
        char const* name;
        bool freeMemory;
        bool listening; // to removed triangles
    };
    Case const cases[] = {
        {"freeing, nobody listening", true, false},
        {"freeing, listened to", true, true},
        {"keeping the memory, nobody listening", false, false},
        {"keeping the memory, listened to", false, true},
    };
    for (Case const& c : cases)
    {
        MStlBase mesh;
        MeshBuild::AddCube(mesh, 0, 0, 0, 1000);
        // The second cube goes into a surface of its own, so that a clear reaching only the main
        // surface would leave 12 triangles behind.
        MeshBuild::AddCube(mesh, 5000, 0, 0, 1000, mesh.AddNewSurface());
        ASSERT_EQ(24u, mesh.GetNumTriangles()) << c.name;
        MValidityBit colors(mesh.GetValidity()._IndexToPtr(MStlValidity::TriangleColors));
        MValidityBit visibility(mesh.GetValidity()._IndexToPtr(MStlValidity::Visibility));
        colors.SetValidated();
        visibility.SetValidated();
        Recorder rec(&mesh);
        // Clearing has to give the same empty mesh with and without a listener; with one, the
        // removal event must arrive once per triangle, 24 times.
        if (c.listening)
            rec._EnableEvent(STL_EVENT_TRIANGLE_REMOVED);
        mesh.ClearStl(c.freeMemory);
        EXPECT_EQ(0u, mesh.GetNumTriangles()) << c.name;
        EXPECT_EQ(0u, mesh.GetPointList().GetNumberOfPoints()) << c.name;
        EXPECT_EQ(c.listening ? 24 : 0, rec.Count(STL_EVENT_TRIANGLE_REMOVED)) << c.name;
        EXPECT_FALSE(colors.IsValid()) << c.name;
        // The mesh takes triangles again, with their neighbours.
        MeshBuild::AddCube(mesh, 0, 0, 0, 1000);
        EXPECT_EQ(12u, mesh.GetNumTriangles()) << c.name;
        EXPECT_EQ(8u, mesh.GetPointList().GetNumberOfPoints()) << c.name;
        // Three faces of a cube meet at each corner and each brings at least one triangle, so
        // fewer than 3 neighbours would mean that the links were not rebuilt after clearing.
        for (auto const* q = mesh.GetPointList().GetFirstPoint(); q != nullptr; q = q->next)
            EXPECT_GE(q->element.GetNumTriangles(), 3u) << c.name;
    }
}

TEST(Mesh, MemoryEstimates)
{
    // 1456 + 1000 * 440. The 440 per point agrees with the sizes in MemoryEstimateOfAMesh: 72 for
    // the point, 2 * 160 for two triangles and 6 * 8 for six neighbour entries.
    EXPECT_EQ(441456u, MStlBase::CalculateSizeOf(1000, 0, 0));
    // The reverse gives (441456 - 1456) / 440 = 1000, less one.
    EXPECT_EQ(999u, MStlBase::EstimateNumberOfPoints(441456));
    // Less than the fixed 1456, so the result must be 0 and not an unsigned subtraction wrapped
    // round to a huge number.
    EXPECT_EQ(0u, MStlBase::EstimateNumberOfPoints(1000));
    // One point less than the formula gives, from two points on: 1 for room of one or two points.
    EXPECT_EQ(0u, MStlBase::EstimateNumberOfPoints(1456));
    EXPECT_EQ(1u, MStlBase::EstimateNumberOfPoints(1456 + 440));
    EXPECT_EQ(1u, MStlBase::EstimateNumberOfPoints(1456 + 2 * 440));
    EXPECT_EQ(2u, MStlBase::EstimateNumberOfPoints(1456 + 3 * 440));
    MStlBase mesh;
    // The second argument is the number of triangles, whose free elements are in the pool before
    // any triangle is added.
    mesh.Reserve(5000, 3000);
    EXPECT_GE(mesh.GetMemoryPool().GetTrianglePool().GetFreeList()->GetCount(), 3000u);
}

// ConstructStl from flat arrays.
struct ConstructCase
{
    char const* probes;
    std::vector<double> vertices;
    std::vector<unsigned long> indices;
    bool ok;
    unsigned long points, triangles;
};

class MeshConstruct : public ::testing::TestWithParam<ConstructCase>
{
};

TEST_P(MeshConstruct, BuildsOrRefusesWithoutChange)
{
    ConstructCase const& c = GetParam();
    MStlBase mesh;
    MeshBuild::AddCube(mesh, 0, 0, 0, 1000); // content that a refused call must keep
    // Three flat values make one vertex or one triangle.
    unsigned long const vc = static_cast<unsigned long>(c.vertices.size() / 3);
    unsigned long const tc = static_cast<unsigned long>(c.indices.size() / 3);
    bool const ok = TrevSDK::Triangles::Data::Conversions::ConstructStl(mesh, vc, c.vertices.data(), tc,
                                                                        c.indices.data());
    EXPECT_EQ(c.ok, ok) << c.probes;
    EXPECT_EQ(c.points, mesh.GetPointList().GetNumberOfPoints()) << c.probes;
    EXPECT_EQ(c.triangles, mesh.GetNumTriangles()) << c.probes;
}

// Success replaces the cube: one triangle leaves 3 points and 1 triangle, not 11 and 13. In the
// second case vertices 0 and 3 are both at the origin and remain separate, giving 5 points. Index
// 3 with only vertices 0 to 2 is refused, and the cube's 8 and 12 stay. Empty arrays are valid
// input and leave an empty mesh.
INSTANTIATE_TEST_SUITE_P(
    Arrays, MeshConstruct,
    ::testing::Values(
        ConstructCase{"one triangle", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, true, 3, 1},
        ConstructCase{"equal vertices stay two points",
                      {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},
                      {0, 1, 2, 3, 2, 4},
                      true,
                      5,
                      2},
        ConstructCase{
            "index out of range leaves the cube", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 3}, false, 8, 12},
        ConstructCase{"no vertices, no triangles", {}, {}, true, 0, 0}));

TEST(MeshConstructUnits, VerticesAreScaledToInternalUnits)
{
    MStlBase mesh;
    double const v[] = {0, 0, 0, 1.5, 0, 0, 0, 2, 0};
    unsigned long const i[] = {0, 1, 2};
    ASSERT_TRUE(TrevSDK::Triangles::Data::Conversions::ConstructStl(mesh, 3, v, 1, i));
    // 1.5 mm * 10000 = 15000 units, and 2 mm gives 20000.
    EXPECT_EQ(15000, mesh.GetXMax());
    EXPECT_EQ(20000, mesh.GetYMax());
}
} // namespace

namespace
{
// A flat n x n grid of 2 n^2 triangles built from arrays: its open edges are the 4 n border segments.
TEST(MeshLarge, GridFromArraysHasItsBorderAsOpenEdgesAndCopiesWhole)
{
    // Gives 301 * 301 = 90601 vertices and 180000 triangles.
    unsigned long const n = 300;
    std::vector<double> v;
    std::vector<unsigned long> idx;
    for (unsigned long y = 0; y <= n; ++y)
        for (unsigned long x = 0; x <= n; ++x)
            v.insert(v.end(), {double(x), double(y), 0.0});
    for (unsigned long y = 0; y < n; ++y)
        for (unsigned long x = 0; x < n; ++x)
        {
            // The cell's corners are a, b to its right, c above it and d opposite a. The triangles
            // a b d and a d c share the diagonal a d in opposite directions, so both face the same
            // way and the diagonal is no open edge.
            unsigned long const a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
            idx.insert(idx.end(), {a, b, d, a, d, c});
        }
    MStlBase mesh;
    unsigned long const vc = static_cast<unsigned long>(v.size() / 3),
                        tc = static_cast<unsigned long>(idx.size() / 3);
    ASSERT_TRUE(TrevSDK::Triangles::Data::Conversions::ConstructStl(mesh, vc, v.data(), tc, idx.data()));
    EXPECT_EQ(2 * n * n, mesh.GetNumTriangles());
    // 4 * 300 = 1200 segments, which join into a single closed contour round the grid.
    EXPECT_EQ(4 * n, mesh.GetProperties().GetNumBadEdges());
    EXPECT_EQ(1u, mesh.GetProperties().GetNumBadEdgeContours());
    // The grid step is 1 mm, so the area comes out in square millimetres: 300 * 300 = 90000.
    EXPECT_NEAR(double(n * n), mesh.SurfaceAreaXY(), 1e-6);
    // The copy must link its triangles to each other again; unlinked ones would raise its count of
    // open edges above 1200.
    MStlBase copy(mesh);
    EXPECT_EQ(2 * n * n, copy.GetNumTriangles());
    EXPECT_EQ(4 * n, copy.GetProperties().GetNumBadEdges());
}
} // namespace

namespace
{
// Counts the calls of the two basic forms that every other adding form ends in.
struct CountingMesh : MStlBase
{
    int points = 0;
    int triangles = 0;
    MStlPoint* AddPoint(long x, long y, long z, bool allowDuplicate) override
    {
        // Counts calls, not new points: a call that finds an existing point is counted too. The
        // qualified call below avoids the virtual table, which would lead back here.
        ++points;
        return MStlBase::AddPoint(x, y, z, allowDuplicate);
    }
    DLIST_ELEMENT<MStlTriangle>* AddTriangle(MStlPoint* p0, MStlPoint* p1, MStlPoint* p2,
                                             MStlSurface* surface) override
    {
        ++triangles;
        return MStlBase::AddTriangle(p0, p1, p2, surface);
    }
};

struct AddForm
{
    char const* what;
    int points, triangles; // calls of the basic forms, those of the points the form is given included
    std::function<void(MStlBase&, MStlBase const& other)> add;
};

// Each adding form ends in the basic point or triangle form through the virtual table, so that a mesh
// class overriding those sees every point and triangle added; the corners of the coordinate forms are
// added in corner order and reused where a point stands already.
TEST(Mesh, EveryAddingFormEndsInTheBasicForms)
{
    MStlBase other;
    // Belongs to another mesh, so the form given this pointer has to add a point of its own at the
    // same coordinates.
    MStlPoint* const outside = other.AddPoint(7, 8, 9, false);
    AddForm const forms[] = {
        {"coordinate array", 1, 0,
         [](MStlBase& m, MStlBase const&) {
             long const xyz[3] = {7, 8, 9};
             m.AddPoint(xyz, false);
         }},
        {"point of another mesh", 1, 0,
         [outside](MStlBase& m, MStlBase const&) { m.AddPoint(outside, false); }},
        {"integer point", 1, 0,
         [](MStlBase& m, MStlBase const&) { m.AddPoint(MMPoint3dIntegerTypes<long>(7, 8, 9), false); }},
        {"double point", 1, 0,
         [](MStlBase& m, MStlBase const&) { m.AddPoint(MMPoint3d<double>(7.4, 7.6, 9.0), false); }},
        {"corner array", 3, 1,
         [](MStlBase& m, MStlBase const&) {
             // These three calls are the ones counted for this form, since it takes finished
             // points; the coordinate forms below make the same three calls themselves.
             MStlPoint* corners[3] = {m.AddPoint(0, 0, 0, false), m.AddPoint(10, 0, 0, false),
                                      m.AddPoint(0, 10, 0, false)};
             m.AddTriangle(corners, nullptr);
         }},
        {"nine coordinates", 3, 1,
         [](MStlBase& m, MStlBase const&) { m.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr); }},
        {"three coordinate arrays", 3, 1,
         [](MStlBase& m, MStlBase const&) {
             long a[3] = {0, 0, 0}, b[3] = {10, 0, 0}, c[3] = {0, 10, 0};
             m.AddTriangle(a, b, c, nullptr);
         }},
        {"three integer points", 3, 1,
         [](MStlBase& m, MStlBase const&) {
             MMPoint3dIntegerTypes<long> a(0, 0, 0), b(10, 0, 0), c(0, 10, 0);
             m.AddTriangle(a, b, c, nullptr);
         }},
        {"triangle of this mesh", 3, 2,
         [](MStlBase& m, MStlBase const&) {
             MStlPoint* corners[3] = {m.AddPoint(0, 0, 0, false), m.AddPoint(10, 0, 0, false),
                                      m.AddPoint(0, 10, 0, false)};
             // Taken by value, then added again. Its corners already belong to this mesh, so the
             // second addition makes no AddPoint calls: 3 points and 2 triangles on the same
             // corners.
             MStlTriangle copy = m.AddTriangle(corners, nullptr)->element;
             m.AddTriangle(copy, true);
         }},
    };
    for (auto const& form : forms)
    {
        CountingMesh mesh;
        // The overrides in CountingMesh hide the other AddPoint and AddTriangle overloads. They
        // are all reachable through the base reference, and the virtual calls still arrive at the
        // counters.
        MStlBase& base = mesh;
        form.add(base, other);
        EXPECT_EQ(mesh.points, form.points) << form.what;
        EXPECT_EQ(mesh.triangles, form.triangles) << form.what;
        if (form.triangles == 0)
        {
            ASSERT_EQ(mesh.GetPointList().GetNumberOfPoints(), 1u) << form.what;
            // Each point form is given a place that comes to (7, 8, 9); the double form gets there
            // by rounding 7.4 to 7 and 7.6 to 8.
            EXPECT_NE(mesh.GetPoint(7, 8, 9), nullptr) << form.what;
            continue;
        }
        EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 3u) << form.what;
        ASSERT_EQ(mesh.GetNumTriangles(), static_cast<unsigned long>(form.triangles)) << form.what;
        // The tail is the triangle added last, so for the form that adds two this looks at the
        // second. Its corners must be in the order given.
        MStlTriangle const& t = mesh.GetMainSurface()->GetTriangleList().GetTail()->element;
        EXPECT_EQ(t.GetPoint(0), mesh.GetPoint(0, 0, 0)) << form.what;
        EXPECT_EQ(t.GetPoint(1), mesh.GetPoint(10, 0, 0)) << form.what;
        EXPECT_EQ(t.GetPoint(2), mesh.GetPoint(0, 10, 0)) << form.what;
    }
}

// The estimate of a mesh counts its own points, triangles and neighbour entries; without neighbour
// information the entries are estimated as six per point.
TEST(Mesh, MemoryEstimateOfAMesh)
{
    MStlBase mesh;
    MeshBuild::AddCube(mesh, 0, 0, 0, 1000);
    ASSERT_EQ(mesh.GetPointList().GetNumberOfPoints(), 8u);
    ASSERT_EQ(mesh.GetNumTriangles(), 12u);
    // 1920 + 576 + 288 + 1456 = 4240. The 36 neighbour entries are the 12 triangles counted once
    // at each of their three corners.
    EXPECT_EQ(mesh.CalculateSizeOf(), 12u * 160 + 8 * 72 + 36 * 8 + 1456);
    mesh.SetKeepNeighbourInfo(false);
    // Now 8 * 6 = 48 entries are assumed in place of the 36 real ones, so the estimate rises by 96
    // to 4336 although the arrays are gone.
    EXPECT_EQ(mesh.CalculateSizeOf(), 12u * 160 + 8 * 72 + 48 * 8 + 1456);
    MStlBase empty;
    // Only the fixed part remains: with no points or triangles, nothing is assumed for them.
    EXPECT_EQ(empty.CalculateSizeOf(), 1456u);
}
} // namespace
