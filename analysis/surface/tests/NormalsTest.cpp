/*
 * Checks two sources of surface normals: an operator that writes one vector per vertex into a
 * named mask of the mesh, and a calculator that answers for a point of a triangle given by three
 * corner weights. The operator is run over a whole mesh with Operate and read through its mask, or
 * asked for a single vertex with ComputeNormalCurrentMethod, which needs no mesh set. The
 * calculator needs a model and parameters, then Preprocess, then queries. Several calculator tests
 * take the operator's vertex normal for the same method as the expected value, so the method
 * numbers of the two classes have to agree.
 */
#include "CurvatureTestSupport.h"
#include "SurfaceTestSupport.h"
#include "analysis/surface/normals/MStlBaseMaskOperatorComputePointNormalVectors.h"
#include "analysis/surface/normals/MUserOperatorNormalCalculator.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <gtest/gtest.h>

#include <cmath>

using P = MMPoint3d<double>;
using F = MMPoint3d<float>;
using Op = MStlBaseMaskOperatorComputePointNormalVectors;
using CurvatureTest::kUnitsPerMM;

namespace
{
// The callers dereference the result unchecked, so the coordinates must be exactly those of a
// vertex in the mesh.
MStlPoint* PointAt(MStlBase& mesh, long x, long y, long z)
{
    return mesh.GetPoint(x, y, z);
}

// Lists the triangles in the order the mesh walks them; tests pick one by a fixed index, so
// another order or another torus changes which triangle they look at. The pointers lead into the
// mesh's own list nodes and must not outlive the mesh.
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// The parameter is the method's number, cast to the operator's enum in the test.
class VertexNormalMethods : public ::testing::TestWithParam<int>
{
};

TEST_P(VertexNormalMethods, FlatRegionsGiveTheirNormalAndIsolatedVerticesGiveUp)
{
    MStlBase mesh;
    // Four cells of 1000 a side: the vertices run from 0 to 4000, so the two checked below, (1000,
    // 2000) and (2000, 2000), are interior ones.
    CurvatureTest::AddGrid(mesh, 4, 1000);
    // No triangle uses this vertex, so there is nothing to sum or fit. Operate must still succeed
    // and give it the z axis instead of a zero vector or NaN.
    MStlPoint* isolated = mesh.AddPoint(99999, 99999, 5, false);
    Op op;
    op.SetStl(&mesh);
    op.SetMethod(static_cast<Op::ePointNormalMethod>(GetParam()));
    op.SetCurvatureRadius(2500.0);
    EXPECT_TRUE(op.Operate());
    ASSERT_NE(op.GetNewVectorMaskPoints(), nullptr);
    EXPECT_EQ(op.GetNewVectorMaskPoints()->GetInfo(*isolated), F(0, 0, 1));
    for (long x : {1000L, 2000L})
    {
        F const n = op.GetNewVectorMaskPoints()->GetInfo(*PointAt(mesh, x, 2000, 0));
        EXPECT_NEAR(n.z, 1.0f, 1e-6f) << GetParam();
        EXPECT_NEAR(n.x, 0.0f, 1e-6f) << GetParam();
    }
}

// The value 7 lies past the known methods. It passes here because the z axis it yields is also the
// grid's normal; the torus test below is the one that tells the two apart.
INSTANTIATE_TEST_SUITE_P(Methods, VertexNormalMethods, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7));

TEST(VertexNormals, AMethodBeyondTheKnownOnesGivesEveryVertexTheZAxis)
{
    MStlBase mesh;
    // On a torus the true vertex normals point in many directions, so the z axis at every vertex
    // can only come from the fallback and not from a computed normal.
    SurfaceTest::AddTorus(mesh, 300000, 100000, 12, 8);
    mesh.UpdateNormals(true);
    Op op;
    op.SetStl(&mesh);
    op.SetMethod(static_cast<Op::ePointNormalMethod>(7));
    // An unknown method is no failure: Operate still returns true and fills the mask.
    ASSERT_TRUE(op.Operate());
    ASSERT_NE(op.GetNewVectorMaskPoints(), nullptr);
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        ASSERT_EQ(op.GetNewVectorMaskPoints()->GetInfo(*it), F(0, 0, 1));
}

