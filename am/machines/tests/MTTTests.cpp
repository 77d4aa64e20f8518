/*
 * Exercises the MTT parameter model, its file format and the slicer configuration that holds
 * profiles of it. A set of unusual values is saved, loaded and compared exactly with the operators
 * defined here, and hand-written XML shows what partial, unknown or duplicate elements do. Slicer
 * configurations pass through a small document root that forwards one element to the slicer. The
 * last test hands a saved archive to python, so the written file is also judged by a reader other
 * than the project's own.
 */
#include "CLTestSupport.h"

#include "am/machines/mtt/MTTParameterFile.h"

#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXWriter.h"

#include <gtest/gtest.h>

namespace
{

// Every value off its default, the three regions different.
MTTParameters RichParameters()
{
    // Several numbers have no short decimal form: 0.1 + 0.2 is stored as 0.30000000000000004, so a
    // writer that cut digits would fail the exact comparisons.
    MTTParameters p;
    p.m_name = "steel";
    p.m_id = "7";
    p.m_supportFileMask = "sup_*.mtt";
    p.m_enabled = false;
    p.m_sliceThickness = 0.03;
    p.m_volume.m_process.m_laserPower = 275.5;
    p.m_volume.m_contour.m_numPasses = 4;
    p.m_volume.m_stripe.m_hatch.m_angleOffset = 67.0 / 3.0;
    p.m_downfacing.m_enabled = false;
    p.m_downfacing.m_stripe.m_perpendicular = true;
    p.m_downfacing.m_overlapWithVolume = 0.1 + 0.2;
    p.m_upfacing.m_process.m_laserFocusOffset = -1.0 / 7.0;
    p.m_upfacing.m_stripe.m_hatch.m_numPasses = 2;
    p.m_upfacing.m_minimalWidth = 1e-9;
    return p;
}

// Doubles are compared without tolerance, since a saved value must come back as the very same
// number.
bool operator==(MTTProcessParameters const& a, MTTProcessParameters const& b)
{
    return a.m_laserFocusOffset == b.m_laserFocusOffset && a.m_laserPower == b.m_laserPower &&
           a.m_scanSpeed == b.m_scanSpeed && a.m_pointDistance == b.m_pointDistance &&
           a.m_exposure == b.m_exposure;
}
bool operator==(MTTHatchParameters const& a, MTTHatchParameters const& b)
{
    return a.m_numPasses == b.m_numPasses && a.m_minimumLength == b.m_minimumLength &&
           a.m_width == b.m_width && a.m_angle == b.m_angle && a.m_perpendicular == b.m_perpendicular &&
           a.m_angleOffset == b.m_angleOffset;
}
// Uses the process and hatch operators above, which must be declared before this one to be found.
bool operator==(MTTRegionParameters const& a, MTTRegionParameters const& b)
{
    auto const& s = a.m_stripe;
    auto const& t = b.m_stripe;
    return a.m_enabled == b.m_enabled && a.m_process == b.m_process &&
           a.m_contour.m_numPasses == b.m_contour.m_numPasses &&
           a.m_contour.m_offset == b.m_contour.m_offset &&
           a.m_contour.m_minimumLength == b.m_contour.m_minimumLength && s.m_offset == t.m_offset &&
           s.m_width == t.m_width && s.m_overlap == t.m_overlap && s.m_angle == t.m_angle &&
           s.m_perpendicular == t.m_perpendicular && s.m_angleOffset == t.m_angleOffset &&
           s.m_hatch == t.m_hatch && a.m_overlapWithVolume == b.m_overlapWithVolume &&
           a.m_minimalWidth == b.m_minimalWidth;
}
// The round-trip tests see no more than these operators compare: a field added to the structures
// has to be added here too, or its loss on saving goes unnoticed.
bool operator==(MTTParameters const& a, MTTParameters const& b)
{
    return a.m_volume == b.m_volume && a.m_downfacing == b.m_downfacing && a.m_upfacing == b.m_upfacing &&
           a.m_sliceThickness == b.m_sliceThickness && a.m_name == b.m_name && a.m_id == b.m_id &&
           a.m_supportFileMask == b.m_supportFileMask && a.m_enabled == b.m_enabled;
}

// A plain XML document (which the reader recognises as well as the archive) whose "MTTParameters"
// holds `body`.
std::string MTTFile(std::string const& name, std::string const& body)
{
    std::string const path = TrevTest::ScratchPath(name);
    // The body is pasted in unescaped, so callers pass well-formed XML, and text with special
    // characters must already be escaped.
    TrevTest::WriteBytes(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Trev:Project xmlns:Trev=\"urn:Trevalis\">"
              "<MTTParameters>" +
                  body + "</MTTParameters></Trev:Project>");
    return path;
}

} // namespace

