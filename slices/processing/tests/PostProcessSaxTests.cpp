// The parameter file: the texts of the defaults in millimetres and internal units (checked by xmllint and
// python3's xml.etree), round trips, files edited by python3, the older elements, reading twice, and the
// format errors of bad numbers and counts; the scan areas.

#include "slices/processing/M2DSliceStackPostProcessSax.h"

#include "FailingTagWriter.h"
#include "M2DSliceStackPostProcessSaxParts.h"

#include "am/common/objects/SaxUtilities.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXReader.h"
#include "slices/slicedata/M2DSliceVectorTypes.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace M2DSliceStackPostProcess;

namespace
{
// A document whose "Hatching" element holds a parameter record and whose "MachineConfiguration" element
// holds a scan-area split, as the build-parameter files embed them.
class Document : public ISAXPersist
{
public:
    // Both pointers are borrowed from the caller and must outlive the document. A null pointer
    // means that the section is neither written nor read.
    Parameters* parameters = nullptr;
    ParametersScanAreas* scanAreas = nullptr;
    // Internal units per unit of length in the file: 10000 for millimetres, 1 for internal units,
    // 254000 for inches (25.4 * 10000). Reading must use the factor the file was written with.
    double factor = 10000.0;

    bool Write(MSAXWriter& writer) const override
    {
        bool ok = true;
        if (parameters != nullptr)
        {
            // The tag object must stay alive until the record is written, so that the record's
            // elements end up inside this element; hence the block of its own.
            MSAXTagWriter tag(writer, "Hatching");
            ok = ParametersSax(parameters, factor).Write(writer) && ok;
        }
        if (scanAreas != nullptr)
        {
            MSAXTagWriter tag(writer, "MachineConfiguration");
            // Write stands before "&& ok" so that this section is still written when the first one
            // failed; the other way round, short-circuiting would skip it.
            ok = MachineConfigurationSax(scanAreas, factor).Write(writer) && ok;
        }
        return ok;
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // The root arrives with no parent tags. Any root name is accepted, which lets the
        // hand-written files below use "Root".
        if (reader.GetNumParentTags() == 0)
            return true; // the file's root element: its children come here
        // From here on the pushed handler receives the children, so this class sees nothing of a
        // record's own elements. An element whose target pointer is null goes to the last branch
        // and is answered with false.
        if (tag == "Hatching" && parameters != nullptr)
            reader.PushTagHandlerHelper(new ParametersSax(parameters, factor));
        else if (tag == "MachineConfiguration" && scanAreas != nullptr)
            reader.PushTagHandlerHelper(new MachineConfigurationSax(scanAreas, factor));
        else
            return false;
        return true;
    }
};

// The record pointers are not const because the handlers that write are the same classes that read
// into the record.
bool Save(std::string const& path, Parameters* p, ParametersScanAreas* s, double factor)
{
    Document doc;
    doc.parameters = p;
    doc.scanAreas = s;
    doc.factor = factor;
    TrevAM::SaxUtilities::WriteOptions options;
    // Plain UTF-8 text is needed because the tests search the file as a string and hand it to
    // xmllint and python3.
    options.plainXML = true;
    options.xmlEncoding = TrevSAX::eXMLEncodingUTF8;
    return TrevAM::SaxUtilities::WriteFile(path, doc, options);
}

// Reads the file; the text of a format error when one was thrown.
std::optional<std::string> Load(std::string const& path, Parameters* p, ParametersScanAreas* s, double factor)
{
    Document doc;
    doc.parameters = p;
    doc.scanAreas = s;
    doc.factor = factor;
    TrevSAX::SAXReader reader(nullptr);
    try
    {
        // A format error leaves Parse as an exception. An empty result therefore says only that
        // none was thrown; what was read has to be checked in the record.
        reader.Parse(path.c_str(), &doc);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const& e)
    {
        // The text is turned into a std::string inside the returned optional, so it outlives the
        // exception object.
        return e.GetText();
    }
    return std::nullopt;
}

// Reads `body` as the content of the "Hatching" element into `p`.
std::optional<std::string> LoadText(std::string const& body, Parameters& p, double factor = 10000.0)
{
    std::string const path = TrevTest::ScratchPath("in.xml");
    // The body is inserted as it is and must be well-formed by itself. The outer Hatching is the
    // embedding element and not the hatching group, so a body of <Hatching><DistanceX> ends up at
    // Root/Hatching/Hatching/DistanceX.
    TrevTest::WriteBytes(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Hatching>" + body +
                                   "</Hatching></Root>\n");
    return Load(path, &p, nullptr, factor);
}

// Gives the file's text for a record, which lets two records be compared through everything that
// is written.
std::string Written(Parameters& p, double factor)
{
    std::string const path = TrevTest::ScratchPath("written.xml");
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function returning a string.
    EXPECT_TRUE(Save(path, &p, nullptr, factor));
    return TrevTest::ReadBytes(path);
}

// Tests that need the interpreter skip when it is missing, so a machine without it reports a skip
// and not a failure.
bool HavePython()
{
    return TrevTest::HaveTool(TREV_PYTHON3);
}

// A record far from the defaults in every written field.
Parameters Unusual()
{
    Parameters p;
    p.Borders.BeamCompensation = 123;
    p.Borders.NumberOfBorders = 3;
    p.Borders.BorderToPreserve = 2;
    p.Borders.DifferentOffsets = true;
    p.Borders.BorderOffset = 4321;
    // One offset per border, with a zero and a negative entry, so that the sign and the order of
    // the list are tested too.
    p.Borders.Offset = {0, 1500, -2500};
    p.Borders.InsideOut = false;
    p.Borders.TotalFill = true;
    p.Borders.OffsetCorrection.Enabled = true;
    p.Borders.OffsetCorrection.AngleTreshold = 45.5;
    p.Borders.OffsetCorrection.CorrectionFactor = 0.75;
    p.Borders.OffsetCorrection.TrimThreshold = 777;
    p.Borders.OffsetCorrection.BorderCorrectionOffset = -40;
    p.Borders.OffsetCorrection.EnableBorderCorrectionOffset = true;
    p.Hatching.Enabled = false;
    p.Hatching.OnlyHatchMultiplesOf = 3;
    p.Hatching.DistanceX = 3300;
    p.Hatching.DistanceY = 1100;
    p.Hatching.Angle = 67.5;
    p.Hatching.AngleIncrement = 33.5;
    p.Hatching.WindowSize = 90.0;
    p.Hatching.Star.Staggered = true;
    p.Hatching.Star.RetractDistance = 250;
    p.Hatching.Meanders.Enabled = true;
    p.Hatching.Meanders.Factor = 2.5f;
    p.Hatching.FillContours.Enabled = true;
    p.Hatching.FillContours.Count = 4;
    p.Hatching.FillContours.ContourDistance = 800;
    p.SkinFills.Enabled = false;
    p.SkinFills.Up.NumLayers = 4;
    p.SkinFills.Up.Hatching.DistanceX = 900;
    // Seventeen significant digits, enough to identify a double exactly; an angle written with
    // fewer would come back as a different number.
    p.SkinFills.Up.Hatching.Angle = 12.345678901234567;
    p.SkinFills.Up.Hatching.Double = true;
    p.SkinFills.Down.AreaThreshold = 5000000;
    p.SkinFills.Down.SkinBorder = true;
    p.SkinFills.Down.Meanders.Factor = 3.0f;
    p.IncrementalHatching.Enabled = true;
    p.IncrementalHatching.extend = true;
    // The steps are created first and then filled by index; the arguments are index, offset and
    // overlap. The second overlap is negative on purpose.
    p.IncrementalHatching.SetNumhatchSteps(2);
    p.IncrementalHatching.SetHatchOffset(0, 2000, 100);
    p.IncrementalHatching.SetHatchOffset(1, 3000, -50);
    p.Pattern.Enabled = true;
    p.Pattern.Type = M2DSliceGridSplitParameters::StripeBricks;
    p.Pattern.Size = 40000;
    p.Pattern.ShiftFactor = 3;
    p.Pattern.Rotation = 15.0;
    p.VectorSorting.VectorBlockGrouping.NewVectorBlockPerContour = true;
    // This mode has a name in the file. A mode without one, such as Random, is left out when
    // writing and could not survive the round trip.
    p.VectorSorting.ModeBorderStartingPoint = MVectorSorting::RandomMinimalDistance;
    p.VectorSorting.Type = MVectorSorting::InputBased;
    p.VectorSorting.LayerCount = -2;
    p.VectorSorting.MinimalStartingPointDistance = 600;
    // Two entries in place of the twelve defaults: a reader that added to the default list would
    // end with fourteen.
    p.VectorSorting.Order = {M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingUp),
                             M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder)};
    p.VectorSorting.ByRegionSorting.Enabled = true;
    p.VectorSorting.ByRegionSorting.SortRegionsType = MVectorSorting::ByRegionSorting::SortTSP;
    p.VectorSorting.ByRegionSorting.SortRegionsGridSize = 12345;
    p.VectorBlockMerging.Enabled = true;
    // The two cores differ from the defaults in different fields, so swapped or merged cores would
    // change the written text.
    p.Core3d.resize(2);
    p.Core3d[0].Hatching.DistanceX = 5000;
    p.Core3d[1].Hatching.Angle = 45.0;
    return p;
}

