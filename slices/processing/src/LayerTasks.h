#pragma once
// Runs the tasks of a batch of layers on several threads, kept for the whole run.

#include "triangles/data/mesh/MeshWorkers.h"

#include <cstddef>
#include <functional>

namespace M2DSliceStackPostProcess
{
class LayerTasks
{
public:
    // At most `threads` threads (the calling thread among them); the others start at the first Run that
    // needs them and end with the object.
    explicit LayerTasks(std::size_t threads) : _threads(threads > 0 ? threads : 1) {}

    // Runs task(0) ... task(count - 1), each once, and returns when all have ended. Tasks are taken in
    // index order; which thread runs which is not fixed, so a task must write only what belongs to its
    // own index. When tasks throw, the exception of the lowest index is thrown again (the tasks not begun
    // by then are skipped). With one thread, or when no thread can be started, the tasks run here in
    // index order.
    void Run(std::size_t count, std::function<void(std::size_t)> const& task);

private:
    std::size_t _threads;
    TrevSDK::Triangles::Data::MeshWorkerGroup _group;
};
} // namespace M2DSliceStackPostProcess
