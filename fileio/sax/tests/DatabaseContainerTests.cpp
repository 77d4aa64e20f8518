// The database container: round trips through the fronts at several levels,
// the stored layout, numbering of data blobs, kept blobs, saves that must not
// commit, connection sharing and damaged files.

#include "ContainerTestSupport.h"
#include "DatabaseContainer.h"

#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/SAXEncryptors.h"
#include "fileio/sax/SAXUtilities.h"

#include "fileio/sqlite/SQLiteReader.h"
#include "fileio/sqlite/SQLiteWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace
{

using namespace SAXTest;
using FileIO::SQLite::SQLiteConnections::SQLiteConnection;

// Opens a connection of its own, which lasts only for this call. The tests compare the list
// including its order, which is byte order: "blob_0" comes before "blob_0000", and that before
// "blob_1".
std::vector<std::string> StoredNames(std::string const& path)
{
    auto connection = std::make_shared<SQLiteConnection>(
        path, FileIO::SQLite::SQLiteConnections::OpenExisting, SQLiteConnection::SharedAccess);
    return FileIO::SQLite::SQLiteReader(connection).GetBlobList();
}

void ExpectHealthyDatabase(std::string const& path)
{
    if (!HaveTool("sqlite3"))
        return;
    std::string output;
    EXPECT_EQ(SAXTest::Run("sqlite3 " + path + " 'PRAGMA integrity_check'", &output), 0);
    EXPECT_EQ(output, "ok\n");
    EXPECT_EQ(SAXTest::Run("sqlite3 " + path + " 'PRAGMA foreign_key_check'", &output), 0);
    EXPECT_EQ(output, "");
}

// The parameter is the number of the encryption level the scene is saved with.
class DatabaseContainerLevels : public ::testing::TestWithParam<int>
{
};

TEST_P(DatabaseContainerLevels, RoundTripsThroughTheFronts)
{
    int const level = GetParam();
    std::string const path = TempPath("db_level_" + std::to_string(level) + ".db");
    std::remove(path.c_str());
    Scene const scene = MakeScene();
    ASSERT_TRUE(WriteSceneDatabase(path, scene, level));
    EXPECT_TRUE(TrevSAXUtilities::IsSAXFileADatabase(path));
    ExpectHealthyDatabase(path);
    // Besides the three data blobs there are header.xml, the element stream, and blob_0000, the
    // settings record that names the encryption level. The set of names is the same at each level
    // tested.
    EXPECT_EQ(StoredNames(path),
              (std::vector<std::string>{"blob_0", "blob_0000", "blob_1", "blob_2", "header.xml"}));

    // Any reader recognises the file, with or without a context.
    TrevSAX::SAXReader reader(nullptr);
    Scene read;
    ReadScene(path, read, &reader);
    ExpectSameScene(read, scene);
    EXPECT_EQ(reader.GetFileInfoEncryption(),
              static_cast<TrevSDK::FileIO::Encryption::EEncryptionLevel>(level));
    std::string name;
    // The form that also gives a name succeeds for the levels 0, 1 and 2 and returns false for
    // level 7, although the number of that level is reported correctly above.
    EXPECT_EQ(reader.GetFileInfoEncryption(name), level <= 3);
    EXPECT_EQ(reader.GetArchiveFileName(), path);
    std::remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Levels, DatabaseContainerLevels, ::testing::Values(0, 1, 2, 7));

// Writes SAX blobs straight through the container.
struct DataBlobs : ISAXPersist
{
    std::vector<std::pair<std::string, std::string>> blobs; // data blob name ("" automatic), bytes
    bool Write(MSAXWriter& writer) const override
    {
        bool ok = true;
        for (auto const& [name, bytes] : blobs)
        {
            // A blob is filled and handed to WriteValue before the next one is requested, so with
            // a name used twice the second piece is put behind the first.
            ISAXBlobWrite* blob = name.empty() ? writer.GetBlob() : writer.GetBlob(name);
            if (blob == nullptr)
                return false;
            blob->GetOutputStream()->WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
            // WriteValue stands on the left of && so that it runs even when an earlier blob
            // failed; the other way round the remaining blobs would be left out.
            ok = writer.WriteValue("B", blob) && ok;
        }
        return ok;
    }
};

TEST(DatabaseContainer, DataBlobsAreNumberedPackedAndReplaced)
{
    std::string const path = TempPath("db_numbering.db");
    std::remove(path.c_str());
    auto const context = std::make_shared<TrevSAX::SAXContexts::SAXDatabaseContext>();
    {
        // First save: a new database numbers from 0; one name twice packs.
        TrevSAX::SAXWriter writer(context);
        ASSERT_TRUE(writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                eSAXCompressionNone, false));
        DataBlobs object;
        // A reference in the element stream consists of offset, size and blob name. The unnamed
        // blob gives "0  10  blob_0". The two pieces called "packed" share one stored blob,
        // "abcde", in which the second starts at offset 2 and has size 3.
        object.blobs = {{"", "0123456789"}, {"packed", "ab"}, {"packed", "cde"}};
        ASSERT_TRUE(object.Write(writer));
        ASSERT_TRUE(writer.Close());
    }
    EXPECT_EQ(StoredNames(path), (std::vector<std::string>{"blob_0", "blob_0000", "header.xml", "packed"}));
    auto connection = std::make_shared<SQLiteConnection>(
        path, FileIO::SQLite::SQLiteConnections::OpenExisting, SQLiteConnection::SharedAccess);
    FileIO::SQLite::SQLiteReader reader(connection);
    std::vector<signed char> const header = reader.ReadBlob("header.xml");
    std::string const text(header.begin(), header.end());
    // rfind with position 0 can match only at the start, so this tests a prefix: the UTF-16
    // little-endian byte order mark and then the declaration.
    EXPECT_EQ(text.rfind("\xff\xfe" + Utf16("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>"), 0), 0u)
        << "the element stream opens with the XML declaration";
    EXPECT_NE(text.find(Utf16("<B>0  10  blob_0</B>")), std::string::npos);
    EXPECT_NE(text.find(Utf16("<B>2  3  packed</B>")), std::string::npos);
    std::vector<signed char> const packed = reader.ReadBlob("packed");
    EXPECT_EQ(std::string(packed.begin(), packed.end()), "abcde");
    connection.reset();

    // Second save straight through the container into the same database:
    // numbering goes on after the stored names, and what is neither
    // written nor kept disappears.
    {
        TrevSAX::Database::MSAXWriterDBImp container(
            std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor>(), eSAXCompressionNone,
            TrevSAX::eXMLEncodingUTF8, context->GetDatabaseContext());
        ASSERT_TRUE(container.Open(path.c_str()));
        EXPECT_TRUE(container.DoesBlobExist("packed"));
        // "packed" survives the save only because of this call. "blob_0" is neither written nor
        // kept, so it is missing from the list after Close.
        EXPECT_TRUE(container.KeepBlob("packed"));
        // The new blob becomes "blob_1" even though "blob_0" is dropped by the same save; its
        // number is not handed out again.
        ISAXBlobWrite* blob = container.GetBlob();
        ASSERT_NE(blob, nullptr);
        blob->GetOutputStream()->WriteBuffer("new", 3);
        EXPECT_TRUE(container.WriteValue("B", blob));
        // The name of the element stream cannot be used for a data blob; the request returns null
        // and the save still goes through.
        EXPECT_EQ(container.GetBlob("header.xml"), nullptr);
        ASSERT_TRUE(container.Close());
    }
    EXPECT_EQ(StoredNames(path), (std::vector<std::string>{"blob_0000", "blob_1", "header.xml", "packed"}));
    ExpectHealthyDatabase(path);
    std::remove(path.c_str());
}

