/*
 * Saves and loads whole parameter sets through scratch files and checks what comes back, how named
 * sets are found, copied and compared, and how bad input fails. Tests either write an
 * MCLParameters with Save and read it with Load, or give Load a small document built by
 * ParameterFile. Lengths are integers of internal units in memory, 10000 to the millimetre, and
 * millimetre text in the file. The unit mode behind that conversion outlives a call, so several
 * tests check that it is unchanged afterwards. RichSet supplies the non-default values for the
 * round-trip, assignment and comparison tests.
 */
#include "CLTestSupport.h"

#include "am/machines/cl/MCLParameters.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// Ends right after the root's opening tag, so a body becomes the root's children once kFileEnd
// closes it. The prefix and namespace match what Save writes, as the test with the outside tools
// shows.
std::string const kFileStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CL:CLParameterFile xmlns:CL=\"urn:ConceptLaser\">";
std::string const kFileEnd = "</CL:CLParameterFile>";

// A file holding `body` inside the root; its path.
std::string ParameterFile(std::string const& name, std::string const& body)
{
    std::string const path = TrevTest::ScratchPath(name);
    TrevTest::WriteBytes(path, kFileStart + body + kFileEnd);
    return path;
}

// A set with a value off its default in every record and one named set of each kind.
MCLParameters RichSet()
{
    // A value left at its default would come back right even if Save dropped it, because a fresh
    // MCLParameters already holds it. A newly stored field therefore needs a value here before the
    // round trip proves anything about it.
    MCLParameters set;
    set.m_name = "rich";
    set.SetCLFileSizeLimit(123);
    set.m_slice.m_thickness = 400;
    set.m_slice.m_thicknessFine = 333;
    set.m_platform.m_buildReference = "job 7";
    set.m_platform.m_machineId = "M2";
    set.m_platform.m_platform[0] = 2500000;
    // Negative and with four decimals in the file: -12345 units are -1.2345 mm, so the sign and
    // the last digit both have to survive the conversion.
    set.m_platform.m_platform[2] = -12345;
    set.m_platform.m_powderDoseFactor = 1.25;
    set.m_platform.SetPreprocessSlices(true);
    set.m_platform.m_quadrants.m_enabled = true;
    set.m_platform.m_quadrants.m_overlapY = 7777;
    set.m_platform.GetPostProcessParameters().SetNoCore();
    set.m_platform.GetPostProcessParameters().m_dataMax[1] = 987654;
    set.GetTracingParameters().SetEnabled(false, true);
    set.m_defaultScanning.m_hatching.m_laserPower = 175;
    // With true the set is made when the name is unknown. The pointer leads to the record inside
    // `set`, so the writes through it change what is returned.
    MCLScanningParameters* a = set.GetComponentScanningParameters("A", true);
    a->m_border.m_laserSpeed = 1200;
    a->m_points.m_exposureTime = 42;
    MCLPostProcessParameters* b = set.GetComponentPostProcessParameters("B", true);
    b->m_islands.Set(0, 12000, 21000); // the island type itself is not stored
    b->m_islands.SetShift(-300, 450);
    b->m_hatching.SetDistance(1234);
    b->m_hatching.m_initialAngle = 33.5;
    b->m_beamCompensation = -250;
    return set;
}

} // namespace

// Load replaces the name with the file's own name, so the expected set needs that name before the
// two can be equal.
TEST(CLParameterFile, ADefaultSetComesBackAsADefaultSetNamedAfterTheFile)
{
    std::string const path = TrevTest::ScratchPath("default.xml");
    MCLParameters saved;
    ASSERT_TRUE(saved.Save(path));
    MCLParameters loaded;
    ASSERT_TRUE(loaded.Load(path)) << loaded.GetLastError();
    MCLParameters expected;
    // Keeps what follows the last slash, as in "/tmp/default.xml" giving "default.xml". Without a
    // slash rfind returns npos, and npos + 1 wraps to 0, which keeps the whole path.
    expected.m_name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(loaded, expected);
    // Mode 0 stands for internal units, while the file holds millimetres (mode 1). Reading 0 here
    // shows that neither Save nor Load left its own mode behind.
    EXPECT_EQ(MCLSaxHelper::GetUnits(), 0);
}

