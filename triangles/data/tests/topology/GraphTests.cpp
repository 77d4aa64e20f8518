/*
 * Exercises graphs, their edge lists, the features that hold them and the edge fans kept per
 * point. Adding an edge takes a node from the graph feature's pool, links it into one graph's list
 * and enters it in the fans of both end points; moving, copying, removing and clearing must keep
 * these in step. EdgeXs turns a graph into pairs of x coordinates that can be compared across
 * meshes, and FansAreConsistent checks links, count and fans after a change. Later tests cover the
 * feature tree, edge numbering, point compaction and merging, and the element info copied along
 * with edges.
 */
#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using Node = DLIST_ELEMENT<MStlGraphEdge>;

// The (x of first point, x of second point) pairs of a graph's edges in list order.
std::vector<std::pair<long, long>> EdgeXs(MStlGraph const& graph)
{
    // With points from AxisPoints the pair {20, 10} means an edge from p[2] to p[1], so both list
    // order and direction can be compared.
    std::vector<std::pair<long, long>> out;
    for (Node const* n = graph.GetFirstEdge(); n != nullptr; n = n->next)
        out.emplace_back(n->element.GetFirstPoint()->GetX(), n->element.GetSecondPoint()->GetX());
    return out;
}

// Points on the x axis at 0, 10, 20, ...
std::vector<MStlPoint*> AxisPoints(MStlBase& mesh, int n)
{
    std::vector<MStlPoint*> p;
    for (int i = 0; i < n; ++i)
        p.push_back(mesh.AddPoint(10L * i, 0L, 0L, false));
    return p;
}

// Every edge of the graph is listed exactly once at each of its end points, and the list's links and count
// agree.
::testing::AssertionResult FansAreConsistent(MStlGraph const& graph)
{
    // The fans belong to the graph feature and mix edges of different graphs, so the check below
    // counts entries for one node and accepts others beside it.
    MStlGraphFeature const* feature = graph.GetGraphFeature();
    unsigned long n = 0;
    Node const* last = nullptr;
    for (Node const* node = graph.GetFirstEdge(); node != nullptr; node = node->next, ++n)
    {
        // last trails node by one step; after the loop it must equal the list's tail.
        if (node->previous != last)
            return ::testing::AssertionFailure() << "broken back link at " << n;
        last = node;
        if (node->element.GetGraph() != &graph)
            return ::testing::AssertionFailure() << "edge " << n << " names another graph";
        for (int end = 0; end < 2; ++end)
        {
            // Dereferences both ends, so the graph must hold no placeholder edges, whose points
            // are null.
            MStlGraphVertexInfo const& info = feature->GetInfo(*node->element.GetPoint(end));
            int hits = 0;
            for (unsigned long i = 0; i < info.GetNumEdges(); ++i)
                hits += info.GetEdge(i) == node ? 1 : 0;
            if (hits != 1)
                return ::testing::AssertionFailure() << "edge " << n << " listed " << hits << " times";
        }
    }
    // For an empty graph this demands a count of 0 and a null tail.
    if (n != graph.GetNumEdges() || last != graph.GetLastEdge())
        return ::testing::AssertionFailure() << "count or tail wrong";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(Graph, AddEdgeRefusesEqualEndsAndRegistersBothEnds)
{
    MStlBase mesh;
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    ASSERT_NE(graph, nullptr);
    auto p = AxisPoints(mesh, 3);
    // A refused edge returns null and leaves the count at 0.
    EXPECT_EQ(graph->GetEdgeList().AddEdge(p[0], p[0]), nullptr);
    EXPECT_EQ(graph->GetNumEdges(), 0u);
    Node* e = graph->GetEdgeList().AddEdge(p[0], p[1]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->element.GetFirstPoint(), p[0]);
    EXPECT_EQ(e->element.GetSecondPoint(), p[1]);
    EXPECT_EQ(e->element.GetGraph(), graph);
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*p[0]).GetNumEdges(), 1u);
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*p[1]).GetNumEdges(), 1u);
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*p[2]).GetNumEdges(), 0u);
    EXPECT_TRUE(FansAreConsistent(*graph));
    EXPECT_STREQ(graph->GetName(), "NoName");

    // The copying form refuses an edge whose two ends map to one point of this mesh.
    MStlBase other;
    MStlGraph* source = other.GetGraphsFeature()->AddNewGraph();
    MStlPoint* a = other.AddPoint(5, 5, 5, false);
    // The last argument true makes a second point at the same coordinates, which the next
    // assertion confirms. An edge between the two is valid in its own mesh, but copied by
    // coordinates both ends would become one point.
    MStlPoint* b = other.AddPoint(5, 5, 5, true);
    ASSERT_NE(a, b);
    Node* twin = source->GetEdgeList().AddEdge(a, b);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(graph->GetEdgeList().AddEdge(twin->element, false), nullptr);
    EXPECT_EQ(graph->GetNumEdges(), 1u);
}