TEST(MTTModel, DefaultsAndWhatSetDefaultsKeeps)
{
    MTTParameters p;
    EXPECT_EQ(p.m_name, "");
    EXPECT_EQ(p.m_supportFileMask, "s_*.mtt");
    EXPECT_TRUE(p.m_volume.m_enabled && p.m_downfacing.m_enabled && p.m_upfacing.m_enabled);
    EXPECT_FALSE(p.m_volume.m_stripe.m_perpendicular);
    EXPECT_TRUE(p.m_volume.m_stripe.m_hatch.m_perpendicular);
    EXPECT_EQ(p.m_volume.m_contour.m_numPasses, 3);
    EXPECT_EQ(p.m_volume.m_stripe.m_hatch.m_numPasses, 1);

    MTTParameters rich = RichParameters();
    rich.m_name = "A";
    // Name and identifier survive the reset. The rest goes back to a fresh object's values: the
    // mask "sup_*.mtt" becomes "s_*.mtt" and the cleared enabled flag is set again.
    rich.SetDefaults();
    MTTParameters expected;
    expected.m_name = "A";
    expected.m_id = "7";
    EXPECT_TRUE(rich == expected);

    // A fresh complex profile treats its halves differently: the support half starts with the
    // volume region alone enabled.
    MSAXMttSlicer::MTTComplexProfile profile;
    EXPECT_TRUE(profile.m_partProfile.m_downfacing.m_enabled);
    EXPECT_TRUE(profile.m_supportProfile.m_volume.m_enabled);
    EXPECT_FALSE(profile.m_supportProfile.m_downfacing.m_enabled);
    EXPECT_FALSE(profile.m_supportProfile.m_upfacing.m_enabled);
    // The reset does not know that it works on a support profile, so the upfacing region comes
    // back on. The slicer test below uses this to tell whether a SupportProfile element was read.
    profile.m_supportProfile.SetDefaults();
    EXPECT_TRUE(profile.m_supportProfile.m_upfacing.m_enabled);

    MSAXMttSlicer slicer;
    slicer.m_profiles["x"] = profile;
    slicer.m_defaultProfile = "x";
    slicer.m_sliceThickness = 0.5;
    slicer.m_sliceToSingleFile = false;
    // The slicer's reset restores its own settings, here thickness 0.5 to 0.1 and the single-file
    // flag to true, but keeps the profile map and the key of the default profile.
    slicer.SetDefaults();
    EXPECT_EQ(slicer.m_profiles.size(), 1u);
    EXPECT_EQ(slicer.m_defaultProfile, "x");
    EXPECT_EQ(slicer.m_sliceThickness, 0.1);
    EXPECT_TRUE(slicer.m_sliceToSingleFile);
}

TEST(MTTModel, EachStructuresSetDefaultsResetsItAndWhatItHolds)
{
    MTTParameters const rich = RichParameters();
    // The volume region of the rich set differs from the defaults in its process, contour and
    // hatch, so resetting these three parts must be enough to make it equal to a fresh region.
    MTTRegionParameters volume = rich.m_volume;
    volume.m_process.SetDefaults();
    volume.m_contour.SetDefaults();
    volume.m_stripe.m_hatch.SetDefaults();
    EXPECT_TRUE(volume == MTTRegionParameters());
    MTTRegionParameters up = rich.m_upfacing;
    up.m_process.SetDefaults();
    up.m_stripe.SetDefaults(); // its hatch included
    // The minimal width belongs to the region itself and no nested reset reaches it, so it is put
    // back by hand.
    up.m_minimalWidth = MTTRegionParameters().m_minimalWidth;
    EXPECT_TRUE(up == MTTRegionParameters());
    MTTRegionParameters down = rich.m_downfacing;
    down.SetDefaults();
    EXPECT_TRUE(down == MTTRegionParameters());
}

