/*
 * Exports small platforms to an XML description with STL files beside it, imports them again and
 * compares the two. The results are also checked from outside: xmllint and Python read the XML,
 * admesh measures the mesh, and Python's AESGCM opens and seals encrypted files. Most tests start
 * from BoxPlatform and a folder emptied by Folder, then export, inspect the files and import into
 * a new Database. The refusal tests also check that a failed import leaves its database empty.
 * Write options are handed to the import as read options, so both directions work with one key.
 */
#include "am/common/objects/ExternalProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/StlPlatformXML.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "testsupport/Admesh.h"
#include "testsupport/BoxMesh.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace TrevAM;
namespace X = TrevAM::StlPlatformXML;
namespace fs = std::filesystem;

namespace
{

/// A fresh folder for one test.
std::string Folder(std::string const& name)
{
    // Call this once per name within a test, before writing there: a second call with the same
    // name deletes what the first one collected. remove_all accepts a path that does not exist, so
    // a first run works too.
    std::string const path = TrevTest::ScratchPath(name);
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// Saves the program as a script and runs that, so its quotes and line breaks need no shell
// escaping. The arguments go to the shell as they are; callers quote their own paths. A non-zero
// exit, such as from a Python exception, is recorded as a failure, but the output is still
// returned.
std::string RunPython(std::string const& program, std::string const& arguments)
{
    std::string const path = TrevTest::ScratchPath("check.py");
    TrevTest::WriteBytes(path, program);
    TrevTest::CommandResult const run =
        TrevTest::RunTool(std::string(TrevTestPython3()) + " '" + path + "' " + arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
}

// Writes two digits per byte, high half first, so 7 becomes "07" and 0xa0 becomes "a0". This is
// the form that Python's bytes.fromhex reads back.
std::string Hex(unsigned char const* bytes, std::size_t n)
{
    static char const digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return text;
}

/// One 10 x 20 x 30 mm box part placed twice, the second at (10, 20, 0) mm.
struct BoxPlatform
{
    // The name matters to the tests: the export turns "Box" into Box.stl and gives the part the id
    // 1.
    BoxPlatform()
    {
        part = database.AddUniquePart();
        part->SetName("Box");
        // Coordinates are in units of 1/10000 mm, so 100000 is 10 mm.
        TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 100000, 200000, 300000);
        platform = database.AddPlatform();
        platform->AddPartInstance(part)->SetName("first");
        PartInstance* second = platform->AddPartInstance(part);
        second->SetName("second");
        MMTransformMatrix moved;
        moved.MakeTranslation(MMPoint3d<double>(100000, 200000, 0));
        second->SetPosition(moved);
    }
    // Members are destroyed in reverse order, so the two shared pointers below are released before
    // the database goes.
    Database database;
    std::shared_ptr<UniquePart> part;
    std::shared_ptr<Platform> platform;
};

/// Encryption on, the IV in the file or not, and the key bytes step * i + first.
X::WriteOptions Sealing(bool ivInFile, int step, int first)
{
    // The IV keeps its default here; a test that relies on an agreed IV fills it in itself. With
    // step 7 and first 1 the key starts 1, 8, 15.
    X::WriteOptions options;
    options.encrypt = true;
    options.ivInFile = ivInFile;
    for (std::size_t i = 0; i < options.key.size(); ++i)
        options.key[i] = static_cast<unsigned char>(int(i) * step + first);
    return options;
}

// Counts regular files directly in the temporary folder, without its subfolders. The number means
// something only when compared with one taken before the call under test.
std::size_t TemporaryFileCount()
{
    TrevSDK::FileIO::FileSystem::TemporaryDirectory const temporary;
    std::size_t n = 0;
    for (auto const& entry : fs::directory_iterator(temporary.GetPath()))
        n += entry.is_regular_file() ? 1 : 0;
    return n;
}

} // namespace

TEST(StlPlatformXML, OnePartTwoInstancesRoundTrip)
{
    BoxPlatform build;
    std::string const xml = Folder("out") + "/platform.xml";
    // Empty braces mean default options, which write the XML unencrypted.
    ASSERT_TRUE(X::ExportPlatform(*build.platform, xml, {}));

    TrevTest::CommandResult const lint = TrevTest::RunTool("xmllint --noout '" + xml + "'");
    EXPECT_EQ(lint.status, 0) << lint.output;
    // In the expected line the first 1 is the number of Part elements and the second is the
    // PartID. Both instances refer to that id, so the shared part is described once.
    EXPECT_EQ(
        RunPython(
            "import sys, xml.etree.ElementTree as ET\n"
            "r = ET.parse(sys.argv[1]).getroot()\n"
            "p = r.findall('Parts/Part')\n"
            "i = r.findall('Instances/Instance')\n"
            "print(r.tag, len(p), p[0].get('PartID'), p[0].findtext('Name'), p[0].findtext('FilenameStl'),"
            " [x.findtext('PartReference') for x in i], [x.findtext('Name') for x in i])\n",
            "'" + xml + "'"),
        "Platform 1 1 Box Box.stl ['1', '1'] ['first', 'second']\n");
    std::string report;
    // admesh reads the STL on its own, so an error made alike by our writer and reader would still
    // show.
    ASSERT_EQ(TrevTest::RunAdmesh(fs::path(xml).parent_path() / "Box.stl", &report), 0) << report;
    TrevTest::AdmeshReport const r = TrevTest::ParseAdmeshReport(report);
    EXPECT_EQ(r.facets, static_cast<long>(build.part->GetStl()->GetNumTriangles()));
    // STL sizes are in mm: 100000 units must come out as 10.0. The tolerance of 1e-4 mm is one
    // internal unit.
    EXPECT_NEAR(r.max[0] - r.min[0], 10.0, 1e-4);
    EXPECT_NEAR(r.max[1] - r.min[1], 20.0, 1e-4);
    EXPECT_NEAR(r.max[2] - r.min[2], 30.0, 1e-4);

    Database read;
    ASSERT_TRUE(X::ImportPlatform(read, xml, {}));
    ASSERT_EQ(read.m_uniqueParts.size(), 1u);
    ASSERT_EQ(read.m_platforms.size(), 1u);
    EXPECT_EQ(read.m_uniqueParts[0]->GetName(), "Box");
    EXPECT_EQ(read.m_uniqueParts[0]->GetStl()->GetNumTriangles(), build.part->GetStl()->GetNumTriangles());
    auto const& instances = read.m_platforms[0]->GetPartInstanceList();
    ASSERT_EQ(instances.size(), 2u);
    // Compares pointers, not contents: both instances must share the one imported part instead of
    // each holding a copy.
    EXPECT_EQ(instances[0]->GetUniquePart(), read.m_uniqueParts[0]);
    EXPECT_EQ(instances[1]->GetUniquePart(), read.m_uniqueParts[0]);
    EXPECT_EQ(instances[1]->GetName(), "second");
    double t[3];
    instances[1]->GetPosition().GetTranslation(t);
    EXPECT_DOUBLE_EQ(t[0], 100000);
    EXPECT_DOUBLE_EQ(t[1], 200000);
    EXPECT_DOUBLE_EQ(t[2], 0);
}

TEST(StlPlatformXML, ThePropertySetIsKeptAsDeletedAndRevived)
{
    BoxPlatform build;
    std::string const xml = Folder("out") + "/platform.xml";
    // The second round exports over the files and the property set of the first. Id 1 and Box.stl
    // must come out again, not a new id or a numbered name.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(X::ExportPlatform(*build.platform, xml, {}));
        // This lookup also returns a set that is marked deleted, which is the state the export
        // leaves it in.
        IPersistentProperty* set = build.part->GetQRXProperties()->_GetFirstProperty("StlPlatformXML");
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->IsDeleted());
        // The mark is lifted for the typed lookup below and set again at the end of the round, so
        // the next export meets the set as the last one left it.
        set->SetDeleted(false);
        auto const* sub = GetSubProperties(*build.part->GetQRXProperties(), "StlPlatformXML");
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(*sub->GetProperty<long>("PartID"), 1);
        EXPECT_EQ(*sub->GetProperty<std::string>("FilenameStl"), "Box.stl");
        set->SetDeleted(true);
    }
}

