#pragma once

#include "server/fabrivo/jobs/BuildSettings.h"
#include "server/fabrivo/jobs/IJob.h"

#include <string>

namespace FabrivoBuildParameters
{
class ParameterDatabase;
}

namespace Fabrivo::Server
{

/// Turns a QRX project into a G-code file (and a QRX file of the processed slices when a preview
/// path is given) with the job's profiles, print mode, nozzles and printer box, reporting the
/// processing as progress over its share and polling the abort check with every report.
class SubJobGenerateGCode2
{
public:
    /// Keeps references to `progress`, `settings` and `database`, which must outlive the step.
    SubJobGenerateGCode2(SubJobProgress& progress, std::string projectPath, std::string gcodePath,
                         std::string previewPath, BuildSettings const& settings,
                         FabrivoBuildParameters::ParameterDatabase const& database);

    /// Returns when the G-code file (and the preview file if asked for) is written. Throws
    /// std::runtime_error with the reason ("Failed reading project file", "All parts should use
    /// nozzle index 0", the processing's own error, a missing platform, material or output file)
    /// or AbortJobException.
    void Generate(TrevSDK::Common::Logging::ILogger& logger, ProgressCallback progress, AbortCheck abortCheck);

private:
    SubJobProgress& _progress;
    std::string _projectPath;
    std::string _gcodePath;
    std::string _previewPath;
    BuildSettings const& _settings;
    FabrivoBuildParameters::ParameterDatabase const& _database;
};

} // namespace Fabrivo::Server
