// Hatch layers into vector blocks, the hatch-layer processor's calls and the scan-area split.

#include "PostProcessHatchingSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <boost/any.hpp>

using namespace hatchtest;
using slicetest::RectCW;

namespace
{
// Builds hatch layers and area lists by hand, runs one hatching step on them and compares the
// exact lines, pointers or map entries that come out. Where a step needs settings, a test makes a
// parameter record, points a context at it, completes the context and only then constructs the
// steps object. The context receives a plain pointer, so the shared record has to stay alive until
// the step has run. The layer-processor tests put a recording double into the context to see which
// layers and values reach it. The scan-area tests share a fixture whose single line crosses the
// split position.
MHatchLayer LayerOf(std::vector<MHatchVector> const& lines, std::int64_t spacing, int kind)
{
    MHatchLayer l;
    // Only 0 selects the axes direction; any other value, such as the 2 passed by the quarter-turn
    // test, gives the rotated one.
    if (kind == 0)
        l.SetDirection(MHatchDirection::Axes);
    else
        l.SetDirection(MHatchDirection::Rotated90);
    for (auto const& v : lines)
        l.AddVector(v);
    l.spacing = spacing;
    return l;
}
} // namespace

TEST(HatchLayerToVectors, QuarterTurnMapsLineIntoSlice)
{
    MHatchLayer const l = LayerOf({{100, 0, 500}}, 1000, 2);
    M2DSliceVectorLayer v;
    AddHatchLayerToVectorLayer(l, v, M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching), false, 1, 5);
    ASSERT_EQ(v.GetNumBlocks(), 1u);
    // Under the quarter turn, x runs from start to end and y is -u, so the line (u 100, start 0,
    // end 500) becomes (0, -100) to (500, -100).
    EXPECT_EQ(v.GetFirstBlock()->at(0), M2DSliceVector(0, -100, 500, -100));
}

TEST(HatchLayerToVectors, EmptyLayerAddsNoBlock)
{
    MHatchLayer const l;
    M2DSliceVectorLayer v;
    // Passes true for the joining flag, as the meander rows do: even then a layer without lines
    // must not leave an empty block behind.
    AddHatchLayerToVectorLayer(l, v, M2DSliceVectorTypeInfo(), true, 1, 5);
    EXPECT_EQ(v.GetNumBlocks(), 0u);
}

struct MeanderRow
{
    char const* probe;
    // The factor is held between 1 and maxFactor before it scales the limit, so 0.5 acts as 1 and
    // 10 acts as 5.
    float factor, maxFactor;
    std::int64_t gap; // distance between the facing ends of two neighbouring lines
    bool joined;
};

class MeanderJoin : public ::testing::TestWithParam<MeanderRow>
{
};

TEST_P(MeanderJoin, JoinWithinTheClampedLimit)
{
    MeanderRow const& r = GetParam();
    // Lines 2500 apart; the second starts `gap` beyond the end of the first.
    MHatchLayer const l = LayerOf({{0, 0, 10000}, {2500, 10000 + r.gap, 30000}}, 2500, 0);
    M2DSliceVectorLayer v;
    AddHatchLayerToVectorLayer(l, v, M2DSliceVectorTypeInfo(), true, r.factor, r.maxFactor);
    // Two hatch lines give two vectors, and a join adds a third that connects the end of the first
    // to the start of the second.
    EXPECT_EQ(v.GetFirstBlock()->size(), r.joined ? 3u : 2u) << r.probe;
}

// The rows sit in pairs on both sides of a limit that fits 1.2 x spacing x clamped factor: 1.2 x
// 2500 x 1 = 3000 and 1.2 x 2500 x 5 = 15000. The gap counts along the lines only: at 2999 the
// straight distance between the ends is about 3904, and the lines are still joined.
INSTANTIATE_TEST_SUITE_P(Rows, MeanderJoin,
                         ::testing::Values(MeanderRow{"factor below 1 counts as 1: limit 3000", 0.5f, 5.0f, 2999, true},
                                           MeanderRow{"limit 3000 is exclusive", 0.5f, 5.0f, 3000, false},
                                           MeanderRow{"factor above the largest: limit 15000", 10.0f, 5.0f, 14999, true},
                                           MeanderRow{"beyond 15000", 10.0f, 5.0f, 15000, false}));