TEST(Graph, EdgeChangesMarkGeometryAndGraphFields)
{
    MStlBase mesh;
    MValidityBit geometry(mesh.GetValidity()._IndexToPtr(MStlValidity::Geometry));
    MValidityBit graphs(mesh.GetValidity()._IndexToPtr(MStlValidity::Graphs));
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = AxisPoints(mesh, 3);
    using Step = std::function<void()>;
    // Set by the "add" step and used by "move" and "remove", so the steps only work in the order
    // listed.
    Node* e = nullptr;
    MStlGraph* second = mesh.GetGraphsFeature()->AddNewGraph();
    std::vector<std::pair<char const*, Step>> const steps = {
        {"add", [&] { e = graph->GetEdgeList().AddEdge(p[0], p[1]); }},
        {"move", [&] { second->GetEdgeList().MoveEdge(e, nullptr); }},
        {"remove", [&] { second->GetEdgeList().RemoveEdge(e); }},
        {"new graph", [&] { mesh.GetGraphsFeature()->AddNewGraph(); }},
        {"remove graph", [&] { mesh.GetGraphsFeature()->RemoveGraph(second); }},
    };
    for (auto const& [name, step] : steps)
    {
        // Both fields are made valid again before each step; otherwise the mark left by the
        // previous step would hide a step that sets none.
        geometry.SetValidated();
        graphs.SetValidated();
        step();
        EXPECT_FALSE(geometry.IsValid()) << name;
        EXPECT_FALSE(graphs.IsValid()) << name;
    }
}

TEST(Graph, RemovedElementIsReusedWithItsIndexAndDefaultMaskValues)
{
    MStlBase mesh;
    // The default -7 differs from the 42 stored below, so a leftover value can be told from a
    // reset one.
    MDataMask<MStlGraphEdge, int> values(mesh.GetMasks(), -7);
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = AxisPoints(mesh, 3);
    Node* first = graph->GetEdgeList().AddEdge(p[0], p[1]);
    unsigned long const index = first->element.GetMaskIndex();
    values.SetInfo(first->element, 42);
    graph->GetEdgeList().RemoveEdge(first);
    // The freed node is the next one handed out, with the same index. Its stored 42 must be gone,
    // or the new edge would inherit a value from the removed one.
    Node* again = graph->GetEdgeList().AddEdge(p[1], p[2]);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->element.GetMaskIndex(), index);
    EXPECT_EQ(values.GetInfo(again->element), -7);
}

TEST(Graph, PoolGrowsByBlocksOfThousandWithDistinctIndices)
{
    MStlBase mesh;
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    // 1002 points give 1001 edges, one more than a block of 1000 holds.
    auto p = AxisPoints(mesh, 1002);
    // A set drops duplicates, so a size of 1001 at the end proves that no index was given out
    // twice.
    std::set<unsigned long> indices;
    for (int i = 0; i + 1 < 1002; ++i)
        indices.insert(graph->GetEdgeList().AddEdge(p[i], p[i + 1])->element.GetMaskIndex());
    MStlGraphEdgeElementPool const& pool = mesh.GetGraphsFeature()->GetPool();
    EXPECT_EQ(pool.GetNumBlocks(), 2u);
    EXPECT_EQ(pool.GetTableCapacity(), 1000u);
    // Two blocks hold 2000 nodes; 2000 - 1001 leaves 999 free.
    EXPECT_EQ(pool.GetNumFree(), 999u);
    EXPECT_EQ(indices.size(), 1001u);
    EXPECT_EQ(mesh.GetMasks().GetEdgeMasks().GetIndexCount(), 2048u);
    EXPECT_TRUE(FansAreConsistent(*graph));
    EXPECT_EQ(mesh.GetGraphsFeature()->GetNumEdges(), 1001u);
}

TEST(Graph, FindersFollowTheirDirectionRules)
{
    MStlBase mesh;
    MStlGraphFeature* feature = mesh.GetGraphsFeature();
    MStlGraph* g1 = feature->AddNewGraph();
    MStlGraph* g2 = feature->AddNewGraph();
    auto p = AxisPoints(mesh, 3);
    // Two edges run p[0] to p[1], one in each graph, while the edge between p[0] and p[2] exists
    // only in the opposite direction. This separates the choice of match from the direction rule.
    Node* early = g1->GetEdgeList().AddEdge(p[0], p[1]);
    Node* late = g2->GetEdgeList().AddEdge(p[0], p[1]);
    Node* back = g1->GetEdgeList().AddEdge(p[2], p[0]);

    // With several matches at the point the static finder returns the last one added, whichever
    // graph it is in.
    EXPECT_EQ(MStlGraph::_FindEdge(p[0], p[1], true), late);
    EXPECT_EQ(g2->FindEdge(p[0], p[1], true), late);
    // The last match belongs to g2, so g1 finds nothing although it holds an edge a->b.
    EXPECT_EQ(g1->FindEdge(p[0], p[1], true), nullptr);
    // For a graph, true asks for the exact direction; false accepts the reversed edge as well.
    EXPECT_EQ(g1->FindEdge(p[0], p[2], true), nullptr);
    EXPECT_EQ(g1->FindEdge(p[0], p[2], false), back);
    // The feature's flag works the other way round: false demands the direction and true accepts
    // either. It also returns the first match here, early, where the static finder returned late.
    EXPECT_EQ(feature->FindEdge(p[0], p[1], false), early);
    EXPECT_EQ(feature->FindEdge(p[0], p[2], false), nullptr);
    EXPECT_EQ(feature->FindEdge(p[0], p[2], true), back);
    EXPECT_EQ(MStlGraph::_FindEdge(p[1], p[2], false), nullptr);
}

