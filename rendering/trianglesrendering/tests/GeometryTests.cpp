/*
 * Checks how triangle and edge geometries built on a mesh drive the renderer. A geometry hands a
 * vertex source to an inner geometry which the fake renderer records, and the tests change
 * settings, invalidate or draw, then read the counters and the last vertex count from that record.
 * Static geometries take another path: their vertices are copied once into a CopiedGeometry, and
 * the renderer's list of geometries stays empty. The expected numbers rest on one box of 12
 * triangles, so 36 vertices, with a side of 10000 internal units that reads as 1.0 in the default
 * units.
 */
#include "FakeRenderer.h"
#include "TestMeshes.h"

#include "rendering/trianglesrendering/EdgeGeometries.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"

#include "rendering/utilities/Vertices.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
// googletest builds a new fixture for each test, so marks, added triangles and storage switches on
// the box do not reach the next test. Members are destroyed in reverse order of declaration, so
// the box has to stay declared before the renderer.
struct GeometryFixture : ::testing::Test
{
    // The mesh outlives the sources that the recorded inner geometries still hold.
    std::unique_ptr<MStlBase> box = MakeBox();
    std::shared_ptr<FakeRenderer> renderer = std::make_shared<FakeRenderer>();
    NullQueue queue;

    // Refers to the geometry recorded last, so making a second geometry moves it to that one. At
    // least one geometry must have been made first, because back() on an empty vector is
    // undefined.
    RecordingGeometry& Inner() { return *renderer->geometries.back(); }
};

// Changes the mesh only and tells no geometry about it. The mesh needs a surface 0 with at least
// one triangle, as neither step is checked.
void MarkFirstTriangle(MStlBase& mesh)
{
    mesh.GetSurface(0)->GetBeginTriangle()->element.Mark();
}

// Compares field by field, so a field added to the configuration has to be added here too. The
// angles are compared exactly, and a configuration with a NaN angle is not even equal to itself.
bool SameConfiguration(TriangleGeometryConfiguration const& a, TriangleGeometryConfiguration const& b)
{
    return a.useNormals == b.useNormals && a.streaming == b.streaming && a.thresholdAngle == b.thresholdAngle &&
           a.showVisibleOnly == b.showVisibleOnly && a.showMarkedOnly == b.showMarkedOnly &&
           a.useTriangleColors == b.useTriangleColors && a.defaultTriangleColor == b.defaultTriangleColor &&
           a.useInternalUnits == b.useInternalUnits;
}
} // namespace

using TriangleGeometry = GeometryFixture;

// Making the geometry already sets one source and invalidates once; the later tests count from
// this baseline. The assertion on the list size comes first because Inner() needs an entry.
TEST_F(TriangleGeometry, DefaultGeometryDrawsSmoothNormalsOfTheWholeMesh)
{
    auto geometry = MakeTriangleGeometry(*box, renderer);
    ASSERT_EQ(renderer->geometries.size(), 1u);
    EXPECT_EQ(Inner().sourcesSet, 1);
    EXPECT_EQ(Inner().invalidations, 1);
    EXPECT_TRUE(SameConfiguration(geometry->GetConfiguration(), TriangleGeometryConfiguration{}));
    EXPECT_EQ(geometry->GetVertexDescription(), GetVertexPNDescription());
    EXPECT_FALSE(geometry->IsStreaming());
    GpuContextConfiguration const given;
    // The configuration passed in is const, and the one returned carries the vertex layout that
    // was drawn, here position and normal.
    GpuContextConfiguration const drawn = geometry->AddCommands(queue, given);
    EXPECT_EQ(drawn.vertexDescription, GetVertexPNDescription());
    EXPECT_EQ(Inner().lastDrawnVertices, 36u);
    MBoundingBox3D<float> const bounds = geometry->GetBoundingBox();
    EXPECT_FLOAT_EQ(bounds.GetMax(0), 1.0f);
}

