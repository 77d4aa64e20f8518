/*
 * Writes projects with the QRX writer, reads them back into another Database and compares the two,
 * so that writer and reader are held against each other. ExpectSameProject walks platforms and
 * instances by position and hands the unique part of each instance to ExpectSamePart. The
 * parameterized test does this for an archive, for plain XML and for a project whose parts stand
 * in files of their own. The tests after it change the written text, the order of the objects or
 * the parts at hand, and look at what the reader makes of that. Each test builds its own databases
 * and works on files under TrevTest::ScratchPath.
 */
#include "QRXTestSupport.h"

#include "am/machines/MachineParameters.h"
#include "am/qrxdatabase/UniquePartSliceDataCache.h"
#include "am/qrxfileio/FileIO.h"
#include "am/qrxfileio/QRXFileReader.h"
#include "am/qrxfileio/QRXFileWriter.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceContour.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "testsupport/Admesh.h"
#include "testsupport/Command.h"

#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{

// The keys, types and deleted marks of a set, to show where two sets part.
std::string Keys(PersistentProperties const& properties)
{
    // An entry comes out as its key with the type in brackets, and ",deleted" after the type where
    // it is marked. Values are not shown, so two sets that differ in a value only give the same
    // text here.
    std::string keys;
    for (auto const& [key, value] : properties.GetEntries())
        keys += key + "(" + value->GetType() + (value->IsDeleted() ? ",deleted" : "") + ") ";
    return keys;
}

using TrevAM::Database;
using TrevAM::PartInstance;
using TrevAM::Platform;
using TrevAM::UniquePart;

// Gives each group as one string under its identifier: a group "Clamps" with the members A and B
// becomes "Clamps:A,B,". As the map is keyed by identifier, the order of the groups does not count
// when two results are compared, but the order of the members within a group does.
std::map<std::string, std::string> GroupsOf(Platform& platform)
{
    std::map<std::string, std::string> groups;
    for (auto const& group : platform.GetGroups().GetGroups())
    {
        std::vector<PartInstance*> members;
        group->GetParts(members);
        std::string names = group->GetName() + ":";
        for (PartInstance* member : members)
            names += member->GetName() + ",";
        groups[group->GetIdentifier()] = names;
    }
    return groups;
}

// Compares a part by its figures, not point by point: the number of triangles, the number of
// slices and their heights. A mesh that was moved but kept its triangles passes here, which is why
// the round trip test compares the cube's extremes itself. A failed ASSERT leaves this function
// only; the caller goes on with the next instance.
void ExpectSamePart(UniquePart& written, UniquePart& read)
{
    EXPECT_EQ(read.GetName(), written.GetName());
    EXPECT_EQ(TrevAM::GetStringIDGlobal(*read.GetIDCard()), TrevAM::GetStringIDGlobal(*written.GetIDCard()));
    // A pending transformation is written as the transformed mesh, not as a property.
    PersistentProperties expected = *written.GetQRXProperties();
    // Taken out of a copy, so the written part keeps its own set.
    expected.RemoveProperty("TempTransform", false);
    EXPECT_EQ(*read.GetQRXProperties(), expected) << Keys(*read.GetQRXProperties()) << "/ " << Keys(expected);
    // Both must have a mesh or neither. The ASSERT ends the comparison when only one has, before
    // the null one would be used below; the slice stacks are treated the same way.
    ASSERT_EQ(read.GetStl() != nullptr, written.GetStl() != nullptr);
    if (written.GetStl() != nullptr)
        EXPECT_EQ(read.GetStl()->GetNumTriangles(), written.GetStl()->GetNumTriangles());
    ASSERT_EQ(read.GetSliceStack() != nullptr, written.GetSliceStack() != nullptr);
    if (written.GetSliceStack() != nullptr)
    {
        ASSERT_EQ(read.GetSliceStack()->GetNumSlices(), written.GetSliceStack()->GetNumSlices());
        for (unsigned long i = 0; i < written.GetSliceStack()->GetNumSlices(); ++i)
            EXPECT_EQ(read.GetSliceStack()->GetSliceZPosition(i), written.GetSliceStack()->GetSliceZPosition(i));
    }
}

