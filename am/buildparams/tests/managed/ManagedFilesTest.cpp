/*
 * Checks the XML side of layouts and databases: writing the meta file of a layout, writing and
 * reading the parameter file of a database, embedding parameters in another file, and validating a
 * file against a layout. Input comes from WriteFile or is spelled out with Spit; output is parsed
 * by python3, checked by xmllint or compared as text through Slurp, so both programs must be on
 * the search path. FileLayout is the small tree behind most tests, and the Sample types supply a
 * larger one. A database is built on a pointer to its layout, so the tests declare the layout
 * first and keep it alive longer.
 */
#include "am/buildparams/managed/ParameterFiles.h"
#include "am/buildparams/managed/sample/SampleParameters.h"

#include "fileio/sax/MStreamText.h"
#include "testsupport/SaxRecord.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <iostream>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace ManagedBPParameters;

namespace
{

class ManagedFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Process id and test name together keep the directories apart when several tests or
        // several runs of the program work at the same time.
        m_dir = std::filesystem::temp_directory_path() /
                ("trev-managed-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    // Called by GoogleTest after a failed ASSERT as well, so a test that stops early still removes
    // its files.
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Path(char const* name) const { return (m_dir / name).string(); }

    static std::string Slurp(std::string const& path)
    {
        // Binary mode keeps the bytes as they are. A file that cannot be opened gives the empty
        // text, so a comparison with "earlier" also shows that the file still exists.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    static void Spit(std::string const& path, std::string const& text)
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before the caller opens it again.
        std::ofstream(path, std::ios::binary) << text;
    }

    /// Runs a python3 ElementTree check over the file; the script prints what it finds.
    static std::string Python(std::string const& path, std::string const& script)
    {
        // The script ends up between single quotes of a shell command, so it must contain none
        // itself; that is why the scripts quote with double quotes. The path stands unquoted and
        // so must hold no blanks or shell characters. The variable root is ready for use in each
        // script.
        std::string const command =
            "python3 -c 'import sys, xml.etree.ElementTree as ET\nroot = ET.parse(sys.argv[1]).getroot()\n" +
            script + "' " + path;
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r"))
        {
            char buffer[4096];
            // A call returns at most 4095 characters, so a longer line arrives in pieces and is
            // joined again here. If python3 fails, the output is empty or cut short and the
            // caller's comparison fails.
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
                output += buffer;
            ::pclose(pipe);
        }
        return output;
    }

    static bool Xmllint(std::string const& path)
    {
        // Tests whether the file is well-formed, not whether it fits the layout. If xmllint is not
        // installed, the shell returns a non-zero status and the check fails rather than passing
        // unnoticed.
        return std::system(("xmllint --noout " + path + " 2>/dev/null").c_str()) == 0;
    }

    std::filesystem::path m_dir;
};

} // namespace

namespace
{

/// Quillmark/Group{Value, Flag, Mode}, a profile list "Profiles" and a list "Ranges" of three items.
struct FileLayout : ParameterLayout
{
    FileLayout()
    {
        LayoutNode* group = m_pQuillmark->AddNode("Group");
        group->AddNode<double>("Value", eDouble, 1.5);
        group->AddNode<bool>("Flag", eBool, false);
        // Mode is the one hidden node, and with its option list it shows how both appear in the
        // meta file.
        LayoutNode* mode = group->AddNode("Mode", eOptions, "Above");
        mode->m_value.m_options = {"Above", "Symmetric", "Below"};
        mode->m_appearance.m_visible = false;
        LayoutNode* profiles = m_pQuillmark->AddNode("Profiles");
        // The child added below describes what one profile holds. A Default profile exists from
        // the start, without a call to AddProfile.
        profiles->SetProfile(true, "Profile");
        profiles->AddNode<int>("Count", eInteger, 2);
        LayoutNode* ranges = m_pQuillmark->AddNode("Ranges");
        ranges->SetList(true, "Range");
        // A new database therefore starts with three items in Ranges. Tests that read or clear the
        // list depend on their own counts differing from this one.
        ranges->m_container.m_multiplicity = 3;
        ranges->AddNode<double>("Begin", eDouble, 0.0);
        ranges->AddNode<double>("End", eDouble, 1.0);
    }
};

} // namespace

TEST_F(ManagedFiles, MetaFileOfAFreshLayout)
{
    ParameterLayout layout;
    ASSERT_TRUE(WriteFile(layout, Path("meta.xml")));
    EXPECT_TRUE(Xmllint(Path("meta.xml")));
    // The Version children carry no Type attribute, for which get returns None. The tag lists also
    // pin the order of the fixed nodes.
    EXPECT_EQ(Python(Path("meta.xml"), "print(root.tag, [c.tag for c in root])\n"
                                       "v = root.find(\"Version\")\n"
                                       "print([(c.tag, c.text, c.get(\"Type\")) for c in v])\n"
                                       "print([c.tag for c in root.find(\"PlatformConfigurator\")])"),
              "SomeRootname ['Version', 'Quillmark', 'PlatformConfigurator', 'PartConfigurator']\n"
              "[('Major', '1', None), ('Minor', '0', None)]\n"
              "['PlatformOptions', 'PartOptions']\n");
    // Reading any meta file, valid or not, takes nothing from it.
    Spit(Path("bad.xml"), "<Other><Quillmark><X Type=\"Bool\">True</X></Quillmark>");
    // The return value is left open for this file, whose root element is never closed. What counts
    // is that X has not become a child of Quillmark, which the size check below confirms.
    ReadFile(layout, Path("bad.xml"));
    EXPECT_TRUE(ReadFile(layout, Path("meta.xml")));
    EXPECT_EQ(layout.m_pQuillmark->Size(), 0u);
    EXPECT_FALSE(ReadFile(layout, Path("missing.xml")));
}