// A fresh name goes on from the number of the last stored data blob, when
// the last name in byte order is one: "blob_5" gives "blob_6", not "blob_0".
TEST(DatabaseContainer, AFreshNameFollowsTheLastStoredDataBlob)
{
    std::string const path = TempPath("db_after_five.db");
    // Begin without a file: names left in it by an earlier run would steer the number given to the
    // next blob.
    std::remove(path.c_str());
    {
        auto connection = std::make_shared<SQLiteConnection>(
            path, FileIO::SQLite::SQLiteConnections::OpenOrCreate, SQLiteConnection::SharedAccess);
        FileIO::SQLite::SQLiteWriter(connection)
            .WriteBlob("blob_5", std::vector<signed char>{1, 2}, FileIO::SQLite::SQLiteWriter::NoOverwrite);
    }
    {
        TrevSAX::Database::MSAXWriterDBImp container(
            std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor>(), eSAXCompressionNone,
            TrevSAX::eXMLEncodingUTF8, nullptr);
        ASSERT_TRUE(container.Open(path.c_str()));
        ISAXBlobWrite* blob = container.GetBlob();
        ASSERT_NE(blob, nullptr);
        blob->GetOutputStream()->WriteBuffer("new", 3);
        EXPECT_TRUE(container.WriteValue("B", blob));
        ASSERT_TRUE(container.Close());
    }
    // "blob_5" was not kept, so it is gone, yet it still set the number: 5 + 1 gives "blob_6".
    EXPECT_EQ(StoredNames(path), (std::vector<std::string>{"blob_0000", "blob_6", "header.xml"}));
    std::remove(path.c_str());
}