/// Names, GUIDs, positions bit for bit, properties, groups, machines and the parts of every instance.
void ExpectSameProject(Database& written, Database& read)
{
    // Has to be fatal: the loop below indexes both lists by the size of the written one and would
    // run past the end of a shorter one. Platforms are matched by position, so their order is part
    // of what is compared.
    ASSERT_EQ(read.m_platforms.size(), written.m_platforms.size());
    for (std::size_t p = 0; p < written.m_platforms.size(); ++p)
    {
        Platform& w = *written.m_platforms[p];
        Platform& r = *read.m_platforms[p];
        // Puts the platform's name, and further down the instance's, into each failure message,
        // also into those from ExpectSamePart, which does not know the instance it was called for.
        SCOPED_TRACE(w.GetName());
        EXPECT_EQ(r.GetName(), w.GetName());
        EXPECT_EQ(TrevAM::GetStringIDGlobal(*r.GetIDCard()), TrevAM::GetStringIDGlobal(*w.GetIDCard()));
        EXPECT_EQ(*r.GetQRXProperties(), *w.GetQRXProperties())
            << Keys(*r.GetQRXProperties()) << "/ " << Keys(*w.GetQRXProperties());
        EXPECT_EQ(r.HasMachine(), w.HasMachine());
        EXPECT_EQ(GroupsOf(r), GroupsOf(w));
        ASSERT_EQ(r.GetNumPartInstances(), w.GetNumPartInstances());
        for (std::size_t i = 0; i < w.GetNumPartInstances(); ++i)
        {
            PartInstance& wi = *w.GetPartInstanceList()[i];
            PartInstance& ri = *r.GetPartInstanceList()[i];
            SCOPED_TRACE(wi.GetName());
            EXPECT_EQ(ri.GetName(), wi.GetName());
            EXPECT_EQ(TrevAM::GetStringIDGlobal(*ri.GetIDCard()), TrevAM::GetStringIDGlobal(*wi.GetIDCard()));
            for (unsigned short row = 0; row < 4; ++row)
                for (unsigned short column = 0; column < 4; ++column)
                {
                    // Compared as bytes because == is looser in one place and stricter in another:
                    // it takes 0.0 and -0.0 for equal, and a NaN for different from itself.
                    double const a = wi.GetPosition().GetElement(row, column, false);
                    double const b = ri.GetPosition().GetElement(row, column, false);
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << row << "," << column;
                }
            // The instance must hold its part directly. A reference that is still there marks an
            // instance whose part was not found, as the test of reading by GUID without part files
            // shows.
            EXPECT_EQ(ri.GetUniquePartReference(), nullptr);
            ExpectSamePart(*wi.GetUniquePart(), *ri.GetUniquePart());
        }
    }
    EXPECT_TRUE(read.AllObjectsResolved());
}

// One way to write a project. The three flags are copied into the writer's options as they stand,
// and they also choose which checks are made on the written file.
struct Form
{
    // Becomes the last part of the test's name, so it must differ from form to form and hold
    // nothing but ASCII letters, digits and underscores, as GoogleTest demands.
    char const* name;
    // Goes into general.passedOnFlag. When it is true the file itself is XML and xmllint can read
    // it; when it is false the file is an archive that unzip can test.
    bool plainXML;
    // Goes into partInstances.instancesOnly: the instances name their unique parts instead of
    // containing them.
    bool byGuid;
    // Goes into partInstances.withUniqueParts. Together with byGuid it puts each unique part into
    // a file of its own beside the project.
    bool separateFiles;
};

// Carries the parameter and no state. The plain TEST cases below share its name but not the class;
// GoogleTest runs the parameterized ones as the suite "Forms/QRXRoundTrip", so the two kinds do
// not meet in one suite.
class QRXRoundTrip : public ::testing::TestWithParam<Form>
{
};

