/*
 * Checks how the mask indices of graph edges are handed out, packed, swapped and released, and
 * that values stored per edge follow their edge through it. The tests build a chain of edges,
 * which makes the edge pool take a block of elements and an index for each, then read the index
 * container and the masks sized by it. A value is looked up through its edge's current index, so
 * whatever changes an index must move the value too. Most tests reach the container through the
 * mesh; the last one also drives a standalone set of masks by hand.
 */
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphEdgeMasks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Node = DLIST_ELEMENT<MStlGraphEdge>;

// A chain of n edges along x in a new graph of the mesh; returns the edge elements in order.
std::vector<Node*> AddChain(MStlBase& mesh, int n)
{
    // Makes n + 1 points for n edges: with n = 3 the points lie at x = 0, 1, 2, 3 and the edges
    // are 0-1, 1-2 and 2-3.
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    std::vector<Node*> edges;
    MStlPoint* last = mesh.AddPoint(0, 0, 0, false);
    for (int i = 1; i <= n; ++i)
    {
        MStlPoint* next = mesh.AddPoint(i, 0, 0, false);
        edges.push_back(graph->GetEdgeList().AddEdge(last, next));
        last = next;
    }
    return edges;
}
} // namespace

TEST(GraphEdgeMasks, OptimiseKeepsIndicesThatAlreadyFitThePool)
{
    MStlBase mesh;
    AddChain(mesh, 1000);
    MStlGraphEdgeMaskContainer& container = mesh.GetMasks().GetEdgeMasks();
    MDataMask<MStlGraphEdge, int> values(mesh.GetMasks(), 0);
    // The pool takes a block of 1000 elements with one index each; the container's count stands at
    // 1024, so 1024 - 1000 = 24 are free.
    EXPECT_EQ(container.GetIndexCount(), 1024u);
    EXPECT_EQ(container.GetNumFreeIndices(), 24u);
    container.Optimise();
    EXPECT_EQ(container.GetIndexCount(), 1000u);
    EXPECT_EQ(container.GetNumFreeIndices(), 0u);
    EXPECT_EQ(values.GetSize(), 1000u);
    MStlGraphEdgeElementPool const& pool = mesh.GetGraphsFeature()->GetPool();
    // The block's indices were below 1000 already, so packing may only cut the tail: slot i must
    // still hold index i.
    for (unsigned long i = 0; i < pool.GetNumSlots(); ++i)
        EXPECT_EQ(pool.GetSlot(i)->element.GetMaskIndex(), i);
}

TEST(GraphEdgeMasks, OptimiseMovesHighIndicesDownWithTheirValues)
{
    MStlBase mesh;
    MStlGraphEdgeMaskContainer& container = mesh.GetMasks().GetEdgeMasks();
    MDataMask<MStlGraphEdge, int> values(mesh.GetMasks(), -1);
    // Five indices taken by nobody push the pool's block to indices 5 to 1004.
    std::vector<unsigned long> taken;
    for (int i = 0; i < 5; ++i)
        taken.push_back(container._GetNewID());
    std::vector<Node*> edges = AddChain(mesh, 1000);
    // Three times the index gives a different value per edge, so a value that is lost or lands on
    // the wrong edge shows up below.
    for (Node* e : edges)
        values.SetInfo(e->element, static_cast<int>(e->element.GetMaskIndex()) * 3);
    // Kept by edge, not by index, because Optimise changes the indices.
    std::vector<int> before;
    for (Node* e : edges)
        before.push_back(values.GetInfo(e->element));
    // Leaves holes at 0 to 4 while five elements still hold 1000 to 1004, which lie beyond the
    // packed count of 1000 and must move down.
    for (unsigned long index : taken)
        container._ReleaseID(index);
    container.Optimise();
    EXPECT_EQ(container.GetIndexCount(), 1000u);
    EXPECT_EQ(values.GetSize(), 1000u);
    std::vector<bool> seen(1000, false);
    for (std::size_t k = 0; k < edges.size(); ++k)
    {
        // The range check is an ASSERT because index is used as a position in seen, which has 1000
        // entries; seen then shows that no two edges share an index.
        unsigned long const index = edges[k]->element.GetMaskIndex();
        ASSERT_LT(index, 1000u);
        EXPECT_FALSE(seen[index]);
        seen[index] = true;
        EXPECT_EQ(values.GetInfo(edges[k]->element), before[k]) << "edge " << k;
    }
}

