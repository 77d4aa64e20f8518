#include "server/fabrivo/jobs/SubJobGenerateGCode2.h"

#include "server/fabrivo/jobs/AbortLatch.h"

#include "am/buildparams/fabrivo/NordaxParametersConverter.h"
#include "am/buildparams/fabrivo/NozzleSettings.h"
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "am/buildparams/fabrivo/TotalBuildProfile.h"
#include "am/buildprocessing/FabrivoOperatorProcessing.h"
#include "am/buildprocessing/IOperatorProcessingEventsHandler.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxfileio/QRXFileReader.h"
#include "common/shared/MInternalUnits.h"

#include <fstream>
#include <functional>
#include <stdexcept>

namespace Fabrivo::Server
{

namespace
{

namespace P = FabrivoBuildParameters::Properties;
using GenericProcessing::IOperatorProcessingEventsHandler;

/// A failure of the generation, carrying its reason.
class Exception : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// Forwards the operator's log lines to the job's logger, turns its errors into job failures and
/// carries its progress on, answering with the abort check. A step that fails once the job was asked
/// to stop failed because of that request (the operator's steps end early when their progress is
/// cancelled), so it ends the job as aborted.
class OperatorFabrivoEventsHandler : public IOperatorProcessingEventsHandler
{
public:
    OperatorFabrivoEventsHandler(TrevSDK::Common::Logging::ILogger& logger,
                                 std::function<bool(std::string const&, float)> progress,
                                 std::function<bool()> aborted)
        : _logger(logger), _progress(std::move(progress)), _aborted(std::move(aborted))
    {
    }

