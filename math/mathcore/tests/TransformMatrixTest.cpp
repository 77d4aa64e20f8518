/*
 * Checks the 4 x 4 matrix transform: how it is classified, inverted, multiplied, edited and
 * converted. A matrix holds its elements, a stored inverse, a flag telling whether that inverse is
 * valid, and a class tag such as Translation or Scale1D that decides which arithmetic is used. The
 * Make calls, the products and the translation edits keep these in step, while raw element writes
 * do not and need a reclassification and a new inverse afterwards. The helpers ClassOf, Elements
 * and ExpectInverseConsistent are used throughout to look at the tag, the numbers and the
 * agreement of both matrices.
 */
#include "TransformTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using namespace transform_test;

// A new matrix needs no setup: tag, flag and both sets of elements already describe the identity.
// The same object serves as input and output here, so mapping in place is covered too.
TEST(TransformMatrix, DefaultIsIdentity)
{
    MMTransformMatrix m;
    EXPECT_EQ(ClassOf(m), "Identity");
    EXPECT_TRUE(m.IsInversible());
    EXPECT_FALSE(m.IsHomogeneous());
    EXPECT_EQ(m.GetScale(), 1.0);
    Vec p(1.5, -2, 3);
    EXPECT_TRUE(m.Transform(p, false));
    EXPECT_EQ(p, Vec(1.5, -2, 3));
    EXPECT_TRUE(m.InverseTransform(p, true));
    EXPECT_EQ(p, Vec(1.5, -2, 3));
}

// One row of the classification table. The sixteen values go row by row, which puts the
// translation at indices 3, 7 and 11 and the weight at 15.
struct ClassCase
{
    const char* what;
    std::array<double, 16> rows;
    const char* expectedClass;
    // Also the expected return value of MakeFromDouble16, which computes the inverse as part of
    // loading.
    bool inversible;
    // True when the bottom row differs from 0 0 0 1, so that a mapped point has to be divided by
    // its fourth coordinate. A plain weight of 2 is enough.
    bool homogeneous;
};

// GoogleTest uses this operator to print a parameter, so a failing case shows up by its
// description instead of as raw bytes.
std::ostream& operator<<(std::ostream& os, ClassCase const& c)
{
    return os << c.what;
}

class TransformMatrixClassTest : public ::testing::TestWithParam<ClassCase>
{
};

// Loads one table row and checks that the return value, tag and flags agree. A singular matrix has
// no inverse to compare, so the last check is left out for it.
TEST_P(TransformMatrixClassTest, ClassAndInverse)
{
    const ClassCase& c = GetParam();
    MMTransformMatrix m;
    EXPECT_EQ(m.MakeFromDouble16(c.rows.data()), c.inversible);
    EXPECT_EQ(ClassOf(m), c.expectedClass);
    EXPECT_EQ(m.IsInversible(), c.inversible);
    EXPECT_EQ(m.IsHomogeneous(), c.homogeneous);
    if (c.inversible)
        ExpectInverseConsistent(m, 1e-14, c.what);
}

// Doubles just above 1 are about 2.2e-16 apart, so this is stored as a value some five steps away
// from 1: unequal in an exact comparison, equal in one with a small tolerance.
constexpr double kNearOne = 1.0 + 1e-15;

