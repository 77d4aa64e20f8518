/*
 * Builds small meshes in memory and compares what the graph iterators and the graph/surface
 * conversions yield with lists worked out by hand. The walk tests set up a feature tree, step
 * between Begin and End in either direction, and compare graph names or edge nodes in order. The
 * conversion tests fill a source mesh, convert into a separate target mesh, then read back counts,
 * names and coordinates. Each test creates its own meshes as locals and deletes none of the raw
 * feature, graph, point or edge pointers it gets from them, so no state passes between tests.
 */
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphConversion.h"
#include "triangles/data/topology/MStlGraphIterators.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
using Node = DLIST_ELEMENT<MStlGraphEdge>;

// R (g1) with sub-features A (no graphs; sub-features A1 (g2) and A2 (g3)) and B (g4).
struct Tree
{
    MStlBase mesh;
    MStlFeature* root = nullptr;
    // Indexed by the number in the graph's name, so g[0] stays null.
    MStlGraph* g[5] = {};
    // Graphs are numbered in the order a pre-order walk meets them, so g1 to g4 is also the
    // expected visiting order. Adding a graph elsewhere in the tree changes the lists in the tests
    // that use it.
    Tree()
    {
        root = mesh.GetGraphsFeature();
        g[1] = root->AddNewGraph();
        // This feature gets no graph of its own, which forces a recursive walk to pass through it
        // to get from g1 to g2.
        MStlFeature* a = root->AddNewFeature();
        g[2] = a->AddNewFeature()->AddNewGraph();
        g[3] = a->AddNewFeature()->AddNewGraph();
        g[4] = root->AddNewFeature()->AddNewGraph();
        for (int i = 1; i <= 4; ++i)
            g[i]->SetName(("g" + std::to_string(i)).c_str());
    }
};

// Reads the half-open range from begin to end, so equal positions give an empty list. Being a
// template, it serves both the const and the non-const iterator.
template <class It> std::vector<std::string> Names(It begin, It end)
{
    std::vector<std::string> out;
    // The cap of 20 lets a walk that misses its end fail the comparison instead of looping
    // forever; the trees here hold at most four graphs.
    for (It it = begin; it != end && out.size() < 20; ++it)
        out.push_back(it->GetName());
    return out;
}
} // namespace

TEST(GraphIterators, RecursiveAndFlatWalksVisitGraphsInPreOrder)
{
    Tree t;
    std::vector<std::string> const all = {"g1", "g2", "g3", "g4"};
    EXPECT_EQ(
        Names(MStlIteratorFeatureGraph::Begin(t.root, true), MStlIteratorFeatureGraph::End(t.root, true)),
        all);
    // The mesh overload takes neither root nor flag and has to match the recursive walk from the
    // mesh's graphs feature.
    EXPECT_EQ(Names(MStlIteratorFeatureGraph::Begin(&t.mesh), MStlIteratorFeatureGraph::End(&t.mesh)), all);
    // Without recursion only the root's own graphs count, so g2 to g4 in the sub-features are left
    // out.
    EXPECT_EQ(
        Names(MStlIteratorFeatureGraph::Begin(t.root, false), MStlIteratorFeatureGraph::End(t.root, false)),
        std::vector<std::string>{"g1"});
    MStlFeature const* croot = t.root;
    EXPECT_EQ(Names(MStlIteratorFeatureGraphConst::Begin(croot, true),
                    MStlIteratorFeatureGraphConst::End(croot, true)),
              all);
    // Walking a sub-tree stays inside it.
    MStlFeature* a = t.root->GetFeature(0);
    // A holds no graph itself, so Begin has to settle on g2 in A1, and the walk has to end after
    // g3 rather than go on to g4 in the sibling B.
    EXPECT_EQ(Names(MStlIteratorFeatureGraph::Begin(a, true), MStlIteratorFeatureGraph::End(a, true)),
              (std::vector<std::string>{"g2", "g3"}));
}

TEST(GraphIterators, SteppingBackFromTheEndVisitsTheWalkInReverse)
{
    Tree t;
    auto begin = MStlIteratorFeatureGraph::Begin(t.root, true);
    auto it = MStlIteratorFeatureGraph::End(t.root, true);
    std::vector<std::string> back;
    // The test comes before the step, so the last pass moves onto g1 and records it. The iterator
    // is then equal to begin, which the postfix checks below rely on.
    while (it != begin)
    {
        --it;
        back.push_back(it->GetName());
    }
    EXPECT_EQ(back, (std::vector<std::string>{"g4", "g3", "g2", "g1"}));
    // Postfix forms return the old position; forward again from the start reaches the end.
    auto old = it++;
    EXPECT_EQ(old, begin);
    EXPECT_STREQ(it->GetName(), "g2");
    it--;
    EXPECT_EQ(it, begin);
}

