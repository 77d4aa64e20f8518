#pragma once
// One side of a two-way message link: a send thread that writes queued messages in order and a receive
// thread that hands each received message to the handler registered under its name.

#include "ipc/MessageQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace TrevSDK::IPC
{

/// Acts on the messages of one name, on the channel's receive thread.
class IMessageHandler
{
public:
    virtual ~IMessageHandler() = default;
    /// True when the receive loop is to end after this handler's message.
    virtual bool IsQuitMessage() const = 0;
    /// Acts on the message attached last.
    virtual void Execute() = 0;
    /// Takes the message out of `message`, freeing the one attached before.
    virtual void AttachMessage(std::unique_ptr<IMessage>& message) = 0;
};

/// A handler of message class M; the concrete handler writes Execute and reads GetMessage().
template <typename M> class MessageHandlerBase : public IMessageHandler
{
public:
    using MessageType = M;

    bool IsQuitMessage() const override { return false; }
    /// Keeps the message when it is an M (another class is freed), replacing the one held.
    void AttachMessage(std::unique_ptr<IMessage>& message) override
    {
        std::unique_ptr<IMessage> taken = std::move(message);
        _message.reset(dynamic_cast<M*>(taken.get()));
        if (_message)
            taken.release();
    }

protected:
    /// The last message attached, or null.
    M* GetMessage() const { return _message.get(); }

    std::unique_ptr<M> _message;
};

class ICommunicationChannel
{
public:
    virtual ~ICommunicationChannel() = default;
    /// Starts the send thread, then the receive thread; a second call does nothing. Throws
    /// std::system_error when a thread cannot be made.
    virtual void Start() = 0;
    /// Takes `message` over and queues it for the send thread; never waits for the pipe. Messages
    /// queued before Start go out once it runs; messages still queued at destruction are dropped.
    virtual void _SendMessage(std::unique_ptr<IMessage>& message) = 0;
    /// Takes `handler` over and stores it under `name`, replacing (and, once no dispatch uses it any
    /// more, destroying) an earlier one. Safe on a running channel and from handlers.
    virtual void _AddMessageHandler(std::string name, std::unique_ptr<IMessageHandler>& handler) = 0;
    /// The factory that re-creates received messages.
    virtual IMessageFactory& _GetMessageFactory() = 0;
    /// Ends the channel before its owner lets go of what the handlers use: waits up to `flushLimit`
    /// for the queued messages to be written, then ends both threads and joins them. Afterwards no
    /// handler runs and nothing more is sent. Not from a handler. The default does nothing.
    virtual void Stop(std::chrono::milliseconds flushLimit) { (void)flushLimit; }

    /// Registers `handler` under its message's name and that message's class in the factory.
    template <typename H> void AddMessageHandler(std::unique_ptr<H>& handler)
    {
        using M = typename H::MessageType;
        std::unique_ptr<IMessageHandler> base(handler.release());
        _AddMessageHandler(M::MessageName, base);
        _GetMessageFactory().template RegisterMessageType<M>();
    }
};

/// The channel over one message queue, which it owns. Handlers run one at a time on the receive thread,
/// in arrival order; a lost connection reaches the handler of "System.ConnectionLost" once, and the
/// receive thread ends. Destroying the channel wakes both threads at once and joins them; it must not
/// be destroyed from one of its own handlers.
class CommunicationChannel final : public ICommunicationChannel
{
public:
    /// Takes `queue` over (the caller's pointer is left empty).
    explicit CommunicationChannel(std::unique_ptr<IMessageQueue>& queue);
    ~CommunicationChannel() override;
    CommunicationChannel(CommunicationChannel const&) = delete;
    CommunicationChannel& operator=(CommunicationChannel const&) = delete;

    void Start() override;
    void _SendMessage(std::unique_ptr<IMessage>& message) override;
    void _AddMessageHandler(std::string name, std::unique_ptr<IMessageHandler>& handler) override;
    IMessageFactory& _GetMessageFactory() override { return _factory; }
    void Stop(std::chrono::milliseconds flushLimit) override;

private:
    void SendLoop();
    void ReceiveLoop();
    /// Runs the handler of `message`; true when the receive loop is to end.
    bool FindHandlerAndExecute(std::unique_ptr<IMessage>& message);

    std::unique_ptr<IMessageQueue> _queue;
    IMessageQueue::IIn& _in;
    IMessageQueue::IOut& _out;
    IMessageFactory& _factory;

    std::mutex _handlerMutex; // guards the table, never held while a handler runs
    std::map<std::string, std::shared_ptr<IMessageHandler>> _handlers;

    std::mutex _sendMutex; // guards the send queue, never held while a frame is written
    std::condition_variable _sendReady;
    std::condition_variable _sendIdle; // signalled when a run of messages has been written
    bool _writing = false;             // a run taken off the queue is being written
    std::deque<std::unique_ptr<IMessage>> _sendQueue;

    std::atomic<bool> _running{false};
    std::thread _sendThread;
    std::thread _receiveThread;
};

} // namespace TrevSDK::IPC
