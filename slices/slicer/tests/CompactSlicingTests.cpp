// The compact-storage slicer: its own rules on small storages, and the same layers as the standard-storage
// slicer on real meshes (plain and transformed).
#include "SlicerTestSupport.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "slices/slicer/MStlBaseOperatorCreateSlice.h"
#include "slices/slicer/MStlCompactOperatorSlicerTemplate.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/primitives/Spheres.h"
#include "triangles/primitives/Tori.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace
{
using CompactSlicer = MStlCompactOperatorSlicerTemplate<MSliceSourceStlCompact, MSliceTargetM2DSlice, MSliceMediumZ, float>;

// A contour as comparable data: closed flag and points, a closed ring rotated to start at its smallest
// point and without its closing repeat.
using Ring = std::pair<bool, std::vector<std::pair<std::int64_t, std::int64_t>>>;

std::vector<Ring> Canonical(M2DSliceContourLayer const& layer)
{
    std::vector<Ring> out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        Ring r{c->IsClosed(), {}};
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            r.second.emplace_back(p->x, p->y);
        if (r.first)
        {
            // A ring as a cycle: repeats of a point in a row (the closing repeat included) count once.
            r.second.erase(std::unique(r.second.begin(), r.second.end()), r.second.end());
            while (r.second.size() > 1 && r.second.front() == r.second.back())
                r.second.pop_back();
        }
        if (r.first)
            std::rotate(r.second.begin(), std::min_element(r.second.begin(), r.second.end()), r.second.end());
        out.push_back(std::move(r));
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Slices at each z with the mesh slice operator (as the mesh sliceable drives it).
std::vector<std::vector<Ring>> Layers(MStlBase& mesh, MMTransform const* transform, std::vector<std::int64_t> const& zs)
{
    MStlBaseOperatorCreateSlice op;
    op.SetMesh(&mesh);
    op.SetTransform(transform);
    std::vector<std::vector<Ring>> out;
    for (std::int64_t z : zs)
    {
        M2DSlice slice;
        M2DSliceZArea area;
        area.SetZ(z);
        op.SetSliceArea(area);
        op.target = &slice;
        op.Slice(true);
        out.push_back(Canonical(slice.GetBorder()));
    }
    return out;
}

struct MeshCase
{
    std::string name;
    std::string stl; // file under testdata/stl, empty for a primitive
    int primitive;   // 0 torus, 1 sphere
};

void Load(MeshCase const& c, MStlBase& mesh)
{
    if (!c.stl.empty())
    {
        std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/" + c.stl;
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, path)) << path;
    }
    else if (c.primitive == 0)
        ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateTorus(mesh, MMPoint3d<double>(0, 0, 0), 20, 6, 0.05));
    else
        ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateSphere(mesh, MMPoint3d<double>(0, 0, 0), 10, 0.03));
}

class CompactAgainstStandard : public ::testing::TestWithParam<std::tuple<MeshCase, bool>>
{
};

TEST_P(CompactAgainstStandard, SameContoursUpToStartAndOrder)
{
    auto const& [meshCase, transformed] = GetParam();
    MStlBase mesh;
    Load(meshCase, mesh);
    if (HasFatalFailure())
        return;
    // A rotation of 0.4 rad about x, a shear-free move, then a shift.
    double const c = std::cos(0.4), s = std::sin(0.4);
    double const m[12] = {1, 0, 0, 1234, 0, c, -s, -567, 0, s, c, 890};
    MMTransformMatrix rotation;
    ASSERT_TRUE(rotation.MakeFromDouble12(m));
    MMTransform const* transform = transformed ? &rotation : nullptr;

    std::int64_t const zMin = mesh.GetZMin() - 20000, zMax = mesh.GetZMax() + 20000;
    std::vector<std::int64_t> zs;
    for (int i = 0; i <= 40; ++i)
        zs.push_back(zMin + (zMax - zMin) * i / 40);
    auto const standard = Layers(mesh, transform, zs);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact(nullptr));
    ASSERT_EQ(mesh.GetHybrid().GetState(), MStlHybrid::Compact);
    auto const compact = Layers(mesh, transform, zs);
    std::size_t contours = 0;
    for (std::size_t i = 0; i < zs.size(); ++i)
    {
        EXPECT_EQ(standard[i], compact[i]) << "layer at z " << zs[i];
        contours += standard[i].size();
    }
    EXPECT_GT(contours, 10u);
}

