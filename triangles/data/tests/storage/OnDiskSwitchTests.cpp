/*
 * Exercises the switching of a mesh between three storages: the standard element lists, a compact
 * in-memory form and files on disk. A typical test builds a small box mesh, notes its geometry,
 * colours, marks or borders in a sorted, order-free form, sends it through one or more states of
 * the mesh's storage holder and compares it after the return to standard storage. Surface, border,
 * curve and graph objects outlive a switch and serve as keys to the stored records, while points
 * and triangles are rebuilt, so pointers to those must not be kept across one. Raw content goes in
 * between OpenWrite and Close, vertices before the triangles that index them, then colours and
 * marks. Further tests make the files fail and expect the mesh to stay in the state it was in.
 */
#include "MeshBuilding.h"
#include "MeshTestSupport.h"
#include "ProgressRecorder.h"

#include "math/mathcore/MMTransformStack.h"
#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlColor.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/storage/MStlOnDisk.h"
#include "triangles/data/topology/MStlFeatureItemCurve.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include "common/progress/IProgressDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace
{
namespace fs = std::filesystem;
using Corners = std::array<std::array<long, 3>, 3>;

using MeshBuild::SortedTriangles;

// A box of two surfaces: the box and one separate triangle.
MStlSurface* BuildTwoSurfaces(MStlBase& mesh)
{
    // The box brings 8 points and 12 triangles, the lone triangle below 3 points and 1 triangle.
    // The totals of 11 points and 13 triangles that later tests expect come from here.
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 2000, 3000);
    MStlSurface* second = mesh.AddNewSurface();
    MStlPoint* a = mesh.GetPointList().AddPoint(5000, 0, 0, false);
    // This is the one point with x = 6000 in the mesh. Tests look for it to prove that they read
    // the second surface's triangle, and it also sets the largest x of the whole mesh.
    MStlPoint* b = mesh.GetPointList().AddPoint(6000, 0, 0, false);
    MStlPoint* c = mesh.GetPointList().AddPoint(5000, 1000, 0, false);
    mesh.AddTriangle(a, b, c, second);
    return second;
}

// Listens to the three switch events and records (id, old, new).
struct SwitchRecorder : MeshTest::Recorder
{
    // The three identifiers are enabled one by one, so a recorder made after the mesh is built
    // starts with an empty list, and building the mesh adds nothing to it.
    explicit SwitchRecorder(MStlBase* mesh) : Recorder(mesh)
    {
        for (auto id :
             {STL_EVENT_STORAGE_SWITCH_BEGINS, STL_EVENT_STORAGE_CONVERTED, STL_EVENT_STORAGE_SWITCH_ENDS})
            _EnableEvent(id);
    }
    // Keeps the rows in the order of arrival, without sorting, so that a comparison also checks
    // the sequence of the events and not just their presence.
    std::vector<std::array<unsigned, 3>> Switches() const
    {
        std::vector<std::array<unsigned, 3>> out;
        for (auto const& e : m_events)
            out.push_back({static_cast<unsigned>(e.id), e.parameters.m_old_state, e.parameters.m_new_state});
        return out;
    }
};

using MeshTest::ProgressRecorder;

// Asks the storage for the current vertex file name at each call. The file has to exist:
// last_write_time without an error code argument throws when it does not.
fs::file_time_type WriteTime(MStlBase& mesh)
{
    return fs::last_write_time(mesh.GetHybrid().GetOnDisk().GetVertexFileName());
}
} // namespace

// Follows one full round trip and checks what is gone while on disk, what can still be read
// through the storage holder, and that the return restores everything.
TEST(OnDiskSwitch, StandardOnDiskStandardKeepsGeometrySurfacesAndEvents)
{
    MStlBase mesh;
    MStlSurface* second = BuildTwoSurfaces(mesh);
    auto const before = SortedTriangles(mesh);
    SwitchRecorder r(&mesh);
    MStlHybrid& hybrid = mesh.GetHybrid();

    ASSERT_TRUE(hybrid.SwitchToOnDisk()) << hybrid.GetLastError();
    EXPECT_EQ(hybrid.GetState(), MStlHybrid::OnDisk);
    // The element lists are emptied, but the surface object itself survives. That is why the
    // pointer in second can still be used below to find its block of triangles in the files.
    EXPECT_EQ(mesh.GetPointList().GetFirstPoint(), nullptr);
    EXPECT_EQ(second->GetBeginTriangle(), nullptr);
    EXPECT_EQ(hybrid.GetNumTriangles(), 13u);
    EXPECT_EQ(hybrid.GetNumVertices(), 11u);
    ASSERT_TRUE(hybrid.OpenRead());
    EXPECT_EQ(hybrid.StartGettingSurfaceTriangles(second), 1u);
    unsigned long a, b, c;
    ASSERT_TRUE(hybrid.GetSurfaceTriangle(0, second, a, b, c));
    long x, y, z;
    // Corner b is the second corner of the triangle, added at x = 6000, so a read from a box
    // triangle or a changed corner order would show here.
    ASSERT_TRUE(hybrid.GetVertex(b, x, y, z));
    EXPECT_EQ(x, 6000);
    EXPECT_TRUE(hybrid.Close());
    // The element events are followed (and ignored) while the geometry is stored elsewhere.
    EXPECT_TRUE(hybrid._IsEventEnabled(STL_EVENT_TRIANGLE_ADDED));

    ASSERT_TRUE(hybrid.SwitchToStandard()) << hybrid.GetLastError();
    // Back in standard storage the holder must stop following the element events, otherwise each
    // later triangle added to the mesh would still reach it.
    EXPECT_FALSE(hybrid._IsEventEnabled(STL_EVENT_TRIANGLE_ADDED));
    EXPECT_EQ(SortedTriangles(mesh), before);
    EXPECT_EQ(second->GetNumTriangles(), 1u);
    EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 11u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
    using Row = std::array<unsigned, 3>;
    // State 0 is standard and 2 is on disk, so the first three rows are the way out and the last
    // three the way back. The list stands in parentheses because the macro would otherwise split
    // its arguments at the commas inside the braces.
    EXPECT_EQ(r.Switches(),
              (std::vector<Row>{{12, 0, 2}, {13, 0, 2}, {14, 0, 2}, {12, 2, 0}, {13, 2, 0}, {14, 2, 0}}));
}

// Tells reuse from rewriting by the write time of the vertex file and by the validity flag of the
// on-disk storage.
TEST(OnDiskSwitch, UnchangedMeshReusesTheFilesAndAChangeRewritesThem)
{
    MStlBase mesh;
    BuildTwoSurfaces(mesh);
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    ASSERT_TRUE(hybrid.SwitchToStandard());
    auto const written = WriteTime(mesh);
    // The return to standard storage leaves the files in place and valid, as they still describe
    // the mesh exactly. This is the condition for the next switch to reuse them.
    EXPECT_TRUE(hybrid.GetOnDisk()._GetValidity().IsValid());

    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    EXPECT_EQ(WriteTime(mesh), written);
    ASSERT_TRUE(hybrid.SwitchToStandard());
    auto const triangles = SortedTriangles(mesh);

    // A move in standard storage changes the points at once, so the files no longer match and must
    // be written again by the next switch.
    mesh.Translate(10, 0, 0);
    EXPECT_FALSE(hybrid.GetOnDisk()._GetValidity().IsValid());
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    ASSERT_TRUE(hybrid.SwitchToStandard());
    auto moved = SortedTriangles(mesh);
    // Takes the move back by hand. Had the switch wrongly reused the old files, the coordinates
    // would lack the 10 and end up 10 too small here.
    for (auto& t : moved)
        for (auto& p : t)
            p[0] -= 10;
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, triangles);
}

