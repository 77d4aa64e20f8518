/*
 * Checks a rotation-plus-translation transform by what it does to points. Apply works out each
 * image from the public rotation and translation members, so the expected points test the stored
 * numbers directly. Results that go through sines and cosines are compared with ExpectNear, and
 * values that are merely set or copied are compared exactly. The closing table writes rotations
 * straight into a transform and checks only the answer of Verify.
 */
#include "math/mathcore/MMOrthoTransform.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{

using Vec = MMPoint3d<double>;

Vec Apply(MMOrthoTransform const& t, Vec const& p)
{
    Vec out;
    for (int r = 0; r < 3; ++r)
        out[r] = t.m_rotation[r][0] * p.x + t.m_rotation[r][1] * p.y + t.m_rotation[r][2] * p.z +
                 t.m_translation[r];
    return out;
}

// The tolerance is absolute and applies to each component. Quarter turns need it because the
// cosine of the double nearest pi/2 is about 6e-17, not 0.
void ExpectNear(Vec const& a, Vec const& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(OrthoTransform, DefaultIsIdentity)
{
    const MMOrthoTransform t;
    EXPECT_EQ(Apply(t, Vec(1, 2, 3)), Vec(1, 2, 3));
    EXPECT_TRUE(t.Verify());
}

TEST(OrthoTransform, RotationAboutALine)
{
    MMOrthoTransform t;
    // The axis has length 2, so the result relies on the final true, which normalises it. Relative
    // to the line through (1, 0, 0), the point (2, 0, 0) is offset by (1, 0, 0); that turns to (0,
    // 1, 0), giving (1, 1, 0).
    t.MakeRotation(Vec(1, 0, 0), Vec(0, 0, 2), std::numbers::pi / 2, true);
    ExpectNear(Apply(t, Vec(2, 0, 0)), Vec(1, 1, 0), 1e-15);
    ExpectNear(Apply(t, Vec(1, 0, 0)), Vec(1, 0, 0), 1e-15);
    EXPECT_TRUE(t.Verify());
    MMOrthoTransform aboutX, aboutY; // quarter turns about the other two axes, counter-clockwise
    aboutX.MakeRotation(Vec(0, 0, 0), Vec(1, 0, 0), std::numbers::pi / 2, true);
    ExpectNear(Apply(aboutX, Vec(0, 1, 0)), Vec(0, 0, 1), 1e-15);
    ExpectNear(Apply(aboutX, Vec(0, 0, 1)), Vec(0, -1, 0), 1e-15);
    aboutY.MakeRotation(Vec(0, 0, 0), Vec(0, 1, 0), std::numbers::pi / 2, true);
    ExpectNear(Apply(aboutY, Vec(0, 0, 1)), Vec(1, 0, 0), 1e-15);
    ExpectNear(Apply(aboutY, Vec(1, 0, 0)), Vec(0, 0, -1), 1e-15);

    // The same as the matrix builder.
    MMTransformMatrix m;
    m.MakeRotation(Vec(1, 0, 0), Vec(0, 0, 2), std::numbers::pi / 2);
    Vec q;
    m.Transform(q, Vec(3, 4, 5), false);
    ExpectNear(Apply(t, Vec(3, 4, 5)), q, 1e-15);
}

TEST(OrthoTransform, ZeroAxisLeavesTheTransform)
{
    MMOrthoTransform t;
    t.SetTranslation(Vec(1, 2, 3));
    t.MakeRotation(Vec(5, 5, 5), Vec(0, 0, 0), 1.0, true);
    EXPECT_EQ(Apply(t, Vec(0, 0, 0)), Vec(1, 2, 3));
    EXPECT_EQ(t.m_rotation[0][0], 1.0);

    // Without normalisation the axis is used as given: a zero axis gives cos(angle) I.
    t.MakeRotation(Vec(0, 0, 0), Vec(0, 0, 0), std::numbers::pi, false);
    EXPECT_EQ(t.m_rotation[1][1], -1.0);
    EXPECT_EQ(t.m_rotation[0][1], 0.0);
}

TEST(OrthoTransform, FrameRows)
{
    MMOrthoTransform t;
    // The three axes become rows: (1, 0, 0) has dot products 0, -1, 0 with them, and adding (1, 2,
    // 3) gives (1, 1, 3). As columns they would give (1, 3, 3).
    t.MakeTransformation(Vec(1, 2, 3), Vec(0, 1, 0), Vec(-1, 0, 0), Vec(0, 0, 1));
    EXPECT_EQ(Apply(t, Vec(1, 0, 0)), Vec(1, 1, 3));
    EXPECT_TRUE(t.Verify());
}

TEST(OrthoTransform, TranslateAndConcatenate)
{
    MMOrthoTransform t;
    t.Translate(Vec(1, 0, 0));
    MMOrthoTransform shift;
    shift.SetTranslation(Vec(0, 1, 0));
    t.Concatenate(shift);
    EXPECT_EQ(Apply(t, Vec(0, 0, 0)), Vec(1, 1, 0));
    t.Translate(Vec(0, 0, 1)); // adds to the translation there is
    EXPECT_EQ(Apply(t, Vec(0, 0, 0)), Vec(1, 1, 1));

    // this applied first, then other
    MMOrthoTransform a, b;
    a.MakeRotation(Vec(0, 0, 0), Vec(0, 0, 1), std::numbers::pi / 2, true);
    b.SetTranslation(Vec(10, 0, 0));
    MMOrthoTransform ab = a;
    ab.Concatenate(b);
    // The turn gives (0, 1, 0) and the shift then (10, 1, 0); shifting first would end at (0, 11,
    // 0).
    ExpectNear(Apply(ab, Vec(1, 0, 0)), Vec(10, 1, 0), 1e-15);
    ExpectNear(Apply(ab, Vec(0, 1, 0)), Vec(9, 0, 0), 1e-15);
    // Keeping (1, 0, 0) fixed under this quarter turn takes a translation of (1, -1, 0), which
    // replaces the earlier (10, 0, 0).
    ab.SetRotationCenter(Vec(1, 0, 0));
    ExpectNear(Apply(ab, Vec(1, 0, 0)), Vec(1, 0, 0), 1e-15);

    MMOrthoTransform copy;
    copy = ab;
    EXPECT_EQ(Apply(copy, Vec(2, 3, 4)), Apply(ab, Vec(2, 3, 4)));
}

TEST(OrthoTransform, TwelveElements)
{
    // Three rows of four, with the translation at indices 3, 7 and 11.
    const double e[12] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
    MMOrthoTransform t;
    t.SetFrom12Elements(e);
    EXPECT_EQ(Apply(t, Vec(0, 0, 0)), Vec(5, 6, 7));
    EXPECT_EQ(t.m_rotation[2][2], 1.0);
}

struct VerifyCase
{
    const char* what;
    double rows[3][3];
    bool orthonormal;
};

class OrthoVerifyTest : public ::testing::TestWithParam<VerifyCase>
{
};

// GoogleTest prints the parameter through this operator, found by lookup in the namespace of
// VerifyCase.
std::ostream& operator<<(std::ostream& os, VerifyCase const& c)
{
    return os << c.what;
}

TEST_P(OrthoVerifyTest, Verify)
{
    MMOrthoTransform t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.m_rotation[r][c] = GetParam().rows[r][c];
    EXPECT_EQ(t.Verify(), GetParam().orthonormal);
}

// The length cases bracket the tolerance: an excess of 5e-13 passes and 2e-12 fails. A skew of
// 1e-11 changes a squared length by only 1e-22, which a double near 1 can't hold, so only the dot
// product between rows reveals it. The reflection passes because handedness isn't part of the
// check.
INSTANTIATE_TEST_SUITE_P(
    OrthoTransform, OrthoVerifyTest,
    ::testing::Values(VerifyCase{"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true},
                      VerifyCase{"reflection", {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, true},
                      VerifyCase{"long row", {{1, 0, 0}, {0, 1 + 2e-12, 0}, {0, 0, 1}}, false},
                      VerifyCase{"row within tolerance", {{1, 0, 0}, {0, 1 + 5e-13, 0}, {0, 0, 1}}, true},
                      VerifyCase{"skewed rows", {{1, 0, 0}, {1e-11, 1, 0}, {0, 0, 1}}, false},
                      VerifyCase{"scaled", {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, false},
                      VerifyCase{"long last row", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1 + 2e-12}}, false},
                      VerifyCase{
                          "first and last rows skewed", {{1, 0, 0}, {0, 1, 0}, {1e-11, 0, 1}}, false}));

} // namespace
