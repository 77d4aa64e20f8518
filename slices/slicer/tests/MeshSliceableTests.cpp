// The mesh sliceable's checks and reports, and the outside checks of its layers (admesh, shapely).
#include "SlicerTestSupport.h"

#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MMTransformStack.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/SliceDataCaching.h"
#include "slices/sliceprimitives/M2DSlicePrimitiveUtilities.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "slices/slicer/MStlBaseOperatorCreateSlice.h"
#include "testsupport/Admesh.h"
#include "triangles/data/attributes/MStlBaseElementInfo.h"
#include "triangles/data/persistence/MStlIDCard.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/primitives/Tori.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace
{
std::string Scratch(std::string const& name)
{
    char const* dir = std::getenv("TEST_TMPDIR");
    return (std::filesystem::path(dir != nullptr ? dir : std::filesystem::temp_directory_path().string()) /
            name)
        .string();
}

// A box with one wall triangle missing (the last one added): a hole with three open edges.
void MakeOpenBox(MStlBase& mesh)
{
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    mesh.RemoveTriangle(mesh.GetLastTriangle());
}

// Points the context at slice, for a z area 1000 thick at height z.
void Aim(ISliceable::ContextSlice& context, M2DSlice& slice, std::int64_t z)
{
    context.target = &slice;
    M2DSliceZAreaTypeInfo info;
    info.Thickness = 1000;
    context.zArea.SetTypeInfo(info);
    context.zArea.SetZ(z);
}
} // namespace

TEST(MeshSliceable, OpenEdgeFailsTheCheckAsAdmeshReportsIt)
{
    MStlBase mesh;
    MakeOpenBox(mesh);
    ASSERT_EQ(mesh.GetNumTriangles(), 11u);
    MSliceableStlBase sliceable(&mesh, nullptr);
    ISliceable::ContextPreSliceCheck check;
    EXPECT_FALSE(sliceable.PreSliceCheck(check));
    EXPECT_EQ(check.errors, std::vector<std::string>{"Bad edges detected."});

    sliceable.GetOptions().notSolid = true;
    ISliceable::ContextPreSliceCheck relaxed;
    EXPECT_TRUE(sliceable.PreSliceCheck(relaxed));
    EXPECT_TRUE(relaxed.errors.empty());

    if (!TrevTest::HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    std::string const path = Scratch("open-box.stl");
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(&mesh, path));
    std::string report;
    TrevTest::RunAdmesh(path, &report, "-n");
    TrevTest::AdmeshReport const figures = TrevTest::ParseAdmeshReport(report);
    EXPECT_EQ(figures.facets, 11);
    EXPECT_GT(figures.disconnectedEdges[0] + figures.disconnectedEdges[1] + figures.disconnectedEdges[2], 0)
        << report;
}

TEST(MeshSliceable, OpenContoursAreReportedPerZAreaUnlessNotSolid)
{
    MStlBase mesh;
    MakeOpenBox(mesh);
    for (bool notSolid : {false, true})
    {
        MSliceableStlBase sliceable(&mesh, nullptr);
        sliceable.GetOptions().notSolid = notSolid;
        M2DSlice slice;
        ISliceable::ContextSlice context;
        Aim(context, slice, 2000); // both cuts run through the hole in the wall
        EXPECT_TRUE(sliceable.SliceContext(context));
        context.zArea.SetZ(7000);
        EXPECT_TRUE(sliceable.SliceContext(context));
        if (notSolid)
            EXPECT_TRUE(context.errors.empty());
        else
            EXPECT_EQ(context.errors, std::vector<std::string>(2, "Unexpected open contour detected."));
    }
}