TEST(GraphIterators, TheConstWalkStepsBackAsTheOtherDoes)
{
    Tree t;
    MStlFeature const* croot = t.root;
    for (bool recursive : {true, false})
    {
        auto begin = MStlIteratorFeatureGraphConst::Begin(croot, recursive);
        auto it = MStlIteratorFeatureGraphConst::End(croot, recursive);
        std::vector<std::string> back;
        // The cap of 10 ends the loop if stepping back never meets begin; the name comparison then
        // fails.
        while (it != begin && back.size() < 10)
        {
            --it;
            back.push_back(it->GetName());
        }
        EXPECT_EQ(back, recursive ? (std::vector<std::string>{"g4", "g3", "g2", "g1"})
                                  : (std::vector<std::string>{"g1"}))
            << recursive;
        EXPECT_EQ(it.GetRoot(), croot);
        EXPECT_EQ(it.IsRecursive(), recursive);
        EXPECT_EQ(static_cast<MStlGraph const*>(it), t.g[1]);
        auto old = it++;
        EXPECT_EQ(old, begin);
        // From g1 a recursive walk moves on to g2, while a flat one has no further graph and is at
        // its end. The step back below therefore starts from g2 in one pass and from the end in
        // the other.
        EXPECT_EQ(it == MStlIteratorFeatureGraphConst::End(croot, recursive), !recursive);
        it--;
        EXPECT_EQ(it, begin);
    }
}

TEST(GraphIterators, PositionsCompareByFeatureIndexAndFlag)
{
    Tree t;
    MStlBase empty;
    // With no graph to stand on, the first position is already the end.
    EXPECT_EQ(MStlIteratorFeatureGraph::Begin(empty.GetGraphsFeature(), true),
              MStlIteratorFeatureGraph::End(empty.GetGraphsFeature(), true));
    // Both stand on g1, yet they differ because the recursion flag takes part in the comparison.
    EXPECT_NE(MStlIteratorFeatureGraph::Begin(t.root, true), MStlIteratorFeatureGraph::Begin(t.root, false));
    MStlIteratorFeatureGraphConst converted = MStlIteratorFeatureGraph::Begin(t.root, true);
    EXPECT_STREQ(converted->GetName(), "g1");
    // A default-constructed iterator equals the end of a flat walk over a null feature.
    MStlIteratorFeatureGraphConst none;
    EXPECT_EQ(none, MStlIteratorFeatureGraphConst::End(static_cast<MStlFeature const*>(nullptr), false));
    EXPECT_EQ(static_cast<MStlGraph*>(MStlIteratorFeatureGraph::Begin(t.root, true)), t.g[1]);
}

TEST(GraphIterators, DeepTreesWithEmptyBranches)
{
    // R -> X (no graph) -> Y (no graph) -> Z (gz); R -> W (gw); graphs only at the leaves.
    MStlBase mesh;
    MStlFeature* root = mesh.GetGraphsFeature();
    MStlFeature* x = root->AddNewFeature();
    MStlFeature* y = x->AddNewFeature();
    y->AddNewFeature()->AddNewGraph()->SetName("gz");
    // The childless features without graphs, here under X and on both sides of W, make the walk
    // cross empty siblings as well as the empty parents X and Y.
    x->AddNewFeature();
    root->AddNewFeature();
    root->AddNewFeature()->AddNewGraph()->SetName("gw");
    root->AddNewFeature();
    EXPECT_EQ(Names(MStlIteratorFeatureGraph::Begin(root, true), MStlIteratorFeatureGraph::End(root, true)),
              (std::vector<std::string>{"gz", "gw"}));
    // The root's last sub-feature is empty, so the first step back has to pass over it to reach
    // gw.
    auto it = MStlIteratorFeatureGraph::End(root, true);
    --it;
    EXPECT_STREQ(it->GetName(), "gw");
    --it;
    EXPECT_STREQ(it->GetName(), "gz");
    // Stepping back from the first graph stays there.
    --it;
    EXPECT_STREQ(it->GetName(), "gz");
}

// Stepping back from the end goes down to the deepest last feature first.
TEST(GraphIterators, SteppingBackFromTheEndStartsAtTheDeepestLastFeature)
{
    // R -> A (ga); R -> B (no graph) -> B1 (gb1).
    MStlBase mesh;
    MStlFeature* root = mesh.GetGraphsFeature();
    root->AddNewFeature()->AddNewGraph()->SetName("ga");
    root->AddNewFeature()->AddNewFeature()->AddNewGraph()->SetName("gb1");
    EXPECT_EQ(Names(MStlIteratorFeatureGraph::Begin(root, true), MStlIteratorFeatureGraph::End(root, true)),
              (std::vector<std::string>{"ga", "gb1"}));
    auto it = MStlIteratorFeatureGraph::End(root, true);
    // B has no graph of its own, but the step must still look inside it; taking B as empty would
    // land on ga and miss gb1.
    --it;
    EXPECT_STREQ(it->GetName(), "gb1");
    --it;
    EXPECT_STREQ(it->GetName(), "ga");
}

