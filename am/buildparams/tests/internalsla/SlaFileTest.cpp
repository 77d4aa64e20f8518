// The internal SLA parameter file: saving (checked by xmllint and python3), loading, the file-type
// test, the reading rules of its elements and the refusal of damaged files.
#include "../families/FamilyTestSupport.h"

#include "am/buildparams/internalsla/ParameterDatabase.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace
{

using namespace TrevInternalSLABuildParameters;

// The root element for the documents these tests write by hand; a different root makes IsValidFile
// answer false.
std::string const kRoot = "TrevInternalSLABuildParameterFile";

// Gives the bytes of a number in memory order as hex, so that two values match only if all their
// bits do, with no rounding to decimal text in between. For the float 1.5, which is 3fc00000, the
// text is "0000c03f".
template <class T> std::string BytesHex(T value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) // little-endian machine, as python's '<' packing
    {
        // High half first, then the low half: the byte c0 gives "c" and "0".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

ParameterDatabase MakeDatabase()
{
    ParameterDatabase db;
    // The largest value the reader accepts for this option; 70000 is refused in the test of
    // damaged files.
    db.General.options.ResolutionSli = 65535;
    db.General.options.LocalJobFolder = "C:\\jobs";
    db.General.optionsTrevQRX.slices.Merged = true;
    db.ScanAreas.ScanAreas.SplitX = {{125000, 7}, {-98765, 0}};
    db.ScanAreas.ScanAreas.SplitY = {{1, 99999}};
    Category& c = *db.Categories.GetProfile("Resin A", true);
    ParametersBuildStrategies& s = *c.BuildStrategies.GetProfile("Fine", true);
    // The sum is 0.30000000000000004 as a double and not 0.3, so a writer with fewer than 17
    // digits loses it. One third and 1e-300 below try a value without a short decimal form and a
    // very small exponent.
    s.scanning.GetBorder().OverCure = 0.1 + 0.2;
    s.scanning.GetSupport().LaserPower = 1.0 / 3.0;
    s.scanning.GetBorderDown().LaserPower = 0.1 + 0.2; // needs 17 digits
    s.scanning.GetHatchingUp().Width = 1e-300;
    s.hatching.Borders.NumberOfBorders = 3;
    ParametersRecoating& r = *c.Recoating.GetProfile("Slow", true);
    r.AddRange().EndHeight = 0.1f;
    RecoatingRange& second = r.AddRange();
    // More digits than a float holds; what has to survive the file is the nearest float, not this
    // text. The -32768 and 2147483647 below are the ends of the signed 16-bit and 32-bit ranges.
    second.EndHeight = 123.456789f;
    second.NumberOfSweeps = -32768;
    second.PreDipDelay = 2147483647;
    // The two delays differ from each other and from their defaults of 1 and 0, so a mix-up of the
    // elements would show after loading.
    second.DipDelay = 11;
    second.PostDipDelay = 13;
    c.Pylora.Profiles.GetProfile("P", true)->Version = "3.1";
    c.Pylora.Profiles.GetProfile("P", true)->UseMasterVersion = false;
    c.Pylora.Master.ParameterFile = "master.par";
    c.StlPlus.GetProfile("Plus", true);
    c.GetProfiles().GetProfile("Shortcut", true)->BuildStrategiesProfile = "Fine";
    // Changes a value in the default strategy of the default category, which no named profile
    // reaches, so the default elements have to be written and read with their contents too.
    db.Categories.GetDefaultProfile().BuildStrategies.GetDefaultProfile().scanning.GetBorderUp().LaserFocus =
        2.5;
    // Loading mirrors named strategies into hatching profiles; the source holds them already.
    c.MirrorStrategiesIntoHatching();
    return db;
}

// The lines that the outside script prints for the values of `db` (strategies in file order).
std::string ExpectedValueLines(ParameterDatabase& db)
{
    // Three streams, because the walk through a category meets areas and heights in turn while the
    // script prints them in separate blocks. They are joined at the end in the script's order.
    std::ostringstream areas, heights, lengths;
    auto category = [&](Category& c) {
        auto strategy = [&](ParametersBuildStrategies& s) {
            // The order of the four values within an area is part of the agreement with the
            // script; the comparison goes line by line and would report a swap as a wrong value.
            for (auto const& [name, a] : s.scanning.Areas)
                for (double v : {a.OverCure, a.Width, a.LaserPower, a.LaserFocus})
                    areas << "A " << BytesHex(v) << "\n";
        };
        // The default comes before the named profiles at each level, for strategies, recoatings
        // and categories alike, as in the file.
        strategy(c.BuildStrategies.GetDefaultProfile());
        for (auto& [name, s] : c.BuildStrategies.GetProfiles())
            strategy(s);
        auto ranges = [&](ParametersRecoating& r) {
            for (RecoatingRange const& range : r.Ranges)
                heights << "E " << BytesHex(range.EndHeight) << "\n";
        };
        ranges(c.Recoating.GetDefaultProfile());
        for (auto& [name, r] : c.Recoating.GetProfiles())
            ranges(r);
    };
    // Lengths are whole internal units and are printed as decimal numbers, not as bytes: the
    // boundary {125000, 7} gives the lines "C 125000" and "C 7".
    for (auto const* list : {&db.ScanAreas.ScanAreas.SplitX, &db.ScanAreas.ScanAreas.SplitY})
        for (auto const& b : *list)
            lengths << "C " << b.Coordinate << "\nC " << b.Overlap << "\n";
    category(db.Categories.GetDefaultProfile());
    for (auto& [name, c] : db.Categories.GetProfiles())
        category(c);
    // The script lists area values first, then end heights and lengths in document order (lengths
    // come before the categories).
    return areas.str() + lengths.str() + heights.str();
}

// Splits the text into its lines, leaving out the empty ones. Their order is kept as it is in the
// text, and the comparison below depends on that.
std::vector<std::string> SortedLines(std::string const& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

TEST(InternalSlaFile, SaveIsCheckedByOutsideToolsAndLoadsBack)
{
    ParameterDatabase db = MakeDatabase();
    std::string const path = TrevTest::ScratchPath("sla-save.xml");
    ASSERT_TRUE(db.Save(path));
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
    ParameterDatabase loaded;
    // Differs from both the saved 65535 and the result expected below, so the value must come from
    // the file.
    loaded.General.options.ResolutionSli = 1;
    ASSERT_TRUE(loaded.Load(path));
    // The outside reading of the file gives the values that were loaded.
    if (FamilyTest::HaveOutsideTools())
    {
        auto const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
        EXPECT_EQ(lint.status, 0) << lint.output;
        auto const check = TrevTest::RunTool(BuildParamsTest::Python() + " " +
                                             FamilyTest::Script("check_sla_document.py") + " '" + path + "'");
        ASSERT_EQ(check.status, 0) << check.output;
        std::vector<std::string> lines = SortedLines(check.output);
        // The calls to back() and pop_back() that follow need at least one line.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "OK");
        // The closing "OK" is no value line and has to go before the count is compared.
        lines.pop_back();
        // Area values come first; lengths and heights follow in document order.
        std::vector<std::string> const expected = SortedLines(ExpectedValueLines(loaded));
        // The expected lines are made from `loaded`, so this checks the reader against an
        // independent reading of the same file. That `loaded` also equals what was saved is the
        // matter of the checks further down.
        EXPECT_EQ(lines.size(), expected.size());
        // Runs to the shorter of the two lists, so a wrong count, already reported above, does not
        // read past the end. It stops at the first difference, since one missing line would make
        // all later ones differ too.
        for (std::size_t i = 0; i < std::min(lines.size(), expected.size()); ++i)
            if (lines[i] != expected[i])
            {
                ADD_FAILURE() << "value line " << i << ": python " << lines[i] << ", here " << expected[i];
                break;
            }
    }

    EXPECT_EQ(loaded.General.options.ResolutionSli, 65535);
    EXPECT_EQ(loaded.General.options.LocalJobFolder, "C:\\jobs");
    EXPECT_TRUE(loaded.General.optionsTrevQRX.slices.Merged);
    EXPECT_EQ(loaded.ScanAreas.ScanAreas.SplitX.size(), 2u);
    EXPECT_EQ(loaded.ScanAreas.ScanAreas.SplitX[1].Coordinate, -98765);
    EXPECT_EQ(loaded.ScanAreas.ScanAreas.SplitY[0].Overlap, 99999);
    EXPECT_TRUE(loaded.Categories == db.Categories);
    Category const& c = *loaded.Categories.GetProfile("Resin A");
    EXPECT_TRUE(c.BuildStrategies == db.Categories.GetProfile("Resin A")->BuildStrategies);
    EXPECT_EQ(c.Pylora.Master.ParameterFile, "master.par");
    EXPECT_FALSE(c.Pylora.Profiles.GetProfile("P")->UseMasterVersion);
    ASSERT_EQ(c.Recoating.GetProfile("Slow")->Ranges.size(), 2u);
    // Looks at the second range, whose 11 and 13 are the values chosen to tell the two delays
    // apart.
    EXPECT_EQ(c.Recoating.GetProfile("Slow")->Ranges[1].DipDelay, 11);
    EXPECT_EQ(c.Recoating.GetProfile("Slow")->Ranges[1].PostDipDelay, 13);
    EXPECT_EQ(c.GetProfiles().GetProfile("Shortcut")->BuildStrategiesProfile, "Fine");
    EXPECT_EQ(loaded.Categories.GetDefaultProfile()
                  .BuildStrategies.GetDefaultProfile()
                  .scanning.Areas.at("BorderUp")
                  .LaserFocus,
              2.5);
    std::string const again = TrevTest::ScratchPath("sla-save-2.xml");
    // Saving what was loaded has to give the same bytes. This also covers fields that no check
    // above names: whatever is written but not read back correctly changes the second file.
    ASSERT_TRUE(loaded.Save(again));
    std::string const first = TrevTest::ReadBytes(path), second = TrevTest::ReadBytes(again);
    if (first != second)
    {
        std::size_t at = 0;
        // Ends at the first differing byte, or at the end of the shorter text if one is the
        // beginning of the other.
        while (at < first.size() && at < second.size() && first[at] == second[at])
            ++at;
        auto around = [at](std::string const& text) {
            std::string shown;
            // The test keeps the unsigned subtraction from wrapping near the start. A difference
            // at byte 1000 shows bytes 600 to 1199, one at byte 100 starts from 0; zero bytes are
            // left out so that they do not cut the message.
            for (std::size_t i = at > 400 ? at - 400 : 0; i < std::min(text.size(), at + 200); ++i)
                if (text[i] != '\0')
                    shown += text[i];
            return shown;
        };
        ADD_FAILURE() << "saves differ at byte " << at << "\n"
                      << around(first) << "\n---\n"
                      << around(second);
    }

    // A new database's file is one of this family too; other files are not.
    ParameterDatabase fresh;
    ASSERT_TRUE(fresh.Save(again));
    EXPECT_TRUE(ParameterDatabase::IsValidFile(again));
    // Has a Categories element like the files of this family but another root, so the content
    // alone is not enough for the file to be accepted.
    std::string const other =
        FamilyTest::WriteDocument("sla-other.xml", "EOSBuildParameterFile", "<Categories/>");
    EXPECT_FALSE(ParameterDatabase::IsValidFile(other));
    EXPECT_FALSE(ParameterDatabase::IsValidFile(TrevTest::ScratchPath("sla-missing.xml")));
    for (auto const& p : {path, again, other})
        std::remove(p.c_str());
}

// A new database's default category is written with the generic groups and then its four collections,
// each holding its "Default" element alone ("Pylora" its "Master" first). The generic groups are written
// also without named profiles, so that a changed default survives a save and a load.
TEST(InternalSlaFile, ANewDatabaseWritesEveryGroupOfTheDefaultCategoryWithItsDefaultAlone)
{
    if (!FamilyTest::HaveOutsideTools())
        GTEST_SKIP() << "xmllint is not available";
    ParameterDatabase fresh;
    std::string const path = TrevTest::ScratchPath("sla-fresh.xml");
    ASSERT_TRUE(fresh.Save(path));
    // Lists the names of the elements directly below `parent` within the default category; an
    // empty `parent` means the category itself. Matching by local-name() works whatever namespace
    // the file uses. The grep takes tags at the very start of a line, so indented inner ones are
    // left out, and the last tr leaves a blank after each name, hence the blank at the end of the
    // expected texts.
    auto names = [&](std::string const& parent) {
        std::string const expression =
            "//*[local-name()='Categories']/*[local-name()='Default']" + parent + "/*";
        auto const result = TrevTest::RunTool("xmllint --xpath \"" + expression + "\" '" + path +
                                              "' | grep -o '^<[A-Za-z]*' | tr -d '<' | tr '\\n' ' '");
        return result.output;
    };
    EXPECT_EQ(names(""),
              "Shortcuts PreSlicing Slicing Hatching Scanning BuildStrategies Recoating Pylora StlPlus ");
    // These five groups have the same form, one Default and nothing else; the four collections are
    // checked one at a time below because Pylora differs.
    for (char const* group : {"Shortcuts", "PreSlicing", "Slicing", "Hatching", "Scanning"})
        EXPECT_EQ(names(std::string("/*[local-name()='") + group + "']"), "Default ") << group;
    EXPECT_EQ(names("/*[local-name()='BuildStrategies']"), "Default ");
    EXPECT_EQ(names("/*[local-name()='Recoating']"), "Default ");
    EXPECT_EQ(names("/*[local-name()='Pylora']"), "Master Default ");
    EXPECT_EQ(names("/*[local-name()='StlPlus']"), "Default ");
    std::remove(path.c_str());
}

TEST(InternalSlaFile, SaveFailureIsReported)
{
    ParameterDatabase db;
    // The parent folder does not exist, so the file cannot be created, and the caller has to learn
    // of it from the result.
    EXPECT_FALSE(db.Save(TrevTest::ScratchPath("no-such-folder/x.xml")));
    // A folder in the way is not replaced.
    std::string const folder = TrevTest::ScratchPath("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // A file inside the folder shows whether the save touched it: clearing or replacing the folder
    // would lose the text "earlier".
    std::string const inside = folder + "/keep";
    TrevTest::WriteBytes(inside, "earlier");
    EXPECT_FALSE(db.Save(folder));
    EXPECT_EQ(TrevTest::ReadBytes(inside), "earlier");
    // The file goes first, because rmdir removes only an empty folder.
    std::remove(inside.c_str());
    ::rmdir(folder.c_str());
}

// The end height is passed as text so that values like "nan" or "1e39", and spellings no writer
// would produce, can be put in the file. `extra` holds further elements of the same range.
std::string Range(char const* end, char const* extra = "")
{
    return std::string("<Range><EndHeight>") + end + "</EndHeight>" + extra + "</Range>";
}

// Wraps the ranges in profile "R" of category "C", where the tests look for them. `element` lets
// the collection appear under its longer name, RecoatingProfiles.
std::string RecoatingFile(std::string const& ranges, char const* element = "Recoating")
{
    return std::string("<Categories><Category Name=\"C\"><") + element +
           "><Profile Name=\"R\"><RecoatingRanges>" + ranges + "</RecoatingRanges></Profile></" + element +
           "></Category></Categories>";
}

TEST(InternalSlaFile, ReadingRules)
{
    // Range lists: consecutive duplicates collapse; the longer element names read alike.
    struct RangeCase
    {
        std::string children;
        std::size_t ranges;
    };
    // Only neighbours are compared, so 1, 2, 1 stays at three. In the third row the end heights
    // are alike but a DipDelay of 3 stands against the default 1, so the ranges differ and both
    // are kept.
    RangeCase const ranges[] = {
        {RecoatingFile(Range("1") + Range("1")), 1},
        {RecoatingFile(Range("1") + Range("2") + Range("1")), 3},
        {RecoatingFile(Range("1") + Range("1", "<DipDelay>3</DipDelay>")), 2},
        {RecoatingFile(Range("1") + Range("1"), "RecoatingProfiles"), 1},
    };
    for (RangeCase const& c : ranges)
    {
        ParameterDatabase db;
        std::string const path = FamilyTest::WriteDocument("sla-r.xml", kRoot, c.children);
        ASSERT_TRUE(db.Load(path)) << c.children;
        EXPECT_EQ(db.Categories.GetProfile("C")->Recoating.GetProfile("R")->Ranges.size(), c.ranges)
            << c.children;
        std::remove(path.c_str());
    }

    ParameterDatabase db;
    std::string path = FamilyTest::WriteDocument("sla-r.xml", kRoot, RecoatingFile(Range("4.25")));
    ASSERT_TRUE(db.Load(path));
    RecoatingRange const& only = db.Categories.GetProfile("C")->Recoating.GetProfile("R")->Ranges.at(0);
    // 4.25 has an exact binary form, so the comparison needs no tolerance. The four values below
    // are the defaults of elements the file leaves out.
    EXPECT_EQ(only.EndHeight, 4.25f);
    EXPECT_EQ(only.PreDipDelay, 1);
    EXPECT_EQ(only.DipDelay, 1);
    EXPECT_EQ(only.PostDipDelay, 0);
    EXPECT_EQ(only.NumberOfSweeps, 1);

    // "General" inside "GenericParameters" reads as without it; unknown options are skipped.
    for (std::string const& general :
         {std::string("<GenericParameters><General><Options><ResolutionSli>99</ResolutionSli><Odd>1</Odd>"
                      "<LocalJobFolder>j</LocalJobFolder></Options></General></GenericParameters>"),
          std::string("<General><Options><ResolutionSli>99</ResolutionSli><Odd>1</Odd>"
                      "<LocalJobFolder>j</LocalJobFolder></Options></General>")})
    {
        ParameterDatabase g;
        path = FamilyTest::WriteDocument("sla-g.xml", kRoot, general);
        ASSERT_TRUE(g.Load(path));
        // The unknown element stands between the two options, so the folder name being read as
        // well shows that reading goes on after the skipped one.
        EXPECT_EQ(g.General.options.ResolutionSli, 99);
        EXPECT_EQ(g.General.options.LocalJobFolder, "j");
    }

    // Category content directly under the root goes to the category "Default", which is no file of
    // this family by itself; after "Categories" such content is not read.
    ParameterDatabase root;
    path = FamilyTest::WriteDocument("sla-root.xml", kRoot,
                                     "<BuildStrategies><Profile Name=\"B\"/></BuildStrategies>");
    // Load is wider than IsValidFile: the same file loads here and is refused as a file of this
    // family three lines down. A caller cannot take one answer for the other.
    ASSERT_TRUE(root.Load(path));
    ASSERT_NE(root.Categories.GetProfile("Default"), nullptr);
    EXPECT_NE(root.Categories.GetProfile("Default")->BuildStrategies.GetProfile("B"), nullptr);
    EXPECT_FALSE(ParameterDatabase::IsValidFile(path));
    ParameterDatabase after;
    path =
        FamilyTest::WriteDocument("sla-root.xml", kRoot,
                                  "<Categories><Category Name=\"X\"/></Categories><BuildStrategies><Profile "
                                  "Name=\"B\"/></BuildStrategies>");
    ASSERT_TRUE(after.Load(path));
    // Just "X" is there. Had the strategies after Categories been read, a second category
    // "Default" would have been made for them.
    EXPECT_EQ(after.Categories.GetProfiles().size(), 1u);
    EXPECT_NE(after.Categories.GetProfile("X"), nullptr);

    // Named build strategies are mirrored into hatching profiles of categories read under
    // "Categories".
    ParameterDatabase mirror;
    path = FamilyTest::WriteDocument(
        "sla-m.xml", kRoot,
        "<Categories><Category Name=\"C\"><BuildStrategies><Default><Hatching><Borders><NumberOfBorders>4"
        "</NumberOfBorders></Borders></Hatching></Default><Profile Name=\"S\"><Hatching><Borders>"
        "<NumberOfBorders>2</NumberOfBorders></Borders></Hatching></Profile></BuildStrategies></Category>"
        "</Categories>");
    ASSERT_TRUE(mirror.Load(path));
    Category& m = *mirror.Categories.GetProfile("C", false);
    ASSERT_NE(m.GetHatching().GetProfile("S"), nullptr);
    // Profile "S" has 2 borders and the default 4, so this and the next check also show that the
    // named strategy and the default were not exchanged. The default hatching is taken over along
    // with the named one.
    EXPECT_TRUE(m.GetHatching().GetProfile("S")->Borders ==
                m.BuildStrategies.GetProfile("S")->hatching.Borders);
    EXPECT_TRUE(m.GetHatching().GetDefaultProfile() == m.BuildStrategies.GetDefaultProfile().hatching);
    std::remove(path.c_str());

    // The default category mirrors too; a category without named strategies keeps its hatching.
    ParameterDatabase some;
    path = FamilyTest::WriteDocument(
        "sla-m2.xml", kRoot,
        "<Categories><Default><BuildStrategies><Profile Name=\"T\"><Hatching><Borders><NumberOfBorders>3"
        "</NumberOfBorders></Borders></Hatching></Profile></BuildStrategies></Default><Category Name=\"D\">"
        "<BuildStrategies><Default><Hatching><Borders><NumberOfBorders>4</NumberOfBorders></Borders></"
        "Hatching>"
        "</Default></BuildStrategies></Category></Categories>");
    ASSERT_TRUE(some.Load(path));
    ASSERT_NE(some.Categories.GetDefaultProfile().GetHatching().GetProfile("T"), nullptr);
    EXPECT_EQ(some.Categories.GetDefaultProfile().GetHatching().GetProfile("T")->Borders.NumberOfBorders, 3);
    Category& d = *some.Categories.GetProfile("D", false);
    ASSERT_EQ(d.BuildStrategies.GetDefaultProfile().hatching.Borders.NumberOfBorders, 4);
    // The strategy default of "D" was read as 4, as the line above makes sure, yet the hatching
    // default did not take it. Without a named strategy nothing is mirrored, not even the default.
    EXPECT_NE(d.GetHatching().GetDefaultProfile().Borders.NumberOfBorders, 4);
    std::remove(path.c_str());

    // An unknown element among the scan areas is passed over with all it holds, the areas after it read.
    ParameterDatabase areas;
    path = FamilyTest::WriteDocument("sla-a.xml", kRoot,
                                     "<Categories><Category Name=\"C\"><BuildStrategies><Profile "
                                     "Name=\"S\"><Scanning><Odd><Border><Width>0.5"
                                     "</Width></Border></Odd><Hatching><Width>0.25</Width></Hatching></"
                                     "Scanning></Profile></BuildStrategies>"
                                     "</Category></Categories>");
    ASSERT_TRUE(areas.Load(path));
    Scanning scanning = areas.Categories.GetProfile("C", false)->BuildStrategies.GetProfile("S")->scanning;
    // All eight areas are present though the file names only Hatching, so the areas come from the
    // defaults and the file changes single values in them.
    EXPECT_EQ(scanning.Areas.size(), 8u);
    // The 0.5 stands in a Border inside the unknown element and must not reach the real one, which
    // keeps its default of 0.1. Skipping just the unknown tag and reading its children would give
    // 0.5.
    EXPECT_EQ(scanning.GetBorder().Width, 0.1);
    EXPECT_EQ(scanning.GetHatching().Width, 0.25);
    std::remove(path.c_str());
}

TEST(InternalSlaFile, DamagedFilesLeaveTheDatabaseUnchanged)
{
    auto strategy = [](std::string const& area) {
        return "<Categories><Category Name=\"C\"><BuildStrategies><Profile Name=\"S\"><Scanning><Border>" +
               area + "</Border></Scanning></Profile></BuildStrategies></Category></Categories>";
    };
    // Builds `count` equal boundaries on one axis, to get at the limit on their number from both
    // sides.
    auto splits = [](char const* axis, int count) {
        std::string text = "<MachineConfiguration><ScanAreas>";
        for (int i = 0; i < count; ++i)
            text += std::string("<") + axis + "><Coordinate>1</Coordinate></" + axis + ">";
        return text + "</ScanAreas></MachineConfiguration>";
    };
    // The integers lie just outside what their fields take: 70000 and -1 for 0 to 65535, 40000
    // above 32767. 1e39 is a valid double but too large for the float end height, whose limit is
    // about 3.4e38. The last case ends with its elements still open.
    std::string const cases[] = {
        "<General><Options><ResolutionSli>70000</ResolutionSli></Options></General>",
        "<General><Options><ResolutionSli>-1</ResolutionSli></Options></General>",
        RecoatingFile(Range("1", "<NumberOfSweeps>40000</NumberOfSweeps>")),
        RecoatingFile(Range("nan")),
        RecoatingFile(Range("inf")),
        RecoatingFile(Range("1e39")),
        strategy("<OverCure>inf</OverCure>"),
        strategy("<Width>nan</Width>"),
        strategy("<LaserPower>x</LaserPower>"),
        "<MachineConfiguration><ScanAreas><SplitX><Coordinate>nan</Coordinate></SplitX></ScanAreas>"
        "</MachineConfiguration>",
        splits("SplitX", 1025),
        splits("SplitY", 100000),
        "<Categories><Category Name=\"C\">",
    };
    for (std::string const& children : cases)
    {
        ParameterDatabase db = MakeDatabase();
        // Taken before the load, as the comparison needs the state that the refused file could
        // have spoiled.
        ParameterDatabase const before = db;
        std::string const path = FamilyTest::WriteDocument("sla-bad.xml", kRoot, children);
        // Only the beginning of the text goes in the message: a boundary takes 43 characters, so
        // the case with 100000 of them is over four million characters long.
        EXPECT_FALSE(db.Load(path)) << children.substr(0, 120);
        EXPECT_TRUE(db.Categories == before.Categories) << children.substr(0, 120);
        EXPECT_EQ(db.Categories.GetProfiles().size(), before.Categories.GetProfiles().size());
        // The sizes 2 and 1 and the 65535 below are what MakeDatabase put in. They are checked for
        // all cases, so a file with a bad category may not have changed the scan areas or options
        // either.
        EXPECT_EQ(db.ScanAreas.ScanAreas.SplitX.size(), 2u);
        EXPECT_EQ(db.ScanAreas.ScanAreas.SplitY.size(), 1u);
        EXPECT_EQ(db.General.options.ResolutionSli, 65535);
        std::remove(path.c_str());
    }

    // A million ranges load (collapsing to one when all are alike); 1,024 boundaries are allowed.
    std::string many;
    // A million times the eight characters of "<Range/>" makes eight million, so the text grows
    // without being moved to a larger block.
    many.reserve(30'000'000);
    for (int i = 0; i < 1'000'000; ++i)
        many += "<Range/>";
    ParameterDatabase db;
    std::string path = FamilyTest::WriteDocument("sla-many.xml", kRoot, RecoatingFile(many));
    ASSERT_TRUE(db.Load(path));
    // Empty ranges have the default values and are equal, so each one falls together with the one
    // before it.
    EXPECT_EQ(db.Categories.GetProfile("C")->Recoating.GetProfile("R")->Ranges.size(), 1u);
    // 1024 is the largest number accepted; the 1025 in the cases above is refused.
    path = FamilyTest::WriteDocument("sla-many.xml", kRoot, splits("SplitX", 1024));
    ASSERT_TRUE(db.Load(path));
    EXPECT_EQ(db.ScanAreas.ScanAreas.SplitX.size(), 1024u);
    std::remove(path.c_str());
}

} // namespace

namespace
{

// A category reading its file starts each named profile from the one of that name it held before, not from
// the default: values the file leaves out keep what the category had.
TEST(InternalSlaFile, ACategoryReadsItsProfilesOverTheOnesItHeld)
{
    // The four values set here all differ from what the elements in the file could give, since the
    // profiles there are empty. What is found after the load must have come from the profiles held
    // before.
    TrevInternalSLABuildParameters::Category category;
    category.GetPreSlicing().GetProfile("P", true)->scaling.x = 1.5;
    category.GetSlicing().GetProfile("S", true)->beamCompensation = 77;
    category.AddHatchingProfile("H")->Borders.NumberOfBorders = 5;
    category.AddScanningProfile("Sc", 3);
    // The groups stand directly under the root, without Categories around them, because here a
    // single category reads the file and not a database.
    std::string const path = FamilyTest::WriteDocument(
        "sla-over.xml", kRoot,
        "<PreSlicing><Profile Name=\"P\"/></PreSlicing><Slicing><Profile Name=\"S\"/></Slicing>"
        "<Hatching><Profile Name=\"H\"/></Hatching><Scanning><Profile Name=\"Sc\"/></Scanning>");
    ASSERT_TRUE(category.Load(path));
    // The profile is looked up again after the load and not through an earlier pointer, as loading
    // may put new profiles in place of the old ones.
    ASSERT_NE(category.GetPreSlicing().GetProfile("P"), nullptr);
    EXPECT_EQ(category.GetPreSlicing().GetProfile("P")->scaling.x, 1.5);
    ASSERT_NE(category.GetSlicing().GetProfile("S"), nullptr);
    EXPECT_EQ(category.GetSlicing().GetProfile("S")->beamCompensation, 77);
    ASSERT_NE(category.GetHatching().GetProfile("H"), nullptr);
    EXPECT_EQ(category.GetHatching().GetProfile("H")->Borders.NumberOfBorders, 5);
    ASSERT_NE(category.GetScanning().GetProfile("Sc"), nullptr);
    // The scanning profile was made with three areas and the file gives none, so the count too is
    // carried over from the earlier profile.
    EXPECT_EQ(category.GetScanning().GetProfile("Sc")->GetNrOfScanAreas(), 3u);
    std::remove(path.c_str());
}

TEST(InternalSlaFile, CategoryDocumentLoadsAloneAndIntoTheDefaultCategory)
{
    TrevInternalSLABuildParameters::Category category;
    category.BuildStrategies.GetProfile("S", true)->scanning.GetSupport().Width = 0.5;
    category.Recoating.GetProfile("R", true)->AddRange().EndHeight = 2.0f;
    category.Pylora.Profiles.GetProfile("P", true)->Version = "v";
    std::string const path = TrevTest::ScratchPath("sla-category.xml");
    ASSERT_TRUE(category.Save(path, false));

    TrevInternalSLABuildParameters::Category loaded;
    // Gives the category some content before the load, so the comparison below is not made on one
    // that started out empty.
    loaded.StlPlus.GetProfile("gone", true);
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_TRUE(loaded == category);
    EXPECT_TRUE(loaded.BuildStrategies == category.BuildStrategies);

    TrevInternalSLABuildParameters::ParameterDatabase db;
    // The file of a single category also loads as a database. Its content lands in the category
    // named "Default", the same path as for category content directly under the root.
    ASSERT_TRUE(db.Load(path));
    ASSERT_NE(db.Categories.GetProfile("Default"), nullptr);
    EXPECT_TRUE(*db.Categories.GetProfile("Default") == category);
    // Saved by a category and readable by the database, the document is still not accepted as a
    // parameter file of this family.
    EXPECT_FALSE(TrevInternalSLABuildParameters::ParameterDatabase::IsValidFile(path));
    std::remove(path.c_str());
}

} // namespace
