#include "MeshBuilding.h"
#include "MeshTestSupport.h"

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

TEST(StorageSwitch, StandardCompactStandardKeepsGeometryAndSurfaces)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MStlSurface* second = mesh.AddNewSurface();
    MStlPoint* a = mesh.GetPointList().AddPoint(5000, 0, 0, false);
    MStlPoint* b = mesh.GetPointList().AddPoint(6000, 0, 0, false);
    MStlPoint* c = mesh.GetPointList().AddPoint(5000, 1000, 0, false);
    mesh.AddTriangle(a, b, c, second);
    auto const before = SortedTriangles(mesh);
    double const volume = MeshBuild::Volume(mesh);

    MeshTest::Recorder r(&mesh);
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
    EXPECT_EQ(second->GetBeginTriangle()->next, nullptr);
    EXPECT_EQ(compact.GetNumTriangles(), 0u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
}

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

TEST(StorageSwitch, MeshInCompactStateIsDestroyedCleanly)
{
    auto mesh = std::make_unique<MStlBase>();
    MeshBuild::AddBox(*mesh, 0, 0, 0, 10, 10, 10);
    mesh->GetHybrid().SwitchTo(MStlHybrid::Compact);
    EXPECT_EQ(mesh->GetHybrid().GetCompact().GetNumTriangles(), 12u);
    mesh.reset();
}
