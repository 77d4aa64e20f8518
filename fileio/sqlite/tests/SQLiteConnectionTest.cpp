/*
 * Covers opening, settings, transactions and statements of SQLiteConnection against real files in
 * scratch folders. Most tests open a connection, change the database through SQLiteWriter or plain
 * SQL, and then count rows or read blobs through the same connection or a fresh one. A fresh
 * connection is used where the result must have reached the file, and inner blocks end the earlier
 * connection first where its closing matters. Errors are expected as SQLiteError carrying SQLite's
 * own numeric code.
 */
#include "BlobStoreTestHelpers.h"

#include "fileio/sqlite/SQLiteReader.h"
#include "fileio/sqlite/SQLiteWriter.h"

#include <sys/wait.h>
#include <unistd.h>

using namespace BlobStoreTest;
using FileIO::SQLite::SQLiteError;
using FileIO::SQLite::SQLiteReader;
using FileIO::SQLite::SQLiteWriter;
namespace Connections = FileIO::SQLite::SQLiteConnections;

namespace
{

// Compared character by character with what the sqlite3 tool prints, so spacing, column order and
// the order of the statements all count. SQLite keeps the text of a CREATE statement much as it
// was given, which means that even a reformatted statement in the connection's code fails the
// test. The index SQLite makes for the UNIQUE name has no text of its own and is not listed.
constexpr char kExpectedSchema[] =
    "CREATE TABLE blobs (blob_id INTEGER PRIMARY KEY, blob_name VARCHAR(128) NOT NULL UNIQUE, "
    "number_of_parts INT "
    "NOT NULL);\n"
    "CREATE TABLE blobs_parts (blob_part_id INTEGER PRIMARY KEY, blob_id INTEGER NOT NULL, blob_part_number "
    "INTEGER NOT NULL, blob_part_size INT NOT NULL, is_blob_compressed INT NOT NULL, orig_size INT, "
    "blob_part_data BLOB NOT NULL, FOREIGN KEY(blob_id) REFERENCES blobs(blob_id) ON DELETE CASCADE);\n"
    "CREATE INDEX idx1 ON blobs(blob_name);\n"
    "CREATE INDEX idx2 ON blobs_parts(blob_id);\n";

std::size_t CountBlobs(SQLiteConnection const& connection)
{
    return static_cast<std::size_t>(QueryIntegers(connection, "SELECT COUNT(*) FROM blobs").at(0));
}

std::size_t CountParts(SQLiteConnection const& connection)
{
    return static_cast<std::size_t>(QueryIntegers(connection, "SELECT COUNT(*) FROM blobs_parts").at(0));
}

TEST(SQLiteConnection, CreatesSchemaOnMissingPath)
{
    ScratchFolder folder;
    auto const path = folder.File("new.db");
    {
        auto connection = OpenOrCreate(path);
        EXPECT_EQ(connection->GetPath(), path);
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    // The header of an SQLite file is 16 bytes including a closing zero byte. The length is passed
    // explicitly because a string built from the literal alone would stop at 15 characters.
    EXPECT_EQ(ReadFile(path).substr(0, 16), std::string("SQLite format 3\0", 16));
    // The skip comes after the checks on the file itself, so these run even where the tool is not
    // installed.
    if (!HaveSqlite3Tool())
        GTEST_SKIP() << "sqlite3 tool not available";
    EXPECT_EQ(Sqlite3(path, ".schema"), kExpectedSchema);
    ExpectSoundDatabase(path);
}

TEST(SQLiteConnection, ReopeningKeepsRows)
{
    ScratchFolder folder;
    auto const path = folder.File("keep.db");
    {
        SQLiteWriter writer(OpenOrCreate(path));
        writer.WriteBlob("kept", MakeBytes(10, 1), SQLiteWriter::NoOverwrite);
    }
    // Opening an existing database in the creating mode must find the tables and keep them, not
    // replace them.
    auto again = OpenOrCreate(path);
    EXPECT_TRUE(SQLiteReader(again).DoesBlobExist("kept"));
    auto existing = OpenExisting(path);
    EXPECT_EQ(SQLiteReader(existing).ReadBlob("kept"), MakeBytes(10, 1));
}

TEST(SQLiteConnection, OpenExistingOnMissingPathFails)
{
    ScratchFolder folder;
    auto const path = folder.File("missing.db");
    EXPECT_THROW(OpenExisting(path), SQLiteError);
    // SQLite can create an empty file when it opens a path, so the failed open is also checked for
    // leaving nothing behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SQLiteConnection, FolderThatCannotHoldTheFileFails)
{
    ScratchFolder folder;
    // Only the database file may be created on demand; missing parent folders are an error.
    EXPECT_THROW(OpenOrCreate(folder.File("no/such/folder/x.db")), SQLiteError);
}

// A file of another kind at the path is reported and left as it is, in every mode.
struct ForeignFileCase
{
    char const* what;
    Connections::EOpenMode mode;
};

// GoogleTest finds this function by argument lookup and uses the text in its reports; without it
// the struct would be shown as raw bytes.
void PrintTo(ForeignFileCase const& row, std::ostream* os)
{
    *os << row.what;
}

class ForeignFile : public testing::TestWithParam<ForeignFileCase>
{
};

TEST_P(ForeignFile, IsReportedAndLeftAlone)
{
    ScratchFolder folder;
    auto const path = folder.File("project.zip");
    std::string zip = "PK\x03\x04";
    zip += std::string(2000, 'z');
    WriteFile(path, zip);
    try
    {
        auto connection =
            std::make_shared<SQLiteConnection>(path, GetParam().mode, SQLiteConnection::SharedAccess);
        // SQLite may look at the file's content only when the first statement needs it. Opening
        // and reading are therefore in the same try block, and the error may come from either.
        // Code 26 is SQLITE_NOTADB.
        SQLiteReader(connection).GetBlobList();
        FAIL() << "a zip file was read as a database";
    }
    catch (SQLiteError const& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 26) << error.what();
    }
    EXPECT_EQ(ReadFile(path), zip);
}

INSTANTIATE_TEST_SUITE_P(Modes, ForeignFile,
                         testing::Values(ForeignFileCase{"OpenExisting", Connections::OpenExisting},
                                         ForeignFileCase{"OpenOrCreate", Connections::OpenOrCreate},
                                         ForeignFileCase{"other non-zero mode", Connections::EOpenMode(1)}));

// Opens the read-only database at `path` in both modes, reads blob "a" and tries a write; answers what
// went wrong, or an empty text.
std::string ReadOnlyChecks(std::string const& path)
{
    try
    {
        // The creating mode is included because it must not insist on writing when the tables are
        // already there.
        for (auto mode : {Connections::OpenExisting, Connections::OpenOrCreate})
        {
            auto connection = std::make_shared<SQLiteConnection>(path, mode, SQLiteConnection::SharedAccess);
            if (SQLiteReader(connection).ReadBlob("a") != MakeBytes(5, 2))
                return "the blob read back differs";
            SQLiteWriter writer(connection);
            try
            {
                // The refused write is the good outcome: the inner catch swallows it and the loop
                // goes on to the next mode. An SQLiteError from opening or reading reaches the
                // outer catch instead and becomes the answer.
                writer.WriteBlob("b", MakeBytes(5, 3), SQLiteWriter::NoOverwrite);
                return "a write went through";
            }
            catch (SQLiteError const&)
            {
            }
        }
    }
    catch (std::exception const& error)
    {
        return error.what();
    }
    return {};
}

// Runs ReadOnlyChecks as an unprivileged user in a child process: root may write any file.
std::string ReadOnlyChecksAsNobody(std::string const& path)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "no pipe";
    pid_t const child = fork();
    if (child == 0)
    {
        close(pipeEnds[0]);
        // The group is dropped before the user, since a process that has given up root may no
        // longer change its group. Whether the path can be reached is tested after both, with the
        // reduced rights, so that a closed parent folder is told apart from a real failure.
        std::string result = setgid(65534) != 0 || setuid(65534) != 0 ? "no setuid"
                             : access(path.c_str(), R_OK) != 0        ? "unreachable"
                                                                      : ReadOnlyChecks(path);
        // Success is sent as a word, not as silence, so that the parent can tell it from a child
        // that died before writing.
        if (result.empty())
            result = "ok";
        ssize_t const written = write(pipeEnds[1], result.data(), result.size());
        // Ends the child at once. Returning would carry it on into the parent's test, including
        // the clean-up of the shared scratch folder.
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    // The parent has to close its own copy of the writing end. While any copy is open, read never
    // reports the end of the data and the loop below would wait forever.
    close(pipeEnds[1]);
    std::string result;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    // Collects the finished child so that it does not remain as a zombie process.
    waitpid(child, &status, 0);
    return result == "ok" ? std::string() : result.empty() ? "the child said nothing" : result;
}

TEST(SQLiteConnection, ReadOnlyFileOpensForReading)
{
    ScratchFolder folder;
    auto const path = folder.File("ro.db");
    {
        SQLiteWriter writer(OpenOrCreate(path));
        writer.WriteBlob("a", MakeBytes(5, 2), SQLiteWriter::NoOverwrite);
    }
    using std::filesystem::perms;
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
    // An ordinary user is already bound by the permission bits and can run the checks directly.
    // Root ignores them, so its writes would succeed and the checks have to run under another
    // user.
    if (geteuid() != 0)
    {
        EXPECT_EQ(ReadOnlyChecks(path), "");
        return;
    }
    // The other user needs search permission on the scratch folder to reach the file. It gets no
    // write permission there, so it cannot create files next to the database either. Folders
    // further up are left as they are, and the test is skipped if one of them blocks the way.
    std::filesystem::permissions(std::filesystem::path(path).parent_path(),
                                 perms::owner_all | perms::group_read | perms::group_exec |
                                     perms::others_read | perms::others_exec);
    std::string const result = ReadOnlyChecksAsNobody(path);
    if (result == "unreachable")
        GTEST_SKIP() << "the temporary folder cannot be reached by an unprivileged user";
    EXPECT_EQ(result, "");
}

TEST(SQLiteConnection, ExclusiveAccessOpens)
{
    ScratchFolder folder;
    auto const path = folder.File("exclusive.db");
    auto connection = std::make_shared<SQLiteConnection>(path, Connections::OpenOrCreate,
                                                         SQLiteConnection::ExclusiveAccess);
    SQLiteWriter writer(connection);
    writer.WriteBlob("x", MakeBytes(3, 4), SQLiteWriter::NoOverwrite);
    // The reader has to share the writer's connection, because the exclusive lock would keep a
    // second one out.
    EXPECT_TRUE(SQLiteReader(connection).DoesBlobExist("x"));
}

// Answers the first column of the first row. The marker for a missing row keeps that case apart
// from an empty text.
std::string QueryText(SQLiteConnection const& connection, std::string const& sql)
{
    auto statement = connection.CreateStatement();
    statement->Prepare(sql);
    return statement->Step() ? statement->GetColumnText(0) : std::string("<no row>");
}

// Every connection trades durability for speed, keeps text in UTF-8 and enforces the cascading key;
// only the exclusive access mode holds the file's lock.
TEST(SQLiteConnection, SettingsOfEveryConnection)
{
    ScratchFolder folder;
    for (auto access : {SQLiteConnection::SharedAccess, SQLiteConnection::ExclusiveAccess})
    {
        // Each access mode gets a new file of its own, so no setting or lock carries over from the
        // previous round.
        auto const path =
            folder.File(access == SQLiteConnection::SharedAccess ? "shared.db" : "exclusive.db");
        auto connection = std::make_shared<SQLiteConnection>(path, Connections::OpenOrCreate, access);
        // 0 means that SQLite does not wait for the disk to confirm writes.
        EXPECT_EQ(QueryIntegers(*connection, "PRAGMA synchronous").at(0), 0) << access;
        // SQLite normally leaves foreign keys off and the setting is not stored in the file. It
        // has to be turned on for each connection, or deleting a blob row would leave its parts
        // behind.
        EXPECT_EQ(QueryIntegers(*connection, "PRAGMA foreign_keys").at(0), 1) << access;
        EXPECT_EQ(QueryText(*connection, "PRAGMA encoding"), "UTF-8") << access;
        EXPECT_EQ(QueryText(*connection, "PRAGMA locking_mode"),
                  access == SQLiteConnection::ExclusiveAccess ? "exclusive" : "normal");
    }
}

TEST(SQLiteConnection, OpenExistingLeavesADatabaseWithoutTheTablesAsItIs)
{
    ScratchFolder folder;
    auto const path = folder.File("bare.db");
    {
        auto connection = OpenOrCreate(path);
        // The parts table goes first because it refers to the other one and foreign keys are
        // enforced.
        Execute(*connection, "DROP TABLE blobs_parts");
        Execute(*connection, "DROP TABLE blobs");
    }
    auto const count = "SELECT COUNT(*) FROM sqlite_master";
    // This check has to come before the next one, whose open adds the schema to the same file.
    EXPECT_EQ(QueryIntegers(*OpenExisting(path), count).at(0), 0) << "no schema added";
    EXPECT_EQ(QueryIntegers(*OpenOrCreate(path), count).at(0), 5)
        << "two tables, two indexes and the unique name's index";
}

TEST(SQLiteConnection, DeletingABlobRowRemovesItsParts)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("cascade.db"));
    SQLiteWriter writer(connection);
    writer.SetPartSize(10);
    writer.WriteBlob("gone", MakeBytes(35, 5), SQLiteWriter::NoOverwrite);
    writer.WriteBlob("stays", MakeBytes(5, 6), SQLiteWriter::NoOverwrite);
    // 35 bytes in parts of 10 make four parts, and the 5-byte blob adds one.
    EXPECT_EQ(CountParts(*connection), 5u);
    // The statement names only the blobs table; the four part rows go through ON DELETE CASCADE.
    Execute(*connection, "DELETE FROM blobs WHERE blob_name = 'gone'");
    EXPECT_EQ(CountBlobs(*connection), 1u);
    EXPECT_EQ(CountParts(*connection), 1u);
}

