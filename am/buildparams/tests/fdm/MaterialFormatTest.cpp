// The material, process and resolution branches of the strategy format.

#include "StrategyFormatSupport.h"

#include <gtest/gtest.h>

using namespace StrategyFormatTest;

namespace
{

// Leads to the first nozzle, which the tests read back at index 0, since the element names count
// from 1.
std::string InNozzle1(std::string const& children)
{
    return "<ProcessAndMaterial><Material><Nozzle1>" + children +
           "</Nozzle1></Material></ProcessAndMaterial>";
}

// The same for the process branch. Its result is a complete element, so a test can append a
// sibling branch to it.
std::string InProcess(std::string const& children)
{
    return "<ProcessAndMaterial><Process>" + children + "</Process></ProcessAndMaterial>";
}

} // namespace

// The document gives no prime values, so after loading they must equal the retraction's own. The
// length 2.0000 is held as 20000, in steps of a ten-thousandth, while the speed is stored
// unscaled.
TEST(MaterialFormat, RetractionPrimesWithItsLengthAndSpeedOnceLoaded)
{
    TotalStrategy read;
    ASSERT_TRUE(ReadChildren(
        InNozzle1("<Retraction><Value>2.0000</Value><Speed>1800.0000</Speed></Retraction>"), read));
    auto const& retraction = read.ProcessAndMaterial.Material.Nozzle.at(0).Retraction;
    EXPECT_EQ(retraction.Value, 20000);
    EXPECT_EQ(retraction.PrimeValue, 20000);
    EXPECT_EQ(retraction.PrimeSpeed, 1800.0);
}

TEST(MaterialFormat, ANozzleWithoutRetractionKeepsItsPrimeValues)
{
    TotalStrategy read;
    // The reference is taken before the read and used after it, so the test relies on the read
    // filling this nozzle in place.
    auto& nozzle = read.ProcessAndMaterial.Material.Nozzle.at(0);
    // Values that differ from each other and from anything in the document, so copying from the
    // retraction without a Retraction element would show up.
    nozzle.Retraction.PrimeValue = 123;
    nozzle.Retraction.PrimeSpeed = 45.0;
    ASSERT_TRUE(ReadChildren(
        InNozzle1("<Temperature>210.0000</Temperature><Hopping><Value>1.0000</Value></Hopping>"), read));
    EXPECT_EQ(nozzle.Temperature, 210.0);
    EXPECT_EQ(nozzle.Hopping.Value, 10000);
    EXPECT_EQ(nozzle.Retraction.PrimeValue, 123);
    EXPECT_EQ(nozzle.Retraction.PrimeSpeed, 45.0);
}

TEST(MaterialFormat, AnAbsentNozzleIsLeftAlone)
{
    // Starts from changed values, because a nozzle reset to its defaults would otherwise look the
    // same as one left alone.
    TotalStrategy read = ChangedStrategy();
    ASSERT_TRUE(
        ReadChildren("<ProcessAndMaterial><Material><Nozzle1><Temperature>1.0000</Temperature></Nozzle1>"
                     "<Nozzle3><Temperature>3.0000</Temperature></Nozzle3></Material></ProcessAndMaterial>",
                     read));
    auto const& nozzles = read.ProcessAndMaterial.Material.Nozzle;
    EXPECT_EQ(nozzles.at(0).Temperature, 1.0);
    // Compared with a freshly made strategy, which needs ChangedStrategy to give the same values
    // on each call. Nozzle3 must reach index 2 by its name, although it is the second nozzle in
    // the document.
    EXPECT_EQ(nozzles.at(1), ChangedStrategy().ProcessAndMaterial.Material.Nozzle.at(1));
    EXPECT_EQ(nozzles.at(2).Temperature, 3.0);
}

// Reads the same pair in both orders. The results must match as whole strategies, and the two
// value checks rule out that both reads simply ignored the group. Treshold is the spelling the
// format uses, so it must not be changed here alone.
TEST(MaterialFormat, HoppingElementsInAnyOrder)
{
    TotalStrategy inOrder;
    TotalStrategy reversed;
    ASSERT_TRUE(ReadChildren(InNozzle1("<Hopping><Treshold>3.0000</Treshold><Value>0.7000</Value></Hopping>"),
                             inOrder));
    ASSERT_TRUE(ReadChildren(InNozzle1("<Hopping><Value>0.7000</Value><Treshold>3.0000</Treshold></Hopping>"),
                             reversed));
    EXPECT_EQ(inOrder, reversed);
    EXPECT_EQ(inOrder.ProcessAndMaterial.Material.Nozzle.at(0).Hopping.Treshold, 30000);
    EXPECT_EQ(inOrder.ProcessAndMaterial.Material.Nozzle.at(0).Hopping.Value, 7000);
}

TEST(MaterialFormat, NumbersAreStoredWithoutUnitConversion)
{
    TotalStrategy s;
    // The expected texts are the same for all three units, so a conversion applied to any of these
    // elements would fail in at least one pass.
    for (Units units : {Units::Internal, Units::Millimeter, Units::Inch})
    {
        std::string const xml = WriteStrategy(s, units);
        EXPECT_EQ(Texts(xml, "TemperatureBed"), std::vector<std::string>{"-1.0000"});
        // The document can hold this element once per nozzle, so only the first is compared.
        EXPECT_EQ(Texts(xml, "DiameterNozzle").front(), "2000.0000");
        EXPECT_EQ(Texts(xml, "SpeedJump"), std::vector<std::string>{"100.0000"});
    }
}

