// The thin graph-edge slicer: clipping rules, lengths against the closed form, and the mesh slice
// operator's vectors and points.
#include "SlicerTestSupport.h"

#include "am/common/objects/Modules.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicer/MSliceSourcesZOptimized.h"
#include "slices/slicer/MStlBaseOperatorCreateSlice.h"
#include "slices/slicer/MStlOperatorGraphSlicerTemplate.h"
#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
// Records what the slicer hands over, in float.
struct RecordingTarget
{
    int clears = 0;
    int blocks = 0;
    std::vector<unsigned long> blockSizes;
    std::vector<std::pair<MMVector<float, 3>, MMVector<float, 3>>> vectors;
    void ClearTarget()
    {
        // Only the vectors are dropped here; blocks and blockSizes keep counting across clears, so
        // a test sees each block announced during the whole run.
        ++clears;
        vectors.clear();
    }
    void OnStartNewVectorBlock(unsigned long n)
    {
        ++blocks;
        blockSizes.push_back(n);
    }
    void AddVector(MMVector<float, 3> const& a, MMVector<float, 3> const& b) { vectors.emplace_back(a, b); }
};

using Slicer =
    MStlOperatorGraphSlicerTemplate<RecordingTarget, MSliceSourceStlStandardZOptimized, MSliceMediumZ, float>;

// Edge fills a single graph of the mesh, and Cut runs a new source and slicer over that mesh, so a
// test first adds its edges and then cuts. Cut returns the recording by value, leaving the test
// free of pointers into the finished slicer.
class GraphSlicer : public ::testing::Test
{
protected:
    void Edge(long x0, long y0, long z0, long x1, long y1, long z1)
    {
        // The first call creates the graph and later calls add to the same one.
        if (graph == nullptr)
            graph = mesh.GetGraphsFeature()->AddNewGraph();
        graph->GetEdgeList().AddEdge(mesh.AddPoint(x0, y0, z0, false), mesh.AddPoint(x1, y1, z1, false));
    }

    // Cuts the slab [lower, upper] (boundary flag as given) and returns the pieces.
    RecordingTarget Cut(std::int64_t lower, std::int64_t upper, bool flag = true)
    {
        MSliceSourceStlStandardZOptimized source(&mesh);
        // The source gathers its edges for the same bounds that the medium carries below; with
        // different bounds the slicer would clip a set of edges chosen for another slab.
        source.UpdateEdges(lower, upper);
        // The height is the midpoint in integer division: bounds -7000 and 9000 give 1000, bounds
        // 1500 and 1500 give 1500.
        MSliceMediumZ medium{(lower + upper) / 2, lower, upper, static_cast<std::uint8_t>(flag ? 1 : 0)};
        RecordingTarget target;
        Slicer slicer(&source);
        // Target and medium are passed as addresses of locals, so both have to live until Slice
        // has returned.
        slicer.SetTarget(&target);
        slicer.SetMedium(&medium);
        // The expected result is 0 even when no edge is kept. An ASSERT would not compile here,
        // because it returns without a value from a function that has to return one.
        EXPECT_EQ(slicer.Slice(true), 0);
        return target;
    }

    MStlBase mesh;
    // Null until Edge is first called; googletest builds a new fixture for each test, so no graph
    // carries over.
    MStlGraph* graph = nullptr;
};

