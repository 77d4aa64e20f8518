#pragma once
// Puts an FDM build project on a platform of the QRX build database, so that its slices, toolpaths and
// strategies can travel in a QRX project file.

#include "am/build/BuildProject.h"

namespace TrevAM
{
class Database;
class Platform;
} // namespace TrevAM

namespace FDMProcessing
{

/// Every stack of every data instance becomes a unique part without a mesh, with one part instance on
/// the platform. The platform carries "FDMProject.NumInstances" and the build-wide strategy in
/// "FDMProject.Parameters"; each part instance carries "FDMProject.IndexOfInstance",
/// "FDMProject.TypeOfSliceStack" ("PartSlices", "SupportSlices", "PartToolpath" or "SupportToolpath")
/// and, for part slices, the instance's strategy in "FDMProject.Parameters". Strategies are strategy
/// files in millimetres (root "FDMParameters") embedded as file contents.
class OperatorConvertProjectToPlatform
{
public:
    OperatorConvertProjectToPlatform() = default;

    /// The project to convert; not owned.
    void SetProject(BuildProject const* project) { m_project = project; }
    /// The database that receives the unique parts and the platform that receives the part instances
    /// (null: Operate adds a platform to the database). Neither is owned.
    void SetDestination(TrevAM::Database* database, TrevAM::Platform* platform)
    {
        m_database = database;
        m_platform = platform;
    }

    /// Converts. The shapes share the project's stacks, so the stacks live as long as either holds them;
    /// the shapes never own them. False when a strategy file could not be written (the conversion is
    /// complete otherwise) or when project or database is missing (nothing done). Throws what adding to
    /// the database throws (std::bad_alloc).
    bool Operate();

    /// The platform used by the last Operate (null before).
    TrevAM::Platform* GetPlatform() const { return m_platform; }

private:
    BuildProject const* m_project = nullptr;
    TrevAM::Database* m_database = nullptr;
    TrevAM::Platform* m_platform = nullptr;
};

} // namespace FDMProcessing
