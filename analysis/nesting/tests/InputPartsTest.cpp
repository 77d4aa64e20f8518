/*
 * Checks how nesting input is held and read: meshes and slice stacks paired with transforms, the
 * shift that puts a part on a layer boundary, and meshes read back from on-disk storage. The
 * on-disk tests copy the triangles while the mesh is still in memory, switch the storage, then
 * compare what the container's iterators deliver with that copy. A container holds one lock shared
 * by all containers for as long as it lives, so its scope decides when another thread can read.
 * The admesh comparison runs last, since it is skipped where the tool is absent.
 */
#include "analysis/nesting/InputPartBase.h"
#include "analysis/nesting/LayerAligner.h"
#include "analysis/nesting/PartContainerOnDisk.h"
#include "slices/slicedata/M2DSliceBasicContainer.h"
#include "testsupport/Admesh.h"
#include "testsupport/BoxMesh.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

using Triangle = std::array<MMPoint3dIntegerTypes<long>, 3>;

namespace
{
MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

// The triangles of a mesh in standard storage, in mesh order.
std::vector<Triangle> MemoryTriangles(MStlBase& mesh)
{
    std::vector<Triangle> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        Triangle t;
        for (int k = 0; k < 3; ++k)
        {
            // Corners keep their order 0, 1, 2, so the facets written later face the same way as
            // in the mesh.
            MStlPoint* p = node->element.GetPoint(k);
            t[k] = MMPoint3dIntegerTypes<long>(p->GetX(), p->GetY(), p->GetZ());
        }
        out.push_back(t);
    });
    return out;
}

// Writes the triangles as a binary STL in millimetres (10000 internal units each).
void WriteBinaryStl(std::string const& path, std::vector<Triangle> const& triangles)
{
    std::ofstream out(path, std::ios::binary);
    char header[80] = {};
    out.write(header, 80);
    // Binary STL has a fixed layout: 80 header bytes, a 32-bit count, then 50 bytes per triangle.
    std::uint32_t const count = static_cast<std::uint32_t>(triangles.size());
    out.write(reinterpret_cast<char const*>(&count), 4);
    for (Triangle const& t : triangles)
    {
        // The first three floats are the normal, left at zero. Corner k starts at index 3 + 3 * k,
        // so corner 2 fills 9 to 11.
        float values[12] = {};
        for (int k = 0; k < 3; ++k)
        {
            values[3 + 3 * k] = static_cast<float>(t[k].x / 10000.0);
            values[4 + 3 * k] = static_cast<float>(t[k].y / 10000.0);
            values[5 + 3 * k] = static_cast<float>(t[k].z / 10000.0);
        }
        out.write(reinterpret_cast<char const*>(values), sizeof values);
        // Written apart from the floats to get exactly 48 + 2 bytes; a struct of both would
        // normally be padded to 52.
        std::uint16_t const attributes = 0;
        out.write(reinterpret_cast<char const*>(&attributes), 2);
    }
    ASSERT_TRUE(out.good());
}

