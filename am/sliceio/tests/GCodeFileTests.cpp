#include "GCodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using Lines = std::vector<std::string>;

namespace
{
std::vector<GCodeRichLine> One(char const* text)
{
    return {GCodeRichLine(std::string(text))};
}

boost::shared_ptr<M2DSlice const> SliceAt(long z, long x)
{
    auto s = boost::make_shared<M2DSlice>(z);
    AddBlock(*s, Square(x, x, 100000));
    return s;
}

// The lines that begin with one of the prefixes, in order.
Lines Picked(Lines const& lines, std::vector<std::string> const& prefixes)
{
    Lines out;
    for (auto const& l : lines)
        for (auto const& p : prefixes)
            if (l.rfind(p, 0) == 0)
            {
                out.push_back(l);
                break;
            }
    return out;
}

Lines Written(ISource2DSlices const& stack, GCodeProfile const& p,
              std::unique_ptr<INozzleSwitchHook> hook = nullptr)
{
    std::string const path = TrevTest::ScratchPath("file.gcode");
    EXPECT_TRUE(WriteGCode(stack, p, path, std::move(hook)));
    return SplitLines(TrevTest::ReadBytes(path));
}
} // namespace

// Skirt, brim and a raft whose second entry is empty, then three part layers: the layer comments, the
// temperatures, the hook and pre-layer lines come in the documented order.
TEST(GCodeFile, AuxiliaryStructuresThenPartLayers)
{
    GCodeProfile p = PlainProfile();
    p.skirtEnabled = p.brimEnabled = p.raftEnabled = true;
    p.skirtSlice = SliceAt(2000, 0);
    p.brimSlice = SliceAt(2000, 10000);
    p.raftSlices = {SliceAt(2000, 20000), boost::shared_ptr<M2DSlice const>(), SliceAt(4000, 20000)};
    p.finalRaftLayerTemperature = 220;
    p.preLayerLines[0] = One("M117 pre");
    p.postLayerLines[0] = One("G92 E0");
    NozzleSwitchHook::NozzleLines hook;
    hook[0][2] = One("M117 hook");
    auto stack = NewStack();
    for (long z : {6000L, 8000L, 10000L})
        AddBlock(*stack->AddSlicePosition(z), Square(30000, 30000, 50000));
    Lines const lines = Written(*stack, p, std::make_unique<NozzleSwitchHook>(hook));
    EXPECT_EQ(Picked(lines, {"; LAYER_NO", "M104", "M117", "; SKIRT", "; BRIM", "; RAFT", "; FOLLOWING",
                             "; CONTOUR"}),
              (Lines{"; LAYER_NO 1", "M117 pre",  "; SKIRT",   "; BRIM",    "; RAFT",
                     "; LAYER_NO 2", "M104 S220", "M117 hook", "M117 pre",  "; FOLLOWING RAFT",
                     "; LAYER_NO 3", "M117 hook", "M117 pre",  "; CONTOUR", "; LAYER_NO 4",
                     "M117 hook",    "M117 pre",  "; CONTOUR", "M104 S235", "; LAYER_NO 5",
                     "M117 hook",    "M117 pre",  "; CONTOUR"}));
    // The first raft layer is the first Z at 0.2 mm; the part layers follow at their own heights.
    EXPECT_EQ(Picked(lines, {"G0 Z"}),
              (Lines{"G0 Z0.2 F800", "G0 Z0.4 F800", "G0 Z0.6 F800", "G0 Z0.8 F800", "G0 Z1 F800"}));
}

// The raft's first layer takes the raft feed and the following ones theirs; the final raft layer gets the
// final raft temperature only when the profile asks for it.
TEST(GCodeFile, RaftLayersTakeTheirFeedsAndTheFinalTemperatureOnlyWhenAsked)
{
    for (bool const final : {true, false})
    {
        SCOPED_TRACE(final);
        GCodeProfile p = PlainProfile();
        p.raftEnabled = true;
        p.speeds.raft = 1234;
        p.speeds.raftFollowing = 999;
        p.raftSlices = {SliceAt(2000, 20000), SliceAt(4000, 20000), SliceAt(6000, 20000)};
        p.finalRaftLayerTemperature = 220;
        p.useFinalRaftLayerTemperature = final;
        auto stack = NewStack();
        AddBlock(*stack->AddSlicePosition(8000), Square(30000, 30000, 50000));
        Lines const lines = Written(*stack, p);
        // Each layer's feed comes first; the first block travels to its start and sets its feed again.
        Lines expected{"; LAYER_NO 1", "G1 F1234", "; RAFT",           "G1 F1234",
                       "; LAYER_NO 2", "G1 F999",  "; FOLLOWING RAFT", "; LAYER_NO 3"};
        if (final)
            expected.push_back("M104 S220");
        for (char const* more : {"G1 F999", "; FOLLOWING RAFT"})
            expected.push_back(more);
        Lines picked = Picked(lines, {"; LAYER_NO", "M104", "G1 F", "; RAFT", "; FOLLOWING"});
        picked.resize(std::min(picked.size(), expected.size()));
        EXPECT_EQ(picked, expected);
    }
}

