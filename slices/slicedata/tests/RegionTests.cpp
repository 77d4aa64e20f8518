#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceOperatorDetermineAreas.h"
#include "slices/slicedata/M2DSliceRegions.h"

#include "testsupport/ErrorLog.h"
#include "testsupport/TimingBounds.h"

#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <random>
#include <string>

namespace
{
// An axis-aligned square from (x, y) with side s, clockwise (outer) or counter-clockwise (hole).
M2DSliceContour* AddSquare(M2DSliceContourLayer& layer, std::int64_t x, std::int64_t y, std::int64_t s,
                           bool outer = true)
{
    Points points{{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}};
    if (!outer)
        std::reverse(points.begin(), points.end());
    M2DSliceContour* c = AddContour(layer, points);
    c->SetOuter(outer);
    return c;
}
} // namespace

TEST(Regions, PointsOnVerticesAndEdgesAreOnTheBoundaryHolesOutside)
{
    M2DSliceContourLayer layer;
    AddSquare(layer, 0, 0, 100);
    AddSquare(layer, 25, 25, 50, false);
    M2DSliceRegion region(&layer);
    struct Row
    {
        double x, y;
        int expected;
    };
    for (Row const& row : std::vector<Row>{{0, 0, 0},    // a vertex
                                           {50, 100, 0}, // on a horizontal edge
                                           {100, 50, 0}, // on a vertical edge
                                           {10, 50, 1},  // inside
                                           {50, 50, 2},  // inside the hole
                                           {25, 50, 0},  // on the hole's edge
                                           {150, 50, 2}, // beyond the box
                                           {10, 25, 1},  // on the extension of the hole's lower edge
                                           {-1, 0, 2}})  // on the extension of the lower edge, outside
        EXPECT_EQ(region.GetPosition(row.x, row.y), row.expected) << row.x << "," << row.y;
    EXPECT_EQ(M2DSliceRegion().GetPosition(0.0, 0.0), 2);
    EXPECT_EQ(region.GetMinX(), 0);
    EXPECT_EQ(region.GetMaxY(), 100);
    EXPECT_EQ(region.GetOuterContoursConst().size(), 1u);
}

TEST(Regions, PositionsAgreeWithClipperOverRandomLayers)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<int> coordinate(0, 400);
    int compared = 0;
    for (int round = 0; round < 40; ++round)
    {
        M2DSliceContourLayer layer;
        ClipperLib::Paths paths;
        for (int k = 0; k < 3; ++k)
        {
            // Random polygons, self-overlapping ones included; coordinates on a grid of 10 so that many
            // probe points fall on vertices and edges.
            Points points;
            ClipperLib::Path path;
            int const n = 3 + int(random() % 6);
            for (int i = 0; i < n; ++i)
            {
                std::int64_t const x = coordinate(random) / 10 * 10, y = coordinate(random) / 10 * 10;
                points.emplace_back(x, y);
                path.emplace_back(x, y);
            }
            AddContour(layer, points);
            paths.push_back(path);
        }
        M2DSliceRegion region(&layer);
        for (int probe = 0; probe < 200; ++probe)
        {
            std::int64_t const x = coordinate(random) / 5 * 5, y = coordinate(random) / 5 * 5;
            int inside = 0;
            bool onBoundary = false;
            for (ClipperLib::Path const& path : paths)
            {
                int const r = ClipperLib::PointInPolygon(ClipperLib::IntPoint(x, y), path);
                onBoundary = onBoundary || r == -1;
                inside += r == 1 ? 1 : 0;
            }
            int const expected = onBoundary ? 0 : (inside % 2 == 1 ? 1 : 2);
            ASSERT_EQ(region.GetPosition(double(x), double(y)), expected) << round << ": " << x << "," << y;
            ++compared;
        }
    }
    EXPECT_EQ(compared, 8000);
}

