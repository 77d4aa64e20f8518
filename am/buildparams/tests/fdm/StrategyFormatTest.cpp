// A whole strategy through its element tree: round trips in every unit, the closed forms of distances,
// and an outside check of the element order and number forms.

#include "DocumentChecks.h"
#include "StrategyFormatSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace StrategyFormatTest;

namespace
{

// Gives the unit word that ends the argument string of the outside tree check. Inch is reached
// through the default branch, so a further unit would need its own case to avoid being checked as
// inches.
char const* UnitName(Units units)
{
    switch (units)
    {
    case Units::Internal:
        return "internal";
    case Units::Millimeter:
        return "mm";
    default:
        return "inch";
    }
}

class StrategyFormatUnits : public ::testing::TestWithParam<Units>
{
};

} // namespace

TEST_P(StrategyFormatUnits, ChangedStrategyRoundTrips)
{
    TotalStrategy const written = ChangedStrategy();
    // Guards the round trip against passing emptily: were the strategy equal to a default one, a
    // reader that stored nothing would still satisfy the comparison below.
    ASSERT_FALSE(written == TotalStrategy());
    std::string const xml = WriteStrategy(written, GetParam());
    ASSERT_FALSE(xml.empty());
    TotalStrategy read;
    // The reader gets the same units as the writer, since the number 0.2000 means 2000 internal
    // units only when it is read as millimetres.
    ASSERT_TRUE(ReadStrategy(xml, read, GetParam()));
    EXPECT_EQ(read, written);
    // Writing what was read gives the same document.
    EXPECT_EQ(WriteStrategy(read, GetParam()), xml);
}

