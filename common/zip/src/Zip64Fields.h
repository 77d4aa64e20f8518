#pragma once

#include "ZipRecordSites.h"

#include <cstddef>
#include <cstdint>

// The sizes and local-header offset of one central directory header, with the values that the header
// leaves to its Zip64 extended information extra field (tag 0x0001) taken from there.
namespace Zip64Fields
{

// One 32-bit field of the header.
struct Field
{
    std::size_t at = 0;      // offset of the field in the header
    std::uint64_t value = 0; // what the entry records
    bool deferred = false;   // the header holds 0xFFFFFFFF and the value came from the extra field
};

struct Values
{
    Field uncompressedSize;
    Field compressedSize;
    Field localHeaderOffset;

    bool AnyDeferred() const
    {
        return uncompressedSize.deferred || compressedSize.deferred || localHeaderOffset.deferred;
    }
};

// Reads the values of the central header at `header`, which holds the 46 fixed bytes followed by
// `nameLength` name bytes and `extraLength` extra-field bytes. Throws ZipRecordSites::Zip64Error when a
// field holds 0xFFFFFFFF and the extra field that must carry its value is missing or truncated.
Values Read(unsigned char const* header, std::size_t nameLength, std::size_t extraLength);

} // namespace Zip64Fields
