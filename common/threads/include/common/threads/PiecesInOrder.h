#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace TrevSDK
{
namespace Common
{
namespace Threads
{

/// Pieces of one piece of work made on worker threads and taken, in order, on the calling thread: piece 0,
/// then 1, and so on. The workers make the pieces in order too, each at most `ahead` pieces beyond the last
/// one given back, so the pieces held at one time stay few. After a piece whose making raised, no further
/// piece is made. The threads end with the object.
template <class Piece> class PiecesInOrder
{
public:
    /// Makes piece `index` into `piece` on worker `worker` (0 to the number of workers - 1). `piece` is a
    /// default one or one given back earlier (as the taker left it).
    using Make = std::function<void(unsigned worker, std::size_t index, Piece& piece)>;

    PiecesInOrder(std::size_t count, Make make, std::size_t ahead = std::numeric_limits<std::size_t>::max())
        : m_slots(count), m_make(std::move(make)), m_ahead(ahead < 1 ? 1 : ahead)
    {
    }
    ~PiecesInOrder()
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_room.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    PiecesInOrder(PiecesInOrder const&) = delete;
    PiecesInOrder& operator=(PiecesInOrder const&) = delete;

    /// Starts as many as can be had of `workers` threads; false when none could be started, and then Take
    /// makes each piece on the calling thread.
    bool Start(unsigned workers)
    {
        try
        {
            for (unsigned worker = 0; worker < workers; ++worker)
                m_threads.emplace_back([this, worker] { _Work(worker); });
        }
        catch (std::system_error const&)
        {
        }
        return !m_threads.empty();
    }

    /// Piece `index`, once made; `failure` is what making it raised, if anything.
    Piece& Take(std::size_t index, std::exception_ptr& failure)
    {
        Slot& slot = m_slots[index];
        if (m_threads.empty())
        {
            Piece piece;
            slot.failure = _MakeApart(0, index, piece);
            Swap(slot.piece, piece);
            slot.done = true;
        }
        else
        {
            std::unique_lock<std::mutex> hold(m_lock);
            m_ready.wait(hold, [&] { return slot.done; });
        }
        failure = slot.failure;
        return slot.piece;
    }

    /// Piece `index` is used: it is kept, as the taker left it, for a piece to come, and a worker may go on
    /// beyond it.
    void GiveBack(std::size_t index)
    {
        Piece used;
        Swap(used, m_slots[index].piece);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            Swap(m_spare.emplace_back(), used);
            m_given = index + 1;
        }
        // One piece more may be made now: one worker is woken for it.
        m_room.notify_one();
    }

private:
    struct Slot
    {
        Piece piece;
        std::exception_ptr failure;
        bool done = false;
    };

    static void Swap(Piece& a, Piece& b) noexcept
    {
        if constexpr (requires { a.Swap(b); })
            a.Swap(b);
        else
        {
            using std::swap;
            swap(a, b);
        }
    }

    // Makes piece `index` into `piece`, a spare one when there is one, apart from the slots, which share
    // cache lines with the ones other threads fill; answers what the making raised.
    std::exception_ptr _MakeApart(unsigned worker, std::size_t index, Piece& piece)
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_spare.empty())
            {
                Swap(piece, m_spare.back());
                m_spare.pop_back();
            }
        }
        try
        {
            m_make(worker, index, piece);
        }
        catch (...)
        {
            return std::current_exception();
        }
        return nullptr;
    }

    void _Work(unsigned worker)
    {
        for (;;)
        {
            std::size_t index = 0;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                m_room.wait(hold,
                            [&] { return m_stop || m_next >= m_slots.size() || m_next - m_given < m_ahead; });
                if (m_stop || m_next >= m_slots.size())
                    return;
                index = m_next++;
            }
            Piece piece;
            std::exception_ptr const failure = _MakeApart(worker, index, piece);
            {
                std::lock_guard<std::mutex> hold(m_lock);
                Slot& slot = m_slots[index];
                Swap(slot.piece, piece);
                slot.failure = failure;
                slot.done = true;
                // Nothing after a failed piece is made.
                if (failure)
                    m_stop = true;
            }
            m_ready.notify_all();
        }
    }

    std::vector<Slot> m_slots;
    Make const m_make;
    std::size_t const m_ahead;
    std::size_t m_next = 0;  ///< the next piece a worker takes
    std::size_t m_given = 0; ///< the pieces given back so far
    bool m_stop = false;
    std::vector<Piece> m_spare;
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::vector<std::thread> m_threads;
};

} // namespace Threads
} // namespace Common
} // namespace TrevSDK
