/*
 * Runs the profile editor as a separate process and relays between it and the build processor.
 * Show requests and the chosen printer go to the editor over the channel of ProcessStubBase. The
 * path of an updated profile comes back through the message handler to UpdateProfile, which asks
 * the build processor for the build parameters of that profile. Messages need a running process,
 * so each send either checks for one or follows its creation.
 */
#include "app/printer/QuillmarkStub.h"

#include "app/printer/BuildProcessorInterfaces.h"
#include "common/logging/ILogger.h"
#include "common/string/StringConversion.h"
#include "ipc/CommunicationChannel.h"
#include "ipc/messages/ProfileEditorMessages.h"

namespace Printer
{
namespace
{

using namespace TrevSDK::IPC;

class MessageHandler_ProfileUpdated final : public MessageHandlerBase<Message_ProfileUpdated_Request>
{
public:
    explicit MessageHandler_ProfileUpdated(QuillmarkStub& stub) : _stub(stub) {}
    void Execute() override
    {
        // A null message carries no path, so it is dropped before the dereference below.
        if (GetMessage() == nullptr)
            return;
        _stub.UpdateProfile(StringConversion::ConvertUTF8ToNativeString(GetMessage()->path));
    }

private:
    QuillmarkStub& _stub;
};

} // namespace

QuillmarkStub::QuillmarkStub(std::string const& applicationDirectory, IUIUpdateQueue& queue,
                             TrevSDK::Common::Logging::ILogger& logger, IDuzedIzirovora& buildProcessor,
                             StopSettings settings)
    : ProcessStubBase(applicationDirectory, queue, settings), _logger(logger), _buildProcessor(buildProcessor)
{
}

QuillmarkStub::~QuillmarkStub()
{
    // The editor goes before what its handler uses.
    if (_HasProcess())
        _StopAndWaitForExit();
}

void QuillmarkStub::ShowEditor(std::string const& printer)
{
    if (_HasProcess())
    {
        std::unique_ptr<IMessage> show = std::make_unique<Message_ShowWindow_Request>();
        _GetChannel()._SendMessage(show);
        return;
    }
    // The process comes first: SendSelectedPrinter drops the printer while no process exists.
    _CreateProcess("/Quillmark");
    SendSelectedPrinter(printer);
}

void QuillmarkStub::Stop()
{
    _StopAndWaitForExit();
}

void QuillmarkStub::SendSelectedPrinter(std::string const& printer)
{
    if (!_HasProcess())
        return;
    // The printer is filled in through the concrete type, before the pointer moves to the base
    // type that the channel is given.
    auto changed = std::make_unique<MessageHandler_PrinterChanged>();
    changed->printer = printer;
    std::unique_ptr<IMessage> message = std::move(changed);
    _GetChannel()._SendMessage(message);
}

void QuillmarkStub::UpdateProfile(std::string const& profilePath)
{
    _logger.Trace(TrevSDK::Common::Logging::LogMessage("Updating Profile"));
    _buildProcessor.RequestBuildParameters(profilePath);
}

void QuillmarkStub::_RegisterMessageHandlers(ICommunicationChannel& channel)
{
    // The handler keeps a reference to this stub, so the stub must outlive the handler's last
    // call.
    auto handler = std::make_unique<MessageHandler_ProfileUpdated>(*this);
    channel.AddMessageHandler(handler);
}

std::unique_ptr<IQuillmarkStub> CreateQuillmarkStub(std::string const& applicationDirectory, IUIUpdateQueue& queue,
                                                   TrevSDK::Common::Logging::ILogger& logger,
                                                   IDuzedIzirovora& buildProcessor)
{
    return std::make_unique<QuillmarkStub>(applicationDirectory, queue, logger, buildProcessor);
}

} // namespace Printer
