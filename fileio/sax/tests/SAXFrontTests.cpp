// The reader and writer fronts: contexts, file names, project element,
// numbers, references and container recognition.

#include "ContainerTestSupport.h"

#include "fileio/sax/MSAXTagWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace SAXTest;
using namespace TrevSAX::SAXContexts;

// An object that overrides nothing skips the content of its elements and writes successfully.
TEST(SAXElementModel, DefaultsOfAPersistentObject)
{
    // Overrides nothing, so each answer below comes from the base class.
    struct Plain : ISAXPersist
    {
    } plain;
    TrevSAX::SAXReader reader(nullptr);
    TrevSAX::SAXWriter writer(nullptr);
    // False tells the reader not to go into the element, so content that an object does not know
    // is skipped.
    EXPECT_FALSE(plain.HandleTag("anything", reader));
    EXPECT_TRUE(plain.Write(writer));
    EXPECT_EQ(plain.GetObjectReference(), static_cast<ISAXReference*>(&plain));
    // A helper cannot be referenced.
    struct Helper : ISAXPersistHelper
    {
    } helper;
    // Code that asks a helper for its reference must be ready for null.
    EXPECT_EQ(helper.GetObjectReference(), nullptr);
}

TEST(SAXContexts, KindCodesAndSharedParts)
{
    // The kinds are bits: 2 for a database, 4 for incremental, and 6 = 2 + 4 for both.
    EXPECT_EQ(SAXContext().GetType(), 1);
    EXPECT_EQ(SAXDatabaseContext().GetType(), 2);
    EXPECT_EQ(SAXIncrementalContext().GetType(), 4);
    SAXIncrementalDatabaseContext both;
    EXPECT_EQ(both.GetType(), 6);
    // The combined context hands out its two parts, and each part reports its own kind, not 6.
    EXPECT_EQ(both.GetSAXDatabaseContext()->GetType(), 2);
    EXPECT_EQ(both.GetSAXIncrementalContext()->GetType(), 4);

    auto database = std::make_shared<SAXDatabaseContext>();
    // Repeated calls return the same settings object, so a change made through one result is seen
    // through the next.
    EXPECT_EQ(database->GetDatabaseContext(), database->GetDatabaseContext());
    auto settings = database->GetDatabaseContext();
    // The defaults are 64 KiB for a chunk and 10 MiB for the size hint.
    EXPECT_EQ(settings->GetChunkSize(), 65536u);
    EXPECT_EQ(settings->GetSizeHint(), 10485760u);
    EXPECT_TRUE(settings->GetAsyncWriteBlobs());
    TrevSAX::SAXReader one(database);
    TrevSAX::SAXReader two(database);
    (void)one;
    (void)two;
    // One owner here and one in each reader: the readers share the context rather than copying it.
    EXPECT_EQ(database.use_count(), 3);

    TrevSAX::Incremental::IncrementalContext tables;
    std::map<unsigned int, ISAXReference*> out;
    // An unknown name gives false. Once a table is set under that name, it is found even though
    // its pointers are null.
    EXPECT_FALSE(tables.GetReferences(out, "a"));
    tables.SetReferences("a", {{0u, nullptr}, {3u, nullptr}});
    EXPECT_TRUE(tables.GetReferences(out, "a"));
    EXPECT_EQ(out.size(), 2u);
}

// The constructor accepts the context, and the refusal comes as an exception from Open, not as a
// false result.
TEST(SAXWriterFront, IncrementalContextIsRefusedForASimpleSave)
{
    TrevSAX::SAXWriter writer(std::make_shared<SAXIncrementalContext>());
    try
    {
        writer.Open(TempPath("incremental.zip").c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                    eSAXCompressionNone, false);
        FAIL();
    }
    catch (TrevSDK::FileIO::MSAXError::MWrongContextForSimpleSAXSave const& error)
    {
        EXPECT_EQ(error.GetText(), "Incorrect SAX context for simple save");
        EXPECT_EQ(error.GetCode(), 526u);
    }
}