TEST(CLParameterFile, EveryPersistedValueSurvivesSaveAndLoad)
{
    std::string const path = TrevTest::ScratchPath("rich.xml");
    MCLParameters const rich = RichSet();
    // Save runs on a copy, so the expected set comes from values that the call could not have
    // touched.
    MCLParameters saved = rich;
    ASSERT_TRUE(saved.Save(path));
    MCLParameters loaded;
    ASSERT_TRUE(loaded.Load(path)) << loaded.GetLastError();
    MCLParameters expected = rich;
    expected.m_name = path.substr(path.rfind('/') + 1);
    // On failure the message is a row of eight true or false words in the order of these
    // comparisons. If the second is false, for example, the slice record is what differs.
    EXPECT_TRUE(loaded == expected) << (loaded.m_name == expected.m_name)
                                    << (loaded.m_slice == expected.m_slice)
                                    << (loaded.m_platform == expected.m_platform)
                                    << (loaded.m_tracing == expected.m_tracing)
                                    << (loaded.m_namedScanning == expected.m_namedScanning)
                                    << (loaded.m_namedPostProcess == expected.m_namedPostProcess)
                                    << (loaded.m_defaultScanning == expected.m_defaultScanning)
                                    << (loaded.m_fileSizeLimit == expected.m_fileSizeLimit);
    // Read straight from the records, so these two checks do not depend on operator== looking at
    // the fields. 21000 is the third argument RichSet gave to Set, the y size.
    EXPECT_EQ(loaded.GetComponentScanningParameters("A")->m_points.m_exposureTime, 42);
    EXPECT_EQ(loaded.GetComponentPostProcessParameters("B")->m_islands.m_sizeY, 21000);

    // A copy shares nothing with its source.
    MCLParameters copy = loaded;
    // If the copy held the same record as its source, this write would turn the 1200 in `loaded`
    // into 1.
    copy.GetComponentScanningParameters("A", false)->m_border.m_laserSpeed = 1;
    EXPECT_EQ(loaded.GetComponentScanningParameters("A")->m_border.m_laserSpeed, 1200);
}

// The two lookups treat an unknown name differently when they may not create it. Scanning gives
// nullptr, so callers must check; post-processing gives the platform's own record, so a write
// through that result changes the platform's values and not a named set.
TEST(CLParameterFile, NamedSetsAreFoundOrMadeByTheirNames)
{
    MCLParameters set;
    EXPECT_EQ(set.GetComponentScanningParameters("x", false), nullptr);
    EXPECT_EQ(set.GetComponentPostProcessParameters("x", false), &set.m_platform.GetPostProcessParameters());
    // The cast makes the call go through a const reference, which shows that a read-only lookup
    // has the same fallback.
    EXPECT_EQ(static_cast<MCLParameters const&>(set).GetComponentPostProcessParameters("x"),
              &set.m_platform.GetPostProcessParameters());
    set.GetComponentScanningParameters("b", true);
    set.GetComponentScanningParameters("a", true);
    set.GetComponentPostProcessParameters("p", true);
    // The entry already in the list shows that both getters append and do not clear what the
    // caller passes in.
    std::vector<std::string> names{"kept"};
    set.GetAvailableScanningParameters(names);
    set.GetAvailablePostProcessParameters(names);
    // "b" was made before "a", yet "a" is listed first: scanning names come in sorted order, not
    // in order of creation. "p" follows because its getter was called second.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "a", "b", "p"}));
    set.RemoveComponentScanningParameters("a");
    set.RemoveComponentPostProcessParameters("p");
    // Removing a name that does not exist is allowed and changes nothing.
    set.RemoveComponentPostProcessParameters("missing");
    EXPECT_EQ(set.GetNamedScanningParameters().size(), 1u);
    EXPECT_TRUE(set.GetNamedPostProcessingParameters().empty());
}

