// Area infos and the sliding layer buffer: skins of a cube, shared kinds, z positions without
// down-skin, opposite skins, hatch offsets and the window's bounds.

#include "SliceProcessingTestSupport.h"

#include "slices/processing/M2DSliceLocalBuffer.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <boost/make_shared.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace slicetest;
using Info = M2DSliceAreaInfo;

namespace
{
// Exercises the layer buffer from two sides. Drive pushes a whole stack of slices through it and
// records the areas of index 0 at each step, which suits tests about how neighbouring layers
// affect each other. Other tests work on a buffer directly and compare layer addresses or extents
// at one index. The order is the same in both: set the slice, call OnLayerReady, calculate the
// rough skins, then the sub areas; tests that need less stop earlier. The last two tests use an
// area info alone, without a buffer.
constexpr std::int64_t kSide = 100000; // 10 mm
// Material area of one whole square layer, 10^10 square units. The expected skins and cores below
// are stated as this value, a fraction of it, or zero.
double const kFull = double(kSide) * double(kSide);

// The border is filled while the slice is still mutable; callers then share it as const, so a
// slice cannot be changed through the returned pointer.
boost::shared_ptr<M2DSlice const> SquareSlice(std::int64_t z)
{
    auto slice = boost::make_shared<M2DSlice>(z);
    AddContour(*slice->GetBorderUpdate(), RectCW(0, 0, kSide, kSide));
    return slice;
}

// What one layer's area info held when it was read.
struct LayerAreas
{
    // Plain numbers rather than pointers into the buffer, because index 0 stands for another slice
    // after each shift.
    double downSkin = 0, upSkin = 0, downCut = 0, core = 0, coreArea = 0;
    bool coreIsCoreArea = false;
};

// Drives a buffer over `layers` slices as the stack post-processing does, one processed layer per step.
std::vector<LayerAreas> Drive(M2DSliceLocalBuffer::Parameters const& p,
                              std::vector<boost::shared_ptr<M2DSlice const>> const& layers)
{
    // With a second argument of 1, the highest index Drive uses is the number of up-skin layers.
    M2DSliceLocalBuffer buffer(p, 1);
    long const up = long(p.upSkinLayers);
    std::size_t next = 0;
    // Once the slices run out, null is loaded instead. That gives the top layers something empty
    // above them, and it later ends the loop in Drive.
    auto load = [&](long index) {
        buffer.SetInputSlice(next < layers.size() ? layers[next] : nullptr, index);
        ++next;
        buffer.OnLayerReady(index);
        buffer.CalculateRoughSkinAreas(index);
    };
    // Index 0 is evaluated only after all the layers above it that can make it an up-skin are
    // loaded, hence up + 1 loads before the first reading.
    for (long i = 0; i <= up; ++i)
        load(i);
    std::vector<LayerAreas> out;
    // Ends when the first null slice has moved down to index 0. For ten layers and up = 2, three
    // loads come first and one follows each of the ten shifts; the last three are null, and ten
    // entries result. A null inside the input would end the run early.
    while (buffer.IsInputSliceValid(0))
    {
        buffer.CalculateSubAreas(0);
        Info const* info = buffer.GetAreaInfo(0);
        LayerAreas a;
        a.downSkin = MaterialArea(info->GetContourLayer(Info::DownSkin));
        a.upSkin = MaterialArea(info->GetContourLayer(Info::UpSkin));
        a.downCut = MaterialArea(info->GetContourLayer(Info::DownSkinCut));
        a.core = MaterialArea(info->GetContourLayer(Info::Core));
        a.coreArea = MaterialArea(info->GetContourLayer(Info::CoreArea));
        // Compares addresses, not contents: true only if both kinds refer to one layer object, so
        // an equal copy would give false.
        a.coreIsCoreArea = &info->GetContourLayer(Info::Core) == &info->GetContourLayer(Info::CoreArea);
        out.push_back(a);
        // The shift must come after the readings and before the load, since it moves each slice
        // down one index and so makes the top index due for the next slice.
        buffer.Shift();
        load(up);
    }
    return out;
}

// Heights start at 2000 and rise by 2000, so the lowest layer lies at 2000, not at 0. The tests on
// excluded heights and supports depend on these values.
std::vector<boost::shared_ptr<M2DSlice const>> Cube(int layers)
{
    std::vector<boost::shared_ptr<M2DSlice const>> out;
    for (int i = 0; i < layers; ++i)
        out.push_back(SquareSlice(2000 * (i + 1)));
    return out;
}

TEST(LocalBuffer, CubeOfTenLayersHasFullSkinsOnTwoLayersAtEitherEnd)
{
    M2DSliceLocalBuffer::Parameters p;
    p.downSkinLayers = 2;
    p.upSkinLayers = 2;
    std::vector<LayerAreas> const areas = Drive(p, Cube(10));
    ASSERT_EQ(areas.size(), 10u);
    for (std::size_t i = 0; i < areas.size(); ++i)
    {
        // With two skin layers at each end, layers 0 and 1 are down-skin and 8 and 9 up-skin. The
        // skins cover the full square there, so no core remains; layers 2 to 7 are all core.
        bool const down = i < 2, up = i >= 8;
        EXPECT_NEAR(areas[i].downSkin, down ? kFull : 0.0, 1.0) << i;
        EXPECT_NEAR(areas[i].upSkin, up ? kFull : 0.0, 1.0) << i;
        EXPECT_NEAR(areas[i].core, down || up ? 0.0 : kFull, 1.0) << i;
        // Where no skin is taken away, the core must be the core area's own layer and not a copy
        // of it.
        if (!down && !up)
            EXPECT_TRUE(areas[i].coreIsCoreArea) << i;
    }
}

TEST(LocalBuffer, LayerWithoutDownSkinContributesNone)
{
    M2DSliceLocalBuffer::Parameters p;
    p.downSkinLayers = 2;
    // The second layer must lose its down-skin too: with two down-skin layers, it would otherwise
    // get one from the lowest layer, as in the ten-layer cube.
    p.zWithoutDownSkin = {2000}; // the lowest layer
    std::vector<LayerAreas> const areas = Drive(p, Cube(5));
    ASSERT_EQ(areas.size(), 5u);
    for (LayerAreas const& a : areas)
        EXPECT_EQ(a.downSkin, 0.0);
}

TEST(LocalBuffer, OppositeSkinsOfASingleLayerPlate)
{
    M2DSliceLocalBuffer::Parameters p;
    p.downSkinLayers = 1;
    p.upSkinLayers = 1;
    p.subtractOppositeSkins = true;
    std::vector<LayerAreas> const areas = Drive(p, Cube(1));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].downSkin, 0.0);        // its down-skin minus its rough up-skin
    EXPECT_NEAR(areas[0].upSkin, kFull, 1.0); // the up-skin minus that
}

