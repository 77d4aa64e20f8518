#pragma once

// Long runs of elements laid out as markup on worker threads, piece by piece, and written through a writer
// that takes markup (MSAXWriter::WriteMarkup) in order.

#include <cstddef>
#include <functional>
#include <string>

class MSAXWriter;

namespace TrevSAX
{

/// Lays out piece `at` into `markup` (empty at the call), on a worker thread. Answers false when the piece
/// cannot be laid out: its markup is then not used and the piece is written through `writeDirectly`.
/// `ok` starts true; set false, the piece's markup is still written but the run answers false.
using LayOutMarkupPiece = std::function<bool(std::size_t at, std::string& markup, bool& ok)>;
/// Writes piece `at` through the writer itself; false when that failed.
using WritePieceDirectly = std::function<bool(std::size_t at)>;

/// Writes pieces 0 to `pieces` - 1 in order: each laid out by `layOut` on one of `workers` worker threads
/// (at least one), a few pieces ahead of the writing, and written with writer.WriteMarkup as its turn
/// comes, or through `writeDirectly` when its layout was refused. Answers false when any piece failed; an
/// exception of `layOut` is thrown here when its piece's turn comes, and nothing after it is laid out.
bool WriteMarkupInPieces(MSAXWriter& writer, std::size_t pieces, unsigned workers, LayOutMarkupPiece const& layOut,
                         WritePieceDirectly const& writeDirectly);

} // namespace TrevSAX
