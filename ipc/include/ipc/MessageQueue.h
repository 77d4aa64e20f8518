#pragma once
// One side of a channel on the operating system's pipes: each message goes out as one frame (a 32-bit
// little-endian total length, its four bytes included, then the JSON text) and incoming bytes are cut
// back into frames and messages.

#include "ipc/MessageFactory.h"
#include "ipc/MessageSerializer.h"
#include "ipc/Pipe.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TrevSDK::IPC
{

class IMessageQueue
{
public:
    /// The receiving side, used by the channel's receive thread only.
    class IIn
    {
    public:
        /// The next message, or false when none came: the wait timed out, the queue was interrupted or
        /// the connection is lost (IsDisconnected), or a frame gave no message and was dropped.
        virtual bool Pop(std::unique_ptr<IMessage>& message) = 0;
        /// True when the connection is lost: no read pipe, end of file, a broken write pipe, or a frame
        /// length below 4 or above MaxFrameLength (after which the stream cannot be resynchronised).
        virtual bool IsDisconnected() const = 0;
        virtual IMessageFactory& GetMessageFactory() = 0;

    protected:
        ~IIn() = default;
    };
    /// The sending side, used by the channel's send thread only.
    class IOut
    {
    public:
        /// Writes `message` (still owned by the caller) as one frame. False when the frame did not go out
        /// whole: the pipe broke, the queue was interrupted, or the frame would exceed MaxFrameLength
        /// (then nothing of it is written and the connection stays usable).
        bool Push(std::unique_ptr<IMessage>& message) { return Push(message, false); }
        /// With `more`, the frame may wait (up to BatchBytes of frames) for the next push, so that a run
        /// of messages costs few writes; the bytes on the pipe are the same. A push without `more`
        /// writes what waits. False as above, for this frame or the frames written with it.
        virtual bool Push(std::unique_ptr<IMessage>& message, bool more) = 0;

    protected:
        ~IOut() = default;
    };

    virtual IIn& GetIn() = 0;
    virtual IOut& GetOut() = 0;
    virtual ~IMessageQueue() = default;
    /// Connects the host side once the child runs.
    virtual void Host_Create() = 0;
    virtual bool Host_ConnectClient() = 0;
    /// Connects the child side; false when a descriptor is not open.
    virtual bool Client_Connect() = 0;
    /// Ends every wait of both sides at once, now and later; for stopping the channel.
    virtual void Interrupt() = 0;

    /// The longest frame either side accepts: 64 MiB.
    static constexpr std::uint32_t MaxFrameLength = 64u << 20;
    /// How many bytes of frames a push with `more` lets wait at most.
    static constexpr std::size_t BatchBytes = 64u << 10;
};

/// The queue over two pipes of type Pipe. Instantiated for Pipe_MacOSX, MessageSerializer and
/// MessageFactory.
template <typename Pipe, typename Serializer, typename Factory> class MessageQueueBase : public IMessageQueue
{
public:
    class In final : public IIn
    {
    public:
        explicit In(MessageQueueBase& queue)
            : _queue(queue)
        {
        }
        bool Pop(std::unique_ptr<IMessage>& message) override;
        bool IsDisconnected() const override;
        IMessageFactory& GetMessageFactory() override { return _queue._factory; }

    private:
        std::size_t Buffered() const { return _buffer.size() - _start; }
        /// Appends one read of at most 4096 bytes; false when nothing came.
        bool ReadChunk();
        /// Drops the bytes before _start once they are many or all.
        void TakeConsumed();

        MessageQueueBase& _queue;
        std::vector<std::uint8_t> _buffer; // bytes read, not yet taken as frames, from _start on
        std::size_t _start = 0;
        std::vector<std::uint8_t> _chunk = std::vector<std::uint8_t>(4096);
        std::string _text;        // the text of the frame being taken
        std::size_t _textSize = 0; // the length that _text will have
        bool _textPending = false; // a frame's header was taken and its text is not complete yet
        bool _corrupt = false;
    };
    class Out final : public IOut
    {
    public:
        explicit Out(MessageQueueBase& queue)
            : _queue(queue)
        {
        }
        using IOut::Push;
        bool Push(std::unique_ptr<IMessage>& message, bool more) override;

    private:
        /// Writes the waiting frames; false when they did not go out whole.
        bool Flush();

        MessageQueueBase& _queue;
        std::string _frames; // frames made and not yet written, back to back
    };

    MessageQueueBase();
    ~MessageQueueBase() override;
    MessageQueueBase(MessageQueueBase const&) = delete;
    MessageQueueBase& operator=(MessageQueueBase const&) = delete;

    IIn& GetIn() override { return _in; }
    IOut& GetOut() override { return _out; }
    void Interrupt() override;

    /// The read pipe, once connected (null before); for tuning its time-out.
    Pipe* GetReadPipe() { return _readPipe.get(); }

protected:
    /// Takes the two descriptors over as the read and write pipes (once; later calls do nothing).
    void _ConnectPipes(int readDescriptor, int writeDescriptor);

private:
    void Wake();

    Serializer _serializer;
    Factory _factory;
    int _wakeDescriptor = -1; // an eventfd, readable once the queue is interrupted or its write pipe broke
    std::atomic<bool> _interrupted{false};
    std::unique_ptr<Pipe> _readPipe;
    std::unique_ptr<Pipe> _writePipe;
    In _in{*this};
    Out _out{*this};
};

extern template class MessageQueueBase<Pipe_MacOSX, MessageSerializer, MessageFactory>;

/// The queue of one side of a channel over inherited or freshly made pipe descriptors, which it owns from
/// construction on.
class MessageQueue_Pipe_MacOSX final : public MessageQueueBase<Pipe_MacOSX, MessageSerializer, MessageFactory>
{
public:
    MessageQueue_Pipe_MacOSX(int readDescriptor, int writeDescriptor);
    ~MessageQueue_Pipe_MacOSX() override;

    void Host_Create() override;
    bool Host_ConnectClient() override { return true; }
    bool Client_Connect() override;

private:
    int _readDescriptor;
    int _writeDescriptor;
    bool _connected = false;
};

} // namespace TrevSDK::IPC