struct SupportRow
{
    char const* name;
    std::int64_t supportZ; // height of the support slice
    bool closed;           // its contour
    double downSkin;       // of the lowest layer, in parts of the full square
};

class DownSkinOverSupports : public ::testing::TestWithParam<SupportRow>
{
};

// Supports one support offset below a layer are cut from its down-skin: only slices at that height, and
// only when all their contours are closed.
TEST_P(DownSkinOverSupports, AreCutFromTheDownSkin)
{
    SupportRow const& row = GetParam();
    M2DSliceStack supports;
    // Covers x from 0 to 50000 of the square, which is half of it. It reaches 1000 past the square
    // on the other three sides, so those edges do not coincide with the square's.
    AddContour(*supports.AddSlicePosition(row.supportZ)->GetBorderUpdate(),
               RectCW(-1000, -1000, kSide / 2, kSide + 1000), row.closed);
    // A full-size closed support at a height that must not match. The lowest layer looks at 2000 -
    // 2000 = 0, while this slice lies at 5000 or 6000; if it were used, the down-skin would drop
    // to zero.
    AddContour(*supports.AddSlicePosition(row.supportZ + 5000)->GetBorderUpdate(),
               RectCW(0, 0, kSide, kSide));
    M2DSliceLocalBuffer::Parameters p;
    p.downSkinLayers = 1;
    p.supportZOffset = 2000;
    // The null entry checks that a missing source is passed over and the next one still used.
    p.supportSources = {nullptr, &supports};
    std::vector<LayerAreas> const areas = Drive(p, Cube(3));
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_NEAR(areas[0].downSkin, row.downSkin * kFull, 1.0);
    // The second layer rests fully on the first, and with one down-skin layer it inherits nothing
    // from below.
    EXPECT_EQ(areas[1].downSkin, 0.0);
}