// Moving a mesh on disk does not touch its files. The moves gather in one matrix, which the next
// switch to standard storage applies to the points.
TEST(OnDiskSwitch, TransformationsWhileOnDiskWaitInTheTransformationToWorld)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    auto const written = WriteTime(mesh);
    mesh.Translate(5, 6, 7);
    MMTransformMatrix rotation;
    rotation.MakeRotationZYX(0, 0, 30);
    mesh.Transform(rotation);
    EXPECT_FALSE(mesh.GetPosition().GetTransformationToWorld().IsIdentity());
    // Nothing is written while the mesh is on disk.
    EXPECT_EQ(WriteTime(mesh), written);

    ASSERT_TRUE(hybrid.SwitchToStandard());
    // Once applied, the matrix has to go back to identity, or the same move would be applied a
    // second time later. The files then hold the unmoved coordinates, hence they are no longer
    // valid.
    EXPECT_TRUE(mesh.GetPosition().GetTransformationToWorld().IsIdentity());
    EXPECT_FALSE(hybrid.GetOnDisk()._GetValidity().IsValid());
    MStlBase expected;
    MeshBuild::AddBox(expected, 0, 0, 0, 1000, 1000, 1000);
    std::vector<std::array<long, 3>> want;
    MMTransformMatrix all;
    all.MakeTranslation(MMPoint3d<double>(5, 6, 7));
    // The combined matrix must stand for the moves in the order the mesh received them, first the
    // translation and then the rotation. The other order would turn the box before shifting it and
    // end elsewhere.
    all.PreMultiply(rotation);
    for (auto const& p : MeshBuild::Coordinates(expected))
    {
        double q[3] = {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
        all.Transform(q, false);
        // The cast cuts toward zero, so 866.9 becomes 866 and -3.7 becomes -3. The mesh has to
        // arrive at the same integers, because the comparison below is exact.
        want.push_back({static_cast<long>(q[0]), static_cast<long>(q[1]), static_cast<long>(q[2])});
    }
    auto got = MeshBuild::Coordinates(mesh);
    // Both lists are sorted because the order of the points is not part of what is checked.
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

// A mirroring turns the triangles inside out. The storage has to answer with an inversion of its
// own so that the surface still faces outward after the return.
TEST(OnDiskSwitch, MirroringRescaleWhileOnDiskInvertsTheStoredTriangles)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    double const volume = MeshBuild::Volume(mesh);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToOnDisk());
    // The mesh refuses negative factors itself; a listener-level rescale shows the storage's side.
    float const factors[3] = {-1.0f, 1.0f, 1.0f};
    long const centre[3] = {0, 0, 0};
    // The parameters refer to the two local arrays above, which therefore have to stay alive until
    // the event has been raised.
    MStlCallBackEventParameters p;
    p.m_scale = factors;
    p.m_centre = centre;
    mesh._RaiseEvent(STL_EVENT_RESCALED, p);
    EXPECT_TRUE(mesh.GetHybrid().GetOnDisk().IsInverted());
    ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
    // Mirrored and inverted: still a positive volume.
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), volume);
    // With factor -1 about the origin, x from 0 to 1000 becomes -1000 to 0. This shows that the
    // points were really mirrored, which the unchanged volume alone would not prove.
    EXPECT_EQ(mesh.GetXMin(), -1000);
}

// Inverting the mesh while it is on disk inverts the stored triangles: back in standard storage its volume
// has changed sign.
TEST(OnDiskSwitch, InvertingWhileOnDiskInvertsTheStoredTriangles)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    double const volume = MeshBuild::Volume(mesh);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToOnDisk());
    // No factor is involved here, so the points stay where they are and just the orientation
    // changes. That is why the volume turns negative, unlike in the mirroring test.
    mesh.Invert();
    EXPECT_TRUE(mesh.GetHybrid().GetOnDisk().IsInverted());
    ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), -volume);
}

// Runs each case over its path of storages and checks two things: attributes that exist arrive
// unchanged, and colours that do not exist are not invented on the way.
TEST(OnDiskSwitch, ColoursAndMarksTravelAndAreLeftAloneWithoutThem)
{
    struct Case
    {
        // The storages to pass through, in order, before the return to standard storage. It must
        // not be empty, since the last entry is read with back().
        std::vector<MStlHybrid::MState> via;
        bool coloured;
    };
    for (Case const& c :
         {Case{{MStlHybrid::OnDisk}, true}, Case{{MStlHybrid::OnDisk}, false},
          Case{{MStlHybrid::Compact}, true}, Case{{MStlHybrid::Compact, MStlHybrid::OnDisk}, true}})
    {
        MStlBase mesh;
        MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
        std::vector<unsigned int> colours;
        unsigned int v = 0x10203040u;
        unsigned char mark = 0;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            MStlColor colour;
            // Adds the step before use, so the first triangle gets 0x11213141 and the next
            // 0x12223242. All twelve values differ, so two swapped colours cannot go unnoticed.
            colour.SetValue(v += 0x01010101u);
            if (c.coloured)
                node->element.SetColor(colour);
            // Triangles 0, 3, 6 and 9 get mark 1 and the others 0, so the pattern shows when a
            // mark slips to a neighbour.
            node->element.SetMarkByte(mark++ % 3 == 0 ? 1 : 0);
        });
        std::vector<std::pair<Corners, std::pair<unsigned, int>>> before;
        // Pairs each triangle's corner coordinates with its colour and mark and sorts the result,
        // since the order of the triangles may change. Corner order within a triangle does count.
        // For an uncoloured case the colour is taken as 0 without asking the triangle.
        auto collect = [&](MStlBase& m) {
            std::vector<std::pair<Corners, std::pair<unsigned, int>>> out;
            m.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
                Corners t;
                for (int k = 0; k < 3; ++k)
                {
                    MStlPoint* p = node->element.GetPoint(k);
                    t[k] = {p->GetX(), p->GetY(), p->GetZ()};
                }
                unsigned const colour = c.coloured ? node->element.GetColor().GetValue() : 0u;
                out.push_back({t, {colour, node->element.GetMarkByte()}});
            });
            std::sort(out.begin(), out.end());
            return out;
        };
        before = collect(mesh);
        for (MStlHybrid::MState const state : c.via)
            ASSERT_TRUE(mesh.GetHybrid().SwitchTo(state));
        MStlHybrid::MState const via = c.via.back();
        // On disk the colours are in the colour file, not in a mask.
        if (via == MStlHybrid::OnDisk)
            EXPECT_EQ(mesh.GetColorMasks().GetMainTriangleColorMask(), nullptr) << c.via.size();
        ASSERT_TRUE(mesh.GetHybrid().OpenRead());
        // The return value says whether there are colours to read at all, so for the uncoloured
        // case it has to be false and not an empty success.
        EXPECT_EQ(mesh.GetHybrid().StartGettingTriangleColors(), c.coloured) << via;
        EXPECT_TRUE(mesh.GetHybrid().Close());
        ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
        EXPECT_EQ(collect(mesh), before) << via << c.coloured << c.via.size();
        // Loading must not create a colour mask for a mesh that had none, otherwise an uncoloured
        // mesh would come back as a coloured one.
        EXPECT_EQ(mesh.GetColorMasks().GetMainTriangleColorMask() != nullptr, c.coloured);
    }
}

// Colours and marks follow their triangles through every surface, not just the first.
TEST(OnDiskSwitch, ColoursAndMarksFollowTheTrianglesOfEverySurface)
{
    for (std::vector<MStlHybrid::MState> const& path :
         {std::vector<MStlHybrid::MState>{MStlHybrid::OnDisk},
          std::vector<MStlHybrid::MState>{MStlHybrid::Compact, MStlHybrid::OnDisk}})
    {
        MStlBase mesh;
        BuildTwoSurfaces(mesh);
        unsigned int value = 0x00200000u;
        unsigned char mark = 0;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            MStlColor colour;
            // Colours count up from 0x00200001 across both surfaces, so the thirteenth triangle
            // visited gets 0x0020000D. If the count restarted with each surface, that triangle
            // would come back with the first colour.
            colour.SetValue(++value);
            node->element.SetColor(colour);
            // The marks run 1, 2, 3, 0 and again from 1, so neighbouring triangles differ, also at
            // the step from one surface to the next.
            node->element.SetMarkByte(++mark % 4);
        });
        auto collect = [](MStlBase& m) {
            std::vector<std::pair<Corners, std::pair<unsigned, int>>> out;
            m.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
                Corners t;
                for (int k = 0; k < 3; ++k)
                    t[k] = {node->element.GetPoint(k)->GetX(), node->element.GetPoint(k)->GetY(),
                            node->element.GetPoint(k)->GetZ()};
                out.push_back({t, {node->element.GetColor().GetValue(), node->element.GetMarkByte()}});
            });
            std::sort(out.begin(), out.end());
            return out;
        };
        auto const before = collect(mesh);
        for (MStlHybrid::MState const state : path)
            ASSERT_TRUE(mesh.GetHybrid().SwitchTo(state));
        // The triangles are made anew by this switch, so colours and marks can match only if they
        // were carried along with each triangle's corners.
        ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
        EXPECT_EQ(collect(mesh), before) << path.size();
    }
}

