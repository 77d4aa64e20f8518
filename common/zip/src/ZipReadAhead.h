#pragma once

#include <cstddef>
#include <functional>

// Runs the producing side of a byte stream on a thread of its own, a few pieces ahead of the side
// that takes them.
namespace ZipReadAhead
{

// Takes one piece; answers false to stop.
using Sink = std::function<bool(unsigned char const*, std::size_t)>;
// Hands every piece, in order, to the sink it is given; stops when the sink answers false.
using Producer = std::function<void(Sink const&)>;

// Runs `produce` on a worker thread and hands each piece it makes to `consume` on the calling
// thread, in order. At most a few pieces wait between them. When `consume` answers false or
// throws, the worker is stopped (its sink answers false) and joined; then the answer is false or the
// exception goes on. When `produce` throws, the pieces it made before reach `consume` first, then
// its exception is thrown here. Answers true when everything made was taken.
bool Run(Producer const& produce, Sink const& consume);

} // namespace ZipReadAhead