TEST(Graph, FansGrowByTwoAndShrinkToFit)
{
    MStlBase mesh;
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = AxisPoints(mesh, 5);
    // A reference to the live fan, not a copy, so each reading below shows the state after the
    // last edge change. The graph is made first because a point has no vertex info before that.
    MStlGraphVertexInfo const& hub = mesh.GetGraphsFeature()->GetInfo(*p[0]);
    std::vector<Node*> edges;
    std::vector<unsigned long> capacities;
    for (int i = 1; i < 5; ++i)
    {
        edges.push_back(graph->GetEdgeList().AddEdge(p[0], p[i]));
        capacities.push_back(hub.GetCapacity());
    }
    // Space is added two entries at a time: the first edge makes room for 2, the third for 4.
    EXPECT_EQ(capacities, (std::vector<unsigned long>{2, 2, 4, 4}));
    capacities.clear();
    for (Node* e : edges)
    {
        graph->GetEdgeList().RemoveEdge(e);
        capacities.push_back(hub.GetCapacity());
    }
    // 4 -> count 3 keeps 4; count 2 leaves 2 spare and shrinks to 2; count 1 keeps 2; count 0 frees.
    EXPECT_EQ(capacities, (std::vector<unsigned long>{4, 2, 2, 0}));
    EXPECT_EQ(hub.GetNumEdges(), 0u);
}

TEST(Graph, VertexInfoCopiesExactly)
{
    MStlGraphVertexInfo info;
    // The fan stores only node addresses, so bare nodes without points or a graph are enough here.
    Node nodes[3];
    for (Node& n : nodes)
        ASSERT_TRUE(info._AddEdge(&n));
    MStlGraphVertexInfo copy(info);
    EXPECT_EQ(copy.GetNumEdges(), 3u);
    // Three entries in steps of two need a capacity of 4, and the copy has it too.
    EXPECT_EQ(copy.GetCapacity(), 4u);
    EXPECT_EQ(copy.GetEdge(2), &nodes[2]);
    MStlGraphVertexInfo assigned;
    assigned = info;
    // Copies have their own entries: assigned keeps all three, while in info the later ones move
    // up and nodes[1] becomes the first.
    info._RemoveEdge(&nodes[0]);
    EXPECT_EQ(assigned.GetNumEdges(), 3u);
    EXPECT_EQ(assigned.GetEdge(0), &nodes[0]);
    EXPECT_EQ(info.GetEdge(0), &nodes[1]);
    // Removing a node that is no longer listed changes nothing.
    info._RemoveEdge(&nodes[0]);
    EXPECT_EQ(info.GetNumEdges(), 2u);
}

TEST(Graph, AFullFanRefusesFurtherEdges)
{
    MStlBase mesh;
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    MStlPoint* hub = mesh.AddPoint(0, 0, 0, false);
    unsigned long added = 0;
    // Each edge gets a new second point, so only the hub's fan can fill up. A refused edge returns
    // null and isn't counted in added.
    for (long i = 1; i <= 65535; ++i)
        added += graph->GetEdgeList().AddEdge(hub, mesh.AddPoint(i, 1, 0, false)) != nullptr ? 1 : 0;
    EXPECT_EQ(added, MStlGraphVertexInfo::MaxEdges);
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*hub).GetNumEdges(), MStlGraphVertexInfo::MaxEdges);
    // A refused edge must not stay in the graph's list either.
    EXPECT_EQ(graph->GetNumEdges(), MStlGraphVertexInfo::MaxEdges);
}

