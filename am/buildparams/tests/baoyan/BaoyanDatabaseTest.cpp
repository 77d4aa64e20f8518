// The Baoyan family: strategy defaults and equality, and the parameter file.
#include "../families/FamilyTestSupport.h"

#include "am/buildparams/baoyan/ParameterDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace BaoyanBuildParameters;
using FamilyTest::WriteDocument;

// Root element name given to WriteDocument for the handwritten documents. One document in
// ElementsReadWhereTheyStand uses a different root on purpose, to show that IsValidFile looks at
// the root as well as at its children.
char const* const kRoot = "BaoyanBuildParameterFile";

// Gives the bytes of a value as hex digits in memory order, so an expected number can be put on a
// command line without any decimal rounding. On a little-endian machine the double 0.1 becomes
// "9a9999999999b93f", lowest byte first.
template <class T> std::string Bits(T value)
{
    // Copying into a byte array with memcpy is the defined way to look at the representation of a
    // float or double; reading it through a pointer to an integer type would break the aliasing
    // rules.
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    std::ostringstream out;
    out << std::hex;
    // Each byte takes exactly two digits, so 10 is written "0a". The cast to int matters because a
    // stream prints an unsigned char as a character, not as a number.
    for (unsigned char b : bytes)
        out << (b < 16 ? "0" : "") << int(b);
    return out.str();
}

// A database with two named strategies whose settings differ from the defaults.
ParameterDatabase Sample()
{
    // Each call builds a new database, so a test can change or overwrite one sample and still
    // compare it with a fresh Sample(). Several tests rely on the exact values and on the two
    // names "a" and "b" set here.
    ParameterDatabase db;
    TotalStrategy& d = db.Strategies.GetDefaultProfile();
    // 0.1 has no exact binary form, so it comes back equal only if the file carries enough digits
    // for a double.
    d.Platform.supportParameters.AngleThreshold = 0.1;
    d.Platform.supportParameters.Roof.Distance = 12345;
    // This and the next value need more digits than a stream's default six: 1234.5677 would shrink
    // to 1234.57, and 1.00000012f, the next float above 1, would become exactly 1.
    d.Platform.outputParameters.GCode.speeds.raft = 1234.5677f;
    d.Platform.outputParameters.GCode.extrusions.raftFollowing = 1.00000012f;
    // The semicolon separates two code lines. Read back as one text, every line gets a closing
    // semicolon, which is why the file test expects "G28;G1 Z5;" and not the text given here.
    d.Platform.outputParameters.GCode.SetCustomGCodeMultiLine("G28;G1 Z5");
    d.Platform.outputParameters.GCode.useCustomStartCode = true;
    d.Slicing.firstLayerHeight.FirstLayerPercentage = 120.5f;
    d.Slicing.firstLayerHeight.FirstNumLayers = 3;
    // With true as second argument a profile that does not exist yet is created, so the result can
    // be dereferenced at once in this new database. "b" is made before "a", yet the replacement
    // test finds them listed as a, b.
    TotalStrategy& b = *db.Strategies.GetProfile("b", true);
    b.Platform.supportParameters.Offset = 2.5;
    b.Platform.outputParameters.GCode.nozzleTemperature[0] = 210;
    b.ToolPath.vectorFilter.Enabled = true;
    b.ToolPath.vectorFilter.FilterLength = 7000;
    db.Strategies.GetProfile("a", true)->readOnly = true;
    return db;
}

// Pins the defaults and shows that a length among them depends on the internal units in force when
// the object is built, while angles and layer counts are plain numbers.
TEST(BaoyanStrategy, DefaultsFollowTheInternalUnits)
{
    ParametersPlatform platform;
    auto const& s = platform.supportParameters;
    EXPECT_EQ(s.AngleThreshold, 90.0);
    EXPECT_EQ(s.SupportLineDistance, 5.0);
    EXPECT_EQ(s.Roof.NumLayers, 3u);
    EXPECT_EQ(s.Roof.Distance, 2500);
    EXPECT_EQ(platform.outputParameters.GCode.speeds.jump, 2300.0f);
    // A length default follows the units: Roof.Distance is 2500 before the change and 250 with
    // 1000 units, a tenth, which fits 10000 units before it. The second platform has to be
    // constructed after this line, as it takes its defaults then.
    BuildParamsTest::ScopedInternalUnits units(1000);
    // Stops the test if the units could not be changed, since the 250 expected below has a meaning
    // only with the new units.
    ASSERT_TRUE(units.IsSet());
    EXPECT_EQ(ParametersPlatform().supportParameters.Roof.Distance, 250);
}

