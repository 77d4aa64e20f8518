/*
 * Switches a mesh between standard, compact and on-disk storage and checks what survives. The
 * tests build a small mesh, reach its storage holder through GetHybrid() and call SwitchTo, which
 * moves the geometry into the requested form. In the round trip the form left behind is emptied,
 * while surface objects stay and serve as keys to their triangles in the compact form. The last
 * test writes straight into compact storage, in the order OpenWrite, vertices, triangles, colours,
 * Close, and then converts the result.
 */
#include "MeshBuilding.h"
#include "MeshTestSupport.h"

#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Corners = std::array<std::array<long, 3>, 3>;

using MeshBuild::SortedTriangles;
} // namespace

// The box gives 12 triangles on 8 points and the extra surface 1 triangle on 3 points, hence the
// 13 triangles and 11 vertices expected in both forms.
TEST(StorageSwitch, StandardCompactStandardKeepsGeometryAndSurfaces)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MStlSurface* second = mesh.AddNewSurface();
    // These corners lie well away from the box, so no point is shared and the vertex count stays a
    // plain sum, 8 + 3.
    MStlPoint* a = mesh.GetPointList().AddPoint(5000, 0, 0, false);
    MStlPoint* b = mesh.GetPointList().AddPoint(6000, 0, 0, false);
    MStlPoint* c = mesh.GetPointList().AddPoint(5000, 1000, 0, false);
    mesh.AddTriangle(a, b, c, second);
    // Both reference values must be taken before the switch, because the point list is empty while
    // the mesh is compact.
    auto const before = SortedTriangles(mesh);
    double const volume = MeshBuild::Volume(mesh);

    MeshTest::Recorder r(&mesh);
    // A switch that takes effect records these three events in this order, so the conversion event
    // sits at index 1 for the first switch and at index 4 for the second.
    for (auto id :
         {STL_EVENT_STORAGE_SWITCH_BEGINS, STL_EVENT_STORAGE_CONVERTED, STL_EVENT_STORAGE_SWITCH_ENDS})
        r._EnableEvent(id);

    mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
    ASSERT_EQ(mesh.GetHybrid().GetState(), MStlHybrid::Compact);
    MStlCompactHybrid& compact = mesh.GetHybrid().GetCompact();
    EXPECT_EQ(compact.GetNumTriangles(), 13u);
    EXPECT_EQ(mesh.GetHybrid().GetNumTriangles(), 13u);
    EXPECT_EQ(mesh.GetHybrid().GetNumVertices(), 11u);
    EXPECT_EQ(compact.GetNumVertices(), 11u);
    // The standard form is emptied by the switch, yet the surface object itself stays valid and
    // its address finds the matching compact record.
    EXPECT_EQ(mesh.GetPointList().GetFirstPoint(), nullptr);
    EXPECT_EQ(second->GetBeginTriangle(), nullptr);
    ASSERT_NE(compact.FindSurface(second), nullptr);
    EXPECT_EQ(compact.FindSurface(second)->count, 1u);
    ASSERT_EQ(r.m_events.size(), 3u);
    EXPECT_EQ(r.m_events[0].id, STL_EVENT_STORAGE_SWITCH_BEGINS);
    EXPECT_EQ(r.m_events[2].id, STL_EVENT_STORAGE_SWITCH_ENDS);
    EXPECT_EQ(r.m_events[1].parameters.m_old_state, 0u);
    EXPECT_EQ(r.m_events[1].parameters.m_new_state, 1u);

    // Switching to the current state does nothing.
    mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
    // The count staying at 3 shows that a switch to the current state does not even announce
    // itself.
    EXPECT_EQ(r.m_events.size(), 3u);

    mesh.GetHybrid().SwitchTo(MStlHybrid::Standard);
    EXPECT_EQ(mesh.GetHybrid().GetState(), MStlHybrid::Standard);
    EXPECT_EQ(mesh.GetHybrid().GetNumTriangles(), 13u);
    EXPECT_EQ(mesh.GetHybrid().GetNumVertices(), 11u);
    EXPECT_EQ(r.m_events.size(), 6u);
    EXPECT_EQ(r.m_events[4].parameters.m_old_state, 1u);
    EXPECT_EQ(SortedTriangles(mesh), before);
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), volume);
    EXPECT_NE(second->GetBeginTriangle(), nullptr);
    // Exactly one triangle comes back to the second surface; a conversion that put all 13 on one
    // surface would still pass the geometry comparison above.
    EXPECT_EQ(second->GetBeginTriangle()->next, nullptr);
    // The reference obtained before the switch back is still usable, but the compact form behind
    // it now holds nothing.
    EXPECT_EQ(compact.GetNumTriangles(), 0u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
}

