#pragma once

#include <sqlite3.h>

namespace FileIO::SQLite
{

/// Owns one SQLite database handle and closes it with SQLite's deferred close
/// when the last shared pointer to the holder goes (statements share it, so
/// the handle outlives every statement made from it).
class SQLiteHandleHolder
{
public:
    explicit SQLiteHandleHolder(sqlite3* handle) : _handle(handle) {}
    ~SQLiteHandleHolder() { sqlite3_close_v2(_handle); }
    SQLiteHandleHolder(SQLiteHandleHolder const&) = delete;
    SQLiteHandleHolder& operator=(SQLiteHandleHolder const&) = delete;

    sqlite3* Get() const { return _handle; }

private:
    sqlite3* _handle;
};

} // namespace FileIO::SQLite
