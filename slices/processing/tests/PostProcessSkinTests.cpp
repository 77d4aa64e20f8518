// Skins of one layer (borders, total fill, area threshold, passes, supports) and the additional volume of
// 3D cores.

#include "PostProcessHatchingSupport.h"

#include "slices/processing/M2DSliceStackPostProcessSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

using namespace hatchtest;
using slicetest::RectCW;

namespace
{
using E = M2DSliceAreaInfo;

struct SkinFixture : ::testing::Test
{
    std::shared_ptr<Parameters> p = MakeParameters();
    std::vector<ISource2DSlices const*> supports;
    MSkinfills::MSingle& down = p->SkinFills.Down;

    SkinFixture()
    {
        p->SkinFills.Enabled = true;
        down.Hatching.DistanceX = 1000;
        down.Hatching.DistanceY = 1000;
        down.SkinBorderDistance = 700;
    }

    M2DSlice Skin(std::map<E::EContourLayer, std::vector<Poly>> const& kinds, std::int64_t layer = 0)
    {
        HatchingContext c;
        c.parameters = p.get();
        c.supportSources = supports;
        HatchingSteps steps(c);
        auto info = MakeInfo(kinds);
        M2DSlice out(std::int64_t(0));
        steps._CalculateSkin(*info, &out, layer, &down, true);
        return out;
    }
};

std::vector<Block> OfType(M2DSlice const& s, std::int32_t type)
{
    std::vector<Block> out;
    for (Block const& b : Blocks(s))
        if (b.type == type)
            out.push_back(b);
    return out;
}
} // namespace

TEST_F(SkinFixture, NoSkinLayersNoVectors)
{
    down.NumLayers = 0;
    EXPECT_TRUE(Skin({{E::DownSkinHatchArea, {RectCW(0, 0, 10000, 10000)}}}).IsEmpty());
}

