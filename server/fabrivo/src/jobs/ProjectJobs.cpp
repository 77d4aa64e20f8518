#include "server/fabrivo/jobs/ProjectJobs.h"

#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "server/fabrivo/jobs/SubJobGCode.h"
#include "server/fabrivo/jobs/SubJobGenerateGCode2.h"

namespace Fabrivo::Server
{

JobGenerateFile::JobGenerateFile(int id, std::string name, std::string projectPath, std::string gcodePath,
                                 std::string previewPath, BuildSettings const& settings,
                                 FabrivoBuildParameters::ParameterDatabase const& database)
    : JobBase(id, std::move(name), TrevSDK::IPC::BP_Message_JobStart::EGenerateFile), _settings(settings),
      _database(std::make_unique<FabrivoBuildParameters::ParameterDatabase>(database)),
      _projectPath(std::move(projectPath)), _gcodePath(std::move(gcodePath)), _previewPath(std::move(previewPath))
{
    if (!_previewPath.empty())
        for (auto& [profileName, profile] : _database->GetSlicing().GetProfiles())
            profile.ExportTrevQRXSlices = true;
}

JobGenerateFile::~JobGenerateFile() = default;

void JobGenerateFile::_Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck)
{
    if (abortCheck())
        throw AbortJobException();
    if (_gcodePath.empty())
        _gcodePath = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    {
        SubJobProgress share(_GetJobProgress(), 0.95f, 0.0f);
        SubJobGenerateGCode2(share, _projectPath, _gcodePath, _previewPath, _settings, *_database)
            .Generate(context.logger, progress, abortCheck);
    }
    auto file = Fabrivo::Printer::CreateGCodeFile();
    SubJobProgress share(_GetJobProgress(), 0.05f, 0.95f);
    SubJobParseGCode(share, _gcodePath, *file).ParseGCodeFile(context.logger, progress, abortCheck);
}

JobPrintProject::JobPrintProject(int id, std::string name, std::string projectPath, BuildSettings const& settings,
                                 FabrivoBuildParameters::ParameterDatabase const& database)
    : JobBase(id, std::move(name), TrevSDK::IPC::BP_Message_JobStart::EPrintProject), _settings(settings),
      _database(std::make_unique<FabrivoBuildParameters::ParameterDatabase>(database)),
      _projectPath(std::move(projectPath))
{
}

JobPrintProject::~JobPrintProject() = default;

void JobPrintProject::_Execute(JobExecutionContext& context, ProgressCallback progress, AbortCheck abortCheck)
{
    if (abortCheck())
        throw AbortJobException();
    std::string const gcodePath = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    {
        SubJobProgress share(_GetJobProgress(), 0.09f, 0.0f);
        SubJobGenerateGCode2(share, _projectPath, gcodePath, std::string(), _settings, *_database)
            .Generate(context.logger, progress, abortCheck);
    }
    auto file = Fabrivo::Printer::CreateGCodeFile();
    {
        SubJobProgress share(_GetJobProgress(), 0.01f, 0.09f);
        SubJobParseGCode(share, gcodePath, *file).ParseGCodeFile(context.logger, progress, abortCheck);
    }
    SubJobProgress share(_GetJobProgress(), 0.9f, 0.1f);
    SubJobPrintGCode(share, *file).Print(context, progress, abortCheck);
}

} // namespace Fabrivo::Server
