#pragma once
// The communication log panel: the lines the build processor's log gained since the last look, and the
// export of the full log.

#include "app/framework/Timer.h"
#include "app/printer/CommunicationLogModel.h"

#include <memory>
#include <string>

class IPropertySet;
class IPropertyBool;
class IPropertyReadOnlyString;
class IPropertyString;
class IUINotificationService;
class OperationDatabase;

namespace Printer
{

/// Publishes "m_communication_log". While the panel is shown ("m_show_log_dilalog") a timer asks for an
/// update every 2 s; the update itself always runs on the UI thread, one at a time. UI thread; the model,
/// the queue and the notification service must outlive the view model.
class CommunicationLogViewModel
{
public:
    CommunicationLogViewModel(CommunicationLogModel& model, IPropertySet& set, IUIUpdateQueue& queue,
                              IUINotificationService& notifications, OperationDatabase& operations);
    /// Stops the timer (waiting for its thread) before anything else goes.
    ~CommunicationLogViewModel();
    CommunicationLogViewModel(CommunicationLogViewModel const&) = delete;
    CommunicationLogViewModel& operator=(CommunicationLogViewModel const&) = delete;

    /// Publishes the lines added to the log file since the last update as "m_latest_log_message"
    /// (each followed by a line break); nothing while the model is not listening, without a path or
    /// when nothing was added.
    void _UpdateLog();
    /// Copies the full log to "m_communication_log_filepath" by an atomic save, and adds the row
    /// "Saving log file" that says where it went; a failure shows warning 3 with the reason, which the
    /// row also gives, and leaves an existing file there as it was. False on failure.
    bool _ExportLog();

    static constexpr unsigned long UpdateIntervalMs = 2000;

private:
    CommunicationLogModel& _model;
    IUIUpdateQueue& _queue;
    IUINotificationService& _notifications;
    OperationDatabase& _operations;
    IPropertyReadOnlyString* _latest;
    IPropertyString* _exportPath;
    IPropertyBool* _shown;
    std::string _path;     // UTF-8
    std::string _lastLine; // the last line taken
    std::unique_ptr<Listener> _listener;
    /// Emptied first on destruction, so that updates the timer posted and that have not run yet do nothing.
    std::shared_ptr<CommunicationLogViewModel*> _self;
    Timer _timer;
};

} // namespace Printer