// An unknown state must be refused with false before anything is converted, so both the state and
// the 12 triangles stay as they were.
TEST(StorageSwitch, OtherStatesDoNothing)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    for (std::uint32_t s : {3u, 0xFFFFFFFFu})
    {
        EXPECT_FALSE(mesh.GetHybrid().SwitchTo(s));
        EXPECT_EQ(mesh.GetHybrid().GetState(), MStlHybrid::Standard);
    }
    EXPECT_EQ(mesh.GetNumTriangles(), 12u);
}

// There is nothing to compare after the reset: the test passes when the destructor gets through a
// mesh whose triangles are held in compact form.
TEST(StorageSwitch, MeshInCompactStateIsDestroyedCleanly)
{
    auto mesh = std::make_unique<MStlBase>();
    MeshBuild::AddBox(*mesh, 0, 0, 0, 10, 10, 10);
    mesh->GetHybrid().SwitchTo(MStlHybrid::Compact);
    EXPECT_EQ(mesh->GetHybrid().GetCompact().GetNumTriangles(), 12u);
    mesh.reset();
}

// Clearing a mesh held in the compact or on-disk storage empties that storage as well.
TEST(StorageSwitch, ClearingAMeshOutsideStandardStorageEmptiesTheStorage)
{
    for (MStlHybrid::MState state : {MStlHybrid::Compact, MStlHybrid::OnDisk})
    {
        MStlBase mesh;
        MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
        // Asserting the switch and the 12 triangles first matters, since a storage that was never
        // filled would also report zero after the clear.
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(state));
        ASSERT_EQ(mesh.GetHybrid().GetNumTriangles(), 12u) << state;
        mesh.ClearStl(true);
        EXPECT_EQ(mesh.GetHybrid().GetNumTriangles(), 0u) << state;
        EXPECT_EQ(mesh.GetHybrid().GetNumVertices(), 0u) << state;
    }
}

// The storage holder's flags and its bad-edge update in each storage.
TEST(StorageSwitch, SharedFlagsOpeningForWritingAndTheBadEdgeUpdate)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    // Taking one triangle out of the closed box leaves a three-edged hole, which the bad-edge
    // update must report as a single contour.
    mesh.RemoveTriangle(&mesh.GetSurface(0)->GetBeginTriangle()->element);
    mesh.GetHybrid().UpdateBadEdges(nullptr);
    MStlSurfaceBorder* badEdges = mesh.GetBorderBadEdges(false);
    ASSERT_NE(badEdges, nullptr);
    EXPECT_TRUE(badEdges->GetValidityBit().IsValid());
    EXPECT_EQ(badEdges->GetNumContours(), 1u);

    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Compact));
    MStlCompactHybrid& compact = mesh.GetHybrid().GetCompact();
    // Sharing is switched on first so that the checks below can see OpenWrite(false) switch it off
    // again, in the compact form as well as in the holder's own flag.
    compact.EnableVertexSharing(true);
    ASSERT_TRUE(compact.IsVertexSharingEnabled());
    EXPECT_TRUE(mesh.GetHybrid().OpenWrite(false));
    EXPECT_FALSE(compact.IsVertexSharingEnabled());
    EXPECT_FALSE(mesh.GetHybrid().GetVerticesShared());
    // Vertex indices past the last vertex are refused, in a read and in a new triangle.
    unsigned long const n = compact.GetNumVertices();
    long x = 0, y = 0, z = 0;
    EXPECT_TRUE(mesh.GetHybrid().GetVertex(n - 1, x, y, z));
    EXPECT_FALSE(mesh.GetHybrid().GetVertex(n, x, y, z));
    unsigned long const triangles = compact.GetNumTriangles();
    // The surface that receives the new triangles has to be chosen before the first
    // AddSurfaceTriangle call, which takes vertex indices alone.
    mesh.GetHybrid().StartAddingSurfaceTriangles(mesh.GetSurface(0));
    mesh.GetHybrid().AddSurfaceTriangle(0, 1, n);
    // A refused triangle leaves the count unchanged. The next call differs in its last index
    // alone, 7 instead of 8, and is accepted, so the index is what decides.
    EXPECT_EQ(compact.GetNumTriangles(), triangles);
    mesh.GetHybrid().AddSurfaceTriangle(0, 1, n - 1);
    EXPECT_EQ(compact.GetNumTriangles(), triangles + 1);

    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::OnDisk));
    // Setting the flag both ways catches a getter that returns a fixed value for on-disk storage.
    for (bool const shared : {true, false})
    {
        mesh.GetHybrid()._SetVerticesShared(shared);
        EXPECT_EQ(mesh.GetHybrid().GetVerticesShared(), shared);
    }
}

