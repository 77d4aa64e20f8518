/*
 * Tests cutting float polylines to a slab or a frame, moving them by a matrix, and joining open
 * contours whose ends meet. The helpers turn coordinate lists into contours and back, so that each
 * case is a table of points in and points out. Clipping and merging change the borders in place,
 * and the tests therefore read the result from the border they passed in. A last test runs random
 * polylines through Shapely in a Python process and compares the pieces one by one.
 */
#include "testsupport/Scratch.h"
#include "triangles/data/topology/M3dBorderClipping.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <vector>

namespace
{
using Xyz = std::array<float, 3>;
using Polyline = std::vector<Xyz>;

// Points get rising values: with value = 10 the first three hold 10, 11 and 12. A test can thus
// tell from the value which input point a result came from. The contour stays in the border's
// list, and the returned pointer is for use by the test only.
M3dFloatBorderContour* Add(M3dFloatBorder& border, Polyline const& points, bool closed, float value = 0)
{
    M3dFloatBorderContour* c = border.AddNewContour();
    c->SetClosed(closed);
    for (Xyz const& p : points)
    {
        M3dFloatBorderPoint q;
        q.x = p[0];
        q.y = p[1];
        q.z = p[2];
        q.value = value;
        c->AppendCopy(q);
        value += 1;
    }
    return c;
}

// The walk is bounded by the point count, not by a null next, so closed contours are listed once
// round.
Polyline PointsOf(M3dFloatBorderContour const& c)
{
    Polyline out;
    auto const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        out.push_back({p->x, p->y, p->z});
    return out;
}

// The flags are appended in step with the contours and the vector is not cleared, so callers hand
// in an empty one.
std::vector<Polyline> Contours(M3dFloatBorder const& border, std::vector<bool>* closed = nullptr)
{
    std::vector<Polyline> out;
    for (auto const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        out.push_back(PointsOf(*c));
        if (closed != nullptr)
            closed->push_back(c->IsClosed());
    }
    return out;
}

// The sizes are asserted first, which keeps the indexing below within range. A failed assertion
// leaves only this function, and the calling test goes on. A tolerance of 0 asks for equal
// coordinates.
void ExpectPolylines(std::vector<Polyline> const& got, std::vector<Polyline> const& expected, float tolerance)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        ASSERT_EQ(got[i].size(), expected[i].size()) << "contour " << i;
        for (std::size_t k = 0; k < got[i].size(); ++k)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(got[i][k][a], expected[i][k][a], tolerance) << "contour " << i << " point " << k;
    }
}

// One contour and the pieces that must be left of it between x = 0 and x = 2, in order. A closed
// contour that gets cut comes out as open pieces, so closed describes the input and piecesClosed
// the result.
struct ClipRow
{
    const char* what;
    Polyline input;
    bool closed;
    std::vector<Polyline> pieces;
    std::vector<bool> piecesClosed;
};

