/*
 * Checks which triangles an untextured source delivers, in what portions, units and record layout.
 * Small meshes are built by hand, a source is made from a configuration, and Drain empties it
 * while noting what each extraction call returned. The same selectors are tried in standard and
 * compact storage, where they give different counts because compact triangles have no flags of
 * their own. A source keeps reading its mesh, so it follows a change of storage between passes and
 * must not outlive the mesh.
 */
#include "TestMeshes.h"

#include "rendering/trianglesrendering/CustomTriangleSource.h"
#include "rendering/trianglesrendering/StlTrianglePosition.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "rendering/utilities/MathUtilities.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
/// A row of `n` triangles side by side in the x-y plane, 1 mm wide, in `surface` (the main one when null).
void AddStrip(MStlBase& mesh, int n, long y = 0, MStlSurface* surface = nullptr)
{
    for (int i = 0; i < n; ++i)
    {
        // With 10000 internal units to the millimetre, triangle i has its right angle at x = i mm.
        long const x = 10000L * i;
        mesh.AddTriangle(x, y, 0, x + 10000, y, 0, x, y + 10000, 0, surface);
    }
}

std::shared_ptr<IVertexSource> PositionSource(MStlBase& mesh, bool visibleOnly, bool markedOnly,
                                              bool internalUnits = false)
{
    TriangleGeometryConfiguration c;
    // Normals are off so that the records are bare positions, which is what Drain<VertexP> reads.
    c.useNormals = false;
    c.showVisibleOnly = visibleOnly;
    c.showMarkedOnly = markedOnly;
    c.useInternalUnits = internalUnits;
    return MakeTriangleVertexSource(mesh, c);
}

/// Ten triangles: surface 0 holds 6 (two made invisible), a hidden surface 1 holds 4. Triangles 0, 1, 2 of
/// surface 0 are marked.
std::unique_ptr<MStlBase> MakeTenTriangles()
{
    auto mesh = std::make_unique<MStlBase>();
    // The strips are 10000 units high and start at y = 0, 20000 and 40000, so they do not touch.
    AddStrip(*mesh, 5);
    MStlSurface* hidden = mesh->AddNewSurface();
    AddStrip(*mesh, 4, 20000, hidden);
    // Added to surface 0 after the hidden surface was filled, which brings surface 0 to 5 + 1 = 6
    // triangles.
    AddStrip(*mesh, 1, 40000, mesh->GetSurface(0));
    hidden->SetVisibility(false);
    int i = 0;
    for (auto* e = mesh->GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next, ++i)
    {
        // The marked triangles (0 to 2) and the invisible ones (3 and 4) do not overlap. So
        // visible-only gives 6 - 2 = 4, while asking for visible and marked still gives all 3
        // marked ones.
        if (i < 3)
            e->element.Mark();
        if (i == 3 || i == 4)
            e->element.SetVisibleFlag(false);
    }
    mesh->UpdateExtremes(true);
    return mesh;
}
} // namespace

TEST(TriangleSource, EmptyMeshWritesNothing)
{
    MStlBase mesh;
    auto source = PositionSource(mesh, false, false);
    EXPECT_EQ(source->GetVertexCountUpperBound(), 0u);
    auto drained = Drain<VertexP>(*source);
    // A single call that returned 0: the drain meets its end at once.
    EXPECT_EQ(drained.calls, std::vector<std::uint64_t>{0});
}

TEST(TriangleSource, WritesNothingBeforeTheFirstPreparation)
{
    auto box = MakeBox();
    auto source = PositionSource(*box, false, false);
    std::vector<VertexP> buffer(36);
    // The call is made directly, with no preparation before it. The buffer has room for the whole
    // box, so the 0 is not for lack of space.
    EXPECT_EQ(source->ExtractVertices(buffer.data(), 36), 0u);
}