// A setter that changes nothing visible must not cost a rebuild, while one that does must set a
// new source and invalidate exactly once. Each row starts from a new default geometry, so its
// counters go from 1 to 2 for a rebuild and stay at 1 otherwise.
TEST_F(TriangleGeometry, OnlyChangedSettingsRebuildTheSource)
{
    TrevSDK::Common::Color const blue{0.0f, 0.0f, 1.0f, 1.0f};
    struct Row
    {
        char const* what;
        std::function<void(ITriangleGeometry&)> change;
        bool rebuilds;
        // Checks the value kept by the geometry, which matters most in rows without a rebuild,
        // where the counters cannot show that a setting was taken over.
        std::function<bool(ITriangleGeometry const&)> stored;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    // SetConfiguration of the defaults with one field changed.
    auto only = [](std::function<void(TriangleGeometryConfiguration&)> field) {
        // The callback is captured by copy, since the returned lambda is stored in the table and
        // runs long after the parameter of the outer lambda is gone.
        return [field](ITriangleGeometry& g) {
            TriangleGeometryConfiguration c;
            field(c);
            g.SetConfiguration(c);
        };
    };
    auto stored = [](std::function<bool(TriangleGeometryConfiguration const&)> field) {
        return [field](ITriangleGeometry const& g) { return field(g.GetConfiguration()); };
    };
    // Several rows mark edge cases. An angle of -1.0 is stored as 0.0, and a NaN angle is kept and
    // rebuilds. SetUseTriangleColors(false, blue) stores the colour without a rebuild because
    // colours are off, whereas a changed default colour passed through SetConfiguration does
    // rebuild. Turning colours on rebuilds even if the colour itself stays the same. With internal
    // units the box's upper bound goes from 1.0 to 10000.
    Row const rows[] = {
        {"same visibility", [](auto& g) { g.SetShowVisibleOnly(true); }, false, [](auto& g) { return g.ShowVisibleOnly(); }},
        {"all triangles", [](auto& g) { g.SetShowVisibleOnly(false); }, true, [](auto& g) { return !g.ShowVisibleOnly(); }},
        {"same normals", [](auto& g) { g.SetUseNormals(true); }, false, [](auto& g) { return g.UseNormals(); }},
        {"no normals", [](auto& g) { g.SetUseNormals(false); }, true,
         [](auto& g) { return g.GetVertexDescription() == GetVertexPDescription(); }},
        {"negative angle", [](auto& g) { g.SetThresholdAngle(-1.0); }, true, [](auto& g) { return g.GetThresholdAngle() == 0.0; }},
        {"same angle", [](auto& g) { g.SetThresholdAngle(TriangleGeometryConfiguration{}.thresholdAngle); }, false,
         [](auto&) { return true; }},
        {"NaN angle", [nan](auto& g) { g.SetThresholdAngle(nan); }, true,
         [](auto& g) { return std::isnan(g.GetThresholdAngle()); }},
        {"colour without colours", [blue](auto& g) { g.SetUseTriangleColors(false, blue); }, false,
         [blue](auto& g) { return g.GetDefaultTriangleColor() == blue; }},
        {"colours", [blue](auto& g) { g.SetUseTriangleColors(true, blue); }, true,
         [](auto& g) { return g.UseTriangleColors() && g.GetVertexDescription() == GetVertexPNCDescription(); }},
        {"same colour flag", [](auto& g) { g.SetUseTriangleColors(false); }, false, [](auto& g) { return !g.UseTriangleColors(); }},
        {"colours in the colour already stored",
         [](auto& g) { g.SetUseTriangleColors(true, TriangleGeometryConfiguration{}.defaultTriangleColor); }, true,
         [](auto& g) { return g.UseTriangleColors() && g.GetVertexDescription() == GetVertexPNCDescription(); }},
        {"same marking", [](auto& g) { g.SetShowMarkedOnly(false); }, false, [](auto& g) { return !g.ShowMarkedOnly(); }},
        {"marked only", [](auto& g) { g.SetShowMarkedOnly(true); }, true, [](auto& g) { return g.ShowMarkedOnly(); }},
        {"internal units", [](auto& g) { g.SetUseInternalUnits(true); }, true,
         [](auto& g) { return g.GetBoundingBox().GetMax(0) == 10000.0f; }},
        {"same configuration", [](auto& g) { g.SetConfiguration(TriangleGeometryConfiguration{}); }, false,
         [](auto&) { return true; }},
        {"other configuration",
         [](auto& g) {
             TriangleGeometryConfiguration c;
             c.thresholdAngle = 0.0;
             g.SetConfiguration(c);
         },
         true, [](auto& g) { return g.GetThresholdAngle() == 0.0; }},
        {"configuration: normals", only([](auto& c) { c.useNormals = false; }), true,
         stored([](auto& c) { return !c.useNormals; })},
        {"configuration: streaming", only([](auto& c) { c.streaming = true; }), true,
         stored([](auto& c) { return c.streaming; })},
        {"configuration: visibility", only([](auto& c) { c.showVisibleOnly = false; }), true,
         stored([](auto& c) { return !c.showVisibleOnly; })},
        {"configuration: marking", only([](auto& c) { c.showMarkedOnly = true; }), true,
         stored([](auto& c) { return c.showMarkedOnly; })},
        {"configuration: colours", only([](auto& c) { c.useTriangleColors = true; }), true,
         stored([](auto& c) { return c.useTriangleColors; })},
        {"configuration: default colour", only([blue](auto& c) { c.defaultTriangleColor = blue; }), true,
         stored([blue](auto& c) { return c.defaultTriangleColor == blue; })},
        {"configuration: internal units", only([](auto& c) { c.useInternalUnits = true; }), true,
         stored([](auto& c) { return c.useInternalUnits; })},
    };
    // All rows share one renderer whose list keeps growing, so Inner() has to be read after the
    // row's own geometry is made.
    for (Row const& row : rows)
    {
        auto geometry = MakeTriangleGeometry(*box, renderer);
        row.change(*geometry);
        EXPECT_EQ(Inner().sourcesSet, row.rebuilds ? 2 : 1) << row.what;
        EXPECT_EQ(Inner().invalidations, row.rebuilds ? 2 : 1) << row.what;
        EXPECT_TRUE(row.stored(*geometry)) << row.what;
    }
}

// Streaming has two sides: the flag of the inner geometry and the field in the configuration that
// selects cached normals. SetStreaming changes both, SetConfiguration only the second.
TEST_F(TriangleGeometry, StreamingPassesToTheInnerGeometryAndCachesNormals)
{
    auto geometry = MakeTriangleGeometry(*box, renderer);
    // The call is forwarded even though the value is unchanged, but the source stays, so only the
    // streaming counter moves.
    geometry->SetStreaming(false);
    EXPECT_EQ(Inner().streamingCalls, 1);
    EXPECT_EQ(Inner().sourcesSet, 1);

    geometry->SetStreaming(true);
    EXPECT_TRUE(geometry->IsStreaming());
    EXPECT_TRUE(geometry->GetConfiguration().streaming);
    EXPECT_EQ(Inner().sourcesSet, 2);
    geometry->AddCommands(queue, {});
    EXPECT_EQ(Inner().lastDrawnVertices, 36u);

    auto other = MakeTriangleGeometry(*box, renderer);
    TriangleGeometryConfiguration c;
    c.streaming = true;
    // The new configuration brings a new source, yet the inner geometry gets no streaming call.
    // IsStreaming() therefore stays false while the configuration reports true. Inner() now means
    // the record of this second geometry.
    other->SetConfiguration(c);
    EXPECT_EQ(Inner().sourcesSet, 2);
    EXPECT_EQ(Inner().streamingCalls, 0);
    EXPECT_FALSE(other->IsStreaming());
    EXPECT_TRUE(other->GetConfiguration().streaming);
}

TEST_F(TriangleGeometry, MarkedOnlyDrawsNothingUntilATriangleIsMarked)
{
    // The count of two sources is one more than a plain triangle geometry has after it is made.
    auto geometry = MakeMarkedTriangleGeometry(*box, renderer);
    EXPECT_EQ(Inner().sourcesSet, 2);
    EXPECT_TRUE(geometry->ShowMarkedOnly());
    GpuContextConfiguration given;
    // A layout that this geometry would not choose by itself, so that a returned configuration
    // passed through untouched can be told from one that was drawn with.
    given.vertexDescription = GetVertexPCDescription();
    GpuContextConfiguration const returned = geometry->AddCommands(queue, given);
    EXPECT_EQ(Inner().draws, 0);
    EXPECT_EQ(returned.vertexDescription, GetVertexPCDescription());

    MarkFirstTriangle(*box);
    // Marking alone does not reach the geometry. Invalidate() sets a third source, which finds one
    // marked triangle and so draws 3 vertices.
    geometry->Invalidate();
    EXPECT_EQ(Inner().sourcesSet, 3);
    EXPECT_EQ(geometry->AddCommands(queue, given).vertexDescription, GetVertexPNDescription());
    EXPECT_EQ(Inner().lastDrawnVertices, 3u);
}

// Geometries made from a shared pointer share ownership of the mesh. The weak pointer shows when
// the last owner goes without being an owner itself.
TEST_F(TriangleGeometry, SharedMeshStaysAliveWithTheGeometry)
{
    std::shared_ptr<MStlBase> mesh = MakeBox();
    std::weak_ptr<MStlBase> watch = mesh;
    auto geometry = MakeTriangleGeometry(mesh, renderer);
    auto marked = MakeMarkedTriangleGeometry(mesh, renderer);
    mesh.reset();
    ASSERT_FALSE(watch.expired());
    geometry->AddCommands(queue, {});
    EXPECT_EQ(renderer->geometries[0]->lastDrawnVertices, 36u);
    // The recorded inner geometries hold sources as well, so the renderer's list is emptied along
    // with both geometries before the mesh is expected to be gone.
    renderer->geometries.clear();
    geometry.reset();
    marked.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(TriangleGeometry, StaticGeometriesCopyTheVerticesOnce)
{
    TriangleGeometryConfiguration const c;
    auto whole = std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticTriangleGeometry(*box, c, renderer));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->vertices, 36u);
    EXPECT_EQ(whole->description, GetVertexPNDescription());
    EXPECT_TRUE(renderer->geometries.empty());

    // With nothing marked the result is still a geometry, with 0 vertices, and not a null pointer.
    auto none = std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticMarkedTriangleGeometry(*box, c, renderer));
    EXPECT_EQ(none->vertices, 0u);
    // Copies made after this see the mark: the marked one has 3 vertices, while the whole one
    // keeps 36, as marking takes no triangle away from it.
    MarkFirstTriangle(*box);
    auto marked = std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticMarkedTriangleGeometry(*box, c, renderer));
    EXPECT_EQ(marked->vertices, 3u);
    EXPECT_EQ(std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticTriangleGeometry(*box, c, renderer))->vertices, 36u);
}

