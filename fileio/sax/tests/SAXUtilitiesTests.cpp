// File utilities: container detection, text helpers, copies, header
// extraction and replacement, re-encryption of whole zip containers.

#include "fileio/sax/SAXUtilities.h"

#include "ContainerTestSupport.h"
#include "SAXTestSupport.h"
#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/MFileStreamBinary.h"
#include "fileio/sax/MXMLWriter.h"
#include "fileio/sax/SAXEncryptors.h"

#include "common/progress/IProgressDelegate.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

using namespace SAXTest;
using namespace TrevSDK::FileIO::Encryption;

struct DetectionCase
{
    char const* what;
    std::string bytes;
    bool archive;
    bool database;
};

class ContainerDetection : public ::testing::TestWithParam<DetectionCase>
{
};

TEST_P(ContainerDetection, FirstBytesTellTheContainer)
{
    std::string const path = TempPath(std::string("detect_") + GetParam().what);
    WriteFile(path, GetParam().bytes);
    EXPECT_EQ(TrevSAXUtilities::IsSAXFileAnArchive(path), GetParam().archive);
    EXPECT_EQ(TrevSAXUtilities::IsSAXFileADatabase(path), GetParam().database);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Signatures, ContainerDetection,
    ::testing::Values(DetectionCase{"zip", "PK\x03\x04rest", true, false},
                      DetectionCase{"variant", "QX\x03\x04", true, false},
                      DetectionCase{"one_byte", "P", false, false}, DetectionCase{"empty", "", false, false},
                      DetectionCase{"sqlite", std::string("SQLite format 3\0rest", 20), false, true},
                      DetectionCase{"sqlite_no_zero", "SQLite format 3", false, false},
                      DetectionCase{"xml", "<?xml version=\"1.0\"?>", false, false}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(SAXUtilities, MissingFileIsNoContainer)
{
    EXPECT_FALSE(TrevSAXUtilities::IsSAXFileAnArchive(TempPath("missing")));
    EXPECT_FALSE(TrevSAXUtilities::IsSAXFileADatabase(TempPath("missing")));
}

TEST(SAXUtilities, TrimDropsOneTrailingBlank)
{
    EXPECT_EQ(TrevSAXUtilities::TrimCharacterData("12 ", true), "12");
    EXPECT_EQ(TrevSAXUtilities::TrimCharacterData("12  ", true), "12 ");
    EXPECT_EQ(TrevSAXUtilities::TrimCharacterData("12 ", false), "12 ");
    EXPECT_EQ(TrevSAXUtilities::TrimCharacterData("", true), "");
}

TEST(SAXUtilities, TrimmedCharacterDataIsTheTrimmedTextWritten)
{
    struct Case
    {
        std::string text;
        bool trim;
    };
    Case const cases[] = {{"12 ", true}, {"12  ", true}, {"12 ", false}, {"", true}, {" ", true},
                          {"a&b ", true}, {"<x> ", false}, {"0.10000000000000001", true}};
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.text + (c.trim ? " trimmed" : ""));
        StringXMLWriter written(TrevSAX::eXMLEncodingUTF8);
        StringXMLWriter expected(TrevSAX::eXMLEncodingUTF8);
        ASSERT_TRUE(written.WriteStartTag("v"));
        ASSERT_TRUE(expected.WriteStartTag("v"));
        EXPECT_TRUE(TrevSAXUtilities::WriteCharacterData(written, c.text, c.trim));
        EXPECT_TRUE(expected.WriteCharacterData(TrevSAXUtilities::TrimCharacterData(c.text, c.trim)));
        ASSERT_TRUE(written.WriteEndTag("v"));
        ASSERT_TRUE(expected.WriteEndTag("v"));
        EXPECT_EQ(written.m_output, expected.m_output);
    }
}

TEST(SAXUtilities, ValidTags)
{
    for (char const* tag : {"_a", ":a", "trev:ProjectFile", "a1"})
        EXPECT_TRUE(TrevSAXUtilities::IsValidTag(tag)) << tag;
    for (char const* tag : {"", "1a", "a b", "a<b", "a>", "-x"})
        EXPECT_FALSE(TrevSAXUtilities::IsValidTag(tag)) << tag;
}

