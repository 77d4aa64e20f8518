#include "TopologyTestSupport.h"

#include "triangles/data/mesh/MStlTriangleList.h"
#include "triangles/data/topology/MStlFeature.h"

using namespace TopologyTest;

namespace
{
// A mesh with a removed-triangles list, restored to mode 0 before the list goes.
struct MeshWithRemovedList
{
    MStlBase mesh;
    MStlTriangleList removed{&mesh};
    ~MeshWithRemovedList()
    {
        mesh._SetRemoveTriangleMode(MStlBase::RemoveDelete, nullptr);
        removed.ClearList();
    }
};

// One row: the removal mode, whether the mesh has a list of removed triangles, and how many of the
// cube's triangles a single removal, then the clearing of the surface, leave in the surface and the list.
struct RemovalCase
{
    char const* what;
    MStlBase::MRemoveTriangleMode mode;
    bool withList;
    unsigned long inSurfaceAfterOne;
    unsigned long inListAfterOne;
    unsigned long inListAfterClear;
};

RemovalCase const removalCases[] = {
    {"mode 0 gives the elements back", MStlBase::RemoveDelete, true, 11, 0, 0},
    {"mode 1 moves them into the list", MStlBase::RemoveMoveToList, true, 11, 1, 12},
    {"mode 1 without a list gives them back", MStlBase::RemoveMoveToList, false, 11, 0, 0},
    {"mode 2 keeps a single triangle, clearing still empties", MStlBase::RemoveKeep, true, 12, 0, 0},
};

class SurfaceRemoval : public ::testing::TestWithParam<RemovalCase>
{
};

TEST_P(SurfaceRemoval, FollowsTheMeshRemovalMode)
{
    RemovalCase const& c = GetParam();
    MeshWithRemovedList m;
    AddCube(m.mesh, 10);
    MStlSurface* surface = m.mesh.GetSurface(0);
    m.mesh._SetRemoveTriangleMode(c.mode, c.withList ? &m.removed : nullptr);
    MStlTriangle* first = &surface->GetBeginTriangle()->element;
    MStlPoint* corner = first->GetPoint(0);
    unsigned long const fan = corner->GetNumTriangles();
    surface->RemoveTriangle(first);
    EXPECT_EQ(surface->GetNumTriangles(), c.inSurfaceAfterOne) << c.what;
    EXPECT_EQ(m.removed.GetCount(), c.inListAfterOne) << c.what;
    if (c.inListAfterOne == 1)
    {
        EXPECT_EQ(first->GetOwnerList(), &m.removed);
        // A removed triangle no longer counts as a neighbour of its corners.
        EXPECT_EQ(corner->GetNumTriangles(), fan - 1);
    }
    surface->ClearSurface();
    EXPECT_EQ(surface->GetNumTriangles(), 0u) << c.what;
    EXPECT_EQ(m.removed.GetCount(), c.inListAfterClear) << c.what;
    EXPECT_EQ(m.mesh.GetNumTriangles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, SurfaceRemoval, ::testing::ValuesIn(removalCases));

TEST(SurfaceRemoval, DeletedSurfaceAndRegrowthMoveTheirTrianglesIntoTheList)
{
    MeshWithRemovedList m;
    AddCube(m.mesh, 10);
    MStlSurface* other = m.mesh.AddNewSurface();
    AddMesh(m.mesh, {{50, 0, 0}, {60, 0, 0}, {50, 10, 0}}, {{0, 1, 2}}, 1);
    ASSERT_EQ(other->GetNumTriangles(), 1u);
    m.mesh._SetRemoveTriangleMode(MStlBase::RemoveMoveToList, &m.removed);
    m.mesh.GetMainFeature()->RemoveSurface(other);
    EXPECT_EQ(m.removed.GetCount(), 1u);

    // Regrowing a surface first removes its own triangles.
    MStlSurface* target = m.mesh.AddNewSurface();
    target->MoveTriangle(&m.mesh.GetSurface(0)->GetBeginTriangle()->element);
    target->CreateBasedOnAngle(m.mesh.GetSurface(0), 10.0);
    EXPECT_EQ(m.removed.GetCount(), 2u);
    EXPECT_EQ(target->GetNumTriangles(), 1u); // a cube face's other half
}
} // namespace