TEST(Graph, MergingWithinAndAcrossMeshes)
{
    // sameMesh decides between moving and copying the edges; deleteOther matters only across
    // meshes, as the first row shows, where the other graph goes although the flag is false.
    struct Row
    {
        bool sameMesh;
        bool deleteOther;
        bool invert;
        bool otherSurvives;
        char const* probe;
    };
    Row const rows[] = {
        {true, false, true, false, "same mesh: moved inverted, deleted whatever the flag"},
        {true, true, false, false, "same mesh: moved"},
        {false, false, true, true, "other mesh: copied inverted, kept"},
        {false, true, false, false, "other mesh: copied, deleted"},
    };
    for (Row const& r : rows)
    {
        MStlBase mesh;
        MStlBase otherMesh;
        MStlBase& source = r.sameMesh ? mesh : otherMesh;
        MStlGraph* target = mesh.GetGraphsFeature()->AddNewGraph();
        MStlGraph* other = source.GetGraphsFeature()->AddNewGraph();
        auto p = AxisPoints(mesh, 2);
        auto q = AxisPoints(source, 3);
        // An edge already in the target shows that merged edges are appended behind it.
        target->GetEdgeList().AddEdge(p[0], p[1]);
        // The other graph holds 10 to 20 and 20 to 0. Inverting swaps the ends of each but keeps
        // their order, giving {20, 10} and {0, 20}.
        Node* moved = other->GetEdgeList().AddEdge(q[1], q[2]);
        other->GetEdgeList().AddEdge(q[2], q[0]);
        // Read before the merge, which may delete the other graph; after it, other is used only in
        // the row where it survives.
        unsigned long const movedIndex = moved->element.GetMaskIndex();
        target->AddGraph(other, r.deleteOther, r.invert);
        std::vector<std::pair<long, long>> expected = {{0, 10}};
        if (r.invert)
            expected.insert(expected.end(), {{20, 10}, {0, 20}});
        else
            expected.insert(expected.end(), {{10, 20}, {20, 0}});
        EXPECT_EQ(EdgeXs(*target), expected) << r.probe;
        EXPECT_TRUE(FansAreConsistent(*target)) << r.probe;
        // In the same mesh the target is the one graph left; in another mesh the count is 1 or 0,
        // depending on whether the source was kept.
        EXPECT_EQ(source.GetGraphsFeature()->GetNumGraphs(false),
                  r.sameMesh ? 1u : (r.otherSurvives ? 1u : 0u))
            << r.probe;
        if (r.sameMesh)
        {
            // Within a mesh the node itself changes graphs, so it keeps its address and mask
            // index, and with them its values in the masks.
            EXPECT_EQ(target->GetFirstEdge()->next, moved) << r.probe;
            EXPECT_EQ(moved->element.GetMaskIndex(), movedIndex) << r.probe;
        }
        else if (r.otherSurvives)
        {
            // Inversion applies to the copies; the source keeps its directions.
            EXPECT_EQ(EdgeXs(*other), (std::vector<std::pair<long, long>>{{10, 20}, {20, 0}})) << r.probe;
        }
    }
}

TEST(Graph, AddGraphCopiesByCoordinatesAndLeavesTheSource)
{
    MStlBase mesh;
    MStlGraph* target = mesh.GetGraphsFeature()->AddNewGraph();
    MStlGraph* source = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = AxisPoints(mesh, 3);
    source->GetEdgeList().AddEdge(p[0], p[1]);
    source->GetEdgeList().AddEdge(p[1], p[2]);
    // The const pointer selects the form that copies and leaves the source alone; the form for a
    // non-const graph would move the edges within the mesh and delete the source.
    target->AddGraph(static_cast<MStlGraph const*>(source));
    target->AddGraphInverted(source);
    EXPECT_EQ(EdgeXs(*target), (std::vector<std::pair<long, long>>{{0, 10}, {10, 20}, {10, 0}, {20, 10}}));
    EXPECT_EQ(source->GetNumEdges(), 2u);
    // A sorted point list shares the points, so the copies use p[0..2] themselves.
    EXPECT_EQ(target->GetFirstEdge()->element.GetFirstPoint(), p[0]);
    // p[1] ends both source edges and the four copies made from them, and its fan counts the edges
    // of both graphs: 2 + 4 = 6.
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*p[1]).GetNumEdges(), 6u);
}

TEST(Graph, AssignmentCopiesEdgesNotTheName)
{
    MStlBase mesh;
    MStlBase other;
    MStlGraph* g = mesh.GetGraphsFeature()->AddNewGraph();
    g->SetName("struts");
    auto p = AxisPoints(mesh, 3);
    g->GetEdgeList().AddEdge(p[0], p[1]);
    // Points backwards along the axis, so a copy that lost the direction would show. The
    // self-assignment that follows must not clear the edges before they are read.
    g->GetEdgeList().AddEdge(p[2], p[1]);
    *g = *g;
    EXPECT_EQ(EdgeXs(*g), (std::vector<std::pair<long, long>>{{0, 10}, {20, 10}}));

    MStlGraph* copy = other.GetGraphsFeature()->AddNewGraph();
    *copy = *g;
    EXPECT_STREQ(copy->GetName(), "NoName");
    EXPECT_EQ(EdgeXs(*copy), EdgeXs(*g));
    // The ends must be points of the receiving mesh, never those of the source.
    EXPECT_EQ(copy->GetFirstEdge()->element.GetFirstPoint()->GetStl(), &other);
    // Two edges have four ends, but both end at x = 10 and share that point in the copy, which
    // leaves three.
    EXPECT_EQ(other.GetPointList().GetNumberOfPoints(), 3u);
    EXPECT_TRUE(FansAreConsistent(*copy));
}

TEST(Graph, InvertSwapsEndsAndKeepsFans)
{
    MStlBase mesh;
    MStlGraph* g = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = AxisPoints(mesh, 2);
    Node* e = g->GetEdgeList().AddEdge(p[0], p[1]);
    // Fans list nodes without a direction, so swapping the ends needs no change to them, yet the
    // directed search now finds the edge from p[1].
    e->element.Invert();
    EXPECT_EQ(e->element.GetFirstPoint(), p[1]);
    EXPECT_EQ(MStlGraph::_FindEdge(p[1], p[0], true), e);
    EXPECT_TRUE(FansAreConsistent(*g));
}

