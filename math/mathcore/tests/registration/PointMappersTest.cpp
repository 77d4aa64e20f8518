/*
 * Tests mappers that compute a rigid motion or a scale from paired points or segments. The result
 * carries the second set onto the first, so a test can move a known set, map the pairs, and then
 * compare the transform with the inverse motion or apply it to the second points and expect the
 * first. Input that allows no answer has to return false and leave the outputs alone. Point pairs
 * hold addresses of vector elements, so the vectors must stay alive and keep their size until the
 * mapping is done.
 */
#include "RegistrationTestHelpers.h"

#include "math/mathcore/registration/MPointMappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace
{
using registration_test::Vec;

// Computes R p + t, with row r of the rotation giving coordinate r. Swapping the two indices would
// apply the inverse rotation.
Vec Apply(MMOrthoTransform const& t, Vec const& p)
{
    Vec out;
    for (int r = 0; r < 3; ++r)
        out[r] = t.m_rotation[r][0] * p.x + t.m_rotation[r][1] * p.y + t.m_rotation[r][2] * p.z +
                 t.m_translation[r];
    return out;
}

// Rz(angle) p.
Vec RotZ(Vec const& p, double angle)
{
    return {std::cos(angle) * p.x - std::sin(angle) * p.y, std::sin(angle) * p.x + std::cos(angle) * p.y,
            p.z};
}

// The length is taken from first, so second has to be at least as long. Non-const references also
// keep out temporaries, whose elements would be gone before the pairs are used.
MPointPairPointers PairsOf(std::vector<Vec>& first, std::vector<Vec>& second)
{
    MPointPairPointers pairs;
    for (std::size_t i = 0; i < first.size(); ++i)
        pairs.emplace_back(&first[i], &second[i]);
    return pairs;
}

TEST(PointMappers, RecoversARigidMotion)
{
    std::vector<Vec> first = {Vec(1, 0, 0), Vec(0, 2, 0), Vec(0, 0, 3), Vec(1, 1, 1), Vec(-2, 0.5, 1)};
    std::vector<Vec> second;
    for (Vec const& p : first)
        second.push_back(RotZ(p, -std::numbers::pi / 2) + Vec(1, 2, 3));
    MMOrthoTransform t;
    ASSERT_TRUE(MMapper3DPoints().MapPoints(t, PairsOf(first, second)));
    // Undoing a turn of -90 degrees and a shift gives R as +90 degrees about z and the translation
    // -R (1, 2, 3) = (2, -1, -3). For example, (1, 0, 0) was moved to (1, 1, 3), which maps to (-1
    // + 2, 1 - 1, 3 - 3) = (1, 0, 0).
    const double expected[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t.m_rotation[r][c], expected[r][c], 1e-12);
    EXPECT_NEAR(t.m_translation[0], 2, 1e-12);
    EXPECT_NEAR(t.m_translation[1], -1, 1e-12);
    EXPECT_NEAR(t.m_translation[2], -3, 1e-12);
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR((Apply(t, second[i]) - first[i]).Length(), 0, 1e-12);
}

// Pairs on one line leave the turn about the line free: the answer is the smallest rotation carrying the
// second line onto the first, so that a direction across both lines stays.
TEST(PointMappers, PointsOnOneLineGiveTheSmallestRotation)
{
    // The first line runs along x and the second along y with the same spacings, so a quarter turn
    // about z fits exactly.
    std::vector<Vec> first = {Vec(0, 0, 0), Vec(1, 0, 0), Vec(3, 0, 0)};
    std::vector<Vec> second = {Vec(5, 5, 5), Vec(5, 6, 5), Vec(5, 8, 5)};
    MMOrthoTransform t;
    ASSERT_TRUE(MMapper3DPoints().MapPoints(t, PairsOf(first, second)));
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR((Apply(t, second[i]) - first[i]).Length(), 0, 1e-12) << i;
    // Points on the line cannot reveal an extra turn about it, so a point one unit off the line in
    // z is checked as well.
    EXPECT_NEAR((Apply(t, Vec(5, 5, 6)) - Vec(0, 0, 1)).Length(), 0, 1e-12);

    // The same line run the other way (parallel, then opposite): no turn, then a half turn.
    for (double sign : {1.0, -1.0})
    {
        // For sign -1 the points are at x = 2, 1 and -1, and 2 - x takes them to 0, 1 and 3.
        std::vector<Vec> along = {Vec(2, 0, 0), Vec(2 + sign, 0, 0), Vec(2 + 3 * sign, 0, 0)};
        MMOrthoTransform u;
        ASSERT_TRUE(MMapper3DPoints().MapPoints(u, PairsOf(first, along))) << sign;
        for (std::size_t i = 0; i < first.size(); ++i)
            EXPECT_NEAR((Apply(u, along[i]) - first[i]).Length(), 0, 1e-12) << sign << " " << i;
        // This entry is -1 for a half turn about any axis across x, so the test does not fix which
        // axis is chosen.
        EXPECT_NEAR(u.m_rotation[0][0], sign, 1e-12);
    }
}

TEST(PointMappers, DegenerateInputLeavesTheOutputs)
{
    MMOrthoTransform t;
    // A translation other than the default shows afterwards whether a failed call wrote to the
    // transform.
    t.SetTranslation(Vec(7, 8, 9));
    // Two pairs are too few for either point mapper, although MMapper3DPoints accepts three on one
    // line.
    std::vector<Vec> two = {Vec(0, 0, 0), Vec(1, 0, 0)};
    std::vector<Vec> twoB = two;
    EXPECT_FALSE(MMapper3DPoints().MapPoints(t, PairsOf(two, twoB)));
    // Every point at its centroid: no rotation can be found (no 0 / 0).
    std::vector<Vec> same(4, Vec(1, 1, 1));
    std::vector<Vec> sameB(4, Vec(2, 2, 2));
    EXPECT_FALSE(MMapper3DPoints().MapPoints(t, PairsOf(same, sameB)));
    EXPECT_EQ(t.m_translation[0], 7);
    EXPECT_EQ(t.m_rotation[0][0], 1);

    double scale = -1;
    Vec centre(5, 5, 5);
    EXPECT_FALSE(MMapper3DPointsScale().MapPoints(scale, centre, PairsOf(two, twoB)));
    std::vector<Vec> spread = {Vec(0, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0)};
    // The second set has no spread, so there is no size to relate the first set's size to.
    std::vector<Vec> coincident(3, Vec(4, 4, 4));
    EXPECT_FALSE(MMapper3DPointsScale().MapPoints(scale, centre, PairsOf(spread, coincident)));
    EXPECT_EQ(scale, -1);
    EXPECT_EQ(centre, Vec(5, 5, 5));
}

TEST(PointMappers, ScaleOfTwoSets)
{
    std::vector<Vec> second = {Vec(0, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0), Vec(1, 1, 3)};
    std::vector<Vec> first;
    for (Vec const& q : second)
        first.push_back(q * 2.0 + Vec(10, 0, 0));
    double scale = 0;
    Vec centre;
    ASSERT_TRUE(MMapper3DPointsScale().MapPoints(scale, centre, PairsOf(first, second)));
    EXPECT_NEAR(scale, 2, 1e-14);
    // The centre is the centroid of the second set: 2 / 4 in x and y, 3 / 4 in z. The shift of 10
    // affects neither it nor the scale.
    EXPECT_NEAR((centre - Vec(0.5, 0.5, 0.75)).Length(), 0, 1e-15);
}

TEST(PointMappers, Segments)
{
    MMOrthoTransform t;
    // Each entry holds the ends of a first segment and then those of its second segment. One pair
    // is enough here, unlike for points.
    MSegmentPairs identical = {{{Vec(0, 0, 0), Vec(1, 2, 3)}, {Vec(0, 0, 0), Vec(1, 2, 3)}}};
    ASSERT_TRUE(MMapper3dSegments().MapSegments(t, identical));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(t.m_rotation[r][c], r == c ? 1.0 : 0.0, 1e-12);
    EXPECT_NEAR(Vec(t.m_translation).Length(), 0, 1e-15);

    // Zero-length segments at different places: all-zero covariance, identity and the centroid shift.
    MSegmentPairs points = {{{Vec(1, 1, 1), Vec(1, 1, 1)}, {Vec(4, 5, 6), Vec(4, 5, 6)}}};
    ASSERT_TRUE(MMapper3dSegments().MapSegments(t, points));
    EXPECT_EQ(t.m_rotation[0][0], 1.0);
    // The shift is first minus second: 1 - 4, 1 - 5 and 1 - 6.
    EXPECT_EQ(Vec(t.m_translation), Vec(-3, -4, -5));

    // Pairs on one line: the smallest rotation carrying the second line onto the first.
    MSegmentPairs turned = {{{Vec(0, 0, 0), Vec(2, 0, 0)}, {Vec(5, 5, 5), Vec(5, 7, 5)}}};
    // The transform still holds the previous shift, so the mapper has to replace it and not add to
    // it.
    ASSERT_TRUE(MMapper3dSegments().MapSegments(t, turned));
    EXPECT_NEAR((Apply(t, Vec(5, 7, 5)) - Vec(2, 0, 0)).Length(), 0, 1e-12);
    EXPECT_NEAR((Apply(t, Vec(5, 5, 6)) - Vec(0, 0, 1)).Length(), 0, 1e-12); // the normal z stays

    MMOrthoTransform untouched;
    untouched.SetTranslation(Vec(1, 2, 3));
    EXPECT_FALSE(MMapper3dSegments().MapSegments(untouched, {}));
    EXPECT_EQ(Vec(untouched.m_translation), Vec(1, 2, 3));
}

// With noise the answer is a least-squares optimum; scipy's align_vectors on the centred points finds
// the same rotation.
TEST(PointMappers, AgreesWithScipyAlignVectors)
{
    std::mt19937_64 rng(5);
    std::normal_distribution<double> noise(0.0, 0.05);
    auto first = registration_test::RandomPoints(40, 31);
    MMOrthoTransform motion;
    motion.MakeRotation(Vec(1, -2, 0.5), Vec(0.3, -1, 2), 1.1, true);
    motion.Translate(Vec(3, -4, 5));
    std::vector<Vec> second;
    for (Vec const& p : first)
        second.push_back(Apply(motion, p) + Vec(noise(rng), noise(rng), noise(rng)));
    MMOrthoTransform t;
    ASSERT_TRUE(MMapper3DPoints().MapPoints(t, PairsOf(first, second)));
    // align_vectors(a, b) finds the rotation that takes b onto a, the same direction as second to
    // first. It fits no translation, hence the centring.
    const std::string body = "a = np.array(" + registration_test::PythonPoints(first) + ")\nb = np.array(" +
                             registration_test::PythonPoints(second) +
                             ")\nr, _ = Rotation.align_vectors(a - a.mean(axis=0), b - b.mean(axis=0))\n"
                             "print(*r.as_matrix().flatten())\n";
    std::string why;
    const auto values = registration_test::RunNumbers(body, why);
    if (values.empty())
        GTEST_SKIP() << why;
    ASSERT_EQ(values.size(), 9u);
    // The script prints the matrix row by row, so value i belongs to row i / 3 and column i % 3.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(t.m_rotation[i / 3][i % 3], values[i], 1e-9) << i;
}
} // namespace