// Files written by a format with a surface started twice: only the later block is the surface's, and the
// colours and marks stay with the triangles they were written for.
TEST(OnDiskSwitch, AnEarlierBlockOfASurfaceIsPassedOverWithItsColoursAndMarks)
{
    MStlBase mesh;
    MStlSurface* surface = mesh.GetMainSurface();
    MStlHybrid& hybrid = mesh.GetHybrid();
    // The empty mesh is switched first because the writing calls below fill whichever storage is
    // current.
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    ASSERT_TRUE(hybrid.OpenWrite(true));
    hybrid.StartAddingVertices();
    for (auto const& v : {std::array<long, 3>{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}, {20, 0, 0}})
        hybrid.AddVertex(v[0], v[1], v[2]);
    // Opens the first block, which holds triangle 0 of the file. Starting the same surface again
    // below makes that block obsolete, yet its triangle keeps its number.
    hybrid.StartAddingSurfaceTriangles(surface);
    hybrid.AddSurfaceTriangle(0, 1, 2);
    // The second block holds triangles 1 and 2 of the file. Since the numbering runs on through
    // the obsolete block, a reader has to skip that block's colours too and not just its corners.
    hybrid.StartAddingSurfaceTriangles(surface);
    hybrid.AddSurfaceTriangle(1, 3, 2);
    hybrid.AddSurfaceTriangle(1, 4, 3);
    hybrid.StartSettingTriangleColors();
    for (unsigned int i = 0; i < 3; ++i)
    {
        MStlColor colour;
        colour.SetValue(0x00300000u + i);
        hybrid.SetColor(i, colour);
    }
    hybrid.StartSettingTriangleMarks();
    for (unsigned char m : {1, 2, 3})
        hybrid.SetMark(m, m);
    ASSERT_TRUE(hybrid.Close());
    ASSERT_TRUE(hybrid.SwitchToStandard()) << hybrid.GetLastError();
    std::vector<std::pair<long, std::pair<unsigned, int>>> got; // x of the second corner, colour, mark
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        // Adds up x over the three corners, which gives a key that does not depend on the starting
        // corner: 10 for triangle (0, 1, 2), 20 for (1, 3, 2) and 40 for (1, 4, 3).
        long x = 0;
        for (int k = 0; k < 3; ++k)
            x += node->element.GetPoint(k)->GetX();
        got.push_back({x, {node->element.GetColor().GetValue(), node->element.GetMarkByte()}});
    });
    std::sort(got.begin(), got.end());
    using Row = std::pair<long, std::pair<unsigned, int>>;
    // The key 10 is missing because the first block is passed over. The colours start at
    // 0x00300001, not at 0x00300000, so they were counted from the start of the file and not from
    // the start of the valid block.
    EXPECT_EQ(got, (std::vector<Row>{{20, {0x00300001u, 2}}, {40, {0x00300002u, 3}}}));
}

// Goes through the files between two stays in compact storage and checks that each surface still
// finds its own run of triangles.
TEST(OnDiskSwitch, CompactOnDiskCompactKeepsTheRuns)
{
    MStlBase mesh;
    MStlSurface* second = BuildTwoSurfaces(mesh);
    auto const before = SortedTriangles(mesh);
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchToCompact());
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    // The compact storage must be emptied once the files are written, otherwise the content would
    // exist twice and a later fill would add to the old records.
    EXPECT_EQ(hybrid.GetCompact().GetNumTriangles(), 0u);
    EXPECT_EQ(hybrid.GetNumTriangles(), 13u);
    ASSERT_TRUE(hybrid.SwitchToCompact());
    // The vertices came from the standard storage: they are shared, and the compact storage says so.
    EXPECT_TRUE(hybrid.GetVerticesShared());
    ASSERT_NE(hybrid.GetCompact().FindSurface(second), nullptr);
    // The run is looked up by the surface pointer, which stays the same across the switches. One
    // triangle is the share of the second surface; 13 would mean that the runs had been merged.
    EXPECT_EQ(hybrid.GetCompact().FindSurface(second)->count, 1u);
    ASSERT_TRUE(hybrid.SwitchToStandard());
    EXPECT_EQ(SortedTriangles(mesh), before);
}

// Stores each triangle with corners of its own, as a format without common vertices would, and
// expects equal positions to be merged into one point on the way to standard storage.
TEST(OnDiskSwitch, UnsharedStoredVerticesAreSharedOnTheWayBack)
{
    MStlBase mesh;
    MStlSurface* surface = mesh.GetMainSurface();
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    // Two triangles of a raw import: six vertices, two of them duplicates.
    ASSERT_TRUE(hybrid.OpenWrite(false));
    hybrid.StartAddingVertices();
    for (auto const& v :
         {std::array<long, 3>{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}})
        hybrid.AddVertex(v[0], v[1], v[2]);
    hybrid.StartAddingSurfaceTriangles(surface);
    hybrid.AddSurfaceTriangle(0, 1, 2);
    // Vertex 3 repeats the position of vertex 1 and vertex 5 that of vertex 2, so six stored
    // vertices leave 4 points while both triangles remain.
    hybrid.AddSurfaceTriangle(3, 4, 5);
    ASSERT_TRUE(hybrid.Close());
    EXPECT_FALSE(hybrid.GetVerticesShared());
    auto progress = std::make_shared<ProgressRecorder>();
    ASSERT_TRUE(hybrid.SwitchToStandard(progress)) << hybrid.GetLastError();
    EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 4u);
    EXPECT_EQ(surface->GetNumTriangles(), 2u);
    // The sharing doubles the range: its first half goes to reading the files into compact storage.
    std::string const scope = "TrevSDK.Triangles.Data.MStlHybrid.SwitchToStandard";
    ASSERT_FALSE(progress->starts.empty());
    EXPECT_EQ(progress->starts.front(), std::make_pair(scope, 2000ull));
    using Nesting = std::pair<std::string, unsigned long long>;
    // Each half of the range gets one nested operation, at 0 and at 1000. A nesting that started
    // at 0 twice would make the displayed progress jump back.
    EXPECT_EQ(progress->nestings, (std::vector<Nesting>{{scope, 0}, {scope, 1000}}));
}

// Shared stored vertices: the way back has the plain range.
TEST(OnDiskSwitch, TheWayBackFromSharedStoredVerticesHasTheSingleRange)
{
    MStlBase mesh;
    BuildTwoSurfaces(mesh);
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    // The single range depends on this flag. With unshared vertices the same switch would announce
    // 2000, as the test before this one shows.
    ASSERT_TRUE(hybrid.GetVerticesShared());
    auto progress = std::make_shared<ProgressRecorder>();
    ASSERT_TRUE(hybrid.SwitchToStandard(progress)) << hybrid.GetLastError();
    ASSERT_FALSE(progress->starts.empty());
    EXPECT_EQ(progress->starts.front(),
              std::make_pair(std::string("TrevSDK.Triangles.Data.MStlHybrid.SwitchToStandard"), 1000ull));
}

// Every switch raises its three events, each with the state left and the state entered.
TEST(OnDiskSwitch, EverySwitchRaisesItsThreeEventsWithBothStates)
{
    MStlBase mesh;
    BuildTwoSurfaces(mesh);
    MStlHybrid& hybrid = mesh.GetHybrid();
    SwitchRecorder r(&mesh);
    using Row = std::array<unsigned, 3>;
    std::vector<Row> expected;
    std::uint32_t from = MStlHybrid::Standard;
    // Starting from standard, the six targets cover each ordered pair of different states exactly
    // once: standard to compact, compact to disk, disk to compact, compact to standard, standard
    // to disk and disk to standard.
    for (std::uint32_t to : {MStlHybrid::Compact, MStlHybrid::OnDisk, MStlHybrid::Compact,
                             MStlHybrid::Standard, MStlHybrid::OnDisk, MStlHybrid::Standard})
    {
        ASSERT_TRUE(hybrid.SwitchTo(to)) << hybrid.GetLastError();
        // Three rows are added per switch, 18 in all. They carry the state before and after, so a
        // switch that raised an event with the new state in both places would fail the comparison.
        for (unsigned id : {12u, 13u, 14u})
            expected.push_back({id, from, to});
        // The element events are followed (and ignored) outside standard storage only.
        EXPECT_EQ(hybrid._IsEventEnabled(STL_EVENT_TRIANGLE_ADDED), to != MStlHybrid::Standard) << from << to;
        // Only the compact state keeps anything in the compact storage.
        EXPECT_EQ(hybrid.GetCompact().GetNumTriangles(), to == MStlHybrid::Compact ? 13u : 0u) << from << to;
        // Has to come after the checks of this round, because their messages and the expected rows
        // still need the state that was left.
        from = to;
    }
    EXPECT_EQ(r.Switches(), expected);
}

