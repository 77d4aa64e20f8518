// The zip container through the reader and writer fronts: every level, both
// signature forms, archive layout, blob entries, atomic saves, damaged files.

#include "ContainerTestSupport.h"
#include "fileio/sax/SAXDocument.h"

#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXEncryption.h"
#include "fileio/sax/SAXIncremental.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace
{

using namespace SAXTest;
using TrevSDK::FileIO::Encryption::EEncryptionLevel;

struct ZipCase
{
    int level;
    bool variant;
    char const* name;
};

class ZipContainerLevels : public ::testing::TestWithParam<ZipCase>
{
};

TEST_P(ZipContainerLevels, RoundTripsAndPassesOutsideTools)
{
    ZipCase const& c = GetParam();
    std::string const path = TempPath(std::string("level_") + c.name + ".zip");
    Scene const scene = MakeScene();
    ASSERT_TRUE(WriteSceneZip(path, scene, c.level, c.variant));

    std::string const bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes.substr(0, 4), c.variant ? std::string("QX\x03\x04", 4) : std::string("PK\x03\x04", 4));

    std::vector<std::string> const names = EntryNames(path);
    std::vector<std::string> const expected = {"blob_0001", "blob_0002", "blob_0003", "blob_0000",
                                               "header.xml"};
    EXPECT_EQ(names, expected);

    Scene read;
    TrevSAX::SAXReader reader(nullptr);
    ReadScene(path, read, &reader);
    ExpectSameScene(read, scene);
    EXPECT_EQ(reader.GetFileInfoEncryption(), static_cast<EEncryptionLevel>(c.level));
    std::string level_name;
    bool const named = reader.GetFileInfoEncryption(level_name);
    EXPECT_EQ(named, c.level <= 3 || c.level == 7) << level_name;

    if (!c.variant && HaveTool("unzip"))
    {
        std::string output;
        EXPECT_EQ(SAXTest::Run("unzip -t " + path, &output), 0) << output;
    }
    if (c.level == 0 && !c.variant && HaveTool("xmllint"))
    {
        std::string const header = TempPath("level0_header.xml");
        ASSERT_TRUE(TrevSAX::SAXReader::ExtractXMLHeader(path, header));
        std::string output;
        EXPECT_EQ(SAXTest::Run("xmllint --noout " + header, &output), 0) << output;
        EXPECT_NE(ReadFile(header).find(Utf16("<trev:ProjectFile xmlns:trev=\"urn:trevalis\">")),
                  std::string::npos);
        std::remove(header.c_str());
    }
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Levels, ZipContainerLevels,
                         ::testing::Values(ZipCase{0, false, "0"}, ZipCase{1, false, "1"},
                                           ZipCase{2, false, "2"}, ZipCase{3, false, "3"},
                                           ZipCase{4, false, "4"}, ZipCase{5, false, "5"},
                                           ZipCase{6, false, "6"}, ZipCase{7, false, "7"},
                                           ZipCase{0, true, "0_variant"}, ZipCase{2, true, "2_variant"},
                                           ZipCase{7, true, "7_variant"}),
                         [](auto const& info) { return std::string("L") + info.param.name; });

TEST(ZipContainer, FileWithoutBlobsHasSettingsThenHeader)
{
    std::string const path = TempPath("noblobs.zip");
    TrevSAX::SAXWriter writer(nullptr);
    ASSERT_TRUE(
        writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionNone, false));
    EXPECT_TRUE(writer.WriteValue("Title", std::string("x")));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(EntryNames(path), (std::vector<std::string>{"blob_0000", "header.xml"}));
    EXPECT_EQ(EntryBytes(path, "blob_0000"), std::string("\0\0\0\0", 4));
    std::string const header = EntryBytes(path, "header.xml");
    EXPECT_NE(header.find(Utf16("<Title>x</Title></trev:ProjectFile>")), std::string::npos);
    std::remove(path.c_str());
}