// Fixes which settings operator== of a strategy looks at. The other tests depend on this: a
// passing comparison after a load says nothing about the settings in the first table, so those
// that matter there are checked one by one.
TEST(BaoyanStrategy, EqualityLeavesOutTheSettingsItDoesNotCompare)
{
    // Each entry changes one setting of a default strategy to a different value and must leave it
    // equal to an untouched one. Adding one of these settings to the comparison means moving its
    // entry to the second table.
    std::function<void(TotalStrategy&)> const ignored[] = {
        [](TotalStrategy& s) { s.Slicing.firstLayerHeight.FirstLayerPercentage = 1; },
        [](TotalStrategy& s) { s.Slicing.firstLayerHeight.FirstNumLayers = 4; },
        [](TotalStrategy& s) { s.ToolPath.sortingOrder.InfillsFirst = true; },
        [](TotalStrategy& s) { s.ToolPath.vectorFilter.FilterLength = 9; },
        [](TotalStrategy& s) { s.Platform.supportParameters.LineAngle = 45; },
        [](TotalStrategy& s) { s.Platform.supportParameters.DrawBorder = true; },
        [](TotalStrategy& s) { s.Platform.supportParameters.DistanceToPart = 5; },
        [](TotalStrategy& s) { s.Platform.supportParameters.XYExtension = 5; },
        [](TotalStrategy& s) { s.Platform.supportParameters.Roof.Gap = 5; },
        [](TotalStrategy& s) { s.Platform.outputParameters.GCode.bedTemperature = 99; },
    };
    for (auto const& change : ignored)
    {
        // A new pair for each entry keeps the changes apart; with a shared pair an earlier change
        // could hide or cause the result of a later one.
        TotalStrategy a, b;
        change(b);
        EXPECT_TRUE(a == b);
    }
    // The counterpart: a change to any one of these settings alone must make the strategies
    // unequal.
    std::function<void(TotalStrategy&)> const compared[] = {
        [](TotalStrategy& s) { s.Platform.supportParameters.Offset = 1; },
        [](TotalStrategy& s) { s.Platform.supportParameters.PlatformHeight = 1; },
        [](TotalStrategy& s) { s.Platform.outputParameters.EnableTrevQRX = true; },
    };
    for (auto const& change : compared)
    {
        TotalStrategy a, b;
        change(b);
        EXPECT_FALSE(a == b);
    }
    // A NaN is unequal to itself, so a strategy holding one is unequal even to itself. This shows
    // that AngleThreshold takes part in the comparison and that comparing an object with itself
    // takes no shortcut to true.
    TotalStrategy nan;
    nan.Platform.supportParameters.AngleThreshold = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
}