// Every switch into compact or on-disk storage deletes the face-group information, also when the mesh is
// there already.
TEST(OnDiskSwitch, SwitchesOutOfStandardStorageDeleteTheFaceGroupInformation)
{
    MStlBase mesh;
    BuildTwoSurfaces(mesh);
    MStlHybrid& hybrid = mesh.GetHybrid();
    // Compact and on disk each appear twice in a row so that the second switch finds the mesh
    // already in its target state. It must delete the information nevertheless.
    for (std::uint32_t to : {MStlHybrid::Compact, MStlHybrid::Compact, MStlHybrid::OnDisk, MStlHybrid::OnDisk,
                             MStlHybrid::Standard, MStlHybrid::OnDisk})
    {
        // Created anew in each round, because the switch of the round before may have deleted it.
        mesh._CreateFaceGroupInfo();
        ASSERT_TRUE(hybrid.SwitchTo(to)) << hybrid.GetLastError();
        EXPECT_EQ(mesh.GetFaceGroupInfo() != nullptr, to == MStlHybrid::Standard) << to;
    }
}

// A compact storage filled by an import: its vertices are not shared, and after the mesh was emptied its
// triangles are filed under no surface. Both go to the files, and the way back shares the vertices.
TEST(OnDiskSwitch, UnsharedCompactVerticesAndTrianglesOfNoSurfaceGoToTheFiles)
{
    MStlBase mesh;
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchToCompact());
    mesh.ClearStl(true);
    ASSERT_TRUE(hybrid.OpenWrite(false));
    for (auto const& v :
         {std::array<long, 3>{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}})
        hybrid.AddVertex(v[0], v[1], v[2]);
    // No surface is started before the triangles, so they are filed under the null surface, which
    // FindSurface(nullptr) looks up below.
    hybrid.AddSurfaceTriangle(0, 1, 2);
    hybrid.AddSurfaceTriangle(3, 4, 5);
    ASSERT_FALSE(hybrid.GetVerticesShared());
    ASSERT_NE(hybrid.GetCompact().FindSurface(nullptr), nullptr);
    // Neither the null surface nor the unshared flag may get lost in the files: a writer that
    // walked the mesh's surfaces alone would drop both triangles.
    ASSERT_TRUE(hybrid.SwitchToOnDisk()) << hybrid.GetLastError();
    EXPECT_EQ(hybrid.GetNumTriangles(), 2u);
    EXPECT_FALSE(hybrid.GetVerticesShared());
    ASSERT_TRUE(hybrid.SwitchToStandard()) << hybrid.GetLastError();
    EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 4u);
    EXPECT_EQ(mesh.GetNumTriangles(), 2u);
}

// Checks that the objects which refer to points lose them on leaving standard storage and get them
// back on return, while the objects themselves stay the same.
TEST(OnDiskSwitch, BadEdgeBorderAndCurvesComeBack)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    // Remove one triangle: one open contour of three edges.
    mesh.RemoveTriangle(mesh.GetMainSurface()->GetBeginTriangle());
    MStlSurfaceBorder* bad = mesh.GetBorderBadEdges(true);
    ASSERT_EQ(bad->GetNumContours(), 1u);
    // The count is noted before the loop and expected after both rounds. The second round starts
    // from the mesh that the first one rebuilt, so an error of the first would carry over.
    unsigned long const points = bad->GetFirstContour()->GetNumPoints();
    MStlFeatureItemCurve* curve = mesh.GetCurvesFeature()->AddNewCurve();
    curve->InsertPointAtEnd(&mesh.GetPointList().GetFirstPoint()->element);
    curve->InsertPointAtEnd(&mesh.GetPointList().GetFirstPoint()->next->element);
    for (MStlHybrid::MState via : {MStlHybrid::OnDisk, MStlHybrid::Compact})
    {
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(via));
        // The contour remains but holds no points. Keeping them would leave it with references to
        // points that the switch has removed.
        EXPECT_EQ(bad->GetFirstContour()->GetNumPoints(), 0u);
        EXPECT_EQ(curve->GetNumPoints(), 0u);
        ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
        EXPECT_TRUE(bad->GetValidityBit().IsValid()) << via;
        ASSERT_EQ(bad->GetNumContours(), 1u);
        EXPECT_EQ(bad->GetFirstContour()->GetNumPoints(), points) << via;
        EXPECT_EQ(curve->GetNumPoints(), 2u) << via;
        // The points were rebuilt, so an address noted before the switch says nothing. The test
        // compares the mask index of the curve's first point with that of the first point in the
        // new list.
        EXPECT_EQ(curve->GetFirstPoint()->GetStlPoint()->GetMaskIndex(),
                  mesh.GetPointList().GetFirstPoint()->element.GetMaskIndex());
    }
}

// Every contour of a border travels, not just the first, and so does the wireframe.
TEST(OnDiskSwitch, EveryContourOfABorderAndTheWireframeComeBack)
{
    for (MStlHybrid::MState via : {MStlHybrid::OnDisk, MStlHybrid::Compact})
    {
        MStlBase mesh;
        MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
        // Two holes without a common corner: two contours of bad edges.
        DLIST_ELEMENT<MStlTriangle>* first = mesh.GetMainSurface()->GetBeginTriangle();
        DLIST_ELEMENT<MStlTriangle>* apart = first->next;
        // Compares the addresses of the points, which is enough here because triangles that meet
        // in a corner of the box use the same point object.
        auto shares = [&](DLIST_ELEMENT<MStlTriangle>* t) {
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    if (t->element.GetPoint(i) == first->element.GetPoint(j))
                        return true;
            return false;
        };
        // A box has such a triangle: the side opposite the first one has no corner in common with
        // it. The null test and the assertion below cover a search that runs off the list.
        while (apart != nullptr && shares(apart))
            apart = apart->next;
        ASSERT_NE(apart, nullptr);
        mesh.RemoveTriangle(apart);
        mesh.RemoveTriangle(first);
        MStlSurfaceBorder* bad = mesh.GetBorderBadEdges(true);
        ASSERT_EQ(bad->GetNumContours(), 2u);
        auto pointsOf = [](MStlSurfaceBorder const* border) {
            std::vector<std::array<long, 3>> out;
            for (auto* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
            {
                MStlSurfaceBorderPoint* q = c->GetFirstPoint();
                // Walks by the number of points, so the loop does not depend on what GetNext
                // returns at the last point of a contour.
                for (unsigned long i = 0; i < c->GetNumPoints(); ++i, q = q->GetNext())
                    out.push_back(
                        {q->GetStlPoint()->GetX(), q->GetStlPoint()->GetY(), q->GetStlPoint()->GetZ()});
            }
            return out;
        };
        auto const before = pointsOf(bad);
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(via));
        ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
        ASSERT_EQ(bad->GetNumContours(), 2u) << via;
        EXPECT_EQ(bad->GetFirstContour()->GetNumPoints(), 3u) << via;
        EXPECT_EQ(bad->GetLastContour()->GetNumPoints(), 3u) << via;
        // Nothing is sorted here, so the order of the contours, the starting point of each and its
        // direction must be the same as before.
        EXPECT_EQ(pointsOf(bad), before) << via;

        MStlBase single;
        // The language leaves open in which order the three AddPoint calls run, so the list order
        // of the points is not fixed. The checks below therefore use counts and not positions in
        // the list.
        single.AddTriangle(single.GetPointList().AddPoint(0, 0, 0, false),
                           single.GetPointList().AddPoint(10, 0, 0, false),
                           single.GetPointList().AddPoint(0, 10, 0, false), single.GetMainSurface());
        single.EnableWireframe();
        ASSERT_EQ(single.GetWireframe(true)->GetNumContours(), 1u);
        ASSERT_TRUE(single.GetHybrid().SwitchTo(via));
        // Outside standard storage the wireframe's points are in the other storage, so its
        // availability is asked of the storage holder and not of the wireframe object.
        EXPECT_TRUE(single.GetHybrid().IsWireframeAvailable(false, nullptr)) << via;
        ASSERT_TRUE(single.GetHybrid().SwitchToStandard());
        MStlDataWireFrame* wireframe = single.GetWireframe(false);
        EXPECT_TRUE(wireframe->GetValidityBit().IsValid()) << via;
        ASSERT_EQ(wireframe->GetNumContours(), 1u) << via;
        EXPECT_EQ(wireframe->GetFirstContour()->GetNumPoints(), 3u) << via;
    }
}