TEST(VertexNormals, WithoutAMeshOrWithTheNameTakenNothingIsComputed)
{
    Op withoutMesh;
    EXPECT_FALSE(withoutMesh.Operate());
    EXPECT_EQ(withoutMesh.GetNewVectorMaskPoints(), nullptr);

    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 2, 1000);
    // The scalar mask is made first, under the name the operator wants for its vector mask. The
    // order matters: with the name free, Operate would succeed and the case would test nothing.
    ASSERT_NE(Op::GetNamedScalarMaskPoints(&mesh, "PointNormalVectors", true), nullptr);
    Op nameTaken;
    nameTaken.SetStl(&mesh);
    EXPECT_FALSE(nameTaken.Operate()) << "the name belongs to a scalar mask";
    EXPECT_EQ(nameTaken.GetNewVectorMaskPoints(), nullptr);
}

TEST(VertexNormals, AtACubeCornerSimpleCountsTrianglesAndAngleCountsFaces)
{
    MStlBase mesh;
    SurfaceTest::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
    mesh.UpdateNormals(true);
    MStlPoint const& corner = *PointAt(mesh, 0, 0, 0);
    // The corner's faces -x, -y and -z: two triangles of one face and one of each other meet there.
    Op angle;
    // ANGLE weighs each triangle by its angle at the vertex. The face split at this corner adds 45
    // + 45 degrees and each of the other two adds 90, so the three faces count alike and the unit
    // normal is -1 / sqrt 3 on each axis.
    angle.SetMethod(Op::ANGLE);
    F a;
    ASSERT_TRUE(angle.ComputeNormalCurrentMethod(a, corner));
    EXPECT_NEAR(a.x, -1 / std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(a.y, -1 / std::sqrt(3.0f), 1e-6f);
    EXPECT_NEAR(a.z, -1 / std::sqrt(3.0f), 1e-6f);
    F s;
    // The static function leaves the plain sum of the unit normals, not scaled to length 1. That
    // is what lets its components be read as triangle counts.
    Op::ComputePointNormalVectorSimple(s, corner);
    // The outward normals are negative at this corner, hence the absolute values. Four triangles
    // give the counts 2, 1 and 1, which add up to the number of triangles at the vertex.
    float const counts[3] = {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    EXPECT_EQ(counts[0] + counts[1] + counts[2], static_cast<float>(corner.GetNumTriangles()));
    // Taking the largest count leaves open which of the three faces has its diagonal ending at
    // this corner.
    EXPECT_EQ(std::max({counts[0], counts[1], counts[2]}), 2.0f);
}

// Two triangles at the vertex P = 0: T1 = (P, (1000, 0, 0), (0, 1000, 0)), a right angle between edges of
// 1000, normal +z, area 5e5; T2 = (P, (0, 2000, 0), (0, 2000, 2000)), 45 degrees between edges of 2000 and
// 2000 sqrt 2, normal +x, area 2e6. Each method's sum is T1's term along z plus T2's along x; the ratio of
// x to z is T2's weight over T1's: SIMPLE 1, WEIGHED the areas 4, ANGLE (pi / 4) / (pi / 2), SELR
// (|c2| / (l1 l2)^2) / (|c1| / (l1 l2)^2) = 4e6 / 3.2e13 / 1e-6, ELR 1e6 / (2000 * 2000 sqrt 2) and SQELR
// the square root of that.
TEST(VertexNormals, EachMethodWeighsTheTrianglesAtTheVertexAsItsTermSays)
{
    MStlBase mesh;
    MStlPoint* p = mesh.AddPoint(0, 0, 0, false);
    mesh.AddTriangle(p, mesh.AddPoint(1000, 0, 0, false), mesh.AddPoint(0, 1000, 0, false));
    mesh.AddTriangle(p, mesh.AddPoint(0, 2000, 0, false), mesh.AddPoint(0, 2000, 2000, false));
    mesh.UpdateNormals(true);
    // The edge lengths at P multiply to 1e6 for T1 and to about 5.657e6 for T2, so the ratio is
    // about 0.1768 and its root, for SQELR, about 0.4204.
    double const elr = 1e6 / (2000 * 2000 * std::sqrt(2.0));
    struct Row
    {
        int method;
        double ratio;
    } const rows[] = {{Op::SIMPLE, 1.0}, {Op::WEIGHED, 4.0}, {Op::ANGLE, 0.5},
                      {Op::SELR, 0.125}, {Op::ELR, elr},     {Op::SQELR, std::sqrt(elr)}};
    // A new operator for each row, so that no state of one method can reach the next. No mesh is
    // set: the vertex alone leads to its triangles.
    for (Row const& row : rows)
    {
        Op op;
        op.SetMethod(static_cast<Op::ePointNormalMethod>(row.method));
        F n;
        ASSERT_TRUE(op.ComputeNormalCurrentMethod(n, *p)) << row.method;
        // Neither triangle's normal has a y part, so anything here would come from a wrong normal
        // and not from a wrong weight.
        EXPECT_NEAR(n.y, 0.0f, 1e-7f) << row.method;
        // The quotient is free of the final scaling and so tests the weights alone; the length is
        // checked on its own in the next line.
        EXPECT_NEAR(n.x / n.z, row.ratio, 1e-5) << row.method;
        EXPECT_NEAR(n.x * n.x + n.z * n.z, 1.0, 1e-6) << row.method;
    }
}

TEST(VertexNormals, ZeroLengthEdgesAddNothing)
{
    // Two corners at one place: the degenerate triangle at the vertex gives no direction.
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(1000, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(0, 1000, 0, false);
    // The twin has to be a vertex of its own at a's place, so that the triangle (a, twin, b) has
    // an edge of length zero starting at a.
    MStlPoint* twin = mesh.AddPoint(0, 0, 0, true);
    mesh.AddTriangle(a, b, c);
    mesh.AddTriangle(a, twin, b);
    mesh.UpdateNormals(true);
    // These four methods use the angle at the vertex or divide by edge lengths, where an edge of
    // length zero can lead to 0 / 0. SIMPLE and WEIGHED use neither and are not listed.
    for (int method : {Op::ANGLE, Op::SELR, Op::ELR, Op::SQELR})
    {
        Op op;
        op.SetMethod(static_cast<Op::ePointNormalMethod>(method));
        F n;
        ASSERT_TRUE(op.ComputeNormalCurrentMethod(n, *a)) << method;
        // One NaN term would spoil the whole sum, so finite x and y show that the degenerate
        // triangle was left out and the good one alone set the normal.
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y));
        EXPECT_NEAR(n.z, 1.0f, 1e-6f) << method;
    }
}

TEST(VertexNormals, SphereNormalsAreRadialWithinTheChordAngle)
{
    MStlBase mesh;
    if (!CurvatureTest::LoadScad("sphere(r = 20, $fn = 72);", mesh))
        GTEST_SKIP() << "openscad is not installed";
    // The full turn over 72 segments is 5 degrees, about 0.0873 radians.
    double const chord = 2 * std::acos(-1.0) / 72; // angle between neighbouring vertices, radians
    for (int method = 0; method <= 6; ++method)
    {
        Op op;
        op.SetStl(&mesh);
        op.SetMethod(static_cast<Op::ePointNormalMethod>(method));
        op.Operate();
        auto const* mask = op.GetNewVectorMaskPoints();
        double worst = 0;
        for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        {
            // The sphere is centred on the origin, so a vertex's own position gives the exact
            // normal direction there.
            P radial = static_cast<P>(*it);
            radial.Normalise();
            F const n = mask->GetInfo(*it);
            // Rounding can lift the dot product just above 1, where acos gives NaN. std::max would
            // then keep the old worst value without a word, so the product is clamped first.
            worst = std::max(worst, std::acos(std::min(1.0, radial.Dot(P(n.x, n.y, n.z)))));
        }
        EXPECT_LT(worst, chord) << "method " << method;
        // No radius was set, so Operate derives one: the box of a 40 mm sphere has the diagonal
        // 69.28 mm, and 69.28 / 128 is about 0.541 mm. The tolerance leaves room for a tessellated
        // sphere whose box is slightly smaller.
        if (method == Op::CURV) // radius from the vertex box: a 69.3 mm diagonal over 128
        {
            EXPECT_NEAR(op.GetCurvatureRadius(), std::sqrt(3.0) * 40 * kUnitsPerMM / 128, 0.01 * kUnitsPerMM);
        }
    }
}

TEST(VertexNormals, CurvNormalsOfOneRunEqualSingleVertexQueries)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 300000, 100000, 24, 12);
    mesh.UpdateNormals(true);
    Op op;
    op.SetStl(&mesh);
    op.SetMethod(Op::CURV);
    op.SetCurvatureRadius(60000);
    op.Operate();
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
    {
        F single;
        op.ComputeNormalCurrentMethod(single, *it);
        // The comparison is exact on purpose: a result that depended on the vertices handled
        // before, or on state left by the run, would already differ in the last bits.
        ASSERT_EQ(op.GetNewVectorMaskPoints()->GetInfo(*it), single);
    }
}