bool Equal(MMPoint3dIntegerTypes<long> const& a, MMPoint3dIntegerTypes<long> const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

TEST(InputPartBase, PairsEachMeshAndStackWithItsTransform)
{
    MStlBase first, second;
    M2DSliceBasicContainer stack;
    UserOperatorUtils::InputPartBase part(250);
    EXPECT_EQ(part.GetDistance(), 250);
    part.AddStl(first, Translation(1, 0, 0));
    part.AddStl(second, Translation(0, 2, 0));
    EXPECT_FALSE(part.DoesContainSlices());
    ASSERT_EQ(part.GetStls().size(), 2u);
    // The part refers to the caller's meshes by address, so they must outlive it.
    EXPECT_EQ(part.GetStls()[0], &first);
    EXPECT_EQ(part.GetStls()[1], &second);
    MMPoint3d<double> t;
    part.GetStlTransforms()[1].GetTranslation(t);
    EXPECT_EQ(t.y, 2.0);
    part.GetStlTransforms()[0].GetTranslation(t);
    EXPECT_EQ(t.x, 1.0);

    part.AddSliceStack(stack, Translation(0, 0, 3));
    EXPECT_TRUE(part.DoesContainSlices());
    // Copying the part copies the addresses and transforms, not the stack itself.
    UserOperatorUtils::InputPartBase copy = part;
    ASSERT_EQ(copy.GetSliceStacks().size(), 1u);
    EXPECT_EQ(copy.GetSliceStacks()[0], &stack);
    copy.GetSliceStackTransforms()[0].GetTranslation(t);
    EXPECT_EQ(t.z, 3.0);
}

TEST(LayerAligner, SnapsTheLowestPointToTheNearestLayer)
{
    struct Row
    {
        long zMin, shift;
    } const rows[] = {{230, -30}, {270, 30}, {250, 50}, {-230, 30}, {-250, -50}, {99, 1}, {-1, 1}, {0, 0}, {100, 0}};
    // The shift is the nearest multiple of 100 minus zMin: 230 goes down to 200 (-30), 270 up to
    // 300 (30). Halfway values move away from zero, 250 to 300 and -250 to -300.
    for (Row const& row : rows)
    {
        NesterImpl::LayerAligner aligner;
        NesterImpl::LayerAligner::MParams params;
        params.layerThickness = 100;
        aligner.SetParams(params);
        // The lowest point stands in the middle, so the result cannot rest on the last one: in the
        // 230 row that point, at 233, would give -33.
        std::vector<MMPoint3dIntegerTypes<long>> points = {{5, 5, row.zMin + 700}, {0, 0, row.zMin}, {1, 1, row.zMin + 3}};
        aligner.SetShiftFromPoints(points.begin(), points.end());
        EXPECT_EQ(aligner.GetShift(), row.shift) << row.zMin;
        MMPoint3d<double> t;
        aligner.GetTransform().GetTranslation(t);
        EXPECT_EQ(t.z, static_cast<double>(row.shift));
        EXPECT_EQ(t.x, 0.0);
    }
}

TEST(LayerAligner, CountsInTheTransformedFrameAndGuardsBadInput)
{
    NesterImpl::LayerAligner aligner;
    EXPECT_EQ(aligner.GetShift(), 0);
    NesterImpl::LayerAligner::MParams params;
    params.layerThickness = 100;
    params.transform = Translation(0, 0, -1000); // the container's floor at z = 1000
    aligner.SetParams(params);
    // Moved by -1000 the point lies at 230, which snaps down to 200.
    std::vector<MMPoint3dIntegerTypes<long>> points = {{0, 0, 1230}};
    aligner.SetShiftFromPoints(points.begin(), points.end());
    EXPECT_EQ(aligner.GetShift(), -30);

    // No points, a thickness of 0 or below, a point at the end of the range: shift 0, no fault.
    std::vector<MMPoint3dIntegerTypes<long>> none;
    // The aligner still holds -30 from the call before, so the 0 shows that an empty range resets
    // the shift.
    aligner.SetShiftFromPoints(none.begin(), none.end());
    EXPECT_EQ(aligner.GetShift(), 0);
    for (long thickness : {0L, -100L})
    {
        params.layerThickness = thickness;
        aligner.SetParams(params);
        aligner.SetShiftFromPoints(points.begin(), points.end());
        EXPECT_EQ(aligner.GetShift(), 0);
    }
    params.layerThickness = 100;
    params.transform = MMTransformMatrix();
    aligner.SetParams(params);
    std::vector<MMPoint3dIntegerTypes<long>> far = {{0, 0, 9223372036854775807L}};
    aligner.SetShiftFromPoints(far.begin(), far.end());
    // The remainder is taken before the 50 is added, as adding it to the largest long would
    // overflow. Here it is 7, so the shift is 50 - 57 = -7.
    EXPECT_EQ(aligner.GetShift(), 50 - (9223372036854775807L % 100 + 50) % 100);
}

namespace
{
// A mesh of two boxes moved to on-disk storage; the triangles it had in memory.
struct OnDiskMesh
{
    MStlBase mesh;
    std::vector<Triangle> inMemory;
    OnDiskMesh()
    {
        TrevTest::AddBox(mesh, 0, 0, 0, 100000, 200000, 50000);
        TrevTest::AddBox(mesh, 300000, -10000, 20000, 350000, 40000, 90000);
        // The copy has to be taken before the switch, while the triangles are still in memory.
        inMemory = MemoryTriangles(mesh);
        // A fatal assertion cannot be used in a constructor, so a failed switch is recorded and
        // the test goes on.
        EXPECT_TRUE(mesh.GetHybrid().SwitchToOnDisk()) << mesh.GetHybrid().GetLastError();
    }
};
} // namespace

TEST(PartContainerOnDisk, ReadsTheSameMeshAsInMemory)
{
    OnDiskMesh m;
    std::vector<Triangle> fromDisk;
    std::vector<MMPoint3dIntegerTypes<long>> vertices;
    {
        // The block ends the container, and with it the lock, once both vectors hold their own
        // copies.
        PartContainerOnDisk container(m.mesh);
        for (auto it = container.BeginTriangle(); it != container.EndTriangle(); ++it)
            fromDisk.push_back(*it);
        for (auto it = container.BeginVertex(); it != container.EndVertex(); ++it)
            vertices.push_back(*it);
    }
    ASSERT_EQ(fromDisk.size(), m.inMemory.size());
    // The storage keeps surfaces in order and triangles in order within them.
    for (std::size_t i = 0; i < fromDisk.size(); ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(Equal(fromDisk[i][k], m.inMemory[i][k])) << "triangle " << i << " corner " << k;
    // Two boxes with 8 corners each: shared vertices come once, not once for each of the 72
    // triangle corners.
    EXPECT_EQ(vertices.size(), 16u);

    // admesh reads both as the same solid.
    if (!TrevTest::HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    std::string const memoryFile = TrevTest::ScratchPath("memory.stl");
    std::string const diskFile = TrevTest::ScratchPath("disk.stl");
    WriteBinaryStl(memoryFile, m.inMemory);
    WriteBinaryStl(diskFile, fromDisk);
    std::string a, b;
    ASSERT_EQ(TrevTest::RunAdmesh(memoryFile, &a), 0) << a;
    ASSERT_EQ(TrevTest::RunAdmesh(diskFile, &b), 0) << b;
    TrevTest::AdmeshReport const ra = TrevTest::ParseAdmeshReport(a), rb = TrevTest::ParseAdmeshReport(b);
    EXPECT_EQ(ra.facets, 24);
    EXPECT_EQ(rb.facets, ra.facets);
    EXPECT_NEAR(rb.volume, ra.volume, 1e-6);
    // In millimetres the boxes are 10 x 20 x 5 and 5 x 5 x 7, together 1175.
    EXPECT_NEAR(ra.volume, 10.0 * 20.0 * 5.0 + 5.0 * 5.0 * 7.0, 1e-3);
}

TEST(PartContainerOnDisk, RefusesAMeshInMemoryAndReadsAnEmptyOne)
{
    MStlBase inMemory;
    TrevTest::AddBox(inMemory, 0, 0, 0, 10, 10, 10);
    EXPECT_THROW(PartContainerOnDisk container(inMemory), std::logic_error);

    MStlBase empty;
    ASSERT_TRUE(empty.GetHybrid().SwitchToOnDisk()) << empty.GetHybrid().GetLastError();
    PartContainerOnDisk container(empty);
    // Equal begin and end let a loop over an empty mesh run zero times.
    EXPECT_FALSE(container.BeginTriangle() != container.EndTriangle());
    EXPECT_FALSE(container.BeginVertex() != container.EndVertex());
}

TEST(PartContainerOnDisk, IteratorsCompareByIndexAndReadsPastTheEndFail)
{
    OnDiskMesh a, b;
    PartContainerOnDisk first(a.mesh);
    PartContainerOnDisk second(b.mesh); // the same thread takes the lock again
    // Only the index counts, so iterators of two different meshes compare equal at the same
    // position.
    EXPECT_FALSE(first.BeginVertex() != second.BeginVertex());
    EXPECT_TRUE(first.BeginVertex() != second.EndVertex());
    // Making the end iterator is allowed; it is the dereference that throws.
    EXPECT_THROW(*first.EndVertex(), std::runtime_error);
    EXPECT_THROW(*first.EndTriangle(), std::runtime_error);
    // A read past the end is no storage error: the message names the vertex and the count alone.
    try
    {
        *first.EndVertex();
        ADD_FAILURE() << "no exception";
    }
    catch (std::runtime_error const& e)
    {
        // Valid indices are 0 to 15, so the end iterator asks for vertex 16.
        EXPECT_STREQ(e.what(), "on-disk mesh storage: cannot read vertex 16 of 16");
    }
}

TEST(PartContainerOnDisk, AnotherThreadWaitsForTheLock)
{
    OnDiskMesh a, b;
    // Stage 1 means the other thread has tried the lock, stage 2 that this thread has released it.
    std::atomic<int> stage{0};
    std::atomic<bool> gotWhileHeld{false};
    std::unique_ptr<PartContainerOnDisk> held = std::make_unique<PartContainerOnDisk>(a.mesh);
    std::thread other([&] {
        // try_lock returns at once, so the attempt can be made while the lock is held without
        // blocking the handshake.
        gotWhileHeld = StdBase::StaticLocking<PartContainerOnDisk>::mg_mutex.try_lock();
        if (gotWhileHeld)
            StdBase::StaticLocking<PartContainerOnDisk>::mg_mutex.unlock();
        stage = 1;
        while (stage.load() != 2)
            std::this_thread::yield();
        PartContainerOnDisk mine(b.mesh); // taken once the first thread let go
        EXPECT_EQ((*mine.BeginTriangle())[0].x, b.inMemory[0][0].x);
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    // Must stay non-fatal: returning here would destroy a thread that is not joined, which ends
    // the program.
    EXPECT_FALSE(gotWhileHeld);
    // Released before stage 2 is set and on the thread that took the lock, as a mutex requires.
    held.reset();
    stage = 2;
    other.join();
}