TEST(PostProcessSax, DefaultsInMillimetresPassXmllintAndPythonFindsTheirTexts)
{
    Parameters p;
    std::string const path = TrevTest::ScratchPath("defaults.xml");
    // Saving is asserted before the tool checks, so this part still runs where xmllint or python3
    // is missing.
    ASSERT_TRUE(Save(path, &p, nullptr, 10000.0));

    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
    // With --noout xmllint prints nothing but problems, and its exit status tells whether the file
    // is well-formed.
    auto const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;

    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    // Each row: the path below "Hatching", the expected text, or for "=n" the expected value in internal
    // units of a length written in millimetres (the record's default divided by the factor).
    std::string const d = std::to_string(Parameters().Hatching.DistanceX);
    std::string const script = TrevTest::ScratchPath("check.py");
    // Plain rows compare the exact text and so fix the number of decimals, as in '0.1000'. Rows
    // with '=' multiply by 10000 and round, which absorbs floating-point noise.
    // SortRegionsGridSize must have 17 digits without its point, so that length is written more
    // finely than the four-decimal ones. The script also checks the order of the groups, which an
    // XML comparison by name would miss.
    TrevTest::WriteBytes(script, R"PY(
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
h = root.find('Hatching')
rows = [
  ('Borders/BorderOffset', '0.1000'), ('Hatching/DistanceX', '0.2500'), ('Hatching/FilterDistance', '0.1000'),
  ('Hatching/Angle', '0.0'), ('Hatching/WindowSize', '120.0'), ('VectorSorting/ModeBorderStartingPoint', 'SharpestAngle'),
  ('VectorSorting/Type', 'InsideOut'), ('VectorSorting/ByRegionSorting/SortRegionsType', 'SortNone'),
  ('Borders/OffsetCorrection/AngleTreshold', '60.0000'), ('Hatching/Meanders/Factor', '1.0000'),
  ('Pattern/Type', 'Hexagonal'), ('Borders/NumberOfBorders', '1'), ('Borders/InsideOut', 'true'),
  ('SkinFills/Down/ReduceJumps', 'true'), ('SkinFills/Up/ReduceJumps', 'false'),
  ('Hatching/DistanceX', '=' + sys.argv[2]), ('Hatching/DistanceY', '=' + sys.argv[2]),
  ('Borders/BorderOffset', '=1000'), ('Hatching/FilterDistance', '=1000'),
  ('SkinFills/Up/Tolerance', '=2500'), ('SkinFills/Down/HatchDistance', '=700'),
  ('Hatching/FillContours/BorderOffset', '=2000'), ('Hatching/FillContours/ContourDistance', '=500'),
  ('Pattern/MergeLength', '=10000'), ('VectorSorting/ByRegionSorting/SortRegionsGridSize', '=50000'),
]
bad = []
for path, want in rows:
    e = h.find(path)
    if e is None:
        bad.append(path + ' missing'); continue
    if want.startswith('='):
        if round(float(e.text) * 10000.0) != int(want[1:]): bad.append(path + ' ' + e.text)
    elif e.text != want:
        bad.append(path + ' ' + repr(e.text))
grid = h.find('VectorSorting/ByRegionSorting/SortRegionsGridSize').text
if len(grid.replace('.', '')) != 17: bad.append('SortRegionsGridSize digits ' + grid)
if len(h.findall('VectorSorting/Order/VectorType')) != 12: bad.append('VectorType count')
if h.findall('Core3d'): bad.append('Core3d written')
order = [c.tag for c in h]
if order != ['Borders', 'Hatching', 'SkinFills', 'IncrementalHatching', 'Pattern', 'VectorSorting', 'VectorBlockMerging']:
    bad.append('order ' + str(order))
if [c.tag for c in h.find('SkinFills')] != ['Enabled', 'Up', 'Down']: bad.append('skin order')
print('\n'.join(bad) if bad else 'ok')
)PY");
    // The default DistanceX is passed as an argument, so its expected value comes from the record
    // itself and is not repeated in the script.
    auto const check = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + script + "' '" + path + "' " + d);
    EXPECT_EQ(check.status, 0) << check.output;
    // The script prints its findings and still exits with 0, so the output decides; a non-zero
    // status above means that the script itself broke.
    EXPECT_EQ(check.output, "ok\n");
}