// Measures the cube, writes the project, has other programs look at the file, then reads it back
// and compares. The tools come before the reader, so that a mistake which writer and reader have
// in common can still show.
TEST_P(QRXRoundTrip, ReadsBackWhatWasWritten)
{
    Form const form = GetParam();
    Database written;
    QRXTest::MakeProject(written);
    // The pending transformation is written as the transformed mesh.
    auto cube = written.m_platforms[0]->GetPartInstanceList()[2]->GetUniquePart();
    // Taken before writing and without the pending transformation. The last two figures are
    // compared at the end with those of the mesh that was read.
    long ext[6] = {};
    ASSERT_TRUE(cube->GetExtremes(ext[0], ext[1], ext[2], ext[3], ext[4], ext[5]));

    // A folder for this test alone, since the part files are put beside the project under the
    // names of the parts.
    std::string const folder = TrevTest::ScratchPath("folder");
    std::filesystem::create_directories(folder);
    std::string const path = folder + "/project.TrevQRX";
    TrevAM::QRXFileWriter writer;
    // The writer is given a plain pointer, so the database has to live until WriteFile is done.
    writer.m_database = &written;
    writer.general.passedOnFlag = form.plainXML;
    writer.partInstances.instancesOnly = form.byGuid;
    writer.partInstances.withUniqueParts = form.separateFiles;
    ASSERT_TRUE(writer.WriteFile(path));
    EXPECT_EQ(writer.GetResult(), 0);
    // Writing leaves the cube its pending transformation.
    ASSERT_NE(cube->GetTransformation(), nullptr);
    EXPECT_FALSE(cube->GetTransformation()->IsIdentity());
    // This is the property that ExpectSamePart removes from the expected set: the written part
    // still has it, the part read back does not.
    EXPECT_TRUE(cube->GetQRXProperties()->HasProperty("TempTransform"));

    if (form.plainXML)
        EXPECT_EQ(TrevTest::RunTool("xmllint --noout '" + path + "'").status, 0);
    else
    {
        // The script looks at the archive as such, and unzip -t unpacks each entry and tests its
        // checksum.
        EXPECT_EQ(TrevTest::RunTool(QRXTest::Script() + " check-archive '" + path + "'").status, 0);
        EXPECT_EQ(TrevTest::RunTool("unzip -tq '" + path + "'").status, 0);
    }
    if (form.separateFiles)
    {
        // The files carry the names of the parts and the extension of the project.
        EXPECT_TRUE(std::filesystem::exists(folder + "/Bracket.TrevQRX"));
        EXPECT_TRUE(std::filesystem::exists(folder + "/Cube.TrevQRX"));
    }

    Database read;
    // Starts at a value other than 0, so that the 0 expected below must have been set by the
    // reader.
    std::int32_t result = -1;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read, &result));
    EXPECT_EQ(result, 0);
    // The cube's pending transformation went into its mesh.
    ExpectSameProject(written, read);
    long back[6] = {};
    auto readCube = read.m_platforms[0]->GetPartInstanceList()[2]->GetUniquePart();
    ASSERT_TRUE(readCube->GetExtremes(back[0], back[1], back[2], back[3], back[4], back[5]));
    // The pending transformation moves the cube by 50000 along the last axis. Extremes of 0 and
    // 10000, for example, have to come back as 50000 and 60000.
    EXPECT_EQ(back[4], ext[4] + 50000);
    EXPECT_EQ(back[5], ext[5] + 50000);
}

// Three of the eight combinations of the flags. References by GUID without part files are missing
// on purpose: such a file leaves its instances unresolved when read alone, so ExpectSameProject
// could not hold, and a test below handles it. A full name reads
// "Forms/QRXRoundTrip.ReadsBackWhatWasWritten/Archive".
INSTANTIATE_TEST_SUITE_P(Forms, QRXRoundTrip,
                         ::testing::Values(Form{"Archive", false, false, false}, Form{"PlainXML", true, false, false},
                                           Form{"PartFiles", false, true, true}),
                         [](auto const& info) { return std::string(info.param.name); });

