#include "stitching/SweepPairs.h"

#include "triangles/data/mesh/MeshWorkers.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace
{
// A kept edge with the box values its pairing reads, side by side for the scan.
struct Kept
{
    std::int64_t xMax, yMin, yMax, zMin, zMax;
    std::uint32_t index;
};

Kept KeptOf(SweepBox const& b, std::uint32_t index)
{
    return {b.xMax, b.yMin, b.yMax, b.zMin, b.zMax, index};
}

// The sweep's order of the kept edges: by xMax, the edge taken later first among equal ones.
bool KeptBefore(Kept const& a, Kept const& b)
{
    return a.xMax != b.xMax ? a.xMax < b.xMax : a.index > b.index;
}

// The sweep over the edges begin .. end - 1. For begin > 0 the boxes are sorted by xMin: the edges kept
// when the sweep takes edge `begin` are then those before it whose xMax is not below its xMin - t, as every
// threshold before was not higher.
void ListStretch(std::vector<SweepBox> const& boxes, std::int64_t t, std::size_t begin, std::size_t end,
                 std::vector<SweepPair>& out)
{
    std::vector<Kept> kept;
    if (begin > 0)
    {
        std::int64_t const threshold = boxes[begin].xMin - t;
        for (std::size_t j = 0; j < begin; ++j)
            if (!(boxes[j].xMax < threshold))
                kept.push_back(KeptOf(boxes[j], static_cast<std::uint32_t>(j)));
        std::sort(kept.begin(), kept.end(), KeptBefore);
    }
    std::size_t first = 0; // the kept edges not yet let go start here
    for (std::size_t i = begin; i < end; ++i)
    {
        SweepBox const& r = boxes[i];
        while (first < kept.size() && kept[first].xMax < r.xMin - t)
            ++first;
        if (first > 1024 && 2 * first > kept.size())
        {
            kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(first));
            first = 0;
        }
        for (std::size_t k = first; k < kept.size(); ++k)
        {
            Kept const& p = kept[k];
            if (p.yMin <= r.yMax + t && p.yMax >= r.yMin - t && p.zMin <= r.zMax + t && p.zMax >= r.zMin - t)
                out.push_back({static_cast<std::uint32_t>(i), p.index});
        }
        // Before every kept edge whose xMax is not less.
        auto const at = std::lower_bound(kept.begin() + static_cast<std::ptrdiff_t>(first), kept.end(),
                                         r.xMax, [](Kept const& k, std::int64_t x) { return k.xMax < x; });
        kept.insert(at, KeptOf(r, static_cast<std::uint32_t>(i)));
    }
}
} // namespace

std::vector<SweepPair> ListSweepPairs(std::vector<SweepBox> const& boxes, std::int64_t tolerance,
                                      unsigned int threads)
{
    std::size_t const n = boxes.size();
    bool const sorted = std::is_sorted(boxes.begin(), boxes.end(),
                                       [](SweepBox const& a, SweepBox const& b) { return a.xMin < b.xMin; });
    // More stretches than threads even out stretches whose edges meet many others.
    std::size_t const stretches = !sorted || threads <= 1 ? 1 : std::min<std::size_t>(n, 4 * threads);
    std::vector<std::vector<SweepPair>> found(std::max<std::size_t>(stretches, 1));
    if (stretches <= 1)
        ListStretch(boxes, tolerance, 0, n, found[0]);
    else
    {
        std::atomic<std::size_t> next{0};
        TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int) {
            for (std::size_t s = next++; s < stretches; s = next++)
                ListStretch(boxes, tolerance, n * s / stretches, n * (s + 1) / stretches, found[s]);
        });
    }
    if (found.size() == 1)
        return std::move(found[0]);
    std::size_t total = 0;
    for (auto const& f : found)
        total += f.size();
    std::vector<SweepPair> pairs;
    pairs.reserve(total);
    for (auto const& f : found)
        pairs.insert(pairs.end(), f.begin(), f.end());
    return pairs;
}