// Shows that equality of databases looks at the named strategies only, and that copying a strategy
// copies its arrays and code lines too.
TEST(BaoyanStrategy, DatabaseEqualityAndCopies)
{
    ParameterDatabase a = Sample(), b = Sample();
    // Offset is a setting that strategies do compare, so the databases staying equal means that
    // the default strategy is left out. The canBeDeleted flag of a named profile does not count
    // either.
    b.Strategies.GetDefaultProfile().Platform.supportParameters.Offset = 8;
    b.Strategies.GetProfile("a", false)->canBeDeleted = false;
    EXPECT_TRUE(a == b);
    ParameterDatabase renamed = Sample();
    // Swapping "a" for "c" keeps the number of profiles at two, so a comparison of the counts
    // alone would not notice the difference; the names have to be compared.
    renamed.Strategies.GetProfiles().erase("a");
    renamed.Strategies.GetProfile("c", true);
    EXPECT_FALSE(a == renamed);

    // The count is taken before the copy is changed, so the last check compares the source with
    // its own earlier state and needs no fixed number.
    auto const endLines =
        a.Strategies.GetProfile("b", false)->Platform.outputParameters.GCode.customEndLines.size();
    // Copied by value on purpose: the two changes below go to the copy, and the source must keep
    // its 210 degrees and its end lines. Shared storage behind the lists or arrays would show up
    // here.
    TotalStrategy copy = *a.Strategies.GetProfile("b", false);
    copy.Platform.outputParameters.GCode.SetCustomEndGCodeMultiLine("M84");
    copy.Platform.outputParameters.GCode.nozzleTemperature[0] = 1;
    EXPECT_EQ(a.Strategies.GetProfile("b", false)->Platform.outputParameters.GCode.nozzleTemperature[0], 210);
    EXPECT_EQ(a.Strategies.GetProfile("b", false)->Platform.outputParameters.GCode.customEndLines.size(),
              endLines);
}

// Checks a saved file from two sides: outside tools look at the plain XML without the program's
// own reader, then Load reads back both forms that Save can write.
TEST(BaoyanFile, SavedFilePassesOutsideChecksAndReadsBack)
{
    if (!FamilyTest::HaveOutsideTools())
        GTEST_SKIP() << "xmllint or python3 missing";
    ParameterDatabase db = Sample();
    std::string const path = TrevTest::ScratchPath("baoyan.xml");
    // Passing false writes the document as plain XML, the form the outside tools can open; true
    // packs it as an archive, which only the loop further down uses.
    ASSERT_TRUE(db.Save(path, false));
    auto const& g = db.Strategies.GetDefaultProfile().Platform.outputParameters.GCode;
    // Each argument is an element name, a type letter (f for float, d for double) and the expected
    // bytes in hex. The script can thus compare the value in the file bit by bit with the one in
    // memory.
    std::string const args = " RaftSpeed:f:" + Bits(g.speeds.raft) +
                             " RaftFollowingExtrusion:f:" + Bits(g.extrusions.raftFollowing) +
                             " AngleThreshold:d:" + Bits(0.1);
    // With --noout xmllint prints nothing but errors, so its output is useful as the failure
    // message.
    auto const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    auto const check =
        TrevTest::RunTool(BuildParamsTest::Python() + " " + FamilyTest::Script("check_baoyan_document.py") +
                          " '" + path + "'" + args);
    EXPECT_EQ(check.status, 0) << check.output;
    // Three strategies: the default one and the named "a" and "b".
    EXPECT_EQ(check.output, "OK strategies=3\n");
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));

    // The same Load call has to read both forms. It gets only the path, so it must find out by
    // itself whether the file is an archive.
    for (bool archive : {false, true})
    {
        ASSERT_TRUE(db.Save(path, archive));
        ParameterDatabase loaded;
        ASSERT_TRUE(loaded.Load(path));
        // This covers the named strategies only. The values of the default strategy, and settings
        // such as FirstNumLayers and FilterLength that equality leaves out, need the separate
        // checks that follow.
        EXPECT_TRUE(loaded == db);
        TotalStrategy const& d = loaded.Strategies.GetDefaultProfile();
        EXPECT_EQ(d.Platform.supportParameters.Roof.Distance, 12345);
        EXPECT_EQ(d.Platform.outputParameters.GCode.speeds.raft, 1234.5677f);
        EXPECT_EQ(d.Platform.outputParameters.GCode.extrusions.raftFollowing, 1.00000012f);
        EXPECT_EQ(d.Platform.outputParameters.GCode.GetCustomGCodeMultiLine(), "G28;G1 Z5;");
        EXPECT_EQ(d.Slicing.firstLayerHeight.FirstNumLayers, 3);
        EXPECT_TRUE(loaded.Strategies.GetProfile("a", false)->readOnly);
        EXPECT_EQ(loaded.Strategies.GetProfile("b", false)->ToolPath.vectorFilter.FilterLength, 7000);
    }
    ParameterDatabase loaded;
    FamilyTest::ExpectStableRoundTrip(db, loaded, "baoyan-stable");
    std::remove(path.c_str());
}