TEST(Regions, RegionsAndBlocksAreLocatedByTheirFirstPointOffTheBoundary)
{
    M2DSliceContourLayer layer;
    M2DSliceRegion const square(AddSquare(layer, 0, 0, 100));
    M2DSliceContourLayer others;
    struct Row
    {
        char const* what;
        Points points; // a contour for the region form, the starts of vectors for the block form
        int expected;
    };
    std::vector<Row> const rows{
        {"inside", {{10, 10}, {20, 10}, {20, 20}}, 1},
        {"outside", {{200, 10}, {300, 10}, {300, 20}}, 2},
        {"corner, then inside", {{0, 0}, {50, 50}, {200, 200}}, 1},
        {"edge, then outside", {{100, 50}, {150, 50}, {50, 50}}, 2},
        {"all on the boundary", {{0, 0}, {0, 100}, {100, 100}}, 0},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        M2DSliceRegion const other(AddContour(others, row.points));
        EXPECT_EQ(square.GetPosition(other), row.expected);
        M2DSliceVectorBlock block;
        for (auto const& [x, y] : row.points)
            block.emplace_back(x, y, x + 1000, y + 1000); // only the starts count
        EXPECT_EQ(square.GetPosition(&block), row.expected);
    }
    EXPECT_EQ(square.GetPosition(M2DSliceRegion()), 0);
    M2DSliceVectorBlock const empty;
    EXPECT_EQ(square.GetPosition(&empty), 0);
}

TEST(Regions, SuitedRegionIsTheInnermostContainingOne)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* big = AddSquare(layer, 0, 0, 1000);
    M2DSliceContour* hole = AddSquare(layer, 100, 100, 800, false);
    M2DSliceContour* island = AddSquare(layer, 300, 300, 200);
    M2DSliceRegions regions;
    EXPECT_EQ(regions.GetSuitedRegion(0, 0), -1);
    std::vector<M2DSliceContour const*> outerWithHole{big, hole};
    regions.GetRegions().emplace_back(outerWithHole);
    regions.GetRegions().emplace_back(island);
    EXPECT_EQ(regions.GetSuitedRegion(400, 400),
              1); // inside the island in the hole, though region 0 comes first
    EXPECT_EQ(regions.GetSuitedRegion(50, 50), 0);
    EXPECT_EQ(regions.GetSuitedRegion(200, 200), -1); // in the hole only, no dummy
    regions.AddDummyRegion();
    EXPECT_EQ(regions.GetSuitedRegion(200, 200), 2);
    EXPECT_EQ(regions.GetSuitedRegion(5000, 5000), 2);

    M2DSliceVectorBlock block;
    block.emplace_back(300, 300, 310, 310); // on the island's corner: decided by the next start
    block.emplace_back(350, 350, 360, 360);
    EXPECT_EQ(regions.GetSuitedRegion(&block), 1);
    M2DSliceContourLayer other;
    M2DSliceContour* inBorder = AddSquare(other, 20, 20, 30);
    EXPECT_EQ(regions.GetSuitedRegion(inBorder), 0);
    // Two equal regions: the lower index wins.
    M2DSliceRegions twins;
    twins.GetRegions().emplace_back(island);
    twins.GetRegions().emplace_back(island);
    EXPECT_EQ(twins.GetSuitedRegion(400, 400), 0);
}

TEST(Regions, BlocksAndContoursGoToTheInnermostOfNestedRegions)
{
    // An island inside a square without a hole: items inside the island lie in both regions.
    M2DSliceContourLayer layer;
    M2DSliceContour* big = AddSquare(layer, 0, 0, 1000);
    M2DSliceContour* island = AddSquare(layer, 300, 300, 200);
    for (bool islandFirst : {false, true})
    {
        SCOPED_TRACE(islandFirst);
        M2DSliceRegions regions;
        regions.GetRegions().emplace_back(islandFirst ? island : big);
        regions.GetRegions().emplace_back(islandFirst ? big : island);
        long const inner = islandFirst ? 0 : 1, outer = 1 - inner;
        M2DSliceVectorBlock inIsland, beside;
        inIsland.emplace_back(350, 350, 5000, 5000); // only the starts count
        beside.emplace_back(100, 100, 400, 400);
        EXPECT_EQ(regions.GetSuitedRegion(&inIsland), inner);
        EXPECT_EQ(regions.GetSuitedRegion(&beside), outer);
        M2DSliceContourLayer items;
        EXPECT_EQ(regions.GetSuitedRegion(AddSquare(items, 320, 320, 50)), inner);
        EXPECT_EQ(regions.GetSuitedRegion(AddSquare(items, 50, 50, 50)), outer);
        EXPECT_EQ(regions.GetSuitedRegion(400L, 400L), inner);
    }
}

