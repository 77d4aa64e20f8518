/*
 * Checks the free rotation routines that work on angle triples in degrees, on 3x3 float arrays and
 * on vectors. Several triples can describe one rotation, so most tests convert them with
 * ANGLES_TO_MATRIX and compare matrices. That conversion is itself checked against scipy, which
 * gives the other comparisons their footing. Random triples come from a fixed seed, and the last
 * test covers the bounding box of a thick edge.
 */
#include "LegacyTestHelpers.h"

#include "math/mathcore/legacy/ObjectsBBoxesCalculators.h"
#include "math/mathcore/legacy/TrevRotationRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
using Triple = std::array<float, 3>;

// Takes the triple by value, so the routine gets a writable pointer without reaching the caller's
// angles.
void MatrixOf(float (*m)[3], Triple t)
{
    ANGLES_TO_MATRIX(m, t.data());
}

// m = a b for float matrices.
void Product(float (*out)[3], const float (*a)[3], const float (*b)[3])
{
    MATRIX_MATRIX(out, a, b);
}

// The seed is constant, so a failure can be repeated with the same build. A larger n only extends
// the sequence: the first 20 of 50 triples equal those of a call with 20.
std::vector<Triple> RandomTriples(int n)
{
    std::mt19937 rng(49);
    std::uniform_real_distribution<float> angle(-180.0f, 180.0f);
    std::vector<Triple> triples;
    // The calls in a braced list run from left to right, which fixes which draw goes to which
    // angle.
    for (int i = 0; i < n; ++i)
        triples.push_back({angle(rng), angle(rng), angle(rng)});
    return triples;
}

struct OrientationRow
{
    Triple input;    // the triple whose matrix is decomposed
    Triple expected; // ORIENTATIE's (not normalised) triple
};

TEST(RotationRoutines, OrientationDecomposesMatrices)
{
    // An expected angle equals its input or lies a full turn below it: 90 becomes -270, 170
    // becomes -190 and 100 becomes -260. A caller who needs a fixed range has to normalise the
    // result.
    const OrientationRow rows[] = {
        {{0, 0, 0}, {0, 0, 0}},     {{90, 0, 0}, {-270, 0, 0}}, // the pi/2 column fails the sign test and
                                                                // becomes 3 pi/2
        {{-90, 0, 0}, {-90, 0, 0}}, {{170, 10, -170}, {-190, 10, -170}}, {{-30, 20, 100}, {-30, 20, -260}},
    };
    for (auto const& row : rows)
    {
        float m[3][3];
        MatrixOf(m, row.input);
        float a, b, c;
        ORIENTATIE(m, a, b, c);
        EXPECT_NEAR(a, row.expected[0], 2e-3);
        EXPECT_NEAR(b, row.expected[1], 2e-3);
        EXPECT_NEAR(c, row.expected[2], 2e-3);
    }
}

TEST(RotationRoutines, OrientationRebuildsTheSameRotation)
{
    for (Triple const& t : RandomTriples(50))
    {
        float m[3][3], copy[3][3], rebuilt[3][3];
        MatrixOf(m, t);
        // The decomposition gets a copy, so that m stays valid for the comparison whatever happens
        // to the argument.
        std::copy(&m[0][0], &m[0][0] + 9, &copy[0][0]);
        Triple out;
        ORIENTATIE(copy, out[0], out[1], out[2]);
        MatrixOf(rebuilt, out);
        // Comparing angles would fail on whole turns that do not alter the rotation.
        legacy_test::ExpectMatrixNear(rebuilt, m, 2e-5);
    }
}