// The lowest layer is at 2000 and the offset is 2000, so only a support at 0 counts. A closed one
// there leaves half the square; one at 1000, or an open one at 0, leaves all of it.
INSTANTIATE_TEST_SUITE_P(LocalBuffer, DownSkinOverSupports,
                         ::testing::Values(SupportRow{"OneOffsetBelow", 0, true, 0.5},
                                           SupportRow{"AtAnotherHeight", 1000, true, 1.0},
                                           SupportRow{"WithAnOpenContour", 0, false, 1.0}),
                         [](auto const& info) { return std::string(info.param.name); });

struct HatchRow
{
    char const* name;    // what the row probes
    std::int64_t offset; // down-skin hatch offset
    bool skinGrows;      // kind 10 grows (else the cut-out does)
};

class DownSkinHatchOffset : public ::testing::TestWithParam<HatchRow>
{
};

// The sign selects which layer grows, and the other keeps the size of the square: -500 widens the
// skin by 500, +500 widens the cut-out by 500.
TEST_P(DownSkinHatchOffset, GrowsSkinOrCutOut)
{
    M2DSliceLocalBuffer::Parameters p;
    p.downSkinLayers = 1;
    p.downSkinHatchOffset = GetParam().offset;
    std::vector<LayerAreas> const areas = Drive(p, Cube(1));
    ASSERT_EQ(areas.size(), 1u);
    // Area of the square grown by 500 with round corners: four side strips of 100000 * 500,
    // together 2e8, plus four quarter circles that make one full circle of about 785398.
    double const grown = kFull + 4.0 * double(kSide) * 500 + M_PI * 500 * 500;
    // The tolerance leaves room for arcs made of short segments, yet still tells round corners
    // from square ones, which would add 1000000 instead of 785398.
    EXPECT_NEAR(areas[0].downSkin, GetParam().skinGrows ? grown : kFull, 2e5);
    EXPECT_NEAR(areas[0].downCut, GetParam().skinGrows ? kFull : grown, 2e5);
}

INSTANTIATE_TEST_SUITE_P(LocalBuffer, DownSkinHatchOffset,
                         ::testing::Values(HatchRow{"Negative", -500, true},
                                           HatchRow{"Positive", 500, false}),
                         [](::testing::TestParamInfo<HatchRow> const& info) {
                             return std::string(info.param.name);
                         });

TEST(LocalBuffer, WithoutSkinLayersOnlyTheAreaKindsAreFilledAndShared)
{
    M2DSliceLocalBuffer::Parameters p;
    M2DSliceLocalBuffer buffer(p, 1);
    buffer.SetInputSlice(SquareSlice(1000), 0);
    buffer.OnLayerReady(0);
    buffer.CalculateRoughSkinAreas(0);
    buffer.CalculateSubAreas(0);
    Info const* info = buffer.GetAreaInfo(0);
    ASSERT_NE(info, nullptr);
    M2DSliceContourLayer const* k0 = &info->GetContourLayer(Info::SliceArea);
    EXPECT_NEAR(MaterialArea(*k0), kFull, 1.0);
    // With the default parameters no offset sets these kinds apart, so each must return the slice
    // area's layer itself.
    for (Info::EContourLayer k : {Info::CoreArea, Info::DownSkinClipArea, Info::UpSkinClipArea, Info::Core})
        EXPECT_EQ(&info->GetContourLayer(k), k0) << int(k);
    // These kinds must still exist, only empty: asking for a kind that is not there throws, as the
    // area info test below shows.
    EXPECT_EQ(info->GetContourLayer(Info::GrownForDownSkin).GetNumContours(), 0u);
    EXPECT_EQ(info->GetContourLayer(Info::RoughDownSkin).GetNumContours(), 0u);
}

