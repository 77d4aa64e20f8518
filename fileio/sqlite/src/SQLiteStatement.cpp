/*
 * Wraps one SQLite statement and turns failing result codes into SQLiteError. The usual order is
 * Prepare, the binds, then Step with column reads after each row; Execute bypasses the prepared
 * statement and runs its text directly. Calls that can fail hold the handle's mutex until their
 * error has been read, whereas the column getters take no lock and report no error.
 */
#include "SQLiteStatement.h"

#include "SQLiteHandleHolder.h"
#include "fileio/sqlite/SQLiteError.h"

#include <climits>

namespace FileIO::SQLite
{
namespace
{

// Holds the handle's own mutex so that the result code and message read after
// a call belong to that call, also while other threads use the handle.
class HandleLock
{
public:
    // SQLite returns a null mutex when the handle is not in serialized mode; the lock then does
    // nothing.
    explicit HandleLock(sqlite3* db) : _mutex(sqlite3_db_mutex(db))
    {
        if (_mutex)
            sqlite3_mutex_enter(_mutex);
    }
    ~HandleLock()
    {
        if (_mutex)
            sqlite3_mutex_leave(_mutex);
    }
    HandleLock(HandleLock const&) = delete;
    HandleLock& operator=(HandleLock const&) = delete;

private:
    sqlite3_mutex* _mutex;
};

} // namespace

SQLiteStatement::SQLiteStatement(std::shared_ptr<SQLiteHandleHolder> holder) : _holder(std::move(holder)) {}

SQLiteStatement::~SQLiteStatement()
{
    sqlite3_finalize(_statement);
}

// The caller must still hold the HandleLock of the failed call, or another thread could replace
// the message and code read here.
void SQLiteStatement::_Throw(int rc) const
{
    sqlite3* db = _holder->Get();
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    int code = db ? sqlite3_errcode(db) : rc;
    if (code == SQLITE_OK)
    {
        // The message of the handle is not about this call (a misuse code,
        // for instance); report the call's own code.
        code = rc;
        message = sqlite3_errstr(rc);
    }
    throw SQLiteError(message, code);
}

void SQLiteStatement::_Check(int rc) const
{
    if (rc != SQLITE_OK)
        _Throw(rc);
}

void SQLiteStatement::Prepare(std::string const& sql)
{
    HandleLock lock(_holder->Get());
    // The result is ignored because it would repeat the error of the old statement's last step.
    // The pointer is cleared so that a throw below cannot lead to a second finalise in the
    // destructor.
    sqlite3_finalize(_statement);
    _statement = nullptr;
    // The length passed on includes the terminating zero, so size + 1 must still fit an int:
    // 2147483646 characters is the most accepted.
    if (sql.size() >= static_cast<std::size_t>(INT_MAX))
        throw SQLiteError("SQL text too long", SQLITE_TOOBIG);
    _Check(sqlite3_prepare_v2(_holder->Get(), sql.c_str(), static_cast<int>(sql.size() + 1), &_statement,
                              nullptr));
}

void SQLiteStatement::Execute(std::string const& sql)
{
    HandleLock lock(_holder->Get());
    _Check(sqlite3_exec(_holder->Get(), sql.c_str(), nullptr, nullptr, nullptr));
}

// SQLite refuses to bind once a statement has been stepped, and this class has no reset. To run
// with new values, call Prepare again.
void SQLiteStatement::BindText(int index, std::string const& text)
{
    HandleLock lock(_holder->Get());
    _Check(sqlite3_bind_text64(_statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
}

void SQLiteStatement::BindInt(int index, std::int32_t value)
{
    HandleLock lock(_holder->Get());
    _Check(sqlite3_bind_int(_statement, index, value));
}

void SQLiteStatement::BindInt64(int index, std::int64_t value)
{
    HandleLock lock(_holder->Get());
    _Check(sqlite3_bind_int64(_statement, index, value));
}

void SQLiteStatement::BindBlob(int index, void const* data, std::size_t size)
{
    HandleLock lock(_holder->Get());
    // An empty vector may have a null data pointer, which the ordinary blob bind would store as
    // NULL; the NOT NULL data column of the parts table would refuse that.
    if (size == 0)
        _Check(sqlite3_bind_zeroblob(_statement, index, 0));
    else
        _Check(sqlite3_bind_blob64(_statement, index, data, size, SQLITE_STATIC));
}

bool SQLiteStatement::Step(bool require_row)
{
    HandleLock lock(_holder->Get());
    int const rc = sqlite3_step(_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
    {
        // The code SQLITE_DONE lets a caller tell a missing row from a real database error.
        if (require_row)
            throw SQLiteError("expected a row, but the query returned none", SQLITE_DONE);
        return false;
    }
    _Throw(rc);
}

std::int32_t SQLiteStatement::GetColumnInt(int column) const
{
    // SQLite keeps only the low 32 bits, so a stored 4294967297 reads as 1. NULL reads as 0.
    return sqlite3_column_int(_statement, column);
}

std::int64_t SQLiteStatement::GetColumnInt64(int column) const
{
    return sqlite3_column_int64(_statement, column);
}

bool SQLiteStatement::IsColumnNull(int column) const
{
    return sqlite3_column_type(_statement, column) == SQLITE_NULL;
}

std::string SQLiteStatement::GetColumnText(int column) const
{
    auto const* text = reinterpret_cast<char const*>(sqlite3_column_text(_statement, column));
    // Asked for after the text, since the conversion to UTF-8 can change the byte count. Using the
    // count keeps zero bytes inside the text.
    int const size = sqlite3_column_bytes(_statement, column);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

void const* SQLiteStatement::GetColumnBlob(int column) const
{
    return sqlite3_column_blob(_statement, column);
}

std::size_t SQLiteStatement::GetColumnBytes(int column) const
{
    return static_cast<std::size_t>(sqlite3_column_bytes(_statement, column));
}

std::int64_t SQLiteStatement::GetLastInsertRowId() const
{
    return sqlite3_last_insert_rowid(_holder->Get());
}

std::int64_t SQLiteStatement::StepInsert()
{
    // The handle's mutex is recursive: Step takes it once more.
    HandleLock lock(_holder->Get());
    Step();
    return GetLastInsertRowId();
}

} // namespace FileIO::SQLite