TEST(MaterialFormat, AnUnknownGroupIsSkippedAndLaterElementsAreRead)
{
    // The unknown group contains names that are valid one level up, with other values (1 and 9).
    // Seeing 250 and 2 shows that the real elements after it were read.
    TotalStrategy read;
    ASSERT_TRUE(
        ReadChildren(InProcess("<Mystery><SpeedJump>1.0000</SpeedJump><FirstLayers><NumLayers>9</NumLayers>"
                               "</FirstLayers></Mystery><SpeedJump>250.0000</SpeedJump>"
                               "<FirstLayers><NumLayers>2</NumLayers></FirstLayers>"),
                     read));
    EXPECT_EQ(read.ProcessAndMaterial.Process.SpeedJump, 250.0);
    EXPECT_EQ(read.ProcessAndMaterial.Process.FirstLayers.NumLayers, 2u);
}

namespace
{

// The text of a flag element and the value it reads as.
struct FlagRow
{
    char const* text;
    bool value;
};

class MaterialFlagForms : public ::testing::TestWithParam<FlagRow>
{
};

} // namespace

TEST_P(MaterialFlagForms, ReadAs)
{
    TotalStrategy read;
    // Starts with the opposite of the expected value, so an element that is ignored can't pass by
    // luck.
    read.ProcessAndMaterial.Process.WaitForBedTemperature = !GetParam().value;
    ASSERT_TRUE(ReadChildren(
        InProcess(std::string("<WaitForBedTemperature>") + GetParam().text + "</WaitForBedTemperature>"),
        read));
    EXPECT_EQ(read.ProcessAndMaterial.Process.WaitForBedTemperature, GetParam().value);
}

// Upper case is accepted, as YES shows. The word "on" is not a true value, and it sets the flag to
// false instead of leaving it: that row starts from true.
INSTANTIATE_TEST_SUITE_P(Spellings, MaterialFlagForms,
                         ::testing::Values(FlagRow{"true", true}, FlagRow{"YES", true}, FlagRow{"1", true},
                                           FlagRow{"false", false}, FlagRow{"no", false},
                                           FlagRow{"on", false}));

// A number that is not one ends the read of the document; an empty element only keeps its value.
TEST(MaterialFormat, MalformedNumbersFailTheRead)
{
    // Besides plain words, the list has 1e400, which is beyond the range of a double (about
    // 1.8e308), and nan and inf, which the C library's number parsers accept and which therefore
    // have to be refused separately.
    for (char const* children :
         {"<Resolution><ResolutionZ>thick</ResolutionZ></Resolution>",
          "<Resolution><WireWidthDefault>1e400</WireWidthDefault></Resolution>",
          "<ProcessAndMaterial><Process><FirstLayers><Extrusion><ZOffset>nan</ZOffset></Extrusion></FirstLayers>"
          "</Process></ProcessAndMaterial>",
          "<ProcessAndMaterial><Process><FirstLayers><Extrusion><ZOffset>inf</ZOffset></Extrusion></FirstLayers>"
          "</Process></ProcessAndMaterial>",
          "<ProcessAndMaterial><Process><FirstLayers><Extrusion><ZOffset>abc</ZOffset></Extrusion></FirstLayers>"
          "</Process></ProcessAndMaterial>"})
    {
        // Shows the document fragment in a failure message, since all the cases share one
        // expectation.
        SCOPED_TRACE(children);
        TotalStrategy read;
        EXPECT_FALSE(ReadChildren(children, read));
    }
    // A new strategy, so nothing from the failed reads above can affect the comparison with the
    // defaults.
    TotalStrategy read;
    ASSERT_TRUE(ReadChildren("<Resolution><ResolutionZ/></Resolution>", read));
    EXPECT_EQ(read.Resolution, TotalStrategy().Resolution);
}

TEST(MaterialFormat, ProcessAndResolutionGroupsReachTheirRecords)
{
    TotalStrategy read;
    // Two sibling branches are joined into one document, so the read must also leave the first
    // cleanly before it enters the second.
    ASSERT_TRUE(ReadChildren(
        InProcess("<AuxiliaryStructure><Size>5.0000</Size><NumContours>4</NumContours></AuxiliaryStructure>"
                  "<LayerPrintingTime><MinimalSpeed>20.0000</MinimalSpeed></LayerPrintingTime>"
                  "<MoveInsideContour><Enabled>true</Enabled></MoveInsideContour>") +
            "<Resolution><BorderAccuracy><BorderReductionAccuracy>0.0500</BorderReductionAccuracy></"
            "BorderAccuracy>"
            "</Resolution>",
        read, Units::Millimeter));
    auto const& process = read.ProcessAndMaterial.Process;
    // With millimetres given, lengths are scaled by 10000: 5.0000 becomes 50000 and 0.0500 becomes
    // 500. Counts and speeds are taken as they stand.
    EXPECT_EQ(process.AuxiliaryStructure.Size, 50000);
    EXPECT_EQ(process.AuxiliaryStructure.NumContours, 4u);
    EXPECT_EQ(process.LayerPrintingTime.MinimalSpeed, 20.0);
    EXPECT_TRUE(process.MoveInsideContour.Enabled);
    EXPECT_EQ(read.Resolution.BorderAccuracy.BorderReductionAccuracy, 500);
}
