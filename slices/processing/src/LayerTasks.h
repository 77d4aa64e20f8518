#pragma once
// Runs the tasks of a batch of layers on several threads.

#include <cstddef>
#include <functional>

namespace M2DSliceStackPostProcess
{
// Runs task(0) ... task(count - 1), each once, on at most `threads` threads (the calling thread among
// them) and returns when all have ended. Tasks are taken in index order; which thread runs which is not
// fixed, so a task must write only what belongs to its own index. When tasks throw, the exception of the
// lowest index is thrown again (the tasks not begun by then are skipped). With one thread, or when no
// thread can be started, the tasks run here in index order.
void RunLayerTasks(std::size_t threads, std::size_t count, std::function<void(std::size_t)> const& task);
} // namespace M2DSliceStackPostProcess