// Thick graph edges reach half their largest diameter beyond the mesh, so the extremes grow by that much:
// the default thickness, raised to the options' minimum, raised to every edge's own thickness.
TEST(MeshSliceable, ThickGraphEdgesWidenTheExtremesByHalfTheLargestThickness)
{
    struct Row
    {
        char const* what;
        bool elementInfo;           // the mesh has an element-info dependency
        std::int64_t minimum;       // the options' thicknessMinimum
        long ownDiameter;           // one edge's own first diameter, 0 for none
        long ownSecond;             // and its second
        std::int64_t widening;      // expected growth on every side
    } const rows[] = {
        {"no element info", false, -1, 0, 0, 0},
        {"default (300, 200)", true, -1, 0, 0, 150},
        {"minimum 1000 above the default", true, 1000, 0, 0, 500},
        {"an edge of 4000 above both", true, 1000, 4000, 0, 2000},
        {"an edge whose second diameter is the largest", true, -1, 100, 3000, 1500},
    };
    for (Row const& row : rows)
    {
        MStlBase mesh;
        SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
        MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
        MStlGraph::Node* edge =
            graph->GetEdgeList().AddEdge(mesh.AddPoint(5000, 5000, 0, false), mesh.AddPoint(5000, 5000, 10000, false));
        if (row.elementInfo)
        {
            MStlBaseElementInfo& info = MStlBaseElementInfoStlDependency::CreateInstance(&mesh)->GetElementInfo();
            info.SetDefaultEdgeThickness(MStlGraphEdgeThickness(300, 200));
            if (row.ownDiameter != 0)
                info.SetEdgeThickness(edge->element, MStlGraphEdgeThickness(row.ownDiameter, row.ownSecond));
        }
        MSliceableStlBase sliceable(&mesh, nullptr);
        sliceable.GetOptions().graphToContours.thicknessMinimum = row.minimum;
        std::int64_t e[6];
        sliceable.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
        std::int64_t const w = row.widening;
        EXPECT_EQ((std::vector<std::int64_t>(e, e + 6)),
                  (std::vector<std::int64_t>{-w, 10000 + w, -w, 10000 + w, -w, 10000 + w}))
            << row.what;
    }
}

TEST(MeshSliceable, ZAreasOutsideTheExtremesLeaveTheTargetAlone)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 1000, 10000, 10000, 11000);
    MSliceableStlBase sliceable(&mesh, nullptr);
    std::int64_t e[6];
    sliceable.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    EXPECT_EQ(e[4], 1000);
    EXPECT_EQ(e[5], 11000);
    M2DSliceZAreaTypeInfo info;
    info.Thickness = 100;
    struct Row
    {
        std::int64_t z; // the z area from z to z + 100
        bool sliced;    // the target was cleared and cut
    } const rows[] = {{900, true}, {899, false}, {11000, true}, {11001, false}};
    for (Row const& row : rows)
    {
        M2DSlice slice;
        {
            auto b = slice.GetBorderUpdate();
            b->AddNewContour()->AppendPoint(1, 1); // a marker that a cut would clear
        }
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.zArea.SetTypeInfo(info);
        context.zArea.SetZ(row.z);
        EXPECT_TRUE(sliceable.SliceContext(context));
        bool const markerKept = slice.GetBorder().GetNumContours() == 1 &&
                                slice.GetBorder().GetFirstContour()->GetNumPoints() == 1;
        EXPECT_EQ(markerKept, !row.sliced) << row.z;
    }
}

TEST(MeshSliceable, ContextWithoutTargetSlicesNothing)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    MSliceableStlBase sliceable(&mesh, nullptr);
    ISliceable::ContextSlice context;
    context.zArea.SetZ(5000);
    EXPECT_FALSE(sliceable.SliceContext(context));
    EXPECT_TRUE(context.errors.empty());
}