// A value keeps its trailing blank (only blob references are trimmed); the
// container skips no blob and has no per-blob encryptor.
TEST(DatabaseContainer, ValuesSkipsAndBlobEncryptors)
{
    std::string const path = TempPath("db_values.db");
    std::remove(path.c_str());
    {
        TrevSAX::Database::MSAXWriterDBImp container(
            std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor>(), eSAXCompressionNone,
            TrevSAX::eXMLEncodingUTF8, nullptr);
        ASSERT_TRUE(container.Open(path.c_str()));
        EXPECT_TRUE(container.WriteStartTag("V"));
        EXPECT_TRUE(container.WriteValue(std::string("a ")));
        EXPECT_TRUE(container.WriteEndTag("V"));
        // Refusing to skip a blob is only a false result. It does not spoil the save, as Close
        // succeeds further down.
        EXPECT_FALSE(container.SkipBlob("blob_0"));
        // Wrapping the two calls in functions lets one loop check both. ADD_FAILURE is used
        // because FAIL would return from the test at the first call that does not throw, leaving
        // the other unchecked.
        for (auto const& call : std::vector<std::function<void()>>{
                 [&] { container.GetCurrentBlobEncryptor(); }, [&] { container.SetCurrentBlobEncryptor(nullptr); }})
        {
            try
            {
                call();
                ADD_FAILURE() << "the database container has a per-blob encryptor";
            }
            catch (std::logic_error const& error)
            {
                EXPECT_STREQ(error.what(), "Not implemented yet");
            }
        }
        ASSERT_TRUE(container.Close());
    }
    auto connection = std::make_shared<SQLiteConnection>(
        path, FileIO::SQLite::SQLiteConnections::OpenExisting, SQLiteConnection::SharedAccess);
    std::vector<signed char> const header = FileIO::SQLite::SQLiteReader(connection).ReadBlob("header.xml");
    // This container writes UTF-8, so the stored bytes can be searched for plain text, without the
    // Utf16 helper used for files written through the front.
    EXPECT_NE(std::string(header.begin(), header.end()).find("<V>a </V>"), std::string::npos);
    connection.reset();
    std::remove(path.c_str());
}

