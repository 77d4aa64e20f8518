#include "MeshBuildSupport.h"
#include "triangles/data/attributes/MStlTrianglesInView.h"
#include "triangles/data/mesh/MStlBaseContainer.h"
#include "triangles/data/mesh/MStlItem.h"

#include <gtest/gtest.h>

#if __has_include("triangles/data/topology/MStlSurfaceFin.h")
#include "triangles/data/topology/MStlSurfaceFin.h"
#define MESH_ITEM_REAL_SUB_CONTOUR 1
#else
// Until the surface code provides its sub-contour, a small value object stands for the owned item kinds.
class MStlSurfaceSubContour
{
public:
    int m_first = 0, m_last = 0;
    bool operator!=(MStlSurfaceSubContour const& o) const
    {
        return m_first != o.m_first || m_last != o.m_last;
    }
};
#endif

namespace
{
TEST(MeshItem, OwnedCopySurvivesItsSourceAndComparesByValue)
{
    MStlSurfaceSubContour value;
#ifndef MESH_ITEM_REAL_SUB_CONTOUR
    value.m_first = 3;
#endif
    auto* source = new MStlItem(&value);
    MStlItem copy(*source);
    EXPECT_NE(&value, copy.GetSurfaceSubContour());
    EXPECT_TRUE(copy == *source);
#ifndef MESH_ITEM_REAL_SUB_CONTOUR
    source->GetSurfaceSubContour()->m_last = 9;
    EXPECT_FALSE(copy == *source);
#endif
    delete source;
    ASSERT_NE(nullptr, copy.GetSurfaceSubContour());
#ifndef MESH_ITEM_REAL_SUB_CONTOUR
    EXPECT_EQ(3, copy.GetSurfaceSubContour()->m_first);
#endif
    copy = copy;
    EXPECT_EQ(STL_ITEM_SURFACE_SUB_CONTOUR, copy.GetType());
    copy._Destroy();
    EXPECT_EQ(STL_ITEM_NONE, copy.GetType());
}

TEST(MeshItem, TypedReadsMatchOnlyTheirType)
{
    MStlBase mesh;
    MStlItem marked;
    marked.SetMarkedTriangles(&mesh);
    EXPECT_EQ(&mesh, marked.GetStl());
    EXPECT_EQ(nullptr, marked.GetSurface());
    MStlItem unmarked;
    unmarked.SetUnmarkedTriangles(&mesh);
    EXPECT_EQ(&mesh, unmarked.GetStl());
    // The same mesh as another kind of item is another item.
    EXPECT_FALSE(unmarked == marked);
    EXPECT_FALSE(MStlItem(&mesh) == marked);
    EXPECT_TRUE(MStlItem(&mesh) == MStlItem(&mesh));
    MStlItem surface(mesh.GetMainSurface());
    EXPECT_EQ(mesh.GetMainSurface(), surface.GetSurface());
    EXPECT_EQ(nullptr, surface.GetStl());
    EXPECT_FALSE(surface == marked);
    EXPECT_TRUE(surface == MStlItem(mesh.GetMainSurface()));
}

#ifdef MESH_ITEM_REAL_SUB_CONTOUR
// Setting the type of an owned kind makes a default value object of the item's own; an item that held
// such a copy and is then set to a mesh's marked triangles lets the copy go, and is not mistaken for it.
TEST(MeshItem, OwnedKindsGetAValueOfTheirOwnAndLetItGoForAMesh)
{
    MStlBase mesh;
    for (MStlItemType type : {STL_ITEM_FIN, STL_ITEM_SURFACE_SUB_CONTOUR})
    {
        MStlItem item;
        item._Init(type);
        EXPECT_EQ(type, item.GetType());
        EXPECT_TRUE(type == STL_ITEM_FIN ? item.GetFin() != nullptr : item.GetSurfaceSubContour() != nullptr);
        MStlItem copy(item);
        EXPECT_TRUE(copy == item);
        item.SetMarkedTriangles(&mesh);
        EXPECT_EQ(&mesh, item.GetStl());
        copy.SetUnmarkedTriangles(&mesh);
        EXPECT_EQ(STL_ITEM_UNMARKED_TRIANGLES, copy.GetType());
    }
    MStlItem plain;
    plain._Init(STL_ITEM_SURFACE);
    EXPECT_EQ(STL_ITEM_SURFACE, plain.GetType());
    EXPECT_EQ(nullptr, plain.GetSurface());
}
#endif

TEST(MeshBaseContainer, PointsMaskIsBuiltOnceAndRebuiltAfterClear)
{
    MStlBase mesh;
    MeshBuild::AddCube(mesh, 0, 0, 0, 1000);
    MStlBaseContainer container(&mesh);
    container.CreatePointsContainer();
    auto* mask = container.GetPointsMask();
    ASSERT_NE(nullptr, mask);
    container.CreatePointsContainer();
    EXPECT_EQ(mask, container.GetPointsMask());
    EXPECT_EQ(8u, container.GetNumRecordedPoints());
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        EXPECT_EQ(1, mask->Get(*it));
    container.ClearPointsContainer();
    mesh.AddPoint(5000, 5000, 5000, false);
    container.CreatePointsContainer();
    EXPECT_EQ(9u, container.GetNumRecordedPoints());
}

struct ViewCase
{
    char const* probes;
    long corners[3][2]; // x, y of the three corners
    bool inView;
};

class TrianglesInView : public ::testing::TestWithParam<ViewCase>
{
};

TEST_P(TrianglesInView, BoundingRectangleOfCornersMeetsTheView)
{
    MStlBase mesh;
    MStlTrianglesInView view(&mesh);
    double const identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    view.SetTransformationToView(identity);
    view.SetViewBoundingBox(0, 10, 0, 10);
    auto const& c = GetParam().corners;
    auto* e = mesh.AddTriangle(c[0][0], c[0][1], 0, c[1][0], c[1][1], 0, c[2][0], c[2][1], 0, nullptr);
    ASSERT_NE(nullptr, e);
    view.Enable(true);
    EXPECT_EQ(GetParam().inView, view.IsTriangleInView(e->element)) << GetParam().probes;
    EXPECT_EQ(GetParam().inView ? 1u : 0u, view.GetCount());
    mesh.RemoveTriangle(e);
    EXPECT_EQ(0u, view.GetCount());
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, TrianglesInView,
    ::testing::Values(ViewCase{"no corner inside, rectangle crossed", {{-5, 5}, {20, 5}, {5, 20}}, true},
                      ViewCase{"entirely right of the view", {{11, 0}, {20, 0}, {15, 5}}, false},
                      ViewCase{"entirely inside", {{1, 1}, {9, 1}, {5, 9}}, true}));

// The rectangle's arguments run x minimum, x maximum, y minimum, y maximum; a new transformation or
// rectangle puts the count out of date until the filter is enabled again; triangles added and removed
// while it is enabled keep the count up to date.
TEST(TrianglesInViewFilter, FollowsTransformationRectangleAndLaterTriangles)
{
    MStlBase mesh;
    auto* inside = mesh.AddTriangle(1, 1, 0, 9, 1, 0, 5, 9, 0, nullptr);
    ASSERT_NE(nullptr, inside);
    auto* beside = mesh.AddTriangle(20, 1, 0, 90, 1, 0, 50, 9, 0, nullptr); // right of the rectangle
    MStlTrianglesInView view(&mesh);
    double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    view.SetTransformationToView(identity);
    view.SetViewBoundingBox(0, 10, 100, 110);
    view.Enable(true);
    EXPECT_FALSE(view.IsTriangleInView(inside->element));
    EXPECT_EQ(0u, view.GetCount());

    double shifted[16] = {1, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1, 0, 0, 0, 0, 1};
    view.SetTransformationToView(shifted);
    view.Enable(true); // already on: nothing is recalculated
    EXPECT_EQ(0u, view.GetCount());
    view.Enable(false);
    view.Enable(true);
    EXPECT_TRUE(view.IsTriangleInView(inside->element));
    EXPECT_FALSE(view.IsTriangleInView(beside->element));
    EXPECT_EQ(1u, view.GetCount());

    // A second triangle on two of the same corners, added while the filter is on, is counted; removing
    // either takes it off the count again.
    auto* added = mesh.AddTriangle(9, 1, 0, 1, 1, 0, 5, -9, 0, nullptr);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(added->element.GetPoint(0), inside->element.GetPoint(1));
    EXPECT_TRUE(view.IsTriangleInView(added->element));
    EXPECT_EQ(2u, view.GetCount());
    view.SetViewBoundingBox(0, 10, 100, 110); // unchanged: the count stays valid
    view.Enable(false);
    view.Enable(true);
    EXPECT_EQ(2u, view.GetCount());
    mesh.RemoveTriangle(inside);
    EXPECT_EQ(1u, view.GetCount());

    // Disabled, the filter no longer follows the mesh.
    view.Enable(false);
    mesh.RemoveTriangle(added);
    EXPECT_EQ(1u, view.GetCount());
}
} // namespace