TEST(MeshSliceable, SupportMeshesCarryTheSupportFlag)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    mesh.GetProperties().SetIsSupport(true);
    MSliceableStlBase sliceable(&mesh, nullptr);
    EXPECT_TRUE(sliceable.GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
    M2DSlice slice;
    ISliceable::ContextSlice context;
    context.target = &slice;
    context.zArea.SetZ(5000);
    sliceable.SliceContext(context);
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
    EXPECT_TRUE(slice.GetBorder().GetFirstContour()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
}

// Shapely, which nobody here wrote, reads our torus layers as polygons: valid, one hole, and the same net
// area as ours.
TEST(MeshSliceable, ShapelyAgreesWithTheTorusLayers)
{
    if (std::system((std::string(TREV_PYTHON3) + " -c 'import shapely' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "python3-shapely is not installed";
    MStlBase mesh;
    ASSERT_TRUE(TrevSDK::Triangles::Primitives::CreateTorus(mesh, MMPoint3d<double>(0, 0, 0), 20, 5, 0.01));
    M2DSliceStack stack;
    MStlBaseOperatorCreateSliceStack op;
    op.mesh = &mesh;
    op.zAreaTypeInfo.Thickness = 2000;
    op.SetTarget(&stack);
    ASSERT_TRUE(op.Operate(nullptr));
    for (std::int64_t z : {-40000, -20000, 0, 20000, 38000})
    {
        M2DSlice const* s = stack.GetSliceAtPosition(z);
        ASSERT_NE(s, nullptr) << z;
        std::string const path = Scratch("torus-" + std::to_string(z) + ".json");
        std::ofstream(path) << SlicerTest::RingsAsJson(s->GetBorder());
        std::string const script =
            "import json,sys\n"
            "from shapely.geometry import Polygon\n"
            "from shapely.ops import unary_union\n"
            "rings=[Polygon(r) for r in json.load(open(sys.argv[1]))]\n"
            "rings.sort(key=lambda p: -p.area)\n"
            "outer=rings[0]\n"
            "holes=[r for r in rings[1:] if outer.contains(r)]\n"
            "poly=Polygon(outer.exterior.coords,[h.exterior.coords for h in holes])\n"
            "print(len(rings), len(poly.interiors), int(poly.is_valid), '%.1f' % poly.area)\n";
        std::string const scriptPath = Scratch("area.py");
        std::ofstream(scriptPath) << script;
        std::string const out =
            TrevTest::CommandOutput(std::string(TREV_PYTHON3) + " " + scriptPath + " " + path);
        int rings = 0, interiors = 0, valid = 0;
        double area = 0;
        ASSERT_EQ(std::sscanf(out.c_str(), "%d %d %d %lf", &rings, &interiors, &valid, &area), 4) << out;
        EXPECT_EQ(rings, 2);
        EXPECT_EQ(interiors, 1);
        EXPECT_EQ(valid, 1);
        double const ours = SlicerTest::NetArea(s->GetBorder());
        double perimeter = 0;
        for (M2DSliceContour const* c = s->GetBorder().GetFirstContour(); c; c = c->GetNextContour())
        {
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
                perimeter += std::hypot(double(p->next->x - p->x), double(p->next->y - p->y));
        }
        // Perimeter x 0.001 mm, in square internal units.
        EXPECT_NEAR(area, ours, perimeter * 10.0) << z;
    }
}

// With a registered cache database, a second slicing of the same mesh, transform and z-area type is
// answered from the cache: the mesh is not cut (its triangles keep the status bytes set before).
TEST(MeshSliceable, RegisteredCacheAnswersTheSecondRun)
{
    DatabaseCachedSliceStacks database(true);
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    auto run = [&mesh] {
        M2DSliceStack stack;
        MStlBaseOperatorCreateSliceStack op;
        op.mesh = &mesh;
        op.zAreaTypeInfo.Thickness = 1000;
        op.SetTarget(&stack);
        EXPECT_TRUE(op.Operate(nullptr));
        return SlicerTest::NetArea(stack.GetSlice(3ul)->GetBorder());
    };
    double const first = run();
    EXPECT_EQ(database.GetSize(), 1u);
    // The first run stored its slices under the key of the mesh, no transform and the z-area type.
    {
        M2DSliceZAreaTypeInfo info;
        info.Thickness = 1000;
        CachedSliceStackKeyInfo key;
        key.Init(SliceDataCaching::CacheTypeSlicingStlBase, *MStlRevisionSystem::GetIDCard(mesh), nullptr,
                 info);
        CachedSliceStack* cached =
            SliceDataCaching::FindSuitedCachedStack(CachedSliceStackSelectorDefault(key));
        ASSERT_NE(cached, nullptr);
        std::vector<M2DSliceZArea> areas;
        Create2DSliceZAreaList(areas, 0, 10000, info);
        M2DSlice stored;
        EXPECT_TRUE(cached->GetSlice(stored, areas[3], nullptr));
        EXPECT_DOUBLE_EQ(SlicerTest::NetArea(stored.GetBorder()), first);
    }
    mesh.InitStatusOfTriangles(77);
    EXPECT_DOUBLE_EQ(run(), first);
    EXPECT_EQ(database.GetSize(), 1u);
    EXPECT_EQ(mesh.GetSurface(0)->GetBeginTriangle()->element.GetStatus(), 77);
}

TEST(MeshSliceable, ExtremesUnderATranslationMatchThoseOfEveryMovedPoint)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, -300, 0, 1000, 10000, 7000, 11000);
    double const moves[][3] = {{1000, -2000.5, 0.25}, {-0.75, 0, 0}, {0, 0, 0}};
    for (auto const& move : moves)
    {
        MMTransformMatrix matrix;
        matrix.MakeTranslation(MMPoint3d<double>(move[0], move[1], move[2]));
        // A stack of the same matrix takes the way over every point.
        MMTransformStack stack;
        stack.PostMultiply(matrix);
        MSliceableStlBase const byMatrix(&mesh, &matrix);
        MSliceableStlBase const byPoints(&mesh, &stack);
        std::int64_t a[6], b[6];
        byMatrix.GetExtremes(a[0], a[1], a[2], a[3], a[4], a[5]);
        byPoints.GetExtremes(b[0], b[1], b[2], b[3], b[4], b[5]);
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(a[k], b[k]) << move[0] << " " << move[1] << " " << move[2] << " #" << k;
    }
    // Without vertices a translated mesh keeps the 32-bit limits, as any transformed one does.
    MStlBase empty;
    MMTransformMatrix matrix;
    matrix.MakeTranslation(MMPoint3d<double>(1000, 0, 0));
    MSliceableStlBase const moved(&empty, &matrix);
    std::int64_t e[6];
    moved.GetExtremes(e[0], e[1], e[2], e[3], e[4], e[5]);
    EXPECT_EQ((std::vector<std::int64_t>(e, e + 6)),
              (std::vector<std::int64_t>{2147483647, -2147483648LL, 2147483647, -2147483648LL, 2147483647,
                                         -2147483648LL}));
}

// A mesh held on disk is brought back once for the stack and cut for every z area then; it goes back to
// disk afterwards, and its layers are those of the same mesh in memory.
TEST(MeshSliceable, AMeshOnDiskIsCutAheadForTheWholeStack)
{
    auto slice = [](MStlBase& mesh) {
        MSliceableStlBase sliceable(&mesh, nullptr);
        M2DSliceStack stack;
        MOperatorCreateSliceStack op;
        op.sliceable = &sliceable;
        op.SetTarget(&stack);
        op.zAreaTypeInfo.Thickness = 1000;
        EXPECT_TRUE(op.Operate(nullptr));
        std::vector<double> areas;
        for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
            areas.push_back(SlicerTest::NetArea(stack.GetSlice(i)->GetBorder()));
        return areas;
    };
    MStlBase inMemory, onDisk;
    for (MStlBase* mesh : {&inMemory, &onDisk})
    {
        SlicerTest::AddBox(*mesh, 0, 0, 0, 10000, 10000, 5000);
        SlicerTest::AddBox(*mesh, 20000, 0, 0, 25000, 5000, 10000);
    }
    std::vector<double> const expected = slice(inMemory);
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_NEAR(expected[2], 1e8 + 2.5e7, 1.0);
    EXPECT_NEAR(expected[7], 2.5e7, 1.0);
    ASSERT_TRUE(onDisk.GetHybrid().SwitchToOnDisk(nullptr));
    EXPECT_EQ(slice(onDisk), expected);
    EXPECT_EQ(onDisk.GetHybrid().GetState(), MStlHybrid::OnDisk);
}

namespace
{
// Gives the thickness step to a slice made by hand.
class ThickeningSliceable : public MSliceableStlBase
{
public:
    ThickeningSliceable(MStlBase const* mesh, std::int64_t width) : MSliceableStlBase(mesh, nullptr)
    {
        createThickness = true;
        thickness = width;
    }
    void Thicken(M2DSlice& slice) const { _CreateThickness(slice); }
};
} // namespace

// Vectors and closed rings become bands of the width around their lines; points become squares of the
// width, of their block's type, that are not offset; nothing of the vectors and points stays.
TEST(MeshSliceableThickness, VectorsRingsAndPointsGetTheirWidth)
{
    MStlBase mesh;
    M2DSlice slice(M2DSliceZArea(0));
    slice.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(0, -50000, 10000, -50000));
    {
        auto border = slice.GetBorderUpdate();
        M2DSliceContour* ring = border->AddNewContour();
        M2DSliceUtilities::CreateRectangle(*ring, 0, 0, 10000, 10000);
        ring->SetOuter(true);
    }
    {
        auto points = slice.GetPointsUpdate();
        M2DSlicePointBlock* block = points->AddNewBlock();
        block->resize(1, M2DSlicePoint());
        (*block)[0].x = 50000;
        (*block)[0].y = 50000;
        block->GetTypeInfo().SetType(e2DSliceVectorTypeHatching);
    }
    ThickeningSliceable sliceable(&mesh, 100);
    sliceable.Thicken(slice);
    EXPECT_EQ(slice.GetVectors().GetNumBlocks(), 0u);
    EXPECT_EQ(slice.GetPoints().GetNumBlocks(), 0u);

    // The square of the point: side 100 about it, with the block's type.
    M2DSliceContour const* square = nullptr;
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr;
         c = c->GetNextContour())
        if (c->GetFirstPoint()->x > 40000)
            square = c;
    ASSERT_NE(square, nullptr);
    EXPECT_EQ(square->GetTypeInfo().GetTypeID(), e2DSliceVectorTypeHatching);
    std::int64_t box[4] = {square->GetFirstPoint()->x, square->GetFirstPoint()->y, square->GetFirstPoint()->x,
                           square->GetFirstPoint()->y};
    M2DSliceContourPoint const* p = square->GetFirstPoint();
    for (std::uint64_t i = 0; i < square->GetNumPoints(); ++i, p = p->next)
    {
        box[0] = std::min(box[0], p->x);
        box[1] = std::min(box[1], p->y);
        box[2] = std::max(box[2], p->x);
        box[3] = std::max(box[3], p->y);
    }
    EXPECT_EQ((std::vector<std::int64_t>(box, box + 4)),
              (std::vector<std::int64_t>{49950, 49950, 50050, 50050}));

    // The segment's band (about 100 x 10000) and the ring's band (about 100 around 40000 of line) add up
    // with the square; rounded ends and corners add a little.
    double const bands = 100.0 * 10000.0 + 100.0 * 40000.0 + 100.0 * 100.0;
    EXPECT_NEAR(SlicerTest::NetArea(slice.GetBorder()), bands, bands * 0.02);
    int outer = 0, holes = 0, open = 0;
    SlicerTest::CountContours(slice.GetBorder(), outer, holes, open);
    EXPECT_EQ(open, 0);
    EXPECT_EQ(outer, 3) << "the segment's band, the ring's band and the square";
    EXPECT_EQ(holes, 1) << "the inside of the ring's band";
}