// The first-layer percentage is a float of eight significant digits in the file.
TEST(BaoyanFile, TheFirstLayerPercentageIsWrittenWithEightDigits)
{
    ParameterDatabase db;
    // One third as a float is 0.3333333433..., which gives 0.33333334 with eight digits. The test
    // looks at the text of the file because reading the value back would not show how many digits
    // were written.
    db.Strategies.GetDefaultProfile().Slicing.firstLayerHeight.FirstLayerPercentage = 1.0f / 3.0f;
    std::string const path = TrevTest::ScratchPath("baoyan-percentage.xml");
    ASSERT_TRUE(db.Save(path, false));
    // The file is UTF-16: its ASCII text is every other byte.
    std::string text;
    for (char const c : TrevTest::ReadBytes(path))
        if (c != '\0')
            text += c;
    // The brackets on both sides enclose the whole number, so a longer form such as 0.333333343
    // would not match.
    EXPECT_NE(text.find("FirstLayerPercentage>0.33333334</"), std::string::npos) << text;
    std::remove(path.c_str());
}

// Writes a distinct value into every setting of the tables, saves, loads and compares through the
// same tables. A new G-code setting is covered only after it has been added to one of them.
TEST(BaoyanFile, EveryGCodeSettingRoundTrips)
{
    using G = GCodeParameters;
    // The functions return references, so one table serves both to set the values before saving
    // and to read them after loading.
    std::function<float&(G&)> const floats[] = {
        [](G& g) -> float& { return g.speeds.jump; },
        [](G& g) -> float& { return g.speeds.retraction; },
        [](G& g) -> float& { return g.speeds.contour; },
        [](G& g) -> float& { return g.speeds.hatch; },
        [](G& g) -> float& { return g.speeds.support; },
        [](G& g) -> float& { return g.speeds.downskin; },
        [](G& g) -> float& { return g.speeds.upskin; },
        [](G& g) -> float& { return g.speeds.downskinContour; },
        [](G& g) -> float& { return g.speeds.upskinContour; },
        [](G& g) -> float& { return g.speeds.raft; },
        [](G& g) -> float& { return g.speeds.raftFollowing; },
        [](G& g) -> float& { return g.speeds.skirt; },
        [](G& g) -> float& { return g.extrusions.contour; },
        [](G& g) -> float& { return g.extrusions.hatch; },
        [](G& g) -> float& { return g.extrusions.support; },
        [](G& g) -> float& { return g.extrusions.firstLayers; },
        [](G& g) -> float& { return g.extrusions.downskin; },
        [](G& g) -> float& { return g.extrusions.upskin; },
        [](G& g) -> float& { return g.extrusions.downskinContour; },
        [](G& g) -> float& { return g.extrusions.upskinContour; },
        [](G& g) -> float& { return g.extrusions.raft; },
        [](G& g) -> float& { return g.extrusions.raftFollowing; },
        [](G& g) -> float& { return g.extrusions.skirt; },
        [](G& g) -> float& { return g.nozzleSize[0]; },
        [](G& g) -> float& { return g.filamentWidth[0]; },
        [](G& g) -> float& { return g.hopThreshold[0]; },
        [](G& g) -> float& { return g.hopHeight[0]; },
        [](G& g) -> float& { return g.retractionLength[0]; },
        [](G& g) -> float& { return g.retractionThreshold[0]; },
        [](G& g) -> float& { return g.firstLayersPercentage; },
        [](G& g) -> float& { return g.raftHeight; },
        [](G& g) -> float& { return g.raftFollowingHeight; },
        [](G& g) -> float& { return g.raftPartExtraDistance; },
    };
    std::function<bool&(G&)> const flags[] = {
        [](G& g) -> bool& { return g.hopEnabled[0]; },
        [](G& g) -> bool& { return g.retractionEnabled[0]; },
        [](G& g) -> bool& { return g.firstLayersEnabled; },
        [](G& g) -> bool& { return g.waitForNozzleTemperature; },
        [](G& g) -> bool& { return g.waitForBedTemperature; },
        [](G& g) -> bool& { return g.raftEnabled; },
        [](G& g) -> bool& { return g.skirtEnabled; },
        [](G& g) -> bool& { return g.useCustomStartCode; },
        [](G& g) -> bool& { return g.useCustomEndCode; },
    };
    ParameterDatabase db;
    G& g = db.Strategies.GetProfile("all", true)->Platform.outputParameters.GCode;
    float value = 0.75f;
    // Each float gets its own value, beginning with 0.75 + 1.125 = 1.875 and then 3.0, so two
    // settings that trade places in the file are noticed. All are multiples of 1/8 and therefore
    // exact in binary, and all are positive, as the loader refuses a speed or nozzle size of 0.
    for (auto const& f : floats)
        f(g) = value += 1.125f;
    for (auto const& f : flags)
        f(g) = true;
    g.firstLayersCount = 7;
    g.nozzleTemperature[0] = 201;
    g.bedTemperature = 61;
    g.finalRaftLayerTemperature = 199;
    g.SetCustomEndGCodeMultiLine("M104 S0;M84");
    std::string const path = TrevTest::ScratchPath("baoyan-gcode.xml");
    ASSERT_TRUE(db.Save(path, false));
    ParameterDatabase loaded;
    ASSERT_TRUE(loaded.Load(path));
    G& r = loaded.Strategies.GetProfile("all", false)->Platform.outputParameters.GCode;
    // The functions have no names to print, so the message gives the index, which is the entry's
    // position in the table counted from 0.
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(floats[i](r), floats[i](g)) << "float setting " << i;
    for (std::size_t i = 0; i < std::size(flags); ++i)
        EXPECT_TRUE(flags[i](r)) << "flag " << i;
    EXPECT_EQ(r.firstLayersCount, 7u);
    EXPECT_EQ(r.nozzleTemperature[0], 201);
    EXPECT_EQ(r.bedTemperature, 61);
    EXPECT_EQ(r.finalRaftLayerTemperature, 199);
    EXPECT_EQ(r.GetCustomEndGCodeMultiLine(), "M104 S0;M84;");
    std::remove(path.c_str());
}