TEST(MTTFile, SaveAndLoadGiveBackEveryField)
{
    std::string const path = TrevTest::ScratchPath("set.mtt");
    MTTParameters saved = RichParameters();
    saved.m_sliceThickness = 1.0 / 3.0; // all seventeen digits are needed to come back exactly
    ASSERT_TRUE(SaveMMTParameterFile(path.c_str(), saved));
    // Starts from the defaults, so a field that the loader skipped would keep its default and
    // differ from the rich value.
    MTTParameters loaded;
    ASSERT_TRUE(LoadMMTParameterFile(path.c_str(), loaded));
    EXPECT_TRUE(loaded == saved);
}

TEST(MTTFile, OnlyTheRegionsPresentAreResetAndEmptyValuesKeepTheirField)
{
    // Loading goes into an object that is already filled, which makes visible what the loader
    // resets and what it leaves alone.
    MTTParameters p = RichParameters();
    ASSERT_TRUE(LoadMMTParameterFile(
        MTTFile("partial.xml",
                "<Name></Name><DownfacingParameters><Enabled>false</Enabled></DownfacingParameters>"
                "<VolumeParameters><ProcessParameters><LaserPower></LaserPower></ProcessParameters>"
                "</VolumeParameters><Unknown><ID>9</ID></Unknown>"
                "<UpfacingParameters><ContourParameters><Extra><NumPasses>8</NumPasses></Extra>"
                "</ContourParameters></UpfacingParameters>")
            .c_str(),
        p));
    MTTParameters expected = RichParameters();
    // An empty element does clear a text field, while the empty LaserPower below sets no number.
    expected.m_name = "";
    // The rich set had this region disabled too. What proves the reset is that its perpendicular
    // stripe and its overlap of 0.1 + 0.2 are gone.
    expected.m_downfacing = MTTRegionParameters();
    expected.m_downfacing.m_enabled = false;
    // The region is reset on entry and the empty LaserPower then changes nothing, so the power is
    // the default and not the earlier 275.5. Elements that are absent, such as SliceThickness,
    // keep their rich values, and the ID inside Unknown does not replace "7".
    expected.m_volume = MTTRegionParameters();
    expected.m_upfacing = MTTRegionParameters(); // the contour's unknown element is skipped with its content
    EXPECT_TRUE(p == expected);
    // Neither the 8 inside the unknown Extra element nor an older value remains, just the default
    // of 3.
    EXPECT_EQ(p.m_upfacing.m_contour.m_numPasses, 3);

    // A file that cannot be opened must leave the caller's object as it was, not half reset.
    MTTParameters kept = RichParameters();
    EXPECT_FALSE(LoadMMTParameterFile(TrevTest::ScratchPath("missing.mtt").c_str(), kept));
    EXPECT_TRUE(kept == RichParameters());
}

TEST(MTTFile, AFailedSaveLeavesTheOldFileAndReportsFailure)
{
    std::string const path = TrevTest::ScratchPath("kept.mtt");
    MTTParameters p;
    ASSERT_TRUE(SaveMMTParameterFile(path.c_str(), p));
    std::string const before = TrevTest::ReadBytes(path);
    // The parent folder is not created by this test, so the save has no place to put its file and
    // must say so through its result.
    EXPECT_FALSE(SaveMMTParameterFile((TrevTest::ScratchPath("no-folder") + "/x.mtt").c_str(), p));
    EXPECT_EQ(TrevTest::ReadBytes(path), before);
}

