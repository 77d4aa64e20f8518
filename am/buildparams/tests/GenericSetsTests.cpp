// The generic parameter sets: units, pre-slicing, slicing, hatching, scanning and the total profile,
// with their element forms.

#include "BuildParamsTestSupport.h"
#include "FailingTagWriter.h"

#include "am/buildparams/generic/ParametersScanning.h"
#include "am/buildparams/generic/ParametersSlicing.h"
#include "am/buildparams/generic/ParametersUnits.h"
#include "am/buildparams/generic/TotalBuildProfile.h"

#include <gtest/gtest.h>

using namespace GenericBuildParameters;
using namespace BuildParamsTest;

namespace
{

// Writes the set to a scratch file and reads that file with a new TSax into read, in the same
// units both ways. read is not reset first, so elements the file lacks can leave its earlier
// values. A conversion that is wrong in the same way in both directions cancels out here, which is
// why callers also look at the text in xml.
template <class T, class TSax> bool RoundTrip(T& written, T& read, Units units = Units::Millimeter, std::string* xml = nullptr)
{
    std::string const path = TrevTest::ScratchPath("set.xml");
    if (!WriteRecord(path, TSax(&written, units)))
        return false;
    // The text is taken before the read and the removal, so the caller has it even when reading
    // fails.
    if (xml != nullptr)
        *xml = TrevTest::ReadBytes(path);
    bool const ok = ReadRecord(path, [&read, units] { return new TSax(&read, units); });
    std::remove(path.c_str());
    return ok;
}

// The result tells whether the document could be read, not whether its elements were used: refused
// elements are skipped and still give true. A value that cannot be parsed can give false, as the
// scaling factor "wide" does.
template <class T, class TSax> bool Read(std::string const& children, T& read, Units units = Units::Millimeter)
{
    return ReadRecordXml(RecordXml(children), [&read, units] { return new TSax(&read, units); });
}

// Compares raw text, so a part that spans several elements also checks their order and that
// nothing, not even a line break, stands between them.
bool Contains(std::string const& text, std::string const& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(ParametersUnits, TextsAreLowerCasedAndOnlyExactWordsMatch)
{
    // Case does not matter but the whole word does: "INCH" is lower-cased and matches, while
    // "inches" matches nothing and yields millimetres. These functions do not report an unknown
    // word; the caller just gets a unit such as gram.
    EXPECT_EQ(ParametersUnits::_StringToUnitsLength("INCH"), ParametersUnits::LengthInch);
    EXPECT_EQ(ParametersUnits::_StringToUnitsLength("inches"), ParametersUnits::LengthMillimeter);
    EXPECT_EQ(ParametersUnits::_StringToUnitsMass("pounds"), ParametersUnits::MassGram);
    EXPECT_EQ(ParametersUnits::_StringToUnitsMass("Kilogram"), ParametersUnits::MassKilogram);
    EXPECT_EQ(ParametersUnits::_StringToUnitsTemperature("KELVIN"), ParametersUnits::TemperatureKelvin);
    EXPECT_EQ(ParametersUnits::_UnitsMassToString(ParametersUnits::MassPound), "pound");

    ParametersGeneral general;
    general.guiUnits = {ParametersUnits::LengthInch, ParametersUnits::MassPound, ParametersUnits::TemperatureFahrenheit};
    ParametersGeneral read;
    std::string xml;
    ASSERT_TRUE((RoundTrip<ParametersGeneral, ParametersGeneralSax>(general, read, Units::Millimeter, &xml)));
    EXPECT_EQ(read, general);
    EXPECT_TRUE(Contains(xml, "<GuiUnits><Length>inch</Length><Mass>pound</Mass><Temperature>fahrenheit</Temperature></GuiUnits>"))
        << xml;

    // Only "GuiUnits" holds the units: another element is skipped with what it holds.
    ParametersGeneral skipped;
    ASSERT_TRUE(
        (Read<ParametersGeneral, ParametersGeneralSax>("<Other><Length>inch</Length></Other>", skipped)));
    EXPECT_EQ(skipped.guiUnits.length, ParametersUnits::LengthMillimeter);
}

TEST(ParametersUnits, EveryUnitIsWrittenAsItsWordAndReadBack)
{
    using U = ParametersUnits;
    // Each row is checked in both directions, so a word changed on one side only is caught. The
    // loops cover just what the tables list: a new unit needs its own row here.
    std::vector<std::pair<U::eUnitsLength, char const*>> const lengths = {{U::LengthMillimeter, "mm"},
                                                                          {U::LengthInch, "inch"}};
    for (auto const& [value, text] : lengths)
    {
        EXPECT_EQ(U::_UnitsLengthToString(value), text);
        EXPECT_EQ(U::_StringToUnitsLength(text), value);
    }
    std::vector<std::pair<U::eUnitsMass, char const*>> const masses = {
        {U::MassGram, "gram"}, {U::MassKilogram, "kilogram"}, {U::MassPound, "pound"}};
    for (auto const& [value, text] : masses)
    {
        EXPECT_EQ(U::_UnitsMassToString(value), text);
        EXPECT_EQ(U::_StringToUnitsMass(text), value);
    }
    std::vector<std::pair<U::eUnitsTemperature, char const*>> const temperatures = {
        {U::TemperatureCelsius, "celsius"},
        {U::TemperatureFahrenheit, "fahrenheit"},
        {U::TemperatureKelvin, "kelvin"}};
    for (auto const& [value, text] : temperatures)
    {
        EXPECT_EQ(U::_UnitsTemperatureToString(value), text);
        EXPECT_EQ(U::_StringToUnitsTemperature(text), value);
    }
}

TEST(ParametersPreSlicing, ScalingRoundTripsAndAnUnknownCentreIsNotWritten)
{
    ParametersPreSlicing p;
    // The braces fill scaleCenter, x, y, z and then factorSquare inside scalingZ. The factors are
    // not lengths, so they appear in the file unconverted, 1.5 as 1.5000, although the set is
    // written in millimetres.
    p.scaling = {1, 1.5, 2.0, 0.25, {0.5}};
    ParametersPreSlicing read;
    std::string xml;
    ASSERT_TRUE((RoundTrip<ParametersPreSlicing, ParametersPreSlicingSax>(p, read, Units::Millimeter, &xml)));
    EXPECT_TRUE(Contains(xml, "<Scaling><ScaleCenter>CenterOfPart</ScaleCenter><X>1.5000</X><Y>2.0000</Y><Z>0.2500</Z>"
                              "<ScalingZ><FactorSquare>0.5000</FactorSquare></ScalingZ></Scaling>"))
        << xml;
    // These two fields are compared on their own, because the equality operator used below them
    // looks at neither.
    EXPECT_EQ(read.scaling.scaleCenter, 1);
    EXPECT_EQ(read.scaling.scalingZ.factorSquare, 0.5);
    EXPECT_TRUE(read == p);

    // 5 has no word, so ScaleCenter is left out of the file. keeps starts with 1 to show that a
    // missing element leaves the field alone.
    p.scaling.scaleCenter = 5;
    ParametersPreSlicing keeps;
    keeps.scaling.scaleCenter = 1;
    ASSERT_TRUE((RoundTrip<ParametersPreSlicing, ParametersPreSlicingSax>(p, keeps, Units::Millimeter, &xml)));
    EXPECT_FALSE(Contains(xml, "ScaleCenter")) << xml;
    EXPECT_EQ(keeps.scaling.scaleCenter, 1);

    // "Cubic" is taken and ignored, an element outside the groups is refused; a bad number fails the read.
    ParametersPreSlicing bad;
    EXPECT_FALSE((Read<ParametersPreSlicing, ParametersPreSlicingSax>("<Scaling><X>wide</X></Scaling>", bad)));
    ParametersPreSlicing odd;
    // The read succeeds although parts are not used. The empty X leaves the default 1.0, Y gives
    // 3.0, and the X with 7 stands outside Scaling and so does not overwrite the factor.
    ASSERT_TRUE((Read<ParametersPreSlicing, ParametersPreSlicingSax>(
        "<Scaling><Cubic>3</Cubic><X/><Y>3</Y></Scaling><X>7</X>", odd)));
    EXPECT_EQ(odd.scaling.x, 1.0);
    EXPECT_EQ(odd.scaling.y, 3.0);
    ParametersPreSlicing square;
    ASSERT_TRUE(
        (Read<ParametersPreSlicing, ParametersPreSlicingSax>("<FactorSquare>0.5</FactorSquare>", square)));
    EXPECT_EQ(square.scaling.scalingZ.factorSquare, 0.0); // only inside "ScalingZ"
    // The centre and the square factor do not take part in equality, so changing them keeps the
    // sets equal. The loop below shows that x, y and z do count, each one alone.
    ParametersPreSlicing other = odd;
    other.scaling.scaleCenter = 1;
    other.scaling.scalingZ.factorSquare = 2;
    EXPECT_TRUE(other == odd);
    for (double ParametersPreSlicing::Scaling::*factor :
         {&ParametersPreSlicing::Scaling::x, &ParametersPreSlicing::Scaling::y,
          &ParametersPreSlicing::Scaling::z})
    {
        ParametersPreSlicing scaled = odd;
        scaled.scaling.*factor = 1.25;
        EXPECT_FALSE(scaled == odd);
    }
}

TEST(ParametersSlicing, EveryFieldRoundTripsInItsGroupAndOrder)
{
    ParametersSlicing p;
    p.Thickness = 1000;
    p.Type = 1;
    p.TypeEffective = 2;
    p.beamCompensation = -500;
    p.options = {};
    p.options.edgesToVectors = true;
    p.options.trianglesToContoursMinimalWidth = 300;
    p.fixing.gapFill.enabled = false;
    p.fixing.gapFill.distance = 1234;
    p.fixing.unify.enabled = true;
    p.fixing.unify.distance = 50;
    p.filtering.contourFilter = {true, 1, 2, 3};
    p.filtering.pointReduction.enabled = true;
    p.filtering.pointReduction.tolerance = 7;
    // The braces fill abortOnOutOfBounds, then the switch and value of the lower z limit, then
    // those of the upper. 2147483653 is 2147483648 + 5, more than a signed 32-bit integer holds,
    // so the upper limit must stay wider than that from the field through writing and reading.
    p.advanced = {false, true, 10, true, 2147483653LL};

    ParametersSlicing read;
    std::string xml;
    // Units::Internal keeps the numbers unconverted, 1000 as 1000. The fields are compared one by
    // one, as the equality operator passes over some of them, such as beamCompensation.
    ASSERT_TRUE((RoundTrip<ParametersSlicing, ParametersSlicingSax>(p, read, Units::Internal, &xml)));
    EXPECT_EQ(read.Thickness, 1000);
    EXPECT_EQ(read.Type, 1);
    EXPECT_EQ(read.TypeEffective, 2);
    EXPECT_EQ(read.beamCompensation, -500);
    EXPECT_TRUE(read.options.edgesToVectors);
    EXPECT_EQ(read.options.trianglesToContoursMinimalWidth, 300);
    EXPECT_FALSE(read.fixing.gapFill.enabled);
    EXPECT_EQ(read.fixing.gapFill.distance, 1234);
    EXPECT_TRUE(read.fixing.unify.enabled);
    EXPECT_EQ(read.fixing.unify.distance, 50);
    EXPECT_EQ(read.filtering.contourFilter.minLengthOpen, 3);
    EXPECT_EQ(read.filtering.pointReduction.tolerance, 7);
    EXPECT_FALSE(read.advanced.abortOnOutOfBounds);
    EXPECT_EQ(read.advanced.zRangeMin, 10);
    EXPECT_EQ(read.advanced.zRangeMax, 2147483653LL);

    if (Python().empty())
        GTEST_SKIP() << "python3 is not available: the element order was not checked";
    std::string const path = TrevTest::ScratchPath("slicing.xml");
    TrevTest::WriteBytes(path, xml);
    // walk prints an element with children as its tag and a bracketed list, and a leaf as
    // tag=text, so nesting and order can be compared as one string.
    auto const check = RunPython(R"(
import sys, xml.etree.ElementTree as ET
def walk(e):
    return e.tag + ('(' + ' '.join(walk(c) for c in e) + ')' if len(e) else '=' + (e.text or ''))
print(' '.join(walk(c) for c in ET.parse(sys.argv[1]).getroot().find('Record')))
)",
                                 path);
    ASSERT_EQ(check.status, 0) << check.output;
    // The element layout differs from the struct: the z limits live in advanced but are written as
    // ZRange right after SliceThickness, leaving only the abort switch in Advanced. Type 1 appears
    // as Symmetric and TypeEffective 2 as Bottom.
    EXPECT_EQ(check.output,
              "SliceThickness=1000 ZRange(EnableZRangeMin=true ZRangeMin=10 EnableZRangeMax=true ZRangeMax=2147483653) "
              "Type=Symmetric TypeEffective=Bottom BeamCompensation=-500 Options(EdgesToVectors=true "
              "TrianglesToContours=false TrianglesToContoursMinimalWidth=300) Fixing(GapFill(Enabled=false "
              "MaxGapSize=1234) Unify(Enabled=true MergeGap=50)) Filtering(ContourFilter(Enabled=true "
              "MinLengthOuterClosed=1 MinLengthInnerClosed=2 MinLengthOpen=3) PointReduction(Enabled=true "
              "Tolerance=7)) Advanced(AbortOnOutOfbounds=false)\n");
    std::remove(path.c_str());
}

TEST(ParametersSlicing, DefaultsEqualityAndTheReadingRules)
{
    ParametersSlicing const defaults;
    // The defaults are pinned because a file that lacks an element leaves them in place; a changed
    // default would alter what such a file means. Lengths are internal units: at 10000 per
    // millimetre, 2000 is 0.2 mm and 200000 is 20 mm.
    EXPECT_EQ(defaults.Type, 2);
    EXPECT_EQ(defaults.TypeEffective, 1);
    EXPECT_EQ(defaults.options.trianglesToContoursMinimalWidth, 100);
    EXPECT_EQ(defaults.filtering.pointReduction.tolerance, 10);
    EXPECT_EQ(defaults.fixing.gapFill.distance, 2000);
    EXPECT_EQ(defaults.advanced.zRangeMax, 200000);

    ParametersSlicing other;
    // Beam compensation does not count in the equality, so setting it leaves the sets equal; the
    // thickness does count.
    other.beamCompensation = 9;
    EXPECT_TRUE(other == defaults);
    other.Thickness = 1;
    EXPECT_FALSE(other == defaults);

    ParametersSlicing read;
    // Some elements stand in a group that does not hold them, and the read still succeeds because
    // refusing one only skips it. Enabled and MaxGapSize directly in Fixing set the gap filling,
    // 0.5000 mm giving 5000.
    ASSERT_TRUE((Read<ParametersSlicing, ParametersSlicingSax>(
        "<Type>Sideways</Type><TypeEffective>Top</TypeEffective><Fixing><Enabled>false</Enabled>"
        "<MaxGapSize>0.5000</MaxGapSize><Tolerance>1</Tolerance><BeamCompensation>0.0100</BeamCompensation></Fixing>"
        "<Thickness>77</Thickness><Options><MergeGap>1</MergeGap></Options><SliceThickness>0.1000</SliceThickness>",
        read)));
    EXPECT_EQ(read.Type, 2);         // an unknown word leaves it
    EXPECT_EQ(read.TypeEffective, 0);
    EXPECT_FALSE(read.fixing.gapFill.enabled); // directly inside "Fixing"
    EXPECT_EQ(read.fixing.gapFill.distance, 5000);
    EXPECT_EQ(read.beamCompensation, 100);    // wherever it stands
    EXPECT_EQ(read.fixing.unify.distance, 0); // refused where the group does not hold it
    EXPECT_EQ(read.Thickness, 1000);          // "Thickness" in internal units, then "SliceThickness" in mm

    // the effective type counts in the equality; a gap-filling group outside "Fixing" is refused
    ParametersSlicing effective;
    effective.TypeEffective = 0;
    EXPECT_FALSE(effective == defaults);
    ParametersSlicing outside;
    ASSERT_TRUE((Read<ParametersSlicing, ParametersSlicingSax>("<GapFill><Enabled>false</Enabled></GapFill>",
                                                               outside)));
    EXPECT_TRUE(outside.fixing.gapFill.enabled);

    // Inside each sub-group too, an element the sub-group does not hold is refused, not taken as a
    // z-area value.
    ParametersSlicing sub;
    // Thickness, Type and TypeEffective are names the set knows at its outer level, which is what
    // makes them useful here: a sub-group that passed such an element on would change the field,
    // for instance TypeEffective from 1 to the 0 of "Top".
    ASSERT_TRUE((Read<ParametersSlicing, ParametersSlicingSax>(
        "<Fixing><Unify><Thickness>5</Thickness><Type>Below</Type></Unify><GapFill><Thickness>6</Thickness>"
        "</GapFill></Fixing><Filtering><ContourFilter><TypeEffective>Top</TypeEffective></ContourFilter>"
        "<PointReduction><Thickness>7</Thickness></PointReduction></Filtering>",
        sub)));
    EXPECT_EQ(sub.Thickness, defaults.Thickness);
    EXPECT_EQ(sub.Type, defaults.Type);
    EXPECT_EQ(sub.TypeEffective, defaults.TypeEffective);
}

TEST(ParametersHatching, ThePostProcessingParametersRoundTripWithLengthsInTheFileUnit)
{
    ParametersHatching p;
    p.Hatching.DistanceX = 3000;
    p.Hatching.Angle = 45.0;
    p.Borders.NumberOfBorders = 3;
    ParametersHatching read;
    std::string xml;
    ASSERT_TRUE((RoundTrip<ParametersHatching, ParametersHatchingSax>(p, read, Units::Millimeter, &xml)));
    EXPECT_TRUE(Contains(xml, "<DistanceX>0.3000</DistanceX>")) << xml;
    EXPECT_EQ(read.Hatching.DistanceX, 3000);
    EXPECT_EQ(read.Borders.NumberOfBorders, 3u);
    EXPECT_TRUE(read == p);
    ParametersHatching changed = p;
    changed.Hatching.Meanders.Factor = 2.0f;
    EXPECT_FALSE(changed == p);
}

TEST(ParametersHatching, TheLengthFactorFollowsTheInternalUnitsInForce)
{
    // Held in a named local so that the unit covers writing and reading alike. The check below it
    // ends the test if the unit could not be set, as the expected text holds only at 1000 units
    // per millimetre.
    ScopedInternalUnits micrometres(1000.0);
    ASSERT_TRUE(micrometres.IsSet());
    ParametersHatching p;
    p.Hatching.DistanceX = 250; // 0.25 mm at 1000 units per millimetre
    ParametersHatching read;
    std::string xml;
    ASSERT_TRUE((RoundTrip<ParametersHatching, ParametersHatchingSax>(p, read, Units::Millimeter, &xml)));
    // 250 divided by 1000 gives 0.2500; with the 10000 units per millimetre of the other tests it
    // would be 0.0250. The value read back would be 250 in either case, so only the text shows
    // which factor was used.
    EXPECT_TRUE(Contains(xml, "<DistanceX>0.2500</DistanceX>")) << xml;
    EXPECT_EQ(read.Hatching.DistanceX, 250);
}

TEST(ParametersScanning, AreasAndScanParametersRoundTripAndUnsetValuesAreNotWritten)
{
    ParametersScanning p;
    p.SetNrOfScanAreas(2);
    p.scanAreas[1].laserPower = 200.0;
    p.scanAreas[1].scaleFactorX = 1.01;
    p.scanParameters.kinds[ParametersScanning::Hatching].speed = 1250.5f;
    p.scanParameters.kinds[ParametersScanning::UpSkin].laserIndex = 2;
    p.scanParameters.offsets.powerMultiplier = 1.5f;
    p.scanParameters.kinds[3].speed = 7; // a kind that is not stored

    ParametersScanning read;
    // Starts with five areas, so that the two found afterwards show that reading replaces the list
    // instead of adding to it.
    read.SetNrOfScanAreas(5);
    std::string xml;
    ASSERT_TRUE((RoundTrip<ParametersScanning, ParametersScanningSax>(p, read, Units::Millimeter, &xml)));
    EXPECT_EQ(read.GetNrOfScanAreas(), 2u);
    // Holds although kinds[3] is 7 in p and 1.0 in read, so the equality skips the kind that is
    // not stored. That is why its value is looked at separately.
    EXPECT_TRUE(read == p);
    EXPECT_EQ(read.scanAreas[0].laserPower, -1);
    EXPECT_EQ(read.scanAreas[1].laserPower, 200.0);
    EXPECT_EQ(read.scanParameters.kinds[ParametersScanning::Hatching].speed, 1250.5f);
    EXPECT_EQ(read.scanParameters.kinds[ParametersScanning::UpSkin].laserIndex, 2);
    EXPECT_EQ(read.scanParameters.offsets.powerMultiplier, 1.5f);
    EXPECT_EQ(read.scanParameters.kinds[3].speed, 1.0f);
    // the first area's unset power and focus are not written
    EXPECT_TRUE(Contains(xml, "<OverCureHatchingUp>0.10000</OverCureHatchingUp></AreaParameters>")) << xml;
    // "ScanParameters" starts the whole set from its defaults; the offsets are read only inside it
    ParametersScanning preset;
    preset.scanParameters.kinds[3].speed = 9;
    // The empty ScanParameters is enough to put the 9 back to 1.0. The PowerMultiplier of 3 stands
    // after it, not in it, so the offset stays at 1.0.
    ASSERT_TRUE((Read<ParametersScanning, ParametersScanningSax>(
        "<ScanParameters/><OffsetVariation><PowerMultiplier>3</PowerMultiplier></OffsetVariation>", preset)));
    EXPECT_EQ(preset.scanParameters.kinds[3].speed, 1.0f);
    EXPECT_EQ(preset.scanParameters.offsets.powerMultiplier, 1.0f);
    EXPECT_TRUE(Contains(xml, "<AreaParameters><ScaleFactorX>1.00000</ScaleFactorX>")) << xml;
    EXPECT_TRUE(Contains(xml, "<OverCureHatchingUp>0.10000</OverCureHatchingUp><LaserPower>200.00000</LaserPower></AreaParameters>"))
        << xml;
    // The number of decimals depends on the element: the multipliers have two, while the speed and
    // the area values have five. The text also fixes that the offsets come before the
    // BorderContour group.
    EXPECT_TRUE(Contains(xml, "<OffsetVariation><PowerMultiplier>1.50</PowerMultiplier><SpeedMultiplier>1.00</SpeedMultiplier>"
                              "</OffsetVariation><BorderContour><LaserIndex>1</LaserIndex><Speed>1.00000</Speed>"))
        << xml;

    // The kind groups count only inside "ScanParameters".
    ParametersScanning outside;
    ASSERT_TRUE((Read<ParametersScanning, ParametersScanningSax>("<Hatching><Speed>9</Speed></Hatching>", outside)));
    EXPECT_EQ(outside.scanParameters.kinds[ParametersScanning::Hatching].speed, 1.0f);
}

TEST(TotalBuildProfile, OnlyPresentSetsAreWrittenAndReadingReplacesTheNamedOnes)
{
    TotalBuildProfile p;
    p.slicing = std::make_shared<ParametersSlicing>();
    p.slicing->Thickness = 500;
    std::string const path = TrevTest::ScratchPath("total.xml");
    ASSERT_TRUE(WriteRecord(path, TotalBuildProfileSax(&p, Units::Millimeter)));
    if (!Python().empty())
    {
        auto const check = RunPython(R"(
import sys, xml.etree.ElementTree as ET
print([e.tag for e in ET.parse(sys.argv[1]).getroot().find('Record')])
)",
                                     path);
        EXPECT_EQ(check.output, "['Slicing']\n");
    }
    TotalBuildProfile read;
    // The set is kept under a second name, so the check below can tell the same object from an
    // equal new one. The file has no Scanning element, so the pointer must remain untouched.
    auto const keptScanning = std::make_shared<ParametersScanning>();
    read.scanning = keptScanning;
    ASSERT_TRUE(ReadRecord(path, [&read] { return new TotalBuildProfileSax(&read, Units::Millimeter); }));
    ASSERT_TRUE(read.slicing);
    EXPECT_EQ(read.slicing->Thickness, 500);
    EXPECT_EQ(read.scanning, keptScanning);
    EXPECT_FALSE(read.hatching);
    std::remove(path.c_str());

