/*
 * Checks how the G-code writer turns a vector block into lines, and how it estimates and slows a
 * layer. A case adjusts the plain profile, hands it to a GCodeProbe with Begin, builds blocks in a
 * slice and calls the writer's methods directly; End then returns the lines written. Position, Z,
 * E and feed carry over from call to call, so the expected text depends on where the head already
 * is: a block starting at the origin needs no travel, and E keeps growing across vectors and
 * blocks. The layer time cases read the estimate, speed factor and wait instead of the text.
 */
#include "GCodeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

using Lines = std::vector<std::string>;

// One block and the complete output it must give, starting from a fresh probe with the head at the
// origin.
struct BlockRow
{
    char const* what;
    // Start X, start Y, end X, end Y in units of 1/10000 mm: {10000, 0, 110000, 0} runs from X1 to
    // X11, which is 10 mm.
    std::vector<Seg> segs;
    BlockType type;
    std::function<void(GCodeProfile&)> tweak; // changes to the plain profile
    int forcedKind;                           // -1: derived from the block
    Lines expected;
};

class VectorBlockLines : public ::testing::TestWithParam<BlockRow>
{
};

// One block: the comment, the travel to its start, the feed line and the moves.
TEST_P(VectorBlockLines, WritesTheBlock)
{
    GCodeProfile p = PlainProfile();
    // Rows without a change pass nullptr, which leaves the std::function empty, and calling an
    // empty one throws. The change has to be made before Begin receives the profile.
    if (GetParam().tweak)
        GetParam().tweak(p);
    GCodeProbe probe;
    probe.Begin(p);
    // The slice height does not show in the expected lines: Z offsets and hops start from the
    // probe's own Z, which is 0 here. A contour offset of 0.1 thus gives "G0 Z0.1" and then "G0
    // Z0", not 0.3 and 0.2.
    M2DSlice slice(2000);
    M2DSliceVectorBlock* block = AddBlock(slice, GetParam().segs, GetParam().type);
    EXPECT_TRUE(probe._WriteVectorBlock(block, GetParam().forcedKind));
    EXPECT_EQ(probe.End(), GetParam().expected);
}

namespace
{
// Nozzle and model keep the defaults of BlockType; cases that need others set them on the block
// type themselves.
BlockType Typed(e2DSliceVectorType t, bool support = false, bool ghost = false)
{
    BlockType b;
    b.type = t;
    b.support = support;
    b.ghost = ghost;
    return b;
}
} // namespace