TEST(SAXUtilities, CopiesBetweenFilesAndStreams)
{
    std::string const source = TempPath("copy_source.bin");
    std::string const staged = TempPath("copy_staged.bin");
    std::string const target = TempPath("copy_target.bin");
    std::string bytes(2048, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    WriteFile(source, bytes);
    {
        TrevSAX::MFileStreamBinaryOut out(staged);
        EXPECT_EQ(TrevSAXUtilities::CopyFileToStream(source, out), 2048);
        ASSERT_TRUE(out.Close());
    }
    {
        TrevSAX::MFileStreamBinaryIn in(staged);
        EXPECT_EQ(TrevSAXUtilities::CopyStreamToFile(in, target), 2048);
    }
    EXPECT_EQ(ReadFile(target), bytes);
    TrevSAX::MFileStreamBinaryOut sink(staged);
    EXPECT_EQ(TrevSAXUtilities::CopyFileToStream(TempPath("missing"), sink), -1);
    TrevSAX::MFileStreamBinaryIn in(source);
    EXPECT_EQ(TrevSAXUtilities::CopyStreamToFile(in, "/nonexistent-folder/x"), -1);
    for (auto const& p : {source, staged, target})
        std::remove(p.c_str());
}

TEST(SAXUtilities, ReplaceHeaderKeepsBlobsAndGivesANewKey)
{
    std::string const path = TempPath("replace.zip");
    Scene const scene = MakeScene();
    ASSERT_TRUE(WriteSceneZip(path, scene, 1));
    std::string const old_settings = EntryBytes(path, "blob_0000");
    std::string const old_blob = EntryBytes(path, "blob_0002");

    // The new header: the old one with another title.
    std::string const header = TempPath("replace_header.xml");
    ASSERT_TRUE(TrevSAX::SAXReader::ExtractXMLHeader(path, header));
    std::string text = ReadFile(header);
    std::size_t const at = text.find(Utf16("Plate"));
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, Utf16("Board"));
    WriteFile(header, text);

    ASSERT_TRUE(TrevSAXUtilities::ReplaceHeaderFile(path, header));
    EXPECT_EQ(EntryNames(path),
              (std::vector<std::string>{"blob_0001", "blob_0002", "blob_0003", "blob_0000", "header.xml"}));
    EXPECT_EQ(EntryBytes(path, "blob_0002"), old_blob);
    EXPECT_NE(EntryBytes(path, "blob_0000"), old_settings);
    Scene read;
    ReadScene(path, read);
    Scene expected = MakeScene();
    expected.title.replace(0, 5, "Board");
    ExpectSameScene(read, expected);
    EXPECT_FALSE(TrevSAXUtilities::ReplaceHeaderFile(TempPath("missing.zip"), header));
    std::remove(path.c_str());
    std::remove(header.c_str());
}

TEST(SAXUtilities, ReplaceHeaderAtLevel7EncryptsTheWholeText)
{
    std::string const path = TempPath("replace7.zip");
    Scene const scene = MakeScene();
    ASSERT_TRUE(WriteSceneZip(path, scene, 7));
    std::string const header = TempPath("replace7_header.xml");
    ASSERT_TRUE(TrevSAX::SAXReader::ExtractXMLHeader(path, header));
    ASSERT_TRUE(TrevSAXUtilities::ReplaceHeaderFile(path, header));
    Scene read;
    ReadScene(path, read);
    ExpectSameScene(read, scene);
    std::remove(path.c_str());
    std::remove(header.c_str());
}

// Counts the progress and cancels after a number of polls when asked.
class CountingDelegate : public TrevSDK::Common::IProgressDelegate
{
public:
    explicit CountingDelegate(int cancel_after = -1) : m_cancel_after(cancel_after) {}
    void OnProgressStart(TrevSDK::Common::IProgressInfo const& info) override
    {
        maximum = info.GetMaxValue();
        text = info.GetProgressId();
        cancellable = info.CanBeCancelled();
    }
    void OnProgressUpdate(TrevSDK::Common::IProgressInfo const&) override {}
    void OnProgressFinish(TrevSDK::Common::IProgressInfo const& info) override
    {
        final_value = info.GetValue();
    }
    bool IsProgressCancelled() const override { return m_cancel_after >= 0 && ++m_polls > m_cancel_after; }
    std::shared_ptr<IProgressDelegate> OnProgressNesting(TrevSDK::Common::IProgressInfo const&) override
    {
        return {};
    }
    void OnProgressNotify(std::string const&, boost::any const&) override {}

    unsigned long long maximum = 0;
    unsigned long long final_value = 0;
    std::string text;
    bool cancellable = false;

private:
    int m_cancel_after;
    mutable std::atomic<int> m_polls{0};
};