TEST(SAXWriterFront, UnknownLevelOrMissingEncryptorFailsTheOpen)
{
    TrevSAX::SAXWriter writer(nullptr);
    std::string const path = TempPath("nolevel.zip");
    // 42 is no known level, so Open returns false.
    EXPECT_FALSE(writer.Open(path.c_str(), static_cast<TrevSDK::FileIO::Encryption::EEncryptionLevel>(42),
                             eSAXCompressionNone, false));
    // The typed empty pointer selects the overload that takes an encryptor.
    EXPECT_FALSE(writer.Open(path.c_str(), std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor>(),
                             eSAXCompressionNone, false));
    EXPECT_FALSE(writer.Open("/nonexistent-folder/x.zip", TrevSDK::FileIO::Encryption::eEncryptionNone,
                             eSAXCompressionNone, false));
    // A refused open must not leave a file behind.
    EXPECT_FALSE(std::ifstream(path).good());
}

// An existing path that cannot be opened for appending (here a folder) fails the open, for a zip and a
// database save alike, and leaves the path as it was.
TEST(SAXWriterFront, AnExistingPathThatCannotBeAppendedToFailsTheOpen)
{
    std::string const folder = TempPath("notafile");
    // Clears what an interrupted run may have left, since create_directory returns false when the
    // folder already exists.
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    // A null context makes a zip save and a database context a database save. Both must refuse the
    // folder.
    for (bool const database : {false, true})
    {
        std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> context;
        if (database)
            context = std::make_shared<TrevSAX::SAXContexts::SAXDatabaseContext>();
        TrevSAX::SAXWriter writer(context);
        EXPECT_FALSE(writer.Open(folder.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                 eSAXCompressionNone, false))
            << database;
    }
    // The folder was neither replaced by a file nor given any content.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    std::filesystem::remove_all(folder);
}

// Precision counts decimals when fixed is true and significant digits when it is false.
struct NumberCase
{
    double value;
    int precision;
    bool fixed;
    char const* text;
};

class SAXWriterNumbers : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(SAXWriterNumbers, PrecisionAndNotation)
{
    std::string const path = TempPath("numbers.xml");
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    writer.SetProjectTag("");
    ASSERT_TRUE(writer.OpenXMLBase64(path.c_str()));
    ASSERT_TRUE(writer.WriteValue("N", GetParam().value, GetParam().precision, GetParam().fixed));
    ASSERT_TRUE(writer.Close());
    std::string const text = ReadFile(path);
    // The expected text ends right at the end tag, so the blank that follows a number in its
    // stream form must be trimmed. The last case, 1234.5 at 2 significant digits, needs an
    // exponent because its power of ten, 3, is not below the precision.
    EXPECT_NE(text.find(std::string("<N>") + GetParam().text + "</N>"), std::string::npos) << text;
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Values, SAXWriterNumbers,
                         ::testing::Values(NumberCase{1.0, 3, true, "1.000"},
                                           NumberCase{1.0, 3, false, "1.00"},
                                           NumberCase{-2.5, 1, true, "-2.5"},
                                           NumberCase{1234.5, 2, false, "1.2e+03"}));

// References that point at nothing and the null reference.
struct Holder : ISAXPersist
{
    // Starts as a non-null marker that is never followed, so a null after reading proves that the
    // reader set it.
    ISAXReference* target = reinterpret_cast<ISAXReference*>(1);
    // Writes a null reference whatever target holds. The tag writer closes the Holder element when
    // it goes out of scope.
    bool Write(MSAXWriter& writer) const override
    {
        MSAXTagWriter element(writer, "Holder");
        return writer.WriteReference("Target", nullptr);
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (tag == "Target")
        {
            // The starting 99 would show up as a wrong id if ReadValue left it alone.
            unsigned id = 99;
            reader.ReadValue(id);
            // Until references are resolved, target carries the id in the shape of a pointer and
            // must not be followed.
            target = TrevSAX::MReadReferences::PointerFromId(id);
            // Registers this object so that the reader calls ResolveReferences on it later.
            // Without this, target would keep the raw id.
            reader.AddToReferenceResolver(this);
            // The text has been read, so there is nothing left to go into. True, below, lets the
            // reader enter the other elements.
            return false;
        }
        return true;
    }
    void ResolveReferences(MSAXReader& reader) override { reader._ResolveReference(target); }
};