// Several rows pin down borders between classes. Identity needs exact ones, while Translation
// tolerates rounding. A diagonal matrix counts as a scale even with a -1 in it. OrthoGonal holds
// only without a translation; adding one makes the matrix General. The 0.6 and 0.8 case has
// columns of length 1, yet their dot product is 0.96, so equal lengths alone must not pass for a
// rotation. The row named projective is singular because its fourth column is all zeros, whereas
// swapping z with the weight can be undone.
INSTANTIATE_TEST_SUITE_P(
    TransformMatrix, TransformMatrixClassTest,
    ::testing::Values(
        ClassCase{
            "exact identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "Identity", true, false},
        ClassCase{"rounding off the identity",
                  {kNearOne, 0, 0, 0, 0, kNearOne, 0, 0, 0, 0, kNearOne, 0, 0, 0, 0, 1},
                  "Translation",
                  true,
                  false},
        ClassCase{
            "translation", {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, "Translation", true, false},
        ClassCase{
            "rigid motion", {0, -1, 0, 5, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "OrthoNormal", true, false},
        ClassCase{"reflection", {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "Scale3D", true, false},
        ClassCase{"reflection with rotation",
                  {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 7, 0, 0, 0, 1},
                  "OrthoNormal",
                  true,
                  false},
        ClassCase{
            "scaled rotation", {0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, "OrthoGonal", true, false},
        ClassCase{"scaled rotation with translation",
                  {0, -2, 0, 1, 2, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1},
                  "General",
                  true,
                  false},
        ClassCase{"uniform scale", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, "Scale1D", true, false},
        ClassCase{"axis scales", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, "Scale3D", true, false},
        ClassCase{"axis scales with a zero",
                  {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1},
                  "Scale3D",
                  false,
                  false},
        ClassCase{"zero row", {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 1}, "General", false, false},
        ClassCase{"unit columns, rows 1 and 2 not orthogonal",
                  {1, 0, 0, 0, 0, 0.6, 0.8, 0, 0, 0.8, 0.6, 0, 0, 0, 0, 1},
                  "General",
                  true,
                  false},
        ClassCase{"equal columns, rows 1 and 2 not orthogonal",
                  {5, 0, 0, 0, 0, 3, 4, 0, 0, 4, 3, 0, 0, 0, 0, 1},
                  "General",
                  true,
                  false},
        ClassCase{"scaled rotation, third column longer",
                  {0, -2, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1},
                  "General",
                  true,
                  false},
        ClassCase{"scaled rotation with a y translation",
                  {0, -2, 0, 0, 2, 0, 0, 1, 0, 0, 2, 0, 0, 0, 0, 1},
                  "General",
                  true,
                  false},
        ClassCase{"identity with a weight of 2",
                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2},
                  "General",
                  true,
                  true},
        ClassCase{"axis scales with a weight of 2",
                  {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 2},
                  "General",
                  true,
                  true},
        ClassCase{"projective in y", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1}, "General", true, true},
        ClassCase{"shear", {1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "General", true, false},
        ClassCase{"projective", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, "General", false, true},
        ClassCase{"invertible projective",
                  {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0},
                  "General",
                  true,
                  true}));

// The tag is Translation, so the inverse takes its diagonal as exactly 1 and only negates the
// shift. A numeric inversion would give slightly less than 1, which the tolerance of zero would
// reject.
TEST(TransformMatrix, NearIdentityTranslationHasExactIdentityInverse)
{
    const MMTransformMatrix m =
        FromRows({kNearOne, 0, 0, 0, 0, kNearOne, 0, 0, 0, 0, kNearOne, 0, 0, 0, 0, 1});
    ExpectElementsNear(Elements(m, true), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0.0);
}

// When the inversion fails, the stored inverse still belongs to the earlier translation. Only the
// flag says that it no longer fits, so InverseTransform and Invert must ask the flag and leave
// their data alone.
TEST(TransformMatrix, SingularGeneralKeepsPreviousInverse)
{
    MMTransformMatrix m;
    m.MakeTranslation(Vec(1, 2, 3));
    const auto before = Elements(m, true);
    // The second row is all zeros, which makes the determinant 0.
    const std::array<double, 16> zeroRow = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 0, 0, 0, 1};
    EXPECT_FALSE(m.MakeFromDouble16(zeroRow.data()));
    EXPECT_FALSE(m.ComputeInverse());
    ExpectElementsNear(Elements(m, true), before, 0.0);
    Vec p(1, 1, 1);
    EXPECT_FALSE(m.InverseTransform(p, false));
    EXPECT_EQ(p, Vec(1, 1, 1));
    // Inverting must fail before anything is exchanged; the matrix itself still holds the singular
    // rows.
    EXPECT_FALSE(m.Invert());
    ExpectElementsNear(Elements(m), zeroRow, 0.0);
}

// The reciprocals are stored axis by axis, so 1 / 2 is already in place when the zero is met and
// the matrix is declared not invertible. GetScale throws because three different factors have no
// single answer.
TEST(TransformMatrix, Scale3DWithZeroStopsAtTheZero)
{
    MMTransformMatrix m;
    m.MakeScale3D(2, 0, 4);
    EXPECT_FALSE(m.IsInversible());
    EXPECT_EQ(m.GetElement(0, 0, true), 0.5);
    EXPECT_THROW(m.GetScale(), MMTransformException);
}

// The answer follows the class tag: a uniform scale gives its factor and the identity gives 1. A
// translation changes no lengths, yet it is refused all the same.
TEST(TransformMatrix, GetScaleOnlyForUniformScales)
{
    MMTransformMatrix m;
    m.MakeScale1D(3);
    EXPECT_EQ(m.GetScale(), 3.0);
    m.MakeTranslation(Vec(1, 0, 0));
    try
    {
        m.GetScale();
        FAIL() << "no exception";
    }
    catch (MMTransformException const& e)
    {
        EXPECT_EQ(e.GetKind(), MMTransformException::NotAUniformScale);
    }
}

TEST(TransformMatrix, InvertTranslationKeepsClass)
{
    MMTransformMatrix m;
    m.MakeTranslation(Vec(1, 2, 3));
    EXPECT_TRUE(m.Invert());
    Vec t;
    m.GetTranslation(t);
    EXPECT_EQ(t, Vec(-1, -2, -3));
    EXPECT_EQ(ClassOf(m), "Translation");
    Vec p(0, 0, 0);
    // After Invert the two matrices have changed roles, so the inverse direction now applies the
    // original shift and takes the origin to (1, 2, 3).
    m.InverseTransform(p, false);
    EXPECT_EQ(p, Vec(1, 2, 3));
}

TEST(TransformMatrix, ProjectiveDividesAndThrowsOnZeroW)
{
    MMTransformMatrix m;
    // The bottom row 0 0 1 0 makes the divisor equal to z: (2, 4, 2) becomes (1, 2, 1), and a
    // point with z = 0 has nothing to be divided by. The matrix is singular, but mapping forward
    // does not need an inverse.
    const std::array<double, 16> rows = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.MakeFromDouble16(rows.data());
    Vec out(9, 9, 9);
    try
    {
        m.Transform(out, Vec(1, 2, 0), false);
        FAIL() << "no exception";
    }
    catch (MMTransformException const& e)
    {
        EXPECT_EQ(e.GetKind(), MMTransformException::ZeroHomogeneousCoordinate);
    }
    // The exception must come before the first write, so the markers survive.
    EXPECT_EQ(out, Vec(9, 9, 9));
    EXPECT_TRUE(m.Transform(out, Vec(2, 4, 2), false));
    EXPECT_EQ(out, Vec(1, 2, 1));
    // Points and directions agree here because the weight element is 0 and adds nothing to the
    // divisor.
    EXPECT_TRUE(m.Transform(out, Vec(2, 4, 2), true));
    EXPECT_EQ(out, Vec(1, 2, 1));

    // With M33 = 1 a point is divided by z + 1, a direction by z alone.
    MMTransformMatrix weighted = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1});
    // (3, 6, 2) is divided by 2 + 1 = 3, giving (1, 2, 2/3); as a direction, (2, 4, 2) is divided
    // by 2 and gives (1, 2, 1).
    EXPECT_TRUE(weighted.Transform(out, Vec(3, 6, 2), false));
    EXPECT_EQ(out, Vec(1, 2, 2.0 / 3.0));
    EXPECT_TRUE(weighted.Transform(out, Vec(2, 4, 2), true));
    EXPECT_EQ(out, Vec(1, 2, 1));
}

// PostMultiply puts the argument on the right, where it acts first: (1, 1, 1) is scaled to (2, 2,
// 2) and then shifted to (3, 2, 2). PreMultiply puts it on the left: the point is shifted to (2,
// 1, 1) and then scaled to (4, 2, 2). The operators * and *= follow PostMultiply.
TEST(TransformMatrix, MultiplicationOrder)
{
    MMTransformMatrix t, s;
    t.MakeTranslation(Vec(1, 0, 0));
    s.MakeScale1D(2);
    MMTransformMatrix post(t);
    post.PostMultiply(s); // t(s(p))
    MMTransformMatrix pre(t);
    pre.PreMultiply(s); // s(t(p))
    Vec p(1, 1, 1), q;
    post.Transform(q, p, false);
    EXPECT_EQ(q, Vec(3, 2, 2));
    EXPECT_EQ(ClassOf(post), "General") << "a scale with a translation, reclassified";
    pre.Transform(q, p, false);
    EXPECT_EQ(q, Vec(4, 2, 2));
    const MMTransformMatrix product = t * s;
    product.Transform(q, p, false);
    EXPECT_EQ(q, Vec(3, 2, 2));
    MMTransformMatrix compound(t);
    compound *= s;
    EXPECT_TRUE(compound._Equal(post));
    ExpectInverseConsistent(post, 1e-15);
    ExpectInverseConsistent(pre, 1e-15);
}

TEST(TransformMatrix, SelfMultiplication)
{
    MMTransformMatrix m;
    // The angle is in radians here, unlike MakeRotationXYZ, which takes degrees.
    m.MakeRotation(Vec(), Vec(0, 0, 1), 3.141592653589793 / 4);
    // Argument and target are one object, so the product has to be complete before an element is
    // overwritten. Twice 45 degrees takes the x axis to the y axis, and doubling again takes it to
    // (-1, 0, 0).
    m.PostMultiply(m);
    Vec q;
    m.Transform(q, Vec(1, 0, 0), false);
    ExpectPointNear(q, Vec(0, 1, 0), 1e-15);
    m.PreMultiply(m);
    m.Transform(q, Vec(1, 0, 0), false);
    ExpectPointNear(q, Vec(-1, 0, 0), 1e-15);
    ExpectInverseConsistent(m, 1e-15);
}

// A singular factor must not leave a stale inverse behind.
TEST(TransformMatrix, ProductWithSingularFactorIsNotInvertible)
{
    MMTransformMatrix flatten;
    flatten.MakeScale3D(1, 1, 0);
    ASSERT_FALSE(flatten.IsInversible());
    // The translation starts with a valid inverse of its own. Multiplying by the singular matrix
    // must withdraw it, whichever side the factor comes from.
    MMTransformMatrix pre;
    pre.MakeTranslation(Vec(1, 2, 3));
    pre.PreMultiply(flatten);
    EXPECT_FALSE(pre.IsInversible());
    Vec p(5, 5, 5);
    EXPECT_FALSE(pre.InverseTransform(p, false));
    EXPECT_FALSE(pre.Invert());

    MMTransformMatrix post;
    post.MakeTranslation(Vec(1, 2, 3));
    post.PostMultiply(flatten);
    EXPECT_FALSE(post.IsInversible());
    EXPECT_FALSE((post * post).IsInversible());

    // Now the singular matrix is the one being changed. Multiplying it by an invertible rotation
    // cannot restore the lost z, so the flag must stay false.
    MMTransformMatrix left(flatten);
    MMTransformMatrix rotation;
    rotation.MakeRotationXYZ(10, 20, 30);
    left.PostMultiply(rotation);
    EXPECT_FALSE(left.IsInversible());
}

// The tolerance lies between 1e-7 and 1e-5. The last argument of SetElement picks the matrix when
// false and the stored inverse when true.
TEST(TransformMatrix, EqualityTolerance)
{
    MMTransformMatrix a, b, c;
    b.SetElement(1, 2, 1e-7, false);
    c.SetElement(1, 2, 1e-5, false);
    EXPECT_TRUE(a._Equal(b));
    EXPECT_FALSE(a._Equal(c));
}

// Transposing carries the shift of 5 from the last column into the bottom row, so the result
// divides by a fourth coordinate and can no longer be tagged as a rigid motion.
TEST(TransformMatrix, TransposeOfRigidMotionIsProjective)
{
    MMTransformMatrix m = FromRows({0, -1, 0, 5, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    m.Transpose();
    EXPECT_TRUE(m.IsHomogeneous());
    EXPECT_EQ(ClassOf(m), "General");
    EXPECT_EQ(m.GetElement(3, 0, false), 5.0);
    EXPECT_EQ(m.GetElement(0, 1, false), 1.0);
    EXPECT_EQ(m.GetElement(1, 0, false), -1.0);
}

// SetElement and AccessElement write one number and nothing else. Until the class is worked out
// again, the matrix goes on acting by its old tag.
TEST(TransformMatrix, RawWritesNeedReclassification)
{
    MMTransformMatrix m;
    m.SetElement(0, 3, 7.0, false);
    Vec q;
    m.Transform(q, Vec(1, 1, 1), false);
    EXPECT_EQ(q, Vec(1, 1, 1)); // still transforms as the identity it was classified as
    m.SetElement(0, 3, -7.0, true);
    m.InverseTransform(q, Vec(1, 1, 1), false);
    EXPECT_EQ(q, Vec(1, 1, 1)); // and inverse-transforms so, whatever the stored inverse says
    m.AccessElement(1, 3, false) = 2.0;
    // The tag is refreshed first, because the way the inverse is built depends on the class. After
    // that the shift (7, 2, 0) takes effect and (1, 1, 1) goes to (8, 3, 1).
    m.VerifyAndSetClass();
    m.ComputeInverse();
    m.Transform(q, Vec(1, 1, 1), false);
    EXPECT_EQ(q, Vec(8, 3, 1));
    ExpectInverseConsistent(m, 0.0);
}

// AddTranslation adds to the shift, FillInTranslation replaces it and ScaleTranslation multiplies
// it. Each brings the stored inverse up to date itself, so no ComputeInverse call is needed in
// between.
TEST(TransformMatrix, TranslationEditsKeepTheInverse)
{
    MMTransformMatrix m;
    m.MakeRotationXYZ(10, 20, 30);
    m.AddTranslation(Vec(1, 2, 3));
    Vec t;
    m.GetTranslation(t);
    EXPECT_EQ(t, Vec(1, 2, 3));
    ExpectInverseConsistent(m, 1e-15, "AddTranslation");
    const double more[3] = {1, 1, 1};
    m.AddTranslation(more);
    m.GetTranslation(t);
    EXPECT_EQ(t, Vec(2, 3, 4));
    // Small whole numbers are exact in float, which is why the comparison after widening needs no
    // tolerance.
    m.FillInTranslation(MMPoint3d<float>(5, 6, 7));
    m.GetTranslation(t);
    EXPECT_EQ(t, Vec(5, 6, 7));
    ExpectInverseConsistent(m, 1e-14, "FillInTranslation");
    m.ScaleTranslation(2);
    m.GetTranslation(t);
    EXPECT_EQ(t, Vec(10, 12, 14));
    ExpectInverseConsistent(m, 1e-14, "ScaleTranslation");
    float tf[3];
    m.GetTranslation(tf);
    EXPECT_EQ(tf[2], 14.0f);
}

// In an affine matrix a new shift changes only the last column of the inverse. With a projective
// bottom row it can change the other elements as well, so the short way of updating is not enough
// here.
TEST(TransformMatrix, ProjectiveTranslationEditsKeepTheInverse)
{
    MMTransformMatrix m;
    m.MakePerspectiveProjection(-1, 1, -1, 1, -10, -1, 5);
    m.FillInTranslation(Vec(0.5, 0.25, 2));
    ExpectInverseConsistent(m, 1e-12, "FillInTranslation");
    m.ScaleTranslation(3);
    ExpectInverseConsistent(m, 1e-12, "ScaleTranslation");
}

TEST(TransformMatrix, RowsColumnsAndSingleCoordinates)
{
    const MMTransformMatrix m = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1});
    Vec row, column;
    // Rows and columns count from 0 and give only their first three elements, so row 1 is (5, 6,
    // 7) without the 8.
    m.GetRow(row, 1);
    m.GetColumn(column, 2);
    EXPECT_EQ(row, Vec(5, 6, 7));
    EXPECT_EQ(column, Vec(3, 7, 11));
    MMPoint3d<float> rowF;
    m.GetRow(rowF, 2);
    EXPECT_EQ(rowF, MMPoint3d<float>(9, 10, 11));
    // As a point, (1, 1, 1) gives 1 + 2 + 3 + 4 = 10 for x. The y call asks for a direction and
    // leaves the 8 out: 5 + 6 + 7 = 18. The z call gives 9 + 12 = 21.
    EXPECT_EQ(m.TransformX(1, 1, 1, false), 10.0);
    EXPECT_EQ(m.TransformY(1, 1, 1, true), 18.0);
    EXPECT_EQ(m.TransformZ(1, 0, 0, false), 21.0);
    // The first row plus the third equals twice the second, so the rows are dependent and the
    // determinant vanishes.
    EXPECT_DOUBLE_EQ(m.Determinant(), 0.0);
    // The answer hangs on the sign of element (2, 2): 11 passes, while -1 and 0 do not.
    EXPECT_TRUE(m.Keeps2DOrientation());
    MMTransformMatrix flip;
    flip.MakeScale3D(1, 1, -1);
    EXPECT_FALSE(flip.Keeps2DOrientation());
    EXPECT_EQ(flip.InverseTransformZ(0, 0, 2, false), -2.0);
    EXPECT_DOUBLE_EQ(flip.Determinant(), -1.0);
    MMTransformMatrix stretch;
    stretch.MakeScale3D(1, 2, 0);
    EXPECT_FALSE(stretch.Keeps2DOrientation()) << "M22 = 0 is not positive";
    stretch.MakeScale3D(1, 2, 4);
    EXPECT_EQ(stretch.InverseTransformY(0, 4, 0, false), 2.0);
}

TEST(TransformMatrix, FromTwelveAndConversion)
{
    // Twelve values are the first three rows; the call supplies 0 0 0 1 as the fourth.
    const float twelve[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
    MMTransformMatrix m;
    EXPECT_TRUE(m.MakeFromFloat12(twelve));
    EXPECT_EQ(ClassOf(m), "OrthoNormal");
    double out[16];
    EXPECT_TRUE(m.ConvertToDouble16(out));
    EXPECT_EQ(out[3], 1.0);
    EXPECT_EQ(out[15], 1.0);
    EXPECT_EQ(out[12], 0.0);
    float outF[16];
    EXPECT_TRUE(m.ConvertToFloat16(outF));
    EXPECT_EQ(outF[1], -1.0f);
    MMTransformMatrix copy;
    // All the elements are small whole numbers, so the trip through float loses nothing.
    EXPECT_TRUE(copy.MakeFromFloat16(outF));
    EXPECT_TRUE(copy._Equal(m));
    const double twelveD[12] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
    EXPECT_TRUE(copy.MakeFromDouble12(twelveD));
    EXPECT_EQ(ClassOf(copy), "Scale1D");
    // Twelve values make an affine matrix even where a projective one stood before.
    for (bool fromFloats : {false, true})
    {
        // The bottom row starts as 0 0 1 0. If only twelve elements were written, that row would
        // remain and the matrix would still be projective.
        MMTransformMatrix reused = FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0});
        EXPECT_TRUE(fromFloats ? reused.MakeFromFloat12(twelve) : reused.MakeFromDouble12(twelveD));
        EXPECT_FALSE(reused.IsHomogeneous()) << fromFloats;
        EXPECT_EQ(reused.GetElement(3, 2, false), 0.0);
        EXPECT_EQ(reused.GetElement(3, 3, false), 1.0);
    }
}