INSTANTIATE_TEST_SUITE_P(Meshes, CompactAgainstStandard,
                         ::testing::Combine(::testing::Values(MeshCase{"torus", "", 0}, MeshCase{"sphere", "", 1},
                                                              MeshCase{"cube", "cube_ascii.stl", 0},
                                                              MeshCase{"example002", "openscad_example002_ascii.stl", 0},
                                                              MeshCase{"example004", "openscad_example004_binary.stl", 0},
                                                              MeshCase{"twoShells", "two_shells.stl", 0}),
                                            ::testing::Bool()),
                         [](auto const& info) {
                             return std::get<0>(info.param).name + (std::get<1>(info.param) ? "Transformed" : "Plain");
                         });

TEST(CompactAgainstStandard, SliceStackNetAreasAgree)
{
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateTorus(mesh, MMPoint3d<double>(0, 0, 0), 20, 6, 0.05));
    auto areas = [&mesh] {
        M2DSliceStack stack;
        MStlBaseOperatorCreateSliceStack op;
        op.mesh = &mesh;
        op.zAreaTypeInfo.Thickness = 2000;
        op.SetTarget(&stack);
        EXPECT_TRUE(op.Operate(nullptr));
        std::vector<double> out;
        for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
            out.push_back(SlicerTest::NetArea(stack.GetSlice(i)->GetBorder()));
        return out;
    };
    auto const standard = areas();
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact(nullptr));
    auto const compact = areas();
    ASSERT_EQ(standard.size(), compact.size());
    EXPECT_GT(standard.size(), 50u);
    for (std::size_t i = 0; i < standard.size(); ++i)
        EXPECT_DOUBLE_EQ(standard[i], compact[i]) << "layer " << i;
}

// A small compact storage cut directly by the slicer.
class CompactSlicerRules : public ::testing::Test
{
protected:
    CompactSlicerRules() { storage.EnableVertexSharing(true); }

    unsigned long V(std::int64_t x, std::int64_t y, std::int64_t z) { return storage.AddVertex(x, y, z); }

    M2DSlice Cut(std::int64_t z, bool clear = true)
    {
        storage.EnableNeighbourInfo(false);
        MSliceSourceStlCompact source;
        source.compact = &storage;
        MSliceMediumZ medium{z, z, z, 1};
        MSliceTargetM2DSlice target(&slice);
        slicer.SetSource(&source);
        slicer.SetTarget(&target);
        slicer.SetMedium(&medium);
        result = slicer.Slice(clear);
        return slice;
    }

    static std::vector<std::pair<std::int64_t, std::int64_t>> Points(M2DSliceContour const& c)
    {
        std::vector<std::pair<std::int64_t, std::int64_t>> out;
        M2DSliceContourPoint const* p = c.GetFirstPoint();
        for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
            out.emplace_back(p->x, p->y);
        return out;
    }

    MStlCompact storage;
    M2DSlice slice;
    CompactSlicer slicer;
    int result = -1;
};

TEST_F(CompactSlicerRules, VerticesAtTheHeightCountAsBelow)
{
    // Two vertices at z 0 and one above: crossing; one at z 0 and two below: not crossing.
    storage.AddTriangle(V(0, 0, 0), V(1000, 0, 0), V(0, 0, 1000));
    storage.AddTriangle(V(0, 5000, 0), V(1000, 5000, -1000), V(0, 5000, -1000));
    M2DSlice s = Cut(0);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    auto const pts = Points(*s.GetBorder().GetFirstContour());
    // Start edge (below 1 -> above 2) first: its cut is vertex 1 itself; then the edge 0 -> 2 at vertex 0.
    EXPECT_EQ(pts, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1000, 0}, {0, 0}}));
    EXPECT_FALSE(s.GetBorder().GetFirstContour()->IsClosed());
    EXPECT_EQ(result, 0);
}