TEST(BorderClipping, ClipInX)
{
    // Crossings are interpolated in all coordinates. The segment from (-1, 0, 0) to (3, 0, 4)
    // meets x = 0 after a quarter of its length, at z = 1, and x = 2 after three quarters, at z =
    // 3. In a closed input the segment from the last point back to the first is cut like the
    // others: from (1, 1, 0) to (-1, 0, 0) it gives (0, 0.5, 0).
    const ClipRow rows[] = {
        {"square across the lower bound",
         {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}},
         true,
         {{{0, -1, 0}, {1, -1, 0}, {1, 1, 0}, {0, 1, 0}}},
         {false}},
        {"closed contour inside stays closed",
         {{0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}},
         true,
         {{{0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
         {true}},
        // Points on x = a and x = b lie inside the slab.
        {"closed contour touching both bounds stays closed",
         {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}},
         true,
         {{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
         {true}},
        {"closed contour outside disappears", {{-3, 0, 0}, {-2, 0, 0}, {-2, 1, 0}}, true, {}, {}},
        {"segment across the slab", {{-1, 0, 0}, {3, 0, 4}}, false, {{{0, 0, 1}, {2, 0, 3}}}, {false}},
        {"open polyline inside",
         {{0, 0, 0}, {1, 1, 1}, {2, 0, 0}},
         false,
         {{{0, 0, 0}, {1, 1, 1}, {2, 0, 0}}},
         {false}},
        // The closing segment ends outside: its crossing is put in front of the first piece.
        {"first point inside, last outside",
         {{1, 0, 0}, {1, 1, 0}, {3, 1, 0}, {3, 0, 0}},
         true,
         {{{2, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}},
         {false}},
        {"first point inside, last below",
         {{1, 0, 0}, {1, 1, 0}, {-1, 1, 0}, {-1, 0, 0}},
         true,
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
         {false}},
        // The closing segment starts inside: its crossing with the first point's bound ends the last piece.
        {"first point outside, last inside",
         {{-1, 0, 0}, {1, 0, 0}, {1, 1, 0}},
         true,
         {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0.5f, 0}}},
         {false}},
        // First and last inside with a dip outside between: the last piece continues into the first.
        {"start inside, two pieces joined",
         {{1, 0, 0}, {1, 1, 0}, {3, 1, 0}, {3, 2, 0}, {1, 2, 0}, {1, -1, 0}},
         true,
         {{{2, 2, 0}, {1, 2, 0}, {1, -1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}},
         {false}},
        {"closing segment across the whole slab",
         {{-1, 0, 0}, {-1, 1, 0}, {3, 1, 0}, {3, 0, 0}},
         true,
         {{{0, 1, 0}, {2, 1, 0}}, {{2, 0, 0}, {0, 0, 0}}},
         {false, false}},
        {"no points", {}, true, {}, {}},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.what);
        M3dFloatBorder border;
        Add(border, row.input, row.closed);
        ClipBorderInX(border, 0.0f, 2.0f);
        std::vector<bool> closed;
        ExpectPolylines(Contours(border, &closed), row.pieces, 1e-6f);
        EXPECT_EQ(closed, row.piecesClosed);
        // The stored count must follow the pieces added and the contours dropped, not just the
        // list that was walked above.
        EXPECT_EQ(border.GetNumContours(), row.pieces.size());
    }
}

// The first line enters the slab, leaves it at (2, 0, 0), comes back at (2, 0.5, 0) and leaves
// again, which makes two pieces. The second line lies inside and must stay behind them as the
// third.
TEST(BorderClipping, PiecesKeepTheInputOrderAndValues)
{
    M3dFloatBorder border;
    Add(border, {{-1, 0, 0}, {1, 0, 0}, {3, 0, 0}, {1, 1, 0}, {-1, 1, 0}}, false, 10);
    Add(border, {{0.5f, 5, 0}, {1.5f, 5, 0}}, false, 20);
    ClipBorderInX(border, 0.0f, 2.0f);
    const auto pieces = Contours(border);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2][0][1], 5.0f);
    auto const* first = border.GetFirstContour()->GetFirstPoint();
    // The crossing lies between values 10 and 11, so an interpolated value would be 10.5.
    EXPECT_EQ(first->value, 10.0f);       // the crossing, half way, takes the value of its first end
    EXPECT_EQ(first->next->value, 11.0f); // a copy keeps its value
    EXPECT_EQ(border.GetFirstContour()->GetPool()->GetElementsPerBlock(), 85u);
}

