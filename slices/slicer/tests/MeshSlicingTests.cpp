// The z-sorted sources, the slice target, the triangle slicer and the mesh sliceable on real meshes.
#include "SlicerTestSupport.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MSliceSourcesZOptimized.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "slices/slicer/MStlOperatorSlicerTemplate.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlTopologyIterators.h"
#include "triangles/primitives/Spheres.h"
#include "triangles/primitives/Tori.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <set>

using SlicerTest::CountContours;
using SlicerTest::NetArea;

namespace
{
// The triangles whose lowest vertex is at or below zmax and whose highest is at or above zmin, by a
// full scan; z of each vertex through `z`.
template <class Z>
std::set<MStlTriangle const*> Brute(MStlBase& mesh, std::int64_t zmin, std::int64_t zmax, Z z)
{
    std::set<MStlTriangle const*> out;
    auto const end = MStlIteratorStlTriangle::End(mesh.GetMainFeature());
    for (auto it = MStlIteratorStlTriangle::Begin(mesh.GetMainFeature()); it != end; ++it)
    {
        MStlTriangle const& t = (*it)->element;
        std::int64_t lo = z(t.GetPoint(0)), hi = lo;
        for (int k = 1; k < 3; ++k)
        {
            lo = std::min(lo, z(t.GetPoint(k)));
            hi = std::max(hi, z(t.GetPoint(k)));
        }
        if (lo <= zmax && hi >= zmin)
            out.insert(&t);
    }
    return out;
}

void MakeTorus(MStlBase& mesh, double R, double r, double tolerance)
{
    ASSERT_TRUE(
        TrevSDK::Triangles::Primitives::CreateTorus(mesh, MMPoint3d<double>(0, 0, 0), R, r, tolerance));
}

// Slices the mesh into a stack with thickness `step` (internal units), optionally transformed.
M2DSliceStack SliceMesh(MStlBase& mesh, std::int64_t step, MMTransform const* transform = nullptr)
{
    M2DSliceStack stack;
    MStlBaseOperatorCreateSliceStack op;
    op.mesh = &mesh;
    op.transform = transform;
    op.zAreaTypeInfo.Thickness = step;
    op.SetTarget(&stack);
    EXPECT_TRUE(op.Operate(nullptr));
    return stack;
}
} // namespace

TEST(ZSortedSource, ActiveTrianglesMatchAFullScanAtRisingAndFallingHeights)
{
    MStlBase mesh;
    MakeTorus(mesh, 20, 5, 0.2);
    MSliceSourceStlStandardZOptimized source(&mesh);
    auto ownZ = [](MStlPoint const* p) { return static_cast<std::int64_t>(p->GetZ()); };
    std::vector<std::int64_t> heights;
    for (std::int64_t z = -60000; z <= 60000; z += 3333)
        heights.push_back(z);
    std::vector<std::int64_t> falling(heights.rbegin(), heights.rend());
    heights.insert(heights.end(), falling.begin(), falling.end());
    for (std::int64_t h : heights)
    {
        source.UpdateTriangles(h, h);
        auto const& active = source.GetActiveTriangles();
        std::set<MStlTriangle const*> got(active.begin(), active.end());
        EXPECT_EQ(got.size(), active.size()) << "duplicates at " << h;
        EXPECT_EQ(got, Brute(mesh, h, h, ownZ)) << "at " << h;
    }
    // A slab.
    source.UpdateTriangles(-10000, 10000);
    auto const& slab = source.GetActiveTriangles();
    EXPECT_EQ(std::set<MStlTriangle const*>(slab.begin(), slab.end()), Brute(mesh, -10000, 10000, ownZ));
}

