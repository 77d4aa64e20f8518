/*
 * Exercises the functions that build an MMTransformMatrix and checks the elements, the stored
 * inverse, the reported class and the points they map. Both Euler table tests walk the same angle
 * table; for one of them the table is also written into a python script, whose printed products
 * are parsed back and compared with the builders' results. The remaining tests rely on matrices
 * and points worked out by hand, or on properties a rotation must have, such as orthonormal
 * columns and determinant 1. Several of them also pass degenerate input and expect false, in
 * places with the old matrix kept. The tests share no mutable state, so they can run in any order.
 */
#include "PythonOracle.h"
#include "TransformTestHelpers.h"

#include "math/mathcore/MMOrthoTransform.h"

#include <gtest/gtest.h>

#include <numbers>
#include <sstream>
#include <vector>

namespace
{

using namespace transform_test;

// Degrees about each axis. The fields name the axis, not the order of the turns, which depends on
// the builder called.
struct Angles
{
    double x, y, z;
};

// Angle triples for the Euler builders: ordinary ones, negative ones, and the gimbal cases.
const std::vector<Angles> kEulerTable = {{30, 40, 50},   {0, 0, 90},     {90, 0, 0},     {0, 90, 0},
                                         {0, -90, 0},    {90, 90, 90},   {-170, 89, 45}, {10, -89.5, -120},
                                         {179, 1, -179}, {-45, 30, 135}, {0, 0, 0},      {12.5, 60, -7.25},
                                         {-90, 45, 180}, {33, -90, 17}};

// Rotation products computed by python's math module, independent of the code under test: for each row
// of the table the 3x3 parts of Rz(z) Ry(y) Rx(x) and of Rx(x) Ry(y) Rz(z), row by row.
std::vector<std::array<double, 18>> OracleRotations()
{
    std::ostringstream script;
    // 17 significant digits bring any double back unchanged, so python parses exactly the angles
    // that the builders receive.
    script.precision(17);
    // The matrices act on column vectors, so in a product the rightmost factor turns first: xyz =
    // Rz Ry Rx turns about x, then y, then z. A different sign or layout convention here would
    // make each comparison with the builders meaningless.
    script << "import math\n"
              "def rx(a): c, s = math.cos(a), math.sin(a); return [[1,0,0],[0,c,-s],[0,s,c]]\n"
              "def ry(a): c, s = math.cos(a), math.sin(a); return [[c,0,s],[0,1,0],[-s,0,c]]\n"
              "def rz(a): c, s = math.cos(a), math.sin(a); return [[c,-s,0],[s,c,0],[0,0,1]]\n"
              "def mul(a, b): return [[sum(a[i][k]*b[k][j] for k in range(3)) for j in range(3)] for i in "
              "range(3)]\n"
              "for x, y, z in [";
    // Writes the table as python tuples. The comma left after the last one is legal in a list.
    for (Angles const& a : kEulerTable)
        script << "(" << a.x << "," << a.y << "," << a.z << "),";
    // repr prints enough digits to read back the same double. Each table row becomes one line of
    // 18 numbers: 0 to 8 hold xyz, 9 to 17 hold zyx, both row by row.
    script << "]:\n"
              "    x, y, z = math.radians(x), math.radians(y), math.radians(z)\n"
              "    xyz = mul(rz(z), mul(ry(y), rx(x)))\n"
              "    zyx = mul(rx(x), mul(ry(y), rz(z)))\n"
              "    print(' '.join(repr(v) for m in (xyz, zyx) for row in m for v in row))\n";
    std::istringstream out(test_oracle::RunPython(script.str()));
    std::vector<std::array<double, 18>> rows;
    std::array<double, 18> row{};
    while (true)
    {
        // Once a read fails, the later reads of this pass do nothing, so a single check after the
        // loop is enough. A row cut short is dropped whole, and a last row that ends exactly at
        // the end of the text is kept, because reaching the end alone does not make the stream
        // false.
        for (double& v : row)
            out >> v;
        if (!out)
            break;
        rows.push_back(row);
    }
    return rows;
}

// Copies the upper left 3x3 block row by row, so element (1, 2) lands at index 5. The false asks
// for the forward matrix; true would give the stored inverse.
std::array<double, 9> Rotation3x3(MMTransformMatrix const& m)
{
    std::array<double, 9> r{};
    for (unsigned short i = 0; i < 3; ++i)
        for (unsigned short j = 0; j < 3; ++j)
            r[3 * i + j] = m.GetElement(i, j, false);
    return r;
}

TEST(TransformBuilders, EulerBuildersMatchIndependentProducts)
{
    const auto oracle = OracleRotations();
    // No rows at all skips the test, while a wrong number of rows fails it below. That count check
    // also keeps oracle[i] within bounds in the loop.
    if (oracle.empty())
        GTEST_SKIP() << "python3 at " << TREV_PYTHON3 << " cannot be run";
    ASSERT_EQ(oracle.size(), kEulerTable.size()) << "python3 at " << TREV_PYTHON3 << " gave no table";
    for (std::size_t i = 0; i < kEulerTable.size(); ++i)
    {
        const Angles a = kEulerTable[i];
        MMTransformMatrix xyz, zyx;
        ASSERT_TRUE(xyz.MakeRotationXYZ(a.x, a.y, a.z));
        ASSERT_TRUE(zyx.MakeRotationZYX(a.x, a.y, a.z));
        // Despite the names, these hold whole XYZ and ZYX products, not turns about a single axis.
        const auto rx = Rotation3x3(xyz);
        const auto rz = Rotation3x3(zyx);
        for (int k = 0; k < 9; ++k)
        {
            EXPECT_NEAR(rx[k], oracle[i][k], 1e-15) << "XYZ row " << i << " element " << k;
            EXPECT_NEAR(rz[k], oracle[i][9 + k], 1e-15) << "ZYX row " << i << " element " << k;
        }
        EXPECT_TRUE(xyz.IsOrthoNormal()) << i;
        ExpectInverseConsistent(xyz, 1e-15);

        // The angles read back from the independent matrices are the angles that built them.
        for (int order = 0; order < 2; ++order)
        {
            // Pads a 3x3 product to a 4x4 matrix by rows. For order 1, element (1, 2) is taken
            // from oracle index 9 + 5 = 14 and stored at 6; the bottom row becomes 0, 0, 0, 1.
            std::array<double, 16> rows{};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c)
                    rows[4 * r + c] = oracle[i][9 * order + 3 * r + c];
            rows[15] = 1.0;
            const MMTransformMatrix independent = FromRows(rows);
            double x, y, z;
            order == 0 ? independent.GetRotationXYZ(x, y, z) : independent.GetRotationZYX(x, y, z);
            // Towards y = 90 or -90 the x and z turns act about nearly the same line, so other x
            // and z can give the same rotation. For such rows only the rebuilt matrix is compared,
            // not the angles. The row with y = 89 falls on that side too, as the comparison is
            // strict.
            if (std::fabs(a.y) < 89.0)
            {
                EXPECT_NEAR(x, a.x, 1e-9) << "order " << order << " row " << i;
                EXPECT_NEAR(y, a.y, 1e-9) << "order " << order << " row " << i;
                EXPECT_NEAR(z, a.z, 1e-9) << "order " << order << " row " << i;
            }
            MMTransformMatrix rebuilt;
            order == 0 ? rebuilt.MakeRotationXYZ(x, y, z) : rebuilt.MakeRotationZYX(x, y, z);
            // The sine is flat near 90 degrees: a rounding of 1.1e-16 in it corresponds to about
            // 1.5e-8 radians. A limit of 1e-7 leaves room for this, where 1e-15 would not.
            ExpectElementsNear(Elements(rebuilt), rows, 1e-7,
                               "rebuilt from independent row " + std::to_string(i));
        }
    }
}