TEST(SQLiteConnection, TransactionCallsOutsideOrInsideATransactionAreHarmless)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("tx.db"));
    // SQLite itself reports an error for a COMMIT or ROLLBACK without a transaction, so the
    // connection has to know its own state and do nothing here. The same holds for the second
    // EndTransaction further down.
    connection->EndTransaction();
    connection->RollbackTransaction();
    connection->BeginTransaction(1024, 1024);
    connection->BeginTransaction(1024, 1024); // no nested BEGIN, which SQLite would refuse
    SQLiteWriter(connection).WriteBlob("in", MakeBytes(3, 7), SQLiteWriter::NoOverwrite);
    connection->EndTransaction();
    connection->EndTransaction();
    EXPECT_EQ(CountBlobs(*connection), 1u);
}

// The chunk size given to a transaction makes the file grow in steps of that many bytes.
TEST(SQLiteConnection, TransactionGrowsTheFileInChunks)
{
    ScratchFolder folder;
    auto const path = folder.File("chunks.db");
    auto connection = OpenOrCreate(path);
    auto const before = std::filesystem::file_size(path);
    // If the size were already a multiple of the chunk, the last check could pass without the
    // setting having any effect.
    ASSERT_NE(before % 65536, 0u) << "a fresh database is a few pages";
    connection->BeginTransaction(1024, 65536);
    // 20000 bytes do not fit in the few pages of a new database, so the file has to grow. With the
    // chunk size in force it grows to a multiple of 65536 bytes and not merely by the pages
    // needed.
    SQLiteWriter(connection).WriteBlob("grown", MakeBytes(20000, 11), SQLiteWriter::NoOverwrite);
    connection->EndTransaction();
    auto const after = std::filesystem::file_size(path);
    EXPECT_GT(after, before);
    EXPECT_EQ(after % 65536, 0u) << after;
}