TEST_P(StrategyFormatUnits, OutsideToolsAcceptOrderAndNumberForms)
{
    if (!HaveOutsideTools())
        GTEST_SKIP() << "python3 or xmllint is not installed";
    // The default strategy covers the form with untouched fields, the changed one the form with
    // filled lists and switched-on groups.
    for (TotalStrategy const& strategy : {TotalStrategy(), ChangedStrategy()})
    {
        std::string const path = TrevTest::ScratchPath("strategy.xml");
        // The handler takes a pointer to a mutable strategy, while the loop variable is const.
        TotalStrategy copy = strategy;
        GenericBuildParametersFDM::TotalStrategySax handler(&copy, GetParam());
        ASSERT_TRUE(BuildParamsTest::WriteRecord(path, handler));
        ExpectXmllintAccepts(path);
        ExpectTreeCheckAccepts(path, std::string(BuildParamsTest::kRoot) + " record " + UnitName(GetParam()));
        // The file may go only now, because both checks above are given its path rather than its
        // text.
        std::remove(path.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(AllUnits, StrategyFormatUnits,
                         ::testing::Values(Units::Internal, Units::Millimeter, Units::Inch));

namespace
{

// One distance through the strategy's ZOffset of the first layers: its text in the file and the value
// read back.
struct DistanceRow
{
    Units units;
    std::int64_t value;
    // Compared as exact text, so trailing zeros count: four decimals for millimetres, five for
    // inches, none for internal units.
    char const* text;
    // Kept apart from value because five decimals of an inch step by 2.54 internal units, so a
    // distance between two steps comes back slightly changed.
    std::int64_t readBack;
};

class StrategyDistanceForms : public ::testing::TestWithParam<DistanceRow>
{
};

} // namespace

TEST_P(StrategyDistanceForms, WrittenAndReadBack)
{
    DistanceRow const row = GetParam();
    TotalStrategy s;
    s.ProcessAndMaterial.Process.FirstLayers.Extrusion.ZOffset = row.value;
    std::string const xml = WriteStrategy(s, row.units);
    auto const texts = Texts(xml, "ZOffset");
    // Also catches a failed write, which yields an empty text and so no matches; front() on an
    // empty vector would be undefined.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), row.text); // FirstLayers is the first extrusion group written
    TotalStrategy read;
    ASSERT_TRUE(ReadStrategy(xml, read, row.units));
    EXPECT_EQ(read.ProcessAndMaterial.Process.FirstLayers.Extrusion.ZOffset, row.readBack);
}

INSTANTIATE_TEST_SUITE_P(ClosedForms, StrategyDistanceForms,
                         ::testing::Values(DistanceRow{Units::Internal, 2000, "2000", 2000},
                                           DistanceRow{Units::Millimeter, 2000, "0.2000", 2000},
                                           DistanceRow{Units::Inch, 2000, "0.00787",
                                                       1999}, // 0.00787 in is 1998.98 units
                                           DistanceRow{Units::Internal, -500, "-500", -500},
                                           DistanceRow{Units::Millimeter, -500, "-0.0500", -500},
                                           DistanceRow{Units::Inch, -500, "-0.00197", -500},
                                           DistanceRow{Units::Internal, (std::int64_t{1} << 31) + 5,
                                                       "2147483653", (std::int64_t{1} << 31) + 5},
                                           DistanceRow{Units::Millimeter, (std::int64_t{1} << 31) + 5,
                                                       "214748.3653", (std::int64_t{1} << 31) + 5}));

TEST(StrategyFormat, ProjectFormHoldsWholeInternalUnitsAndDocumentFormMillimetres)
{
    TotalStrategy const s;
    // Comparing the whole vector also requires that the element occurs exactly once in the
    // document.
    EXPECT_EQ(Texts(WriteStrategy(s, Units::Internal), "ResolutionZ"), std::vector<std::string>{"2000"});
    EXPECT_EQ(Texts(WriteStrategy(s, Units::Millimeter), "ResolutionZ"), std::vector<std::string>{"0.2000"});
    EXPECT_EQ(Texts(WriteStrategy(s, Units::Inch), "ResolutionZ"), std::vector<std::string>{"0.00787"});
}

TEST(StrategyFormat, AbsentElementsKeepTheValuesHeldBefore)
{
    // Starting from changed values matters: if reading reset a group to its defaults first,
    // WireWidthDefault would lose its 5080 and the comparison would fail.
    TotalStrategy read = ChangedStrategy();
    ASSERT_TRUE(ReadChildren("<Resolution><ResolutionZ>0.3000</ResolutionZ></Resolution>", read));
    TotalStrategy expected = ChangedStrategy();
    expected.Resolution.ResolutionZ = 3000;
    EXPECT_EQ(read, expected);
}

TEST(StrategyFormat, UnknownElementsAreSkippedWithTheirContent)
{
    TotalStrategy read;
    // Known names are placed inside unknown elements, at record level and within a known group. If
    // either were picked up, ResolutionZ would become 90000 or 80000 instead of staying at its
    // default of 2000.
    ASSERT_TRUE(ReadChildren("<Unknown><Resolution><ResolutionZ>9.0000</ResolutionZ></Resolution></Unknown>"
                             "<Resolution><Extra><ResolutionZ>8.0000</ResolutionZ></Extra>"
                             "<WireWidthDefault>0.5000</WireWidthDefault></Resolution>",
                             read));
    EXPECT_EQ(read.Resolution.ResolutionZ, 2000);
    // This element follows the skipped one inside the same group, so its value shows that reading
    // resumes properly after the skip.
    EXPECT_EQ(read.Resolution.WireWidthDefault, 5000);
}

TEST(StrategyFormat, RepeatedGroupElementsAreReadAgainAndTheLastWins)
{
    // A second group element of the same name is read into a fresh handler over the same record; a
    // value missing from it keeps what the first one gave.
    TotalStrategy read;
    ASSERT_TRUE(ReadChildren(
        "<Resolution><ResolutionZ>0.3000</ResolutionZ><WireWidthDefault>0.6000</WireWidthDefault>"
        "</Resolution><Resolution><ResolutionZ>0.1000</ResolutionZ>"
        "<BorderAccuracy><OffsetAccuracy>0.0100</OffsetAccuracy></BorderAccuracy>"
        "<BorderAccuracy><OffsetAccuracy>0.0200</OffsetAccuracy></BorderAccuracy></Resolution>"
        "<ProcessAndMaterial><Material><Nozzle1><Retraction><Value>1.0000</Value></Retraction>"
        "<Retraction><Value>3.0000</Value></Retraction></Nozzle1></Material></ProcessAndMaterial>",
        read));
    EXPECT_EQ(read.Resolution.ResolutionZ, 1000);
    // Given only by the first Resolution element, so it must survive the second one.
    EXPECT_EQ(read.Resolution.WireWidthDefault, 6000);
    EXPECT_EQ(read.Resolution.BorderAccuracy.OffsetAccuracy, 200);
    // The element names count nozzles from 1, the array from 0.
    EXPECT_EQ(read.ProcessAndMaterial.Material.Nozzle.at(0).Retraction.Value, 30000);
    // The document holds no prime value; reading derives it from Value, and it must follow the
    // last Retraction (3 mm, 30000 units), not the first.
    EXPECT_EQ(read.ProcessAndMaterial.Material.Nozzle.at(0).Retraction.PrimeValue, 30000);
}

TEST(StrategyFormat, RepeatedValueAndEnumerationElementsLastWins)
{
    TotalStrategy read;
    ASSERT_TRUE(ReadChildren("<ToolpathPart><Volume><Type>Stripe</Type><Type>StripeBricks</Type>"
                             "<Offset>1.0000</Offset><Offset>2.0000</Offset></Volume></ToolpathPart>",
                             read));
    EXPECT_EQ(read.ToolpathPart.Volume.Type,
              GenericBuildParametersFDM::ParametersToolpathPart::Volume::StripeBricks);
    // This Offset is a plain number, not a distance: it stays 2.0 and is not scaled to 20000
    // although the document is read in millimetres.
    EXPECT_EQ(read.ToolpathPart.Volume.Offset, 2.0);
}
