/*
 * Checks coordinate frames: how their axes are set, completed and normalised, and how points move
 * between global and local coordinates. Local coordinates are the products of each axis with the
 * offset from the frame's position. The frame caches a translation that depends on both axes and
 * position, so many tests change one of them and then transform a point, where a stale cache would
 * show. Random frames check the matrices against each other and against the axes.
 */
#include "TransformTestHelpers.h"

#include "math/mathcore/M2DAxesBinded.h"
#include "math/mathcore/M3DAxesBinded.h"
#include "math/mathcore/MFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using namespace transform_test;

TEST(Axes, DefaultsAndLocalCoordinates)
{
    M3DAxesBinded frame;
    EXPECT_EQ(frame.GetXAxis(), Vec(1, 0, 0));
    EXPECT_EQ(frame.GetZAxis(), Vec(0, 0, 1));
    frame.SetAxesPosition(Vec(1, 2, 3));
    Vec out;
    frame._TransformPointToLocalSystem(out, Vec(1, 2, 3));
    EXPECT_EQ(out, Vec(0, 0, 0));
    // A vector has no location, so the position (1, 2, 3) must not be subtracted here as it was
    // for the point above.
    frame._TransformVectorToLocalSystem(out, Vec(1, 2, 3));
    EXPECT_EQ(out, Vec(1, 2, 3));
    Vec v(1, 2, 3);
    frame._TransformVectorToLocalSystem(v);
    EXPECT_EQ(v, out);
    // The result equals the input although the frame sits at (1, 2, 3), so the position plays no
    // part in this call.
    frame.TransformPoint(out, Vec(1, 2, 3));
    EXPECT_EQ(out, Vec(1, 2, 3));
    Vec q(2, 2, 3);
    frame._TransformPointToLocalSystem(q);
    EXPECT_EQ(q, Vec(1, 0, 0));
}

TEST(Axes, GeneratedAxesAreUnit)
{
    M3DAxesBinded frame;
    // The missing axis is z cross x, which keeps the frame right-handed: (0, 0, 1) x (1, 0, 0) =
    // (0, 1, 0).
    frame.SetXZAxes(Vec(1, 0, 0), Vec(0, 0, 1));
    EXPECT_EQ(frame.GetYAxis(), Vec(0, 1, 0));
    frame.SetXZAxes(Vec(2, 0, 0), Vec(0, 1, 1));
    // (0, 1, 1) x (2, 0, 0) is (0, 2, -2), about 2.83 long, so this fails unless the result is
    // normalised.
    EXPECT_NEAR(frame.GetYAxis().Length(), 1.0, 1e-15);
    frame.SetXYAxes(Vec(0, 3, 0), Vec(-1, 0, 0));
    EXPECT_EQ(frame.GetZAxis(), Vec(0, 0, 1));
    frame.SetYZAxes(Vec(0, 1, 0), Vec(0, 0, 5));
    EXPECT_EQ(frame.GetXAxis(), Vec(1, 0, 0));
    frame.SetXAxis(Vec(0, 0, -4));
    EXPECT_EQ(frame.GetXAxis(), Vec(0, 0, -1));
}