// Reading the angles back and rebuilding gives the same rotation for every row, gimbal cases
// included; away from the gimbal the angles themselves come back.
TEST(TransformBuilders, EulerReadBackRebuildsTheRotation)
{
    for (Angles const& a : kEulerTable)
    {
        for (bool xyzOrder : {true, false})
        {
            MMTransformMatrix m;
            xyzOrder ? m.MakeRotationXYZ(a.x, a.y, a.z) : m.MakeRotationZYX(a.x, a.y, a.z);
            double x = 0, y = 0, z = 0;
            // The read-back must report success for the gimbal rows as well.
            EXPECT_TRUE(xyzOrder ? m.GetRotationXYZ(x, y, z) : m.GetRotationZYX(x, y, z));
            const std::string what = std::string(xyzOrder ? "XYZ " : "ZYX ") + std::to_string(a.x) + "," +
                                     std::to_string(a.y) + "," + std::to_string(a.z);
            // The y read back stays within -90 to 90. A new table row with y outside that range
            // would still rebuild the same rotation, but its angles would come back as a different
            // triple and fail the angle checks wherever those apply.
            EXPECT_GE(y, -90.0) << what;
            EXPECT_LE(y, 90.0) << what;
            MMTransformMatrix rebuilt;
            xyzOrder ? rebuilt.MakeRotationXYZ(x, y, z) : rebuilt.MakeRotationZYX(x, y, z);
            ExpectElementsNear(Elements(rebuilt), Elements(m), 1e-7, what);
            if (std::fabs(a.y) < 89.0)
            {
                EXPECT_NEAR(x, a.x, 1e-9) << what;
                EXPECT_NEAR(y, a.y, 1e-9) << what;
                EXPECT_NEAR(z, a.z, 1e-9) << what;
            }
        }
    }
}