TEST_F(ManagedFiles, MetaFileAttributes)
{
    FileLayout layout;
    // Differs from the multiplicity of three, so that the two attributes cannot be mixed up
    // unnoticed.
    layout.m_pQuillmark->GetNode("Ranges")->m_container.m_multiplicityLimit = 5;
    ASSERT_TRUE(WriteFile(layout, Path("meta.xml")));
    EXPECT_TRUE(Xmllint(Path("meta.xml")));
    // Attributes are sorted, so their order in the file is not pinned. Multiplicity and its limit
    // keep the blank that the text stream puts after a number, giving "3 ", while Precision has
    // none. An option list takes the place of Type for Mode. Ranges holds a single Range element
    // that describes the item, whatever the multiplicity.
    EXPECT_EQ(Python(Path("meta.xml"), "q = root.find(\"Quillmark\")\n"
                                       "for e in [q.find(\"Group/Value\"), q.find(\"Group/Mode\"), "
                                       "q.find(\"Group/Flag\"), q.find(\"Profiles\"), q.find(\"Ranges\")]:\n"
                                       "    print(e.tag, sorted(e.attrib.items()), [c.tag for c in e])\n"
                                       "print([c.tag for c in q.find(\"Ranges/Range\")])"),
              "Value [('Precision', '4'), ('Type', 'Double')] []\n"
              "Mode [('Options', 'Above;Symmetric;Below'), ('Visible', 'False')] []\n"
              "Flag [('Type', 'Bool')] []\n"
              "Profiles [('ProfilesXMLName', 'Profile')] ['Profile']\n"
              "Ranges [('CanUserAddRemove', 'True'), ('CanUserSort', 'False'), ('Multiplicity', '3 '), "
              "('MultiplicityLimit', '5 '), ('Type', 'ListContainer')] ['Range']\n"
              "['Begin', 'End']\n");
}

TEST_F(ManagedFiles, MetaFileAttributesOfProcessorOptionsTextsEditabilityAndListLimits)
{
    ParameterLayout layout;
    LayoutNode* group = layout.m_pQuillmark->AddNode("Group");
    LayoutNode* flag = group->AddNode<bool>("Switch", eBool, true);
    LayoutNode* choice = group->AddNode("Choice", eOptionsFromProcessor, "");
    choice->m_value.m_profileName = "Slicing";
    choice->m_value.m_processorRequest = "Request.Materials";
    choice->m_value.m_triggerPropertyName = "Trigger.Printer";
    // Makes Switch a source. Its element then shows the same identifier under both
    // EditabilityIdentifier and VisibilityIdentifier, although it is used for editability alone.
    choice->SetEditabilitySource(flag, false);
    LayoutNode* text = group->AddNode("Text", eString, "x");
    text->m_string.m_enableMultiLine = true;
    text->m_string.m_regex = "[a-z]+";
    text->m_string.m_regexUserFriendly = "letters";
    text->m_string.m_maxLength = 12;
    group->AddNode("Path", eFileAbsolute, "");
    group->AddNode("Attachment", eFileAttachment, "");
    LayoutNode* list = layout.m_pQuillmark->AddNode("Steps");
    list->SetList(true, "Step");
    // The multiplicity and its upper limit are left untouched, and their attributes are then
    // absent from the expected output. The upper limit's message is written even so.
    list->m_container.m_multiplicityMinLimit = 2;
    list->m_container.m_multiplicityMinLimitMessage = "two at least";
    list->m_container.m_multiplicityLimitMessage = "too many";
    list->AddNode<double>("At", eDouble, 0.0);
    ASSERT_TRUE(WriteFile(layout, Path("meta.xml")));
    EXPECT_TRUE(Xmllint(Path("meta.xml")));
    // None stands for an element without text, as with the empty defaults of Choice, Path and
    // Attachment. For Steps, which has a child element, it also shows that no indentation is
    // written between the tags.
    EXPECT_EQ(Python(Path("meta.xml"), "q = root.find(\"Quillmark\")\n"
                                       "for p in [\"Group/Switch\", \"Group/Choice\", \"Group/Text\", "
                                       "\"Group/Path\", \"Group/Attachment\", \"Steps\"]:\n"
                                       "    e = q.find(p)\n"
                                       "    print(e.tag, sorted(e.attrib.items()), e.text)\n"),
              "Switch [('EditabilityIdentifier', 'SourceID_1'), ('Type', 'Bool'), ('VisibilityIdentifier', "
              "'SourceID_1')] True\n"
              "Choice [('EditabilitySource', 'SourceID_1'), ('EditableValue', 'False'), ('ProcessorRequest', "
              "'Request.Materials'), ('ProfileName', 'Slicing'), ('TriggerPropertyName', 'Trigger.Printer'), "
              "('Type', 'OptionsFromProcessor')] None\n"
              "Text [('EnableMultiLine', 'True'), ('MaxLength', '12'), ('Regex', '[a-z]+'), "
              "('RegexUserFriendly', 'letters'), ('Type', 'String')] x\n"
              "Path [('Type', 'FileAbsolute')] None\n"
              "Attachment [('Type', 'FileAttachment')] None\n"
              "Steps [('CanUserAddRemove', 'True'), ('CanUserSort', 'False'), ('MultiplicityLimitMessage', "
              "'too many'), ('MultiplicityMinLimit', '2 '), ('MultiplicityMinLimitMessage', 'two at least'), "
              "('Type', 'ListContainer')] None\n");
}

