/*
 * Tests the triangle list of a surface: making, linking, removing, moving and preallocating
 * elements, and what these steps do to the corner points, the events and the validity fields. The
 * underscore calls do a smaller step, such as creating without linking or unlinking without
 * freeing, while AddTriangle, RemoveTriangle and MoveTriangle do the whole change. A last test
 * writes triangle records to a file and reads them back.
 */
#include "MeshBuildSupport.h"
#include "MeshTestSupport.h"
#include "common/filesystem/MFile.h"
#include "triangles/data/mesh/StlTriangleRecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace
{
using MeshTest::Recorder;

// The six points form a zigzag, (0,0), (10,10), (20,0) and so on, so any three neighbours in p
// make a real triangle. GoogleTest builds a new fixture for each test, so no mesh is shared.
struct ListFixture : ::testing::Test
{
    MStlBase mesh;
    MStlPoint* p[6];
    void SetUp() override
    {
        for (int i = 0; i < 6; ++i)
            p[i] = mesh.AddPoint(i * 10, (i % 2) * 10, 0, false);
    }
    MStlTriangleList& Main() { return mesh.GetMainSurface()->GetTriangleList(); }
};

TEST_F(ListFixture, NewElementRefusesEqualPointsAndStaysUnlinked)
{
    MStlTriangleList& list = Main();
    // The three calls cover the three pairs of corners that can be equal.
    EXPECT_EQ(nullptr, list._NewElement(p[0], p[0], p[1]));
    EXPECT_EQ(nullptr, list._NewElement(p[0], p[1], p[0]));
    EXPECT_EQ(nullptr, list._NewElement(p[1], p[0], p[0]));
    auto* e = list._NewElement(p[0], p[1], p[2]);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(0u, list.GetCount());
    EXPECT_EQ(0u, p[0]->GetNumTriangles());
    EXPECT_LT(e->element.GetNormal()[2], 0.f); // (0,0) (10,10) (20,0) runs clockwise seen from +z
    list._DeleteElement(e);
}

TEST_F(ListFixture, RemovingHeadTailAndOnlyElement)
{
    MStlTriangleList& list = Main();
    auto* a = list.AddTriangle(p[0], p[1], p[2]);
    auto* b = list.AddTriangle(p[1], p[2], p[3]);
    auto* c = list.AddTriangle(p[2], p[3], p[4]);
    list._RemoveTriangleElement(a);
    EXPECT_EQ(b, list.GetHead());
    EXPECT_EQ(nullptr, b->previous);
    list._RemoveTriangleElement(c);
    EXPECT_EQ(b, list.GetTail());
    EXPECT_EQ(nullptr, b->next);
    list._RemoveTriangleElement(b);
    EXPECT_EQ(nullptr, list.GetHead());
    EXPECT_EQ(nullptr, list.GetTail());
    // p[2] is a corner of all three triangles, so its count has gone from 3 to 0.
    EXPECT_EQ(0u, p[2]->GetNumTriangles());
    // Removal unlinks an element without freeing it, which is why its owner can still be read
    // here.
    for (auto* e : {a, b, c})
    {
        EXPECT_EQ(nullptr, e->element.GetOwnerList());
        list._DeleteElement(e);
    }
}

// Removing a hidden triangle changes what is hidden, which the visibility field tells.
TEST_F(ListFixture, RemovingAHiddenTriangleMarksTheVisibility)
{
    MStlTriangleList& list = Main();
    auto* a = list.AddTriangle(p[0], p[1], p[2]);
    // Hidden before the field is validated, so that just the removal can mark it.
    a->element.SetVisibleFlag(false);
    ASSERT_FALSE(a->element.IsVisible());
    MValidityBit visibility(mesh.GetValidity()._IndexToPtr(MStlValidity::Visibility));
    visibility.SetValidated();
    list.RemoveTriangle(a);
    EXPECT_FALSE(visibility.IsValid());
}

TEST_F(ListFixture, FreedElementIsHandedOutNext)
{
    MStlTriangleList& list = Main();
    auto* a = list.AddTriangle(p[0], p[1], p[2]);
    list.RemoveTriangle(a);
    // The freed element is reused, so a points to a live element again, which is then linked into
    // the list.
    EXPECT_EQ(a, list._NewElement(p[3], p[4], p[5]));
    list._AddTriangleElement(a);
}

TEST_F(ListFixture, MoveBetweenSurfacesRaisesEvent5AndKeepsNeighbours)
{
    MStlSurface* second = mesh.AddNewSurface();
    auto* a = Main().AddTriangle(p[0], p[1], p[2]);
    Recorder rec(&mesh);
    for (auto id : {STL_EVENT_TRIANGLE_ADDED, STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_TRIANGLE_MOVED})
        rec._EnableEvent(id);
    MValidityBit geometry(mesh.GetValidity()._IndexToPtr(MStlValidity::Geometry));
    MValidityBit topology(mesh.GetValidity()._IndexToPtr(MStlValidity::Topology));
    MValidityBit target(&second->GetValidityField());
    for (MValidityBit* bit : {&geometry, &topology, &target})
        bit->SetValidated();
    // A move between two surfaces of the mesh is one moved event, and p[0] still counts one
    // triangle afterwards.
    second->GetTriangleList().MoveTriangle(a, nullptr);
    EXPECT_FALSE(geometry.IsValid());
    EXPECT_FALSE(topology.IsValid());
    EXPECT_FALSE(target.IsValid());
    EXPECT_EQ(1, rec.Count(STL_EVENT_TRIANGLE_MOVED));
    EXPECT_EQ(0, rec.Count(STL_EVENT_TRIANGLE_REMOVED));
    EXPECT_EQ(1u, p[0]->GetNumTriangles());
    EXPECT_EQ(&second->GetTriangleList(), a->element.GetOwnerList());

    // This list belongs to no surface, so moving a triangle into it counts as a removal and lets
    // go of its points, and moving it back counts as an addition.
    MStlTriangleList parked(&mesh);
    parked.MoveTriangle(a, nullptr);
    EXPECT_EQ(1, rec.Count(STL_EVENT_TRIANGLE_REMOVED));
    EXPECT_EQ(0u, p[0]->GetNumTriangles());
    second->GetTriangleList().MoveTriangle(a, nullptr);
    EXPECT_EQ(1, rec.Count(STL_EVENT_TRIANGLE_ADDED));
    EXPECT_EQ(1u, p[0]->GetNumTriangles());
}

TEST_F(ListFixture, DummiesAreEmptyUntilValidated)
{
    MStlTriangleList& list = Main();
    for (int i = 0; i < 3; ++i)
        list.AddTriangle(p[i], p[i + 1], p[i + 2]);
    Recorder rec(&mesh);
    rec._EnableEvent(STL_EVENT_TRIANGLE_ADDED);
    // 5 is the wanted total, not an increase: three triangles exist, so two empty ones are
    // appended.
    list.AllocateDummyTriangles(5);
    EXPECT_EQ(5u, list.GetCount());
    EXPECT_EQ(nullptr, list.GetTail()->element.GetPoint(0));
    EXPECT_EQ(0, rec.Count(STL_EVENT_TRIANGLE_ADDED));
    list.ValidateDummy(list.GetTail(), p[3], p[4], p[5]);
    EXPECT_EQ(1, rec.Count(STL_EVENT_TRIANGLE_ADDED));
    EXPECT_EQ(p[5], list.GetTail()->element.GetPoint(2));
    // These points lie on the line y = 0. They are distinct but enclose no area, and the count
    // stays at 5.
    list.ValidateDummy(list.GetTail()->previous, p[0], p[2], p[4]);
    EXPECT_EQ(5u, mesh.GetNumTriangles());
}

TEST(StlTriangleRecord, RoundTripThroughMFileIs50BytesPerRecord)
{
    std::string const path =
        ::testing::TempDir() + std::to_string(::getpid()) + "_triangle_list_record_roundtrip.stl";
    STL_TRIANGLE out[2];
    for (int r = 0; r < 2; ++r)
    {
        for (int i = 0; i < 3; ++i)
            out[r].normal[i] = 0.5f * i - r;
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 3; ++i)
                out[r].corners[c][i] = 1.25f * (c * 3 + i) + r;
        out[r].attribute = static_cast<std::int16_t>(-12345 + r);
    }
    {
        MFile f;
        ASSERT_TRUE(f.OPEN_WRITE(path.c_str()));
        for (auto const& t : out)
            EXPECT_TRUE(t.WRITE(f));
        // Closed before the size is read, so that buffered data has reached the file. A record is
        // 12 floats of 4 bytes and a 2-byte attribute, 50 bytes in all.
        ASSERT_TRUE(f.CLOSE());
    }
    EXPECT_EQ(100u, std::filesystem::file_size(path));
    MFile f;
    ASSERT_TRUE(f.OPEN_READ(path.c_str()));
    for (auto const& expected : out)
    {
        STL_TRIANGLE in;
        ASSERT_TRUE(in.READ(f));
        EXPECT_EQ(0, std::memcmp(expected.normal, in.normal, sizeof in.normal));
        EXPECT_EQ(0, std::memcmp(expected.corners, in.corners, sizeof in.corners));
        EXPECT_EQ(expected.attribute, in.attribute);
    }
    // Both records have been read, so a third read meets the end of the file and must fail.
    STL_TRIANGLE past;
    EXPECT_FALSE(past.READ(f));
    f.CLOSE();
    std::remove(path.c_str());
}
} // namespace
