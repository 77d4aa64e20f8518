/*
 * Checks how the masks of a mesh are sorted into containers by element type and how they stay in
 * step with the mesh's storage. Triangle masks move to a second container when storage becomes
 * compact and back again afterwards. Optimising renumbers elements to match the slots of the
 * memory pools and moves the values along, so an index read before it may be stale. Other tests
 * cover the map from index to element, and the shared registry in which whole meshes are the
 * elements.
 */
#include "MeshTestSupport.h"

#include <gtest/gtest.h>

TEST(MaskRegistry, MasksArePlacedByKind)
{
    MStlBase mesh;
    auto& masks = mesh.GetMasks();
    // The four masks get the same registry as owner; the element type alone decides which
    // container each one lands in.
    MDataMask<MStlPoint, int> points(masks, 0);
    MDataMask<MStlTriangle, int> triangles(masks, 0);
    MDataMask<MStlSurface, int> surfaces(masks, 0);
    MDataMask<MStlGraphEdge, int> edges(masks, 0);
    EXPECT_EQ(masks.GetPointMasks().GetNumberOfMasks(), 1u);
    EXPECT_EQ(masks.GetTriangleMasks().GetNumberOfMasks(), 1u);
    EXPECT_EQ(masks.GetSurfaceMasks().GetNumberOfMasks(), 1u);
    EXPECT_EQ(masks.GetEdgeMasks().GetNumberOfMasks(), 1u);
    // A whole-mesh mask is not placed but stays recorded until it goes.
    {
        MDataMask<MStlBase, int> whole(masks, 0);
        EXPECT_TRUE(masks.IsMaskRegistered(&whole));
    }
    EXPECT_TRUE(masks.IsMaskRegistered(&points));
}

TEST(MaskRegistry, CompactStorageUsesSecondLists)
{
    MStlBase mesh;
    auto& masks = mesh.GetMasks();
    MDataMask<MStlTriangle, int> standard(masks, 0);
    mesh.GetPointList().AddPoint(0, 0, 0, false); // a point block: 1000 point slots
    // The registry is told first and the state changes after it. On the way back the state is set
    // first and the registry follows.
    masks._OnSwitchToCompactOnDisk();
    mesh.GetHybrid()._SetState(MStlHybrid::Compact);
    // The existing mask was moved, not copied: it has left the standard list and is in the compact
    // one.
    EXPECT_EQ(masks.GetTriangleMasks().GetNumberOfMasks(), 0u);
    EXPECT_EQ(masks.GetCompactTriangleMasks().GetNumberOfMasks(), 1u);
    masks._ForceTriangleSize(10, true);
    masks._ForceTriangleSize(7, true);
    masks._ForceTriangleSize(0, true);
    MDataMask<MStlTriangle, int> compact(masks, 5);
    // Only triangle masks have been seen to change lists: a surface mask made in compact state
    // still goes to the ordinary surface container.
    MDataMask<MStlSurface, int> surface(masks, 0);
    // Sizes of 10, 7 and 0 were asked for and a mask made afterwards has 10 slots, so a smaller
    // request does not shrink the range.
    EXPECT_EQ(compact.GetSize(), 10u);
    EXPECT_EQ(masks.GetCompactTriangleMasks().GetNumberOfMasks(), 2u);
    EXPECT_EQ(masks.GetSurfaceMasks().GetNumberOfMasks(), 1u);
    // Growth also reaches the mask that was created before the switch.
    masks._ForceTriangleSize(2000, true);
    EXPECT_EQ(standard.GetSize(), 2000u);

    mesh.GetHybrid()._SetState(MStlHybrid::Standard);
    masks._OnSwitchToStandard();
    EXPECT_EQ(masks.GetTriangleMasks().GetNumberOfMasks(), 2u);
    // The mask made in compact state now follows the index count of the standard container.
    EXPECT_EQ(compact.GetSize(), masks.GetTriangleMasks().GetIndexCount());
    // With false the request goes to the standard container, where mask size and index count have
    // to stay equal.
    masks._ForceTriangleSize(10, false);
    EXPECT_EQ(compact.GetSize(), masks.GetTriangleMasks().GetIndexCount());
}

TEST(MaskRegistry, OptimiseCompactsIndicesToPoolSlots)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    std::vector<MStlPoint*> points;
    for (long i = 0; i < 1500; ++i)
        points.push_back(list.AddPoint(i, 0, 0, false));
    // Makes 500 triangles of three consecutive points each. The x of the first corner, 0, 3, 6 and
    // so on, is unique and serves as the value to find again later.
    for (long i = 0; i + 2 < 1500; i += 3)
        mesh.AddTriangle(points[i], points[i + 1], points[i + 2]);
    auto& masks = mesh.GetMasks();
    MDataMask<MStlTriangle, long> values(masks, -1);
    MDataMask<MStlPoint, long> pointValues(masks, -1);
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        values.SetInfo(node->element, node->element.GetPoint(0)->GetX());
    });
    for (MStlPoint* p : points)
        pointValues.SetInfo(*p, p->GetX());
    // Indices beyond the pool's slots: ask for a batch and give it back, so the stack holds big ones.
    auto& container = masks.GetTriangleMasks();
    std::vector<unsigned long> taken;
    for (int i = 0; i < 300; ++i)
        taken.push_back(container._GetNewID());
    for (unsigned long index : taken)
        container._ReleaseID(index);
    masks.Optimise(true, true, true);
    unsigned long const slots = mesh.GetMemoryPool().GetTrianglePool().GetNumSlots();
    // Each pool slot has exactly one index after optimising, used or not, which is why no free
    // index is left over.
    EXPECT_EQ(container.GetIndexCount(), slots);
    EXPECT_EQ(container.GetNumFreeIndices(), 0u);
    EXPECT_EQ(values.GetSize(), slots);
    // Indices may have changed, so the value is compared with the geometry of the triangle and not
    // with a remembered index.
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        ASSERT_LT(node->element.GetMaskIndex(), slots);
        ASSERT_EQ(values.GetInfo(node->element), node->element.GetPoint(0)->GetX());
    });
    EXPECT_EQ(masks.GetPointMasks().GetIndexCount(), mesh.GetMemoryPool().GetPointPool().GetNumSlots());
    for (MStlPoint* p : points)
        ASSERT_EQ(pointValues.GetInfo(*p), p->GetX());
    // New triangles still get fresh indices afterwards.
    MStlTriangle* t = mesh.AddTriangle(points[0], points[2], points[1]);
    EXPECT_LT(t->GetMaskIndex(), container.GetIndexCount());
}