// Cuts up to 100 random edges and compares each piece with a length worked out from the edge
// alone: the edge's length times the share of its height that lies in the slab.
TEST_F(GraphSlicer, PiecesHaveTheClosedFormLengthAndKeepTheirDirection)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<long> c(-50000, 50000);
    struct E
    {
        long p[6];
    };
    std::vector<E> edges;
    for (int i = 0; i < 100; ++i)
    {
        // Braced initialisers are evaluated from left to right, so the six draws reach the
        // coordinates in a fixed order.
        E e{{c(random), c(random), c(random), c(random), c(random), c(random)}};
        // Level edges are left out because the checks below divide by dz.
        if (e.p[2] == e.p[5])
            continue;
        edges.push_back(e);
        Edge(e.p[0], e.p[1], e.p[2], e.p[3], e.p[4], e.p[5]);
    }
    std::int64_t const L = -7000, H = 9000;
    RecordingTarget const t = Cut(L, H);
    std::size_t expectedPieces = 0;
    for (E const& e : edges)
    {
        double const lo = std::min(e.p[2], e.p[5]), hi = std::max(e.p[2], e.p[5]);
        // The keep rule for a set flag: an edge whose top just touches L is dropped, one whose
        // bottom just touches H is kept. An edge from -9000 to -7000 gives no piece, one from 9000
        // to 12000 gives one.
        if (hi <= L || lo > H)
            continue;
        ++expectedPieces;
    }
    // The loop below starts from the pieces and looks for their edges, so a lost piece would show
    // only in this count.
    ASSERT_EQ(t.vectors.size(), expectedPieces);
    std::size_t k = 0;
    // The source lists the edges in order of first arrival, so match each edge to its piece by direction.
    for (auto const& [a, b] : t.vectors)
    {
        bool found = false;
        for (E const& e : edges)
        {
            double const dx = e.p[3] - e.p[0], dy = e.p[4] - e.p[1], dz = e.p[5] - e.p[2];
            double const len = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Clips the edge's height range to the slab. An edge from z -10000 to 10000 is clipped
            // to -7000 and 9000, so its piece has 16000 / 20000 = 0.8 of its length.
            double const lo = std::max<double>(L, std::min(e.p[2], e.p[5]));
            double const hi = std::min<double>(H, std::max(e.p[2], e.p[5]));
            double const expected = len * (hi - lo) / std::fabs(dz);
            double const px = b[0] - a[0], py = b[1] - a[1], pz = b[2] - a[2];
            double const got = std::sqrt(px * px + py * py + pz * pz);
            // Same line: the piece's start lies on the edge and its direction matches.
            double const s = (a[2] - e.p[2]) / dz;
            // Here s is the fraction of the edge at which the piece starts, taken from its z; x
            // and y at that fraction must agree within 2 units. A negative pz * dz means that the
            // piece runs against its edge.
            if (std::fabs(e.p[0] + s * dx - a[0]) > 2 || std::fabs(e.p[1] + s * dy - a[1]) > 2 || pz * dz < 0)
                continue;
            // The tolerance grows with the edge: at a length of 100000 units the piece may be off
            // by 10 + 2 = 12.
            if (std::fabs(got - expected) <= 1e-4 * len + 2)
            {
                found = true;
                EXPECT_GE(std::min(a[2], b[2]), L - 1);
                EXPECT_LE(std::max(a[2], b[2]), H + 1);
                break;
            }
        }
        EXPECT_TRUE(found) << "piece " << k;
        ++k;
    }
    EXPECT_EQ(t.blocks, 1);
}

struct BoundCase
{
    char const* name;
    long z0, z1; // edge heights (x runs 0 -> 1000)
    bool flag;   // boundary flag; slab is [1000, 2000] or, with points, [1500, 1500]
    bool points; // L = H = 1500
    bool kept;
    // Read only when kept is true; the dropped rows fill in 0, 0.
    float startZ, endZ;
};

// Takes the parameter from WithParamInterface, since TestWithParam would bring in a second
// ::testing::Test base beside the one of GraphSlicer.
class GraphSlicerBounds : public GraphSlicer, public ::testing::WithParamInterface<BoundCase>
{
};

TEST_P(GraphSlicerBounds, ClipsAtTheBoundsByTheFlag)
{
    BoundCase const& c = GetParam();
    Edge(0, 0, c.z0, 1000, 0, c.z1);
    RecordingTarget const t = c.points ? Cut(1500, 1500, c.flag) : Cut(1000, 2000, c.flag);
    // Has to stop the test on a mismatch, as vectors[0] is read below.
    ASSERT_EQ(t.vectors.size(), c.kept ? 1u : 0u);
    if (!c.kept)
    {
        EXPECT_EQ(t.blocks, 0);
        return;
    }
    // Start and end are checked separately, which also fixes the direction: the edge falling from
    // 3000 to 0 must start at 2000 and end at 1000.
    EXPECT_FLOAT_EQ(t.vectors[0].first[2], c.startZ);
    EXPECT_FLOAT_EQ(t.vectors[0].second[2], c.endZ);
}