// Smooth normals share corners around a point, flat ones across a plane; the renderer decides per buffer.
TEST_F(TriangleGeometry, EveryStaticGeometryIsOfferedForUploadByIndex)
{
    struct Case
    {
        char const* what;
        bool normals;
        double angle;
        bool marked;
        int indexed;
    };
    // The angles are in radians, 0.26 being about 15 degrees and 0.0 giving flat normals. The
    // marked row expects 3 vertices, the others 36.
    Case const cases[] = {{"smooth normals", true, 0.26, false, 1},
                          {"smooth normals, marked triangles", true, 0.26, true, 1},
                          {"flat normals", true, 0.0, false, 1},
                          {"no normals", false, 0.26, false, 1}};
    MarkFirstTriangle(*box);
    for (Case const& c : cases)
    {
        // The renderer is shared by all rows, so its counter starts again at 0 to count the one
        // upload of this row.
        renderer->indexedStaticGeometries = 0;
        TriangleGeometryConfiguration configuration;
        configuration.useNormals = c.normals;
        configuration.thresholdAngle = c.angle;
        auto geometry = std::dynamic_pointer_cast<CopiedGeometry>(
            c.marked ? MakeStaticMarkedTriangleGeometry(*box, configuration, renderer)
                     : MakeStaticTriangleGeometry(*box, configuration, renderer));
        ASSERT_TRUE(geometry) << c.what;
        EXPECT_EQ(geometry->vertices, c.marked ? 3u : 36u) << c.what;
        EXPECT_EQ(renderer->indexedStaticGeometries, c.indexed) << c.what;
    }
}