TEST(MaskRegistry, ElementMapFollowsPools)
{
    MStlBase mesh;
    auto& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    auto& container = mesh.GetMasks().GetPointMasks();
    // The point was added before the map was switched on, so enabling it has to enter the elements
    // that already exist.
    container.EnableMap();
    EXPECT_EQ(container.GetMappedElement(a->GetMaskIndex()), a);
    container.DisableMap();
    EXPECT_FALSE(container.HasMap());
    auto& edges = mesh.GetMasks().GetEdgeMasks();
    // These edges belong to no mesh structure and are registered by hand below, where they receive
    // indices 0 and 1.
    MStlGraphEdge e1, e2;
    MDataMask<MStlGraphEdge, int> edgeValues(mesh.GetMasks(), 0);
    edges.EnableMap();
    edges.RegisterMaskObject(e1);
    edges.RegisterMaskObject(e2);
    edgeValues.SetInfo(e1, 1);
    edgeValues.SetInfo(e2, 2);
    // The call names only e1 and an index. The edge holding that index, e2, gets the old index 0
    // in exchange, and each value stays with its edge.
    mesh.GetMasks().ForceMaskIndex(e1, e2.GetMaskIndex());
    EXPECT_EQ(e1.GetMaskIndex(), 1u);
    EXPECT_EQ(e2.GetMaskIndex(), 0u);
    EXPECT_EQ(edgeValues.GetInfo(e1), 1);
    EXPECT_EQ(edgeValues.GetInfo(e2), 2);
}

TEST(MaskRegistry, MeshIndexIsReusedAfterDestruction)
{
    unsigned long index;
    {
        MStlBase first;
        // Read while the mesh is alive; its destruction at the end of the scope gives the index
        // back for the next mesh.
        index = first.GetMaskIndex();
    }
    MStlBase second;
    EXPECT_EQ(second.GetMaskIndex(), index);
    EXPECT_EQ(&MStlBaseMasks::GetStlMasks(), &MStlBaseMasks::GetStlMasks());
    // Here the meshes themselves are the elements. The mask is created after the mesh and still
    // has a default value for it.
    MDataMask<MStlBase, int> perMesh(MStlBaseMasks::GetStlMasks(), 4);
    EXPECT_EQ(perMesh.GetInfo(second), 4);
}

// Point masks of a mesh across the mask blocks of 1024 slots (and the pool blocks of 1000 points).
class MeshMaskBoundary : public ::testing::TestWithParam<long>
{
};

TEST_P(MeshMaskBoundary, ValuesFollowPointsThroughGrowthAndCompaction)
{
    long const n = GetParam();
    MStlBase mesh;
    MDataMask<MStlPoint, long> early(mesh.GetMasks(), -1);
    std::vector<MStlPoint*> points;
    for (long i = 0; i < n; ++i)
    {
        points.push_back(mesh.GetPointList().AddPoint(i, -i, 0, false));
        // The value can be worked out again from x, so the check after compaction needs no record
        // of the old indices.
        early.SetInfo(*points.back(), i * 11);
    }
    MDataMask<MStlPoint, long> late(mesh.GetMasks(), 5);
    unsigned long const slots = mesh.GetMemoryPool().GetPointPool().GetNumSlots();
    // Whole pool blocks: 1000 points fit in 1000 slots, 1001 points take 2000.
    EXPECT_EQ(slots, static_cast<unsigned long>((n + 999) / 1000 * 1000));
    // Before optimising a mask may be larger than the pool, since it grows in steps of its own.
    // Afterwards the sizes are equal.
    EXPECT_GE(early.GetSize(), slots);
    mesh.OptimiseMemory();
    EXPECT_EQ(early.GetSize(), mesh.GetMemoryPool().GetPointPool().GetNumSlots());
    long k = 0;
    for (auto it = mesh.GetPointList().Begin(); it != mesh.GetPointList().End(); ++it, ++k)
    {
        ASSERT_EQ(early.GetInfo(*it), it->GetX() * 11);
        ASSERT_EQ(late.GetInfo(*it), 5);
    }
    EXPECT_EQ(k, n);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MeshMaskBoundary, ::testing::Values(999l, 1000l, 1001l, 1023l, 1024l, 1025l));