TEST(GraphEdgeMasks, ANewBlockAfterClearingReusesTheReleasedIndicesFirst)
{
    MStlBase mesh;
    AddChain(mesh, 1500);
    MStlGraphEdgeMaskContainer& container = mesh.GetMasks().GetEdgeMasks();
    unsigned long const count = container.GetIndexCount();
    // The graphs are emptied first, so that no edge still occupies an element when the pool gives
    // up its blocks and their indices.
    mesh.GetGraphsFeature()->ClearFeature();
    mesh.GetGraphsFeature()->GetPool().Clear();
    EXPECT_EQ(mesh.GetGraphsFeature()->GetPool().GetNumBlocks(), 0u);
    EXPECT_EQ(container.GetNumFreeIndices(), count);
    std::vector<Node*> edges = AddChain(mesh, 3);
    // The new block draws its 1000 indices from the released ones, so the count doesn't grow.
    EXPECT_EQ(container.GetIndexCount(), count);
    // The first block's first element was released last, so its index comes back first.
    EXPECT_EQ(edges[0]->element.GetMaskIndex(), 0u);
    EXPECT_EQ(edges[1]->element.GetMaskIndex(), 1u);
}

TEST(GraphEdgeMasks, ForceSizeGrowsOnlyWithTheFlag)
{
    MStlBase mesh;
    MStlGraphEdgeMaskContainer& container = mesh.GetMasks().GetEdgeMasks();
    MDataMask<MStlGraphEdge, int> values(mesh.GetMasks(), 0);
    // Without the flag a size above the current one is ignored, for the masks and for the index
    // count.
    container._ForceSize(500, false);
    EXPECT_EQ(values.GetSize(), 0u);
    EXPECT_EQ(container.GetIndexCount(), 0u);
    container._ForceSize(500, true);
    EXPECT_EQ(values.GetSize(), 500u);
    // Even with the flag a smaller size doesn't shrink the masks: 500 stays.
    container._ForceSize(100, true);
    EXPECT_EQ(values.GetSize(), 500u);
}

TEST(GraphEdgeMasks, ForceMaskIndexSwapsWithTheHolder)
{
    MStlBase mesh;
    std::vector<Node*> edges = AddChain(mesh, 3);
    MDataMask<MStlGraphEdge, int> values(mesh.GetMasks(), 0);
    for (int k = 0; k < 3; ++k)
        values.SetInfo(edges[k]->element, 10 + k);
    MStlGraphEdgeMaskContainer& container = mesh.GetMasks().GetEdgeMasks();
    MStlGraphEdge& a = edges[0]->element;
    MStlGraphEdge& c = edges[2]->element;
    // Saved up front, since the swap below changes what both edges report.
    unsigned long const ia = a.GetMaskIndex();
    unsigned long const ic = c.GetMaskIndex();
    // Without the map nothing happens.
    container.ForceMaskIndex(&a, ic);
    EXPECT_EQ(a.GetMaskIndex(), ia);
    container.EnableMap();
    EXPECT_EQ(container.GetMappedElement(ic), &c);
    // Every element of the pool is mapped, the first one as well.
    unsigned long mapped = 0;
    for (unsigned long i = 0; i < container.GetIndexCount(); ++i)
        mapped += container.GetMappedElement(i) != nullptr ? 1 : 0;
    EXPECT_EQ(mapped, mesh.GetGraphsFeature()->GetPool().GetNumSlots());
    container.ForceMaskIndex(&a, ia);
    EXPECT_EQ(a.GetMaskIndex(), ia);
    // The holder of ic, here c, gets a's old index in exchange, so indices stay unique. The values
    // move along: a still reads 10 and c still reads 12.
    mesh.GetMasks().ForceMaskIndex(a, ic);
    EXPECT_EQ(a.GetMaskIndex(), ic);
    EXPECT_EQ(c.GetMaskIndex(), ia);
    EXPECT_EQ(values.GetInfo(a), 10);
    EXPECT_EQ(values.GetInfo(c), 12);
    EXPECT_EQ(container.GetMappedElement(ic), &a);
    EXPECT_EQ(container.GetMappedElement(ia), &c);
    // A free pool element is mapped too, and an index beyond the count is ignored.
    EXPECT_NE(container.GetMappedElement(3), nullptr);
    // 1 << 20 is 1048576, far past the index count, so a keeps ic.
    container.ForceMaskIndex(&a, 1u << 20);
    EXPECT_EQ(a.GetMaskIndex(), ic);
    container.DisableMap();
    EXPECT_FALSE(container.HasMap());
}