TEST(TransformBuilders, ReadBackIgnoresScaleAndTranslation)
{
    MMTransformMatrix m, s;
    // Turning about (5, 6, 7) instead of the origin gives the matrix a translation. The scale then
    // goes on the left and triples the rotation part and the translation alike, so neither may
    // leak into the angles.
    m.MakeRotationXYZ(Vec(5, 6, 7), 30, 40, 50);
    s.MakeScale1D(3);
    m.PreMultiply(s);
    double x, y, z;
    m.GetRotationXYZ(x, y, z);
    EXPECT_NEAR(x, 30, 1e-9);
    EXPECT_NEAR(y, 40, 1e-9);
    EXPECT_NEAR(z, 50, 1e-9);
}

TEST(TransformBuilders, ExactGimbalMatrixReadsNinetyNinetyNinety)
{
    // Element (2, 0) is -sin(y) = -1, so y = 90, and what is left depends on x - z alone: element
    // (0, 1) is sin(x - z) = 0 and (0, 2) is cos(x - z) = 1. Any equal x and z would fit; the test
    // pins the choice x = z = 90.
    const MMTransformMatrix m = FromRows({0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1});
    double x, y, z;
    m.GetRotationXYZ(x, y, z);
    EXPECT_NEAR(x, 90, 1e-12);
    EXPECT_NEAR(y, 90, 1e-12);
    EXPECT_NEAR(z, 90, 1e-12);
    MMTransformMatrix rebuilt;
    rebuilt.MakeRotationXYZ(90, 90, 90);
    ExpectElementsNear(Elements(rebuilt), Elements(m), 1e-15);

    // The same rotation as m apart from rounding, yet 0, 90, 0 must come back. The cosine of 90
    // degrees is about 6e-17 in double rather than 0, and such tiny elements still carry x and z.
    // Treating nearly zero as zero in the read-back would break this.
    MMTransformMatrix straight;
    straight.MakeRotationXYZ(0, 90, 0);
    straight.GetRotationXYZ(x, y, z);
    EXPECT_NEAR(x, 0, 1e-9);
    EXPECT_NEAR(y, 90, 1e-9);
    EXPECT_NEAR(z, 0, 1e-9);

    // The ZYX gimbal: column 2 exactly along +x; gamma comes out as 90 and the rest lands in z.
    const MMTransformMatrix g = FromRows({0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1});
    // Here element (0, 2) is sin(y) = 1, and row 1 starts with sin(x + z) = 1, so x + z = 90. With
    // x fixed at 90, z has to be 0; it is checked through the rebuilt matrix.
    g.GetRotationZYX(x, y, z);
    EXPECT_NEAR(x, 90, 1e-12);
    EXPECT_NEAR(y, 90, 1e-12);
    MMTransformMatrix zyx;
    zyx.MakeRotationZYX(x, y, z);
    ExpectElementsNear(Elements(zyx), Elements(g), 1e-15);
}

// One point and its expected image under MakeRotationXYZ, with the angles in degrees. The text
// identifies the case in failure messages.
struct MapCase
{
    const char* what;
    Angles angles;
    Vec in, out;
};

// Lets GoogleTest print the case by its text instead of dumping the bytes of the struct.
std::ostream& operator<<(std::ostream& os, MapCase const& c)
{
    return os << c.what;
}

class TransformEulerMapTest : public ::testing::TestWithParam<MapCase>
{
};

TEST_P(TransformEulerMapTest, MapsAxes)
{
    const MapCase& c = GetParam();
    MMTransformMatrix m;
    m.MakeRotationXYZ(c.angles.x, c.angles.y, c.angles.z);
    Vec q;
    // With false the vector is mapped as a point, translation included; tests further down pass
    // true to map a direction, which leaves the translation out.
    m.Transform(q, c.in, false);
    ExpectPointNear(q, c.out, 1e-15, c.what);
}