TEST(VertexNormals, CurvRadiusFromA128MillimetreDiagonalIsOneMillimetre)
{
    MStlBase mesh;
    // The side is the diagonal over sqrt 3. Rounding it to whole units moves the diagonal by at
    // most 0.87 units, and 1/128 of that, 0.007, stays inside the tolerance of 0.01.
    double const side = 128.0 / std::sqrt(3.0) * kUnitsPerMM;
    SurfaceTest::AddBox(mesh, 0, 0, 0, std::lround(side), std::lround(side), std::lround(side));
    Op op;
    op.SetStl(&mesh);
    op.SetMethod(Op::CURV);
    op.Operate();
    EXPECT_NEAR(op.GetCurvatureRadius(), kUnitsPerMM, 0.01);
}

TEST(VertexNormals, OnlyBorderPointsLeavesInteriorVerticesAlone)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 4, 1000);
    // The mask is made and filled before the run, under the operator's own output name. Operate
    // has to take this mask over instead of making a new one, which the pointer comparison below
    // confirms.
    MStlVectorMaskPoints* mask = Op::GetNamedVectorMaskPoints(&mesh, "PointNormalVectors", true);
    ASSERT_NE(mask, nullptr);
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        mask->SetInfo(*it, F(9, 9, 9));
    Op op;
    op.SetStl(&mesh);
    op.SetOnlyBorderPoints(true);
    op.Operate();
    EXPECT_EQ(op.GetNewVectorMaskPoints(), mask);
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
    {
        // The grid spans 0 to 4000 in x and y. An interior vertex must keep (9, 9, 9), a value no
        // unit normal can take, so any write to it shows up.
        bool const border =
            (*it).GetX() == 0 || (*it).GetX() == 4000 || (*it).GetY() == 0 || (*it).GetY() == 4000;
        F const n = mask->GetInfo(*it);
        if (border)
            EXPECT_NEAR(n.z, 1.0f, 1e-6f);
        else
            EXPECT_EQ(n, F(9, 9, 9));
    }
}

