// The Arcam parameter file: the layout of a new database's file (python3's ElementTree), embedded
// theme bytes (python3's base64 and sha1), theme paths of every kind, the reading rules and damaged
// files.
#include "../families/FamilyTestSupport.h"

#include "am/buildparams/arcam/ArcamBuildParameters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace ArcamBuildParameters;

// The root element name given to FamilyTest::WriteDocument for each handmade document in this
// file.
std::string const kRoot = "ArcamBuildParameterFile";

TEST(ArcamFile, NewDatabaseLayoutAndRecognition)
{
    ParameterDatabase db;
    std::string const path = TrevTest::ScratchPath("arcam-new.xml");
    ASSERT_TRUE(db.Save(path, false));
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
    if (!BuildParamsTest::Python().empty())
    {
        // The script drops namespaces from tag names and compares whole child lists, so an extra,
        // missing or reordered element fails just like a wrong one. OK is printed only after every
        // assert has held.
        auto const check = BuildParamsTest::RunPython(R"(
import sys, xml.etree.ElementTree as ET
def n(e): return e.tag.rsplit('}', 1)[-1]
def kids(e): return [n(c) for c in e]
root = ET.parse(sys.argv[1]).getroot()
assert kids(root) == ['GenericParameters', 'Categories'], kids(root)
gp = root[0]
assert kids(gp) == ['General', 'StartPlateThemes', 'DefaultProfiles'], kids(gp)
plates = gp[1]
assert kids(plates) == ['Default'], kids(plates)
d = {n(c): (c.text or '') for c in plates[0]}
assert (d['Width'], d['Height'], d['Thickness'], d['Margin'], d['Shape']) == ('210.0', '210.0', '10.0', '5.0', 'Square'), d
assert kids(gp[2]) == ['CategoryProfile'] and not (gp[2][0].text or '').strip()
cats = root[1]
assert kids(cats) == ['Default'], kids(cats)
c = cats[0]
assert kids(c) == ['DefaultProfiles', 'Slicing', 'ProcessingThemes', 'ProcessingPresets', 'MaterialThemes'], kids(c)
assert kids(c[0]) == ['PreSlicingProfile', 'ThemeStartPlate']
assert all(not (x.text or '').strip() for x in c[0])
assert kids(c[2]) == ['Default']
assert kids(c[3]) == ['Themes'] and len(c[3][0]) == 0
print('OK')
)",
                                                     "'" + path + "'");
        EXPECT_EQ(check.status, 0) << check.output;
        EXPECT_EQ(check.output.rfind("OK", 0), 0u) << check.output;
    }
    // This document has the right root name but only an empty Categories element, and it is not
    // recognised. Later tests load documents from the same helper, so recognition is a separate
    // question from whether Load can read a file.
    std::string const other = FamilyTest::WriteDocument("arcam-other.xml", kRoot, "<Categories/>");
    EXPECT_FALSE(ParameterDatabase::IsValidFile(other));
    std::remove(path.c_str());
    std::remove(other.c_str());
}