// With a factor of 1 nothing is divided: the 1000 units that read 0.1000 in millimetres are
// written as 1000.0000.
TEST(PostProcessSax, InternalUnitsWriteTheCountsThemselves)
{
    Parameters p;
    std::string const text = Written(p, 1.0);
    EXPECT_NE(text.find("<BorderOffset>1000.0000</BorderOffset>"), std::string::npos) << text;
    EXPECT_NE(text.find("<DistanceX>2500.0000</DistanceX>"), std::string::npos);
}

TEST(PostProcessSax, EveryWrittenFieldSurvivesARoundTripInEachUnit)
{
    for (double const factor : {1.0, 10000.0, 254000.0})
    {
        SCOPED_TRACE(factor);
        Parameters original = Unusual();
        std::string const path = TrevTest::ScratchPath("roundtrip.xml");
        ASSERT_TRUE(Save(path, &original, nullptr, factor));
        Parameters back;
        // Reading adds to this list, so it must be empty beforehand or the result would hold extra
        // entries.
        back.Borders.Offset.clear();
        ASSERT_EQ(Load(path, &back, nullptr, factor), std::nullopt);
        // Compares texts and not fields, because four decimals can be coarser than one internal
        // unit: at 254000 units per inch a step of 0.0001 is 25.4 units. The text has to be stable
        // even where the field is not exact.
        EXPECT_EQ(Written(back, factor), Written(original, factor));
        // With a factor of 1 the file holds the integer counts themselves, so here the fields can
        // be compared exactly.
        if (factor == 1.0)
        {
            EXPECT_EQ(back.Borders.Offset, (std::vector<std::int64_t>{0, 1500, -2500}));
            ASSERT_EQ(back.IncrementalHatching.GetNumHatchSteps(), 2u);
            EXPECT_EQ(back.IncrementalHatching.GetHatchOverlap(1), -50);
            ASSERT_EQ(back.Core3d.size(), 2u);
            EXPECT_EQ(back.Core3d[0].Hatching.DistanceX, 5000);
            EXPECT_EQ(back.Pattern.Type, M2DSliceGridSplitParameters::StripeBricks);
            EXPECT_EQ(back.VectorSorting.Order.size(), 2u);
            // Exact equality on a double is intended: the angle has to come back bit for bit.
            EXPECT_EQ(back.SkinFills.Up.Hatching.Angle, 12.345678901234567);
            EXPECT_EQ(back.VectorSorting.ModeBorderStartingPoint, MVectorSorting::RandomMinimalDistance);
        }
    }
}

