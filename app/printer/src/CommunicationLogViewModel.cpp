/*
 * Shows the newest lines of the communication log while its dialog is open, and copies the full
 * log to a file on request. The model supplies the path and the listening state; a timer, started
 * and stopped with the dialog, posts _UpdateLog to the UI thread. An update reads on from the last
 * line seen, so _path and _lastLine carry the state between ticks.
 */
#include "app/printer/CommunicationLogViewModel.h"

#include "LogTail.h"

#include "app/core/OperationDatabase.h"
#include "app/core/OperationFileSaved.h"
#include "app/framework/UIUpdateQueue.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/PlatformServices.h"
#include "app/frameworkqt/UINotificationService.h"
#include "common/string/StringConversion.h"

namespace Printer
{

CommunicationLogViewModel::CommunicationLogViewModel(CommunicationLogModel& model, IPropertySet& set,
                                                     IUIUpdateQueue& queue,
                                                     IUINotificationService& notifications,
                                                     OperationDatabase& operations)
    : _model(model), _queue(queue), _notifications(notifications), _operations(operations),
      _self(std::make_shared<CommunicationLogViewModel*>(this)),
      _timer(
          [this] {
              // The closure holds a weak reference to a slot with the object's address, not the
              // object itself. An update still queued when the view model goes finds the slot gone
              // or null and does nothing.
              std::weak_ptr<CommunicationLogViewModel*> const self = _self;
              _queue.RunOnUIThread([self] {
                  if (auto slot = self.lock(); slot && *slot)
                      (*slot)->_UpdateLog();
              });
          },
          UpdateIntervalMs)
{
    IPropertyMap& map = *set.AddMap("m_communication_log");
    _latest = map.AddReadOnlyString("m_latest_log_message", "");
    _exportPath = map.AddString("m_communication_log_filepath", "");
    _shown = map.AddBoolean("m_show_log_dilalog", false);
    map.AddAction("m_export_communication_log", [this] { _ExportLog(); });
    _shown->RegisterValueChangedHandler([this](bool& shown) {
        if (shown)
        {
            // Updating at once fills the dialog without waiting for the first timer interval.
            _UpdateLog();
            _timer.Start();
        }
        else
            _timer.Stop();
    });
    _model.Event_PrinterLogChanged().AddManagedHandler(
        _listener, [this](CommunicationLogModel::LogMessage message) {
            _path = StringConversion::ConvertNativeToUTF8(message.text);
        });
}

CommunicationLogViewModel::~CommunicationLogViewModel()
{
    _timer.Stop();
    *_self = nullptr;
}

void CommunicationLogViewModel::_UpdateLog()
{
    if (!_model.IsListening() || _path.empty())
        return;
    // No result and an empty result both leave the shown text and _lastLine as they were. The
    // lines "a" and "b" would replace the text with "a", "b", each ended by a line break, and make
    // "b" the place to resume from.
    std::optional<std::vector<std::string>> const lines = ReadLinesAfter(_path, _lastLine);
    if (!lines || lines->empty())
        return;
    std::string collected;
    for (std::string const& line : *lines)
    {
        collected += line;
        collected += '\n';
    }
    _lastLine = lines->back();
    _latest->SetValue(StringConversion::ConvertUTF8ToTrevString(collected));
}

bool CommunicationLogViewModel::_ExportLog()
{
    // The export takes the file whose name is the path plus "_full", not the one _UpdateLog reads.
    std::string const source = StringConversion::ConvertUTF8ToNativeString(_path + "_full");
    std::string const destination = _exportPath->GetValue();
    if (destination.empty())
        return false;
    bool const logged = !_path.empty() && PlatformServices::FileExists(source);
    bool const copied = logged && PlatformServices::CopyFile(destination, source, true);
    std::string reason;
    if (!copied)
    {
        reason =
            "The log was not saved to " + destination + ". " +
            (logged ? DescribeUnwritableFile(destination)
                    : std::string("There is no log yet: it begins with the first connection to a printer."));
        _notifications.ShowWarningDetail(EWarningCode::OutputFileNotCreated, reason);
    }
    // A row is added for success as well as failure; the reason stays empty when the copy
    // succeeded. An empty destination returned earlier and leaves no row.
    _operations.AddOperation(std::make_shared<OperationFileSaved>("Saving log file", destination, reason));
    return copied;
}

} // namespace Printer
