/*
 * Checks the vertex sources that turn bad edges, wireframe contours and graph edges of a mesh into
 * line lists of two vertices per line. The tests build a mesh or read an STL file, make a source
 * for it, drain the source and compare the vertices with known edges; a parameterised test takes
 * its expected count from the admesh tool instead. Many tests repeat the check after
 * SwitchToCompact, because a source must give the same lines from either storage. The switch is
 * made on the same mesh, so the standard storage has to be checked first.
 */
#include "TestMeshes.h"

#include "rendering/trianglesrendering/EdgeVertexSources.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "rendering/utilities/Vertices.h"
#include "testsupport/Admesh.h"
#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <set>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
/// A copy of a binary STL file without the facets whose indices are listed.
std::string WithoutFacets(std::string const& path, std::set<std::uint32_t> const& removed)
{
    // Works on the raw bytes: an 80-byte header, a 4-byte facet count, then 50 bytes per facet.
    // The facets that stay are copied bit for bit and in their old order.
    std::string const bytes = TrevTest::ReadBytes(path);
    std::uint32_t count = 0;
    std::memcpy(&count, bytes.data() + 80, 4);
    std::string out = bytes.substr(0, 80);
    std::uint32_t kept = 0;
    std::string facets;
    for (std::uint32_t i = 0; i < count; ++i)
        if (removed.count(i) == 0)
        {
            // Facet i starts at 84 + 50 * i, so facet 5 starts at byte 334. The cast widens the
            // index before the multiplication.
            facets += bytes.substr(84 + 50 * static_cast<std::size_t>(i), 50);
            ++kept;
        }
    // The count is written after the loop, from the facets really kept, so that it agrees with the
    // records that follow. A listed index at or beyond the old count removes nothing and leaves
    // this number unchanged.
    out.append(reinterpret_cast<char const*>(&kept), 4);
    out += facets;
    std::string const target = TrevTest::ScratchPath(std::to_string(removed.size()) + ".stl");
    TrevTest::WriteBytes(target, out);
    return target;
}

std::size_t Lines(IVertexSource& source, unsigned long capacity = 65532)
{
    // Each line has its own two vertices and shares none with the next, so half the vertex count
    // is the line count. The default capacity is even and can be filled with whole lines.
    return Drain<VertexP>(source, capacity).vertices.size() / 2;
}

// One case of the comparison with admesh: a label for the output, a fixture file, and the facets
// to cut out of it first. An empty set means the fixture is used as it is.
struct BadEdgeRow
{
    std::string what;
    std::string file;
    std::set<std::uint32_t> removed;
};

class BadEdgesAgainstAdmesh : public ::testing::TestWithParam<BadEdgeRow>
{
};
} // namespace