// Sends a mesh through the project file and out again as STL, then lets admesh measure both that
// file and the STL file it is compared with. It relies on MakeProject placing the part made from
// that STL file as the first instance.
TEST(QRXRoundTrip, AnExportedMeshGivesAdmeshTheFiguresOfItsSource)
{
    if (!TrevTest::HaveTool("admesh"))
        GTEST_SKIP() << "admesh is not installed";
    Database written;
    QRXTest::MakeProject(written);
    std::string const path = TrevTest::ScratchPath("project.TrevQRX");
    ASSERT_TRUE(TrevAM::FileIO::WriteTrevQRX(path, written));
    Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read));
    std::string const out = TrevTest::ScratchPath("bracket.stl");
    ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStlMM(
        read.m_platforms[0]->GetPartInstanceList()[0]->GetUniquePart()->GetStl(), out));
    std::string source, exported;
    TrevTest::RunAdmesh(QRXTest::Stl("openscad_example002_ascii.stl"), &source);
    TrevTest::RunAdmesh(out, &exported);
    auto const a = TrevTest::ParseAdmeshReport(source);
    auto const b = TrevTest::ParseAdmeshReport(exported);
    // The counts must agree exactly; the extents may differ by 0.001 and the volume by one
    // percent, so a volume of 5000 allows 50. The volume's absolute value is taken because admesh
    // reports a negative one for a mesh turned inside out, and a tolerance must not be negative.
    EXPECT_EQ(b.facets, a.facets);
    EXPECT_EQ(b.parts, a.parts);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(b.min[k], a.min[k], 1e-3);
        EXPECT_NEAR(b.max[k], a.max[k], 1e-3);
    }
    EXPECT_NEAR(b.volume, a.volume, 1e-2 * std::abs(a.volume));
}

// The path of a unique part's file may stand in double quotes and its extension in capitals.
TEST(QRXRoundTrip, PartFilesAreFoundThroughQuotedPathsAndCapitalExtensions)
{
    Database written;
    QRXTest::MakeProject(written);
    std::string const folder = TrevTest::ScratchPath("folder");
    std::filesystem::create_directories(folder);
    std::string const path = folder + "/project.TrevQRX";
    TrevAM::QRXFileWriter writer;
    writer.m_database = &written;
    // Plain XML, because the paths are replaced in the text of the file below.
    writer.general.passedOnFlag = true;
    writer.partInstances.instancesOnly = true;
    writer.partInstances.withUniqueParts = true;
    ASSERT_TRUE(writer.WriteFile(path));
    std::string xml = TrevTest::ReadBytes(path);
    // Replaces the first occurrence only. A failed ASSERT leaves just the lambda, not the test,
    // and it compiles here only because the lambda returns nothing.
    auto replace = [&xml](std::string const& from, std::string const& to) {
        std::size_t const at = xml.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        xml.replace(at, from.size(), to);
    };
    replace("<Path>Bracket.TrevQRX</Path>", "<Path>\"Bracket.TrevQRX\"</Path>");
    replace("<Path>Cube.TrevQRX</Path>", "<Path>Cube.TREVQRX</Path>");
    // The file is renamed along with its path in the XML, so that it is also found where the file
    // system tells capitals apart. The bracket's file keeps its name: the quotes stand in the XML
    // alone.
    std::filesystem::rename(folder + "/Cube.TrevQRX", folder + "/Cube.TREVQRX");
    TrevTest::WriteBytes(path, xml);
    Database read;
    std::int32_t result = -1;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read, &result));
    EXPECT_EQ(result, 0);
    ExpectSameProject(written, read);
}