// Without the switch, or with no width, the slice is left as it is.
TEST(MeshSliceableThickness, NothingChangesWithoutTheSwitchOrAWidth)
{
    MStlBase mesh;
    for (auto [on, width] : {std::pair{false, std::int64_t(100)}, std::pair{true, std::int64_t(0)}})
    {
        M2DSlice slice(M2DSliceZArea(0));
        slice.GetVectorsUpdate()->AddNewBlock()->push_back(M2DSliceVector(0, 0, 10000, 0));
        ThickeningSliceable sliceable(&mesh, width);
        sliceable.createThickness = on;
        sliceable.Thicken(slice);
        EXPECT_EQ(slice.GetVectors().GetNumVectorsTotal(), 1u) << on;
        EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u) << on;
    }
}

// The sliceable's type is merged into the target's default: the target's own flags stay on the contours.
TEST(MeshSliceable, ItsTypeIsMergedIntoTheTargetsDefault)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    MSliceableStlBase sliceable(&mesh, nullptr);
    M2DSlice slice;
    M2DSliceVectorTypeInfo flagged(e2DSliceVectorTypeBorder);
    flagged.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    slice.GetBorderUpdate()->SetDefaultTypeInfo(flagged);
    ISliceable::ContextSlice context;
    context.target = &slice;
    context.zArea.SetZ(5000);
    sliceable.SliceContext(context);
    ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
    EXPECT_TRUE(slice.GetBorder().GetFirstContour()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport));
}