TEST(StlPlatformXML, PartNamesBecomeSafeUniqueFileNames)
{
    BoxPlatform build;
    // "box" differs from "Box" only in case and would share its file on a file system that ignores
    // case, so it gets a number. The second name tries to climb out of the folder and keeps just
    // its last piece. The empty name falls back to "part".
    for (char const* name : {"box", "../../evil", ""})
    {
        auto part = build.database.AddUniquePart();
        part->SetName(name);
        TrevTest::AddBox(*part->GetStl(), 0, 0, 0, 10000, 10000, 10000);
        build.platform->AddPartInstance(part);
    }
    std::string const folder = Folder("out");
    ASSERT_TRUE(X::ExportPlatform(*build.platform, folder + "/platform.xml", {}));
    std::set<std::string> files;
    for (auto const& entry : fs::directory_iterator(folder))
        files.insert(entry.path().filename().string());
    // Comparing the whole set catches extra files as well as missing ones. Had evil.stl been
    // written two folders up, it would be missing here.
    EXPECT_EQ(files, (std::set<std::string>{"Box.stl", "box_1.stl", "evil.stl", "part.stl", "platform.xml"}));
    Database read;
    ASSERT_TRUE(X::ImportPlatform(read, folder + "/platform.xml", {}));
    ASSERT_EQ(read.m_uniqueParts.size(), 4u);
    // Twelve triangles are two for each of the six faces of a box.
    EXPECT_EQ(read.m_uniqueParts[1]->GetStl()->GetNumTriangles(), 12u);
}