TEST(SAXUtilities, ChangeProjectEncryptionFromLevel2ToLevel7)
{
    std::string const source = TempPath("change_source.zip");
    std::string const target = TempPath("change_target.zip");
    Scene const scene = MakeScene();
    ASSERT_TRUE(WriteSceneZip(source, scene, 2));
    std::shared_ptr<ISAXDecryptor> decryptor(CreateNewDecryptor(eEncryptionTrev32BitFixed));
    std::shared_ptr<ISAXEncryptor> encryptor(CreateNewEncryptor(eEncryptionAES256GCM));
    auto progress = std::make_shared<CountingDelegate>();
    ASSERT_TRUE(TrevSAXUtilities::ChangeProjectEncryption(source, target, decryptor, encryptor, nullptr,
                                                          eSAXCompressionNone, false, true, progress));
    EXPECT_EQ(progress->maximum, 5u);
    EXPECT_EQ(progress->final_value, 5u); // three blobs, the settings and the element stream
    EXPECT_EQ(progress->text, "Processing 5 files");
    EXPECT_TRUE(progress->cancellable);
    TrevSAX::SAXReader reader(nullptr);
    Scene read;
    ReadScene(target, read, &reader);
    ExpectSameScene(read, scene);
    EXPECT_EQ(reader.GetFileInfoEncryption(), eEncryptionAES256GCM);
    if (HaveTool("unzip"))
    {
        std::string output;
        EXPECT_EQ(SAXTest::Run("unzip -t " + target, &output), 0) << output;
    }
    std::remove(source.c_str());
    std::remove(target.c_str());
}

TEST(SAXUtilities, ChangeProjectEncryptionCanBeCancelledAndChecksItsInputs)
{
    std::string const source = TempPath("cancel_source.zip");
    std::string const target = TempPath("cancel_target.zip");
    ASSERT_TRUE(WriteSceneZip(source, MakeScene(), 0));
    std::shared_ptr<ISAXDecryptor> decryptor(CreateNewDecryptor(eEncryptionNone));
    std::shared_ptr<ISAXEncryptor> encryptor(CreateNewEncryptor(eEncryptionNone));
    try
    {
        TrevSAXUtilities::ChangeProjectEncryption(source, target, decryptor, encryptor, nullptr,
                                                  eSAXCompressionNone, false, false,
                                                  std::make_shared<CountingDelegate>(1));
        FAIL() << "not cancelled";
    }
    catch (TrevSAXUtilities::user_cancelled const& error)
    {
        EXPECT_STREQ(error.what(), "Canceled by user.");
    }
    EXPECT_THROW(TrevSAXUtilities::ChangeProjectEncryption(TempPath("missing.zip"), target, decryptor,
                                                           encryptor, nullptr, eSAXCompressionNone, false,
                                                           false, nullptr),
                 TrevSDK::FileIO::MSAXError::MFileOpenRead);
    EXPECT_THROW(TrevSAXUtilities::ChangeProjectEncryption(source, "/nonexistent-folder/t.zip", decryptor,
                                                           encryptor, nullptr, eSAXCompressionNone, false,
                                                           false, nullptr),
                 TrevSDK::FileIO::MSAXError::MFileOpenWrite);
    std::shared_ptr<ISAXDecryptor> wrong(CreateNewDecryptor(eEncryptionAES256GCM));
    EXPECT_THROW(TrevSAXUtilities::ChangeProjectEncryption(source, target, wrong, encryptor, nullptr,
                                                           eSAXCompressionNone, true, false, nullptr),
                 TrevSDK::FileIO::MSAXError::MDecrypt);
    std::remove(source.c_str());
    std::remove(target.c_str());
}

TEST(SAXUtilities, ExtractHeaderFailures)
{
    EXPECT_THROW(TrevSAXUtilities::ExtractXMLHeader(TempPath("missing.zip"), TempPath("out.xml"), nullptr),
                 TrevSDK::FileIO::MSAXError::MFileOpenRead);
    // A file that can be read but is no zip archive is damaged, not unreadable.
    std::string const damaged = TempPath("damaged.zip");
    WriteFile(damaged, "PK this is no archive");
    try
    {
        TrevSAXUtilities::ExtractXMLHeader(damaged, TempPath("out.xml"), nullptr);
        ADD_FAILURE() << "no exception";
    }
    catch (TrevSDK::FileIO::MSAXError::MFileOpenRead const&)
    {
        ADD_FAILURE() << "a readable file is reported as unreadable";
    }
    catch (TrevSDK::FileIO::MSAXError::MGenericRead const& error)
    {
        EXPECT_EQ(error.GetCode(), 527u);
        EXPECT_EQ(error.GetText(), "The file is damaged or is no project: it cannot be read as a zip archive.");
    }
    std::remove(damaged.c_str());
    std::string const path = TempPath("extract.zip");
    ASSERT_TRUE(WriteSceneZip(path, MakeScene(), 7));
    std::shared_ptr<ISAXDecryptor> wrong(CreateNewDecryptor(eEncryptionNone));
    auto aes = std::make_shared<TrevSDK::FileIO::Crypto::AESEncryptionParameters>();
    TrevSDK::FileIO::Crypto::AESEncryptionParameters::Key key{};
    key[3] = 9;
    aes->SetKey(key);
    EXPECT_FALSE(TrevSAXUtilities::ExtractXMLHeader(path, TempPath("out.xml"),
                                                    std::make_shared<MSAXDecryptorAES>(aes)));
    EXPECT_FALSE(TrevSAXUtilities::ExtractXMLHeader(path, "/nonexistent-folder/out.xml", nullptr));
    std::remove(path.c_str());
    std::remove(TempPath("out.xml").c_str());
}

} // namespace

