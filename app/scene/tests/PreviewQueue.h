#pragma once
// A UI queue whose UI thread is the thread that made it: work from there runs at once, work from any
// other thread waits until the test drains the queue.

#include "app/framework/UIUpdateQueue.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace PreviewTest
{

class ThreadQueue final : public IUIUpdateQueue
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
        if (std::this_thread::get_id() == _ui)
            function();
        else
            Post(std::make_unique<UIMessageBase>(std::move(function)));
    }
    /// Runs what is waiting, and what that posts.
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
    /// Drains until `done` holds (10 s at most); false on time-out.
    template <class F> bool DrainUntil(F&& done)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
        {
            {
                std::unique_lock lock(_mutex);
                if (!_posted.wait_until(lock, deadline, [this] { return !_messages.empty(); }))
                    return false;
            }
            Drain();
        }
        return true;
    }
    std::size_t Waiting()
    {
        std::lock_guard const lock(_mutex);
        return _messages.size();
    }

private:
    std::thread::id const _ui = std::this_thread::get_id();
    std::mutex _mutex;
    std::condition_variable _posted;
    std::deque<std::unique_ptr<IUIMessage>> _messages;
};

} // namespace PreviewTest
