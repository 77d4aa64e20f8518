// Base64 and file contents: agreement with coreutils base64 and python3,
// Base64 blocks and blobs in structured files, temporary files and the
// atomic replacement of targets.

#include "PropertiesTestSupport.h"

#include "am/common/properties/Base64.h"
#include "am/common/properties/FileContent.h"
#include "am/common/properties/PersistentPropertiesUndo.h"
#include "am/common/properties/PersistentProperty.h"

#include "common/filesystem/MFile.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/SAXReader.h"
#include "fileio/sax/SAXWriter.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <random>

namespace
{

using namespace PropertiesTest;

// Writes `document` as a UTF-8 XML file with Base64 blocks; says which step failed.
::testing::AssertionResult WriteXmlBase64(ISAXPersist const& document, std::string const& path)
{
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    writer.SetProjectTag("");
    if (!writer.OpenXMLBase64(path.c_str()))
        return ::testing::AssertionFailure() << "could not open " << path;
    if (!document.Write(writer))
        return ::testing::AssertionFailure() << "could not write the document";
    // Closing is checked too, since output can still fail at that point.
    if (!writer.Close())
        return ::testing::AssertionFailure() << "could not close " << path;
    return ::testing::AssertionSuccess();
}

std::string RandomBytes(std::mt19937& random, std::size_t size)
{
    // The distribution works on int because the standard does not define it for character types;
    // each number is then narrowed to a byte.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(random));
    return bytes;
}

// Seeded random byte strings of 0 to 3000 bytes, the short edges included.
std::vector<std::string> Samples()
{
    // A fixed seed gives the same samples on every run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(24);
    std::vector<std::string> samples;
    // Sizes 0 to 5 cover each remainder of a division by 3, which decides the padding. 57 bytes
    // fill one line of 76 characters exactly (57 / 3 * 4), and 1024 is the size of a full content
    // block, so both are tested one below and one above.
    for (std::size_t size : {0, 1, 2, 3, 4, 5, 56, 57, 58, 1023, 1024, 1025, 3000})
        samples.push_back(RandomBytes(random, size));
    std::uniform_int_distribution<std::size_t> size(0, 3000);
    for (int i = 0; i < 12; ++i)
        samples.push_back(RandomBytes(random, size(random)));
    return samples;
}

// Encodes each sample in memory and from a file, compares both with the external tools, and
// decodes the tool's wrapped text back. The sample files stay until the end because Python reads
// them all in a single run.
TEST(Base64, AgreesWithCoreutilsAndPython)
{
    if (!HaveTool("base64"))
        GTEST_SKIP() << "coreutils base64 is not available";
    std::vector<std::string> const samples = Samples();
    std::string files;
    std::string expectedPython;
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        std::string const path = TempPath("b64_" + std::to_string(i) + ".bin");
        WriteFile(path, samples[i]);
        // The list goes into a command line unquoted and separated by blanks, so the paths
        // themselves must not contain any.
        files += " " + path;
        std::string ours;
        TrevAM::EncodeBase64(ours, samples[i]);
        // Python's print ends each result with a newline, so the expected text does the same.
        expectedPython += ours + "\n";

        std::string coreutils;
        // With -w0 the tool writes neither line breaks nor a final newline, which allows a direct
        // comparison.
        ASSERT_EQ(RunCommand("base64 -w0 " + path, &coreutils), 0);
        EXPECT_EQ(ours, coreutils) << "size " << samples[i].size();

        // Text wrapped at 76 columns decodes to the same bytes.
        std::string wrapped;
        ASSERT_EQ(RunCommand("base64 " + path, &wrapped), 0);
        std::string decoded;
        TrevAM::DecodeBase64(wrapped, decoded);
        EXPECT_EQ(decoded, samples[i]) << "size " << samples[i].size();

        std::string fromFile;
        TrevAM::EncodeFileBase64(fromFile, path);
        EXPECT_EQ(fromFile, ours);
    }
    std::string python;
    ASSERT_EQ(RunPython("import base64, sys\nfor p in sys.argv[1:]: print(base64.b64encode(open(p, "
                        "'rb').read()).decode())\n",
                        files, &python),
              0)
        << python;
    EXPECT_EQ(python, expectedPython);
    for (std::size_t i = 0; i < samples.size(); ++i)
        std::remove(TempPath("b64_" + std::to_string(i) + ".bin").c_str());
}