TEST(ZSortedSource, ActiveTrianglesInTheOrderOfACountingSweep)
{
    // The source over the mesh's own coordinates takes its lists from the triangles' arrivals; under an
    // identity transform the source counts the listings as it passes them, over the same vertex order.
    // Both must give the same lists, in the same order, for every run of bounds.
    struct Bounds
    {
        char const* name;
        std::vector<std::pair<std::int64_t, std::int64_t>> ranges; // (zmin, zmax)
    };
    std::vector<Bounds> rows;
    {
        Bounds rising{"points rising", {}}, falling{"points falling", {}}, slabs{"slabs", {}};
        for (std::int64_t z = -12000; z <= 12000; z += 700)
        {
            rising.ranges.push_back({z, z});
            slabs.ranges.push_back({z - 1500, z + 400});
        }
        falling.ranges.assign(rising.ranges.rbegin(), rising.ranges.rend());
        rows.push_back(rising);
        rows.push_back(falling);
        rows.push_back(slabs);
        // The lower bound falls while the upper one rises, then one jump over most of the mesh.
        rows.push_back({"widening", {{0, 0}, {-1000, 1000}, {-3000, 1500}, {-2000, 2000}, {-5000, 9000}}});
        rows.push_back({"one jump", {{4000, 4200}, {4100, 4300}}});
        // A lower bound above the upper one: both sweeps cross over.
        rows.push_back({"lower above upper",
                        {{-3000, -2000}, {1000, -1000}, {2000, 2500}, {3000, 3000}, {-9000, 9000}}});
        rows.push_back({"restart after crossing", {{5000, 0}, {-6000, -5000}, {0, 0}}});
    }
    // The fine torus has enough vertices for its arrivals to be taken on several threads.
    MStlBase torus, fine, boxes, sphere;
    MakeTorus(torus, 20, 5, 0.2);
    MakeTorus(fine, 20, 5, 0.0005);
    SlicerTest::AddBox(boxes, -10000, -10000, -10000, 0, 0, 2000);
    SlicerTest::AddBox(boxes, 1000, 1000, -4000, 9000, 9000, 10000);
    ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateSphere(sphere, MMPoint3d<double>(0, 0, 0), 11, 0.1));
    MMTransformMatrix identity;
    for (MStlBase* mesh : {&torus, &fine, &boxes, &sphere})
        for (Bounds const& row : rows)
        {
            MSliceSourceStlStandardZOptimized source(mesh);
            MSliceSourceStlStandardTransformedZOptimized counting(mesh, &identity);
            for (auto [zmin, zmax] : row.ranges)
            {
                source.UpdateTriangles(zmin, zmax);
                counting.UpdateTriangles(zmin, zmax);
                ASSERT_TRUE(source.GetActiveTriangles() == counting.GetActiveTriangles())
                    << row.name << ", " << mesh->GetNumTriangles() << " triangles, at " << zmin << ".."
                    << zmax << ": " << source.GetActiveTriangles().size() << " against "
                    << counting.GetActiveTriangles().size();
            }
        }
}

TEST(ZSortedSource, TouchingAndFlatTrianglesAtTheBound)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 1000, 1000, 1000);
    MSliceSourceStlStandardZOptimized source(&mesh);
    source.UpdateTriangles(0, 0);
    EXPECT_EQ(source.GetActiveTriangles().size(), 10u); // the bottom pair and the eight wall triangles
    source.UpdateTriangles(1000, 1000);
    EXPECT_EQ(source.GetActiveTriangles().size(), 10u);
    source.UpdateTriangles(1001, 1001);
    EXPECT_TRUE(source.GetActiveTriangles().empty());
}

TEST(ZSortedSource, TransformedSourceSortsByTransformedZ)
{
    MStlBase mesh;
    MakeTorus(mesh, 20, 5, 0.3);
    MMTransformMatrix rotation;
    rotation.MakeRotationXYZ(90.0, 0.0, 0.0); // the torus stands upright
    MSliceSourceStlStandardTransformedZOptimized source(&mesh, &rotation);
    auto transformedZ = [&source](MStlPoint const* p) { return source.GetVertex(p).z; };
    auto const& sorted = source.GetSortedVertices();
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end()));
    for (std::int64_t h = -260000; h <= 260000; h += 26000)
    {
        source.UpdateTriangles(h, h);
        auto const& active = source.GetActiveTriangles();
        EXPECT_EQ(std::set<MStlTriangle const*>(active.begin(), active.end()),
                  Brute(mesh, h, h, transformedZ));
    }
}

