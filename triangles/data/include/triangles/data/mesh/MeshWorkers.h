#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace TrevSDK::Triangles::Data
{
// How many threads a step over `items` items uses: one while the process-wide thread settings allow a
// single thread, else the smallest of their maximum, the cores the process may run on and one thread per `perThread`
// items (at least one).
unsigned int WorkerThreadCount(std::size_t items, std::size_t perThread);

// Runs work(0) ... work(count - 1) at the same time, work(0) on the calling thread, and returns when all
// have ended; the first exception thrown by any of them is thrown again here. On a thread that holds a
// MeshWorkerScope the shares run on its group's threads.
void RunOnWorkers(unsigned int count, std::function<void(unsigned int)> const& work);

// Worker threads kept for a run of many short steps, which would otherwise start and join threads at every
// step: each thread is started the first time a step needs it, waits for work between steps and ends with
// the group. Not shared between threads: one caller runs its steps one after another.
class MeshWorkerGroup
{
public:
    MeshWorkerGroup();
    // Waits for the task started, then ends the threads.
    ~MeshWorkerGroup();
    MeshWorkerGroup(MeshWorkerGroup const&) = delete;
    MeshWorkerGroup& operator=(MeshWorkerGroup const&) = delete;

    // As RunOnWorkers, on the group's threads (work(0) on the calling thread). Shares for which no thread
    // could be started run on the calling thread.
    void Run(unsigned int count, std::function<void(unsigned int)> const& work);
    // Runs task on a thread of its own (none of Run's) and returns; a task for which no thread could be
    // started runs here before Start returns. One task at a time: the one before must have been waited for.
    void Start(std::function<void()> task);
    // Returns once the task started has ended (at once if none was) and throws again what it threw.
    void Wait();

private:
    class Worker;
    std::vector<std::unique_ptr<Worker>> _workers; // Run's: share t on _workers[t - 1]
    std::unique_ptr<Worker> _background;           // Start's
    bool _started = false;                         // a task started on _background and not waited for
    std::exception_ptr _startFailure;              // of a task Start ran itself
};

// While it lives, RunOnWorkers called on the thread that made it runs its shares on the group's threads
// (MeshWorkerGroup::Run) instead of starting threads for every step; a RunOnWorkers called from within
// such a step, on any thread, starts its own threads. Scopes nest: the innermost one's group is used.
class MeshWorkerScope
{
public:
    explicit MeshWorkerScope(MeshWorkerGroup& group);
    ~MeshWorkerScope();
    MeshWorkerScope(MeshWorkerScope const&) = delete;
    MeshWorkerScope& operator=(MeshWorkerScope const&) = delete;

private:
    MeshWorkerGroup* _previous;
};
} // namespace TrevSDK::Triangles::Data
