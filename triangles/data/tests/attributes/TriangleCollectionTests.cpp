// The collection base that shells and other groupings of triangles build on: totals, triangle arrays below
// the size limit, iteration through the mesh above it, and the helpers a grouping rebuilds with.

#include "MeshBuilding.h"

#include "triangles/data/attributes/MStlTriangleCollection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
MMTriangleCollection* const NoCollection = reinterpret_cast<MMTriangleCollection*>(~std::uintptr_t(0));

// A grouping whose collections the test makes by hand.
class HandMadeCollections : public MStlTriangleCollectionManagerBase
{
public:
    using MStlTriangleCollectionManagerBase::_DeleteTriangleCollections;
    using MStlTriangleCollectionManagerBase::_FillCollectionTriangles;
    using MStlTriangleCollectionManagerBase::_FilterDeletedTriangles;
    using MStlTriangleCollectionManagerBase::_MergeTriangleCollections;
    using MStlTriangleCollectionManagerBase::_RemoveTriangleCollection;
    using MStlTriangleCollectionManagerBase::_SynchronizeCollectionTriangleCounts;
    using MStlTriangleCollectionManagerBase::MStlTriangleCollectionManagerBase;

    MMTriangleCollection* Add()
    {
        auto* c = new MMTriangleCollection(this, false);
        _AddTriangleCollection(c);
        return c;
    }
    // Enters the triangle in the mask and, for a real collection, in its totals.
    void Assign(MStlTriangle* t, MMTriangleCollection* c)
    {
        _GetMask().SetInfo(*t, c);
        if (c != nullptr && c != NoCollection)
            c->_OnAddTriangle(*t);
    }
    MMTriangleCollection* At(std::uint64_t i) const { return m_collections[i]; }
    std::uint64_t Count() const { return m_collections.size(); }
};

std::vector<MStlTriangle*> MeshOrder(MStlBase const& mesh)
{
    std::vector<MStlTriangle*> triangles;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { triangles.push_back(&node->element); });
    return triangles;
}

std::vector<MStlTriangle*> Walk(MMTriangleCollection const& c)
{
    std::vector<MStlTriangle*> triangles;
    for (auto it = c.BeginTriangle(); !it.AtEnd(); ++it)
        triangles.push_back(*it);
    return triangles;
}

// A strip of `count` triangles, the first half on the main surface, the rest on a surface behind an empty
// one.
void AddStrip(MStlBase& mesh, std::size_t count)
{
    MStlPointList& list = mesh.GetPointList();
    mesh.AddNewSurface();
    MStlSurface* second = mesh.AddNewSurface();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    MStlPoint* b = list.AddPoint(0, 10, 0, false);
    for (std::size_t i = 0; i < count; i += 2)
    {
        long const x = static_cast<long>(i / 2 + 1) * 10;
        MStlPoint* nextA = list.AddPoint(x, 0, 0, false);
        MStlPoint* nextB = list.AddPoint(x, 10, 0, false);
        MStlSurface* s = i < count / 2 ? mesh.GetMainSurface() : second;
        mesh.AddTriangle(a, nextA, b, s);
        if (i + 1 < count)
            mesh.AddTriangle(nextA, nextB, b, s);
        a = nextA;
        b = nextB;
    }
}

TEST(TriangleCollections, FromTheLimitOnCollectionsAreIteratedThroughTheMesh)
{
    constexpr std::uint64_t Limit = MStlTriangleCollectionManagerBase::KeepArrayLimit;
    ASSERT_EQ(Limit, 500000u);
    MStlBase mesh;
    AddStrip(mesh, Limit + 1);
    std::vector<MStlTriangle*> const order = MeshOrder(mesh);
    ASSERT_EQ(order.size(), Limit + 1);
    HandMadeCollections manager(&mesh);

    // One triangle on the second surface apart, every other one in the large collection: at the limit.
    std::size_t const apart = 300000;
    MMTriangleCollection* large = manager.Add();
    MMTriangleCollection* one = manager.Add();
    for (std::size_t i = 0; i < order.size(); ++i)
        manager.Assign(order[i], i == apart ? one : large);
    manager._FillCollectionTriangles();
    ASSERT_EQ(large->GetNumberTriangles(), Limit);
    EXPECT_FALSE(large->KeepsTriangles());
    EXPECT_TRUE(one->KeepsTriangles());
    std::vector<MStlTriangle*> others = order;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(apart));
    std::vector<MStlTriangle*> const walked = Walk(*large);
    EXPECT_EQ(walked.size(), others.size());
    EXPECT_TRUE(walked == others);
    EXPECT_EQ(large->FindTriangle(0), order.front());
    EXPECT_EQ(large->FindTriangle(apart - 1), order[apart - 1]);
    EXPECT_EQ(large->FindTriangle(apart), order[apart + 1]);
    EXPECT_EQ(large->FindTriangle(Limit - 1), order.back());
    EXPECT_EQ(large->FindTriangle(Limit), nullptr);
    EXPECT_EQ(Walk(*one), std::vector<MStlTriangle*>{order[apart]});
    EXPECT_EQ(one->FindTriangle(1), nullptr);

    // With a triangle fewer the collection keeps its array, in mesh order.
    manager._DeleteTriangleCollections();
    large = manager.Add();
    one = manager.Add();
    for (std::size_t i = 0; i < order.size(); ++i)
        manager.Assign(order[i], i == 0 || i == apart ? one : large);
    manager._FillCollectionTriangles();
    ASSERT_EQ(large->GetNumberTriangles(), Limit - 1);
    EXPECT_TRUE(large->KeepsTriangles());
    others.erase(others.begin());
    EXPECT_TRUE(Walk(*large) == others);
    EXPECT_EQ(large->FindTriangle(Limit - 2), order.back());
    EXPECT_EQ(large->FindTriangle(Limit - 1), nullptr);
    EXPECT_EQ(Walk(*one), (std::vector<MStlTriangle*>{order[0], order[apart]}));
}

