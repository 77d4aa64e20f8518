/*
 * Checks the affine transform class MTransform by mapping points through it and comparing the
 * images with hand-worked values, with other compositions or with scipy. The tests read the public
 * matrix, inverse and translation directly, so an operation that updates one of them and forgets
 * another shows up. Points are columns: a transform acts as matrix times point plus translation,
 * and in a product the right-hand factor acts first. A changed flag travels with the object, and
 * several tests clear it first to see whether an operation raises it again.
 */
#include "LegacyTestHelpers.h"

#include "math/mathcore/legacy/MTransform.h"
#include "math/mathcore/legacy/TrevRotationRoutines.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iomanip>
#include <numbers>
#include <sstream>

namespace
{
using P = std::array<float, 3>;

// Computes M p + T from the stored members, so the tests do not lean on a point-mapping method of
// the class under test. The translation goes in after the product and is therefore not rotated or
// scaled.
P Apply(MTransform const& t, P p)
{
    P out;
    MATRIX_VECTOR(out.data(), t.m_matrix, p.data());
    for (int i = 0; i < 3; ++i)
        out[i] += t.m_translation[i];
    return out;
}

// With tolerance 0 the coordinates must compare equal, which the tests ask for where the
// arithmetic is exact in float.
void ExpectPointNear(P const& a, P const& b, double tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "coordinate " << i;
}

// M^-1 is the inverse of M.
void ExpectConsistentInverse(MTransform const& t, double tolerance)
{
    float product[3][3];
    // Only the 3x3 parts are multiplied, so a wrong translation passes unseen here; the tests that
    // care about it send a point there and back instead. One order is enough, since a one-sided
    // inverse of a square matrix is also the other-sided one.
    MATRIX_MATRIX(product, t.m_matrix, t.m_inverse);
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    legacy_test::ExpectMatrixNear(product, identity, tolerance);
}

// Three unequal angles in degrees, a centre off the origin and an extra shift, so that swapped
// axes, a wrong sign or a lost translation changes the result. The matrix is a pure rotation, free
// of scale.
MTransform Sample()
{
    MTransform t;
    t.ROTATION(20, -35, 70, 1, 2, 3);
    t.ADD_TRANSLATE(4, -1, 2);
    return t;
}

TEST(LegacyTransform, ChangedFlag)
{
    // A new transform is the identity, yet its flag starts out raised.
    MTransform t;
    ExpectPointNear(Apply(t, {1, 2, 3}), {1, 2, 3}, 0);
    EXPECT_TRUE(t.VERANDERD());
    t.VERANDERD(false);
    // A translation leaves a cleared flag cleared, while SCALE below raises it. Code that relies
    // on the flag therefore does not learn of a mere shift made this way.
    t.TRANSLATE(1.0f, 2.0f, 3.0f);
    EXPECT_FALSE(t.VERANDERD());
    // Copy construction carries the cleared flag over instead of starting with a raised one.
    const MTransform copy = t;
    EXPECT_FALSE(copy.VERANDERD());
    t.SCALE(2, 2, 2, 0, 0, 0);
    EXPECT_TRUE(t.VERANDERD());
}

TEST(LegacyTransform, RotationAboutACentre)
{
    MTransform t;
    t.ROTATION(0, 0, 90, 1, 0, 0);
    // Relative to the centre (1, 0, 0) the point is (1, 0, 0); the quarter turn about z makes it
    // (0, 1, 0), and adding the centre back gives (1, 1, 0). The centre itself stays put.
    ExpectPointNear(Apply(t, {2, 0, 0}), {1, 1, 0}, 1e-6);
    ExpectPointNear(Apply(t, {1, 0, 0}), {1, 0, 0}, 1e-6);
    ExpectConsistentInverse(Sample(), 1e-6);
}

TEST(LegacyTransform, InversionAndModes)
{
    const MTransform original = Sample();
    MTransform t = original;
    t.INVERT();
    const P p{0.5f, -2, 7};
    // Going there and back also covers the inverted translation, which the matrix check cannot
    // see.
    ExpectPointNear(Apply(t, Apply(original, p)), p, 1e-5);
    // INVERT works in place, so a second call must lead back to the original map.
    t.INVERT();
    ExpectPointNear(Apply(t, p), Apply(original, p), 1e-5);

    MTransform source = original;
    // Mode 1 builds the inverse of the source.
    const MTransform inverse(source, 1);
    ExpectPointNear(Apply(inverse, Apply(original, p)), p, 1e-5);

    MTransform shifted;
    shifted.TRANSLATE(5.0, 0.0, 0.0);
    // Mode 2 leaves the shift out: (1, 1, 1) stays where it is instead of going to (6, 1, 1).
    const MTransform noShift(shifted, 2);
    ExpectPointNear(Apply(noShift, {1, 1, 1}), {1, 1, 1}, 0);

    MTransform scaled;
    scaled.SCALE(2, 2, 2, 0, 0, 0);
    // Mode 3 keeps only the rotation, which for a pure scale is the identity. The stored inverse
    // must lose the scale as well, hence the second check.
    const MTransform unscaled(scaled, 3);
    ExpectPointNear(Apply(unscaled, {1, 2, 3}), {1, 2, 3}, 1e-6);
    ExpectConsistentInverse(unscaled, 1e-6);

    // An unknown mode gives the identity, not unset members.
    const MTransform unknown(source, 9);
    ExpectPointNear(Apply(unknown, {1, 2, 3}), {1, 2, 3}, 0);
    ExpectConsistentInverse(unknown, 0);
    EXPECT_TRUE(unknown.VERANDERD());
}

// S * R with a different scale per row: the rotation is what is left after each row is divided by its length.
TEST(LegacyTransform, RotationOfAScaledTransform)
{
    MTransform rotation;
    rotation.ROTATION(0, 0, 30, 0, 0, 0);
    MTransform scaled = rotation;
    const float scale[3] = {2, 0.5f, 3};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
        {
            // Multiplying row r of M by s means dividing column r of the inverse by s, because (S
            // R)^-1 = R^-1 S^-1. For r = 1 the row is halved and the inverse's column doubled.
            // Editing the members directly bypasses the class, so both have to be changed here by
            // hand.
            scaled.m_matrix[r][c] *= scale[r];
            scaled.m_inverse[c][r] /= scale[r];
        }
    // A translation that is not zero, so that the zero expected below proves it was dropped.
    scaled.TRANSLATE(4.0f, 5.0f, 6.0f);
    scaled.VERANDERD(false);

    // The target starts with another rotation, a translation and its own flag, so anything
    // GET_ROTATION fails to overwrite shows.
    MTransform copied = Sample();
    copied.GET_ROTATION(scaled);
    const MTransform constructed(scaled, 3);
    // The cast gives both list elements the same pointer type; without it the braced list mixes
    // const and non-const pointers and its type cannot be deduced.
    for (MTransform const* t : {static_cast<MTransform const*>(&copied), &constructed})
    {
        legacy_test::ExpectMatrixNear(t->m_matrix, rotation.m_matrix, 1e-6);
        legacy_test::ExpectMatrixNear(t->m_inverse, rotation.m_inverse, 1e-6);
        ExpectPointNear({t->m_translation[0], t->m_translation[1], t->m_translation[2]}, {0, 0, 0}, 0);
    }
    EXPECT_FALSE(copied.VERANDERD()) << "the flag comes from the source";
}

TEST(LegacyTransform, CentreCarriesAPointAndIdentityResets)
{
    MTransform t;
    t.ROTATION(0, 0, 90, 0, 0, 0);
    // The translation is chosen so that (1, 0, 0) lands on (5, 5, 5), while the rotation is kept.
    // The point (2, 0, 0) lies one unit along x from there, which the quarter turn makes one unit
    // along y: (5, 6, 5).
    t.CENTER(1, 0, 0, 5, 5, 5);
    ExpectPointNear(Apply(t, {1, 0, 0}), {5, 5, 5}, 1e-6);
    ExpectPointNear(Apply(t, {2, 0, 0}), {5, 6, 5}, 1e-6);
    t.VERANDERD(false);
    // The reset clears matrix, inverse and translation alike, and counts as a change even though
    // the flag had been cleared just before.
    t.IDENTITY();
    EXPECT_TRUE(t.VERANDERD());
    ExpectPointNear(Apply(t, {1, 2, 3}), {1, 2, 3}, 0);
    ExpectConsistentInverse(t, 0);
}

TEST(LegacyTransform, Composition)
{
    const MTransform a = Sample();
    MTransform b;
    // Unequal scales followed by a rotation give a matrix whose inverse is not its transpose, so
    // code that merely transposes fails the checks below.
    b.SCALE(1, 2, 0.5f, 3, 3, 3);
    b.ROTATE(10, 20, 30);
    ExpectConsistentInverse(b, 1e-5);
    const P p{1, -1, 2};
    const MTransform ab = a * b;
    ExpectPointNear(Apply(ab, p), Apply(a, Apply(b, p)), 1e-5);
    ExpectConsistentInverse(ab, 1e-5);

    MTransform chained = b;
    MTransform t = a;
    // The argument acts after the object's own map, so b followed by a must equal a * b.
    chained._TRANSFORM(t);
    ExpectPointNear(Apply(chained, p), Apply(a, Apply(b, p)), 1e-5);

    MTransform self = a;
    self.PRODUCT(self, b); // the operands may be the object itself
    ExpectPointNear(Apply(self, p), Apply(a, Apply(b, p)), 1e-5);

    MTransform identity, conjugated;
    MTransform t2 = a;
    // With T1 the identity the equation reduces to X = T2, here a.
    conjugated.T1THIS_FROM_T2T1(t2, identity);
    ExpectPointNear(Apply(conjugated, p), Apply(a, p), 1e-5);
    MTransform t1 = b;
    // The object still holds the earlier result, which must not leak into this one. The solution X
    // = T1^-1 T2 T1 chains several float products, hence the looser tolerance.
    conjugated.T1THIS_FROM_T2T1(t2, t1); // T1 X = T2 T1
    ExpectPointNear(Apply(b, Apply(conjugated, p)), Apply(a, Apply(b, p)), 1e-4);
    ExpectConsistentInverse(conjugated, 1e-4);

    MTransform turned = b;
    // A turn about a single axis, numbered 0 to 2 for x to z, through the origin and applied after
    // the existing map. It must agree with a separate 40 degree rotation about y applied to the
    // image of b.
    turned.ROTEER_ENKEL(1, 40.0f);
    ExpectConsistentInverse(turned, 1e-5);
    MTransform r;
    r.ROTATION(0, 40, 0, 0, 0, 0);
    ExpectPointNear(Apply(turned, p), Apply(r, Apply(b, p)), 1e-5);
}

TEST(LegacyTransform, RotationsInAPlane)
{
    MTransform t;
    // The arguments are the start direction, the target direction and the centre. Here x goes to
    // y, and z, the normal of their plane, stays.
    t.ROTATION_IN_PLANE(1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0f, 0.0f, 0.0f);
    ExpectPointNear(Apply(t, {1, 0, 0}), {0, 1, 0}, 1e-7);
    ExpectPointNear(Apply(t, {0, 0, 1}), {0, 0, 1}, 1e-7);

    // Opposite directions span no plane, so the cross product gives no axis and a perpendicular
    // one has to be picked by a fixed rule. Tolerance 0 below pins the choice and also demands
    // exact entries.
    t.ROTATION_IN_PLANE(1.0, 0.0, 0.0, -1.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f); // opposite: half turn about y
    const float halfTurn[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    legacy_test::ExpectMatrixNear(t.m_matrix, halfTurn, 0);
    // Opposite directions with a y or z component: the normal is taken across y and z, a half turn about z.
    t.ROTATION_IN_PLANE(0.0, 1.0, 0.0, 0.0, -1.0, 0.0, 0.0f, 0.0f, 0.0f);
    const float halfTurnZ[3][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
    legacy_test::ExpectMatrixNear(t.m_matrix, halfTurnZ, 0);
    // From one direction to another, about the origin.
    const float from[3] = {0, 0, 2};
    const float to[3] = {3, 0, 0};
    // The lengths 2 and 3 must not matter: the result is a rotation without scale, about y, the
    // cross product of z and x.
    t.ROTATION(from, to);
    ExpectPointNear(Apply(t, {0, 0, 1}), {1, 0, 0}, 1e-6);
    ExpectPointNear(Apply(t, {0, 1, 0}), {0, 1, 0}, 1e-6);
    ExpectConsistentInverse(t, 1e-6);

    // A zero start, a zero target and a zero axis define no rotation. These calls have to leave
    // both the matrix and the cleared flag alone.
    MTransform untouched = Sample();
    untouched.VERANDERD(false);
    const MTransform before = untouched;
    untouched.ROTATION_IN_PLANE(0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0f, 0.0f, 0.0f);
    untouched.ROTATION_IN_PLANE_WITH_NORMAL(1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0f, 0.0f, 0.0f);
    untouched.ROTATION_AROUND_AXIS(0.0, 0.0, 0.0, 1.0, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(untouched.VERANDERD());
    legacy_test::ExpectMatrixNear(untouched.m_matrix, before.m_matrix, 0);

    t.ROTATION_IN_PLANE_WITH_NORMAL(0.0, 0.0, 2.0, 0.0, 0.0, -3.0, 1.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f);
    ExpectPointNear(Apply(t, {0, 1, 0}), {0, -1, 0}, 1e-6); // half turn about the given normal x
    ExpectPointNear(Apply(t, {1, 0, 0}), {1, 0, 0}, 1e-6);  // which stays
    MTransform unit;                                        // unit vectors turn as well
    unit.ROTATION_IN_PLANE_WITH_NORMAL(0.0, 0.0, 1.0, 0.0, 0.0, -1.0, 1.0, 0.0, 0.0, 0.0f, 0.0f, 0.0f);
    ExpectPointNear(Apply(unit, {0, 1, 0}), {0, -1, 0}, 1e-6);
    // With a zero normal the rotation is still carried out, from (1, 1, 0) to z about the centre
    // (1, 1, 1). The tested point lies one unit from the centre along the start direction, so it
    // ends one unit above it, at (1, 1, 2).
    t.ROTATION_IN_PLANE_WITH_NORMAL(1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    const float s = std::sqrt(0.5f);
    ExpectPointNear(Apply(t, {1 + s, 1 + s, 1}), {1, 1, 2}, 1e-6);

    MTransform z;
    // The axis runs from (1, 2, 3) to (1, 5, 3), so its direction is y. The matrix turns y onto z
    // and the start point becomes the translation: (0, 1, 0) gives (0, 0, 1) + (1, 2, 3) = (1, 2,
    // 4).
    z.MakeNewZAxis(1, 2, 3, 1, 5, 3);
    ExpectPointNear(Apply(z, {0, 1, 0}), {1, 2, 4}, 1e-6);
    EXPECT_EQ(z.m_translation[0], 1.0f);
    z.MakeNewZAxis(4, 5, 6, 4, 5, 6); // zero direction: only the translation changes
    EXPECT_EQ(z.m_translation[2], 6.0f);
}

// An input vector and the unit normal expected for it.
struct NormalRow
{
    double v[3];
    double n[3];
};

// Across y and z while they are not both close to 0, else across x and y.
TEST(LegacyTransform, NormalToAVector)
{
    // The first rule gives (0, z, -y) divided by its length: (0, 3, 4) becomes (0, 4, -3) / 5. The
    // fallback gives (y, -x, 0) divided by its length: (3, 0, 0) becomes (0, -1, 0). The signs
    // matter as much as the perpendicularity.
    const NormalRow rows[] = {
        {{1, 2, 2}, {0, 0.70710678118654752, -0.70710678118654752}},
        {{0, 3, 4}, {0, 0.8, -0.6}},
        {{1, 0.01, 0}, {0, 0, -1}}, // y and z small but not below the bound
        {{3, 0, 0}, {0, -1, 0}},
        {{0, 0, -2}, {0, -1, 0}},
    };
    const MTransform t;
    for (auto const& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.v[0] << " " << row.v[1] << " " << row.v[2]);
        double n[3];
        t.GetNormalToVector(n[0], n[1], n[2], row.v[0], row.v[1], row.v[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(n[i], row.n[i], 1e-12) << i;
    }
}

// ROTATE turns the whole transform, its translation included: the result is R applied after it.
TEST(LegacyTransform, RotateActsAfterTheTransform)
{
    MTransform t;
    t.TRANSLATE(1.0f, 0.0f, 0.0f);
    t.ROTATE(0, 0, 90);
    // The origin is first shifted to (1, 0, 0) and then turned to (0, 1, 0). Had the turn come
    // first, it would have ended at (1, 0, 0).
    ExpectPointNear(Apply(t, {0, 0, 0}), {0, 1, 0}, 1e-6);
    ExpectPointNear(Apply(t, {1, 0, 0}), {0, 2, 0}, 1e-6);
    ExpectConsistentInverse(t, 1e-6);
}

TEST(LegacyTransform, ScaleFitMirrorAndBox)
{
    MTransform t;
    // The bounds are inclusive: the source is 100 by 50 and the target 200 by 200. The ratios are
    // 2 and 4, and the smaller is used on all axes so that the whole source fits. The source
    // centre (49.5, 24.5) lands on the target centre (99.5, 99.5).
    t.KIJK_BOX(0, 0, 99, 49, 0, 0, 199, 199);
    ExpectPointNear(Apply(t, {49.5f, 24.5f, 0}), {99.5f, 99.5f, 0}, 1e-4);
    EXPECT_EQ(t.m_matrix[0][0], 2.0f);
    EXPECT_EQ(t.m_matrix[1][1], 2.0f);
    EXPECT_EQ(t.m_matrix[2][2], 2.0f);

    // A target whose x runs the other way: x is mirrored, y and z keep a positive scale.
    MTransform flipped;
    flipped.KIJK_BOX(0, 0, 9, 9, 19, 0, 0, 19);
    EXPECT_FLOAT_EQ(flipped.m_matrix[0][0], -1.8f);
    EXPECT_FLOAT_EQ(flipped.m_matrix[1][1], 1.8f);
    EXPECT_FLOAT_EQ(flipped.m_matrix[2][2], 1.8f);
    ExpectConsistentInverse(flipped, 1e-6);

    // A scale about C keeps C in place.
    MTransform s;
    s.SCALE(2, 3, 4, 1, 1, 1);
    ExpectPointNear(Apply(s, {1, 1, 1}), {1, 1, 1}, 0);
    // Offsets from C are scaled: (1, 1, 1) becomes (2, 3, 4), and adding C gives (3, 4, 5).
    ExpectPointNear(Apply(s, {2, 2, 2}), {3, 4, 5}, 0);
    ExpectConsistentInverse(s, 1e-6);

    MTransform m;
    // Negates the axis with the given index, here y. A mirror is its own inverse, so the check can
    // be exact.
    m.SPIEGEL(1);
    ExpectPointNear(Apply(m, {1, 2, 3}), {1, -2, 3}, 0);
    ExpectConsistentInverse(m, 0);
    // The translation is mirrored too.
    MTransform moved;
    moved.TRANSLATE(5.0f, 6.0f, 7.0f);
    moved.SPIEGEL(1);
    ExpectPointNear(Apply(moved, {1, 2, 3}), {6, -8, 10}, 0);

    MTransform r;
    r.ROTATION(0, 0, 45, 0, 0, 0);
    float x0 = 0, x1 = 1, y0 = 0, y1 = 1, z0 = 0, z1 = 1;
    // The box is passed and returned in the same six variables. The result is the axis-aligned box
    // round the turned corners: (0, 1) and (1, 0) set the x bounds of -0.707 and 0.707, and (1, 1)
    // sets the upper y bound of 1.414.
    r.TransformBoundingBox(x0, x1, y0, y1, z0, z1);
    EXPECT_NEAR(x0, -0.70710678, 1e-6);
    EXPECT_NEAR(x1, 0.70710678, 1e-6);
    EXPECT_NEAR(y0, 0, 1e-6);
    EXPECT_NEAR(y1, 1.41421356, 1e-6);
    EXPECT_NEAR(z1, 1, 1e-6);
    MTransform shifted; // the box's corners move with the translation
    shifted.TRANSLATE(5.0f, 6.0f, 7.0f);
    // The previous call overwrote the bounds, so they are set again.
    x0 = 0, x1 = 1, y0 = 0, y1 = 1, z0 = 0, z1 = 1;
    shifted.TransformBoundingBox(x0, x1, y0, y1, z0, z1);
    EXPECT_EQ(x0, 5.0f);
    EXPECT_EQ(y1, 7.0f);
    EXPECT_EQ(z1, 8.0f);

    MTransform o;
    o.VERANDERD(false);
    // Takes the nine matrix entries directly and, unlike SCALE, leaves the flag cleared.
    o.SET_ORTHONORMAL_TRANSFORM(0, -1, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_FALSE(o.VERANDERD());
    ExpectConsistentInverse(o, 0);
}

TEST(LegacyTransform, MatrixRoundTrip)
{
    const MTransform original = Sample();
    const MMTransformMatrix matrix = original;
    const MTransform back(matrix);
    legacy_test::ExpectMatrixNear(back.m_matrix, original.m_matrix, 1e-7);
    ExpectConsistentInverse(back, 1e-6);
    ExpectPointNear(Apply(back, {1, 2, 3}), Apply(original, {1, 2, 3}), 1e-6);

    float a, b, c;
    MTransform copy = original;
    // The angles are checked through the matrix they rebuild, since different triples can describe
    // the same rotation.
    copy.ANGLES(a, b, c);
    MTransform rebuilt;
    rebuilt.ROTATION(a, b, c, 0, 0, 0);
    legacy_test::ExpectMatrixNear(rebuilt.m_matrix, original.m_matrix, 1e-5);
    // These angles describe the inverse rotation, so they are compared with m_inverse.
    copy.INVERSE_ANGLES(a, b, c);
    rebuilt.ROTATION(a, b, c, 0, 0, 0);
    legacy_test::ExpectMatrixNear(rebuilt.m_matrix, original.m_inverse, 1e-5);

    // A matrix without an inverse gives a defined, zero inverse part.
    MMTransformMatrix singular;
    // A zero y scale makes the determinant 0; dividing by it would leave infinities or NaNs in the
    // inverse.
    singular.MakeScale3D(1, 0, 1);
    const MTransform flat(singular);
    EXPECT_EQ(flat.m_inverse[0][0], 0.0f);
    EXPECT_EQ(flat.m_matrix[1][1], 0.0f);
}

TEST(LegacyTransform, OrientationCodes)
{
    MTransformOrient t;
    char code[] = "LAT";
    t.ORIENTATION(code);
    // L negates x, A puts -z in second place and T puts -y in third. Applying this map twice gives
    // the identity, so it is its own inverse.
    ExpectPointNear(Apply(t, {1, 2, 3}), {-1, -3, -2}, 0);
    ExpectConsistentInverse(t, 0);
    char reference[] = "LAT";
    // A code taken relative to itself is the identity, and the call replaces the earlier
    // orientation instead of adding to it.
    t.ORIENTATION(code, reference);
    ExpectPointNear(Apply(t, {1, 2, 3}), {1, 2, 3}, 0);
}

TEST(LegacyTransform, RotationsAgreeWithScipy)
{
    struct Case
    {
        float a, b, c;
    };
    // The last case has y at 90 degrees, where the x and z turns share one axis; the matrix is
    // still well defined there.
    const Case euler[] = {{20, -35, 70}, {170, 10, -170}, {-30, 20, 100}, {0, 90, 0}};
    struct AxisCase
    {
        double x, y, z, angle;
    };
    const AxisCase axes[] = {{1, 2, 3, 0.7}, {0, 0, -1, 2.5}, {-3, 1, 0.5, -1.2}};
    std::ostringstream body;
    // Seventeen digits carry a double through text unchanged.
    body << std::setprecision(17);
    // Capital 'XYZ' means intrinsic turns in scipy, that is the matrix Rx Ry Rz. Nine numbers are
    // printed per case, row by row.
    for (auto const& e : euler)
        body << "print(*Rotation.from_euler('XYZ', [" << e.a << "," << e.b << "," << e.c
             << "], degrees=True).as_matrix().flatten())\n";
    // A rotation vector has the axis as direction and the angle in radians as length, so the axis
    // is normalised before scaling. ROTATION_AROUND_AXIS takes radians as well, unlike ROTATION.
    for (auto const& a : axes)
        body << "v = np.array([" << a.x << "," << a.y << "," << a.z << "]); v = v / np.linalg.norm(v) * "
             << a.angle << "\nprint(*Rotation.from_rotvec(v).as_matrix().flatten())\n";
    std::string why;
    const auto values = legacy_test::RunNumbers(body.str(), why);
    if (values.empty())
        GTEST_SKIP() << why;
    // Stops the test on a short reply, because the loops below index the values unchecked.
    ASSERT_EQ(values.size(), 9 * (std::size(euler) + std::size(axes)));
    // Runs on through both loops, which must therefore visit the cases in the order in which the
    // script printed them.
    std::size_t k = 0;
    for (auto const& e : euler)
    {
        MTransform t;
        t.ROTATION(e.a, e.b, e.c, 0, 0, 0);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(t.m_matrix[i / 3][i % 3], values[k++], 3e-6);
    }
    for (auto const& a : axes)
    {
        MTransform t;
        t.ROTATION_AROUND_AXIS(a.x, a.y, a.z, a.angle, 5, 6, 7);
        for (int i = 0; i < 9; ++i)
            EXPECT_NEAR(t.m_matrix[i / 3][i % 3], values[k++], 1e-6);
        // The centre affects only the translation, which has to keep (5, 6, 7) in place.
        ExpectPointNear(Apply(t, {5, 6, 7}), {5, 6, 7}, 1e-5);
    }
}
} // namespace
