/*
 * Exercises the mapping of 64-bit integer coordinates through transformations, from single points
 * up to contours, vector blocks and layers. Mapped results are compared as exact integers, so the
 * truncation towards zero after the floating-point step is part of what is expected. Affine
 * matrices cover rotation, shift and conversion from a 3D matrix, while the quadratic Bend
 * supplies the curvature that makes subdivision insert points. Later tests pair that bend with
 * different tolerances to pin down when an edge is halved.
 */
#include "SliceTestSupport.h"

#include "slices/slicedata/M2DSliceTransformation.h"

#include "math/mathcore/MMTransformMatrix.h"

#include <cmath>
#include <limits>

using namespace M2DSliceUtilities;

namespace
{
using P = std::pair<std::int64_t, std::int64_t>;
}
namespace
{
// Takes the coordinates by value because TransformPoint overwrites its arguments; the caller's
// numbers stay as they were and the result can be compared with a P.
std::pair<std::int64_t, std::int64_t> Map(iTransformation const& t, std::int64_t x, std::int64_t y)
{
    TransformPoint(t, x, y);
    return {x, y};
}

// A transformation that bends straight lines: y grows with x squared.
class Bend : public iTransformation
{
protected:
    iTransformation* _Clone() const override { return new Bend(*this); }
    void _Transform(double& x, double& y) const override { y += x * x / 1000.0; }
};
} // namespace

TEST(SliceTransformation, QuarterTurnsAndTruncation)
{
    TransformationMatrix r90, r180, r270, rot90, half;
    r90.MakeRotation90();
    r180.MakeRotation180();
    r270.MakeRotation270();
    rot90.MakeRotation(90);
    // A half-unit shift shows that the result is cut towards zero, not floored: (-1, -1) becomes
    // (-0.5, -1.5) and then (0, -1), where flooring would give (-1, -2).
    half.MakeTranslation(0.5, -0.5);
    struct Row
    {
        TransformationMatrix const* t;
        std::int64_t x, y, ex, ey;
    } const rows[] = {
        {&r90, 10, 0, 0, -10},  {&rot90, 10, 0, 0, -10}, {&r180, 10, 3, -10, -3}, {&r270, 10, 0, 0, 10},
        {&half, 1, 1, 1, 0},    {&half, -1, -1, 0, -1},
    };
    for (auto const& row : rows)
        EXPECT_EQ(Map(*row.t, row.x, row.y), P(row.ex, row.ey)) << row.x << "," << row.y;
}

TEST(SliceTransformation, MakeRotationMatchesClosedForm)
{
    for (double angle : {0.0, 15.0, 30.0, 45.0, 60.0, 120.0, 200.0, -33.0, 359.0})
    {
        TransformationMatrix t;
        t.MakeRotation(angle);
        double const theta = angle * 3.141592653589793 / 180.0;
        std::int64_t const x = 100000, y = -25000;
        // Positive angles turn clockwise when y points up. For 30 degrees, (100000, -25000) gives
        // 86602.54 - 12500 = 74102.54 and -50000 - 21650.64 = -71650.64, truncated to (74102,
        // -71650).
        double ex = std::cos(theta) * x + std::sin(theta) * y;
        double ey = -std::sin(theta) * x + std::cos(theta) * y;
        auto [mx, my] = Map(t, x, y);
        EXPECT_EQ(mx, static_cast<std::int64_t>(std::trunc(ex))) << angle;
        EXPECT_EQ(my, static_cast<std::int64_t>(std::trunc(ey))) << angle;
    }
}

TEST(SliceTransformation, IsTranslation)
{
    TransformationMatrix t;
    t.MakeTranslation(3, 4);
    double dx = 0, dy = 0;
    EXPECT_TRUE(t.IsTranslation(dx, dy));
    EXPECT_EQ(dx, 3);
    EXPECT_EQ(dy, 4);
    // The off-diagonal term is compared with zero exactly: even 1e-300 stops the matrix from
    // counting as a translation. The 99 set below shows that dx is not written on failure.
    t.b = 1e-300;
    dx = dy = 99;
    EXPECT_FALSE(t.IsTranslation(dx, dy));
    EXPECT_EQ(dx, 99);
}