// The frame's X axis sets the limits: they lie at its origin and at the tip of the axis, here y =
// 0 and y = 2. The points' height of 5 along the frame's Z axis is kept, so that axis does not
// cut.
TEST(BorderClipping, ClipInFrameAndTransform)
{
    MFrame<float> frame;
    frame[0] = MMPoint3d<float>(1, 0, 0);
    frame[1] = MMPoint3d<float>(0, 2, 0); // X axis along y, length 2
    frame[2] = MMPoint3d<float>(-1, 0, 0);
    frame[3] = MMPoint3d<float>(0, 0, 1);
    M3dFloatBorder border;
    Add(border, {{1, -1, 5}, {1, 3, 5}}, false);
    ClipBorderInFrame(border, frame);
    ExpectPolylines(Contours(border), {{{1, 0, 5}, {1, 2, 5}}}, 1e-6f);

    // A frame that cannot be inverted leaves the border as it was.
    MFrame<float> flat = frame;
    // A zero axis makes the frame singular, so points cannot be converted into its coordinates.
    flat[2] = MMPoint3d<float>(0, 0, 0);
    // This line reaches beyond both limits of the frame, so any cut would show in the comparison.
    Add(border, {{1, -5, 0}, {1, 9, 0}}, false);
    const auto before = Contours(border);
    ClipBorderInFrame(border, flat);
    ExpectPolylines(Contours(border), before, 0);

    MMTransformMatrix shift;
    shift.MakeTranslation(MMPoint3d<double>(1, 2, 3));
    // Both contours are moved, the second one still at full length: y = -5 and y = 9 become -3 and
    // 11.
    TransformBorder(border, shift);
    ExpectPolylines(Contours(border), {{{2, 2, 8}, {2, 4, 8}}, {{2, -3, 3}, {2, 11, 3}}}, 1e-6f);
}

struct MergeRow
{
    const char* what;
    Polyline first, second;       // two open contours of the source border, in this order
    std::vector<Polyline> result; // target's contours after MergeBorder
    std::vector<bool> closed;
};