TEST(DatabaseContainer, AContainerDroppedWithoutCloseCommitsNothing)
{
    std::string const path = TempPath("db_dropped.db");
    std::remove(path.c_str());
    ASSERT_TRUE(WriteSceneDatabase(path, MakeScene(), 0));
    std::vector<std::string> const before = StoredNames(path);
    {
        TrevSAX::Database::MSAXWriterDBImp container(
            std::shared_ptr<TrevSDK::FileIO::Encryption::ISAXEncryptor>(), eSAXCompressionNone,
            TrevSAX::eXMLEncodingUTF8, nullptr);
        ASSERT_TRUE(container.Open(path.c_str()));
        // The container goes out of scope with a blob written but without Close. The names stored
        // before must then be unchanged, with no "half" among them, and the scene must still read
        // as before, which shows that the element stream was not replaced either.
        ISAXBlobWrite* blob = container.GetBlob("half");
        blob->GetOutputStream()->WriteBuffer("x", 1);
        container.WriteValue("B", blob);
    }
    EXPECT_EQ(StoredNames(path), before);
    Scene read;
    ReadScene(path, read);
    ExpectSameScene(read, MakeScene());
    std::remove(path.c_str());
}

TEST(DatabaseContainer, SavingOverAnExistingFileReplacesItOnlyAtClose)
{
    std::string const path = TempPath("db_over_zip.qrx");
    Scene const scene = MakeScene();
    // A zip file stands at the target path first, so the save has to replace a file of another
    // container type.
    ASSERT_TRUE(WriteSceneZip(path, scene, 0));
    std::string const zip = ReadFile(path);
    {
        TrevSAX::SAXWriter writer(std::make_shared<TrevSAX::SAXContexts::SAXDatabaseContext>());
        ASSERT_TRUE(writer.Open(path.c_str(), TrevSDK::FileIO::Encryption::eEncryptionNone,
                                eSAXCompressionNone, false));
        scene.Write(writer);
        EXPECT_EQ(ReadFile(path), zip); // the target is untouched until Close
    }
    // The writer has been destroyed without Close, so the zip must still be there byte for byte.
    EXPECT_EQ(ReadFile(path), zip);
    std::string listing;
    // Counts the names in the test directory that consist of four hex digits, a dash and four more
    // hex digits. With no match grep prints 0 but exits with a failure status, which is why the
    // status of this run is not checked.
    SAXTest::Run("ls " + std::string(TREV_TEST_BINARY_DIR) + " | grep -c '^[0-9a-f]\\{4\\}-[0-9a-f]\\{4\\}$'",
                 &listing);
    EXPECT_EQ(listing, "0\n") << "the temporary database was left behind";
    // The same kind of save, this time with Close, turns the file into a database that reads back
    // as the scene.
    ASSERT_TRUE(WriteSceneDatabase(path, scene, 2));
    EXPECT_TRUE(TrevSAXUtilities::IsSAXFileADatabase(path));
    Scene read;
    ReadScene(path, read);
    ExpectSameScene(read, scene);
    std::remove(path.c_str());
}

TEST(DatabaseContainer, ConnectionsAreSharedWhileHeld)
{
    std::string const path = TempPath("db_shared.db");
    std::remove(path.c_str());
    TrevSAX::Database::DatabaseContext context;
    auto first = context.GetDatabaseConnection(path, FileIO::SQLite::SQLiteConnections::OpenOrCreate);
    // While the first connection is held, a second request for the same path returns the same
    // object, even though it asks for another open mode.
    auto second = context.GetDatabaseConnection(path, FileIO::SQLite::SQLiteConnections::OpenExisting);
    EXPECT_EQ(first, second);
    first.reset();
    second.reset();
    // With both holders gone a new request must still work. The result is not compared with the
    // first connection, which no longer exists.
    auto third = context.GetDatabaseConnection(path, FileIO::SQLite::SQLiteConnections::OpenExisting);
    EXPECT_NE(third, nullptr);
    // The third connection is still held here, so a different fourth one proves that the switch
    // also applies to paths that are already open.
    context.SetShareConnections(false);
    auto fourth = context.GetDatabaseConnection(path, FileIO::SQLite::SQLiteConnections::OpenExisting);
    EXPECT_NE(third, fourth);
    third.reset();
    fourth.reset();
    std::remove(path.c_str());
}

