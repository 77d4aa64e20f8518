#include "app/printer/BuildParameterModel.h"

#include "app/core/OEM.h"
#include "app/core/PartDatabase.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/ProfileParameters.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/PrinterControlModel.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace Printer
{
namespace
{

using TrevSDK::Common::Logging::LogMessage;

/// Whether a new file can be made in `folder`: one with a fresh name is created and removed again.
bool FolderTakesAFile(std::string const& folder)
{
    std::random_device random;
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        std::string const probe =
            folder + "/.trev-output-check-" + std::to_string(random()) + std::to_string(random());
        int const fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
        {
            bool const closed = ::close(fd) == 0;
            ::unlink(probe.c_str());
            return closed;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

std::string FolderOf(std::string const& path)
{
    std::size_t const slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

BuildParameterModel::BuildParameterModel(IDuzedIzirovora& client, PartDatabase& parts,
                                         TrevSDK::Common::Logging::ILogger& logger,
                                         IUINotificationService& notifications, INetworkService& network,
                                         IUIUpdateQueue& queue, std::string const& profilePath,
                                         UpdateAddress updateAddress)
    : _client(client), _parts(parts), _profilePath(profilePath),
      _checker(std::make_unique<ProfileParameters::DatabaseUpdateChecker>(network)), _logger(logger),
      _notifications(notifications), _queue(queue),
      _updateAddress(updateAddress ? std::move(updateAddress) : UpdateAddress(&OEM::_GetVersionUpdateURL)),
      _self(std::make_shared<BuildParameterModel*>(this))
{
    std::weak_ptr<BuildParameterModel*> const self = _self;
    _checker->SetUpdatesChangedHandler([self, &queue] {
        // The network thread: the count is read on the UI thread.
        queue.RunOnUIThread([self] {
            auto slot = self.lock();
            if (!slot || *slot == nullptr)
                return;
            BuildParameterModel& model = **slot;
            int const updates = model._checker->GetUpdates();
            model._logger.Trace(LogMessage("Number of updates == ") << updates);
            model._updatesChanged.NotifyChanged(static_cast<unsigned long>(updates));
        });
    });
    CheckUpdatesAvailable();
}

BuildParameterModel::~BuildParameterModel()
{
    *_self = nullptr;
    // The last preview's G-code is a temporary file of this run.
    if (!_lastPreviewFile.empty())
        std::remove(_lastPreviewFile.c_str());
}

bool BuildParameterModel::_CheckIsBuildable()
{
    if (!_parts.GetVisibleParts().empty())
        return true;
    _notifications.ShowWarning(EWarningCode::NoVisiblePartLoaded);
    return false;
}

bool BuildParameterModel::_CanGenerateFile(std::string const& outputPath)
{
    if (!_CheckIsBuildable())
        return false;
    if (!FolderTakesAFile(FolderOf(StringConversion::ConvertNativeToUTF8(outputPath))))
    {
        _logger.Error("Couldn't create file");
        _notifications.ShowWarning(EWarningCode::OutputFileNotCreated);
        return false;
    }
    return true;
}

bool BuildParameterModel::_CanPrintProject()
{
    if (!_client.GetPrinterControlModel().GetPrinterStateModel().IsConnected())
    {
        _notifications.ShowWarning(EWarningCode::PrinterNotConnected);
        return false;
    }
    return _CheckIsBuildable();
}

void BuildParameterModel::StartGenerateFile(SelectedBuildParameters& parameters, Materials const& materials,
                                            PrintMode mode, std::string const& outputPath)
{
    if (_printPreview && !_lastPreviewFile.empty())
    {
        _client.CopyGCodeFile(_lastPreviewFile, outputPath);
        return;
    }
    if (_CanGenerateFile(outputPath))
        _client.GenerateFile(outputPath, JobSettings{parameters, materials, mode});
}

void BuildParameterModel::StartGeneratePrintPreviewFile(SelectedBuildParameters& parameters,
                                                        Materials const& materials, PrintMode mode,
                                                        std::string const& outputPath,
                                                        PrintPreviewViewModel& preview)
{
    if (!_CanGenerateFile(outputPath))
        return;
    // The new preview replaces the last one, whose G-code nobody reuses any more.
    if (!_lastPreviewFile.empty())
        std::remove(_lastPreviewFile.c_str());
    _lastPreviewFile = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath();
    _client.GeneratePrintPreviewFile(outputPath, JobSettings{parameters, materials, mode}, preview,
                                     _lastPreviewFile);
}

void BuildParameterModel::StartPrinting(SelectedBuildParameters& parameters, Materials const& materials,
                                        PrintMode mode)
{
    if (!_CanPrintProject())
        return;
    _logger.Trace("Start Printing");
    _client.PrintProject(JobSettings{parameters, materials, mode});
}

void BuildParameterModel::StopPrinting()
{
    _logger.Trace("Stop Printing");
    _client.CancelJob();
}

void BuildParameterModel::PausePrinting()
{
    _logger.Trace("Pause Printing");
    _client.PauseJob();
}

void BuildParameterModel::ResumePrinting()
{
    _logger.Trace("Resume Printing");
    _client.ResumeJob();
}

BuildParameters BuildParameterModel::GetBuildParameters() const
{
    return _client.GetBuildParameters();
}

bool BuildParameterModel::IsValidSelectionForBuildParameter(std::string const& name,
                                                            std::string const& value) const
{
    std::string const wantedName = StringConversion::ConvertNativeToUTF8(name);
    std::string const wantedValue = StringConversion::ConvertNativeToUTF8(value);
    for (BuildParameter const& parameter : _client.GetBuildParameters())
        if (parameter.name == wantedName)
            return std::find(parameter.options.begin(), parameter.options.end(), wantedValue) !=
                   parameter.options.end();
    return false;
}

void BuildParameterModel::UpdateProfile(std::string const& profilePath)
{
    _client.RequestBuildParameters(profilePath);
}

void BuildParameterModel::UpdateBuildParameters()
{
    _parametersChanged.NotifyChanged();
    CheckUpdatesAvailable();
}

void BuildParameterModel::CheckUpdatesAvailable()
{
    VersionInfo version;
    try
    {
        version = ProfileParameters::GetVersionInfo(_profilePath);
    }
    catch (std::exception const& error)
    {
        _logger.Warning(LogMessage("Profile database version unreadable: ") << error.what());
    }
    catch (...)
    {
        // The XML reader's parse errors are no std::exception.
        _logger.Warning(LogMessage("Profile database version unreadable: malformed XML in ") << _profilePath);
    }
    _logger.Trace(LogMessage("Version info == ") << version.ToString());
    std::string const address = _updateAddress(_selectedPrinter);
    if (address.empty())
        return;
    _checker->CheckForUpdates(version, address);
}

void BuildParameterModel::OnPrinterChanged(std::string const& printer)
{
    _selectedPrinter = printer;
    CheckUpdatesAvailable();
}

} // namespace Printer