TEST(Regions, SortByCoarseGridKeepsTheDummyTracked)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* a = AddSquare(layer, 1000, 5000, 10);
    M2DSliceContour* b = AddSquare(layer, 1999, 10, 10);
    M2DSliceContour* c = AddSquare(layer, 0, 9000, 10);
    M2DSliceRegions regions;
    regions.GetRegions().emplace_back(a);
    regions.AddDummyRegion();
    regions.GetRegions().emplace_back(b);
    regions.GetRegions().emplace_back(c);
    regions.Sort(1000);
    std::vector<M2DSliceContour const*> order;
    for (M2DSliceRegion const& r : regions.GetRegions())
        order.push_back(r.GetContoursConst().empty() ? nullptr : r.GetContoursConst().front());
    // b (x key 1, y key 0) before a (x key 1, y key 5); the empty dummy region last.
    EXPECT_EQ(order, (std::vector<M2DSliceContour const*>{c, b, a, nullptr}));
    EXPECT_EQ(regions.GetDummyRegionIndex(), 3);
    // A step of 0 or less is taken as 1 instead of dividing by zero.
    regions.Sort(0);
    regions.Sort(-5);
    EXPECT_EQ(regions.GetRegions().front().GetContoursConst().front(), c);
}

// Regions whose keys are equal keep their order, whatever their boxes' exact corners within the grid cell.
TEST(Regions, SortKeepsThePositionAmongEqualKeys)
{
    M2DSliceContourLayer layer;
    M2DSliceRegions regions;
    std::vector<M2DSliceContour const*> expected;
    for (std::int64_t k = 0; k < 40; ++k)
    {
        // x key 1 and y key 1 for every one; the y corner falls as k grows, the x corner rises.
        M2DSliceContour* c = AddSquare(layer, 1000 + 10 * k, 1990 - 20 * k, 5);
        regions.GetRegions().emplace_back(c);
        expected.push_back(c);
    }
    regions.Sort(1000);
    std::vector<M2DSliceContour const*> order;
    for (M2DSliceRegion const& r : regions.GetRegions())
        order.push_back(r.GetContoursConst().front());
    EXPECT_EQ(order, expected);
}