namespace
{
// Records every call and hands the layers back as they came.
class RecordingProcessor : public I2DHatchLayerOperatorPostProcess
{
public:
    void Operate(ParameterMap& map, std::vector<MHatchLayer*>& layers, boost::shared_ptr<void> reserved) override
    {
        // Recorded before a layer may be appended below, so the entry shows the list exactly as
        // the step passed it.
        calls.push_back(layers);
        lastMap = map;
        EXPECT_FALSE(reserved);
        // The new layer is handed over as a raw pointer and not deleted here; the step is expected
        // to turn it into a further area.
        if (addLayer)
            layers.push_back(new MHatchLayer());
    }
    // One entry per call, in call order. The pointers are not owned and serve for comparing
    // identity.
    std::vector<std::vector<MHatchLayer*>> calls;
    ParameterMap lastMap;
    bool addLayer = false;
};
} // namespace

TEST(PostProcessHatchLayers, WithoutProcessorTheAreasStayUntouched)
{
    auto p = MakeParameters();
    HatchingContext c;
    c.parameters = p.get();
    HatchingSteps steps(c);
    HatchAreas areas(1);
    areas[0].Area = Layer({RectCW(0, 0, 10, 10)});
    auto t = boost::shared_ptr<M2DSliceUtilities::TransformationVector>(new M2DSliceUtilities::TransformationVector());
    M2DSliceUtilities::TransformationMatrix m;
    m.MakeTranslation(5, 5);
    t->AddTransformation(m);
    // A single matrix is left alone even by _RevertToGridCoordinates, so a vector of two makes the
    // pointer comparison below a better sign that nothing was converted.
    t->AddTransformation(m);
    areas[0].Transformation = t;
    steps._PostProcessHatchLayers(areas, nullptr, nullptr);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].Transformation.get(), t.get());
}

TEST(PostProcessHatchLayers, OneCallPerRunOfEqualCoreIndex)
{
    auto p = MakeParameters();
    p->Core3d.resize(1);
    p->Pattern.Overlap = 77;
    auto processor = boost::shared_ptr<RecordingProcessor>(new RecordingProcessor());
    HatchingContext c;
    c.parameters = p.get();
    c.hatchLayerProcessor = processor;
    HatchingSteps steps(c);
    HatchAreas areas(3);
    for (auto& a : areas)
        a.Area = Layer({RectCW(0, 0, 10, 10)});
    areas[0].CellIndex = 0;
    areas[0].HatchX = std::make_shared<MHatchLayer>();
    areas[1].CellIndex = 1;
    areas[1].HatchY = std::make_shared<MHatchLayer>();
    // Areas 0 and 1 keep the default core index, so this one starts a new run, and three areas
    // lead to two calls.
    areas[2].CoreIndex = 0;
    areas[2].HatchX = std::make_shared<MHatchLayer>();
    areas[2].HatchY = std::make_shared<MHatchLayer>();
    MHatchLayer* const x0 = areas[0].HatchX.get();
    MHatchLayer* const y1 = areas[1].HatchY.get();
    steps._PostProcessHatchLayers(areas, nullptr, nullptr);
    ASSERT_EQ(processor->calls.size(), 2u);
    // The layers arrive as one flat list in area order, without a sign of whether they were held
    // as HatchX or HatchY.
    EXPECT_EQ(processor->calls[0], (std::vector<MHatchLayer*>{x0, y1}));
    EXPECT_EQ(processor->calls[1].size(), 2u);
    // Area 2 held two layers and comes back as two areas with one layer each: 1 + 1 + 2 = 4.
    ASSERT_EQ(areas.size(), 4u);
    EXPECT_EQ(areas[0].HatchX.get(), x0);
    // The same layer object that went in as HatchY returns as HatchX, while the area keeps its
    // cell index.
    EXPECT_EQ(areas[1].HatchX.get(), y1);
    EXPECT_EQ(areas[1].CellIndex, 1);
    for (auto const& a : areas)
        EXPECT_FALSE(a.HatchY);
    EXPECT_EQ(boost::any_cast<bool>(processor->lastMap.at("hatching_gasflow_enabled")), false);
    EXPECT_EQ(boost::any_cast<std::int64_t>(processor->lastMap.at("hatching_x_distance")), p->Core3d[0].Hatching.DistanceX);
}