// Loading a border must not make it valid as a side effect, since a stale border would then be
// taken for the current one and not be calculated again.
TEST(OnDiskSwitch, BorderThatWasOutOfDateIsNotMarkedValidOnReturn)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MStlSurfaceBorder* bad = mesh.GetBorderBadEdges(true);
    bad->GetValidityBit().Invalidate();
    ASSERT_TRUE(mesh.GetHybrid().SwitchToOnDisk());
    ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
    EXPECT_FALSE(bad->GetValidityBit().IsValid());
    // Asking with true gives a border fit for the closed box, which has no open edge and hence no
    // contour.
    EXPECT_EQ(mesh.GetBorderBadEdges(true)->GetNumContours(), 0u);
}

// The bad-edge border of a closed mesh has no contour: it comes back up to date when it left up to date, and
// out of date when it left out of date, through either storage.
TEST(OnDiskSwitch, AnEmptyBorderComesBackAsUpToDateAsItLeft)
{
    for (MStlHybrid::MState via : {MStlHybrid::OnDisk, MStlHybrid::Compact})
        for (bool const upToDate : {true, false})
        {
            // Each of the four combinations gets a mesh of its own, so that a validity flag left
            // by one cannot influence the next.
            MStlBase mesh;
            MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
            MStlSurfaceBorder* bad = mesh.GetBorderBadEdges(true);
            ASSERT_EQ(bad->GetNumContours(), 0u);
            if (!upToDate)
                bad->GetValidityBit().Invalidate();
            ASSERT_TRUE(mesh.GetHybrid().SwitchTo(via));
            ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
            EXPECT_EQ(bad->GetValidityBit().IsValid(), upToDate) << via << upToDate;
        }
}

// In compact storage the element access reads each record where it lies and nothing past its end: the
// second surface's triangle, the second graph's edge, the second curve's points.
TEST(OnDiskSwitch, CompactElementAccessReadsEachRecordAndNothingPastIt)
{
    MStlBase mesh;
    MStlSurface* second = BuildTwoSurfaces(mesh);
    // These addresses serve to set up the graphs and curves and are of no use after the switch, as
    // the points are removed then. The coordinates needed later are copied below while the points
    // still exist.
    std::vector<MStlPoint*> p;
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        p.push_back(&node->element);
    ASSERT_EQ(p.size(), 11u);
    MStlGraph* firstGraph = mesh.GetGraphsFeature()->AddNewGraph();
    firstGraph->GetEdgeList().AddEdge(p[0], p[1]);
    firstGraph->GetEdgeList().AddEdge(p[1], p[2]);
    MStlGraph* secondGraph = mesh.GetGraphsFeature()->AddNewGraph();
    // The edge runs from the later point to the earlier one on purpose: a storage that sorted the
    // two ends would return them swapped and fail below.
    secondGraph->GetEdgeList().AddEdge(p[4], p[3]);
    MStlFeatureItemCurve* firstCurve = mesh.GetCurvesFeature()->AddNewCurve();
    firstCurve->InsertPointAtEnd(p[0]);
    firstCurve->InsertPointAtEnd(p[1]);
    MStlFeatureItemCurve* secondCurve = mesh.GetCurvesFeature()->AddNewCurve();
    for (int k : {5, 6, 7})
        secondCurve->InsertPointAtEnd(p[k]);
    using Point = std::array<long, 3>;
    auto at = [](MStlPoint const* q) { return Point{q->GetX(), q->GetY(), q->GetZ()}; };
    Point const secondCurvePoints[3] = {at(p[5]), at(p[6]), at(p[7])};
    Point const secondEdge[2] = {at(p[4]), at(p[3])};
    MStlColor red;
    red.SetValue(0x00FF0000u);

    MStlHybrid& hybrid = mesh.GetHybrid();
    // Standard storage has no colour records, whatever masks the mesh has.
    mesh.GetColorMasks().CreateMainTriangleColorMask();
    EXPECT_FALSE(hybrid.StartGettingTriangleColors());
    // The mask has to go again before the switch. If it stayed, the compact storage would have
    // colours, and the later check that there are none to read would fail.
    mesh.GetColorMasks().DestroyMainTriangleColorMask();
    ASSERT_TRUE(hybrid.SwitchToCompact());
    auto vertex = [&](unsigned long i) {
        long x, y, z;
        EXPECT_TRUE(hybrid.GetVertex(i, x, y, z));
        return Point{x, y, z};
    };
    unsigned long a, b, c;
    ASSERT_EQ(hybrid.StartGettingSurfaceTriangles(second), 1u);
    // The index counts within the surface, so 0 is the surface's own triangle although it is
    // number 12 in the whole mesh. Index 1 is already past the run and must be refused.
    ASSERT_TRUE(hybrid.GetSurfaceTriangle(0, second, a, b, c));
    EXPECT_EQ(vertex(b), (Point{6000, 0, 0}));
    EXPECT_FALSE(hybrid.GetSurfaceTriangle(1, second, a, b, c));
    // GetTriangle counts over all surfaces: 13 triangles have the numbers 0 to 12, so 12 is the
    // last one and 13 must fail.
    EXPECT_TRUE(hybrid.GetTriangle(12, a, b, c));
    EXPECT_FALSE(hybrid.GetTriangle(13, a, b, c));

    ASSERT_EQ(hybrid.StartGettingGraphEdges(secondGraph), 1u);
    ASSERT_TRUE(hybrid.GetGraphEdge(0, secondGraph, a, b));
    EXPECT_EQ(vertex(a), secondEdge[0]);
    EXPECT_EQ(vertex(b), secondEdge[1]);
    EXPECT_FALSE(hybrid.GetGraphEdge(1, secondGraph, a, b));
    // Two edges of the first graph come before the single one of the second, so number 2 is the
    // last edge of the storage and 3 lies past the end.
    EXPECT_TRUE(hybrid.GetEdge(2, a, b));
    EXPECT_FALSE(hybrid.GetEdge(3, a, b));
    // An edge to a vertex the storage does not have is not added.
    MStlGraph* thirdGraph = mesh.GetGraphsFeature()->AddNewGraph();
    hybrid.StartAddingGraphEdges(thirdGraph);
    // With 11 vertices the highest valid number is 10, so the count itself, 11, is the first
    // number that must be refused. The number of edges then stays at 2 + 1 = 3.
    hybrid.AddGraphEdge(0, hybrid.GetNumVertices());
    EXPECT_EQ(hybrid.GetNumberOfEdges(), 3u);

    // Selects the curve that the following GetContourPoint calls read from. They take no curve
    // themselves, so this call has to come first.
    ASSERT_EQ(hybrid.StartGettingContourPoints(secondCurve), 3u);
    unsigned long index = 0;
    for (Point const& expected : secondCurvePoints)
    {
        // The loop variable refers to the array element itself, so subtracting the array's start
        // from its address gives the index 0, 1 or 2. A copied loop variable would break this.
        ASSERT_TRUE(hybrid.GetContourPoint(&expected - secondCurvePoints, index));
        EXPECT_EQ(vertex(index), expected);
    }
    EXPECT_FALSE(hybrid.GetContourPoint(3, index));
    EXPECT_EQ(hybrid.StartGettingContourPoints(firstCurve), 2u);

    EXPECT_FALSE(hybrid.StartGettingTriangleColors());
    // Reading the colours succeeds from here on, even before the first one is set, because
    // starting to set them is what makes the colour records exist.
    hybrid.StartSettingTriangleColors();
    ASSERT_TRUE(hybrid.StartGettingTriangleColors());
    hybrid.SetColor(12, red);
    MStlColor colour;
    ASSERT_TRUE(hybrid.GetColor(12, colour));
    EXPECT_EQ(colour.GetValue(), red.GetValue());
    // The test goes by the size of the mask and not by the number of triangles, as the mask sets
    // the limit that GetColor keeps. Its size is itself the first index past the end.
    unsigned long const colours = mesh.GetColorMasks().GetMainTriangleColorMask()->GetSize();
    EXPECT_FALSE(hybrid.GetColor(colours, colour));
}