// The box is converted in place, so the copy from standard storage has to be taken before the
// switch. The floats are compared exactly and in order, which means both storages must give the
// triangles in the same sequence.
TEST_F(TriangleGeometry, StaticGeometryIsTheSameInCompactStorageAndEmptyOnDisk)
{
    TriangleGeometryConfiguration const c;
    auto standard = std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticTriangleGeometry(*box, c, renderer));
    ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
    auto compact = std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticTriangleGeometry(*box, c, renderer));
    ASSERT_EQ(standard->floats.size(), compact->floats.size());
    EXPECT_EQ(standard->floats, compact->floats);
    ASSERT_TRUE(box->GetHybrid().SwitchToOnDisk()) << box->GetHybrid().GetLastError();
    EXPECT_EQ(std::dynamic_pointer_cast<CopiedGeometry>(MakeStaticTriangleGeometry(*box, c, renderer))->vertices, 0u);
}

using EdgeGeometryTest = GeometryFixture;

// The unit is the setting whose change sets a new source here. Setting the value already held, by
// either setter, leaves the count at 1; switching to internal units and back raises it to 2 and
// then 3.
TEST_F(EdgeGeometryTest, OnlyAChangedUnitReplacesTheSource)
{
    auto geometry = MakeWireframeGeometry(*box, renderer);
    EXPECT_EQ(Inner().sourcesSet, 1);
    EXPECT_EQ(geometry->GetVertexDescription(), GetVertexPDescription());
    auto const first = Inner().source;
    geometry->SetUseInternalUnits(false);
    geometry->SetConfiguration(EdgeGeometryConfiguration{});
    EXPECT_EQ(Inner().sourcesSet, 1);
    geometry->SetUseInternalUnits(true);
    EXPECT_EQ(Inner().sourcesSet, 2);
    EXPECT_NE(Inner().source, first);
    EXPECT_TRUE(geometry->GetUseInternalUnits());
    EXPECT_FLOAT_EQ(geometry->GetBoundingBox().GetMax(0), 10000.0f);
    geometry->SetConfiguration(EdgeGeometryConfiguration{});
    EXPECT_EQ(Inner().sourcesSet, 3);
    EXPECT_FALSE(geometry->GetConfiguration().useInternalUnits);

    geometry->SetStreaming(true);
    EXPECT_TRUE(geometry->IsStreaming());
}