    // "ScanningSupport" starts its set without areas; "Scanning" read before it keeps its own.
    TotalBuildProfile two;
    ASSERT_TRUE((Read<TotalBuildProfile, TotalBuildProfileSax>(
        "<Scanning><ScanAreas><AreaParameters/><AreaParameters/></ScanAreas></Scanning>"
        "<ScanningSupport><ScanParameters/></ScanningSupport><PreSlicing><Scaling><X>2</X></Scaling></PreSlicing>",
        two)));
    EXPECT_EQ(two.scanning->GetNrOfScanAreas(), 2u);
    EXPECT_EQ(two.scanningSupport->GetNrOfScanAreas(), 0u);
    EXPECT_EQ(two.preSlicing->scaling.x, 2.0);
    // each group reads into a new default set: what the old one held and the file lacks is gone
    auto const oldPreSlicing = two.preSlicing;
    oldPreSlicing->scaling.y = 4.0;
    ASSERT_TRUE((Read<TotalBuildProfile, TotalBuildProfileSax>(
        "<PreSlicing><Scaling><X>3</X></Scaling></PreSlicing>", two)));
    EXPECT_NE(two.preSlicing, oldPreSlicing);
    EXPECT_EQ(two.preSlicing->scaling.y, 1.0);

    TotalBuildProfile a;
    TotalBuildProfile b;
    EXPECT_FALSE(a == b); // every set must be present
    // Each profile gets sets of its own, so a and b can be equal only by content, not by sharing
    // pointers.
    for (TotalBuildProfile* t : {&a, &b})
    {
        t->preSlicing = std::make_shared<ParametersPreSlicing>();
        t->slicing = std::make_shared<ParametersSlicing>();
        t->hatching = std::make_shared<ParametersHatching>();
        t->scanning = std::make_shared<ParametersScanning>();
        t->scanningSupport = std::make_shared<ParametersScanning>();
    }
    EXPECT_TRUE(a == b);
    b.scanningSupport->SetNrOfScanAreas(3);
    EXPECT_FALSE(a == b);
}