namespace
{

TEST(SAXUtilitiesDatabase, OneCallBlobAccess)
{
    std::string const path = SAXTest::TempPath("utilities.db");
    std::remove(path.c_str());
    EXPECT_ANY_THROW(TrevSAXUtilities::Database::CreateDatabase(path, false));
    TrevSAXUtilities::Database::CreateDatabase(path, true);
    EXPECT_TRUE(TrevSAXUtilities::IsSAXFileADatabase(path));
    std::vector<signed char> const data(5000, 7);
    TrevSAXUtilities::Database::WriteBlob(path, "b", data, eSAXCompressionBest, false);
    EXPECT_ANY_THROW(TrevSAXUtilities::Database::WriteBlob(path, "b", data, eSAXCompressionBest, false));
    TrevSAXUtilities::Database::WriteBlob(path, "a", {1, 2, 3}, eSAXCompressionNone, true);
    EXPECT_EQ(TrevSAXUtilities::Database::ReadBlob(path, "b"), data);
    EXPECT_EQ(TrevSAXUtilities::Database::GetBlobSize(path, "b"), 5000u);
    EXPECT_EQ(TrevSAXUtilities::Database::GetBlobList(path), (std::vector<std::string>{"a", "b"}));
    TrevSAXUtilities::Database::DeleteBlob(path, "a");
    EXPECT_EQ(TrevSAXUtilities::Database::GetBlobList(path), (std::vector<std::string>{"b"}));
    std::remove(path.c_str());
}

} // namespace

namespace
{

TEST(SAXUtilities, ReplaceHeaderFailureLeavesTheArchive)
{
    std::string const path = SAXTest::TempPath("replace_fail.zip");
    SAXTest::Run("rm -f " + path + ".*.tmp"); // what an interrupted earlier run may have left
    ASSERT_TRUE(SAXTest::WriteSceneZip(path, SAXTest::MakeScene(), 2));
    std::string const before = SAXTest::ReadFile(path);
    EXPECT_THROW(TrevSAXUtilities::ReplaceHeaderFile(path, SAXTest::TempPath("no_such_header.xml")),
                 TrevSDK::FileIO::MSAXError::MEncryptOpen);
    EXPECT_EQ(SAXTest::ReadFile(path), before);
    std::string listing;
    SAXTest::Run("ls " + path + ".*.tmp 2>/dev/null | wc -l", &listing);
    EXPECT_EQ(listing, "0\n");
    std::remove(path.c_str());
}

} // namespace

namespace
{

/// Reads every "f" element as a flag and keeps the answers.
struct FlagReader : ISAXPersist
{
    std::vector<std::string> texts;
    std::vector<int> flags; // -1 refused, else the value read

    void SetDefaults() override {}
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag != "f")
            return true;
        texts.push_back(TrevSAXUtilities::TrimmedElementText(reader));
        bool value = true;
        flags.push_back(TrevSAXUtilities::ReadFlagElement(reader, value) ? int(value) : -1);
        return true;
    }
};

} // namespace

TEST(SAXElementValues, FlagsAndTrimmedText)
{
    FlagReader root;
    SAXTest::TestSAXReader reader;
    reader.ParseText("<r><f>true</f><f> 0\n</f><f>\t1 </f><f>false</f><f>yes</f><f></f><f>tr ue</f></r>", &root);
    EXPECT_EQ(root.texts, (std::vector<std::string>{"true", "0", "1", "false", "yes", "", "tr ue"}));
    EXPECT_EQ(root.flags, (std::vector<int>{1, 0, 1, 0, -1, -1, -1}));
}
