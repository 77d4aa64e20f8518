/*
 * Pins the exact G-code lines of a nozzle change and the choice of extra lines by the nozzle
 * switch hook. The change tests drive the writer through GCodeProbe: Begin opens a file, the state
 * is set by hand, _WriteNozzleSwitch writes, and End closes the file and returns its lines. State
 * must be set after Begin, which zeroes the positions. The hook tests call _OnNozzleSwitch
 * directly and need no file.
 */
#include "GCodeTestSupport.h"

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

namespace
{
std::vector<GCodeRichLine> LinesOf(std::initializer_list<char const*> texts)
{
    std::vector<GCodeRichLine> lines;
    for (char const* t : texts)
        lines.emplace_back(std::string(t));
    return lines;
}
} // namespace

// The worked change from nozzle 0 to nozzle 1 with E at 5 and the layer at z 0.4.
TEST(NozzleSwitch, WorkedChangeFromNozzleZeroToOne)
{
    GCodeProbe probe;
    probe.Begin(PlainProfile());
    // With the profile's retraction of 2 and lift of 0.5, E 5 retracts to 3 and z 0.4 rises to
    // 0.9. G92 E0 then restarts E, so the prime reads E2 and not E5.
    probe.state.e = 5;
    probe.state.z = 0.4f;
    EXPECT_TRUE(probe._WriteNozzleSwitch(1, 12.5f, 7));
    EXPECT_EQ(probe.End(),
              (Lines{"G1 E3.000000 F1000.000000", "G0 Z0.9 F1000", "G92 E0", "T1", "G92 E0",
                     "G0 X12.5 Y7 F2300", "G0 Z0.4 F1000", "G1 E2.000000 F1000.000000", "G92 E0"}));
}

// The old nozzle is retracted and lifted by its own figures and lowered by its own lift at the new
// nozzle's speed; the new one primes by its own length.
TEST(NozzleSwitch, EachNozzleBringsItsOwnLiftSpeedAndPrime)
{
    GCodeProfile p = PlainProfile();
    // The lift of 0.3 and the retraction of 4 belong to leaving nozzle 1, so neither may show when
    // it is entered; only F700 and the prime of 3 do.
    p.hopHeight[1] = 0.3f;
    p.hopSpeed[1] = 700;
    p.retractionLength[1] = 4;
    p.retractionRestartLength[1] = 3;
    GCodeProbe probe;
    probe.Begin(p);
    probe.state.e = 5;
    probe.state.z = 0.4f;
    EXPECT_TRUE(probe._WriteNozzleSwitch(1, 12.5f, 7));
    EXPECT_EQ(probe.End(),
              (Lines{"G1 E3.000000 F1000.000000", "G0 Z0.9 F1000", "G92 E0", "T1", "G92 E0",
                     "G0 X12.5 Y7 F2300", "G0 Z0.4 F700", "G1 E3.000000 F1000.000000", "G92 E0"}));
}

TEST(NozzleSwitch, FirstSelectionPrimesWithoutRetractionOrLift)
{
    GCodeProbe probe;
    // Passing false leaves no nozzle current, so there is nothing to retract or lift and the first
    // selection goes straight to the tool change.
    probe.Begin(PlainProfile(), false);
    EXPECT_TRUE(probe._WriteNozzleSwitch(0, 1, 2));
    EXPECT_TRUE(probe._WriteNozzleSwitch(0, 3, 4)); // same nozzle: nothing
    EXPECT_EQ(probe.End(),
              (Lines{"G92 E0", "T0", "G92 E0", "G0 X1 Y2 F2300", "G1 E2.000000 F1000.000000", "G92 E0"}));
}

TEST(NozzleSwitch, CustomLeavingCodeIsNotLoweredButPrimed)
{
    GCodeProfile p = PlainProfile();
    // Nozzle 0's own leaving lines replace retraction and lift, so the change to 1 has no lift to
    // undo. Leaving 1 is standard again: E was reset to 0, hence E-2. Nozzle 2's own arrival lines
    // replace both the lowering and the prime.
    p.useCustomToolSwitchFrom[0] = true;
    p.customToolSwitchFromLines[0] = LinesOf({"M400", "G91"});
    p.useCustomToolSwitchTo[2] = true;
    p.customToolSwitchToLines[2] = LinesOf({"M117 two"});
    GCodeProbe probe;
    probe.Begin(p);
    probe.state.z = 0.4f;
    EXPECT_TRUE(probe._WriteNozzleSwitch(1, 0, 0));
    EXPECT_TRUE(probe._WriteNozzleSwitch(2, 0, 0));
    EXPECT_EQ(probe.End(),
              (Lines{"M400", "G91", "G92 E0", "T1", "G92 E0", "G0 X0 Y0 F2300", "G1 E2.000000 F1000.000000",
                     "G92 E0", "G1 E-2.000000 F1000.000000", "G0 Z0.9 F1000", "G92 E0", "T2", "G92 E0",
                     "G0 X0 Y0 F2300", "M117 two", "G92 E0"}));
}

TEST(NozzleSwitch, HookLinesFollowTheChange)
{
    NozzleSwitchHook::NozzleLines map;
    map[1][1] = LinesOf({"M117 nozzle 1"});
    GCodeProbe probe;
    probe.SetNozzleSwitchHook(std::make_unique<NozzleSwitchHook>(map));
    probe.Begin(PlainProfile(), false);
    EXPECT_TRUE(probe._WriteNozzleSwitch(1, 0, 0));
    Lines const lines = probe.End();
    // Stops the test before back() is called on an empty vector, which would be undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "M117 nozzle 1");
}

struct HookRow
{
    unsigned long nozzle;
    unsigned long layer;
    Lines expected;
};

class NozzleSwitchHookLayers : public ::testing::TestWithParam<HookRow>
{
};

// Lines under a layer key apply from that layer up to the next key; key 0 is never chosen.
TEST_P(NozzleSwitchHookLayers, ChoosesTheGreatestKeyNotAbove)
{
    NozzleSwitchHook::NozzleLines map;
    map[1][0] = LinesOf({"never"});
    map[1][5] = LinesOf({"A"});
    map[1][20] = LinesOf({"B1", "B2"});
    // Inserts nozzle 2 with no layer keys, whereas nozzle 0 is absent from the map; both must give
    // no lines.
    map[2];
    NozzleSwitchHook hook(map);
    // The list starts filled and no expected row holds this text, so the hook has to replace old
    // content even when it has nothing to add.
    std::vector<GCodeRichLine> lines = LinesOf({"stale"});
    hook._OnNozzleSwitch(lines, GetParam().nozzle, GetParam().layer);
    Lines texts;
    for (auto const& l : lines)
        texts.push_back(l.text);
    EXPECT_EQ(texts, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Layers, NozzleSwitchHookLayers,
                         ::testing::Values(HookRow{1, 3, {}}, HookRow{1, 5, {"A"}}, HookRow{1, 19, {"A"}},
                                           HookRow{1, 20, {"B1", "B2"}}, HookRow{1, 1000, {"B1", "B2"}},
                                           HookRow{0, 10, {}}, HookRow{2, 10, {}}));

TEST(NozzleSwitchHook, BaseAddsNothing)
{
    INozzleSwitchHook hook;
    std::vector<GCodeRichLine> lines;
    hook._OnNozzleSwitch(lines, 0, 1);
    EXPECT_TRUE(lines.empty());
}