TEST(Graph, MoveEdgeReordersWithinAndBetweenGraphs)
{
    MStlBase mesh;
    MStlGraph* g1 = mesh.GetGraphsFeature()->AddNewGraph();
    MStlGraph* g2 = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = AxisPoints(mesh, 4);
    Node* a = g1->GetEdgeList().AddEdge(p[0], p[1]);
    Node* b = g1->GetEdgeList().AddEdge(p[1], p[2]);
    Node* c = g2->GetEdgeList().AddEdge(p[2], p[3]);
    // The second argument is the edge to insert before: b goes ahead of a.
    g1->MovEdge(b, a);
    EXPECT_EQ(g1->GetFirstEdge(), b);
    // c comes from g2 and lands between b and a, so the order is b, c, a. Its owner changes with
    // it, and g2 ends up empty.
    g1->GetEdgeList().MoveEdge(c, a);
    EXPECT_EQ(EdgeXs(*g1), (std::vector<std::pair<long, long>>{{10, 20}, {20, 30}, {0, 10}}));
    EXPECT_EQ(g2->GetNumEdges(), 0u);
    EXPECT_EQ(c->element.GetGraph(), g1);
    EXPECT_TRUE(FansAreConsistent(*g1));
}

TEST(Graph, PlaceholderEdges)
{
    MStlBase mesh;
    MStlGraph* g = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = AxisPoints(mesh, 2);
    // Placeholders are nodes in the list whose end points are still null.
    g->GetEdgeList().AllocateDummyEdges(3);
    EXPECT_EQ(g->GetNumEdges(), 3u);
    // The list already holds three, so a request for two adds none.
    g->GetEdgeList().AllocateDummyEdges(2);
    EXPECT_EQ(g->GetNumEdges(), 3u);
    EXPECT_EQ(g->GetFirstEdge()->element.GetFirstPoint(), nullptr);
    // Gives a placeholder its ends and, with them, its entries in the fans.
    g->GetEdgeList().ValidateDummy(g->GetFirstEdge(), p[0], p[1]);
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*p[0]).GetNumEdges(), 1u);
    g->GetEdgeList().RemoveDummyEdges();
    EXPECT_EQ(g->GetNumEdges(), 3u);
    g->ClearGraph();
    EXPECT_EQ(g->GetNumEdges(), 0u);
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*p[0]).GetNumEdges(), 0u);
    // Clearing returns the three nodes to the pool, so the whole block of 1000 is free again.
    EXPECT_EQ(mesh.GetGraphsFeature()->GetPool().GetNumFree(), 1000u);
}

TEST(Graph, PointsWithoutAnyGraphShowAnEmptyFan)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(1, 2, 3, false);
    // Vertex info is created with the first graph. Until then a point reads as having an empty
    // fan, and the finders return null instead of failing.
    EXPECT_FALSE(mesh.GetGraphsFeature()->HasVertexInfo());
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*a).GetNumEdges(), 0u);
    EXPECT_EQ(mesh.GetGraphsFeature()->FindEdge(a, a, true), nullptr);
    EXPECT_EQ(MStlGraph::_FindEdge(a, a, false), nullptr);
    mesh.GetGraphsFeature()->AddNewGraph();
    EXPECT_TRUE(mesh.GetGraphsFeature()->HasVertexInfo());
}

TEST(GraphFeature, TreeOperationsOnGraphs)
{
    MStlBase mesh;
    MStlGraphFeature* root = mesh.GetGraphsFeature();
    // Features that don't accept graphs answer with null, so callers must check the result.
    EXPECT_EQ(mesh.GetMainFeature()->AddNewGraph(), nullptr);
    EXPECT_EQ(mesh.GetCurvesFeature()->AddNewGraph(), nullptr);
    MStlGraph* g1 = root->AddNewGraph();
    // Null as the predecessor puts the new graph at the front, giving the order g0, g1, g2.
    MStlGraph* g0 = root->AddNewGraphAfter(nullptr);
    MStlGraph* g2 = root->AddNewGraphAfter(g1);
    ASSERT_EQ(root->GetNumGraphs(false), 3u);
    EXPECT_EQ(root->GetGraph(0), g0);
    EXPECT_EQ(root->GetGraph(1), g1);
    EXPECT_EQ(root->GetGraph(2), g2);
    EXPECT_EQ(g1->GetParentFeature(), root);
    MStlFeature* sub = root->AddNewFeature();
    EXPECT_STREQ(sub->GetName(), "Graph Set");
    sub->MoveGraph(g1);
    EXPECT_EQ(g1->GetParentFeature(), sub);
    // false counts only the feature's own graphs, true also those of its sub-features: 2 against 2
    // + 1 = 3.
    EXPECT_EQ(root->GetNumGraphs(false), 2u);
    EXPECT_EQ(root->GetNumGraphs(true), 3u);
    // GetGraphFeature names the feature that owns pool and fans, which stays the root however deep
    // the graph sits; GetParentFeature follows the move.
    EXPECT_EQ(g1->GetGraphFeature(), root);
    auto p = AxisPoints(mesh, 3);
    g1->GetEdgeList().AddEdge(p[0], p[1]);
    g2->GetEdgeList().AddEdge(p[1], p[2]);
    g2->GetEdgeList().AddEdge(p[2], p[0]);
    // Edge counts include sub-features: two edges in g2 plus the one in g1.
    EXPECT_EQ(root->GetNumEdges(), 3u);
    EXPECT_EQ(sub->GetNumEdges(), 1u);
    // Switching graphs off is ignored while graphs exist.
    sub->SetAcceptsGraphs(false);
    EXPECT_TRUE(sub->AcceptsGraphs());
    EXPECT_FALSE(sub->IsEmpty());
    // With its last graph gone sub is empty, so the same switch now takes effect, and
    // ClearEmptyFeatures can remove sub from the root.
    sub->RemoveGraph(g1);
    EXPECT_TRUE(sub->IsEmpty());
    sub->SetAcceptsGraphs(false);
    EXPECT_FALSE(sub->AcceptsGraphs());
    root->ClearEmptyFeatures();
    EXPECT_EQ(root->GetNumFeatures(false), 0u);
    root->ClearGraphList();
    EXPECT_EQ(root->GetNumGraphs(true), 0u);
    // p[2] ended both edges of g2, so clearing the graph list must also take edges out of the
    // fans.
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*p[2]).GetNumEdges(), 0u);
}