TEST(PostProcessHatchLayers, FillsTheParameterMapAndAdoptsNewLayers)
{
    auto p = MakeParameters();
    p->Pattern.Overlap = 77;
    p->Pattern.Size = 5000;
    p->Pattern.Type = M2DSliceGridSplitParameters::Stripe;
    auto processor = boost::shared_ptr<RecordingProcessor>(new RecordingProcessor());
    processor->addLayer = true;
    HatchingContext c;
    c.parameters = p.get();
    c.hatchLayerProcessor = processor;
    HatchingSteps steps(c);
    HatchAreas areas(1);
    areas[0].Area = Layer({RectCW(0, 0, 10, 10)});
    areas[0].HatchX = std::make_shared<MHatchLayer>();
    steps._PostProcessHatchLayers(areas, nullptr, nullptr);
    auto const& m = processor->lastMap;
    // any_cast accepts only the exact stored type and throws otherwise, so these checks also fix
    // the types: the overlap is signed, the size unsigned. A missing key makes at() throw.
    EXPECT_EQ(boost::any_cast<std::int64_t>(m.at("pattern_overlap")), 77);
    EXPECT_EQ(boost::any_cast<std::uint64_t>(m.at("pattern_size_x")), 5000u);
    EXPECT_EQ(boost::any_cast<M2DSliceGridSplitParameters::MShape>(m.at("pattern_shape")), M2DSliceGridSplitParameters::Stripe);
    EXPECT_DOUBLE_EQ(boost::any_cast<double>(m.at("pattern_proximity_filter_factor")), 5.0);
    // With the stripe shape the map has no y size at all, so a processor cannot count on finding
    // that key.
    EXPECT_EQ(m.count("pattern_size_y"), 0u);
    EXPECT_EQ(areas.size(), 2u); // the processor's new layer comes back as a copy of area 0
}

TEST(RevertToGridCoordinates, TranslationThenRotationKeepsOnlyTheRotation)
{
    HatchArea a;
    auto t = boost::shared_ptr<M2DSliceUtilities::TransformationVector>(new M2DSliceUtilities::TransformationVector());
    M2DSliceUtilities::TransformationMatrix shift, turn;
    shift.MakeTranslation(300, 700);
    turn.MakeRotation(30);
    // The shift is applied before the turn, which is why it can be added to the line coordinates
    // as it stands, leaving the turn as the whole transformation.
    t->AddTransformation(shift);
    t->AddTransformation(turn);
    a.Transformation = t;
    a.HatchX = std::make_shared<MHatchLayer>();
    a.HatchX->AddVector({10, 0, 100});
    a.HatchY = std::make_shared<MHatchLayer>();
    a.HatchY->SetDirection(-90.0);
    a.HatchY->AddVector({10, 0, 100});
    HatchingSteps::_RevertToGridCoordinates(a);
    // The cast gives null if the transformation is still a vector, so this also checks that a
    // single matrix replaced it.
    auto const* m = dynamic_cast<M2DSliceUtilities::TransformationMatrix const*>(a.Transformation.get());
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(m->b, turn.b);
    // In the default direction u lies along x and the lines run along y, so the shift (300, 700)
    // gives 10 + 300 = 310 and 0 + 700 = 700.
    EXPECT_EQ(a.HatchX->GetVectors()[0].u, 310);
    EXPECT_EQ(a.HatchX->GetVectors()[0].start, 700);
    // At -90 degrees u lies along y and the lines run towards negative x, so the same shift gives
    // 10 + 700 = 710 and 0 - 300 = -300.
    EXPECT_EQ(a.HatchY->GetVectors()[0].u, 710);
    EXPECT_EQ(a.HatchY->GetVectors()[0].start, -300);
}