TEST(StlPlatformXML, EncryptedFilesOpenWithPythonAndBack)
{
    BoxPlatform build;
    std::string const plain = Folder("plain") + "/platform.xml";
    ASSERT_TRUE(X::ExportPlatform(*build.platform, plain, {}));
    X::WriteOptions options = Sealing(true, 7, 1);
    std::string const folder = Folder("sealed");
    std::string const sealed = folder + "/platform.xml";
    // Taken before the export, so that a temporary file left behind by the export or by the failed
    // import further down shows as a higher count.
    std::size_t const temporaries = TemporaryFileCount();
    ASSERT_TRUE(X::ExportPlatform(*build.platform, sealed, options));
    // GCM keeps the length of the text, so the growth is 16 bytes of IV plus 16 bytes of tag.
    EXPECT_EQ(fs::file_size(sealed), fs::file_size(plain) + 32);
    EXPECT_FALSE(fs::exists(folder + "/Encrypted.bin"));
    EXPECT_FALSE(fs::exists(sealed + ".sealing"));
    EXPECT_EQ(TemporaryFileCount(), temporaries);

    // python's AESGCM: IV in front, tag at the end.
    std::string const key = Hex(options.key.data(), options.key.size());
    // The first 16 bytes are the IV, the rest is ciphertext with the tag. None means no associated
    // data; had the export authenticated extra data, decrypt would raise an exception and the
    // script would fail.
    EXPECT_EQ(RunPython("import sys\n"
                        "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
                        "d = open(sys.argv[1], 'rb').read()\n"
                        "p = AESGCM(bytes.fromhex(sys.argv[3])).decrypt(d[:16], d[16:], None)\n"
                        "print(p == open(sys.argv[2], 'rb').read())\n",
                        "'" + sealed + "' '" + plain + "' " + key),
              "True\n");

    Database read;
    X::ReadOptions in = options;
    in.ivInFile = true;
    ASSERT_TRUE(X::ImportPlatform(read, sealed, in));
    EXPECT_EQ(read.m_platforms.at(0)->GetNumPartInstances(), 2u);

    // A wrong key fails, adds nothing and leaves no temporary file.
    Database wrong;
    // Flips the eight bits of the first key byte, here from 1 to 0xfe. The tag then no longer
    // matches.
    in.key[0] ^= 0xff;
    EXPECT_FALSE(X::ImportPlatform(wrong, sealed, in));
    EXPECT_TRUE(wrong.m_platforms.empty());
    EXPECT_TRUE(wrong.m_uniqueParts.empty());
    EXPECT_EQ(TemporaryFileCount(), temporaries);

    // A file python sealed under a known IV that it does not store.
    std::string const foreign = folder + "/foreign.xml";
    X::ReadOptions known = options;
    known.ivInFile = false;
    for (std::size_t i = 0; i < known.iv.size(); ++i)
        known.iv[i] = static_cast<unsigned char>(0xa0 + i);
    RunPython(
        "import sys\n"
        "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
        "p = open(sys.argv[1], 'rb').read()\n"
        "open(sys.argv[2], "
        "'wb').write(AESGCM(bytes.fromhex(sys.argv[3])).encrypt(bytes.fromhex(sys.argv[4]), p, None))\n",
        "'" + plain + "' '" + foreign + "' " + key + " " + Hex(known.iv.data(), known.iv.size()));
    // With the IV kept out of the file, only the 16 byte tag is added.
    EXPECT_EQ(fs::file_size(foreign), fs::file_size(plain) + 16);
    // The import finds the mesh next to the XML, so the foreign file needs a Box.stl in its own
    // folder. Without overwrite_existing, copy_file reports an error if the target is already
    // there.
    fs::copy_file(fs::path(plain).parent_path() / "Box.stl", fs::path(folder) / "Box.stl",
                  fs::copy_options::overwrite_existing);
    Database fromPython;
    ASSERT_TRUE(X::ImportPlatform(fromPython, foreign, known));
    EXPECT_EQ(fromPython.m_uniqueParts.at(0)->GetStl()->GetNumTriangles(), 12u);
}