// An object that writes named blobs for the entry-sharing rules.
struct NamedBlobs : ISAXPersist
{
    std::vector<std::pair<std::string, std::string>> blobs; // entry name ("" automatic), bytes
    std::vector<std::string> read;
    std::vector<bool> handed_out;

    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, "Blobs");
        bool ok = true;
        auto& self = const_cast<NamedBlobs&>(*this);
        self.handed_out.clear();
        for (auto const& [name, bytes] : blobs)
        {
            ISAXBlobWrite* blob = name.empty() ? writer.GetBlob() : writer.GetBlob(name);
            self.handed_out.push_back(blob != nullptr);
            if (blob == nullptr)
                continue;
            blob->GetOutputStream()->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
            ok = writer.WriteValue("Blob", blob) && ok;
        }
        return ok;
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Blobs" || tag == "trev:ProjectFile")
            return true;
        if (tag == "Blob")
        {
            std::string reference;
            reader.ReadValue(reference);
            MStreamTextIn in(reference);
            int offset = 0;
            int size = 0;
            in >> offset >> size;
            ISAXBlobRead* blob = nullptr;
            EXPECT_TRUE(reader.ReadValue(blob));
            std::string bytes(static_cast<std::size_t>(size), '\0');
            if (size > 0)
            {
                EXPECT_EQ(blob->GetInputStream()->ReadBuffer(bytes.data(), size), size);
            }
            read.push_back(bytes);
        }
        return false;
    }
};

TEST(ZipContainer, BlobEntriesAreNamedSharedAndNeverReopened)
{
    std::string const path = TempPath("named.zip");
    NamedBlobs object;
    object.blobs = {{"", "first"},      {"shared", "aa"}, {"shared", "bbb"}, {"", std::string(40000, 'z')},
                    {"shared", "late"}, {"empty", ""}};
    TrevSAX::SAXWriter writer(nullptr);
    ASSERT_TRUE(writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionTrev32Bit,
                            eSAXCompressionDefault, false));
    ASSERT_TRUE(object.Write(writer));
    EXPECT_TRUE(writer.DoesBlobExist("shared"));
    EXPECT_FALSE(writer.DoesBlobExist("blob_0009"));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(object.handed_out, (std::vector<bool>{true, true, true, true, false, true}));
    EXPECT_EQ(EntryNames(path), (std::vector<std::string>{"blob_0001", "shared", "blob_0003", "empty",
                                                          "blob_0000", "header.xml"}));
    EXPECT_EQ(EntryBytes(path, "shared"), "aabbb");

    NamedBlobs read;
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &read);
    EXPECT_EQ(read.read, (std::vector<std::string>{"first", "aa", "bbb", std::string(40000, 'z'), ""}));
    std::remove(path.c_str());
}

TEST(ZipContainer, AutomaticNamesHaveFourDigitsAtLeast)
{
    std::string const path = TempPath("manyblobs.zip");
    NamedBlobs object;
    for (int i = 0; i < 10000; ++i)
        object.blobs.push_back({"", "x"});
    TrevSAX::SAXWriter writer(nullptr);
    ASSERT_TRUE(
        writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionNone, false));
    ASSERT_TRUE(object.Write(writer));
    ASSERT_TRUE(writer.Close());
    std::vector<std::string> const names = EntryNames(path);
    ASSERT_EQ(names.size(), 10002u);
    EXPECT_EQ(names[0], "blob_0001");
    EXPECT_EQ(names[9998], "blob_9999");
    EXPECT_EQ(names[9999], "blob_10000");
    std::remove(path.c_str());
}

TEST(ZipContainer, AFailedOrAbandonedSaveLeavesTheOldFile)
{
    std::string const path = TempPath("atomic.zip");
    SAXTest::Run("rm -f " + path + ".*.tmp"); // what an interrupted earlier run may have left
    Scene const scene = MakeScene();
    ASSERT_TRUE(WriteSceneZip(path, scene, 2));
    std::string const before = ReadFile(path);
    {
        TrevSAX::SAXWriter writer(nullptr);
        ASSERT_TRUE(writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                eSAXCompressionNone, false));
        EXPECT_TRUE(writer.WriteValue("Half", std::string("written")));
        // Destroyed without Close.
    }
    EXPECT_EQ(ReadFile(path), before);
    {
        Scene broken = MakeScene();
        Part outsider;
        broken.parts[1]->buddy = &outsider; // referenced, never written
        TrevSAX::SAXWriter writer(nullptr);
        ASSERT_TRUE(writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                eSAXCompressionNone, false));
        broken.Write(writer);
        EXPECT_THROW(writer.Close(), TrevSDK::FileIO::MSAXError::MMissingReference);
    }
    EXPECT_EQ(ReadFile(path), before);
    Scene read;
    ReadScene(path, read);
    ExpectSameScene(read, scene);
    // No temporary file is left beside the target.
    std::string output;
    SAXTest::Run("ls " + path + ".*.tmp", &output);
    EXPECT_EQ(output.find(".tmp\n"), std::string::npos) << output;
    std::remove(path.c_str());
}

