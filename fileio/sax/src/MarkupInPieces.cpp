#include "fileio/sax/MarkupInPieces.h"

#include "fileio/sax/MSAXWriter.h"

#include "common/threads/PiecesInOrder.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace TrevSAX
{
namespace
{
struct MarkupPiece
{
    std::string markup;
    bool laidOut = false; ///< the markup holds the whole piece
    bool ok = true;
};
} // namespace

bool WriteMarkupInPieces(MSAXWriter& writer, std::size_t pieces, unsigned workers, LayOutMarkupPiece const& layOut,
                         WritePieceDirectly const& writeDirectly)
{
    workers = std::max(1u, workers);
    // The workers run a few pieces ahead of the writing only, so the markup held at one time stays short.
    TrevSDK::Common::Threads::PiecesInOrder<MarkupPiece> laidOut(
        pieces,
        [&](unsigned, std::size_t at, MarkupPiece& piece) {
            piece.markup.clear();
            piece.ok = true;
            piece.laidOut = layOut(at, piece.markup, piece.ok);
        },
        static_cast<std::size_t>(workers) + 2);
    laidOut.Start(workers);
    bool ok = true;
    for (std::size_t at = 0; at < pieces; ++at)
    {
        std::exception_ptr failure;
        MarkupPiece& piece = laidOut.Take(at, failure);
        if (failure)
            std::rethrow_exception(failure);
        if (piece.laidOut)
            ok = writer.WriteMarkup(piece.markup) && piece.ok && ok;
        else
            ok = writeDirectly(at) && ok;
        laidOut.GiveBack(at);
    }
    return ok;
}

} // namespace TrevSAX