TEST(LocalBuffer, OffsetsMakeTheirOwnLayers)
{
    M2DSliceLocalBuffer::Parameters p;
    // An offset moves each side inwards, so the square loses twice its value in width: 1000 leaves
    // 98000, and 2000 leaves 96000.
    p.coreOffset = 1000;
    p.downSkinAreaOffset = 1000; // equal to the core offset: shares kind 3
    p.upSkinAreaOffset = 2000;
    M2DSliceLocalBuffer buffer(p, 1);
    buffer.SetInputSlice(SquareSlice(1000), 0);
    buffer.OnLayerReady(0);
    Info const* info = buffer.GetAreaInfo(0);
    EXPECT_NEAR(MaterialArea(info->GetContourLayer(Info::CoreArea)),
                double(kSide - 2000) * double(kSide - 2000), 1.0);
    EXPECT_EQ(&info->GetContourLayer(Info::DownSkinClipArea), &info->GetContourLayer(Info::CoreArea));
    EXPECT_NEAR(MaterialArea(info->GetContourLayer(Info::UpSkinClipArea)),
                double(kSide - 4000) * double(kSide - 4000), 1.0);
}

// Equal offsets and tolerances make kinds share one layer: the up-skin clip area that of the core area
// or of the down-skin clip area, the layer grown for up-skins the one grown for down-skins.
TEST(LocalBuffer, EqualOffsetsShareTheirLayers)
{
    struct Row
    {
        char const* what;
        std::int64_t down, up;        // area offsets; the core offset is 1000
        std::int64_t upTolerance;     // the down-skin tolerance is 500
        Info::EContourLayer upShares; // the kind whose layer kind 5 shares
        bool grownShared;
    };
    // In the first row up equals the core offset (1000) and both tolerances are 500, so both pairs
    // share. In the second, up equals down (2000) but the tolerances are 700 and 500, so the grown
    // layers must be separate.
    for (Row const& row : {Row{"up as core", 2000, 1000, 500, Info::CoreArea, true},
                           Row{"up as down", 2000, 2000, 700, Info::DownSkinClipArea, false}})
    {
        M2DSliceLocalBuffer::Parameters p;
        p.coreOffset = 1000;
        p.downSkinAreaOffset = row.down;
        p.upSkinAreaOffset = row.up;
        p.downSkinLayers = 1;
        p.upSkinLayers = 1;
        p.downSkinTolerance = 500;
        p.upSkinTolerance = row.upTolerance;
        M2DSliceLocalBuffer buffer(p, 1);
        buffer.SetInputSlice(SquareSlice(1000), 0);
        buffer.OnLayerReady(0);
        Info const* info = buffer.GetAreaInfo(0);
        EXPECT_EQ(&info->GetContourLayer(Info::UpSkinClipArea), &info->GetContourLayer(row.upShares))
            << row.what;
        EXPECT_EQ(&info->GetContourLayer(Info::GrownForUpSkin) ==
                      &info->GetContourLayer(Info::GrownForDownSkin),
                  row.grownShared)
            << row.what;
    }
}

// A lone square layer: its rough down-skin (nothing below) grows by the down-skin tolerance, the slice
// offset and the penetration; its rough up-skin (nothing above) likewise with the up-skin values. In the
// lowest slot of a buffer without down-skin layers the rough down-skin grows by the tolerance alone.
TEST(LocalBuffer, RoughSkinsGrowByToleranceOffsetAndPenetration)
{
    struct Row
    {
        char const* what;
        std::uint64_t downLayers;
        Info::EContourLayer kind;
        std::int64_t growth;
    };
    // The expected growths are 1000, 950 and 300. All the inputs differ, so a mixed-up down-skin
    // and up-skin value would show in the sum.
    for (Row const& row : {Row{"down-skin", 1, Info::RoughDownSkin, 300 + 200 + 500},
                           Row{"up-skin", 1, Info::RoughUpSkin, 350 + 200 + 400},
                           Row{"down-skin of the lowest slot", 0, Info::RoughDownSkin, 300}})
    {
        M2DSliceLocalBuffer::Parameters p;
        p.sliceOffset = 200;
        p.downSkinLayers = row.downLayers;
        p.upSkinLayers = 1;
        p.downSkinTolerance = 300;
        p.downSkinPenetration = 500;
        p.upSkinTolerance = 350;
        p.upSkinPenetration = 400;
        M2DSliceLocalBuffer buffer(p, 1);
        buffer.SetInputSlice(SquareSlice(1000), 0);
        buffer.OnLayerReady(0);
        buffer.CalculateRoughSkinAreas(0);
        // Loads an empty layer above before index 0 is read, so the up-skin row sees the square
        // with nothing over it.
        buffer.SetInputSlice(nullptr, 1);
        buffer.OnLayerReady(1);
        buffer.CalculateRoughSkinAreas(1);
        std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
        // Extremes give the growth directly, whatever the shape of the corners: a growth of 1000
        // must reach from -1000 to 101000 on both axes.
        M2DSliceUtilities::GetExtremes(buffer.GetAreaInfo(0)->GetContourLayer(row.kind), minX, minY, maxX,
                                       maxY);
        EXPECT_NEAR(double(minX), double(-row.growth), 1.0) << row.what;
        EXPECT_NEAR(double(maxX), double(kSide + row.growth), 1.0) << row.what;
        EXPECT_NEAR(double(minY), double(-row.growth), 1.0) << row.what;
        EXPECT_NEAR(double(maxY), double(kSide + row.growth), 1.0) << row.what;
    }
}

