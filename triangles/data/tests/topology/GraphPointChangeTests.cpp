// Graph edges hold mesh points by address: every mesh operation that replaces, merges, frees or moves
// points must leave each edge between two live points of the mesh, listed once in both end points' fans.
#include "math/mathcore/MMTransformMatrix.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphIterators.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Node = DLIST_ELEMENT<MStlGraphEdge>;
using Xyz = std::array<long, 3>;
using EdgeXyz = std::array<Xyz, 2>;

Xyz CoordinatesOf(MStlPoint const* p)
{
    return {p->GetX(), p->GetY(), p->GetZ()};
}

std::vector<MStlGraph*> AllGraphs(MStlBase& mesh)
{
    std::vector<MStlGraph*> graphs;
    for (auto it = MStlIteratorFeatureGraph::Begin(&mesh), end = MStlIteratorFeatureGraph::End(&mesh);
         it != end; ++it)
        graphs.push_back(*it);
    return graphs;
}

// Every edge of every graph runs between two different live points of the mesh and is listed exactly once
// in the fan of each; every fan entry of a live point is an edge of a graph that ends there; the pool
// holds exactly as many nodes in use as the graphs hold edges.
::testing::AssertionResult GraphsFollowPoints(MStlBase& mesh)
{
    std::set<MStlPoint const*> live;
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        live.insert(&node->element);
    MStlGraphFeature const* feature = mesh.GetGraphsFeature();
    // How often each (edge, point) pair is listed in the fans of the live points.
    std::map<std::pair<Node const*, MStlPoint const*>, int> listed;
    unsigned long entries = 0;
    for (MStlPoint const* p : live)
    {
        MStlGraphVertexInfo const& fan = feature->GetInfo(*p);
        for (unsigned long i = 0; i < fan.GetNumEdges(); ++i, ++entries)
        {
            MStlGraphEdge const& edge = fan.GetEdge(i)->element;
            if (edge.GetEdgeList() == nullptr || (edge.GetFirstPoint() != p && edge.GetSecondPoint() != p))
                return ::testing::AssertionFailure() << "a fan lists an edge that does not end there";
            ++listed[{fan.GetEdge(i), p}];
        }
    }
    unsigned long edges = 0;
    for (MStlGraph* graph : AllGraphs(mesh))
        for (Node const* node = graph->GetFirstEdge(); node != nullptr; node = node->next, ++edges)
        {
            MStlGraphEdge const& edge = node->element;
            if (edge.GetEdgeList() != &graph->GetEdgeList())
                return ::testing::AssertionFailure() << "edge " << edges << " names another list";
            if (edge.GetFirstPoint() == edge.GetSecondPoint())
                return ::testing::AssertionFailure() << "edge " << edges << " runs from a point to itself";
            for (int end = 0; end < 2; ++end)
            {
                MStlPoint const* p = edge.GetPoint(end);
                if (p == nullptr || live.count(p) == 0)
                    return ::testing::AssertionFailure() << "edge " << edges << " ends in a dead point";
                auto const found = listed.find({node, p});
                int const hits = found != listed.end() ? found->second : 0;
                if (hits != 1)
                    return ::testing::AssertionFailure()
                           << "edge " << edges << " listed " << hits << " times at end " << end;
            }
        }
    if (entries != 2 * edges)
        return ::testing::AssertionFailure() << entries << " fan entries for " << edges << " edges";
    MStlGraphEdgeElementPool const& pool = feature->GetPool();
    unsigned long used = 0;
    for (unsigned long i = 0; i < pool.GetNumSlots(); ++i)
        used += pool.GetSlot(i)->element.GetEdgeList() != nullptr ? 1 : 0;
    if (used != edges)
        return ::testing::AssertionFailure() << used << " pool nodes in use for " << edges << " edges";
    return ::testing::AssertionSuccess();
}

// Four points a (0,0,0), b (100,0,0), c (0,100,0), d (0,0,100), triangles (a,b,c) and (a,c,d); graph g1
// of the root feature holds a->b and b->c, graph g2 of a sub-feature holds d->b.
struct Fixture
{
    MStlBase mesh;
    MStlPoint *a, *b, *c, *d;
    MStlGraph *g1, *g2;