TEST(ZipContainer, EachFileIsReadWithItsOwnDecryptor)
{
    std::string const a = TempPath("own_a.zip");
    std::string const b = TempPath("own_b.zip");
    Scene const scene = MakeScene();
    ASSERT_TRUE(WriteSceneZip(a, scene, 1));
    ASSERT_TRUE(WriteSceneZip(b, scene, 7));
    TrevSAX::SAXReader reader(nullptr);
    Scene first;
    ReadScene(a, first, &reader);
    EXPECT_EQ(reader.GetFileInfoEncryption(), TrevSDK::FileIO::Encryption::eEncryptionTrev32Bit);
    Scene second;
    ReadScene(b, second, &reader);
    EXPECT_EQ(reader.GetFileInfoEncryption(), TrevSDK::FileIO::Encryption::eEncryptionAES256GCM);
    ExpectSameScene(first, scene);
    ExpectSameScene(second, scene);
    std::remove(a.c_str());
    std::remove(b.c_str());
}

TEST(ZipContainer, ADecryptorChosenByTheCallerReadsEveryFile)
{
    namespace Encryption = TrevSDK::FileIO::Encryption;
    std::string const plain = TempPath("chosen_plain.zip");
    std::string const fixed = TempPath("chosen_fixed.zip");
    Scene const scene = MakeScene();
    ASSERT_TRUE(WriteSceneZip(plain, scene, 0));
    ASSERT_TRUE(WriteSceneZip(fixed, scene, 2));
    std::shared_ptr<Encryption::ISAXDecryptor> const none(
        Encryption::CreateNewDecryptor(Encryption::eEncryptionNone));
    TrevSAX::SAXReader reader(none, nullptr);
    Scene first;
    ReadScene(plain, first, &reader);
    ExpectSameScene(first, scene);
    // The file's own settings do not replace the caller's choice.
    Scene garbled;
    EXPECT_THROW(ReadScene(fixed, garbled, &reader), TrevSDK::FileIO::MSAXError::MGeneric);
    EXPECT_EQ(reader.GetCurrentBlobDecryptor(), none);
    std::shared_ptr<Encryption::ISAXDecryptor> const level2(
        Encryption::CreateNewDecryptor(Encryption::eEncryptionTrev32BitFixed));
    reader.SetCurrentBlobDecryptor(level2);
    Scene second;
    ReadScene(fixed, second, &reader);
    ExpectSameScene(second, scene);
    EXPECT_EQ(reader.GetCurrentBlobDecryptor(), level2);
    EXPECT_EQ(reader.GetFileInfoEncryption(), Encryption::eEncryptionTrev32BitFixed);
    std::remove(plain.c_str());
    std::remove(fixed.c_str());
}

TEST(ZipContainer, ArchiveWithoutHeaderIsNoProjectFile)
{
    std::string const path = TempPath("noheader.zip");
    {
        MZipArchive archive(false);
        ASSERT_TRUE(archive.OpenArchiveWrite(path.c_str(), false));
        MZipFile entry = archive.FileOpenWrite("blob_0001", 0);
        archive.FileCloseWrite(entry);
        ASSERT_TRUE(archive.CloseArchive());
    }
    Scene read;
    EXPECT_THROW(ReadScene(path, read), TrevSDK::FileIO::MSAXError::MNotATrevProjectFile);
    std::remove(path.c_str());
}