namespace
{
// A slicer configuration inside a document root, for reading and writing.
class SlicerDocument : public ISAXPersist
{
public:
    // Keeps a plain pointer without owning it: the slicer must outlive the document.
    explicit SlicerDocument(MSAXMttSlicer* slicer) : m_slicer(slicer) {}
    // Answers true for whatever tag arrives, so the root element is entered whatever its name. At
    // the Slicer element the slicer's own handler takes over for the content.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Slicer")
            reader.PushTagHandler(m_slicer);
        return true;
    }
    bool Write(MSAXWriter& writer) const override
    {
        // The start tag is written here and the end tag when the object leaves scope, after the
        // slicer's content. It has to be a named local: a temporary would close the element before
        // the content.
        MSAXTagWriter element(writer, "Slicer");
        return m_slicer->Write(writer);
    }

private:
    MSAXMttSlicer* m_slicer;
};

// Wraps the body in a root and a Slicer element, parses it into the given slicer and returns false
// on an MSAX error. The slicer is not cleared first, so entries it already holds stay and take
// part in the key check.
bool ReadSlicer(std::string const& body, MSAXMttSlicer& slicer)
{
    std::string const path = TrevTest::ScratchPath("slicer.xml");
    TrevTest::WriteBytes(
        path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Trev:S xmlns:Trev=\"urn:Trevalis\"><Slicer>" +
                  body + "</Slicer></Trev:S>");
    try
    {
        // The reader releases its handlers, which puts the profiles into the map, before the call returns.
        TrevSAX::SAXReader reader{std::shared_ptr<TrevSAX::SAXContexts::ISAXContext>()};
        SlicerDocument document(&slicer);
        reader.Parse(path.c_str(), &document);
        // Runs after the parse, when the whole document has been read.
        reader.InitHelpersAfterLoading();
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
        return false;
    }
    return true;
}
} // namespace

