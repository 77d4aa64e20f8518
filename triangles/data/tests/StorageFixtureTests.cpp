/*
 * Loads each STL fixture, adds two graph edges and records triangles, points, edges and the
 * bad-edge contour count while the mesh is in standard form. It then switches the mesh's hybrid to
 * the tested state, compares what is answered by index with that record, switches back and
 * compares again. The record must be taken before the switch, since the point list is expected to
 * be empty while the mesh is stored elsewhere. Points and triangles are compared sorted, so their
 * order may change on the trip; edges are compared unsorted, so their order and direction must
 * survive.
 */
#include "MeshBuilding.h"

#include "triangles/data/MStlBase.h"
#include "triangles/data/MStlCompactHybrid.h"
#include "triangles/data/MStlGraph.h"
#include "triangles/data/MStlHybrid.h"
#include "triangles/data/MStlSurfaceBorder.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

namespace
{
using Point = std::array<long, 3>;
using Corners = std::array<Point, 3>;

// Sorting removes the list order only: the corners inside a triangle stay in the order delivered,
// so a triangle with rotated corners would compare as different.
std::vector<Corners> SortedTriangles(MStlBase& mesh)
{
    auto t = MeshBuild::Triangles(mesh);
    std::sort(t.begin(), t.end());
    return t;
}

std::vector<Point> SortedPoints(MStlBase& mesh)
{
    auto p = MeshBuild::Coordinates(mesh);
    std::sort(p.begin(), p.end());
    return p;
}

// The end points of every graph edge of the mesh, in graph and list order.
std::vector<std::array<Point, 2>> Edges(MStlBase& mesh)
{
    std::vector<std::array<Point, 2>> edges;
    MStlFeature* graphs = mesh.GetGraphsFeature();
    for (unsigned long g = 0; g < graphs->GetNumGraphs(false); ++g)
        for (auto* node = graphs->GetGraph(g)->GetFirstEdge(); node != nullptr; node = node->next)
        {
            MStlPoint const* a = node->element.GetPoint(0);
            MStlPoint const* b = node->element.GetPoint(1);
            // Coordinates are copied instead of pointers, so the result can still be compared
            // after the mesh has changed storage and its points were rebuilt.
            edges.push_back({Point{a->GetX(), a->GetY(), a->GetZ()}, Point{b->GetX(), b->GetY(), b->GetZ()}});
        }
    return edges;
}

// The vertices, triangles and edges the storage holder answers by index in the current state.
struct IndexedView
{
    std::vector<Point> vertices;
    std::vector<Corners> triangles;
    std::vector<std::array<Point, 2>> edges;
};

// Reads everything between one OpenRead and Close. Triangles and edges come as vertex indices and
// are resolved to coordinates, which makes them comparable with the lists taken from the standard
// mesh.
IndexedView ReadByIndex(MStlHybrid& hybrid)
{
    IndexedView view;
    EXPECT_TRUE(hybrid.OpenRead());
    for (unsigned long i = 0; i < hybrid.GetNumVertices(); ++i)
    {
        Point p{};
        EXPECT_TRUE(hybrid.GetVertex(i, p[0], p[1], p[2])) << i;
        view.vertices.push_back(p);
    }
    for (unsigned long i = 0; i < hybrid.GetNumTriangles(); ++i)
    {
        unsigned long c[3];
        EXPECT_TRUE(hybrid.GetTriangle(i, c[0], c[1], c[2])) << i;
        // Indices refer to the order in which the vertices were read, so the vertices must be
        // complete and still unsorted here; at() throws on an index outside them.
        view.triangles.push_back({view.vertices.at(c[0]), view.vertices.at(c[1]), view.vertices.at(c[2])});
    }
    for (unsigned long i = 0; i < hybrid.GetNumberOfEdges(); ++i)
    {
        unsigned long a, b;
        EXPECT_TRUE(hybrid.GetEdge(i, a, b)) << i;
        view.edges.push_back({view.vertices.at(a), view.vertices.at(b)});
    }
    EXPECT_TRUE(hybrid.Close());
    // Sorting is possible only now that no index has to be looked up any more. The edges stay in
    // stored order on purpose, to match Edges().
    std::sort(view.vertices.begin(), view.vertices.end());
    std::sort(view.triangles.begin(), view.triangles.end());
    return view;
}

class StorageFixture : public ::testing::TestWithParam<std::tuple<char const*, MStlHybrid::MState>>
{
};

char const* const Fixtures[] = {"cube_ascii.stl",
                                "cube_admesh_binary.stl",
                                "sphere_binary.stl",
                                "two_shells.stl",
                                "open_box.stl",
                                "colored_binary.stl",
                                "openscad_csg_ascii.stl",
                                "openscad_example002_ascii.stl",
                                "openscad_example004_ascii.stl",
                                "openscad_example004_binary.stl"};
} // namespace

