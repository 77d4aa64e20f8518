#include "app/printer/CalibrationModel.h"

#include "app/framework/UIUpdateQueue.h"
#include "app/printer/BuildProcessorInterfaces.h"
#include "app/printer/PrinterSelectionModel.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/messages/PrinterControlMessages.h"

namespace Printer
{
namespace
{

using namespace TrevSDK::IPC;
using TrevSDK::Common::Logging::LogMessage;

constexpr char const* CalibrationExtension = ".gcode";

class Message_CalibrationSettingsList_ResponseHandler final
    : public MessageHandlerBase<Message_CalibrationSettingsList_Response>
{
public:
    Message_CalibrationSettingsList_ResponseHandler(CalibrationModel& model, IUIUpdateQueue& queue)
        : _model(model), _queue(queue)
    {
    }
    void Execute() override
    {
        if (GetMessage() == nullptr)
            return;
        auto settings = std::make_shared<std::vector<CalibrationModel::Coordinate>>(
            GetMessage()->GetCalibrationSettings());
        std::string name = StringConversion::ConvertUTF8ToNativeString(GetMessage()->gcode);
        CalibrationModel& model = _model;
        _queue.RunOnUIThread([&model, settings, name = std::move(name)] {
            model.SetCalibrationFile(name);
            model.UpdateCalibrationSettingList(*settings);
        });
    }

private:
    CalibrationModel& _model;
    IUIUpdateQueue& _queue;
};

/// A name that stays inside the calibration folder: relative, no backslash, no ".." part.
bool StaysInFolder(std::string const& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    std::size_t begin = 0;
    while (begin <= name.size())
    {
        std::size_t const end = std::min(name.find('/', begin), name.size());
        if (name.compare(begin, end - begin, "..") == 0 && end - begin == 2)
            return false;
        begin = end + 1;
    }
    return true;
}

bool EndsWithExtension(std::string const& name)
{
    std::string const extension = CalibrationExtension;
    return name.size() > extension.size() &&
           name.compare(name.size() - extension.size(), extension.size(), extension) == 0;
}

} // namespace

CalibrationModel::CalibrationModel(IDuzedIzirovora& client, TrevSDK::Common::Logging::ILogger& logger,
                                   IUIUpdateQueue& queue, ICommunicationChannel& channel,
                                   PrinterSelectionModel& selection, std::string const& applicationDirectory)
    : _folder(applicationDirectory + "/calibration/"), _selection(selection), _channel(channel),
      _client(client), _queue(queue), _logger(logger)
{
    auto handler = std::make_unique<Message_CalibrationSettingsList_ResponseHandler>(*this, _queue);
    _channel.AddMessageHandler(handler);
    _selection.Event_PrinterSelectionChanged().AddManagedHandler(_selectionListener, [this] {
        auto request = std::make_unique<Message_CalibrationSettingsList_Request>();
        request->printer = _SelectedPrinterUTF8();
        _Send(std::move(request));
        // Blocks printed for another printer choose nothing for this one.
        if (_blockPrint != EBlockPrint::NotPrinted && _blockPrint != EBlockPrint::Printing)
            _SetBlockPrint(EBlockPrint::NotPrinted, "");
    });
}

CalibrationModel::~CalibrationModel()
{
    _ReleaseJob();
}

void CalibrationModel::_ReleaseJob()
{
    if (_blockJob)
        _blockJob->RemoveProgressHandler(_blockJobHandler);
    _blockJob.reset();
}

void CalibrationModel::_SetBlockPrint(EBlockPrint state, std::string const& message)
{
    _blockPrint = state;
    _blockPrintMessage = message;
    _blockPrintChanged.NotifyChanged();
}

void CalibrationModel::_Send(std::unique_ptr<IMessage> message)
{
    _channel._SendMessage(message);
}

std::string CalibrationModel::_SelectedPrinterUTF8() const
{
    return StringConversion::ConvertNativeToUTF8(_selection.GetSelectedPrinter());
}

void CalibrationModel::PrintCalibrationParts()
{
    _ReleaseJob();
    std::string const location = GetCalibrationFileLocation();
    if (location.empty())
    {
        _logger.Trace("No calibration file known; nothing printed");
        _SetBlockPrint(EBlockPrint::Failed, "The printer names no calibration file.");
        return;
    }
    std::shared_ptr<IOperation> job = _client.PrintCalibrationParts(location);
    if (!job)
    {
        _SetBlockPrint(EBlockPrint::Failed, "The calibration blocks could not be started.");
        return;
    }
    _blockJob = std::move(job);
    // The job's progress event fires on the UI thread.
    _blockJobHandler =
        _blockJob->AddProgressHandler([this](OperationID, OperationProgressUpdate const& update) {
            if (!update.IsProgressComplete())
                return;
            std::string const error = update.GetErrorMessage();
            _SetBlockPrint(error.empty() ? EBlockPrint::Printed : EBlockPrint::Failed, error);
        });
    _SetBlockPrint(EBlockPrint::Printing, "");
}

void CalibrationModel::ExecuteAutoCalibration(std::string const& kind)
{
    std::string const location = GetAutoCalibrationFileLocation(kind);
    if (location.empty())
    {
        _logger.Trace(LogMessage("No automatic calibration file for ") << kind);
        return;
    }
    _client.PrintCalibrationParts(location);
}

void CalibrationModel::FinishCalibration(int xIndex, int yIndex)
{
    _logger.Trace("Finish calibration...");
    auto message = std::make_unique<Message_CalibrationFinishCalibration_Request>();
    message->xIndex = xIndex;
    message->yIndex = yIndex;
    message->printerName = _SelectedPrinterUTF8();
    _Send(std::move(message));
}

void CalibrationModel::AdjustHeaderPosition(int index)
{
    auto message = std::make_unique<Message_CalibrationAdjustHeaderPosition_Request>();
    message->index = index;
    message->printerName = _SelectedPrinterUTF8();
    _Send(std::move(message));
}

void CalibrationModel::MovePlatform(double distance)
{
    _Send(std::make_unique<Message_PrinterHeadUpdatePosition_Request>(0.0, 0.0, distance));
}

void CalibrationModel::UpdateCalibrationSettingList(std::vector<Coordinate>& settings)
{
    _settings.swap(settings);
    _changed.NotifyChanged();
}

void CalibrationModel::SetCalibrationFile(std::string const& name)
{
    if (!name.empty() && !StaysInFolder(name))
    {
        _logger.Warning(LogMessage("Calibration file refused, it would leave the calibration folder: ")
                        << name);
        _fileName.clear();
        return;
    }
    _fileName = name;
    _logger.Trace(LogMessage("Calibration file : ") << GetCalibrationFileLocation());
}

std::string CalibrationModel::GetCalibrationFileLocation() const
{
    return _fileName.empty() ? std::string() : _folder + _fileName;
}

std::string CalibrationModel::GetAutoCalibrationFileLocation(std::string const& kind) const
{
    if (!EndsWithExtension(_fileName))
        return {};
    std::string const base = _fileName.substr(0, _fileName.size() - std::string(CalibrationExtension).size());
    return _folder + base + "/" + kind + CalibrationExtension;
}

} // namespace Printer