// The source is singular and its stored inverse was only partly filled in, so the clone must carry
// over the tag, the flag and both sets of elements as they stand.
TEST(TransformMatrix, CloneAndCopyKeepEverything)
{
    MMTransformMatrix m;
    m.MakeScale3D(2, 0, 4);
    MMTransform* clone = m.Clone();
    auto* matrix = dynamic_cast<MMTransformMatrix*>(clone);
    ASSERT_NE(matrix, nullptr);
    EXPECT_FALSE(matrix->IsInversible());
    EXPECT_EQ(ClassOf(*matrix), "Scale3D");
    ExpectElementsNear(Elements(*matrix, true), Elements(m, true), 0.0);
    delete clone;
}

// Points in millimetres through random transforms and back.
TEST(TransformMatrix, RoundTripOfRandomPoints)
{
    // A fixed seed repeats the same numbers in each run of one build, so a failing transform can
    // be found again by its index. Other compilers or standard libraries may draw different ones.
    std::mt19937_64 rng(20261219);
    std::uniform_real_distribution<double> coordinate(-1000.0, 1000.0);
    std::uniform_real_distribution<double> factor(0.2, 5.0);
    for (int t = 0; t < 50; ++t)
    {
        MMTransformMatrix m = RandomRotation(rng, Vec(coordinate(rng), coordinate(rng), coordinate(rng)));
        MMTransformMatrix extra;
        switch (t % 4)
        {
        case 0:
            extra.MakeScale1D(factor(rng));
            break;
        case 1:
            // The negative factor adds a reflection to the rotation.
            extra.MakeScale3D(factor(rng), factor(rng), -factor(rng));
            break;
        case 2:
            extra.MakeTranslation(Vec(coordinate(rng), coordinate(rng), coordinate(rng)));
            break;
        default: {
            // Twelve random elements between -2.3 and 2.5 above a bottom row of 0 0 0 1 give a
            // general affine matrix with shear.
            std::array<double, 16> rows{};
            for (int i = 0; i < 12; ++i)
                rows[i] = factor(rng) - 2.5;
            rows[15] = 1.0;
            extra.MakeFromDouble16(rows.data());
            break;
        }
        }
        // The extra transform acts after the rotation, so the product mixes both and usually falls
        // outside the simple classes.
        m.PreMultiply(extra);
        ASSERT_TRUE(m.IsInversible());
        for (int i = 0; i < 200; ++i)
        {
            const Vec p(coordinate(rng), coordinate(rng), coordinate(rng));
            Vec q, back;
            ASSERT_TRUE(m.Transform(q, p, false));
            ASSERT_TRUE(m.InverseTransform(back, q, false));
            // With coordinates up to 1000, an absolute error of 1e-9 is about 1e-12 of the size.
            ExpectPointNear(back, p, 1e-9, "transform " + std::to_string(t));
        }
    }
}