TEST(GCodeFile, SkirtOnlySharesTheFirstPartLayer)
{
    GCodeProfile p = PlainProfile();
    p.skirtEnabled = true;
    p.skirtSlice = SliceAt(2000, 0);
    p.preLayerLines[0] = One("M117 pre");
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(2000), Square(30000, 30000, 50000));
    AddBlock(*stack->AddSlicePosition(4000), Square(30000, 30000, 50000));
    Lines const lines = Written(*stack, p);
    EXPECT_EQ(
        Picked(lines, {"; LAYER_NO", "M117", "; SKIRT", "; CONTOUR"}),
        (Lines{"; LAYER_NO 1", "M117 pre", "; SKIRT", "; CONTOUR", "; LAYER_NO 2", "M117 pre", "; CONTOUR"}));
}

// Whichever auxiliary structure comes first writes the pre-layer lines of layer 1, once; one that is
// asked for but was not made writes nothing and leaves them to the next.
TEST(GCodeFile, TheFirstStructureWrittenOpensLayerOne)
{
    struct Row
    {
        char const* what;
        bool skirt, brim, raft;
        bool made; ///< the slices exist
        Lines expected;
    };
    for (Row const& row : {
             Row{"raft alone",
                 false,
                 false,
                 true,
                 true,
                 {"; LAYER_NO 1", "M117 pre", "; RAFT", "; LAYER_NO 2", "M117 pre", "; FOLLOWING RAFT",
                  "; LAYER_NO 3", "M117 pre", "; CONTOUR", "; LAYER_NO 4", "M117 pre", "; CONTOUR"}},
             Row{"brim alone",
                 false,
                 true,
                 false,
                 true,
                 {"; LAYER_NO 1", "M117 pre", "; BRIM", "; CONTOUR", "; LAYER_NO 2", "M117 pre",
                  "; CONTOUR"}},
             Row{"brim and raft",
                 false,
                 true,
                 true,
                 true,
                 {"; LAYER_NO 1", "M117 pre", "; BRIM", "; RAFT", "; LAYER_NO 2", "M117 pre",
                  "; FOLLOWING RAFT", "; LAYER_NO 3", "M117 pre", "; CONTOUR", "; LAYER_NO 4", "M117 pre",
                  "; CONTOUR"}},
             Row{"asked for, none made",
                 true,
                 true,
                 true,
                 false,
                 {"; LAYER_NO 1", "M117 pre", "; CONTOUR", "; LAYER_NO 2", "M117 pre", "; CONTOUR"}},
         })
    {
        GCodeProfile p = PlainProfile();
        p.skirtEnabled = row.skirt;
        p.brimEnabled = row.brim;
        p.raftEnabled = row.raft;
        if (row.made)
        {
            if (row.skirt)
                p.skirtSlice = SliceAt(2000, 0);
            if (row.brim)
                p.brimSlice = SliceAt(2000, 10000);
            if (row.raft)
                p.raftSlices = {SliceAt(2000, 20000), SliceAt(4000, 20000)};
        }
        p.preLayerLines[0] = One("M117 pre");
        auto stack = NewStack();
        AddBlock(*stack->AddSlicePosition(6000), Square(30000, 30000, 50000));
        AddBlock(*stack->AddSlicePosition(8000), Square(30000, 30000, 50000));
        EXPECT_EQ(Picked(Written(*stack, p),
                         {"; LAYER_NO", "M117", "; SKIRT", "; BRIM", "; RAFT", "; FOLLOWING", "; CONTOUR"}),
                  row.expected)
            << row.what;
    }
}

TEST(GCodeFile, EmptyLayersWriteNothingAndSameZWritesNoSecondZ)
{
    GCodeProfile p = PlainProfile();
    auto a = NewStack(), b = NewStack();
    AddBlock(*a->AddSlicePosition(2000), Square(0, 0, 50000));
    a->AddSlicePosition(4000); // nothing in it
    AddBlock(*b->AddSlicePosition(2000), Square(60000, 0, 50000));
    std::string const path = TrevTest::ScratchPath("two.gcode");
    M2DSliceContainerIO container(50);
    dynamic_cast<M2DSliceIO_gcode&>(*container.format).SetGCodeProfile(p);
    ASSERT_TRUE(container.WriteContainers({a.get(), b.get()}, path, 10000, 1, nullptr));
    Lines const lines = SplitLines(TrevTest::ReadBytes(path));
    EXPECT_EQ(Picked(lines, {"; LAYER_NO", "G0 Z"}), (Lines{"; LAYER_NO 1", "G0 Z0.2 F800"}));
}

