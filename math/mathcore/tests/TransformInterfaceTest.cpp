/*
 * Checks the public point, vector and bounding box calls that transforms share, using an identity,
 * a matrix and two small hand-written transforms. The many overloads take points as objects,
 * arrays or loose coordinates, in float or double, and lead to the protected virtuals that a
 * concrete transform overrides. What happens on failure depends on the route: the double point
 * form hands the caller's own object to the virtual, while the converting forms work in a
 * temporary and copy it back, zeros included. The bool that ends the point calls marks the input
 * as a direction, which a translation must not move.
 */
#include "TransformTestHelpers.h"

#include "math/mathcore/M3DBoundingBox.h"
#include "math/mathcore/MMTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace transform_test;

// Shifts by (1, 0, 0) but refuses every point whose x is negative; has no matrix.
class PickyShift : public MMTransform
{
public:
    MMTransform* Clone() const override { return new PickyShift(*this); }
    // Returning false without touching the buffer is how a transform says that it has no matrix;
    // the default double conversion has to pass that answer on.
    bool ConvertToFloat16(float*) const override { return false; }
    bool Invert() override { return false; }
    bool IsIdentity() const override { return false; }

protected:
    // The test on x comes before the write, so a refused point leaves out exactly as the caller
    // had it. The failure tests below rely on that to tell the direct calls from those that go
    // through a temporary. Directions with a negative x are refused too.
    bool _Transform(MMPoint3d<double>& out, MMPoint3d<double> const& in, bool direction) const override
    {
        if (in.x < 0)
            return false;
        // The shift applies to points only: (2, 0, 0) becomes (3, 0, 0) as a point and stays (2,
        // 0, 0) as a direction.
        out = direction ? in : in + MMPoint3d<double>(1, 0, 0);
        return true;
    }
    bool _InverseTransform(MMPoint3d<double>&, MMPoint3d<double> const&, bool) const override
    {
        return false;
    }
};

// Has a float matrix only (a uniform scale by 2), to exercise the default double conversion.
class FloatOnly : public PickyShift
{
public:
    bool ConvertToFloat16(float* m) const override
    {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 array. Element 15 is the weight and
        // stays 1; a 2 there would cancel the scale when the point is divided by it.
        for (int i = 0; i < 16; ++i)
            m[i] = (i % 5 == 0) ? (i == 15 ? 1.0f : 2.0f) : 0.0f;
        return true;
    }
};

TEST(TransformInterface, IdentityMapsEveryForm)
{
    const MMTransformIdentity id;
    EXPECT_TRUE(id.IsIdentity());
    Vec p(1, 2, 3), q;
    EXPECT_TRUE(id.Transform(q, p, false));
    EXPECT_EQ(q, p);
    EXPECT_TRUE(id.InverseTransform(q, p, true));
    EXPECT_EQ(q, p);
    float f[3] = {4, 5, 6};
    EXPECT_TRUE(id.Transform(f, true));
    EXPECT_EQ(f[2], 6.0f);
    double x = 7, y = 8, z = 9;
    EXPECT_TRUE(id.InverseTransform(x, y, z, false));
    EXPECT_EQ(z, 9.0);
    double m[16];
    ASSERT_TRUE(id.ConvertToDouble16(m));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.0 : 0.0);
    float mf[16];
    ASSERT_TRUE(id.ConvertToFloat16(mf));
    EXPECT_EQ(mf[15], 1.0f);
    // A separate object is needed here because Invert changes the transform it is called on and id
    // is const.
    MMTransformIdentity copy;
    EXPECT_TRUE(copy.Invert());
    // The clone belongs to the caller. The dynamic_cast below makes sure that the concrete type
    // survives, not just the identity behaviour.
    std::unique_ptr<MMTransform> clone(id.Clone());
    EXPECT_TRUE(clone->IsIdentity());
    EXPECT_NE(dynamic_cast<MMTransformIdentity*>(clone.get()), nullptr);
}