namespace
{
// The areas as sorted lists of contours, the outer contour (if any) checked to come first.
std::vector<std::vector<M2DSliceContour const*>> AreasOf(M2DSliceOperatorDetermineAreas const& op)
{
    std::vector<std::vector<M2DSliceContour const*>> out;
    for (M2DSliceOperatorDetermineAreas::Area const& area : op.areas)
    {
        std::vector<M2DSliceContour const*> contours;
        for (auto const& pair : area.contours)
            contours.push_back(pair.contour);
        bool const anyOuter =
            std::any_of(contours.begin(), contours.end(), [](auto c) { return c->IsOuter(); });
        EXPECT_EQ(contours.front()->IsOuter(), anyOuter);
        std::sort(contours.begin(), contours.end());
        out.push_back(contours);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<M2DSliceContour const*> Sorted(std::vector<M2DSliceContour const*> v)
{
    std::sort(v.begin(), v.end());
    return v;
}
} // namespace

TEST(DetermineAreas, OneAreaPerIsland)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* a = AddSquare(layer, 0, 0, 1000);
    M2DSliceContour* hole = AddSquare(layer, 200, 200, 600, false);
    M2DSliceContour* inHole = AddSquare(layer, 400, 400, 200);
    M2DSliceContour* apart = AddSquare(layer, 5000, 0, 1000);
    M2DSliceOperatorDetermineAreas op;
    EXPECT_TRUE(op.DetermineAreas(&layer));
    auto const expected = [&] {
        std::vector<std::vector<M2DSliceContour const*>> v{Sorted({a, hole}), {inHole}, {apart}};
        std::sort(v.begin(), v.end());
        return v;
    }();
    EXPECT_EQ(AreasOf(op), expected);
    for (auto const& area : op.areas)
        EXPECT_EQ(area.layers, (std::set<M2DSliceContourLayer const*>{&layer}));
    EXPECT_EQ(op.firstLayer, &layer);
}

TEST(DetermineAreas, OverlappingSquaresGiveTwoAreasAndDegenerateContoursNone)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* a = AddSquare(layer, 0, 0, 1000);
    M2DSliceContour* b = AddSquare(layer, 500, 500, 1000);
    AddContour(layer, {{3000, 3000}, {3000, 3000}});
    M2DSliceOperatorDetermineAreas op;
    op.DetermineAreas(&layer);
    auto const areas = AreasOf(op);
    std::vector<std::vector<M2DSliceContour const*>> expected{{a}, {b}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(areas, expected);
}

TEST(DetermineAreas, SubtractionRecordsTheSubtractedLayer)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* a = AddSquare(layer, 0, 0, 1000);
    M2DSliceContourLayer cut;
    M2DSliceContour* inner = AddSquare(cut, 300, 300, 400);
    M2DSliceOperatorDetermineAreas op;
    op.DetermineAreasSubtraction(&layer, &cut);
    ASSERT_EQ(op.areas.size(), 1u);
    EXPECT_EQ(op.subtractedLayer, &cut);
    EXPECT_EQ(op.areas[0].layers, (std::set<M2DSliceContourLayer const*>{&layer, &cut}));
    // The subtracted square is a hole of the difference, not an island of its own.
    std::set<M2DSliceOperatorDetermineAreas::ContourBorderPair> const expected{{a, &layer, 0},
                                                                               {inner, &cut, 1}};
    EXPECT_FALSE(op.areas[0].contours < expected || expected < op.areas[0].contours);
    // The first layer's contours come before the subtracted layer's.
    EXPECT_EQ(op.areas[0].contours.begin()->contour, a);
}

// A subtracted contour that bounds two islands of the difference belongs to both areas.
TEST(DetermineAreas, ASubtractedContourBoundsEveryIslandItCuts)
{
    M2DSliceContourLayer layer;
    M2DSliceContour* left = AddSquare(layer, 0, 0, 1000);
    M2DSliceContour* right = AddSquare(layer, 2000, 0, 1000);
    M2DSliceContourLayer cut;
    M2DSliceContour* bar = AddContour(cut, {{500, -500}, {500, 500}, {2500, 500}, {2500, -500}});
    bar->SetOuter(true);
    M2DSliceOperatorDetermineAreas op;
    op.DetermineAreasSubtraction(&layer, &cut);
    std::vector<std::vector<M2DSliceContour const*>> expected{Sorted({left, bar}), Sorted({right, bar})};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(AreasOf(op), expected);
}

