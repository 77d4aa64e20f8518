/*
 * Runs a message queue with two threads. _SendMessage puts messages on a queue that SendLoop
 * writes out, while ReceiveLoop pops incoming messages and runs the handler stored under each name
 * on the receive thread. _sendMutex guards the send queue and _handlerMutex the handler map.
 * Handlers belong in place before Start, because a message without one is logged and dropped.
 */
#include "ipc/CommunicationChannel.h"

#include "IpcLog.h"
#include "ipc/messages/SystemMessages.h"

#include <system_error>

namespace TrevSDK::IPC
{

// Takes the queue over, leaving the caller's pointer empty; it must not be null. _queue must be
// declared before the members initialized from it.
CommunicationChannel::CommunicationChannel(std::unique_ptr<IMessageQueue>& queue)
    : _queue(std::move(queue))
    , _in(_queue->GetIn())
    , _out(_queue->GetOut())
    , _factory(_in.GetMessageFactory())
{
}

CommunicationChannel::~CommunicationChannel()
{
    // A zero limit skips the flush, so messages still queued may be lost; call Stop with a
    // positive limit first to give them time.
    Stop(std::chrono::milliseconds(0));
}

// Must not be called from a handler, as the receive thread cannot join itself.
void CommunicationChannel::Stop(std::chrono::milliseconds flushLimit)
{
    {
        std::unique_lock<std::mutex> lock(_sendMutex);
        if (_running && _sendThread.joinable() && flushLimit.count() > 0)
            _sendIdle.wait_for(lock, flushLimit, [this] { return (_sendQueue.empty() && !_writing) || !_running; });
    }
    {
        // Cleared under the mutex so that the sender cannot test the flag, miss the notification
        // and then sleep.
        std::lock_guard<std::mutex> lock(_sendMutex);
        _running = false;
    }
    _sendReady.notify_all();
    // Comes before the joins, since either thread may be inside a queue call.
    _queue->Interrupt();
    if (_receiveThread.joinable())
        _receiveThread.join();
    if (_sendThread.joinable())
        _sendThread.join();
}

void CommunicationChannel::Start()
{
    if (_running.exchange(true))
        return;
    try
    {
        _sendThread = std::thread(&CommunicationChannel::SendLoop, this);
        _receiveThread = std::thread(&CommunicationChannel::ReceiveLoop, this);
    }
    catch (std::system_error const&)
    {
        _running = false;
        _sendReady.notify_all();
        // The sender is joinable here when only the second thread failed to start. Without the
        // join, a later Start would assign to a joinable std::thread, which terminates the
        // process.
        if (_sendThread.joinable())
            _sendThread.join();
        throw;
    }
}

void CommunicationChannel::_SendMessage(std::unique_ptr<IMessage>& message)
{
    if (!message)
        return;
    {
        std::lock_guard<std::mutex> lock(_sendMutex);
        _sendQueue.push_back(std::move(message));
    }
    _sendReady.notify_one();
}

void CommunicationChannel::_AddMessageHandler(std::string name, std::unique_ptr<IMessageHandler>& handler)
{
    // Shared ownership lets a dispatch in progress keep its handler alive while another takes its
    // place.
    std::shared_ptr<IMessageHandler> stored(std::move(handler));
    std::shared_ptr<IMessageHandler> replaced;
    {
        std::lock_guard<std::mutex> lock(_handlerMutex);
        std::shared_ptr<IMessageHandler>& slot = _handlers[name];
        replaced = std::move(slot);
        slot = std::move(stored);
    }
    // `replaced` dies here, outside the lock, unless a dispatch still runs it.
}

void CommunicationChannel::SendLoop()
{
    std::unique_lock<std::mutex> lock(_sendMutex);
    while (_running)
    {
        _sendReady.wait(lock, [this] { return !_sendQueue.empty() || !_running; });
        while (!_sendQueue.empty() && _running)
        {
            // Written outside the lock: a sender never waits for the pipe, and order is kept since
            // this thread alone takes messages off the queue. A run of queued messages goes out in
            // few writes; the last one of the run lets nothing wait.
            std::deque<std::unique_ptr<IMessage>> run;
            run.swap(_sendQueue);
            // Marks the run as unfinished, because the swap has already emptied the queue that
            // Stop's flush checks.
            _writing = true;
            lock.unlock();
            while (!run.empty() && _running)
            {
                std::unique_ptr<IMessage> message = std::move(run.front());
                run.pop_front();
                // The flag tells whether more messages of the run follow: a run of three passes
                // true, true, false.
                _out.Push(message, !run.empty());
            }
            run.clear();
            lock.lock();
            _writing = false;
            _sendIdle.notify_all();
        }
    }
    _sendIdle.notify_all();
}

void CommunicationChannel::ReceiveLoop()
{
    std::unique_ptr<IMessage> message;
    while (_running)
    {
        // Pops until nothing more is delivered before testing for a disconnect, so the peer's last
        // messages are handled ahead of the connection-lost one.
        while (_in.Pop(message))
            if (FindHandlerAndExecute(message))
                return;
        if (!_running)
            return;
        if (_in.IsDisconnected())
        {
            std::unique_ptr<IMessage> lost = std::make_unique<Message_System_ConnectionLost>();
            FindHandlerAndExecute(lost);
            return;
        }
    }
}

// Returns true, which ends the receive loop, only when a handler ran without an exception and
// reports a quit message.
bool CommunicationChannel::FindHandlerAndExecute(std::unique_ptr<IMessage>& message)
{
    // Copied because the error log needs the name after the message has been handed on.
    std::string const name = message->GetName();
    std::shared_ptr<IMessageHandler> handler;
    {
        std::lock_guard<std::mutex> lock(_handlerMutex);
        auto const found = _handlers.find(name);
        if (found != _handlers.end())
            handler = found->second;
    }
    if (!handler)
    {
        Log().Warning(Common::Logging::LogMessage("handler not found: ") << name);
        return false;
    }
    handler->AttachMessage(message);
    try
    {
        handler->Execute();
    }
    catch (std::exception const& error)
    {
        // A failing handler must not take the receive thread, and with it the process, down.
        Log().Error(Common::Logging::LogMessage("handler of ") << name << " failed: " << error.what());
        return false;
    }
    return handler->IsQuitMessage();
}

} // namespace TrevSDK::IPC
