#include "fileio/sqlite/SQLiteConnection.h"

#include "FileAccess.h"
#include "SQLiteHandleHolder.h"
#include "SQLiteSchema.h"
#include "SQLiteStatement.h"
#include "fileio/sqlite/SQLiteError.h"

#include <climits>

namespace FileIO::SQLite::SQLiteConnections
{

struct SQLiteConnection::Impl
{
    std::string path;
    bool in_transaction = false;
    std::shared_ptr<SQLiteHandleHolder> holder;

    void Execute(char const* sql) const { SQLiteStatement(holder).Execute(sql); }
};

namespace
{

std::shared_ptr<SQLiteHandleHolder> _OpenHandle(std::string const& path, EOpenMode mode)
{
    int flags = SQLITE_OPEN_FULLMUTEX;
    if (IsFileReadOnly(path))
        flags |= SQLITE_OPEN_READONLY; // SQLite refuses read-only together with create
    else
        flags |= SQLITE_OPEN_READWRITE | (mode != OpenExisting ? SQLITE_OPEN_CREATE : 0);
    sqlite3* handle = nullptr;
    int const rc = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    // SQLite usually hands out a handle even when opening fails, and that handle must be closed
    // too. Owning it before rc is looked at lets the throw below close it.
    auto holder = std::make_shared<SQLiteHandleHolder>(handle);
    if (rc != SQLITE_OK)
    {
        std::string const message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        throw SQLiteError(message, handle ? sqlite3_errcode(handle) : rc);
    }
    return holder;
}

} // namespace

SQLiteConnection::SQLiteConnection(std::string const& path, EOpenMode mode, EAccessMode access)
    : _impl(std::make_unique<Impl>())
{
    _impl->path = path;
    _impl->in_transaction = false;
    _impl->holder = _OpenHandle(path, mode);
    // A file that is not a database makes one of these statements throw
    // SQLITE_NOTADB; it propagates and the file is left as it is.
    _impl->Execute("PRAGMA synchronous = OFF");
    // The encoding can be chosen only while the database is still empty, so this has to run before
    // the schema creates tables.
    _impl->Execute("PRAGMA encoding = \"UTF-8\"");
    // Enforcement is set per connection and is off in a default SQLite build. Without it, deleting
    // a blob row would leave its part rows behind.
    _impl->Execute("PRAGMA foreign_keys = ON");
    if (access == ExclusiveAccess)
    {
        _impl->Execute("PRAGMA locking_mode = EXCLUSIVE");
        _impl->Execute("BEGIN");
        _impl->Execute("COMMIT");
    }
    if (mode != OpenExisting)
        _impl->Execute(kBlobSchema);
}

SQLiteConnection::~SQLiteConnection()
{
    if (_impl->in_transaction)
    {
        try
        {
            // Statements may keep the handle open after this object is gone, so the transaction is
            // ended here and not left to the close. A failure is swallowed because a destructor
            // must not throw.
            _impl->Execute("ROLLBACK");
        }
        catch (SQLiteError const&)
        {
        }
    }
}

std::string const& SQLiteConnection::GetPath() const
{
    return _impl->path;
}

std::shared_ptr<SQLiteStatement> SQLiteConnection::CreateStatement() const
{
    return std::make_shared<SQLiteStatement>(_impl->holder);
}

void SQLiteConnection::BeginTransaction(std::uint64_t size_hint, std::uint64_t chunk_size)
{
    // Transactions do not nest: a second begin is ignored along with its hints, and a single end
    // closes the transaction.
    if (_impl->in_transaction)
        return;
    _impl->Execute("BEGIN");
    int chunk = chunk_size > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(chunk_size);
    sqlite3_file_control(_impl->holder->Get(), nullptr, SQLITE_FCNTL_CHUNK_SIZE, &chunk);
    _impl->in_transaction = true;
    sqlite3_int64 hint =
        size_hint > static_cast<std::uint64_t>(LLONG_MAX) ? LLONG_MAX : static_cast<sqlite3_int64>(size_hint);
    sqlite3_file_control(_impl->holder->Get(), nullptr, SQLITE_FCNTL_SIZE_HINT, &hint);
}

void SQLiteConnection::EndTransaction()
{
    if (!_impl->in_transaction)
        return;
    _impl->Execute("COMMIT");
    // Reached only when COMMIT succeeded. After a failed one the flag stays set, so the caller can
    // still retry or roll back.
    _impl->in_transaction = false;
}

void SQLiteConnection::RollbackTransaction()
{
    if (!_impl->in_transaction)
        return;
    _impl->Execute("ROLLBACK");
    _impl->in_transaction = false;
}

} // namespace FileIO::SQLite::SQLiteConnections
