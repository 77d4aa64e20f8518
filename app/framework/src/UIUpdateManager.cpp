#include "app/framework/UIUpdateQueue.h"

#include <deque>
#include <mutex>
#include <thread>

namespace
{

class UIUpdateManager final : public IUIUpdateManager, public IUIUpdateQueue
{
public:
    explicit UIUpdateManager(std::function<void()> wakeUp)
        : _wakeUp(std::move(wakeUp)), _uiThread(std::this_thread::get_id())
    {
    }

    void Post(std::unique_ptr<IUIMessage> message) override
    {
        std::lock_guard<std::mutex> const lock(_mutex);
        _queue.push_back(std::move(message));
        _wakeUp();
    }

    void RunOnUIThread(std::function<void()> function) override
    {
        if (std::this_thread::get_id() == _uiThread)
            function();
        else
            Post(std::make_unique<UIMessageBase>(std::move(function)));
    }

    void ProcessMessages() override
    {
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_queue.empty())
        {
            // The message leaves its slot before it runs, so that a message that throws leaves
            // the queue consistent and a drain started from inside it finds only later messages.
            std::unique_ptr<IUIMessage> message = std::move(_queue.front());
            _queue.pop_front();
            lock.unlock();
            message->Execute();
            lock.lock();
            message.reset();
        }
    }

private:
    std::deque<std::unique_ptr<IUIMessage>> _queue;
    std::mutex _mutex;
    std::function<void()> _wakeUp;
    std::thread::id const _uiThread;
};

} // namespace

std::unique_ptr<IUIUpdateManager> CreateUIUpdateManager(std::function<void()> wakeUp)
{
    return std::make_unique<UIUpdateManager>(std::move(wakeUp));
}