TEST(ZSortedSource, ActsWithoutAMeshAfterTheMeshIsDestroyed)
{
    auto mesh = std::make_unique<MStlBase>();
    SlicerTest::AddBox(*mesh, 0, 0, 0, 1000, 1000, 1000);
    MSliceSourceStlStandardZOptimized source(mesh.get());
    source.UpdateTriangles(500, 500);
    EXPECT_EQ(source.GetActiveTriangles().size(), 8u);
    MMTransformMatrix identity;
    MSliceSourceStlStandardTransformedZOptimized transformed(mesh.get(), &identity);
    transformed.UpdateTriangles(500, 500);
    EXPECT_EQ(transformed.GetActiveTriangles().size(), 8u);
    mesh.reset();
    source.UpdateTriangles(600, 600);
    EXPECT_TRUE(source.GetActiveTriangles().empty());
    EXPECT_EQ(source.GetMesh(), nullptr);
    transformed.UpdateTriangles(600, 600);
    EXPECT_TRUE(transformed.GetActiveTriangles().empty());
}

TEST(SliceTarget, OuterFlagFollowsTheOrientation)
{
    M2DSlice slice;
    MSliceTargetM2DSlice target(&slice);
    auto square = [&target](bool clockwise) {
        target.OnStartNewContour(true);
        std::int64_t const xs[4] = {0, 0, 10, 10}, ys[4] = {0, 10, 10, 0};
        for (int i = 0; i < 4; ++i)
        {
            int const k = clockwise ? i : 3 - i;
            target.OnAddContourPoint(xs[k], ys[k]);
        }
        target.OnEndContour(true);
    };
    square(true);
    square(false);
    target.OnStartNewContour(true); // zero area
    target.OnAddContourPoint(0, 0);
    target.OnAddContourPoint(5, 5);
    target.OnEndContour(true);
    target.OnStartNewContour(false); // open contours keep their flag
    target.OnAddContourPoint(0, 0);
    target.OnAddContourPoint(0, 9);
    target.OnAddContourPoint(9, 9);
    target.OnEndContour(false);
    target.OnStartNewContour(false); // also when it runs counter-clockwise
    target.OnAddContourPoint(9, 9);
    target.OnAddContourPoint(0, 9);
    target.OnAddContourPoint(0, 0);
    target.OnEndContour(false);
    target.OnStartNewContour(true); // the smallest clockwise ring: half a square unit
    target.OnAddContourPoint(0, 0);
    target.OnAddContourPoint(0, 1);
    target.OnAddContourPoint(1, 0);
    target.OnEndContour(true);
    target.OnSliceEnd();
    M2DSliceContour const* c = slice.GetBorder().GetFirstContour();
    EXPECT_TRUE(c->IsOuter());
    EXPECT_FALSE((c = c->GetNextContour())->IsOuter());
    EXPECT_FALSE((c = c->GetNextContour())->IsOuter());
    EXPECT_TRUE((c = c->GetNextContour())->IsOuter());
    EXPECT_FALSE(c->IsClosed());
    EXPECT_TRUE((c = c->GetNextContour())->IsOuter());
    EXPECT_FALSE(c->IsClosed());
    EXPECT_TRUE((c = c->GetNextContour())->IsOuter());
    EXPECT_EQ(slice.GetVectors().GetNumBlocks(), 0u);
}

class SliceTargetVectors : public ::testing::TestWithParam<bool>
{
};

TEST_P(SliceTargetVectors, ContoursBecomeVectorsInOneBlockOrOnePerContour)
{
    bool const perContour = GetParam();
    M2DSlice slice;
    MSliceTargetM2DSlice target(&slice);
    target.m_contours_to_vectors = true;
    target.m_vector_block_per_contour = perContour;
    for (int n : {10, 20, 30})
    {
        target.OnStartNewContour(true);
        for (int i = 0; i < n; ++i) // a regular polygon of radius 10 mm: the thinning keeps every corner
            target.OnAddContourPoint(
                static_cast<std::int64_t>(100000 * std::cos(2 * std::numbers::pi * i / n)),
                static_cast<std::int64_t>(100000 * std::sin(2 * std::numbers::pi * i / n)));
        target.OnEndContour(true);
    }
    target.OnStartNewContour(false);
    target.OnAddContourPoint(0, 0);
    target.OnAddContourPoint(5000, 0);
    target.OnAddContourPoint(5000, 7000);
    target.OnEndContour(false);
    target.OnSliceEnd();
    EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
    M2DSliceVectorLayer const& v = slice.GetVectors();
    EXPECT_EQ(v.GetNumVectorsTotal(), 62u);
    EXPECT_EQ(v.GetNumBlocks(), perContour ? 4u : 1u);
    M2DSliceVectorBlock const* first = v.GetFirstBlock();
    EXPECT_EQ((*first)[9].x2, 100000); // the closing vector of the first ring ends at its first point
    EXPECT_EQ((*first)[9].y2, 0);
}

