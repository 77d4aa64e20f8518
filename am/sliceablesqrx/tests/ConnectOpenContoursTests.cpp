/*
 * Runs ConnectOpenContours on small hand-made layers and compares the whole result with an
 * expected list. For each table row, Fill builds a layer from plain vectors, the call changes that
 * layer in place, and Read copies it back into plain values for one comparison. Coordinates are
 * integers and are matched exactly, so contour order, point order and the closed flag all count.
 */
#include "am/sliceablesqrx/ConnectOpenContours.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace TrevAM;

namespace
{
using Polyline = std::vector<std::pair<long, long>>;

struct ContourOut
{
    Polyline points;
    bool closed;
    // Exact match with no normalising: the same closed triangle listed from another start point or
    // in the other direction compares unequal.
    bool operator==(ContourOut const& o) const { return points == o.points && closed == o.closed; }
};

// Appends contours in the order given, which matters because the expected joins depend on it.
// Points go in as written, including a last point that repeats the first.
void Fill(M2DSliceContourLayer& layer, std::vector<std::pair<Polyline, bool>> const& contours)
{
    for (auto const& [points, closed] : contours)
    {
        M2DSliceContour* c = layer.AddNewContour();
        for (auto const& [x, y] : points)
            c->AppendPoint(x, y);
        c->SetClosed(closed);
    }
}

std::vector<ContourOut> Read(M2DSliceContourLayer const& layer)
{
    std::vector<ContourOut> out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        ContourOut o{{}, c->IsClosed()};
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        // The point count ends this walk, so a contour with zero points gives an empty list and p
        // is never dereferenced.
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            o.points.emplace_back(p->x, p->y);
        out.push_back(o);
    }
    return out;
}

struct ConnectCase
{
    // Printed when the row fails; ContourOut has no printer of its own, so this text is what makes
    // the failure readable.
    char const* what;
    std::vector<std::pair<Polyline, bool>> in;
    std::vector<ContourOut> expected;
};

class ConnectOpenContoursTable : public testing::TestWithParam<ConnectCase>
{
};

TEST_P(ConnectOpenContoursTable, JoinsAsExpected)
{
    M2DSliceContourLayer layer;
    Fill(layer, GetParam().in);
    ConnectOpenContours(layer);
    EXPECT_EQ(Read(layer), GetParam().expected) << GetParam().what;
}

// Joining drops the shared point: (0,0)-(1,0), (1,0)-(1,1) and (1,1)-(0,0) hold six points but
// give three and a closed flag. By the same rule a lone (3,3) is both start and end, so closing
// removes it and leaves a closed contour with no points. In the row that is not walked back to,
// the first contour reaches (2,0) only after taking the third, so the second, which starts there,
// stays separate. Rows are numbered by position in test names, so inserting one renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectOpenContoursTable,
    testing::Values(
        ConnectCase{"three polylines in order close into a triangle",
                    {{{{0, 0}, {1, 0}}, false}, {{{1, 0}, {1, 1}}, false}, {{{1, 1}, {0, 0}}, false}},
                    {{{{0, 0}, {1, 0}, {1, 1}}, true}}},
        ConnectCase{"a polyline whose ends coincide closes with one point fewer",
                    {{{{0, 0}, {5, 0}, {5, 5}, {0, 0}}, false}},
                    {{{{0, 0}, {5, 0}, {5, 5}}, true}}},
        ConnectCase{"ends one unit apart stay separate and open",
                    {{{{0, 0}, {10, 0}}, false}, {{{11, 0}, {11, 10}}, false}},
                    {{{{0, 0}, {10, 0}}, false}, {{{11, 0}, {11, 10}}, false}}},
        ConnectCase{"order C, A, B: A appended to C, then B, which closes",
                    {{{{1, 1}, {0, 0}}, false}, {{{0, 0}, {1, 0}}, false}, {{{1, 0}, {1, 1}}, false}},
                    {{{{1, 1}, {0, 0}, {1, 0}}, true}}},
        ConnectCase{"a later polyline ending at the start goes in front",
                    {{{{1, 0}, {2, 0}}, false}, {{{0, 0}, {1, 0}}, false}},
                    {{{{0, 0}, {1, 0}, {2, 0}}, false}}},
        ConnectCase{"a closed contour is neither changed nor joined",
                    {{{{0, 0}, {1, 0}, {1, 1}}, true}, {{{1, 1}, {5, 5}}, false}},
                    {{{{0, 0}, {1, 0}, {1, 1}}, true}, {{{1, 1}, {5, 5}}, false}}},
        ConnectCase{"a single point closes and empties", {{{{3, 3}}, false}}, {{{}, true}}},
        ConnectCase{"a contour that could only join an earlier one stays open",
                    {{{{0, 0}, {1, 0}}, false}, {{{5, 5}, {6, 6}}, false}, {{{6, 6}, {7, 7}}, false}},
                    {{{{0, 0}, {1, 0}}, false}, {{{5, 5}, {6, 6}, {7, 7}}, false}}},
        ConnectCase{"a contour whose new end meets an earlier one is not walked back to",
                    {{{{0, 0}, {1, 0}}, false}, {{{2, 0}, {3, 0}}, false}, {{{1, 0}, {2, 0}}, false}},
                    {{{{0, 0}, {1, 0}, {2, 0}}, false}, {{{2, 0}, {3, 0}}, false}}},
        ConnectCase{"a polyline put in front keeps its order",
                    {{{{2, 0}, {3, 0}}, false}, {{{0, 0}, {0, 1}, {1, 1}, {2, 0}}, false}},
                    {{{{0, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 0}}, false}}},
        ConnectCase{"once closed, a contour takes nothing more",
                    {{{{0, 0}, {1, 0}}, false}, {{{1, 0}, {0, 0}}, false}, {{{1, 0}, {5, 5}}, false}},
                    {{{{0, 0}, {1, 0}}, true}, {{{1, 0}, {5, 5}}, false}}},
        ConnectCase{"a closed contour is not appended",
                    {{{{0, 0}, {1, 0}}, false}, {{{1, 0}, {1, 1}, {2, 2}}, true}},
                    {{{{0, 0}, {1, 0}}, false}, {{{1, 0}, {1, 1}, {2, 2}}, true}}},
        ConnectCase{"a closed contour whose last point repeats its first keeps it",
                    {{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, true}},
                    {{{{0, 0}, {1, 0}, {1, 1}, {0, 0}}, true}}}));
} // namespace