TEST(GraphFeature, CopyGraphAcrossMeshesNamesAndCopiesAndMayRemoveTheSource)
{
    for (bool removeSource : {false, true})
    {
        MStlBase mesh;
        MStlBase other;
        MStlGraph* source = other.GetGraphsFeature()->AddNewGraph();
        source->SetName("lattice");
        auto q = AxisPoints(other, 2);
        // Runs from 10 to 0, so that the copy's direction is tested too.
        source->GetEdgeList().AddEdge(q[1], q[0]);
        // Unlike assignment, CopyGraph carries the name over. removeSource decides whether the
        // source stays in its mesh.
        MStlGraph* copy = mesh.GetGraphsFeature()->CopyGraph(source, removeSource);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy->GetName(), "lattice");
        EXPECT_EQ(EdgeXs(*copy), (std::vector<std::pair<long, long>>{{10, 0}}));
        EXPECT_EQ(other.GetGraphsFeature()->GetNumGraphs(true), removeSource ? 0u : 1u);
        // A graph of the same mesh is moved, not copied.
        MStlFeature* sub = mesh.GetGraphsFeature()->AddNewFeature();
        // Within a mesh the same pointer comes back under its new parent, and the total over the
        // tree remains 1.
        EXPECT_EQ(sub->CopyGraph(copy, true), copy);
        EXPECT_EQ(copy->GetParentFeature(), sub);
        EXPECT_EQ(mesh.GetGraphsFeature()->GetNumGraphs(true), 1u);
    }
}

TEST(GraphFeature, MoveGraphRefusesAGraphOfAnotherMesh)
{
    MStlBase mesh;
    MStlBase other;
    MStlGraph* foreign = other.GetGraphsFeature()->AddNewGraph();
    // The refusal is silent: the call reports nothing, and both trees stay as they were. CopyGraph
    // is what brings a graph across meshes.
    mesh.GetGraphsFeature()->MoveGraph(foreign);
    EXPECT_EQ(foreign->GetParentFeature(), other.GetGraphsFeature());
    EXPECT_EQ(mesh.GetGraphsFeature()->GetNumGraphs(false), 0u);
}

TEST(GraphFeature, FeatureAssignmentCopiesGraphsButCopyFeatureDoesNot)
{
    MStlBase mesh;
    MStlBase other;
    // The source has one graph in a sub-feature and one directly in the graphs feature, so the two
    // ways of copying can be told apart.
    MStlFeature* sub = other.GetGraphsFeature()->AddNewFeature();
    MStlGraph* g = sub->AddNewGraph();
    auto q = AxisPoints(other, 2);
    g->GetEdgeList().AddEdge(q[0], q[1]);
    other.GetGraphsFeature()->AddNewGraph()->SetName("top");

    // Copies the feature into another mesh; the graph that sits directly in it comes along, with
    // its name.
    MStlFeature copy(&mesh, *other.GetGraphsFeature());
    EXPECT_EQ(copy.GetNumGraphs(false), 1u);
    EXPECT_STREQ(copy.GetGraph(0)->GetName(), "top");
    // The sub-feature is copied through CopyFeature, which leaves graphs out.
    ASSERT_EQ(copy.GetNumFeatures(false), 1u);
    EXPECT_EQ(copy.GetFeature(0)->GetNumGraphs(false), 0u);
    copy.ClearFeature();
}

