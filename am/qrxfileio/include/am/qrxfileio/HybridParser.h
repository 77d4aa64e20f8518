#pragma once
// Imports the input files of a data-preparation suite (Pelorin part and project files, QRX files and
// external property files) into one build database.

#include "am/common/objects/QRXFileContexts.h"
#include "am/qrxfileio/HybridInputFiles.h"

#include <string>

namespace TrevAM
{

class Database;

/// Reads part files, then project files, then QRX and ORVK files, then property files, stopping at the
/// first file that cannot be read (files read before it stay in the database). Property files that
/// cannot be loaded only leave a warning. Succeeds when every part instance found its unique part.
class HybridParser : public QRXFileObjectRead
{
public:
    HybridParser() = default;
    virtual ~HybridParser() = default;

    /// `structureOnly` reads the meshes as skeletons (the read context's mesh option).
    bool Parse(Database& database, HybridInputFiles const& files, bool structureOnly);
    /// Copies the text of the last error or warning; whether there is one.
    bool GetLastError(std::string& text) const;
    bool GetLastWarning(std::string& text) const;

protected:
    /// After a successful parse.
    virtual void _OnParsed() {}

private:
    bool _Fail(std::string const& path);

    HybridInputFiles m_files;
    std::string m_error;
    std::string m_warning;
};

} // namespace TrevAM