TEST_F(SkinFixture, HatchIsDownFacingAndFillsTheSkinArea)
{
    M2DSlice const s = Skin({{E::DownSkinHatchArea, {RectCW(250, 250, 10250, 10250)}}});
    auto const hatch = OfType(s, e2DSliceVectorTypeHatchingDown);
    ASSERT_FALSE(hatch.empty());
    EXPECT_TRUE(hatch[0].info.GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
    EXPECT_EQ(hatch[0].info.GetIndex(e2DSliceVectorTypeIndexScanPass), 0);
    EXPECT_EQ(CountVectors(s, e2DSliceVectorTypeHatchingDown), 10u);
}

TEST_F(SkinFixture, OneSkinBorderThenTheHatchOnTheSameArea)
{
    down.SkinBorder = true;
    down.NumberOfSkinBorders = 1;
    down.SkinBorderOffset = 500;
    M2DSlice const s = Skin({{E::DownSkinHatchArea, {RectCW(250, 250, 10250, 10250)}}});
    auto const borders = OfType(s, e2DSliceVectorTypeHatchingDownBorder);
    ASSERT_EQ(borders.size(), 1u);
    EXPECT_NEAR(VectorLength(s, e2DSliceVectorTypeHatchingDownBorder), 4 * 9000.0, 1.0);
    EXPECT_EQ(CountVectors(s, e2DSliceVectorTypeHatchingDown), 10u); // the area itself, not offset
}

TEST_F(SkinFixture, ThreeSkinBordersStartFromTheSliceAreaAndTheHatchFillsInside)
{
    down.SkinBorder = true;
    down.NumberOfSkinBorders = 3;
    down.SkinBorderOffset = 500;
    down.SkinBorderDistance = 1000;
    M2DSlice const s = Skin({{E::DownSkinHatchArea, {RectCW(0, 0, 1, 1)}}, {E::DownSkinInSlice, {RectCW(250, 250, 20250, 20250)}}});
    EXPECT_NEAR(VectorLength(s, e2DSliceVectorTypeHatchingDownBorder), 4 * (19000.0 + 17000.0 + 15000.0), 3.0);
    // The hatch fills the last border (side 15000) offset by the skin hatching's Offset (0).
    EXPECT_EQ(CountVectors(s, e2DSliceVectorTypeHatchingDown), 15u);
}

TEST_F(SkinFixture, TotalFillRaisesTheBorderCountAndMakesNoHatch)
{
    down.SkinBorder = true;
    down.NumberOfSkinBorders = 1;
    down.Hatching.SkinBorderTotalFill = true;
    down.SkinBorderDistance = 700;
    // A 7 mm square: at least trunc(70000 / 700 x pi/4) = 78 borders, until the offsets leave nothing.
    M2DSlice const s = Skin({{E::DownSkinHatchArea, {RectCW(0, 0, 70000, 70000)}}});
    EXPECT_EQ(OfType(s, e2DSliceVectorTypeHatchingDownBorder).size(), 50u); // 35000 / 700: the square is used up
    EXPECT_EQ(CountVectors(s, e2DSliceVectorTypeHatchingDown), 0u);
}

TEST_F(SkinFixture, TotalFillWithoutDistanceIsAClearError)
{
    down.SkinBorder = true;
    down.NumberOfSkinBorders = 1;
    down.Hatching.SkinBorderTotalFill = true;
    down.SkinBorderDistance = 0;
    EXPECT_THROW(Skin({{E::DownSkinHatchArea, {RectCW(0, 0, 70000, 70000)}}}), std::invalid_argument);
    EXPECT_NE(HatchingSteps::Refusal(*p, ParametersScanAreas(), 1).find("SkinBorderDistance"), std::string::npos);
}

TEST_F(SkinFixture, AHatchDistanceOfZeroMakesNoLines)
{
    down.Hatching.DistanceX = 0;
    EXPECT_EQ(CountVectors(Skin({{E::DownSkinHatchArea, {RectCW(0, 0, 10000, 10000)}}}), e2DSliceVectorTypeHatchingDown), 0u);
}

TEST_F(SkinFixture, SkinLinesShorterThanTheFilterLengthAreDropped)
{
    Poly const triangle = {{250, 250}, {250, 10250}, {10250, 250}};
    auto lengths = [&](std::int64_t filter) {
        down.Hatching.FilterDistance = filter;
        return LineLengths(Skin({{E::DownSkinHatchArea, {triangle}}}), e2DSliceVectorTypeHatchingDown);
    };
    ExpectOnlyShortLinesDropped(lengths(0), lengths(4000), 4000);
}

TEST_F(SkinFixture, AreaThresholdDropsNarrowStripsKeepsSquares)
{
    down.AreaThresholdEnabled = true;
    down.AreaThreshold = 10000;
    M2DSlice const strip = Skin({{E::DownSkinHatchArea, {RectCW(0, 0, 8000, 50000)}}});
    EXPECT_TRUE(strip.IsEmpty());
    M2DSlice const square = Skin({{E::DownSkinHatchArea, {RectCW(250, 250, 30250, 30250)}}});
    EXPECT_EQ(CountVectors(square, e2DSliceVectorTypeHatchingDown), 30u);
    // A strip wider than the threshold but not twice as wide stays.
    M2DSlice const wide = Skin({{E::DownSkinHatchArea, {RectCW(250, 250, 12250, 50250)}}});
    EXPECT_EQ(CountVectors(wide, e2DSliceVectorTypeHatchingDown), 12u);
}

TEST_F(SkinFixture, PassesCarryTheirNumberAndTurn)
{
    down.NumberOfPasses = 2;
    down.Hatching.AngleIncrement = 90;
    M2DSlice const s = Skin({{E::DownSkinHatchArea, {RectCW(250, 250, 10250, 10250)}}});
    auto const hatch = OfType(s, e2DSliceVectorTypeHatchingDown);
    ASSERT_EQ(hatch.size(), 2u);
    EXPECT_EQ(hatch[0].info.GetIndex(e2DSliceVectorTypeIndexScanPass), 0);
    EXPECT_EQ(hatch[1].info.GetIndex(e2DSliceVectorTypeIndexScanPass), 1);
    EXPECT_EQ(hatch[0].vectors[0].x1, hatch[0].vectors[0].x2); // pass 0 at 0 degrees: x constant
    EXPECT_EQ(hatch[1].vectors[0].y1, hatch[1].vectors[0].y2); // pass 1 turned by 90
}

TEST_F(SkinFixture, DoubleWithoutGasFlowRunsBothHatchesOneWay)
{
    down.Hatching.Double = true;
    down.Hatching.DistanceY = 2000;
    M2DSlice const s = Skin({{E::DownSkinHatchArea, {RectCW(250, 250, 10250, 10250)}}});
    EXPECT_EQ(CountVectors(s, e2DSliceVectorTypeHatchingDown), 10u + 5u);
}

// The skin hatch with the gas flow runs as a skin hatch without it at the angle that the flow rule gives.
struct SkinGasRow
{
    char const* name;
    M2DSliceGridSplitParameters::MShape shape;
    bool twice;        // the skin's Double
    bool skinFollows;  // the skin's ConsiderGas
    double gasFlow;
    double plainAngle; // the angle of the same lines without the gas flow, for a skin angle of 100
};

class SkinGasFlow : public SkinFixture, public ::testing::WithParamInterface<SkinGasRow>
{
};

TEST_P(SkinGasFlow, TurnsTheHatchByTheFlowRule)
{
    SkinGasRow const& row = GetParam();
    down.Pattern.Type = row.shape;
    down.Hatching.Double = row.twice;
    down.Hatching.DistanceY = 2000;
    down.Hatching.Angle = 100;
    down.Hatching.ConsiderGas = row.skinFollows;
    p->Hatching.ConsiderGasFlow = true;
    p->Hatching.GasFlowDirection = row.gasFlow;
    std::map<E::EContourLayer, std::vector<Poly>> const area = {{E::DownSkinHatchArea, {RectCW(250, 250, 10250, 10250)}}};
    std::vector<Block> const withFlow = OfType(Skin(area), e2DSliceVectorTypeHatchingDown);

    p->Hatching.ConsiderGasFlow = false;
    down.Hatching.Angle = row.plainAngle;
    std::vector<Block> const plain = OfType(Skin(area), e2DSliceVectorTypeHatchingDown);
    ASSERT_EQ(withFlow.size(), plain.size());
    ASSERT_FALSE(plain.empty());
    for (std::size_t i = 0; i < plain.size(); ++i)
    {
        ASSERT_EQ(withFlow[i].vectors.size(), plain[i].vectors.size()) << i;
        for (std::size_t k = 0; k < plain[i].vectors.size(); ++k)
        {
            M2DSliceVector const &a = withFlow[i].vectors[k], &b = plain[i].vectors[k];
            EXPECT_TRUE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) << "block " << i << " line " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SkinGasFlow,
    ::testing::Values(
        // fmod(fmod(100, 90) + 30, 360) = 40, and the same rule on 40 gives 70.
        SkinGasRow{"SquareCells", M2DSliceGridSplitParameters::Rectangular, false, true, 30, 70},
        // 100 lies outside the half-turn [270, 90) about a flow of 0: it is reversed.
        SkinGasRow{"Stripes", M2DSliceGridSplitParameters::Stripe, false, true, 0, 280},
        // A double hatch keeps the skin's angle for both hatches.
        SkinGasRow{"Double", M2DSliceGridSplitParameters::Rectangular, true, true, 30, 100},
        SkinGasRow{"SkinIgnoresTheFlow", M2DSliceGridSplitParameters::Rectangular, false, false, 30, 100}),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(SkinFixture, AFirstBorderPassRepeatsTheSkinBordersUnflagged)
{
    down.SkinBorder = true;
    down.NumberOfSkinBorders = 1;
    down.SkinBorderOffset = 500;
    down.AddFirstSkinBorderScanPass = true;
    auto const borders = OfType(Skin({{E::DownSkinHatchArea, {RectCW(250, 250, 10250, 10250)}}}),
                                e2DSliceVectorTypeHatchingDownBorder);
    ASSERT_EQ(borders.size(), 2u);
    EXPECT_TRUE(borders[0].info.GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
    EXPECT_FALSE(borders[1].info.GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
    EXPECT_EQ(borders[1].info.GetIndex(e2DSliceVectorTypeIndexScanPass), 0);
    ASSERT_EQ(borders[1].vectors.size(), borders[0].vectors.size());
    for (std::size_t k = 0; k < borders[0].vectors.size(); ++k)
        EXPECT_TRUE(borders[1].vectors[k].x1 == borders[0].vectors[k].x1 &&
                    borders[1].vectors[k].y1 == borders[0].vectors[k].y1)
            << k;
}

TEST_F(SkinFixture, SupportsAtTheLayerLeaveNoDownSkinHatch)
{
    down.Hatching.SubtractSupports = true;
    Source2DSlicesVectorOfSlices support;
    auto slice = boost::shared_ptr<M2DSlice>(new M2DSlice(std::int64_t(0)));
    slice->GetBorderUpdate()->Add(*Layer({RectCW(0, 0, 5250, 10250)}), true);
    support.GetVector().push_back(slice);
    supports.push_back(&support);
    M2DSlice const s = Skin({{E::DownSkinHatchArea, {RectCW(250, 250, 10250, 10250)}}});
    for (Block const& b : OfType(s, e2DSliceVectorTypeHatchingDown))
        for (auto const& v : b.vectors)
            EXPECT_GE(std::min(v.x1, v.x2), 5250);
    EXPECT_EQ(CountVectors(s, e2DSliceVectorTypeHatchingDown), 5u);
}

TEST_F(SkinFixture, MakeSkinfillsRunsDownThenUp)
{
    p->SkinFills.Up.Hatching.DistanceX = 1000;
    HatchingContext c;
    c.parameters = p.get();
    HatchingSteps steps(c);
    auto info = MakeInfo({{E::DownSkinHatchArea, {RectCW(250, 250, 5250, 5250)}}, {E::UpSkinHatchArea, {RectCW(250, 250, 5250, 5250)}}});
    M2DSlice out(std::int64_t(0));
    steps._MakeSkinfills(info.get(), &out, 0);
    auto const blocks = Blocks(out);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].type, e2DSliceVectorTypeHatchingDown);
    EXPECT_EQ(blocks[1].type, e2DSliceVectorTypeHatchingUp);
    EXPECT_TRUE(blocks[1].info.GetFlag(e2DSliceVectorTypeFlagIsUpFacing));
}

// ---- additional volume ----

namespace
{
struct VolumeFixture : ::testing::Test
{
    std::shared_ptr<Parameters> p = MakeParameters();
    std::vector<Source2DSlicesVectorOfSlices> sources{2};

    // Core k holds the polygon on layers [from, to).
    void Core(std::size_t k, int layers, int from, int to, Poly const& poly)
    {
        for (int l = 0; l < layers; ++l)
        {
            auto s = boost::shared_ptr<M2DSlice>(new M2DSlice(std::int64_t(l * 100)));
            if (l >= from && l < to)
                s->GetBorderUpdate()->Add(*Layer({poly}), true);
            sources[k].GetVector().push_back(s);
        }
    }
    // One core, a 20 mm square on three layers, whose volume subtracts no neighbours and is split into
    // rectangular 10 mm pattern cells: the volume's parameters, for a test to change further.
    auto& PatternedSquare()
    {
        p->Core3d.resize(1);
        auto& v = p->Core3d[0].AdditionalVolume;
        v.Enabled = true;
        v.SubtractNeighbours = false;
        v.Pattern.Enabled = true;
        v.Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
        v.Pattern.Size = 10000;
        Core(0, 3, 0, 3, RectCW(0, 0, 20000, 20000));
        return v;
    }
    M2DSlice Run(std::uint64_t layer)
    {
        HatchingContext c;
        c.parameters = p.get();
        c.layerThickness = 100;
        for (std::size_t k = 0; k < p->Core3d.size(); ++k)
            c.coreSources.push_back(&sources[k]);
        HatchingSteps steps(c);
        M2DSlice out(static_cast<std::int64_t>(layer * 100));
        steps._CalculateAdditionalVolumeOnCore(layer, &out);
        return out;
    }
};
} // namespace

TEST_F(VolumeFixture, TheCoreFacesTowardItsNeighboursAreHatched)
{
    p->Core3d.resize(1);
    p->Core3d[0].AdditionalVolume.Enabled = true;
    Core(0, 5, 1, 4, RectCW(250, 250, 10250, 10250));
    EXPECT_EQ(CountVectors(Run(2), e2DSliceVectorTypeHatchingUp), 0u);  // covered above and below
    EXPECT_EQ(CountVectors(Run(3), e2DSliceVectorTypeHatchingUp), 10u); // the top face (line distance 1000)
    EXPECT_EQ(CountVectors(Run(1), e2DSliceVectorTypeHatchingUp), 10u); // the bottom face
    auto const b = Blocks(Run(3));
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0].info.GetIndex(e2DSliceVectorTypeIndexCore3D), 0);
}

// Exposed toward the layer above on its right half and toward the layer below on its left half, the
// core is hatched over the union of both faces.
TEST_F(VolumeFixture, TheFacesAboveAndBelowAreHatchedTogether)
{
    p->Core3d.resize(1);
    p->Core3d[0].AdditionalVolume.Enabled = true;
    for (Poly const& poly :
         {RectCW(5250, 250, 10250, 10250), RectCW(250, 250, 10250, 10250), RectCW(250, 250, 5250, 10250)})
    {
        auto s = boost::shared_ptr<M2DSlice>(new M2DSlice(std::int64_t(sources[0].GetVector().size() * 100)));
        s->GetBorderUpdate()->Add(*Layer({poly}), true);
        sources[0].GetVector().push_back(s);
    }
    double total = 0;
    for (double len : LineLengths(Run(1), e2DSliceVectorTypeHatchingUp))
        total += len;
    EXPECT_NEAR(total, 10 * 10000.0, 10000.0); // ten lines 1000 apart over the whole square, not five
}

TEST_F(VolumeFixture, FaceLinesShorterThanTheFilterLengthAreDropped)
{
    p->Core3d.resize(1);
    p->Core3d[0].AdditionalVolume.Enabled = true;
    Core(0, 3, 0, 2, {{250, 250}, {250, 10250}, {10250, 250}});
    auto lengths = [&](std::int64_t filter) {
        p->Core3d[0].AdditionalVolume.FilterLength = filter;
        return LineLengths(Run(1), e2DSliceVectorTypeHatchingUp);
    };
    ExpectOnlyShortLinesDropped(lengths(0), lengths(4000), 4000);
}

TEST_F(VolumeFixture, WithoutSubtractionTheWholeCoreIsHatchedAgain)
{
    p->Core3d.resize(1);
    p->Core3d[0].AdditionalVolume.Enabled = true;
    p->Core3d[0].AdditionalVolume.SubtractNeighbours = false;
    Core(0, 5, 0, 5, RectCW(250, 250, 10250, 10250));
    EXPECT_EQ(CountVectors(Run(2), e2DSliceVectorTypeHatchingUp), 10u);
}

TEST_F(VolumeFixture, AFirstCoreOffItsGroupEndStopsTheLaterCores)
{
    p->Core3d.resize(2);
    p->Core3d[0].NumberOfLayers = 2;
    p->Core3d[1].AdditionalVolume.Enabled = true;
    p->Core3d[1].AdditionalVolume.SubtractNeighbours = false;
    Core(0, 4, 0, 4, RectCW(0, 0, 1, 1));
    Core(1, 4, 0, 4, RectCW(250, 250, 10250, 10250));
    EXPECT_EQ(CountVectors(Run(0), e2DSliceVectorTypeHatchingUp), 0u); // layer 0 ends no group of core 0
}

// Two cores, both on the last layer of their groups: each gets its additional volume.
TEST_F(VolumeFixture, EveryCoreAtTheEndOfItsGroupGetsItsVolume)
{
    p->Core3d.resize(2);
    for (std::size_t k = 0; k < 2; ++k)
    {
        p->Core3d[k].AdditionalVolume.Enabled = true;
        p->Core3d[k].AdditionalVolume.SubtractNeighbours = false;
    }
    Core(0, 3, 0, 3, RectCW(250, 250, 5250, 5250));
    Core(1, 3, 0, 3, RectCW(20250, 250, 25250, 5250));
    std::set<std::int64_t> cores;
    for (Block const& b : Blocks(Run(1)))
        cores.insert(b.info.GetIndex(e2DSliceVectorTypeIndexCore3D));
    EXPECT_EQ(cores, (std::set<std::int64_t>{0, 1}));
}

TEST_F(VolumeFixture, ClosingRemovesNarrowParts)
{
    p->Core3d.resize(1);
    p->Core3d[0].AdditionalVolume.Enabled = true;
    p->Core3d[0].AdditionalVolume.SubtractNeighbours = false;
    p->Core3d[0].AdditionalVolume.ClosingDistance = 1000;
    Core(0, 2, 0, 2, RectCW(0, 0, 800, 20000));
    EXPECT_EQ(CountVectors(Run(0), e2DSliceVectorTypeHatchingUp), 0u);
    sources[0].GetVector().clear();
    Core(0, 2, 0, 2, RectCW(250, 250, 5250, 5250));
    EXPECT_EQ(CountVectors(Run(0), e2DSliceVectorTypeHatchingUp), 5u);
}

TEST_F(VolumeFixture, ACoreWithoutNeighbourSlicesHasNoExposedFace)
{
    p->Core3d.resize(1);
    p->Core3d[0].AdditionalVolume.Enabled = true;
    p->Core3d[0].AdditionalVolume.SubtractNeighbours = false;
    Core(0, 1, 0, 1, RectCW(250, 250, 5250, 5250));
    EXPECT_TRUE(Run(0).IsEmpty()); // no layer above, none a group below
}

TEST_F(VolumeFixture, AHatchDistanceOfZeroAndZeroGroupsAreSafe)
{
    p->Core3d.resize(1);
    p->Core3d[0].NumberOfLayers = 0; // counts as 1
    p->Core3d[0].AdditionalVolume.Enabled = true;
    p->Core3d[0].AdditionalVolume.SubtractNeighbours = false;
    Core(0, 2, 0, 2, RectCW(250, 250, 5250, 5250));
    EXPECT_EQ(CountVectors(Run(1), e2DSliceVectorTypeHatchingUp), 5u);
    p->Core3d[0].AdditionalVolume.HatchDistance = 0;
    EXPECT_TRUE(Run(1).IsEmpty());
}

TEST_F(VolumeFixture, PassAnglesOfTheRectangularRule)
{
    p->Core3d.resize(1);
    auto& v = p->Core3d[0].AdditionalVolume;
    v.Enabled = true;
    v.SubtractNeighbours = false;
    v.NumberOfPasses = 2;
    v.AngleIncrement = 90;
    v.Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
    Core(0, 4, 0, 4, RectCW(250, 250, 5250, 5250));
    // Layer 3: fmod(270, 90) = 0 and fmod(360, 90) = 0: both passes at 0 degrees.
    auto const b = Blocks(Run(3));
    ASSERT_EQ(b.size(), 2u);
    for (auto const& bl : b)
        EXPECT_EQ(bl.vectors[0].x1, bl.vectors[0].x2);
    EXPECT_EQ(b[1].info.GetIndex(e2DSliceVectorTypeIndexScanPass), 1);
}

namespace
{
// The direction of a block's first line as a hatch angle: 0 degrees runs along y, and the angle turns from
// y toward x.
double VolumeLineAngle(Block const& b)
{
    auto const& v = b.vectors.at(0);
    double const a = 90.0 - std::atan2(double(v.y2 - v.y1), double(v.x2 - v.x1)) * 180.0 / 3.14159265358979;
    return std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
}

struct VolumePassAngleRow
{
    char const* what;
    M2DSliceGridSplitParameters::MShape type;
    double angle, increment, gasFlow;
    std::uint64_t layer;
    std::vector<double> expected; // per pass
};

class VolumePassAngles : public VolumeFixture, public ::testing::WithParamInterface<VolumePassAngleRow>
{
};
} // namespace

TEST_P(VolumePassAngles, FollowTheLayerThePassAndTheGasFlow)
{
    VolumePassAngleRow const row = GetParam();
    p->Core3d.resize(1);
    p->Hatching.GasFlowDirection = row.gasFlow; // read without ConsiderGasFlow too
    auto& v = p->Core3d[0].AdditionalVolume;
    v.Enabled = true;
    v.SubtractNeighbours = false;
    v.NumberOfPasses = row.expected.size();
    v.Angle = row.angle;
    v.AngleIncrement = row.increment;
    v.Pattern.Type = row.type;
    Core(0, 5, 0, 5, RectCW(250, 250, 5250, 5250));
    auto const b = Blocks(Run(row.layer));
    ASSERT_EQ(b.size(), row.expected.size());
    for (std::size_t u = 0; u < b.size(); ++u)
    {
        EXPECT_EQ(b[u].info.GetIndex(e2DSliceVectorTypeIndexScanPass), std::int64_t(u));
        double const off = std::fmod(std::abs(VolumeLineAngle(b[u]) - row.expected[u]), 360.0);
        EXPECT_LT(std::min(off, 360.0 - off), 0.5) << "pass " << u << ": " << VolumeLineAngle(b[u]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, VolumePassAngles,
    ::testing::Values(
        // Layer 3: r = 270 and 360; across the gas flow 270 turns into the half-turn about 90.
        VolumePassAngleRow{"Stripe", M2DSliceGridSplitParameters::Stripe, 0, 90, 0, 3, {90, 360}},
        // r = (u + 1) x 30 + 10: 40 and 70.
        VolumePassAngleRow{"LayerAndPass", M2DSliceGridSplitParameters::Rectangular, 10, 30, 0, 1, {40, 70}},
        VolumePassAngleRow{"GasFlow", M2DSliceGridSplitParameters::Rectangular, 0, 0, 90, 1, {90}}),
    [](auto const& info) { return std::string(info.param.what); });

TEST_F(VolumeFixture, TheOffsetShrinksTheHatchedArea)
{
    p->Core3d.resize(1);
    auto& v = p->Core3d[0].AdditionalVolume;
    v.Enabled = true;
    v.SubtractNeighbours = false;
    Core(0, 3, 0, 3, RectCW(250, 250, 5250, 5250));
    EXPECT_EQ(CountVectors(Run(1), e2DSliceVectorTypeHatchingUp), 5u);
    v.Offset = 1000; // 3000 wide is left: three lines 1000 apart
    EXPECT_EQ(CountVectors(Run(1), e2DSliceVectorTypeHatchingUp), 3u);
}

TEST_F(VolumeFixture, BelowCountsTheLayerOneGroupDown)
{
    // Groups of two: layer 3 ends one; the core starts on layer 2, so one group down (layer 1) it is
    // missing, while the layer just below (2) and the one above (4) hold it.
    p->Core3d.resize(1);
    p->Core3d[0].NumberOfLayers = 2;
    p->Core3d[0].AdditionalVolume.Enabled = true;
    Core(0, 6, 2, 6, RectCW(250, 250, 5250, 5250));
    EXPECT_EQ(CountVectors(Run(3), e2DSliceVectorTypeHatchingUp), 5u);
}

// Split into rectangular pattern cells, the volume's lines run one way in each cell by its parity, back in
// slice coordinates.
TEST_F(VolumeFixture, PatternCellsTakeOneDirectionEach)
{
    PatternedSquare();
    std::size_t vertical = 0, horizontal = 0;
    for (Block const& b : Blocks(Run(1)))
    {
        std::size_t n = 0;
        for (auto const& l : b.vectors)
        {
            for (std::int64_t c : {l.x1, l.y1, l.x2, l.y2})
                EXPECT_TRUE(c >= -5 && c <= 20005) << "in slice coordinates: " << c;
            n += std::abs(l.x2 - l.x1) < std::abs(l.y2 - l.y1) ? 1 : 0;
        }
        EXPECT_TRUE(n == 0 || n == b.vectors.size()) << "one direction per block";
        (n > 0 ? vertical : horizontal) += 1;
    }
    EXPECT_GT(vertical, 0u);
    EXPECT_GT(horizontal, 0u);
}

// In the cells' own frame a start offset of 2 puts the lines on the multiples of the line distance; the
// volume starts its lines at 1, so in the slice they lie one unit before: at 999 modulo 1000. The Y lines'
// turn back into the slice truncates and leans them by up to a unit below that. An area not split starts
// its lines at 0.
TEST_F(VolumeFixture, PatternCellLinesStartOneUnitBeforeTheCellGrid)
{
    auto& v = PatternedSquare();
    std::size_t vertical = 0, horizontal = 0;
    for (Block const& b : Blocks(Run(1)))
        for (auto const& l : b.vectors)
            if (l.x1 == l.x2)
            {
                ++vertical;
                EXPECT_EQ((l.x1 + 1000) % 1000, 999) << l.x1;
            }
            else
            {
                ++horizontal;
                double const y = double(l.y1 + l.y2) / 2 + 1000;
                double const phase = y - 1000.0 * std::floor(y / 1000.0);
                EXPECT_TRUE(phase >= 998 && phase <= 999) << l.y1 << " " << l.y2;
            }
    // Ten or eleven lines 1 mm apart in each of the four 10 mm cells.
    EXPECT_GE(vertical, 20u);
    EXPECT_GE(horizontal, 20u);
    // Unsplit, the area's lines start at 0: on the multiples of the distance.
    v.Pattern.Enabled = false;
    std::size_t lines = 0;
    for (Block const& b : Blocks(Run(1)))
        for (auto const& l : b.vectors)
        {
            ++lines;
            EXPECT_EQ(l.x1, l.x2);
            EXPECT_EQ(l.x1 % 1000, 0) << l.x1;
        }
    EXPECT_EQ(lines, 20u); // 1 mm apart across the 20 mm square
}

// A skin split into rectangular pattern cells hatches each cell in one direction by its parity, back in
// slice coordinates; the skin's offset hatching fills the area with rings instead of lines.
TEST_F(SkinFixture, PatternCellsTakeOneDirectionEachAndOffsetHatchingMakesRings)
{
    down.Pattern.Enabled = true;
    down.Pattern.Type = M2DSliceGridSplitParameters::Rectangular;
    down.Pattern.Size = 10000;
    M2DSlice const cells = Skin({{E::DownSkinHatchArea, {RectCW(0, 0, 20000, 20000)}}});
    // Each cell's lines form blocks of one direction; the cells of both parities give both directions,
    // where the area unsplit takes one. The turn into the cell's own coordinates and back truncates: a
    // line may lean by a unit or two.
    std::size_t vertical = 0, horizontal = 0;
    for (Block const& b : OfType(cells, e2DSliceVectorTypeHatchingDown))
    {
        std::size_t v = 0;
        for (auto const& l : b.vectors)
        {
            for (std::int64_t c : {l.x1, l.y1, l.x2, l.y2})
                EXPECT_TRUE(c >= -5 && c <= 20005) << "in slice coordinates: " << c;
            v += std::abs(l.x2 - l.x1) < std::abs(l.y2 - l.y1) ? 1 : 0;
        }
        EXPECT_TRUE(v == 0 || v == b.vectors.size()) << "one direction per block";
        (v > 0 ? vertical : horizontal) += 1;
    }
    EXPECT_GT(vertical, 0u);
    EXPECT_GT(horizontal, 0u);

    down.Pattern.Enabled = false;
    down.SpiralHatching.Enabled = true;
    down.SpiralHatching.ConnectRings = false;
    M2DSlice const rings = Skin({{E::DownSkinHatchArea, {RectCW(0, 0, 10000, 10000)}}});
    // Rings 10 inside the area, then every 1000 further in, while anything is left: sides 9980 to 1980.
    EXPECT_NEAR(VectorLength(rings, e2DSliceVectorTypeHatchingDown), 4.0 * (9980 + 7980 + 5980 + 3980 + 1980),
                4.0);
    EXPECT_TRUE(Blocks(rings).front().info.GetFlag(e2DSliceVectorTypeFlagIsDownFacing));
}