TEST(QRXRoundTrip, PartsOfOneNameGetFilesOfTheirOwn)
{
    Database written;
    for (int i = 0; i < 2; ++i)
    {
        // The two boxes are 1000 and 2000 wide but have 12 triangles each, so ExpectSameProject
        // tells the parts apart by their GUIDs, not by their meshes.
        auto part = written.AddUniquePart();
        TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 1000 * (i + 1), 1000, 1000);
        part->SetName("Bracket");
        if (written.m_platforms.empty())
            written.AddPlatform();
        written.m_platforms[0]->AddPartInstance(part);
    }
    std::string const folder = TrevTest::ScratchPath("folder");
    std::filesystem::create_directories(folder);
    TrevAM::QRXFileWriter writer;
    writer.m_database = &written;
    writer.partInstances.instancesOnly = true;
    writer.partInstances.withUniqueParts = true;
    ASSERT_TRUE(writer.WriteFile(folder + "/p.TrevQRX"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/Bracket.TrevQRX"));
    // The first part keeps the plain file name and the second gets a number. The number belongs to
    // the file only: ExpectSameProject below expects both parts to be called "Bracket" again.
    EXPECT_TRUE(std::filesystem::exists(folder + "/Bracket(2).TrevQRX"));
    Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(folder + "/p.TrevQRX", read));
    ExpectSameProject(written, read);

    // Names that differ in case only name one file on some file systems: they are made unique too.
    TrevAM::Platform::PartInstances instances;
    written.m_platforms[0]->GetPartInstances(instances);
    // The last instance holds the second part, as the instances were added in the order of the
    // loop.
    instances.back()->GetUniquePart()->SetName("BRACKET");
    // A new folder, so that the files of the first write cannot satisfy the checks below.
    std::string const cased = TrevTest::ScratchPath("cased");
    std::filesystem::create_directories(cased);
    TrevAM::QRXFileWriter again;
    again.m_database = &written;
    again.partInstances.instancesOnly = true;
    again.partInstances.withUniqueParts = true;
    ASSERT_TRUE(again.WriteFile(cased + "/p.TrevQRX"));
    EXPECT_TRUE(std::filesystem::exists(cased + "/Bracket.TrevQRX"));
    EXPECT_TRUE(std::filesystem::exists(cased + "/BRACKET(2).TrevQRX"));
}

// The objects are written in the database's order, whatever their places in memory, so a project read back
// lists its meshes and unique parts as they were saved, and the same project gives the same file.
TEST(QRXRoundTrip, MeshesAndUniquePartsComeBackInTheDatabasesOrder)
{
    Database written;
    for (int i = 0; i < 4; ++i)
    {
        // Mesh i gets i + 1 boxes and part i its own name, so the listing shows the place of each
        // object.
        MStlBase* mesh = written.AddStl();
        for (int box = 0; box <= i; ++box) // 12, 24, 36, 48 triangles
            TrevTest::AddBox(*mesh, 2000 * box, 0, 0, 2000 * box + 1000, 1000, 1000);
        auto part = written.AddUniquePart();
        TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 1000, 1000, 1000);
        part->SetName("Part " + std::to_string(i));
    }
    // Listed from the highest address down, so that an order by address would reverse them.
    std::sort(written.m_stls.begin(), written.m_stls.end(),
              [](auto const& a, auto const& b) { return std::greater<>()(a->Get(), b->Get()); });
    // std::greater gives a total order even for pointers to unrelated objects, which the plain >
    // operator does not promise.
    std::sort(written.m_uniqueParts.begin(), written.m_uniqueParts.end(),
              [](auto const& a, auto const& b) { return std::greater<>()(a.get(), b.get()); });
    // Meshes by number of triangles, then parts by name. The order after sorting depends on the
    // addresses and may change from run to run, so the expected list is taken from the sorted
    // database and not written down.
    auto listing = [](Database& database) {
        std::vector<std::string> items;
        for (auto const& mesh : database.m_stls)
            items.push_back(std::to_string(mesh->Get()->GetNumTriangles()));
        for (auto const& part : database.m_uniqueParts)
            items.push_back(part->GetName());
        return items;
    };
    std::string const path = TrevTest::ScratchPath("ordered.TrevQRX");
    TrevAM::QRXFileWriter writer;
    writer.m_database = &written;
    writer.general.passedOnFlag = true;
    ASSERT_TRUE(writer.WriteFile(path));
    Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read));
    EXPECT_EQ(listing(read), listing(written));
}

