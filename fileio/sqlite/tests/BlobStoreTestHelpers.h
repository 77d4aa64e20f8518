#pragma once

#include "SQLiteStatement.h"
#include "fileio/sqlite/SQLiteConnection.h"
#include "fileio/sqlite/SQLiteError.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include "testsupport/Command.h"

namespace BlobStoreTest
{

using FileIO::SQLite::SQLiteConnections::SQLiteConnection;
using Bytes = std::vector<signed char>;

/// Runs the sqlite3 command-line tool on `path` with one SQL or dot command.
inline std::string Sqlite3(std::string const& path, std::string const& command);
/// The database passes sqlite3's own integrity and foreign-key checks.
inline void ExpectSoundDatabase(std::string const& path);

/// A fresh folder under the system's temporary folder. Before it is removed
/// with its content, every "*.db" file in it must pass sqlite3's integrity and
/// foreign-key checks, so every database a test writes is checked.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "trev-blobstore-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        _path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        for (auto const& entry : std::filesystem::directory_iterator(_path, ignored))
            if (entry.is_regular_file() && entry.path().extension() == ".db")
                ExpectSoundDatabase(entry.path().string());
        std::filesystem::remove_all(_path, ignored);
    }
    std::string File(std::string const& name) const { return (_path / name).string(); }

private:
    std::filesystem::path _path;
};

inline std::shared_ptr<SQLiteConnection> OpenOrCreate(std::string const& path)
{
    return std::make_shared<SQLiteConnection>(path, FileIO::SQLite::SQLiteConnections::OpenOrCreate,
                                              SQLiteConnection::SharedAccess);
}

inline std::shared_ptr<SQLiteConnection> OpenExisting(std::string const& path)
{
    return std::make_shared<SQLiteConnection>(path, FileIO::SQLite::SQLiteConnections::OpenExisting,
                                              SQLiteConnection::SharedAccess);
}

/// Deterministic bytes: text-like (deflates well) when `compressible`, uniform otherwise.
inline Bytes MakeBytes(std::size_t size, unsigned seed, bool compressible = false)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    static char const words[] = "layer contour hatch support raft brim skirt nozzle ";
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = compressible ? static_cast<signed char>(words[(i + random() % 3) % (sizeof(words) - 1)])
                                : static_cast<signed char>(random());
    return bytes;
}

inline void WriteFile(std::string const& path, std::string const& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

/// Runs a shell command (arguments are our own temporary paths) and returns
/// its standard output; `status` receives the exit status.
inline std::string RunCommand(std::string const& command, int& status)
{
    std::string output;
    status = TrevTest::RunCommand(command, &output);
    return output;
}

inline bool HaveSqlite3Tool()
{
    int status = 0;
    RunCommand("sqlite3 -version 2>/dev/null", status);
    return status == 0;
}

inline std::string Sqlite3(std::string const& path, std::string const& command)
{
    int status = 0;
    auto output = RunCommand("sqlite3 '" + path + "' '" + command + "' 2>&1", status);
    EXPECT_EQ(status, 0) << output;
    return output;
}

inline void ExpectSoundDatabase(std::string const& path)
{
    if (!HaveSqlite3Tool())
    {
        std::cout << "sqlite3 tool not available; database checks skipped\n";
        return;
    }
    EXPECT_EQ(Sqlite3(path, "PRAGMA integrity_check"), "ok\n") << path;
    EXPECT_EQ(Sqlite3(path, "PRAGMA foreign_key_check"), "") << path;
}

/// Runs one statement on the connection and returns the first column of
/// every row as a 64-bit integer.
inline std::vector<std::int64_t> QueryIntegers(SQLiteConnection const& connection, std::string const& sql)
{
    auto statement = connection.CreateStatement();
    statement->Prepare(sql);
    std::vector<std::int64_t> values;
    while (statement->Step())
        values.push_back(statement->GetColumnInt64(0));
    return values;
}

inline void Execute(SQLiteConnection const& connection, std::string const& sql)
{
    connection.CreateStatement()->Execute(sql);
}

} // namespace BlobStoreTest