TEST(TotalBuildProfile, EverySetButThePreSlicingOneIsWrittenInOrderAndReadIntoANewSet)
{
    TotalBuildProfile p;
    p.preSlicing = std::make_shared<ParametersPreSlicing>();
    // Present and changed, yet left out of the file: the writer passes over the pre-slicing set,
    // while the reader accepts one, as the test before shows.
    p.preSlicing->scaling.x = 3.0;
    p.slicing = std::make_shared<ParametersSlicing>();
    p.hatching = std::make_shared<ParametersHatching>();
    p.hatching->Hatching.DistanceX = 3000;
    p.scanning = std::make_shared<ParametersScanning>();
    p.scanningSupport = std::make_shared<ParametersScanning>();
    p.scanningSupport->SetNrOfScanAreas(1);
    std::string const path = TrevTest::ScratchPath("total-all.xml");
    ASSERT_TRUE(WriteRecord(path, TotalBuildProfileSax(&p, Units::Millimeter)));
    std::string const xml = TrevTest::ReadBytes(path);
    EXPECT_FALSE(Contains(xml, "<PreSlicing>")) << xml;
    // Each search begins where the previous group was found, so a group standing too early is
    // missed and the assertion fails. The closing bracket in the search text keeps Scanning from
    // matching ScanningSupport.
    std::size_t at = 0;
    for (char const* group : {"<Slicing>", "<Hatching>", "<Scanning>", "<ScanningSupport>"})
    {
        std::size_t const found = xml.find(group, at);
        ASSERT_NE(found, std::string::npos) << group << " in " << xml;
        at = found;
    }

    TotalBuildProfile read;
    // A second owner of the set that read starts with. It stays alive after the replacement, so
    // its DistanceX can be compared with a fresh default to show that reading did not write into
    // it.
    auto const held = std::make_shared<ParametersHatching>();
    read.hatching = held;
    ASSERT_TRUE(ReadRecord(path, [&read] { return new TotalBuildProfileSax(&read, Units::Millimeter); }));
    ASSERT_TRUE(read.hatching);
    EXPECT_NE(read.hatching, held); // a new set, the one held before is left alone
    EXPECT_EQ(read.hatching->Hatching.DistanceX, 3000);
    EXPECT_EQ(held->Hatching.DistanceX, ParametersHatching().Hatching.DistanceX);
    ASSERT_TRUE(read.scanningSupport);
    EXPECT_EQ(read.scanningSupport->GetNrOfScanAreas(), 1u);
    EXPECT_FALSE(read.preSlicing);
    std::remove(path.c_str());
}

