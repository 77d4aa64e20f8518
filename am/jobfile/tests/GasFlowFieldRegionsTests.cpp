/*
 * Tests the cache that turns a field's outlines and a shrink distance into regions, and its use by
 * the quad sorting. One test changes a single property of an outline at a time and checks, by
 * comparing the returned pointers, whether the cache hands out the regions it already has. The
 * other sorts seeded layers one after another without a shared cache, then sorts the same layers
 * on several threads with one, and expects equal orders and dependencies.
 */
#include "GasFlowSortingTestSupport.h"

#include "am/jobfile/buildjob/GasFlowFieldRegions.h"

#include "slices/processing/M2DSliceOperatorDetermineRegions.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <thread>

using namespace GasFlowTest;

namespace
{
// The first two boxes share the edge y = 1000, so they count as two regions only if the shrink
// separates them.
std::vector<Box> const kBoxes{{0, 0, 1000, 1000}, {0, 1000, 1000, 2000}, {3000, 0, 4000, 500}};

// Flattens the regions to four numbers each, in their order, so that one comparison covers count,
// order and extents, though not the shape within a box.
std::vector<std::int64_t> RegionBoxes(GasFlowFieldRegions::Regions const& regions)
{
    std::vector<std::int64_t> boxes;
    for (M2DSliceRegion const& r : regions.determined->GetRegions())
        boxes.insert(boxes.end(), {r.GetMinX(), r.GetMinY(), r.GetMaxX(), r.GetMaxY()});
    return boxes;
}

// Blocks at random points over 2 x 2 fields of 3 x 3 touching boxes each, tagged with their field.
void FillLayer(TestLayer& t, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> coordinate(-100, 6100);
    for (std::int64_t id = 0; id < 60; ++id)
    {
        std::int64_t const x = coordinate(random), y = coordinate(random);
        // The tag follows the layout of GridFields: x = 4000, y = 3500 gives 1 + 2 = field 3.
        // Points reach 100 beyond the grid, so some can lie in no box.
        t.AddAt(id, (x >= 3000 ? 1 : 0) + (y >= 3000 ? 2 : 0), x, y);
    }
}

std::vector<M2DSliceContourLayer> GridFields()
{
    std::vector<std::vector<Box>> boxes(4);
    for (std::int64_t f = 0; f < 4; ++f)
        for (std::int64_t r = 0; r < 9; ++r)
        {
            std::int64_t const x = (f % 2) * 3000 + (r % 3) * 1000, y = (f / 2) * 3000 + (r / 3) * 1000;
            boxes[std::size_t(f)].push_back({x, y, x + 1000, y + 1000});
        }
    return Fields(boxes);
}
} // namespace

TEST(GasFlowFieldRegions, EqualOutlinesShareTheirRegionsAndOthersDoNot)
{
    struct Case
    {
        std::string name;
        std::function<void(M2DSliceContourLayer&)> change;
        long shrink;
        bool shared;
    };
    // The shrink, hole, open contour and point value cases leave all coordinates as they are, so
    // comparing points alone would wrongly share their regions.
    Case const cases[] = {
        {"a copy", [](M2DSliceContourLayer&) {}, 2, true},
        {"another shrink", [](M2DSliceContourLayer&) {}, 3, false},
        {"a moved point", [](M2DSliceContourLayer& l) { l.GetFirstContour()->GetFirstPoint()->x += 1; }, 2,
         false},
        {"a hole", [](M2DSliceContourLayer& l) { l.GetFirstContour()->SetOuter(false); }, 2, false},
        {"an open contour", [](M2DSliceContourLayer& l) { l.GetFirstContour()->SetClosed(false); }, 2, false},
        {"a point value", [](M2DSliceContourLayer& l) { l.GetFirstContour()->GetFirstPoint()->value = 7; }, 2,
         false},
        {"another contour",
         [](M2DSliceContourLayer& l) {
             // Lies to the right of all of kBoxes, whose largest x is 4000, and leaves the
             // existing contours untouched.
             M2DSliceContour* c = l.AddNewContour();
             c->AppendPoint(5000, 0);
             c->AppendPoint(5000, 100);
             c->AppendPoint(5100, 100);
         },
         2, false},
    };
    GasFlowFieldRegions cache;
    std::vector<M2DSliceContourLayer> const base = Fields({kBoxes});
    auto const first = cache.Get(base[0], 2);
    ASSERT_EQ(first->determined->GetRegions().size(), 4u); // three boxes kept apart, and the catch-all
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<M2DSliceContourLayer> other = Fields({kBoxes});
        c.change(other[0]);
        auto const got = cache.Get(other[0], c.shrink);
        // Compares pointers, since equal regions computed twice would not count as shared.
        EXPECT_EQ(got == first, c.shared);
        // Whether shared or not, the regions are those a cache of its own computes.
        GasFlowFieldRegions own;
        EXPECT_EQ(RegionBoxes(*got), RegionBoxes(*own.Get(other[0], c.shrink)));
    }
}

TEST(GasFlowFieldRegions, ThreadsSortingWithOneCacheGetTheOrderOfOwnRegions)
{
    for (GasFlowRules const& rules : {GasFlowRules::Ruvo(), GasFlowRules::Blt()})
        for (std::int64_t angle : {0, 90, 180, 270})
        {
            SCOPED_TRACE(std::to_string(angle) + (rules.BlockIdByMiddleVector ? " BLT" : " RUVO"));
            // The back extension of 1500 exceeds a box's width of 1000: at angle 0 a box starting
            // at x = 3000 reaches back to about 1500, into the field before it.
            AdditionalSortingParameters const p = Grid(2, 2, angle, 1500, 300, angle == 90);
            constexpr int kThreads = 4, kLayers = 6;
            // Only the got vectors are sized up front. Each thread writes its own elements, thread
            // 2 with i = 3 writing number 15, so nothing reallocates and no lock is needed.
            std::vector<std::vector<std::int64_t>> expectedIds, gotIds(kThreads * kLayers);
            std::vector<std::vector<std::vector<std::int64_t>>> expectedWaits, gotWaits(kThreads * kLayers);
            for (int n = 0; n < kThreads * kLayers; ++n)
            {
                TestLayer t;
                FillLayer(t, std::uint32_t(n));
                GasFlowQuadSorting(p, rules, t.layer, GridFields()).Sort();
                expectedIds.push_back(t.Ids());
                expectedWaits.push_back(t.Waits());
            }
            auto cache = std::make_shared<GasFlowFieldRegions>();
            std::vector<std::thread> threads;
            // The thread number is captured by value because the loop goes on changing k; the rest
            // may be captured by reference since the threads are joined before it goes out of
            // scope.
            for (int k = 0; k < kThreads; ++k)
                threads.emplace_back([&, k] {
                    for (int i = 0; i < kLayers; ++i)
                    {
                        int const n = k * kLayers + i;
                        TestLayer t;
                        FillLayer(t, std::uint32_t(n));
                        GasFlowQuadSorting(p, rules, t.layer, GridFields(), cache).Sort();
                        gotIds[std::size_t(n)] = t.Ids();
                        gotWaits[std::size_t(n)] = t.Waits();
                    }
                });
            for (std::thread& thread : threads)
                thread.join();
            EXPECT_EQ(gotIds, expectedIds);
            EXPECT_EQ(gotWaits, expectedWaits);
        }
}
