/*
 * Cuts a long list of elements into index ranges and hands them to TrevSAX::WriteMarkupInPieces,
 * which gets the markup of a piece by its number.
 */
#include "MarkupPieces.h"

#include "common/threads/AllowedThreads.h"
#include "common/threads/PiecesInOrder.h"
#include "fileio/sax/MSAXWriter.h"
#include "fileio/sax/MarkupInPieces.h"

#include <algorithm>

namespace Format_3MF
{
unsigned MarkupThreads(MSAXWriter& writer, std::size_t count, std::size_t perPiece)
{
    // Fewer than two full pieces leave nothing to share between threads.
    if (count < 2 * perPiece || !writer.CanWriteMarkup())
        return 1;
    return TrevSDK::Common::Threads::AllowedThreads(count, perPiece);
}

bool WriteMarkupInPieces(MSAXWriter& writer, std::size_t count, std::size_t perPiece, unsigned threads,
                         LayOutMarkup const& layOut)
{
    // Zero would divide by zero in the next step.
    perPiece = std::max<std::size_t>(1, perPiece);
    // Rounded up to count a short last piece: 10 elements at 4 each make 3 pieces, starting at 0,
    // 4 and 8, the last ending at 10.
    std::size_t const total = (count + perPiece - 1) / perPiece;
    return TrevSAX::WriteMarkupInPieces(
        writer, total, threads,
        [&](std::size_t at, std::string& markup, bool&) {
            std::size_t const from = at * perPiece;
            layOut(from, std::min(count, from + perPiece), markup);
            return true;
        },
        [](std::size_t) { return false; });
}

} // namespace Format_3MF