// Unlike the triangle geometry, this one keeps its source on Invalidate() and has no invalidation
// counted from being made, so the single explicit call gives 1.
TEST_F(EdgeGeometryTest, InvalidateKeepsTheSourceAndShowsTheMeshAsItIsNow)
{
    auto geometry = MakeBadEdgeGeometry(*box, renderer);
    geometry->AddCommands(queue, {});
    EXPECT_EQ(Inner().lastDrawnVertices, 0u);
    auto const source = Inner().source;
    // The triangle lies apart from the closed box and has no neighbours, so its three edges are
    // all open. Two vertices for each line make the 6 expected below.
    box->AddTriangle(50000, 0, 0, 60000, 0, 0, 50000, 10000, 0, nullptr);
    geometry->Invalidate();
    EXPECT_EQ(Inner().invalidations, 1);
    EXPECT_EQ(Inner().source, source);
    geometry->AddCommands(queue, {});
    EXPECT_EQ(Inner().lastDrawnVertices, 6u);
}

TEST_F(EdgeGeometryTest, StaticEdgeGeometries)
{
    EdgeGeometryConfiguration const c;
    auto open = MakeBox(10000, true);
    // Has to come before the table, because the static geometries are made while the rows are
    // initialised.
    box->EnableWireframe();
    struct Row
    {
        char const* what;
        std::shared_ptr<IGeometry> geometry;
        bool any;
    };
    Row const rows[] = {{"bad edges of a closed box", MakeStaticBadEdgeGeometry(*box, c, renderer), false},
                        {"bad edges of an open box", MakeStaticBadEdgeGeometry(*open, c, renderer), true},
                        {"wireframe of a box", MakeStaticWireframeGeometry(*box, c, renderer), true},
                        {"graphs of a box without graphs", MakeStaticGraphGeometry(*box, c, renderer), false}};
    for (Row const& row : rows)
    {
        auto copy = std::dynamic_pointer_cast<CopiedGeometry>(row.geometry);
        ASSERT_TRUE(copy) << row.what;
        EXPECT_EQ(copy->description, GetVertexPDescription()) << row.what;
        // Edges are drawn as separate lines, so the vertices come in pairs.
        EXPECT_EQ(copy->vertices % 2, 0u) << row.what;
        EXPECT_EQ(copy->vertices > 0, row.any) << row.what;
        // This holds for the rows without vertices too, so the bounding box does not depend on
        // what was copied.
        EXPECT_FLOAT_EQ(copy->box.GetMax(0), 1.0f) << row.what;
    }
    EXPECT_TRUE(renderer->geometries.empty());
}

TEST_F(EdgeGeometryTest, SharedMeshStaysAliveWithTheGeometry)
{
    // The box is open so that the bad edge geometry has something to draw once the caller's
    // pointer is gone.
    std::shared_ptr<MStlBase> mesh = MakeBox(10000, true);
    std::weak_ptr<MStlBase> watch = mesh;
    // A braced list is evaluated from left to right, so index 1 is the bad edge geometry both here
    // and in the renderer's list.
    std::shared_ptr<IEdgeGeometry> geometries[] = {MakeWireframeGeometry(mesh, renderer),
                                                   MakeBadEdgeGeometry(mesh, renderer), MakeGraphGeometry(mesh, renderer)};
    mesh.reset();
    ASSERT_FALSE(watch.expired());
    geometries[1]->AddCommands(queue, {});
    EXPECT_GT(renderer->geometries[1]->lastDrawnVertices, 0u);
    renderer->geometries.clear();
    for (auto& g : geometries)
        g.reset();
    EXPECT_TRUE(watch.expired());
}
