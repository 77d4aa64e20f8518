// The generic slicer: the decorator chain the parameters ask for, the target stacks it makes, and
// slicing a part instance of a build database.

#include "am/buildprocessing/GenericSlicer.h"

#include "BuildProcessingTestSupport.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/ISliceable.h"
#include "testsupport/CancellingDelegate.h"

#include <array>

namespace
{

using namespace BuildProcessingTest;

/// A square prism x 100 .. 300, y -50 .. 50, z 0 .. 1 mm (internal units for x and y), in `targets`
/// targets, the first of which gets the square.
class SquareSliceable : public ISliceable
{
public:
    explicit SquareSliceable(unsigned long targets = 1) : m_targets(targets) {}

protected:
    unsigned long _GetNumPreferredTargets() const override { return m_targets; }
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override
    {
        xMin = 100, xMax = 300, yMin = -50, yMax = 50, zMin = 0, zMax = Mm(1);
    }
    bool _OnSliceContext(ContextSlice& context) const override
    {
        auto update = context.target->GetBorderUpdate();
        M2DSliceContour* c = update->AddNewContour();
        c->AppendPoint(100, -50);
        c->AppendPoint(100, 50);
        c->AppendPoint(300, 50);
        c->AppendPoint(300, -50);
        c->SetClosed(true);
        c->SetOuter(true);
        return true;
    }

private:
    unsigned long m_targets;
};

M2DSliceXYArea FirstLayerArea(std::vector<boost::shared_ptr<M2DSliceStack>> const& stacks)
{
    EXPECT_FALSE(stacks.empty());
    EXPECT_GT(stacks[0]->GetNumSlices(), 0u);
    return stacks[0]->GetSlice(0)->GetXYArea();
}

// Layers of 0.2 mm without gap filling: the square stays a plain square.
GenericBuildParameters::ParametersSlicing SquareSlicing()
{
    GenericBuildParameters::ParametersSlicing slicing;
    slicing.Thickness = Mm(0.2);
    slicing.fixing.gapFill.enabled = false;
    return slicing;
}

// Slices the square through the slicer's whole chain and expects the extent of its first layer.
void ExpectFirstLayerArea(GenericBuildParameters::ParametersPreSlicing pre,
                          GenericBuildParameters::ParametersSlicing slicing, M2DSliceXYArea const& area)
{
    GenericProcessing::GenericSlicer slicer(pre, slicing);
    auto chain = slicer._Decorate(std::make_shared<SquareSliceable>());
    std::vector<boost::shared_ptr<M2DSliceStack>> stacks;
    ASSERT_TRUE(slicer._Slice(stacks, *chain, nullptr));
    EXPECT_EQ(FirstLayerArea(stacks), area);
}

struct ChainRow
{
    char const* what;
    double scaleX, scaleY, scaleZ;
    int centre;            // ScaleCenter
    M2DSliceXYArea area;   // of the first layer
};

class SlicerChain : public ::testing::TestWithParam<ChainRow>
{
};

TEST_P(SlicerChain, ScalesAboutTheChosenCentre)
{
    ChainRow const& row = GetParam();
    GenericBuildParameters::ParametersPreSlicing pre;
    pre.scaling.x = row.scaleX;
    pre.scaling.y = row.scaleY;
    pre.scaling.z = row.scaleZ;
    pre.scaling.scaleCenter = row.centre;
    ExpectFirstLayerArea(pre, SquareSlicing(), row.area);
}

INSTANTIATE_TEST_SUITE_P(Rows, SlicerChain,
                         ::testing::Values(
                             // all factors 1: the bare sliceable
                             ChainRow{"none", 1.0, 1.0, 1.0, 0, {100, 300, -50, 50}},
                             // only z scaled: the x-y factors stay 1 about the origin
                             ChainRow{"z only", 1.0, 1.0, 1.02, 0, {100, 300, -50, 50}},
                             // about the origin
                             ChainRow{"origin", 2.0, 2.0, 1.0, 0, {200, 600, -100, 100}},
                             // one factor alone is enough
                             ChainRow{"y only", 1.0, 2.0, 1.0, 0, {100, 300, -100, 100}},
                             // about the middle of the part's extremes, (200, 0)
                             ChainRow{"centre of part", 2.0, 2.0, 1.0, 1, {0, 400, -100, 100}}));

// A z factor alone scales the height: the 1 mm prism at 1.5 is 0.5 mm higher, two layers more.
TEST(GenericSlicer, AZFactorAloneScalesTheHeight)
{
    std::vector<unsigned long> layers;
    for (double z : {1.0, 1.5})
    {
        GenericBuildParameters::ParametersPreSlicing pre;
        pre.scaling.z = z;
        GenericBuildParameters::ParametersSlicing slicing = SquareSlicing();
        GenericProcessing::GenericSlicer slicer(pre, slicing);
        auto chain = slicer._Decorate(std::make_shared<SquareSliceable>());
        std::vector<boost::shared_ptr<M2DSliceStack>> stacks;
        ASSERT_TRUE(slicer._Slice(stacks, *chain, nullptr));
        ASSERT_EQ(stacks.size(), 1u);
        layers.push_back(stacks[0]->GetNumSlices());
    }
    EXPECT_EQ(layers, (std::vector<unsigned long>{7, 9}));
}

TEST(GenericSlicer, OnlyPointReductionStillPassesTheContourFilterSwitchedOff)
{
    GenericBuildParameters::ParametersSlicing slicing = SquareSlicing();
    slicing.filtering.pointReduction.enabled = true;
    slicing.filtering.pointReduction.tolerance = 10;
    // thresholds that would remove the square if the filter were on
    slicing.filtering.contourFilter.minLengthOuterClosed = 1000000;
    ExpectFirstLayerArea({}, slicing, M2DSliceXYArea{100, 300, -50, 50});
}

TEST(GenericSlicer, BeamCompensationShrinksTheContours)
{
    GenericBuildParameters::ParametersSlicing slicing = SquareSlicing();
    slicing.beamCompensation = 10;
    ExpectFirstLayerArea({}, slicing, M2DSliceXYArea{110, 290, -40, 40});
}

TEST(GenericSlicer, ANegativeBeamCompensationGrowsTheContours)
{
    GenericBuildParameters::ParametersSlicing slicing = SquareSlicing();
    slicing.beamCompensation = -10;
    ExpectFirstLayerArea({}, slicing, M2DSliceXYArea{90, 310, -60, 60});
}

/// Squares (x0, y0, x1, y1) in every layer of a 1 mm prism, internal units.
class SquaresSliceable : public ISliceable
{
public:
    explicit SquaresSliceable(std::vector<std::array<std::int64_t, 4>> squares)
        : m_squares(std::move(squares))
    {
    }

protected:
    unsigned long _GetNumPreferredTargets() const override { return 1; }
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override
    {
        xMin = yMin = 0, xMax = yMax = 10000, zMin = 0, zMax = Mm(1);
    }
    bool _OnSliceContext(ContextSlice& context) const override
    {
        auto update = context.target->GetBorderUpdate();
        for (auto const& [x0, y0, x1, y1] : m_squares)
        {
            M2DSliceContour* c = update->AddNewContour();
            c->AppendPoint(x0, y0);
            c->AppendPoint(x0, y1);
            c->AppendPoint(x1, y1);
            c->AppendPoint(x1, y0);
            c->SetClosed(true);
            c->SetOuter(true);
        }
        return true;
    }

private:
    std::vector<std::array<std::int64_t, 4>> m_squares;
};

std::uint64_t FirstLayerContours(GenericBuildParameters::ParametersSlicing slicing,
                                 SquaresSliceable const& shape)
{
    GenericBuildParameters::ParametersPreSlicing pre;
    GenericProcessing::GenericSlicer slicer(pre, slicing);
    auto chain = slicer._Decorate(std::make_shared<SquaresSliceable>(shape));
    std::vector<boost::shared_ptr<M2DSliceStack>> stacks;
    EXPECT_TRUE(slicer._Slice(stacks, *chain, nullptr));
    EXPECT_FALSE(stacks.empty());
    EXPECT_GT(stacks[0]->GetNumSlices(), 0u);
    return stacks[0]->GetSlice(0)->GetBorder().GetNumContours();
}

// Unifying alone makes the fixing step: two overlapping squares become one outline.
TEST(GenericSlicer, UnifyingAloneFixesTheContours)
{
    SquaresSliceable const overlapping({{0, 0, 6000, 6000}, {3000, 3000, 10000, 10000}});
    GenericBuildParameters::ParametersSlicing slicing = SquareSlicing();
    EXPECT_EQ(FirstLayerContours(slicing, overlapping), 2u);
    slicing.fixing.unify.enabled = true;
    EXPECT_EQ(FirstLayerContours(slicing, overlapping), 1u);
}

// The contour filter alone makes the filtering step: an outline shorter than its minimum goes.
TEST(GenericSlicer, TheContourFilterAloneFiltersTheContours)
{
    SquaresSliceable const twoSizes({{0, 0, 100, 100}, {2000, 2000, 10000, 10000}});
    GenericBuildParameters::ParametersSlicing slicing = SquareSlicing();
    EXPECT_EQ(FirstLayerContours(slicing, twoSizes), 2u);
    slicing.filtering.contourFilter.enabled = true;
    slicing.filtering.contourFilter.minLengthOuterClosed = 1000;
    EXPECT_EQ(FirstLayerContours(slicing, twoSizes), 1u);
}

// The z-area kind and the effective height reach the slicer: every layer carries the ones asked for.
TEST(GenericSlicer, TheZAreaSettingsReachTheLayers)
{
    for (auto const [type, effective] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 2}})
    {
        SCOPED_TRACE(std::to_string(type) + " " + std::to_string(effective));
        GenericBuildParameters::ParametersSlicing slicing = SquareSlicing();
        slicing.Type = type;
        slicing.TypeEffective = effective;
        GenericBuildParameters::ParametersPreSlicing pre;
        GenericProcessing::GenericSlicer slicer(pre, slicing);
        auto chain = slicer._Decorate(std::make_shared<SquareSliceable>());
        std::vector<boost::shared_ptr<M2DSliceStack>> stacks;
        ASSERT_TRUE(slicer._Slice(stacks, *chain, nullptr));
        ASSERT_GT(stacks.at(0)->GetNumSlices(), 0u);
        M2DSliceZArea const& area = stacks[0]->GetSlice(0)->GetZArea();
        EXPECT_EQ(area.Type, type);
        EXPECT_EQ(area.TypeEffective, effective);
    }
}