TEST(GCodeFile, LayerTimeWaitEndsTheLayer)
{
    GCodeProfile p = PlainProfile();
    p.layerPrintingTime.minimalLayerPrintingTime = 0.7;
    p.layerPrintingTime.minimalSpeed = 1500;
    p.layerPrintingTime.minimalLayerPrintingTimeWait = true;
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(2000), {{0, 0, 1500000, 0}, {1500000, 0, 3000000, 0}});
    Lines const lines = Written(*stack, p);
    EXPECT_EQ(Picked(lines, {"G4"}), (Lines{"G4 S30"}));
    p.layerPrintingTime.minimalLayerPrintingTime = 0.1; // the layer is slow enough: no wait line
    EXPECT_TRUE(Picked(Written(*stack, p), {"G4"}).empty());
}

TEST(GCodeFile, DefaultHeaderTagsAreResolvedAndTheFooterEnds)
{
    GCodeProfile p;
    p.wireWidth.fill(0.4f);
    p.layerHeight = 0.2f;
    p.update();
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(2000), Square(0, 0, 50000));
    Lines const lines = Written(*stack, p);
    ASSERT_FALSE(lines.empty());
    for (auto const& l : lines)
        EXPECT_EQ(l.find("%%Temperature"), std::string::npos) << l;
    EXPECT_EQ(p.headerLines.front().text, "M104 S%%TemperatureNozzle1%% T0");
    EXPECT_EQ(lines.front(), "M104 S235 T0");
    EXPECT_EQ(lines.back(), p.footerLines.back().text);
    // The default after-layer line resets the extruder.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "G92 E0"), lines.end());
}

TEST(GCodeFile, TheUsersStartAndEndCodeReplaceTheProfilesAndOnlyTheStartHasItsTagsResolved)
{
    GCodeProfile p;
    p.wireWidth.fill(0.4f);
    p.layerHeight = 0.2f;
    p.update();
    ASSERT_FALSE(p.headerLines.empty());
    ASSERT_FALSE(p.footerLines.empty());
    p.useCustomStartCode = p.useCustomEndCode = true;
    p.customStartLines = {GCodeRichLine(std::string("M140 S%%TemperatureBed%%")),
                          GCodeRichLine(std::string("; start"))};
    p.customEndLines = {GCodeRichLine(std::string("; end at %%TemperatureBed%%"))};
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(2000), Square(0, 0, 50000));
    Lines const lines = Written(*stack, p);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ((Lines{lines[0], lines[1]}), (Lines{"M140 S65", "; start"}));
    EXPECT_EQ(lines.back(), "; end at %%TemperatureBed%%");
    for (auto const& own : {p.headerLines.front().text, p.footerLines.back().text})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), own), 0) << own;
    // Without the switches the profile's own lines frame the file, the custom ones are not written.
    p.useCustomStartCode = p.useCustomEndCode = false;
    Lines const plain = Written(*stack, p);
    EXPECT_EQ(plain.front(), "M104 S235 T0");
    EXPECT_EQ(plain.back(), p.footerLines.back().text);
    EXPECT_EQ(std::count(plain.begin(), plain.end(), "; start"), 0);
}

// A nozzle index outside 0 to 2 fails the write with its message; an earlier file stays.
TEST(GCodeFile, BadNozzleFailsTheWriteAndKeepsTheEarlierFile)
{
    auto stack = NewStack();
    BlockType t;
    t.nozzle = 5;
    AddBlock(*stack->AddSlicePosition(2000), Square(0, 0, 50000), t);
    std::string const path = TrevTest::ScratchPath("bad.gcode");
    TrevTest::WriteBytes(path, "earlier");
    std::string error;
    EXPECT_FALSE(WriteGCode(*stack, PlainProfile(), path, nullptr, &error));
    EXPECT_NE(error.find("nozzle index 5"), std::string::npos) << error;
    EXPECT_EQ(TrevTest::ReadBytes(path), "earlier");
    EXPECT_TRUE(FilesIn(FolderOf(path), "." + BaseOf(path)).empty());
}