// One row of the calculator's method table: a label for failure messages and the number passed as
// m_method, which may lie outside the enum.
struct CalculatorCase
{
    char const* what;
    int method;
};

class NormalCalculator : public ::testing::TestWithParam<CalculatorCase>
{
};

TEST_P(NormalCalculator, FlatRegionsGiveTheirNormalEverywhere)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 6, 1000);
    MUserOperatorNormalCalculator calculator;
    calculator.SetInputModel(&mesh);
    MUserOperatorNormalCalculator::MParams params;
    params.m_method = GetParam().method;
    params.m_radius = 1500;
    calculator.SetParams(params);
    ASSERT_EQ(calculator.Preprocess(), 0);
    // The weights add up to 1 and all lie well above the threshold below which a corner is
    // dropped, so the three corners all take part.
    double const weights[3] = {0.2, 0.3, 0.5};
    for (MStlTriangle* t : Triangles(mesh))
    {
        P n;
        ASSERT_EQ(calculator.QueryResult(n, t, weights), 0);
        ASSERT_NEAR(n.z, 1.0, 1e-9) << GetParam().what;
    }
}

// The tests are named by index because the labels hold spaces and colons, which GoogleTest does
// not accept in a test name. Numbers out of range are no error: Preprocess must still return 0 for
// them.
INSTANTIATE_TEST_SUITE_P(Methods, NormalCalculator,
                         ::testing::Values(CalculatorCase{"simple", 0}, CalculatorCase{"weighed", 1},
                                           CalculatorCase{"angle", 2}, CalculatorCase{"selr", 3},
                                           CalculatorCase{"elr", 4}, CalculatorCase{"sqelr", 5},
                                           CalculatorCase{"neighbourhood", 6},
                                           CalculatorCase{"out of range: curv", 9},
                                           CalculatorCase{"negative: curv", -1}),
                         [](auto const& info) { return std::to_string(info.index); });