// The one-call operator hands its solidity switch, its type and its progress format on, and leaves the mesh
// in standard storage.
TEST(MeshSliceStackOperator, HandsItsSettingsOnAndLeavesTheMeshInStandardStorage)
{
    for (bool notSolid : {false, true})
    {
        MStlBase open;
        MakeOpenBox(open);
        M2DSliceStack stack;
        MStlBaseOperatorCreateSliceStack op;
        op.mesh = &open;
        op.zAreaTypeInfo.Thickness = 1000;
        op.notSolid = notSolid;
        op.SetTarget(&stack);
        EXPECT_EQ(op.Operate(nullptr), notSolid)
            << "the bad-edge check is skipped only for non-solid geometry";
    }

    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    mesh.GetProperties().SetIsSupport(true);
    ASSERT_TRUE(mesh.GetHybrid().SwitchToCompact(nullptr));
    M2DSliceStack stack;
    MStlBaseOperatorCreateSliceStack op;
    op.mesh = &mesh;
    op.zAreaTypeInfo.Thickness = 1000;
    op.progressFormat = "%sLayer %lu of %lu\n";
    op.SetTarget(&stack);
    ::testing::internal::CaptureStdout();
    bool const done = op.Operate(nullptr);
    std::string const printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    EXPECT_EQ(mesh.GetHybrid().GetState(), MStlHybrid::Standard);
    EXPECT_EQ(printed.rfind("Layer 1 of ", 0), 0u) << printed;
    ASSERT_GT(stack.GetNumSlices(), 3u);
    M2DSliceContour const* c = stack.GetSlice(3ul)->GetBorder().GetFirstContour();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetTypeInfo(), M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder))
        << "the support flag is dropped";
}