// Assignment replaces the target's named sets and does not merge them, so "old" must be gone. The
// copied records must be separate ones, which the writes to A and B test against `rich`.
TEST(CLParameterFile, AnAssignedSetSharesNothingAndHasNoSetBeingRead)
{
    MCLParameters const rich = RichSet();
    MCLParameters set;
    set.GetComponentScanningParameters("old", true);
    set.GetComponentPostProcessParameters("B", true); // the set being read, until the assignment
    set = rich;
    EXPECT_TRUE(set == rich);
    EXPECT_EQ(set.GetNamedScanningParameters().count("old"), 0u);
    set.GetComponentScanningParameters("A", false)->m_border.m_laserSpeed = 1;
    set.GetComponentPostProcessParameters("B", false)->m_skinWidth = 2;
    EXPECT_EQ(rich.GetComponentScanningParameters("A")->m_border.m_laserSpeed, 1200);
    EXPECT_EQ(rich.GetComponentPostProcessParameters("B")->m_skinWidth, 20000);
    // Assigning through a reference to itself must keep the contents. An operator= that emptied
    // its target before copying would lose set A, and the lookup below would have nothing to
    // return.
    MCLParameters& self = set;
    set = self;
    EXPECT_EQ(set.GetComponentScanningParameters("A")->m_border.m_laserSpeed, 1);

    // A post-processing element before any name has no set to go to after the assignment.
    std::string const path = ParameterFile(
        "assigned.xml", "<ComponentPostProcessParameters><Parameters><SkinWidth>1.5</SkinWidth></Parameters>"
                        "</ComponentPostProcessParameters>");
    // Sets the stage for the load: B exists, but no post-processing name has been read yet. The
    // file's 1.5 mm would be 15000 units, so a B that still has 20000 shows the value was not put
    // there, and a count of 1 shows that no nameless set was made for it.
    set = rich;
    ASSERT_TRUE(set.Load(path)) << set.GetLastError();
    EXPECT_EQ(set.GetComponentPostProcessParameters("B")->m_skinWidth, 20000);
    EXPECT_EQ(set.GetNamedPostProcessingParameters().size(), 1u);
}

// Load merges into the existing set. A name inside a ParameterSet decides where the elements after
// it go, so the order of elements in the file matters. "Default" leads to m_defaultScanning,
// another name to a named set that is made when needed, and elements ahead of the name are
// dropped.
TEST(CLParameterFile, ReadingFollowsTheNamesAndKeepsWhatTheFileLeavesOut)
{
    std::string const path = ParameterFile(
        "names.xml",
        "<ParameterSet><LaserPower>1</LaserPower><Name>Default</"
        "Name><HatchingProcessParameters><LaserPower>300"
        "</LaserPower></HatchingProcessParameters></ParameterSet>"
        "<ParameterSet><Name>fine</Name><BorderProcessParameters><LaserFocus>9</LaserFocus></"
        "BorderProcessParameters>"
        "</ParameterSet>"
        "<ParameterSet><BorderProcessParameters><LaserFocus>4</LaserFocus></BorderProcessParameters>"
        "<Name>late</Name></ParameterSet>"
        "<ComponentProcessParametersDefault><ProcessParametersPoints><LaserSpeed>5</LaserSpeed></"
        "ProcessParametersPoints>"
        "</ComponentProcessParametersDefault>"
        "<ComponentPostProcessParameters><Parameters><Name>core</Name><SkinWidth>1.5</SkinWidth></Parameters>"
        "</ComponentPostProcessParameters><Unknown><FileSizeLimit>9</FileSizeLimit></Unknown>");
    MCLParameters set;
    set.SetCLFileSizeLimit(77);
    set.GetComponentScanningParameters("present", true);
    ASSERT_TRUE(set.Load(path)) << set.GetLastError();
    // The file does contain a FileSizeLimit of 9, but inside Unknown. Skipping an unknown element
    // has to skip its children too, or 77 would be overwritten.
    EXPECT_EQ(set.GetCLFileSizeLimit(), 77)
        << "a missing limit keeps its value; an unknown element is skipped";
    // The 300 comes from the hatching element after the name. The LaserPower of 1 stands before
    // the name and directly in the ParameterSet, and it must not end up here.
    EXPECT_EQ(set.m_defaultScanning.m_hatching.m_laserPower, 300);
    EXPECT_EQ(set.m_defaultScanning.m_points.m_laserSpeed, 5);
    EXPECT_EQ(set.GetNamedScanningParameters().count("Default"), 0u);
    ASSERT_NE(set.GetComponentScanningParameters("fine"), nullptr);
    // A border element fills the inner contours as well: "fine" has no element for them, yet they
    // also hold 9.
    EXPECT_EQ(set.GetComponentScanningParameters("fine")->m_innerContours.m_laserFocus, 9);
    EXPECT_EQ(set.GetComponentScanningParameters("fine")->m_border.m_laserFocus, 9)
        << "elements of the next set that come before its name are refused";
    ASSERT_NE(set.GetComponentScanningParameters("late"), nullptr);
    // The 4 stood before the name "late", so it reached neither this set, which keeps the default
    // of 50, nor "fine", the set read before it.
    EXPECT_EQ(set.GetComponentScanningParameters("late")->m_border.m_laserFocus, 50);
    EXPECT_NE(set.GetComponentScanningParameters("present"), nullptr);
    ASSERT_EQ(set.GetNamedPostProcessingParameters().count("core"), 1u);
    EXPECT_EQ(set.GetComponentPostProcessParameters("core")->m_skinWidth, 15000);
}