TEST(RevertToGridCoordinates, SingleMatrixStaysAsItIs)
{
    HatchArea a;
    auto m = boost::shared_ptr<M2DSliceUtilities::TransformationMatrix>(new M2DSliceUtilities::TransformationMatrix());
    m->MakeTranslation(5, 5);
    a.Transformation = m;
    a.HatchX = std::make_shared<MHatchLayer>();
    a.HatchX->AddVector({10, 0, 100});
    HatchingSteps::_RevertToGridCoordinates(a);
    EXPECT_EQ(a.Transformation.get(), m.get());
    // Adding the shift to the line would have made this 15; the matrix still does the placing, so
    // the line must not move too.
    EXPECT_EQ(a.HatchX->GetVectors()[0].u, 10);
}

TEST(SortVectorsInHatchLayer, InversionThenOrderThenRetraction)
{
    auto p = MakeParameters();
    HatchingContext c;
    c.parameters = p.get();
    HatchingSteps steps(c);
    MHatching h = p->Hatching;
    h.Star.Retracted = true;
    h.Star.RetractDistance = 10;
    MHatchLayer x;
    x.AddVector({0, 0, 100});
    x.AddVector({1, 0, 100});
    steps._SortVectorsInHatchLayer(M2DSliceContourLayer(), true, false, &x, nullptr, &h);
    auto const v = x.GetVectors();
    ASSERT_EQ(v.size(), 2u);
    // The inversion reverses the list but not the lines: u = 1 comes first and still ends at its
    // far end, shortened from 100 to 90.
    EXPECT_EQ(v[0].u, 1);
    EXPECT_EQ(v[0].end, 90);
}

// Exactly one ordering, by priority: random order, then the optimised sort, then the meander alternation
// (of the record or of its meanders), else none; each run on the inverted lines.
TEST(SortVectorsInHatchLayer, OneOrderingByPriority)
{
    auto p = MakeParameters();
    HatchingContext c;
    c.parameters = p.get();
    HatchingSteps steps(c);
    // Lines 10 apart; the sort goes on at the nearer piece of the next line, the alternation in list order.
    auto lines = [] {
        MHatchLayer l;
        l.spacing = 10;
        for (MHatchVector const& v : {MHatchVector{0, 0, 10}, MHatchVector{0, 90, 100}, MHatchVector{10, 0, 10},
                                      MHatchVector{20, 0, 100}})
            l.AddVector(v);
        return l;
    };
    // Writes position, start and end of each line in list order, so both a changed order and a
    // turned line alter the text.
    auto text = [](MHatchLayer const& l) {
        std::string t;
        for (MHatchVector const& v : l.GetVectors())
            t += std::to_string(v.u) + ":" + std::to_string(v.start) + ">" + std::to_string(v.end) + " ";
        return t;
    };
    struct Row
    {
        char const* name;
        bool randomize, optimized, alternation, meanders;
        void (MHatchLayer::*ordering)();
    } const rows[] = {{"random first", true, true, true, true, &MHatchLayer::Randomize},
                      {"then the sort", false, true, true, true, &MHatchLayer::Sort},
                      {"then the alternation", false, false, true, false, &MHatchLayer::ZigZag},
                      {"or the meanders", false, false, false, true, &MHatchLayer::ZigZag},
                      {"else none", false, false, false, false, nullptr}};
    std::set<std::string> distinct;
    for (Row const& row : rows)
    {
        MHatching h = p->Hatching;
        h.RandomizeOrder = row.randomize;
        h.OptimizedSorting = row.optimized;
        h.EnabledMeanderAlternation = row.alternation;
        h.Meanders.Enabled = row.meanders;
        MHatchLayer x = lines();
        steps._SortVectorsInHatchLayer(M2DSliceContourLayer(), true, false, &x, nullptr, &h);
        // Built separately from x, so the random row can match only if Randomize gives the same
        // order for the same lines each time.
        MHatchLayer expected = lines();
        expected.Invert(true, false);
        if (row.ordering != nullptr)
            (expected.*row.ordering)();
        EXPECT_EQ(text(x), text(expected)) << row.name;
        // Five rows give four texts because two of them share ZigZag. If two orderings agreed on
        // these lines, a wrong choice would go unnoticed.
        distinct.insert(text(expected));
    }
    EXPECT_EQ(distinct.size(), 4u) << "random, sorted, alternated and plain orders differ";
}