// A database that has only its default strategy must still give a valid file. The bed temperature
// is read directly, because neither strategy nor database equality would notice its loss.
TEST(BaoyanFile, DatabaseWithoutProfilesKeepsItsDefault)
{
    ParameterDatabase db;
    db.Strategies.GetDefaultProfile().Platform.outputParameters.GCode.bedTemperature = 80;
    std::string const path = TrevTest::ScratchPath("baoyan-bare.xml");
    ASSERT_TRUE(db.Save(path, false));
    ParameterDatabase loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_TRUE(loaded.Strategies.GetProfiles().empty());
    EXPECT_EQ(loaded.Strategies.GetDefaultProfile().Platform.outputParameters.GCode.bedTemperature, 80);
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
    std::remove(path.c_str());
}

// Loads small handwritten documents to show that an element counts only inside its proper group,
// that an empty element leaves the value alone and that unknown elements are passed over without
// failing the load.
TEST(BaoyanFile, ElementsReadWhereTheyStand)
{
    // One document: the text placed under the root and a function that checks the loaded database.
    struct Case
    {
        char const* name;
        char const* children;
        std::function<void(ParameterDatabase const&)> expect;
    };
    // The written return type makes this hand out a reference; without it the lambda would copy
    // the whole strategy at each use.
    auto def = [](ParameterDatabase const& db) -> TotalStrategy const& {
        return db.Strategies.GetDefaultProfile();
    };
    Case const cases[] = {
        {"empty AngleThreshold keeps it",
         "<Shortcuts><Default><Supports><AngleThreshold/></Supports></Default></Shortcuts>",
         [&](ParameterDatabase const& db) {
             // An empty element means "no value given", so the default of 90 stays instead of
             // turning into 0 or failing the load.
             EXPECT_EQ(def(db).Platform.supportParameters.AngleThreshold, 90.0);
         }},
        {"empty SpeedJump keeps it",
         "<Shortcuts><Default><SpeedExtrusion><SpeedJump></SpeedJump></SpeedExtrusion></Default></Shortcuts>",
         [&](ParameterDatabase const& db) {
             // An open and close tag with nothing between them is the same to XML as the short
             // form above. Taking it as 0 would also fail the load, since a jump speed of 0 is
             // refused.
             EXPECT_EQ(def(db).Platform.outputParameters.GCode.speeds.jump, 2300.0f);
         }},
        {"outside its group not read",
         "<Shortcuts><Default><Slicing><FirstLayerPercentage>5</FirstLayerPercentage></Slicing>"
         "<ToolPath><InfillsFirst>true</InfillsFirst></ToolPath><SpeedJump>7</SpeedJump></Default></"
         "Shortcuts>",
         [&](ParameterDatabase const& db) {
             // All three elements have readable values but stand one level off: they belong in
             // FirstLayerHeight, SortingOrder and SpeedExtrusion. The load succeeds and the
             // defaults remain.
             EXPECT_EQ(def(db).Slicing.firstLayerHeight.FirstLayerPercentage, 100.0f);
             EXPECT_FALSE(def(db).ToolPath.sortingOrder.InfillsFirst);
             EXPECT_EQ(def(db).Platform.outputParameters.GCode.speeds.jump, 2300.0f);
         }},
        {"platform groups directly in a profile",
         "<Shortcuts><Default/><Profile Name=\"p\"><Supports><Roof><NumLayers>7</NumLayers></Roof></Supports>"
         "<Raft><RaftEnabled>true</RaftEnabled><RaftHeight>0.3</RaftHeight><NumRaftFollowingLayers>4"
         "</NumRaftFollowingLayers><RaftExtension>2</RaftExtension></Raft><Skirt><SkirtExtension>1</"
         "SkirtExtension>"
         "</Skirt><ContourOverlap><ContourOverlapValue>3</ContourOverlapValue></ContourOverlap></Profile>"
         "<Profile><Supports><Offset>9</Offset></Supports></Profile></Shortcuts>",
         [&](ParameterDatabase const& db) {
             // The second Profile element has no Name and adds no strategy, so only "p" is
             // counted.
             ASSERT_EQ(db.Strategies.GetProfiles().size(), 1u);
             auto const& p = *db.Strategies.GetProfile("p");
             EXPECT_EQ(p.Platform.supportParameters.Roof.NumLayers, 7u);
             EXPECT_TRUE(p.Platform.outputParameters.GCode.raftEnabled);
             EXPECT_EQ(p.Platform.outputParameters.GCode.raftHeight, 0.3f);
         }},
        {"an element the roof does not know is skipped with what it holds",
         "<Shortcuts><Default><Supports><Roof><Extra><EnableFileCompression>true</EnableFileCompression>"
         "</Extra></Roof></Supports></Default></Shortcuts>",
         [&](ParameterDatabase const& db) {
             // The inner element has a name the reader knows elsewhere. It must not be picked up
             // from inside the unknown one, so the whole subtree has to be skipped, not just its
             // outer tag.
             EXPECT_FALSE(def(db).Platform.outputParameters.EnableFileCompression);
         }},
        {"older layout",
         "<Shortcuts><Default/><Profile Name=\"p\"/></Shortcuts>"
         "<Slicing><Default><FirstLayerHeight><FirstNumLayers>2</FirstNumLayers></FirstLayerHeight>"
         "</Default><Profile Name=\"q\"/></Slicing><Hatching><Profile Name=\"p\"><SortingOrder>"
         "<InfillsFirst>true</InfillsFirst></SortingOrder></Profile></Hatching><Platform><Default>"
         "<Temperature><TemperatureBed>70</TemperatureBed></Temperature></Default></Platform>",
         [&](ParameterDatabase const& db) {
             // In this layout each of the sections Slicing, Hatching and Platform has its own
             // Default and Profile elements, and their values are brought together into one
             // strategy per name.
             EXPECT_EQ(def(db).Slicing.firstLayerHeight.FirstNumLayers, 2);
             EXPECT_EQ(def(db).Platform.outputParameters.GCode.bedTemperature, 70);
             // "q" stands only in the Slicing section. A named strategy comes into being through
             // Shortcuts, so "q" is dropped while "p" gets the Hatching value checked next.
             EXPECT_EQ(db.Strategies.GetProfiles().size(), 1u);
             EXPECT_TRUE(db.Strategies.GetProfile("p")->ToolPath.sortingOrder.InfillsFirst);
         }},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string const path = WriteDocument("baoyan-case.xml", kRoot, c.children);
        // A new database for every document, so each one is read on top of untouched defaults.
        ParameterDatabase db;
        ASSERT_TRUE(db.Load(path));
        c.expect(db);
    }
    // The three older sections together are accepted without Shortcuts, but with Hatching absent
    // they are not. Load asks for less: the replacement test loads a document that holds Platform
    // alone.
    EXPECT_TRUE(ParameterDatabase::IsValidFile(
        WriteDocument("older.xml", kRoot, "<Slicing/><Hatching/><Platform/>")));
    EXPECT_FALSE(ParameterDatabase::IsValidFile(WriteDocument("half.xml", kRoot, "<Slicing/><Platform/>")));
    EXPECT_FALSE(
        ParameterDatabase::IsValidFile(WriteDocument("other.xml", "SlmBuildParameterFile", "<Shortcuts/>")));
}