TEST(RotationRoutines, AlignmentAngles)
{
    // The third column is (0, 0, -1), which already lies on the z axis but points the wrong way.
    float column[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    EXPECT_FLOAT_EQ(GET_ALIGN_ROTATION(column, 0, 2), 180.0f); // angle 0, then the pi correction
    // Invalid calls give 0 and change nothing.
    EXPECT_EQ(GET_ALIGN_ROTATION(column, 2, 2), 0.0f);
    float skew[3][3] = {{1, 0, 2}, {0, 1, 3}, {0, 0, 4}}; // the same axis twice, whatever the column holds
    EXPECT_EQ(GET_ALIGN_ROTATION(skew, 2, 2), 0.0f);
    EXPECT_EQ(GET_ALIGN_ROTATION(column, 3, 1), 0.0f);
    EXPECT_EQ(GET_ALIGN_ROTATION(column, -1, 1), 0.0f);
    EXPECT_EQ(GET_ALIGN_ROTATION(column, 0, 7), 0.0f);
    // About x, the angle with tangent 3/4 brings y to 0 and moves the full length onto positive z:
    // 3 * 0.6 + 4 * 0.8 = 5.
    float v[3] = {0, 3, 4};
    const float angle = GET_ALIGN_ROTATION(v, 0, 2);
    ROTEER_ENKEL(v, 0, angle);
    EXPECT_NEAR(v[1], 0.0f, 1e-5);
    EXPECT_NEAR(v[2], 5.0f, 1e-5);
    float unchanged[3] = {1, 2, 3};
    // An axis outside 0 to 2, above or below, makes the turn do nothing, for a vector as well as
    // for a matrix.
    ROTEER_ENKEL(unchanged, 3, 45.0f);
    ROTEER_ENKEL(column, -2, 45.0f);
    EXPECT_EQ(unchanged[0], 1.0f);
    EXPECT_EQ(unchanged[2], 3.0f);
    EXPECT_EQ(column[2][2], -1.0f);
}

// The vector is turned about axis until it lies along component; degrees is the expected angle.
struct AlignRow
{
    float v[3];
    long axis, component;
    float degrees;
};

// Components below 1e-5 count as zero, those above do not; a zero vector gives 0 (no half-turn).
TEST(RotationRoutines, AlignmentAngleThresholdsAndZeroVectors)
{
    // For axis 0 the angle is atan(v1 / v2) towards component 2 and atan(-v2 / v1) towards
    // component 1. The entries of 2e-4 lie just above the bound and so must give a small angle, or
    // one just short of 90, instead of being rounded to 0 or 90.
    const AlignRow rows[] = {
        {{0, 0, 0}, 0, 2, 0.0f},
        {{0, 2e-4f, 1}, 0, 2, 0.0114591557f},  // atan(2e-4)
        {{0, 1, 2e-4f}, 0, 2, 89.9885408f},    // atan(5000)
        {{0, 1, 0}, 0, 2, 90.0f},
        {{0, 0, 0}, 0, 1, 0.0f},
        {{0, 1, 2e-4f}, 0, 1, -0.0114591557f}, // atan(-2e-4)
        {{0, 2e-4f, 1}, 0, 1, -89.9885408f},   // atan(-5000)
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.v[1] << " " << row.v[2] << " column " << row.component);
        float v[3] = {row.v[0], row.v[1], row.v[2]};
        EXPECT_NEAR(GET_ALIGN_ROTATION(v, row.axis, row.component), row.degrees, 1e-4);
    }
}

