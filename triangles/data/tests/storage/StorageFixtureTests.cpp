#include "MeshBuilding.h"

#include "triangles/data/attributes/MStlBaseProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <tuple>

namespace
{
using Point = std::array<long, 3>;
using Corners = std::array<Point, 3>;

using MeshBuild::SortedTriangles;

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
        view.triangles.push_back({view.vertices.at(c[0]), view.vertices.at(c[1]), view.vertices.at(c[2])});
    }
    for (unsigned long i = 0; i < hybrid.GetNumberOfEdges(); ++i)
    {
        unsigned long a, b;
        EXPECT_TRUE(hybrid.GetEdge(i, a, b)) << i;
        view.edges.push_back({view.vertices.at(a), view.vertices.at(b)});
    }
    EXPECT_TRUE(hybrid.Close());
    std::sort(view.vertices.begin(), view.vertices.end());
    std::sort(view.triangles.begin(), view.triangles.end());
    return view;
}

// The cached properties of a mesh as its storage answers them.
struct Properties
{
    unsigned long points, triangles, surfaces, badEdges;
    std::array<long, 6> extremes;
    MStlBaseProperties::GeomProperties geometry;
};

// Reads the properties; with `fresh` every validity field is marked out of date first, so that each value
// is computed in the current storage rather than carried over from the one before.
Properties ReadProperties(MStlBase& mesh, bool fresh)
{
    if (fresh)
        for (int field = 0; field < MStlValidity::NumFields; ++field)
            mesh.InvalidateField(field);
    MStlBaseProperties const& p = mesh.GetProperties();
    Properties out{p.GetNumPoints(), p.GetNumTriangles(), p.GetNumSurfaces(), p.GetNumBadEdges(), {}, {}};
    for (int i = 0; i < 6; ++i)
        out.extremes[i] = p.GetExtremes()[i];
    out.geometry = p.GetGeomProperties();
    return out;
}

// Volume and areas agree up to the order in which the storages sum the triangles.
void ExpectNearlyEqual(double got, double want, char const* what)
{
    EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))) << what;
}

void ExpectSameProperties(Properties const& got, Properties const& want, bool withBadEdges)
{
    EXPECT_EQ(got.points, want.points);
    EXPECT_EQ(got.triangles, want.triangles);
    EXPECT_EQ(got.surfaces, want.surfaces);
    EXPECT_EQ(got.extremes, want.extremes);
    if (withBadEdges)
    {
        EXPECT_EQ(got.badEdges, want.badEdges);
    }
    ExpectNearlyEqual(got.geometry.m_volume, want.geometry.m_volume, "volume");
    ExpectNearlyEqual(got.geometry.m_area, want.geometry.m_area, "area");
    ExpectNearlyEqual(got.geometry.m_areaXY, want.geometry.m_areaXY, "XY area");
    ExpectNearlyEqual(got.geometry.m_areaZ, want.geometry.m_areaZ, "vertical area");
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
// contours, by index while stored and as a standard mesh after the trip back, and the same cached
// properties (counts, extremes, volume, areas, bad edges).
TEST_P(StorageFixture, StorageAnswersTheSameMesh)
{
    auto const [fixture, state] = GetParam();
    MStlBase mesh;
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/" + fixture;
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path)) << path;
    // Two graph edges between the first three points, so that edges travel too.
    MStlPoint* p0 = &mesh.GetPointList().GetFirstPoint()->element;
    MStlPoint* p1 = &mesh.GetPointList().GetFirstPoint()->next->element;
    MStlPoint* p2 = &mesh.GetPointList().GetFirstPoint()->next->next->element;
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    graph->GetEdgeList().AddEdge(p0, p1);
    graph->GetEdgeList().AddEdge(p2, p0);

    auto const triangles = SortedTriangles(mesh);
    auto const points = SortedPoints(mesh);
    auto const edges = Edges(mesh);
    auto const badContours = mesh.GetBorderBadEdges(true)->GetNumContours();
    Properties const standard = ReadProperties(mesh, true);

    if (state == MStlHybrid::Compact)
    {
        // The compact tracing finds the same open contours as the standard one.
        MStlBase scratch;
        MStlCompactHybrid traced(&scratch);
        traced.ConvertFromStlBase(&mesh, nullptr);
        traced._CalculateBadEdges(nullptr);
        EXPECT_EQ(traced.GetContourRecords().size(), badContours);
    }

    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchTo(state)) << hybrid.GetLastError();
    ASSERT_EQ(hybrid.GetState(), state);
    EXPECT_EQ(hybrid.GetNumTriangles(), triangles.size());
    EXPECT_EQ(hybrid.GetNumVertices(), points.size());
    EXPECT_EQ(hybrid.GetNumberOfEdges(), edges.size());
    {
        SCOPED_TRACE("carried over by the switch");
        ExpectSameProperties(ReadProperties(mesh, false), standard, true);
    }
    if (state != MStlHybrid::Standard)
    {
        IndexedView const view = ReadByIndex(hybrid);
        EXPECT_EQ(view.vertices, points);
        EXPECT_EQ(view.triangles, triangles);
        EXPECT_EQ(view.edges, edges);
        EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 0u);
    }
    EXPECT_EQ(mesh.GetBorderBadEdges(false)->GetNumContours(), badContours);

    ASSERT_TRUE(hybrid.SwitchTo(MStlHybrid::Standard)) << hybrid.GetLastError();
    EXPECT_EQ(SortedTriangles(mesh), triangles);
    EXPECT_EQ(SortedPoints(mesh), points);
    EXPECT_EQ(Edges(mesh), edges);
    // The restored border is the stored one, and it still matches a fresh calculation.
    EXPECT_EQ(mesh.GetBorderBadEdges(false)->GetNumContours(), badContours);
    EXPECT_EQ(mesh.GetBorderBadEdges(true)->GetNumContours(), badContours);

    // Computed afresh in the storage, the properties agree as well; the on-disk storage does not count bad
    // edges (they read 0 once out of date).
    ASSERT_TRUE(hybrid.SwitchTo(state)) << hybrid.GetLastError();
    {
        SCOPED_TRACE("computed in the storage");
        Properties const fresh = ReadProperties(mesh, true);
        ExpectSameProperties(fresh, standard, state != MStlHybrid::OnDisk);
        if (state == MStlHybrid::OnDisk)
        {
            EXPECT_EQ(fresh.badEdges, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StorageFixture,
                         ::testing::Combine(::testing::ValuesIn(Fixtures),
                                            ::testing::Values(MStlHybrid::Standard, MStlHybrid::Compact,
                                                              MStlHybrid::OnDisk)));
