#pragma once
// Platform and nozzle calibration of the selected printer: the calibration points and file the build
// processor reports, and the steps sent back to it.

#include "app/core/IOperation.h"
#include "common/shared/Event.h"
#include "ipc/messages/MonitoringMessages.h"

#include <memory>
#include <string>
#include <vector>

class IUIUpdateQueue;

namespace TrevSDK::Common::Logging
{
class ILogger;
}
namespace TrevSDK::IPC
{
class ICommunicationChannel;
}

namespace Printer
{

class IDuzedIzirovora;
class PrinterSelectionModel;

/// UI thread; the handler of the reported settings hands them over through the UI queue.
class CalibrationModel
{
public:
    using Coordinate = TrevSDK::IPC::Message_CalibrationSettingsList_Response::Coordinate;

    /// How far the print of the calibration blocks has come.
    enum class EBlockPrint
    {
        NotPrinted, ///< not asked for since the model began or the printer changed
        Printing,   ///< the job runs
        Printed,    ///< the job ended without an error: the blocks can be chosen
        Failed      ///< the job was not started or ended with an error (GetBlockPrintMessage says which)
    };

    /// Registers the handler of "Calibration.SettingsList.Response" and asks for the settings of every
    /// newly selected printer. The calibration folder is `applicationDirectory` + "/calibration/".
    /// Everything passed in must outlive the model.
    CalibrationModel(IDuzedIzirovora& client, TrevSDK::Common::Logging::ILogger& logger,
                     IUIUpdateQueue& queue, TrevSDK::IPC::ICommunicationChannel& channel,
                     PrinterSelectionModel& selection, std::string const& applicationDirectory);
    ~CalibrationModel();
    CalibrationModel(CalibrationModel const&) = delete;
    CalibrationModel& operator=(CalibrationModel const&) = delete;

    /// Prints the calibration file (a job of type 2) and follows the job to its end; fails at once, with
    /// the reason, while no file is known or when no job was started.
    void PrintCalibrationParts();
    EBlockPrint GetBlockPrint() const { return _blockPrint; }
    /// Why the block print failed; empty otherwise.
    std::string const& GetBlockPrintMessage() const { return _blockPrintMessage; }
    /// Fires whenever the block print's state changes.
    Event<>& Event_BlockPrintChanged() { return _blockPrintChanged; }
    /// Prints the automatic calibration file of `kind` ("AutoBedLeveling", "AutoNozzleHeight"); nothing,
    /// logged, while the calibration file offers none.
    void ExecuteAutoCalibration(std::string const& kind);
    /// Sends the blocks chosen for x and y (from 0).
    void FinishCalibration(int xIndex, int yIndex);
    /// Has the head brought to the calibration point `index`.
    void AdjustHeaderPosition(int index);
    /// Moves the platform by `distance` mm (z only).
    void MovePlatform(double distance);
    /// Swaps `settings` into the model and fires the settings event.
    void UpdateCalibrationSettingList(std::vector<Coordinate>& settings);
    /// Stores the calibration file name. A name that would leave the calibration folder (".." as a part,
    /// absolute, a backslash) is refused: logged as a warning, and no file is known afterwards.
    void SetCalibrationFile(std::string const& name);
    /// The calibration folder followed by the file name; empty while no file is known.
    std::string GetCalibrationFileLocation() const;
    /// The automatic calibration file of `kind`, or empty when the file name does not end in ".gcode".
    std::string GetAutoCalibrationFileLocation(std::string const& kind) const;
    std::vector<Coordinate> const& GetCalibrationSettings() const { return _settings; }
    Event<>& Event_CalibrationSettingsChanged() { return _changed; }

private:
    void _Send(std::unique_ptr<TrevSDK::IPC::IMessage> message);
    void _SetBlockPrint(EBlockPrint state, std::string const& message);
    /// Stops following the block print's job.
    void _ReleaseJob();
    std::string _SelectedPrinterUTF8() const;

    std::string _fileName;
    std::string _folder;
    std::vector<Coordinate> _settings;
    Event<> _changed;
    PrinterSelectionModel& _selection;
    TrevSDK::IPC::ICommunicationChannel& _channel;
    IDuzedIzirovora& _client;
    IUIUpdateQueue& _queue;
    TrevSDK::Common::Logging::ILogger& _logger;
    std::unique_ptr<Listener> _selectionListener;
    EBlockPrint _blockPrint = EBlockPrint::NotPrinted;
    std::string _blockPrintMessage;
    Event<> _blockPrintChanged;
    std::shared_ptr<IOperation> _blockJob;
    EventHandlerId _blockJobHandler{};
};

} // namespace Printer