// The one-call operator hands its vector-block switch on: a non-solid cut of two boxes gives a block of
// vectors per box.
TEST(MeshSliceStackOperator, HandsItsVectorBlockSwitchOn)
{
    MStlBase pair;
    SlicerTest::AddBox(pair, 0, 0, 0, 10000, 10000, 10000);
    SlicerTest::AddBox(pair, 20000, 0, 0, 30000, 10000, 10000);
    for (bool perContour : {false, true})
    {
        M2DSliceStack stack;
        MStlBaseOperatorCreateSliceStack op;
        op.mesh = &pair;
        op.zAreaTypeInfo.Thickness = 1000;
        op.notSolid = true;
        op.vectorBlockPerContour = perContour;
        op.SetTarget(&stack);
        ASSERT_TRUE(op.Operate(nullptr));
        ASSERT_GT(stack.GetNumSlices(), 3u);
        M2DSlice const& slice = *stack.GetSlice(3ul);
        EXPECT_EQ(slice.GetBorder().GetNumContours(), 0u);
        EXPECT_EQ(slice.GetVectors().GetNumVectorsTotal(), 8u);
        EXPECT_EQ(slice.GetVectors().GetNumBlocks(), perContour ? 2u : 1u) << perContour;
    }
}

// A worker copy cuts as the sliceable does: its options and its thickness go with it.
TEST(MeshSliceable, AWorkerCopyCutsAsTheSliceableDoes)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    SlicerTest::AddBox(mesh, 20000, 0, 0, 30000, 10000, 10000);
    struct Cut
    {
        std::uint64_t contours, vectors, blocks;
        double area;
        bool operator==(Cut const&) const = default;
    };
    auto cut = [](ISliceable const& s) {
        M2DSlice slice;
        ISliceable::ContextSlice context;
        Aim(context, slice, 5000);
        s.SliceContext(context);
        Cut c{slice.GetBorder().GetNumContours(), slice.GetVectors().GetNumVectorsTotal(),
              slice.GetVectors().GetNumBlocks(), SlicerTest::NetArea(slice.GetBorder())};
        return c;
    };
    for (bool thick : {false, true})
    {
        MSliceableStlBase sliceable(&mesh, nullptr);
        sliceable.GetOptions().notSolid = true;
        sliceable.GetOptions().vectorBlockPerContour = true;
        sliceable.createThickness = thick;
        sliceable.thickness = 100;
        std::shared_ptr<ISliceable const> const copy = sliceable.CreateWorkerCopy();
        ASSERT_NE(copy, nullptr);
        Cut const own = cut(sliceable);
        if (thick)
        {
            EXPECT_EQ(own.vectors, 0u);
            EXPECT_NEAR(own.area, 2 * 100.0 * 40000.0, 2 * 100.0 * 40000.0 * 0.05);
        }
        else
        {
            EXPECT_EQ(own.contours, 0u);
            EXPECT_EQ(own.vectors, 8u);
            EXPECT_EQ(own.blocks, 2u);
        }
        EXPECT_TRUE(cut(*copy) == own) << thick;
    }
}

