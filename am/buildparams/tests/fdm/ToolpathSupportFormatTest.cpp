// The toolpath, support and raft branches of the strategy format, with the enumerations stored by name.

#include "StrategyFormatSupport.h"

#include <gtest/gtest.h>

using namespace StrategyFormatTest;
using GenericBuildParametersFDM::ParametersSupportAndRaft;
using GenericBuildParametersFDM::ParametersToolpathPart;
using Adhesion = ParametersSupportAndRaft::EAdhesionStrategy;

namespace
{

// One AdhesionStrategy element, the strategy it reads as and the switches it sets.
struct AdhesionRow
{
    // The whole child of SupportRaft, tags included, so a row can also hold an empty element or a
    // different element in place of AdhesionStrategy.
    char const* element;
    Adhesion strategy;
    // The two switches belong to the Raft and Brim records, not to the strategy field; reading the
    // element has to set both of them, the one that is not chosen to false.
    bool raft;
    bool brim;
};

// It holds no state of its own. A row of the table below runs as a separate test, so a failure in
// one row does not hide the others.
class AdhesionStrategyElement : public ::testing::TestWithParam<AdhesionRow>
{
};

} // namespace

TEST_P(AdhesionStrategyElement, SetsTheStrategyAndTheSwitches)
{
    TotalStrategy read;
    // Raft together with both switches on is a state that none of the rows with an
    // AdhesionStrategy element expects. A reader that set one switch and forgot the other would
    // therefore fail: the Brim row needs Raft.Enabled to go from true to false, and the Raft row
    // needs the same of Brim.Enabled.
    read.SupportAndRaft.AdhesionStrategy = Adhesion::Raft;
    read.SupportAndRaft.Raft.Enabled = true;
    read.SupportAndRaft.Brim.Enabled = true;
    ASSERT_TRUE(ReadChildren(std::string("<SupportRaft>") + GetParam().element + "</SupportRaft>", read));
    EXPECT_EQ(read.SupportAndRaft.AdhesionStrategy, GetParam().strategy);
    EXPECT_EQ(read.SupportAndRaft.Raft.Enabled, GetParam().raft);
    EXPECT_EQ(read.SupportAndRaft.Brim.Enabled, GetParam().brim);
}

// The match is exact as to case: "raft" is an unknown name and reads as None with both switches
// cleared, just like the empty element. An unknown name thus resets the strategy, while a missing
// element keeps it.
INSTANTIATE_TEST_SUITE_P(
    Names, AdhesionStrategyElement,
    ::testing::Values(AdhesionRow{"<AdhesionStrategy>Brim</AdhesionStrategy>", Adhesion::Brim, false, true},
                      AdhesionRow{"<AdhesionStrategy>Raft</AdhesionStrategy>", Adhesion::Raft, true, false},
                      AdhesionRow{"<AdhesionStrategy>None</AdhesionStrategy>", Adhesion::None, false, false},
                      AdhesionRow{"<AdhesionStrategy>raft</AdhesionStrategy>", Adhesion::None, false, false},
                      AdhesionRow{"<AdhesionStrategy/>", Adhesion::None, false, false},
                      // absent: everything stays as it was
                      AdhesionRow{"<Skirt/>", Adhesion::Raft, true, true}));

TEST(ToolpathSupportFormat, AnUnnamedAdhesionStrategyWritesAnEmptyElementThatReadsAsNone)
{
    TotalStrategy s;
    // The value 3 has no name in the format, so the writer leaves the element empty.
    // ParametersSupportAndRaft::ToString answers "None" for the same value; the two texts differ
    // but read back alike.
    s.SupportAndRaft.AdhesionStrategy = static_cast<Adhesion>(3);
    std::string const xml = WriteStrategy(s, Units::Millimeter);
    EXPECT_EQ(Texts(xml, "AdhesionStrategy"), std::vector<std::string>{""});
    TotalStrategy read;
    // Starts from Brim so that None can come only from reading the empty element, not from the
    // default of a new record.
    read.SupportAndRaft.AdhesionStrategy = Adhesion::Brim;
    ASSERT_TRUE(ReadStrategy(xml, read, Units::Millimeter));
    EXPECT_EQ(read.SupportAndRaft.AdhesionStrategy, Adhesion::None);
}

TEST(ToolpathSupportFormat, VolumeTypeByName)
{
    TotalStrategy read;
    ASSERT_TRUE(
        ReadChildren("<ToolpathPart><Volume><Type>StripeSquares</Type></Volume></ToolpathPart>", read));
    EXPECT_EQ(read.ToolpathPart.Volume.Type, ParametersToolpathPart::Volume::StripeSquares);
    // Infill is also the default, so the field is first given another value; the empty Type then
    // has to write Infill and may not just leave the field alone.
    read.ToolpathPart.Volume.Type = ParametersToolpathPart::Volume::Stripe;
    ASSERT_TRUE(ReadChildren("<ToolpathPart><Volume><Type></Type></Volume></ToolpathPart>", read));
    EXPECT_EQ(read.ToolpathPart.Volume.Type, ParametersToolpathPart::Volume::Infill);
}