INSTANTIATE_TEST_SUITE_P(BlockModes, SliceTargetVectors, ::testing::Bool());

TEST(SliceTarget, VectorsAsPointsAndTruncation)
{
    M2DSlice slice;
    MSliceTargetM2DSlice target(&slice);
    target.m_vectors_as_points = true;
    target.OnStartNewVectorBlock(1025);
    for (int i = 0; i < 1025; ++i)
        target.AddVector(MMVector<float, 3>{-0.7f, 12.9f, 0.f}, MMVector<float, 3>{5.f, 5.f, 0.f});
    ASSERT_EQ(slice.GetPoints().GetNumBlocks(), 1u);
    M2DSlicePointBlock const& points = *slice.GetPoints().GetFirstBlock();
    EXPECT_EQ(points.size(), 1025u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[1024].y, 12);

    target.m_vectors_as_points = false;
    target.OnStartNewVectorBlock(1);
    target.AddVector(MMVector<float, 3>{-0.7f, 12.9f, 0.f}, MMVector<float, 3>{-3.5f, 2.2f, 0.f});
    EXPECT_EQ(slice.GetVectors().GetFirstBlock()->front(), M2DSliceVector(0, 12, -3, 2));
}

TEST(SliceTarget, ClearedTargetIsReusable)
{
    M2DSlice slice;
    MSliceTargetM2DSlice target(&slice);
    target.m_contours_to_vectors = true;
    for (int pass = 0; pass < 2; ++pass)
    {
        target.ClearTarget();
        target.OnStartNewContour(false);
        target.OnAddContourPoint(0, 0);
        target.OnAddContourPoint(10, 0);
        target.OnEndContour(false);
        target.OnSliceEnd();
    }
    EXPECT_EQ(slice.GetVectors().GetNumVectorsTotal(), 1u);
}

// Closed form: the torus (R, r) about z cut at height h has two circles of radii R -+ w, w = sqrt(r^2 -
// h^2): area 4 pi R w, one outer contour and one hole.
TEST(MeshSlicer, TorusLayersAreAnnuliOfTheClosedFormArea)
{
    MStlBase mesh;
    double const R = 20, r = 5, tolerance = 0.005;
    MakeTorus(mesh, R, r, tolerance);
    M2DSliceStack stack = SliceMesh(mesh, 2000); // 0.2 mm
    ASSERT_GT(stack.GetNumSlices(), 40u);
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const* s = stack.GetSlice(i);
        double const h = s->GetZArea().zEffective / 10000.0;
        if (std::fabs(h) > r - 0.3)
            continue;
        int outer, holes, open;
        CountContours(s->GetBorder(), outer, holes, open);
        EXPECT_EQ(outer, 1) << h;
        EXPECT_EQ(holes, 1) << h;
        EXPECT_EQ(open, 0) << h;
        double const w = std::sqrt(r * r - h * h);
        double const expected = 4 * std::numbers::pi * R * w;
        double const area = NetArea(s->GetBorder()) / 1e8;
        // The inscribed tessellation loses at most its chordal tolerance along both circles and the
        // profile: a few per mille here.
        EXPECT_NEAR(area, expected, expected * 0.01) << "at z " << h;
        EXPECT_LE(area, expected * 1.0001) << "at z " << h;
    }
}

TEST(MeshSlicer, ClosedContoursEndWithTheirFirstPointAndRunClockwise)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 20000, 10000);
    M2DSliceStack stack = SliceMesh(mesh, 1000);
    M2DSlice const* s = stack.GetSliceAtPosition(5000);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->GetBorder().GetNumContours(), 1u);
    M2DSliceContour const& c = *s->GetBorder().GetFirstContour();
    EXPECT_TRUE(c.IsClosed());
    EXPECT_TRUE(c.IsOuter());
    EXPECT_EQ(c.GetFirstPoint()->x, c.GetLastPoint()->x);
    EXPECT_EQ(c.GetFirstPoint()->y, c.GetLastPoint()->y);
    EXPECT_DOUBLE_EQ(NetArea(s->GetBorder()), 10000.0 * 20000.0);
}