// The rows follow one rule. With the flag an edge is dropped if its top is at or below the lower
// bound or its bottom is above the upper one; without it, if its top is below the lower bound or
// its bottom is at or above the upper one. So the edge from 0 to 1000 is dropped with the flag and
// kept without it as a piece of no length at 1000.
INSTANTIATE_TEST_SUITE_P(
    Cases, GraphSlicerBounds,
    ::testing::Values(BoundCase{"Inside", 1200, 1800, true, false, true, 1200, 1800},
                      BoundCase{"RisingAcrossBoth", 0, 3000, true, false, true, 1000, 2000},
                      BoundCase{"FallingAcrossBoth", 3000, 0, true, false, true, 2000, 1000},
                      BoundCase{"RisingEndsAtLowerWithFlag", 0, 1000, true, false, false, 0, 0},
                      BoundCase{"RisingEndsAtLowerWithoutFlag", 0, 1000, false, false, true, 1000, 1000},
                      BoundCase{"RisingStartsAtUpperWithoutFlag", 2000, 3000, false, false, false, 0, 0},
                      BoundCase{"RisingStartsAtUpperWithFlag", 2000, 3000, true, false, true, 2000, 2000},
                      BoundCase{"FallingFromLowerWithFlag", 1000, 0, true, false, false, 0, 0},
                      BoundCase{"FallingFromLowerWithoutFlag", 1000, 0, false, false, true, 1000, 1000},
                      BoundCase{"FallingToUpperWithoutFlag", 3000, 2000, false, false, false, 0, 0},
                      BoundCase{"FallingToUpperWithFlag", 3000, 2000, true, false, true, 2000, 2000},
                      BoundCase{"LevelAtUpperWithFlag", 2000, 2000, true, false, true, 2000, 2000},
                      BoundCase{"LevelAtUpperWithoutFlag", 2000, 2000, false, false, false, 0, 0},
                      BoundCase{"LevelAtLowerWithFlag", 1000, 1000, true, false, false, 0, 0},
                      BoundCase{"LevelAtLowerWithoutFlag", 1000, 1000, false, false, true, 1000, 1000},
                      BoundCase{"Below", 0, 500, true, false, false, 0, 0},
                      BoundCase{"PointCrossing", 0, 3000, true, true, true, 1500, 1500},
                      BoundCase{"PointEndsAtHeightFromBelow", 0, 1500, true, true, false, 0, 0},
                      BoundCase{"PointStartsAtHeightRising", 1500, 3000, true, true, true, 1500, 1500}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(GraphSlicer, NoPieceLeavesTheTargetWithoutABlock)
{
    Edge(0, 0, 0, 100, 0, 100);
    RecordingTarget const t = Cut(5000, 6000);
    EXPECT_EQ(t.blocks, 0);
    // The clear at the start still happens; the second one comes only with kept pieces.
    EXPECT_EQ(t.clears, 1);
}

// Kept pieces go to a target cleared once more, as one block announced with their number.
TEST_F(GraphSlicer, KeptPiecesFollowASecondClearInOneBlockOfTheirNumber)
{
    Edge(0, 0, 0, 100, 0, 3000);
    Edge(0, 500, 3000, 100, 500, 0);
    Edge(0, 900, 5000, 100, 900, 6000); // outside the slab
    RecordingTarget const t = Cut(1000, 2000);
    EXPECT_EQ(t.clears, 2);
    EXPECT_EQ(t.blockSizes, std::vector<unsigned long>{2});
    EXPECT_EQ(t.vectors.size(), 2u);
}

// The mesh slice operator's thin-edge step.
class GraphOperator : public GraphSlicer
{
protected:
    // Static and apart from SliceAt, so that a test can build the same area again and take its
    // expected values from zTop, zBottom and zEffective.
    static M2DSliceZArea Area(std::int64_t z, std::int64_t thickness)
    {
        M2DSliceZAreaTypeInfo info;
        info.Thickness = thickness;
        M2DSliceZArea area;
        area.SetTypeInfo(info);
        area.SetZ(z);
        return area;
    }

    // Builds a new operator for each call and gives it the fixture's options as they stand, so an
    // option set in a test stays in force for its later calls until it is set back.
    M2DSlice SliceAt(std::int64_t z, std::int64_t thickness, MMTransform const* transform = nullptr)
    {
        MStlBaseOperatorCreateSlice op;
        op.SetMesh(&mesh);
        op.SetTransform(transform);
        op.options = options;
        op.SetSliceArea(Area(z, thickness));
        M2DSlice slice;
        op.target = &slice;
        op.Slice(true);
        return slice;
    }
    StlBaseSliceOptions options;
};

TEST_F(GraphOperator, ThinEdgeBecomesAVectorOfTheSlabOrAPointAtTheHeight)
{
    // Along this edge x equals z and y equals 2 * z, which is why the point expected below is
    // (zEffective, 2 * zEffective).
    Edge(0, 0, 0, 10000, 20000, 10000);
    M2DSlice const vectors = SliceAt(5000, 2000);
    ASSERT_EQ(vectors.GetVectors().GetNumBlocks(), 1u);
    M2DSliceVector const v = vectors.GetVectors().GetFirstBlock()->front();
    double const len = std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
    // The xy part of the slab's piece: |edge_xy| * (H - L) / (z1 - z0).
    M2DSliceZArea const area = Area(5000, 2000);
    // Without a slab of some height the expected length would be 0 and the check below would prove
    // little. For a height of 2000 it is 22360.7 * 0.2, about 4472.
    ASSERT_GT(area.zTop, area.zBottom);
    EXPECT_NEAR(len, std::hypot(10000.0, 20000.0) * double(area.zTop - area.zBottom) / 10000.0, 3.0);

    options.sliceGraphToPoints = true;
    M2DSlice const points = SliceAt(5000, 2000);
    ASSERT_EQ(points.GetPoints().GetNumBlocks(), 1u);
    auto const& p = (*points.GetPoints().GetFirstBlock())[0];
    // At the effective height of the area.
    EXPECT_EQ(p.x, area.zEffective);
    EXPECT_EQ(p.y, 2 * area.zEffective);
    EXPECT_EQ(points.GetVectors().GetNumBlocks(), 0u);
}

// An edge that lies wholly inside the slab, above its height, is still cut: the operator gathers the edges
// of the whole slab, not only those crossing its height.
TEST_F(GraphOperator, AnEdgeInsideTheSlabAboveItsHeightIsCutWhole)
{
    Edge(0, 0, 5200, 10000, 0, 5400);
    M2DSlice const slice = SliceAt(5000, 1000);
    ASSERT_EQ(slice.GetVectors().GetNumBlocks(), 1u);
    M2DSliceVector const v = slice.GetVectors().GetFirstBlock()->front();
    // The vector has only x and y, so the rise of 200 does not count and the full 10000 remains.
    EXPECT_NEAR(std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1)), 10000.0, 3.0);
}