// "Shortcuts" replaces the named strategies the database held; a file without it keeps them.
TEST(BaoyanFile, ShortcutsReplaceTheNamedStrategies)
{
    // The expected names are listed in the order in which the profile container is walked, which
    // is a, b for the sample.
    struct Case
    {
        char const* what;
        char const* children;
        std::vector<std::string> names;
    } const cases[] = {
        {"one profile", "<Shortcuts><Default/><Profile Name=\"c\"/></Shortcuts>", {"c"}},
        {"default only", "<Shortcuts><Default/></Shortcuts>", {}},
        {"no shortcuts", "<Platform><Default/></Platform>", {"a", "b"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string const path = WriteDocument("baoyan-replace.xml", kRoot, c.children);
        // Starting from the sample gives the load something to replace. An empty database could
        // not show the difference between removing the old strategies and keeping them.
        ParameterDatabase db = Sample();
        ASSERT_TRUE(db.Load(path));
        std::vector<std::string> names;
        for (auto const& [name, profile] : db.Strategies.GetProfiles())
            names.push_back(name);
        EXPECT_EQ(names, c.names);
        std::remove(path.c_str());
    }
}

// The older layout as another program writes it, through python3's ElementTree.
TEST(BaoyanFile, OlderLayoutFromAnotherWriterLoads)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";
    std::string const path = TrevTest::ScratchPath("baoyan-older.xml");
    // Only the root element is in a namespace; its children have none. The script writes UTF-8,
    // while Save writes UTF-16, so this also covers another encoding. The profile "unknown" is put
    // under Platform but not under Shortcuts.
    auto const made = BuildParamsTest::RunPython(R"(
import sys
import xml.etree.ElementTree as ET
ET.register_namespace('Trev', 'urn:Trevalis')
root = ET.Element('{urn:Trevalis}BaoyanBuildParameterFile')
ET.SubElement(ET.SubElement(root, 'Shortcuts'), 'Profile', Name='p')
def value(parent, path, text):
    for name in path[:-1]:
        parent = ET.SubElement(parent, name)
    ET.SubElement(parent, path[-1]).text = text
slicing = ET.SubElement(root, 'Slicing')
value(ET.SubElement(slicing, 'Profile', Name='p'), ['FirstLayerHeight', 'FirstLayerPercentage'], '80')
hatching = ET.SubElement(root, 'Hatching')
value(ET.SubElement(hatching, 'Default'), ['VectorFilter', 'FilterLength'], '0.5')
platform = ET.SubElement(root, 'Platform')
value(ET.SubElement(platform, 'Profile', Name='p'), ['Raft', 'RaftHeight'], '0.25')
value(ET.SubElement(platform, 'Profile', Name='unknown'), ['Raft', 'RaftHeight'], '9')
ET.ElementTree(root).write(sys.argv[1], xml_declaration=True, encoding='UTF-8')
)",
                                                 "'" + path + "'");
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
    ParameterDatabase db;
    ASSERT_TRUE(db.Load(path));
    // "unknown" has no entry in Shortcuts, so its raft height of 9 is ignored and no strategy is
    // made for it.
    ASSERT_EQ(db.Strategies.GetProfiles().size(), 1u);
    TotalStrategy const& p = *db.Strategies.GetProfile("p");
    EXPECT_EQ(p.Slicing.firstLayerHeight.FirstLayerPercentage, 80.0f);
    EXPECT_EQ(p.Platform.outputParameters.GCode.raftHeight, 0.25f);
    // The file gives lengths in millimetres: 0.5 × 10000 units is 5000. The value reaches the
    // default strategy although Shortcuts has no Default element here.
    EXPECT_EQ(db.Strategies.GetDefaultProfile().ToolPath.vectorFilter.FilterLength, 5000);
    std::remove(path.c_str());
}