// One decoding example: probe is the label shown on failure. The expected bytes are a C string, so
// they cannot contain a zero byte.
struct DecodeCase
{
    char const* probe;
    char const* text;
    char const* bytes;
};

class Base64Decoding : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(Base64Decoding, FollowsTheDecodingRules)
{
    // The old content shows that decoding replaces the output string and does not append to it,
    // even for empty input.
    std::string out = "stale";
    TrevAM::DecodeBase64(GetParam().text, out);
    EXPECT_EQ(out, GetParam().bytes) << GetParam().probe;
}

// The blanks case reduces to YWJjZA==, which gives "abcd". In the last case YWJj gives "abc", and
// the two characters ZA, lacking their pads, contribute nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decoding,
    ::testing::Values(DecodeCase{"empty", "", ""}, DecodeCase{"one byte, two pads", "YQ==", "a"},
                      DecodeCase{"two bytes, one pad", "YWI=", "ab"},
                      DecodeCase{"blanks and line breaks anywhere", " Y W\r\nJj\tZA = =", "abcd"},
                      DecodeCase{"text after padding is ignored", "YQ==YWJj", "a"},
                      DecodeCase{"an unfinished last group is dropped", "YWJjZA", "abc"}));

// The message of the std::runtime_error that `action` throws; empty when it throws none.
template <typename Action> std::string ErrorText(Action action)
{
    // Exceptions of other types pass through and fail the calling test.
    try
    {
        action();
    }
    catch (std::runtime_error const& error)
    {
        return error.what();
    }
    return std::string();
}

TEST(Base64, EncodesEdges)
{
    std::string out = "stale";
    TrevAM::EncodeBase64(out, "");
    EXPECT_EQ(out, "");
    // One byte needs two characters and two pads; two bytes need three characters and one pad.
    TrevAM::EncodeBase64(out, "a");
    EXPECT_EQ(out, "YQ==");
    TrevAM::EncodeBase64(out, "ab");
    EXPECT_EQ(out, "YWI=");
    EXPECT_THROW(TrevAM::EncodeFileBase64(out, TempPath("no-such-file")), std::runtime_error);
    // A folder is reported just like a file that does not exist, as the message checks below
    // confirm.
    EXPECT_THROW(TrevAM::EncodeFileBase64(out, TREV_TEST_BINARY_DIR), std::runtime_error);
    EXPECT_EQ(ErrorText([&] { TrevAM::EncodeFileBase64(out, TempPath("no-such-file")); }), "File not found");
    EXPECT_EQ(ErrorText([&] { TrevAM::EncodeFileBase64(out, TREV_TEST_BINARY_DIR); }), "File not found");
}

// Covers the form of DecodeBase64 that writes to a file: it creates the folders on the way,
// replaces an existing file, and throws when the target cannot be written.
TEST(Base64, DecodingToAPathMakesFoldersAndReplacesAtomically)
{
    std::string const folder = TempPath("decode_folder");
    boost::filesystem::remove_all(folder);
    std::string const target = folder + "/a/b/out.bin";
    // The constness of the second argument selects the meaning: this const string is a path to
    // write to, while a modifiable string, as in the decoding cases, receives the bytes itself.
    TrevAM::DecodeBase64("YWJj", target);
    EXPECT_EQ(ReadFile(target), "abc");
    TrevAM::DecodeBase64("eHl6", target);
    EXPECT_EQ(ReadFile(target), "xyz");

    // A target that cannot be replaced stays as it is, and nothing is left beside it.
    std::string const blocked = folder + "/a/b/blocked";
    // A folder with something in it cannot be replaced by a file, which forces the final step to
    // fail.
    boost::filesystem::create_directories(blocked + "/inside");
    EXPECT_THROW(TrevAM::DecodeBase64("YWJj", blocked), std::runtime_error);
    EXPECT_TRUE(boost::filesystem::is_directory(blocked + "/inside"));
    // The two entries are out.bin and blocked. A temporary file left behind by the failed attempt
    // would make it three.
    EXPECT_EQ(std::distance(boost::filesystem::directory_iterator(folder + "/a/b"),
                            boost::filesystem::directory_iterator()),
              2);
    EXPECT_THROW(TrevAM::DecodeBase64("YWJj", std::string()), std::runtime_error);
    EXPECT_EQ(ErrorText([&] { TrevAM::DecodeBase64("YWJj", blocked); }), "File not found");
    EXPECT_EQ(ErrorText([&] { TrevAM::DecodeBase64("YWJj", std::string()); }), "File not found");
    boost::filesystem::remove_all(folder);
}