TEST_F(GraphOperator, TransformedEdgeFollowsTheTransform)
{
    Edge(0, 0, 0, 0, 0, 10000);
    // Three rows of four, with the shift in the last column: x by 3000, y by -4000. As z does not
    // move, the edge still crosses 5000.
    double const m[12] = {1, 0, 0, 3000, 0, 1, 0, -4000, 0, 0, 1, 0};
    MMTransformMatrix move;
    ASSERT_TRUE(move.MakeFromDouble12(m));
    options.sliceGraphToPoints = true;
    M2DSlice const s = SliceAt(5000, 0, &move);
    ASSERT_EQ(s.GetPoints().GetNumBlocks(), 1u);
    EXPECT_EQ((*s.GetPoints().GetFirstBlock())[0].x, 3000);
    EXPECT_EQ((*s.GetPoints().GetFirstBlock())[0].y, -4000);
}

TEST_F(GraphOperator, ThickEdgesAreNotCutAsVectors)
{
    Edge(0, 0, 0, 0, 0, 10000);
    auto* info = MStlBaseElementInfoStlDependency::CreateInstance(&mesh);
    // The default holds for edges without a thickness of their own, so it makes this edge thick.
    info->GetElementInfo().SetDefaultEdgeThickness(MStlGraphEdgeThickness(400, 400));
    M2DSlice const s = SliceAt(5000, 2000);
    EXPECT_EQ(s.GetVectors().GetNumBlocks(), 0u);
    EXPECT_EQ(s.GetPoints().GetNumBlocks(), 0u);
    info->GetElementInfo().SetDefaultEdgeThickness(MStlGraphEdgeThickness(0, 0));
    // The edge is vertical and its piece has no extent in xy, yet it still counts as a vector
    // block.
    EXPECT_EQ(SliceAt(5000, 2000).GetVectors().GetNumBlocks(), 1u);
}

