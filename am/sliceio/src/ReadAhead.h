#pragma once

// What the formats that parse a long file ahead on worker threads share: how many workers, how far ahead
// they go, and the layer a worker hands to the scanning thread.

#include "am/sliceio/I2DSliceIO.h"

#include "slices/slicedata/M2DSlice.h"

#include "common/filesystem/MFile.h"
#include "common/threads/AllowedThreads.h"

#include <cstddef>
#include <string>

namespace LayerFileSupport::ReadAhead
{
// Fewer runs of layers than this per worker cost more in threads than they save.
constexpr std::size_t RunsPerWorker = 2;
constexpr unsigned MaxWorkers = 16;
// Runs made ahead of the scan, per worker.
constexpr std::size_t AheadPerWorker = 4;

// The workers for `runs` runs of layers, at most `cap`: as many as the thread settings allow beside the
// scanning thread, which takes the layers on a core of its own. Fewer than 2 do not pay.
inline unsigned Workers(std::size_t runs, unsigned cap = MaxWorkers)
{
    return TrevSDK::Common::Threads::AllowedThreads(runs, RunsPerWorker, cap + 1) - 1;
}

// The read-ahead under way: the one `start` makes on the first call since `tried` was cleared (when the
// header was read), or null when there is none.
template <class Pointer, class Start> auto* Started(Pointer& prefetch, bool& tried, Start&& start)
{
    if (!prefetch && !tried)
    {
        tried = true;
        start();
    }
    return prefetch.get();
}

// Opens a worker reader's `file` on `path`: true only when that is the file the scanning thread has open
// (`identity`), not another one renamed over the path since.
inline bool OpenSameFile(MFile& file, std::string const& path, MFile::FileIdentity const& identity)
{
    return file.OPEN_READ(path.c_str()) && file.GET_IDENTITY() == identity;
}

// One layer a worker parsed: its slice and measures, and the reader's position after it.
struct Layer
{
    M2DSlice slice;
    I2DSliceIO::M2DSliceContainerScanInfo info;
    long long after = 0;
    bool ok = false;

    // Ready for the next layer: a fresh slice, as the scanning thread's is, and fresh measures.
    void Reset()
    {
        M2DSlice fresh;
        slice.Swap(fresh);
        info = I2DSliceIO::M2DSliceContainerScanInfo();
        after = 0;
        ok = false;
    }
};
} // namespace LayerFileSupport::ReadAhead