// The double point form supplies the reference result, and the other forms are held against it,
// first as points and then as directions. The inverse forms start from that result and must return
// to p.
TEST(TransformInterface, AllPointFormsAgree)
{
    MMTransformMatrix m;
    m.MakeRotationXYZ(Vec(1, 2, 3), 10, 20, 30);
    const Vec p(4, -5, 6);
    for (bool direction : {false, true})
    {
        Vec expected;
        ASSERT_TRUE(m.Transform(expected, p, direction));
        Vec inPlace = p;
        m.Transform(inPlace, direction);
        EXPECT_EQ(inPlace, expected);
        double outD[3];
        const double inD[3] = {p.x, p.y, p.z};
        m.Transform(outD, inD, direction);
        // A tolerance of zero is deliberate: the double forms differ only in how coordinates are
        // passed, so not even a rounding difference is accepted.
        ExpectPointNear(Vec(outD), expected, 0.0, "double arrays");
        double d3[3] = {p.x, p.y, p.z};
        m.Transform(d3, direction);
        ExpectPointNear(Vec(d3), expected, 0.0, "double array in place");
        m.Transform(outD, p.x, p.y, p.z, direction);
        ExpectPointNear(Vec(outD), expected, 0.0, "double values");
        double x = p.x, y = p.y, z = p.z;
        m.Transform(x, y, z, direction);
        ExpectPointNear(Vec(x, y, z), expected, 0.0, "double references");

        const MMPoint3d<float> pf(p);
        // The reference is narrowed to float before comparing, so that both sides have lost the
        // same digits. Near 6, neighbouring floats lie about 5e-7 apart, which 1e-5 covers with
        // room to spare.
        const MMPoint3d<float> ef(expected);
        MMPoint3d<float> outF;
        m.Transform(outF, pf, direction);
        ExpectPointNear(Vec(outF), Vec(ef), 1e-5, "float points");
        MMPoint3d<float> inPlaceF = pf;
        m.Transform(inPlaceF, direction);
        ExpectPointNear(Vec(inPlaceF), Vec(ef), 1e-5, "float point in place");
        float fo[3];
        m.Transform(fo, pf.Data(), direction);
        ExpectPointNear(Vec(fo[0], fo[1], fo[2]), Vec(ef), 1e-5, "float arrays");
        float f3[3] = {pf.x, pf.y, pf.z};
        m.Transform(f3, direction);
        ExpectPointNear(Vec(f3[0], f3[1], f3[2]), Vec(ef), 1e-5, "float array in place");
        m.Transform(fo, pf.x, pf.y, pf.z, direction);
        ExpectPointNear(Vec(fo[0], fo[1], fo[2]), Vec(ef), 1e-5, "float values");
        float fx = pf.x, fy = pf.y, fz = pf.z;
        m.Transform(fx, fy, fz, direction);
        ExpectPointNear(Vec(fx, fy, fz), Vec(ef), 1e-5, "float references");
        EXPECT_EQ(m(pf, direction), outF);
        EXPECT_EQ(m(p, direction), expected);

        // and back through every inverse form
        Vec back;
        m.InverseTransform(back, expected, direction);
        ExpectPointNear(back, p, 1e-14, "inverse");
        Vec backInPlace = expected;
        m.InverseTransform(backInPlace, direction);
        ExpectPointNear(backInPlace, p, 1e-14, "inverse in place");
        // This starts from a result already rounded to float, so the error of that rounding is
        // carried back through the inverse and p can only be met to float accuracy.
        MMPoint3d<float> backF = ef;
        m.InverseTransform(backF, direction);
        ExpectPointNear(Vec(backF), p, 1e-5, "inverse float point in place");
        double bx = expected.x, by = expected.y, bz = expected.z;
        m.InverseTransform(bx, by, bz, direction);
        ExpectPointNear(Vec(bx, by, bz), p, 1e-14, "inverse references");
        float bf[3] = {ef.x, ef.y, ef.z};
        m.InverseTransform(bf, direction);
        ExpectPointNear(Vec(bf[0], bf[1], bf[2]), p, 1e-5, "inverse float array");
        double const inBack[3] = {expected.x, expected.y, expected.z};
        double outBack[3];
        m.InverseTransform(outBack, inBack, direction);
        ExpectPointNear(Vec(outBack), p, 1e-14, "inverse double arrays");
        double backD3[3] = {expected.x, expected.y, expected.z};
        m.InverseTransform(backD3, direction);
        ExpectPointNear(Vec(backD3), p, 1e-14, "inverse double array in place");
        m.InverseTransform(outBack, expected.x, expected.y, expected.z, direction);
        ExpectPointNear(Vec(outBack), p, 1e-14, "inverse double values");
        MMPoint3d<float> outF2;
        m.InverseTransform(outF2, ef, direction);
        ExpectPointNear(Vec(outF2), p, 1e-5, "inverse float points");
        float const inF[3] = {ef.x, ef.y, ef.z};
        float of[3];
        m.InverseTransform(of, inF, direction);
        ExpectPointNear(Vec(of[0], of[1], of[2]), p, 1e-5, "inverse float arrays");
        m.InverseTransform(of, ef.x, ef.y, ef.z, direction);
        ExpectPointNear(Vec(of[0], of[1], of[2]), p, 1e-5, "inverse float values");
        float gx = ef.x, gy = ef.y, gz = ef.z;
        m.InverseTransform(gx, gy, gz, direction);
        ExpectPointNear(Vec(gx, gy, gz), p, 1e-5, "inverse float references");
    }
}

