/*
 * Keeps the list of known printers and the name of the selected one, and passes changes on to the
 * client context and to listeners. Requests leave as channel messages; the answer comes back
 * through a handler that moves it to the UI thread and into SetPrinterList, which also settles the
 * selection. Adding and removing only send a message, so the local list changes when the next list
 * arrives. List keys are UTF-8 while the selected name is kept in the native form, hence the
 * conversion before each lookup.
 */
#include "app/printer/PrinterSelectionModel.h"

#include "app/coreqt/PreferenceSections.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/operations/Autoplacement.h"
#include "app/printer/BuildProcessorInterfaces.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"
#include "ipc/CommunicationChannel.h"

#include <algorithm>

namespace Printer
{
namespace
{

using namespace TrevSDK::IPC;

class BP_Message_GetPrinterList_ResponseHandler final
    : public MessageHandlerBase<BP_Message_GetPrinterListResponse>
{
public:
    BP_Message_GetPrinterList_ResponseHandler(PrinterSelectionModel& model, IUIUpdateQueue& queue)
        : _model(model), _queue(queue)
    {
    }
    void Execute() override
    {
        if (GetMessage() == nullptr)
            return;
        // The closure owns its copy: the attached message is replaced by the next response.
        auto list = std::make_shared<PrinterSelectionModel::PrinterList>(GetMessage()->GetPrinterList());
        // The closure holds the model and not the handler, so the model has to outlive whatever is
        // still queued.
        PrinterSelectionModel& model = _model;
        _queue.RunOnUIThread([&model, list] { model.SetPrinterList(*list); });
    }

private:
    PrinterSelectionModel& _model;
    IUIUpdateQueue& _queue;
};

} // namespace

PrinterSelectionModel::PrinterSelectionModel(TrevSDK::Common::Logging::ILogger& logger,
                                             ICommunicationChannel& channel, IUIUpdateQueue& queue,
                                             IDuzedIzirovoraContext& client, PrinterPreferences& preferences)
    : _logger(logger), _channel(channel), _queue(queue), _client(client), _preferences(preferences)
{
    auto handler = std::make_unique<BP_Message_GetPrinterList_ResponseHandler>(*this, _queue);
    // Registered before the first request goes out, so that its answer finds a handler.
    _channel.AddMessageHandler(handler);
    RefreshPrinterList();
}

void PrinterSelectionModel::RefreshPrinterList()
{
    std::unique_ptr<IMessage> request = std::make_unique<BP_Message_GetPrinterListRequest>();
    _channel._SendMessage(request);
}

// Swaps instead of copying: afterwards the caller's list holds the previous printers.
void PrinterSelectionModel::SetPrinterList(PrinterList& list)
{
    // Taken before the swap, because both getters look the selected name up in the current list.
    PlatformInfo const platformBefore = GetPlatformInfo();
    NozzleInfo const nozzlesBefore = GetNozzleInfo();
    std::string const selectedBefore = _selected;
    if (&list != &_printers)
        _printers.swap(list);
    // An empty list leaves the selected name and the stored preference as they were.
    if (!_printers.empty())
    {
        std::string const stored = StringConversion::ConvertNativeToUTF8(_preferences.selected_printer.Get());
        // The stored name wins while it is still listed, otherwise the first entry is taken. With
        // "B" stored and a list of "A" and "C", "A" is selected and SelectPrinter stores it as the
        // new preference.
        std::string const chosen = _printers.count(stored) != 0
                                       ? _preferences.selected_printer.Get()
                                       : StringConversion::ConvertUTF8ToTrevString(_printers.begin()->first);
        SelectPrinter(chosen);
    }
    // An edit of the selected printer (its platform on the printer page) arrives as a new list under the
    // same name: the scene, the placement and the nozzle choices follow it as they follow a new selection.
    if (!_selected.empty() && _selected == selectedBefore && !_printers.empty())
    {
        PlatformInfo const platform = GetPlatformInfo();
        NozzleInfo const nozzles = GetNozzleInfo();
        bool const samePlatform = std::equal(std::begin(platform.values), std::end(platform.values),
                                             std::begin(platformBefore.values));
        // SelectPrinter returns early for an unchanged name, so an edit has to be announced here.
        // Going from one nozzle to two under the same name ends up in this branch; a new name does
        // not, since SelectPrinter has already announced it.
        if (!samePlatform || nozzles.nozzles != nozzlesBefore.nozzles ||
            nozzles.switchNozzles != nozzlesBefore.switchNozzles)
        {
            _client.SetPlatform(platform);
            _selectionChanged.NotifyChanged();
        }
    }
    // Sent last, so that listeners find both the new list and the settled selection.
    _listChanged.NotifyChanged();
}

void PrinterSelectionModel::SelectPrinter(std::string const& name)
{
    if (name == _selected || _printers.empty())
        return;
    // Has to precede GetPlatformInfo, which looks up whatever name is stored here.
    _selected = name;
    _preferences.selected_printer.Set(name);
    _client.SetPlatform(GetPlatformInfo());
    _selectionChanged.NotifyChanged();
}

// Without a selection, or when the selected name is not listed, the result is a default
// PlatformInfo.
PlatformInfo PrinterSelectionModel::GetPlatformInfo() const
{
    PlatformInfo info;
    if (_selected.empty() || _printers.empty())
        return info;
    auto const found = _printers.find(StringConversion::ConvertNativeToUTF8(_selected));
    if (found == _printers.end())
        return info;
    PrinterSettings const& p = found->second;
    // Lower and upper bound alternate per axis; SetPrinterList compares the values position by
    // position.
    double const values[6] = {p.xLower, p.xUpper, p.yLower, p.yUpper, p.zLower, p.zUpper};
    std::copy(std::begin(values), std::end(values), std::begin(info.values));
    return info;
}

NozzleInfo PrinterSelectionModel::GetNozzleInfo() const
{
    auto const found = _printers.find(StringConversion::ConvertNativeToUTF8(_selected));
    if (_selected.empty() || found == _printers.end())
        return {};
    return {found->second.numberOfNozzles, found->second.switchedNozzles};
}

// Creates a printer or updates the one of the same name. The sizes x, y and z are extents, not
// upper bounds.
void PrinterSelectionModel::AddPrinter(std::string const& name, int nozzles, bool switchNozzles, double x,
                                       double y, double z, EFirmware firmware, int baudRate,
                                       bool directCommunication)
{
    auto message = std::make_unique<BP_Message_UpdatePrinterList>();
    message->name = StringConversion::ConvertNativeToUTF8(name);
    message->rem = false;
    message->noz = nozzles;
    message->swn = switchNozzles;
    message->SetFirmware(firmware);
    message->br = baudRate;
    message->dc = directCommunication;
    // The printer page saves the details it shows this way; what it does not show stays as it is.
    auto const known = _printers.find(message->name);
    if (known != _printers.end())
    {
        PrinterSettings const& p = known->second;
        message->mid = p.machineId;
        message->ihp = p.invertedHome;
        message->cn = p.nozzleCalibration;
        message->cp = p.platformCalibration;
        message->lbx = p.xLower;
        message->lby = p.yLower;
        message->lbz = p.zLower;
    }
    // The upper bound is the lower bound plus the extent: a known printer with xLower -100 and a
    // size of 200 gets 100. A new name starts from the lower bounds the message was built with.
    message->hbx = message->lbx + x;
    message->hby = message->lby + y;
    message->hbz = message->lbz + z;
    // The channel takes a pointer to the base message, so ownership moves over once the fields are
    // filled.
    std::unique_ptr<IMessage> sent = std::move(message);
    _channel._SendMessage(sent);
}

// Identifies the printer by name alone; the selection is reconsidered only when a list without it
// arrives.
void PrinterSelectionModel::RemovePrinter(std::string const& name)
{
    auto message = std::make_unique<BP_Message_UpdatePrinterList>();
    message->name = StringConversion::ConvertTrevStringToMultiByteString(name);
    message->rem = true;
    std::unique_ptr<IMessage> sent = std::move(message);
    _channel._SendMessage(sent);
}

} // namespace Printer