TEST(MeshSlicer, SphereLayersWithinTheTessellationBound)
{
    MStlBase mesh;
    double const R = 10, tolerance = 0.01;
    ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateSphere(mesh, MMPoint3d<double>(0, 0, 0), R, tolerance));
    M2DSliceStack stack = SliceMesh(mesh, 5000);
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice const* s = stack.GetSlice(i);
        double const h = s->GetZArea().zEffective / 10000.0;
        if (std::fabs(h) > R - 1)
            continue;
        double const expected = std::numbers::pi * (R * R - h * h);
        double const inner = std::numbers::pi * ((R - tolerance) * (R - tolerance) - h * h);
        double const area = NetArea(s->GetBorder()) / 1e8;
        EXPECT_LE(area, expected * 1.0001) << h;
        EXPECT_GE(area, inner * 0.995) << h;
    }
}

// Scaling (2, 2, 2): the same layer at twice the height with four times the area.
TEST(MeshSlicer, ScaledByTwoGivesFourTimesTheAreaAtTwiceTheHeight)
{
    MStlBase mesh;
    MakeTorus(mesh, 20, 5, 0.01);
    MMTransformMatrix scale;
    scale.MakeScale3D(2.0, 2.0, 2.0);
    M2DSliceStack plain = SliceMesh(mesh, 1000);
    M2DSliceStack scaled = SliceMesh(mesh, 2000, &scale);
    for (unsigned long i = 0; i < plain.GetNumSlices(); i += 7)
    {
        M2DSlice const* a = plain.GetSlice(i);
        M2DSlice const* b = scaled.GetSliceAtPosition(2 * a->GetZArea().z);
        ASSERT_NE(b, nullptr) << a->GetZArea().z;
        double const areaA = NetArea(a->GetBorder());
        EXPECT_NEAR(NetArea(b->GetBorder()), 4 * areaA, 4 * areaA * 1e-4 + 1e5) << a->GetZArea().z;
    }
}

TEST(MeshSlicer, TransformedSlicesFollowTheTransformedCoordinates)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 20000, 30000);
    MMTransformMatrix move;
    move.MakeTranslation(MMPoint3d<double>(5000, -7000, 100000));
    M2DSliceStack stack = SliceMesh(mesh, 1000, &move);
    ASSERT_GT(stack.GetNumSlices(), 0u);
    EXPECT_GE(stack.GetSlice(0ul)->GetZArea().zTop, 100000);
    M2DSlice const* s = stack.GetSliceAtPosition(115000);
    ASSERT_NE(s, nullptr);
    M2DSliceXYArea const& xy = s->GetXYArea();
    EXPECT_EQ(xy.minX, 5000);
    EXPECT_EQ(xy.maxX, 15000);
    EXPECT_EQ(xy.minY, -7000);
    EXPECT_EQ(xy.maxY, 13000);
}

