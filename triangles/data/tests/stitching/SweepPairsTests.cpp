#include "stitching/SweepPairs.h"

#include "triangles/data/stitching/MTempList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <vector>

namespace
{
using SweepElement = MTempListElement<M3dTempElement>;

// The stitcher's own sweep on its pooled lists: the pairs it meets, as positions in the box list.
std::vector<std::pair<std::uint32_t, std::uint32_t>> SweepOnLists(std::vector<SweepBox> const& boxes,
                                                                  std::int64_t t)
{
    MTempList<M3dTempElement> pending;
    MTempList<M3dTempElement> active;
    std::map<SweepElement const*, std::uint32_t> position;
    for (std::size_t k = boxes.size(); k-- > 0;)
    {
        SweepElement* e = pending.NewElement();
        SweepBox const& b = boxes[k];
        e->payload.xMin = b.xMin;
        e->payload.xMax = b.xMax;
        e->payload.yMin = b.yMin;
        e->payload.yMax = b.yMax;
        e->payload.zMin = b.zMin;
        e->payload.zMax = b.zMax;
        position[e] = static_cast<std::uint32_t>(k);
        pending.AddAtFront(e);
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    while (!pending.IsEmpty())
    {
        SweepElement* r = pending.GetFirst();
        pending.Unlink(r);
        while (!active.IsEmpty() && active.GetFirst()->payload.xMax < r->payload.xMin - t)
        {
            SweepElement* old = active.GetFirst();
            active.Unlink(old);
            active.FreeElement(old);
        }
        auto const& rp = r->payload;
        for (SweepElement* p = active.GetFirst(); p != nullptr; p = p->next)
        {
            auto const& pp = p->payload;
            if (pp.yMin <= rp.yMax + t && pp.yMax >= rp.yMin - t && pp.zMin <= rp.zMax + t &&
                pp.zMax >= rp.zMin - t)
                pairs.emplace_back(position[r], position[p]);
        }
        active.AddSorted(r, [](SweepElement const* e) { return e->payload.xMax; });
    }
    return pairs;
}

// `count` edges of up to `length` along each axis (a few up to `longest` along x) starting within `spread`
// along x and within 5 lengths along y and z, coordinates on a grid of `step` so that many ends and xMax
// values are equal; sorted by xMin unless `shuffled`.
std::vector<SweepBox> SweepEdges(std::size_t count, std::int64_t spread, std::int64_t length,
                                 std::int64_t longest, std::int64_t step, bool shuffled, unsigned seed)
{
    std::mt19937 random(seed);
    auto coordinate = [&](std::int64_t range) {
        return std::uniform_int_distribution<std::int64_t>(-range / step, range / step)(random) * step;
    };
    std::vector<SweepBox> boxes;
    for (std::size_t k = 0; k < count; ++k)
    {
        SweepBox b;
        b.xMin = coordinate(spread);
        b.yMin = coordinate(5 * length);
        b.zMin = coordinate(5 * length);
        std::int64_t const along = k % 97 == 0 ? longest : length;
        b.xMax = b.xMin + std::abs(coordinate(along));
        b.yMax = b.yMin + std::abs(coordinate(length));
        b.zMax = b.zMin + std::abs(coordinate(length));
        boxes.push_back(b);
    }
    if (shuffled)
        std::shuffle(boxes.begin(), boxes.end(), random);
    else
        std::stable_sort(boxes.begin(), boxes.end(),
                         [](SweepBox const& a, SweepBox const& b) { return a.xMin < b.xMin; });
    return boxes;
}
} // namespace

TEST(SweepPairs, SameOrderAsTheSweepOnTheListsWithAnyNumberOfThreads)
{
    struct Row
    {
        std::size_t count;
        std::int64_t spread, length, longest, step, tolerance;
        bool shuffled;
    } const rows[] = {
        {0, 1000, 10, 10, 1, 5, false},            // nothing to pair
        {1, 1000, 10, 10, 1, 5, false},            // one edge
        {7, 10, 10, 10, 1, 100, false},            // fewer edges than stretches
        {3000, 3000, 200, 200, 1, 50, false},      // few equal values
        {3000, 2000, 200, 200, 100, 0, false},     // many equal ends, no tolerance
        {3000, 10000, 200, 200, 100, 100, false},  // many equal ends, a tolerance of one grid step
        {3000, 10000, 300, 20000, 50, 300, false}, // long edges kept over many stretches
        {800, 100, 100, 100, 10, 1000, false},     // every edge near every other
        {3000, 10000, 200, 5000, 100, 100, true},  // not sorted by xMin: the sweep lets edges go early
        {5000, 200000000, 3000000, 50000000, 1000, 2000000, false}, // far-apart coordinates
    };
    for (Row const& r : rows)
    {
        std::vector<SweepBox> const boxes = SweepEdges(r.count, r.spread, r.length, r.longest, r.step,
                                                       r.shuffled, static_cast<unsigned>(r.count + r.step));
        auto const expected = SweepOnLists(boxes, r.tolerance);

        if (r.count >= 800)
        {
            EXPECT_GT(expected.size(), r.count) << "count " << r.count << ", step " << r.step;
        }
        for (unsigned int threads : {1u, 2u, 4u, 7u})
        {
            std::vector<SweepPair> const pairs = ListSweepPairs(boxes, r.tolerance, threads);
            std::vector<std::pair<std::uint32_t, std::uint32_t>> got;
            for (SweepPair const& p : pairs)
                got.emplace_back(p.taken, p.earlier);
            EXPECT_TRUE(got == expected)
                << "count " << r.count << ", step " << r.step << ", tolerance " << r.tolerance
                << ", shuffled " << r.shuffled << ", threads " << threads << ": " << got.size()
                << " pairs against " << expected.size();
        }
    }
}