TEST(StlPlatformXML, WithoutTheIVInFileTheAgreedIVSealsTheFileAndNoneIsWritten)
{
    BoxPlatform build;
    std::string const plain = Folder("plain") + "/platform.xml";
    ASSERT_TRUE(X::ExportPlatform(*build.platform, plain, {}));
    X::WriteOptions agreed = Sealing(false, 5, 3);
    for (std::size_t i = 0; i < agreed.iv.size(); ++i)
        agreed.iv[i] = static_cast<unsigned char>(0x30 + i);
    // A folder of its own keeps the plain export in place, which the comparison below still reads.
    std::string const sealed = Folder("agreed") + "/platform.xml";
    ASSERT_TRUE(X::ExportPlatform(*build.platform, sealed, agreed));
    EXPECT_EQ(fs::file_size(sealed), fs::file_size(plain) + 16); // the tag only

    // What the peer makes of the plain file under the agreed key and IV, byte for byte.
    EXPECT_EQ(
        RunPython("import sys\n"
                  "from cryptography.hazmat.primitives.ciphers.aead import AESGCM\n"
                  "p = open(sys.argv[2], 'rb').read()\n"
                  "s = AESGCM(bytes.fromhex(sys.argv[3])).encrypt(bytes.fromhex(sys.argv[4]), p, None)\n"
                  "print(s == open(sys.argv[1], 'rb').read())\n",
                  "'" + sealed + "' '" + plain + "' " + Hex(agreed.key.data(), agreed.key.size()) + " " +
                      Hex(agreed.iv.data(), agreed.iv.size())),
        "True\n");

    Database read;
    ASSERT_TRUE(X::ImportPlatform(read, sealed, agreed));
    EXPECT_EQ(read.m_platforms.at(0)->GetNumPartInstances(), 2u);
    // Another IV does not open it.
    Database other;
    X::ReadOptions wrong = agreed;
    // The first IV byte goes from 0x30 to 0xcf. The key is still right, so it is the IV alone that
    // makes the import fail.
    wrong.iv[0] ^= 0xff;
    EXPECT_FALSE(X::ImportPlatform(other, sealed, wrong));
}

