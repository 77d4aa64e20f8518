#pragma once

// Long runs of elements of a description (its layers) laid out as markup on worker threads and written
// in order: the same bytes as writing them one call at a time on the calling thread.

#include "fileio/sax/MSAXWriter.h"

#include <cstddef>
#include <functional>

namespace TrevAM
{
namespace BuildJob
{

/// Writes element `index` (whole elements only) through the writer given.
using WriteOneElement = std::function<bool(MSAXWriter& writer, std::size_t index)>;

/// Elements 0 to count - 1 through `write`, in order; false when any of them failed. When the writer takes
/// markup and threads are allowed, groups of `perPiece` elements are laid out by MarkupLayout on worker
/// threads (so `write` must only read what it writes); a group the layout refuses is written through
/// `writer` instead.
bool WriteElementsInPieces(MSAXWriter& writer, std::size_t count, std::size_t perPiece,
                           WriteOneElement const& write);

} // namespace BuildJob
} // namespace TrevAM