// Each row changes one part of a copy of RichSet, and operator== must notice. The new value has to
// differ from the one in RichSet, such as 124 against 123 for the limit, or the row would fail.
// Named sets appear twice, once with changed contents and once with an extra name, because
// comparing names alone or shared names alone would miss one of the two.
TEST(CLParameterFile, EachComparedPartMakesTwoSetsDiffer)
{
    struct
    {
        char const* part;
        void (*change)(MCLParameters&);
    } const differences[] = {
        {"name", [](MCLParameters& p) { p.m_name = "other"; }},
        {"size limit", [](MCLParameters& p) { p.SetCLFileSizeLimit(124); }},
        {"slice thickness", [](MCLParameters& p) { p.m_slice.m_thickness = 401; }},
        {"platform", [](MCLParameters& p) { p.m_platform.m_machineId = "M3"; }},
        {"tracing", [](MCLParameters& p) { p.GetTracingParameters().SetEnabled(true, true); }},
        {"named scanning set",
         [](MCLParameters& p) { p.GetComponentScanningParameters("A", false)->m_border.m_laserSpeed = 1; }},
        {"another named scanning set", [](MCLParameters& p) { p.GetComponentScanningParameters("Z", true); }},
        {"named post-processing set",
         [](MCLParameters& p) { p.GetComponentPostProcessParameters("B", false)->m_skinWidth = 1; }},
        {"another named post-processing set",
         [](MCLParameters& p) { p.GetComponentPostProcessParameters("Y", true); }},
        {"default scanning set", [](MCLParameters& p) { p.m_defaultScanning.m_support.m_jumpDelay = 3; }},
    };
    MCLParameters const rich = RichSet();
    for (auto const& row : differences)
    {
        MCLParameters changed = rich;
        // Checked before the change, so that the inequality afterwards can come from nothing but
        // this row.
        EXPECT_TRUE(changed == rich) << row.part;
        row.change(changed);
        EXPECT_FALSE(changed == rich) << row.part;
    }
}

TEST(CLParameterFile, AMissingOrMalformedFileFailsAndKeepsTheThreadsUnitMode)
{
    // Mode 2 is neither the usual 0 nor the file's 1. A load that fails must therefore put back
    // the mode it found; resetting to a fixed one would show. The object needs a name, since a
    // temporary would end at the semicolon.
    MCLSaxHelper::ScopedUnits inches(2);
    MCLParameters set;
    EXPECT_FALSE(set.Load(TrevTest::ScratchPath("missing.xml")));
    EXPECT_FALSE(set.GetLastError().empty());
    EXPECT_EQ(MCLSaxHelper::GetUnits(), 2);
    // The body breaks off inside a tag after one good element, so the load fails in the middle of
    // reading and not at opening the file.
    EXPECT_FALSE(set.Load(ParameterFile("broken.xml", "<FileSizeLimit>4</FileSizeLimit><Slice")));
    EXPECT_EQ(MCLSaxHelper::GetUnits(), 2);
    // The file's name is taken over by a load that succeeds, so after two failures the name is
    // still empty.
    EXPECT_EQ(set.m_name, "");
    // A load that succeeds afterwards leaves no error of the one before.
    EXPECT_TRUE(set.Load(ParameterFile("good.xml", "<FileSizeLimit>4</FileSizeLimit>")));
    EXPECT_EQ(set.GetLastError(), "");
}