TEST(ArcamFile, EmbeddedThemeBytesSurviveOutsideDecoding)
{
    if (BuildParamsTest::Python().empty())
        GTEST_SKIP() << "python3 is not available";
    ParameterDatabase db;
    Category& c = *db.categories.GetProfile("C", true);
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i)
    {
        // The sizes are 1000, 6000 and 11000 bytes. Different lengths and contents make any mix-up
        // between the themes visible in the hashes.
        std::string bytes(1000 + 5000 * i, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        files.push_back(TrevTest::ScratchPath("theme" + std::to_string(i) + ".bin"));
        TrevTest::WriteBytes(files.back(), bytes);
    }
    c.processThemes.GetProfile("p0", true)->content.SetSourcePath(files[0], true);
    c.processThemes.GetProfile("p1", true)->content.SetSourcePath(files[1], true);
    c.materialTheme->content.SetSourcePath(files[2], true);
    // The preset refers to the two processing themes by name, and the order of this list is
    // checked again after two rounds of saving and loading.
    c.preset->themes = {"p0", "p1"};
    std::string const path = TrevTest::ScratchPath("arcam-bytes.xml");
    ASSERT_TRUE(db.Save(path, false));
    EXPECT_TRUE(ParameterDatabase::IsValidFile(path));
    // Prints one hash per File element that has content blocks, in document order. Every block is
    // decoded separately before joining, so each must be complete base64 by itself. File elements
    // without blocks, such as those of empty default themes, print nothing.
    auto const check = BuildParamsTest::RunPython(R"(
import sys, base64, hashlib, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
for f in root.iter():
    if f.tag.rsplit('}', 1)[-1] != 'File':
        continue
    blocks = [b.text or '' for b in f if b.tag.rsplit('}', 1)[-1] == 'ContentBlock']
    if blocks:
        print(hashlib.sha1(b''.join(base64.b64decode(b) for b in blocks)).hexdigest())
)",
                                                  "'" + path + "'");
    ASSERT_EQ(check.status, 0) << check.output;
    std::string expected;
    // The sources are hashed in the order p0, p1, material theme, because processing themes come
    // before material themes in the file. The newline left by cut matches the one from the
    // script's print.
    for (std::string const& f : files)
    {
        auto const sum = TrevTest::RunTool("sha1sum '" + f + "' | cut -d' ' -f1");
        expected += sum.output;
    }
    EXPECT_EQ(check.output, expected);

    // Reading back keeps the preset as it was (no names piled up) across two rounds.
    ParameterDatabase loaded;
    ASSERT_TRUE(loaded.Load(path));
    std::string const again = TrevTest::ScratchPath("arcam-bytes-2.xml");
    // The second file is written from the loaded database, not from db, so its content has passed
    // through the reader once already.
    ASSERT_TRUE(loaded.Save(again, false));
    ParameterDatabase twice;
    ASSERT_TRUE(twice.Load(again));
    // A reader that appended to an already filled preset would give p0, p1, p0, p1 here.
    EXPECT_EQ(twice.GetCategoryByName("C").preset->themes, (std::vector<std::string>{"p0", "p1"}));
    EXPECT_TRUE(twice == db);
    EXPECT_TRUE(twice.AllThemesAreEmbedded());
    for (std::string const& f : files)
        std::remove(f.c_str());
    std::remove(path.c_str());
    std::remove(again.c_str());
}

// Builds a document with the single start plate theme "T", whose File element holds only a path
// and no content blocks, so any content must come from that path. The path is not escaped for XML.
std::string PlateFile(std::string const& filePath)
{
    return "<GenericParameters><StartPlateThemes><Theme Name=\"T\"><File>" + filePath +
           "</File></Theme></StartPlateThemes></GenericParameters>";
}

TEST(ArcamFile, ThemePathsAreJoinedToTheRootAndReadOnlyFromBoundedRegularFiles)
{
    std::string const base = TrevTest::ScratchPath("paths");
    std::string const root = base + "/root";
    // Whatever an interrupted run left behind is removed first, since mkfifo fails if its path
    // already exists.
    ASSERT_EQ(::system(("rm -rf '" + base + "' && mkdir -p '" + root + "' '" + base + "/common'").c_str()), 0);
    TrevTest::WriteBytes(root + "/inside.bin", "inside");
    TrevTest::WriteBytes(base + "/outside.bin", "outside");
    TrevTest::WriteBytes(base + "/common/x", "shared");
    ASSERT_EQ(::mkfifo((root + "/fifo").c_str(), 0600), 0);
    // truncate sets the length to 100 MB without writing data, so the file costs almost no disk
    // space and is still too large to be embedded.
    ASSERT_EQ(::system(("truncate -s 100M '" + root + "/sparse.bin'").c_str()), 0);

    struct Case
    {
        std::string path;
        bool embedded;
    };
    Case const cases[] = {
        // A file the user opened may name themes beside the root as well as inside it.
        {"inside.bin", true},        {"../outside.bin", true},  {"../common/x", true},
        {base + "/outside.bin", true},
        {"fifo", false},             {root + "/fifo", false},   {"/dev/zero", false},
        {"sparse.bin", false},       {"missing.bin", false},
    };
    // A refused source is refused without reading it: a wait on the fifo or a read of /dev/zero would
    // never end. The bound leaves room for a machine busy with other tests.
    auto const patience = std::chrono::seconds(5);
    for (Case const& c : cases)
    {
        ParameterDatabase db;
        // The location must be set before Load, because relative paths are joined to it while the
        // themes are read. "../outside.bin" becomes base/root/../outside.bin and so reaches the
        // file beside the root.
        db.SetFileLocation(root);
        std::string const path = FamilyTest::WriteDocument("arcam-path.xml", kRoot, PlateFile(c.path));
        auto const start = std::chrono::steady_clock::now();
        // Load succeeds even when the theme's source is refused. The refusal shows only in the
        // missing embedded content checked below.
        ASSERT_TRUE(db.Load(path)) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, patience) << c.path;
        TrevAM::FileContent const& content = db.startPlateThemes.GetProfile("T")->content;
        EXPECT_EQ(content.HasEmbeddedContent(), c.embedded) << c.path;
        // The theme keeps the path exactly as the document gave it, even when the bytes were read
        // through the joined path or were refused.
        EXPECT_EQ(content.GetSourcePath(), c.path);
        // Reloading the themes counts a refused file as failed.
        auto const again = std::chrono::steady_clock::now();
        EXPECT_EQ(db.MakeAllThemePathsAbsolute(), c.embedded) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - again, patience) << c.path;
        std::remove(path.c_str());
    }
    ::system(("rm -rf '" + base + "'").c_str());
}

