#include "ElementsInPieces.h"

#include "MarkupLayout.h"

#include "common/threads/AllowedThreads.h"
#include "common/threads/PiecesInOrder.h"

#include <algorithm>
#include <exception>
#include <string>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
// Laying out is cheap next to what the writer does with the bytes: a few threads keep up with it.
constexpr unsigned kMaxLayoutWorkers = 4;

struct LayoutPiece
{
    std::string markup;
    bool laidOut = false; ///< the markup holds every element of the group, whole
    bool ok = true;

    void Swap(LayoutPiece& other) noexcept
    {
        markup.swap(other.markup);
        std::swap(laidOut, other.laidOut);
        std::swap(ok, other.ok);
    }
};

bool WriteElementsInOrder(MSAXWriter& writer, std::size_t from, std::size_t to, WriteOneElement const& write)
{
    bool ok = true;
    for (std::size_t i = from; i < to; ++i)
        ok = write(writer, i) && ok;
    return ok;
}
} // namespace

bool WriteElementsInPieces(MSAXWriter& writer, std::size_t count, std::size_t perPiece,
                           WriteOneElement const& write)
{
    perPiece = std::max<std::size_t>(1, perPiece);
    std::size_t const total = (count + perPiece - 1) / perPiece;
    unsigned const threads =
        total < 2 ? 1u : TrevSDK::Common::Threads::AllowedThreads(total, 1, kMaxLayoutWorkers + 1);
    if (threads <= 1 || !writer.CanWriteMarkup())
        return WriteElementsInOrder(writer, 0, count, write);
    unsigned const workers = threads - 1;
    TrevSDK::Common::Threads::PiecesInOrder<LayoutPiece> pieces(
        total,
        [&](unsigned, std::size_t at, LayoutPiece& piece) {
            piece.markup.clear();
            piece.ok = true;
            MarkupLayout layout(piece.markup);
            std::size_t const from = at * perPiece;
            std::size_t const to = std::min(count, from + perPiece);
            for (std::size_t i = from; i < to && !layout.Refused(); ++i)
                piece.ok = write(layout, i) && piece.ok;
            piece.laidOut = layout.Whole();
        },
        static_cast<std::size_t>(workers) + 2);
    pieces.Start(workers);
    bool ok = true;
    for (std::size_t at = 0; at < total; ++at)
    {
        std::exception_ptr failure;
        LayoutPiece& piece = pieces.Take(at, failure);
        if (failure)
            std::rethrow_exception(failure);
        std::size_t const from = at * perPiece;
        if (piece.laidOut)
            ok = writer.WriteMarkup(piece.markup) && piece.ok && ok;
        else
            ok = WriteElementsInOrder(writer, from, std::min(count, from + perPiece), write) && ok;
        pieces.GiveBack(at);
    }
    return ok;
}

} // namespace BuildJob
} // namespace TrevAM
