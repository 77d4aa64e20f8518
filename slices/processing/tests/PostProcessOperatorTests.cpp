// The post-processing operator: refused settings, the window walk over a stack into several outputs,
// batch sizes, layer thickness, cancellation, separate skin borders and the per-layer angles.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceLocalBuffer.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include "common/progress/ProgressReporters.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using namespace slicetest;
using namespace M2DSliceStackPostProcess;

namespace
{
// Cancels once it has been polled `after` times (never with a negative count).
class CountingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    explicit CountingDelegate(int after) : m_after(after) {}
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return m_after >= 0 && ++m_polls > m_after; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}

private:
    int m_after;
    mutable std::atomic<int> m_polls{0};
};

// A stack of n square layers of side `side`, `thickness` apart from z = 0.
void FillSquares(M2DSliceStack& stack, int n, std::int64_t thickness, std::int64_t side = 100000)
{
    for (int i = 0; i < n; ++i)
    {
        M2DSliceZArea area(i * thickness);
        area.zTop = i * thickness + thickness;
        M2DSlice* s = stack.AddSlicePosition(area);
        auto border = s->GetBorderUpdate();
        AddContour(*border, RectCW(0, 0, side, side))->SetOuter(true);
    }
}

// Border vector types (Border to BorderAdditionalOutside); hatches and skins are tested elsewhere.
bool IsBorderType(M2DSliceVectorBlock const& b)
{
    std::int32_t const t = b.GetTypeInfo().GetTypeID();
    return t >= e2DSliceVectorTypeBorder && t <= e2DSliceVectorTypeBorderAdditionalOutside;
}

// Length of the border vectors.
double VectorLength(M2DSlice const& s)
{
    double len = 0;
    for (M2DSliceVectorBlock const* b = s.GetVectors().GetFirstBlock(); b; b = b->next)
        for (M2DSliceVector const& v : *b)
            if (IsBorderType(*b))
            len += std::hypot(double(v.x2 - v.x1), double(v.y2 - v.y1));
    return len;
}

// Runs a fresh operator with the given parameters over input into out; a failure carries its error.
::testing::AssertionResult OperateInto(M2DSliceStack& input, Parameters const& q, M2DSliceStack& out)
{
    Operator o;
    o.SetInput(&input);
    o.SetOutputs({&out});
    o.SetParameters(q);
    if (o.Operate(nullptr))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << o.GetLastError();
}

struct OperatorFixture : ::testing::Test
{
    OperatorFixture()
    {
        p.SkinFills.Enabled = false;
        op.SetInput(&input);
        op.SetOutputs({&first, &second});
    }
    Parameters p;
    M2DSliceStack input, first, second;
    Operator op;
};

// ---- refusals ----

struct RefusalRow
{
    char const* name;
    std::function<void(Parameters&)> spoil; // makes the record unrunnable
    char const* field;                      // named in the message
};

class OperatorRefusals : public OperatorFixture, public ::testing::WithParamInterface<RefusalRow>
{
};

