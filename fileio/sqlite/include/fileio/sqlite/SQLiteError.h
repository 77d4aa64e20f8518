#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace FileIO::SQLite
{

/// The error of the blob store. what() is SQLite's message for the failing
/// call (or a description of the damaged data), GetErrorCode() the SQLite
/// result code (SQLITE_CORRUPT, 11, for blob rows that do not add up).
class SQLiteError : public std::runtime_error
{
public:
    /// An error with the text `message` and the SQLite result code `code`.
    SQLiteError(std::string const& message, std::int32_t code);

    /// The SQLite result code at the moment of failure.
    std::int32_t GetErrorCode() const { return _code; }

private:
    std::int32_t _code;
};

} // namespace FileIO::SQLite
