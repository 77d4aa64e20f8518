#pragma once
// Takes an FDM build project back from a platform that OperatorConvertProjectToPlatform filled (or that
// a QRX project file brought).

#include "am/build/BuildProject.h"

#include <cstdint>

namespace TrevAM
{
class Database;
class Platform;
} // namespace TrevAM

namespace FDMProcessing
{

/// The reverse of OperatorConvertProjectToPlatform: the instance list takes the platform's
/// "FDMProject.NumInstances" (0 when missing), the strategies come from the strategy files, and each part
/// instance's slice stack goes to the data instance and member its properties name. Part instances with
/// an index outside the list or another type are skipped. Not carried: the auxiliary-structure flag and
/// the build-wide stacks (lowest slice, raft, brim, skirt, global support, G-code output).
class OperatorConvertPlatformToProject
{
public:
    /// The largest "FDMProject.NumInstances" accepted.
    static constexpr std::int64_t MaxInstances = 65536;

    OperatorConvertPlatformToProject() = default;

    /// The project to fill; not owned.
    void SetProject(BuildProject* project) { m_project = project; }
    /// The database the platform belongs to and the platform to read; not owned.
    void SetSource(TrevAM::Database* database, TrevAM::Platform* platform)
    {
        m_database = database;
        m_platform = platform;
    }

    /// Converts. A stack its shape owns moves into shared ownership of shape and project; a stack the
    /// shape shares is shared further; a stack the shape only borrows is held without ownership (its
    /// owner must outlive the project's use). False, the project unchanged, without project or platform
    /// or when "FDMProject.NumInstances" is negative or above MaxInstances; false after an otherwise
    /// complete conversion when a strategy file could not be read (that strategy stays as it was).
    bool Operate();

private:
    BuildProject* m_project = nullptr;
    TrevAM::Database* m_database = nullptr;
    TrevAM::Platform* m_platform = nullptr;
};

} // namespace FDMProcessing