TEST(ArcamFile, ReadingRules)
{
    ParameterDatabase db;
    // Keep receives a processing theme and a pre-slicing profile, so the checks after loading can
    // tell a category that was reset from one that was merely left alone.
    db.categories.GetProfile("Keep", true)->processThemes.GetProfile("t", true);
    db.categories.GetProfile("Keep", true)->preSlicingProfiles.GetProfile("p", true);
    // The document holds two traps: a RootPath directly under General, where only the one inside
    // Themes counts, and a start plate theme without a name, which must be skipped. The default
    // category names Keep, which exists only in the database and not in the file.
    std::string path = FamilyTest::WriteDocument(
        "arcam-rules.xml", kRoot,
        "<GenericParameters><General><RootPath>/wrong</RootPath><Themes><RootPath>/right</RootPath></Themes>"
        "</General><StartPlateThemes><Theme><Width>1</Width></Theme><Theme Name=\"A\"><Width>12.5</Width>"
        "</Theme></StartPlateThemes><DefaultProfiles><CategoryProfile>Keep</CategoryProfile></DefaultProfiles>"
        "</GenericParameters>");
    ASSERT_TRUE(db.Load(path));
    EXPECT_EQ(db.GetParametersGeneral()->rootPath, "/right");
    // One theme remains of the two in the document, the named one with the width 12.5.
    EXPECT_EQ(db.startPlateThemes.GetProfiles().size(), 1u);
    EXPECT_EQ(db.startPlateThemes.GetProfile("A")->width, 12.5);
    EXPECT_EQ(db.GetDefaultCategory(), "Keep");
    // Without "Categories" the named categories stay, reset.
    ASSERT_NE(db.categories.GetProfile("Keep"), nullptr);
    EXPECT_TRUE(db.categories.GetProfile("Keep")->processThemes.GetProfiles().empty());
    EXPECT_TRUE(db.categories.GetProfile("Keep")->preSlicingProfiles.GetProfiles().empty());

    // A category without "PreSlicing" keeps what it copied from the default category.
    ParameterDatabase copied;
    // The Default category holds a pre-slicing profile P and a preset with theme d. Category C has
    // a preset of its own but no PreSlicing, so one part must be inherited and the other replaced.
    path = FamilyTest::WriteDocument(
        "arcam-rules.xml", kRoot,
        "<Categories><Default><PreSlicing><Profile Name=\"P\"/></PreSlicing><ProcessingPresets><Themes>"
        "<Theme>d</Theme></Themes></ProcessingPresets></Default><Category Name=\"C\"><ProcessingPresets><Themes>"
        "<Theme>c</Theme></Themes></ProcessingPresets></Category></Categories>");
    ASSERT_TRUE(copied.Load(path));
    Category const& c = copied.GetCategoryByName("C");
    EXPECT_NE(c.preSlicingProfiles.GetProfile("P"), nullptr);
    // The list in the category's own element replaces the default's: the result is c alone, not d
    // followed by c.
    EXPECT_EQ(c.preset->themes, std::vector<std::string>{"c"});
    std::remove(path.c_str());
}

