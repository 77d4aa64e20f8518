#pragma once

#include "slices/slicedata/M2DSliceTransformation.h"

#include "common/filesystem/MFile.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

// Reading and writing the 32-bit runs of component records; every short transfer throws
// std::runtime_error.
namespace DiskRecordIO
{
inline bool FitsInt32(std::int64_t v)
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

inline void WriteInts(MFile& file, std::vector<int> const& values)
{
    if (values.empty())
        return;
    unsigned long const bytes = static_cast<unsigned long>(values.size() * sizeof(int));
    if (file.WriteInt32(values.data(), static_cast<unsigned long>(values.size())) != bytes)
        throw std::runtime_error("Could not write to the temporary slice file");
}

inline void ReadInts(MFile& file, std::vector<int>& values, std::size_t n)
{
    values.resize(n);
    if (n == 0)
        return;
    unsigned long const bytes = static_cast<unsigned long>(n * sizeof(int));
    if (file.ReadInt32(values.data(), static_cast<unsigned long>(n)) != bytes)
        throw std::runtime_error("Could not read the temporary slice file: the record is short");
}

// The header: the tag's bytes (no terminator) and the low 32 bits of z.
inline void WriteHeader(MFile& file, std::string const& tag, std::int64_t z)
{
    if (file.WRITE(tag.data(), static_cast<unsigned long>(tag.size())) != tag.size())
        throw std::runtime_error("Could not write to the temporary slice file");
    WriteInts(file, {static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(z) & 0xffffffffu))});
}

inline void SkipHeader(MFile& file, std::string const& tag)
{
    std::string bytes(tag.size(), '\0');
    if (file.READ(bytes.data(), static_cast<unsigned long>(bytes.size())) != bytes.size())
        throw std::runtime_error("Could not read the temporary slice file: the record is short");
    std::vector<int> z;
    ReadInts(file, z, 1);
}

// A stored pair back to coordinates: through the pending transformations, truncated toward zero.
inline void Restore(M2DSliceUtilities::TransformationVector const& pending, int sx, int sy, std::int64_t& x,
                    std::int64_t& y)
{
    x = sx;
    y = sy;
    if (!pending.GetVector().empty())
        M2DSliceUtilities::TransformPoint(pending, x, y);
}

inline void Seek(MFile& file, long long position)
{
    if (!file.SEEK(position, 0))
        throw std::runtime_error("Could not seek in the temporary slice file");
}
} // namespace DiskRecordIO