TEST(ZipContainer, AMissingBlobEntryIsADamagedArchive)
{
    std::string const source = TempPath("withblobs.zip");
    ASSERT_TRUE(WriteSceneZip(source, MakeScene(), 0));
    std::vector<std::string> const names = EntryNames(source);
    auto const blob = std::find_if(names.begin(), names.end(),
                                   [](std::string const& name) { return name.rfind("blob_", 0) == 0; });
    ASSERT_NE(blob, names.end());
    // The same archive without the first blob entry that the header names.
    std::string const path = TempPath("missingblob.zip");
    {
        MZipArchive archive(false);
        ASSERT_TRUE(archive.OpenArchiveWrite(path.c_str(), false));
        for (std::string const& name : names)
        {
            if (name == *blob)
                continue;
            std::string bytes = EntryBytes(source, name);
            MZipFile entry = archive.FileOpenWrite(name.c_str(), 0);
            archive.FileWriteBuffer(entry, reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
            archive.FileCloseWrite(entry);
        }
        ASSERT_TRUE(archive.CloseArchive());
    }
    Scene read;
    EXPECT_THROW(ReadScene(path, read), TrevSDK::FileIO::MSAXError::MDeflate);
    // Whole-document loads report it as a failed load with the reason, not as an escaping exception.
    Scene scene;
    SceneRoot root(scene);
    std::string reason;
    EXPECT_FALSE(TrevSAX::LoadSAXDocument(path.c_str(), &root, &reason));
    EXPECT_EQ(reason, "Deflating Error");
    std::remove(source.c_str());
    std::remove(path.c_str());
}

TEST(ZipContainer, LargeHeaderIsReadInChunks)
{
    // A header well beyond one 81920-byte chunk, at a chunked level.
    std::string const path = TempPath("bigheader.zip");
    Scene scene = MakeScene();
    scene.title = std::string(200000, 'q');
    ASSERT_TRUE(WriteSceneZip(path, scene, 3));
    Scene read;
    ReadScene(path, read);
    ExpectSameScene(read, scene);
    std::remove(path.c_str());
}

void ExpectOnlySAXErrors(std::string const& path)
{
    try
    {
        Scene read;
        ReadScene(path, read);
    }
    catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
    {
    }
}

class DamagedZipFiles : public ::testing::TestWithParam<int>
{
};

TEST_P(DamagedZipFiles, TruncatedOrFlippedFilesFailCleanly)
{
    int const level = GetParam();
    std::string const path = TempPath("damaged_source_" + std::to_string(level) + ".zip");
    ASSERT_TRUE(WriteSceneZip(path, MakeScene(), level));
    std::string const bytes = ReadFile(path);
    std::string const damaged = TempPath("damaged_" + std::to_string(level) + ".zip");
    std::mt19937 random(1234u + static_cast<unsigned>(level));
    for (int i = 0; i < 20; ++i)
    {
        // The last bytes hold the archive comment's length, which readers may
        // forgive; any cut before the end record must fail.
        std::size_t const cut = random() % (bytes.size() - 22);
        WriteFile(damaged, bytes.substr(0, cut));
        Scene read;
        EXPECT_ANY_THROW(ReadScene(damaged, read)) << "cut at " << cut << " of " << bytes.size();
        ExpectOnlySAXErrors(damaged);
    }
    for (int i = 0; i < 40; ++i)
    {
        std::string flipped = bytes;
        std::size_t const at = random() % flipped.size();
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (random() % 8)));
        WriteFile(damaged, flipped);
        ExpectOnlySAXErrors(damaged);
    }
    std::remove(path.c_str());
    std::remove(damaged.c_str());
}

INSTANTIATE_TEST_SUITE_P(Levels, DamagedZipFiles, ::testing::Values(0, 1, 7));

TEST(ZipContainer, FlippedHeaderByteIsDetected)
{
    std::string const path = TempPath("flipheader.zip");
    ASSERT_TRUE(WriteSceneZip(path, MakeScene(), 0, false, eSAXCompressionNone));
    std::string bytes = ReadFile(path);
    std::size_t const at = bytes.find(Utf16("Plate"));
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'p';
    WriteFile(path, bytes);
    Scene read;
    EXPECT_THROW(ReadScene(path, read), TrevSDK::FileIO::MSAXError::MGeneric);
    std::remove(path.c_str());
}