TEST(TriangleSource, DrainsInChunksOfWholeTriangles)
{
    struct Row
    {
        unsigned long capacity;
        std::vector<std::uint64_t> calls;
    };
    // The four triangles make 12 vertices, and a call rounds the capacity down to whole triangles:
    // 7 gives 6. A capacity of 2 cannot hold even one triangle, so the first call returns 0, which
    // looks just like the end of the data.
    Row const rows[] = {{6, {6, 6, 0}},       {7, {6, 6, 0}}, {2, {0}},
                        {3, {3, 3, 3, 3, 0}}, {12, {12, 0}},  {100, {12, 0}}};
    MStlBase mesh;
    AddStrip(mesh, 4);
    auto source = PositionSource(mesh, false, false);
    // All rows share one source, so each drain must start over from the first triangle.
    for (Row const& row : rows)
        EXPECT_EQ(Drain<VertexP>(*source, row.capacity).calls, row.calls) << "capacity " << row.capacity;
}

TEST(TriangleSource, SelectorsInStandardStorage)
{
    struct Row
    {
        char const* what;
        bool visibleOnly, markedOnly;
        std::size_t triangles;
    };
    Row const rows[] = {{"all", false, false, 10},
                        {"visible triangles of visible surfaces", true, false, 4},
                        {"marked on every surface", false, true, 3},
                        {"visible and marked", true, true, 3}};
    auto mesh = MakeTenTriangles();
    for (Row const& row : rows)
    {
        auto source = PositionSource(*mesh, row.visibleOnly, row.markedOnly);
        // The bound is that of the whole mesh, 10 * 3 = 30, whatever the selectors leave out.
        EXPECT_EQ(source->GetVertexCountUpperBound(), 30u) << row.what;
        EXPECT_EQ(Drain<VertexP>(*source).vertices.size(), 3 * row.triangles) << row.what;
        // The box does not shrink to the selected triangles either; it is the same as for the
        // source that shows everything.
        EXPECT_TRUE(source->GetBoundingBox() == PositionSource(*mesh, false, false)->GetBoundingBox())
            << row.what;
    }
}

TEST(TriangleSource, SelectorsInCompactStorage)
{
    struct Row
    {
        char const* what;
        bool visibleOnly, markedOnly;
        std::size_t triangles;
    };
    // Compact triangles carry no visibility or marking: visible-only keeps the visible surfaces' ranges.
    Row const rows[] = {{"all", false, false, 10},
                        {"every triangle of the visible surfaces", true, false, 6},
                        {"marked", false, true, 0},
                        {"visible and marked", true, true, 0}};
    auto mesh = MakeTenTriangles();
    // Switched after marking and hiding, so the expected counts show what is lost: the two hidden
    // triangles of surface 0 come back, making 6, and no marked ones are found. Only the
    // visibility of a surface still counts.
    ASSERT_TRUE(mesh->GetHybrid().SwitchToCompact());
    for (Row const& row : rows)
    {
        auto source = PositionSource(*mesh, row.visibleOnly, row.markedOnly);
        EXPECT_EQ(source->GetVertexCountUpperBound(), 30u) << row.what;
        EXPECT_EQ(Drain<VertexP>(*source).vertices.size(), 3 * row.triangles) << row.what;
    }
}

TEST(TriangleSource, FollowsTheStorageBetweenPasses)
{
    auto box = MakeBox();
    auto source = PositionSource(*box, false, false);
    // Kept as a separate copy, since the same source reads from compact storage after the switch.
    auto const standard = Drain<VertexP>(*source).vertices;
    ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
    auto const compact = Drain<VertexP>(*source).vertices;
    ASSERT_EQ(standard.size(), 36u);
    ASSERT_EQ(compact.size(), 36u);
    // Same positions in the same order, bit for bit or at least equal by the record's own
    // comparison.
    for (std::size_t i = 0; i < standard.size(); ++i)
        EXPECT_TRUE(standard[i] == compact[i]) << i;

    ASSERT_TRUE(box->GetHybrid().SwitchToOnDisk()) << box->GetHybrid().GetLastError();
    // On disk the bound stays at 36 although nothing can be drained, so a caller must go by what
    // the extraction returns.
    EXPECT_EQ(source->GetVertexCountUpperBound(), 36u);
    EXPECT_TRUE(Drain<VertexP>(*source).vertices.empty());
}