namespace
{
// A square as AddSquare makes it, created on the layer's pool but not linked into it.
M2DSliceContour* NewSquare(M2DSliceContourLayer& layer, std::int64_t x, std::int64_t y, std::int64_t s,
                           bool outer)
{
    Points points{{x, y}, {x, y + s}, {x + s, y + s}, {x + s, y}};
    if (!outer)
        std::reverse(points.begin(), points.end());
    M2DSliceContour* c = layer.CreateNewContour();
    for (auto const& [x0, y0] : points)
        c->AppendPoint(x0, y0);
    c->SetClosed(true);
    c->SetOuter(outer);
    return c;
}

struct SquareSpec
{
    std::int64_t x, y, s;
    bool outer;
};

// The layer of the given squares in the given order, its contours (and their points) created in the
// order `creation` names, each after `padding` contours of a scratch layer that stay allocated, so that
// the contours' addresses follow the creation order rather than the layer order.
void BuildLayer(M2DSliceContourLayer& layer, M2DSliceContourLayer& scratch,
                std::vector<SquareSpec> const& squares, std::vector<std::size_t> const& creation, int padding)
{
    std::vector<M2DSliceContour*> made(squares.size());
    for (std::size_t i : creation)
    {
        for (int k = 0; k < padding; ++k)
            scratch.AppendContour(NewSquare(scratch, 0, 0, 1 + k, true));
        made[i] = NewSquare(layer, squares[i].x, squares[i].y, squares[i].s, squares[i].outer);
    }
    for (M2DSliceContour* c : made)
        layer.AppendContour(c);
}

// Per area, the positions of its contours (the first layer's counted first, then the subtracted one's)
// in the order the area holds them.
std::vector<std::vector<int>> AreaPositions(M2DSliceOperatorDetermineAreas const& op,
                                            std::vector<M2DSliceContourLayer const*> const& layers)
{
    std::map<std::pair<M2DSliceContour const*, M2DSliceContourLayer const*>, int> index;
    int n = 0;
    for (M2DSliceContourLayer const* l : layers)
        for (M2DSliceContour const* c = l->GetFirstContour(); c != nullptr; c = c->GetNextContour())
            index[{c, l}] = n++;
    std::vector<std::vector<int>> out;
    for (auto const& area : op.areas)
    {
        out.emplace_back();
        for (auto const& pair : area.contours)
        {
            out.back().push_back(index.at({pair.contour, pair.layer}));
            EXPECT_EQ(std::uint64_t(out.back().back()), pair.position);
        }
    }
    return out;
}
} // namespace

// An area holds its outer contour first, then its other contours in input order; neither that nor the
// order of the areas depends on where the contours lie in memory.
TEST(DetermineAreas, OrderFollowsTheInputWhateverTheAllocationHistory)
{
    // Island one: an outer square with three holes, listed out of order around it; island two: a square
    // with a hole holding a third island.
    std::vector<SquareSpec> const squares{
        {2000, 200, 500, false}, {0, 0, 3000, true},       {200, 200, 500, false}, {10000, 0, 1000, true},
        {10400, 400, 200, true}, {10200, 200, 600, false}, {1000, 200, 500, false}};
    // Subtracted: two squares inside island one, clear of its holes (holes of the difference).
    std::vector<SquareSpec> const cuts{{2000, 1500, 300, true}, {200, 1500, 300, true}};
    struct Row
    {
        char const* what;
        bool subtraction;
        std::vector<std::vector<int>> expected; // sorted by first position; each area in its own order
    } const rows[] = {
        {"plain", false, {{1, 0, 2, 6}, {3, 5}, {4}}},
        {"subtraction", true, {{1, 7, 8, 0, 2, 6}, {3, 5}, {4}}},
    };
    for (Row const& row : rows)
    {
        std::optional<std::vector<std::vector<int>>> first;
        for (int history = 0; history < 12; ++history)
        {
            std::vector<std::size_t> creation(squares.size()), cutCreation(cuts.size());
            std::iota(creation.begin(), creation.end(), 0);
            std::iota(cutCreation.begin(), cutCreation.end(), 0);
            if (history % 3 == 1)
            {
                std::reverse(creation.begin(), creation.end());
                std::reverse(cutCreation.begin(), cutCreation.end());
            }
            else if (history % 3 == 2)
            {
                std::mt19937 rng{unsigned(history)};
                std::shuffle(creation.begin(), creation.end(), rng);
                std::shuffle(cutCreation.begin(), cutCreation.end(), rng);
            }
            std::string const what = std::string(row.what) + " history " + std::to_string(history);
            // Freed blocks of earlier rounds of varying size lie about the heap as well.
            std::vector<std::unique_ptr<char[]>> litter;
            for (int k = 0; k < history * 7; ++k)
                litter.emplace_back(new char[std::size_t(16 + 48 * (k % 5))]);
            for (std::size_t k = 0; k < litter.size(); k += 2)
                litter[k].reset();
            M2DSliceContourLayer scratch, layer, cut;
            BuildLayer(layer, scratch, squares, creation, history / 3);
            BuildLayer(cut, scratch, cuts, cutCreation, history / 3);
            M2DSliceOperatorDetermineAreas op;
            ASSERT_TRUE(row.subtraction ? op.DetermineAreasSubtraction(&layer, &cut)
                                        : op.DetermineAreas(&layer))
                << what;
            std::vector<M2DSliceContourLayer const*> layers{&layer};
            if (row.subtraction)
                layers.push_back(&cut);
            std::vector<std::vector<int>> const got = AreaPositions(op, layers);
            if (!first)
                first = got;
            EXPECT_EQ(got, *first) << what;
            std::vector<std::vector<int>> sorted = got;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(sorted, row.expected) << what;
        }
    }
}

