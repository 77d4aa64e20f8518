#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "BooleanTestHelpers.h"
#include "slices/boolean/AUBoolean.h"

using namespace booltest;

namespace
{
// The length limit and the held-back point of the reduction walk: which points a tidied contour keeps.
struct ReduceLimitCase
{
    const char* what;
    Poly in;
    bool closed;
    long maxLength;
    Poly expected;
};

class ReduceLimit : public ::testing::TestWithParam<ReduceLimitCase>
{
};

using Coords = std::vector<std::pair<long, long>>;

Coords PointsOf(const MLongBorderContour& c)
{
    Coords out;
    auto* p = c.GetFirstPoint();
    for (size_t i = 0; p && i < c.GetNumPoints(); ++i, p = p->next)
        out.emplace_back(p->x, p->y);
    return out;
}

Coords CoordsOf(const Poly& poly)
{
    Coords out;
    for (const Pt& p : poly)
        out.emplace_back(p.x, p.y);
    return out;
}

TEST_P(ReduceLimit, KeepsTheRightPoints)
{
    const ReduceLimitCase& t = GetParam();
    MLongBorder b;
    MLongBorderContour* c = AddContour(b, t.in, t.closed);
    EXPECT_TRUE(AU::ReduceContour(*c, t.maxLength));
    EXPECT_EQ(PointsOf(*c), CoordsOf(t.expected)) << t.what;
}

const Poly sideWithMidPoint{{0, 0}, {0, 1000}, {500, 1000}, {1000, 1000}, {1000, 0}};
const Poly square{{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReduceLimit,
    ::testing::Values(
        // A point both of whose chords are longer than the limit stays; one chord within it is enough
        // for the point to go.
        ReduceLimitCase{"both chords beyond the limit", sideWithMidPoint, true, 400, sideWithMidPoint},
        ReduceLimitCase{"point within the limit of its previous point",
                        {{0, 0}, {0, 1000}, {300, 1000}, {1000, 1000}, {1000, 0}},
                        true,
                        400,
                        square},
        ReduceLimitCase{"chord itself within the limit", sideWithMidPoint, true, 1000, square},
        ReduceLimitCase{"no limit", sideWithMidPoint, true, -1, square},
        // A point 3 units off its chord is held back; a later removal that meets it as the previous
        // point takes it, and the exact point after it goes too.
        ReduceLimitCase{"held-back point taken by a later removal",
                        {{0, 0}, {30000, 3}, {60000, 0}, {100000, 0}},
                        false,
                        -1,
                        {{0, 0}, {100000, 0}}},
        // At the end the held-back point goes only while more than three points are left.
        ReduceLimitCase{"held-back point of a three-point contour stays",
                        {{0, 0}, {50000, 3}, {100000, 0}},
                        false,
                        -1,
                        {{0, 0}, {50000, 3}, {100000, 0}}},
        ReduceLimitCase{"held-back point of a four-point contour goes",
                        {{0, 0}, {50000, 3}, {100000, 0}, {100000, -50000}},
                        false,
                        -1,
                        {{0, 0}, {100000, 0}, {100000, -50000}}}));
} // namespace