TEST(NormalCalculator, ACornerPointGetsThatCornersVertexNormal)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 300000, 100000, 24, 12);
    mesh.UpdateNormals(true);
    MUserOperatorNormalCalculator calculator;
    calculator.SetInputModel(&mesh);
    // The initialiser follows the member order of MParams: the radius first, then the method.
    calculator.SetParams({10000.0, MUserOperatorNormalCalculator::ANGLE});
    ASSERT_EQ(calculator.Preprocess(), 0);
    MStlTriangle* t = Triangles(mesh)[5];
    // The whole weight lies on corner 1, so the interpolation must return that corner's vertex
    // normal unchanged.
    double const corner[3] = {0.0, 1.0, 0.0};
    P n;
    calculator.QueryResult(n, t, corner);
    Op op;
    op.SetMethod(Op::ANGLE);
    F vertex;
    op.ComputeNormalCurrentMethod(vertex, *t->GetPoint(1));
    EXPECT_NEAR(n.x, vertex.x, 1e-6);
    EXPECT_NEAR(n.y, vertex.y, 1e-6);
    EXPECT_NEAR(n.z, vertex.z, 1e-6);
    // Corners whose weights lie exactly at the threshold are left out.
    double const k = 0.0003452669770922512;
    // The middle weight is about 0.99931 and counts alone. If the other two were let in, they
    // would turn the normal by far more than the 1e-7 allowed here, so this pins the comparison as
    // strict.
    double const atThreshold[3] = {k, 1.0 - 2 * k, k};
    calculator.QueryResult(n, t, atThreshold);
    EXPECT_NEAR(n.x, vertex.x, 1e-7);
    EXPECT_NEAR(n.y, vertex.y, 1e-7);
    EXPECT_NEAR(n.z, vertex.z, 1e-7);
    // Weights at or below the threshold fall back to the triangle's own normal.
    double const none[3] = {0.0001, 0.0002, 0.0003};
    // With all three corners dropped there is no sum left to normalise. The exact comparison below
    // shows that the triangle's stored normal is passed on as it is.
    calculator.QueryResult(n, t, none);
    EXPECT_EQ(n, P(t->GetNormal()[0], t->GetNormal()[1], t->GetNormal()[2]));
}

// Each weighting method of the calculator interpolates the vertex normals of the same point-normal method.
TEST(NormalCalculator, EachWeightingMethodGivesItsOwnVertexNormalAtACorner)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 300000, 100000, 24, 12);
    mesh.UpdateNormals(true);
    MStlTriangle* t = Triangles(mesh)[5];
    double const corner[3] = {0.0, 1.0, 0.0};
    // The same number goes to the calculator and to the operator, so the loop holds only while
    // both number these methods alike and without gaps from SIMPLE to SQELR.
    for (int method = Op::SIMPLE; method <= Op::SQELR; ++method)
    {
        MUserOperatorNormalCalculator calculator;
        calculator.SetInputModel(&mesh);
        calculator.SetParams({10000.0, method});
        ASSERT_EQ(calculator.Preprocess(), 0);
        P n;
        calculator.QueryResult(n, t, corner);
        Op op;
        op.SetMethod(static_cast<Op::ePointNormalMethod>(method));
        F vertex;
        op.ComputeNormalCurrentMethod(vertex, *t->GetPoint(1));
        EXPECT_NEAR(n.x, vertex.x, 1e-6) << method;
        EXPECT_NEAR(n.y, vertex.y, 1e-6) << method;
        EXPECT_NEAR(n.z, vertex.z, 1e-6) << method;
    }
}

