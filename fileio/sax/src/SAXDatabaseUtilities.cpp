#include "fileio/sax/SAXUtilities.h"

#include "fileio/sqlite/SQLiteConnection.h"
#include "fileio/sqlite/SQLiteReader.h"
#include "fileio/sqlite/SQLiteWriter.h"

namespace TrevSAXUtilities::Database
{
namespace
{

using FileIO::SQLite::SQLiteConnections::SQLiteConnection;

std::shared_ptr<SQLiteConnection> Connect(std::string const& path,
                                          FileIO::SQLite::SQLiteConnections::EOpenMode mode)
{
    return std::make_shared<SQLiteConnection>(path, mode, SQLiteConnection::SharedAccess);
}

} // namespace

void CreateDatabase(std::string const& path, bool create)
{
    auto const connection = Connect(path, create ? FileIO::SQLite::SQLiteConnections::OpenOrCreate
                                                 : FileIO::SQLite::SQLiteConnections::OpenExisting);
    FileIO::SQLite::SQLiteWriter writer(connection);
}

void WriteBlob(std::string const& path, std::string const& name, std::vector<signed char> const& data,
               ESAXCompressionLevel level, bool overwrite)
{
    FileIO::SQLite::SQLiteWriter writer(Connect(path, FileIO::SQLite::SQLiteConnections::OpenExisting));
    writer.SetCompressionLevel(level);
    writer.WriteBlob(name, data,
                     overwrite ? FileIO::SQLite::SQLiteWriter::Overwrite
                               : FileIO::SQLite::SQLiteWriter::NoOverwrite);
}

std::vector<signed char> ReadBlob(std::string const& path, std::string const& name)
{
    return FileIO::SQLite::SQLiteReader(Connect(path, FileIO::SQLite::SQLiteConnections::OpenExisting))
        .ReadBlob(name);
}

std::uint64_t GetBlobSize(std::string const& path, std::string const& name)
{
    return FileIO::SQLite::SQLiteReader(Connect(path, FileIO::SQLite::SQLiteConnections::OpenExisting))
        .GetBlobSize(name);
}

std::vector<std::string> GetBlobList(std::string const& path)
{
    return FileIO::SQLite::SQLiteReader(Connect(path, FileIO::SQLite::SQLiteConnections::OpenExisting))
        .GetBlobList();
}

void DeleteBlob(std::string const& path, std::string const& name)
{
    FileIO::SQLite::SQLiteWriter writer(Connect(path, FileIO::SQLite::SQLiteConnections::OpenExisting));
    writer.DeleteBlob(name);
}

} // namespace TrevSAXUtilities::Database
