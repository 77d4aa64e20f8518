/*
 * Moves a mesh's points for the lifetime of an object and checks that they return to their old
 * places when it goes. Untouched points come back exactly, while points added or changed in the
 * meantime are mapped back by the inverse. The inner scopes in the tests are therefore essential:
 * their closing brace triggers the restoration that the following lines check. The unique list
 * holds several such transformations, at most one per mesh, and undoes them on Clear or on
 * destruction. A final test covers point counting and status bytes of a surface container.
 */
#include "MeshBuilding.h"

#include "common/shared/MInternalUnits.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/storage/MStlTempTransformation.h"

#include <gtest/gtest.h>

namespace
{
using MeshBuild::Coordinates;

// The matrix form takes its shifts in millimetres while points are stored in whole internal units,
// so expected positions need this factor.
double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

// A quarter turn about z followed by a shift of (1, 2, 3) mm.
std::array<double, 16> TurnAndShift()
{
    // The matrix is stored row by row with the shift in the fourth column: (x, y, z) goes to (-y +
    // 1 mm, x + 2 mm, z + 3 mm).
    return {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
}

// Both objects stay inactive, and the comparison after the scope shows that their destructors
// leave the points alone too.
TEST(TempTransformation, IdentityAndNullDoNothing)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
    auto const start = Coordinates(mesh);
    double const identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    {
        MStlTempTransformation none(mesh, nullptr);
        MStlTempTransformation unity(mesh, identity);
        EXPECT_FALSE(none.IsActive());
        EXPECT_FALSE(unity.IsActive());
        EXPECT_EQ(Coordinates(mesh), start);
    }
    EXPECT_EQ(Coordinates(mesh), start);
}

TEST(TempTransformation, MatrixFormMovesAndRestoresExactly)
{
    MStlBase mesh;
    // Different values on each axis make a swapped or wrongly signed axis visible, which a cube at
    // the origin could hide.
    MeshBuild::AddBox(mesh, 3, 5, 7, 10001, 20003, 30007);
    auto const start = Coordinates(mesh);
    auto const m = TurnAndShift();
    long const u = std::lround(UnitsPerMm());
    {
        MStlTempTransformation t(mesh, m.data());
        EXPECT_TRUE(t.IsActive());
        MStlPoint* moved = mesh.GetPointList().GetPoint(-5 + u, 3 + 2 * u, 7 + 3 * u);
        EXPECT_NE(moved, nullptr) << "(3, 5, 7) turns to (-5, 3, 7) and shifts by the millimetres";
        EXPECT_NE(Coordinates(mesh), start);
    }
    EXPECT_EQ(Coordinates(mesh), start);
}

// The millimetre shifts of the matrix form are rounded to whole internal units, not cut: 0.7 and -1.7
// units become 1 and -2.
TEST(TempTransformation, MatrixShiftsAreRoundedToWholeUnits)
{
    MStlBase mesh;
    mesh.GetPointList().AddPoint(100, 200, 300, false);
    // Dividing by the units per millimetre makes the shifts come out as 0.7 and -1.7 internal
    // units. The point then goes from 100 to 101 and from 200 to 198, where cutting would give 100
    // and 199.
    double const m[16] = {1, 0, 0, 0.7 / UnitsPerMm(), 0, 1, 0, -1.7 / UnitsPerMm(), 0, 0, 1, 0, 0, 0, 0, 1};
    {
        MStlTempTransformation t(mesh, m);
        ASSERT_TRUE(t.IsActive());
        EXPECT_EQ(Coordinates(mesh)[0], (std::array<long, 3>{101, 198, 300}));
    }
    EXPECT_EQ(Coordinates(mesh)[0], (std::array<long, 3>{100, 200, 300}));
}

// A point without a remembered position can be returned only by calculation. For (-60 + u, 50 +
// 2u, 70 + 3u), removing the shift leaves (-60, 50, 70), and turning back takes (x, y) to (y, -x),
// giving (50, 60, 70).
TEST(TempTransformation, PointsAddedMeanwhileAreMappedBack)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 100, 100, 100);
    auto const m = TurnAndShift();
    long const u = std::lround(UnitsPerMm());
    {
        MStlTempTransformation t(mesh, m.data());
        // Where (50, 60, 70) would be in the transformed placement.
        mesh.GetPointList().AddPoint(-60 + u, 50 + 2 * u, 70 + 3 * u, false);
        // A moved point is mapped back by the inverse as well.
        MStlPoint* corner = mesh.GetPointList().GetPoint(u, 2 * u, 3 * u); // the origin's image
        ASSERT_NE(corner, nullptr);
        mesh.GetPointList().ChangePointCoordinates(corner, u + 1, 2 * u, 3 * u, false);
    }
    EXPECT_NE(mesh.GetPointList().GetPoint(50, 60, 70), nullptr);
    EXPECT_NE(mesh.GetPointList().GetPoint(0, -1, 0), nullptr); // (+1 in x) turned back is -1 in y
    // The changed corner must not snap back to its remembered place, or the edit made during the
    // transformation would be lost.
    EXPECT_EQ(mesh.GetPointList().GetPoint(0, 0, 0), nullptr);
}