// Every fixture, in every storage, answers the same vertices, triangles, graph edges and bad-edge
// contours, by index while stored and as a standard mesh after the trip back.
TEST_P(StorageFixture, StorageAnswersTheSameMesh)
{
    auto const [fixture, state] = GetParam();
    MStlBase mesh;
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/" + fixture;
    // Stops the test on failure, because the lines below follow pointers to the first three
    // points.
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path)) << path;
    // Two graph edges between the first three points, so that edges travel too.
    MStlPoint* p0 = &mesh.GetPointList().GetFirstPoint()->element;
    MStlPoint* p1 = &mesh.GetPointList().GetFirstPoint()->next->element;
    MStlPoint* p2 = &mesh.GetPointList().GetFirstPoint()->next->next->element;
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    graph->GetEdgeList().AddEdge(p0, p1);
    // Runs from the third point back to the first, so an edge whose ends were swapped in storage
    // would show up in the comparison.
    graph->GetEdgeList().AddEdge(p2, p0);

    auto const triangles = SortedTriangles(mesh);
    auto const points = SortedPoints(mesh);
    auto const edges = Edges(mesh);
    // With true the border is calculated afresh; the later calls with false take the border that
    // is already there.
    auto const badContours = mesh.GetBorderBadEdges(true)->GetNumContours();

    if (state == MStlHybrid::Compact)
    {
        // The compact tracing finds the same open contours as the standard one.
        MStlBase scratch;
        // A separate hybrid on a scratch mesh does the tracing, so the tested mesh keeps its own
        // storage state. Conversion has to come first, as it supplies the triangles to trace.
        MStlCompactHybrid traced(&scratch);
        traced.ConvertFromStlBase(&mesh, nullptr);
        traced._CalculateBadEdges(nullptr);
        EXPECT_EQ(traced.GetContourRecords().size(), badContours);
    }

    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchTo(state)) << hybrid.GetLastError();
    ASSERT_EQ(hybrid.GetState(), state);
    // The counts are checked in every state, Standard included; only the reading by index below is
    // left out for Standard.
    EXPECT_EQ(hybrid.GetNumTriangles(), triangles.size());
    EXPECT_EQ(hybrid.GetNumVertices(), points.size());
    EXPECT_EQ(hybrid.GetNumberOfEdges(), edges.size());
    if (state != MStlHybrid::Standard)
    {
        IndexedView const view = ReadByIndex(hybrid);
        EXPECT_EQ(view.vertices, points);
        EXPECT_EQ(view.triangles, triangles);
        EXPECT_EQ(view.edges, edges);
        EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 0u);
    }
    EXPECT_EQ(mesh.GetBorderBadEdges(false)->GetNumContours(), badContours);

    // For the Standard parameter this asks for the state already held, which must succeed and
    // change nothing.
    ASSERT_TRUE(hybrid.SwitchTo(MStlHybrid::Standard)) << hybrid.GetLastError();
    EXPECT_EQ(SortedTriangles(mesh), triangles);
    EXPECT_EQ(SortedPoints(mesh), points);
    EXPECT_EQ(Edges(mesh), edges);
    // The restored border is the stored one, and it still matches a fresh calculation.
    EXPECT_EQ(mesh.GetBorderBadEdges(false)->GetNumContours(), badContours);
    // Comes after the check with false, so that the restored border is looked at before a new
    // calculation is requested.
    EXPECT_EQ(mesh.GetBorderBadEdges(true)->GetNumContours(), badContours);
}

// Ten fixtures times three states give 30 tests.
INSTANTIATE_TEST_SUITE_P(Fixtures, StorageFixture,
                         ::testing::Combine(::testing::ValuesIn(Fixtures),
                                            ::testing::Values(MStlHybrid::Standard, MStlHybrid::Compact,
                                                              MStlHybrid::OnDisk)));