TEST(TriangleCollections, RegroupingHelpersKeepTotalsAndPositions)
{
    // Three boxes of surface 600, 2400 and 5400, one collection each.
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(mesh, 100, 0, 0, 120, 20, 20);
    MeshBuild::AddBox(mesh, 200, 0, 0, 230, 30, 30);
    std::vector<MStlTriangle*> const order = MeshOrder(mesh);
    ASSERT_EQ(order.size(), 36u);
    auto build = [&](HandMadeCollections& manager) {
        manager._DeleteTriangleCollections();
        for (int box = 0; box < 3; ++box)
            manager.Add();
        for (std::size_t i = 0; i < order.size(); ++i)
            manager.Assign(order[i], manager.At(i / 12));
        manager._FillCollectionTriangles();
    };
    HandMadeCollections manager(&mesh);
    build(manager);
    MMTriangleCollection* a = manager.At(0);
    MMTriangleCollection* b = manager.At(1);
    MMTriangleCollection* c = manager.At(2);
    EXPECT_DOUBLE_EQ(b->GetSurface(), 2400.0);
    EXPECT_DOUBLE_EQ(c->GetVolume(), 27000.0);

    // Taken out of the list: the ones behind it move down with their indices; without delete it lives on.
    manager._RemoveTriangleCollection(b, false);
    ASSERT_EQ(manager.Count(), 2u);
    EXPECT_EQ(manager.At(1), c);
    EXPECT_EQ(c->GetIndex(), 1u);
    EXPECT_EQ(a->GetIndex(), 0u);
    delete b;

    // A merge adds the totals; only with reassign do the triangles' mask entries follow. The target's
    // array is not extended until its count is brought back to the array.
    manager._MergeTriangleCollections(a, c, false);
    EXPECT_EQ(a->GetNumberTriangles(), 24u);
    EXPECT_DOUBLE_EQ(a->GetSurface(), 6000.0);
    EXPECT_DOUBLE_EQ(a->GetVolume(), 28000.0);
    EXPECT_EQ(manager.GetTriangleCollection(order[30]), c);
    manager._MergeTriangleCollections(a, c, true);
    EXPECT_EQ(manager.GetTriangleCollection(order[30]), a);
    EXPECT_EQ(manager.GetTriangleCollection(order[0]), a);
    manager._SynchronizeCollectionTriangleCounts();
    EXPECT_EQ(a->GetNumberTriangles(), 12u);
    EXPECT_EQ(a->FindTriangle(12), nullptr);

    // After triangles left the mesh: totals recounted, arrays refilled in mesh order, emptied collections
    // gone and the indices behind them lowered. A mask entry of -1 counts for no collection.
    build(manager);
    a = manager.At(0);
    c = manager.At(2);
    for (std::size_t i = 12; i < 24; ++i)
        mesh.RemoveTriangle(order[i]);
    mesh.RemoveTriangle(order[0]);
    manager.Assign(order[35], NoCollection);
    EXPECT_EQ(manager.GetTriangleCollection(order[35]), nullptr);
    manager._FilterDeletedTriangles();
    ASSERT_EQ(manager.Count(), 2u);
    EXPECT_EQ(manager.At(0), a);
    EXPECT_EQ(manager.At(1), c);
    EXPECT_EQ(c->GetIndex(), 1u);
    EXPECT_EQ(a->GetNumberTriangles(), 11u);
    EXPECT_DOUBLE_EQ(a->GetSurface(), 550.0);
    EXPECT_EQ(c->GetNumberTriangles(), 11u);
    EXPECT_DOUBLE_EQ(c->GetSurface(), 5400.0 - 450.0);
    EXPECT_TRUE(a->KeepsTriangles());
    EXPECT_TRUE(Walk(*a) == std::vector<MStlTriangle*>(order.begin() + 1, order.begin() + 12));
    EXPECT_TRUE(Walk(*c) == std::vector<MStlTriangle*>(order.begin() + 24, order.begin() + 35));
}
} // namespace