// A load is all or nothing: one refused value makes it return false, and the database must then be
// as it was before.
TEST(BaoyanFile, BadValuesFailTheLoadAndKeepTheDatabase)
{
    // Besides zero, negative and plain text, the table has "nan" and "inf", which common number
    // parsers accept as valid, so they need a check of their own after parsing.
    char const* const bad[] = {
        "<SpeedExtrusion><SpeedJump>0</SpeedJump></SpeedExtrusion>",
        "<SpeedExtrusion><RaftSpeed>-3</RaftSpeed></SpeedExtrusion>",
        "<MachineInformation><NozzleSize>0</NozzleSize></MachineInformation>",
        "<MachineInformation><FilamentWidth>-1.75</FilamentWidth></MachineInformation>",
        "<Hopping><HopValue>nan</HopValue></Hopping>",
        "<Supports><Offset>inf</Offset></Supports>",
        "<Temperature><TemperatureBed>hot</TemperatureBed></Temperature>",
    };
    for (char const* content : bad)
    {
        SCOPED_TRACE(content);
        ParameterDatabase db = Sample();
        std::string const path =
            WriteDocument("baoyan-bad.xml", kRoot,
                          std::string("<Shortcuts><Default>") + content + "</Default></Shortcuts>");
        EXPECT_FALSE(db.Load(path));
        // Database equality skips the default strategy, the very one these documents address, so
        // the next line looks at one of its values directly. An unchanged sample has 0.1 there,
        // not the built-in 90.
        EXPECT_TRUE(db == Sample());
        EXPECT_EQ(db.Strategies.GetDefaultProfile().Platform.supportParameters.AngleThreshold, 0.1);
    }
}