TEST_F(CompactSlicerRules, SingleTriangleGivesItsTwoCutsStartEdgeFirstTruncatedTowardZero)
{
    // Edge 0 -> 1 rises from below to above and is the start edge; its cut lies at x -0.7, the other
    // crossing edge's at (12.9, 1.0).
    storage.AddTriangle(V(0, 0, -5), V(-7, 0, 45), V(129, 10, 45));
    M2DSlice s = Cut(0);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    EXPECT_FALSE(s.GetBorder().GetFirstContour()->IsClosed());
    auto const pts = Points(*s.GetBorder().GetFirstContour());
    EXPECT_EQ(pts, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 0}, {12, 1}}));
}

TEST_F(CompactSlicerRules, ClosedRingEndsWithItsFirstPointAndRunsClockwise)
{
    // A tetrahedron, outward counter-clockwise.
    unsigned long const a = V(0, 0, 0), b = V(10000, 0, 0), c = V(0, 10000, 0), d = V(0, 0, 10000);
    storage.AddTriangle(a, c, b);
    storage.AddTriangle(a, b, d);
    storage.AddTriangle(b, c, d);
    storage.AddTriangle(c, a, d);
    M2DSlice s = Cut(5000);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    M2DSliceContour const& ring = *s.GetBorder().GetFirstContour();
    EXPECT_TRUE(ring.IsClosed());
    EXPECT_TRUE(ring.IsOuter());
    auto const pts = Points(ring);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts.front(), pts.back());
    EXPECT_GT(TrevSDK::AM::Slicer::OrientationSum(ring), 0.0);
    EXPECT_NEAR(SlicerTest::NetArea(s.GetBorder()), 5000.0 * 5000.0 / 2.0, 1.0);
}

TEST_F(CompactSlicerRules, OpenWallRunsFromTheBackwardEndToTheForwardEnd)
{
    // Two strips of a vertical wall along x facing -y, the second strip's triangles first.
    auto strip = [this](std::int64_t x) {
        unsigned long const p0 = V(x, 0, 0), p1 = V(x + 10000, 0, 0), p2 = V(x + 10000, 0, 10000), p3 = V(x, 0, 10000);
        storage.AddTriangle(p0, p1, p2);
        storage.AddTriangle(p0, p2, p3);
    };
    strip(10000);
    strip(0);
    M2DSlice s = Cut(5000);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    auto const pts = Points(*s.GetBorder().GetFirstContour());
    EXPECT_FALSE(s.GetBorder().GetFirstContour()->IsClosed());
    EXPECT_EQ(pts.front().first, 20000);
    EXPECT_EQ(pts.back().first, 0);
    EXPECT_EQ(pts.size(), 5u);
}

// Started in the middle of an open wall, the walk goes to one end and then back past the start to the
// other end: one open contour over the whole wall.
TEST_F(CompactSlicerRules, AnOpenWallStartedInTheMiddleIsWalkedToBothEnds)
{
    auto strip = [this](std::int64_t x) {
        unsigned long const p0 = V(x, 0, 0), p1 = V(x + 10000, 0, 0), p2 = V(x + 10000, 0, 10000),
                            p3 = V(x, 0, 10000);
        storage.AddTriangle(p0, p1, p2);
        storage.AddTriangle(p0, p2, p3);
    };
    for (std::int64_t x : {10000, 0, 20000})
        strip(x);
    M2DSlice s = Cut(5000);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    EXPECT_FALSE(s.GetBorder().GetFirstContour()->IsClosed());
    auto const pts = Points(*s.GetBorder().GetFirstContour());
    ASSERT_EQ(pts.size(), 7u);
    EXPECT_EQ(pts.front().first, 30000);
    EXPECT_EQ(pts.back().first, 0);
    for (std::size_t i = 1; i < pts.size(); ++i)
        EXPECT_LE(pts[i].first, pts[i - 1].first) << i;
}

