/*
 * Spreads the recording of tree pieces over threads while the calling thread replays them on the
 * writer in order, so the output does not depend on which piece is finished first.
 */
#include "OrderedPieces.h"

#include "common/threads/AllowedThreads.h"
#include "common/threads/PiecesInOrder.h"

#include <algorithm>
#include <exception>
#include <limits>

namespace ManagedBPParameters
{

unsigned WorkersForPieces(std::size_t pieces, unsigned most)
{
    unsigned const threads =
        TrevSDK::Common::Threads::AllowedThreads(std::numeric_limits<std::size_t>::max(), 1);
    if (threads <= 1)
        return 0;
    // One thread is kept back for the caller. With 8 threads, 3 pieces and a limit of 16 this
    // gives min(7, 3, 16) = 3.
    return static_cast<unsigned>(std::min<std::size_t>(threads - 1, std::min<std::size_t>(pieces, most)));
}

bool RecordInOrder(MSAXWriter& writer, std::size_t count, unsigned workers,
                   std::function<void(unsigned, std::size_t, ElementRecording&)> const& record)
{
    TrevSDK::Common::Threads::PiecesInOrder<ElementRecording> pieces(
        count, [&record](unsigned worker, std::size_t at, ElementRecording& recording) {
            // A recording may still hold the calls of an earlier piece.
            recording.Clear();
            record(worker, at, recording);
        });
    pieces.Start(std::max(1u, workers));
    bool ok = true;
    for (std::size_t at = 0; at < count; ++at)
    {
        std::exception_ptr failure;
        // The calls recorded before a failure are written before it is raised.
        ok = pieces.Take(at, failure).Replay(writer) && ok;
        if (failure)
            std::rethrow_exception(failure);
        // Only after the replay, since a recording given back may be filled again.
        pieces.GiveBack(at);
    }
    return ok;
}

} // namespace ManagedBPParameters