TEST(TempTransformation, TransformFormAndDeferred)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 100, 200, 300);
    auto const start = Coordinates(mesh);
    MMTransformMatrix shift;
    // A transform object carries its shift in internal units, not millimetres, so the corner at x
    // = 100 is expected at exactly 1100.
    shift.MakeTranslation(MMPoint3d<double>(1000, 0, 0));
    {
        MStlTempTransformation t(mesh, shift, false);
        EXPECT_NE(mesh.GetPointList().GetPoint(1100, 200, 300), nullptr);
    }
    EXPECT_EQ(Coordinates(mesh), start);
    {
        // With the deferred flag the constructor leaves the points where they are, but the
        // destructor still applies the inverse. The caller must make the same move in between.
        MStlTempTransformation deferred(mesh, shift, true);
        EXPECT_EQ(Coordinates(mesh), start);
        mesh.Translate(1000, 0, 0); // the caller moves the points
    }
    EXPECT_EQ(Coordinates(mesh), start);
}

// Scaling z by 0.1 turns 1 into 0.1, which becomes 0 in whole coordinates, so both points land on
// the origin. The merge is permanent: one point remains after the scope, so a transformation that
// joins points is not fully undone.
TEST(TempTransformation, PointsThatLandTogetherMerge)
{
    MStlBase mesh;
    mesh.GetPointList().AddPoint(0, 0, 0, false);
    mesh.GetPointList().AddPoint(0, 0, 1, false);
    MMTransformMatrix flatten;
    flatten.MakeScale3D(1, 1, 0.1);
    {
        MStlTempTransformation t(mesh, flatten, false);
        EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 1u);
    }
    EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 1u);
}

// The transformation must notice that its mesh has gone, because its own destructor runs later, at
// the end of the test, with no points left to restore.
TEST(TempTransformation, MeshDestroyedFirst)
{
    auto mesh = std::make_unique<MStlBase>();
    MeshBuild::AddBox(*mesh, 0, 0, 0, 10, 10, 10);
    auto const m = TurnAndShift();
    MStlTempTransformation t(*mesh, m.data());
    mesh.reset();
    EXPECT_FALSE(t.IsActive());
}

TEST(TempTransformationUniqueList, OnePerMeshAndAllUndone)
{
    MStlBase a, b;
    MeshBuild::AddBox(a, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(b, 5, 5, 5, 15, 25, 35);
    auto const startA = Coordinates(a), startB = Coordinates(b);
    auto m = TurnAndShift();
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(7, 8, 9));
    {
        MStlTempTransformationUniqueList list;
        EXPECT_TRUE(list.TransformStl(a, m.data()));
        // A mesh already in the list is refused even when the second transformation differs from
        // the first.
        EXPECT_FALSE(list.TransformStl(a, shift));
        std::vector<MStlBase*> meshes{&b};
        // Matrices are matched to meshes by position, so the two vectors need equal length.
        std::vector<double*> matrices{m.data()};
        EXPECT_TRUE(list.TransformList(meshes, matrices));
        EXPECT_EQ(list.GetSize(), 2u);
        EXPECT_NE(Coordinates(b), startB);
        // The surface belongs to mesh a, which is already in the list, so this call adds nothing
        // and returns false.
        std::vector<MStlSurface*> surfaces{a.GetSurface(0)};
        EXPECT_FALSE(list.TransformList(surfaces, matrices));
    }
    EXPECT_EQ(Coordinates(a), startA);
    EXPECT_EQ(Coordinates(b), startB);
}

// The two triangles share the diagonal from p[1] to p[2]: six corners, but four distinct points.
TEST(SurfaceContainer, CountsDistinctPoints)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* p[4] = {list.AddPoint(0, 0, 0, false), list.AddPoint(10, 0, 0, false),
                       list.AddPoint(0, 10, 0, false), list.AddPoint(10, 10, 0, false)};
    mesh.AddTriangle(p[0], p[1], p[2]);
    mesh.AddTriangle(p[1], p[3], p[2]);
    MStlSurfaceContainer container(mesh.GetSurface(0));
    EXPECT_EQ(container.GetNumberOfPoints(), 4u);
    container.InitStatusOfTriangles(4);
    container.InitStatusOfTrianglePoints(4, 9);
    for (MStlPoint* q : p)
        EXPECT_EQ(q->GetStatusByte(), 9);
    container.InitStatusOfPoints(2);
    // The second value replaces the 9 written just before, on a point that already carried a
    // status.
    EXPECT_EQ(p[3]->GetStatusByte(), 2);
}
} // namespace

namespace
{
// The transform form of the unique list moves a mesh at once; Clear puts every mesh back and empties
// the list, after which a mesh may be transformed again.
TEST(TempTransformationUniqueList, TransformFormMovesAtOnceAndClearPutsBack)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
    auto const start = Coordinates(mesh);
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(100, 0, 0));
    // Declared after the mesh, the list is destroyed first, so the transformation still held at
    // the end is undone while the mesh exists.
    MStlTempTransformationUniqueList list;
    ASSERT_TRUE(list.TransformStl(mesh, shift));
    EXPECT_EQ(list.GetSize(), 1u);
    EXPECT_NE(mesh.GetPointList().GetPoint(100, 0, 0), nullptr);
    EXPECT_NE(mesh.GetPointList().GetPoint(110, 20, 30), nullptr);
    EXPECT_FALSE(list.TransformStl(mesh, shift));
    list.Clear();
    EXPECT_EQ(list.GetSize(), 0u);
    EXPECT_EQ(Coordinates(mesh), start);
    EXPECT_TRUE(list.TransformStl(mesh, shift));
}
} // namespace