TEST_F(CompactSlicerRules, LowestIndexContinuesOnASharedDirectedEdge)
{
    // Triangle 0 leaves through edge (below 0, above 2); triangles 1 and 2 both hold it in walk
    // direction; 1 continues the walk and 2 starts a contour of its own.
    unsigned long const a = V(0, 0, 0), b = V(1000, 0, 0), top = V(500, 0, 1000);
    unsigned long const c = V(0, 1000, 0), d = V(0, -1000, 0);
    storage.AddTriangle(b, top, a);  // below b -> above top is the start edge; leaves over a -> top
    storage.AddTriangle(a, top, c);  // holds a -> top
    storage.AddTriangle(a, top, d);  // holds a -> top as well
    M2DSlice s = Cut(500);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 2u);
    auto const first = Points(*s.GetBorder().GetFirstContour());
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2], std::make_pair(std::int64_t{250}, std::int64_t{500})); // through triangle 1 to c's side
    auto const second = Points(*s.GetBorder().GetFirstContour()->GetNextContour());
    EXPECT_EQ(second.size(), 2u);
}

// After a cut every triangle that does not cross the plane keeps mark 1, and so does every traced one.
TEST_F(CompactSlicerRules, TrianglesOffThePlaneAndTracedOnesAreLeftMarked)
{
    storage.AddTriangle(V(0, 0, 0), V(1000, 0, 0), V(0, 0, 1000));             // crosses z 500
    storage.AddTriangle(V(0, 5000, 0), V(1000, 5000, 0), V(0, 5000, 100));     // wholly below
    storage.AddTriangle(V(0, 9000, 900), V(1000, 9000, 900), V(0, 9000, 990)); // wholly above
    Cut(500);
    auto const& marks = *storage.GetMarkInfo();
    for (unsigned long t = 0; t < 3; ++t)
        EXPECT_EQ(marks[t], 1) << t;
}

// Triangle 2 leaves over the edge a -> top, which triangles 0 and 3 hold in walk direction as well. 0 was
// traced before (its walk went backward into 1, not into 2), so the walk passes over it and goes on
// into 3: one contour through 2 and 3.
TEST_F(CompactSlicerRules, ATracedTriangleOnTheDirectedEdgeIsPassedOver)
{
    unsigned long const a = V(0, 0, 0), top = V(500, 0, 1000), b = V(1000, 0, 0);
    unsigned long const c = V(0, 1000, 0), d = V(0, -1000, 0), e = V(1000, 1000, 0);
    storage.AddTriangle(a, top, c); // 0: holds a -> top
    storage.AddTriangle(e, top, a); // 1: holds top -> a, the first one 0's backward walk finds
    storage.AddTriangle(b, top, a); // 2: holds top -> a, leaves over a -> top
    storage.AddTriangle(a, top, d); // 3: holds a -> top
    M2DSlice s = Cut(500);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 2u);
    using P = std::vector<std::pair<std::int64_t, std::int64_t>>;
    EXPECT_EQ(Points(*s.GetBorder().GetFirstContour()), (P{{750, 500}, {250, 0}, {250, 500}}));
    EXPECT_EQ(Points(*s.GetBorder().GetFirstContour()->GetNextContour()),
              (P{{750, 0}, {250, 0}, {250, -500}}));
}