TEST(StlPlatformXML, RavorOvoKeysAndRoundTrip)
{
    X::RavorOvo::Settings const settings;
    X::Key const key = X::RavorOvo::MakeKey(settings);
    // The settings' key text has 21 characters; MakeKey copies them and fills the remaining 11 of
    // the 32 bytes with 0x01.
    EXPECT_EQ(std::string(key.begin(), key.begin() + 21), settings.key);
    for (std::size_t i = 21; i < 32; ++i)
        EXPECT_EQ(key[i], 0x01);
    X::IV const iv = X::RavorOvo::MakeIV(false, settings);
    EXPECT_EQ(std::string(iv.begin(), iv.end()), settings.iv);
    // With true each call makes a new IV, so two calls must differ; with false the IV is the text
    // from the settings.
    EXPECT_NE(X::RavorOvo::MakeIV(true, settings), X::RavorOvo::MakeIV(true, settings));

    BoxPlatform build;
    std::string const plain = Folder("plain") + "/platform.xml";
    ASSERT_TRUE(X::ExportPlatform(*build.platform, plain, {}));
    std::string const xml = Folder("out") + "/platform.xml";
    ASSERT_TRUE(X::RavorOvo::ExportPlatform(*build.platform, xml));
    EXPECT_EQ(fs::file_size(xml), fs::file_size(plain) + 16); // the partner's form: no IV in the file
    Database read;
    ASSERT_TRUE(X::RavorOvo::ImportPlatform(read, xml));
    EXPECT_EQ(read.m_platforms.at(0)->GetNumPartInstances(), 2u);
    Database other;
    X::RavorOvo::Settings otherKey;
    // Also 21 characters long, so the padding is the same and just the key text differs.
    otherKey.key = "SomeOtherPartnerKey21";
    EXPECT_FALSE(X::RavorOvo::ImportPlatform(other, xml, otherKey));
}

TEST(StlPlatformXML, HostileDescriptionsAreRefusedCleanly)
{
    std::string const folder = Folder("in");
    // The field what names the case in a failure message; part is the XML of the bad part.
    struct Case
    {
        char const* what;
        char const* part;
    };
    // Ids run from 0 to 65536, so -1 and 65537 lie just outside at either end. The last two cases
    // name a mesh outside the folder of the XML file, once by a relative and once by an absolute
    // path.
    Case const cases[] = {
        {"negative id", "<Part PartID=\"-1\"><Name>a</Name></Part>"},
        {"id above the cap", "<Part PartID=\"65537\"><Name>a</Name></Part>"},
        {"file outside the folder", "<Part PartID=\"1\"><FilenameStl>../x.stl</FilenameStl></Part>"},
        {"absolute file", "<Part PartID=\"1\"><FilenameStl>/etc/passwd</FilenameStl></Part>"},
    };
    for (Case const& c : cases)
    {
        std::string const xml = folder + "/platform.xml";
        // A good part with id 2 stands before the bad one and the instance refers to it. The
        // import thus meets valid content first, and the checks below show that none of it stays
        // in the database. Parts need no FilenameStl, so the id cases fail for their id alone.
        TrevTest::WriteBytes(xml,
                             std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Platform><Parts>") +
                                 "<Part PartID=\"2\"><Name>fine</Name></Part>" + c.part +
                                 "</Parts><Instances><Instance><PartReference>2</PartReference></Instance>"
                                 "</Instances></Platform>");
        Database database;
        EXPECT_FALSE(X::ImportPlatform(database, xml, {})) << c.what;
        EXPECT_TRUE(database.m_uniqueParts.empty()) << c.what;
        EXPECT_TRUE(database.m_platforms.empty()) << c.what;
    }
    // An unknown reference keeps the instance's own empty part.
    std::string const xml = folder + "/platform.xml";
    // 65536 is the highest id accepted. No part has the id 0 here, so the reference finds nothing,
    // yet the import succeeds.
    TrevTest::WriteBytes(xml, "<Platform><Parts><Part PartID=\"65536\"><Name>top</Name></Part></Parts>"
                              "<Instances><Instance><PartReference>0</PartReference></Instance></Instances>"
                              "</Platform>");
    Database database;
    ASSERT_TRUE(X::ImportPlatform(database, xml, {}));
    ASSERT_EQ(database.m_platforms.at(0)->GetNumPartInstances(), 1u);
    EXPECT_NE(database.m_platforms[0]->GetPartInstanceList()[0]->GetUniquePart(),
              database.m_uniqueParts.at(0));

    // Both ends of the id range are ids: 0 names a part too.
    TrevTest::WriteBytes(xml, "<Platform><Parts><Part PartID=\"0\"><Name>bottom</Name></Part></Parts>"
                              "<Instances><Instance><PartReference>0</PartReference></Instance></Instances>"
                              "</Platform>");
    Database bottom;
    ASSERT_TRUE(X::ImportPlatform(bottom, xml, {}));
    ASSERT_EQ(bottom.m_uniqueParts.size(), 1u);
    EXPECT_EQ(bottom.m_uniqueParts[0]->GetName(), "bottom");
    ASSERT_EQ(bottom.m_platforms.at(0)->GetNumPartInstances(), 1u);
    // The same reference as above now finds its part, so 0 is not treated as "no reference".
    EXPECT_EQ(bottom.m_platforms[0]->GetPartInstanceList()[0]->GetUniquePart(), bottom.m_uniqueParts[0]);
}

