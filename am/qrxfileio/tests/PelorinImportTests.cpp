/*
 * Reads part and project files, alone and together with property and QRX files, and checks the
 * parts, platforms and instances that appear in the database. PelorinFileReader handles a single
 * file, while HybridParser takes the files gathered in HybridInputFiles and also reports an error
 * or warning text. Much of the checking concerns links: an instance finds its mesh by file
 * identifier, global GUID or name, or keeps a reference when nothing matches. The remaining tests
 * cover support handlers, messages and damaged files.
 */
#include "am/common/objects/ExternalProperties.h"
#include "am/common/objects/IDCard.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxdatabase/UniquePartReference.h"
#include "am/qrxfileio/HybridInputFiles.h"
#include "am/qrxfileio/HybridParser.h"
#include "am/qrxfileio/PelorinFileReader.h"
#include "am/qrxfileio/QRXFileWriter.h"
#include "am/qrxfileio/QRXSupportHandler.h"
#include "testsupport/BoxMesh.h"
#include "testsupport/Command.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/project/SaxProjectObjects.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TrevAM;
namespace fs = std::filesystem;

namespace
{

// The directory comes from a macro set by the build. Tests that need a changed or combined input
// work on copies or on text read from here.
std::string Fixture(std::string const& name)
{
    return std::string(TREV_QRX_TEST_DIR) + "/data/pelorin/" + name;
}

std::string Folder(std::string const& name)
{
    std::string const path = TrevTest::ScratchPath(name);
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// With no third argument the copy keeps the fixture's name; giving one lets a test change the
// spelling of the extension.
std::string CopyInto(std::string const& folder, std::string const& fixture, std::string const& as = "")
{
    std::string const target = folder + "/" + (as.empty() ? fixture : as);
    fs::copy_file(Fixture(fixture), target, fs::copy_options::overwrite_existing);
    return target;
}

// Returns the first match, or nullptr when there is none. The pointer does not own the part and is
// good only while the database keeps it.
UniquePart* PartNamed(Database& database, std::string const& name)
{
    for (auto const& part : database.m_uniqueParts)
        if (part->GetName() == name)
            return part.get();
    return nullptr;
}

// The translation sits at index 3 of the matrix, with axis 0, 1 or 2 choosing x, y or z.
double Translation(PartInstance const& instance, unsigned short axis)
{
    return instance.GetPosition().GetElement(3, axis, false);
}

// The text comes back in braces with upper-case hex digits, even where the fixture writes them in
// lower case.
std::string GlobalId(Object& object)
{
    return GetStringIDGlobal(*object.GetIDCard());
}

} // namespace

TEST(PelorinImport, FixturesAreWellFormedXml)
{
    if (!TrevTest::HaveTool("xmllint"))
        GTEST_SKIP() << "xmllint is not installed";
    for (char const* name :
         {"cube.pelorinpart", "plate.pelorin", "older.pelorin", "unknown-link.pelorin", "by-name.pelorin"})
        EXPECT_EQ(TrevTest::RunCommand("xmllint --noout '" + Fixture(name) + "'"), 0) << name;
}

TEST(PelorinImport, PartFileGivesItsMeshesButNoPlatform)
{
    Database database;
    PelorinFileReader reader(database, false);
    ASSERT_TRUE(reader.ReadFile(Fixture("cube.pelorinpart")));
    // Reading a .pelorinpart file leaves this flag set on the reader, in line with no platform
    // being created.
    EXPECT_TRUE(reader.GetIgnoreDataSets());
    ASSERT_EQ(database.m_uniqueParts.size(), 1u);
    EXPECT_TRUE(database.m_platforms.empty());
    UniquePart& cube = *database.m_uniqueParts.front();
    EXPECT_EQ(cube.GetName(), "Cube");
    ASSERT_NE(cube.GetStl(), nullptr);
    EXPECT_STREQ(cube.GetStl()->GetName(), "Cube");
    // A cube has six faces of two triangles each.
    EXPECT_EQ(cube.GetStl()->GetNumTriangles(), 12u);
    // The part takes the identity of its mesh.
    EXPECT_EQ(GlobalId(cube), "{11111111-2222-4333-8444-000000000001}");
}

TEST(PelorinImport, ProjectWithPartFilePlacesEveryPart)
{
    std::string const folder = Folder("pelorin-project");
    CopyInto(folder, "cube.pelorinpart");
    // The upper-case extension must still be recognised as a project when the folder is walked.
    CopyInto(folder, "plate.pelorin", "Plate.PELORIN");
    DatabaseExternalProperties properties;
    // The key is the GUID of the first instance on the plate. It is written in lower case here and
    // still has to match the identifier that GlobalId reports in upper case.
    properties.GetProperties("{11111111-2222-4333-8444-0000000000b1}", true)->SetProperty<std::string>("Colour", "red");
    ASSERT_TRUE(properties.Save(folder + "/tags.xml"));
    // XML that is no property file; it must be passed over without causing a warning.
    TrevTest::WriteBytes(folder + "/notes.xml", "<notes/>");

    HybridInputFiles files;
    ASSERT_TRUE(files.SetInputFolder(folder));
    Database database;
    HybridParser parser;
    ASSERT_TRUE(parser.Parse(database, files, false));
    std::string text;
    EXPECT_FALSE(parser.GetLastError(text));
    EXPECT_FALSE(parser.GetLastWarning(text));

    // Cube comes from the part file and Block from the project itself.
    ASSERT_EQ(database.m_uniqueParts.size(), 2u);
    UniquePart* cube = PartNamed(database, "Cube");
    UniquePart* block = PartNamed(database, "Block");
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(database.m_platforms.size(), 1u);
    Platform& plate = *database.m_platforms.front();
    EXPECT_EQ(plate.GetName(), "Plate");
    EXPECT_EQ(GlobalId(plate), "{11111111-2222-4333-8444-0000000000AA}");
    EXPECT_TRUE(plate.HasMachine());
    ASSERT_EQ(plate.GetNumPartInstances(), 2u);

    // By the file's identifier: the instance shares the database's own unique part, not a copy.
    PartInstance& left = *plate.GetPartInstanceList()[0];
    EXPECT_EQ(left.GetUniquePart().get(), block);
    EXPECT_EQ(left.GetStl(), block->GetStl());
    EXPECT_EQ(left.GetName(), "Block on the left");
    EXPECT_EQ(GlobalId(left), "{11111111-2222-4333-8444-0000000000B1}");
    EXPECT_DOUBLE_EQ(Translation(left, 0), 250000.0);
    // Shows that the entry from tags.xml reached the instance with the matching GUID.
    ASSERT_NE(left.GetQRXProperties()->GetProperty<std::string>("Colour"), nullptr);
    EXPECT_EQ(*left.GetQRXProperties()->GetProperty<std::string>("Colour"), "red");

    // By the global GUID of a mesh read from the part file.
    PartInstance& second = *plate.GetPartInstanceList()[1];
    EXPECT_EQ(second.GetUniquePart().get(), cube);
    // A link that found its part leaves no reference behind; the instance points to the part
    // directly.
    EXPECT_EQ(second.GetUniquePartReference(), nullptr);
    EXPECT_DOUBLE_EQ(Translation(second, 1), 300000.0);
    EXPECT_TRUE(database.AllObjectsResolved());
}

// A link that gives only a name finds the mesh of that name; one that finds nothing keeps a reference by
// its global GUID, and its instance takes the link's name.
TEST(PelorinImport, LinksByNameAndLinksThatFindNothing)
{
    std::string const folder = Folder("pelorin-by-name");
    CopyInto(folder, "cube.pelorinpart");
    CopyInto(folder, "by-name.pelorin");
    HybridInputFiles files;
    ASSERT_TRUE(files.SetInputFolder(folder));
    Database database;
    HybridParser parser;
    ASSERT_TRUE(parser.Parse(database, files, false));
    UniquePart* cube = PartNamed(database, "Cube");
    ASSERT_NE(cube, nullptr);
    ASSERT_EQ(database.m_platforms.size(), 1u);
    ASSERT_EQ(database.m_platforms[0]->GetNumPartInstances(), 1u);
    EXPECT_EQ(database.m_platforms[0]->GetPartInstanceList()[0]->GetUniquePart().get(), cube);

    Database alone;
    PelorinFileReader reader(alone, false);
    // The reader accepts the unresolved link and still creates the platform with its instance. It
    // is HybridParser that turns the same fixture into an error, as the test of the messages
    // shows.
    ASSERT_TRUE(reader.ReadFile(Fixture("unknown-link.pelorin")));
    ASSERT_EQ(alone.m_platforms.size(), 1u);
    ASSERT_EQ(alone.m_platforms[0]->GetNumPartInstances(), 1u);
    PartInstance const& lost = *alone.m_platforms[0]->GetPartInstanceList()[0];
    EXPECT_EQ(lost.GetName(), "Nowhere");
    ASSERT_NE(lost.GetUniquePartReference(), nullptr);
    // The reference keeps the GUID in the file's lower-case spelling, unlike the texts from
    // GlobalId.
    EXPECT_EQ(lost.GetUniquePartReference()->m_globalGuid, "{11111111-2222-4333-8444-0000000000ff}");
}

TEST(PelorinImport, OlderLayoutPlatformNamesItsMeshById)
{
    Database database;
    // The reader is a temporary and gone after this line; what it read lives on in the database.
    ASSERT_TRUE(PelorinFileReader(database, false).ReadFile(Fixture("older.pelorin")));
    ASSERT_EQ(database.m_uniqueParts.size(), 1u);
    ASSERT_EQ(database.m_platforms.size(), 1u);
    Platform& platform = *database.m_platforms.front();
    EXPECT_TRUE(platform.HasMachine());
    ASSERT_EQ(platform.GetNumPartInstances(), 1u);
    PartInstance& instance = *platform.GetPartInstanceList()[0];
    // Compares the shared pointers themselves, so an equal copy of the part would not do.
    EXPECT_EQ(instance.GetUniquePart(), database.m_uniqueParts.front());
    EXPECT_DOUBLE_EQ(Translation(instance, 2), 100000.0);
    EXPECT_TRUE(database.AllObjectsResolved());
}

TEST(PelorinImport, SupportsGoToTheRegisteredHandlerUnlessReadingTheStructureOnly)
{
    // Counts the support elements handed to it. The overridden method is const, so the counter has
    // to be mutable.
    struct Handler : ISaxProjectObjectHandler
    {
        Handler() : ISaxProjectObjectHandler("Support") {}
        bool _CreateObject(MSAXReader&) const override
        {
            ++created;
            return true;
        }
        mutable int created = 0;
    };
    // Always hands out the same handler object, which lets the test read the count after the
    // reader is gone. Writing plays no part here, hence the null result.
    struct Support : IQRXSupportHandler
    {
        std::shared_ptr<Handler> handler = std::make_shared<Handler>();
        std::shared_ptr<ISaxProjectObject> GetObjectForWriting(MStlBase const*, QRXFileContextWrite const&) override
        {
            return nullptr;
        }
        std::shared_ptr<ISaxProjectObjectHandler> GetHandlerForReading(QRXFileContextRead const&) override
        {
            return handler;
        }
    };
    for (bool const structureOnly : {false, true})
    {
        auto support = std::make_shared<Support>();
        // The registration is global and outlasts the reader, so each round has to undo it.
        SetSupportHandler(support);
        Database database;
        // An EXPECT and not an ASSERT: leaving the test here would skip the reset and keep the
        // handler registered for later tests.
        EXPECT_TRUE(PelorinFileReader(database, structureOnly).ReadFile(Fixture("cube.pelorinpart")));
        SetSupportHandler(nullptr);
        // The cube fixture holds one support, so a full read creates one object and a read of the
        // structure alone none. Each round has its own Support, so the count starts at 0.
        EXPECT_EQ(support->handler->created, structureOnly ? 0 : 1) << structureOnly;
        EXPECT_EQ(database.m_uniqueParts.size(), 1u);
    }
    // Without a registered handler the element is passed over.
    Database database;
    EXPECT_TRUE(PelorinFileReader(database, false).ReadFile(Fixture("cube.pelorinpart")));
}

TEST(PelorinImport, MessagesNameTheFileThatFailed)
{
    std::string const folder = Folder("pelorin-messages");
    std::string const part = CopyInto(folder, "cube.pelorinpart");
    std::string const project = CopyInto(folder, "plate.pelorin");
    std::string const unknown = CopyInto(folder, "unknown-link.pelorin");
    std::string const badProperties = folder + "/broken.xml";

    struct Case
    {
        char const* name;
        std::vector<std::string> projects;
        std::vector<std::string> propertyFiles;
        bool parses;
        std::string error;
        std::string warning;
    };
    // Never created on disk. AddFile accepts it by its extension, and the failure shows only when
    // Parse opens it.
    std::string const missing = folder + "/gone.pelorin";
    // A missing project or an unresolved link fails the parse with an error, while an unreadable
    // property file gives just a warning and the parse succeeds. That last case lists the cube's
    // part file beside the plate, because the plate's second link would otherwise stay unresolved
    // and hide the warning behind an error.
    Case const cases[] = {
        {"missing file", {missing}, {}, false, "Cannot load data file" + missing + " for preprocessing.", ""},
        {"unknown link", {unknown}, {}, false, "Error parsing data files. Not all objects resolved", ""},
        {"unloadable property file",
         {part, project},
         {badProperties},
         true,
         "",
         "Cannot load configuration file" + badProperties + " for preprocessing."},
    };
    for (Case const& c : cases)
    {
        HybridInputFiles files;
        for (auto const& path : c.projects)
            ASSERT_TRUE(files.AddFile(path)) << c.name;
        for (auto const& path : c.propertyFiles)
        {
            // Valid when collected, damaged by the time it is read.
            DatabaseExternalProperties valid;
            valid.GetProperties("{11111111-2222-4333-8444-0000000000c1}", true)->SetProperty<std::string>("A", "b");
            ASSERT_TRUE(valid.Save(path));
            ASSERT_TRUE(files.AddFile(path)) << c.name;
            // Properties is not closed before the outer end tag, so the file is no longer
            // well-formed.
            TrevTest::WriteBytes(path, "<ExternalPropertyFile><Properties ID=\"x\"></ExternalPropertyFile>");
        }
        Database database;
        HybridParser parser;
        EXPECT_EQ(parser.Parse(database, files, false), c.parses) << c.name;
        std::string text;
        EXPECT_EQ(parser.GetLastError(text), !c.error.empty()) << c.name;
        EXPECT_EQ(text, c.error) << c.name;
        // The same string is used for both calls. After the missing file it still holds the error
        // text, so GetLastWarning has to empty it as well as return false.
        EXPECT_EQ(parser.GetLastWarning(text), !c.warning.empty()) << c.name;
        EXPECT_EQ(text, c.warning) << c.name;
    }
}

TEST(PelorinImport, DamagedFileAddsNothing)
{
    std::string const whole = TrevTest::ReadBytes(Fixture("plate.pelorin"));
    std::string const folder = Folder("pelorin-damaged");
    struct Case
    {
        char const* name;
        std::string text;
    };
    std::string badMatrix = whole;
    // Overwrites the first 250000 in the text, a translation value, with a word that parses as a
    // number but is not finite. Should the fixture lose that value, find gives npos and replace
    // throws, so the case cannot pass unnoticed.
    badMatrix.replace(badMatrix.find("250000"), 6, "nan");
    std::string badGuid = whole;
    // Replaces the ten characters {11111111- and leaves the rest, giving an identifier that starts
    // with {not-a-guid2222.
    badGuid.replace(badGuid.find("{11111111-2222-4333-8444-0000000000b2}"), 10, "{not-a-guid");
    // The cuts end the text halfway and 20 characters after the start of the first TrevBase64Data,
    // so reading stops with objects already begun.
    Case const cases[] = {{"cut in the middle", whole.substr(0, whole.size() / 2)},
                          {"cut in the first mesh", whole.substr(0, whole.find("TrevBase64Data") + 20)},
                          {"transformation not finite", badMatrix},
                          {"instance GUID no GUID", badGuid},
                          {"empty", ""}};
    for (Case const& c : cases)
    {
        std::string const path = folder + "/damaged.pelorin";
        TrevTest::WriteBytes(path, c.text);
        Database database;
        // A part from before the read shows that a failure neither adds anything nor disturbs what
        // the database already held.
        database.AddUniquePart()->SetName("kept");
        EXPECT_FALSE(PelorinFileReader(database, false).ReadFile(path)) << c.name;
        ASSERT_EQ(database.m_uniqueParts.size(), 1u) << c.name;
        EXPECT_EQ(database.m_uniqueParts.front()->GetName(), "kept") << c.name;
        // In the cases of the bad matrix and the bad GUID the meshes before the fault are intact,
        // so whatever was read up to there has to be held back or withdrawn.
        EXPECT_TRUE(database.m_platforms.empty()) << c.name;
    }
}

TEST(PelorinImport, QrxFilesAreReadBesidePelorinFiles)
{
    std::string const folder = Folder("pelorin-qrx");
    CopyInto(folder, "cube.pelorinpart");
    {
        Database source;
        auto part = source.AddUniquePart();
        TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 50000, 50000, 50000);
        part->SetName("Saved");
        source.AddPlatform()->AddPartInstance(part);
        QRXFileWriter writer;
        // The writer is given a plain pointer, so the database has to outlive the call to
        // WriteFile.
        writer.m_database = &source;
        ASSERT_TRUE(writer.WriteFile(folder + "/saved.orvk"));
    }
    HybridInputFiles files;
    ASSERT_TRUE(files.SetInputFolder(folder));
    Database database;
    HybridParser parser;
    ASSERT_TRUE(parser.Parse(database, files, true));
    EXPECT_TRUE(parser.meshOptionFlag);
    EXPECT_NE(PartNamed(database, "Cube"), nullptr);
    EXPECT_NE(PartNamed(database, "Saved"), nullptr);
    // The one platform comes from the QRX file, since the part file brings none.
    EXPECT_EQ(database.m_platforms.size(), 1u);
}

TEST(PelorinImport, LinksNeverBorrowAMeshOfAnotherDatabase)
{
    // Stays alive for the whole test and holds a mesh with exactly the GUID the plate asks for, so
    // a lookup reaching beyond its own database would find it.
    Database other;
    ASSERT_TRUE(PelorinFileReader(other, false).ReadFile(Fixture("cube.pelorinpart")));
    Database database;
    ASSERT_TRUE(PelorinFileReader(database, false).ReadFile(Fixture("plate.pelorin")));
    ASSERT_EQ(database.m_platforms.size(), 1u);
    // Index 1 is the instance that links to the cube by global GUID; the first one uses a mesh
    // from the project itself.
    PartInstance& linked = *database.m_platforms.front()->GetPartInstanceList()[1];
    EXPECT_EQ(linked.GetStl(), nullptr);
    ASSERT_NE(linked.GetUniquePartReference(), nullptr);
    EXPECT_EQ(linked.GetUniquePartReference()->m_globalGuid, "{11111111-2222-4333-8444-000000000001}");
    // The open reference is visible to callers here, although ReadFile itself reported success.
    EXPECT_FALSE(database.AllObjectsResolved());
}
