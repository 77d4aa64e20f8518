#pragma once
// The client's copy of the build processor's printer list, the selected printer (kept in the
// preferences) and what follows from it: the platform the scene shows and the nozzles on offer.

#include "common/shared/Event.h"
#include "ipc/messages/PrinterListMessages.h"

#include <map>
#include <string>

struct PlatformInfo;
class IUIUpdateQueue;
class PrinterPreferences;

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

class IDuzedIzirovoraContext;

/// The nozzles of the selected printer.
struct NozzleInfo
{
    int nozzles = 0;            ///< how many (0 when no printer is selected)
    bool switchNozzles = false; ///< with two, the second one is the left one
};

/// UI thread; the list's handler hands each received list to it through the UI queue.
class PrinterSelectionModel
{
public:
    using PrinterSettings = TrevSDK::IPC::BP_Message_GetPrinterListResponse::PrinterSettings;
    /// Printer name (UTF-8) to its record, in byte order of the names.
    using PrinterList = std::map<std::string, PrinterSettings>;
    using EFirmware = TrevSDK::IPC::BP_Message_UpdatePrinterList::EFirmware;

    /// Registers the handler of "DuzedIzirovora.PrinterList.Response" and asks for the list. Everything
    /// passed in must outlive the model.
    PrinterSelectionModel(TrevSDK::Common::Logging::ILogger& logger,
                          TrevSDK::IPC::ICommunicationChannel& channel, IUIUpdateQueue& queue,
                          IDuzedIzirovoraContext& client, PrinterPreferences& preferences);
    PrinterSelectionModel(PrinterSelectionModel const&) = delete;
    PrinterSelectionModel& operator=(PrinterSelectionModel const&) = delete;

    /// Sends "DuzedIzirovora.PrinterList.Request".
    void RefreshPrinterList();
    /// Takes `list` in place of the model's own (the two are swapped), selects the stored printer when it
    /// is listed, else the first, and fires the list event. When the selected printer stays selected but
    /// its platform or nozzles changed, the client gets the new platform and the selection event fires.
    void SetPrinterList(PrinterList& list);
    PrinterList const& GetPrinterList() const { return _printers; }
    /// Makes `name` the selected printer, stores it and hands its platform to the client; nothing for the
    /// current name or an empty list.
    void SelectPrinter(std::string const& name);
    std::string const& GetSelectedPrinter() const { return _selected; }
    /// The build volume of the selected printer (mm), zeros when none is selected or it is not listed.
    PlatformInfo GetPlatformInfo() const;
    NozzleInfo GetNozzleInfo() const;
    Event<>& Event_PrinterListChanged() { return _listChanged; }
    Event<>& Event_PrinterSelectionChanged() { return _selectionChanged; }
    /// Asks the build processor to add the printer `name` with a build volume of x, y, z mm, or to change
    /// it when it is listed: then the fields the editor does not show (inverted home, the calibration
    /// flags, the lower bounds) keep their values and the sizes are added to the lower bounds.
    void AddPrinter(std::string const& name, int nozzles, bool switchNozzles, double x, double y, double z,
                    EFirmware firmware, int baudRate, bool directCommunication);
    /// Asks the build processor to remove the printer `name`.
    void RemovePrinter(std::string const& name);

private:
    TrevSDK::Common::Logging::ILogger& _logger;
    TrevSDK::IPC::ICommunicationChannel& _channel;
    IUIUpdateQueue& _queue;
    IDuzedIzirovoraContext& _client;
    PrinterPreferences& _preferences;
    PrinterList _printers;
    std::string _selected;
    Event<> _listChanged;
    Event<> _selectionChanged;
};

} // namespace Printer
