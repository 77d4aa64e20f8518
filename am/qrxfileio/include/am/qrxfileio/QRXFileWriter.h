#pragma once
// Writes a QRX build database as a QRX project file.

#include "am/qrxfileio/QRXFileCompatibility.h"

#include <string>

namespace TrevAM
{

class Database;

/// The writer of a QRX project file over a database set into it. This first form writes no file yet:
/// `WriteFile` always reports failure and leaves the target untouched, so callers that depend on the
/// file (the print preview) fail plainly instead of believing it written.
class QRXFileWriter : public QRXFileCompatibility
{
public:
    QRXFileWriter() = default;
    ~QRXFileWriter() override = default;
    QRXFileWriter(QRXFileWriter const&) = delete;
    QRXFileWriter& operator=(QRXFileWriter const&) = delete;

    /// Writes the database to `path`; true on success. Not written yet: false, nothing is created or
    /// changed at `path`.
    bool WriteFile(std::string const& path);

    /// The database to write; not owned, null by default. Set it before `WriteFile`.
    Database* m_database = nullptr;
};

} // namespace TrevAM