TEST(GraphFeature, ClearingTheMeshEmptiesGraphsAndFans)
{
    MStlBase mesh;
    MStlGraph* g = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = AxisPoints(mesh, 3);
    g->GetEdgeList().AddEdge(p[0], p[1]);
    // The clear deletes the points and graphs, so the pointers in p and g may not be used
    // afterwards; the test makes new ones.
    mesh.ClearStl(true);
    EXPECT_EQ(mesh.GetGraphsFeature()->GetNumGraphs(true), 0u);
    EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 0u);
    // The mesh is usable again afterwards.
    MStlGraph* again = mesh.GetGraphsFeature()->AddNewGraph();
    auto r = AxisPoints(mesh, 2);
    EXPECT_NE(again->GetEdgeList().AddEdge(r[0], r[1]), nullptr);
    EXPECT_TRUE(FansAreConsistent(*again));
}

namespace
{
// Three edges whose walk order (a, b in the graphs feature's own graph, then c in a sub-feature's graph)
// differs from the order they were added in (c first).
struct WalkedEdges
{
    // The nodes below live in this mesh's edge pool, so the pointers hold only as long as this
    // object does.
    MStlBase mesh;
    Node* a = nullptr;
    Node* b = nullptr;
    Node* c = nullptr;
    WalkedEdges()
    {
        // The sub-feature's graph is made first and filled first. Numbering by creation would give
        // c, a, b, while the walk takes a feature's own graphs before its sub-features and gives
        // a, b, c.
        MStlGraph* late = mesh.GetGraphsFeature()->AddNewFeature()->AddNewGraph();
        MStlGraph* early = mesh.GetGraphsFeature()->AddNewGraph();
        auto p = AxisPoints(mesh, 4);
        c = late->GetEdgeList().AddEdge(p[2], p[3]);
        a = early->GetEdgeList().AddEdge(p[0], p[1]);
        b = early->GetEdgeList().AddEdge(p[1], p[2]);
    }
};
} // namespace

TEST(GraphFeature, EdgeNumberingFollowsTheEdgeWalk)
{
    WalkedEdges edges;
    MStlBase& mesh = edges.mesh;
    Node* a = edges.a;
    Node* b = edges.b;
    Node* c = edges.c;
    // Provides the edge array. It is created before the numbering, so this test covers the case
    // where an array exists.
    MStlBaseEdgeIndexedAccess access(&mesh, true, true);
    MStlBaseSetEdgeIndices numbers(&mesh);
    MBlockArray<MStlGraphEdge*> const* array = mesh.GetIndexed().GetEdgeArray();
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->size(), 3u);
    EXPECT_EQ((*array)[0], &a->element);
    EXPECT_EQ((*array)[1], &b->element);
    EXPECT_EQ((*array)[2], &c->element);
    // The number agrees with the position in the array, although c was added first.
    EXPECT_EQ(mesh.GetIndexed().GetIndexOfEdge(&c->element), 2u);
}

// Without an edge array the numbering walks the edges in the same order.
TEST(GraphFeature, EdgeNumberingWithoutAnArrayFollowsTheEdgeWalk)
{
    WalkedEdges edges;
    MStlBaseSetEdgeIndices numbers(&edges.mesh);
    MStlBaseIndexed const& indexed = edges.mesh.GetIndexed();
    // Makes sure that no array exists, as the numbers would otherwise come from the path tested
    // above.
    ASSERT_EQ(indexed.GetEdgeArray(), nullptr);
    EXPECT_EQ(indexed.GetIndexOfEdge(&edges.a->element), 0u);
    EXPECT_EQ(indexed.GetIndexOfEdge(&edges.b->element), 1u);
    EXPECT_EQ(indexed.GetIndexOfEdge(&edges.c->element), 2u);
}

TEST(GraphFeature, EdgeEndsAreNotFreePointsAndFollowPointCompaction)
{
    MStlBase mesh;
    MStlGraph* g = mesh.GetGraphsFeature()->AddNewGraph();
    // Points 0 to 5, of which 1 and 3 carry no edge and are freed; compaction then moves the others.
    auto p = AxisPoints(mesh, 6);
    g->GetEdgeList().AddEdge(p[0], p[2]);
    g->GetEdgeList().AddEdge(p[4], p[5]);
    g->GetEdgeList().AddEdge(p[5], p[2]);
    // Frees the points at 10 and 30, leaving 6 - 2 = 4; ending an edge is enough to keep a point,
    // even without triangles.
    mesh.RemoveFreePoints(true);
    EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 4u);
    // Compaction may move points in memory, so p is not used from here on. The edges are compared
    // by coordinates, and the last check looks its points up again.
    mesh.OptimiseMemory();
    EXPECT_EQ(EdgeXs(*g), (std::vector<std::pair<long, long>>{{0, 20}, {40, 50}, {50, 20}}));
    EXPECT_TRUE(FansAreConsistent(*g));
    for (Node const* n = g->GetFirstEdge(); n != nullptr; n = n->next)
        EXPECT_EQ(n->element.GetFirstPoint()->GetStl(), &mesh);
    // Finding the edge from the relocated points shows that the fans moved with them.
    EXPECT_EQ(MStlGraph::_FindEdge(mesh.GetPoint(50, 0, 0), mesh.GetPoint(20, 0, 0), true), g->GetLastEdge());
}

