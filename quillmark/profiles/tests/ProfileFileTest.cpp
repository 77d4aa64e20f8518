/*
 * Tests reading and writing profile databases as XML. Databases are built in memory or parsed from
 * a fragment, exported to a scratch file, and then checked by parsing them again, by searching the
 * written text, or by Python's own XML parser. The shipped meta description is passed to every
 * parse and supplies the known entries, their order and their defaults. The failure tests look at
 * the folder as well as the result: a refused export must leave the old file alone, and a
 * malformed file must be copied aside before defaults take its place.
 */
#include "ProfileTestSupport.h"

#include "fileio/sax/MSAXError.h"
#include "quillmark/profiles/ProfileFile.h"

#include <csignal>
#include <filesystem>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ProfileParameters;
using ProfileTest::Bytes;
using ProfileTest::LeafAt;
using ProfileTest::ShippedMeta;

namespace
{

// Parses from memory, with the fragment set inside a complete root element. The root carries a
// namespace prefix here while the exporter writes it without one, so the tests together cover both
// forms. Errors reach the caller as exceptions, which the nesting test relies on.
std::unique_ptr<Database> Read(std::string const& body)
{
    return ParseDatabase(ShippedMeta(), Bytes("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                              "<Trev:FabrivoBuildParameterFile xmlns:Trev=\"urn:Trevalis\" "
                                              "Version=\"2.5\">" +
                                              body + "</Trev:FabrivoBuildParameterFile>"));
}

// The written file as UTF-8 text, for comparisons.
std::string WrittenText(std::string const& path)
{
    // The slice [2:] drops the two-byte byte order mark, which would otherwise become a character
    // at the start of the text.
    auto const result = ProfileTest::Python(
        "import sys; "
        "sys.stdout.buffer.write(open(sys.argv[1],'rb').read()[2:].decode('utf-16-le').encode('utf-8'))",
        path);
    return result.output;
}

std::string Export(Database const& database)
{
    std::string const path = TrevTest::ScratchPath("out.bpprof");
    EXPECT_TRUE(ExportDatabase(database, path));
    return path;
}

std::vector<std::string> FolderFiles(std::string const& folder, std::string const& prefix)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(folder))
    {
        std::string const name = entry.path().filename().string();
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test that does not scan the whole name.
        if (name.rfind(prefix, 0) == 0)
            names.push_back(name);
    }
    // A directory iterator gives no particular order, and the callers compare the list exactly.
    std::sort(names.begin(), names.end());
    return names;
}

// Throws when the group is missing, so a test ends with a clear message and does not dereference
// null. The group still belongs to the database, which must outlive the reference.
Group& GroupOf(Database& database, std::string const& name)
{
    Group* group = database.FindGroup(name);
    if (!group)
        throw std::runtime_error("no group " + name);
    return *group;
}

TEST(ProfileFileTest, DefaultDatabaseFileFormCheckedByPython)
{
    auto database = CreateDefaultDatabase(ShippedMeta(), "");
    std::string const path = Export(*database);
    // Works on the raw bytes first, since a parser would hide the byte order mark, the exact
    // declaration, line breaks and the difference between an empty pair and a self-closing tag.
    // Then it checks the structure: MachineSettings holds its entries directly, while each other
    // group holds just a Default element.
    auto const result = ProfileTest::Python(R"(
import sys, xml.etree.ElementTree as ET
data = open(sys.argv[1], 'rb').read()
assert data[:2] == b'\xff\xfe', 'BOM'
text = data[2:].decode('utf-16-le')
decl = '<?xml version="1.0" encoding="UTF-16" ?>'
assert text.startswith(decl + '<FabrivoBuildParameterFile xmlns:Trev="urn:Trevalis" Version="0.0">'), text[:120]
assert '\n' not in text and '\r' not in text, 'line break'
assert '/>' not in text, 'self-closing tag'
root = ET.fromstring(data)
groups = [g.tag for g in root]
assert groups == ['MachineSettings', 'Slicing', 'Material', 'BuildStrategy', 'Support'], groups
machine = root.find('MachineSettings')
assert [c.tag for c in machine] == ['ExtruderConfiguration', 'CustomCodes', 'JumpSpeed'], [c.tag for c in machine]
for g in root[1:]:
    assert [c.tag for c in g] == ['Default'], (g.tag, [c.tag for c in g])
assert root.find('Slicing/Default/SliceThickness').text == '0.2'
print('ok')
)",
                                            path);
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "ok\n");
    // The extra check runs only where xmllint is installed, so the test does not depend on it.
    if (TrevTest::HaveTool("xmllint"))
    {
        auto const lint = TrevTest::RunTool("xmllint --noout '" + path + "'");
        EXPECT_EQ(lint.status, 0) << lint.output;
    }
    // and it reads back into the same content
    auto const again = ParseDatabase(ShippedMeta(), path);
    EXPECT_EQ(WrittenText(Export(*again)), WrittenText(path));
}

