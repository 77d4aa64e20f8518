#include "OrderedPieces.h"

#include "common/threads/AllowedThreads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace ManagedBPParameters
{

namespace
{

struct Piece
{
    ElementRecording m_recording;
    std::exception_ptr m_failure;
    bool m_done = false;
};

// The pieces, the next one to be claimed and the threads recording them, which end with it.
class Pieces
{
public:
    Pieces(std::size_t count, std::function<void(unsigned, std::size_t, ElementRecording&)> const& record)
        : m_pieces(count), m_record(record)
    {
    }
    ~Pieces()
    {
        m_stop = true;
        for (std::thread& thread : m_threads)
            thread.join();
    }
    Pieces(Pieces const&) = delete;
    Pieces& operator=(Pieces const&) = delete;

    // As many as can be had of `workers` threads; false when none could be started.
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

    // Waits for piece `at` and answers it.
    Piece& Wait(std::size_t at)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_ready.wait(hold, [&] { return m_pieces[at].m_done; });
        return m_pieces[at];
    }

    void Record(unsigned worker, Piece& piece)
    {
        // Recorded apart from the pieces, which share cache lines with the ones other threads record.
        ElementRecording recording;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (!m_spare.empty())
            {
                recording.Swap(m_spare.back());
                m_spare.pop_back();
            }
        }
        try
        {
            m_record(worker, static_cast<std::size_t>(&piece - m_pieces.data()), recording);
        }
        catch (...)
        {
            piece.m_failure = std::current_exception();
        }
        piece.m_recording.Swap(recording);
    }

    Piece& At(std::size_t at) { return m_pieces[at]; }

    // The recording of a written piece, kept for a piece to come: its memory is at hand already.
    void GiveBack(Piece& piece)
    {
        piece.m_recording.Clear();
        std::lock_guard<std::mutex> hold(m_lock);
        m_spare.emplace_back().Swap(piece.m_recording);
    }

private:
    void _Work(unsigned worker)
    {
        while (!m_stop)
        {
            std::size_t const at = m_next++;
            if (at >= m_pieces.size())
                return;
            Piece& piece = m_pieces[at];
            Record(worker, piece);
            // Nothing after a failed piece is written: the pieces not yet claimed are left.
            if (piece.m_failure)
                m_stop = true;
            {
                std::lock_guard<std::mutex> hold(m_lock);
                piece.m_done = true;
            }
            m_ready.notify_all();
        }
    }

    std::vector<Piece> m_pieces;
    std::function<void(unsigned, std::size_t, ElementRecording&)> const& m_record;
    std::atomic<std::size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_lock;
    std::condition_variable m_ready;
    std::vector<ElementRecording> m_spare;
    std::vector<std::thread> m_threads;
};

bool Replay(Piece& piece, MSAXWriter& writer)
{
    bool const ok = piece.m_recording.Replay(writer);
    if (piece.m_failure)
        std::rethrow_exception(piece.m_failure);
    return ok;
}

} // namespace

unsigned WorkersForPieces(std::size_t pieces, unsigned most)
{
    unsigned const threads =
        TrevSDK::Common::Threads::AllowedThreads(std::numeric_limits<std::size_t>::max(), 1);
    if (threads <= 1)
        return 0;
    return static_cast<unsigned>(std::min<std::size_t>(threads - 1, std::min<std::size_t>(pieces, most)));
}

bool RecordInOrder(MSAXWriter& writer, std::size_t count, unsigned workers,
                   std::function<void(unsigned, std::size_t, ElementRecording&)> const& record)
{
    Pieces pieces(count, record);
    bool const threaded = pieces.Start(std::max(1u, workers));
    bool ok = true;
    for (std::size_t at = 0; at < count; ++at)
    {
        Piece& piece = threaded ? pieces.Wait(at) : pieces.At(at);
        if (!threaded)
            pieces.Record(0, piece);
        ok = Replay(piece, writer) && ok;
        pieces.GiveBack(piece);
    }
    return ok;
}

} // namespace ManagedBPParameters