namespace
{
// Cuts the mesh once at z through the one-z-area path and returns the slice.
M2DSlice CutAt(MStlBase& mesh, std::int64_t z)
{
    MSliceableStlBase sliceable(&mesh, nullptr);
    M2DSlice slice;
    ISliceable::ContextSlice context;
    context.target = &slice;
    context.zArea.SetZ(z); // thickness 0: the effective z is z
    sliceable.SliceContext(context);
    return slice;
}

// A square pyramid with its apex at (5000, 5000, apexZ) over the base at baseZ, outward and
// counter-clockwise seen from outside (the base faces away from the apex).
void AddPyramid(MStlBase& mesh, long baseZ, long apexZ)
{
    long const b[4][2] = {{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}};
    bool const up = apexZ > baseZ;
    for (int i = 0; i < 4; ++i)
    {
        int const j = (i + 1) % 4;
        if (up)
            mesh.AddTriangle(b[i][0], b[i][1], baseZ, b[j][0], b[j][1], baseZ, 5000, 5000, apexZ,
                             static_cast<MStlSurface*>(nullptr));
        else
            mesh.AddTriangle(b[j][0], b[j][1], baseZ, b[i][0], b[i][1], baseZ, 5000, 5000, apexZ,
                             static_cast<MStlSurface*>(nullptr));
    }
    if (up)
    {
        mesh.AddTriangle(b[0][0], b[0][1], baseZ, b[2][0], b[2][1], baseZ, b[1][0], b[1][1], baseZ,
                         static_cast<MStlSurface*>(nullptr));
        mesh.AddTriangle(b[0][0], b[0][1], baseZ, b[3][0], b[3][1], baseZ, b[2][0], b[2][1], baseZ,
                         static_cast<MStlSurface*>(nullptr));
    }
    else
    {
        mesh.AddTriangle(b[0][0], b[0][1], baseZ, b[1][0], b[1][1], baseZ, b[2][0], b[2][1], baseZ,
                         static_cast<MStlSurface*>(nullptr));
        mesh.AddTriangle(b[0][0], b[0][1], baseZ, b[2][0], b[2][1], baseZ, b[3][0], b[3][1], baseZ,
                         static_cast<MStlSurface*>(nullptr));
    }
}
} // namespace

TEST(TriangleSlicer, TipsAndVerticesAtTheCutHeight)
{
    MStlBase down;
    AddPyramid(down, 10000, 0); // apex pointing down at z = 0
    M2DSlice atTip = CutAt(down, 0);
    ASSERT_EQ(atTip.GetBorder().GetNumContours(), 1u);
    M2DSliceContour const& c = *atTip.GetBorder().GetFirstContour();
    EXPECT_TRUE(c.IsClosed());
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
    {
        EXPECT_EQ(p->x, 5000);
        EXPECT_EQ(p->y, 5000);
    }
    M2DSlice middle = CutAt(down, 5000);
    ASSERT_EQ(middle.GetBorder().GetNumContours(), 1u);
    EXPECT_TRUE(middle.GetBorder().GetFirstContour()->IsOuter());
    EXPECT_NEAR(NetArea(middle.GetBorder()), 5000.0 * 5000.0, 1e4);

    MStlBase up;
    AddPyramid(up, 0, 10000); // apex pointing up at z = 10000
    EXPECT_EQ(CutAt(up, 10000).GetBorder().GetNumContours(), 0u);
    // The base lies in the plane: its vertices count as below, so the walls cross and give the square.
    M2DSlice base = CutAt(up, 0);
    ASSERT_EQ(base.GetBorder().GetNumContours(), 1u);
    EXPECT_DOUBLE_EQ(NetArea(base.GetBorder()), 1e8);
}

TEST(TriangleSlicer, OpenWallGivesOneOpenContourInWalkOrder)
{
    MStlBase wall;
    // Two strips of a vertical wall along x, facing -y.
    for (long x = 0; x < 20000; x += 10000)
    {
        wall.AddTriangle(x, 0, 0, x + 10000, 0, 0, x + 10000, 0, 10000, static_cast<MStlSurface*>(nullptr));
        wall.AddTriangle(x, 0, 0, x + 10000, 0, 10000, x, 0, 10000, static_cast<MStlSurface*>(nullptr));
    }
    M2DSlice s = CutAt(wall, 5000);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 1u);
    M2DSliceContour const& c = *s.GetBorder().GetFirstContour();
    EXPECT_FALSE(c.IsClosed());
    EXPECT_EQ(c.GetFirstPoint()->x, 20000); // solid (behind the wall, +y) to the right of travel
    EXPECT_EQ(c.GetLastPoint()->x, 0);
}