TEST(ProfileFileTest, AwkwardProfileNamesRoundTrip)
{
    // Each name is hard to store in an attribute. Markup characters need escaping, and a literal
    // tab, line feed or carriage return would be normalised to a space by an XML parser unless
    // written as a character reference. The emoji takes two UTF-16 units, and "<Default>" is also
    // the name that a default profile carries in memory.
    std::vector<std::string> const names = {
        "a<b",       "x & y",   "say \"hi\"", "tab\there", "two\nlines", "cr\rhere", "emoji \xF0\x9F\x98\x80",
        "<Default>", " padded "};
    auto database = CreateDefaultDatabase(ShippedMeta(), "");
    Group& material = GroupOf(*database, "Material");
    for (auto const& name : names)
        material.AddDefaultProfile()->m_name = name;
    // Element text has its own trap: a parser turns a literal carriage return into a line feed, so
    // it only survives as a character reference.
    LeafAt(*material.m_profiles[0], "PrintSpeed").m_value = "text\rwith cr";
    std::string const path = Export(*database);

    auto const read = ParseDatabase(ShippedMeta(), path);
    Group& back = GroupOf(*read, "Material");
    ASSERT_EQ(back.m_profiles.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(back.m_profiles[i]->m_name, names[i]) << i;
    EXPECT_EQ(LeafAt(*back.m_profiles[0], "PrintSpeed").m_value, "text\rwith cr");

    // An escaping mistake that the C++ reader undoes again would pass the round trip above.
    // Python's parser sees what the file really says. None of the names contains the separator |.
    auto const result = ProfileTest::Python(R"(
import sys, xml.etree.ElementTree as ET
root = ET.fromstring(open(sys.argv[1], 'rb').read())
for p in root.find('Material').findall('Profile'):
    sys.stdout.buffer.write(p.get('Name').encode('utf-8') + b'|')
)",
                                            path);
    ASSERT_EQ(result.status, 0) << result.output;
    std::string expected;
    for (auto const& name : names)
        expected += name + "|";
    EXPECT_EQ(result.output, expected);
}

