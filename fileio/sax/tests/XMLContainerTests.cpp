// The plain XML container: base64 blobs, root element forms, round trips.

#include "ContainerTestSupport.h"

#include "fileio/sax/MSAXTagWriter.h"
#include "testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

using namespace SAXTest;

// Writes one element per blob and reads them back.
struct BlobList : ISAXPersist
{
    std::vector<std::string> blobs;
    std::vector<std::string> read;

    bool Write(MSAXWriter& writer) const override
    {
        bool ok = true;
        for (auto const& bytes : blobs)
        {
            ISAXBlobWrite* blob = writer.GetBlob();
            blob->GetOutputStream()->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
            ok = writer.WriteValue("Blob", blob) && ok;
        }
        return ok;
    }

    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag != "Blob")
            return true;
        ISAXBlobRead* blob = nullptr;
        EXPECT_TRUE(reader.ReadValue(blob));
        MSAXStreamBinaryIn& in = *blob->GetInputStream();
        std::string bytes(static_cast<std::size_t>(in.GetBlobSize()), '\0');
        if (!bytes.empty())
        {
            EXPECT_EQ(in.ReadBuffer(bytes.data(), static_cast<int>(bytes.size())),
                      static_cast<int>(bytes.size()));
        }
        read.push_back(bytes);
        return false;
    }
};

std::string WriteBlobs(std::string const& name, BlobList const& list)
{
    std::string const path = TempPath(name);
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    EXPECT_TRUE(writer.OpenXMLBase64(path.c_str()));
    EXPECT_TRUE(list.Write(writer));
    EXPECT_TRUE(writer.Close());
    return path;
}

TEST(XMLContainer, BlobsOfEverySmallSizeUseTheirPadding)
{
    BlobList list;
    list.blobs = {"", "a", "ab", "abc", std::string(10000, '\xFE')};
    std::string const path = WriteBlobs("base64.xml", list);
    std::string const text = ReadFile(path);
    EXPECT_NE(text.find("<trev:ProjectFile xmlns:trev=\"urn:trevalis\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<Blob><TrevBase64Data></TrevBase64Data></Blob>"), std::string::npos);
    EXPECT_NE(text.find("<TrevBase64Data>YQ==</TrevBase64Data>"), std::string::npos);
    EXPECT_NE(text.find("<TrevBase64Data>YWI=</TrevBase64Data>"), std::string::npos);
    EXPECT_NE(text.find("<TrevBase64Data>YWJj</TrevBase64Data>"), std::string::npos);
    if (HaveTool("xmllint"))
    {
        std::string output;
        EXPECT_EQ(SAXTest::Run("xmllint --noout " + path, &output), 0) << output;
    }
    BlobList read;
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &read);
    EXPECT_EQ(read.read, list.blobs);
    std::string name;
    EXPECT_TRUE(reader.GetFileInfoEncryption(name));
    EXPECT_EQ(name, "No Encryption");
    EXPECT_EQ(reader.GetArchiveFileName(), "");
    EXPECT_THROW(reader.GetCurrentBlobDecryptor(), std::logic_error);
    std::remove(path.c_str());
}

TEST(XMLContainer, Base64SplitByWhiteSpaceDecodes)
{
    std::string const path = TempPath("spaced.xml");
    WriteFile(
        path,
        "<?xml version=\"1.0\"?><r><Blob><TrevBase64Data>YW\n Jj\tZA\r\n==</TrevBase64Data></Blob></r>");
    TrevSAX::SAXReader reader(nullptr);
    BlobList again;
    reader.Parse(path.c_str(), &again);
    EXPECT_EQ(again.read, (std::vector<std::string>{"abcd"}));
    std::remove(path.c_str());
}

// Only an element named exactly "TrevBase64Data" holds a blob. One whose name merely contains that tag
// (with a prefix, a letter before or after it, in other case) is an ordinary element: its handler gets it
// and reads its text as content.
TEST(XMLContainer, OnlyTheExactBase64TagHoldsABlob)
{
    struct Recorder : ISAXPersist
    {
        std::vector<std::pair<std::string, std::string>> seen;
        bool Write(MSAXWriter&) const override { return true; }
        bool HandleTag(std::string const& tag, MSAXReader& reader) override
        {
            std::string value;
            reader.ReadValue(value);
            if (tag != "r")
                seen.emplace_back(tag, value);
            return true;
        }
    };
    struct Row
    {
        char const* name;
        bool content;
    };
    for (Row const row :
         {Row{"p:TrevBase64Data", true}, Row{"xTrevBase64Data", true}, Row{"TrevBase64DataX", true},
          Row{"trevbase64data", true}, Row{"TrevBase64Data", false}})
    {
        std::string const path = TempPath("names.xml");
        std::string const name = row.name;
        WriteFile(path, "<?xml version=\"1.0\"?><r xmlns:p=\"urn:p\"><" + name + ">YWJj</" + name + "></r>");
        TrevSAX::SAXReader reader(nullptr);
        Recorder read;
        reader.Parse(path.c_str(), &read);
        using Seen = std::vector<std::pair<std::string, std::string>>;
        Seen const expected = row.content ? Seen{{name, "YWJj"}} : Seen{};
        EXPECT_EQ(read.seen, expected) << name;
        std::remove(path.c_str());
    }
}

