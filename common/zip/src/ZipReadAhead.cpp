#include "ZipReadAhead.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ZipReadAhead
{
namespace
{

// Pieces that may wait between the two sides (up to 8 MiB of 64 KiB pieces): enough for the decompression
// to go on while the caller is busy with what it took last, instead of both waiting for each other in turn.
constexpr std::size_t kQueued = 128;

// The pieces between the worker and the caller, with the buffers they reuse.
class _Queue
{
public:
    // Worker: copies a piece in, waiting for room; false once the caller has stopped.
    bool Push(unsigned char const* data, std::size_t n)
    {
        std::unique_lock lock(_mutex);
        _room.wait(lock, [&] { return _stopped || _pieces.size() < kQueued; });
        if (_stopped)
            return false;
        std::vector<unsigned char> piece;
        if (!_spare.empty())
        {
            piece = std::move(_spare.back());
            _spare.pop_back();
        }
        lock.unlock();
        piece.assign(data, data + n);
        lock.lock();
        _pieces.push_back(std::move(piece));
        _ready.notify_one();
        return true;
    }

    // Worker: no more pieces, with the exception the producer ended with (if any).
    void Close(std::exception_ptr failure)
    {
        std::lock_guard lock(_mutex);
        _closed = true;
        _failure = std::move(failure);
        _ready.notify_one();
    }

    // Caller: the next piece into `piece` (its old buffer goes back for reuse); false when the
    // worker has closed and nothing is left.
    bool Pop(std::vector<unsigned char>& piece)
    {
        std::unique_lock lock(_mutex);
        if (piece.capacity() > 0)
            _spare.push_back(std::move(piece));
        piece = {};
        _ready.wait(lock, [&] { return _closed || !_pieces.empty(); });
        if (_pieces.empty())
            return false;
        piece = std::move(_pieces.front());
        _pieces.pop_front();
        _room.notify_one();
        return true;
    }

    // Caller: the worker is to stop.
    void Stop()
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
        _room.notify_one();
    }

    std::exception_ptr Failure()
    {
        std::lock_guard lock(_mutex);
        return _failure;
    }

private:
    std::mutex _mutex;
    std::condition_variable _ready;
    std::condition_variable _room;
    std::deque<std::vector<unsigned char>> _pieces;
    std::vector<std::vector<unsigned char>> _spare;
    bool _stopped = false;
    bool _closed = false;
    std::exception_ptr _failure;
};

} // namespace

bool Run(Producer const& produce, Sink const& consume)
{
    _Queue queue;
    std::thread worker;
    try
    {
        worker = std::thread([&] {
            std::exception_ptr failure;
            try
            {
                produce([&](unsigned char const* data, std::size_t n) { return queue.Push(data, n); });
            }
            catch (...)
            {
                failure = std::current_exception();
            }
            queue.Close(failure);
        });
    }
    catch (std::system_error const&)
    {
        // No thread to be had: the pieces go straight from one side to the other.
        bool taken = true;
        produce([&](unsigned char const* data, std::size_t n) { return taken = consume(data, n); });
        return taken;
    }
    // Stops and joins the worker on every way out.
    struct Join
    {
        _Queue& queue;
        std::thread& worker;
        ~Join()
        {
            queue.Stop();
            worker.join();
        }
    } join{queue, worker};

    std::vector<unsigned char> piece;
    while (queue.Pop(piece))
        if (!consume(piece.data(), piece.size()))
            return false;
    if (std::exception_ptr const failure = queue.Failure())
        std::rethrow_exception(failure);
    return true;
}

} // namespace ZipReadAhead
