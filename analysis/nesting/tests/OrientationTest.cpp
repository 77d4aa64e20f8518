/*
 * Checks the 24 axis-aligned rotations against a handwritten table and against each other, through
 * their images of points, inverses, products, turned boxes and matrices. The tests share the table
 * returned by GetOrientations and address its elements by id, so the numbering itself is fixed
 * here. The point (1, 2, 3) serves as the probe because its three different magnitudes give it a
 * different image under each element.
 */
#include "analysis/nesting/voxel/Orientation.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

using NesterImpl::GetOrientations;
using NesterImpl::Orientation;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
P Turn(unsigned long id, P const& p)
{
    return GetOrientations().GetOrientation(id).ApplyTo(p);
}
bool Same(P const& a, P const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
} // namespace

TEST(Orientations, TableOfImagesAndInverses)
{
    // Image of (1, 2, 3) and inverse of every element, written out independently of the generator.
    struct Row { long x, y, z; unsigned long inverse; };
    // Rows stand in id order. Element 4 maps (x, y, z) to (z, y, -x), giving (3, 2, -1), and
    // element 12 maps that back to (1, 2, 3), so each names the other as its inverse.
    std::array<Row, 24> const rows{{{1, 2, 3, 0},    {-2, 1, 3, 3},   {-1, -2, 3, 2},  {2, -1, 3, 1},
                                    {3, 2, -1, 12},  {-2, 3, -1, 18}, {-3, -2, -1, 6}, {2, -3, -1, 20},
                                    {-1, 2, -3, 8},  {-2, -1, -3, 9}, {1, -2, -3, 10}, {2, 1, -3, 11},
                                    {-3, 2, 1, 4},   {-2, -3, 1, 22}, {3, -2, 1, 14},  {2, 3, 1, 16},
                                    {3, 1, 2, 15},   {-1, 3, 2, 17},  {-3, -1, 2, 5},  {1, -3, 2, 23},
                                    {-3, 1, -2, 7},  {-1, -3, -2, 21}, {3, -1, -2, 13}, {1, 3, -2, 19}}};
    auto const& set = GetOrientations();
    for (unsigned long i = 0; i < 24; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(set.GetOrientation(i).GetId(), i);
        EXPECT_TRUE(Same(Turn(i, {1, 2, 3}), {rows[i].x, rows[i].y, rows[i].z}));
        EXPECT_EQ(set.GetInverse(i).GetId(), rows[i].inverse);
        EXPECT_EQ(set.GetOrientation(i).Inverse().GetId(), rows[i].inverse);
        // Comparing with earlier elements only still covers each of the 276 pairs once.
        for (unsigned long j = 0; j < i; ++j)
            EXPECT_FALSE(set.GetOrientation(i) == set.GetOrientation(j));
    }
    EXPECT_TRUE(Same(Turn(1, {1, 0, 0}), {0, 1, 0}));
}

TEST(Orientations, ProductsComposeAndHaveIdentity)
{
    auto const& set = GetOrientations();
    P const p{1, 2, 3};
    for (unsigned long i = 0; i < 24; ++i)
    {
        EXPECT_EQ(set.GetProduct(i, 0).GetId(), i);
        EXPECT_EQ(set.GetProduct(0, i).GetId(), i);
        EXPECT_EQ(set.GetProduct(i, set.GetInverse(i).GetId()).GetId(), 0u);
        for (unsigned long j = 0; j < 24; ++j)
        {
            SCOPED_TRACE(testing::Message() << i << " then " << j);
            // The first index is turned first, and the order matters: 1 then 4 takes (1, 2, 3) to
            // (-2, 1, 3) and on to (3, 1, 2), element 16, while 4 then 1 ends at (-2, 3, -1),
            // element 5.
            Orientation const& c = set.GetProduct(i, j);
            EXPECT_TRUE(Same(Turn(j, Turn(i, p)), c.ApplyTo(p)));
            // Comparing addresses requires both routes to return the table's own element, not an
            // equal copy.
            EXPECT_EQ(&set.GetOrientation(j).ApplyTo(set.GetOrientation(i)), &c);
            // This overload overwrites its arguments, so it must not use a coordinate it has
            // already replaced.
            long x = 1, y = 2, z = 3;
            c.ApplyTo(x, y, z);
            EXPECT_TRUE(Same({x, y, z}, c.ApplyTo(p)));
        }
    }
}

