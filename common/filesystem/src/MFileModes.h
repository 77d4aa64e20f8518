#pragma once

#include "common/filesystem/MFile.h"

#include <optional>

// Helpers shared by the disk and memory forms of MFile.
namespace MFileModes
{

/// The open mode without its text flag.
inline unsigned short BaseMode(unsigned short mode)
{
    return static_cast<unsigned short>(mode & ~MFile::MODE_TEXT);
}

/// Resolves a seek by `offset` from origin 0 (the start), 1 (`current`) or 2
/// (the end; offset <= 0) in a file of `length()` bytes. `covered` is a length
/// the file is known to reach, so that targets up to it need no call of
/// `length`. Answers nullopt for a target before 0 or past the end and on
/// overflow. Other origins are the caller's to handle.
template <typename LengthFunction>
std::optional<long long> SeekTarget(long long offset, long origin, long long current, long long covered,
                                    LengthFunction length)
{
    long long target = 0;
    switch (origin)
    {
    case 0:
        target = offset;
        break;
    case 1:
        if (__builtin_add_overflow(current, offset, &target))
            return std::nullopt;
        break;
    default: {
        long long const end = length();
        if (offset > 0 || offset < -end)
            return std::nullopt;
        return end + offset;
    }
    }
    if (target < 0 || (target > covered && target > length()))
        return std::nullopt;
    return target;
}

} // namespace MFileModes
