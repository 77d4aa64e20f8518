#pragma once
// Helpers of the channel's tests: messages made for the tests, a factory that knows the whole catalogue,
// pipes, and a collector of the channel's log lines.

#include "Catalogue.h"
#include "common/logging/Logging.h"
#include "ipc/MessageSerializer.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace TrevSDK::IPC::Testing
{

/// A factory that knows every catalogue message.
inline MessageFactory& CatalogueFactory()
{
    static MessageFactory* const factory = [] {
        auto* made = new MessageFactory; // lives for the whole test run
        RegisterCatalogue(*made);
        return made;
    }();
    return *factory;
}

/// The text of `message` read back through the catalogue, as class M (fails the test when it is not).
template <typename M> std::unique_ptr<M> ReadBack(std::string const& text)
{
    std::unique_ptr<IMessage> message = MessageSerializer().FromJson(text, CatalogueFactory());
    M* typed = dynamic_cast<M*>(message.get());
    EXPECT_NE(typed, nullptr) << text;
    if (typed == nullptr)
        return nullptr;
    message.release();
    return std::unique_ptr<M>(typed);
}

/// `message` written and read back.
template <typename M> std::unique_ptr<M> RoundTrip(M const& message)
{
    return ReadBack<M>(MessageSerializer().ToJson(message));
}

/// A pipe whose two ends close with it unless taken.
struct TestPipe
{
    int read = -1;
    int write = -1;
    TestPipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        read = ends[0];
        write = ends[1];
    }
    ~TestPipe()
    {
        if (read >= 0)
            ::close(read);
        if (write >= 0)
            ::close(write);
    }
    int TakeRead() { return std::exchange(read, -1); }
    int TakeWrite() { return std::exchange(write, -1); }
    void WriteBytes(std::string const& bytes) const
    {
        ASSERT_EQ(::write(write, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
};

/// A frame around `text`.
inline std::string Frame(std::string const& text)
{
    std::uint32_t const length = static_cast<std::uint32_t>(text.size() + 4);
    std::string frame(4, '\0');
    for (int i = 0; i < 4; ++i)
        frame[static_cast<std::size_t>(i)] = static_cast<char>((length >> (8 * i)) & 0xff);
    return frame + text;
}

/// The lines the channel logs at warning level or above while it lives.
class ChannelLog
{
public:
    explicit ChannelLog(Common::Logging::ILoggerConfiguration::LogType lowest =
                            Common::Logging::ILoggerConfiguration::LogTypeWarning)
        : _configuration(Common::Logging::GetLoggerConfiguration("TrevSDK.IPC"))
    {
        _handler = _configuration.AddHandler(
            lowest,
            [this](Common::Logging::LogInfo const& info) {
                std::lock_guard<std::mutex> lock(_mutex);
                _lines.push_back(info.message);
            },
            false);
    }
    ~ChannelLog() { _configuration.RemoveHandler(_handler); }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _lines;
    }

private:
    Common::Logging::ILoggerConfiguration& _configuration;
    unsigned long long _handler = 0;
    std::mutex _mutex;
    std::vector<std::string> _lines;
};

/// Collects the messages of class M that a channel hands to it; waits for them.
template <typename M> class Collector
{
public:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> texts; // each message as it arrived, serialised again
        int count = 0;
    };
    class Handler final : public MessageHandlerBase<M>
    {
    public:
        Handler(std::shared_ptr<State> state, bool quit)
            : _state(std::move(state))
            , _quit(quit)
        {
        }
        void Execute() override
        {
            std::string text = MessageSerializer().ToJson(*this->GetMessage());
            std::lock_guard<std::mutex> lock(_state->mutex);
            _state->texts.push_back(std::move(text));
            ++_state->count;
            _state->changed.notify_all();
        }
        bool IsQuitMessage() const override { return _quit; }

    private:
        std::shared_ptr<State> _state;
        bool _quit;
    };

    /// Registers a collecting handler of M on `channel`; with `quit`, its message ends the receive loop.
    void AttachTo(ICommunicationChannel& channel, bool quit = false)
    {
        auto handler = std::make_unique<Handler>(_state, quit);
        channel.AddMessageHandler(handler);
    }
    /// True once `count` messages came within `timeout`.
    bool WaitFor(int count, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        std::unique_lock<std::mutex> lock(_state->mutex);
        return _state->changed.wait_for(lock, timeout, [&] { return _state->count >= count; });
    }
    int Count()
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        return _state->count;
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(_state->mutex);
        return _state->texts;
    }

private:
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace TrevSDK::IPC::Testing