TEST(MTTSlicer, ProfilesAreKeyedByTheirFirstPartProfileIdentifier)
{
    MSAXMttSlicer slicer;
    // The subscript creates the entry, and its part profile has a name but no identifier. That
    // matters further down, when the map is written and read again.
    slicer.m_profiles["kept"].m_partProfile.m_name = "before";
    ASSERT_TRUE(ReadSlicer(
        "<DefaultProfile>b</DefaultProfile><SliceToSingleFile>false</SliceToSingleFile><MTTComplexProfiles>"
        "<MTTComplexProfile><PartProfile><ID>b</ID><Name>first</Name></PartProfile></MTTComplexProfile>"
        "<MTTComplexProfile><PartProfile><ID>b</ID><Name>second</Name></PartProfile><SupportProfile/>"
        "</MTTComplexProfile>"
        "<MTTComplexProfile><PartProfile><ID>kept</ID><Name>after</Name></PartProfile></MTTComplexProfile>"
        "<MTTComplexProfile><PartProfile><ID>e</ID></PartProfile><SupportProfile/></MTTComplexProfile>"
        "</MTTComplexProfiles><MTTComplexProfile><PartProfile><ID>y</ID></PartProfile></MTTComplexProfile>"
        "<Other><MTTComplexProfile><PartProfile><ID>z</ID></PartProfile></MTTComplexProfile></Other>",
        slicer));
    EXPECT_EQ(slicer.m_defaultProfile, "b");
    EXPECT_FALSE(slicer.m_sliceToSingleFile);
    // Three keys remain from the input: "b", "kept" and "e". The size is checked before the
    // lookups below, because a subscript with a missing key would add an entry.
    ASSERT_EQ(slicer.m_profiles.size(), 3u);
    // Of two profiles with the same identifier the first one wins.
    EXPECT_EQ(slicer.m_profiles["b"].m_partProfile.m_name, "first");
    // The first "b" had no SupportProfile element, so its support half keeps the upfacing region
    // off. The second "b" did have one, so this also shows that nothing of the duplicate was
    // merged in.
    EXPECT_FALSE(slicer.m_profiles["b"].m_supportProfile.m_upfacing.m_enabled);
    // An entry that was in the map before reading also wins over one from the file.
    EXPECT_EQ(slicer.m_profiles["kept"].m_partProfile.m_name, "before");
    EXPECT_TRUE(slicer.m_profiles["e"].m_supportProfile.m_upfacing.m_enabled)
        << "an empty SupportProfile resets it";
    // Uses count, which does not create the key it asks for.
    EXPECT_EQ(slicer.m_profiles.count("z"), 0u);
    EXPECT_EQ(slicer.m_profiles.count("y"), 0u) << "a profile directly inside the slicer is skipped";

    // Without profiles the container element is still written, as a start and end pair right after
    // the flag.
    MSAXMttSlicer empty;
    std::string const path = TrevTest::ScratchPath("empty.xml");
    SlicerDocument const document(&empty);
    ASSERT_TRUE(TrevTest::WriteRecord(path, document, "S"));
    std::string const text = TrevTest::ReadBytes(path);
    EXPECT_NE(
        text.find("<SliceToSingleFile>true</SliceToSingleFile><MTTComplexProfiles></MTTComplexProfiles>"),
        std::string::npos)
        << text;

    MSAXMttSlicer again;
    slicer.m_sliceThickness = 1.0 / 3.0;
    SlicerDocument const full(&slicer);
    ASSERT_TRUE(TrevTest::WriteRecord(path, full, "S"));
    std::string const written = TrevTest::ReadBytes(path);
    // Cuts out what lies between the tags, since ReadSlicer adds its own Slicer element; 8 is the
    // length of "<Slicer>". With the start tag at 100 and the end tag at 150, the body begins at
    // 108 and has 150 - 100 - 8 = 42 characters.
    std::string const body = written.substr(written.find("<Slicer>") + 8,
                                            written.find("</Slicer>") - written.find("<Slicer>") - 8);
    ASSERT_TRUE(ReadSlicer(body, again));
    // The key comes from the part profile's identifier, not from the map key: "kept" was made without one.
    std::string keys;
    for (auto const& entry : again.m_profiles)
        keys += "[" + entry.first + "]";
    // The text relies on the map being walked in key order, where the empty key sorts first.
    EXPECT_EQ(keys, "[][b][e]");
    EXPECT_EQ(again.m_sliceThickness, 1.0 / 3.0);
}