TEST(SAXWriterFront, NullReferenceIsZeroAndReadsBackAsNull)
{
    std::string const path = TempPath("nullref.zip");
    Holder holder;
    TrevSAX::SAXWriter writer(nullptr);
    ASSERT_TRUE(
        writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone, eSAXCompressionNone, false));
    ASSERT_TRUE(holder.Write(writer));
    ASSERT_TRUE(writer.Close());
    // No encoding is set here and the default is UTF-16, so the searched text is converted first.
    EXPECT_NE(EntryBytes(path, "header.xml").find(Utf16("<Target>0</Target>")), std::string::npos);
    Holder read;
    TrevSAX::SAXReader reader(nullptr);
    reader.Parse(path.c_str(), &read);
    EXPECT_EQ(read.target, nullptr);
    std::remove(path.c_str());
}

// Changes made after the first open affect neither the open file nor the next one: both files
// still have Root and UTF-8.
TEST(SAXWriterFront, SettingsAreFixedByTheFirstOpen)
{
    std::string const first = TempPath("fixed1.xml");
    std::string const second = TempPath("fixed2.xml");
    TrevSAX::SAXWriter writer(nullptr);
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
    writer.SetProjectTag("Root");
    ASSERT_TRUE(writer.OpenXMLBase64(first.c_str()));
    writer.SetProjectTag("Other");
    writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF16);
    ASSERT_TRUE(writer.Close());
    ASSERT_TRUE(writer.OpenXMLBase64(second.c_str()));
    ASSERT_TRUE(writer.Close());
    // The name of the last file stays available after Close.
    EXPECT_EQ(writer.GetFilename(), second);
    for (auto const& path : {first, second})
    {
        std::string const text = ReadFile(path);
        // This search over plain bytes would also fail if either file were written in UTF-16.
        EXPECT_NE(text.find("<trev:Root xmlns:trev=\"urn:trevalis\"></trev:Root>"), std::string::npos)
            << text;
        std::remove(path.c_str());
    }
}

TEST(SAXReaderFront, ShortFilesAreReadAsPlainXmlAndFail)
{
    // An empty file, one too short for a signature, and one that begins with PK as a zip does but
    // is none. Each must end in an exception, not in an empty scene.
    for (std::string const& bytes : {std::string(), std::string("P"), std::string("PKnot a zip")})
    {
        std::string const path = TempPath("short.bin");
        WriteFile(path, bytes);
        Scene read;
        EXPECT_THROW(ReadScene(path, read), TrevSDK::FileIO::MSAXError::MGeneric) << bytes;
        std::remove(path.c_str());
    }
}

TEST(SAXReaderFront, ContainerChangesBetweenParses)
{
    std::string const zip = TempPath("switch.zip");
    std::string const xml = TempPath("switch.xml");
    Scene const scene = MakeScene();
    ASSERT_TRUE(WriteSceneZip(zip, scene, 2));
    {
        TrevSAX::SAXWriter writer(nullptr);
        ASSERT_TRUE(writer.OpenXMLBase64(xml.c_str()));
        ASSERT_TRUE(scene.Write(writer));
        ASSERT_TRUE(writer.Close());
    }
    TrevSAX::SAXReader reader(nullptr);
    // One reader takes all three files. The zip comes again after the XML to show that no state of
    // one container stays for the next.
    for (auto const& path : {zip, xml, zip})
    {
        Scene read;
        ReadScene(path, read, &reader);
        ExpectSameScene(read, scene);
    }
    std::remove(zip.c_str());
    std::remove(xml.c_str());
}