// Gives each test a source file of 2500 random bytes and keeps the same bytes in memory for
// comparison. The size takes two full blocks of 1024 and a shorter one of 452.
class FileContentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_source = TempPath("content_source.bin");
        std::mt19937 random(2500);
        m_bytes = RandomBytes(random, 2500);
        WriteFile(m_source, m_bytes);
    }
    void TearDown() override { std::remove(m_source.c_str()); }

    std::string m_source;
    std::string m_bytes;
};

// Follows one content through its states: empty, embedded, copied, reduced to a path, and embedded
// again from that path. On the way it checks that copies share one temporary file.
TEST_F(FileContentFixture, EmbeddingCopyingAndDroppingBytes)
{
    TrevAM::FileContent content;
    EXPECT_FALSE(content.HasEmbeddedContent());
    // Without a source path there is nothing to read from, so synchronizing reports false.
    EXPECT_FALSE(content.SynchWithOriginalSource());

    // With true, the bytes are embedded and only the file name is kept; the source path stays
    // empty. The tests that pass false get the path as well.
    content.SetContent(m_source, true);
    ASSERT_TRUE(content.HasEmbeddedContent());
    EXPECT_EQ(content.GetSourcePath(), "");
    EXPECT_EQ(content.GetFileName(), m_source.substr(m_source.rfind('/') + 1));
    EXPECT_EQ(ReadFile(content.GetTempFile()->GetPath()), m_bytes);
    // 2500 bytes make 834 groups of three, the last one padded, and 834 * 4 is 3336.
    EXPECT_EQ(content.GetContentBase64().size(), 3336u);

    std::string const target = TempPath("copy_folder") + "/x/y/copy.bin";
    boost::filesystem::remove_all(TempPath("copy_folder"));
    EXPECT_TRUE(content.CopyContentTo(target));
    EXPECT_EQ(ReadFile(target), m_bytes);
    EXPECT_FALSE(content.CopyContentTo(""));
    boost::filesystem::remove_all(TempPath("copy_folder"));

    TrevAM::FileContent copy = content; // shares the bytes
    EXPECT_EQ(copy.GetTempFile(), content.GetTempFile());
    TrevAM::FileContent other;
    other.SetFileName(content.GetFileName());
    EXPECT_TRUE(other == content); // equality looks at names only

    // Setting the path with false drops the embedded bytes from this object, while the copy made
    // above still holds them.
    content.SetSourcePath(m_source, false);
    EXPECT_FALSE(content.HasEmbeddedContent());
    EXPECT_FALSE(content.CopyContentTo(target));
    // Now that a path is set, synchronizing reads the file and embeds its bytes again.
    EXPECT_TRUE(content.SynchWithOriginalSource());
    EXPECT_TRUE(content.HasEmbeddedContent());

    // The path is copied out first, because the object that knows it is gone after the two
    // assignments.
    std::string const path = copy.GetTempFile()->GetPath();
    copy = TrevAM::FileContent();
    content = TrevAM::FileContent();
    EXPECT_FALSE(boost::filesystem::exists(path)); // the last holder removes the temporary file
}