// A reader given a database context, plain or incremental, reads through the context's
// connection: it sees what a transaction still open on that connection holds.
TEST(DatabaseContainer, ReadersUseTheConnectionOfTheirContext)
{
    using FileIO::SQLite::SQLiteConnections::OpenExisting;
    std::string const other = TempPath("db_context_other.db");
    std::remove(other.c_str());
    // This scene differs from the one in the other file by its title, which tells below whose
    // element stream the reader got.
    Scene second = MakeScene();
    second.title = "second";
    ASSERT_TRUE(WriteSceneDatabase(other, second, 0));
    std::vector<signed char> header;
    {
        // The inner scope ends this connection once the bytes have been copied out.
        auto connection = std::make_shared<SQLiteConnection>(other, OpenExisting, SQLiteConnection::SharedAccess);
        header = FileIO::SQLite::SQLiteReader(connection).ReadBlob("header.xml");
    }
    for (bool const incremental : {false, true})
    {
        auto const plain = std::make_shared<TrevSAX::SAXContexts::SAXDatabaseContext>();
        auto const both = std::make_shared<TrevSAX::SAXContexts::SAXIncrementalDatabaseContext>();
        // Both arms of ?: need a common type. Converting one pointer to the interface explicitly
        // lets the other follow; two pointers to different context classes would not compile.
        std::shared_ptr<TrevSAX::SAXContexts::ISAXContext> const context =
            incremental ? std::shared_ptr<TrevSAX::SAXContexts::ISAXContext>(both) : plain;
        auto const database = incremental ? both->GetSAXDatabaseContext()->GetDatabaseContext()
                                          : plain->GetDatabaseContext();
        std::string const path = TempPath("db_context.db");
        std::remove(path.c_str());
        ASSERT_TRUE(WriteSceneDatabase(path, MakeScene(), 0));
        // Taken from the same context the reader gets, and held while it reads, so the context can
        // share this very connection.
        auto held = database->GetDatabaseConnection(path, OpenExisting);
        held->BeginTransaction(1024, 1024);
        // The replaced element stream exists only inside the open transaction. A reader with a
        // connection of its own would see the committed one and return the title of the first
        // scene.
        FileIO::SQLite::SQLiteWriter(held).WriteBlob("header.xml", header, FileIO::SQLite::SQLiteWriter::Overwrite);
        TrevSAX::SAXReader reader(context);
        Scene read;
        ReadScene(path, read, &reader);
        EXPECT_EQ(read.title, "second") << (incremental ? "incremental context" : "database context");
        // Undo the write and let go of the connection before the file is removed and the next kind
        // of context is tried on the same path.
        held->RollbackTransaction();
        held.reset();
        std::remove(path.c_str());
    }
    std::remove(other.c_str());
}

TEST(DatabaseContainer, ReaderHasNoPerBlobDecryptor)
{
    std::string const path = TempPath("db_no_blob_decryptor.db");
    std::remove(path.c_str());
    ASSERT_TRUE(WriteSceneDatabase(path, MakeScene(), 0));
    TrevSAX::SAXReader reader(nullptr);
    Scene read;
    // Reading the file comes first, so that the two calls below reach a reader that has a database
    // behind it.
    ReadScene(path, read, &reader);
    for (auto const& call : std::vector<std::function<void()>>{[&] { reader.GetCurrentBlobDecryptor(); },
                                                                [&] { reader.SetCurrentBlobDecryptor(nullptr); }})
    {
        try
        {
            call();
            ADD_FAILURE() << "the database container has a per-blob decryptor";
        }
        catch (std::logic_error const& error)
        {
            EXPECT_STREQ(error.what(), "Not implemented yet");
        }
    }
    std::remove(path.c_str());
}