TEST(TransformMatrix, GeneralInverseOfRandomMatrices)
{
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> value(-3.0, 3.0);
    for (int t = 0; t < 100; ++t)
    {
        std::array<double, 16> rows{};
        // The bottom row is random too, which makes these matrices projective and sends them
        // through the full 4 x 4 inversion. A random matrix is hardly ever singular, and the
        // assertion would show it if one were.
        for (double& v : rows)
            v = value(rng);
        MMTransformMatrix m;
        ASSERT_TRUE(m.MakeFromDouble16(rows.data()));
        EXPECT_TRUE(m.IsHomogeneous());
        ExpectInverseConsistent(m, 1e-9, "random " + std::to_string(t));
    }
}

// Rigid motions composed many times stay rigid and keep a right inverse.
TEST(TransformMatrix, RigidCompositionStaysOrthonormal)
{
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> shift(-1.0, 1.0);
    MMTransformMatrix m;
    for (int i = 0; i < 10000; ++i)
    {
        MMTransformMatrix step = RandomRotation(rng);
        step.AddTranslation(Vec(shift(rng), shift(rng), shift(rng)));
        // Steps join alternately on the left and on the right, so rounding errors can build up
        // through both kinds of product.
        if (i % 2 == 0)
            m.PreMultiply(step);
        else
            m.PostMultiply(step);
    }
    const auto e = Elements(m);
    for (int a = 0; a < 3; ++a)
    {
        for (int b = 0; b < 3; ++b)
        {
            // This is the dot product of columns a and b of the upper 3 x 3 part. A rotation gives
            // 1 for a column with itself and 0 for two different ones.
            const double dot = e[a] * e[b] + e[4 + a] * e[4 + b] + e[8 + a] * e[8 + b];
            EXPECT_NEAR(dot, a == b ? 1.0 : 0.0, 1e-11) << a << "," << b;
        }
    }
    // The dot products cannot tell a rotation from a reflection; a determinant of +1 can.
    EXPECT_NEAR(m.Determinant(), 1.0, 1e-11);
    ExpectInverseConsistent(m, 1e-11);
    // Takes out the drift that has built up. The class is then checked anew, and the inverse has
    // to fit a hundred times more closely than before the repair.
    ASSERT_TRUE(m.MakeOrthoNormal());
    m.VerifyAndSetClass();
    EXPECT_TRUE(m.IsOrthoNormal());
    ExpectInverseConsistent(m, 1e-13);
}

} // namespace

namespace
{

// Read from the elements, not the class tag: a matrix whose tag was never set still answers rightly.
TEST(TransformMatrix, ExactTranslationOnlyWhenNothingButTheTranslationDiffersFromTheIdentity)
{
    struct Row
    {
        char const* what;
        std::array<double, 16> rows;
        // Expected answer: true when the upper 3 x 3 part and the bottom row are exactly those of
        // the identity, whatever the shift.
        bool exact;
    };
    // The element of 1e-300 is far below a usual tolerance, yet it must turn the answer to false,
    // so the comparison is exact. The last two rows alter nothing but the bottom row.
    for (Row const& row : {
             Row{"identity", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, true},
             Row{"moved", {1, 0, 0, 5, 0, 1, 0, -2, 0, 0, 1, 0.25, 0, 0, 0, 1}, true},
             Row{"scaled", {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1}, false},
             Row{"turned", {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false},
             Row{"nearly identity", {1, 1e-300, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, false},
             Row{"projective row", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5, 1}, false},
             Row{"weight", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2}, false},
         })
        EXPECT_EQ(transform_test::FromRows(row.rows).IsExactTranslation(), row.exact) << row.what;
}

} // namespace