// A refused update must change nothing: the content keeps the same temporary file object and the
// same file name through each failed attempt.
TEST_F(FileContentFixture, UpdateRefusesWhatIsNotARegularFile)
{
    TrevAM::FileContent content;
    ASSERT_TRUE(content._UpdateContent(m_source));
    auto const held = content.GetTempFile();
    EXPECT_FALSE(content._UpdateContent(TREV_TEST_BINARY_DIR)); // a folder
    EXPECT_FALSE(content._UpdateContent(TempPath("missing")));
    EXPECT_FALSE(content._UpdateContent(""));
    // This path exists and can be opened, but it is a device, so a mere existence check would let
    // it through.
    EXPECT_FALSE(content._UpdateContent("/dev/null"));
    EXPECT_EQ(content.GetTempFile(), held);
    EXPECT_EQ(content.GetFileName(), m_source.substr(m_source.rfind('/') + 1));
    content.SetSourcePath(TempPath("missing"), true); // no file there: the bytes stay
    EXPECT_EQ(content.GetTempFile(), held);
}

// Copies over an existing file, then onto a folder that cannot be replaced. Unlike DecodeBase64
// with a path, CopyContentTo reports the failure by returning false.
TEST_F(FileContentFixture, CopyReplacesAnExistingTargetOnlyWhenComplete)
{
    TrevAM::FileContent content;
    ASSERT_TRUE(content._UpdateContent(m_source));
    std::string const target = TempPath("copy_target.bin");
    WriteFile(target, "old");
    EXPECT_TRUE(content.CopyContentTo(target));
    EXPECT_EQ(ReadFile(target), m_bytes);
    std::string const blocked = TempPath("copy_blocked");
    boost::filesystem::create_directories(blocked + "/inside");
    EXPECT_FALSE(content.CopyContentTo(blocked));
    EXPECT_TRUE(boost::filesystem::is_directory(blocked + "/inside"));
    boost::filesystem::remove_all(blocked);
    std::remove(target.c_str());
}

// A writer that asks for blobs, as the project writer does.
class BlobWriter : public TrevSAX::SAXWriter, public TrevAM::FileContentWriteContext
{
public:
    // A set hands its values nothing but the writer, so the writer itself carries the context with
    // the blob setting.
    BlobWriter() : TrevSAX::SAXWriter(nullptr) { m_use_blob = true; }
};

// Writes a content in the attribute form, lets Python join the decoded blocks, and then reads the
// same file back with the library's own reader.
TEST_F(FileContentFixture, ThreeContentBlocksDecodeInPythonToTheSameSha1)
{
    PersistentProperties set;
    TrevAM::FileContent content;
    // Passing false keeps the source path, which is why a Filepath element is expected below.
    content.SetContent(m_source, false);
    set.SetProperty("file", content);
    std::string const xml = TempPath("content.xml");
    {
        SetDocument document(set, true);
        ASSERT_TRUE(WriteXmlBase64(document, xml));
    }
    std::string const decodedPath = TempPath("content_decoded.bin");
    std::string output;
    ASSERT_EQ(RunPython(R"(
import base64, sys, xml.etree.ElementTree as ET
prop = ET.parse(sys.argv[1]).getroot().find('Property')
print(prop.get('Type'), [c.tag for c in prop], [len(base64.b64decode(c.text)) for c in prop.findall('ContentBlock')])
open(sys.argv[2], 'wb').write(b''.join(base64.b64decode(c.text) for c in prop.findall('ContentBlock')))
)",
                        xml + " " + decodedPath, &output),
              0)
        << output;
    // Each block is padded and decodable on its own. The lengths add up to the source: 1024 + 1024
    // + 452 = 2500.
    EXPECT_EQ(output, "FileContent ['Filename', 'Filepath', 'ContentBlock', 'ContentBlock', 'ContentBlock'] "
                      "[1024, 1024, 452]\n");
    std::string sumSource, sumDecoded;
    if (HaveTool("sha1sum"))
    {
        // Reading from standard input makes the tool print a dash instead of a file name, so the
        // two output lines can be compared whole.
        ASSERT_EQ(RunCommand("sha1sum < " + m_source, &sumSource), 0);
        ASSERT_EQ(RunCommand("sha1sum < " + decodedPath, &sumDecoded), 0);
        EXPECT_EQ(sumSource, sumDecoded);
    }
    else
    {
        // A machine without the tool fails this test here; it is not skipped.
        ADD_FAILURE() << "sha1sum is not available";
    }

    PersistentProperties read;
    SetDocument document(read, true);
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(xml.c_str(), &document);
    TrevAM::FileContent const* back = read.GetProperty<TrevAM::FileContent>("file");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSourcePath(), m_source);
    ASSERT_TRUE(back->HasEmbeddedContent());
    // Reading creates a temporary file of its own, so the pointers differ although the bytes are
    // equal.
    EXPECT_NE(back->GetTempFile(), content.GetTempFile());
    EXPECT_EQ(ReadFile(back->GetTempFile()->GetPath()), m_bytes);
    std::remove(xml.c_str());
    std::remove(decodedPath.c_str());
}