// A file format fills the on-disk storage through the storage holder: colours and marks are stored and
// read back in triangle order.
TEST(OnDiskSwitch, ColoursAndMarksAreWrittenThroughTheStorageHolder)
{
    MStlBase mesh;
    MStlSurface* surface = mesh.GetMainSurface();
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    // Fixed order of the calls: open for writing, vertices, triangles, colours, marks, close.
    // Nothing is read back until the storage has been closed and opened again for reading.
    ASSERT_TRUE(hybrid.OpenWrite(true));
    hybrid.StartAddingVertices();
    for (auto const& v : {std::array<long, 3>{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 0}})
        hybrid.AddVertex(v[0], v[1], v[2]);
    hybrid.StartAddingSurfaceTriangles(surface);
    hybrid.AddSurfaceTriangle(0, 1, 2);
    hybrid.AddSurfaceTriangle(1, 3, 2);
    hybrid.StartSettingTriangleColors();
    for (unsigned int i = 0; i < 2; ++i)
    {
        MStlColor colour;
        colour.SetValue(0x00112233u + i);
        hybrid.SetColor(i, colour);
    }
    hybrid.StartSettingTriangleMarks();
    // The first mark is a stored 0, which must be told apart from a mark that was not read.
    hybrid.SetMark(0, 0);
    hybrid.SetMark(1, 5);
    ASSERT_TRUE(hybrid.Close());
    ASSERT_TRUE(hybrid.OpenRead());
    ASSERT_TRUE(hybrid.StartGettingTriangleColors());
    MStlColor colour;
    for (unsigned int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(hybrid.GetColor(i, colour));
        EXPECT_EQ(colour.GetValue(), 0x00112233u + i);
    }
    ASSERT_TRUE(hybrid.StartGettingTriangleMarks());
    // Starts at a value that is not stored anywhere, so the 0 expected next must really have been
    // read and cannot be a leftover.
    unsigned char mark = 9;
    ASSERT_TRUE(hybrid.GetMark(0, mark));
    EXPECT_EQ(mark, 0);
    ASSERT_TRUE(hybrid.GetMark(1, mark));
    EXPECT_EQ(mark, 5);
    // Two triangles have the marks 0 and 1, so index 2 lies past the end and has to be reported as
    // a failure.
    EXPECT_FALSE(hybrid.GetMark(2, mark));
    EXPECT_TRUE(hybrid.Close());
}

// A mesh in compact storage is cloned into the same state: surface by surface, with its colours, its
// graph edges in their direction, its shared flag and its box.
TEST(OnDiskSwitch, CloningACompactStorageKeepsRunsColoursEdgesAndTheBox)
{
    MStlBase source;
    BuildTwoSurfaces(source);
    // The edge goes from the second point of the list to the first, against the list order, so
    // that a copy which ordered the ends would be noticed.
    MStlPoint* from = &source.GetPointList().GetFirstPoint()->next->element;
    MStlPoint* to = &source.GetPointList().GetFirstPoint()->element;
    // The coordinates are copied now because both points are removed when the source leaves
    // standard storage.
    std::array<long, 6> const edge = {from->GetX(), from->GetY(), from->GetZ(),
                                      to->GetX(),   to->GetY(),   to->GetZ()};
    source.GetGraphsFeature()->AddNewGraph()->GetEdgeList().AddEdge(from, to);
    unsigned int value = 0x00100000u;
    source.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlColor colour;
        colour.SetValue(++value);
        node->element.SetColor(colour);
    });
    auto colourByTriangle = [](MStlBase& mesh) {
        std::vector<std::pair<Corners, unsigned>> out;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            Corners t;
            for (int k = 0; k < 3; ++k)
                t[k] = {node->element.GetPoint(k)->GetX(), node->element.GetPoint(k)->GetY(),
                        node->element.GetPoint(k)->GetZ()};
            out.push_back({t, node->element.GetColor().GetValue()});
        });
        std::sort(out.begin(), out.end());
        return out;
    };
    auto const before = colourByTriangle(source);
    ASSERT_TRUE(source.GetHybrid().SwitchToCompact());

    MStlBase target;
    target.Copy(source);
    MStlSurface* targetSecond = target.GetSurface(1);
    ASSERT_NE(targetSecond, nullptr);
    ASSERT_EQ(target.GetGraphsFeature()->GetNumGraphs(false), 1u);
    MStlGraph* targetGraph = target.GetGraphsFeature()->GetGraph(0);
    MStlHybrid& hybrid = target.GetHybrid();
    ASSERT_EQ(hybrid.GetState(), MStlHybrid::Compact);
    EXPECT_TRUE(hybrid.GetVerticesShared());
    // The largest x comes from the separate triangle and the largest z from the box, so both
    // surfaces must have entered the copied box.
    EXPECT_EQ(target.GetXMax(), 6000);
    EXPECT_EQ(target.GetZMax(), 3000);
    ASSERT_NE(hybrid.GetCompact().FindSurface(targetSecond), nullptr);
    EXPECT_EQ(hybrid.GetCompact().FindSurface(targetSecond)->count, 1u);
    ASSERT_TRUE(hybrid.SwitchToStandard());
    // The comparison is with the source as it was before it became compact, so it covers the
    // source's own switch, the copy and the target's return together.
    EXPECT_EQ(colourByTriangle(target), before);
    ASSERT_EQ(targetGraph->GetNumEdges(), 1u);
    MStlGraphEdge const& e = targetGraph->GetFirstEdge()->element;
    EXPECT_EQ((std::array<long, 6>{e.GetFirstPoint()->GetX(), e.GetFirstPoint()->GetY(),
                                   e.GetFirstPoint()->GetZ(), e.GetSecondPoint()->GetX(),
                                   e.GetSecondPoint()->GetY(), e.GetSecondPoint()->GetZ()}),
              edge);
}

// A mesh on disk is cloned into the same state with the moves that wait in its transformation to world
// applied, and with the orientation it has: an inverted source gives an inverted copy, not one turned
// back.
TEST(OnDiskSwitch, CloningAnOnDiskStorageAppliesTheWaitingMoveAndKeepsTheInversion)
{
    MStlBase source;
    MeshBuild::AddBox(source, 0, 0, 0, 1000, 1000, 1000);
    double const volume = MeshBuild::Volume(source);
    ASSERT_TRUE(source.GetHybrid().SwitchToOnDisk());
    // On disk this move waits in the source's matrix and is not in the files. A copy of the files
    // alone would place the target at x = 0.
    source.Translate(100, 0, 0);
    source.Invert();

    MStlBase target;
    target.Copy(source);
    MStlHybrid& hybrid = target.GetHybrid();
    ASSERT_EQ(hybrid.GetState(), MStlHybrid::OnDisk);
    EXPECT_EQ(hybrid.GetNumTriangles(), 12u);
    // The box from 0 to 1000 moved by 100 spans 100 to 1100, and the copy must report this while
    // it is still on disk.
    EXPECT_EQ(target.GetXMin(), 100);
    EXPECT_EQ(target.GetXMax(), 1100);
    ASSERT_TRUE(hybrid.SwitchToStandard()) << hybrid.GetLastError();
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(target), -volume);
    // Checked again after loading: if the move were both written into the copied files and left
    // waiting in the target's matrix, the box would now start at 200.
    EXPECT_EQ(target.GetXMin(), 100);
    ASSERT_TRUE(source.GetHybrid().SwitchToStandard());
    EXPECT_EQ(MeshBuild::SortedTriangles(target), MeshBuild::SortedTriangles(source));
}

