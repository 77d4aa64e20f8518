/*
 * Carries an SQLite result code beside the message of a std::runtime_error.
 */
#include "fileio/sqlite/SQLiteError.h"

namespace FileIO::SQLite
{

SQLiteError::SQLiteError(std::string const& message, std::int32_t code)
    : std::runtime_error(message), _code(code)
{
}

} // namespace FileIO::SQLite