// A thickness minimum of one unit or more makes an edge without thickness a thick one, cut into a
// contour instead of a vector; without element info every edge is thin, and thin edges are cut only in
// standard storage.
TEST_F(GraphOperator, ThicknessMinimumMakesEveryEdgeThickAndThinEdgesNeedStandardStorage)
{
    Edge(0, 0, 0, 0, 0, 10000);
    M2DSlice const plain = SliceAt(5000, 2000);
    EXPECT_EQ(plain.GetVectors().GetNumBlocks(), 1u);
    EXPECT_EQ(plain.GetBorder().GetNumContours(), 0u);

    auto* info = MStlBaseElementInfoStlDependency::CreateInstance(&mesh);
    info->GetElementInfo().SetDefaultEdgeThickness(MStlGraphEdgeThickness(0, 0));
    // The minimum is a diameter, hence the radius of 1000 in the expected area below.
    options.graphToContours.thicknessMinimum = 2000;
    M2DSlice const raised = SliceAt(5000, 2000);
    EXPECT_EQ(raised.GetVectors().GetNumBlocks(), 0u);
    ASSERT_EQ(raised.GetBorder().GetNumContours(), 1u);
    // The section of a strut of radius 1000, within the polygon's tolerance.
    double const expected = std::numbers::pi * 1000.0 * 1000.0;
    EXPECT_NEAR(SlicerTest::NetArea(raised.GetBorder()), expected, 0.05 * expected);

    // Both the minimum and the element info have to go before the next cut. Otherwise the edge
    // would still be a thick one, and the cut would not show what compact storage does to thin
    // edges.
    options.graphToContours.thicknessMinimum = -1;
    MStlBaseElementInfoStlDependency::DestroyInstance(&mesh);
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Compact, nullptr));
    M2DSlice const compact = SliceAt(5000, 2000);
    EXPECT_EQ(compact.GetVectors().GetNumBlocks(), 0u);
    EXPECT_EQ(compact.GetBorder().GetNumContours(), 0u);
}

// With the graph module switched off the operator cuts no graph edge, thin or thick.
TEST_F(GraphOperator, GraphModuleOffCutsNoEdge)
{
    // Remembers the module's state before switching it off and restores it in the destructor. The
    // setting is shared by the whole process, and the destructor also runs when an ASSERT or
    // GTEST_SKIP leaves the test early.
    struct ModuleOff
    {
        bool const was = TrevAM::Modules::GetModules().GetInfo(TrevAM::eModule::Graphs).enabled;
        ModuleOff() { TrevAM::EnableModule(TrevAM::eModule::Graphs, false); }
        ~ModuleOff() { TrevAM::EnableModule(TrevAM::eModule::Graphs, was); }
    };
    Edge(0, 0, 0, 0, 0, 10000);
    Edge(20000, 0, 0, 20000, 0, 10000);
    auto* info = MStlBaseElementInfoStlDependency::CreateInstance(&mesh);
    // The first edge is thick, the second thin.
    info->GetElementInfo().SetDefaultEdgeThickness(MStlGraphEdgeThickness(0, 0));
    auto* thick = graph->GetFirstEdge();
    // The edge's own thickness overrides the default of 0 set above.
    info->GetElementInfo().SetEdgeThickness(thick->element, MStlGraphEdgeThickness(2000, 2000));
    // The cut with the module on shows that both edges do give output, one contour and one vector
    // block; without it the zeros below could have another cause.
    M2DSlice const on = SliceAt(5000, 2000);
    ASSERT_EQ(on.GetBorder().GetNumContours(), 1u);
    ASSERT_EQ(on.GetVectors().GetNumBlocks(), 1u);
    // Needs a name: an unnamed temporary would be destroyed at the end of this statement and
    // switch the module back on before the cut.
    ModuleOff const off;
    if (TrevAM::ModuleEnabled(TrevAM::eModule::Graphs))
        GTEST_SKIP() << "the debug settings force the graph module on";
    M2DSlice const s = SliceAt(5000, 2000);
    EXPECT_EQ(s.GetBorder().GetNumContours(), 0u);
    EXPECT_EQ(s.GetVectors().GetNumBlocks(), 0u);
    EXPECT_EQ(s.GetPoints().GetNumBlocks(), 0u);
}
} // namespace