// A caller's decryptor is used instead of the one the file's level names: a level-7 database
// written with a key of its own reads back with a decryptor of that key.
TEST(DatabaseContainer, ACallersDecryptorReadsTheFile)
{
    using namespace TrevSDK::FileIO::Encryption;
    std::string const path = TempPath("db_own_key.db");
    std::remove(path.c_str());
    // Encryptor and decryptor are built on the same parameters and so use the same key. The file
    // does not have to supply it; the reader gets the decryptor from its caller.
    auto aes = std::make_shared<TrevSDK::FileIO::Crypto::AESEncryptionParameters>();
    TrevSDK::FileIO::Crypto::AESEncryptionParameters::Key key{};
    key[0] = 7;
    aes->SetKey(key);
    Scene const scene = MakeScene();
    {
        TrevSAX::SAXWriter writer(std::make_shared<TrevSAX::SAXContexts::SAXDatabaseContext>());
        ASSERT_TRUE(writer.Open(path.c_str(), std::make_shared<MSAXEncryptorAES>(aes), eSAXCompressionNone, false));
        scene.Write(writer);
        ASSERT_TRUE(writer.Close());
    }
    TrevSAX::SAXReader reader(std::make_shared<MSAXDecryptorAES>(aes), nullptr);
    Scene read;
    ReadScene(path, read, &reader);
    ExpectSameScene(read, scene);
    // The level is recorded in the file although the writer was given an encryptor object instead
    // of a level number.
    EXPECT_EQ(reader.GetFileInfoEncryption(), eEncryptionAES256GCM);
    std::remove(path.c_str());
}

TEST(DatabaseContainer, EncryptionSettingsNames)
{
    TrevSAX::EncryptionSettings settings;
    // Until a level is set, the settings report -1, which is none of the levels used here.
    EXPECT_EQ(settings.GetFileInfoEncryption(), -1);
    std::string name;
    settings.SetEncryptionLevel(TrevSDK::FileIO::Encryption::eEncryptionAES256GCM);
    // A level can be valid for reading and writing and still have no name: the call returns false
    // and puts "Invalid" into the string. This matches the level <= 3 condition in the round-trip
    // test.
    EXPECT_FALSE(settings.GetFileInfoEncryption(name));
    EXPECT_EQ(name, "Invalid");
    settings.SetEncryptionLevel(TrevSDK::FileIO::Encryption::eEncryptionTrev32BitFixedOEM);
    EXPECT_TRUE(settings.GetFileInfoEncryption(name));
    EXPECT_EQ(name, "Trevalis 32 Bit Fixed OEM");
}

TEST(DatabaseContainer, DamagedDatabasesFailWithSAXErrors)
{
    std::string const path = TempPath("db_damaged_source.db");
    std::string const damaged = TempPath("db_damaged.db");
    std::remove(path.c_str());
    ASSERT_TRUE(WriteSceneDatabase(path, MakeScene(), 1));
    std::string const bytes = ReadFile(path);
    // The fixed seed makes each run cut the file at the same ten places.
    std::mt19937 random(77u);
    for (int i = 0; i < 10; ++i)
    {
        // The cut lies between 16 and one less than the full size, so the damaged file is never
        // empty and never complete.
        std::size_t const cut = 16 + random() % (bytes.size() - 16);
        WriteFile(damaged, bytes.substr(0, cut));
        // A shortened file may or may not be readable, and both are accepted. What the test rules
        // out is another kind of exception: one not derived from MGeneric is not caught here and
        // fails the test.
        try
        {
            Scene read;
            ReadScene(damaged, read);
        }
        catch (TrevSDK::FileIO::MSAXError::MGeneric const&)
        {
        }
    }
    // Without an element stream: a parsing error.
    std::string const empty = TempPath("db_empty.db");
    std::remove(empty.c_str());
    {
        // The connection is opened and released without writing a blob, so the reader finds no
        // element stream to parse.
        auto connection = std::make_shared<SQLiteConnection>(
            empty, FileIO::SQLite::SQLiteConnections::OpenOrCreate, SQLiteConnection::SharedAccess);
    }
    Scene read;
    EXPECT_THROW(ReadScene(empty, read), TrevSDK::FileIO::MSAXError::MParse);
    for (auto const& p : {path, damaged, empty})
        std::remove(p.c_str());
}