TEST(SliceTransformation, ConvertTransformMatrix)
{
    TransformationMatrix out;
    // A recognisable value that a rejected conversion must leave in place; the shift of 5 along z
    // has no counterpart in the 2D matrix.
    out.a = 7;
    MMTransformMatrix moveZ;
    moveZ.MakeTranslation(MMPoint3d<double>(0, 0, 5));
    EXPECT_FALSE(ConvertTransformMatrix(moveZ, out));
    EXPECT_EQ(out.a, 7);
    MMTransformMatrix m;
    // Sixteen values in row order, with the translation in the fourth column. The z scale of 2
    // does not stop the conversion, unlike the z shift above.
    double const values[16] = {1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    ASSERT_TRUE(m.MakeFromDouble16(values));
    ASSERT_TRUE(ConvertTransformMatrix(m, out));
    EXPECT_EQ(out.a, 1);
    EXPECT_EQ(out.d, 1);
    EXPECT_EQ(out.b, 0);
    EXPECT_EQ(out.tx, 3);
    EXPECT_EQ(out.ty, 0);
    // The rows read x' = y + 4 and y' = -x - 2, so (10, 0) goes to (4, -12).
    double const rot[16] = {0, 1, 0, 4, -1, 0, 0, -2, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_TRUE(m.MakeFromDouble16(rot));
    ASSERT_TRUE(ConvertTransformMatrix(m, out));
    EXPECT_EQ(Map(out, 10, 0), P(4, -12));
}

TEST(SliceTransformation, VectorOfTransformations)
{
    TransformationVector empty;
    EXPECT_EQ(Map(empty, 5, 6), P(5, 6));
    TransformationVector v;
    TransformationMatrix shift, turn;
    shift.MakeTranslation(1, 0);
    turn.MakeRotation90();
    v.AddTransformation(shift);
    v.AddTransformation(boost::shared_ptr<iTransformation const>(turn.Clone()));
    // Members apply in the order they were added: (0, 0) shifts to (1, 0), then turns to (0, -1).
    // The other order would turn the origin onto itself and end at (1, 0).
    EXPECT_EQ(Map(v, 0, 0), P(0, -1));
    std::unique_ptr<iTransformation> clone(v.Clone());
    v.Reset();
    EXPECT_EQ(Map(*clone, 0, 0), P(0, -1));
}

TEST(SliceTransformation, TruncationIsDefinedOutsideTheRange)
{
    EXPECT_EQ(TruncateToInt64(2.7, 0), 2);
    EXPECT_EQ(TruncateToInt64(-2.7, 0), -2);
    // The second argument is what NaN yields. Values beyond the 64-bit range are clamped to the
    // nearest limit, because a plain cast of them is undefined behaviour in C++.
    EXPECT_EQ(TruncateToInt64(std::nan(""), 17), 17);
    EXPECT_EQ(TruncateToInt64(1e300, 0), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(TruncateToInt64(-1e300, 0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(TruncateToInt64(std::numeric_limits<double>::infinity(), 0), std::numeric_limits<std::int64_t>::max());
}

TEST(SliceTransformation, ExtremesStartValuesAndWideCoordinates)
{
    M2DSliceContourLayer empty;
    std::int64_t a, b, c, d;
    // With no points the start values come back, the 32-bit limits with minimum above maximum,
    // which a caller can recognise as empty.
    GetExtremes(empty, a, b, c, d);
    EXPECT_EQ(a, 2147483647);
    EXPECT_EQ(b, 2147483647);
    EXPECT_EQ(c, -2147483648LL);
    EXPECT_EQ(d, -2147483648LL);
    M2DSliceContourLayer wide;
    AddContour(wide, {{5000000000LL, -5000000000LL}, {6000000000LL, -4000000000LL}});
    // The smallest x, 5000000000, is above the start value 2147483647, and the largest y,
    // -4000000000, is below -2147483648. A running minimum or maximum seeded with the start values
    // would keep them.
    GetExtremes(wide, a, b, c, d);
    EXPECT_EQ(a, 5000000000LL);
    EXPECT_EQ(b, -5000000000LL);
    EXPECT_EQ(c, 6000000000LL);
    EXPECT_EQ(d, -4000000000LL);
    M2DSliceXYArea area;
    M2DSliceVectorBlock block;
    block.emplace_back(1, 2, -3, 4);
    GetExtremes(block, area);
    EXPECT_EQ(area.minX, -3);
    EXPECT_EQ(area.maxX, 1);
    EXPECT_EQ(area.minY, 2);
    EXPECT_EQ(area.maxY, 4);
    TransformationMatrix shift;
    shift.MakeTranslation(10, 0);
    GetExtremes(block, a, b, c, d, shift);
    EXPECT_EQ(a, 7);
    EXPECT_EQ(c, 11);
}

TEST(SliceTransformation, SubdivisionRules)
{
    TransformationMatrix turn;
    turn.MakeRotation(30);
    TransformOptions refine{true, 10};
    // The flag alone does not bring subdivision about: with a tolerance of 0 only the given points
    // are mapped.
    TransformOptions pointwise{true, 0};
    int marker = 0;
    {
        // Tolerance 0: point by point, data words kept.
        M2DSliceContour c;
        c.AppendPoint(0, 0, &marker);
        c.AppendPoint(1000, 0);
        Transform(c, Bend(), pointwise);
        EXPECT_EQ(c.GetFirstPoint()->data, &marker);
        EXPECT_EQ(c.GetNumPoints(), 2u);
    }
    {
        // Affine maps add no points; data words are emptied by the rebuild.
        M2DSliceContour c;
        c.AppendPoint(0, 0, &marker);
        c.AppendPoint(100000, 0);
        c.AppendPoint(100000, 100000);
        // The edges are at least 100000 long, far above the tolerance of 10, so it is the
        // straightness test that keeps them whole: a rotated midpoint stays on the rotated chord
        // apart from truncation.
        Transform(c, turn, refine);
        EXPECT_EQ(c.GetNumPoints(), 3u);
        EXPECT_EQ(c.GetFirstPoint()->data, nullptr);
    }
    {
        // Open contour: p0, p1 (with inserted points) and p2 once.
        M2DSliceContour c;
        c.SetClosed(false);
        c.AppendPoint(0, 0);
        c.AppendPoint(1000, 0);
        c.AppendPoint(1000, 1000);
        Transform(c, Bend(), refine);
        Points p = PointsOf(c);
        EXPECT_GT(p.size(), 3u);
        EXPECT_EQ(p.front(), P(0, 0));
        EXPECT_EQ(p.back(), P(1000, 2000));
        EXPECT_EQ(std::count(p.begin(), p.end(), P(1000, 2000)), 1);
    }
    {
        // Closed contour: no extra copy of the first point.
        M2DSliceContour c;
        c.AppendPoint(0, 0);
        c.AppendPoint(1000, 0);
        c.AppendPoint(0, 1000);
        Transform(c, Bend(), refine);
        Points p = PointsOf(c);
        EXPECT_EQ(std::count(p.begin(), p.end(), P(0, 0)), 1);
    }
    {
        M2DSliceVectorBlock block;
        block.emplace_back(0, 0, 1000, 0);
        block.emplace_back(0, 0, 0, 5);
        Transform(block, Bend(), refine);
        EXPECT_GT(block.size(), 2u);
        EXPECT_EQ(block.back(), M2DSliceVector(0, 0, 0, 5));
        // Checks that the pieces of the first vector join up. The bound leaves out the last pair,
        // since the second vector starts afresh at (0, 0).
        for (std::size_t i = 0; i + 2 < block.size(); ++i)
            EXPECT_EQ(block[i].x2, block[i + 1].x1);
    }
}

// Under y' = y + x^2 / 1000 with a tolerance of 100: the edge (0, 0)-(1000, 0) has its transformed
// midpoint (500, 250) 177 off the chord, so it is halved; each half's midpoint lies 56 off its chord,
// so both halves are kept, first half first. A vertical edge is never bent.
TEST(SliceTransformation, SubdivisionSplitsWhereTheMidpointStraysByTheTolerance)
{
    TransformOptions const refine{true, 100};
    {
        M2DSliceVectorBlock block;
        block.emplace_back(0, 0, 1000, 0);
        Transform(block, Bend(), refine);
        ASSERT_EQ(block.size(), 2u);
        EXPECT_EQ(block[0], M2DSliceVector(0, 0, 500, 250));
        EXPECT_EQ(block[1], M2DSliceVector(500, 250, 1000, 1000));
    }
    {
        // With a tolerance of 200 the first test passes: one vector, its ends mapped.
        M2DSliceVectorBlock block;
        block.emplace_back(0, 0, 1000, 0);
        Transform(block, Bend(), TransformOptions{true, 200});
        ASSERT_EQ(block.size(), 1u);
        EXPECT_EQ(block[0], M2DSliceVector(0, 0, 1000, 1000));
    }
    {
        // A midpoint exactly the tolerance (250) off its chord is not close enough: halved.
        M2DSliceVectorBlock block;
        block.emplace_back(1000, 0, 0, 1000);
        Transform(block, Bend(), TransformOptions{true, 250});
        ASSERT_EQ(block.size(), 2u);
        EXPECT_EQ(block[0], M2DSliceVector(1000, 1000, 500, 750));
        EXPECT_EQ(block[1], M2DSliceVector(500, 750, 0, 1000));
    }
    {
        // The length that is held against the tolerance is the whole untransformed edge's: 9000 is not
        // below 5000, the midpoint (0, 0) lies 20250 off the chord, and the halves, 4500 long, are kept.
        M2DSliceVectorBlock block;
        block.emplace_back(-4500, 0, 4500, 0);
        Transform(block, Bend(), TransformOptions{true, 5000});
        ASSERT_EQ(block.size(), 2u);
        EXPECT_EQ(block[0], M2DSliceVector(-4500, 20250, 0, 0));
        EXPECT_EQ(block[1], M2DSliceVector(0, 0, 4500, 20250));
        // An edge exactly as long as the tolerance is not shorter than it.
        M2DSliceVectorBlock even;
        // The ends rise to 6250 while the midpoint stays at 0, so the distance test asks for a
        // split; treating a length of 5000 as short enough would leave one vector.
        even.emplace_back(-2500, 0, 2500, 0);
        Transform(even, Bend(), TransformOptions{true, 5000});
        EXPECT_EQ(even.size(), 2u);
    }
    {
        M2DSliceContour c;
        c.SetClosed(false);
        c.AppendPoint(0, 0);
        c.AppendPoint(1000, 0);
        c.AppendPoint(1000, 1000);
        Transform(c, Bend(), refine);
        // On the vertical edge both ends and the midpoint rise by the same 1000, so it gains no
        // point and only its end is appended.
        EXPECT_EQ(PointsOf(c), (Points{{0, 0}, {500, 250}, {1000, 1000}, {1000, 2000}}));
    }
    {
        // The edge (1000, 0)-(0, 1000) maps onto y = 1000 with its midpoint 250 below: halved.
        M2DSliceContour c;
        c.AppendPoint(0, 0);
        c.AppendPoint(1000, 0);
        c.AppendPoint(0, 1000);
        Transform(c, Bend(), refine);
        EXPECT_EQ(PointsOf(c), (Points{{0, 0}, {500, 250}, {1000, 1000}, {500, 750}, {0, 1000}}));
    }
}

TEST(SliceTransformation, TranslateLayers)
{
    M2DSliceContourLayer contours;
    AddContour(contours, {{1, 1}});
    M2DSliceVectorLayer vectors;
    vectors.AddNewBlock()->emplace_back(0, 0, 1, 1);
    M2DSlicePointLayer points;
    points.AddNewBlock()->push_back({2, 3});
    // Each layer kind is shifted by the same call, and a vector moves at both ends: (0, 0)-(1, 1)
    // becomes (10, -10)-(11, -9).
    Translate(contours, 10, -10);
    Translate(vectors, 10, -10);
    Translate(points, 10, -10);
    EXPECT_EQ(PointsOf(*contours.GetFirstContour()), (Points{{11, -9}}));
    EXPECT_EQ(vectors.GetFirstBlock()->at(0), M2DSliceVector(10, -10, 11, -9));
    EXPECT_EQ((*points.GetFirstBlock())[0].x, 12);
}