TEST(SQLiteConnection, RollbackDiscardsRows)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("rollback.db"));
    connection->BeginTransaction(1024, 1024);
    SQLiteWriter(connection).WriteBlob("in", MakeBytes(3, 8), SQLiteWriter::NoOverwrite);
    connection->RollbackTransaction();
    EXPECT_EQ(CountBlobs(*connection), 0u);
}

// After a rollback the connection is outside a transaction again: the next
// BeginTransaction opens a new one, which EndTransaction commits.
TEST(SQLiteConnection, ATransactionBeginsAgainAfterARollback)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("again.db"));
    connection->BeginTransaction(1024, 1024);
    SQLiteWriter(connection).WriteBlob("dropped", MakeBytes(3, 12), SQLiteWriter::NoOverwrite);
    connection->RollbackTransaction();
    connection->BeginTransaction(1024, 1024);
    SQLiteWriter(connection).WriteBlob("kept", MakeBytes(3, 13), SQLiteWriter::NoOverwrite);
    EXPECT_NO_THROW(connection->EndTransaction());
    EXPECT_EQ(CountBlobs(*connection), 1u);
    EXPECT_TRUE(SQLiteReader(connection).DoesBlobExist("kept"));
}

TEST(SQLiteConnection, DestroyedInsideATransactionRollsBack)
{
    ScratchFolder folder;
    auto const path = folder.File("abandoned.db");
    {
        auto connection = OpenOrCreate(path);
        // Written outside a transaction, so it is committed on its own and must survive. The
        // second blob is still uncommitted when the block ends.
        SQLiteWriter(connection).WriteBlob("before", MakeBytes(3, 9), SQLiteWriter::NoOverwrite);
        connection->BeginTransaction(10485760, 65536);
        SQLiteWriter(connection).WriteBlob("half", MakeBytes(3, 10), SQLiteWriter::NoOverwrite);
    }
    auto connection = OpenExisting(path);
    SQLiteReader reader(connection);
    EXPECT_TRUE(reader.DoesBlobExist("before"));
    EXPECT_FALSE(reader.DoesBlobExist("half"));
    ExpectSoundDatabase(path);
}

