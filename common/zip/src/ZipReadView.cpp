/*
 * Turns the scanned layout of an archive into a position-sorted list of short byte patches and
 * lays them over blocks that were just read. The constructor gathers the patches once; Apply then
 * consults the finished list without changing it, so reads may come in any order and cut a patch
 * at either edge.
 */
#include "ZipReadView.h"

#include <algorithm>

ZipReadView::ZipReadView(ZipRecordSites::Sites const& sites)
{
    auto const addSignature = [this](ZipRecordSites::Site const& site) {
        if (site.alternative)
            _patches.push_back(Patch{site.position, 2, {'P', 'K'}});
    };
    addSignature(sites.endRecord);
    for (std::vector<ZipRecordSites::Site> const* list : {&sites.central, &sites.local})
        for (ZipRecordSites::Site const& site : *list)
            addSignature(site);
    for (ZipRecordSites::DeferredField const& field : sites.deferred)
    {
        if (field.value > 0xFFFFFFFFu)
            throw ZipRecordSites::Zip64Error(
                "zip archive: entry sizes or offsets of 4 GiB and more are not read");
        Patch patch{field.position, 4, {}};
        // Lowest byte first, as zip stores its numbers: 0x01020304 becomes 04 03 02 01.
        for (std::size_t i = 0; i < 4; ++i)
            patch.bytes[i] = static_cast<unsigned char>(field.value >> (8 * i));
        _patches.push_back(patch);
    }
    std::stable_sort(_patches.begin(), _patches.end(),
                     [](Patch const& a, Patch const& b) { return a.position < b.position; });
}

void ZipReadView::Apply(std::uint64_t position, unsigned char* data, std::size_t n) const
{
    if (_patches.empty() || n == 0)
        return;
    // A patch starting up to kMaxPatch - 1 bytes before the read still overlaps its first bytes.
    std::uint64_t const from = position < kMaxPatch - 1 ? 0 : position - (kMaxPatch - 1);
    // For a read at 100 the search starts at 97: a four-byte patch there covers 97 to 100, so its
    // last byte still lands in data[0] while the range test below drops the other three.
    auto it = std::lower_bound(_patches.begin(), _patches.end(), from,
                               [](Patch const& patch, std::uint64_t at) { return patch.position < at; });
    std::uint64_t const end = position + n;
    for (; it != _patches.end() && it->position < end; ++it)
        for (std::size_t i = 0; i < it->length; ++i)
        {
            std::uint64_t const at = it->position + i;
            if (at >= position && at < end)
                data[at - position] = it->bytes[i];
        }
}