// A compact triangle whose corners are one vertex twice is refused by the standard mesh; the triangles after
// it keep their own colours and mask values.
TEST(StorageSwitch, TrianglesAfterARefusedOneKeepTheirColoursAndMaskValues)
{
    MStlBase mesh;
    MStlSurface* surface = mesh.AddNewSurface();
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchTo(MStlHybrid::Compact));
    // The mask is filled by triangle index while the mesh is compact and read by triangle object
    // after the switch. A triangle that lost its value would show the default -1.
    MDataMask<MStlTriangle, int> values(mesh.GetMasks(), -1);
    ASSERT_TRUE(hybrid.OpenWrite(false));
    hybrid.StartAddingVertices();
    // Triangle k lies at x = 100 k; triangle 1 has a repeated corner.
    for (long k = 0; k < 4; ++k)
    {
        hybrid.AddVertex(100 * k, 0, 0);
        hybrid.AddVertex(100 * k + 10, 0, 0);
        hybrid.AddVertex(100 * k, 10, 0);
    }
    hybrid.StartAddingSurfaceTriangles(surface);
    // Triangle k uses vertices 3k, 3k + 1 and 3k + 2, so triangle 2 gets 6, 7, 8. Triangle 1 gets
    // 3, 3, 5, with the repeated corner.
    for (unsigned long k = 0; k < 4; ++k)
        hybrid.AddSurfaceTriangle(3 * k, k == 1 ? 3 * k : 3 * k + 1, 3 * k + 2);
    hybrid.StartSettingTriangleColors();
    for (unsigned long k = 0; k < 4; ++k)
    {
        MStlColor colour;
        // Colours 10, 20, 30, 40 and mask values 1 to 4 are all distinct, so a slip by one place
        // shows: triangle 2 would then carry 20 and 2 instead of 30 and 3.
        colour.SetRGB(static_cast<unsigned int>(10 * (k + 1)));
        hybrid.SetColor(k, colour);
        values.SetInfo(k, static_cast<int>(k + 1));
    }
    ASSERT_TRUE(hybrid.Close());

    ASSERT_TRUE(hybrid.SwitchTo(MStlHybrid::Standard));
    MStlColorMaskTriangles const* colours = mesh.GetColorMasks().GetMainTriangleColorMask();
    ASSERT_NE(colours, nullptr);
    std::vector<std::array<long, 3>> found; // x / 100, colour red, mask value
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        // Whole-number division recovers k from whichever corner comes first, as x is either 100k
        // or 100k + 10.
        found.push_back({t.GetPoint(0)->GetX() / 100, static_cast<long>(t.GetRGB()),
                         static_cast<long>(values.GetInfo(t))});
    });
    // Sorting by k keeps the comparison independent of the order in which the surface lists its
    // triangles.
    std::sort(found.begin(), found.end());
    std::vector<std::array<long, 3>> const expected = {{0, 10, 1}, {2, 30, 3}, {3, 40, 4}};
    EXPECT_EQ(found, expected);
}