TEST(ToolpathSupportFormat, StartPointModeAbsentKeepsEmptyGivesNone)
{
    using Mode = enum ParametersToolpathPart::ContourStartPointRelocation::Mode;
    // One record goes through all three reads, and each starts from the mode the last one left:
    // RepeatAfter by default, None after the empty Mode, Random after the name. Reordering the
    // reads changes what they prove.
    TotalStrategy read;
    ASSERT_TRUE(ReadChildren("<ToolpathPart><ContourStartPointRelocation/></ToolpathPart>", read));
    EXPECT_EQ(read.ToolpathPart.ContourStartPointRelocation.Mode, Mode::RepeatAfter);
    ASSERT_TRUE(
        ReadChildren("<ToolpathPart><ContourStartPointRelocation><Mode/></ContourStartPointRelocation>"
                     "</ToolpathPart>",
                     read));
    EXPECT_EQ(read.ToolpathPart.ContourStartPointRelocation.Mode, Mode::None);
    ASSERT_TRUE(ReadChildren("<ToolpathPart><ContourStartPointRelocation><Mode>Random</Mode>"
                             "</ContourStartPointRelocation></ToolpathPart>",
                             read));
    EXPECT_EQ(read.ToolpathPart.ContourStartPointRelocation.Mode, Mode::Random);
}

TEST(ToolpathSupportFormat, SupportLineDistanceIsADistanceVolumeLineDistanceANumber)
{
    TotalStrategy s;
    // At 10000 internal units per millimetre, 40000 is 4 mm, or 4 / 25.4 = 0.15748 inch. The
    // volume's 100.0 has to come out with the same digits in all three units, which shows that it
    // is not converted.
    s.SupportAndRaft.Support.LineDistance = 40000;
    s.ToolpathPart.Volume.LineDistance = 100.0;
    for (Units units : {Units::Internal, Units::Millimeter, Units::Inch})
    {
        std::string const xml = WriteStrategy(s, units);
        // Written in order: Down, Volume, Up, then support, roof, raft base and following.
        auto const texts = Texts(xml, "LineDistance");
        // The fixed indices below rest on this count: 0 to 2 are Down, Volume and Up, 3 is the
        // support, 4 the roof, 5 and 6 the raft layers. A new LineDistance element in the format
        // shifts them.
        ASSERT_EQ(texts.size(), 7u);
        EXPECT_EQ(texts[1], "100.0000");
        EXPECT_EQ(texts[3], units == Units::Internal     ? "40000"
                            : units == Units::Millimeter ? "4.0000"
                                                         : "0.15748");
    }
}

TEST(ToolpathSupportFormat, UpBeforeDownFillsEachSurface)
{
    TotalStrategy read;
    // The writer puts Down before Up, so this is the reverse of the saved order. Neither 5 nor 3
    // is the default of 2, and since they differ from each other, values landing in the wrong
    // surface would show.
    ASSERT_TRUE(
        ReadChildren("<ToolpathPart><Up><NumLayers>5</NumLayers></Up><Down><NumLayers>3</NumLayers></Down>"
                     "</ToolpathPart>",
                     read));
    EXPECT_EQ(read.ToolpathPart.Up.NumLayers, 5u);
    EXPECT_EQ(read.ToolpathPart.Down.NumLayers, 3u);
}

TEST(ToolpathSupportFormat, SupportRaftBrimAndSkirtGroupsReachTheirRecords)
{
    TotalStrategy read;
    ASSERT_TRUE(ReadChildren(
        "<SupportRaft><Support><Roof><Gap>0.3000</Gap></Roof><ExtrusionPerimeter><NozzleIndex>2</NozzleIndex>"
        "</ExtrusionPerimeter></Support><Raft><Following><LineAngle>30.0000</LineAngle></Following>"
        "<NumFollowing>2</NumFollowing></Raft><Brim><Contours>6</Contours></Brim>"
        "<Skirt><Enabled>true</Enabled><Extension>5.0000</Extension></Skirt></SupportRaft>",
        read));
    auto const& r = read.SupportAndRaft;
    // The text is in millimetres: 0.3 mm times 10000 gives 3000, and the skirt's 5 mm below gives
    // 50000.
    EXPECT_EQ(r.Support.Roof.Gap, 3000);
    EXPECT_EQ(r.Support.ExtrusionPerimeter.NozzleIndex, 2);
    // The file names only the perimeter's nozzle. The volume extrusion beside it has to keep its
    // default 1, as the raft base keeps its angle of -45 when just the following layers get one.
    EXPECT_EQ(r.Support.ExtrusionVolume.NozzleIndex, 1);
    EXPECT_EQ(r.Raft.Following.LineAngle, 30.0);
    EXPECT_EQ(r.Raft.Base.LineAngle, -45.0);
    EXPECT_EQ(r.Raft.NumFollowing, 2u);
    EXPECT_EQ(r.Brim.Contours, 6u);
    EXPECT_TRUE(r.Skirt.Enabled);
    EXPECT_EQ(r.Skirt.Extension, 50000);
}