TEST_F(CompactSlicerRules, NoStorageLeavesTheTargetUntouched)
{
    M2DSliceContour* kept = slice.GetBorderUpdate()->AddNewContour();
    kept->AppendPoint(1, 2);
    MSliceSourceStlCompact source; // no storage
    MSliceMediumZ medium{0, 0, 0, 1};
    MSliceTargetM2DSlice target(&slice);
    slicer.SetSource(&source);
    slicer.SetTarget(&target);
    slicer.SetMedium(&medium);
    EXPECT_EQ(slicer.Slice(true), 1);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 1u);
}

TEST_F(CompactSlicerRules, APlaneMeetingNothingStillClearsAndEnds)
{
    storage.AddTriangle(V(0, 0, 0), V(1000, 0, 0), V(0, 0, 1000));
    M2DSliceContour* old = slice.GetBorderUpdate()->AddNewContour();
    old->AppendPoint(1, 2);
    EXPECT_EQ(Cut(5000).GetBorder().GetNumContours(), 0u);
    EXPECT_EQ(result, 0);
}

TEST(CompactOperator, NotSolidTrianglesToContoursGivesNoTriangleOutputInCompactStorage)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact(nullptr));
    MStlBaseOperatorCreateSlice op;
    op.SetMesh(&mesh);
    M2DSliceZArea area;
    area.SetZ(5000);
    op.SetSliceArea(area);
    M2DSlice slice;
    op.target = &slice;
    op.Slice(true);
    EXPECT_NEAR(SlicerTest::NetArea(slice.GetBorder()), 1e8, 1.0);
    op.options.notSolid = true;
    op.options.trianglesToContours = true;
    op.Slice(true);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
    EXPECT_EQ(slice.GetVectors().GetNumBlocks(), 0u);
}

// Each storage state cuts, except on disk, where no slicer cuts and the target keeps what it held; a cut
// without clearing adds to what the target already holds.
TEST(CompactOperator, EveryStorageButOnDiskCutsAndACutWithoutClearingAdds)
{
    struct Row
    {
        char const* what;
        MStlHybrid::MState state;
        std::size_t contoursAfterTwoCuts; // a clearing cut, then one that does not clear
    } const rows[] = {
        {"standard", MStlHybrid::Standard, 2},
        {"compact", MStlHybrid::Compact, 2},
        {"on disk", MStlHybrid::OnDisk, 1},
    };
    for (Row const& row : rows)
    {
        MStlBase mesh;
        SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
        ASSERT_TRUE(mesh.GetHybrid().SwitchTo(row.state, nullptr)) << row.what;
        MStlBaseOperatorCreateSlice op;
        op.SetMesh(&mesh);
        op.SetSliceArea(SlicerTest::AreaAt(5000));
        M2DSlice slice;
        slice.GetBorderUpdate()->AddNewContour(); // what the target held before: gone after a clearing cut
        op.target = &slice;
        op.Slice(true);
        std::size_t const first = slice.GetBorder().GetNumContours();
        EXPECT_EQ(first, row.state == MStlHybrid::OnDisk ? 0u : 1u) << row.what;
        if (row.state == MStlHybrid::OnDisk)
            slice.GetBorderUpdate()->AddNewContour();
        op.Slice(false);
        EXPECT_EQ(slice.GetBorder().GetNumContours(), row.contoursAfterTwoCuts) << row.what;
        EXPECT_EQ(slice.GetVectors().GetNumBlocks(), 0u) << row.what;
    }
}

// A mesh on disk has no triangle slicer: once it is back in standard storage the next cut builds the
// slicers for it and cuts it.
TEST(CompactOperator, MeshBackFromDiskIsCutWithoutBeingSetAgain)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToOnDisk(nullptr));
    MStlBaseOperatorCreateSlice op;
    op.SetMesh(&mesh);
    op.SetSliceArea(SlicerTest::AreaAt(5000));
    M2DSlice slice;
    op.target = &slice;
    op.Slice(true);
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToStandard(nullptr));
    op.Slice(true);
    EXPECT_NEAR(SlicerTest::NetArea(slice.GetBorder()), 1e8, 1.0);
}
} // namespace