TEST(PostProcessSax, AFileEditedByPythonReadsBackWithTheEditedValues)
{
    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    Parameters p;
    std::string const path = TrevTest::ScratchPath("edit.xml");
    ASSERT_TRUE(Save(path, &p, nullptr, 10000.0));
    std::string const script = TrevTest::ScratchPath("edit.py");
    // Registering the prefix keeps ElementTree from inventing one such as ns0 when it writes the
    // file back. The edits change single values, cut the order list down to one entry and append a
    // core that holds nothing but DistanceX.
    TrevTest::WriteBytes(script, R"PY(
import sys, xml.etree.ElementTree as ET
ET.register_namespace('Trev', 'urn:Trevalis')
tree = ET.parse(sys.argv[1])
h = tree.getroot().find('Hatching')
h.find('Hatching/DistanceX').text = '0.3125'
h.find('Hatching/Angle').text = '22.5'
h.find('SkinFills/Up/NumLayers').text = '3'
h.find('Pattern/Type').text = 'Diamond'
h.find('VectorSorting/Type').text = 'LeftToRight'
h.find('Borders/OffsetCorrection/Enabled').text = 'true'
order = h.find('VectorSorting/Order')
for e in list(order)[1:]: order.remove(e)
order[0].text = 'HatchingUp'
core = ET.SubElement(h, 'Core3d')
ET.SubElement(ET.SubElement(core, 'Hatching'), 'DistanceX').text = '0.5'
tree.write(sys.argv[1], encoding='UTF-8', xml_declaration=True)
)PY");
    auto const run = TrevTest::RunTool(std::string(TREV_PYTHON3) + " '" + script + "' '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.output;

    Parameters back;
    ASSERT_EQ(Load(path, &back, nullptr, 10000.0), std::nullopt);
    // 0.3125 and 0.5 are exact in binary, so multiplying by 10000 gives 3125 and 5000 with nothing
    // lost to truncation.
    EXPECT_EQ(back.Hatching.DistanceX, 3125);
    EXPECT_EQ(back.Hatching.Angle, 22.5);
    EXPECT_EQ(back.SkinFills.Up.NumLayers, 3u);
    EXPECT_EQ(back.Pattern.Type, M2DSliceGridSplitParameters::Diamond);
    EXPECT_EQ(back.VectorSorting.Type, MVectorSorting::LeftToRight);
    EXPECT_TRUE(back.Borders.OffsetCorrection.Enabled);
    ASSERT_EQ(back.VectorSorting.Order.size(), 1u);
    EXPECT_EQ(back.VectorSorting.Order[0], M2DSliceVectorTypes::ConvertToTypeInfo("HatchingUp"));
    // The file had no core before the edit, so this one stems from the appended element alone.
    ASSERT_EQ(back.Core3d.size(), 1u);
    EXPECT_EQ(back.Core3d[0].Hatching.DistanceX, 5000);
}

// One reading case: the content of "Hatching" and what it must give.
struct ReadRow
{
    // Serves as the gtest case name, so it must be unique and free of spaces and punctuation.
    char const* what;
    char const* body;
    // Receives the record after reading. It checks what the body should change or, in several
    // rows, what it must leave alone.
    std::function<void(Parameters const&)> expect;
};

class PostProcessSaxRead : public ::testing::TestWithParam<ReadRow>
{
};

TEST_P(PostProcessSaxRead, GivesTheRecord)
{
    Parameters p;
    // Seeds values that the rows can recognise: 11 and 22 differ from each other, and MetalMode is
    // not the default mode. A row can then tell a field that was kept from one that was reset or
    // overwritten.
    p.SkinFills.Down.Hatching.FilterDistance = 11;
    p.SkinFills.Up.Hatching.FilterDistance = 22;
    p.VectorSorting.ModeBorderStartingPoint = MVectorSorting::MetalMode;
    ASSERT_EQ(LoadText(GetParam().body, p), std::nullopt);
    GetParam().expect(p);
}

// LengthsTruncate fixes that lengths are cut and not rounded: 0.57 * 10000 comes out just below
// 5700 in double arithmetic and gives 5699. UnknownShapeIsRectangular fixes the fallback for a
// shape name the reader does not know; the record starts as Hexagonal, so the reader really
// assigns Rectangular and does not just keep the field.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostProcessSaxRead,
    ::testing::Values(
        ReadRow{"LengthsTruncate", "<Hatching><DistanceX>0.5700</DistanceX></Hatching>",
                [](Parameters const& p) { EXPECT_EQ(p.Hatching.DistanceX, 5699); }},
        ReadRow{
            "UnknownShapeIsRectangular", "<Pattern><Type>Star</Type></Pattern>",
            [](Parameters const& p) { EXPECT_EQ(p.Pattern.Type, M2DSliceGridSplitParameters::Rectangular); }},
        ReadRow{"FilterVectorsFalseClearsBothSkins",
                "<SkinFills><FilterVectors>false</FilterVectors></SkinFills>",
                [](Parameters const& p) {
                    // The older switch has no field of its own: false is expressed as a filter
                    // distance of zero in both skins, replacing the seeded 11 and 22.
                    EXPECT_EQ(p.SkinFills.Down.Hatching.FilterDistance, 0);
                    EXPECT_EQ(p.SkinFills.Up.Hatching.FilterDistance, 0);
                }},
        ReadRow{"FilterVectorsTrueKeepsThem", "<SkinFills><FilterVectors>true</FilterVectors></SkinFills>",
                [](Parameters const& p) {
                    // True must not write anything: the seeded distances stay, since the element
                    // carries no length to set.
                    EXPECT_EQ(p.SkinFills.Down.Hatching.FilterDistance, 11);
                    EXPECT_EQ(p.SkinFills.Up.Hatching.FilterDistance, 22);
                }},
        ReadRow{
            "OlderSkinElementsSetBothSkins",
            "<SkinFills><Tolerance>0.1</Tolerance><Angle>30</Angle><ConsiderGasflow>true</ConsiderGasflow>"
            "<Offset>0.2</Offset></SkinFills>",
            [](Parameters const& p) {
                // These elements stand directly below SkinFills and not in Up or Down, so a single
                // value has to reach both records.
                for (auto const* s : {&p.SkinFills.Down, &p.SkinFills.Up})
                {
                    // Lengths are scaled by the factor, 0.1 to 1000 and 0.2 to 2000, while the
                    // angle of 30 is taken as it is.
                    EXPECT_EQ(s->Tolerance, 1000);
                    EXPECT_EQ(s->Hatching.Angle, 30.0);
                    EXPECT_TRUE(s->Hatching.ConsiderGas);
                    EXPECT_EQ(s->Hatching.Offset, 2000);
                }
            }},
        ReadRow{"MoreOlderSkinElementsSetBothSkins",
                "<SkinFills><SplitBorder>true</SplitBorder><OffsetHatchings>0.3</OffsetHatchings>"
                "<FilterLength>0.45</FilterLength></SkinFills>",
                [](Parameters const& p) {
                    for (auto const* s : {&p.SkinFills.Down, &p.SkinFills.Up})
                    {
                        EXPECT_TRUE(s->SplitBorder);
                        EXPECT_EQ(s->Hatching.OffsetHatchings, 3000);
                        // The older FilterLength ends up in FilterDistance: 0.45 * 10000 = 4500,
                        // replacing the seeded values.
                        EXPECT_EQ(s->Hatching.FilterDistance, 4500);
                    }
                }},
        ReadRow{"UnnamedStartingPointModeKeepsTheField",
                "<VectorSorting><ModeBorderStartingPoint>Random</ModeBorderStartingPoint></VectorSorting>",
                [](Parameters const& p) {
                    // The enumeration has a Random value, but its name is not known to the reader.
                    // The seeded mode stays, unlike the pattern shape, where an unknown name
                    // selects Rectangular.
                    EXPECT_EQ(p.VectorSorting.ModeBorderStartingPoint, MVectorSorting::MetalMode);
                }},
        ReadRow{"OlderSortRegionsTrueSortsAlongXY",
                "<VectorSorting><ByRegionSorting><SortRegions>true</SortRegions></ByRegionSorting></"
                "VectorSorting>",
                [](Parameters const& p) {
                    // The older element was a plain switch; true now stands for sorting along X
                    // and Y.
                    EXPECT_EQ(p.VectorSorting.ByRegionSorting.SortRegionsType,
                              MVectorSorting::ByRegionSorting::SortXY);
                }},
        ReadRow{"OlderSortRegionsFalseLeavesRegionsUnsorted",
                "<VectorSorting><ByRegionSorting><SortRegionsType>SortTSP</SortRegionsType>"
                "<SortRegions>false</SortRegions></ByRegionSorting></VectorSorting>",
                [](Parameters const& p) {
                    // Elements take effect in file order: the later SortRegions of false overrides
                    // the SortTSP read just before it.
                    EXPECT_EQ(p.VectorSorting.ByRegionSorting.SortRegionsType,
                              MVectorSorting::ByRegionSorting::SortNone);
                }},
        ReadRow{"OverlapBeforeAnyOffsetIsIgnored",
                "<IncrementalHatching><Overlap>0.5</Overlap><Steps><Offset>0.2</Offset><Overlap>0.01</"
                "Overlap></Steps>"
                "<NumberOfSteps>7</NumberOfSteps></IncrementalHatching>",
                [](Parameters const& p) {
                    // The steps are counted from what is read, so the 7 in NumberOfSteps has no
                    // effect. The first Overlap comes before any offset and has no step to belong
                    // to; had it been kept, 5000 would turn up here and not 100.
                    ASSERT_EQ(p.IncrementalHatching.GetNumHatchSteps(), 1u);
                    EXPECT_EQ(p.IncrementalHatching.GetHatchOffset(0), 2000u);
                    EXPECT_EQ(p.IncrementalHatching.GetHatchOverlap(0), 100);
                }},
        ReadRow{"EmptyTextsKeepTheirFields",
                "<Hatching><DistanceX></DistanceX><Enabled/><Angle> </Angle></Hatching>"
                "<Borders><NumberOfBorders></NumberOfBorders></Borders>",
                [](Parameters const& p) {
                    // Empty, self-closed and blank elements count as "no value": they neither set
                    // zero or false nor raise the format error that other non-numeric text does.
                    Parameters const d;
                    EXPECT_EQ(p.Hatching.DistanceX, d.Hatching.DistanceX);
                    EXPECT_TRUE(p.Hatching.Enabled);
                    EXPECT_EQ(p.Hatching.Angle, 0.0);
                    EXPECT_EQ(p.Borders.NumberOfBorders, 1u);
                }},
        ReadRow{"UnknownElementsAreSkipped",
                "<Hatching><Mystery><DistanceX>9</DistanceX></Mystery><DistanceY>0.1</DistanceY></Hatching>",
                [](Parameters const& p) {
                    // The inner DistanceX has a known name, but its parent is unknown, so the
                    // whole subtree is passed over. The DistanceY after it shows that reading
                    // resumes at the right level.
                    EXPECT_EQ(p.Hatching.DistanceX, Parameters().Hatching.DistanceX);
                    EXPECT_EQ(p.Hatching.DistanceY, 1000);
                }},
        ReadRow{"CountsUpToTheCapRead",
                "<Borders><NumberOfBorders>10000</NumberOfBorders></Borders>"
                "<SkinFills><Down><NumLayers>10000</NumLayers></Down></SkinFills>",
                [](Parameters const& p) {
                    // The cap itself is allowed; the error table below uses 10001 as the first
                    // refused number of borders.
                    EXPECT_EQ(p.Borders.NumberOfBorders, 10000u);
                    EXPECT_EQ(p.SkinFills.Down.NumLayers, 10000u);
                }}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(PostProcessSax, ReadingTwiceAddsToListsAndStepsButReplacesCoresAndOrder)
{
    Parameters source = Unusual();
    std::string const path = TrevTest::ScratchPath("twice.xml");
    ASSERT_TRUE(Save(path, &source, nullptr, 10000.0));
    // One record takes the same file twice without being reset, so each size below shows whether
    // its reader adds or replaces.
    Parameters p;
    ASSERT_EQ(Load(path, &p, nullptr, 10000.0), std::nullopt);
    ASSERT_EQ(Load(path, &p, nullptr, 10000.0), std::nullopt);
    // Three offsets from each pass, and likewise two steps from each pass below. A caller who
    // wants the file's lists alone must start from a record with empty ones.
    EXPECT_EQ(p.Borders.Offset.size(), 6u);
    EXPECT_EQ(p.IncrementalHatching.GetNumHatchSteps(), 4u);
    // Cores and order are replaced, so a second pass leaves the two of each that the file holds.
    EXPECT_EQ(p.Core3d.size(), 2u);
    EXPECT_EQ(p.VectorSorting.Order.size(), 2u);
}

TEST(PostProcessSax, AModeWithoutNameIsNotWrittenAndReadsBackAsBefore)
{
    Parameters p;
    p.VectorSorting.ModeBorderStartingPoint = MVectorSorting::Random;
    // 9 and -1 lie outside the named values, so the writer has no text for them and must leave the
    // element out without failing; Written checks that the save succeeded.
    p.VectorSorting.Type = static_cast<MVectorSorting::EType>(9);
    p.VectorSorting.ByRegionSorting.SortRegionsType =
        static_cast<MVectorSorting::ByRegionSorting::ESortRegionsType>(-1);
    std::string const text = Written(p, 10000.0);
    EXPECT_EQ(text.find("ModeBorderStartingPoint"), std::string::npos);
    // The first and the last match are the same position, so the element does not occur twice: the
    // vector sorting has written no Type of its own.
    EXPECT_EQ(text.find("<Type>"), text.rfind("<Type>")) << "only the pattern's Type";
    EXPECT_EQ(text.find("SortRegionsType"), std::string::npos);

    std::string const path = TrevTest::ScratchPath("mode.xml");
    TrevTest::WriteBytes(path, text);
    Parameters back;
    // Set to something other than the default, so that a kept value can be told from one the
    // reader reset.
    back.VectorSorting.ModeBorderStartingPoint = MVectorSorting::ClockwiseMode;
    ASSERT_EQ(Load(path, &back, nullptr, 10000.0), std::nullopt);
    EXPECT_EQ(back.VectorSorting.ModeBorderStartingPoint, MVectorSorting::ClockwiseMode);
}

// One bad file: the content of "Hatching", the element the message must name, and the factor.
struct ErrorRow
{
    char const* what;
    char const* body;
    // The innermost element, without its path.
    char const* element;
    // Matters for the rows that overflow after scaling, since the same text can fit with one
    // factor and not with another.
    double factor = 10000.0;
};

class PostProcessSaxFormatError : public ::testing::TestWithParam<ErrorRow>
{
};

TEST_P(PostProcessSaxFormatError, IsAnErrorNamingTheElement)
{
    Parameters p;
    auto const error = LoadText(GetParam().body, p, GetParam().factor);
    ASSERT_TRUE(error.has_value());
    // The quotation marks are part of the search: without them "Offset" would also be found in a
    // message about "BorderOffset".
    EXPECT_NE(error->find(std::string("\"") + GetParam().element + "\""), std::string::npos) << *error;
    EXPECT_NE(error->find("Post-processing parameters"), std::string::npos) << *error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PostProcessSaxFormatError,
    ::testing::Values(
        ErrorRow{"LengthNotANumber", "<Hatching><DistanceX>abc</DistanceX></Hatching>", "DistanceX"},
        ErrorRow{"LengthWithTrailingText", "<Borders><BorderOffset>0.1mm</BorderOffset></Borders>",
                 "BorderOffset"},
        ErrorRow{"LengthNotFinite", "<Hatching><Offset>inf</Offset></Hatching>", "Offset"},
        ErrorRow{"LengthNaN", "<Hatching><FilterDistance>nan</FilterDistance></Hatching>", "FilterDistance"},
        ErrorRow{"LengthBeyondDouble", "<Hatching><DistanceY>1e400</DistanceY></Hatching>", "DistanceY"},
        ErrorRow{"LengthBeyond64BitsAfterScaling",
                 "<Borders><BeamCompensation>1e16</BeamCompensation></Borders>", "BeamCompensation"},
        ErrorRow{"LengthBeyond64BitsInInches", "<Pattern><Size>-4e13</Size></Pattern>", "Size", 254000.0},
        ErrorRow{"AngleNotANumber", "<Hatching><Angle>north</Angle></Hatching>", "Angle"},
        ErrorRow{"AngleNotFinite", "<Hatching><Angle>inf</Angle></Hatching>", "Angle"},
        ErrorRow{"FloatOutOfRange", "<Hatching><Meanders><Factor>1e60</Factor></Meanders></Hatching>",
                 "Factor"},
        ErrorRow{"UnsignedNegative", "<Borders><NumberOfBorders>-1</NumberOfBorders></Borders>",
                 "NumberOfBorders"},
        ErrorRow{"BordersAboveCap", "<Borders><NumberOfBorders>10001</NumberOfBorders></Borders>",
                 "NumberOfBorders"},
        ErrorRow{"BorderToPreserveAboveCap",
                 "<Borders><BorderToPreserve>4294967296</BorderToPreserve></Borders>", "BorderToPreserve"},
        ErrorRow{"SkinLayersAboveCap", "<SkinFills><Up><NumLayers>1000000</NumLayers></Up></SkinFills>",
                 "NumLayers"},
        ErrorRow{"FillContoursAboveCap",
                 "<Hatching><FillContours><Count>20000</Count></FillContours></Hatching>", "Count"},
        ErrorRow{"SignedNotAnInteger",
                 "<Hatching><OnlyHatchMultiplesOf>2.5</OnlyHatchMultiplesOf></Hatching>",
                 "OnlyHatchMultiplesOf"},
        ErrorRow{"SignedBeyond64Bits",
                 "<VectorSorting><LayerCount>99999999999999999999</LayerCount></VectorSorting>",
                 "LayerCount"},
        ErrorRow{"StepOffsetNotANumber",
                 "<IncrementalHatching><Steps><Offset>x</Offset></Steps></IncrementalHatching>", "Offset"}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(PostProcessSax, ValuesThatOnlyTheOperatorRefusesStillRead)
{
    // Zero spacings divide only when their feature runs; the file keeps them.
    Parameters p;
    ASSERT_EQ(LoadText("<Hatching><DistanceX>0</DistanceX><Enabled>false</Enabled></Hatching>"
                       "<Borders><BorderOffset>0</BorderOffset></Borders>",
                       p),
              std::nullopt);
    EXPECT_EQ(p.Hatching.DistanceX, 0);
    EXPECT_EQ(p.Borders.BorderOffset, 0);
    // Both zeros are accepted because the features that use them are off: hatching by the file and
    // total fill by default. With TotalFill on, a zero BorderOffset would be refused.
    EXPECT_TRUE(CheckParameters(p).empty());
}

TEST(PostProcessSax, PatternShapeNames)
{
    // Shapes 0 to 6 must each come back from their own name. Two shapes sharing a name, or one
    // that fell back to "Rectangular" by mistake, would fail here.
    for (int i = 0; i <= 6; ++i)
    {
        auto const shape = static_cast<M2DSliceGridSplitParameters::MShape>(i);
        EXPECT_EQ(GetPatternShapeFromString(GetStringFromPatternShape(shape)), shape);
    }
    // The values just outside the range on both sides get the fallback name, so a damaged
    // enumeration still writes a name that can be read.
    EXPECT_EQ(GetStringFromPatternShape(static_cast<M2DSliceGridSplitParameters::MShape>(7)), "Rectangular");
    EXPECT_EQ(GetStringFromPatternShape(static_cast<M2DSliceGridSplitParameters::MShape>(-1)), "Rectangular");
    EXPECT_EQ(GetStringFromPatternShape(M2DSliceGridSplitParameters::StripeHexagons), "StripeHexagons");
    // Names are matched with their case, so the lower-case spelling counts as unknown and gives
    // the fallback.
    EXPECT_EQ(GetPatternShapeFromString("hexagonal"), M2DSliceGridSplitParameters::Rectangular);
}

TEST(PostProcessSax, ScanAreasRoundTripAndPythonReadsThem)
{
    ParametersScanAreas s;
    // Each entry is a coordinate and its overlap in internal units: 100000 and 5000 are 10 mm and
    // 0.5 mm in the file.
    s.ScanAreas.SplitX = {{100000, 5000}, {200000, 0}};
    s.ScanAreas.SplitY = {{-150000, 2500}};
    std::string const path = TrevTest::ScratchPath("scan.xml");
    ASSERT_TRUE(Save(path, nullptr, &s, 10000.0));

    ParametersScanAreas back;
    // Two entries that are not in the file: the single one expected below shows that reading
    // replaces the boundaries, unlike the border offsets, which are added to.
    back.ScanAreas.SplitY = {{1, 1}, {2, 2}};
    ASSERT_EQ(Load(path, nullptr, &back, 10000.0), std::nullopt);
    ASSERT_EQ(back.ScanAreas.SplitX.size(), 2u);
    ASSERT_EQ(back.ScanAreas.SplitY.size(), 1u);
    EXPECT_EQ(back.ScanAreas.SplitX[0].Coordinate, 100000);
    EXPECT_EQ(back.ScanAreas.SplitX[0].Overlap, 5000);
    EXPECT_EQ(back.ScanAreas.SplitX[1].Coordinate, 200000);
    EXPECT_EQ(back.ScanAreas.SplitY[0].Coordinate, -150000);
    EXPECT_EQ(back.ScanAreas.SplitY[0].Overlap, 2500);

    if (!HavePython())
        GTEST_SKIP() << "python3 is not installed";
    auto const check = TrevTest::RunTool(
        std::string(TREV_PYTHON3) +
        " -c \"import sys, xml.etree.ElementTree as ET; a = ET.parse(sys.argv[1]).getroot()"
        ".find('MachineConfiguration/ScanAreas'); print([c.tag + ':' + c.find('Coordinate').text + '/' + "
        "c.find('Overlap').text for c in a])\" '" +
        path + "'");
    // Fixes the order and the texts: X boundaries before Y, four decimals, and the sign kept, as
    // -150000 / 10000 gives -15.0000.
    EXPECT_EQ(check.output, "['SplitX:10.0000/0.5000', 'SplitX:20.0000/0.0000', 'SplitY:-15.0000/0.2500']\n");
}

TEST(PostProcessSax, ScanAreaValuesOutsideABoundaryAreSkipped)
{
    std::string const path = TrevTest::ScratchPath("scanbad.xml");
    // The first Coordinate stands directly in ScanAreas, where no boundary is open, and must not
    // create one. Other and Extra are unknown at two different depths, and neither may disturb the
    // elements around it.
    TrevTest::WriteBytes(path, "<Root><MachineConfiguration><Other/><ScanAreas><Coordinate>5</Coordinate>"
                               "<SplitY><Coordinate>1.5</Coordinate><Extra>2</Extra></SplitY>"
                               "</ScanAreas></MachineConfiguration></Root>");
    ParametersScanAreas s;
    ASSERT_EQ(Load(path, nullptr, &s, 10000.0), std::nullopt);
    EXPECT_TRUE(s.ScanAreas.SplitX.empty());
    ASSERT_EQ(s.ScanAreas.SplitY.size(), 1u);
    // 1.5 * 10000 = 15000; the stray 5 would have shown up as 50000.
    EXPECT_EQ(s.ScanAreas.SplitY[0].Coordinate, 15000);
}
// A record whose writer cannot take one of its elements is not reported as written.
struct FailedWriteRow
{
    char const* name;
    char const* tag;
    // The kind of call that fails: opening a tag, closing it, or writing a complete element. It
    // must match the way the element is written, or the failure does not occur and the test
    // reports a successful write.
    saxtest::FailingTagWriter::At at;
};

class FailedWrites : public ::testing::TestWithParam<FailedWriteRow>
{
};

TEST_P(FailedWrites, AreReportedByThePartsWrite)
{
    FailedWriteRow const row = GetParam();
    double const factor = 10000.0;
    MHatching hatching;
    OffsetCorrection correction;
    MInsideOut steps;
    // Two rows fail on "Steps", so there has to be a step to write.
    steps.SetNumhatchSteps(1);
    // A control run with a name that does not occur: the three parts must succeed here, so that
    // the false below can only stem from the row's element.
    saxtest::FailingTagWriter fine("NoSuchElement", saxtest::FailingTagWriter::At::Start);
    ASSERT_TRUE(ParametersHatchingSax(&hatching, factor).Write(fine));
    ASSERT_TRUE(ParametersOffsetCorrectionSax(&correction, factor).Write(fine));
    ASSERT_TRUE(ParametersInsideOutSax(&steps, factor).Write(fine));

    saxtest::FailingTagWriter writer(row.tag, row.at);
    // The parts share one writer and the chain stops at the first failure; whichever part holds
    // the row's element, the result must be false.
    bool const written = ParametersHatchingSax(&hatching, factor).Write(writer) &&
                         ParametersOffsetCorrectionSax(&correction, factor).Write(writer) &&
                         ParametersInsideOutSax(&steps, factor).Write(writer);
    EXPECT_FALSE(written);
}

// Angle is a number with a precision and is written as a tag around its value, so it fails at the
// start tag; SplitOffset is written in one call and fails as an element. The steps are tested at
// both ends, because an end tag that fails must count as much as a start tag.
INSTANTIATE_TEST_SUITE_P(
    Rows, FailedWrites,
    ::testing::Values(FailedWriteRow{"HatchingAngle", "Angle", saxtest::FailingTagWriter::At::Start},
                      FailedWriteRow{"SplitOffsetElement", "SplitOffset",
                                     saxtest::FailingTagWriter::At::Element},
                      FailedWriteRow{"StepStart", "Steps", saxtest::FailingTagWriter::At::Start},
                      FailedWriteRow{"StepEnd", "Steps", saxtest::FailingTagWriter::At::End}),
    [](auto const& info) { return std::string(info.param.name); });

// A write that fails in any part of the whole record makes the record's write fail (numbers with a
// precision are written as a tag around the value: their start tag fails).
class WholeRecordFailedWrites : public ::testing::TestWithParam<FailedWriteRow>
{
};

TEST_P(WholeRecordFailedWrites, AreReportedByTheRecordsWrite)
{
    // The defaults are enough because each row names an element that a default record writes.
    // Steps and cores are absent from it, so rows for those would need a filled record.
    Parameters p;
    saxtest::FailingTagWriter fine("NoSuchElement", saxtest::FailingTagWriter::At::Element);
    // Without this control a record that could not be written at all would pass every row below.
    ASSERT_TRUE(ParametersSax(&p, 10000.0).Write(fine));
    saxtest::FailingTagWriter writer(GetParam().tag, GetParam().at);
    // Several of the elements sit two levels down, such as InsertIntoOffset in the offset
    // correction of the borders, so the failure has to be passed up through each enclosing part's
    // result.
    EXPECT_FALSE(ParametersSax(&p, 10000.0).Write(writer));
}

// A new row needs the matching kind of failure: Start for numbers with a precision, such as
// Factor, and Element for counts, switches and names, such as Count, InsertIntoOffset and
// SortRegionsType.
INSTANTIATE_TEST_SUITE_P(
    Elements, WholeRecordFailedWrites,
    ::testing::Values(
        FailedWriteRow{"NumberOfBorders", "NumberOfBorders", saxtest::FailingTagWriter::At::Element},
        FailedWriteRow{"InsertIntoOffset", "InsertIntoOffset", saxtest::FailingTagWriter::At::Element},
        FailedWriteRow{"MeandersFactor", "Factor", saxtest::FailingTagWriter::At::Start},
        FailedWriteRow{"FillContoursCount", "Count", saxtest::FailingTagWriter::At::Element},
        FailedWriteRow{"RotationIncrement", "RotationIncrement", saxtest::FailingTagWriter::At::Start},
        FailedWriteRow{"SortRegionsType", "SortRegionsType", saxtest::FailingTagWriter::At::Element}),
    [](auto const& info) { return std::string(info.param.name); });
} // namespace
