#include "MarkupPieces.h"

#include "common/threads/AllowedThreads.h"
#include "fileio/sax/MSAXWriter.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Format_3MF
{
namespace
{

struct Piece
{
    std::string markup;
    std::exception_ptr failure;
    bool done = false;
};

// The pieces and the threads laying them out; the threads end with it. A thread takes the next piece
// only while it is at most `ahead` pieces beyond the last one written, so the markup held at one time
// stays a few pieces long.
class Pieces
{
public:
    Pieces(std::size_t count, std::size_t perPiece, LayOutMarkup const& layOut)
        : _count(count), _perPiece(perPiece), _pieces((count + perPiece - 1) / perPiece), _layOut(layOut)
    {
    }
    ~Pieces()
    {
        {
            std::lock_guard<std::mutex> hold(_lock);
            _stop = true;
        }
        _room.notify_all();
        for (std::thread& thread : _threads)
            thread.join();
    }
    Pieces(Pieces const&) = delete;
    Pieces& operator=(Pieces const&) = delete;

    std::size_t Size() const { return _pieces.size(); }

    // As many as can be had of `threads` threads; false when none could be started.
    bool Start(unsigned threads)
    {
        _ahead = static_cast<std::size_t>(threads) + 2;
        try
        {
            for (unsigned thread = 0; thread < threads; ++thread)
                _threads.emplace_back([this] { _Work(); });
        }
        catch (std::system_error const&)
        {
        }
        return !_threads.empty();
    }

    // Waits until piece `at` is laid out.
    Piece& Wait(std::size_t at)
    {
        std::unique_lock<std::mutex> hold(_lock);
        _ready.wait(hold, [&] { return _pieces[at].done; });
        return _pieces[at];
    }

    // Lays out piece `at` on the calling thread.
    Piece& LayOut(std::size_t at)
    {
        _LayOut(_pieces[at], at);
        return _pieces[at];
    }

    // Piece `at` is written: its memory goes, and a thread may take the pieces after it.
    void Written(std::size_t at)
    {
        std::string().swap(_pieces[at].markup);
        {
            std::lock_guard<std::mutex> hold(_lock);
            _written = at + 1;
        }
        _room.notify_all();
    }

private:
    void _LayOut(Piece& piece, std::size_t at)
    {
        std::size_t const from = at * _perPiece;
        std::string markup;
        try
        {
            _layOut(from, std::min(_count, from + _perPiece), markup);
        }
        catch (...)
        {
            piece.failure = std::current_exception();
        }
        piece.markup.swap(markup);
    }

    void _Work()
    {
        for (;;)
        {
            std::size_t at = 0;
            {
                std::unique_lock<std::mutex> hold(_lock);
                _room.wait(hold,
                           [&] { return _stop || _next >= _pieces.size() || _next < _written + _ahead; });
                if (_stop || _next >= _pieces.size())
                    return;
                at = _next++;
            }
            Piece& piece = _pieces[at];
            _LayOut(piece, at);
            {
                std::lock_guard<std::mutex> hold(_lock);
                piece.done = true;
                // Nothing after a failed piece is laid out.
                if (piece.failure)
                    _stop = true;
            }
            _ready.notify_all();
        }
    }

    std::size_t const _count;
    std::size_t const _perPiece;
    std::vector<Piece> _pieces;
    LayOutMarkup const& _layOut;
    std::size_t _ahead = 2;
    std::size_t _next = 0;    ///< the next piece to be taken
    std::size_t _written = 0; ///< the pieces written so far
    bool _stop = false;
    std::mutex _lock;
    std::condition_variable _ready;
    std::condition_variable _room;
    std::vector<std::thread> _threads;
};

} // namespace

unsigned MarkupThreads(MSAXWriter& writer, std::size_t count, std::size_t perPiece)
{
    if (count < 2 * perPiece || !writer.CanWriteMarkup())
        return 1;
    return TrevSDK::Common::Threads::AllowedThreads(count, perPiece);
}

bool WriteMarkupInPieces(MSAXWriter& writer, std::size_t count, std::size_t perPiece, unsigned threads,
                         LayOutMarkup const& layOut)
{
    Pieces pieces(count, std::max<std::size_t>(1, perPiece), layOut);
    bool const threaded = pieces.Start(std::max(1u, threads));
    bool ok = true;
    for (std::size_t at = 0; at < pieces.Size(); ++at)
    {
        Piece& piece = threaded ? pieces.Wait(at) : pieces.LayOut(at);
        if (piece.failure)
            std::rethrow_exception(piece.failure);
        ok = writer.WriteMarkup(piece.markup) && ok;
        pieces.Written(at);
    }
    return ok;
}

} // namespace Format_3MF