// A whole text element is written as the tag writer writes its start tag, trimmed text and end tag:
// by the file writer in either encoding, and by a writer that only has the general form.
TEST(SAXWriterFront, TextElementIsTheTaggedTrimmedText)
{
    // Covers one and two trailing blanks, empty and blank text, characters that need escaping, and
    // letters beyond ASCII.
    std::vector<std::string> texts = {"12", "12 ", "12  ", "", " ", "a&b ", "<x>", "\xC3\xA9t\xC3\xA9"};
    for (auto encoding : {TrevSAX::eXMLEncodingUTF8, TrevSAX::eXMLEncodingUTF16})
    {
        SCOPED_TRACE(encoding);
        std::string const wholePath = TempPath("whole.xml");
        std::string const partsPath = TempPath("parts.xml");
        TrevSAX::SAXWriter whole(nullptr);
        TrevSAX::SAXWriter parts(nullptr);
        // Results are collected and compared rather than required to be true, since the claim is
        // only that both ways agree for each text.
        std::vector<bool> wholeResults;
        std::vector<bool> partsResults;
        for (TrevSAX::SAXWriter* writer : {&whole, &parts})
        {
            writer->SetXMLEncoding(encoding);
            writer->SetProjectTag("");
        }
        ASSERT_TRUE(whole.OpenXMLBase64(wholePath.c_str()));
        ASSERT_TRUE(parts.OpenXMLBase64(partsPath.c_str()));
        {
            // The tag writers write their end tags when this block ends, which has to happen
            // before Close.
            MSAXTagWriter wholeRoot(whole, "r");
            MSAXTagWriter partsRoot(parts, "r");
            for (std::string const& text : texts)
            {
                wholeResults.push_back(whole.WriteTextElement("v", text));
                MSAXTagWriter tag(parts, "v");
                // Empty text is not written at all and counts as success, so only the start and
                // end tags appear.
                partsResults.push_back(text.empty() || tag.WriteValue(text));
            }
        }
        EXPECT_EQ(wholeResults, partsResults);
        EXPECT_EQ(whole.Close(), parts.Close());
        EXPECT_EQ(ReadFile(wholePath), ReadFile(partsPath));
        // After Close the writer returns false and writes nothing.
        EXPECT_FALSE(whole.WriteTextElement("v", "1"));
        std::remove(wholePath.c_str());
        std::remove(partsPath.c_str());
    }

    // Text that is no UTF-8 fails alike.
    texts.push_back("ok\xFF");
    BlobStore blobs;
    StringXMLWriter wholeXML(TrevSAX::eXMLEncodingUTF8);
    StringXMLWriter partsXML(TrevSAX::eXMLEncodingUTF8);
    // These writers work in memory through the general form, which puts the same texts through the
    // other path.
    TestSAXWriter whole(wholeXML, blobs);
    TestSAXWriter parts(partsXML, blobs);
    for (std::string const& text : texts)
    {
        SCOPED_TRACE(text);
        bool const wholeOk = whole.WriteTextElement("v", text);
        MSAXTagWriter tag(parts, "v");
        EXPECT_EQ(wholeOk, text.empty() || tag.WriteValue(text));
    }
    // The outputs must be equal even after the failing text, so both ways leave the same partial
    // result.
    EXPECT_EQ(wholeXML.m_output, partsXML.m_output);
}