// E is absolute: 10 mm of wire adds 0.332601, so a second 10 mm ends at 0.665203. A travel sets
// its own feed, F2300, so the block's feed is written again after each one; touching vectors need
// neither. A vector without length still gets its G1 line, with E unchanged. A ghost block keeps
// the comment and the feed line, but its vectors become G0 travels.
INSTANTIATE_TEST_SUITE_P(
    Blocks, VectorBlockLines,
    ::testing::Values(
        BlockRow{"touching vectors: one travel, one feed line",
                 {{10000, 0, 110000, 0}, {110000, 0, 110000, 100000}},
                 Typed(e2DSliceVectorTypeBorder),
                 nullptr,
                 -1,
                 {"; CONTOUR", "G0 X1 Y0 F2300", "G1 F1500", "G1 X11 Y0 E0.332601", "G1 X11 Y10 E0.665203"}},
        BlockRow{"vectors apart: a travel and the feed again",
                 {{10000, 0, 110000, 0}, {110000, 50000, 210000, 50000}},
                 Typed(e2DSliceVectorTypeHatching),
                 nullptr,
                 -1,
                 {"; INFILL", "G0 X1 Y0 F2300", "G1 F2000", "G1 X11 Y0 E0.332601", "G0 X11 Y5 F2300",
                  "G1 F2000", "G1 X21 Y5 E0.665203"}},
        BlockRow{"ghost path: its comment and feed, then travels only",
                 {{10000, 0, 110000, 0}},
                 Typed(e2DSliceVectorTypeBorder, false, true),
                 nullptr,
                 -1,
                 {"; CONTOUR", "G0 X1 Y0 F2300", "G1 F1500", "G0 X11 Y0 F2300"}},
        BlockRow{"vectors without length: moves that extrude nothing",
                 {{10000, 0, 10000, 0}, {20000, 5000, 20000, 5000}},
                 Typed(e2DSliceVectorTypeHatching),
                 nullptr,
                 -1,
                 {"; INFILL", "G0 X1 Y0 F2300", "G1 F2000", "G1 X1 Y0 E0.000000", "G0 X2 Y0.5 F2300",
                  "G1 F2000", "G1 X2 Y0.5 E0.000000"}},
        BlockRow{"a point among vectors keeps the block",
                 {{0, 0, 0, 0}, {0, 0, 100000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 nullptr,
                 -1,
                 {"; CONTOUR", "G1 F1500", "G1 X0 Y0 E0.000000", "G1 X10 Y0 E0.332601"}},
        BlockRow{"support roof",
                 {{0, 0, 100000, 0}},
                 Typed(e2DSliceVectorTypeHatchingUp, true),
                 nullptr,
                 -1,
                 {"; SUPPORT ROOF", "G1 F2500", "G1 X10 Y0 E0.332601"}},
        BlockRow{"travel of 10.5 mm retracts",
                 {{105000, 0, 205000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) { p.retractionEnabled.fill(true); },
                 -1,
                 {"; CONTOUR", "G1 E-2.000000 F1000.000000", "G0 X10.5 Y0 F2300", "G1 E0.000000 F1000.000000",
                  "G1 F1500", "G1 X20.5 Y0 E0.332601"}},
        BlockRow{"retraction at its own lengths and speeds; the block's feed though the travel's",
                 {{105000, 0, 205000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) {
                     // E goes from 0 to -1.5 at 2400 before the travel. The restart gives back
                     // only 1.25, which leaves E at -0.25, at 1800. The 10 mm move then ends at
                     // -0.25 + 0.332601 = 0.082601.
                     p.retractionEnabled.fill(true);
                     p.retractionLength.fill(1.5f);
                     p.retractionSpeed.fill(2400);
                     p.retractionRestartLength.fill(1.25f);
                     p.retractionRestartSpeed.fill(1800);
                     // Same feed as the travel, on purpose: the restart in between runs at 1800,
                     // so "G1 F2300" must still be written. Comparing with the travel's feed alone
                     // would drop the line and print the vector at 1800.
                     p.speeds.contour = 2300;
                 },
                 -1,
                 {"; CONTOUR", "G1 E-1.500000 F2400.000000", "G0 X10.5 Y0 F2300",
                  "G1 E-0.250000 F1800.000000", "G1 F2300", "G1 X20.5 Y0 E0.082601"}},
        BlockRow{"travel of 7 mm retracts over a retraction threshold of 5",
                 {{70000, 0, 170000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) {
                     p.retractionEnabled.fill(true);
                     // The travel must be longer than the threshold, not equal to it: 7 mm passes
                     // the 5 set here, while in the rows without a threshold of their own 10.5 mm
                     // retracts and exactly 10 mm does not. The hop draws its line at 10 mm in the
                     // same way.
                     p.retractionThreshold.fill(5);
                 },
                 -1,
                 {"; CONTOUR", "G1 E-2.000000 F1000.000000", "G0 X7 Y0 F2300", "G1 E0.000000 F1000.000000",
                  "G1 F1500", "G1 X17 Y0 E0.332601"}},
        BlockRow{"travel of exactly 10 mm does not",
                 {{100000, 0, 200000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) { p.retractionEnabled.fill(true); },
                 -1,
                 {"; CONTOUR", "G0 X10 Y0 F2300", "G1 F1500", "G1 X20 Y0 E0.332601"}},
        BlockRow{"hop over a long travel",
                 {{200000, 0, 300000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) { p.hopEnabled.fill(true); },
                 -1,
                 {"; CONTOUR", "G0 Z0.5 F1000", "G0 X20 Y0 F2300", "G0 Z0 F1000", "G1 F1500",
                  "G1 X30 Y0 E0.332601"}},
        BlockRow{"hop over exactly 10 mm does not",
                 {{100000, 0, 200000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) { p.hopEnabled.fill(true); },
                 -1,
                 {"; CONTOUR", "G0 X10 Y0 F2300", "G1 F1500", "G1 X20 Y0 E0.332601"}},
        BlockRow{"following raft retracts with retraction off",
                 {{10000, 0, 110000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 nullptr,
                 M2DSliceIO_gcode::FollowingRaft,
                 {"; FOLLOWING RAFT", "G1 E-2.000000 F1000.000000", "G0 X1 Y0 F2300",
                  "G1 E0.000000 F1000.000000", "G1 F1800", "G1 X11 Y0 E0.332601"}},
        BlockRow{"raft retracts with retraction off",
                 {{10000, 0, 110000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 nullptr,
                 M2DSliceIO_gcode::Raft,
                 {"; RAFT", "G1 E-2.000000 F1000.000000", "G0 X1 Y0 F2300", "G1 E0.000000 F1000.000000",
                  "G1 F1800", "G1 X11 Y0 E0.332601"}},
        BlockRow{"Z offset raises before and lowers after, the block's feed after the raise",
                 {{0, 0, 100000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) { p.zOffsets.contour = 0.1f; },
                 -1,
                 {"; CONTOUR", "G0 Z0.1 F800", "G1 F1500", "G1 X10 Y0 E0.332601", "G0 Z0 F800"}},
        BlockRow{"first layers: contour at 120 per cent and the first-layer feed",
                 {{0, 0, 100000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) {
                     // The fresh probe is on its first layer, so one first layer is enough to
                     // cover this block. The feed becomes 100 instead of 1500, and E is 0.332601 *
                     // 1.2 = 0.399122.
                     p.firstLayersCount = 1;
                     p.extrusions.firstLayers = 120;
                 },
                 -1,
                 {"; CONTOUR", "G1 F100", "G1 X10 Y0 E0.399122"}},
        BlockRow{"first layers: the skirt keeps its own rates",
                 {{0, 0, 100000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) {
                     // Same vector and same first-layer settings as the contour row, but a forced
                     // kind: the feed stays 1800 and E stays 0.332601, so neither the 120 per cent
                     // nor the first-layer feed is applied.
                     p.firstLayersCount = 1;
                     p.extrusions.firstLayers = 120;
                 },
                 M2DSliceIO_gcode::Skirt,
                 {"; SKIRT", "G1 F1800", "G1 X10 Y0 E0.332601"}},
        BlockRow{"first layers: the brim keeps its own rates",
                 {{0, 0, 100000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) {
                     p.firstLayersCount = 1;
                     p.extrusions.firstLayers = 120;
                 },
                 M2DSliceIO_gcode::Brim,
                 {"; BRIM", "G1 F1800", "G1 X10 Y0 E0.332601"}},
        BlockRow{"first layers: the raft keeps its own rates",
                 {{0, 0, 100000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) {
                     // The vector starts where the head is, so there is no travel and hence no
                     // retraction. The raft rows that start at X1 do retract, although their
                     // travel is only 1 mm long and retraction is off.
                     p.firstLayersCount = 1;
                     p.extrusions.firstLayers = 120;
                 },
                 M2DSliceIO_gcode::Raft,
                 {"; RAFT", "G1 F1800", "G1 X10 Y0 E0.332601"}},
        BlockRow{"first layers: the following raft keeps its own rates",
                 {{0, 0, 100000, 0}},
                 Typed(e2DSliceVectorTypeBorder),
                 [](GCodeProfile& p) {
                     p.firstLayersCount = 1;
                     p.extrusions.firstLayers = 120;
                 },
                 M2DSliceIO_gcode::FollowingRaft,
                 {"; FOLLOWING RAFT", "G1 F1800", "G1 X10 Y0 E0.332601"}},
        BlockRow{
            "a block without vectors writes nothing", {}, Typed(e2DSliceVectorTypeBorder), nullptr, -1, {}}),
    [](auto const& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them to
        // be unique, so two descriptions must not differ in punctuation alone. "travel of 10.5 mm
        // retracts" becomes "travel_of_10_5_mm_retracts".
        std::string name = info.param.what;
        std::string out;
        // The cast matters because std::isalnum is undefined for a negative char.
        for (char c : name)
            out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return out;
    });

// A travel to where the last travel or move ended writes nothing: both kinds of line keep X and Y.
TEST(VectorBlock, ATravelToWhereTheHeadIsWritesNothing)
{
    GCodeProbe probe;
    probe.Begin(PlainProfile());
    // These calls take millimetres, not slice units. The head starts at the origin, so the first
    // travel is written and the identical second one is not.
    EXPECT_TRUE(probe._WriteJumpTo(5, 4, M2DSliceIO_gcode::Contour, 0));
    EXPECT_TRUE(probe._WriteJumpTo(5, 4, M2DSliceIO_gcode::Contour, 0));
    // The last argument is the E value to reach. The move leaves the head at X8 Y7, which is why
    // the travel after it has nothing to do.
    EXPECT_TRUE(probe._WriteMoveTo(8, 7, 1));
    EXPECT_TRUE(probe._WriteJumpTo(8, 7, M2DSliceIO_gcode::Contour, 0));
    EXPECT_EQ(probe.End(), (Lines{"G0 X5 Y4 F2300", "G1 X8 Y7 E1.000000"}));
}

TEST(VectorBlock, TheFirstLayersAreCountedAboveTheRaft)
{
    // With two raft layers and one first layer, layer 2 is the first part layer and takes the first-layer
    // feed; layer 3 takes the contour's own.
    struct Case
    {
        // Counted from 0 with the raft layers included.
        unsigned long layer;
        char const* feed;
    } const cases[] = {{1, "G1 F100"}, {2, "G1 F100"}, {3, "G1 F1500"}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.layer);
        GCodeProfile p = PlainProfile();
        p.firstLayersCount = 1;
        GCodeProbe probe;
        probe.Begin(p);
        // Both counters are set by hand because no whole file is written here. Layer 2 is part
        // layer 2 - 2 = 0, which is below the first layer count of 1; layer 3 is part layer 1 and
        // no longer is.
        probe.raftLayerCount = 2;
        probe.layerIndex = c.layer;
        M2DSlice slice(2000);
        probe._WriteVectorBlock(AddBlock(slice, {{0, 0, 100000, 0}}, BlockType{}), -1);
        Lines const lines = probe.End();
        // The block starts at the origin, so no travel comes between the comment in lines[0] and
        // the feed in lines[1]. The size is asserted first because the next check indexes the
        // list.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], c.feed);
    }
}

TEST(VectorBlock, PerPartRecordsAreLookedUpByModelIndex)
{
    GCodeProfile p = PlainProfile();
    // Only the contour feed is changed; it is the one a block of the default type uses here.
    GCodeParameters::Speeds fast;
    fast.contour = 4321;
    p.SetSpeeds(7, fast);
    GCodeProbe probe;
    probe.Begin(p);
    M2DSlice slice(2000);
    BlockType t;
    t.model = 7;
    probe._WriteVectorBlock(AddBlock(slice, {{0, 0, 100000, 0}}, t), -1);
    // Model 8 has no record of its own and falls back to the profile's contour feed, 1500. Its
    // block starts at X10, where the first one ended, so there is no travel and E continues from
    // 0.332601 to 0.665203.
    t.model = 8;
    probe._WriteVectorBlock(AddBlock(slice, {{100000, 0, 200000, 0}}, t), -1);
    EXPECT_EQ(probe.End(), (Lines{"; CONTOUR", "G1 F4321", "G1 X10 Y0 E0.332601", "; CONTOUR", "G1 F1500",
                                  "G1 X20 Y0 E0.665203"}));
}

TEST(Extrusion, TenMillimetresOfWireAtTheDefaults)
{
    GCodeProbe probe;
    probe.Begin(PlainProfile());
    float const e = probe._GetExtrusionFromCylindricVolume(10.0f, M2DSliceIO_gcode::Contour, 0, 100.0f);
    // The wire counts as a box 0.4 mm wide, 0.2 mm high and 10 mm long, which is 0.8 mm³. Divided
    // by the section of a 1.75 mm filament, about 2.405 mm², it takes 0.332601 mm of filament. The
    // other expected E values in these tests build on this number.
    EXPECT_NEAR(e, 0.4 * 0.2 * 10 / (M_PI * 0.875 * 0.875), 1e-6);
    probe.End();
}

// One bad value per row: the nozzle rows keep a valid width of 1.75 and the width rows a valid
// nozzle, so the message can only come from the value under test.
struct BadValueRow
{
    char const* what;
    long nozzle;
    float filamentWidth;
    char const* named; // a piece of the error text
};

class VectorBlockRefuses : public ::testing::TestWithParam<BadValueRow>
{
};

// A nozzle outside 0 to 2 or a filament width that is not a positive number fails the file with a
// message naming it; nothing infinite or undefined reaches the file.
TEST_P(VectorBlockRefuses, FailsTheFileWithAMessage)
{
    GCodeProfile p = PlainProfile();
    // All nozzles get the same bad width, so the number in the message has to come from the
    // block's own nozzle, as in the row that expects "nozzle 1".
    p.filamentWidth.fill(GetParam().filamentWidth);
    GCodeProbe probe;
    probe.Begin(p);
    M2DSlice slice(2000);
    BlockType t;
    t.nozzle = GetParam().nozzle;
    EXPECT_FALSE(probe._WriteVectorBlock(AddBlock(slice, {{0, 0, 100000, 0}}, t), -1));
    EXPECT_TRUE(probe.HasWriteError());
    EXPECT_NE(probe.GetLastError().find(GetParam().named), std::string::npos) << probe.GetLastError();
    // End has to run before Closed is asked, since it is the step that tries to finish the file.
    // After a write error it returns no lines and Closed stays false.
    Lines const lines = probe.End();
    EXPECT_FALSE(probe.Closed());
    EXPECT_TRUE(lines.empty()); // no file is kept
}

INSTANTIATE_TEST_SUITE_P(
    Values, VectorBlockRefuses,
    ::testing::Values(BadValueRow{"nozzle3", 3, 1.75f, "nozzle index 3"},
                      BadValueRow{"nozzleMinus2", -2, 1.75f, "nozzle index -2"},
                      BadValueRow{"widthZero", 0, 0.0f, "filament width of nozzle 0"},
                      BadValueRow{"widthNegative", 1, -1.75f, "filament width of nozzle 1"},
                      BadValueRow{"widthNaN", 0, std::numeric_limits<float>::quiet_NaN(), "filament width"},
                      BadValueRow{"widthInfinite", 0, std::numeric_limits<float>::infinity(),
                                  "filament width"}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(VectorBlock, GhostBlockNeedsNoFilamentWidth)
{
    GCodeProfile p = PlainProfile();
    // This width would fail a block that extrudes. A ghost block only travels and never converts
    // wire to filament, so the width is not checked and the file closes normally.
    p.filamentWidth.fill(0.0f);
    GCodeProbe probe;
    probe.Begin(p);
    M2DSlice slice(2000);
    BlockType t;
    t.ghost = true;
    EXPECT_TRUE(probe._WriteVectorBlock(AddBlock(slice, {{0, 0, 100000, 0}}, t), -1));
    probe.End();
    EXPECT_TRUE(probe.Closed());
}

// A minimal speed in mm/min and a minimal time in minutes, with the speed factor and extra wait
// they must lead to. Rows that leave out the last value use 0.5 minutes.
struct LayerTimeRow
{
    double minimalSpeed;
    double factor;
    double wait;
    double minimalTime = 0.5;
};

class LayerTimeRule : public ::testing::TestWithParam<LayerTimeRow>
{
};

// A layer of 0.2 minutes (300 mm at 1500 mm/min) under a minimal layer time of 0.5 minutes (or one it
// already takes longer than, which leaves it as it is).
TEST_P(LayerTimeRule, SlowsTheLayerAndAddsTheRestAsWait)
{
    GCodeProfile p = PlainProfile();
    p.layerPrintingTime.minimalLayerPrintingTime = GetParam().minimalTime;
    p.layerPrintingTime.minimalSpeed = GetParam().minimalSpeed;
    GCodeProbe probe;
    probe.Begin(p);
    auto stack = NewStack();
    M2DSlice& slice = *stack->AddSlicePosition(2000);
    // Two vectors of 150 mm that touch, so the 300 mm contain no gap and no travel that could
    // change the estimate.
    AddBlock(slice, {{0, 0, 1500000, 0}, {1500000, 0, 3000000, 0}});
    M2DSliceConstDataItems items;
    stack->GetSliceItems(items, 0);
    // Filled by the estimate with the lowest feed found among the blocks, here the contour's 1500.
    double slowest = 0;
    EXPECT_NEAR(probe._GetEstimatedLayerPrintingTime(items, slowest), 0.2, 1e-12);
    EXPECT_EQ(slowest, 1500);
    // Returns nothing to check: the result is left in the probe's speedFactor and extraWait.
    probe._ReducePrintingSpeed(items);
    EXPECT_NEAR(probe.speedFactor, GetParam().factor, 1e-12);
    EXPECT_NEAR(probe.extraWait, GetParam().wait, 1e-12);
    probe.End();
}

// Filling 0.5 minutes with 0.2 minutes of printing needs a factor of 0.2 / 0.5 = 0.4, that is 600
// mm/min. Minimal speeds of 300 and 0 allow that. A minimal speed of 900 stops the factor at 900 /
// 1500 = 0.6, too fast to fill the time, so only that row has a wait. In the last row the layer
// already exceeds 0.1 minutes and the factor stays 1.
INSTANTIATE_TEST_SUITE_P(Speeds, LayerTimeRule,
                         ::testing::Values(LayerTimeRow{300, 0.4, 0}, LayerTimeRow{900, 0.6, 0.1},
                                           LayerTimeRow{0, 0.4, 0}, LayerTimeRow{300, 1, 0, 0.1}));

// The estimate counts the travel from one block's end to the next block's start, but not the gaps inside a
// block, and passes over a block without a feed rate (which would take forever).
TEST(LayerTime, TheEstimateCountsTheWayBetweenBlocksAndSkipsBlocksWithoutFeed)
{
    GCodeProfile p = PlainProfile();
    // A support contour takes this feed, so the second block below has none and would lead to a
    // division by zero if it were counted.
    p.speeds.supportContour = 0;
    GCodeProbe probe;
    probe.Begin(p);
    auto stack = NewStack();
    M2DSlice& slice = *stack->AddSlicePosition(2000);
    AddBlock(slice, {{0, 0, 300000, 0}}, Typed(e2DSliceVectorTypeBorder)); // 30 mm at 1500
    // Placed far away on purpose: the skipped block must not move the position either, or the way
    // to and from it would swell the estimate.
    AddBlock(slice, {{5000000, 5000000, 6000000, 5000000}}, Typed(e2DSliceVectorTypeBorder, true)); // no feed
    // The way from the first block's end at (30, 0) to this start at (30, 40) is 40 mm. The 10 mm
    // gap between the two vectors is left out; counting it would add 0.005 minutes.
    AddBlock(slice, {{300000, 400000, 700000, 400000}, {800000, 400000, 800000, 600000}},
             Typed(e2DSliceVectorTypeHatching)); // 40 mm of travel, 40 and 20 mm of infill at 2000
    M2DSliceConstDataItems items;
    stack->GetSliceItems(items, 0);
    double slowest = 0;
    // The travel is counted at the feed of the block it leads to, 2000, not at the travel feed: 40
    // + 40 + 20 = 100 mm. The total is 0.02 + 0.05 = 0.07 minutes.
    EXPECT_NEAR(probe._GetEstimatedLayerPrintingTime(items, slowest), 30.0 / 1500 + 100.0 / 2000, 1e-12);
    // The skipped block's feed of 0 does not count as the slowest.
    EXPECT_EQ(slowest, 1500);
    probe.End();
}

// The toolpath kind of a block follows from its vector type and its support flag, and picks the comment,
// the feed rate and the extrusion factor of the block.
TEST(VectorBlock, TheKindOfABlockPicksItsCommentFeedAndFlow)
{
    GCodeProfile p = PlainProfile();
    auto& s = p.speeds;
    // Each kind gets a feed and a factor of its own, so a block that takes a neighbour's rate is
    // noticed. Some kinds share a comment: "; DOWN" stands for both down skins and their contours,
    // and only the numbers tell them apart.
    s.contour = 1501, s.hatch = 2002, s.supportContour = 2503, s.support = 2504, s.supportRoof = 2505;
    s.downskin = 1006, s.upskin = 1007, s.downskinContour = 608, s.upskinContour = 1009;
    auto& e = p.extrusions;
    e.contour = 101, e.hatch = 102, e.supportContour = 103, e.support = 104, e.supportRoof = 105;
    e.downskin = 106, e.upskin = 107, e.downskinContour = 108, e.upskinContour = 109;
    struct Row
    {
        e2DSliceVectorType type;
        bool support;
        char const* comment;
        float feed;
        float factor;
    };
    // The support flag changes what a vector type means: a lower skin's contour has its own rates
    // in a part, but counts as infill in a support.
    Row const rows[] = {
        {e2DSliceVectorTypeBorder, false, "; CONTOUR", s.contour, e.contour},
        {e2DSliceVectorTypeBorderAdditional, false, "; CONTOUR", s.contour, e.contour},
        {e2DSliceVectorTypeBorderAdditionalOutside, false, "; CONTOUR", s.contour, e.contour},
        {e2DSliceVectorTypeGeneral, false, "; CONTOUR", s.contour, e.contour},
        {e2DSliceVectorTypeHatching, false, "; INFILL", s.hatch, e.hatch},
        {e2DSliceVectorTypeHatchingBorder, false, "; INFILL", s.hatch, e.hatch},
        {e2DSliceVectorTypeHatchingDownBorder, false, "; INFILL", s.hatch, e.hatch},
        {e2DSliceVectorTypeHatchingUpBorder, false, "; INFILL", s.hatch, e.hatch},
        {e2DSliceVectorTypeHatchingDown, false, "; DOWN", s.downskin, e.downskin},
        {e2DSliceVectorTypeHatchingUp, false, "; UP", s.upskin, e.upskin},
        {e2DSliceVectorTypeBorderDown, false, "; DOWN", s.downskinContour, e.downskinContour},
        {e2DSliceVectorTypeBorderUp, false, "; UP", s.upskinContour, e.upskinContour},
        // support: contours are its perimeter, upper skins its roof, everything else its infill
        {e2DSliceVectorTypeBorder, true, "; SUPPORT PERIMETER", s.supportContour, e.supportContour},
        {e2DSliceVectorTypeGeneral, true, "; SUPPORT PERIMETER", s.supportContour, e.supportContour},
        {e2DSliceVectorTypeHatching, true, "; SUPPORT INFILL", s.support, e.support},
        {e2DSliceVectorTypeHatchingDown, true, "; SUPPORT INFILL", s.support, e.support},
        {e2DSliceVectorTypeBorderDown, true, "; SUPPORT INFILL", s.support, e.support},
        {e2DSliceVectorTypeHatchingUp, true, "; SUPPORT ROOF", s.supportRoof, e.supportRoof},
        {e2DSliceVectorTypeBorderUp, true, "; SUPPORT ROOF", s.supportRoof, e.supportRoof},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(std::to_string(int(row.type)) + (row.support ? " support" : ""));
        GCodeProbe probe;
        probe.Begin(p);
        M2DSlice slice(2000);
        // Starts at X1, not at the origin, so the output has a fixed shape of four lines: comment,
        // travel, feed and move.
        M2DSliceVectorBlock* block = AddBlock(slice, {{10000, 0, 110000, 0}}, Typed(row.type, row.support));
        EXPECT_TRUE(probe._WriteVectorBlock(block, -1));
        Lines const lines = probe.End();
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[0], row.comment);
        char feed[32];
        // %g prints whole feeds without decimals, so 1501 gives "G1 F1501" as in the file.
        std::snprintf(feed, sizeof feed, "G1 F%g", double(row.feed));
        EXPECT_EQ(lines[2], feed);
        // 10 mm of wire take 0.332601 mm of filament at 100 per cent.
        std::string const move = lines[3];
        // The prefix is 11 characters long, so substr(11) below starts at the E number. Asserting
        // it first keeps std::stod from being given some other text.
        ASSERT_EQ(move.rfind("G1 X11 Y0 E", 0), 0u) << move;
        // For a factor of 105 the move must end near 0.332601 * 1.05 = 0.349231. The tolerance
        // allows for the six decimals in the file and for the rounding of 0.332601 itself, yet is
        // far below the 0.0033 that one per cent makes.
        EXPECT_NEAR(std::stod(move.substr(11)), 0.332601 * row.factor / 100.0, 2e-6) << move;
    }
}