TEST(NormalCalculator, QueriesFollowTheMethodPreparedLast)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 300000, 100000, 24, 12);
    mesh.UpdateNormals(true);
    MUserOperatorNormalCalculator calculator;
    MStlTriangle* t = Triangles(mesh)[3];
    double const weights[3] = {0.6, 0.2, 0.2};
    P untouched(7, 7, 7);
    // A query before any successful Preprocess returns 1 and must leave the caller's vector alone,
    // which the odd value (7, 7, 7) makes visible.
    EXPECT_EQ(calculator.QueryResult(untouched, t, weights), 1); // nothing prepared
    EXPECT_EQ(untouched, P(7, 7, 7));
    EXPECT_EQ(calculator.Preprocess(), 1); // no model
    calculator.SetInputModel(&mesh);
    calculator.SetParams({60000.0, MUserOperatorNormalCalculator::SIMPLE});
    ASSERT_EQ(calculator.Preprocess(), 0);
    P simple;
    calculator.QueryResult(simple, t, weights);
    calculator.SetParams({60000.0, MUserOperatorNormalCalculator::QUADRIC_FITTING});
    // New parameters take effect through Preprocess, so it has to run again after SetParams and
    // before the next query.
    ASSERT_EQ(calculator.Preprocess(), 0);
    P neighbourhood;
    calculator.QueryResult(neighbourhood, t, weights);
    // A calculator that never saw SIMPLE gives the reference: exact equality shows that nothing of
    // the first preparation is left in the reused one.
    MUserOperatorNormalCalculator fresh;
    fresh.SetInputModel(&mesh);
    fresh.SetParams({60000.0, MUserOperatorNormalCalculator::QUADRIC_FITTING});
    fresh.Preprocess();
    P expected;
    fresh.QueryResult(expected, t, weights);
    EXPECT_EQ(neighbourhood, expected);
    // Without this check the test would also pass if both methods happened to agree at this point.
    EXPECT_NE(neighbourhood, simple);
}
} // namespace

namespace
{
TEST(NormalCalculator, AMethodOutOfRangeInterpolatesCurvatureFittedVertexNormals)
{
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 300000, 100000, 24, 12);
    mesh.UpdateNormals(true);
    double const corner[3] = {0.0, 1.0, 0.0};
    Op op;
    op.SetMethod(Op::CURV); // its radius stays 0: the calculator never runs the operator's Operate
    for (int method : {9, -1})
    {
        MUserOperatorNormalCalculator calculator;
        calculator.SetInputModel(&mesh);
        MUserOperatorNormalCalculator::MParams params;
        params.m_method = method;
        // This radius does not enter the result: the answers have to match an operator whose
        // radius is 0.
        params.m_radius = 60000;
        calculator.SetParams(params);
        ASSERT_EQ(calculator.Preprocess(), 0);
        // Three triangles far apart in the list, so that agreement at one spot of the torus is not
        // enough.
        for (std::size_t k : {3u, 40u, 200u})
        {
            MStlTriangle* t = Triangles(mesh)[k];
            P n;
            calculator.QueryResult(n, t, corner);
            F vertex;
            op.ComputeNormalCurrentMethod(vertex, *t->GetPoint(1));
            EXPECT_NEAR(n.x, vertex.x, 1e-6) << method << " " << k;
            EXPECT_NEAR(n.y, vertex.y, 1e-6) << method << " " << k;
            EXPECT_NEAR(n.z, vertex.z, 1e-6) << method << " " << k;
        }
    }
}
} // namespace