TEST(XMLContainer, SceneRoundTripInBothEncodings)
{
    for (auto encoding : {TrevSAX::eXMLEncodingUTF8, TrevSAX::eXMLEncodingUTF16})
    {
        std::string const path = TempPath("scene.xml");
        Scene const scene = MakeScene();
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetXMLEncoding(encoding);
        ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
        ASSERT_TRUE(scene.Write(writer));
        ASSERT_TRUE(writer.Close());
        Scene read;
        ReadScene(path, read);
        ExpectSameScene(read, scene);
        std::remove(path.c_str());
    }
}

struct RootCase
{
    char const* name;
    char const* value;
    char const* expected_start;
};

class XMLContainerRoot : public ::testing::TestWithParam<RootCase>
{
};

TEST_P(XMLContainerRoot, RootElementFollowsTheNamespaceTexts)
{
    std::string const path = TempPath("root.xml");
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    writer.SetProjectNamespaceName(GetParam().name);
    writer.SetProjectNamespaceValue(GetParam().value);
    ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
    writer.SetProjectTag("Ignored");
    ASSERT_TRUE(writer.Close());
    std::string const text = ReadFile(path);
    EXPECT_NE(text.find(GetParam().expected_start), std::string::npos) << text;
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Namespaces, XMLContainerRoot,
    ::testing::Values(RootCase{"trev", "urn:trevalis",
                               "<trev:ProjectFile xmlns:trev=\"urn:trevalis\"></trev:ProjectFile>"},
                      RootCase{"", "urn:trevalis", "<ProjectFile></ProjectFile>"},
                      RootCase{"trev", "", "<ProjectFile></ProjectFile>"}));

TEST(XMLContainer, BuildProjectTagData)
{
    TrevSAX::ProjectTagData const data = TrevSAX::BuildProjectTagData("ProjectFile", "trev", "urn:trevalis");
    EXPECT_EQ(data.tag, "trev:ProjectFile");
    EXPECT_TRUE(data.has_namespace);
    EXPECT_EQ(data.namespace_attribute, "xmlns:trev");
    EXPECT_EQ(data.namespace_value, "urn:trevalis");
    TrevSAX::ProjectTagData const bare = TrevSAX::BuildProjectTagData("P", "", "v");
    EXPECT_EQ(bare.tag, "P");
    EXPECT_FALSE(bare.has_namespace);
    EXPECT_EQ(bare.namespace_attribute, "");
}

TEST(XMLContainer, MissingDocumentIsAReadError)
{
    Scene read;
    try
    {
        ReadScene(TempPath("does_not_exist.xml"), read);
        FAIL();
    }
    catch (TrevSDK::FileIO::MSAXError::MFileOpenRead const& error)
    {
        EXPECT_EQ(error.GetCode(), 525u);
    }
}

} // namespace

namespace
{

// Notes the number of every element it is offered.
struct Numbering : ISAXPersistHelper
{
    TrevSAX::SAXReader* reader = nullptr;
    std::vector<std::uint64_t> numbers;
    bool HandleTag(std::string const&, MSAXReader&) override
    {
        numbers.push_back(reader->GetBase().GetNumberOfTags(0));
        return true;
    }
};

TEST(XMLContainer, ElementsAreNumberedOneThreeFive)
{
    std::string const path = SAXTest::TempPath("numbering.xml");
    SAXTest::WriteFile(path, "<r><a>1</a><b>2</b></r>");
    TrevSAX::SAXReader reader(nullptr);
    Numbering root;
    root.reader = &reader;
    reader.Parse(path.c_str(), &root);
    EXPECT_EQ(root.numbers, (std::vector<std::uint64_t>{1, 3, 5}));
    std::remove(path.c_str());
}

} // namespace

