#pragma once

#include "ZipRecordSites.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// What minizip is shown when it reads an archive: the bytes on disk, except that signatures of the
// alternative form read as "PK", and that every size or offset a central header leaves to its Zip64
// extra field reads as that value in the header's own 32-bit field.
//
// The second is needed because the minizip of this platform never applies Zip64 extra fields of central
// headers on 64-bit builds: it compares the 32-bit fields it has read with (unsigned long)-1, which is
// 2^64 - 1 there, so an archive whose directory defers its sizes and offsets (as lib3mf writes them)
// would read with every size and offset 0xFFFFFFFF.
class ZipReadView
{
public:
    // Shows the bytes as they are.
    ZipReadView() = default;

    // The view of the archive laid out as `sites`. Throws ZipRecordSites::Zip64Error when a deferred
    // value does not fit in 32 bits: minizip here cannot carry sizes or offsets of 4 GiB and more.
    explicit ZipReadView(ZipRecordSites::Sites const& sites);

    // True when it shows the bytes as they are.
    bool Plain() const { return _patches.empty(); }

    // Makes the bytes [position, position + n) just read into `data` show the view.
    void Apply(std::uint64_t position, unsigned char* data, std::size_t n) const;

private:
    static constexpr std::size_t kMaxPatch = 4;

    struct Patch
    {
        std::uint64_t position = 0;
        std::size_t length = 0;
        unsigned char bytes[kMaxPatch] = {};
    };

    std::vector<Patch> _patches; // sorted by position
};