// Writes to an archive with a writer that asks for blobs, using the element form of the set. One
// content has bytes and one has only a name, and both must come back as they were.
TEST_F(FileContentFixture, BlobsInTheArchiveAndContentsWithoutBytes)
{
    PersistentProperties set;
    TrevAM::FileContent content;
    content.SetContent(m_source, true);
    set.SetProperty("file", content);
    TrevAM::FileContent bare;
    bare.SetFileName("bare.txt");
    set.SetProperty("bare", bare);
    std::string const archive = TempPath("content.zip");
    {
        SetDocument document(set, false);
        BlobWriter writer;
        ASSERT_TRUE(writer.Open(archive.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                eSAXCompressionDefault, false));
        ASSERT_TRUE(document.Write(writer));
        ASSERT_TRUE(writer.Close());
    }
    if (HaveTool("unzip") && HaveTool("xmllint"))
    {
        std::string const header = TempPath("content_header.xml");
        std::string output;
        ASSERT_EQ(RunCommand("unzip -p " + archive + " header.xml > " + header, &output), 0) << output;
        EXPECT_EQ(RunCommand("xmllint --noout " + header, &output), 0) << output;
        ASSERT_EQ(RunPython(R"(
import sys, xml.etree.ElementTree as ET
for p in ET.parse(sys.argv[1]).getroot().iter('Property'):
    print(p.find('Name').text, [c.tag for c in p.find('Value')])
)",
                            header, &output),
                  0)
            << output;
        // The entries appear in name order, not in the order they were set. Content stands for the
        // blob, no Filepath appears because the source path is empty, and a content without bytes
        // writes its name alone.
        EXPECT_EQ(output, "bare ['Filename']\nfile ['Filename', 'Content']\n");
        std::remove(header.c_str());
    }
    PersistentProperties read;
    SetDocument document(read, false);
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(archive.c_str(), &document);
    TrevAM::FileContent const* back = read.GetProperty<TrevAM::FileContent>("file");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->HasEmbeddedContent());
    EXPECT_EQ(ReadFile(back->GetTempFile()->GetPath()), m_bytes);
    ASSERT_NE(read.GetProperty<TrevAM::FileContent>("bare"), nullptr);
    // A content without bytes comes back as an entry of its own, not as an embedded file of length
    // zero.
    EXPECT_FALSE(read.GetProperty<TrevAM::FileContent>("bare")->HasEmbeddedContent());
    std::remove(archive.c_str());
}

// Checks both directions of failure: writing bytes that cannot be read must return false, and
// reading bytes that cannot be stored must throw.
TEST_F(FileContentFixture, UnreadableOrUnstorableBytesAreReportedNotDropped)
{
    TrevAM::FileContent lost;
    lost.SetFileName("lost.bin");
    lost.CreateTempFile(true); // its file was never written
    PersistentProperties set;
    set.SetProperty("lost", lost);
    std::string const xml = TempPath("content_lost.xml");
    {
        SetDocument document(set, true);
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetProjectTag("");
        ASSERT_TRUE(writer.OpenXMLBase64(xml.c_str()));
        EXPECT_FALSE(document.Write(writer));
        // The result is not checked, since the document is already known to be incomplete; closing
        // just releases the file before it is overwritten below.
        writer.Close();
    }

    // A small document in the attribute form whose single block decodes to "abc".
    WriteFile(xml, R"(<?xml version="1.0" encoding="UTF-8"?><Set><Property Name="f" Type="FileContent">)"
                   R"(<Filename>f</Filename><ContentBlock>YWJj</ContentBlock></Property></Set>)");
    std::string const folder = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath();
    // Moving the temporary folder away leaves the reader no place for the decoded bytes.
    ASSERT_EQ(std::rename(folder.c_str(), (folder + ".away").c_str()), 0);
    PersistentProperties read;
    SetDocument document(read, true);
    TrevSAX::SAXReader reader(nullptr);
    // This must stay an EXPECT: an ASSERT would leave the test on failure before the folder is
    // moved back, and later tests need it.
    EXPECT_THROW(reader.Parse(xml.c_str(), &document), TrevSDK::FileIO::MSAXError::MGeneric);
    ASSERT_EQ(std::rename((folder + ".away").c_str(), folder.c_str()), 0);
    std::remove(xml.c_str());
}