// --- Failures of the files leave the mesh where it was ---

TEST(OnDiskSwitch, UnwritableFileKeepsTheMeshInStandardStorage)
{
    MStlBase mesh;
    BuildTwoSurfaces(mesh);
    MStlHybrid& hybrid = mesh.GetHybrid();
    // This first round trip creates the files, and the move below makes them out of date. Without
    // that move the next switch could reuse them, write nothing and not fail.
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    ASSERT_TRUE(hybrid.SwitchToStandard());
    mesh.Translate(1, 0, 0);
    auto const before = SortedTriangles(mesh);
    // The switch writes into the spare files; the ones of the last content stay whole.
    std::string const name = hybrid.GetOnDisk().GetSpareFileName(1);
    fs::remove(name);
    // A directory under the file's name cannot be opened for writing, whatever rights the user
    // has, so the failure does not depend on the account that runs the test.
    fs::create_directory(name);
    SwitchRecorder r(&mesh);

    EXPECT_FALSE(hybrid.SwitchToOnDisk());
    EXPECT_FALSE(hybrid.GetLastError().empty());
    EXPECT_EQ(hybrid.GetState(), MStlHybrid::Standard);
    // A switch that fails raises none of its events, not even the one for the beginning, so a
    // listener is not left waiting for an end.
    EXPECT_TRUE(r.m_events.empty());
    EXPECT_EQ(SortedTriangles(mesh), before);
    // From compact storage as well.
    ASSERT_TRUE(hybrid.SwitchToCompact());
    // The directory is still in the way. The compact records may be released only after the files
    // are complete, which the 13 triangles counted below confirm.
    EXPECT_FALSE(hybrid.SwitchToOnDisk());
    EXPECT_EQ(hybrid.GetState(), MStlHybrid::Compact);
    EXPECT_EQ(hybrid.GetCompact().GetNumTriangles(), 13u);
    fs::remove(name);
    ASSERT_TRUE(hybrid.SwitchToStandard());
    EXPECT_EQ(SortedTriangles(mesh), before);
}

TEST(OnDiskSwitch, FullDiskKeepsTheMeshInStandardStorage)
{
    // This device exists on Linux. It can be opened for writing, but each write reports a full
    // disk, so the error comes later than in the test before, when the file is already open.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    ASSERT_TRUE(hybrid.SwitchToStandard());
    mesh.Translate(1, 0, 0);
    auto const before = SortedTriangles(mesh);
    std::string const name = hybrid.GetOnDisk().GetSpareFileName(0);
    fs::remove(name);
    fs::create_symlink("/dev/full", name);
    EXPECT_FALSE(hybrid.SwitchToOnDisk());
    EXPECT_EQ(hybrid.GetState(), MStlHybrid::Standard);
    EXPECT_EQ(SortedTriangles(mesh), before);
    // Removes the link itself and not the device it points to.
    fs::remove(name);
}

// Cuts into a file behind the storage's back and expects both ways out of the on-disk state to
// fail without leaving half-loaded content.
TEST(OnDiskSwitch, DamagedFilesKeepTheMeshOnDisk)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MStlHybrid& hybrid = mesh.GetHybrid();
    ASSERT_TRUE(hybrid.SwitchToOnDisk());
    fs::resize_file(hybrid.GetOnDisk().GetTriangleFileName(), 100);
    SwitchRecorder r(&mesh);
    // Both targets are tried on the same mesh, so the second attempt also shows that the first
    // failure left the mesh in a usable on-disk state.
    for (MStlHybrid::MState target : {MStlHybrid::Standard, MStlHybrid::Compact})
    {
        EXPECT_FALSE(hybrid.SwitchTo(target));
        EXPECT_EQ(hybrid.GetState(), MStlHybrid::OnDisk);
        // Points read before the error must be taken away again, otherwise the next attempt would
        // start with a partly filled list.
        EXPECT_EQ(mesh.GetPointList().GetNumberOfPoints(), 0u);
        EXPECT_EQ(hybrid.GetCompact().GetNumTriangles(), 0u);
        EXPECT_TRUE(r.m_events.empty());
    }
}

// --- Temporary state switch and copies ---

TEST(OnDiskSwitch, TemporaryStateSwitchRestoresTheSavedState)
{
    struct Case
    {
        MStlHybrid::MState start, target;
    };
    for (Case const c :
         {Case{MStlHybrid::Standard, MStlHybrid::OnDisk}, Case{MStlHybrid::OnDisk, MStlHybrid::Standard},
          Case{MStlHybrid::Compact, MStlHybrid::Compact}, Case{MStlHybrid::Compact, MStlHybrid::OnDisk}})
    {
        MStlBase mesh;
        MeshBuild::AddBox(mesh, 0, 0, 0, 100, 100, 100);
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(c.start));
        {
            MStlHybridTemporaryStateSwitch scope(&mesh, c.target, nullptr);
            EXPECT_TRUE(scope.IsActive());
            EXPECT_EQ(mesh.GetHybrid().GetState(), c.target);
        }
        EXPECT_EQ(mesh.GetHybrid().GetState(), c.start);
        EXPECT_EQ(mesh.GetHybrid().GetNumTriangles(), 12u);
    }
    // Without a mesh the object does nothing. Stop still returns true then, so a caller need not
    // treat the missing mesh as an error.
    MStlHybridTemporaryStateSwitch inactive(nullptr, MStlHybrid::OnDisk, nullptr);
    EXPECT_FALSE(inactive.IsActive());
    EXPECT_TRUE(inactive.Stop());
}

// Calls the cloning step directly, without the general copy, so the test has to prepare the
// target's objects and set its state itself.
TEST(OnDiskSwitch, CloningAnOnDiskStorageKeepsColoursMarksAndContours)
{
    MStlBase source;
    MeshBuild::AddBox(source, 0, 0, 0, 1000, 1000, 1000);
    source.RemoveTriangle(source.GetMainSurface()->GetBeginTriangle());
    source.GetBorderBadEdges(true);
    MStlColor red;
    red.SetValue(0x00FF0000u);
    source.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        node->element.SetColor(red);
        node->element.SetMarkByte(2);
    });
    MStlGraph* graph = source.GetGraphsFeature()->AddNewGraph();
    MStlPoint const* from = &source.GetPointList().GetFirstPoint()->element;
    MStlPoint const* to = &source.GetPointList().GetFirstPoint()->next->element;
    std::array<long, 6> const edge = {from->GetX(), from->GetY(), from->GetZ(),
                                      to->GetX(),   to->GetY(),   to->GetZ()};
    graph->GetEdgeList().AddEdge(const_cast<MStlPoint*>(from), const_cast<MStlPoint*>(to));
    ASSERT_TRUE(source.GetHybrid().SwitchToOnDisk());

    MStlBase target;
    target.GetMainSurface();
    // The target needs a main surface, a contour and a graph before cloning, as counterparts for
    // those of the source. The stored points and edges are filed under these objects.
    target.GetBorderBadEdges(false)->AddContour(nullptr);
    MStlGraph* targetGraph = target.GetGraphsFeature()->AddNewGraph();
    ASSERT_TRUE(target.GetHybrid()._CloneOnDisk(source.GetHybrid())) << target.GetHybrid().GetLastError();
    // The state is set after the content has arrived, so the target does not claim to be on disk
    // while its files are still incomplete.
    target.GetHybrid()._SetState(MStlHybrid::OnDisk);
    EXPECT_EQ(target.GetHybrid().GetNumTriangles(), 11u);
    ASSERT_TRUE(target.GetHybrid().SwitchToStandard()) << target.GetHybrid().GetLastError();
    EXPECT_EQ(target.GetNumTriangles(), 11u);
    // Removing one triangle left 11 triangles and a hole of three edges, so the prepared contour
    // must have received three points.
    EXPECT_EQ(target.GetBorderBadEdges(false)->GetFirstContour()->GetNumPoints(), 3u);
    ASSERT_EQ(targetGraph->GetNumEdges(), 1u);
    MStlPoint const* a = targetGraph->GetFirstEdge()->element.GetPoint(0);
    MStlPoint const* b = targetGraph->GetFirstEdge()->element.GetPoint(1);
    EXPECT_EQ((std::array<long, 6>{a->GetX(), a->GetY(), a->GetZ(), b->GetX(), b->GetY(), b->GetZ()}), edge);
    target.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        EXPECT_EQ(node->element.GetColor().GetValue(), 0x00FF0000u);
        EXPECT_EQ(node->element.GetMarkByte(), 2);
    });
}