    Fixture()
    {
        MStlPointList& list = mesh.GetPointList();
        a = list.AddPoint(0, 0, 0, false);
        b = list.AddPoint(100, 0, 0, false);
        c = list.AddPoint(0, 100, 0, false);
        d = list.AddPoint(0, 0, 100, false);
        mesh.AddTriangle(a, b, c);
        mesh.AddTriangle(a, c, d);
        g1 = mesh.GetGraphsFeature()->AddNewGraph();
        g2 = mesh.GetGraphsFeature()->AddNewFeature()->AddNewGraph();
        g1->GetEdgeList().AddEdge(a, b);
        g1->GetEdgeList().AddEdge(b, c);
        g2->GetEdgeList().AddEdge(d, b);
    }
    // A copy of b at (x, 0, 0) that ends a new edge of g2 to c.
    MStlPoint* AddTwinOfB(long x)
    {
        MStlPoint* twin = mesh.GetPointList().AddPoint(x, 0, 0, true);
        g2->GetEdgeList().AddEdge(twin, c);
        return twin;
    }
    void RemoveTriangles() { mesh.GetMainSurface()->ClearSurface(); }
};

constexpr Xyz A{0, 0, 0}, B{100, 0, 0}, C{0, 100, 0}, D{0, 0, 100};
constexpr Xyz M{5, 5, 5}, Bm{-100, 0, 0}; // b moved, b mirrored
using G = std::vector<EdgeXyz>;
using Graphs = std::vector<G>;

EdgeXyz E(Xyz from, Xyz to)
{
    return {from, to};
}

struct PointChangeCase
{
    char const* name;
    std::function<void(Fixture&)> change;
    Graphs graphs; // expected edges per graph, in graph and edge order
    long points;   // expected number of live points
};

std::ostream& operator<<(std::ostream& os, PointChangeCase const& c)
{
    return os << c.name;
}

class GraphPointChange : public ::testing::TestWithParam<PointChangeCase>
{
};

TEST_P(GraphPointChange, EdgesEndInLivePointsAndFansAgree)
{
    PointChangeCase const& row = GetParam();
    Fixture f;
    ASSERT_TRUE(GraphsFollowPoints(f.mesh));
    row.change(f);
    EXPECT_TRUE(GraphsFollowPoints(f.mesh));
    std::vector<std::vector<EdgeXyz>> found;
    for (MStlGraph* graph : AllGraphs(f.mesh))
    {
        found.emplace_back();
        for (Node const* node = graph->GetFirstEdge(); node != nullptr; node = node->next)
            found.back().push_back({CoordinatesOf(node->element.GetFirstPoint()),
                                    CoordinatesOf(node->element.GetSecondPoint())});
    }
    EXPECT_EQ(found, row.graphs);
    EXPECT_EQ(static_cast<long>(f.mesh.GetPointList().GetNumberOfPoints()), row.points);
    EXPECT_TRUE(f.mesh.TestConsistency());
}

Xyz Half(Xyz p)
{
    return {p[0] / 2, p[1] / 2, p[2] / 2};
}

