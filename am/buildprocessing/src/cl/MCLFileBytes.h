#pragma once
// Little-endian 64-bit numbers and raw bytes of the Concept Laser slice file.

#include "common/filesystem/MFile.h"

#include <cstdint>
#include <string>

namespace MCLFileBytes
{

inline bool WriteInt64(MFile* file, std::int64_t value)
{
    unsigned char bytes[8];
    auto const u = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<unsigned char>(u >> (8 * i));
    return file->WRITE(bytes, 8) == 8;
}

inline bool ReadInt64(MFile* file, std::int64_t& value)
{
    unsigned char bytes[8];
    if (file->READ(bytes, 8) != 8)
        return false;
    std::uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= std::uint64_t(bytes[i]) << (8 * i);
    value = static_cast<std::int64_t>(u);
    return true;
}

inline bool WriteText(MFile* file, std::string const& text)
{
    return text.empty() || file->WRITE(text.data(), static_cast<unsigned long>(text.size())) == text.size();
}

// Reads as many bytes as text has and compares; an empty text reads nothing.
inline bool ReadAndCompare(MFile* file, std::string const& text)
{
    if (text.empty())
        return true;
    std::string got(text.size(), '\0');
    if (file->READ(got.data(), static_cast<unsigned long>(got.size())) != got.size())
        return false;
    return got == text;
}

// Bytes between the position and the end of the file.
inline std::uint64_t Remaining(MFile* file)
{
    long long const size = file->SIZE();
    long long const at = file->TELL();
    return size > at ? static_cast<std::uint64_t>(size - at) : 0;
}

// Whether count records of at least bytesEach bytes can still follow; a negative count fails.
inline bool CountFits(MFile* file, std::int64_t count, std::uint64_t bytesEach)
{
    if (count < 0)
        return false;
    return bytesEach == 0 || static_cast<std::uint64_t>(count) <= Remaining(file) / bytesEach;
}

} // namespace MCLFileBytes
