#pragma once

#include <cstddef>
#include <functional>
#include <string>

class MSAXWriter;

namespace Format_3MF
{

/// Lays out the markup of a part of a long list of elements: items `from` to `to` (not included),
/// appended to `out`.
using LayOutMarkup = std::function<void(std::size_t from, std::size_t to, std::string& out)>;

/// The threads that lay out a list of `count` elements in pieces of `perPiece`; 1 when the list is
/// short, the writer takes no markup as it is or one thread is allowed: then the elements are best
/// written one call at a time.
unsigned MarkupThreads(MSAXWriter& writer, std::size_t count, std::size_t perPiece);

/// Writes the markup of `count` elements through writer.WriteMarkup, in order: pieces of `perPiece`
/// elements are laid out on `threads` worker threads, a few pieces ahead of the writing, and written
/// as they are ready. Answers false when any piece could not be written; an exception of `layOut` is
/// thrown here when its piece's turn comes, and nothing after it is laid out.
bool WriteMarkupInPieces(MSAXWriter& writer, std::size_t count, std::size_t perPiece, unsigned threads,
                         LayOutMarkup const& layOut);

} // namespace Format_3MF