TEST(Graph, CopiedEdgesTakeThicknessAndToleranceAlong)
{
    MStlBase mesh;
    MStlGraph* g = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = AxisPoints(mesh, 4);
    Node* own = g->GetEdgeList().AddEdge(p[0], p[1]);
    // This edge gets no values of its own, so each check below has one edge with explicit values
    // and one on defaults.
    g->GetEdgeList().AddEdge(p[1], p[2]);
    // true creates the element info if the mesh has none; the calls with false further down only
    // look it up and may return null.
    MStlBaseElementInfo& info =
        MStlBaseElementInfoStlDependency::GetDependency(&mesh, true)->GetElementInfo();
    info.SetDefaultEdgeThickness({40, 40});
    info.SetEdgeThickness(own->element, {10, 20});
    info.SetEdgeTolerance(own->element, 7);

    // Within the mesh: an edge without values of its own passes none on.
    MStlGraph* same = mesh.GetGraphsFeature()->AddNewGraph();
    *same = *g;
    MStlGraphEdge const& sameOwn = same->GetFirstEdge()->element;
    MStlGraphEdge const& samePlain = same->GetLastEdge()->element;
    EXPECT_EQ(info.GetEdgeThickness(sameOwn), (MStlGraphEdgeThickness{10, 20}));
    EXPECT_EQ(info.GetEdgeTolerance(sameOwn), 7);
    // Compares addresses: getting the default object itself proves that no own value was stored,
    // which equal numbers would not.
    EXPECT_EQ(&info.GetEdgeThickness(samePlain), &info.GetDefaultEdgeThickness());

    // Into another mesh the source's default thickness arrives as an explicit value.
    MStlBase other;
    // The receiving mesh has a default thickness of its own, so an edge that relied on the
    // source's {40, 40} would change unless that value were stored with the copy.
    MStlGraph* copy = other.GetGraphsFeature()->AddNewGraph();
    *copy = *g;
    auto* target = MStlBaseElementInfoStlDependency::GetDependency(&other, false);
    ASSERT_NE(target, nullptr);
    MStlBaseElementInfo const& copied = target->GetElementInfo();
    EXPECT_EQ(copied.GetEdgeThickness(copy->GetFirstEdge()->element), (MStlGraphEdgeThickness{10, 20}));
    EXPECT_EQ(copied.GetEdgeThickness(copy->GetLastEdge()->element), (MStlGraphEdgeThickness{40, 40}));
    // The address differs from the default's, so {40, 40} is stored for this edge.
    EXPECT_NE(&copied.GetEdgeThickness(copy->GetLastEdge()->element), &copied.GetDefaultEdgeThickness());
    EXPECT_EQ(copied.GetEdgeTolerance(copy->GetFirstEdge()->element), 7);
    // Tolerance is treated differently: the plain edge falls back to the receiving mesh's default.
    EXPECT_EQ(copied.GetEdgeTolerance(copy->GetLastEdge()->element), copied.GetDefaultEdgeTolerance());

    // AddGraph copies no element info; a mesh without element info passes nothing on.
    MStlBase bare;
    // Its edges come from AddGraph, so this mesh never gets element info, as the null lookup
    // confirms. Edges assigned from it then read the receiving mesh's default thickness.
    MStlGraph* plainCopy = bare.GetGraphsFeature()->AddNewGraph();
    plainCopy->AddGraph(static_cast<MStlGraph const*>(g));
    EXPECT_EQ(MStlBaseElementInfoStlDependency::GetDependency(&bare, false), nullptr);
    MStlGraph* fromBare = other.GetGraphsFeature()->AddNewGraph();
    *fromBare = *plainCopy;
    EXPECT_EQ(&copied.GetEdgeThickness(fromBare->GetFirstEdge()->element), &copied.GetDefaultEdgeThickness());
}

TEST(GraphFeature, MergingDuplicatePointsMovesEdgesToTheKeptPoint)
{
    MStlBase mesh;
    // Set up so that three separate points can stand at x = 10: b, twin and one that ends no edge.
    mesh.GetPointList().SetSortMode(0, false, false);
    MStlPoint* a = mesh.AddPoint(0, 0, 0, true);
    MStlPoint* b = mesh.AddPoint(10, 0, 0, true);
    MStlPoint* twin = mesh.AddPoint(10, 0, 0, true);
    mesh.AddPoint(10, 0, 0, true);
    ASSERT_NE(b, twin);
    MStlGraph* g = mesh.GetGraphsFeature()->AddNewGraph();
    g->GetEdgeList().AddEdge(a, twin);
    // Both copies go; the edge that ended in the first copy now ends in the kept point.
    mesh.AvoidMultiplePoints();
    // Of four points the two copies at x = 10 go, leaving a and b.
    EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 2u);
    // b, the first of the three added, is the one kept, and the edge that ended in twin is
    // redirected to it.
    EXPECT_EQ(g->GetFirstEdge()->element.GetSecondPoint(), b);
    EXPECT_TRUE(FansAreConsistent(*g));
}
