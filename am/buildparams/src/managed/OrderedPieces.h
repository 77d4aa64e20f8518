#pragma once

#include "ElementSink.h"

#include <cstddef>
#include <functional>

namespace ManagedBPParameters
{

/// How many threads besides the calling one may record pieces of `pieces`: none while the process-wide
/// thread settings allow a single thread, otherwise as many as they, the cores the process may run on,
/// the pieces and `most` allow.
unsigned WorkersForPieces(std::size_t pieces, unsigned most);

/// Records pieces 0 to count - 1 on `workers` threads (at least one), each by `record(worker, piece,
/// recording)`, and replays each on `writer` as soon as it and every piece before it are done, in
/// order, on the calling thread. The answer is that of every replay. What a piece's recording raises
/// is raised here after the calls recorded before it are replayed; the pieces after it are not
/// written. Without any thread to be had the pieces are recorded here, one by one.
bool RecordInOrder(MSAXWriter& writer, std::size_t count, unsigned workers,
                   std::function<void(unsigned, std::size_t, ElementRecording&)> const& record);

} // namespace ManagedBPParameters