// Each axis setter normalises its vector, leaves the other axes and keeps local coordinates measured
// from the frame's position.
TEST(Axes, AxisSettersKeepLocalCoordinatesFromThePosition)
{
    M3DAxesBinded frame;
    frame.SetAxesPosition(Vec(1, 2, 3));
    Vec out;
    frame.SetYAxis(Vec(0, 0, 2));
    EXPECT_EQ(frame.GetYAxis(), Vec(0, 0, 1));
    EXPECT_EQ(frame.GetXAxis(), Vec(1, 0, 0));
    // y and z now both point along global z, as a single setter does not rebuild the others. The
    // offset (1, 0, 1) therefore gives 1 on each of the three axes.
    frame._TransformPointToLocalSystem(out, Vec(2, 2, 4));
    EXPECT_EQ(out, Vec(1, 1, 1));
    frame.SetZAxis(Vec(0, -3, 0));
    EXPECT_EQ(frame.GetZAxis(), Vec(0, -1, 0));
    EXPECT_EQ(frame.GetYAxis(), Vec(0, 0, 1));
    frame._TransformPointToLocalSystem(out, Vec(1, 3, 5));
    // The offset is (0, 1, 2): 0 along x, 2 along y = (0, 0, 1), and -1 along z = (0, -1, 0).
    EXPECT_EQ(out, Vec(0, 2, -1));
    frame.SetXAxis(Vec(0, 5, 0));
    frame._TransformPointToLocalSystem(out, Vec(1, 3, 5));
    EXPECT_EQ(out, Vec(1, 2, -1));
    frame.SetXYZAxes(Vec(0, 2, 0), Vec(-3, 0, 0), Vec(0, 0, 4));
    EXPECT_EQ(frame.GetXAxis(), Vec(0, 1, 0));
    EXPECT_EQ(frame.GetYAxis(), Vec(-1, 0, 0));
    EXPECT_EQ(frame.GetZAxis(), Vec(0, 0, 1));
    frame._TransformPointToLocalSystem(out, Vec(2, 2, 3));
    // The offset (1, 0, 0) lies against the new y axis (-1, 0, 0), hence -1 there.
    EXPECT_EQ(out, Vec(0, -1, 0));
    // The generated third axis refreshes the translation too: (2, 2, 3) lies 1 along global x.
    frame.SetXYAxes(Vec(0, 0, 2), Vec(1, 0, 0));
    frame._TransformPointToLocalSystem(out, Vec(2, 2, 3));
    EXPECT_EQ(out, Vec(0, 1, 0));
    frame.SetYZAxes(Vec(0, 0, 1), Vec(1, 0, 0));
    frame._TransformPointToLocalSystem(out, Vec(2, 2, 3));
    EXPECT_EQ(out, Vec(0, 0, 1));
    frame.SetXZAxes(Vec(1, 0, 0), Vec(0, 0, 1));
    frame._TransformPointToLocalSystem(out, Vec(2, 2, 3));
    EXPECT_EQ(out, Vec(1, 0, 0));
}

// z need not have unit length; the expected axes do.
struct NormalCase
{
    const char* what;
    Vec z, expectedX, expectedY;
};

// GoogleTest prints a failing parameter through this operator and would otherwise dump its bytes.
std::ostream& operator<<(std::ostream& os, NormalCase const& c)
{
    return os << c.what;
}

class AxesNormalTest : public ::testing::TestWithParam<NormalCase>
{
};

TEST_P(AxesNormalTest, CompletesARightHandedFrame)
{
    const NormalCase& c = GetParam();
    M3DAxesBinded frame;
    frame.SetNormal(c.z);
    ExpectPointNear(frame.GetXAxis(), c.expectedX, 1e-15, c.what);
    ExpectPointNear(frame.GetYAxis(), c.expectedY, 1e-15, c.what);
    // Also checks that z ended up normalised, since the product of two perpendicular unit axes has
    // length 1.
    ExpectPointNear(frame.GetXAxis().Cross(frame.GetYAxis()), frame.GetZAxis(), 1e-15, c.what);
    M3DAxesBinded byDirection;
    byDirection.SetDirection(c.z);
    ExpectPointNear(byDirection.GetXAxis(), c.expectedX, 1e-15, c.what);
    ExpectPointNear(byDirection.GetYAxis(), c.expectedY, 1e-15, c.what);
}