// The last two cases tell the orders apart. With z before x, (0,1,0) would end at (-1,0,0) and
// (1,0,0) would go over (0,1,0) to (0,0,1).
INSTANTIATE_TEST_SUITE_P(TransformBuilders, TransformEulerMapTest,
                         ::testing::Values(MapCase{"z turns x into y", {0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
                                           MapCase{"x turns y into z", {90, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                           MapCase{"y turns z into x", {0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
                                           // about x first, then z: y -> z -> z
                                           MapCase{"x before z", {90, 0, 90}, {0, 1, 0}, {0, 0, 1}},
                                           MapCase{"x before z on x", {90, 0, 90}, {1, 0, 0}, {0, 1, 0}}));

TEST(TransformBuilders, DoRotationActsAfterTheCurrentTransform)
{
    // The origin moves to (1,0,0) and is then turned to (0,1,0). Were the rotation put before the
    // translation, the result would stay at (1,0,0).
    MMTransformMatrix m;
    m.MakeTranslation(Vec(1, 0, 0));
    m.DoRotationXYZ(0, 0, 90);
    Vec q;
    m.Transform(q, Vec(0, 0, 0), false);
    ExpectPointNear(q, Vec(0, 1, 0), 1e-15);
    // MakeTranslation starts afresh, so nothing of the first rotation is left for the second
    // check.
    m.MakeTranslation(Vec(1, 0, 0));
    m.DoRotationZYX(90, 0, 90); // z first: (1,0,0) -> (0,1,0), then x: -> (0,0,1)
    m.Transform(q, Vec(0, 0, 0), false);
    ExpectPointNear(q, Vec(0, 0, 1), 1e-15);
}

TEST(TransformBuilders, MakeRotationDropsTheCurrentTransform)
{
    MMTransformMatrix m;
    for (bool xyzOrder : {true, false})
    {
        // Gives the builder a translation to discard. If it were kept, the origin would not map to
        // itself.
        m.MakeTranslation(Vec(1, 2, 3));
        xyzOrder ? m.MakeRotationXYZ(0, 0, 90) : m.MakeRotationZYX(0, 0, 90);
        Vec q;
        m.Transform(q, Vec(0, 0, 0), false);
        ExpectPointNear(q, Vec(0, 0, 0), 1e-15, xyzOrder ? "XYZ" : "ZYX");
        m.Transform(q, Vec(1, 0, 0), false);
        ExpectPointNear(q, Vec(0, 1, 0), 1e-15, xyzOrder ? "XYZ" : "ZYX");
    }
}

TEST(TransformBuilders, RotationsAboutACentreFixIt)
{
    const Vec c(3, -2, 7);
    MMTransformMatrix m;
    ASSERT_TRUE(m.MakeRotationXYZ(c, 30, 40, 50));
    Vec q;
    m.Transform(q, c, false);
    ExpectPointNear(q, c, 1e-14);
    ASSERT_TRUE(m.MakeRotationZYX(c, 30, 40, 50));
    m.Transform(q, c, false);
    ExpectPointNear(q, c, 1e-14);
    for (bool xyzOrder : {true, false}) // about the centre the same turn as about the origin
    {
        MMTransformMatrix about, plain;
        xyzOrder ? about.MakeRotationXYZ(c, 30, 40, 50) : about.MakeRotationZYX(c, 30, 40, 50);
        xyzOrder ? plain.MakeRotationXYZ(30, 40, 50) : plain.MakeRotationZYX(30, 40, 50);
        Vec turned, expected;
        about.Transform(turned, c + Vec(1, 2, 3), false);
        plain.Transform(expected, Vec(1, 2, 3), false);
        ExpectPointNear(turned, c + expected, 1e-13, xyzOrder ? "XYZ" : "ZYX");
    }
    // Setting the centre keeps the scale and chooses the translation so that c maps to itself: c -
    // 2c = -c = (-3, 2, -7). A point one unit away in x then lands two units away.
    m.MakeScale1D(2);
    ASSERT_TRUE(m.SetRotationCenter(c));
    m.Transform(q, c, false);
    ExpectPointNear(q, c, 1e-14);
    m.Transform(q, c + Vec(1, 0, 0), false);
    ExpectPointNear(q, c + Vec(2, 0, 0), 1e-14);
    ExpectInverseConsistent(m, 1e-15);
}

TEST(TransformBuilders, RotationAboutAnArbitraryLine)
{
    MMTransformMatrix m;
    // This overload takes a point on the line, a direction and an angle in radians, unlike the
    // Euler builders. The point (2,0,0) is offset by (1,0,0) from the line; a quarter turn makes
    // that (0,1,0), hence (1,1,0). The length 2 of the direction must not matter.
    ASSERT_TRUE(m.MakeRotation(Vec(1, 0, 0), Vec(0, 0, 2), std::numbers::pi / 2));
    Vec q;
    m.Transform(q, Vec(2, 0, 0), false);
    ExpectPointNear(q, Vec(1, 1, 0), 1e-15);
    m.Transform(q, Vec(1, 0, 5), false);
    ExpectPointNear(q, Vec(1, 0, 5), 1e-15);
    EXPECT_TRUE(m.IsOrthoNormal());

    ASSERT_TRUE(m.MakeRotation(Vec(1, 0, 0), Vec(0, 0, 0.25), std::numbers::pi / 2)) << "a short axis is an axis";
    m.Transform(q, Vec(2, 0, 0), false);
    ExpectPointNear(q, Vec(1, 1, 0), 1e-15);

    // A zero axis gives no direction to turn about, so the call must refuse before it writes
    // anything: the tolerance of 0.0 demands equal elements.
    const auto before = Elements(m);
    EXPECT_FALSE(m.MakeRotation(Vec(1, 2, 3), Vec(0, 0, 0), 1.0));
    ExpectElementsNear(Elements(m), before, 0.0);
}

TEST(TransformBuilders, RotationInPlane)
{
    MMTransformMatrix m;
    // Opposite directions have a zero cross product, so they fix no plane and any perpendicular
    // axis would do. The expected diagonal -1, 1, -1 is a half turn about y, which pins the choice
    // made for this input.
    ASSERT_TRUE(m.MakeRotationInPlane(Vec(1, 0, 0), Vec(-1, 0, 0), Vec()));
    ExpectElementsNear(Elements(m), {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, 1e-15);

    std::mt19937_64 rng(3);
    std::normal_distribution<double> normal;
    for (int i = 0; i < 20; ++i)
    {
        Vec a(normal(rng), normal(rng), normal(rng)), b(normal(rng), normal(rng), normal(rng));
        const Vec c(normal(rng), normal(rng), normal(rng));
        ASSERT_TRUE(m.MakeRotationInPlane(a, b, c));
        // Normalised only after the build, so the builder gets directions of arbitrary length. A
        // rotation keeps lengths, so only the unit vectors can be expected to map onto each other.
        a.Normalise();
        b.Normalise();
        Vec q;
        // Mapped as a direction, since turning about c adds a translation that would shift the
        // result away from b.
        m.Transform(q, a, true);
        ExpectPointNear(q, b, 1e-14, "a to b");
        m.Transform(q, c, false);
        ExpectPointNear(q, c, 1e-14, "centre fixed");
        EXPECT_NEAR(m.Determinant(), 1.0, 1e-14);
    }
    // A zero direction has no plane: refused, matrix kept.
    const auto before = Elements(m);
    EXPECT_FALSE(m.MakeRotationInPlane(Vec(), Vec(1, 0, 0), Vec()));
    ExpectElementsNear(Elements(m), before, 0.0);
}

TEST(TransformBuilders, NewAxes)
{
    MMTransformMatrix m;
    const Vec p1(1, 2, 3);
    // The axis runs from the first point to the second, and its length 5 has no effect. It already
    // points along z, so the rotation part is the identity and p1 becomes the translation.
    ASSERT_TRUE(m.MakeNewZAxis(p1, p1 + Vec(0, 0, 5)));
    ExpectElementsNear(Elements(m), {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}, 1e-15);
    // The given direction is mapped onto the new axis, not the axis onto the direction: +y must
    // come out as (1,0,0).
    ASSERT_TRUE(m.MakeNewXAxis(p1, p1 + Vec(0, 4, 0)));
    Vec q;
    m.Transform(q, Vec(0, 1, 0), true);
    ExpectPointNear(q, Vec(1, 0, 0), 1e-15);
    ASSERT_TRUE(m.MakeNewYAxis(p1, p1 + Vec(0, 0, -1)));
    m.Transform(q, Vec(0, 0, -1), true);
    ExpectPointNear(q, Vec(0, 1, 0), 1e-15);
    Vec t;
    m.GetTranslation(t);
    EXPECT_EQ(t, p1);
    // Two equal points give no direction, so the call is refused.
    EXPECT_FALSE(m.MakeNewZAxis(p1, p1));
}

TEST(TransformBuilders, ScalesAndFrames)
{
    MMTransformMatrix m;
    // A zero scale is accepted and classed as a scale; only the inverse is marked as missing.
    EXPECT_TRUE(m.MakeScale1D(0));
    EXPECT_EQ(ClassOf(m), "Scale1D");
    EXPECT_FALSE(m.IsInversible());
    EXPECT_TRUE(m.MakeScale3D(Vec(1, 2, 4)));
    EXPECT_EQ(ClassOf(m), "Scale3D");
    EXPECT_EQ(m.GetElement(2, 2, true), 0.25);
    // The first vector is the translation, the others are the images of x, y and z: (1,0,0) goes
    // to (1,2,3) + (0,2,0) = (1,4,3). The turn is combined with a uniform scale of 2, which makes
    // the class General rather than OrthoNormal.
    EXPECT_TRUE(m.MakeTransformation(Vec(1, 2, 3), Vec(0, 2, 0), Vec(-2, 0, 0), Vec(0, 0, 2)));
    Vec q;
    m.Transform(q, Vec(1, 0, 0), false);
    EXPECT_EQ(q, Vec(1, 4, 3));
    EXPECT_EQ(ClassOf(m), "General");
    ExpectInverseConsistent(m, 1e-15);
}

TEST(TransformBuilders, FillIn3x3TrustsTheGivenInverse)
{
    const float matrix[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const float inverse[3][3] = {{0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};
    MMTransformMatrix m;
    // This translation must be gone after the fill. If it survived, (2,4,6) would map back to
    // (0.5, 1.5, 2.5) instead of (1,2,3).
    m.MakeTranslation(Vec(1, 1, 1));
    m.FillIn3x3(matrix, inverse);
    EXPECT_EQ(ClassOf(m), "Scale1D");
    EXPECT_TRUE(m.IsInversible());
    Vec q;
    m.InverseTransform(q, Vec(2, 4, 6), false);
    EXPECT_EQ(q, Vec(1, 2, 3));

    // Both arrays are read row by row, and the inverse counts as valid even after a singular matrix.
    const float shear[3][3] = {{1, 2, 0}, {0, 1, 0}, {0, 0, 1}};
    const float unshear[3][3] = {{1, -2, 0}, {0, 1, 0}, {0, 0, 1}};
    MMTransformMatrix flat;
    flat.MakeScale1D(0);
    ASSERT_FALSE(flat.IsInversible());
    flat.FillIn3x3(shear, unshear);
    EXPECT_TRUE(flat.IsInversible());
    EXPECT_EQ(flat.GetElement(0, 1, false), 2.0);
    EXPECT_EQ(flat.GetElement(0, 1, true), -2.0);
}

TEST(TransformBuilders, RotationPartOfAMatrix)
{
    MMTransformMatrix scaled;
    // The centre brings in a translation, which taking the rotation part must reset to exactly
    // zero.
    scaled.MakeRotationXYZ(Vec(4, 5, 6), 10, 20, 30);
    MMTransformMatrix s;
    s.MakeScale1D(3);
    scaled.PreMultiply(s);
    MMTransformMatrix r;
    ASSERT_TRUE(r.MakeRotation(scaled));
    Vec t;
    r.GetTranslation(t);
    EXPECT_EQ(t, Vec(0, 0, 0));
    MMTransformMatrix expected;
    expected.MakeRotationXYZ(10, 20, 30);
    // Row lengths are rounded to float, so the rows are unit only to about 1e-7.
    ExpectElementsNear(Elements(r), Elements(expected), 1e-7);
    ExpectInverseConsistent(r, 1e-14);

    // Rows of lengths 3, 2 and 4 (a turn after a scale): the rows are divided, the inverse's columns
    // multiplied by the same lengths.
    MMTransformMatrix stretched;
    // After the quarter turn the rows are (0,-3,0), (2,0,0) and (0,0,4). Column 0 of the inverse
    // is (0,-1/3,0), and multiplying it by the row length 3 gives (0,-1,0), the matching column of
    // the rotation's inverse.
    stretched.MakeScale3D(2, 3, 4);
    MMTransformMatrix quarter;
    quarter.MakeRotationXYZ(0, 0, 90);
    stretched.PreMultiply(quarter);
    ASSERT_TRUE(r.MakeRotation(stretched));
    ExpectElementsNear(Elements(r), Elements(quarter), 1e-15);
    ExpectInverseConsistent(r, 1e-15);

    // A row of length sqrt(2) is divided by sqrt(2) rounded to float.
    MMTransformMatrix diagonal = FromRows({1, 1, 0, 0, -1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ASSERT_TRUE(r.MakeRotation(diagonal));
    // Compared exactly on purpose: dividing by the double square root would give a value about
    // 1e-8 away, and this check would fail.
    EXPECT_EQ(r.GetElement(0, 0, false), 1.0 / static_cast<double>(static_cast<float>(std::sqrt(2.0))));

    // From a projective matrix both row 3s are reset.
    MMTransformMatrix projective;
    projective.MakePerspectiveProjection(-1, 1, -1, 1, -10, -1, 0);
    ASSERT_TRUE(r.MakeRotation(projective));
    for (bool inverse : {false, true})
    {
        EXPECT_EQ(r.GetElement(3, 2, inverse), 0.0) << inverse;
        EXPECT_EQ(r.GetElement(3, 3, inverse), 1.0) << inverse;
    }

    // A row of zeros (a flattening scale) stays zero instead of filling the matrix with NaN.
    MMTransformMatrix flat;
    flat.MakeScale3D(2, 0, 3);
    MMTransformMatrix flatRotation;
    // The call still returns true and leaves diag(1, 0, 1), so true does not promise a full
    // rotation.
    ASSERT_TRUE(flatRotation.MakeRotation(flat));
    for (unsigned short row = 0; row < 3; ++row)
        for (unsigned short column = 0; column < 3; ++column)
            EXPECT_EQ(flatRotation.GetElement(row, column, false), row == column && row != 1 ? 1.0 : 0.0)
                << row << ", " << column;
}

TEST(TransformBuilders, MakeOrthoNormalRepairsAPerturbedRotation)
{
    MMTransformMatrix m;
    m.MakeRotationXYZ(Vec(1, 2, 3), 20, -35, 110);
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> noise(-1e-4, 1e-4);
    for (unsigned short r = 0; r < 3; ++r)
        for (unsigned short c = 0; c < 3; ++c)
            m.AccessElement(r, c, false) += noise(rng);
    // Writing through AccessElement leaves the matrix's class and inverse as they were, so both
    // are brought up to date before its state is queried.
    m.VerifyAndSetClass();
    m.ComputeInverse();
    ASSERT_FALSE(m.IsOrthoNormal());
    ASSERT_TRUE(m.MakeOrthoNormal());
    const auto e = Elements(m);
    // Takes the dot product of columns a and b: with row-by-row storage, column a sits at indices
    // a, 4 + a and 8 + a.
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            EXPECT_NEAR(e[a] * e[b] + e[4 + a] * e[4 + b] + e[8 + a] * e[8 + b], a == b ? 1.0 : 0.0, 1e-15);
    // The value 1 rather than -1 shows that the repair has not produced a mirror image, which
    // orthonormal columns alone would allow.
    EXPECT_NEAR(m.Determinant(), 1.0, 1e-15);
    ExpectInverseConsistent(m, 1e-14);

    MMTransformMatrix flat;
    // The middle column has a length of just 1e-9, too short to yield a dependable direction, and
    // the repair is refused.
    flat.MakeScale3D(1, 1e-9, 1);
    EXPECT_FALSE(flat.MakeOrthoNormal());
}

// The first column pointing mostly along x, y or z: column 1 is corrected in that component, and the
// result is a rotation close to the one disturbed.
TEST(TransformBuilders, MakeOrthoNormalCorrectsAlongTheFirstColumnsLargestComponent)
{
    // Column 0 is about (0.98, 0.17, 0), (-0.09, 1.00, 0), (0.17, 0, 0.98) and (0.49, 0.59, -0.64)
    // for the four rows, so the largest component is x, y, z and z.
    struct Row
    {
        char const* what;
        double x, y, z; // angles of the rotation, in degrees
    } const rows[] = {
        {"along x", 0, 0, 10}, {"along y", 0, 0, 95}, {"along z", 0, -80, 0}, {"mixed", 30, 40, 50}};
    std::mt19937_64 rng(13);
    std::uniform_real_distribution<double> noise(-1e-4, 1e-4);
    for (Row const& row : rows)
    {
        MMTransformMatrix exact;
        exact.MakeRotationXYZ(Vec(0, 0, 0), row.x, row.y, row.z);
        MMTransformMatrix m(exact);
        for (unsigned short r = 0; r < 3; ++r)
            for (unsigned short c = 0; c < 3; ++c)
                m.AccessElement(r, c, false) += noise(rng);
        // Called straight after the element writes, without refreshing class or inverse first. The
        // inverse check at the end of the loop therefore requires the repair to bring the inverse
        // up to date itself.
        ASSERT_TRUE(m.MakeOrthoNormal()) << row.what;
        const auto e = Elements(m);
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                EXPECT_NEAR(e[a] * e[b] + e[4 + a] * e[4 + b] + e[8 + a] * e[8 + b], a == b ? 1.0 : 0.0,
                            1e-15)
                    << row.what;
        EXPECT_NEAR(m.Determinant(), 1.0, 1e-15) << row.what;
        // The repair may shift elements somewhat beyond the noise of 1e-4, so the limit is ten
        // times that. It rules out a result that is a valid rotation but not the one disturbed.
        for (unsigned short r = 0; r < 3; ++r)
            for (unsigned short c = 0; c < 3; ++c)
                EXPECT_NEAR(m.GetElement(r, c, false), exact.GetElement(r, c, false), 1e-3) << row.what;
        ExpectInverseConsistent(m, 1e-14);
    }
}

// Rows 0 and 1 already orthogonal, rows 1 and 2 not: only column 2 is rebuilt, as c0 x c1.
TEST(TransformBuilders, MakeOrthoNormalRebuildsTheThirdColumnAlone)
{
    // Columns 0 and 1 are (1,0,0) and (0,1,0), already orthonormal, and column 2 is (0, 0.1, 1).
    // The cross product of the first two replaces it with (0,0,1).
    MMTransformMatrix m = FromRows({1, 0, 0, 0, 0, 1, 0.1, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ASSERT_TRUE(m.MakeOrthoNormal());
    ExpectElementsNear(Elements(m), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 1e-15);
    ExpectInverseConsistent(m, 1e-15);
}

// Column 0 as large in y as in z: column 1 is corrected in y (ties prefer y over z).
TEST(TransformBuilders, MakeOrthoNormalTieOfYAndZCorrectsY)
{
    // Dividing by n gives column 1, (1, 0.1, 0) / n, unit length, since 1 + 0.01 = 1.01. Its dot
    // product with column 0, (0, 1, 1), is 0.1 / n; taking that off in y leaves (1/n, 0, 0), which
    // normalises to (1,0,0). A correction in z would leave y and z parts in the column and miss
    // the expected matrix.
    double const n = std::sqrt(1.01);
    MMTransformMatrix m = FromRows({0, 1 / n, 0, 0, 1, 0.1 / n, 1, 0, 1, 0, -1, 0, 0, 0, 0, 1});
    ASSERT_TRUE(m.MakeOrthoNormal());
    double const s = std::sqrt(0.5);
    ExpectElementsNear(Elements(m), {0, 1, 0, 0, s, 0, s, 0, s, 0, -s, 0, 0, 0, 0, 1}, 1e-15);
}

TEST(TransformBuilders, OrthographicProjection)
{
    MMTransformMatrix m;
    // The box is mapped to the cube from -1 to 1 with y and z reversed: the low y bound goes to 1
    // and the high z bound to -1. For this box that leaves just the two sign changes.
    ASSERT_TRUE(m.MakeOrthoGraphicProjection(-1, 1, -1, 1, -1, 1));
    ExpectElementsNear(Elements(m), {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, 0.0);
    ASSERT_TRUE(m.MakeOrthoGraphicProjection(0, 10, 2, 4, -6, 0));
    Vec q;
    m.Transform(q, Vec(10, 2, 0), false);
    ExpectPointNear(q, Vec(1, 1, -1), 1e-15);
    m.Transform(q, Vec(0, 4, -6), false);
    ExpectPointNear(q, Vec(-1, -1, 1), 1e-15);
    const auto before = Elements(m);
    // An empty range in x, y or z would mean dividing by a zero width. Each is refused, and the
    // matrix must still equal the one built before.
    EXPECT_FALSE(m.MakeOrthoGraphicProjection(1, 1, 0, 1, 0, 1));
    ExpectElementsNear(Elements(m), before, 0.0);
    EXPECT_FALSE(m.MakeOrthoGraphicProjection(0, 1, 2, 2, 0, 1)) << "empty in y";
    EXPECT_FALSE(m.MakeOrthoGraphicProjection(0, 1, 0, 1, 3, 3)) << "empty in z";
    ExpectElementsNear(Elements(m), before, 0.0);
}

TEST(TransformBuilders, PerspectiveProjection)
{
    MMTransformMatrix m;
    // Box x in [-2, 2], y in [-1, 1], z in [-10, -1], eye at z = 0.
    ASSERT_TRUE(m.MakePerspectiveProjection(-2, 2, -1, 1, -10, -1, 0));
    EXPECT_TRUE(m.IsHomogeneous());
    ASSERT_TRUE(m.IsInversible());
    Vec q;
    // The x and y bounds apply at the near plane z = -1, so its corner (2, 1) reaches the edge of
    // the cube, with y reversed. In depth, near goes to -1 and far to 1.
    m.Transform(q, Vec(2, 1, -1), false);
    ExpectPointNear(q, Vec(1, -1, -1), 1e-14, "near corner");
    m.Transform(q, Vec(0, 0, -10), false);
    ExpectPointNear(q, Vec(0, 0, 1), 1e-14, "far centre");
    Vec back;
    m.Transform(q, Vec(0.5, -0.25, -4), false);
    m.InverseTransform(back, q, false);
    ExpectPointNear(back, Vec(0.5, -0.25, -4), 1e-12, "round trip");
    // The eye height moves the box: the same box seen from z = 5 is shifted by -5 first.
    MMTransformMatrix shifted;
    shifted.MakePerspectiveProjection(-2, 2, -1, 1, -5, 4, 5);
    shifted.Transform(q, Vec(2, 1, 4), false);
    ExpectPointNear(q, Vec(1, -1, -1), 1e-14, "shifted near corner");
    EXPECT_FALSE(m.MakePerspectiveProjection(0, 1, 0, 1, 2, 2, 0));
    // An off-centre box: the z column carries (y0 + y1) / (y0 - y1) = 2 / -2.
    ASSERT_TRUE(m.MakePerspectiveProjection(-1, 1, 0, 2, -10, -1, 0));
    EXPECT_EQ(m.GetElement(1, 2, false), -1.0);
}

TEST(TransformBuilders, FromOrthoTransform)
{
    MMOrthoTransform o;
    o.MakeTransformation(Vec(0.1, 2, 3), Vec(0, 1, 0), Vec(-1, 0, 0), Vec(0, 0, 1));
    // The translation read below matches that of o only because m starts without one; Make adds to
    // what is there.
    MMTransformMatrix m;
    ASSERT_TRUE(m.Make(o));
    EXPECT_EQ(ClassOf(m), "OrthoNormal");
    Vec t;
    m.GetTranslation(t);
    EXPECT_EQ(t.x, static_cast<double>(0.1f)); // the translation goes through single precision
    EXPECT_EQ(t.y, 2.0);
    Vec q;
    // In the orthogonal transform the three axis vectors act as rows: with rows (0,1,0), (-1,0,0),
    // (0,0,1), the direction (1,0,0) gives (0,-1,0). MMTransformMatrix::MakeTransformation treats
    // them as columns, so the same axes there would give (0,1,0).
    m.Transform(q, Vec(1, 0, 0), true);
    EXPECT_EQ(q, Vec(0, -1, 0));

    // The translation is added to the one the matrix had; a projective row 3 is reset.
    MMOrthoTransform shift;
    shift.MakeTransformation(Vec(1, 0, 0), Vec(1, 0, 0), Vec(0, 1, 0), Vec(0, 0, 1));
    MMTransformMatrix moved;
    moved.MakeTranslation(Vec(1, 2, 3));
    ASSERT_TRUE(moved.Make(shift));
    moved.GetTranslation(t);
    EXPECT_EQ(t, Vec(2, 2, 3));
    MMTransformMatrix projective;
    projective.MakePerspectiveProjection(-1, 1, -1, 1, -10, -1, 0);
    projective.Make(shift);
    EXPECT_FALSE(projective.IsHomogeneous());
    EXPECT_EQ(projective.GetElement(3, 3, false), 1.0);
}

} // namespace
