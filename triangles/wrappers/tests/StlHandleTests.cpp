/*
 * Exercises views that select triangles by policy, named values attached to a mesh through
 * wrappers, and a compact handle whose triangles are plain indices. The policy checks walk a small
 * fan in which every other triangle is marked. The wrapper checks follow one shared value through
 * lookup, creation, replacement and reuse on a second mesh, so their steps depend on their order.
 */
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/wrappers/CompactHandle.h"
#include "triangles/wrappers/DependencyWrappers.h"
#include "triangles/wrappers/StlHandles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TrevMesh::StlBase::Handle;

namespace
{
// Triangle i runs from the common centre to x = 100 * i and 100 * i + 100 at y = 100, so triangles
// 0 and 1 meet at x = 100.
void AddFan(MStlBase& mesh, int n)
{
    MStlPoint* c = mesh.AddPoint(0, 0, 0, false);
    for (int i = 0; i < n; ++i)
        mesh.AddTriangle(c, mesh.AddPoint(100 * i, 100, 0, false), mesh.AddPoint(100 * i + 100, 100, 0, false));
}
} // namespace

TEST(StlHandles, WholeMeshAndMarkedPoliciesWalkTheMainFeature)
{
    MStlBase mesh;
    AddFan(mesh, 5);
    StlConstImpl<StlBasePolicy> all(&mesh);
    EXPECT_EQ(std::distance(all.BeginTriangle(), all.EndTriangle()), 5);
    int k = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        // Marks positions 0, 2 and 4 of the five, hence the three expected below.
        if (k++ % 2 == 0)
            node->element.Mark();
    });
    StlConstImpl<MarkedTrianglesPolicy> marked(&mesh);
    EXPECT_EQ(std::distance(marked.BeginTriangle(), marked.EndTriangle()), 3);
    for (auto it = marked.BeginTriangle(); it != marked.EndTriangle(); ++it)
        EXPECT_TRUE((*it).triangle->IsMarked());
    StlConstImpl<StlBasePolicy> none;
    EXPECT_EQ(none.BeginTriangle(), none.EndTriangle());
    EXPECT_EQ(ConstantsInvalid<void>::INVALID_TRIANGLE.triangle, nullptr);
}

TEST(StlHandles, DependencyWrappersHoldNamedValuesInOneSlotPerType)
{
    using W = StlConstDependencyWrapper<StlBasePolicy, std::shared_ptr<int>>;
    MStlBase a, b;
    EXPECT_FALSE(exist<W>(&a, "", false));
    // Looking with false must not create the wrapper, so this has to come before the call with
    // true.
    EXPECT_EQ(GetWrapper<W>(&a, false), nullptr);
    EXPECT_FALSE(exist<W>(&a, "", true)); // the wrapper is made on the way, empty
    ASSERT_NE(GetWrapper<W>(&a, false), nullptr);
    auto value = std::make_shared<int>(7);
    put<W>(&a, value);
    EXPECT_TRUE(exist<W>(&a, "", false));
    put<W>(&a, std::make_shared<int>(8)); // replaces and releases the first
    // The stored copy is gone and only the local pointer still owns the 7.
    EXPECT_EQ(value.use_count(), 1);
    // Nothing has made a wrapper on b yet, so put has to create it.
    put<W>(&b, value);
    EXPECT_EQ(*GetWrapper<W>(&b, false)->values[""], 7);
    // A wrapper of another type never answers for this slot's type.
    using Other = SurfaceConstDependencyWrapper<std::shared_ptr<int>>;
    EXPECT_NE(GetDepTypeIndex<Other>(&a), GetDepTypeIndex<W>(&a));
}

TEST(CompactHandle, TrianglesAreIndicesWithAnAllOnesInvalid)
{
    using H = TrevMesh::StlCompact::Handle::MeshConst<TrevMesh::StlCompact::Handle::FeaturesCheckerAssert>;
    // All bits set, which leaves index 0 free for a real triangle.
    EXPECT_EQ(H::INVALID_TRIANGLE, ~0ul);
    H empty;
    EXPECT_EQ(empty.GetNumberOfTriangles(), 0u);
}