TEST_P(BadEdgesAgainstAdmesh, LineCountIsTheDisconnectedEdgeCount)
{
    BadEdgeRow const& row = GetParam();
    if (!TrevTest::HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    // Admesh and the mesh reader below both get this one path, so they judge the same facets.
    std::string const path =
        row.removed.empty() ? Fixture(row.file) : WithoutFacets(Fixture(row.file), row.removed);
    std::string text;
    TrevTest::RunAdmesh(path, &text);
    TrevTest::AdmeshReport const report = TrevTest::ParseAdmeshReport(text);
    ASSERT_GE(report.disconnectedEdges[0], 0) << text;
    // The three counters are facets with one, two and three disconnected edges, hence the weights.
    // A closed cube that loses one facet leaves three neighbours with one open edge each: 3 + 2 *
    // 0 + 3 * 0 = 3 lines.
    long const expected =
        report.disconnectedEdges[0] + 2 * report.disconnectedEdges[1] + 3 * report.disconnectedEdges[2];
    auto mesh = ReadStl(path);
    auto source = MakeBadEdgeVertexSource(*mesh, EdgeGeometryConfiguration());
    EXPECT_EQ(Lines(*source), static_cast<std::size_t>(expected)) << text;
    // The bound counts vertices, not lines, and may be larger than what is drained but never
    // smaller.
    EXPECT_GE(source->GetVertexCountUpperBound(), 2u * static_cast<std::uint64_t>(expected));
    std::cout << row.what << ": admesh " << expected << " disconnected edges, " << Lines(*source)
              << " lines\n";
}

// The watertight cube is the case where zero lines are expected. The rows with facet indices go
// through WithoutFacets, the first two do not.
INSTANTIATE_TEST_SUITE_P(Fixtures, BadEdgesAgainstAdmesh,
                         ::testing::Values(BadEdgeRow{"open box", "open_box.stl", {}},
                                           BadEdgeRow{"watertight cube", "cube_admesh_binary.stl", {}},
                                           BadEdgeRow{"cube less one facet", "cube_admesh_binary.stl", {0}},
                                           BadEdgeRow{
                                               "cube less two apart", "cube_admesh_binary.stl", {0, 5}},
                                           BadEdgeRow{"sphere less three", "sphere_binary.stl", {3, 40, 77}}),
                         TrevTest::RowName());

TEST(EdgeSources, WatertightMeshHasNoBadEdges)
{
    auto box = MakeBox();
    auto source = MakeBadEdgeVertexSource(*box, EdgeGeometryConfiguration());
    // Here the bound must be exactly zero, not just large enough, so a caller can tell that there
    // is nothing to draw before extracting.
    EXPECT_EQ(source->GetVertexCountUpperBound(), 0u);
    EXPECT_EQ(Lines(*source), 0u);
    EXPECT_EQ(source->GetVertexDescription(), GetVertexPDescription());
    // The box is the whole mesh's, lines or not.
    EXPECT_EQ(source->GetBoundingBox().GetMax(0), 1.0f);
}

TEST(EdgeSources, OneTriangleDrainsInWholeEdges)
{
    MStlBase mesh;
    mesh.AddTriangle(10000, 0, 0, 20000, 0, 0, 10000, 10000, 0, nullptr);
    mesh.UpdateExtremes(true);
    auto source = MakeBadEdgeVertexSource(mesh, EdgeGeometryConfiguration());
    // A lone triangle has no neighbours, so its three edges are all bad: 3 * 2 = 6 vertices.
    EXPECT_EQ(source->GetVertexCountUpperBound(), 6u);
    // An edge is never split between two calls. With room for five vertices the first call gives
    // two edges, the second gives the remaining one, and the zero marks the end.
    EXPECT_EQ(Drain<VertexP>(*source, 5).calls, (std::vector<std::uint64_t>{4, 2, 0}));
    // One vertex of room cannot hold an edge, so the first call already returns zero. The full
    // drain that follows shows that the source starts again from its first edge after this.
    EXPECT_EQ(Drain<VertexP>(*source, 1).calls, (std::vector<std::uint64_t>{0}));
    std::set<float> xs;
    for (VertexP const& v : Drain<VertexP>(*source).vertices)
        xs.insert(v.x);
    EXPECT_EQ(xs, (std::set<float>{1.0f, 2.0f}));
    xs.clear();
    EdgeGeometryConfiguration units;
    units.useInternalUnits = true;
    // The same mesh without the conversion to millimetres: 10000 internal units are 1 mm, so the x
    // values 1 and 2 above become 10000 and 20000.
    for (VertexP const& v : Drain<VertexP>(*MakeBadEdgeVertexSource(mesh, units)).vertices)
        xs.insert(v.x);
    EXPECT_EQ(xs, (std::set<float>{10000.0f, 20000.0f}));
}

// The lines of a source as pairs of millimetre x and y, each pair in ascending order.
std::set<std::vector<float>> EdgeSet(IVertexSource& source)
{
    std::vector<VertexP> const v = Drain<VertexP>(source).vertices;
    std::set<std::vector<float>> edges;
    // The condition i + 1 < size also covers an empty source, where size - 1 would wrap around.
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
    {
        std::vector<float> a{v[i].x, v[i].y}, b{v[i + 1].x, v[i + 1].y};
        // Vectors compare x first, then y, so the direction of drawing no longer matters: a line
        // from (2, 0) to (1, 0) is stored as {1, 0, 2, 0}.
        if (b < a)
            std::swap(a, b);
        // The z values are left out, which suits the flat meshes used here. An edge that is drawn
        // twice appears once in the set.
        edges.insert({a[0], a[1], b[0], b[1]});
    }
    return edges;
}

TEST(EdgeSources, TheLastEdgeOfAClosedContourReturnsToItsFirstPoint)
{
    // Two separate triangles: two closed bad-edge contours of three points each.
    MStlBase mesh;
    mesh.AddTriangle(10000, 0, 0, 20000, 0, 0, 10000, 10000, 0, nullptr);
    mesh.AddTriangle(50000, 0, 0, 60000, 0, 0, 50000, 10000, 0, nullptr);
    mesh.UpdateExtremes(true);
    // In each row the second edge is the closing one, for example from the third point (1, 1) back
    // to the first point (1, 0). Joining the contours would add a line between x = 1..2 and x =
    // 5..6, which the comparison would reject.
    std::set<std::vector<float>> const expected{{1, 0, 2, 0}, {1, 0, 1, 1}, {1, 1, 2, 0},
                                                {5, 0, 6, 0}, {5, 0, 5, 1}, {5, 1, 6, 0}};
    EXPECT_EQ(EdgeSet(*MakeBadEdgeVertexSource(mesh, EdgeGeometryConfiguration())), expected);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
    EXPECT_EQ(EdgeSet(*MakeBadEdgeVertexSource(mesh, EdgeGeometryConfiguration())), expected) << "compact";
}

TEST(EdgeSources, AnOpenContourHasOneEdgeLessThanItsPoints)
{
    MStlBase mesh;
    mesh.AddTriangle(10000, 0, 0, 20000, 0, 0, 10000, 10000, 0, nullptr);
    mesh.UpdateExtremes(true);
    MStlSurfaceBorder* border = mesh.GetBorderBadEdges(true);
    ASSERT_NE(border, nullptr);
    ASSERT_NE(border->GetFirstContour(), nullptr);
    ASSERT_EQ(border->GetFirstContour()->GetNumPoints(), 3u);
    // The flag is changed on the border the mesh itself holds, and before the source is made. The
    // expected numbers rely on the source using this border as it stands.
    border->GetFirstContour()->SetIsClosed(false);
    auto source = MakeBadEdgeVertexSource(mesh, EdgeGeometryConfiguration());
    // Three points without the closing edge give two edges, so four vertices instead of six.
    EXPECT_EQ(source->GetVertexCountUpperBound(), 4u);
    EXPECT_EQ(Lines(*source), 2u);
}

TEST(EdgeSources, BadEdgesOfACompactMesh)
{
    auto mesh = ReadStl(Fixture("open_box.stl"));
    std::size_t const standard = Lines(*MakeBadEdgeVertexSource(*mesh, EdgeGeometryConfiguration()));
    // Without this check two empty results would compare as equal and the test would prove
    // nothing.
    ASSERT_GT(standard, 0u);
    ASSERT_TRUE(mesh->GetHybrid().SwitchToCompact());
    auto source = MakeBadEdgeVertexSource(*mesh, EdgeGeometryConfiguration());
    EXPECT_EQ(Lines(*source), standard);
    EXPECT_GE(source->GetVertexCountUpperBound(), 2 * standard);
}

TEST(EdgeSources, WireframeOfACube)
{
    for (bool compact : {false, true})
    {
        auto box = MakeBox();
        box->EnableWireframe();
        if (compact)
        {
            // The storage keeps the contours of borders that are up to date when it switches.
            ASSERT_NE(box->GetWireframe(true), nullptr);
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        // Six faces with four edges each and two vertices per edge give the 48 vertices expected
        // below.
        auto source = MakeWireframeVertexSource(*box, EdgeGeometryConfiguration());
        auto v = Drain<VertexP>(*source).vertices;
        // One closed four-point contour per face: each cube edge twice.
        EXPECT_EQ(v.size(), 48u) << compact;
        EXPECT_EQ(source->GetVertexCountUpperBound(), 48u) << compact;
        for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        {
            // The nested call gives the length in three dimensions. A face diagonal would measure
            // about 1.414 and fail, so a line that joins the wrong points of a contour is noticed.
            double const l =
                std::hypot(v[i].x - v[i + 1].x, std::hypot(v[i].y - v[i + 1].y, v[i].z - v[i + 1].z));
            EXPECT_FLOAT_EQ(static_cast<float>(l), 1.0f) << i;
        }
    }
    // A mesh without triangles, and without a wireframe enabled, must give an empty source and not
    // a null one, since the result is dereferenced at once.
    MStlBase none;
    EXPECT_EQ(Lines(*MakeWireframeVertexSource(none, EdgeGeometryConfiguration())), 0u);
}

TEST(EdgeSources, GraphEdges)
{
    auto box = MakeBox();
    MStlGraph* graph = box->GetGraphsFeature()->AddNewGraph();
    graph->GetEdgeList().AddEdge(box->AddPoint(0, 0, 0, false), box->AddPoint(10000, 0, 0, false));
    graph->GetEdgeList().AddEdge(box->AddPoint(10000, 0, 0, false),
                                 box->AddPoint(10000, 10000, 10000, false));
    for (bool compact : {false, true})
    {
        if (compact)
        {
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        auto source = MakeGraphVertexSource(*box, EdgeGeometryConfiguration());
        EXPECT_EQ(source->GetVertexCountUpperBound(), 4u) << compact;
        auto v = Drain<VertexP>(*source).vertices;
        ASSERT_EQ(v.size(), 4u) << compact;
        // Vertices 0 and 1 are the first edge and 2 and 3 the second, so these are the far ends.
        // The check depends on edges and their ends coming out in the order they were added.
        EXPECT_EQ(v[1].x, 1.0f);
        EXPECT_EQ(v[3].z, 1.0f);
    }
}

TEST(EdgeSources, EveryGraphIsWalkedPastAnEmptyOne)
{
    // Three graphs: two edges, none, one edge. Every edge is drawn once, in graph order, from either storage.
    auto box = MakeBox();
    auto* graphs = box->GetGraphsFeature();
    MStlGraph* first = graphs->AddNewGraph();
    first->GetEdgeList().AddEdge(box->AddPoint(0, 0, 0, false), box->AddPoint(10000, 0, 0, false));
    first->GetEdgeList().AddEdge(box->AddPoint(10000, 0, 0, false), box->AddPoint(10000, 20000, 0, false));
    // The empty graph sits in the middle, so a walk that stops at the first graph without edges
    // would lose the third one.
    graphs->AddNewGraph();
    MStlGraph* third = graphs->AddNewGraph();
    third->GetEdgeList().AddEdge(box->AddPoint(0, 0, 30000, false), box->AddPoint(0, 0, 40000, false));
    for (bool compact : {false, true})
    {
        SCOPED_TRACE(compact ? "compact" : "standard");
        if (compact)
        {
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        auto source = MakeGraphVertexSource(*box, EdgeGeometryConfiguration());
        EXPECT_EQ(source->GetVertexCountUpperBound(), 6u);
        // With room for two vertices each call yields a single edge, so the source has to remember
        // its place between calls, also across the empty graph.
        for (unsigned long capacity : {65532ul, 2ul})
        {
            auto const v = Drain<VertexP>(*source, capacity).vertices;
            ASSERT_EQ(v.size(), 6u) << capacity;
            // Each edge's far end, in millimetres: x 1, y 2, z 4.
            EXPECT_EQ(std::max(v[0].x, v[1].x), 1.0f) << capacity;
            EXPECT_EQ(std::max(v[2].y, v[3].y), 2.0f) << capacity;
            EXPECT_EQ(std::max(v[4].z, v[5].z), 4.0f) << capacity;
        }
    }
}

TEST(EdgeSources, PositionsInEitherUnitFromEitherStorage)
{
    auto box = MakeBox();
    MStlGraph* graph = box->GetGraphsFeature()->AddNewGraph();
    // The far end lies at 3 mm, outside the 1 mm cube, so the box check below also shows that
    // points used by a graph alone count towards the mesh's extents.
    graph->GetEdgeList().AddEdge(box->AddPoint(0, 0, 0, false), box->AddPoint(30000, 0, 0, false));
    for (bool compact : {false, true})
    {
        if (compact)
        {
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        for (bool units : {false, true})
        {
            EdgeGeometryConfiguration c;
            c.useInternalUnits = units;
            auto source = MakeGraphVertexSource(*box, c);
            auto v = Drain<VertexP>(*source).vertices;
            ASSERT_EQ(v.size(), 2u) << compact << units;
            // Taking the larger and the smaller x leaves open which end of the edge is drawn
            // first.
            EXPECT_EQ(std::max(v[0].x, v[1].x), units ? 30000.0f : 3.0f) << compact << units;
            EXPECT_EQ(std::min(v[0].x, v[1].x), 0.0f) << compact << units;
            // The whole mesh's box, in the same unit.
            EXPECT_EQ(source->GetBoundingBox().GetMax(0), units ? 30000.0f : 3.0f) << compact << units;
        }
    }
}