TEST(GraphEdgeMasks, ReleasingNeverCompactsBelowTheThreshold)
{
    MStlBase mesh;
    MStlGraphEdgeMaskContainer& container = mesh.GetMasks().GetEdgeMasks();
    EXPECT_EQ(container.GetReleaseThreshold(), 4294967295ul);
    // Ten edges still bring a whole block, so 1000 indices are released below; that is far under
    // the threshold, and the count stays at 1024 with all of them free.
    AddChain(mesh, 10);
    mesh.GetGraphsFeature()->ClearFeature();
    mesh.GetGraphsFeature()->GetPool().Clear();
    EXPECT_EQ(container.GetIndexCount(), 1024u);
    EXPECT_EQ(container.GetNumFreeIndices(), 1024u);
}

TEST(GraphEdgeMasks, NamedMasksCopyOnlyIntoTheirOwnClass)
{
    MStlBase mesh;
    std::vector<Node*> edges = AddChain(mesh, 2);
    MStlScalarMaskGraphEdges* scalar = MStlScalarMaskGraphEdges::Create(&mesh, "stress");
    // Mask names are shared between classes within the mesh: the scalar mask already has this one,
    // so the index mask gets a suffix.
    MStlIndexMaskGraphEdges* index = MStlIndexMaskGraphEdges::Create(&mesh, "stress");
    ASSERT_NE(scalar, nullptr);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(index->GetMaskID(), "stress~1");
    EXPECT_EQ(mesh.GetMaskFactory().GetMask("stress"), scalar);
    // A mask created after the edges starts at the container's full size, not at the two edges in
    // use.
    EXPECT_EQ(scalar->GetSize(), mesh.GetMasks().GetEdgeMasks().GetIndexCount());
    EXPECT_EQ(scalar->GetInfo(edges[1]->element), 0.f);
    scalar->SetInfo(edges[1]->element, 2.5f);
    scalar->GetUnitDimensions().SetDimensionsMm(2);
    index->SetInfo(edges[0]->element, 7ul);
    // A target of another class or a null target is refused with false, and the target's values
    // stay as they were.
    EXPECT_FALSE(scalar->CopyTo(index));
    EXPECT_FALSE(scalar->CopyTo(nullptr));
    EXPECT_EQ(index->GetInfo(edges[0]->element), 7ul);

    // The clone gets its own ID but keeps the source's label, values and unit dimensions. It
    // belongs to the caller, who deletes it.
    IAmANamedStlMask* clone = scalar->_CloneNamedMask("copy");
    auto* copy = dynamic_cast<MStlScalarMaskGraphEdges*>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetMaskID(), "copy");
    EXPECT_EQ(copy->GetLabel(), "stress");
    EXPECT_EQ(copy->GetInfo(edges[1]->element), 2.5f);
    EXPECT_EQ(copy->GetUnitDimensions().GetDimensionMm(), 2);
    delete clone;

    auto* indexCopy = dynamic_cast<MStlIndexMaskGraphEdges*>(index->_CloneNamedMask("i2"));
    ASSERT_NE(indexCopy, nullptr);
    EXPECT_EQ(indexCopy->GetInfo(edges[0]->element), 7ul);
    delete indexCopy;
}

TEST(GraphEdgeMasks, MasksFollowNewEdgesAndTheStandaloneContainerSizes)
{
    MStlBase mesh;
    MStlScalarMaskGraphEdges* scalar = MStlScalarMaskGraphEdges::Create(&mesh, "s");
    EXPECT_EQ(scalar->GetSize(), 0u);
    // One edge is enough to bring a pool block, which grows the existing mask from 0 to 1024.
    std::vector<Node*> edges = AddChain(mesh, 1);
    EXPECT_EQ(scalar->GetSize(), 1024u);

    MStlGraphMasks standalone(mesh.GetGraphsFeature());
    // Made without an owner, so it has no size to follow until AddMask registers it.
    MDataMask<MStlGraphEdge, int> values(nullptr, 0);
    EXPECT_TRUE(standalone.AddMask(&values));
    standalone._ForceSize(10, true);
    EXPECT_EQ(values.GetSize(), 10u);
    standalone._ForceSize(20, false);
    EXPECT_EQ(values.GetSize(), 10u);
    standalone.Optimise();
    EXPECT_EQ(values.GetSize(), 10u);
    EXPECT_TRUE(standalone.RemoveMask(&values));
}