TEST(LocalBuffer, IndicesOutsideTheWindowAreIgnored)
{
    // One down-skin layer, two up-skin layers and a size of 3 give a window from -1 to 4, as the
    // checks at both ends show.
    M2DSliceLocalBuffer::Parameters p;
    p.downSkinLayers = 1;
    p.upSkinLayers = 2;
    M2DSliceLocalBuffer buffer(p, 3);
    EXPECT_NE(buffer.GetAreaInfo(-1), nullptr);
    EXPECT_NE(buffer.GetAreaInfo(4), nullptr);
    EXPECT_EQ(buffer.GetAreaInfo(-2), nullptr);
    EXPECT_EQ(buffer.GetAreaInfo(5), nullptr);
    // These calls use the first index beyond either end; they must return without effect.
    buffer.SetInputSlice(SquareSlice(1), 5);
    buffer.OnLayerReady(5);
    buffer.CalculateRoughSkinAreas(-2);
    buffer.CalculateSubAreas(5);
    EXPECT_FALSE(buffer.IsInputSliceValid(5));
    // Index 0 is inside the window but never got a slice, so the one offered at 5 must not have
    // landed here.
    EXPECT_FALSE(buffer.IsInputSliceValid(0));
}

TEST(AreaInfo, EmptySliceAndMissingKinds)
{
    // Both calls must return the same object, not two equal empty slices.
    EXPECT_EQ(GetEmptySlice(), GetEmptySlice());
    Info info;
    EXPECT_FALSE(info.IsInputSliceValid());
    try
    {
        // Before Init the kinds have no layers, so reading one throws instead of returning an
        // empty layer.
        info.GetContourLayer(Info::Core);
        FAIL() << "no exception";
    }
    catch (std::out_of_range const& e)
    {
        // The text is compared exactly, including its two spaces, so rewording the message or
        // throwing it from elsewhere with another text fails here.
        EXPECT_STREQ(e.what(), "map::at:  key not found");
    }
    // Init creates the layers, after which the same read succeeds and finds no contours.
    info.Init();
    EXPECT_EQ(info.GetContourLayer(Info::Core).GetNumContours(), 0u);
    info._SetInputSlice(SquareSlice(5));
    EXPECT_TRUE(info.IsInputSliceValid());
    info._SetInputSlice(nullptr);
    EXPECT_FALSE(info.IsInputSliceValid());
}

TEST(AreaInfo, DestroyEmptiesEveryLayerButKeepsThem)
{
    Info info;
    info.Init();
    info._SetInputSlice(SquareSlice(5));
    Info::LayerPtr const core = info._AccessContourLayer(Info::Core);
    AddContour(*core, RectCW(0, 0, 1000, 1000));
    // Destroy drops the slice and the contours but not the layer objects, so a layer pointer taken
    // earlier still refers to this info's layer, now empty.
    info.Destroy();
    EXPECT_FALSE(info.IsInputSliceValid());
    EXPECT_EQ(info._AccessContourLayer(Info::Core), core); // the same layer object
    EXPECT_EQ(info.GetContourLayer(Info::Core).GetNumContours(), 0u);
}
} // namespace