// Replacing the bytes must not write into the temporary file that an earlier copy still shares.
// Name and source path stay as they were.
TEST_F(FileContentFixture, NewBase64BytesGoIntoANewTemporaryFile)
{
    TrevAM::FileContent content;
    content.SetSourcePath(m_source, true);
    TrevAM::FileContent const before = content;
    content.SetContentBase64("YWJj");
    EXPECT_EQ(content.GetFileName(), before.GetFileName());
    EXPECT_EQ(content.GetSourcePath(), m_source);
    ASSERT_TRUE(content.HasEmbeddedContent());
    EXPECT_NE(content.GetTempFile(), before.GetTempFile());
    EXPECT_EQ(ReadFile(content.GetTempFile()->GetPath()), "abc");
    EXPECT_EQ(content.GetContentBase64(), "YWJj");
    EXPECT_EQ(ReadFile(before.GetTempFile()->GetPath()), m_bytes); // the earlier holder keeps its bytes
}

// Compares and merges contents inside property sets, where equality looks at file names and
// merging passes on the shared temporary file.
TEST_F(FileContentFixture, AsAPropertyValueComparesNamesAndMergesSharingTheBytes)
{
    TrevAM::FileContent embedded;
    embedded.SetSourcePath(m_source, true);
    TrevAM::FileContent sameName;
    sameName.SetFileName(embedded.GetFileName());
    sameName.SetContentBase64("YWJj");
    TrevAM::FileContent otherName;
    otherName.SetFileName("other.bin");

    PersistentProperties a, b, c;
    a.SetProperty("file", embedded);
    b.SetProperty("file", sameName);
    c.SetProperty("file", otherName);
    EXPECT_TRUE(a == b); // names only: the bytes differ
    EXPECT_FALSE(a == c);

    PersistentProperties source = a;
    // The entry is kept but marked, so the loop can check that merging carries the deleted flag
    // along with the value.
    source.RemoveProperty("file", true);
    // Without overwrite the target keeps other.bin, undeleted and without bytes. With it, the
    // name, source path, temporary file and deleted flag all come from the source.
    for (bool overwrite : {false, true})
    {
        PersistentProperties target = c;
        target.MergeWithProperties(source, overwrite);
        // Name and type agree in both sets, so the entry is merged in place and none is added.
        ASSERT_EQ(target.GetNumProperties(), 1u) << overwrite;
        // Fetches the entry itself, since HasProperty would report a deleted one as absent.
        IPersistentProperty const* merged = target._GetFirstProperty("file");
        EXPECT_EQ(merged->IsDeleted(), overwrite);
        auto const* value = dynamic_cast<PersistentProperty<TrevAM::FileContent> const*>(merged);
        ASSERT_NE(value, nullptr);
        TrevAM::FileContent const& content = value->GetValue();
        EXPECT_EQ(content.GetFileName(), overwrite ? embedded.GetFileName() : "other.bin");
        EXPECT_EQ(content.GetSourcePath(), overwrite ? m_source : "");
        EXPECT_EQ(content.GetTempFile(), overwrite ? embedded.GetTempFile() : nullptr);
    }
}