TEST(QRXRoundTrip, ByGuidWithoutPartFilesLeavesTheInstancesToTheDatabase)
{
    Database written;
    QRXTest::MakeProject(written);
    std::string const path = TrevTest::ScratchPath("p.TrevQRX");
    TrevAM::QRXFileWriter writer;
    writer.m_database = &written;
    writer.general.passedOnFlag = true;
    writer.partInstances.instancesOnly = true;
    ASSERT_TRUE(writer.WriteFile(path));
    std::string const xml = TrevTest::ReadBytes(path);
    // No unique part is embedded, only the texts that name it. The search counts on the writer
    // putting no blanks between the two tags.
    EXPECT_EQ(xml.find("<UniquePart><Trev"), std::string::npos);
    EXPECT_NE(xml.find("RevisionGuid"), std::string::npos);

    // Read beside the parts it names, the instances link to them.
    Database target;
    // The target gets the very part objects of the written database, so the pointers can be
    // compared below.
    for (auto const& part : written.m_uniqueParts)
        target.AddUniquePart(part);
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, target));
    EXPECT_TRUE(target.AllObjectsResolved());
    EXPECT_EQ(target.m_platforms.back()->GetPartInstanceList()[0]->GetUniquePart(),
              written.m_platforms.back()->GetPartInstanceList()[0]->GetUniquePart());

    Database alone;
    // Reading succeeds although no part is found. Whether the instances have their parts must be
    // asked separately, with AllObjectsResolved.
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, alone));
    EXPECT_FALSE(alone.AllObjectsResolved());

    // Saved again without its parts, the project still names them: an unresolved instance writes the
    // texts of its reference, each only when it is not empty, and is found again beside the parts.
    auto const& instances = alone.m_platforms.back()->GetPartInstanceList();
    ASSERT_GE(instances.size(), 2u);
    ASSERT_NE(instances[0]->GetUniquePartReference(), nullptr);
    // Without its revision this instance can be found again only by what is left of its reference.
    instances[0]->GetUniquePartReference()->m_revisionGuid.clear();
    std::string const again = TrevTest::ScratchPath("again.TrevQRX");
    TrevAM::QRXFileWriter rewriter;
    rewriter.m_database = &alone;
    rewriter.general.passedOnFlag = true;
    rewriter.partInstances.instancesOnly = true;
    ASSERT_TRUE(rewriter.WriteFile(again));
    // The children of every instance's "UniquePart", in file order.
    std::vector<std::vector<std::string>> children;
    std::string const rewritten = TrevTest::ReadBytes(again);
    // The lazy match ends at the first closing tag, and as "." does not match a line break the
    // element must stand on one line. The second pattern takes opening tags without attributes:
    // "<Name>x</Name>" gives "Name" once.
    std::regex const element("<UniquePart>(.*?)</UniquePart>"), child("<([A-Za-z]+)>");
    for (auto e = std::sregex_iterator(rewritten.begin(), rewritten.end(), element); e != std::sregex_iterator(); ++e)
    {
        // Kept in a variable because the iterators and their matches point into the string they
        // search.
        std::string const inner = (*e)[1];
        children.emplace_back();
        for (auto c = std::sregex_iterator(inner.begin(), inner.end(), child); c != std::sregex_iterator(); ++c)
            children.back().push_back((*c)[1]);
    }
    std::vector<std::string> const all{"RevisionGuid", "GlobalGuid", "Name"};
    // The layers' instance lost its revision above; the second cube has no name of its own.
    EXPECT_EQ(children, (std::vector<std::vector<std::string>>{
                            all, all, all, {"GlobalGuid", "Name"}, {"RevisionGuid", "GlobalGuid"}}));
    Database beside;
    for (auto const& part : written.m_uniqueParts)
        beside.AddUniquePart(part);
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(again, beside));
    auto const& found = beside.m_platforms.back()->GetPartInstanceList();
    auto const& original = written.m_platforms.back()->GetPartInstanceList();
    // A missing instance has to end the test here, as the loop indexes both lists. Instance 0 is
    // now found without a revision and instance 1 without a name.
    ASSERT_EQ(found.size(), original.size());
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ(found[i]->GetUniquePart(), original[i]->GetUniquePart()) << i;
}

} // namespace