TEST(Orientations, BoxesCoverTheTurnedCells)
{
    auto const& set = GetOrientations();
    M3DBoundingBox<long> const box(0, 2, 0, 3, 0, 4);
    // Element 1 maps (x, y) to (-y, x): the y range 0 to 3 becomes x from -3 to 0, with the ends
    // swapped so that the minimum stays first.
    auto const t = set.GetOrientation(1).ApplyTo(box);
    EXPECT_EQ((std::array<long, 6>{t[0], t[1], t[2], t[3], t[4], t[5]}), (std::array<long, 6>{-3, 0, 0, 2, 0, 4}));
    // Every cell of the box, turned as a cell (c on a negated axis becomes -c-1), lies in the turned box,
    // and the turned box has the same number of cells.
    for (unsigned long id = 0; id < 24; ++id)
    {
        auto const& o = set.GetOrientation(id);
        auto const b = o.ApplyTo(box);
        // Here 24 is the cell count 2 * 3 * 4, not the number of orientations.
        EXPECT_EQ((b[1] - b[0]) * (b[3] - b[2]) * (b[5] - b[4]), 24);
        for (long x = 0; x < 2; ++x)
            for (long y = 0; y < 3; ++y)
                for (long z = 0; z < 4; ++z)
                {
                    // Turning both opposite corners finds the cell's lower corner whatever the
                    // signs. Under element 1 a cell with y = 0 has corners at x = 0 and x = -1, so
                    // it becomes cell -1.
                    P const lo = o.ApplyTo(P{x, y, z});
                    P const hi = o.ApplyTo(P{x + 1, y + 1, z + 1});
                    for (int k = 0; k < 3; ++k)
                    {
                        long const cell = std::min(lo[k], hi[k]);
                        EXPECT_GE(cell, b[2 * k]);
                        EXPECT_LT(cell, b[2 * k + 1]);
                    }
                }
    }
}

TEST(Orientations, LookupCopyAndAssignment)
{
    auto const& set = GetOrientations();
    Orientation const copy(set.GetOrientation(17));
    EXPECT_EQ(set._GetOrientationId(copy), 17u);
    // Built from the set, it starts as the identity. Each turn maps (x, y) to (-y, x), so (1, 2)
    // goes through (-2, 1) and (-1, -2) to (2, -1), the image under element 3.
    Orientation odd(set);
    for (int i = 0; i < 3; ++i)
        Orientation::Orientations::_RotateXY90(odd); // three quarter turns about z are element 3
    EXPECT_EQ(set._GetOrientationId(odd), 3u);
    Orientation target(set);
    EXPECT_THROW(
        {
            try
            {
                target = copy;
            }
            catch (std::logic_error const& e)
            {
                EXPECT_STREQ(e.what(), "Not implemented");
                // Rethrowing lets EXPECT_THROW see the exception after its text has been checked.
                throw;
            }
        },
        std::logic_error);
}

TEST(Orientations, MatricesMatchTheSignedPermutations)
{
    auto const& set = GetOrientations();
    for (unsigned long id = 0; id < 24; ++id)
    {
        SCOPED_TRACE(id);
        // A transposed matrix would show up as the inverse: for element 1 it would give (2, -1, 3)
        // instead of (-2, 1, 3).
        MMTransformMatrix const m = set.GetOrientation(id).GetMatrix();
        MMPoint3d<double> out;
        m.Transform(out, MMPoint3d<double>(1.0, 2.0, 3.0), false);
        P const want = Turn(id, {1, 2, 3});
        EXPECT_NEAR(out.x, want.x, 1e-9);
        EXPECT_NEAR(out.y, want.y, 1e-9);
        EXPECT_NEAR(out.z, want.z, 1e-9);
    }
}