TEST_F(ManagedFiles, SampleMetaFileShowsSourcesAndCategories)
{
    Sample::ParameterLayout layout(1);
    // GetNode gives null for an unknown name, so this chain depends on the sample layout, built
    // with complexity 1, keeping these node names.
    LayoutNode* flag = layout.m_pGenericParameters->GetNode("TestGroup")
                           ->GetNode("AnotherComplexNode")
                           ->GetNode("SomeFlagTrue");
    LayoutNode* pi = flag->GetParent()->GetNode("PI");
    pi->SetVisibilitySource(flag, true);
    ASSERT_TRUE(WriteFile(layout, Path("meta.xml")));
    EXPECT_TRUE(Xmllint(Path("meta.xml")));
    // The two ends of a link meet through the identifier: the source node shows it as
    // VisibilityIdentifier, the dependent node as VisibilitySource, next to the value passed to
    // SetVisibilitySource.
    EXPECT_EQ(
        Python(
            Path("meta.xml"),
            "n = root.find(\"Quillmark/GenericParameters/TestGroup/AnotherComplexNode\")\n"
            "print(n.find(\"SomeFlagTrue\").get(\"VisibilityIdentifier\"), "
            "n.find(\"PI\").get(\"VisibilitySource\"), n.find(\"PI\").get(\"VisibleValue\"))\n"
            "c = root.find(\"Quillmark/Categories\")\n"
            "print(sorted(c.attrib.items()), [x.tag for x in c])\n"
            "print(root.find(\"PlatformConfigurator/PlatformOptions/SampleString\").get(\"PropertyName\"))"),
        "SourceID_1 SourceID_1 True\n"
        "[('CategoriesName', 'Category')] ['Category']\n"
        "BasicProcessor.SampleText\n");
}

TEST_F(ManagedFiles, ParameterFileWritesProfilesInNameOrderWithTheirFlags)
{
    {
        // With nothing below Quillmark the file is a bare root element, without even a line break
        // inside it.
        ParameterLayout empty;
        ParameterDatabase database(&empty);
        ASSERT_TRUE(WriteFile(database, Path("empty.xml")));
        EXPECT_EQ(Python(Path("empty.xml"), "print(root.tag, len(root), repr(root.text))"),
                  "SomeRootname 0 None\n");
    }
    FileLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode profiles = database.GetQuillmark().Get("Profiles");
    // Added before "a", so the order in the file cannot come from the order of insertion.
    profiles.AddProfile("b", true);
    ParameterNode a = profiles.AddProfile("a", true);
    a.SetCanBeDeleted(false);
    a.SetNameReadOnly(true);
    // Lower-case input is accepted here and comes out as "True" in the file.
    database.GetQuillmark().Get("Group").Get("Flag")._SetValue("true");
    database.GetQuillmark().Get("Group").SetReadOnly(true);
    ASSERT_TRUE(WriteFile(database, Path("params.xml")));
    EXPECT_TRUE(Xmllint(Path("params.xml")));
    // Default comes first and has no Name. Flags appear just where they were changed: "a" shows
    // two of them, "b" none. The attributes use lower-case true and false, unlike the text of a
    // flag value.
    EXPECT_EQ(
        Python(
            Path("params.xml"),
            "p = root.find(\"Profiles\")\n"
            "print([(c.tag, sorted(c.attrib.items())) for c in p])\n"
            "print(root.find(\"Group\").attrib, root.find(\"Group/Flag\").text, len(root.find(\"Ranges\")))"),
        "[('Default', []), ('Profile', [('CanBeDeleted', 'false'), ('Name', 'a'), ('NameReadOnly', "
        "'true')]), "
        "('Profile', [('Name', 'b')])]\n"
        "{'ReadOnly': 'true'} True 3\n");

    // Loading starts from a new database on the same layout, so equality shows that values,
    // profiles and flags all came back through the file.
    ParameterDatabase loaded(&layout);
    ASSERT_TRUE(ReadFile(loaded, Path("params.xml")));
    EXPECT_TRUE(loaded.IsEqual(database));
}

// Another file embeds the parameters through the two handler factories: written into one of its
// elements and read back from there.
TEST_F(ManagedFiles, HandlersOfTheFactoriesEmbedTheParametersInAnotherFile)
{
    FileLayout layout;
    ParameterDatabase database(&layout);
    database.GetQuillmark().Get("Profiles").AddProfile("p", true).Get("Count")._SetValue("7");
    database.GetQuillmark().Get("Group").Get("Value")._SetValue("2.25");
    // Takes away the three initial items before one is added. A count of 1 after loading then
    // proves that the items were read, since an untouched database would have three.
    database.GetQuillmark().Get("Ranges").Clear();
    database.GetQuillmark().Get("Ranges").AddListNode(true);
    // The factory returns a plain pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<ParameterNodeWrite> const writer(_CreateSaxHandlerForWriting(database));
    ASSERT_TRUE(TrevTest::WriteRecord(Path("host.xml"), *writer, "HostFile"));
    // The parameters sit directly inside the Record element, which takes the place of the usual
    // root; no Quillmark element lies in between.
    EXPECT_EQ(Python(Path("host.xml"), "r = root.find(\"Record\")\n"
                                       "print([c.tag for c in r], r.find(\"Group/Value\").text, "
                                       "len(r.find(\"Ranges\")))"),
              "['Group', 'Profiles', 'Ranges'] 2.25 1\n");

    ParameterDatabase loaded(&layout);
    // The reading handler is created inside the callback, when ReadRecord asks for it. The lambda
    // holds loaded by reference, so loaded has to outlive the call.
    ASSERT_TRUE(
        TrevTest::ReadRecord(Path("host.xml"), [&loaded] { return _CreateSaxHandlerForReading(loaded); }));
    EXPECT_TRUE(loaded.IsEqual(database));
    EXPECT_EQ(loaded.GetQuillmark().Get("Ranges").GetSize(), 1u);
}