namespace
{
struct BadFileRow
{
    char const* body;
    char const* element; // the element the error names
};

// Empty on purpose: it exists to give TEST_P a type that carries a BadFileRow.
class CLParameterFileBadValue : public ::testing::TestWithParam<BadFileRow>
{
};
} // namespace

TEST_P(CLParameterFileBadValue, FailsTheLoadNamingTheElement)
{
    MCLParameters set;
    EXPECT_FALSE(set.Load(ParameterFile("bad.xml", GetParam().body)));
    // The quotes are part of the search. Without them an error about "ThicknessFine" would also
    // satisfy the row that expects "Thickness".
    EXPECT_NE(set.GetLastError().find(std::string("\"") + GetParam().element + "\""), std::string::npos)
        << set.GetLastError();
    EXPECT_EQ(MCLSaxHelper::GetUnits(), 0);
}

// Some rows fail for a reason the text does not show at once. A HatchingDistance of 0.00001 mm is
// 0.1 internal units and rounds to 0, so a positive text is still refused. A PlatformX of 300000
// mm would be 3000000000 units, more than the 2147483647 a signed 32-bit integer holds. The
// post-processing rows give a name first, because values before a name have no set to go to.
INSTANTIATE_TEST_SUITE_P(
    Values, CLParameterFileBadValue,
    ::testing::Values(
        BadFileRow{"<FileSizeLimit>0</FileSizeLimit>", "FileSizeLimit"},
        BadFileRow{"<SliceParameters><Thickness>0</Thickness></SliceParameters>", "Thickness"},
        BadFileRow{"<SliceParameters><ThicknessFine>-0.1</ThicknessFine></SliceParameters>", "ThicknessFine"},
        BadFileRow{"<PlatformParameters><QuadrantParameters><QuadrantsEnabled>true</QuadrantsEnabled>"
                   "<QuadrantSizeX>0</QuadrantSizeX></QuadrantParameters></PlatformParameters>",
                   "QuadrantSizeX"},
        BadFileRow{"<ComponentPostProcessParameters><Parameters><Name>n</Name><HatchingParameters>"
                   "<HatchingDistance>0.00001</HatchingDistance></HatchingParameters></Parameters>"
                   "</ComponentPostProcessParameters>",
                   "HatchingDistance"},
        BadFileRow{
            "<ComponentPostProcessParameters><Parameters><Name>n</Name><IslandParameters>"
            "<IslandsSizeY>0</IslandsSizeY></IslandParameters></Parameters></ComponentPostProcessParameters>",
            "IslandsSizeY"},
        BadFileRow{"<PlatformParameters><PlatformX>300000</PlatformX></PlatformParameters>", "PlatformX"}));

TEST(CLParameterFile, AFailedSaveLeavesTheOldFileAsItWas)
{
    std::string const path = TrevTest::ScratchPath("kept.xml");
    MCLParameters good;
    ASSERT_TRUE(good.Save(path));
    std::string const before = TrevTest::ReadBytes(path);
    MCLParameters bad;
    // PlatformX comes after the name, limit and slice elements in the document, so a Save that
    // wrote straight into the old file would have damaged it by the time this value fails.
    bad.m_platform.m_platform[0] = 4000000000L; // 400 m: no 32-bit count of internal units
    EXPECT_FALSE(bad.Save(path));
    EXPECT_EQ(TrevTest::ReadBytes(path), before);
    EXPECT_EQ(MCLSaxHelper::GetUnits(), 0);
    // The folder is not created on demand: a path that cannot be opened makes Save return false.
    EXPECT_FALSE(good.Save(TrevTest::ScratchPath("no-such-folder") + "/x.xml"));
}