// Emptying a mesh forgets a move still waiting for its stored content, so content copied in afterwards
// stands where its source stands; a copy onto a standard mesh leaves it the source's preferred position.
TEST(OnDiskSwitch, EmptyingAMeshForgetsTheMoveWaitingForItsOldContent)
{
    MStlBase source;
    MeshBuild::AddBox(source, 0, 0, 0, 1000, 1000, 1000);
    ASSERT_TRUE(source.GetHybrid().SwitchToOnDisk());

    for (bool const targetOnDisk : {true, false})
    {
        SCOPED_TRACE(targetOnDisk ? "target on disk" : "target in standard storage");
        MStlBase target;
        MeshBuild::AddBox(target, 0, 0, 0, 10, 10, 10);
        if (targetOnDisk)
            ASSERT_TRUE(target.GetHybrid().SwitchToOnDisk());
        // On disk this move waits in the matrix; in standard storage it changes the points at
        // once. Emptying the mesh has to lead to the same identity matrix in both cases.
        target.Translate(500, 0, 0);
        MMTransformMatrix preferred;
        preferred.MakeTranslation(MMPoint3d<double>(0, 7, 0));
        target.GetPosition().SetPreferredPosition(preferred);

        target.ClearStl(true);
        EXPECT_TRUE(target.GetPosition().GetTransformationToWorld().IsIdentity());
        EXPECT_TRUE(target.GetPosition().GetPreferredPosition().IsIdentity());

        // Moves the mesh while it is empty. If this shift outlived the copy, the box would span
        // 500 to 1500 in x and not 0 to 1000 as in the source.
        target.Translate(500, 0, 0);
        target.Copy(source, nullptr);
        ASSERT_TRUE(target.GetHybrid().SwitchToStandard()) << target.GetHybrid().GetLastError();
        MStlBase expected;
        MeshBuild::AddBox(expected, 0, 0, 0, 1000, 1000, 1000);
        EXPECT_EQ(MeshBuild::SortedTriangles(target), MeshBuild::SortedTriangles(expected));
    }
}

TEST(OnDiskSwitch, MeshOwnsItsPositionAndDestroysCleanlyOnDisk)
{
    // Made with new so that the test can choose the moment of destruction and look at the file
    // system afterwards.
    auto* mesh = new MStlBase;
    MeshBuild::AddBox(*mesh, 0, 0, 0, 10, 10, 10);
    EXPECT_TRUE(mesh->GetPosition().GetTransformationToWorld().IsIdentity());
    EXPECT_TRUE(mesh->GetPosition().HasUserPosition("DesignPosition"));
    // The owned position follows transformations of the mesh.
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(10, 0, 0));
    mesh->Transform(shift);
    MMTransformMatrix back;
    back.MakeTranslation(MMPoint3d<double>(-10, 0, 0));
    // The design position records the way back: after a shift of +10 it holds a shift of -10. The
    // transformation to world stays at identity because in standard storage the points themselves
    // have moved.
    EXPECT_TRUE(mesh->GetPosition().GetDesignPosition() == back);
    EXPECT_TRUE(mesh->GetPosition().GetTransformationToWorld().IsIdentity());
    ASSERT_TRUE(mesh->GetHybrid().SwitchToOnDisk());
    // The name is copied into a string because the storage that knows it is gone after the delete.
    std::string const name = mesh->GetHybrid().GetOnDisk().GetVertexFileName();
    EXPECT_TRUE(fs::exists(name));
    delete mesh;
    // The storage owns its files, so destroying a mesh that is still on disk must remove them.
    EXPECT_FALSE(fs::exists(name));
}

// Mask values stay with their elements through every storage, whatever the elements' mask indices were.
TEST(OnDiskSwitch, MaskValuesFollowTheirElements)
{
    for (MStlHybrid::MState via : {MStlHybrid::Compact, MStlHybrid::OnDisk})
    {
        MStlBase mesh;
        // The removed triangle's mask index goes to a triangle of a later surface: mask indices and mesh
        // order differ.
        MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 2000, 3000);
        mesh.RemoveTriangle(mesh.GetMainSurface()->GetBeginTriangle());
        MStlPoint* a = mesh.GetPointList().AddPoint(9000, 0, 0, false);
        MStlPoint* b = mesh.GetPointList().AddPoint(8000, 0, 0, false);
        MStlPoint* c = mesh.GetPointList().AddPoint(8000, 500, 0, false);
        mesh.AddTriangle(a, b, c, mesh.AddNewSurface());
        MStlColorMaskPoints* pointColours = mesh.GetColorMasks().CreateNewPointsColorMask("points");
        MStlColorMaskTriangles* triangleColours =
            mesh.GetColorMasks().CreateNewTriangleColorMask("triangles");
        auto colourOf = [](long x, long y, long z) {
            MStlColor colour;
            // The value follows from the position alone and is different for each of the 11
            // points: (8000, 500, 0) gives 8 + 10 + 0 = 18, and the box corner (1000, 2000, 3000)
            // gives 1 + 40 + 300 = 341.
            colour.SetValue(static_cast<unsigned int>(x / 1000 + 10 * (y / 500) + 100 * (z / 1000)));
            return colour;
        };
        // The weights depend on the corner's place in the triangle. For (9000, 0, 0), (8000, 0,
        // 0), (8000, 500, 0) the key is 9000 + 16000 + 24000 + 4500 = 53500, while starting at the
        // second corner gives 55000, so a rotated triangle is noticed as well.
        auto triangleKey = [](MStlTriangle const& t) {
            long sum = 0;
            for (int k = 0; k < 3; ++k)
                sum +=
                    t.GetPoint(k)->GetX() * (k + 1) + t.GetPoint(k)->GetY() * (k + 7) + t.GetPoint(k)->GetZ();
            MStlColor colour;
            colour.SetValue(static_cast<unsigned int>(sum));
            return colour;
        };
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            pointColours->SetInfo(*it, colourOf(it->GetX(), it->GetY(), it->GetZ()));
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            triangleColours->SetInfo(node->element, triangleKey(node->element));
        });

        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(via));
        ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
        ASSERT_EQ(mesh.GetPointList().GetNumberOfPoints(), 11u);
        // The expected value is worked out again from the coordinates, so the check needs no
        // memory of the old order or of the old mask indices. The masks themselves are the objects
        // created before the switch.
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
            EXPECT_EQ(pointColours->GetInfo(*it).GetValue(),
                      colourOf(it->GetX(), it->GetY(), it->GetZ()).GetValue())
                << via;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            EXPECT_EQ(triangleColours->GetInfo(node->element).GetValue(),
                      triangleKey(node->element).GetValue())
                << via;
        });
    }
}

// In compact storage the mesh's moves reach the compact vertices and triangles.
TEST(OnDiskSwitch, CompactStorageFollowsTheMeshsMoves)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact());
    MStlCompactHybrid const& compact = mesh.GetHybrid().GetCompact();
    std::int64_t const x0 = compact.GetVertex(0).x;
    // The vertices change at once here, unlike on disk, where the same move would wait in the
    // matrix.
    mesh.Translate(5, 0, 0);
    EXPECT_EQ(compact.GetVertex(0).x, x0 + 5);
    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(0, 0, 100));
    std::int64_t const z0 = compact.GetVertex(0).z;
    mesh.Transform(shift);
    EXPECT_EQ(compact.GetVertex(0).z, z0 + 100);
    // Notes the address of the vertex and not its position. Moves and inversion leave the vertex
    // records in place, so the address can be found again in another corner.
    MStlCompact::MVertex const* first = compact.GetTriangle(0).corners[0];
    mesh.Invert();
    // The inversion exchanges the first two corners, so the vertex that stood at corner 0 is now
    // at corner 1.
    EXPECT_EQ(compact.GetTriangle(0).corners[1], first);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard());
    // The shifts leave the volume at 1000 x 1000 x 1000 = 1e9, and the inversion turns its sign.
    // This also shows that the return keeps the exchanged corners.
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), -1e9);
}
