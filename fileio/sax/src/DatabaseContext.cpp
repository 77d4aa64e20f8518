/*
 * Hands out SQLite connections by path. With m_share set, callers using the same path string get
 * one connection for as long as one of them holds it, as the map keeps only weak pointers;
 * otherwise each call opens its own. A reused connection keeps the mode it was opened with.
 */
#include "fileio/sax/DatabaseContext.h"

namespace TrevSAX::Database
{

std::shared_ptr<FileIO::SQLite::SQLiteConnections::SQLiteConnection> DatabaseContext::GetDatabaseConnection(
    std::string const& path, FileIO::SQLite::SQLiteConnections::EOpenMode const& mode)
{
    using FileIO::SQLite::SQLiteConnections::SQLiteConnection;
    if (!m_share)
        return std::make_shared<SQLiteConnection>(path, mode, SQLiteConnection::SharedAccess);
    auto& entry = m_connections[path];
    if (auto connection = entry.lock())
        return connection;
    auto connection = std::make_shared<SQLiteConnection>(path, mode, SQLiteConnection::SharedAccess);
    entry = connection;
    return connection;
}

} // namespace TrevSAX::Database