TEST_P(OperatorRefusals, NameTheFieldAndWriteNothing)
{
    RefusalRow const& row = GetParam();
    FillSquares(input, 3, 100);
    row.spoil(p);
    op.SetParameters(p);
    EXPECT_FALSE(op.Operate(nullptr));
    EXPECT_NE(op.GetLastError().find(row.field), std::string::npos) << op.GetLastError();
    EXPECT_EQ(first.GetNumSlices(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OperatorRefusals,
    ::testing::Values(
        RefusalRow{"AngleIncrementInterval", [](Parameters& p) { p.Hatching.AngleIncrementInterval = 0; },
                   "Hatching.AngleIncrementInterval"},
        RefusalRow{"WindowSizeZero",
                   [](Parameters& p) {
                       p.Hatching.LimitRotation = true;
                       p.Hatching.WindowSize = 0;
                   },
                   "Hatching.WindowSize"},
        RefusalRow{"WindowSizeAboveTurn",
                   [](Parameters& p) {
                       p.Hatching.LimitRotation = true;
                       p.Hatching.WindowSize = 361;
                   },
                   "Hatching.WindowSize"},
        RefusalRow{"TotalFillWithoutOffset",
                   [](Parameters& p) {
                       p.Borders.TotalFill = true;
                       p.Borders.BorderOffset = 0;
                   },
                   "Borders.BorderOffset"},
        RefusalRow{"GridSizeOfSortXY",
                   [](Parameters& p) {
                       p.VectorSorting.ByRegionSorting.Enabled = true;
                       p.VectorSorting.ByRegionSorting.SortRegionsType = MVectorSorting::ByRegionSorting::SortXY;
                       p.VectorSorting.ByRegionSorting.SortRegionsGridSize = 0;
                   },
                   "SortRegionsGridSize"},
        RefusalRow{"SkinLayerCount", [](Parameters& p) { p.SkinFills.Up.NumLayers = MaxSkinNumLayers + 1; },
                   "SkinFills.Up.NumLayers"}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(OperatorFixture, OperateBeforeSetParametersIsRefused)
{
    FillSquares(input, 2, 100);
    EXPECT_FALSE(op.Operate(nullptr));
    EXPECT_NE(op.GetLastError().find("SetParameters"), std::string::npos);
    EXPECT_EQ(first.GetNumSlices(), 0u);
}

TEST_F(OperatorFixture, MissingInputOrOutputsAreRefused)
{
    op.SetParameters(p);
    op.SetInput(nullptr);
    EXPECT_FALSE(op.Operate(nullptr));
    EXPECT_NE(op.GetLastError().find("input"), std::string::npos);
    FillSquares(input, 1, 100);
    op.SetInput(&input);
    op.SetOutputs({});
    EXPECT_FALSE(op.Operate(nullptr));
    EXPECT_NE(op.GetLastError().find("output"), std::string::npos);
}

TEST_F(OperatorFixture, EmptyInputIsDoneWithoutTouchingTheOutputs)
{
    op.SetParameters(p);
    EXPECT_TRUE(op.Operate(nullptr));
    EXPECT_TRUE(op.GetLastError().empty());
    EXPECT_EQ(first.GetNumSlices(), 0u);
}

// ---- the walk ----

struct WalkRow
{
    char const* name;
    bool threading;   // batches of 3 (default) or of 1
    bool skins;       // look-ahead of the up-skin layers
    int layers;
};

class OperatorWalk : public OperatorFixture, public ::testing::WithParamInterface<WalkRow>
{
};

TEST_P(OperatorWalk, EveryLayerReachesEveryOutputOnce)
{
    WalkRow const& row = GetParam();
    p.SkinFills.Enabled = row.skins;
    p.Borders.NumberOfBorders = 2;
    p.Borders.BorderOffset = 5000;
    FillSquares(input, row.layers, 100);
    ThreadingParameters t;
    t.Enabled = row.threading;
    op.SetThreadingParameters(t);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    EXPECT_EQ(op.GetLayerThickness(), 100);
    ASSERT_EQ(first.GetNumSlices(), unsigned(row.layers));
    ASSERT_EQ(second.GetNumSlices(), unsigned(row.layers));
    for (unsigned long i = 0; i < first.GetNumSlices(); ++i)
    {
        M2DSlice const* a = first.GetSlice(i);
        EXPECT_EQ(a->GetZArea().z, long(i * 100));
        EXPECT_EQ(a->GetZArea().zTop, long(i * 100 + 100)); // the input's whole z area
        // Without skins both borders run all round; skins take the further border out of the top and
        // bottom layers, whose areas are skin.
        double const full = 4 * 100000.0 + 4 * 90000.0;
        if (!row.skins)
            EXPECT_NEAR(VectorLength(*a), full, 1.0) << i;
        else
            EXPECT_GE(VectorLength(*a), 4 * 100000.0 - 1.0) << i;
        EXPECT_TRUE(second.GetSlice(i)->IsEmpty()) << i; // no scan-area split: the second stays empty
    }
    EXPECT_EQ(first.GetSliceParameters()->m_hatchDistanceX, p.Hatching.DistanceX);
    EXPECT_EQ(first.GetSliceParameters()->m_hatchOffsetY, p.Hatching.DistanceY / 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, OperatorWalk,
                         ::testing::Values(WalkRow{"BatchesOfThree", true, false, 7},
                                           WalkRow{"BatchesOfOne", false, false, 7},
                                           WalkRow{"WithSkinLookAhead", true, true, 5},
                                           WalkRow{"FewerLayersThanABatch", true, false, 2}),
                         [](auto const& info) { return std::string(info.param.name); });

// Every output stack carries the hatch settings the slice writers put into their files; the defaults of
// the record there differ from the hatching's, so each field shows whether it was given.
TEST_F(OperatorFixture, EveryOutputCarriesTheHatchSettingsOfTheSliceFiles)
{
    p.Hatching.DistanceX = 3001;
    p.Hatching.DistanceY = 2001;
    p.Hatching.Star.Staggered = false;
    p.Hatching.Star.Alternated = false;
    p.Hatching.Star.Retracted = false;
    p.Hatching.Star.RetractDistance = 700;
    p.Hatching.AlternateXandYLayers = true;
    FillSquares(input, 1, 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    for (M2DSliceStack const* out : {&first, &second})
    {
        MSliceFileParameters const* f = out->GetSliceParameters();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->m_hatchDistanceX, 3001);
        EXPECT_EQ(f->m_hatchDistanceY, 2001);
        EXPECT_EQ(f->m_hatchOffsetX, 1500); // halves, truncated
        EXPECT_EQ(f->m_hatchOffsetY, 1000);
        EXPECT_FALSE(f->m_staggered);
        EXPECT_FALSE(f->m_alternated);
        EXPECT_FALSE(f->m_retracted);
        EXPECT_EQ(f->m_retractDistance, 700);
        EXPECT_TRUE(f->m_alternateXandYLayers);
    }
}

// Each star switch reaches its own field: the staggered one alone set.
TEST_F(OperatorFixture, EachStarSwitchReachesItsOwnFieldOfTheSliceFiles)
{
    p.Hatching.Star.Staggered = true;
    p.Hatching.Star.Alternated = false;
    p.Hatching.Star.Retracted = false;
    FillSquares(input, 1, 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    MSliceFileParameters const* f = first.GetSliceParameters();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->m_staggered);
    EXPECT_FALSE(f->m_alternated);
    EXPECT_FALSE(f->m_retracted);
}

TEST_F(OperatorFixture, AnInputGivenAsItsOwnOutputGetsItsLayersReplaced)
{
    FillSquares(input, 4, 100);
    op.SetOutputs({&input});
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(input.GetNumSlices(), 4u);
    for (unsigned long i = 0; i < 4; ++i)
    {
        EXPECT_EQ(input.GetSlice(i)->GetBorder().GetNumContours(), 0u) << i;
        EXPECT_NEAR(VectorLength(*input.GetSlice(i)), 4 * 100000.0, 1.0) << i;
    }
}

// n layers of two squares side by side, the left one holding a core of set 0.
void FillTwoRegionsWithACore(M2DSliceStack& stack, int n, std::int64_t thickness)
{
    for (int i = 0; i < n; ++i)
    {
        M2DSliceZArea area(i * thickness);
        area.zTop = i * thickness + thickness;
        auto border = stack.AddSlicePosition(area)->GetBorderUpdate();
        AddContour(*border, RectCW(0, 0, 100000, 100000))->SetOuter(true);
        AddContour(*border, RectCW(200000, 0, 300000, 100000))->SetOuter(true);
        M2DSliceContour* core = AddContour(*border, RectCW(30000, 30000, 70000, 70000));
        core->SetOuter(true);
        core->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexCore3D, 0);
    }
}

// Three layers 100 thick of a square holding a core of set 0, the middle one's core 0.5 mm narrower a side.
void FillThreeLayersWithACoreNarrowingOnTheMiddle(M2DSliceStack& stack)
{
    for (int i = 0; i < 3; ++i)
    {
        M2DSliceZArea area(i * 100);
        area.zTop = i * 100 + 100;
        auto border = stack.AddSlicePosition(area)->GetBorderUpdate();
        AddContour(*border, RectCW(0, 0, 100000, 100000))->SetOuter(true);
        std::int64_t const inset = i == 1 ? 35000 : 30000;
        M2DSliceContour* core = AddContour(*border, RectCW(inset, inset, 100000 - inset, 100000 - inset));
        core->SetOuter(true);
        core->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexCore3D, 0);
    }
}

// The core of a set that groups three layers is the area those layers share, hatched on the group's last
// layer: the middle layer's smaller core bounds it.
TEST_F(OperatorFixture, ACoreSetOfThreeLayersHatchesTheSharedAreaOnTheGroupsLastLayer)
{
    input.SetSliceThickness(100); // groups are counted in layers of the stack's thickness
    FillThreeLayersWithACoreNarrowingOnTheMiddle(input);
    // The smallest x of the core's hatch lines per layer; -1 where the layer has none.
    auto coreStarts = [&](std::uint64_t layers) {
        Parameters q = p;
        q.Core3d.emplace_back();
        q.Core3d[0].NumberOfLayers = layers;
        M2DSliceStack out;
        EXPECT_TRUE(OperateInto(input, q, out));
        std::vector<std::int64_t> starts;
        for (unsigned long i = 0; i < out.GetNumSlices(); ++i)
        {
            std::int64_t least = -1;
            for (M2DSliceVectorBlock const* b = out.GetSlice(i)->GetVectors().GetFirstBlock(); b; b = b->next)
                if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatching &&
                    b->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexCore3D) == 0)
                    for (M2DSliceVector const& v : *b)
                        least = least < 0 ? std::min(v.x1, v.x2) : std::min({least, v.x1, v.x2});
            starts.push_back(least);
        }
        return starts;
    };
    std::vector<std::int64_t> const single = coreStarts(1), grouped = coreStarts(3);
    ASSERT_EQ(single.size(), 3u);
    ASSERT_EQ(grouped.size(), 3u);
    // The lines run to the core's edge (within a unit of the clipped end).
    EXPECT_NEAR(double(single[2]), 30000.0, 2.0) << "alone, the last layer hatches its own core";
    EXPECT_EQ(grouped[0], -1);
    EXPECT_EQ(grouped[1], -1);
    EXPECT_NEAR(double(grouped[2]), 35000.0, 2.0) << "grouped, the core is the part all three layers share";
}

// A core that narrows on the middle layer is exposed on the layers below and above it: the operator
// hatches the additional volume there, each layer against its own core.
TEST_F(OperatorFixture, TheAdditionalVolumeFollowsEachLayersOwnCore)
{
    input.SetSliceThickness(100);
    FillThreeLayersWithACoreNarrowingOnTheMiddle(input);
    p.Core3d.emplace_back();
    p.Core3d[0].AdditionalVolume.Enabled = true;
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(first.GetNumSlices(), 3u);
    std::vector<bool> hatched;
    for (unsigned long i = 0; i < 3; ++i)
    {
        std::size_t n = 0;
        for (M2DSliceVectorBlock const* b = first.GetSlice(i)->GetVectors().GetFirstBlock(); b; b = b->next)
            if (b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatchingUp)
                n += b->size();
        hatched.push_back(n > 0);
    }
    EXPECT_EQ(hatched, (std::vector<bool>{true, false, true}));
}

struct OwnOutputRow
{
    char const* name;
    std::int64_t threads;
    int layers; // on two threads, 7 layers leave a last batch of one
};

class OperatorOwnOutput : public OperatorFixture, public ::testing::WithParamInterface<OwnOutputRow>
{
};

// The region sort and the core split read the layer's input slice: an input given as its own output keeps
// it until the layer's toolpaths are made, and gets the toolpaths a separate output gets.
TEST_P(OperatorOwnOutput, GetsTheToolpathsOfASeparateOutput)
{
    OwnOutputRow const& row = GetParam();
    p.VectorSorting.ByRegionSorting.Enabled = true;
    p.VectorSorting.ByRegionSorting.SortRegionsType = MVectorSorting::ByRegionSorting::SortXY;
    p.Core3d.emplace_back();
    p.Core3d[0].Hatching.Angle = 45;
    ThreadingParameters threading;
    threading.NumThreads = row.threads;
    auto run = [&](M2DSliceStack& in, M2DSliceStack& out) {
        Operator o;
        o.SetThreadingParameters(threading);
        o.SetInput(&in);
        o.SetOutputs({&out});
        o.SetParameters(p);
        EXPECT_TRUE(o.Operate(nullptr)) << o.GetLastError();
    };
    M2DSliceStack separateInput, separate;
    FillTwoRegionsWithACore(separateInput, row.layers, 100);
    run(separateInput, separate);
    std::vector<std::string> const expected = Toolpaths(separate);
    ASSERT_EQ(expected.size(), std::size_t(row.layers));
    EXPECT_NE(expected[0].find(" area 1 "), std::string::npos) << "the right square is a region of its own";
    EXPECT_NE(expected[0].find(" core 0:"), std::string::npos) << "the core is hatched with its own set";

    FillTwoRegionsWithACore(input, row.layers, 100);
    run(input, input);
    std::vector<std::string> const own = Toolpaths(input);
    ASSERT_EQ(own.size(), expected.size());
    for (std::size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(own[i], expected[i]) << "layer " << i;
}

INSTANTIATE_TEST_SUITE_P(Rows, OperatorOwnOutput,
                         ::testing::Values(OwnOutputRow{"OneThread", 1, 4}, OwnOutputRow{"TwoThreads", 2, 7}),
                         [](auto const& info) { return std::string(info.param.name); });

// Hatch vectors of a slice.
std::size_t HatchCount(M2DSlice const& s)
{
    std::size_t n = 0;
    for (M2DSliceVectorBlock const* b = s.GetVectors().GetFirstBlock(); b; b = b->next)
        n += b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatching ? b->size() : 0;
    return n;
}

TEST_F(OperatorFixture, OnlyEveryThirdLayerIsHatched)
{
    p.Hatching.DistanceX = p.Hatching.DistanceY = 5000;
    p.Hatching.OnlyHatchMultiplesOf = 3;
    FillSquares(input, 7, 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(first.GetNumSlices(), 7u);
    for (unsigned long i = 0; i < 7; ++i)
    {
        M2DSlice const& s = *first.GetSlice(i);
        bool const hatched = s.GetZArea().z % 300 == 0; // 0, 300, 600
        EXPECT_EQ(HatchCount(s) > 0, hatched) << "z " << s.GetZArea().z;
        EXPECT_NEAR(VectorLength(s), 4 * 100000.0, 1.0) << "every layer keeps its border, z " << s.GetZArea().z;
    }
}

// The multiple counts in layers: with 2, the layers at z 0, 200, 400 are hatched (a multiple of 2 units
// would be every layer); with 1, every layer is.
TEST_F(OperatorFixture, HatchedLayersAreMultiplesOfTheLayerThickness)
{
    p.Hatching.DistanceX = p.Hatching.DistanceY = 5000;
    FillSquares(input, 5, 100);
    for (std::int64_t multiples : {2, 1})
    {
        p.Hatching.OnlyHatchMultiplesOf = multiples;
        M2DSliceStack out;
        ASSERT_TRUE(OperateInto(input, p, out));
        ASSERT_EQ(out.GetNumSlices(), 5u);
        for (unsigned long i = 0; i < 5; ++i)
        {
            M2DSlice const& s = *out.GetSlice(i);
            EXPECT_EQ(HatchCount(s) > 0, s.GetZArea().z % (100 * multiples) == 0)
                << multiples << ", z " << s.GetZArea().z;
        }
    }
}

// Blocks cut where one vector does not start at the end of the one before it: every block is then one
// connected polyline.
TEST_F(OperatorFixture, PolylineBlocksHoldOnlyConnectedVectors)
{
    p.Hatching.DistanceX = p.Hatching.DistanceY = 5000;
    p.VectorSorting.VectorBlockGrouping.SplitInPolylineBlocks = true;
    p.VectorSorting.VectorBlockGrouping.PolylineGapDistance = 0;
    FillSquares(input, 1, 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    M2DSlice const& s = *first.GetSlice(0);
    ASSERT_GT(HatchCount(s), 1u);
    std::size_t blocks = 0;
    for (M2DSliceVectorBlock const* b = s.GetVectors().GetFirstBlock(); b; b = b->next, ++blocks)
        for (std::size_t i = 1; i < b->size(); ++i)
            EXPECT_TRUE((*b)[i].x1 == (*b)[i - 1].x2 && (*b)[i].y1 == (*b)[i - 1].y2)
                << "block " << blocks << " vector " << i;
    EXPECT_GE(blocks, HatchCount(s));
}

// A gap distance wider than the square keeps the hatch lines together: blocks are only cut at larger gaps.
TEST_F(OperatorFixture, PolylineBlocksBridgeGapsUpToTheGapDistance)
{
    p.Hatching.DistanceX = p.Hatching.DistanceY = 5000;
    p.VectorSorting.VectorBlockGrouping.SplitInPolylineBlocks = true;
    p.VectorSorting.VectorBlockGrouping.PolylineGapDistance = 200000;
    FillSquares(input, 1, 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    M2DSlice const& s = *first.GetSlice(0);
    ASSERT_GT(HatchCount(s), 1u);
    std::size_t hatchBlocks = 0;
    for (M2DSliceVectorBlock const* b = s.GetVectors().GetFirstBlock(); b; b = b->next)
        hatchBlocks += b->GetTypeInfo().GetTypeID() == e2DSliceVectorTypeHatching ? 1 : 0;
    EXPECT_LT(hatchBlocks, HatchCount(s));
}

TEST_F(OperatorFixture, ASecondSetParametersKeepsTheFirstSorter)
{
    Parameters byRegion = p;
    byRegion.VectorSorting.ByRegionSorting.Enabled = true;
    byRegion.VectorSorting.ByRegionSorting.SortRegionsType = MVectorSorting::ByRegionSorting::SortXY;
    FillTwoRegionsWithACore(input, 2, 100);
    auto run = [&](std::vector<Parameters const*> const& settings) {
        Operator o;
        M2DSliceStack out;
        o.SetInput(&input);
        o.SetOutputs({&out});
        for (Parameters const* s : settings)
            o.SetParameters(*s);
        EXPECT_TRUE(o.Operate(nullptr)) << o.GetLastError();
        return Toolpaths(out);
    };
    std::vector<std::string> const regions = run({&byRegion}), plain = run({&p});
    ASSERT_NE(regions, plain);
    EXPECT_EQ(run({&byRegion, &p}), regions);
    EXPECT_EQ(run({&p, &byRegion}), plain);
}

// The contour direction comes from the first parameters too: a second SetParameters keeps the first
// contour reordering.
TEST_F(OperatorFixture, ASecondSetParametersKeepsTheFirstContourDirection)
{
    Parameters clockwise = p, counter = p;
    clockwise.VectorSorting.ContourDirection = 0;
    counter.VectorSorting.ContourDirection = 1;
    FillSquares(input, 1, 100);
    auto run = [&](std::vector<Parameters const*> const& settings) {
        Operator o;
        M2DSliceStack out;
        o.SetInput(&input);
        o.SetOutputs({&out});
        for (Parameters const* s : settings)
            o.SetParameters(*s);
        EXPECT_TRUE(o.Operate(nullptr)) << o.GetLastError();
        return Toolpaths(out);
    };
    std::vector<std::string> const cw = run({&clockwise}), ccw = run({&counter});
    ASSERT_NE(cw, ccw);
    EXPECT_EQ(run({&clockwise, &counter}), cw);
    EXPECT_EQ(run({&counter, &clockwise}), ccw);
}

TEST_F(OperatorFixture, ASingleLayerIsATenthOfAMillimetreThick)
{
    FillSquares(input, 1, 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr));
    EXPECT_EQ(op.GetLayerThickness(), 1000);
    EXPECT_EQ(first.GetNumSlices(), 1u);
}

TEST_F(OperatorFixture, CancellationStopsWithinTheFirstBatch)
{
    FillSquares(input, 9, 100);
    op.SetParameters(p);
    // Polls: the loop start, three sub-area steps, then the first layer; the second layer's poll cancels.
    EXPECT_FALSE(op.Operate(std::make_shared<CountingDelegate>(5)));
    EXPECT_TRUE(op.GetLastError().empty());
    EXPECT_LE(first.GetNumSlices(), 3u);
    EXPECT_GE(first.GetNumSlices(), 1u);
    Operator again;
    again.SetInput(&input);
    M2DSliceStack out;
    again.SetOutputs({&out});
    again.SetParameters(p);
    EXPECT_FALSE(again.Operate(std::make_shared<CountingDelegate>(0)));
    EXPECT_EQ(out.GetNumSlices(), 0u);
}

// Notes the value its progress has reached each time a nested progress starts.
class NestingValues : public TrevSDK::Common::IProgressDelegate
{
public:
    explicit NestingValues(std::vector<unsigned long long>& values) : m_values(values) {}
    void OnProgressStart(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const&) override {}
    bool IsProgressCancelled() const override { return false; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const& info) override
    {
        m_values.push_back(info.GetValue());
        return nullptr;
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}

private:
    std::vector<unsigned long long>& m_values;
};

struct ShareRow
{
    char const* name;
    std::int64_t threads; // batches of three layers per thread
    int layers;           // fewer than the last batch's positions
};

void PrintTo(ShareRow const& row, std::ostream* os)
{
    *os << row.name;
}

class OperatorProgressShare : public OperatorFixture, public ::testing::WithParamInterface<ShareRow>
{
};

// The last batch of the walk reaches past the input's end; only the input's layers count, so that a walk
// nested in a caller's progress gives it its share and no more, on one thread and on several.
TEST_P(OperatorProgressShare, IsGivenToTheParentAndNoMore)
{
    ShareRow const& row = GetParam();
    FillSquares(input, row.layers, 100);
    ThreadingParameters threading;
    threading.NumThreads = row.threads;
    op.SetThreadingParameters(threading);
    op.SetParameters(p);
    std::vector<unsigned long long> values;
    {
        TrevSDK::Common::BranchingProgressReporter parent(std::make_shared<NestingValues>(values),
                                                          "PostProcessTest.Parent", true);
        EXPECT_TRUE(op.Operate(parent.CreateNestedDelegate(0.25))) << op.GetLastError();
        parent.CreateNestedDelegate(0.75);
    }
    ASSERT_EQ(first.GetNumSlices(), unsigned(row.layers));
    EXPECT_EQ(values, (std::vector<unsigned long long>{0, 250}));
}

INSTANTIATE_TEST_SUITE_P(Rows, OperatorProgressShare,
                         ::testing::Values(ShareRow{"OneThreadFourLayers", 1, 4},
                                           ShareRow{"FourThreadsSevenLayers", 4, 7}),
                         [](auto const& info) { return std::string(info.param.name); });

// The walk asks for cancellation at the start of each batch, before each layer's sub-areas, before each
// layer's processing, before the window moves and before each layer's ready and rough-skin steps: with
// batches of 3 and no skins, polls 5 to 7 precede layers 0 to 2 and polls 19 to 21 layers 3 to 5. A
// cancelling poll leaves the layers processed before it; one that comes after the last layer (poll 44,
// once the window has run empty) still makes the walk report a cancellation.
TEST_F(OperatorFixture, CancellationIsAskedAtEveryStepOfTheWalk)
{
    FillSquares(input, 9, 100);
    struct Row
    {
        int after; // polls that pass before one cancels (-1: none cancels)
        unsigned long slices;
        bool finished;
    };
    for (Row const& row : {Row{0, 0, false}, Row{4, 0, false}, Row{5, 1, false}, Row{6, 2, false},
                           Row{7, 3, false}, Row{14, 3, false}, Row{18, 3, false}, Row{19, 4, false},
                           Row{21, 6, false}, Row{43, 9, false}, Row{44, 9, true}, Row{-1, 9, true}})
    {
        Operator o;
        M2DSliceStack out;
        o.SetInput(&input);
        o.SetOutputs({&out});
        o.SetParameters(p);
        EXPECT_EQ(o.Operate(std::make_shared<CountingDelegate>(row.after)), row.finished) << row.after;
        EXPECT_EQ(out.GetNumSlices(), row.slices) << row.after;
    }
}

TEST_F(OperatorFixture, SeparateUpSkinBordersReplaceTheUpFacingPieces)
{
    p.SkinFills.Enabled = true;
    p.SkinFills.Up.SplitBorder = true;
    p.SkinFills.Down.NumLayers = 0;
    FillSquares(input, 3, 100);
    auto upFacing = [](M2DSlice const& s) {
        std::size_t n = 0;
        for (M2DSliceVectorBlock const* b = s.GetVectors().GetFirstBlock(); b; b = b->next)
            n += IsBorderType(*b) && b->GetTypeInfo().GetFlag(e2DSliceVectorTypeFlagIsUpFacing) ? b->size() : 0;
        return n;
    };
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(first.GetNumSlices(), 3u);
    std::size_t const plainTop = upFacing(*first.GetSlice(2));
    EXPECT_GT(plainTop, 0u); // the top layer is all up-skin: its border is up-facing

    // The up skin's own borders: none at all, so the top layer loses its up-facing border pieces.
    Parameters q = p;
    q.SkinFills.Up.SeparateBorders = true;
    q.SkinFills.Up.Borders.NumberOfBorders = 0;
    Operator separate;
    M2DSliceStack out;
    separate.SetInput(&input);
    separate.SetOutputs({&out});
    separate.SetParameters(q);
    ASSERT_TRUE(separate.Operate(nullptr)) << separate.GetLastError();
    EXPECT_EQ(upFacing(*out.GetSlice(2)), 0u);
    EXPECT_DOUBLE_EQ(VectorLength(*out.GetSlice(0)), VectorLength(*first.GetSlice(0)));

    // Borders of its own: only their up-facing pieces are added, so the bottom layer, without up-skin,
    // stays as it was while the top layer is up-facing again.
    q.SkinFills.Up.Borders.NumberOfBorders = 2;
    Operator own;
    M2DSliceStack ownOut;
    own.SetInput(&input);
    own.SetOutputs({&ownOut});
    own.SetParameters(q);
    ASSERT_TRUE(own.Operate(nullptr)) << own.GetLastError();
    EXPECT_DOUBLE_EQ(VectorLength(*ownOut.GetSlice(0)), VectorLength(*first.GetSlice(0)));
    EXPECT_GT(upFacing(*ownOut.GetSlice(2)), 0u);
}

// With AdditionalBorders a skin's hatch area lies inside the innermost border as well: the down-skin lines
// of the bottom layer, and the up-skin lines of the top one, end (2 - 1) x 1000 farther in than without.
TEST_F(OperatorFixture, AdditionalBordersMoveTheSkinHatchInsideTheInnermostBorder)
{
    p.SkinFills.Enabled = true;
    p.Borders.NumberOfBorders = 2;
    p.Borders.BorderOffset = 1000;
    FillSquares(input, 3, 100);
    auto lowestEnd = [&](bool up, bool additional) {
        Parameters q = p;
        (up ? q.SkinFills.Down : q.SkinFills.Up).NumLayers = 0;
        (up ? q.SkinFills.Up : q.SkinFills.Down).AdditionalBorders = additional;
        M2DSliceStack out;
        EXPECT_TRUE(OperateInto(input, q, out));
        std::int32_t const type = up ? e2DSliceVectorTypeHatchingUp : e2DSliceVectorTypeHatchingDown;
        std::int64_t least = -1;
        for (M2DSliceVectorBlock const* b = out.GetSlice(up ? 2 : 0)->GetVectors().GetFirstBlock(); b;
             b = b->next)
            if (b->GetTypeInfo().GetTypeID() == type)
                for (M2DSliceVector const& v : *b)
                    least = least < 0 ? std::min(v.y1, v.y2) : std::min({least, v.y1, v.y2});
        return least;
    };
    for (bool up : {false, true})
    {
        std::int64_t const plain = lowestEnd(up, false), inside = lowestEnd(up, true);
        ASSERT_GE(plain, 0) << up;
        // without them the skin's area is the layer's own square: its lines reach its edge at y = 0
        EXPECT_EQ(plain, 0) << up;
        EXPECT_NEAR(double(inside - plain), 1000.0, 2.0) << up;
    }
}

// ---- setters ----

// Sets the parameters, then the starting-point factory over theirs, and runs the operator.
template <typename Operator, typename Parameters>
bool OperateWithStartingPoints(Operator& op, Parameters const& p,
                               boost::shared_ptr<IStartingPointCalculatorFactory> const& factory)
{
    op.SetParameters(p);
    op.SetStartingPointCalculatorFactory(factory);
    return op.Operate(nullptr);
}

// Counts the border starting-point calculators asked for; the contours keep their own starting points.
class CountingStartingPoints : public IStartingPointCalculatorFactory
{
public:
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator>
    CreateBorderStartingPointCalculator(Context const&) override
    {
        ++asked;
        return {};
    }
    int asked = 0;
};

TEST_F(OperatorFixture, AStartingPointFactorySetAfterTheParametersReplacesTheirs)
{
    FillSquares(input, 2, 100);
    auto factory = boost::make_shared<CountingStartingPoints>();
    ASSERT_TRUE(OperateWithStartingPoints(op, p, factory)) << op.GetLastError();
    EXPECT_EQ(factory->asked, 2) << "one border on each of two layers";
}

// Records the layer index and thickness each border starting-point calculator is asked for.
class RecordingStartingPoints : public IStartingPointCalculatorFactory
{
public:
    boost::shared_ptr<M2DSliceUtilities::IContourStartingPointCalculator> CreateBorderStartingPointCalculator(
        Context const& context) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        asked.emplace_back(context.layerIndex, context.layerThickness);
        return {};
    }
    std::vector<std::pair<std::uint64_t, std::int64_t>> asked;

private:
    std::mutex m_mutex;
};

TEST_F(OperatorFixture, BordersAreMadeWithTheLayersIndexAndThickness)
{
    FillSquares(input, 3, 250);
    auto factory = boost::make_shared<RecordingStartingPoints>();
    ASSERT_TRUE(OperateWithStartingPoints(op, p, factory)) << op.GetLastError();
    std::sort(factory->asked.begin(), factory->asked.end());
    EXPECT_EQ(factory->asked,
              (std::vector<std::pair<std::uint64_t, std::int64_t>>{{0, 250}, {1, 250}, {2, 250}}));
}

// The extra border source's slice at a layer's own height trims that layer's second border.
TEST_F(OperatorFixture, TheExtraBorderSourceTrimsTheSecondBorderOfTheLayerAtItsHeight)
{
    p.Borders.NumberOfBorders = 2;
    p.Borders.TrimSecondBorder = true;
    FillSquares(input, 2, 100);
    M2DSliceStack extra;
    M2DSliceZArea area(100);
    area.zTop = 200;
    AddContour(*extra.AddSlicePosition(area)->GetBorderUpdate(), RectCW(-10000, -10000, 50000, 110000))
        ->SetOuter(true);
    op.SetExtraBorderSource(&extra);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(first.GetNumSlices(), 2u);
    EXPECT_LT(VectorLength(*first.GetSlice(1)), VectorLength(*first.GetSlice(0)) - 50000);
}

// Without a factory of their own, borders start at their sharpest corner: the triangle's tip at the
// origin, though its outline starts elsewhere.
TEST_F(OperatorFixture, BordersStartAtTheirSharpestCornerByDefault)
{
    M2DSliceZArea area(0);
    area.zTop = 100;
    AddContour(*input.AddSlicePosition(area)->GetBorderUpdate(), Poly{{0, 100000}, {30000, 100000}, {0, 0}})
        ->SetOuter(true);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    ASSERT_EQ(first.GetNumSlices(), 1u);
    M2DSliceVectorBlock const* b = first.GetSlice(0)->GetVectors().GetFirstBlock();
    while (b != nullptr && !IsBorderType(*b))
        b = b->next;
    ASSERT_NE(b, nullptr);
    ASSERT_GT(b->size(), 0u);
    EXPECT_EQ(b->begin()->x1, 0);
    EXPECT_EQ(b->begin()->y1, 0);
}

// The process-wide default threading reaches the operators made after it: the window creator is asked for
// a window of the batch it gives. An empty creator leaves the one held.
TEST_F(OperatorFixture, LaterOperatorsTakeTheDefaultThreadingAndKeepTheirWindowCreator)
{
    struct RestoreDefault
    {
        ThreadingParameters kept = Operator::GetDefaultThreadingParameters();
        ~RestoreDefault() { Operator::SetDefaultThreadingParameters(kept); }
    } const restore;
    FillSquares(input, 4, 100);
    std::vector<unsigned long> asked;
    auto run = [&] {
        Operator o;
        o.SetInput(&input);
        M2DSliceStack out;
        o.SetOutputs({&out});
        o.SetParameters(p);
        o.SetSliceAreaInfoCalculatorCreator([&](unsigned long batch) {
            asked.push_back(batch);
            return new M2DSliceLocalBuffer(M2DSliceLocalBuffer::Parameters(), batch);
        });
        o.SetSliceAreaInfoCalculatorCreator({});
        EXPECT_TRUE(o.Operate(nullptr)) << o.GetLastError();
        EXPECT_EQ(out.GetNumSlices(), 4u);
    };
    ThreadingParameters off;
    off.Enabled = false;
    Operator::SetDefaultThreadingParameters(off);
    run();
    Operator::SetDefaultThreadingParameters(ThreadingParameters());
    run();
    EXPECT_EQ(asked, (std::vector<unsigned long>{1, 3}));
}

// ---- angles ----

struct AngleRow
{
    char const* name;
    double increment;
    std::int64_t multiples;
    std::vector<double> expected; // per layer
};

class OperatorAngles : public OperatorFixture, public ::testing::WithParamInterface<AngleRow>
{
};

TEST_P(OperatorAngles, TurnPerLayer)
{
    AngleRow const& row = GetParam();
    p.Hatching.AngleIncrement = row.increment;
    p.Hatching.OnlyHatchMultiplesOf = row.multiples;
    FillSquares(input, int(row.expected.size()), 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr));
    for (std::size_t t = 0; t < row.expected.size(); ++t)
    {
        EXPECT_DOUBLE_EQ(op.GetHatchAngle(0, t), row.expected[t]) << t;
        EXPECT_DOUBLE_EQ(op.GetPatternAngle(0, t), row.expected[t]) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OperatorAngles,
                         ::testing::Values(AngleRow{"EveryLayer", 90, 1, {0, 90, 180, 270, 0}},
                                           AngleRow{"EverySecondLayer", 90, 2, {0, 45, 90, 135, 180}},
                                           // Below 1 counts as 1: no division by zero.
                                           AngleRow{"MultiplesZero", 90, 0, {0, 90, 180}},
                                           AngleRow{"MultiplesNegative", 90, -3, {0, 90, 180}}),
                         [](auto const& info) { return std::string(info.param.name); });

// The directions the gas flow and the rotation window give, layer by layer; the increment is 67 degrees.
struct GasFlowRow
{
    char const* name;
    std::function<void(MHatching&)> set;
    M2DSliceGridSplitParameters::MShape shape;
    std::vector<double> hatch, pattern; // per layer
};

class OperatorGasFlowAngles : public OperatorFixture, public ::testing::WithParamInterface<GasFlowRow>
{
};

TEST_P(OperatorGasFlowAngles, TurnPerLayer)
{
    GasFlowRow const& row = GetParam();
    p.Hatching.AngleIncrement = 67;
    row.set(p.Hatching);
    p.Pattern.Type = row.shape;
    FillSquares(input, int(row.hatch.size()), 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    for (std::size_t t = 0; t < row.hatch.size(); ++t)
    {
        EXPECT_NEAR(op.GetHatchAngle(0, t), row.hatch[t], 1e-9) << t;
        EXPECT_NEAR(op.GetPatternAngle(0, t), row.pattern[t], 1e-9) << t;
    }
}

void GasFlowAt30(MHatching& h)
{
    h.ConsiderGasFlow = true;
    h.GasFlowDirection = 390; // a full turn more than 30
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OperatorGasFlowAngles,
    ::testing::Values(
        // Directions 0, 67, 134, 201: square cells take the direction within a quarter turn from the flow.
        GasFlowRow{"SquareCells", GasFlowAt30, M2DSliceGridSplitParameters::Rectangular, {30, 97, 74, 51},
                   {30, 97, 74, 51}},
        // Lines reversed into the half-turn about the flow; stripes about the flow turned a quarter.
        GasFlowRow{"Stripes", GasFlowAt30, M2DSliceGridSplitParameters::Stripe, {0, 67, 314, 21},
                   {180, 67, 134, 201}},
        GasFlowRow{"OtherCells", GasFlowAt30, M2DSliceGridSplitParameters::Hexagonal, {0, 67, 314, 21},
                   {0, 67, 314, 21}},
        GasFlowRow{"WithoutGasFlow", [](MHatching&) {}, M2DSliceGridSplitParameters::Stripe, {0, 67, 134, 201},
                   {0, 67, 134, 201}},
        // A window of 120 degrees about 0: 67 turns back by the window to 307, the next turn from there.
        GasFlowRow{"LimitedRotation",
                   [](MHatching& h) {
                       h.LimitRotation = true;
                       h.GasFlowDirection = 0;
                       h.WindowSize = 120;
                   },
                   M2DSliceGridSplitParameters::Rectangular, {0, 307, 14, 321, 28}, {0, 307, 14, 321, 28}},
        // The first direction is kept in the window too: 90 lies outside it and turns back to 330.
        GasFlowRow{"LimitedRotationFromTheFirstLayer",
                   [](MHatching& h) {
                       h.LimitRotation = true;
                       h.GasFlowDirection = 0;
                       h.WindowSize = 120;
                       h.Angle = 90;
                   },
                   M2DSliceGridSplitParameters::Rectangular, {330, 37, 344}, {330, 37, 344}},
        // Perpendicular limiting: every pass also turns a quarter (0 -> 90 -> 60; 127 -> 37; 104 -> 44).
        GasFlowRow{"LimitedPerpendicularRotation",
                   [](MHatching& h) {
                       h.LimitRotation = true;
                       h.LimitPerpendicular = true;
                       h.GasFlowDirection = 0;
                       h.WindowSize = 120;
                   },
                   M2DSliceGridSplitParameters::Rectangular, {60, 37, 44}, {60, 37, 44}}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(OperatorFixture, CoreSetsWithoutLayersStepAsOne)
{
    MCore3d core;
    core.NumberOfLayers = 0;
    core.Hatching.AngleIncrement = 30;
    p.Core3d.push_back(core);
    FillSquares(input, 3, 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    EXPECT_DOUBLE_EQ(op.GetHatchAngle(1, 2), 60.0);
}

// A core set turns by its own increment, shared out over its layers (0, 45, 90 with 90 over two layers),
// and its own square cells take the chess rule about the flow at 30 while the main pattern has stripes.
TEST_F(OperatorFixture, CoreSetsTurnByTheirOwnIncrementOverTheirLayersWithTheirOwnCellShape)
{
    MCore3d core;
    core.NumberOfLayers = 2;
    core.Hatching.AngleIncrement = 90;
    core.Hatching.ConsiderGasFlow = true;
    core.Hatching.GasFlowDirection = 30;
    core.Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
    p.Pattern.Type = M2DSliceGridSplitParameters::Stripe;
    p.Core3d.push_back(core);
    FillSquares(input, 3, 100);
    op.SetParameters(p);
    ASSERT_TRUE(op.Operate(nullptr)) << op.GetLastError();
    double const expected[] = {30, 75, 30};
    for (std::size_t t = 0; t < 3; ++t)
    {
        EXPECT_DOUBLE_EQ(op.GetHatchAngle(1, t), expected[t]) << t;
        EXPECT_DOUBLE_EQ(op.GetPatternAngle(1, t), expected[t]) << t;
    }
}

struct StripeRow
{
    double angle, expected;
};

TEST_F(OperatorFixture, StripeRuleKeepsDirectionsInTheHalfTurnAboutTheGasFlow)
{
    for (StripeRow const& r : {StripeRow{100, 280}, StripeRow{80, 80}, StripeRow{-90, -90}, StripeRow{90, 270}})
        EXPECT_DOUBLE_EQ(op._AdjustAngleToGasFlowStripe(r.angle, 0, false), r.expected) << r.angle;
    EXPECT_DOUBLE_EQ(op._AdjustAngleToGasFlowChess(100, 30, false), 40.0);
    MPattern chess;
    chess.Type = M2DSliceGridSplitParameters::Rectangular;
    EXPECT_DOUBLE_EQ(op._AdjustAngleToGasFlow(100, 30, &chess, true), 40.0);
}

struct LimitRow
{
    char const* name;
    double gasFlow, window;
    bool perpendicular;
    double angle;
};

class LimitAngle : public OperatorFixture, public ::testing::WithParamInterface<LimitRow>
{
};

TEST_P(LimitAngle, EndsInsideTheWindowAboutTheGasFlow)
{
    LimitRow const& row = GetParam();
    p.Hatching.GasFlowDirection = row.gasFlow;
    p.Hatching.WindowSize = row.window;
    p.Hatching.LimitPerpendicular = row.perpendicular;
    op.SetParameters(p);
    double const x = op._LimitAngleDirection(row.angle);
    double const off = std::fabs(std::fmod(std::fmod(x - row.gasFlow, 360.0) + 540.0, 360.0) - 180.0);
    EXPECT_LE(off, row.window / 2 + 1e-9) << row.name << " gave " << x;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LimitAngle,
    ::testing::Values(LimitRow{"Inside", 0, 120, false, 30}, LimitRow{"TurnedBack", 0, 120, false, 100},
                      // The window reaches past 360 degrees: 330 +- 60.
                      LimitRow{"WrappingWindowKeepsInside", 330, 120, false, 200},
                      LimitRow{"WrappingWindowFromBelow", 330, 120, false, 10},
                      // Quarter turns never land in a window this narrow: the search is bounded.
                      LimitRow{"NarrowPerpendicularIsBounded", 45, 0.5, true, 10},
                      // No window at all: the direction is the gas flow's, without a search.
                      LimitRow{"NoWindowGivesTheGasFlow", 405, 0, false, 10}),
    [](auto const& info) { return std::string(info.param.name); });
} // namespace
