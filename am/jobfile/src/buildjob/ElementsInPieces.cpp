/*
 * Cuts a run of elements into pieces of consecutive indices and gives WriteMarkupInPieces two ways
 * to produce each: as text through a MarkupLayout, or by direct calls on the writer. Both take
 * their bounds from the same range. A single piece, a single thread or a writer that takes no
 * markup leaves the whole run to the direct loop.
 */
#include "ElementsInPieces.h"

#include "MarkupLayout.h"

#include "common/threads/AllowedThreads.h"
#include "fileio/sax/MarkupInPieces.h"

#include <algorithm>
#include <string>
#include <utility>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
// Laying out is cheap next to what the writer does with the bytes: a few threads keep up with it.
constexpr unsigned kMaxLayoutWorkers = 4;

bool WriteElementsInOrder(MSAXWriter& writer, std::size_t from, std::size_t to, WriteOneElement const& write)
{
    bool ok = true;
    // The call stands before `&& ok`, so elements after a failed one are still written.
    for (std::size_t i = from; i < to; ++i)
        ok = write(writer, i) && ok;
    return ok;
}
} // namespace

bool WriteElementsInPieces(MSAXWriter& writer, std::size_t count, std::size_t perPiece,
                           WriteOneElement const& write)
{
    // A zero would divide by zero below.
    perPiece = std::max<std::size_t>(1, perPiece);
    // Rounds up: 10 elements at 4 per piece make 3 pieces, the last with indices 8 and 9.
    std::size_t const total = (count + perPiece - 1) / perPiece;
    unsigned const threads =
        total < 2 ? 1u : TrevSDK::Common::Threads::AllowedThreads(total, 1, kMaxLayoutWorkers + 1);
    if (threads <= 1 || !writer.CanWriteMarkup())
        return WriteElementsInOrder(writer, 0, count, write);
    auto const range = [&](std::size_t at) {
        std::size_t const from = at * perPiece;
        return std::pair{from, std::min(count, from + perPiece)};
    };
    return TrevSAX::WriteMarkupInPieces(
        writer, total, threads - 1,
        [&](std::size_t at, std::string& markup, bool& ok) {
            MarkupLayout layout(markup);
            auto const [from, to] = range(at);
            // A refused piece starts over from its first element, so `write` can get the same
            // index twice.
            for (std::size_t i = from; i < to && !layout.Refused(); ++i)
                ok = write(layout, i) && ok;
            return layout.Whole();
        },
        [&](std::size_t at) {
            auto const [from, to] = range(at);
            return WriteElementsInOrder(writer, from, to, write);
        });
}

} // namespace BuildJob
} // namespace TrevAM