TEST(GCodeProfile, SelfAssignmentAndSharedSlicesOutliveTheProfile)
{
    GCodeProfile p = PlainProfile();
    p.raftSlices = {SliceAt(2000, 0)};
    p.skirtSlice = SliceAt(2000, 0);
    GCodeProfile& same = p;
    p = same;
    EXPECT_EQ(p.raftSlices.size(), 1u);
    EXPECT_TRUE(p.skirtSlice);

    // A copy, made or assigned, shares the raft layers and keeps the move area.
    p.moveArea.minX = 5.0;
    p.moveArea.maxX = 250.0;
    GCodeProfile const copied(p);
    EXPECT_EQ(copied.raftSlices.size(), 1u);
    EXPECT_EQ(copied.moveArea.maxX, 250.0);
    GCodeProfile assigned;
    assigned = p;
    EXPECT_EQ(assigned.raftSlices.size(), 1u);
    EXPECT_EQ(assigned.moveArea.minX, 5.0);
    EXPECT_EQ(assigned.moveArea.maxX, 250.0);

    M2DSliceContainerIO container(50);
    auto& writer = dynamic_cast<M2DSliceIO_gcode&>(*container.format);
    {
        GCodeProfile temporary = PlainProfile();
        temporary.skirtEnabled = true;
        temporary.skirtSlice = SliceAt(2000, 0);
        writer.SetGCodeProfile(temporary);
    }
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(2000), Square(30000, 30000, 50000));
    std::string const path = TrevTest::ScratchPath("shared.gcode");
    ASSERT_TRUE(container.WriteContainer(*stack, path, 10000, 1, nullptr));
    Lines const lines = SplitLines(TrevTest::ReadBytes(path));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "; SKIRT"), lines.end());
}

// Every raft layer ends with the post-layer lines of its number, as a part layer does.
TEST(GCodeFile, EveryRaftLayerEndsWithItsPostLayerLines)
{
    GCodeProfile p = PlainProfile();
    p.raftEnabled = true;
    p.raftSlices = {SliceAt(2000, 20000), SliceAt(4000, 20000)};
    p.postLayerLines.clear();
    p.postLayerLines[1] = One("M117 post 1");
    p.postLayerLines[2] = One("M117 post 2");
    p.postLayerLines[3] = One("M117 post 3");
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(6000), Square(30000, 30000, 50000));
    EXPECT_EQ(
        Picked(Written(*stack, p), {"; LAYER_NO", "M117"}),
        (Lines{"; LAYER_NO 1", "M117 post 1", "; LAYER_NO 2", "M117 post 2", "; LAYER_NO 3", "M117 post 3"}));
}

// The nozzle's own temperature comes back after a raft only: without one, the second part layer gets no
// temperature line, whatever the final raft temperature flag says.
TEST(GCodeFile, WithoutARaftNoPartLayerSetsTheTemperature)
{
    GCodeProfile p = PlainProfile();
    p.useFinalRaftLayerTemperature = true;
    auto stack = NewStack();
    for (long z : {2000L, 4000L, 6000L})
        AddBlock(*stack->AddSlicePosition(z), Square(30000, 30000, 50000));
    EXPECT_EQ(Picked(Written(*stack, p), {"; LAYER_NO", "M104"}),
              (Lines{"; LAYER_NO 1", "; LAYER_NO 2", "; LAYER_NO 3"}));
}

// The header takes the profile's layer height for the extrusion amounts (over what was set before), and
// the skirt and the brim open with their own feeds.
TEST(GCodeFile, TheHeaderTakesTheLayerHeightAndSkirtAndBrimTheirFeeds)
{
    GCodeProfile p = PlainProfile();
    p.layerHeight = 0.1f;
    p.skirtEnabled = p.brimEnabled = true;
    p.skirtSlice = SliceAt(2000, 0);
    p.brimSlice = SliceAt(2000, 10000);
    p.speeds.skirt = 1700;
    p.speeds.brim = 1600;
    auto stack = NewStack();
    AddBlock(*stack->AddSlicePosition(2000), {{300000, 0, 400000, 0}});
    std::string const path = TrevTest::ScratchPath("file.gcode");
    M2DSliceContainerIO container(50);
    auto& writer = dynamic_cast<M2DSliceIO_gcode&>(*container.format);
    writer.SetGCodeProfile(p);
    writer.SetSliceThickness(0.3f);
    ASSERT_TRUE(container.WriteContainer(*stack, path, 10000, 1, nullptr));
    Lines const lines = SplitLines(TrevTest::ReadBytes(path));
    EXPECT_EQ(Picked(lines, {"G1 F", "; SKIRT", "; BRIM", "; CONTOUR"}),
              (Lines{"G1 F1700", "; SKIRT", "G1 F1700", "G1 F1600", "; BRIM", "G1 F1600", "; CONTOUR",
                     "G1 F1500"}));
    // The skirt's first 10 mm of wire, 0.4 mm wide and 0.1 mm high: half the filament of a 0.2 mm layer.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "G1 X10 Y0 E0.166301"), lines.end());
}