// A scale by 0 cannot be undone, so each call returns false. The float point and the double array
// come back as zeros from the temporary, whereas the double point is passed directly and keeps (1,
// 2, 3).
TEST(TransformInterface, FailedInverseThroughTemporaryWritesZeros)
{
    MMTransformMatrix singular;
    singular.MakeScale1D(0);
    MMPoint3d<float> f(1, 2, 3);
    EXPECT_FALSE(singular.InverseTransform(f, false));
    EXPECT_EQ(f, MMPoint3d<float>(0, 0, 0));
    double d3[3] = {1, 2, 3};
    EXPECT_FALSE(singular.InverseTransform(d3, false));
    EXPECT_EQ(d3[0], 0.0);
    Vec d(1, 2, 3);
    EXPECT_FALSE(singular.InverseTransform(d, false));
    EXPECT_EQ(d, Vec(1, 2, 3));
}

// The call operator returns the mapped point by value and so has no bool left for a failure; it
// reports one by throwing.
TEST(TransformInterface, CallOperatorThrowsWhenTransformFails)
{
    const PickyShift t;
    EXPECT_EQ(t(Vec(1, 0, 0), false), Vec(2, 0, 0));
    // EXPECT_THROW would check the type only. Catching by hand gives access to the kind as well.
    try
    {
        t(Vec(-1, 0, 0), false);
        FAIL() << "no exception";
    }
    catch (MMTransformException const& e)
    {
        EXPECT_EQ(e.GetKind(), MMTransformException::TransformFailed);
    }
    EXPECT_THROW(t(MMPoint3d<float>(-1, 0, 0), true), MMTransformException);
    Vec out(9, 9, 9);
    EXPECT_FALSE(t.Transform(out, Vec(-1, 0, 0), false));
    EXPECT_EQ(out, Vec(9, 9, 9)); // direct form: left as the transform left it
    float f[3] = {-1, 0, 0};
    EXPECT_FALSE(t.Transform(f, false));
    EXPECT_EQ(f[0], 0.0f); // temporary form: zeros
}

TEST(TransformInterface, ConvertToDouble16DefaultWidensTheFloatMatrix)
{
    double m[16] = {};
    // 42 is a marker: if the float conversion fails, the default must return before it writes
    // anything.
    m[0] = 42;
    EXPECT_FALSE(PickyShift().ConvertToDouble16(m));
    EXPECT_EQ(m[0], 42.0);
    ASSERT_TRUE(FloatOnly().ConvertToDouble16(m));
    EXPECT_EQ(m[0], 2.0);
    EXPECT_EQ(m[15], 1.0);
    EXPECT_EQ(m[1], 0.0);
}

TEST(TransformInterface, VectorForms)
{
    const PickyShift t;
    std::vector<Vec> empty, out{{5, 5, 5}};
    // Nothing to transform counts as success, and the output shrinks to match the input even
    // though it held a point.
    EXPECT_TRUE(t.Transform(empty));
    EXPECT_TRUE(t.Transform(out, empty));
    EXPECT_TRUE(out.empty());

    // The middle point is refused. Index 0 has become (1, 0, 0) by then, and index 2 still holds
    // the zeros of a freshly sized vector.
    std::vector<Vec> points{{0, 0, 0}, {-1, 0, 0}, {2, 0, 0}};
    EXPECT_FALSE(t.Transform(out, points));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], Vec(1, 0, 0));
    EXPECT_EQ(out[2], Vec(0, 0, 0)); // not reached after the failure
    // The stale vector already has the right length, so resizing alone would leave its nines
    // standing.
    std::vector<Vec> stale{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}};
    EXPECT_FALSE(t.Transform(stale, points));
    EXPECT_EQ(stale[2], Vec(0, 0, 0)) << "the output is cleared first, not overwritten in place";

    std::vector<Vec> inPlace = points;
    EXPECT_TRUE(t.Transform(inPlace)); // failures are ignored in place
    EXPECT_EQ(inPlace[0], Vec(1, 0, 0));
    EXPECT_EQ(inPlace[1], Vec(-1, 0, 0));
    EXPECT_EQ(inPlace[2], Vec(3, 0, 0));

    // The same vector as input and output keeps its points.
    std::vector<Vec> same{{1, 0, 0}, {2, 0, 0}};
    // Clearing the output first would also wipe the input here, so the call must cope with both
    // being one vector.
    EXPECT_TRUE(t.Transform(same, same));
    ASSERT_EQ(same.size(), 2u);
    EXPECT_EQ(same[1], Vec(3, 0, 0));
}