TEST(CLParameterFile, OutsideToolsReadTheDocumentAndItsMillimetres)
{
    if (!TrevTest::HaveTool("xmllint") || !CLTest::HavePython())
        GTEST_SKIP() << "xmllint or python3 is missing: the parameter file was not checked by them";
    std::string const path = TrevTest::ScratchPath("checked.xml");
    MCLParameters set = RichSet();
    ASSERT_TRUE(set.Save(path));

    // With --noout xmllint prints no document, so the status tells whether the file is well-formed
    // and the output holds just its complaints.
    auto const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_EQ(CLTest::XPath(path, "concat(name(/*),' ',local-name(/*),' ',namespace-uri(/*))").output,
              "CL:CLParameterFile CLParameterFile urn:ConceptLaser");
    std::string order = "concat(count(/*/*)";
    for (int i = 1; i <= 8; ++i)
        order += ",' ',local-name(/*/*[" + std::to_string(i) + "])";
    EXPECT_EQ(
        CLTest::XPath(path, order + ")").output,
        "8 ParametersName FileSizeLimit SliceParameters PlatformParameters TracingParameters ParameterSet "
        "ParameterSet ComponentPostProcessParameters");
    // The sixth and seventh children are the two ParameterSet elements, the default one ahead of
    // A. B's name lies one level deeper because a Parameters element wraps the post-processing
    // record.
    EXPECT_EQ(CLTest::XPath(path, "concat(/*/*[6]/*[1],' ',/*/*[7]/*[1],' ',/*/*[8]/*[1]/*[1])").output,
              "Default A B");

    // The same set with lengths in internal units (the property form): every millimetre text times 10000,
    // rounded half away from zero, gives the integer of its twin element.
    std::string const units = TrevTest::ScratchPath("units.xml");
    {
        // The block ends mode 0 as soon as the twin file is written.
        MCLSaxHelper::ScopedUnits internal(0);
        ASSERT_TRUE(TrevTest::WriteRecord(units, set, "Test"));
    }
    // Walks both trees in step. Tags and child counts are asserted before zip, which would
    // otherwise stop silently at the shorter list. Multiplying by 10000 can miss the integer by a
    // tiny fraction, so away() rounds: 1.5 gives 2 and -1.5 gives -2. Leaves that are not lengths
    // must have the same text in both files.
    auto const check = CLTest::RunPython(R"(
import math, sys
import xml.etree.ElementTree as ET
LENGTHS = {'HatchingDistance', 'HatchingOffset', 'HatchingRetract', 'IslandsSizeX', 'IslandsSizeY',
           'IslandsSizeEdge', 'IslandsShiftX', 'IslandsShiftY', 'InterIslandGap', 'QuadrantSizeX', 'QuadrantSizeY',
           'QuadrantOverlapX', 'QuadrantOverlapY', 'Thickness', 'ThicknessFine', 'BeamCompensation', 'SkinWidth',
           'InsideoffsetInterval', 'OutsideoffsetInterval', 'PlatformX', 'PlatformY', 'PlatformZ',
           'DataMinValueX', 'DataMinValueY', 'DataMinValueZ', 'DataMaxValueX', 'DataMaxValueY', 'DataMaxValueZ'}
def away(x):
    return int(math.floor(x + 0.5)) if x >= 0 else int(math.ceil(x - 0.5))
mm = ET.parse(sys.argv[1]).getroot()
internal = ET.parse(sys.argv[2]).getroot().find('Record')
count = 0
def walk(a, b):
    global count
    assert a.tag == b.tag, (a.tag, b.tag)
    assert len(a) == len(b), a.tag
    if a.tag in LENGTHS:
        assert away(float(a.text) * 10000) == int(b.text), (a.tag, a.text, b.text)
        count += 1
    elif len(a) == 0:
        assert (a.text or '') == (b.text or ''), (a.tag, a.text, b.text)
    for x, y in zip(a, b):
        walk(x, y)
assert len(mm) == len(internal)
for x, y in zip(mm, internal):
    walk(x, y)
print(count)
)",
                                         "'" + path + "' '" + units + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    // The count proves that the length branch was taken: 19 in each of the two post-processing
    // records (platform and B), 4 for the quadrants, 2 thicknesses and 3 platform sizes make 38 +
    // 9 = 47. A new length element changes this number and belongs in LENGTHS too.
    EXPECT_EQ(check.output, "47\n") << "lengths compared";
}
