#pragma once

#include "server/fabrivo/jobs/BuildSettings.h"
#include "server/fabrivo/jobs/JobBase.h"

#include <memory>

namespace FabrivoBuildParameters
{
class ParameterDatabase;
}

namespace Fabrivo::Server
{

/// Generates a G-code file from a QRX project (0 to 0.95 of the progress), then parses it for its
/// estimates (0.95 to 1). With a preview path it also writes the processed slices there. Type 0.
/// The settings and the profile database are copied: later changes do not reach a queued job.
class JobGenerateFile : public JobBase
{
public:
    /// An empty `gcodePath` sends the G-code to a fresh temporary file.
    JobGenerateFile(int id, std::string name, std::string projectPath, std::string gcodePath, std::string previewPath,
                    BuildSettings const& settings, FabrivoBuildParameters::ParameterDatabase const& database);
    ~JobGenerateFile() override;

    /// The G-code path (the temporary one once the job has chosen it).
    std::string const& GetGCodePath() const { return _gcodePath; }

protected:
    void _Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck) override;
    std::string _GetCompletionMessage() const override { return "Successfully generated GCode file."; }

private:
    BuildSettings _settings;
    std::unique_ptr<FabrivoBuildParameters::ParameterDatabase> _database;
    std::string _projectPath;
    std::string _gcodePath;
    std::string _previewPath;
};

/// Generates G-code from a QRX project into a temporary file (0 to 0.09), parses it (0.09 to 0.1)
/// and prints it (0.1 to 1). Type 1.
class JobPrintProject : public JobBase
{
public:
    JobPrintProject(int id, std::string name, std::string projectPath, BuildSettings const& settings,
                    FabrivoBuildParameters::ParameterDatabase const& database);
    ~JobPrintProject() override;

protected:
    void _Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck) override;
    std::string _GetCompletionMessage() const override { return "Succesfully printed project."; }

private:
    BuildSettings _settings;
    std::unique_ptr<FabrivoBuildParameters::ParameterDatabase> _database;
    std::string _projectPath;
};

} // namespace Fabrivo::Server