// Triangle 0 leaves through the edge (below a, above top); triangles 1 and 2 both hold it in walk
// direction. The first of a's neighbour array (1, added first) continues the walk; 2 starts a contour of
// its own. b is the lowest point, so that triangle 0 comes first in the source's active list and starts.
TEST(TriangleSlicer, FirstNeighbourContinuesOnASharedDirectedEdge)
{
    MStlBase fan;
    // a (0, 0, 0), b (1000, 0, -1000), top (500, 0, 1000), c (0, 1000, 0), d (0, -1000, 0)
    fan.AddTriangle(1000, 0, -1000, 500, 0, 1000, 0, 0, 0, static_cast<MStlSurface*>(nullptr)); // b, top, a
    fan.AddTriangle(0, 0, 0, 500, 0, 1000, 0, 1000, 0, static_cast<MStlSurface*>(nullptr));     // a, top, c
    fan.AddTriangle(0, 0, 0, 500, 0, 1000, 0, -1000, 0, static_cast<MStlSurface*>(nullptr));    // a, top, d
    M2DSlice s = CutAt(fan, 500);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 2u);
    std::vector<std::pair<std::int64_t, std::int64_t>> first;
    M2DSliceContour const& c0 = *s.GetBorder().GetFirstContour();
    M2DSliceContourPoint const* p = c0.GetFirstPoint();
    for (std::uint64_t i = 0; i < c0.GetNumPoints(); ++i, p = p->next)
        first.emplace_back(p->x, p->y);
    // The start edge b -> top, the shared edge, then through triangle 1 to c's side.
    EXPECT_EQ(first, (std::vector<std::pair<std::int64_t, std::int64_t>>{{625, 0}, {250, 0}, {250, 500}}));
    EXPECT_EQ(c0.GetNextContour()->GetNumPoints(), 2u);
}

TEST(ZSortedSource, ActiveGraphEdgesMatchAFullScan)
{
    MStlBase mesh;
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    std::mt19937 random(7);
    std::uniform_int_distribution<long> coordinate(-50000, 50000);
    for (int i = 0; i < 200; ++i)
    {
        MStlPoint* a = mesh.AddPoint(coordinate(random), coordinate(random), coordinate(random), false);
        MStlPoint* b = mesh.AddPoint(coordinate(random), coordinate(random), coordinate(random), false);
        graph->GetEdgeList().AddEdge(a, b);
    }
    MSliceSourceStlStandardZOptimized source(&mesh);
    for (std::int64_t h = -60000; h <= 60000; h += 7000)
    {
        source.UpdateEdges(h - 2000, h + 2000);
        std::set<MStlGraphEdge const*> expected;
        for (auto* e = graph->GetFirstEdge(); e != nullptr; e = e->next)
        {
            std::int64_t const z0 = e->element.GetPoint(0)->GetZ(), z1 = e->element.GetPoint(1)->GetZ();
            if (std::min(z0, z1) <= h + 2000 && std::max(z0, z1) >= h - 2000)
                expected.insert(&e->element);
        }
        auto const& active = source.GetActiveEdges();
        EXPECT_EQ(active.size(), expected.size()) << h;
        EXPECT_EQ(std::set<MStlGraphEdge const*>(active.begin(), active.end()), expected) << h;
    }
}

// Cut points are truncated toward zero; a neighbour of the opposite orientation is not entered, so the
// contour ends there; a slicer without a source leaves its target alone and answers 1.
TEST(TriangleSlicer, TruncationOppositeNeighboursAndNoSource)
{
    MStlBase fan;
    // One vertical triangle whose two rising edges cross z = 1 at x = -0.7 and x = 12.9.
    fan.AddTriangle(0, 0, 0, 129, 0, 10, -7, 0, 10, static_cast<MStlSurface*>(nullptr));
    M2DSlice cut = CutAt(fan, 1);
    ASSERT_EQ(cut.GetBorder().GetNumContours(), 1u);
    std::multiset<std::int64_t> xs;
    M2DSliceContour const& c = *cut.GetBorder().GetFirstContour();
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
    {
        xs.insert(p->x);
        EXPECT_EQ(p->y, 0);
    }
    EXPECT_EQ(xs, (std::multiset<std::int64_t>{0, 12}));

    // The wall of OpenWallGivesOneOpenContourInWalkOrder with its second strip turned round.
    MStlBase wall;
    wall.AddTriangle(0, 0, 0, 10000, 0, 0, 10000, 0, 10000, static_cast<MStlSurface*>(nullptr));
    wall.AddTriangle(0, 0, 0, 10000, 0, 10000, 0, 0, 10000, static_cast<MStlSurface*>(nullptr));
    wall.AddTriangle(10000, 0, 0, 20000, 0, 10000, 20000, 0, 0, static_cast<MStlSurface*>(nullptr));
    wall.AddTriangle(10000, 0, 0, 10000, 0, 10000, 20000, 0, 10000, static_cast<MStlSurface*>(nullptr));
    M2DSlice s = CutAt(wall, 5000);
    ASSERT_EQ(s.GetBorder().GetNumContours(), 2u);
    for (M2DSliceContour const* k = s.GetBorder().GetFirstContour(); k != nullptr; k = k->GetNextContour())
    {
        EXPECT_FALSE(k->IsClosed());
        std::int64_t const a = k->GetFirstPoint()->x, b = k->GetLastPoint()->x;
        EXPECT_EQ(std::max(a, b) - std::min(a, b), 10000) << a << " " << b;
    }

    M2DSlice kept;
    kept.GetBorderUpdate()->AddNewContour()->AppendPoint(1, 2);
    MSliceTargetM2DSlice target(&kept);
    MSliceMediumZ medium{0, 0, 0, 1};
    MStlOperatorSlicerTemplate<MSliceSourceStlStandardZOptimized, MSliceTargetM2DSlice, MSliceMediumZ, float>
        slicer;
    slicer.SetTarget(&target);
    slicer.SetMedium(&medium);
    EXPECT_EQ(slicer.Slice(true), 1);
    EXPECT_EQ(kept.GetBorder().GetNumContours(), 1u);
}

