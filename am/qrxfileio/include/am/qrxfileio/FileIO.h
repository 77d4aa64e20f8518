#pragma once
// One-call forms of writing and reading QRX project files.

#include <cstdint>
#include <string>

namespace TrevAM
{
class Database;
}

namespace TrevAM::FileIO
{

/// Writes the whole database to `path` with a default QRXFileWriter; true when written (see
/// QRXFileWriter::WriteFile).
bool WriteTrevQRX(std::string const& path, Database& database);
/// Reads `path` into the database with a default QRXFileReader; true when read. `result`, when given,
/// receives the reader's result code.
bool ReadTrevQRX(std::string const& path, Database& database, std::int32_t* result = nullptr);

} // namespace TrevAM::FileIO
