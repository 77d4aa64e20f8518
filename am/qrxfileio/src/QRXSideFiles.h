#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace TrevAM
{

/// The unique-part files of one project save. Each is written under a temporary name in the project's
/// folder and takes its own name only when the project file itself was written, so a failed save leaves
/// the earlier project and its part files as they were.
class QRXSideFiles
{
public:
    QRXSideFiles() = default;
    /// Removes the temporary files that were never committed.
    ~QRXSideFiles();
    QRXSideFiles(QRXSideFiles const&) = delete;
    QRXSideFiles& operator=(QRXSideFiles const&) = delete;

    /// A file name for a part called `name`: a safe base name with ".TrevQRX", made unique within this
    /// save by "(2)", "(3)", ... (compared without regard to case).
    std::string ReserveName(std::string const& name);
    /// The temporary path under which the file `fileName` of `folder` is written; remembered for Commit.
    std::string TemporaryPath(std::string const& folder, std::string const& fileName);
    /// Renames every temporary file to its own name; false when one could not be renamed.
    bool Commit();

private:
    std::set<std::string> m_names;
    std::vector<std::pair<std::string, std::string>> m_pending;
};

} // namespace TrevAM