TEST(TransformInterface, BoundingBoxOfARotatedBox)
{
    MMTransformMatrix m;
    // A quarter turn about z sends (x, y) to (-y, x): y from 0 to 2 becomes x from -2 to 0, and x
    // from 0 to 1 becomes y from 0 to 1.
    m.MakeRotationXYZ(0, 0, 90);
    float xMin, xMax, yMin, yMax, zMin, zMax;
    ASSERT_TRUE(m.TransformBoundingBox(xMin, xMax, yMin, yMax, zMin, zMax, 0, 1, 0, 2, 0, 3));
    EXPECT_NEAR(xMin, -2, 1e-6);
    EXPECT_NEAR(xMax, 0, 1e-6);
    EXPECT_NEAR(yMin, 0, 1e-6);
    EXPECT_NEAR(yMax, 1, 1e-6);
    EXPECT_NEAR(zMin, 0, 1e-6);
    EXPECT_NEAR(zMax, 3, 1e-6);

    M3DBoundingBox<float> box(0, 1, 0, 2, 0, 3);
    ASSERT_TRUE(m.TransformBoundingBox(box));
    // The box is indexed as minimum and maximum per axis, so 0 and 1 belong to x, 3 is the largest
    // y and 5 the largest z.
    EXPECT_NEAR(box[0], -2, 1e-6);
    EXPECT_NEAR(box[1], 0, 1e-6);
    EXPECT_NEAR(box[3], 1, 1e-6);
    EXPECT_NEAR(box[5], 3, 1e-6);

    MMTransformMatrix r;
    r.MakeRotationXYZ(0, 0, 45);
    // Corner (1, -1) lands on (sqrt 2, 0). Turning just the corners (-1, -1) and (1, 1) would give
    // x = 0 twice, a box without width.
    M3DBoundingBox<float> square(-1, 1, -1, 1, 0, 0);
    ASSERT_TRUE(r.TransformBoundingBox(square));
    EXPECT_NEAR(square[1], std::sqrt(2.0f), 1e-6);
    EXPECT_NEAR(square[2], -std::sqrt(2.0f), 1e-6);

    // Turned 45 degrees about x, the extremes in y and z come from corners that mix y and z.
    MMTransformMatrix tilt;
    tilt.MakeRotationXYZ(45, 0, 0);
    M3DBoundingBox<float> slab(0, 1, 0, 2, 0, 3);
    ASSERT_TRUE(tilt.TransformBoundingBox(slab));
    // h is both the sine and the cosine of 45 degrees, so y' = h(y - z) and z' = h(y + z). The
    // smallest y' comes from (0, 3), the largest from (2, 0), and the largest z' from (2, 3).
    float const h = static_cast<float>(std::sqrt(0.5));
    EXPECT_NEAR(slab[2], -3 * h, 1e-6);
    EXPECT_NEAR(slab[3], 2 * h, 1e-6);
    EXPECT_NEAR(slab[4], 0, 1e-6);
    EXPECT_NEAR(slab[5], 5 * h, 1e-6);
}

// The corners with x = -1 are refused, and the box must not be left half updated. The second box
// starts at x = 0, which is still accepted, and moves to 1 through 2.
TEST(TransformInterface, BoundingBoxFailureLeavesOutputs)
{
    const PickyShift t;
    M3DBoundingBox<float> box(-1, 1, 0, 1, 0, 1);
    EXPECT_FALSE(t.TransformBoundingBox(box));
    EXPECT_EQ(box[0], -1.0f);
    EXPECT_EQ(box[1], 1.0f);
    M3DBoundingBox<float> fine(0, 1, 0, 1, 0, 1);
    EXPECT_TRUE(t.TransformBoundingBox(fine));
    EXPECT_EQ(fine[0], 1.0f);
    EXPECT_EQ(fine[1], 2.0f);
}

// A default box has its minimum above its maximum, which sets it apart from a box around a single
// point, where the two are equal.
TEST(TransformInterface, EmptyMeshBoxIsEmpty)
{
    const M3DBoundingBox<float> box;
    EXPECT_GT(box[0], box[1]);
    EXPECT_GT(box[4], box[5]);
}

} // namespace