// More profiles than are prepared at once: every live one in name order with its own values.
TEST_F(ManagedFiles, ManyProfilesAreWrittenInNameOrderWithTheirValues)
{
    FileLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode profiles = database.GetQuillmark().Get("Profiles");
    std::string expected = "[";
    // Counts down so that insertion order is the reverse of name order. With one digit per name,
    // the order by text equals the order by number.
    for (int i = 9; i >= 0; --i)
    {
        std::string const name = "p" + std::to_string(i);
        // Gives each profile its own value, 10 * i + 1, so p0 holds 1 and p7 holds 71. A value
        // written under the wrong profile would show up at once.
        profiles.AddProfile(name.c_str(), true)
            .Get("Count")
            .GetSet()
            ->SetProperty<long>(_PropValue, 10 * i + 1);
    }
    // The deleted profile must leave no element and no gap: p3 is followed by p5.
    profiles.GetSet()->RemoveProperty("p4", true);
    for (int i = 0; i <= 9; ++i)
        if (i != 4)
            expected += std::string(expected.size() > 1 ? ", " : "") + "('p" + std::to_string(i) + "', '" +
                        std::to_string(10 * i + 1) + "')";
    expected += "]\n";
    ASSERT_TRUE(WriteFile(database, Path("params.xml")));
    EXPECT_EQ(Python(Path("params.xml"), "print([(p.get(\"Name\"), p.find(\"Count\").text) "
                                         "for p in root.find(\"Profiles\") if p.tag == \"Profile\"])"),
              expected);
    ParameterDatabase loaded(&layout);
    ASSERT_TRUE(ReadFile(loaded, Path("params.xml")));
    ASSERT_TRUE(WriteFile(loaded, Path("again.xml")));
    // Comparing the bytes of a second write covers order, attributes and number format at once,
    // beyond the equality of the values.
    EXPECT_EQ(Slurp(Path("again.xml")), Slurp(Path("params.xml")));
}

// The writer reads what the node handles read: the first entry of a name, when it is of the expected
// kind and not deleted; entries the layout does not know are passed by.
TEST_F(ManagedFiles, WriterTakesTheFirstLiveEntryOfEachName)
{
    // A case changes a fresh database and says whether the write must succeed. The text in seen is
    // what the script prints afterwards, and it is not looked at when the write must fail.
    struct Case
    {
        char const* name;
        std::function<void(ParameterNode const&)> change;
        bool written;
        char const* seen;
    };
    auto group = [](ParameterNode const& q) { return q.Get("Group").GetSet(); };
    // Kept in a named variable because the cases store its c_str pointer, which must stay valid
    // through the loop.
    std::string const plain = "{} [('Value', '1.5'), ('Flag', 'False'), ('Mode', 'Above')] ['b']\n";
    Case const cases[] = {
        {"unchanged", [](ParameterNode const&) {}, true, plain.c_str()},
        {"strangers", [&](ParameterNode const& q) {
             // By byte order the three unknown names fall before, between and after the known
             // ones: "AAA" precedes "Flag", "Mode_" lies between "Mode" and "Value", and "zzz"
             // comes last. A walk through sorted entries must pass each of them by.
             group(q)->SetProperty<long>("AAA", 1);
             group(q)->SetProperty<long>("Mode_", 1);
             group(q)->SetProperty<long>("zzz", 1);
         }, true, plain.c_str()},
        {"later entry of a name", [&](ParameterNode const& q) {
             // Puts a second entry behind the real one, first for the node Flag and then for its
             // value. Both are of kind long, and the output still shows the first value, False.
             group(q)->SetProperty<long>("Flag", 1);
             q.Get("Group").Get("Flag").GetSet()->SetProperty<long>(_PropValue, 1);
         }, true, plain.c_str()},
        {"deleted flag", [&](ParameterNode const& q) {
             // Setting and then deleting the flag leaves the same output as never setting it.
             group(q)->SetProperty<bool>(_PropReadOnly, true);
             group(q)->RemoveProperty(_PropReadOnly, true);
         }, true, plain.c_str()},
        {"flag of another kind", [&](ParameterNode const& q) { group(q)->SetProperty<long>(_PropReadOnly, 1); },
         true, plain.c_str()},
        {"read-only group", [&](ParameterNode const& q) { q.Get("Group").SetReadOnly(true); }, true,
         "{'ReadOnly': 'true'} [('Value', '1.5'), ('Flag', 'False'), ('Mode', 'Above')] ['b']\n"},
        {"deleted profile", [](ParameterNode const& q) {
             q.Get("Profiles").GetSet()->RemoveProperty("b", true);
         }, true, "{} [('Value', '1.5'), ('Flag', 'False'), ('Mode', 'Above')] []\n"},
        {"deleted value", [](ParameterNode const& q) {
             // A value is required, so its deletion fails the whole write, whereas a deleted flag
             // or profile is just left out.
             q.Get("Group").Get("Value").GetSet()->RemoveProperty(_PropValue, true);
         }, false, ""},
        {"value of another kind", [](ParameterNode const& q) {
             // The real entry has to go first. If it stayed, the long would merely be a later
             // entry of the same name and the write would succeed. As the first entry, its wrong
             // kind fails the write.
             q.Get("Group").Get("Value").GetSet()->RemoveProperty(_PropValue, false);
             q.Get("Group").Get("Value").GetSet()->SetProperty<long>(_PropValue, 2);
         }, false, ""},
        {"missing child", [&](ParameterNode const& q) { group(q)->RemoveProperty("Mode", false); }, false, ""},
    };
    FileLayout layout;
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParameterDatabase database(&layout);
        database.GetQuillmark().Get("Profiles").AddProfile("b", true);
        c.change(database.GetQuillmark());
        // Lays down known contents, so that a refused write can be shown to leave the file as it
        // was.
        Spit(Path("params.xml"), "earlier");
        ASSERT_EQ(WriteFile(database, Path("params.xml")), c.written);
        if (!c.written)
        {
            EXPECT_EQ(Slurp(Path("params.xml")), "earlier");
            continue;
        }
        EXPECT_EQ(Python(Path("params.xml"),
                         "g = root.find(\"Group\")\n"
                         "print(g.attrib, [(e.tag, e.text) for e in g], "
                         "[p.get(\"Name\") for p in root.find(\"Profiles\") if p.tag == \"Profile\"])"),
                  c.seen);
    }
}