// Writes a set to an undo record and reads it back. The restored content must refer to the same
// temporary file object, not to a second file with equal bytes.
TEST_F(FileContentFixture, ASetsUndoFormRefersToTheBytesItShares)
{
    TrevAM::FileContent content;
    content.SetSourcePath(m_source, true);
    TrevAM::FileContent bare;
    bare.SetFileName("bare.txt");
    PersistentProperties set;
    set.SetProperty("file", content);
    set.SetProperty("bare", bare);
    set.SetProperty<long>("after", 9);

    std::string const path = TempPath("content_set_undo.bin");
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(path.c_str()));
        ASSERT_TRUE(PersistentPropertiesUndoWrite(&set, file).Write());
        ASSERT_TRUE(file.CLOSE());
    }
    // Each content is a reference record: name, source path, the reference byte and a registry id;
    // no bytes of the embedded file are in the record.
    EXPECT_EQ(ReadFile(path).find(m_bytes.substr(0, 64)), std::string::npos);
    // The complete record of three entries is shorter than the 2500 bytes of the one embedded
    // file.
    EXPECT_LT(ReadFile(path).size(), m_bytes.size());

    PersistentProperties read;
    MFile file;
    ASSERT_TRUE(file.OPEN_READ(path.c_str()));
    ASSERT_TRUE(PersistentPropertiesUndoRead(&read, file).Read());
    // Equality of contents covers only their names, so the path and the temporary file are checked
    // separately below.
    EXPECT_TRUE(read == set);
    TrevAM::FileContent const* back = read.GetProperty<TrevAM::FileContent>("file");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSourcePath(), m_source);
    EXPECT_EQ(back->GetTempFile(), content.GetTempFile());
    ASSERT_NE(read.GetProperty<TrevAM::FileContent>("bare"), nullptr);
    EXPECT_FALSE(read.GetProperty<TrevAM::FileContent>("bare")->HasEmbeddedContent());
    ASSERT_NE(read.GetProperty<long>("after"), nullptr);
    EXPECT_EQ(*read.GetProperty<long>("after"), 9);
    std::remove(path.c_str());
}

// A document "Doc" holding one file content written with a context of the caller's.
class ContentDocument : public ISAXPersist
{
public:
    // Only a reference is stored, so the content must outlive the document.
    ContentDocument(TrevAM::FileContent const& content, bool blob) : m_content(content)
    {
        m_context.m_use_blob = blob;
    }
    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, "Doc");
        // The context is handed over explicitly here, unlike a value in a set, which is given only
        // the writer.
        return TrevAM::FileContentWrite(m_content, m_context).Write(writer);
    }
    bool HandleTag(std::string const&, MSAXReader&) override { return true; }

private:
    TrevAM::FileContent const& m_content;
    TrevAM::FileContentWriteContext m_context;
};

// Reads the element "Doc" into a content the caller already holds.
class ContentReadDocument : public ISAXPersist
{
public:
    explicit ContentReadDocument(TrevAM::FileContent& content) : m_content(content) {}
    bool Write(MSAXWriter&) const override { return false; }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // Other tags are accepted and passed over. For "Doc" the content installs its reading and
        // fills the caller's object, so that object must live until parsing ends.
        return tag != "Doc" || TrevAM::HandleValueOfProperty(m_content, reader);
    }

private:
    TrevAM::FileContent& m_content;
};

// Reads a document into a content that already shares its bytes with another holder. The reader
// must switch to a new temporary file, because writing into the old one would change the holder's
// bytes too.
TEST_F(FileContentFixture, ReadingIntoAnEmbeddedContentLeavesItsOtherHoldersTheirBytes)
{
    TrevAM::FileContent written;
    written.SetFileName("abc.txt");
    written.SetContentBase64("YWJj");
    std::string const xml = TempPath("content_over.xml");
    {
        ContentDocument document(written, false);
        ASSERT_TRUE(WriteXmlBase64(document, xml));
    }
    TrevAM::FileContent target;
    target.SetContent(m_source, true);
    TrevAM::FileContent const holder = target; // shares the bytes read over
    ContentReadDocument document(target);
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(xml.c_str(), &document);
    EXPECT_EQ(target.GetFileName(), "abc.txt");
    ASSERT_TRUE(target.HasEmbeddedContent());
    EXPECT_NE(target.GetTempFile(), holder.GetTempFile());
    EXPECT_EQ(ReadFile(target.GetTempFile()->GetPath()), "abc");
    EXPECT_EQ(ReadFile(holder.GetTempFile()->GetPath()), m_bytes);
    std::remove(xml.c_str());
}