TEST(TriangleSource, PositionsInMillimetresOrInternalUnits)
{
    MStlBase mesh;
    mesh.AddTriangle(10000, 0, 0, 20000, 0, 0, 10000, 30000, 0, nullptr);
    mesh.UpdateExtremes(true);
    // The second round switches the same mesh to compact storage, so both rounds expect identical
    // numbers.
    for (bool compact : {false, true})
    {
        if (compact)
        {
            ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
        }
        auto mm = Drain<VertexP>(*PositionSource(mesh, false, false, false)).vertices;
        auto iu = Drain<VertexP>(*PositionSource(mesh, false, false, true)).vertices;
        ASSERT_EQ(mm.size(), 3u);
        ASSERT_EQ(iu.size(), 3u);
        // 10000 units divided by 10000 gives 1 mm; with internal units the coordinate is written
        // unscaled.
        EXPECT_EQ(mm[0].x, 1.0f) << compact;
        EXPECT_EQ(iu[0].x, 10000.0f) << compact;
        EXPECT_EQ(mm[2].y, 3.0f) << compact;
        EXPECT_EQ(iu[2].y, 30000.0f) << compact;
        // The bounding box uses the unit of the vertices: the largest y stays 30000 in internal
        // units, and the largest x, 20000, becomes 2 mm.
        EXPECT_EQ(PositionSource(mesh, false, false, true)->GetBoundingBox().GetMax(1), 30000.0f);
        EXPECT_EQ(PositionSource(mesh, false, false, false)->GetBoundingBox().GetMax(0), 2.0f);
    }
}

TEST(TriangleSource, DispatchChoosesTheRecord)
{
    struct Row
    {
        char const* what;
        bool useNormals, useColors;
        VertexDescription description;
    };
    Row const rows[] = {{"positions", false, false, GetVertexPDescription()},
                        {"normals", true, false, GetVertexPNDescription()},
                        {"colours", false, true, GetVertexPCDescription()},
                        {"normals and colours", true, true, GetVertexPNCDescription()}};
    auto box = MakeBox();
    for (Row const& row : rows)
        for (double angle : {-1.0, 0.0, 0.3})
            for (bool streaming : {false, true})
                for (bool units : {false, true})
                {
                    // Each row runs through 3 * 2 * 2 = 12 variants of angle, streaming and units,
                    // and none of them may change the layout.
                    TriangleGeometryConfiguration c;
                    c.useNormals = row.useNormals;
                    c.useTriangleColors = row.useColors;
                    c.thresholdAngle = angle;
                    c.streaming = streaming;
                    c.useInternalUnits = units;
                    auto source = MakeTriangleVertexSource(*box, c);
                    EXPECT_EQ(source->GetVertexDescription(), row.description) << row.what;
                    EXPECT_EQ(Drain<VertexP>(*source).vertices.size() == 0, false) << row.what;
                    // Checked for the rows with colours as well: the colourless maker drops them
                    // whatever the configuration says.
                    EXPECT_EQ(
                        MakeColorlessTriangleVertexSource(*box, c)->GetVertexDescription().GetColorCount(),
                        0u);
                }
}

TEST(TriangleSource, MarkedSourceForcesMarking)
{
    auto mesh = MakeTenTriangles();
    TriangleGeometryConfiguration c;
    // The configuration does not ask for marked triangles, yet only the 3 marked ones may come
    // out, 9 vertices.
    c.showVisibleOnly = false;
    EXPECT_EQ(Drain<VertexPN>(*MakeMarkedTriangleVertexSource(*mesh, c)).vertices.size(), 9u);
    // The marked triangles are all visible and on a visible surface, so adding this selector must
    // not change the count.
    c.showVisibleOnly = true;
    EXPECT_EQ(Drain<VertexPN>(*MakeMarkedTriangleVertexSource(*mesh, c)).vertices.size(), 9u);
}
