/*
 * Receives two monitoring messages from the channel and hands their content to
 * CommunicationLogModel on the UI thread. The constructor registers one handler for the log's path
 * and one for the listening switch. Each handler copies what it needs out of its message and posts
 * a closure to the queue, so the model is changed from there and not from the handler itself.
 */
#include "app/printer/CommunicationLogModel.h"

#include "app/framework/UIUpdateQueue.h"
#include "common/string/StringConversion.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/messages/MonitoringMessages.h"

namespace Printer
{
namespace
{

using namespace TrevSDK::IPC;

class Message_CommunicationLogPath_Handler final : public MessageHandlerBase<Message_CommunicationLogPath>
{
public:
    Message_CommunicationLogPath_Handler(CommunicationLogModel& model, IUIUpdateQueue& queue)
        : _model(model), _queue(queue)
    {
    }
    void Execute() override
    {
        if (GetMessage() == nullptr)
            return;
        // The text is converted and moved into the closure, which then depends on neither the
        // handler nor its message.
        std::string path = StringConversion::ConvertUTF8ToTrevString(GetMessage()->GetMessage());
        CommunicationLogModel& model = _model;
        _queue.RunOnUIThread([&model, path = std::move(path)] { model.AddLogMessage(path); });
    }

private:
    CommunicationLogModel& _model;
    IUIUpdateQueue& _queue;
};

class Message_CommunicationLogListeningUpdate_Handler final
    : public MessageHandlerBase<Message_CommunicationLogListeningUpdate>
{
public:
    Message_CommunicationLogListeningUpdate_Handler(CommunicationLogModel& model, IUIUpdateQueue& queue)
        : _model(model), _queue(queue)
    {
    }
    void Execute() override
    {
        if (GetMessage() == nullptr)
            return;
        bool const listening = GetMessage()->startListening;
        CommunicationLogModel& model = _model;
        _queue.RunOnUIThread([&model, listening] { model.SetListening(listening); });
    }

private:
    CommunicationLogModel& _model;
    IUIUpdateQueue& _queue;
};

} // namespace

CommunicationLogModel::CommunicationLogModel(IUIUpdateQueue& queue, ICommunicationChannel& channel,
                                             TrevSDK::Common::Logging::ILogger& logger)
    : _logger(logger)
{
    auto path = std::make_unique<Message_CommunicationLogPath_Handler>(*this, queue);
    channel.AddMessageHandler(path);
    auto listening = std::make_unique<Message_CommunicationLogListeningUpdate_Handler>(*this, queue);
    channel.AddMessageHandler(listening);
}

// Despite the name, the text that arrives from the handler is the path of the log, not a line of
// it. CommunicationLogViewModel listens for it and keeps it as the file to read.
void CommunicationLogModel::AddLogMessage(std::string const& text)
{
    _changed.NotifyChanged(LogMessage{text});
}

} // namespace Printer