// Values are written as the text stream writes them, without its trailing blank: doubles with 17
// significant digits, integers in decimal.
TEST_F(ManagedFiles, NumbersAreWrittenAsTheTextStreamWritesThem)
{
    // Gives the expected text by asking the stream itself and dropping the one blank it appends,
    // so the test holds no number format of its own.
    auto const streamed = [](auto value) {
        MStreamTextOut out;
        out << value;
        std::string text = out.str();
        if (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    };
    // Cuts out the text of the first element with this tag. The 2 stands for the angle brackets:
    // in "<Value>1.5</Value>" the tag has 5 letters, the text starts at 7 and its length is 10 - 0
    // - 5 - 2 = 3. A start tag with attributes is not found and gives "(no element)".
    auto const element = [](std::string const& file, std::string const& tag) {
        std::size_t const begin = file.find("<" + tag + ">");
        std::size_t const end = file.find("</" + tag + ">");
        if (begin == std::string::npos || end == std::string::npos)
            return std::string("(no element)");
        return file.substr(begin + tag.size() + 2, end - begin - tag.size() - 2);
    };
    // Besides infinities, NaN and both zeros, the list has values on either side of 1e-4 and 1e17,
    // where general notation with 17 digits changes between plain and exponent form, and values
    // too small for the normal range of a double.
    double const doubles[] = {0.0,
                              -0.0,
                              1.0,
                              -1.5,
                              0.1,
                              1.0 / 3.0,
                              2.5e-5,
                              1e-4,
                              9.9999999999999995e-5,
                              123456789012345678.0,
                              1e16,
                              1e17,
                              99999999999999984.0,
                              1e300,
                              -1.7976931348623157e308,
                              2.2250738585072014e-308,
                              4.9406564584124654e-324,
                              -1.2345e-310,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
    long const integers[] = {0, 7, -1, 250, 1000000, std::numeric_limits<long>::max(),
                             std::numeric_limits<long>::min()};
    FileLayout layout;
    for (double const value : doubles)
    {
        SCOPED_TRACE(streamed(value));
        ParameterDatabase database(&layout);
        // Stores the number directly in the property set. Going through _SetValue would parse a
        // text first and could hide a fault of the writer behind one of the reader.
        database.GetQuillmark().Get("Group").Get("Value").GetSet()->SetProperty<double>(_PropValue, value);
        ASSERT_TRUE(WriteFile(database, Path("params.xml")));
        EXPECT_EQ(element(Slurp(Path("params.xml")), "Value"), streamed(value));
    }
    for (long const value : integers)
    {
        SCOPED_TRACE(value);
        ParameterDatabase database(&layout);
        // With no further profile added, the Count of the default profile is the first and sole
        // one in the file, which the search for the tag relies on.
        database.GetQuillmark().Get("Profiles").GetDefault().Get("Count").GetSet()->SetProperty<long>(_PropValue,
                                                                                                       value);
        ASSERT_TRUE(WriteFile(database, Path("params.xml")));
        EXPECT_EQ(element(Slurp(Path("params.xml")), "Count"), streamed(value));
    }
}

// Value elements: texts trimmed of one trailing blank and escaped, empty texts, flags, and a read-only
// value with its attribute.
TEST_F(ManagedFiles, ValueElementsHoldTheirTrimmedEscapedText)
{
    struct Case
    {
        char const* name;
        std::function<void(ParameterNode const&)> change;
        char const* element;
    };
    // Builds the change that stores a given text in Mode. The inner lambda captures the text by
    // value because it runs long after this call has returned. The text need not be one of the
    // options of Mode to be written.
    auto mode = [](std::string text) {
        return [text](ParameterNode const& q) {
            q.Get("Group").Get("Mode").GetSet()->SetProperty<std::string>(_PropValue, text);
        };
    };
    // One trailing blank is dropped and no more: "two  blanks  " keeps its inner blanks and one at
    // the end, while a lone blank leaves an empty element. Empty text is written as a start and
    // end tag pair, not as a self-closing tag.
    Case const cases[] = {
        {"plain text", mode("Above"), "<Mode>Above</Mode>"},
        {"empty text", mode(""), "<Mode></Mode>"},
        {"one trailing blank", mode("Below "), "<Mode>Below</Mode>"},
        {"two trailing blanks", mode("two  blanks  "), "<Mode>two  blanks </Mode>"},
        {"a lone blank", mode(" "), "<Mode></Mode>"},
        {"text to escape", mode("a&b<c>\"d\""), "<Mode>a&amp;b&lt;c&gt;&quot;d&quot;</Mode>"},
        {"UTF-8 text", mode("\xC3\xA9t\xC3\xA9"), "<Mode>\xC3\xA9t\xC3\xA9</Mode>"},
        {"flag set",
         [](ParameterNode const& q) {
             q.Get("Group").Get("Flag").GetSet()->SetProperty<bool>(_PropValue, true);
         },
         "<Flag>True</Flag>"},
        {"read-only value", [](ParameterNode const& q) { q.Get("Group").Get("Value").SetReadOnly(true); },
         "<Value ReadOnly=\"true\">1.5</Value>"},
        {"read-only flag", [](ParameterNode const& q) { q.Get("Group").Get("Flag").SetReadOnly(true); },
         "<Flag ReadOnly=\"true\">False</Flag>"},
    };
    FileLayout layout;
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParameterDatabase database(&layout);
        c.change(database.GetQuillmark());
        ASSERT_TRUE(WriteFile(database, Path("params.xml")));
        std::string const file = Slurp(Path("params.xml"));
        // The expected piece includes the start tag, so it pins the attributes together with the
        // text. On failure the whole file is printed.
        EXPECT_NE(file.find(c.element), std::string::npos) << file;
        EXPECT_TRUE(Xmllint(Path("params.xml")));
    }
}

TEST_F(ManagedFiles, ReadingReplacesListItemsAndSkipsUnknownTags)
{
    FileLayout layout;
    // Holds an unknown tag between two known ones, a flag spelled "YES", one item that sets End
    // alone and one empty item. Mode and Profiles are absent, which a plain read accepts.
    Spit(Path("params.xml"),
         "<SomeRootname><Group><Value>2.5</Value><Unknown>1</Unknown><Flag>YES</Flag></Group>"
         "<Ranges><Range><End>4</End></Range><Range/></Ranges></SomeRootname>");
    ParameterDatabase database(&layout);
    ASSERT_TRUE(ReadFile(database, Path("params.xml")));
    ParameterNode quillmark = database.GetQuillmark();
    EXPECT_DOUBLE_EQ(quillmark.Get("Group").Get("Value")._GetReference<double>(), 2.5);
    EXPECT_TRUE(quillmark.Get("Group").Get("Flag")._GetReference<bool>());
    ParameterNode ranges = quillmark.Get("Ranges");
    // Two items, not the three a new database starts with nor five: the items of the file replace
    // the existing ones.
    ASSERT_EQ(ranges.GetSize(), 2u);
    EXPECT_DOUBLE_EQ(ranges.GetListNode(0).Get("End")._GetReference<double>(), 4.0);
    // The empty item keeps the default of the layout for End, which is 1.0.
    EXPECT_DOUBLE_EQ(ranges.GetListNode(1).Get("End")._GetReference<double>(), 1.0);

    // Another root name is accepted by a plain read.
    Spit(Path("other.xml"), "<Other><Group><Value>3</Value></Group></Other>");
    ASSERT_TRUE(ReadFile(database, Path("other.xml")));
    // The same wrong root name is reported by IsValidParameterFile, so the name matters to
    // validation but not to loading.
    EXPECT_DOUBLE_EQ(database.GetQuillmark().Get("Group").Get("Value")._GetReference<double>(), 3.0);
}

TEST_F(ManagedFiles, FailedReadsAndWritesKeepWhatWasThere)
{
    FileLayout layout;
    ParameterDatabase database(&layout);
    // A copy made before the failing reads, against which each of them is compared.
    ParameterDatabase const before = database;
    struct Case
    {
        char const* name;
        char const* text;
    };
    // The first two texts fail after a good Value has already been met: one breaks off within a
    // tag, the other uses DisableAddRemove on a node that is no profile or category container.
    // Neither 2.5 nor 7 may remain in the database.
    for (Case c : {Case{"cut", "<SomeRootname><Group><Value>2.5</Value><Fl"},
                   Case{"disable", "<SomeRootname><Group><Value>7</Value><Flag "
                                   "DisableAddRemove=\"true\">1</Flag></Group></SomeRootname>"},
                   Case{"garbage", "\x01\x02 not xml"}})
    {
        Spit(Path(c.name), c.text);
        EXPECT_FALSE(ReadFile(database, Path(c.name))) << c.name;
        EXPECT_TRUE(database.IsEqual(before)) << c.name;
    }
    EXPECT_FALSE(ReadFile(database, Path("missing.xml")));

    Spit(Path("kept.xml"), "earlier");
    // An existing directory as target and a parent directory that does not exist both make the
    // write return false instead of throwing.
    std::filesystem::create_directories(Path("dir"));
    EXPECT_FALSE(WriteFile(database, Path("dir")));
    EXPECT_FALSE(WriteFile(database, Path("nodir/params.xml")));
    EXPECT_EQ(Slurp(Path("kept.xml")), "earlier");
}

// A text holding a character XML cannot carry fails the write of either file, which leaves the earlier one.
TEST_F(ManagedFiles, TextsXMLCannotCarryFailTheWrite)
{
    struct Case
    {
        char const* name;
        char const* text;
    };
    // In "a\x01z" the hexadecimal escape ends at the z because that is no hex digit; a letter from
    // a to f there would become part of the escape. The bytes EF BF BE are the UTF-8 form of
    // U+FFFE, which XML 1.0 excludes.
    for (Case c :
         {Case{"control character", "a\x01z"}, Case{"escape", "\x1b[0m"}, Case{"U+FFFE", "\xEF\xBF\xBE"}})
    {
        SCOPED_TRACE(c.name);
        FileLayout layout;
        // The text becomes the default value of a layout node, which is how it reaches the meta
        // file.
        layout.m_pQuillmark->GetNode("Group")->AddNode("Note", eString, c.text);
        Spit(Path("meta.xml"), "earlier");
        EXPECT_FALSE(WriteFile(layout, Path("meta.xml")));
        EXPECT_EQ(Slurp(Path("meta.xml")), "earlier");

        // A second layout without the Note node, so that the text stored in Mode is the one thing
        // that can make this write fail.
        FileLayout plain;
        ParameterDatabase database(&plain);
        database.GetQuillmark().Get("Group").Get("Mode").GetSet()->SetProperty<std::string>(_PropValue,
                                                                                            c.text);
        Spit(Path("params.xml"), "earlier");
        EXPECT_FALSE(WriteFile(database, Path("params.xml")));
        EXPECT_EQ(Slurp(Path("params.xml")), "earlier");
    }
}

// Numbers are read as the reader's text stream reads them, whatever way the reading takes.
TEST_F(ManagedFiles, NumbersAreReadAsTheTextStreamReadsThem)
{
    FileLayout layout;
    for (std::string const text : {"",
                                   "0",
                                   "-0",
                                   "7",
                                   "007",
                                   "-42",
                                   "250",
                                   "0.1",
                                   ".5",
                                   "5.",
                                   "-1.25",
                                   "3.1415000000000002",
                                   "0.10000000000000001",
                                   "1e5",
                                   "1E-3",
                                   "1e+3",
                                   "2.5e",
                                   "1e999",
                                   "-1e999",
                                   "1e-320",
                                   "1e-400",
                                   "-1e-400",
                                   "0e5",
                                   "-0.0",
                                   "0.000",
                                   "1.2.3",
                                   "1-2",
                                   "--1",
                                   "+3",
                                   " 4",
                                   "4 ",
                                   "0x10",
                                   "999999999999999999",
                                   "-999999999999999999",
                                   "1000000000000000000",
                                   "9223372036854775807",
                                   "9223372036854775808",
                                   "-9223372036854775808",
                                   "-9223372036854775809",
                                   "12abc",
                                   "nan",
                                   "inf",
                                   "-inf",
                                   "1,5",
                                   "1.#INF",
                                   "-"})
    {
        SCOPED_TRACE("[" + text + "]");
        // The same text goes into a double and an integer, so "1.2.3" or "1e5" is tried as both
        // kinds.
        Spit(Path("numbers.xml"), "<SomeRootname><Group><Value>" + text +
                                      "</Value></Group><Profiles><Default><Count>" + text +
                                      "</Count></Default></Profiles></SomeRootname>");
        ParameterDatabase database(&layout);
        // Text that is no number, such as "--1", does not fail the read; it affects the value
        // alone.
        ASSERT_TRUE(ReadFile(database, Path("numbers.xml")));
        // These are the defaults of Value and Count in FileLayout. An empty element leaves them
        // unchanged, so the stream is consulted just for text that is not empty.
        double real = 1.5;
        long count = 2;
        if (!text.empty())
        {
            MStreamTextIn(text) >> real;
            MStreamTextIn(text) >> count;
        }
        double const read = database.GetQuillmark().Get("Group").Get("Value")._GetReference<double>();
        // Comparing the bits separates -0.0 from 0.0 and lets a NaN match itself, neither of which
        // an ordinary comparison of doubles does.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(real))
            << read << " " << real;
        EXPECT_EQ(database.GetQuillmark().Get("Profiles").GetDefault().Get("Count")._GetReference<long>(),
                  count);
    }
}

TEST_F(ManagedFiles, ValidationMessagesInOrderOfDiscovery)
{
    FileLayout layout;
    // Contains each mandatory tag once and draws no message. The list Ranges may be empty.
    std::string const good =
        "<SomeRootname><Group><Value>1</Value><Flag>True</Flag><Mode>Above</Mode></Group>"
        "<Profiles><Default><Count>1</Count></Default></Profiles><Ranges/></SomeRootname>";
    struct Case
    {
        char const* name;
        std::string text;
        // Sets how deep the check goes. At 0 a lone Group passes, although Profiles and Ranges are
        // absent. At 1 the unknown Odd inside Group passes, while at 3 and 8 it is reported along
        // with the values Group lacks.
        std::uint64_t levelLimit;
        bool valid;
        std::vector<std::string> messages;
    };
    // An unexpected tag is reported when it is met, and absent mandatory tags follow in the order
    // of the layout: Odd first, then Value, Flag and Mode. Messages use the names of the layout
    // nodes, so the root appears as Quillmark whatever its tag. In a profile list a repeated name
    // and the name ::DefaultProfile:: are refused. Extra children of lists get the message
    // "Unhandled tag" instead of "Invalid tag".
    std::vector<Case> const cases = {
        {"good", good, 8, true, {}},
        {"root",
         "<Wrong/>",
         8,
         false,
         {"Wrong root tag-name.", "Mandatory tag [Group] not found in [Quillmark]",
          "Mandatory tag [Profiles] not found in [Quillmark]",
          "Mandatory tag [Ranges] not found in [Quillmark]"}},
        {"unknown",
         "<SomeRootname><Group><Value>1</Value><Odd/><Flag>True</Flag><Mode>Above</Mode></Group>"
         "<Profiles/><Ranges/></SomeRootname>",
         8,
         false,
         {"Invalid tag [Odd] in [Group]"}},
        {"missing",
         "<SomeRootname><Group><Value>1</Value><Flag>True</Flag><Mode>Above</Mode></Group><Ranges/></"
         "SomeRootname>",
         8,
         false,
         {"Mandatory tag [Profiles] not found in [Quillmark]"}},
        {"item",
         "<SomeRootname><Group><Value>1</Value><Flag>True</Flag><Mode>Above</Mode></Group><Profiles/>"
         "<Ranges><Span/></Ranges></SomeRootname>",
         8,
         false,
         {"Unhandled tag [Span] in [Ranges]"}},
        {"disable",
         "<SomeRootname><Group><Value "
         "DisableAddRemove=\"true\">1</Value><Flag>True</Flag><Mode>Above</Mode></Group>"
         "<Profiles/><Ranges/></SomeRootname>",
         8,
         false,
         {"SetDisableAddRemove requires profile or category container node"}},
        {"profiles",
         "<SomeRootname><Group><Value>1</Value><Flag>True</Flag><Mode>Above</Mode></Group><Profiles>"
         "<Profile Name=\"::DefaultProfile::\"/><Profile Name=\"p\"/><Profile "
         "Name=\"p\"/><Other/></Profiles><Ranges/></SomeRootname>",
         8,
         false,
         {"Invalid profile name [::DefaultProfile::] in [Profiles]", "Invalid profile name [p] in [Profiles]",
          "Unhandled tag [Other] in [Profiles]"}},
        {"two faults",
         "<SomeRootname><Group><Odd/></Group><Profiles/><Ranges/></SomeRootname>",
         8,
         false,
         {"Invalid tag [Odd] in [Group]", "Mandatory tag [Value] not found in [Group]",
          "Mandatory tag [Flag] not found in [Group]", "Mandatory tag [Mode] not found in [Group]"}},
        // Level 1: a root child holding any element counts all its children as found.
        {"level 1", "<SomeRootname><Group><Odd/></Group><Profiles/><Ranges/></SomeRootname>", 1, true, {}},
        {"level 1 empty group",
         "<SomeRootname><Group/><Profiles/><Ranges/></SomeRootname>",
         1,
         false,
         {"Mandatory tag [Value] not found in [Group]", "Mandatory tag [Flag] not found in [Group]",
          "Mandatory tag [Mode] not found in [Group]"}},
        {"level 0", "<SomeRootname><Group/></SomeRootname>", 0, true, {}},
        {"level 3",
         "<SomeRootname><Group><Odd/></Group><Profiles/><Ranges/></SomeRootname>",
         3,
         false,
         {"Invalid tag [Odd] in [Group]", "Mandatory tag [Value] not found in [Group]",
          "Mandatory tag [Flag] not found in [Group]", "Mandatory tag [Mode] not found in [Group]"}},
    };
    for (auto const& c : cases)
    {
        Spit(Path("case.xml"), c.text);
        // A new result for each case, so messages cannot carry over from the one before.
        ParameterFileValidityResult result;
        EXPECT_EQ(IsValidParameterFile(layout, Path("case.xml"), ParameterFileValidityOptions(c.levelLimit),
                                       &result),
                  c.valid)
            << c.name;
        EXPECT_EQ(result.m_valid, c.valid) << c.name;
        // Compares the whole list, so additional messages or a changed order fail as well.
        EXPECT_EQ(result.m_messages, c.messages) << c.name;
    }
    ParameterFileValidityResult result;
    result.m_messages = {"kept"};
    Spit(Path("cut.xml"), "<SomeRootname><Group>");
    EXPECT_FALSE(IsValidParameterFile(layout, Path("cut.xml"), ParameterFileValidityOptions(8), &result));
    EXPECT_FALSE(result.m_valid);
    // The result pointer may be null when the caller wants no more than the answer.
    EXPECT_FALSE(IsValidParameterFile(layout, Path("cut.xml"), ParameterFileValidityOptions(8), nullptr));
}

TEST_F(ManagedFiles, SampleParameterFileRoundTrips)
{
    for (int complexity : {0, 1, 2})
    {
        Sample::ParameterLayout layout(complexity);
        Sample::ParameterDatabase database(&layout);
        // The loaded database further down does not get this call, so equality there means that
        // the contents came from the file.
        database.PopulateDefault();
        ASSERT_TRUE(WriteFile(database, Path("params.xml")));
        ASSERT_TRUE(WriteFile(layout, Path("meta.xml")));
        EXPECT_TRUE(Xmllint(Path("params.xml")));
        EXPECT_TRUE(Xmllint(Path("meta.xml")));
        ParameterFileValidityResult result;
        EXPECT_TRUE(
            IsValidParameterFile(layout, Path("params.xml"), ParameterFileValidityOptions(8), &result))
            << complexity;
        EXPECT_TRUE(result.m_messages.empty());
        Sample::ParameterDatabase loaded(&layout);
        ASSERT_TRUE(ReadFile(loaded, Path("params.xml")));
        EXPECT_TRUE(loaded.IsEqual(database)) << complexity;
        // Default has no Name attribute, so the script falls back to its tag. The second number
        // counts all elements including the root and grows with the complexity; changing the
        // sample layout or its default contents means adjusting these counts.
        EXPECT_EQ(Python(Path("params.xml"),
                         "print([c.get(\"Name\") or c.tag for c in root.find(\"Categories\")])\n"
                         "print(len(list(root.iter())))"),
                  std::string("['Default', 'Category Advanced', 'Default Category']\n") +
                      (complexity == 0   ? "244"
                       : complexity == 1 ? "255"
                                         : "261") +
                      "\n");
    }
}

TEST_F(ManagedFiles, DamagedFilesAnswerFalseOrLoadWithoutHarm)
{
    Sample::ParameterLayout layout(1);
    Sample::ParameterDatabase database(&layout);
    database.PopulateDefault();
    ASSERT_TRUE(WriteFile(database, Path("params.xml")));
    std::string const text = Slurp(Path("params.xml"));
    // Never read into, it shows what a database must still look like after a refused read.
    Sample::ParameterDatabase const fresh(&layout);
    int loaded = 0;
    int refused = 0;
    // Accepts either outcome, since damage inside a text may still leave a readable file. A
    // refused read must leave the database unchanged. The validation result is ignored because the
    // call merely has to return.
    auto check = [&](std::string const& damaged) {
        Spit(Path("damaged.xml"), damaged);
        Sample::ParameterDatabase db(&layout);
        if (ReadFile(db, Path("damaged.xml")))
            ++loaded;
        else
        {
            ++refused;
            EXPECT_TRUE(db.IsEqual(fresh));
        }
        ParameterFileValidityResult result;
        IsValidParameterFile(layout, Path("damaged.xml"), ParameterFileValidityOptions(8), &result);
    };
    // The first cut is at 0, so the empty file is among the cases.
    for (std::size_t cut = 0; cut < text.size(); cut += 97)
        check(text.substr(0, cut));
    for (std::size_t at = 0; at < text.size(); at += 89)
    {
        std::string flipped = text;
        // Flips one bit, chosen by the position. As 89 leaves a remainder of 1 when divided by 8,
        // successive steps take bits 0, 1, 2 and so on up to 7 and then start again.
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (at % 8)));
        check(flipped);
    }
    EXPECT_GT(refused, 0);
    // The numbers are printed and not fixed, because they depend on which bytes the steps happen
    // to hit.
    std::cout << "damaged managed files: " << loaded << " loaded, " << refused << " refused\n";
}