// Writes the same content twice with a plain writer that carries no context, so the document's own
// setting alone decides between a blob and blocks.
TEST_F(FileContentFixture, TheWritersOwnContextChoosesBlobsWhenTheWriterHasNone)
{
    if (!HaveTool("unzip"))
        GTEST_SKIP() << "unzip is not installed";
    TrevAM::FileContent content;
    content.SetContent(m_source, true);
    std::string const archive = TempPath("content_context.zip");
    std::string const header = TempPath("content_context.xml");
    for (bool blob : {false, true})
    {
        {
            ContentDocument document(content, blob);
            TrevSAX::SAXWriter writer(nullptr);
            writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
            ASSERT_TRUE(writer.Open(archive.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                    eSAXCompressionDefault, false));
            ASSERT_TRUE(document.Write(writer));
            ASSERT_TRUE(writer.Close());
        }
        std::string output;
        ASSERT_EQ(RunCommand("unzip -p " + archive + " header.xml > " + header, &output), 0) << output;
        std::string const text = ReadFile(header);
        // Looks for the tag name with its closing bracket or a following blank, because a search
        // for the bare prefix would also find ContentBlock.
        EXPECT_EQ(text.find("<Content>") != std::string::npos || text.find("<Content ") != std::string::npos,
                  blob)
            << text;
        EXPECT_EQ(text.find("<ContentBlock>") != std::string::npos, !blob) << blob;
    }
    std::remove(archive.c_str());
    std::remove(header.c_str());
}

// The file descriptors this process holds open.
std::size_t OpenDescriptors()
{
    // Listing the folder opens a descriptor of its own. It is counted in each call alike, so it
    // cancels out when two counts are compared.
    return static_cast<std::size_t>(std::distance(boost::filesystem::directory_iterator("/proc/self/fd"),
                                                  boost::filesystem::directory_iterator()));
}

// Compares the number of open descriptors before and after writing to XML, with and without blobs,
// and to an undo file.
TEST_F(FileContentFixture, WritingEmbeddedBytesLeavesNoFileOpen)
{
    TrevAM::FileContent content;
    content.SetContent(m_source, true);
    std::string const undo = TempPath("content_descriptors.bin");
    std::string const xml = TempPath("content_descriptors.xml");
    // Counted after the bytes are embedded, so that only the writing below can change the number.
    std::size_t const before = OpenDescriptors();
    for (bool blob : {false, true})
    {
        ContentDocument document(content, blob);
        ASSERT_TRUE(WriteXmlBase64(document, xml));
    }
    {
        MFile file;
        ASSERT_TRUE(file.OPEN_WRITE(undo.c_str()));
        // Repeats the write, so a descriptor left open by each one would add up.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(TrevAM::FileContentWrite(content).Write(file, false));
        ASSERT_TRUE(file.CLOSE());
    }
    EXPECT_EQ(OpenDescriptors(), before);
    std::remove(undo.c_str());
    std::remove(xml.c_str());
}

// Registering the same file again returns the same id. A null pointer also gets a stable id of its
// own that leads back to null, and an id that was never handed out, such as -5, gives null as
// well.
TEST(FileContentRegistry, OneIdPerTemporaryFileAndOneForNothing)
{
    auto file = std::make_shared<TrevAM::TempFile>();
    int const id = TrevAM::FileContentRegistry::RegisterTempFile(file);
    EXPECT_EQ(TrevAM::FileContentRegistry::RegisterTempFile(file), id);
    int const none = TrevAM::FileContentRegistry::RegisterTempFile(nullptr);
    EXPECT_NE(none, id);
    EXPECT_EQ(TrevAM::FileContentRegistry::RegisterTempFile(nullptr), none);
    EXPECT_EQ(TrevAM::FileContentRegistry::GetTempFile(id), file);
    EXPECT_EQ(TrevAM::FileContentRegistry::GetTempFile(none), nullptr);
    EXPECT_EQ(TrevAM::FileContentRegistry::GetTempFile(-5), nullptr);
}

} // namespace