TEST(GenericSlicer, ReplacesWhateverTheVectorHeldByOneNewStackPerTarget)
{
    GenericBuildParameters::ParametersPreSlicing pre;
    GenericBuildParameters::ParametersSlicing slicing;
    slicing.Thickness = Mm(0.2);
    GenericProcessing::GenericSlicer slicer(pre, slicing);
    std::vector<boost::shared_ptr<M2DSliceStack>> stacks;
    for (int i = 0; i < 5; ++i)
        stacks.emplace_back(new M2DSliceStack());
    auto const old = stacks[0];
    SquareSliceable const two(2);
    ASSERT_TRUE(slicer._Slice(stacks, two, nullptr));
    ASSERT_EQ(stacks.size(), 2u);
    EXPECT_NE(stacks[0], old);
    for (auto const& stack : stacks)
        EXPECT_EQ(stack->GetSliceThickness(), Mm(0.2));
    EXPECT_GE(stacks[0]->GetNumSlices(), 5u); // 1 mm in 0.2 mm layers, and the z areas around it
    EXPECT_EQ(stacks[1]->GetNumSlices(), 0u);  // the sliceable fills its first target only
}

TEST(GenericSlicer, SlicesAPartInstanceAndReportsCancellationAsFailure)
{
    Build build;
    TrevAM::PartInstance* part = build.AddBoxPart("cube", 10, 10, 0, 20, 20, 2);
    GenericBuildParameters::ParametersPreSlicing pre;
    GenericBuildParameters::ParametersSlicing slicing = build.Slicing();
    GenericProcessing::GenericSlicer slicer(pre, slicing);
    std::vector<boost::shared_ptr<M2DSliceStack>> stacks;
    ASSERT_TRUE(slicer.SliceInstance(stacks, *part, TrevAM::ITrevAMSliceable::Options(), nullptr));
    ASSERT_EQ(stacks.size(), 1u);
    EXPECT_EQ(stacks[0]->GetNumSlices(), 10u);
    EXPECT_TRUE(stacks[0]->GetIsClosed());
    EXPECT_EQ(stacks[0]->GetXYArea(), (M2DSliceXYArea{Mm(10), Mm(20), Mm(10), Mm(20)}));

    auto cancelled = std::make_shared<TrevTest::CancellingDelegate>(true);
    EXPECT_FALSE(slicer.SliceInstance(stacks, *part, TrevAM::ITrevAMSliceable::Options(), cancelled));

    // a slice thickness that would bound no loop is a failure, not a throw
    slicing.Thickness = 0;
    EXPECT_FALSE(slicer.SliceInstance(stacks, *part, TrevAM::ITrevAMSliceable::Options(), nullptr));
}

} // namespace