std::vector<PointChangeCase> const PointChangeCases = {
    // The edge b->c moves to d; d->b would run from d to itself and goes.
    {"ReplaceMovesEdgesAndDropsLoops",
     [](Fixture& f) { f.mesh.ReplacePointByPoint(f.b, f.d); },
     {G{E(A, D), E(D, C)}, G{}},
     4},
    // d->b becomes a->b, a copy of g1's first edge in another graph: copies stay.
    {"ReplaceKeepsEdgesThatBecomeCopies",
     [](Fixture& f) { f.mesh.ReplacePointByPoint(f.d, f.a); },
     {G{E(A, B), E(B, C)}, G{E(A, B)}},
     4},
    {"MoveWithMergeReplacesTheMovedPoint",
     [](Fixture& f) { EXPECT_EQ(f.mesh.ChangePointCoordinates(f.b, 0, 0, 100, true), f.d); },
     {G{E(A, D), E(D, C)}, G{}},
     3},
    {"MoveWithoutMergeKeepsTheEdges",
     [](Fixture& f) { f.mesh.ChangePointCoordinates(f.b, 5, 5, 5, false); },
     {G{E(A, M), E(M, C)}, G{E(D, M)}},
     4},
    {"AvoidMultiplePointsMovesEdgesOfCopies",
     [](Fixture& f) {
         f.AddTwinOfB(100);
         f.mesh.AvoidMultiplePoints();
     },
     {G{E(A, B), E(B, C)}, G{E(D, B), E(B, C)}},
     4},
    {"ResortWithMergeOneByOne",
     [](Fixture& f) {
         f.mesh.GetPointList().SetSortMode(0, false, false);
         f.AddTwinOfB(100);
         f.mesh.GetPointList().SetSortMode(1, true, false);
     },
     {G{E(A, B), E(B, C)}, G{E(D, B), E(B, C)}},
     4},
    // More than 100000 points take the bulk sort.
    {"ResortWithMergeInBulk",
     [](Fixture& f) {
         MStlPointList& list = f.mesh.GetPointList();
         list.SetSortMode(0, false, false);
         f.AddTwinOfB(100);
         for (long i = 0; i < 100001; ++i)
             list.AddPoint(1000 + i, 7, 7, false);
         list.SetSortMode(1, true, false);
         f.mesh.RemoveFreePoints(true);
     },
     {G{E(A, B), E(B, C)}, G{E(D, B), E(B, C)}},
     4},
    // 101 * 0.5 is truncated onto b's 50: the two merge when the point change ends.
    {"RescaleMergesPointsThatMeet",
     [](Fixture& f) {
         f.AddTwinOfB(101);
         f.mesh.Rescale(0.5f, 0.5f, 0.5f, MMPoint3dIntegerTypes<long>{0, 0, 0});
     },
     {G{E(A, Half(B)), E(Half(B), Half(C))}, G{E(Half(D), Half(B)), E(Half(B), Half(C))}},
     4},
    // Rounded, 99 * 0.5 lands on b's 50.
    {"TransformMergesPointsThatMeet",
     [](Fixture& f) {
         f.AddTwinOfB(99);
         double const half[16] = {0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1};
         MMTransformMatrix scale;
         scale.MakeFromDouble16(half);
         f.mesh.Transform(scale);
     },
     {G{E(A, Half(B)), E(Half(B), Half(C))}, G{E(Half(D), Half(B)), E(Half(B), Half(C))}},
     4},
    {"MirrorMovesEdgesWithTheirPoints",
     [](Fixture& f) { f.mesh.Mirror(0, 0); },
     {G{E(A, Bm), E(Bm, C)}, G{E(D, Bm)}},
     4},
    // The sorted order a, c, b, d differs from the slot order a, b, c, d: compaction swaps b and c.
    {"PoolCompactionRewritesEdgeEnds",
     [](Fixture& f) {
         for (long i = 0; i < 1500; ++i)
             f.mesh.GetPointList().AddPoint(5000 + i, 0, 0, false);
         f.mesh.RemoveFreePoints(true);
         f.mesh.OptimiseMemory();
     },
     {G{E(A, B), E(B, C)}, G{E(D, B)}},
     4},
    {"RemoveFreePointsKeepsPointsThatEndEdges",
     [](Fixture& f) {
         f.RemoveTriangles();
         f.mesh.GetPointList().AddPoint(7, 7, 7, false);
         f.mesh.RemoveFreePoints(true);
     },
     {G{E(A, B), E(B, C)}, G{E(D, B)}},
     4},
    {"RemovePointRefusesAPointThatEndsEdges",
     [](Fixture& f) {
         f.RemoveTriangles();
         EXPECT_FALSE(f.mesh.GetPointList().RemovePoint(f.d));
     },
     {G{E(A, B), E(B, C)}, G{E(D, B)}},
     4},
    // Removing the head node (a) directly takes the edges that end there with it.
    {"RemovingAPointRemovesItsEdges",
     [](Fixture& f) {
         f.RemoveTriangles();
         MStlPointList& list = f.mesh.GetPointList();
         ASSERT_EQ(&list.GetFirstPoint()->element, f.a);
         list.RemovePointAfter(list.End());
     },
     {G{E(B, C)}, G{E(D, B)}},
     3},
    {"ClearingThePointListEmptiesTheGraphs",
     [](Fixture& f) {
         f.RemoveTriangles();
         f.mesh.GetPointList().ClearList();
     },
     {G{}, G{}},
     0},
    // Leaving standard storage frees every edge node; no fan may keep one for the way back.
    {"StorageRoundTripLeavesNoStaleFanEntries",
     [](Fixture& f) {
         ASSERT_TRUE(f.mesh.GetHybrid().SwitchToCompact());
         ASSERT_TRUE(f.mesh.GetHybrid().SwitchToStandard());
     },
     {G{E(A, B), E(B, C)}, G{E(D, B)}},
     4},
    {"ClearStlRemovesTheGraphs", [](Fixture& f) { f.mesh.ClearStl(true); }, Graphs{}, 0},
    // The graphs are emptied before the edge pool goes; they stay usable.
    {"ClearingTheEdgePoolEmptiesTheGraphsFirst",
     [](Fixture& f) {
         f.mesh.GetGraphsFeature()->_ClearEdgesAndPool();
         EXPECT_EQ(f.mesh.GetGraphsFeature()->GetPool().GetNumBlocks(), 0u);
         f.g2->GetEdgeList().AddEdge(f.c, f.d);
     },
     {G{}, G{E(C, D)}},
     4},
    {"ClearMemoryPoolFreesTheEdgePool",
     [](Fixture& f) {
         f.RemoveTriangles();
         f.mesh.GetPointList().ClearList();
         f.mesh.ClearMemoryPool();
         EXPECT_EQ(f.mesh.GetGraphsFeature()->GetPool().GetNumBlocks(), 0u);
         MStlPoint* p = f.mesh.AddPoint(1, 2, 3, false);
         MStlPoint* q = f.mesh.AddPoint(4, 5, 6, false);
         f.g1->GetEdgeList().AddEdge(p, q);
     },
     {G{E(Xyz{1, 2, 3}, Xyz{4, 5, 6})}, G{}},
     2},
};