// In the file a semicolon ends a code line, so a line that contains one, such as "M104 S0 ; heater
// off", would come back as two. Save refuses it instead.
TEST(BaoyanFile, CustomCodeWithSemicolonIsNotWritten)
{
    std::string const path = TrevTest::ScratchPath("baoyan-semicolon.xml");
    ParameterDatabase db = Sample();
    ASSERT_TRUE(db.Save(path, false));
    // The bytes of a good save are kept to show that a refused save leaves the existing file
    // alone; opening the file for writing before the check would empty it.
    std::string const before = TrevTest::ReadBytes(path);
    // The line is put into the list directly, so the semicolon stays inside a single line.
    db.Strategies.GetProfile("b", false)->Platform.outputParameters.GCode.customEndLines = {
        GCodeRichLine("M104 S0 ; heater off")};
    EXPECT_FALSE(db.Save(path, false));
    EXPECT_EQ(TrevTest::ReadBytes(path), before);
    // The default strategy's code is checked as well.
    ParameterDatabase withDefault = Sample();
    withDefault.Strategies.GetDefaultProfile().Platform.outputParameters.GCode.customStartLines = {
        GCodeRichLine("G28 ; home")};
    EXPECT_FALSE(withDefault.Save(path, false));
    EXPECT_EQ(TrevTest::ReadBytes(path), before);
    EXPECT_FALSE(db.Save(TrevTest::ScratchPath("no-such-dir/x.xml"), false));
    std::remove(path.c_str());
}

} // namespace
