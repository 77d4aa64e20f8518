#include "triangles/data/mesh/MeshWorkers.h"

#include "common/threads/AllowedThreads.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>
#include <thread>
#include <vector>

namespace
{
// The first exception thrown by any of the shares of a step, kept to be thrown again once all have ended.
class FirstFailure
{
public:
    template <typename F> void Catch(F&& share)
    {
        try
        {
            share();
        }
        catch (...)
        {
            std::lock_guard<std::mutex> hold(_lock);
            if (!_failure)
                _failure = std::current_exception();
        }
    }
    void Rethrow() const
    {
        if (_failure)
            std::rethrow_exception(_failure);
    }

private:
    std::mutex _lock;
    std::exception_ptr _failure;
};
} // namespace

namespace TrevSDK::Triangles::Data
{

unsigned int WorkerThreadCount(std::size_t items, std::size_t perThread)
{
    return TrevSDK::Common::Threads::AllowedThreads(items, perThread);
}

namespace
{
// The group of the innermost MeshWorkerScope of this thread, while no step of it runs here.
thread_local MeshWorkerGroup* t_scopeGroup = nullptr;
} // namespace

MeshWorkerScope::MeshWorkerScope(MeshWorkerGroup& group) : _previous(t_scopeGroup)
{
    t_scopeGroup = &group;
}

MeshWorkerScope::~MeshWorkerScope()
{
    t_scopeGroup = _previous;
}

void RunOnWorkers(unsigned int count, std::function<void(unsigned int)> const& work)
{
    if (MeshWorkerGroup* group = t_scopeGroup; group != nullptr && count > 1)
    {
        // The group's threads are busy until Run returns: steps started from the shares run here start
        // threads of their own.
        struct Lend
        {
            MeshWorkerGroup* group;
            ~Lend() { t_scopeGroup = group; }
        } const lend{group};
        t_scopeGroup = nullptr;
        group->Run(count, work);
        return;
    }
    FirstFailure failure;
    auto guarded = [&](unsigned int t) { failure.Catch([&] { work(t); }); };
    std::vector<std::thread> threads;
    threads.reserve(count > 0 ? count - 1 : 0);
    try
    {
        for (unsigned int t = 1; t < count; ++t)
            threads.emplace_back(guarded, t);
    }
    catch (...)
    {
        // No more threads could be started: the rest of the work runs here.
        for (unsigned int t = static_cast<unsigned int>(threads.size()) + 1; t < count; ++t)
            guarded(t);
    }
    guarded(0);
    for (std::thread& thread : threads)
        thread.join();
    failure.Rethrow();
}

// One thread that runs the tasks posted to it one after another and waits between them.
class MeshWorkerGroup::Worker
{
public:
    Worker() : _thread([this] { _Loop(); }) {}
    ~Worker()
    {
        {
            std::lock_guard<std::mutex> hold(_lock);
            _stop = true;
        }
        _changed.notify_all();
        _thread.join();
    }
    Worker(Worker const&) = delete;
    Worker& operator=(Worker const&) = delete;

    // The worker must be idle (every task before waited for).
    void Post(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> hold(_lock);
            _task = std::move(task);
            _busy = true;
        }
        _changed.notify_all();
    }
    // Waits until the task posted has ended; what it threw, if anything.
    std::exception_ptr Wait()
    {
        std::unique_lock<std::mutex> hold(_lock);
        _changed.wait(hold, [this] { return !_busy; });
        return std::exchange(_failure, nullptr);
    }

private:
    void _Loop()
    {
        std::unique_lock<std::mutex> hold(_lock);
        for (;;)
        {
            _changed.wait(hold, [this] { return _stop || _busy; });
            if (!_busy)
                return;
            std::function<void()> task = std::move(_task);
            _task = nullptr;
            hold.unlock();
            std::exception_ptr failure;
            try
            {
                task();
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            task = nullptr;
            hold.lock();
            _failure = failure;
            _busy = false;
            _changed.notify_all();
        }
    }

    std::mutex _lock;
    std::condition_variable _changed;
    std::function<void()> _task;
    bool _busy = false;
    bool _stop = false;
    std::exception_ptr _failure;
    std::thread _thread; // last: starts once the members above are made
};

MeshWorkerGroup::MeshWorkerGroup() = default;

MeshWorkerGroup::~MeshWorkerGroup()
{
    try
    {
        Wait();
    }
    catch (...)
    {
    }
}

void MeshWorkerGroup::Run(unsigned int count, std::function<void(unsigned int)> const& work)
{
    FirstFailure failure;
    auto guarded = [&](unsigned int t) { failure.Catch([&] { work(t); }); };
    unsigned int posted = 0;
    try
    {
        for (unsigned int t = 1; t < count; ++t)
        {
            if (_workers.size() < t)
                _workers.push_back(std::make_unique<Worker>());
            _workers[t - 1]->Post([&guarded, t] { guarded(t); });
            ++posted;
        }
    }
    catch (...)
    {
        // No more threads could be started: the rest of the work runs here.
    }
    for (unsigned int t = posted + 1; t < count; ++t)
        guarded(t);
    guarded(0);
    for (unsigned int t = 0; t < posted; ++t)
        _workers[t]->Wait();
    failure.Rethrow();
}

void MeshWorkerGroup::Start(std::function<void()> task)
{
    try
    {
        if (!_background)
            _background = std::make_unique<Worker>();
    }
    catch (...)
    {
        // No thread could be started: the task runs here.
        _started = true;
        try
        {
            task();
        }
        catch (...)
        {
            _startFailure = std::current_exception();
        }
        return;
    }
    _background->Post(std::move(task));
    _started = true;
}

void MeshWorkerGroup::Wait()
{
    if (!std::exchange(_started, false))
        return;
    std::exception_ptr failure = std::exchange(_startFailure, nullptr);
    if (_background && !failure)
        failure = _background->Wait();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace TrevSDK::Triangles::Data