using TrevTest::ErrorLog;

// The lines that connect the contours are laid in full across the layer: islands too far apart (or too
// many at different heights) are refused at once, with false, an error naming the span and no areas;
// nearer ones give one area per island as ever. How long each takes is held to a second in the benchmark
// build (bench/slicedata).
TEST(DetermineAreas, FarApartIslandsAreRefusedQuicklyNearerOnesDetermined)
{
    struct Row
    {
        double d;
        int stacked; // further small squares along the diagonal, each at a height of its own
        bool refused;
    } const rows[] = {{1e6, 0, false},   {1e9, 0, false},  {0x1p40, 0, true}, {0x1p62 - 0x1p22, 0, true},
                      {2e7, 100, false}, {3e7, 2100, true}};
    for (Row const& row : rows)
        for (bool const subtraction : {false, true})
        {
            std::int64_t const d = std::int64_t(row.d);
            M2DSliceContourLayer layer;
            M2DSliceContour* a = AddSquare(layer, 0, 0, 1000);
            M2DSliceContour* hole = AddSquare(layer, 200, 200, 600, false);
            M2DSliceContour* apart = AddSquare(layer, d, d, 1000);
            std::vector<std::vector<M2DSliceContour const*>> expected{Sorted({a, hole}), {apart}};
            for (int k = 1; k <= row.stacked; ++k)
            {
                std::int64_t const at = d / (row.stacked + 1) * k;
                expected.push_back({AddSquare(layer, at, at, 10)});
            }
            std::sort(expected.begin(), expected.end());
            M2DSliceContourLayer const nothing;
            std::string const what = std::to_string(row.d) + (subtraction ? " minus nothing" : "");
            ErrorLog log("slices.slicedata");
            M2DSliceOperatorDetermineAreas op;
            auto const t0 = std::chrono::steady_clock::now();
            bool const done =
                subtraction ? op.DetermineAreasSubtraction(&layer, &nothing) : op.DetermineAreas(&layer);
            double const seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (TrevTest::kHoldTimingBounds)
            {
                std::cout << what << ": " << seconds << " s (bound 1 s)\n";
                EXPECT_LT(seconds, 1.0) << what;
            }
            EXPECT_EQ(done, !row.refused) << what;
            std::vector<std::string> const messages = log.Messages();
            if (row.refused)
            {
                EXPECT_TRUE(op.areas.empty()) << what;
                ASSERT_EQ(messages.size(), 1u) << what;
                EXPECT_NE(messages[0].find("span"), std::string::npos) << messages[0];
            }
            else
            {
                EXPECT_TRUE(messages.empty()) << what;
                EXPECT_EQ(AreasOf(op), expected) << what;
            }
        }
}