// A worker copy gives its cut the sliceable's type as it stands, not the one a new sliceable of the mesh
// would start with: a support mesh given a plain hatching type is cut as plain hatching by both.
TEST(MeshSliceable, AWorkerCopyTypesItsCutAsTheSliceableDoes)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    mesh.GetProperties().SetIsSupport(true);
    MSliceableStlBase sliceable(&mesh, nullptr);
    sliceable.SetTypeInfo(M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
    std::shared_ptr<ISliceable const> const copy = sliceable.CreateWorkerCopy();
    ASSERT_NE(copy, nullptr);
    for (ISliceable const* s : {static_cast<ISliceable const*>(&sliceable), copy.get()})
    {
        M2DSlice slice;
        ISliceable::ContextSlice context;
        context.target = &slice;
        context.zArea.SetZ(5000);
        s->SliceContext(context);
        ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
        EXPECT_EQ(slice.GetBorder().GetFirstContour()->GetTypeInfo(),
                  M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching))
            << (s == copy.get() ? "copy" : "sliceable");
    }
}

// The plane cut runs unless both the non-solid and the outline switch are set; non-solid contours become
// vectors, one block per contour when asked, also in compact storage; the type replaces the target's
// default unless merging is asked for.
TEST(MeshSliceOperator, SwitchesChooseTheCutAndItsOutput)
{
    MStlBase mesh;
    SlicerTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    MStlBase pair;
    SlicerTest::AddBox(pair, 0, 0, 0, 10000, 10000, 10000);
    SlicerTest::AddBox(pair, 20000, 0, 0, 30000, 10000, 10000);
    ASSERT_TRUE(pair.GetHybrid().SwitchToCompact(nullptr));
    M2DSliceZAreaTypeInfo info;
    info.Thickness = 1000;
    M2DSliceZArea area;
    area.SetTypeInfo(info);
    area.SetZ(5000);
    struct Row
    {
        MStlBase* mesh;
        bool notSolid, outlines, blockPerContour;
        std::uint64_t contours, vectors, blocks;
    } const rows[] = {
        {&mesh, false, false, false, 1, 0, 0},
        {&mesh, false, true, false, 1, 0, 0}, // outlines need both switches: a solid cut
        {&mesh, true, false, false, 0, 4, 1}, // the square as four vectors
        {&pair, true, false, true, 0, 8, 2},  // compact: a block per square
    };
    for (Row const& row : rows)
    {
        MStlBaseOperatorCreateSlice op;
        op.SetMesh(row.mesh);
        op.options.notSolid = row.notSolid;
        op.options.trianglesToContours = row.outlines;
        op.options.vectorBlockPerContour = row.blockPerContour;
        op.SetSliceArea(area);
        M2DSlice slice;
        op.target = &slice;
        op.Slice(true);
        EXPECT_EQ(slice.GetBorder().GetNumContours(), row.contours) << row.notSolid << row.outlines;
        EXPECT_EQ(slice.GetVectors().GetNumVectorsTotal(), row.vectors) << row.notSolid << row.outlines;
        EXPECT_EQ(slice.GetVectors().GetNumBlocks(), row.blocks) << row.notSolid << row.outlines;
    }

    M2DSliceVectorTypeInfo flagged(e2DSliceVectorTypeBorder);
    flagged.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    for (bool merge : {false, true})
    {
        MStlBaseOperatorCreateSlice op;
        op.SetMesh(&mesh);
        op.SetSliceArea(area);
        op.typeInfo = M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder);
        op.mergeTypeInfo = merge;
        M2DSlice slice;
        slice.GetBorderUpdate()->SetDefaultTypeInfo(flagged);
        op.target = &slice;
        op.Slice(true);
        ASSERT_EQ(slice.GetBorder().GetNumContours(), 1u);
        EXPECT_EQ(slice.GetBorder().GetFirstContour()->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsSupport),
                  merge);
    }
}
