#include "server/printer/ILog.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Fabrivo::Printer
{
namespace
{
struct Message
{
    std::string text;
    ILog::EMessageType type;
    std::chrono::system_clock::time_point time; ///< when it was logged, not when it is forwarded
};

// A queue drained by a worker thread of its own; the handler runs outside the lock.
template <class T> class MTQueueThread
{
public:
    ~MTQueueThread() { Stop(); }

    void Run(std::function<bool(T&)> handler)
    {
        _thread = std::thread([this, handler = std::move(handler)] { _Work(handler); });
    }
    void Add(T item)
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _queue.push_back(std::move(item));
        }
        _cv.notify_one();
    }
    /// Forwards what is queued, then ends the worker.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _cv.notify_one();
        if (_thread.joinable())
            _thread.join();
    }

private:
    void _Work(std::function<bool(T&)> const& handler)
    {
        for (;;)
        {
            std::deque<T> batch;
            {
                std::unique_lock<std::mutex> lock(_mutex);
                _cv.wait(lock, [this] { return !_queue.empty() || _stop; });
                if (_queue.empty())
                    return;
                batch.swap(_queue);
            }
            for (auto& item : batch)
                if (!handler(item))
                {
                    std::lock_guard<std::mutex> lock(_mutex);
                    _queue.clear();
                    break;
                }
        }
    }

    std::deque<T> _queue;
    std::mutex _mutex;
    std::condition_variable _cv;
    std::thread _thread;
    bool _stop = false;
};

class Logger : public ILog
{
public:
    Logger()
    {
        _worker.Run([this](Message& m) { return _Handle(m); });
    }
    ~Logger() override
    {
        _worker.Stop();
        std::lock_guard<std::mutex> lock(_callbackMutex);
        _callback = nullptr;
    }

    void Log(std::string const& text, EMessageType type) override
    {
        _worker.Add(Message{text, type, std::chrono::system_clock::now()});
    }
    void SetPrinterCommunicationCallback(std::function<void(LogData const&)> callback) override
    {
        std::lock_guard<std::mutex> lock(_callbackMutex);
        _callback = std::move(callback);
    }
    void ResetPrinterCommunicationCallback() override
    {
        std::lock_guard<std::mutex> lock(_callbackMutex);
        _callback = nullptr;
    }

private:
    bool _Handle(Message& m)
    {
        if (m.type == Other || m.type == RawWritten || m.type == RawRead || m.type == Internal)
            return true;
        LogData data;
        for (char c : m.text)
            if (c != '\n' && c != '\r')
                data.text += c;
        data.kind = m.type == Command ? 1 : m.type == Reply ? 2 : m.type == Information ? 3 : 0;
        data.time = m.time;
        std::lock_guard<std::mutex> lock(_callbackMutex);
        if (_callback)
            _callback(data);
        return true;
    }

    std::mutex _callbackMutex;
    std::function<void(LogData const&)> _callback;
    MTQueueThread<Message> _worker; // last: stopped before the callback goes
};
} // namespace

std::unique_ptr<ILog> CreateLogger(std::string const&)
{
    return std::make_unique<Logger>();
}

} // namespace Fabrivo::Printer