TEST(MTTFile, OutsideToolsOpenTheArchiveAndReadEveryValue)
{
    if (!CLTest::HavePython())
        GTEST_SKIP() << "python3 is missing: the MTT file was not checked by it";
    std::string const path = TrevTest::ScratchPath("checked.mtt");
    MTTParameters p = RichParameters();
    ASSERT_TRUE(SaveMMTParameterFile(path.c_str(), p));

    // Every value of the model, by element path, as python reads it.
    std::string expected;
    // Seventeen significant digits identify a double exactly, so python parses the same number
    // that the model holds.
    auto const number = [&](std::string const& key, double value) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", value);
        expected += key + "=" + text + "\n";
    };
    auto const plain = [&](std::string const& key, std::string const& value) {
        expected += key + "=" + value + "\n";
    };
    // The script compares whatever parses as a number numerically: the identifier "7" is compared
    // as 7.0, while "steel" is compared as text.
    plain("Name", p.m_name);
    plain("ID", p.m_id);
    plain("SupportFileMask", p.m_supportFileMask);
    plain("IsEnabled", p.m_enabled ? "true" : "false");
    std::pair<char const*, MTTRegionParameters const*> const regions[] = {
        {"VolumeParameters", &p.m_volume},
        {"DownfacingParameters", &p.m_downfacing},
        {"UpfacingParameters", &p.m_upfacing}};
    for (auto const& [name, r] : regions)
    {
        std::string const at = std::string(name) + "/";
        plain(at + "Enabled", r->m_enabled ? "true" : "false");
        number(at + "ProcessParameters/LaserFocusOffset", r->m_process.m_laserFocusOffset);
        number(at + "ProcessParameters/LaserPower", r->m_process.m_laserPower);
        number(at + "ProcessParameters/ScanSpeed", r->m_process.m_scanSpeed);
        number(at + "ProcessParameters/PointDistance", r->m_process.m_pointDistance);
        number(at + "ProcessParameters/Exposure", r->m_process.m_exposure);
        // Pass counts are exempt from the numeric comparison, so the file must say "4" and not
        // "4.0".
        plain(at + "ContourParameters/NumPasses", std::to_string(r->m_contour.m_numPasses));
        number(at + "ContourParameters/Offset", r->m_contour.m_offset);
        number(at + "ContourParameters/MinimumLength", r->m_contour.m_minimumLength);
        std::string const stripe = at + "StripeParameters/";
        number(stripe + "Offset", r->m_stripe.m_offset);
        number(stripe + "Width", r->m_stripe.m_width);
        number(stripe + "Overlap", r->m_stripe.m_overlap);
        number(stripe + "Angle", r->m_stripe.m_angle);
        plain(stripe + "Perpendicular", r->m_stripe.m_perpendicular ? "true" : "false");
        number(stripe + "AngleOffset", r->m_stripe.m_angleOffset);
        MTTHatchParameters const& h = r->m_stripe.m_hatch;
        plain(stripe + "HatchParameters/NumPasses", std::to_string(h.m_numPasses));
        number(stripe + "HatchParameters/MinimumLength", h.m_minimumLength);
        number(stripe + "HatchParameters/Width", h.m_width);
        number(stripe + "HatchParameters/Angle", h.m_angle);
        plain(stripe + "HatchParameters/Perpendicular", h.m_perpendicular ? "true" : "false");
        number(stripe + "HatchParameters/AngleOffset", h.m_angleOffset);
        number(at + "OverlapWithVolume", r->m_overlapWithVolume);
        number(at + "MinimalWidth", r->m_minimalWidth);
    }
    number("SliceThickness", p.m_sliceThickness);
    // One key=value pair per line. The script splits at the first equals sign, so a value may
    // contain one but no line break.
    std::string const expectedPath = TrevTest::ScratchPath("expected.txt");
    TrevTest::WriteBytes(expectedPath, expected);

    // The container writes the variant record signatures ("QX" for "PK"); python reads a copy with the
    // standard ones. Numbers compare as python floats, the rest as text.
    auto const check = CLTest::RunPython(R"(
import io, sys, zipfile
import xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
for kind in (b'\x03\x04', b'\x01\x02', b'\x05\x06'):
    data = data.replace(b'QX' + kind, b'PK' + kind)
z = zipfile.ZipFile(io.BytesIO(data))
assert z.testzip() is None, 'bad member'
root = ET.fromstring(z.read('header.xml'))
params = root.find('MTTParameters')
assert params is not None
seen = 0
for line in open(sys.argv[2]).read().splitlines():
    key, value = line.split('=', 1)
    element = params.find(key)
    assert element is not None, key
    text = (element.text or '').strip()
    try:
        float(value)
        numeric = key.split('/')[-1] not in ('NumPasses',) and value not in ('true', 'false')
    except ValueError:
        numeric = False
    if numeric:
        assert float(text) == float(value), (key, text, value)
    else:
        assert text == value, (key, text, value)
    seen += 1
assert [e.tag for e in params] == ['Name', 'ID', 'SupportFileMask', 'IsEnabled', 'VolumeParameters',
                                   'DownfacingParameters', 'UpfacingParameters', 'SliceThickness'], [e.tag for e in params]
print(seen, z.namelist())
)",
                                         "'" + path + "' '" + expectedPath + "'");
    // A failed assertion in the script ends it with a non-zero status and leaves the offending key
    // in the output. The script also requires the eight top-level elements in a fixed order.
    EXPECT_EQ(check.status, 0) << check.output;
    // The script prints how many lines it checked: 4 leading values, 3 regions of 23 values and
    // the slice thickness, 4 + 69 + 1 = 74. The space keeps a longer number such as 740 from
    // matching.
    EXPECT_EQ(check.output.substr(0, 3), "74 ") << check.output;
}