TEST(StlPlatformXML, APositionBeyondTheCoordinatesIsRefused)
{
    BoxPlatform build;
    std::string const xml = Folder("far") + "/platform.xml";
    ASSERT_TRUE(X::ExportPlatform(*build.platform, xml, {}));
    // The file is UTF-16. Every number of the first instance's position becomes 1e307: in internal units the
    // translation is no finite number any more.
    auto const edit =
        RunPython("import re, sys\n"
                  "t = open(sys.argv[1], encoding='utf-16').read()\n"
                  "t, n = re.subn(r'<Position>[^<]*</Position>', lambda m: '<Position>' + "
                  "' '.join(['1e307'] * len(m.group(0)[10:-11].split())) + '</Position>', t, count=1)\n"
                  "assert n == 1, t\n"
                  "open(sys.argv[1], 'w', encoding='utf-16').write(t)\n",
                  "'" + xml + "'");
    // The script prints nothing when it succeeds, so output here means the edit went wrong and the
    // import below would prove nothing.
    ASSERT_TRUE(edit.empty()) << edit;
    Database database;
    // 1e307 is itself a finite double, so reading the number succeeds. Times 10000 it would be
    // 1e311, beyond the double limit of about 1.8e308, and becomes infinite.
    EXPECT_FALSE(X::ImportPlatform(database, xml, {}));
    EXPECT_TRUE(database.m_uniqueParts.empty());
    EXPECT_TRUE(database.m_platforms.empty());
}

// A unique part without a mesh has no STL file to write: the export stops and writes no XML file.
TEST(StlPlatformXML, APartWithoutAMeshStopsTheExport)
{
    Database database;
    auto part = database.AddUniquePart();
    // A new unique part comes with a mesh object, which BoxPlatform fills straight away, so it has
    // to be removed explicitly here.
    part->SetStl(nullptr, false);
    part->SetName("Sliced");
    database.AddPlatform()->AddPartInstance(part);
    std::string const xml = Folder("meshless") + "/platform.xml";
    EXPECT_FALSE(X::ExportPlatform(*database.m_platforms[0], xml, {}));
    // The folder was emptied at the start, so a file found here could only come from this export.
    EXPECT_FALSE(fs::exists(xml));
}