// The slices a unique part keeps in its cache travel with its properties and come back when it is read.
TEST(QRXRoundTrip, AUniquePartsCachedSlicesComeBack)
{
    Database written;
    auto part = written.AddUniquePart();
    TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 1000, 1000, 1000);
    TrevAM::UniquePartSliceDataCache* cache = part->GetCachedSliceData(true);
    cache->ActivateSliceCaching(true);
    CachedSliceStackKeyInfo key;
    key.Init(SliceDataCaching::CacheTypeSlicingUniquePart, *part->GetIDCard(), nullptr,
             M2DSliceZAreaTypeInfo{});
    // The entry is made under its key first, then given a stack, and only then a slice.
    CachedSliceStack* cached = cache->AddCachedSliceStack(key);
    cached->SetSliceStack({boost::shared_ptr<M2DSliceStack>(new M2DSliceStack())}, M2DSliceZAreaTypeInfo{},
                          nullptr);
    M2DSlice layer;
    M2DSliceContour* contour = layer.GetBorderUpdate()->AddNewContour();
    contour->AppendPoint(1, 2);
    contour->AppendPoint(3, 4);
    contour->AppendPoint(5, 6);
    cached->SetSlice(layer, M2DSliceZArea(700), nullptr);
    written.AddPlatform()->AddPartInstance(part);
    std::string const path = TrevTest::ScratchPath("cached.TrevQRX");
    ASSERT_TRUE(TrevAM::FileIO::WriteTrevQRX(path, written));

    Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read));
    ASSERT_EQ(read.m_uniqueParts.size(), 1u);
    // The cast selects the const member, so that asking for the cache cannot change the part under
    // test.
    TrevAM::UniquePartSliceDataCache const* back =
        static_cast<UniquePart const&>(*read.m_uniqueParts[0]).GetCachedSliceData();
    ASSERT_NE(back, nullptr);
    // Checks that the one entry is there; its layer and points are not compared.
    EXPECT_EQ(back->GetSize(), 1u);
}

// A group element without an identifier is no group: another program's file reads without it.
TEST(QRXRoundTrip, AGroupWithoutAnIdentifierIsLeftOut)
{
    Database written;
    auto const platform = written.AddPlatform();
    platform->GetGroups().AddGroup("{00000000-0000-4000-8000-000000000001}", "First");
    platform->GetGroups().AddGroup("{00000000-0000-4000-8000-000000000002}", "Second");
    TrevAM::QRXFileWriter writer;
    writer.m_database = &written;
    // Plain XML, so that the attribute can be cut out of the text.
    writer.general.passedOnFlag = true;
    std::string const path = TrevTest::ScratchPath("groups.TrevQRX");
    ASSERT_TRUE(writer.WriteFile(path));
    std::string text = TrevTest::ReadBytes(path);
    // Only the attribute goes; the element of the first group stays in the file with its name.
    std::string const first = "GroupID=\"{00000000-0000-4000-8000-000000000001}\"";
    ASSERT_NE(text.find(first), std::string::npos) << text;
    text.replace(text.find(first), first.size(), "");
    TrevTest::WriteBytes(path, text);

    Database read;
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, read));
    ASSERT_EQ(read.m_platforms.size(), 1u);
    auto const& groups = read.m_platforms[0]->GetGroups().GetGroups();
    // The file still reads, and the group after the incomplete one is kept.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->GetName(), "Second");
}

// An instance named by GUID finds the unique part of its revision, also when another part shares the
// global GUID and comes first.
TEST(QRXRoundTrip, AnInstanceByGuidFindsThePartOfItsRevision)
{
    Database written;
    auto first = written.AddUniquePart();
    TrevTest::AddBox(*first->GetStl(), 0, 0, 0, 1000, 1000, 1000);
    first->SetName("First");
    auto second = written.AddUniquePart();
    TrevTest::AddBox(*second->GetStl(), 0, 0, 0, 2000, 1000, 1000);
    second->SetName("Second");
    // Both parts now have one global GUID and differ in their revision. As the target below lists
    // the first part ahead of the second, a search by global GUID alone would stop at the wrong
    // one.
    second->GetIDCard()->SetGlobalID(first->GetIDCard()->GetGlobalID());
    written.AddPlatform()->AddPartInstance(second);
    TrevAM::QRXFileWriter writer;
    writer.m_database = &written;
    writer.general.passedOnFlag = true;
    writer.partInstances.instancesOnly = true;
    std::string const path = TrevTest::ScratchPath("by-revision.TrevQRX");
    ASSERT_TRUE(writer.WriteFile(path));

    Database target;
    target.AddUniquePart(first);
    target.AddUniquePart(second);
    ASSERT_TRUE(TrevAM::FileIO::ReadTrevQRX(path, target));
    ASSERT_FALSE(target.m_platforms.empty());
    auto const& instances = target.m_platforms.back()->GetPartInstanceList();
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0]->GetUniquePart(), second);
}