    void LogMessage(ELogLevel level, std::string const& text) override
    {
        switch (level) {
        case Fatal:
        case Error: _logger.Error(text); break;
        case Warning: _logger.Warning(text); break;
        case Info: _logger.Info(text); break;
        case Debug:
        case Trace: _logger.Trace(text); break;
        default: break;
        }
    }
    void HandleError(std::string const& text) override
    {
        if (_aborted())
            throw AbortJobException();
        throw Exception(text);
    }
    bool ReportProgress(std::string const& text, float fraction) override { return _progress(text, fraction); }

private:
    TrevSDK::Common::Logging::ILogger& _logger;
    std::function<bool(std::string const&, float)> _progress;
    std::function<bool()> _aborted;
};

bool OnNozzle2(TrevAM::PartInstance const& instance)
{
    auto const* properties = instance.GetQRXProperties();
    std::string const* value = properties != nullptr ? properties->GetProperty<std::string>(P::SelectedNozzle) : nullptr;
    return value != nullptr && *value == "Nozzle 2";
}

long ToInternal(double mm)
{
    return static_cast<long>(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}

bool FileExists(std::string const& path)
{
    return !path.empty() && std::ifstream(path).is_open();
}

} // namespace

SubJobGenerateGCode2::SubJobGenerateGCode2(SubJobProgress& progress, std::string projectPath, std::string gcodePath,
                                           std::string previewPath, BuildSettings const& settings,
                                           FabrivoBuildParameters::ParameterDatabase const& database)
    : _progress(progress), _projectPath(std::move(projectPath)), _gcodePath(std::move(gcodePath)),
      _previewPath(std::move(previewPath)), _settings(settings), _database(database)
{
}

void SubJobGenerateGCode2::Generate(TrevSDK::Common::Logging::ILogger& logger, ProgressCallback progress,
                                    AbortCheck abortCheck)
{
    // Step 1: the project into a build database of its own.
    TrevAM::Database build;
    TrevAM::QRXFileReader reader;
    reader.m_database = &build;
    if (!reader.ReadFile(_projectPath))
        throw Exception("Failed reading project file");
    if (build.m_platforms.empty() || !build.m_platforms.front())
        throw Exception("The project file holds no platform: " + _projectPath);
    std::shared_ptr<TrevAM::Platform> platform = build.m_platforms.front();

    // Step 2: the chosen profiles onto the platform (materials go through the nozzle settings).
    auto* properties = platform->GetQRXProperties();
    properties->SetProperty<std::string>(P::ProfileSlice, _settings.slicingProfile);
    properties->SetProperty<std::string>(P::ProfileSupport, _settings.supportProfile);
    properties->SetProperty<std::string>(P::ProfileStrategy, _settings.strategyProfile);

    // Step 3: which nozzles the parts use decides the active nozzles and the nozzle mode.
    int const mode = _settings.printMode;
    bool used[2] = {false, false};
    for (auto const& instance : platform->GetPartInstanceList()) {
        if (!instance)
            continue;
        bool const second = OnNozzle2(*instance);
        if (mode == 1)
            used[second ? 1 : 0] = true;
        else if (mode == 0 && second)
            throw Exception("All parts should use nozzle index 0");
    }
    FabrivoDuzedIzirovora::NozzleSettings nozzles;
    if (mode == 0) {
        nozzles.UseNozzle1 = true;
        nozzles.UseNozzle2 = false;
        nozzles.PrintMode = FabrivoDuzedIzirovora::SingleNozzle;
    } else if (mode == 1) {
        nozzles.UseNozzle1 = used[0];
        nozzles.UseNozzle2 = used[1];
        nozzles.PrintMode = used[0] && used[1] ? FabrivoDuzedIzirovora::PartPart : FabrivoDuzedIzirovora::SingleNozzle;
    } else {
        nozzles.UseNozzle1 = true;
        nozzles.UseNozzle2 = true;
        nozzles.PrintMode = static_cast<FabrivoDuzedIzirovora::EPrintMode>(mode);
    }

    // Step 4: materials and temperatures of the active nozzles.
    nozzles.UseBed = false;
    struct Nozzle
    {
        bool active;
        std::string const& material;
        std::string& name;
        double& temperature;
    };
    for (Nozzle nozzle : {Nozzle{nozzles.UseNozzle1, _settings.nozzle1Material, nozzles.Nozzle1Material,
                                 nozzles.Nozzle1Temperature},
                          Nozzle{nozzles.UseNozzle2, _settings.nozzle2Material, nozzles.Nozzle2Material,
                                 nozzles.Nozzle2Temperature}}) {
        nozzle.name = nozzle.material;
        if (!nozzle.active) {
            nozzle.temperature = 0;
            continue;
        }
        auto const* profile = _database.GetMaterial().GetProfile(nozzle.material);
        if (profile == nullptr)
            throw Exception("The material profile \"" + nozzle.material + "\" is not in the profile database");
        nozzle.temperature = profile->ExtrusionTemperature;
        for (auto const& point : profile->BedTemperatureControl.DataPoints)
            if (point.BedTemperature > 0.0)
                nozzles.UseBed = true;
    }
    FabrivoDuzedIzirovora::NozzleSettings const finalNozzles =
        FabrivoDuzedIzirovora::NordaxPrinterSettingsHelper::AdjustNozzleSettings(_database, nozzles);

    // Step 5: the processing operator.
    FabrivoProcessing::OperatorProcessing processing(_database, finalNozzles);
    processing.SetParametersConverter(
        std::make_shared<FabrivoDuzedIzirovora::NordaxParametersConverter>(_database, finalNozzles));
    processing.SetPlatform(platform);
    processing.SetOutputFilePath(_gcodePath);
    processing.SetOutputTrevQRXSlicesFilePath(_previewPath);
    auto const& box = _settings.box;
    processing.SetPlatformBoundingBox(M3DBoundingBox<long>(ToInternal(box[0][0]), ToInternal(box[0][1]),
                                                           ToInternal(box[1][0]), ToInternal(box[1][1]),
                                                           ToInternal(box[2][0]), ToInternal(box[2][1])));
    _progress.SetProgress(_progress.GetProgressStart());

    // A stop seen at one report stays seen: the queue answers a cancel request only once, and a later
    // report, the error handler or the end must not take the stopped run for a failed or finished one.
    AbortLatch stopped(std::move(abortCheck));
    float const start = _progress.GetProgressStart();
    float const fraction = _progress.GetProgressFraction();
    SubJobProgress& sub = _progress;
    processing.SetEventHandler(new OperatorFabrivoEventsHandler(
        logger, [&, start, fraction](std::string const& text, float value) {
            sub.SetProgress(start + fraction * value);
            progress(JobProgressMessage(text, ""), sub.GetJobProgress());
            return !stopped();
        },
        [&] { return stopped(); }));
    processing.Operate();

    if (stopped())
        throw AbortJobException();
    // The operator reports some failures only by leaving its output out.
    if (!FileExists(_gcodePath))
        throw Exception("The G-code file was not written: " + _gcodePath);
    if (!_previewPath.empty() && !FileExists(_previewPath))
        throw Exception("The print preview file was not written: " + _previewPath);
}

} // namespace Fabrivo::Server
