#pragma once
// The build database as a 3MF package, and conversions between 3MF packages and QRX project files.

#include "am/3mf/PackageOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace Format_3MF
{
class ModelFileAMPlatform;
class PackageRead;
} // namespace Format_3MF

namespace TrevAM
{
class Database;
}

namespace TrevAM::FileIO
{

/// Writes the database's first platform, or (when it has none) a new platform of it holding one part
/// instance per unique part, as a 3MF package. False, with the target left as it was, when the package
/// could not be written; `errors`, when given, receives the writer's messages.
bool Write3MF(std::string const& path, Database& database, Format_3MF::PackageWriteOptions const& options,
              std::vector<Format_3MF::Message>* errors = nullptr);

/// Reads 3MF packages into a database.
class Reader3MF
{
public:
    Reader3MF();
    ~Reader3MF();
    /// Reads the package into the database: its objects become unique parts, its build a new platform.
    /// False, with the reasons in GetErrors, for an unreadable or damaged package; what was added before
    /// the failure stays.
    bool Read(std::string const& path, Database& database);
    std::vector<Format_3MF::Message> const& GetErrors() const;
    std::vector<Format_3MF::Message> const& GetWarnings() const;

private:
    std::unique_ptr<Format_3MF::ModelFileAMPlatform> _model;
    std::unique_ptr<Format_3MF::PackageRead> _reader;
};

/// Reads the 3MF package into a new database and writes it as a QRX project file. False when the read
/// or the write fails; a failed read writes nothing.
bool Convert3MFToQRX(std::string const& source, std::string const& target);
/// Reads the QRX project file into a new database and writes it as a 3MF package with default options.
/// False when the read or the write fails; a failed read writes nothing.
bool ConvertQRXTo3MF(std::string const& source, std::string const& target);

} // namespace TrevAM::FileIO
