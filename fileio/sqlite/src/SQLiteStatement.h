#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace FileIO::SQLite
{

class SQLiteHandleHolder;

/// One prepared statement over a shared database handle. Parameters are
/// counted from 1, columns from 0. Every call that SQLite fails throws
/// SQLiteError with SQLite's result code and message, taken under the
/// handle's mutex so that another thread's error cannot be reported instead.
class SQLiteStatement
{
public:
    explicit SQLiteStatement(std::shared_ptr<SQLiteHandleHolder> holder);
    /// Finalises the statement, then releases the holder.
    ~SQLiteStatement();
    SQLiteStatement(SQLiteStatement const&) = delete;
    SQLiteStatement& operator=(SQLiteStatement const&) = delete;

    /// Prepares `sql` (replacing an earlier statement of this object).
    void Prepare(std::string const& sql);
    /// Runs `sql` (any number of statements) at once, without callback.
    void Execute(std::string const& sql);

    /// Binds the bytes of `text` as text without copying; `text` must stay
    /// alive and unchanged until the statement has been stepped.
    void BindText(int index, std::string const& text);
    void BindInt(int index, std::int32_t value);
    void BindInt64(int index, std::int64_t value);
    /// Binds `size` bytes as a blob without copying (a zero-length blob for
    /// size 0); the bytes must stay alive until the step.
    void BindBlob(int index, void const* data, std::size_t size);

    /// Steps once: true when a row is available, false at the end of the rows
    /// unless `require_row` is set, in which case the end throws SQLiteError.
    bool Step(bool require_row = false);

    std::int32_t GetColumnInt(int column) const;
    std::int64_t GetColumnInt64(int column) const;
    /// True when the column of the current row is NULL.
    bool IsColumnNull(int column) const;
    std::string GetColumnText(int column) const;
    /// The bytes of a blob column; valid until the next step. May be null for
    /// a zero-length blob.
    void const* GetColumnBlob(int column) const;
    /// The number of bytes of a blob or text column of the current row.
    std::size_t GetColumnBytes(int column) const;

    /// Row id of the most recent insert on the connection.
    std::int64_t GetLastInsertRowId() const;

    /// Steps an insert once and returns the row id it made. The step and the
    /// reading of the id hold the handle's mutex, so that an insert of another
    /// thread on the same connection cannot come between them. Throws
    /// SQLiteError as Step does.
    std::int64_t StepInsert();

private:
    [[noreturn]] void _Throw(int rc) const;
    void _Check(int rc) const;

    std::shared_ptr<SQLiteHandleHolder> _holder;
    sqlite3_stmt* _statement = nullptr;
};

} // namespace FileIO::SQLite
