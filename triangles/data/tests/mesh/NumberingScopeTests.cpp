/*
 * Numbers the points, triangles and surfaces of a mesh through scope objects and checks what
 * remains when the scopes end. For points and triangles the number takes the place of the owner in
 * the element itself, so the owner must come back when numbering stops; surface numbers use a
 * surface mask held for as long as the scope. Separate access scopes build index arrays, and an
 * array that exists when numbering starts decides the order of the numbers. Scopes of one kind can
 * be nested: the inner one shares what the outer one set up, and the last to end clears it away.
 */
#include "MeshBuildSupport.h"

#include <gtest/gtest.h>

namespace
{
// Two cubes far enough apart to share no corner, which gives 16 points, 24 triangles and two
// surfaces. The counts in the tests below rest on this.
struct Numbered : ::testing::Test
{
    MStlBase mesh;
    void SetUp() override
    {
        MeshBuild::AddCube(mesh, 0, 0, 0, 1000);
        // The new surface receives the second cube, so that GetSurface(1) exists beside
        // GetSurface(0).
        MeshBuild::AddCube(mesh, 5000, 0, 0, 1000, mesh.AddNewSurface());
    }
};

TEST_F(Numbered, NestedPointScopesShareNumbersAndRestoreOwners)
{
    std::vector<std::uintptr_t> outer;
    {
        MStlBaseSetPointIndices s1(&mesh, true, false);
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            outer.push_back(it->_GetOwnerValue());
        {
            MStlBaseSetPointIndices s2(&mesh, true, false);
            s2.Start(); // a second start of the same scope counts once
        }
        // The inner scope has ended by now, yet the points must still carry 0 to 15 in walking
        // order, because the outer scope is still numbering.
        std::size_t i = 0;
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it, ++i)
        {
            EXPECT_EQ(MStlPoint::OWNER_SEQUENCE_NUMBER, it->GetOwnerKind());
            EXPECT_EQ(i, it->_GetOwnerValue());
        }
        // Stopping twice, with the destructor still to come, must undo the numbering just once.
        s1.Stop();
        s1.Stop();
    }
    ASSERT_EQ(16u, outer.size());
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        EXPECT_EQ(&mesh.GetPointList(), it->GetOwnerPointList());
    // No scope is numbering here, so the lookup has to work without stored numbers. Valid indices
    // run from 0 to 15; 16, the number of points, gives null.
    EXPECT_EQ(&*mesh.BeginPoint(), mesh.GetIndexed().FindPointWithIndex(0));
    EXPECT_EQ(&*++mesh.BeginPoint(), mesh.GetIndexed().FindPointWithIndex(1));
    EXPECT_EQ(nullptr, mesh.GetIndexed().FindPointWithIndex(mesh.GetPointList().GetNumberOfPoints()));
}

TEST_F(Numbered, TriangleNumbersFollowArrayOrMeshOrderAndOwnersComeBack)
{
    std::vector<std::uintptr_t> byOrder, byArray;
    {
        MStlBaseSetTriangleIndices numbers(&mesh);
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
            // Records 0 for a triangle whose owner kind is 6, the kind it has while numbered, and
            // 1 for another kind. The 24 zeros expected further down therefore mean that all
            // triangles were numbered.
            byOrder.push_back(n->element.GetOwnerKind() == 6 ? 0 : 1);
        });
    }
    {
        // The array is made before the numbering starts, and being declared first it is also
        // destroyed last, so it is there for as long as the numbers are.
        MStlBaseTriangleIndexedAccess access(&mesh, true, true);
        MStlBaseSetTriangleIndices numbers(&mesh);
        auto& array = *mesh.GetIndexed().GetTriangleArray();
        ASSERT_EQ(24u, array.size());
        for (unsigned long i = 0; i < array.size(); ++i)
        {
            EXPECT_EQ(6, array[i]->GetOwnerKind());
            EXPECT_EQ(i, array[i]->_GetOwnerValue());
            EXPECT_EQ(array[i], mesh.GetIndexed().FindTriangleWithIndex(i));
        }
    }
    EXPECT_EQ(std::vector<std::uintptr_t>(24, 0), byOrder);
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        // An ASSERT in a lambda returns from the lambda alone, so the walk goes on to the next
        // triangle after a failure.
        ASSERT_NE(nullptr, n->element.GetOwnerList());
        EXPECT_EQ(n->element.GetSurface()->GetStl(), &mesh);
    });
    EXPECT_EQ(nullptr, mesh.GetIndexed().GetTriangleArray());
}

