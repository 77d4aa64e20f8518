#include "MarkupPieces.h"

#include "common/threads/AllowedThreads.h"
#include "common/threads/PiecesInOrder.h"
#include "fileio/sax/MSAXWriter.h"

#include <algorithm>
#include <exception>

namespace Format_3MF
{
unsigned MarkupThreads(MSAXWriter& writer, std::size_t count, std::size_t perPiece)
{
    if (count < 2 * perPiece || !writer.CanWriteMarkup())
        return 1;
    return TrevSDK::Common::Threads::AllowedThreads(count, perPiece);
}

bool WriteMarkupInPieces(MSAXWriter& writer, std::size_t count, std::size_t perPiece, unsigned threads,
                         LayOutMarkup const& layOut)
{
    perPiece = std::max<std::size_t>(1, perPiece);
    threads = std::max(1u, threads);
    std::size_t const total = (count + perPiece - 1) / perPiece;
    // The workers run a few pieces ahead of the writing only, so the markup held at one time stays short.
    TrevSDK::Common::Threads::PiecesInOrder<std::string> pieces(
        total,
        [&](unsigned, std::size_t at, std::string& markup) {
            std::size_t const from = at * perPiece;
            markup.clear();
            layOut(from, std::min(count, from + perPiece), markup);
        },
        static_cast<std::size_t>(threads) + 2);
    pieces.Start(threads);
    bool ok = true;
    for (std::size_t at = 0; at < total; ++at)
    {
        std::exception_ptr failure;
        std::string& markup = pieces.Take(at, failure);
        if (failure)
            std::rethrow_exception(failure);
        ok = writer.WriteMarkup(markup) && ok;
        pieces.GiveBack(at);
    }
    return ok;
}

} // namespace Format_3MF