TEST(GraphIterators, EdgeWalksOfOneGraphAndOfTheWholeTree)
{
    MStlBase mesh;
    MStlFeature* root = mesh.GetGraphsFeature();
    MStlGraph* two = root->AddNewGraph();
    // A graph without edges lies between the other two, so the whole-mesh walk has to skip it
    // between e1 and e2 in both directions.
    root->AddNewGraph();
    MStlGraph* one = root->AddNewFeature()->AddNewGraph();
    std::vector<MStlPoint*> p;
    for (long i = 0; i < 4; ++i)
        p.push_back(mesh.AddPoint(i, 0, 0, false));
    Node* e0 = two->GetEdgeList().AddEdge(p[0], p[1]);
    Node* e1 = two->GetEdgeList().AddEdge(p[1], p[2]);
    Node* e2 = one->GetEdgeList().AddEdge(p[2], p[3]);

    std::vector<Node*> inGraph;
    // The iterator converts to its list node, so the lists compare node identity and not just
    // equal end points.
    for (auto it = MStlIteratorGraphEdge::Begin(two); it != MStlIteratorGraphEdge::End(two); ++it)
        inGraph.push_back(it);
    EXPECT_EQ(inGraph, (std::vector<Node*>{e0, e1}));
    MStlIteratorGraphEdgeConst c = MStlIteratorGraphEdge::Begin(two);
    EXPECT_EQ(c->GetSecondPoint(), p[1]);
    // An iterator can start from a node directly; stepping back from e1 reaches e0 without a walk
    // from Begin.
    auto last = MStlIteratorGraphEdge(e1);
    EXPECT_EQ(static_cast<Node*>(--last), e0);
    // Constructing from a graph gives the end position, not the first edge.
    EXPECT_EQ(MStlIteratorGraphEdge(two), MStlIteratorGraphEdge::End(two));

    std::vector<Node*> all;
    for (auto it = MStlIteratorStlEdge::Begin(&mesh); it != MStlIteratorStlEdge::End(&mesh); ++it)
        all.push_back(it);
    EXPECT_EQ(all, (std::vector<Node*>{e0, e1, e2}));
    std::vector<Node*> back;
    auto it = MStlIteratorStlEdge::End(&mesh);
    // Three steps for three edges leave the iterator on e0, a real edge, so it still converts to
    // true below.
    for (int k = 0; k < 3; ++k)
    {
        --it;
        back.push_back(it);
    }
    EXPECT_EQ(back, (std::vector<Node*>{e2, e1, e0}));
    EXPECT_TRUE(static_cast<bool>(it));
    MStlBase const& cmesh = mesh;
    unsigned long n = 0;
    // The loop has no End to compare with: the iterator itself turns false once the edges run out.
    for (auto ci = MStlIteratorStlEdgeConst::Begin(&cmesh); ci; ++ci)
        ++n;
    EXPECT_EQ(n, 3u);
    // The temporary mesh lives until the end of the full expression, so the feature pointer is
    // still valid while Begin runs and the result is converted.
    EXPECT_FALSE(static_cast<bool>(MStlIteratorStlEdge::Begin(MStlBase().GetGraphsFeature())));
}

TEST(GraphConversion, AnEdgeBecomesASliverTriangle)
{
    MStlBase mesh;
    MStlGraph* g = mesh.GetGraphsFeature()->AddNewGraph();
    g->GetEdgeList().AddEdge(g->AddVertex(0, 0, 0), g->AddVertex(10, 0, 0));
    // The sliver rises one unit above the second end, also where the ends lie at different heights.
    g->GetEdgeList().AddEdge(g->AddVertex(20, 0, 0), g->AddVertex(30, 0, 5));
    MStlBase target;
    MStlSurface* s = target.AddNewSurface();
    ConvertGraphToSurface(*g, *s);
    // An assert, since the checks below dereference the first and second triangles.
    ASSERT_EQ(s->GetNumTriangles(), 2u);
    // Flattens a triangle so that axis k of corner c lands at c * 3 + k; the z of the third corner
    // is at index 8.
    auto cornersOf = [](MStlTriangle const& t) {
        std::array<long, 9> corners{};
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                corners[c * 3 + k] = t.GetPoint(c)->Get(k);
        return corners;
    };
    // The corners are the first end, the second end, and the second end raised by one in z: (10,
    // 0, 0) gives (10, 0, 1).
    EXPECT_EQ(cornersOf(s->GetBeginTriangle()->element), (std::array<long, 9>{0, 0, 0, 10, 0, 0, 10, 0, 1}));
    EXPECT_EQ(cornersOf(s->GetBeginTriangle()->next->element),
              (std::array<long, 9>{20, 0, 0, 30, 0, 5, 30, 0, 6}));
}