// The transformed source truncates its coordinates toward zero and compares the truncated values;
// points of equal transformed z keep their point-list order; a mesh without triangles gives empty lists.
TEST(ZSortedSource, TransformedCoordinatesTruncateTowardZero)
{
    MStlBase mesh;
    // A flat triangle at z 0, and one rising from z -1 to 13.
    mesh.AddTriangle(0, 0, 0, 1000, 0, 0, 0, 1000, 0, static_cast<MStlSurface*>(nullptr));
    mesh.AddTriangle(5000, 0, -1, 6000, 0, 13, 5000, 1000, 13, static_cast<MStlSurface*>(nullptr));
    double const m[12] = {1, 0, 0, -0.7, 0, 1, 0, 0, 0, 0, 1, -0.7};
    MMTransformMatrix shift;
    ASSERT_TRUE(shift.MakeFromDouble12(m));
    MSliceSourceStlStandardTransformedZOptimized source(&mesh, &shift);
    std::map<std::int64_t, std::int64_t> zOf; // own z -> transformed z
    for (auto const& v : source.GetSortedVertices())
    {
        zOf[static_cast<std::int64_t>(v.point->GetZ())] = v.z;
        EXPECT_EQ(source.GetVertex(v.point).z, v.z);
        if (v.point->GetX() == 0)
            EXPECT_EQ(source.GetVertex(v.point).x, 0); // -0.7
    }
    EXPECT_EQ(zOf, (std::map<std::int64_t, std::int64_t>{{-1, -1}, {0, 0}, {13, 12}}));
    auto const& sorted = source.GetSortedVertices();
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].z == sorted[i - 1].z)
            EXPECT_LT(sorted[i - 1].sequence, sorted[i].sequence);
    // The flat triangle lies at the truncated height 0, not below it.
    source.UpdateTriangles(0, 0);
    EXPECT_EQ(source.GetActiveTriangles().size(), 2u);
    source.UpdateTriangles(12, 12);
    EXPECT_EQ(source.GetActiveTriangles().size(), 1u);
    source.UpdateTriangles(13, 13);
    EXPECT_TRUE(source.GetActiveTriangles().empty());

    MStlBase empty;
    MSliceSourceStlStandardZOptimized none(&empty);
    MSliceSourceStlStandardTransformedZOptimized noneMoved(&empty, &shift);
    for (std::int64_t z : {-5, 0, 5})
    {
        none.UpdateTriangles(z, z + 10);
        none.UpdateEdges(z, z + 10);
        noneMoved.UpdateTriangles(z, z + 10);
        EXPECT_TRUE(none.GetActiveTriangles().empty());
        EXPECT_TRUE(none.GetActiveEdges().empty());
        EXPECT_TRUE(noneMoved.GetActiveTriangles().empty());
    }
}
