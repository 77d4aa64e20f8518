/*
 * Checks the grid that narrows down which boxes may hold a point, against a plain scan over all
 * boxes. Candidates may return boxes that do not hold the point, so both sides are filtered with
 * InBox before they are compared; a missing, repeated or misplaced box then shows up.
 */
#include "buildjob/GasFlowRegionGrid.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace TrevAM::BuildJob;

namespace
{
// Edges count as inside, and a box whose minimum exceeds its maximum holds nothing. Comparing as
// double matters for huge values: near 2^60 neighbouring doubles are at least 128 apart, so -big -
// 1 rounds to -big and counts as inside a box starting there.
bool InBox(GasFlowBox const& b, std::int64_t x, std::int64_t y)
{
    return double(x) >= double(b.XMin) && double(x) <= double(b.XMax) && double(y) >= double(b.YMin) &&
           double(y) <= double(b.YMax);
}
} // namespace

TEST(GasFlowRegionGrid, CandidatesHoldEveryBoxWithThePointInOrder)
{
    std::int64_t const big = std::int64_t(1) << 60;
    struct Case
    {
        std::string name;
        std::vector<GasFlowBox> boxes;
    };
    std::vector<Case> cases = {
        {"none", {}},
        {"one point", {{5, 5, 5, 5}}},
        {"a vertical line and a box", {{0, 0, 0, 100}, {0, 50, 0, 60}}},
        {"overlapping and touching", {{0, 0, 10, 10}, {10, 0, 20, 10}, {5, 5, 15, 15}, {0, 0, 20, 20}}},
        {"no points and a box", {{9, 9, 0, 0}, {0, 0, 10, 10}, {3, 0, 2, 10}}},
        {"huge coordinates", {{-big, -big, -big + 3, big}, {big - 1, 0, big, 1}}},
    };
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> coordinate(-50, 1050), size(0, 200);
    for (int n : {2, 30, 150})
    {
        Case c{"random " + std::to_string(n), {}};
        for (int i = 0; i < n; ++i)
        {
            std::int64_t const x = coordinate(random), y = coordinate(random);
            c.boxes.push_back({x, y, x + size(random), y + size(random)});
        }
        cases.push_back(c);
    }
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        GasFlowRegionGrid const grid(c.boxes);
        // Every corner and the points next to it, and points on a coarse lattice.
        std::vector<std::pair<std::int64_t, std::int64_t>> points;
        // The neighbours lie on a diagonal: for the corner (0, 10) of a box from 0 to 10 they are
        // (-1, 11) outside and (1, 9) inside.
        for (GasFlowBox const& b : c.boxes)
            for (std::int64_t x : {b.XMin, b.XMax})
                for (std::int64_t y : {b.YMin, b.YMax})
                    for (std::int64_t d : {-1, 0, 1})
                        points.emplace_back(x + d, y - d);
        // The lattice also gives the case without boxes its only points.
        for (std::int64_t x = -100; x <= 1100; x += 37)
            for (std::int64_t y = -100; y <= 1100; y += 41)
                points.emplace_back(x, y);
        for (auto const& [x, y] : points)
        {
            std::vector<std::size_t> holding, got;
            for (std::size_t r = 0; r < c.boxes.size(); ++r)
                if (InBox(c.boxes[r], x, y))
                    holding.push_back(r);
            for (std::size_t r : grid.Candidates(x, y))
                if (InBox(c.boxes[r], x, y))
                    got.push_back(r);
            ASSERT_EQ(got, holding) << x << ", " << y;
            ASSERT_TRUE(std::is_sorted(grid.Candidates(x, y).begin(), grid.Candidates(x, y).end()));
        }
    }
}