// Named objects with a reference each and no blobs: what element text held in memory can carry.
struct Linked : ISAXPersist
{
    std::string name;
    Linked* buddy = nullptr;
    ISAXReference* buddy_ref = nullptr;

    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, "Linked");
        bool ok = writer.RegisterReference(this);
        ok = writer.WriteValue("Name", name) && ok;
        return writer.WriteReference("Buddy", buddy) && ok;
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Name")
            reader.ReadValue(name);
        else if (tag == "Buddy")
        {
            unsigned id = 0;
            reader.ReadValue(id);
            buddy_ref = TrevSAX::MReadReferences::PointerFromId(id);
            reader.AddToReferenceResolver(this);
        }
        return false;
    }

    void ResolveReferences(MSAXReader& reader) override
    {
        reader._ResolveReference(buddy_ref);
        buddy = dynamic_cast<Linked*>(buddy_ref);
    }
};

// The project element holds the objects; the read stops when the object numbered `stop_at` begins.
struct LinkedRoot : ISAXPersistHelper
{
    std::vector<std::unique_ptr<Linked>> items;
    std::size_t stop_at = 0;

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "trev:ProjectFile")
            return true;
        if (tag != "Linked")
            return false;
        if (stop_at != 0 && items.size() == stop_at)
            throw TrevSDK::FileIO::MSAXError::MStopParsing();
        items.push_back(std::make_unique<Linked>());
        reader.PushTagHandler(items.back().get());
        return true;
    }
};

// The element stream of a zip file of three objects, each naming the next as its buddy (the last the first).
std::vector<signed char> LinkedHeaderText()
{
    std::vector<std::unique_ptr<Linked>> items;
    for (char const* name : {"a", "b", "c"})
    {
        items.push_back(std::make_unique<Linked>());
        items.back()->name = name;
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->buddy = items[(i + 1) % items.size()].get();
    std::string const path = TempPath("linked.zip");
    TrevSAX::SAXWriter writer(nullptr);
    EXPECT_TRUE(
        writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionNone, false));
    for (auto const& item : items)
        EXPECT_TRUE(item->Write(writer));
    EXPECT_TRUE(writer.Close());
    std::string const header = EntryBytes(path, "header.xml");
    std::remove(path.c_str());
    return std::vector<signed char>(header.begin(), header.end());
}

std::vector<std::string> Names(LinkedRoot const& root)
{
    std::vector<std::string> names;
    for (auto const& item : root.items)
        names.push_back(item->name);
    return names;
}

// Header text held in memory is read by the reader a fresh front starts with, the zip container's, with the
// file's references left unresolved; a stop resolves what was read so far.
TEST(ZipContainer, HeaderTextInMemoryIsReadWithoutResolvingReferences)
{
    std::vector<signed char> const text = LinkedHeaderText();
    ASSERT_FALSE(text.empty());
    TrevSAX::Incremental::SAXIncrementalReader reader(nullptr);

    LinkedRoot whole;
    reader.ParseXMLBuffer(text, &whole);
    EXPECT_EQ(Names(whole), (std::vector<std::string>{"a", "b", "c"}));
    for (auto const& item : whole.items)
        EXPECT_EQ(item->buddy, nullptr) << item->name;

    // Stopped at the third object, whose element is open: a's buddy b is resolved; b names c, which this
    // read never met (nor may it meet the c of the read before).
    LinkedRoot stopped;
    stopped.stop_at = 2;
    try
    {
        reader.ParseXMLBuffer(text, &stopped);
        ADD_FAILURE() << "the read was not stopped";
    }
    catch (TrevSDK::FileIO::MSAXError::MStopParsing const& stop)
    {
        EXPECT_EQ(stop.m_tag, "Linked");
    }
    ASSERT_EQ(Names(stopped), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(stopped.items[0]->buddy, stopped.items[1].get());
    EXPECT_EQ(stopped.items[1]->buddy, nullptr);

    // Malformed or cut text is a parse error, and the reader reads the next text as before.
    std::vector<signed char> const cut(text.begin(),
                                       text.begin() + static_cast<std::ptrdiff_t>(text.size() / 2));
    for (std::vector<signed char> const& bad :
         {std::vector<signed char>{'<', 'a', '>', '<', '/', 'b', '>'}, cut})
    {
        LinkedRoot failed;
        EXPECT_THROW(reader.ParseXMLBuffer(bad, &failed), TrevSDK::FileIO::MSAXError::MParse);
    }
    LinkedRoot again;
    reader.ParseXMLBuffer(text, &again);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"a", "b", "c"}));
}

} // namespace