TEST(SQLiteConnection, StatementsOutliveTheirConnection)
{
    ScratchFolder folder;
    std::shared_ptr<FileIO::SQLite::SQLiteStatement> statement;
    {
        auto connection = OpenOrCreate(folder.File("outlive.db"));
        statement = connection->CreateStatement();
        // The block drops the test's only hold on the connection. The prepared statement must keep
        // the database open by itself, or the Step below would run on a closed handle.
        statement->Prepare("SELECT COUNT(*) FROM blobs");
    }
    ASSERT_TRUE(statement->Step());
    EXPECT_EQ(statement->GetColumnInt(0), 0);
}

TEST(SQLiteConnection, FailingStatementReportsSQLiteMessageAndCode)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("errors.db"));
    auto statement = connection->CreateStatement();
    try
    {
        // Names are resolved while the statement is prepared, so the error is thrown here and not
        // by a later Step. Code 1 is SQLite's general error.
        statement->Prepare("SELECT missing_column FROM nowhere");
        FAIL();
    }
    catch (SQLiteError const& error)
    {
        EXPECT_EQ(error.GetErrorCode(), 1);
        EXPECT_NE(std::string(error.what()).find("nowhere"), std::string::npos) << error.what();
    }
    // The connection stays usable.
    EXPECT_EQ(CountBlobs(*connection), 0u);
}