// Characters that XML cannot carry are written as the replacement the writer was given, set before or
// after the container opened, in the plain XML and the archive, and in every file opened later.
TEST(SAXWriterFront, CharactersXMLCannotCarryAreWrittenAsTheReplacement)
{
    struct Row
    {
        char const* what;
        bool archive;
        bool beforeOpen;
    };
    // Each row pairs a container with the moment of the call. Together they cover both containers
    // and both moments.
    for (Row const& row : {Row{"xml, set before", false, true}, Row{"xml, set while open", false, false},
                           Row{"archive, set before", true, true}, Row{"archive, set while open", true, false}})
    {
        SCOPED_TRACE(row.what);
        TrevSAX::SAXWriter writer(nullptr);
        writer.SetXMLEncoding(TrevSAX::eXMLEncodingUTF8);
        if (row.beforeOpen)
            writer.SubstituteInvalidXMLChars('?');
        // The second file gets no new call, so it shows that the replacement is kept across Close
        // and Open.
        for (int file = 0; file < 2; ++file)
        {
            std::string const path = TempPath(row.archive ? "replaced.zip" : "replaced.xml");
            ASSERT_TRUE(row.archive ? writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                                  eSAXCompressionNone, false)
                                    : writer.OpenXMLBase64(path.c_str()));
            if (!row.beforeOpen && file == 0)
                writer.SubstituteInvalidXMLChars('?');
            bool written = false;
            // The literal is split because a hex escape takes as many hex digits as follow, and b
            // is one. Both control characters, 01 and 1F, are replaced, while a and b stay.
            EXPECT_NO_THROW(written = writer.WriteValue("v", std::string("a\x01" "b\x1F")));
            EXPECT_TRUE(written) << "file " << file;
            ASSERT_TRUE(writer.Close());
            // In an archive the document is the entry header.xml; otherwise it is the file itself.
            std::string const text = row.archive ? EntryBytes(path, "header.xml") : ReadFile(path);
            std::string const expected = "<v>a?b?</v>";
            EXPECT_NE(text.find(expected), std::string::npos) << "file " << file << ": " << text;
            std::remove(path.c_str());
        }
    }
}

} // namespace

// Markup goes to an open XML file as it is, in either encoding; before Open and after Close the writer
// takes none.
TEST(SAXWriterFront, MarkupIsWrittenWhileOpen)
{
    for (auto encoding : {TrevSAX::eXMLEncodingUTF8, TrevSAX::eXMLEncodingUTF16})
    {
        SCOPED_TRACE(encoding);
        std::string const wholePath = TempPath("markup.xml");
        std::string const partsPath = TempPath("elements.xml");
        TrevSAX::SAXWriter whole(nullptr);
        TrevSAX::SAXWriter parts(nullptr);
        for (TrevSAX::SAXWriter* writer : {&whole, &parts})
        {
            writer->SetXMLEncoding(encoding);
            writer->SetProjectTag("");
        }
        // Callers can ask first, and a refused write returns false without throwing.
        EXPECT_FALSE(whole.CanWriteMarkup());
        EXPECT_FALSE(whole.WriteMarkup("<v></v>"));
        ASSERT_TRUE(whole.OpenXMLBase64(wholePath.c_str()));
        ASSERT_TRUE(parts.OpenXMLBase64(partsPath.c_str()));
        EXPECT_TRUE(whole.CanWriteMarkup());
        {
            MSAXTagWriter wholeRoot(whole, "r");
            MSAXTagWriter partsRoot(parts, "r");
            // The markup is given as UTF-8. With UTF-16 the file must still equal the one made
            // element by element, so the text is converted while its markup characters are not
            // escaped.
            EXPECT_TRUE(whole.WriteMarkup("<v a=\"1\"></v><v a=\"\xC3\xA9\"></v>"));
            for (char const* value : {"1", "\xC3\xA9"})
            {
                MSAXTagWriter tag(parts, "v");
                // Passing a std::string writes the attribute as text. A number would get a
                // trailing blank, as priority does in the object tree test, and the files would
                // differ.
                EXPECT_TRUE(parts.WriteAttribute("a", std::string(value)));
            }
        }
        EXPECT_TRUE(whole.Close());
        EXPECT_TRUE(parts.Close());
        EXPECT_EQ(ReadFile(wholePath), ReadFile(partsPath));
        // Close ends the permission again, so the answer depends on the writer's current state and
        // should not be kept.
        EXPECT_FALSE(whole.CanWriteMarkup());
        EXPECT_FALSE(whole.WriteMarkup("<v></v>"));
        std::remove(wholePath.c_str());
        std::remove(partsPath.c_str());
    }

    // A writer with only the general form takes no markup.
    BlobStore blobs;
    StringXMLWriter xml(TrevSAX::eXMLEncodingUTF8);
    TestSAXWriter writer(xml, blobs);
    EXPECT_FALSE(writer.CanWriteMarkup());
    EXPECT_FALSE(writer.WriteMarkup("<v></v>"));
    // A refused call leaves nothing in the output, so a caller can fall back to writing elements
    // one by one.
    EXPECT_TRUE(xml.m_output.empty());
}