// In each case y is the unit normal crossed with x. For (3, 0, 4) that is (0.6, 0, 0.8) x (0, 1,
// 0) = (-0.8, 0, 0.6). For (1, 2, 0) the expected x is global x with its part along the normal
// removed, (0.8, -0.4, 0), scaled to unit length.
INSTANTIATE_TEST_SUITE_P(Axes, AxesNormalTest,
                         ::testing::Values(NormalCase{"up", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                                           NormalCase{"along x", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                           NormalCase{"along y", {0, 2, 0}, {1, 0, 0}, {0, 0, -1}},
                                           NormalCase{"in the xy plane",
                                                      {1, 2, 0},
                                                      {2 / std::sqrt(5.0), -1 / std::sqrt(5.0), 0},
                                                      {0, 0, -1}},
                                           NormalCase{"mostly x", {3, 0, 4}, {0, 1, 0}, {-0.8, 0, 0.6}},
                                           NormalCase{"diagonal in x and y",
                                                      {1, 1, 0},
                                                      {0, 0, 1},
                                                      {1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0}}));

TEST(Axes, MatricesAreInverseOfEachOther)
{
    // The fixed seed repeats the same twenty frames on each run, so a failure can be reproduced.
    std::mt19937_64 rng(9);
    std::normal_distribution<double> normal;
    for (int i = 0; i < 20; ++i)
    {
        M3DAxesBinded frame;
        frame.SetAxesPosition(Vec(normal(rng), normal(rng), normal(rng)) * 100.0);
        frame.SetDirection(Vec(normal(rng), normal(rng), normal(rng)));
        MMTransformMatrix toGlobal, toLocal;
        frame.GetTransformation(toGlobal);
        frame.GetTransformationTo(toLocal);
        MMTransformMatrix product = toGlobal * toLocal;
        // A default MMTransformMatrix serves as the identity here.
        ExpectElementsNear(Elements(product), Elements(MMTransformMatrix()), 1e-13);

        const Vec local(normal(rng), normal(rng), normal(rng));
        Vec global;
        toGlobal.Transform(global, local, false);
        // Rebuilt from the axes alone, so an error shared by both matrices, such as a transposed
        // rotation, cannot cancel out.
        const Vec expected = frame.GetAxesPosition() + frame.GetXAxis() * local.x +
                             frame.GetYAxis() * local.y + frame.GetZAxis() * local.z;
        ExpectPointNear(global, expected, 1e-12);
        Vec back, viaFrame;
        toLocal.Transform(back, global, false);
        frame._TransformPointToLocalSystem(viaFrame, global);
        ExpectPointNear(back, local, 1e-12);
        ExpectPointNear(viaFrame, local, 1e-12);
    }
}

TEST(Axes, CopyAndReset)
{
    M3DAxesBinded frame;
    frame.SetAxesPosition(Vec(5, 0, 0));
    frame.SetNormal(Vec(1, 0, 0));
    M3DAxesBinded copy(frame);
    M3DAxesBinded assigned;
    assigned = frame;
    Vec a, b;
    copy._TransformPointToLocalSystem(a, Vec(6, 1, 2));
    assigned._TransformPointToLocalSystem(b, Vec(6, 1, 2));
    EXPECT_EQ(a, b);
    // With the normal along x the axes are (0, 1, 0), (0, 0, 1) and (1, 0, 0). The offset from (5,
    // 0, 0) is (1, 1, 2), which reads (1, 2, 1) along them.
    EXPECT_EQ(a, Vec(1, 2, 1));
    // Resetting the axes keeps the cached translation consistent with the kept position.
    frame.GenerateXYZ();
    frame._TransformPointToLocalSystem(a, Vec(6, 1, 2));
    EXPECT_EQ(a, Vec(1, 1, 2));
    frame.Initialize();
    frame._TransformPointToLocalSystem(a, Vec(6, 1, 2));
    // Initialize clears the position as well as the axes, so local and global coordinates agree
    // again.
    EXPECT_EQ(a, Vec(6, 1, 2));
}

TEST(Axes, TwoDimensionalDefaults)
{
    M2DAxesBinded axes;
    axes.m_position = MMPoint2d<double>(3, 4);
    axes.m_xAxis = MMPoint2d<double>(0, 1);
    axes.Initialize();
    EXPECT_EQ(axes.m_position, MMPoint2d<double>(0, 0));
    EXPECT_EQ(axes.m_xAxis, MMPoint2d<double>(1, 0));
    EXPECT_EQ(axes.m_yAxis, MMPoint2d<double>(0, 1));
}

TEST(Axes, FrameAxes)
{
    MFrame<float> frame;
    frame[0] = MMPoint3d<float>(1, 1, 1);
    frame[1] = MMPoint3d<float>(3, 0, 4);
    EXPECT_EQ(frame._GetNormalisedAxis(1), MMPoint3d<float>(0.6f, 0, 0.8f));
    // Axis 2 was not set and is zero; normalising it must give zero and not a NaN from dividing by
    // its length.
    EXPECT_EQ(frame._GetNormalisedAxis(2), MMPoint3d<float>(0, 0, 0));
    EXPECT_FLOAT_EQ(frame[1].Length(), 5.0f); // the stored axis keeps its length
    MFrame<float> const& constant = frame;
    EXPECT_EQ(constant[1], MMPoint3d<float>(3, 0, 4));
    EXPECT_EQ(constant[0], MMPoint3d<float>(1, 1, 1));
    EXPECT_EQ(frame._GetNormalisedAxis(0), MMPoint3d<float>(1, 1, 1) / std::sqrt(3.0f));
}

} // namespace