TEST_F(Numbered, SurfaceNumbersAndEdgeDefaults)
{
    {
        MStlBaseSetSurfaceIndices numbers(&mesh);
        EXPECT_EQ(0u, mesh.GetIndexed().GetIndexOfSurface(mesh.GetSurface(0)));
        EXPECT_EQ(1u, mesh.GetIndexed().GetIndexOfSurface(mesh.GetSurface(1)));
    }
    MStlGraphEdge edge;
    // The edge was built on its own and has no number in this mesh; the answer is then 2^32 - 1
    // and not a usable index.
    EXPECT_EQ(4294967295ul, mesh.GetIndexed().GetIndexOfEdge(&edge));
}

// The point array is shared by nested scopes and goes with the last of them.
TEST_F(Numbered, PointArrayGoesWithTheLastScope)
{
    MStlBaseIndexed& indexed = mesh.GetIndexed();
    MStlBasePointIndexedAccess outer(&mesh, true, true);
    MBlockArray<MStlPoint*>* const array = indexed.GetPointArray();
    ASSERT_NE(nullptr, array);
    {
        MStlBasePointIndexedAccess inner(&mesh, true, true);
        EXPECT_EQ(array, indexed.GetPointArray());
    }
    EXPECT_EQ(array, indexed.GetPointArray());
    // Stopping by hand ends the last scope while its object still exists, so the missing array can
    // be checked in the same block.
    outer.Stop();
    EXPECT_EQ(nullptr, indexed.GetPointArray());
}

TEST_F(Numbered, PointArrayWithAndWithoutFill)
{
    {
        // With false as the last argument the array exists but stays empty, ready for the caller
        // to fill; with true it holds the points in walking order.
        MStlBasePointIndexedAccess empty(&mesh, true, false);
        EXPECT_EQ(0u, mesh.GetIndexed().GetPointArray()->size());
    }
    MStlBasePointIndexedAccess filled(&mesh, true, true);
    auto& array = *mesh.GetIndexed().GetPointArray();
    ASSERT_EQ(16u, array.size());
    unsigned long i = 0;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        EXPECT_EQ(&*it, array[i++]);
}
} // namespace

namespace
{
// Surfaces are numbered by their position in the surface array when one exists as numbering starts
// (a user may fill it in another order), else in the order of the main feature; an inner scope keeps
// the numbers of the outer one, and the numbers go with the last scope.
TEST_F(Numbered, SurfaceNumbersFollowTheArrayWhenThereIsOne)
{
    MStlBaseIndexed& indexed = mesh.GetIndexed();
    MStlSurface* const first = mesh.GetSurface(0);
    MStlSurface* const second = mesh.GetSurface(1);
    {
        MStlBaseSurfaceIndexedAccess filled(&mesh, true, true);
        ASSERT_EQ(2u, indexed.GetSurfaceArray()->size());
        EXPECT_EQ(first, (*indexed.GetSurfaceArray())[0]);
        EXPECT_EQ(second, (*indexed.GetSurfaceArray())[1]);
    }
    EXPECT_EQ(nullptr, indexed.GetSurfaceArray());
    {
        // The empty array is filled in reverse, second before first. The first surface must then
        // get number 1 and the second 0, which the order in the mesh would not give.
        MStlBaseSurfaceIndexedAccess array(&mesh, true, false);
        ASSERT_EQ(0u, indexed.GetSurfaceArray()->size());
        indexed.GetSurfaceArray()->push_back(second);
        indexed.GetSurfaceArray()->push_back(first);
        // Numbering starts after both surfaces are in the array, since their positions are taken
        // at the start.
        MStlBaseSetSurfaceIndices outer(&mesh);
        EXPECT_EQ(1u, indexed.GetIndexOfSurface(first));
        EXPECT_EQ(0u, indexed.GetIndexOfSurface(second));
        {
            MStlBaseSetSurfaceIndices inner(&mesh);
            EXPECT_EQ(1u, indexed.GetIndexOfSurface(first));
            EXPECT_EQ(0u, indexed.GetIndexOfSurface(second));
        }
        EXPECT_EQ(0u, indexed.GetIndexOfSurface(second)) << "the outer scope still numbers";
        EXPECT_EQ(1u, indexed.GetIndexOfSurface(first));
    }
    // The number of masks before the scope is kept, so the test holds however many surface masks
    // the mesh already has.
    std::size_t const masks = mesh.GetMasks().GetSurfaceMasks().GetNumberOfMasks();
    {
        MStlBaseSetSurfaceIndices numbers(&mesh);
        EXPECT_EQ(masks + 1, mesh.GetMasks().GetSurfaceMasks().GetNumberOfMasks());
        // The array went with the block above, so the numbers follow the mesh again: 0 for the
        // first surface and 1 for the second.
        EXPECT_EQ(0u, indexed.GetIndexOfSurface(first));
        EXPECT_EQ(1u, indexed.GetIndexOfSurface(second));
    }
    EXPECT_EQ(masks, mesh.GetMasks().GetSurfaceMasks().GetNumberOfMasks()) << "the mask goes with the scope";
}
} // namespace