INSTANTIATE_TEST_SUITE_P(Operations, GraphPointChange, ::testing::ValuesIn(PointChangeCases),
                         [](::testing::TestParamInfo<PointChangeCase> const& info) {
                             return std::string(info.param.name);
                         });

TEST(GraphPointChangeDetails, ReplacingMarksTheGraphFieldsAndKeepsEdgeNodes)
{
    Fixture f;
    Node* ab = f.g1->GetFirstEdge();
    unsigned long const index = ab->element.GetMaskIndex();
    MValidityBit graphs(f.mesh.GetValidity()._IndexToPtr(MStlValidity::Graphs));
    graphs.SetValidated();
    f.mesh.ReplacePointByPoint(f.a, f.d);
    EXPECT_FALSE(graphs.IsValid());
    // The edge keeps its node (and so its per-edge values) and its direction.
    EXPECT_EQ(f.g1->GetFirstEdge(), ab);
    EXPECT_EQ(ab->element.GetMaskIndex(), index);
    EXPECT_EQ(ab->element.GetFirstPoint(), f.d);
    EXPECT_EQ(ab->element.GetSecondPoint(), f.b);
    EXPECT_EQ(f.mesh.GetGraphsFeature()->GetInfo(*f.a).GetNumEdges(), 0u);
    EXPECT_EQ(f.mesh.GetGraphsFeature()->GetInfo(*f.d).GetNumEdges(), 2u);
    // The replaced point is free now.
    EXPECT_TRUE(f.mesh._IsFreePoint(f.a, true));
    EXPECT_TRUE(GraphsFollowPoints(f.mesh));
}

TEST(GraphPointChangeDetails, CurvesFollowAMergedPoint)
{
    Fixture f;
    MStlFeatureItemCurve* curve = f.mesh.GetCurvesFeature()->AddNewCurve();
    curve->SetIsClosed(false);
    curve->InsertPointAtEnd(f.a);
    MStlPoint* twin = f.mesh.GetPointList().AddPoint(100, 0, 0, true);
    curve->InsertPointAtEnd(twin);
    f.g2->GetEdgeList().AddEdge(twin, f.c);
    f.mesh.AvoidMultiplePoints();
    EXPECT_EQ(f.mesh.GetPointList().GetNumberOfPoints(), 4u);
    ASSERT_EQ(curve->GetNumPoints(), 2u);
    EXPECT_EQ(curve->GetFirstPoint()->GetStlPoint(), f.a);
    EXPECT_EQ(curve->GetFirstPoint()->GetNext()->GetStlPoint(), f.b);
    ASSERT_NE(f.b->GetCurveInfo(), nullptr);
    EXPECT_EQ(f.b->GetCurveInfo()->GetCount(), 1u);
    EXPECT_TRUE(GraphsFollowPoints(f.mesh));
}
} // namespace

namespace
{
// A fan holds at most MaxEdges entries: an edge that the kept point has no room for goes.
TEST(GraphPointChangeDetails, AnEdgeThatAFullFanCannotTakeGoes)
{
    MStlBase mesh;
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    MStlPoint* hub = mesh.AddPoint(0, 0, 0, false);
    for (unsigned long i = 0; i < MStlGraphVertexInfo::MaxEdges; ++i)
        ASSERT_NE(graph->GetEdgeList().AddEdge(hub, mesh.AddPoint(static_cast<long>(i) + 1, 1, 0, false)),
                  nullptr);
    MStlPoint* replaced = mesh.AddPoint(0, 5, 0, false);
    MStlPoint* other = mesh.AddPoint(0, 6, 0, false);
    graph->GetEdgeList().AddEdge(replaced, other);
    mesh.ReplacePointByPoint(replaced, hub);
    EXPECT_EQ(graph->GetNumEdges(), MStlGraphVertexInfo::MaxEdges);
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*replaced).GetNumEdges(), 0u);
    EXPECT_EQ(mesh.GetGraphsFeature()->GetInfo(*other).GetNumEdges(), 0u);
    EXPECT_TRUE(GraphsFollowPoints(mesh));
}
} // namespace