TEST(ProfileFileTest, ReadingTolerancesAndOrder)
{
    // Each element carries one deviation from a tidy file: an unknown wrapper, a repeated or
    // nameless profile, an unknown tag, a padded boolean, or a list item under another tag. The
    // expectations below take them group by group.
    auto const database = Read(
        "<Ignored><Slicing><Profile Name=\"inside ignored\"/></Slicing></Ignored>"
        "<MachineSettings><ExtruderConfiguration><Nozzle2Diameter>0.6</Nozzle2Diameter></"
        "ExtruderConfiguration>"
        "<Unknown>kept</Unknown></MachineSettings>"
        "<Slicing>"
        "<Default><SliceThickness>0.1</SliceThickness></Default>"
        "<Default><SliceThickness>0.3</SliceThickness></Default>"
        "<Profile><SliceThickness>9</SliceThickness></Profile>"
        "<Profile Name=\"P\" ReadOnly=\"1\" CanBeDeleted=\"0\"><Extra a=\"1\">t</Extra><SliceThickness>0.25"
        "</SliceThickness><ExportTrevQRXSlices>true</ExportTrevQRXSlices><SliceThickness>7</SliceThickness>"
        "<Tree><Leaf>x</Leaf><Leaf2/></Tree></Profile>"
        "<Anything Name=\"Q\" ReadOnly=\"true \" CanBeDeleted=\"\"/>"
        "</Slicing>"
        "<Material><Profile Name=\"M\"><Hopping><Enabled>true </Enabled></Hopping>"
        "<Retraction><Enabled>false </Enabled></Retraction>"
        "<BedTemperatureControl><Point><BedTemperature>60</BedTemperature></Point></BedTemperatureControl>"
        "</Profile></Material>"
        "<MachineSettings><CustomCodes><StartCode><G28>G28 "
        "X0</G28><Line>M104</Line></StartCode></CustomCodes>"
        "</MachineSettings>");
    EXPECT_EQ(database->m_version, VersionInfo(2, 5));
    // groups in file order, also inside an ignored element; the second MachineSettings is a group of its own
    ASSERT_EQ(database->m_groups.size(), 5u);
    EXPECT_EQ(database->m_groups[0]->GetMeta().m_name, "Slicing");
    EXPECT_EQ(database->m_groups[0]->m_profiles.at(0)->m_name, "inside ignored");
    EXPECT_EQ(database->m_groups[1]->GetMeta().m_name, "MachineSettings");
    EXPECT_EQ(database->m_groups[4]->GetMeta().m_name, "MachineSettings");

    // A single-profile group keeps its content in m_default, with an empty name.
    Profile const& machine = *database->m_groups[1]->m_default;
    EXPECT_EQ(machine.m_name, "");
    ASSERT_EQ(machine.m_entries.size(), 1u); // no completion at the top of a single-profile group
    auto const& extruders = ProfileTest::As<Composite>(*machine.m_entries[0]);
    ASSERT_EQ(extruders.m_entries.size(), 2u); // composites inside are completed
    // Only Nozzle2Diameter was in the file. The first entry comes from the description with its
    // default 0.4 and is placed ahead of the 0.6 that was read.
    EXPECT_EQ(ProfileTest::As<Leaf>(*extruders.m_entries[0]).m_value, "0.4");
    EXPECT_EQ(ProfileTest::As<Leaf>(*extruders.m_entries[1]).m_value, "0.6");
    // An unknown element is not dropped but kept as raw XML, so that a later export can write it
    // back.
    ASSERT_EQ(machine.m_raw.size(), 1u);
    EXPECT_EQ(machine.m_raw[0]->m_text, "kept");

    Group const& slicing = *database->m_groups[2];
    EXPECT_EQ(LeafAt(*slicing.m_default, "SliceThickness").m_value, "0.3"); // the second Default wins
    EXPECT_EQ(slicing.m_default->m_name, "<Default>");
    ASSERT_EQ(slicing.m_profiles.size(), 2u); // the one without a name is skipped
    // Index 0 is P and index 1 is Q. Q came from an element named Anything, so it is the Name
    // attribute and not the tag that makes a profile.
    Profile const& p = *slicing.m_profiles[0];
    EXPECT_EQ(p.m_name, "P");
    // "1" does not count as true for this flag.
    EXPECT_FALSE(p.m_readOnly);
    EXPECT_FALSE(p.m_canBeDeleted);
    ASSERT_EQ(p.m_entries.size(),
              3u); // described order, defaults filled in, the second SliceThickness dropped
    EXPECT_EQ(p.m_entries[0]->GetName(), "SliceThickness");
    // Within a profile the first of two equal entries is kept, 0.25 and not 7. This is the reverse
    // of repeated Default elements, where the later one replaces the earlier.
    EXPECT_EQ(ProfileTest::As<Leaf>(*p.m_entries[0]).m_value, "0.25");
    EXPECT_EQ(ProfileTest::As<Leaf>(*p.m_entries[1]).m_value, "0.1");   // BorderAccuracy default
    EXPECT_EQ(ProfileTest::As<Leaf>(*p.m_entries[2]).m_value, "false"); // hidden: always the default
    ASSERT_EQ(p.m_raw.size(), 2u);
    EXPECT_EQ(p.m_raw[0]->m_tag, "Extra");
    // Raw elements keep their whole subtree, here Leaf and Leaf2 below Tree.
    EXPECT_EQ(p.m_raw[1]->m_children.size(), 2u);
    Profile const& q = *slicing.m_profiles[1];
    EXPECT_EQ(q.m_name, "Q");
    // The trailing space in "true " is accepted, and the empty CanBeDeleted attribute counts as
    // true.
    EXPECT_TRUE(q.m_readOnly);
    EXPECT_TRUE(q.m_canBeDeleted);

    Profile const& m = *database->m_groups[3]->m_profiles.at(0);
    // A padded "true " is turned into "True", whereas "false " is kept as read, including its
    // space.
    EXPECT_EQ(LeafAt(m, "Hopping/Enabled").m_value, "True");
    EXPECT_EQ(LeafAt(m, "Retraction/Enabled").m_value, "false ");
    // The file names the list item Point. It is taken as an item all the same, and its missing
    // PartLayer is filled in with the default 0.
    auto const& bed = ProfileTest::As<List>(*ProfileTest::Find(m, "BedTemperatureControl"));
    ASSERT_EQ(bed.m_items.size(), 1u);
    EXPECT_EQ(LeafAt(ProfileTest::As<Composite>(*bed.m_items[0]), "BedTemperature").m_value, "60");
    EXPECT_EQ(LeafAt(ProfileTest::As<Composite>(*bed.m_items[0]), "PartLayer").m_value, "0");

    // written back: raw after the known entries, raw attributes lost, list items under the template's name
    std::string const text = WrittenText(Export(*database));
    // Flags are written out as they were understood, so ReadOnly="1" comes back as False. The
    // file's true for ExportTrevQRXSlices is gone as well, and Leaf2 gets an opening and a closing
    // tag although it was read as a self-closing one.
    EXPECT_NE(
        text.find(
            "<Profile Name=\"P\" ReadOnly=\"False\" CanBeDeleted=\"False\"><SliceThickness>0.25"
            "</SliceThickness><BorderAccuracy>0.1</BorderAccuracy><ExportTrevQRXSlices>false"
            "</ExportTrevQRXSlices><Extra>t</Extra><Tree><Leaf>x</Leaf><Leaf2></Leaf2></Tree></Profile>"),
        std::string::npos)
        << text;
    // The item that was read under the tag G28 is now a Line, with its text unchanged.
    EXPECT_NE(text.find("<StartCode><Line>G28 X0</Line><Line>M104</Line></StartCode>"), std::string::npos)
        << text;
    EXPECT_NE(
        text.find("<MachineSettings><ExtruderConfiguration><Nozzle1Diameter>0.4</Nozzle1Diameter>"
                  "<Nozzle2Diameter>0.6</Nozzle2Diameter></ExtruderConfiguration><Unknown>kept</Unknown>"
                  "</MachineSettings>"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("JumpSpeed"),
              std::string::npos); // missing at the top of the machine settings: stays missing
}

TEST(ProfileFileTest, EmptyNamedProfileIsNotReadBack)
{
    auto database = CreateDefaultDatabase(ShippedMeta(), "");
    GroupOf(*database, "Support").AddDefaultProfile()->m_name = "";
    std::string const path = Export(*database);
    std::string const text = WrittenText(path);
    std::size_t const support = text.find("<Support>");
    ASSERT_NE(support, std::string::npos) << text;
    // The search starts at the Support group, so a profile in an earlier group cannot satisfy it.
    // Without a Name attribute the element is skipped on reading, which is why the group below is
    // empty.
    EXPECT_NE(text.find("</Default><Profile><", support), std::string::npos) << "written without attributes: " << text;
    auto const read = ParseDatabase(ShippedMeta(), path);
    EXPECT_TRUE(GroupOf(*read, "Support").m_profiles.empty());
}

TEST(ProfileFileTest, FilteredExport)
{
    auto database = CreateDefaultDatabase(ShippedMeta(), "");
    Group& material = GroupOf(*database, "Material");
    Profile* wanted = material.AddDefaultProfile();
    // This profile and the one in Support are not listed in the filter, so the checks can show
    // that they are left out.
    material.AddDefaultProfile();
    GroupOf(*database, "Support").AddDefaultProfile();
    std::vector<int> ids{wanted->GetId()};
    std::string const path = TrevTest::ScratchPath("filtered.bpprof");
    // The filter holds a pointer to ids, so the vector must stay alive during the export. Unlisted
    // profiles are dropped but their groups remain, whereas MachineSettings disappears entirely,
    // which leaves four groups.
    ASSERT_TRUE(ExportDatabase(*database, path, ExportDatabaseFilter{&ids, true}));
    auto read = ParseDatabase(ShippedMeta(), path);
    EXPECT_EQ(read->FindGroup("MachineSettings"), nullptr);
    ASSERT_EQ(read->m_groups.size(), 4u);
    EXPECT_EQ(GroupOf(*read, "Material").m_profiles.size(), 1u);
    EXPECT_EQ(GroupOf(*read, "Material").m_profiles[0]->m_name, wanted->m_name);
    EXPECT_TRUE(GroupOf(*read, "Support").m_profiles.empty());

    // A single-profile group is selected through the id of its default profile, as it has no named
    // ones.
    ids.push_back(GroupOf(*database, "MachineSettings").m_default->GetId());
    ASSERT_TRUE(ExportDatabase(*database, path, ExportDatabaseFilter{&ids, true}));
    read = ParseDatabase(ShippedMeta(), path);
    EXPECT_NE(read->FindGroup("MachineSettings"), nullptr);
}

TEST(ProfileFileTest, UnwritableCharacterFailsAndKeepsTheOldFile)
{
    std::string const path = TrevTest::ScratchPath("keep.bpprof");
    TrevTest::WriteBytes(path, "old contents");
    std::string const folder = std::filesystem::path(path).parent_path().string();
    std::string const stem = std::filesystem::path(path).filename().string();
    // The three fail for different reasons. XML 1.0 does not allow character 7 even as a
    // reference, ED A0 80 encodes the surrogate U+D800, which valid UTF-8 excludes, and the byte
    // FF never occurs in UTF-8.
    for (std::string bad :
         {std::string("bell\x07"), std::string("\xED\xA0\x80 lone surrogate"), std::string("not utf-8 \xFF")})
    {
        auto database = CreateDefaultDatabase(ShippedMeta(), path);
        GroupOf(*database, "Slicing").AddDefaultProfile()->m_name = bad;
        EXPECT_FALSE(ExportDatabase(*database, path));
        EXPECT_EQ(TrevTest::ReadBytes(path), "old contents");
        // Matching by prefix also catches a temporary file whose name is the target's name with
        // something appended.
        EXPECT_EQ(FolderFiles(folder, stem), std::vector<std::string>{stem}); // no temporary file left
    }
}

TEST(ProfileFileTest, MalformedFileIsKeptAsideBeforeTheDefaultsAreShown)
{
    std::string const path = TrevTest::ScratchPath("fdm.bpprof");
    std::string const folder = std::filesystem::path(path).parent_path().string();
    std::string const stem = std::filesystem::path(path).filename().string();
    // Copies left by an earlier run would shift the numbering of the .bad files checked below. The
    // list of names is complete before the first removal, so no directory iteration is disturbed.
    for (auto const& name : FolderFiles(folder, stem))
        std::filesystem::remove(folder + "/" + name);
    std::string const broken = "<FabrivoBuildParameterFile><Slicing><Profile Name=\"mine\">";
    TrevTest::WriteBytes(path, broken);
    std::string warning;
    auto const database = ParseDatabase(ShippedMeta(), path, &warning);
    // The defaults keep the path of the broken file, so a later save would go there. That makes
    // the copy checked below the only lasting trace of the user's content.
    EXPECT_EQ(database->m_path, path);
    EXPECT_EQ(database->m_groups.size(), 5u);
    EXPECT_EQ(TrevTest::ReadBytes(path + ".bad"), broken);
    EXPECT_NE(warning.find(path + ".bad"), std::string::npos) << warning;
    // a second failure does not overwrite the first copy
    ParseDatabase(ShippedMeta(), path, &warning);
    // The broken file itself also stays in place. After two failures there are three files: the
    // original, .bad from the first parse and .bad.2 from the second.
    EXPECT_EQ(FolderFiles(folder, stem), (std::vector<std::string>{stem, stem + ".bad", stem + ".bad.2"}));
    // a missing file gives the defaults without a warning
    warning.clear();
    // The warning was cleared first, because text from the previous call would otherwise be
    // mistaken for one about the missing file.
    ParseDatabase(ShippedMeta(), path + ".missing", &warning);
    EXPECT_EQ(warning, "");
}

TEST(ProfileFileTest, DeepUnknownNestingIsRefused)
{
    // Wraps the given number of unknown U elements inside one another in the default profile of
    // Slicing.
    auto nested = [](int depth) {
        std::string text = "<Slicing><Default>";
        for (int i = 0; i < depth; ++i)
            text += "<U>";
        for (int i = 0; i < depth; ++i)
            text += "</U>";
        return text + "</Default></Slicing>";
    };
    auto const fine = Read(nested(kMaxRawXmlDepth));
    RawXml const* raw = fine->m_groups[0]->m_default->m_raw.at(0).get();
    // The outermost U is already one level, so counting starts at 1 and the innermost element
    // brings it to the full depth.
    int depth = 1;
    while (!raw->m_children.empty())
    {
        raw = raw->m_children[0].get();
        ++depth;
    }
    EXPECT_EQ(depth, kMaxRawXmlDepth);
    // The limit is inclusive: exactly kMaxRawXmlDepth levels are read in full above, and one more
    // makes the whole parse throw.
    EXPECT_THROW(Read(nested(kMaxRawXmlDepth + 1)), TrevSDK::FileIO::MSAXError::MParse);
}

// A save under a file-size limit: the write fails, nothing is sent, the old file stays.
} // namespace