// The statement wrapper: bound values come back from their columns, the end of the rows is false unless
// a row is required, and every refusal of SQLite is an SQLiteError with SQLite's code.
TEST(SQLiteConnection, StatementsBindStepAndReport)
{
    ScratchFolder folder;
    auto connection = OpenOrCreate(folder.File("statements.db"));
    auto insert = connection->CreateStatement();
    insert->Prepare("INSERT INTO blobs (blob_name, number_of_parts) VALUES (?, ?)");
    std::string const name = "first";
    // Parameters are numbered from 1, while the columns read further down are numbered from 0.
    insert->BindText(1, name);
    insert->BindInt(2, 3);
    // False means that there is no row to read, which is the normal end of a successful INSERT.
    EXPECT_FALSE(insert->Step());
    std::int64_t const id = insert->GetLastInsertRowId();
    EXPECT_GT(id, 0);

    auto select = connection->CreateStatement();
    select->Prepare("SELECT blob_name, number_of_parts, blob_id FROM blobs WHERE blob_id = ?");
    select->BindInt64(1, id);
    ASSERT_TRUE(select->Step(true));
    EXPECT_EQ(select->GetColumnText(0), "first");
    EXPECT_EQ(select->GetColumnInt(1), 3);
    EXPECT_EQ(select->GetColumnInt64(2), id);
    EXPECT_FALSE(select->Step()) << "one row only";

    auto none = connection->CreateStatement();
    none->Prepare("SELECT blob_id FROM blobs WHERE blob_name = 'missing'");
    EXPECT_THROW(none->Step(true), SQLiteError) << "a required row that is not there";

    // Uses ADD_FAILURE, which records the problem and continues, so one missing error does not
    // hide the cases after it.
    auto expectCode = [](auto&& call, int code, char const* what) {
        try
        {
            call();
            ADD_FAILURE() << what << ": no error";
        }
        catch (SQLiteError const& error)
        {
            EXPECT_EQ(error.GetErrorCode(), code) << what << ": " << error.what();
        }
    };
    auto statement = connection->CreateStatement();
    statement->Prepare("SELECT ?");
    // The statement has one parameter, so index 5 is refused with SQLITE_RANGE (25).
    expectCode([&] { statement->BindInt(5, 1); }, 25, "an index beyond the parameters");
    expectCode([&] { connection->CreateStatement()->Execute("NOT SQL AT ALL"); }, 1, "a syntax error");
    auto duplicate = connection->CreateStatement();
    duplicate->Prepare("INSERT INTO blobs (blob_name, number_of_parts) VALUES ('first', 1)");
    // Preparing the duplicate works because the text is valid. The unique name is checked only
    // when the row is inserted, so the constraint error (19) comes from Step.
    expectCode([&] { duplicate->Step(); }, 19, "a second blob of the same name");
    EXPECT_EQ(CountBlobs(*connection), 1u) << "the connection stays usable";
}

} // namespace
