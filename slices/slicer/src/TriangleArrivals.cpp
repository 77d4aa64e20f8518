// The arrivals of a point-list sequence's triangles, found on several threads, each over a run of
// positions: one pass finds every triangle's first and last listing and its number of listings, a second
// ranks the triangles in the order of their first listings, run by run, and the runs are joined.

#include "slices/slicer/MSliceSourcesZOptimized.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <algorithm>
#include <atomic>

namespace TrevSDK::AM::Slicer::Detail
{
namespace
{
constexpr std::size_t kPositionsPerThread = std::size_t(1) << 14;
constexpr std::size_t kPrefetchDistance = 4;

struct Listings
{
    std::uint32_t first, last, count;
};

// One more listing of the triangle at the position, while other threads note listings of the same
// triangles.
void Note(Listings& listings, std::uint32_t position)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    std::atomic_ref<std::uint32_t> first(listings.first), last(listings.last), count(listings.count);
    std::uint32_t f = first.load(relaxed);
    while (position < f && !first.compare_exchange_weak(f, position, relaxed))
    {
    }
    std::uint32_t l = last.load(relaxed);
    while (position > l && !last.compare_exchange_weak(l, position, relaxed))
    {
    }
    count.fetch_add(1, relaxed);
}

// Calls f(triangle, slot) for every listing of the positions [begin, end), position by position, with
// the points, their neighbour arrays and their triangles fetched ahead.
template <class F>
void ForEachListing(std::vector<PointListSequence::Entry> const& entries, std::size_t begin, std::size_t end,
                    F&& f)
{
    for (std::size_t position = begin; position < end; ++position)
    {
        if (position + 3 * kPrefetchDistance < end)
            __builtin_prefetch(entries[position + 3 * kPrefetchDistance].point);
        if (position + 2 * kPrefetchDistance < end &&
            entries[position + 2 * kPrefetchDistance].point->HasNeighbourArray())
            __builtin_prefetch(entries[position + 2 * kPrefetchDistance].point->GetNeighbours());
        if (position + kPrefetchDistance < end)
        {
            MStlPoint const* ahead = entries[position + kPrefetchDistance].point;
            if (ahead->HasNeighbourArray())
                for (std::uint32_t j = 0; j < ahead->GetNumTriangles(); ++j)
                    __builtin_prefetch(&ahead->GetNeighbours()[j]->element);
        }
        MStlPoint const* point = entries[position].point;
        if (!point->HasNeighbourArray())
            continue;
        std::uint32_t const n = point->GetNumTriangles();
        DLIST_ELEMENT<MStlTriangle>* const* nodes = point->GetNeighbours();
        for (std::uint32_t j = 0; j < n; ++j)
            f(position, nodes, j);
    }
}

// Whether slot j of a neighbour array is the first that lists its triangle.
bool FirstInArray(DLIST_ELEMENT<MStlTriangle>* const* nodes, std::uint32_t j)
{
    for (std::uint32_t i = 0; i < j; ++i)
        if (nodes[i] == nodes[j])
            return false;
    return true;
}

// The triangles a run of positions lists first, in sweep order, with their last positions.
struct Run
{
    std::vector<MStlTriangle const*> triangles;
    std::vector<std::uint32_t> last;
    unsigned long indexBound = 0;
    bool usable = true;
};
} // namespace

void PointListSequence::TakeArrivals()
{
    arrivals = TriangleArrivals{};
    std::size_t const n = entries.size();
    if (mesh == nullptr || n >= TriangleArrivals::kStays)
        return;
    // On one thread the sweeps count the listings as they pass them: their counters are small enough to
    // stay in the caches, which the records taken here are not.
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(n, kPositionsPerThread);
    if (threads < 2)
        return;
    auto begin = [&](unsigned int t) { return n * t / threads; };
    std::vector<Run> runs(threads);
    {
        MDataMask<MStlTriangle, Listings> listings(const_cast<MStlBase*>(mesh)->GetMasks(),
                                                   Listings{TriangleArrivals::kStays, 0, 0});
        TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
            ForEachListing(
                entries, begin(t), begin(t + 1),
                [&](std::size_t position, DLIST_ELEMENT<MStlTriangle>* const* nodes, std::uint32_t j) {
                    Note(listings.GetInfo(nodes[j]->element.GetMaskIndex()), std::uint32_t(position));
                });
        });

        arrivals.before.assign(n + 1, 0);
        TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
            Run& run = runs[t];
            run.triangles.reserve(2 * (begin(t + 1) - begin(t)));
            run.last.reserve(2 * (begin(t + 1) - begin(t)));
            std::size_t at = begin(t);
            ForEachListing(
                entries, begin(t), begin(t + 1),
                [&](std::size_t position, DLIST_ELEMENT<MStlTriangle>* const* nodes, std::uint32_t j) {
                    for (; at <= position; ++at)
                        arrivals.before[at] = std::uint32_t(run.triangles.size());
                    MStlTriangle const* triangle = &nodes[j]->element;
                    Listings const& l = listings.GetInfo(triangle->GetMaskIndex());
                    if (l.first != position || !FirstInArray(nodes, j))
                        return;
                    // More listings than corners: the counters' sums would not follow.
                    if (l.count > 3)
                        run.usable = false;
                    run.indexBound = std::max(run.indexBound, triangle->GetMaskIndex() + 1);
                    run.triangles.push_back(triangle);
                    run.last.push_back(l.count == 3 ? l.last : TriangleArrivals::kStays);
                });
            for (; at < begin(t + 1); ++at)
                arrivals.before[at] = std::uint32_t(run.triangles.size());
        });
    }

    std::vector<std::size_t> bases(threads + 1, 0);
    bool usable = true;
    unsigned long indexBound = 0;
    for (unsigned int t = 0; t < threads; ++t)
    {
        bases[t + 1] = bases[t] + runs[t].triangles.size();
        usable = usable && runs[t].usable;
        indexBound = std::max(indexBound, runs[t].indexBound);
    }
    if (!usable || bases[threads] >= TriangleArrivals::kStays)
    {
        // Sweeps count the listings; the bound sizes their counters.
        arrivals = TriangleArrivals{};
        arrivals.indexBound = indexBound;
        return;
    }
    arrivals.indexBound = indexBound;
    arrivals.triangles.resize(bases[threads]);
    arrivals.last.resize(bases[threads]);
    arrivals.before[n] = std::uint32_t(bases[threads]);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
        Run& run = runs[t];
        std::copy(run.triangles.begin(), run.triangles.end(),
                  arrivals.triangles.begin() + std::ptrdiff_t(bases[t]));
        std::copy(run.last.begin(), run.last.end(), arrivals.last.begin() + std::ptrdiff_t(bases[t]));
        run = Run{};
        for (std::size_t at = begin(t); at < begin(t + 1); ++at)
            arrivals.before[at] += std::uint32_t(bases[t]);
    });
    arrivals.usable = true;
}
} // namespace TrevSDK::AM::Slicer::Detail