TEST(RotationRoutines, SingleRotationsOfVectorsAndMatrices)
{
    float v[3] = {2, 0, 5};
    float centre[3] = {1, 0, 0};
    // The offset from the centre is (1, 0), which a quarter turn makes (0, 1); adding the centre
    // gives (1, 1). The coordinate along the axis is not touched, so it is compared exactly.
    ROTEER_ENKEL(v, 2, 90.0f, centre);
    EXPECT_NEAR(v[0], 1.0f, 1e-6);
    EXPECT_NEAR(v[1], 1.0f, 1e-6);
    EXPECT_EQ(v[2], 5.0f);
    for (long axis = 0; axis < 3; ++axis)
    {
        // FILL_TRANSFORM must write the whole matrix, as byFill starts unset. ROTEER_ENKEL turns
        // what is already there and so needs the identity to start from.
        float byFill[3][3], byRotation[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        FILL_TRANSFORM(byFill, axis, 33.0f);
        ROTEER_ENKEL(byRotation, axis, 33.0f);
        legacy_test::ExpectMatrixNear(byFill, byRotation, 1e-6);
    }
}

struct IntegerRow
{
    float angle; // about z, applied to (±5, 0, 7)
    int x, y;    // rounded half away from zero
};

// In float, 5 cos of these angles lies just beside ±2.5 (2.4999998, -2.5000002, 2.5000002).
TEST(RotationRoutines, IntegerRotationsRound)
{
    // The angles 60 and 420 are the same turn, yet float places 5 cos just below 2.5 for one and
    // just above for the other, giving 2 and 3. The y value is 5 sin 60 = 4.33, which rounds to 4.
    const IntegerRow rows[] = {{60, 2, 4}, {120, -3, 4}, {420, 3, 4}, {-120, -3, -4}};
    for (auto const& row : rows)
    {
        SCOPED_TRACE(row.angle);
        short sx = 5, sy = 0, sz = 7;
        ROTEER_3D(sx, sy, sz, 0, 0, row.angle);
        EXPECT_EQ(sx, row.x);
        EXPECT_EQ(sy, row.y);
        EXPECT_EQ(sz, 7);
        // The opposite start must give exactly the opposite result. Adding 0.5 and truncating
        // would break this, as -2.5000002 would become -2 and not -3.
        sx = -5, sy = 0;
        ROTEER_3D(sx, sy, sz, 0, 0, row.angle);
        EXPECT_EQ(sx, -row.x);
        EXPECT_EQ(sy, -row.y);
        long lx = -5, ly = 0, lz = 7;
        ROTEER_3D(lx, ly, lz, 0, 0, row.angle);
        EXPECT_EQ(lx, -row.x);
        EXPECT_EQ(ly, -row.y);
    }
}

struct TripleRotationRow
{
    Triple angles;  // about x, y and z
    Triple rotated; // image of (1, 2, 3): z acts first, then y, then x
};

// Right angles keep the images exact: about z (x, y) -> (-y, x), about y (z, x) -> (-x, z), about x
// (y, z) -> (-z, y). Applied in another order the same angles move (1, 2, 3) elsewhere.
TEST(RotationRoutines, TripleRotationTurnsAboutZThenYThenX)
{
    const TripleRotationRow rows[] = {
        {{90, 90, 90}, {3, -2, 1}},   // (-2, 1, 3), then (3, 1, 2), then (3, -2, 1)
        {{90, 180, -90}, {-2, 3, -1}}, // (2, -1, 3), then (-2, -1, -3), then (-2, 3, -1)
        {{-90, 90, 180}, {3, 1, 2}},   // (-1, -2, 3), then (3, -2, 1), then (3, 1, 2)
    };
    for (auto const& row : rows)
    {
        SCOPED_TRACE(::testing::Message() << row.angles[0] << " " << row.angles[1] << " " << row.angles[2]);
        float x = 1, y = 2, z = 3;
        ROTEER_3D(x, y, z, row.angles[0], row.angles[1], row.angles[2]);
        EXPECT_NEAR(x, row.rotated[0], 1e-5);
        EXPECT_NEAR(y, row.rotated[1], 1e-5);
        EXPECT_NEAR(z, row.rotated[2], 1e-5);
        // The integer form has to round: a float image such as 2.9999998 would be cut to 2 by a
        // plain cast.
        long lx = 1, ly = 2, lz = 3;
        ROTEER_3D(lx, ly, lz, row.angles[0], row.angles[1], row.angles[2]);
        EXPECT_EQ(lx, static_cast<long>(row.rotated[0]));
        EXPECT_EQ(ly, static_cast<long>(row.rotated[1]));
        EXPECT_EQ(lz, static_cast<long>(row.rotated[2]));
    }
}

TEST(RotationRoutines, AlignRotationsMapAxesAndVectors)
{
    // Includes vectors along an axis in both directions, where the turn is zero or a half turn and
    // the axis of rotation is not unique.
    const float vectors[][3] = {{1, 2, 3}, {-4, 0.5f, 2}, {0, 0, -2}, {3, -1, -1}, {0, 5, 0}};
    for (auto const& v : vectors)
    {
        const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (unsigned long k = 0; k < 3; ++k)
        {
            float axis[3] = {0, 0, 0};
            axis[k] = 1;
            float angles[3], m[3][3], image[3];
            // The argument order selects the direction: vector then axis number turns the axis
            // onto the vector, while axis number then vector does the reverse. The image of the
            // unit axis is the normalised vector.
            GET_ALIGN_ROTATIONS(angles, v, k);
            ANGLES_TO_MATRIX(m, angles);
            MATRIX_VECTOR(image, m, axis);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(image[i], v[i] / length, 1e-5) << "axis onto vector, k = " << k;
            GET_ALIGN_ROTATIONS(angles, k, v);
            ANGLES_TO_MATRIX(m, angles);
            // A rotation keeps lengths, so the whole vector must arrive on the axis with its
            // length unchanged.
            MATRIX_VECTOR(image, m, v);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(image[i], axis[i] * length, 2e-5) << "vector onto axis, k = " << k;
        }
    }
}

TEST(RotationRoutines, InverseTripleGivesTheTransposedMatrix)
{
    for (Triple t : RandomTriples(30))
    {
        float m[3][3], inverse[3][3], transposed[3][3];
        MatrixOf(m, t);
        // Overwrites the triple, so m has to be built first. Negating the three angles would not
        // be enough, because the inverse of Rx Ry Rz also reverses the order of the turns.
        ROTEER_INVERSE(t[0], t[1], t[2]);
        MatrixOf(inverse, t);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                transposed[r][c] = m[c][r];
        legacy_test::ExpectMatrixNear(inverse, transposed, 2e-5);
    }
}

// The turned orientation's matrix is M R_axis(angle); repeated calls with the same input give the same
// answer (nothing of an earlier call is reused).
TEST(RotationRoutines, ImageAxisTurnIsARotationAboutTheOwnAxis)
{
    for (Triple const& t : RandomTriples(20))
        for (long axis = 0; axis < 3; ++axis)
        {
            float m[3][3], r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, expected[3][3], got[3][3];
            MatrixOf(m, t);
            ROTEER_ENKEL(r, axis, 25.0f);
            // With R on the right the extra turn acts first, in the object's own frame, before M
            // orients it.
            Product(expected, m, r);
            for (int repeat = 0; repeat < 2; ++repeat)
            {
                // Starts from the original triple again, so that the second pass has the same
                // input as the first.
                Triple turned = t;
                ROTEER_BEELDAS(turned[0], turned[1], turned[2], axis, 25.0f);
                MatrixOf(got, turned);
                legacy_test::ExpectMatrixNear(got, expected, 5e-5);
            }
        }
    // Axis 3 does not exist, so the angles must come back bit for bit.
    Triple unchanged{10, 20, 30};
    ROTEER_BEELDAS(unchanged[0], unchanged[1], unchanged[2], 3, 25.0f);
    EXPECT_EQ(unchanged, (Triple{10, 20, 30}));
}

TEST(RotationRoutines, ImageAxisTurnIsThreadSafe)
{
    const auto triples = RandomTriples(200);
    std::vector<Triple> serial = triples;
    // Alternating between two axes makes neighbouring calls differ, so state shared between
    // threads would soon give a wrong answer.
    for (std::size_t i = 0; i < serial.size(); ++i)
        ROTEER_BEELDAS(serial[i][0], serial[i][1], serial[i][2], static_cast<long>(i % 2), 15.0f);
    std::vector<Triple> parallel = triples;
    std::vector<std::thread> threads;
    // Worker w handles the indices w, w + 4, w + 8 and so on, so no two threads touch the same
    // element and no lock is needed. The index is captured by value because the loop goes on
    // changing it.
    for (int w = 0; w < 4; ++w)
        threads.emplace_back([&parallel, w] {
            for (int round = 0; round < 50; ++round)
                for (std::size_t i = w; i < parallel.size(); i += 4)
                {
                    Triple t = parallel[i];
                    ROTEER_BEELDAS(t[0], t[1], t[2], static_cast<long>(i % 2), 15.0f);
                    // Only the last round stores its result. Storing earlier would feed a turned
                    // triple into the next round, and the turns would add up.
                    if (round == 49)
                        parallel[i] = t;
                }
        });
    // The threads refer to a local vector, so they must finish before it is compared or destroyed.
    for (auto& t : threads)
        t.join();
    // Exact equality is right here, since the same code runs on the same inputs in both passes.
    EXPECT_EQ(parallel, serial);
}

TEST(RotationRoutines, MatricesAgreeWithScipyEuler)
{
    const auto triples = RandomTriples(20);
    std::ostringstream body;
    // Nine digits are enough to carry a float through text unchanged.
    body << std::setprecision(9) << "for a, b, c in [";
    for (Triple const& t : triples)
        body << "(" << t[0] << "," << t[1] << "," << t[2] << "),";
    body << "]:\n    print(*Rotation.from_euler('XYZ', [a, b, c], degrees=True).as_matrix().flatten())\n";
    std::string why;
    const auto values = legacy_test::RunNumbers(body.str(), why);
    if (values.empty())
        GTEST_SKIP() << why;
    // Guards the index 9 * i + e used below.
    ASSERT_EQ(values.size(), triples.size() * 9);
    for (std::size_t i = 0; i < triples.size(); ++i)
    {
        float m[3][3];
        Triple t = triples[i];
        ANGLES_TO_MATRIX(m, t.data());
        for (int e = 0; e < 9; ++e)
            EXPECT_NEAR(m[e / 3][e % 3], values[9 * i + e], 3e-6) << "triple " << i;
    }
}

TEST(RotationRoutines, ThickEdgeBox)
{
    const auto box = ObjectsBBoxesCalculators::GetGradientGraphEgdeBBox(
        MMPoint3d<double>(0, 0, 0), MMPoint3d<double>(10, 0, 0), 1.5, 0.5);
    // The bounds come in pairs, lower then upper, for x, y and z. The edge runs along x, so y and
    // z extend only by its thickness.
    const std::int64_t expected[6] = {-1, 10, -1, 1, -1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(box[i], expected[i]) << i;
}
} // namespace