TEST_F(ManagedFiles, HugeAndDeepFiles)
{
    FileLayout layout;
    // A million empty items, each of which has to become a list node with default values.
    std::string many = "<SomeRootname><Ranges>";
    for (int i = 0; i < 1000000; ++i)
        many += "<Range/>";
    many += "</Ranges></SomeRootname>";
    Spit(Path("many.xml"), many);
    ParameterDatabase database(&layout);
    ASSERT_TRUE(ReadFile(database, Path("many.xml")));
    EXPECT_EQ(database.GetQuillmark().Get("Ranges").GetSize(), 1000000u);

    // Nests an unknown tag 100000 levels deep. Code that calls itself once per level could exhaust
    // the stack here, both when skipping the tags on reading and when validating.
    std::string deep = "<SomeRootname><Group>";
    for (int i = 0; i < 100000; ++i)
        deep += "<Odd>";
    for (int i = 0; i < 100000; ++i)
        deep += "</Odd>";
    deep += "</Group></SomeRootname>";
    Spit(Path("deep.xml"), deep);
    ParameterDatabase other(&layout);
    // Loading skips the unknown tags and succeeds; validation of the same file below must refuse
    // it.
    EXPECT_TRUE(ReadFile(other, Path("deep.xml")));
    ParameterFileValidityResult result;
    EXPECT_FALSE(IsValidParameterFile(layout, Path("deep.xml"), ParameterFileValidityOptions(8), &result));
    // Stops the test if the list is empty, since front on an empty vector is undefined.
    ASSERT_FALSE(result.m_messages.empty());
    EXPECT_EQ(result.m_messages.front(), "Invalid tag [Odd] in [Group]");
}