// "Slicing" is written only for a category that uses slicing and has slicing parameters.
TEST(ArcamFile, SlicingIsWrittenOnlyForACategoryThatUsesIt)
{
    ParameterDatabase db;
    Category& without = *db.categories.GetProfile("Without", true);
    // The slicing parameters exist, so the option switched off next is the only reason for the
    // element to be missing.
    ASSERT_NE(without.GetSlicing(), nullptr);
    without.options.slicing = false;
    std::string const path = TrevTest::ScratchPath("arcam-slicing.xml");
    ASSERT_TRUE(db.Save(path, false));
    std::string text; // the file is UTF-16: its ASCII text is every other byte
    for (char const c : TrevTest::ReadBytes(path))
        if (c != '\0')
            text += c;
    // The quotes tie the match to the Name attribute's value, so the search starts inside the
    // category's opening tag.
    std::size_t const at = text.find("\"Without\"");
    ASSERT_NE(at, std::string::npos) << text;
    // The opening tag continues with the Name attribute after "Category", so the first "Category>"
    // after the name belongs to the closing tag. The text between the two positions is the content
    // of this category.
    std::size_t const end = text.find("Category>", at);
    ASSERT_NE(end, std::string::npos);
    // "Slicing>" also matches the end of a PreSlicing tag. The check therefore relies on the
    // category having no pre-slicing profiles that would be written.
    EXPECT_EQ(text.substr(at, end - at).find("Slicing>"), std::string::npos) << text.substr(at, end - at);
    std::remove(path.c_str());
}

// An element a category's default selection does not know is skipped with everything it holds.
TEST(ArcamFile, AnUnknownElementOfTheDefaultSelectionIsSkippedWithItsContent)
{
    ParameterDatabase db;
    // The nested element has a name the reader knows and comes after the outer one. If the reader
    // looked inside Extra, "inner" would overwrite "outer".
    std::string const path = FamilyTest::WriteDocument(
        "arcam-unknown.xml", kRoot,
        "<Categories><Category Name=\"C\"><DefaultProfiles><ThemeStartPlate>outer</ThemeStartPlate>"
        "<Extra><ThemeStartPlate>inner</ThemeStartPlate></Extra></DefaultProfiles></Category></Categories>");
    ASSERT_TRUE(db.Load(path));
    EXPECT_EQ(db.GetCategoryByName("C").totalBuildProfiles.GetDefaultProfile().startPlateThemeName, "outer");
    std::remove(path.c_str());
}

TEST(ArcamFile, DamagedFilesLeaveTheDatabaseUnchanged)
{
    // The first two cases are well-formed but hold a width that is no finite number. The third
    // breaks off inside a category. The last one damages the document only after a complete
    // category, so a reader that changed the database while parsing would leave X behind.
    std::string const cases[] = {
        "<GenericParameters><StartPlateThemes><Theme Name=\"A\"><Width>wide</Width></Theme>"
        "</StartPlateThemes></GenericParameters>",
        "<GenericParameters><StartPlateThemes><Theme Name=\"A\"><Width>inf</Width></Theme>"
        "</StartPlateThemes></GenericParameters>",
        "<Categories><Category Name=\"X\"><Slicing>",
        "<Categories><Category Name=\"X\"><DefaultProfiles><ThemeStartPlate>a</ThemeStartPlate>"
        "</DefaultProfiles></Category></Categories><Broken",
    };
    for (std::string const& children : cases)
    {
        ParameterDatabase db;
        // Each area gets a value of its own before loading: a category with a theme, a start plate
        // width and the root path. A partly applied or cleared state then shows in at least one
        // check.
        db.categories.GetProfile("Old", true)->processThemes.GetProfile("t", true);
        db.startPlateThemes.GetProfile("S", true)->width = 3;
        db.GetParametersGeneral()->rootPath = "r";
        // The snapshot is a copy taken before Load, and its constness keeps it from being changed
        // by accident before the comparison.
        ParameterDatabase const before(db);
        std::string const path = FamilyTest::WriteDocument("arcam-bad.xml", kRoot, children);
        EXPECT_FALSE(db.Load(path)) << children;
        EXPECT_TRUE(db == before) << children;
        EXPECT_EQ(db.startPlateThemes.GetProfile("S")->width, 3);
        EXPECT_EQ(db.GetParametersGeneral()->rootPath, "r");
        // Compares the pointers, not the contents: after a failed load the default category must
        // still refer to this database's own general parameters, not to those of a discarded
        // intermediate state.
        EXPECT_EQ(db.categories.GetDefaultProfile().GetParametersGeneral(), db.GetParametersGeneral());
        std::remove(path.c_str());
    }
}

} // namespace
