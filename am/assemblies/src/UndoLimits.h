#pragma once

#include "common/filesystem/MFile.h"

#include <cstdint>

namespace TrevAM::UndoLimits
{

// The bytes left between the file's position and its end.
inline std::uint64_t RemainingBytes(MFile& file)
{
    long long const size = file.SIZE();
    long long const position = file.TELL();
    return size > position ? static_cast<std::uint64_t>(size - position) : 0;
}

// Whether `count` records of at least `minimumRecordBytes` each can still be in the file; a count read from
// a record is checked with it before any entry is made.
inline bool CountFits(MFile& file, std::uint64_t count, std::uint64_t minimumRecordBytes)
{
    return count <= RemainingBytes(file) / minimumRecordBytes;
}

} // namespace TrevAM::UndoLimits
