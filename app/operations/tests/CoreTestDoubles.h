#pragma once
// A UI update queue whose "UI thread" is the test's own thread, and a logger that keeps its lines.

#include "app/framework/UIUpdateQueue.h"
#include "common/logging/ILogger.h"
#include "testsupport/RecordingLogger.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CoreTest
{

class TestQueue final : public IUIUpdateQueue
{
public:
    void Post(std::unique_ptr<IUIMessage> message) override
    {
        std::lock_guard const lock(_mutex);
        _messages.push_back(std::move(message));
        _posted.notify_all();
    }
    void RunOnUIThread(std::function<void()> function) override
    {
        Post(std::make_unique<UIMessageBase>(std::move(function)));
    }
    /// Runs every message posted so far and those they post.
    void Drain()
    {
        for (;;)
        {
            std::unique_ptr<IUIMessage> message;
            {
                std::lock_guard const lock(_mutex);
                if (_messages.empty())
                    return;
                message = std::move(_messages.front());
                _messages.pop_front();
            }
            message->Execute();
        }
    }
    /// Waits (up to 10 s) until at least `count` messages are waiting.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock lock(_mutex);
        return _posted.wait_for(lock, std::chrono::seconds(10), [&] { return _messages.size() >= count; });
    }
    std::size_t Pending()
    {
        std::lock_guard const lock(_mutex);
        return _messages.size();
    }

private:
    std::mutex _mutex;
    std::condition_variable _posted;
    std::deque<std::unique_ptr<IUIMessage>> _messages;
};

using TestLogger = TrevTest::RecordingLogger;

} // namespace CoreTest