namespace
{
struct ScanSplitFixture : ::testing::Test
{
    std::shared_ptr<Parameters> p = MakeParameters();
    HatchingContext c;
    M2DSlice slice{std::int64_t(0)};
    M2DSlice out0{std::int64_t(0)}, out1{std::int64_t(0)};
    void SetUp() override
    {
        c.parameters = p.get();
        auto v = slice.GetVectorsUpdate();
        M2DSliceVectorBlock* b = v->AddNewBlock();
        // Runs from 50000 to 150000, so a split at 100000 cuts it into two halves of equal length.
        b->push_back(M2DSliceVector(50000, 10, 150000, 10));
    }
};
} // namespace

TEST_F(ScanSplitFixture, OneSplitInXGivesTwoAreasRelativeToTheirSplitLine)
{
    c.scanAreas.ScanAreas.SplitX.push_back({100000, 0});
    HatchingSteps steps(c);
    std::vector<M2DSlice*> outs{&out0, &out1};
    steps._SplitScanAreas(outs, slice, 1);
    ASSERT_EQ(out0.GetVectors().GetNumBlocks(), 1u);
    ASSERT_EQ(out1.GetVectors().GetNumBlocks(), 1u);
    M2DSliceVector const a = out0.GetVectors().GetFirstBlock()->at(0);
    M2DSliceVector const b = out1.GetVectors().GetFirstBlock()->at(0);
    // The smaller and larger x are compared because the direction of a cut piece does not matter
    // here.
    EXPECT_EQ(std::min(a.x1, a.x2), 50000);
    EXPECT_EQ(std::max(a.x1, a.x2), 100000);
    EXPECT_EQ(std::min(b.x1, b.x2), 0);      // moved by -100000
    EXPECT_EQ(std::max(b.x1, b.x2), 50000);
    // The step moves the vectors out of its input, so a caller cannot use the slice's vectors
    // afterwards.
    EXPECT_TRUE(slice.IsEmpty());
}

TEST_F(ScanSplitFixture, NoSplitMovesEverythingIntoTheFirstOutput)
{
    HatchingSteps steps(c);
    std::vector<M2DSlice*> outs{&out0, &out1};
    steps._SplitScanAreas(outs, slice, 0);
    EXPECT_EQ(out0.GetVectors().GetNumVectorsTotal(), 1u);
    EXPECT_TRUE(out1.IsEmpty());
}

TEST_F(ScanSplitFixture, FewerOutputStacksThanScanAreasIsAClearError)
{
    c.scanAreas.ScanAreas.SplitX.push_back({100000, 0});
    // One split in each direction makes 2 x 2 = 4 scan areas, so two outputs are refused and four
    // accepted.
    c.scanAreas.ScanAreas.SplitY.push_back({0, 0});
    HatchingSteps steps(c);
    EXPECT_THROW(steps.Check(2), std::invalid_argument);
    EXPECT_NO_THROW(steps.Check(4));
    std::vector<M2DSlice*> outs{&out0, &out1};
    // The split itself refuses too few outputs as well, and does so before it takes anything from
    // the input.
    EXPECT_THROW(steps._SplitScanAreas(outs, slice, 0), std::invalid_argument);
    EXPECT_FALSE(slice.IsEmpty()); // nothing lost
}