// A group whose element the writer refuses reports the loss, wherever in the group the element stands,
// also when the elements after it are written.
TEST(GenericSets, AnElementTheWriterRefusesFailsItsGroup)
{
    using At = saxtest::FailingTagWriter::At;
    struct Row
    {
        char const* tag;
        At at;
    };
    // The sets and their handlers are declared outside the loop because Group keeps only a
    // reference to the handler, which must live as long as the loop.
    ParametersUnits units;
    ParametersUnitsSax unitsSax(&units);
    ParametersPreSlicing preSlicing;
    ParametersPreSlicingSax preSlicingSax(&preSlicing, Units::Millimeter);
    ParametersScanning scanning;
    ParametersScanningSax scanningSax(&scanning, Units::Millimeter);
    struct Group
    {
        char const* what;
        ISAXPersistHelper const& sax;
        std::vector<Row> rows;
    };
    for (Group const& group :
         {Group{"units",
                unitsSax,
                {{"Length", At::Element}, {"Mass", At::Element}, {"Temperature", At::Element}}},
          Group{"pre-slicing",
                preSlicingSax,
                {{"X", At::Start}, {"Y", At::Start}, {"Z", At::Start}, {"FactorSquare", At::Start}}},
          Group{"scanning",
                scanningSax,
                {{"LaserIndex", At::Start},
                 {"Speed", At::Start},
                 {"Focus", At::Start},
                 {"Power", At::Start},
                 {"PointDistance", At::Start},
                 {"ExposureTime", At::Start}}}})
    {
        // A control run: no group writes an element of that name, so Write must succeed. Without
        // it, a Write that always returned false would pass the rows below.
        saxtest::FailingTagWriter fine("NoSuchElement", At::Start);
        EXPECT_TRUE(group.sax.Write(fine)) << group.what;
        for (Row const& row : group.rows)
        {
            saxtest::FailingTagWriter refusing(row.tag, row.at);
            EXPECT_FALSE(group.sax.Write(refusing)) << group.what << ": " << row.tag;
        }
    }
}