// A document saved over an existing file hands its bytes to the disk while it is written. It comes out as
// a fresh save does, and a save that fails after the first bytes were handed over keeps the earlier file.
TEST(XMLContainer, SavingOverAFileWritesItAsAFreshSaveDoes)
{
    BlobList big;
    for (int i = 0; i < 4; ++i)
    {
        std::string bytes(3u << 20, '\0');
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = static_cast<char>((k * 131 + i) >> 3);
        big.blobs.push_back(bytes);
    }
    BlobList small;
    small.blobs.push_back("earlier");
    std::string const fresh = TempPath("fresh-big.xml");
    std::remove(fresh.c_str());
    WriteBlobs("fresh-big.xml", big);
    std::string const bytes = ReadFile(fresh);
    ASSERT_GT(bytes.size(), 16u << 20);

    std::string const replaced = WriteBlobs("replaced-big.xml", small);
    std::string const earlier = ReadFile(replaced);
    WriteBlobs("replaced-big.xml", big);
    EXPECT_EQ(ReadFile(replaced), bytes);

    WriteBlobs("replaced-big.xml", small);
    int const status = TrevTest::RunInLimitedChild(RLIMIT_FSIZE, 12 << 20, [&] {
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        bool ok = writer.OpenXMLBase64(replaced.c_str()) && big.Write(writer);
        ok = writer.Close() && ok;
        return ok ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(replaced), earlier);
}

TEST(XMLContainer, PendingBlobsKeepTheirOwnWritersUntilWritten)
{
    std::string const path = TempPath("pending.xml");
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
    ISAXBlobWrite* first = writer.GetBlob();
    ISAXBlobWrite* second = writer.GetBlob();
    ASSERT_NE(first, second);
    EXPECT_TRUE(writer.DoesBlobExist(first->GetFileName()));
    // Asking for a pending name again gives the same writer.
    EXPECT_EQ(writer.GetBlob(second->GetFileName()), second);
    first->GetOutputStream()->WriteBuffer("abc", 3);
    EXPECT_EQ(first->GetBlobPosition(), 3);
    EXPECT_EQ(first->GetBlobSize(), 3);
    std::string const first_name = first->GetFileName();
    ASSERT_TRUE(writer.WriteValue("Blob", first));
    EXPECT_FALSE(writer.DoesBlobExist(first_name));
    // Finished out of order: the next automatic name must not reach the writer still pending.
    ISAXBlobWrite* third = writer.GetBlob();
    EXPECT_NE(third, second);
    EXPECT_NE(third->GetFileName(), second->GetFileName());
    third->GetOutputStream()->WriteBuffer("third", 5);
    second->GetOutputStream()->WriteBuffer("2", 1);
    ASSERT_TRUE(writer.WriteValue("Blob", third));
    ASSERT_TRUE(writer.WriteValue("Blob", second));
    // Blobs are plain text here: there is no encryptor to read or replace.
    try
    {
        writer.GetCurrentBlobEncryptor();
        ADD_FAILURE() << "the XML container has an encryptor";
    }
    catch (std::logic_error const& error)
    {
        EXPECT_STREQ(error.what(), "Not implemented yet");
    }
    EXPECT_THROW(writer.SetCurrentBlobEncryptor(nullptr), std::logic_error);
    ASSERT_TRUE(writer.Close());

    BlobList read;
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &read);
    EXPECT_EQ(read.read, (std::vector<std::string>{"abc", "third", "2"}));
    std::remove(path.c_str());
}

#include "XMLContainer.h"

namespace
{
// A document that cannot be created fails the open and leaves nothing; a blob handle that this
// container did not hand out is refused, destroyed and cleared, and the document stays well-formed.
TEST(XMLContainer, UncreatableDocumentsAndForeignBlobsAreRefused)
{
    std::string const folder = SAXTest::TempPath("no-such-folder");
    std::remove(folder.c_str());
    TrevSAX::MSAXWriterXMLImp missing(TrevSAX::eXMLEncodingUTF8);
    EXPECT_FALSE(missing.Open((folder + "/doc.xml").c_str()));
    EXPECT_FALSE(missing.Close());
    {
        TrevSAX::SAXWriter writer(nullptr);
        EXPECT_FALSE(writer.OpenXMLBase64((folder + "/doc.xml").c_str()));
    }
    EXPECT_NE(SAXTest::Run("test -e " + folder), 0);

    std::string const path = SAXTest::TempPath("foreign.xml");
    TrevSAX::MSAXWriterXMLImp xml(TrevSAX::eXMLEncodingUTF8);
    ASSERT_TRUE(xml.Open(path.c_str()));
    xml.WriteStartTag("r");
    EXPECT_FALSE(xml.SkipBlob("b")) << "plain XML skips no blob";
    EXPECT_FALSE(xml.KeepBlob("b")) << "plain XML keeps no blob";
    SAXTest::BlobStore store;
    SAXTest::MemoryBlobWriteStorage storage(store, "b");
    ISAXBlobWrite* foreign = new MSAXBlobWrite(&storage);
    foreign->GetOutputStream()->WriteBuffer("abc", 3);
    EXPECT_FALSE(xml.WriteValue("Blob", foreign));
    EXPECT_EQ(foreign, nullptr);
    ISAXBlobWrite* none = nullptr;
    EXPECT_FALSE(xml.WriteValue("Blob", none));
    ISAXBlobWrite* own = xml.GetBlob();
    own->GetOutputStream()->WriteBuffer("abc", 3);
    EXPECT_TRUE(xml.WriteValue("Blob", own));
    EXPECT_EQ(own, nullptr);
    xml.WriteEndTag("r");
    ASSERT_TRUE(xml.Close());
    std::string const text = SAXTest::ReadFile(path);
    EXPECT_NE(text.find("<r><Blob><TrevBase64Data>YWJj</TrevBase64Data></Blob></r>"), std::string::npos)
        << text;
    std::remove(path.c_str());
}
} // namespace