// One row of the table below: which stored blob is changed, how, and which error code the read
// must then give. Rows are filled by position, and level comes last with a default of 0, so a row
// needs to name it only for the level-7 file.
struct DamagedStore
{
    char const* what;
    char const* blob;                 // the blob replaced or removed
    std::vector<signed char> content; // its new bytes; none removes it
    unsigned code;                    // the code of the error the read fails with
    int level = 0;                    // the encryption level of the file changed
};

// A database whose element stream or settings record is missing or wrong fails the read with the error
// that names the cause: a stream that cannot be read or parsed, a record that cannot be taken, a level
// without a decryptor.
TEST(DatabaseContainer, MissingOrWrongStoredPartsFailWithTheirErrors)
{
    auto const bytes = [](std::string const& text) {
        return std::vector<signed char>(text.begin(), text.end());
    };
    // The settings record starts with the level as four bytes, lowest first: {8, 0, 0, 0} is level
    // 8 and {7, 0, 0, 0} level 7, while three bytes are too few for it. In the last row readable
    // XML is put into a level-7 file. It must fail in decryption, 530, before it gets as far as
    // the parser, whose failure is 528.
    DamagedStore const cases[] = {
        {"settings missing", "blob_0000", {}, 528},
        {"element stream missing", "header.xml", {}, 528},
        {"settings shorter than a level", "blob_0000", {0, 0, 0}, 530},
        {"unknown level", "blob_0000", {8, 0, 0, 0}, 531},
        {"whole-buffer level without its key", "blob_0000", {7, 0, 0, 0}, 530},
        {"element stream not well-formed", "header.xml",
         bytes("<?xml version=\"1.0\"?><trev:ProjectFile><a></trev:ProjectFile>"), 528},
        {"whole-buffer stream that does not decrypt", "header.xml", bytes("<trev:ProjectFile/>"), 530, 7},
    };
    // The first path holds the level-0 file and the second the level-7 file; the loops below pick
    // between them by the level of the case.
    std::string const sources[] = {TempPath("db_parts_source.db"), TempPath("db_parts_source7.db")};
    for (int const level : {0, 7})
    {
        std::string const& source = sources[level == 0 ? 0 : 1];
        std::remove(source.c_str());
        ASSERT_TRUE(WriteSceneDatabase(source, MakeScene(), level));
        Scene read;
        // Reading each source undamaged first makes sure that a later failure comes from the
        // changed blob and not from the source itself.
        ReadScene(source, read);
    }
    std::string const path = TempPath("db_parts.db");
    for (auto const& c : cases)
    {
        // Each case starts from a new copy of its source, so the damage of one case does not carry
        // over into the next.
        WriteFile(path, ReadFile(sources[c.level == 0 ? 0 : 1]));
        // Empty content stands for removal, so the table cannot express a blob that is present but
        // has no bytes.
        if (c.content.empty())
            TrevSAXUtilities::Database::DeleteBlob(path, c.blob);
        else
            TrevSAXUtilities::Database::WriteBlob(path, c.blob, c.content, eSAXCompressionNone, true);
        try
        {
            Scene read;
            ReadScene(path, read);
            ADD_FAILURE() << c.what << ": read";
        }
        catch (TrevSDK::FileIO::MSAXError::MGeneric const& error)
        {
            // The catch takes the common base class, so it is the code that tells the causes
            // apart; the row's description is printed when it differs.
            EXPECT_EQ(error.GetCode(), c.code) << c.what << ": " << error.GetText();
        }
    }
    std::remove(path.c_str());
    for (auto const& source : sources)
        std::remove(source.c_str());
}

} // namespace