TEST(BorderClipping, MergeBorder)
{
    // Ends are compared coordinate by coordinate. In the first row they are 0.003 apart in all
    // three, about 0.0052 in a straight line, and join, while 0.004 in x alone does not. A join
    // keeps one of the two meeting points. The ring halves start with 3 + 3 points: the join drops
    // one and closing drops the first, which leaves 4.
    const MergeRow rows[] = {
        {"ends 0.003 apart join",
         {{0, 0, 0}, {1, 0, 0}},
         {{1.003f, 0.003f, -0.003f}, {2, 0, 0}},
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
         {false}},
        {"0.004 apart in one coordinate do not",
         {{0, 0, 0}, {1, 0, 0}},
         {{1.004f, 0, 0}, {2, 0, 0}},
         {{{0, 0, 0}, {1, 0, 0}}, {{1.004f, 0, 0}, {2, 0, 0}}},
         {false, false}},
        {"end to end joins reversed",
         {{0, 0, 0}, {1, 0, 0}},
         {{2, 0, 0}, {1, 0, 0}},
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
         {false}},
        {"second in front of the first",
         {{1, 0, 0}, {2, 0, 0}},
         {{0, 0, 0}, {1, 0, 0}},
         {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
         {false}},
        {"front to front joins reversed",
         {{1, 0, 0}, {2, 0, 0}},
         {{1, 0, 0}, {0, 1, 0}},
         {{{0, 1, 0}, {1, 0, 0}, {2, 0, 0}}},
         {false}},
        {"two halves of a ring close",
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
         {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
         {{{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
         {true}},
        {"an empty contour joins nothing",
         {{0, 0, 0}, {1, 0, 0}},
         {},
         {{{0, 0, 0}, {1, 0, 0}}, {}},
         {false, false}},
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.what);
        M3dFloatBorder source, target;
        Add(source, row.first, false);
        Add(source, row.second, false);
        // The target starts empty, so the first contour has nothing to join, and the second is
        // then tried against it. The contours leave the source, which must end with a count of 0
        // and no first contour.
        MergeBorder(target, source);
        EXPECT_EQ(source.GetNumContours(), 0u);
        EXPECT_EQ(source.GetFirstContour(), nullptr);
        std::vector<bool> closed;
        ExpectPolylines(Contours(target, &closed), row.result, 1e-6f);
        EXPECT_EQ(closed, row.closed);
        EXPECT_EQ(target.GetNumContours(), row.result.size());
    }
}

TEST(BorderClipping, JoinsOfSingleContours)
{
    M3dFloatBorder border;
    // The last point lies 0.001 from the first, near enough to count as the same place. It is the
    // one that stays, so the closed ring has x = 0.001 there and not 0.
    M3dFloatBorderContour* ring = Add(border, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.001f, 0, 0}}, false);
    ASSERT_TRUE(MergeAtEnd(*ring, *ring)); // last meets first: closes, losing its first point
    EXPECT_TRUE(ring->IsClosed());
    ExpectPolylines({PointsOf(*ring)}, {{{1, 0, 0}, {1, 1, 0}, {0.001f, 0, 0}}}, 0);
    EXPECT_FALSE(MergeAtEnd(*ring, *ring)); // closed contours join nothing

    M3dFloatBorderContour* a = Add(border, {{0, 0, 0}, {1, 0, 0}}, false);
    M3dFloatBorderContour* b = Add(border, {{5, 0, 0}, {6, 0, 0}}, false);
    M3dFloatBorderContour* empty = Add(border, {}, false);
    // The nearest ends of a and b are 4 apart. An empty contour has no end to compare and is
    // refused both as the contour joined to and as the one joined.
    EXPECT_FALSE(MergeAtEnd(*a, *b));
    EXPECT_FALSE(MergeAtFront(*a, *b));
    EXPECT_FALSE(MergeAtEnd(*a, *empty));
    EXPECT_FALSE(MergeAtFront(*empty, *a));
    M3dFloatBorderContour* single = Add(border, {{3, 3, 3}}, false);
    // Its first and last point are the same, so the distance is 0. Closing drops the first point,
    // which would leave a contour without points.
    EXPECT_FALSE(MergeAtEnd(*single, *single)); // one point does not close on itself
    EXPECT_EQ(single->GetNumPoints(), 1u);
}

TEST(BorderClipping, BorderListOperations)
{
    M3dFloatBorder border;
    auto* a = Add(border, {{0, 0, 0}}, false);
    auto* b = Add(border, {{1, 0, 0}}, false);
    auto* c = Add(border, {{2, 0, 0}}, false);
    EXPECT_EQ(border.GetLastContour(), c);
    // Taking b out of the middle must relink both neighbours, a forwards to c and c backwards to
    // a. The contour itself lives on and can be appended again, which gives the order a, c, b.
    border.UnlinkContour(b);
    EXPECT_EQ(a->GetNextContour(), c);
    EXPECT_EQ(c->GetPreviousContour(), a);
    border.AppendContour(b);
    EXPECT_EQ(border.GetLastContour(), b);
    auto* taken = border.TakeFirstContour();
    EXPECT_EQ(taken, a);
    EXPECT_EQ(border.GetFirstContour(), c);
    // Three contours, less one, plus one, less one: the count follows unlinking and taking as well
    // as appending.
    EXPECT_EQ(border.GetNumContours(), 2u);
    // The points of taken go in front of those of b in their own order, and taken is left empty
    // but still exists.
    b->InsertAtFront(taken, true);
    EXPECT_EQ(taken->GetNumPoints(), 0u);
    ExpectPolylines({PointsOf(*b)}, {{{0, 0, 0}, {1, 0, 0}}}, 0);
    // A null contour is accepted and changes nothing.
    b->InsertAtFront(nullptr, true);
    EXPECT_EQ(b->GetNumPoints(), 2u);
    b->Reverse();
    ExpectPolylines({PointsOf(*b)}, {{{1, 0, 0}, {0, 0, 0}}}, 0);
    // A contour taken out of the border belongs to the caller, so the border will not free it.
    delete taken;
}

// Shapely clips the same polylines to the rectangle of the slab: same piece ends and total length.
TEST(BorderClipping, AgreesWithShapelyClipByRect)
{
    // The fixed seed repeats the same lines from run to run. Coordinates between -4 and 6 reach
    // well past the slab on both sides, so many segments cross it.
    std::mt19937 rng(163);
    std::uniform_real_distribution<float> u(-4.0f, 6.0f);
    std::vector<Polyline> lines;
    for (int i = 0; i < 12; ++i)
    {
        Polyline line;
        for (int k = 0; k < 8; ++k)
            line.push_back({u(rng), u(rng), 0});
        lines.push_back(line);
    }
    std::ostringstream script;
    // Nine significant digits are enough to bring a float back exactly, so both sides clip the
    // same input.
    script << std::setprecision(9)
           << "try:\n    from shapely.geometry import LineString\n    from shapely.ops import clip_by_rect\n"
              "except ImportError:\n    print('MISSING'); raise SystemExit\n";
    for (Polyline const& line : lines)
    {
        script << "g = clip_by_rect(LineString([";
        for (Xyz const& p : line)
            script << "(" << p[0] << "," << p[1] << "),";
        // The y limits of -100 and 100 lie beyond all points, so only the x limits cut. For each
        // line the script prints the number of pieces and their total length, then one row per
        // piece with its first and last point. An empty result prints 0 and no rows.
        script << "]), 0.0, -100.0, 2.0, 100.0)\n"
                  "parts = [] if g.is_empty else (list(g.geoms) if hasattr(g, 'geoms') else [g])\n"
                  "print(len(parts), repr(g.length))\n"
                  "for q in parts:\n    c = list(q.coords)\n    print(*c[0], *c[-1])\n";
    }
    const std::string path = TrevTest::ScratchPath("clip_by_rect.py");
    TrevTest::WriteBytes(path, script.str());
    const std::string out = TrevTest::CommandOutput(std::string(TREV_PYTHON3) + " " + path);
    // No output means that the script did not run to a result, and a leading MISSING that the
    // import failed. Neither says anything about the clipping, so the test is skipped.
    if (out.empty() || out.rfind("MISSING", 0) == 0)
        GTEST_SKIP() << "python3 with shapely is not available";
    std::istringstream in(out);
    std::size_t totalPieces = 0;
    for (Polyline const& line : lines)
    {
        M3dFloatBorder border;
        Add(border, line, false);
        ClipBorderInX(border, 0.0f, 2.0f);
        const auto pieces = Contours(border);
        std::size_t count = 0;
        double length = 0;
        ASSERT_TRUE(in >> count >> length);
        // The loop below reads one row of four numbers per piece. With another count it would run
        // out of step with the output, so the test ends here instead.
        ASSERT_EQ(pieces.size(), count);
        totalPieces += count;
        double ours = 0;
        for (Polyline const& piece : pieces)
        {
            // The length covers the points between the ends, which are not compared one by one. A
            // piece of a single point adds 0.
            for (std::size_t k = 1; k < piece.size(); ++k)
                ours += std::hypot(piece[k][0] - piece[k - 1][0], piece[k][1] - piece[k - 1][1]);
            double x0, y0, x1, y1;
            ASSERT_TRUE(in >> x0 >> y0 >> x1 >> y1);
            EXPECT_NEAR(piece.front()[0], x0, 2e-6);
            EXPECT_NEAR(piece.front()[1], y0, 2e-6);
            EXPECT_NEAR(piece.back()[0], x1, 2e-6);
            EXPECT_NEAR(piece.back()[1], y1, 2e-6);
        }
        EXPECT_NEAR(ours, length, 1e-5);
    }
    // Twelve lines must give more than twelve pieces, otherwise lines cut into several pieces
    // might not have been tried.
    EXPECT_GT(totalPieces, lines.size()); // the lines cross the slab several times
}
} // namespace
