#pragma once

#include <cstdint>
#include <vector>

#include <ioapi.h>

// The minizip file functions our archive objects install: C streams with
// 64-bit positions, plus the translation between the standard record
// signatures minizip works with and the alternative form on disk.
namespace ZipFileFunctions
{

// State shared by minizip's calls on one open archive; lives as long as the
// minizip handle that was opened with it.
struct Context
{
    // Writing: rewrite the signatures to the alternative form when the archive is closed.
    bool writeAlternative = false;
    // Reading: sorted positions of signatures stored in the alternative form.
    std::vector<std::uint64_t> alternativePositions;
};

// File functions for reading archives of either form; `context` is filled when
// the file is opened and must outlive the minizip handle.
zlib_filefunc64_def ForReading(Context& context);

// File functions for writing; the file is opened for update so that its
// signatures can be rewritten at close when context.writeAlternative is set.
zlib_filefunc64_def ForWriting(Context& context);

} // namespace ZipFileFunctions