TEST(GraphConversion, SurfaceSidesBecomeEdgesOnce)
{
    MStlBase mesh;
    MStlSurface* s = mesh.AddNewSurface();
    s->SetName("plate");
    mesh.AddTriangle(0, 0, 0, 10, 0, 0, 10, 10, 0, s);
    // Shares the diagonal between (0, 0) and (10, 10) with the first triangle, so the six sides
    // make five distinct edges.
    mesh.AddTriangle(0, 0, 0, 10, 10, 0, 0, 10, 0, s);
    MStlBase target;
    MStlGraph* g = target.GetGraphsFeature()->AddNewGraph();
    ConvertSurfaceToGraph(*s, *g);
    EXPECT_EQ(g->GetNumEdges(), 5u);
    // Each side is directed as it was first met, in triangle and corner order.
    using Edge = std::array<long, 4>;
    // The first triangle supplies the diagonal as (10, 10) to (0, 0). The second one meets it the
    // other way round, which counts as the same edge, and adds only its two remaining sides.
    std::vector<Edge> edges;
    for (auto const* node = g->GetFirstEdge(); node != nullptr; node = node->next)
        edges.push_back({node->element.GetFirstPoint()->GetX(), node->element.GetFirstPoint()->GetY(),
                         node->element.GetSecondPoint()->GetX(), node->element.GetSecondPoint()->GetY()});
    EXPECT_EQ(edges, (std::vector<Edge>{
                         {0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 0}, {10, 10, 0, 10}, {0, 10, 0, 0}}));
    // Converting again into the same graph must add nothing: still five edges on four shared
    // corner points.
    ConvertSurfaceToGraph(*s, *g);
    EXPECT_EQ(g->GetNumEdges(), 5u);
    EXPECT_EQ(target.GetPointList().GetNumberOfPoints(), 4u);
}

TEST(GraphConversion, FeatureTreesMirrorWithTheirNamingRules)
{
    MStlBase mesh;
    MStlSurfaceList* main = mesh.GetMainFeature();
    MStlSurface* s0 = main->AddNewSurface();
    s0->SetName("top");
    mesh.AddTriangle(0, 0, 0, 1, 0, 0, 0, 1, 0, s0);
    MStlFeature* sub = main->AddNewFeature();
    sub->SetName("holder");
    // This surface has no triangles, yet a graph with its name is still expected.
    sub->AddNewSurface()->SetName("inner");

    MStlBase target;
    ConvertTrianglesToEdges(*main, *target.GetGraphsFeature());
    MStlGraphFeature* graphs = target.GetGraphsFeature();
    ASSERT_EQ(graphs->GetNumGraphs(false), 1u);
    EXPECT_STREQ(graphs->GetGraph(0)->GetName(), "top");
    EXPECT_EQ(graphs->GetGraph(0)->GetNumEdges(), 3u);
    ASSERT_EQ(graphs->GetNumFeatures(false), 1u);
    EXPECT_STREQ(graphs->GetFeature(0)->GetName(), "holder");
    EXPECT_STREQ(graphs->GetFeature(0)->GetGraph(0)->GetName(), "inner");

    MStlBase back;
    // The way back is no inverse: each of the three edges becomes its own sliver, so one triangle
    // returns as three. Names are not carried over either, as the HasOwnName checks show.
    ConvertEdgesToTriangles(*graphs, *back.GetMainFeature());
    ASSERT_EQ(back.GetMainFeature()->GetNumSurfaces(false), 1u);
    EXPECT_EQ(back.GetMainFeature()->GetSurface(0)->GetNumTriangles(), 3u);
    EXPECT_FALSE(back.GetMainFeature()->GetSurface(0)->HasOwnName());
    ASSERT_EQ(back.GetMainFeature()->GetNumFeatures(false), 1u);
    EXPECT_FALSE(back.GetMainFeature()->GetFeature(0)->HasOwnName());
    EXPECT_EQ(back.GetMainFeature()->GetFeature(0)->GetNumSurfaces(false), 1u);

    // A source without graphs or sub-features leaves the target as it was.
    MStlBase blank;
    ConvertEdgesToTriangles(*blank.GetGraphsFeature(), *back.GetMainFeature());
    // The recursive count of 2 is the surface in the main feature plus the one in its sub-feature,
    // both from the earlier conversion.
    EXPECT_EQ(back.GetMainFeature()->GetNumSurfaces(true), 2u);
}
