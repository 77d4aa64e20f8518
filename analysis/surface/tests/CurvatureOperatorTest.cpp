/*
 * Tests the curvature operator on whole meshes: its values against closed formulas, its agreement
 * across container kinds and single queries, its colours, and the border contours it extracts from
 * smooth edges. The cases mostly follow one pattern, where a mesh is built, the operator's public
 * parameters are set, Operate runs and a triangle mask or border is read back. Masks and borders
 * belong to the test and reach the operator as pointers, so they have to live through the run. The
 * shapes described by a program need openscad, and their tests are skipped without it.
 */
#include "CurvatureTestSupport.h"
#include "SurfaceTestSupport.h"
#include "analysis/surface/curvature/MStlBaseOperatorCurvatureEstEx.h"
#include "common/progress/ProgressDelegateProvider.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

using P = MMPoint3d<double>;
using Base = MStlBaseOperatorCurvatureEstExBase;
using CurvatureTest::kUnitsPerMM;

namespace
{
void SurfaceTestTorus(MStlBase& mesh)
{
    SurfaceTest::AddTorus(mesh, 300000, 100000, 36, 18);
    mesh.UpdateNormals(true);
}

// The pointers refer to the mesh's own list nodes. The order is that of the mesh, so the same
// index means the same triangle in separate calls while the mesh is unchanged; the comparisons by
// index below rely on this.
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// The principal curvatures (1 / mm, positive where the surface bends away from its outward normal) at a
// point of the shape, or false where the point is not one of the places checked.
using Principal = std::function<bool(P const& mm, double& k1, double& k2)>;

// The program is OpenSCAD source in millimetres. When principal returns false it may leave k1 and
// k2 unset, so they must not be read then.
struct Shape
{
    char const* what;
    char const* program;
    Principal principal;
};

Shape const kSphere{"sphere R 20", "sphere(r = 20, $fn = 72);", [](P const& p, double& k1, double& k2) {
                        k1 = k2 = 1.0 / 20;
                        return std::fabs(p.z) < 10; // away from the poles of the latitude rings
                    }};
Shape const kCylinder{"cylinder R 10",
                      "linear_extrude(height = 40, twist = 5, slices = 40) circle(r = 10, $fn = 72);",
                      [](P const& p, double& k1, double& k2) {
                          k1 = 1.0 / 10;
                          k2 = 0.0;
                          // The slices put a ring of vertices at every millimetre of height; the
                          // test keeps those well away from both rims, where the caps would
                          // disturb the estimate. The radius test drops points inside the caps.
                          return std::hypot(p.x, p.y) > 9.9 && p.z > 10 && p.z < 30;
                      }};
Shape const kTorus{"torus R 30 r 10",
                   "rotate_extrude($fn = 144) translate([30, 0]) circle(r = 10, $fn = 72);",
                   [](P const& p, double& k1, double& k2) {
                       double const rho = std::hypot(p.x, p.y);
                       // At the equators the second curvature has a simple value: the outer one
                       // lies 30 + 10 = 40 mm from the axis and gives 1/40, the inner one 30 - 10
                       // = 20 mm and gives -1/20, as the surface bends the other way there.
                       if (std::fabs(p.z) > 0.01)
                           return false;
                       k1 = 1.0 / 10;
                       k2 = rho > 30 ? 1.0 / 40 : -1.0 / 20; // outer and inner equators
                       return true;
                   }};

// The value the operator reports, in 1 / mm, for a method and type from the principal curvatures, with the
// signs each method carries.
double Expected(int method, int type, double k1, double k2)
{
    double const mean = (k1 + k2) / 2, root = CurvatureTest::SignedRoot(k1 * k2);
    // On equal magnitudes small is k1 and large is k2, so nothing is lost when the two have
    // opposite signs.
    double const small = std::fabs(k1) <= std::fabs(k2) ? k1 : k2, large = small == k1 ? k2 : k1;
    switch (method)
    {
    case Base::eQuadricsFitting:
        return type == 0 ? -mean : type == 1 ? root : type == 2 ? small : large;
    case Base::eGriemsFormula:
        return type == 0 ? mean : type == 1 ? root : type == 2 ? std::min(k1, k2) : std::max(k1, k2);
    default:
        return type == 0 ? mean : type == 1 ? -root : type == 2 ? small : large;
    }
}

struct Run
{
    Shape shape;
    int method;
    double tolerance;    // of the largest principal curvature
    double radius = 5.0; // of the quadric neighbourhood, mm
};

// Each case pairs one of nine runs with one of four curvature types, which makes 36 tests.
class ClosedForms : public ::testing::TestWithParam<std::tuple<Run, int>>
{
};

TEST_P(ClosedForms, CornerValuesMatch)
{
    auto const& [run, type] = GetParam();
    MStlBase mesh;
    if (!CurvatureTest::LoadScad(run.shape.program, mesh))
        GTEST_SKIP() << "openscad is not installed";
    MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> op{MStlBaseContainer(&mesh)};
    // The mask is created from the mesh's masks, so the mesh is declared before it and destroyed
    // after it.
    MDataMask<MStlTriangle, Base::MCurvInf> mask(mesh.GetMasks(), Base::MCurvInf{});
    op.m_params.m_method = run.method;
    op.m_params.m_curvatureType = type;
    op.m_params.m_radius = static_cast<unsigned long>(run.radius * kUnitsPerMM);
    op.m_params.m_pCurvatureMask = &mask;
    ASSERT_TRUE(op.Operate(TrevSDK::Common::ProgressDelegateProvider::GetStubDelegate()));
    int checked = 0;
    double worst = 0;
    for (MStlTriangle* t : Triangles(mesh))
        for (int k = 0; k < 3; ++k)
        {
            double k1, k2;
            // The mesh stores internal units while the shape's formulas expect millimetres.
            P const mm = t->GetVertex(k) * (1.0 / kUnitsPerMM);
            if (!run.shape.principal(mm, k1, k2))
                continue;
            double const want = Expected(run.method, type, k1, k2);
            // Curvature is one over a length, so going from internal units to 1 / mm takes a
            // multiplication where the position above took a division.
            double const got = mask.GetInfo(*t).m_values[k] * kUnitsPerMM;
            // Dividing by the larger principal curvature, not by the expected value, keeps the
            // error defined where zero is expected, as for the cylinder's root. There, a result of
            // 0.005 against 0 counts as 0.005 / 0.1 = 0.05.
            worst = std::max(worst, std::fabs(got - want) / std::max(std::fabs(k1), std::fabs(k2)));
            ++checked;
        }
    // If the filter rejected nearly everything, worst would stay at 0 and the next check would
    // pass without having tested anything.
    EXPECT_GT(checked, 20);
    EXPECT_LT(worst, run.tolerance) << run.shape.what << " method " << run.method << " type " << type;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosedForms,
    ::testing::Combine(
        ::testing::Values( // The quadric fit reads cut points on the flat facets, a little inside the
                           // surface; the one-ring formula's larger principal value takes the error of
                           // the angle deficit through its square root on the torus.
            Run{kSphere, Base::eQuadricsFitting, 0.07}, Run{kSphere, Base::eGriemsFormula, 0.06},
            Run{kSphere, Base::eLSRParaboloid, 0.01}, Run{kCylinder, Base::eQuadricsFitting, 0.07},
            Run{kCylinder, Base::eGriemsFormula, 0.06}, Run{kCylinder, Base::eLSRParaboloid, 0.06},
            Run{kTorus, Base::eQuadricsFitting, 0.07}, Run{kTorus, Base::eGriemsFormula, 0.12},
            Run{kTorus, Base::eLSRParaboloid, 0.01}),
        ::testing::Values(0, 1, 2, 3)),
    [](auto const& info) {
        // Test names have to be unique and may hold no spaces, so the first three letters of the
        // shape are used: sph, cyl and tor differ. A shape added with the same first letters would
        // clash.
        return std::string(std::get<0>(info.param).shape.what).substr(0, 3) + "_m" +
               std::to_string(std::get<0>(info.param).method) + "_t" +
               std::to_string(std::get<1>(info.param));
    });

// Returns one entry for each triangle of the mesh in mesh order, whatever the container covers; a
// triangle the operator does not write keeps the mask's default. The method is left at the
// operator's default.
template <class Container> std::vector<Base::MCurvInf> RunOn(MStlBase& mesh, Container const& container)
{
    MStlBaseOperatorCurvatureEstEx<Container> op{container};
    MDataMask<MStlTriangle, Base::MCurvInf> mask(mesh.GetMasks(), Base::MCurvInf{});
    op.m_params.m_radius = static_cast<unsigned long>(5.0 * kUnitsPerMM);
    op.m_params.m_curvatureType = Base::eMean;
    op.m_params.m_pCurvatureMask = &mask;
    op.Operate(nullptr);
    std::vector<Base::MCurvInf> values;
    for (MStlTriangle* t : Triangles(mesh))
        values.push_back(mask.GetInfo(*t));
    return values;
}

// Five containers that cover the same triangles have to agree, with the run over the whole mesh as
// the reference.
TEST(CurvatureOperator, EveryContainerOfTheWholeMeshGivesTheSameValues)
{
    MStlBase mesh;
    if (!CurvatureTest::LoadScad(kSphere.program, mesh))
        GTEST_SKIP() << "openscad is not installed";
    auto const reference = RunOn(mesh, MStlBaseContainer(&mesh));
    MStlSurface* surface = mesh.GetMainFeature()->GetSurface(0);
    // The comparison makes sense only if this one surface holds the entire mesh, hence a hard
    // assertion before the other runs.
    ASSERT_EQ(surface->GetNumTriangles(), reference.size());
    // The marks have to be set before the list of runs is built, because the marked container's
    // run happens inside that initialiser.
    for (MStlTriangle* t : Triangles(mesh))
        t->Mark();
    std::vector<std::pair<char const*, std::vector<Base::MCurvInf>>> const runs{
        {"surface", RunOn(mesh, MStlSurfaceContainer(surface))},
        {"triangle list", RunOn(mesh, MStlTriangleListContainer(&surface->GetTriangleList()))},
        {"marked", RunOn(mesh, MStlMarkedTrianglesContainer(&mesh))},
        {"feature", RunOn(mesh, MStlFeatureContainer(mesh.GetMainFeature()))}};
    for (auto const& [what, values] : runs)
    {
        ASSERT_EQ(values.size(), reference.size()) << what;
        // The tolerance is a thousandth of the reference value, so a reference of exactly zero
        // demands exactly zero.
        for (std::size_t i = 0; i < values.size(); ++i)
            for (int k = 0; k < 3; ++k)
                ASSERT_NEAR(values[i].m_values[k], reference[i].m_values[k],
                            1e-3 * std::fabs(reference[i].m_values[k]))
                    << what << " triangle " << i;
    }
    // A corner's value is shared by every triangle at its point.
    std::map<MStlPoint const*, float> atPoint;
    auto const triangles = Triangles(mesh);
    for (std::size_t i = 0; i < triangles.size(); ++i)
        for (int k = 0; k < 3; ++k)
        {
            // emplace stores the value of the first corner seen at a point and returns that entry
            // for later corners, which are then compared without tolerance.
            auto const [it, added] = atPoint.emplace(triangles[i]->GetPoint(k), reference[i].m_values[k]);
            EXPECT_EQ(it->second, reference[i].m_values[k]);
        }
}

// A value queried for one corner has to equal the one the run wrote into the mask, for each of the
// three methods.
TEST(CurvatureOperator, SingleQueriesMatchTheRun)
{
    MStlBase mesh;
    SurfaceTestTorus(mesh);
    MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> op{MStlBaseContainer(&mesh)};
    MDataMask<MStlTriangle, Base::MCurvInf> mask(mesh.GetMasks(), Base::MCurvInf{});
    op.m_params.m_pCurvatureMask = &mask;
    op.m_params.m_radius = 40000;
    for (int method : {0, 1, 2})
    {
        op.m_params.m_method = method;
        op.SetContainer(MStlBaseContainer(&mesh)); // the query helper follows the new parameters
        op.Operate(nullptr);
        MStlTriangle* t = Triangles(mesh)[17];
        // The query returns a wider type than the mask's floats, so it is narrowed before the
        // comparison.
        for (unsigned char k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(static_cast<float>(op.GetCurvatureOfTrianglePoint(t, k)),
                            mask.GetInfo(*t).m_values[k])
                << method;
    }
    P const n = op.GetTrianglePointNormalByQuadricsFitting(Triangles(mesh)[17], 0, 0.0f);
    EXPECT_NEAR(n.Length(), 1.0, 1e-9);
}

// After a query on one mesh, an operator given a container of another mesh answers for that mesh as a new
// operator does.
TEST(CurvatureOperator, ANewContainerOnAnotherMeshIsEstimatedOnItsOwn)
{
    MStlBase first, second;
    // The tori differ in size and subdivision, so an answer still based on the first mesh would
    // not match the second.
    SurfaceTestTorus(first);
    SurfaceTest::AddTorus(second, 200000, 50000, 30, 15);
    second.UpdateNormals(true);
    MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> op{MStlBaseContainer(&first)};
    op.m_params.m_radius = 40000;
    op.m_params.m_colorTriangles = false;
    op.Operate(nullptr);
    // This query has to come before the container changes: it makes the operator work on the first
    // mesh, so that anything it keeps from there could show up later.
    EXPECT_NE(op.GetCurvatureOfTrianglePoint(Triangles(first)[17], 0), 0.0);
    op.SetContainer(MStlBaseContainer(&second));
    MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> fresh{MStlBaseContainer(&second)};
    // With equal parameters the two operators differ only in their history, which justifies the
    // exact comparisons below.
    fresh.m_params = op.m_params;
    for (std::size_t i : {0u, 17u, 200u})
    {
        MStlTriangle* t = Triangles(second)[i];
        EXPECT_EQ(op.GetCurvatureOfTrianglePoint(t, 1), fresh.GetCurvatureOfTrianglePoint(t, 1)) << i;
        EXPECT_EQ(op.GetTrianglePointNormalByQuadricsFitting(t, 1, 0.0f),
                  fresh.GetTrianglePointNormalByQuadricsFitting(t, 1, 0.0f))
            << i;
    }
}

// Two ways to obtain no estimate: the quadric fit with radius 0, and method 3, which lies outside
// the methods 0 to 2. Both still have to report success, write zeros and colour the triangles.
TEST(CurvatureOperator, DefaultsGiveZeroAndGreenAndAnUnknownMethodGivesZero)
{
    MStlBase mesh;
    SurfaceTestTorus(mesh);
    for (int method : {static_cast<int>(Base::eQuadricsFitting), 3})
    {
        MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> op{MStlBaseContainer(&mesh)};
        MDataMask<MStlTriangle, Base::MCurvInf> mask(mesh.GetMasks(), Base::MCurvInf{});
        op.m_params.m_pCurvatureMask = &mask;
        op.m_params.m_method = method;
        // Method 3 gets a usable radius so that its zeros can come only from the method.
        op.m_params.m_radius = method == 3 ? 40000 : 0;
        EXPECT_TRUE(op.Operate(nullptr));
        for (MStlTriangle* t : Triangles(mesh))
        {
            for (float v : mask.GetInfo(*t).m_values)
                ASSERT_EQ(v, 0.0f);
            ASSERT_TRUE(t->GetColor().IsDefined());
            // Green sits in the second byte of the packed colour, so this is red 0, green 191,
            // blue 0, the same colour that the scale below gives to zero curvature.
            ASSERT_EQ(t->GetColor().GetRGB(), 191u * 256u);
        }
    }
}

TEST(CurvatureOperator, MarkedContainerLeavesUnmarkedTrianglesAlone)
{
    MStlBase mesh;
    SurfaceTestTorus(mesh);
    auto const triangles = Triangles(mesh);
    // Half the triangles are marked, in mesh order, so the index alone tells later which kind a
    // triangle is.
    for (std::size_t i = 0; i < triangles.size() / 2; ++i)
        triangles[i]->Mark();
    // 7 is a sentinel: the operator has to replace it on marked triangles and must leave it on the
    // others. A default of zero could not be told from a computed zero.
    MDataMask<MStlTriangle, Base::MCurvInf> mask(mesh.GetMasks(), Base::MCurvInf{{7.0f, 7.0f, 7.0f}});
    MStlBaseOperatorCurvatureEstEx<MStlMarkedTrianglesContainer> op{MStlMarkedTrianglesContainer(&mesh)};
    op.m_params.m_pCurvatureMask = &mask;
    op.m_params.m_radius = 40000;
    op.m_params.m_colorTriangles = false;
    op.Operate(nullptr);
    for (std::size_t i = 0; i < triangles.size(); ++i)
        for (float v : mask.GetInfo(*triangles[i]).m_values)
        {
            if (i < triangles.size() / 2)
                ASSERT_NE(v, 7.0f);
            else
                ASSERT_EQ(v, 7.0f);
        }
}

// The radii are compared with 1 / |mean|, so they are in the inverse unit of the mean: 0.01 stands
// for a radius of 100.
struct ColorCase
{
    char const* what;
    double mean;
    unsigned long minRadius, maxRadius;
    unsigned int rgb;
};

class CurvatureColors : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(CurvatureColors, FollowTheFiveColourScale)
{
    ColorCase const& c = GetParam();
    EXPECT_EQ(Base::ColorOfMeanCurvature(c.mean, c.minRadius, c.maxRadius), c.rgb);
}

// Red is in the lowest byte: (216, 0, 0) gives 216, (0, 191, 0) gives 48896 and (0, 0, 216) gives
// 14155776.
unsigned int Rgb(unsigned r, unsigned g, unsigned b)
{
    return r + 256u * g + 65536u * b;
}

// The yellow case has radius 5500, the middle of 1000 and 10000. The mean 1e-8 is under 2^-26,
// about 1.49e-8, so green is expected although its radius of 1e8 is below the minimum. 1 / 1024 is
// exact in binary, which puts that radius precisely on the minimum. The names are plain indices
// because the descriptions contain spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Scale, CurvatureColors,
    ::testing::Values(
        ColorCase{"zero: green", 0.0, 0, 10000, Rgb(0, 191, 0)},
        ColorCase{"below 2^-26: green whatever the radii", 1e-8, 1000000000, 2000000000, Rgb(0, 191, 0)},
        ColorCase{"positive, radius below the minimum: red", 0.01, 1000, 10000, Rgb(216, 0, 0)},
        ColorCase{"negative, radius below the minimum: blue", -0.01, 1000, 10000, Rgb(0, 0, 216)},
        ColorCase{"radius above the maximum: green", 0.00001, 0, 10000, Rgb(0, 191, 0)},
        ColorCase{"halfway positive: yellow", 1.0 / 5500, 1000, 10000, Rgb(229, 229, 0)},
        ColorCase{"equal radii: a step at the minimum, below", 0.01, 1000, 1000, Rgb(216, 0, 0)},
        ColorCase{"equal radii: a step at the minimum, above", 0.0001, 1000, 1000, Rgb(0, 191, 0)},
        ColorCase{"minimum above the maximum: a step", 0.0001, 20000, 1000, Rgb(216, 0, 0)},
        ColorCase{"minimum above the maximum, radius at the minimum: above the maximum", 1.0 / 1024, 1024, 1000,
                  Rgb(0, 191, 0)},
        ColorCase{"not a number: neutral", std::nan(""), 0, 10000, Rgb(0, 191, 0)}),
    [](auto const& info) { return std::to_string(info.index); });

// Describes a hinge of two triangles and the number of contours expected from it, which is 1 when
// the shared edge is collected and 0 otherwise.
struct EdgeCase
{
    char const* what;
    double edgeDegrees; // angle of the shared edge from the direction (0, 0, 1)
    double foldDegrees; // angle between the two triangles' normals
    bool third;         // a third triangle on the shared edge
    unsigned long contours;
    double cosMaxNormalAngle = 0.8660254037844387; // the default, cos 30 degrees
};

class SmoothEdges : public ::testing::TestWithParam<EdgeCase>
{
};

// Builds the hinge from its two angles and counts contours. The outer edges have one triangle
// each, so only the shared edge from p to q can become a contour.
TEST_P(SmoothEdges, AreCollectedAlongTheDirectionOnly)
{
    EdgeCase const& c = GetParam();
    double const pi = std::acos(-1.0), th = c.edgeDegrees * pi / 180, ph = c.foldDegrees * pi / 180,
                 L = 100000;
    MStlBase mesh;
    MStlPoint* p = mesh.AddPoint(0, 0, 0, false);
    // Coordinates are rounded to whole units. With edges of 100000 units this turns a direction by
    // roughly 1e-5 radians at most, far less than the distance of the cases from the angular
    // limits.
    MStlPoint* q = mesh.AddPoint(std::lround(L * std::sin(th)), 0, std::lround(L * std::cos(th)), false);
    MStlPoint* a = mesh.AddPoint(0, std::lround(L), 0, false);
    // (0, -L, 0) turned about the edge by the fold angle.
    MStlPoint* b = mesh.AddPoint(std::lround(L * std::sin(ph) * std::cos(th)), std::lround(-L * std::cos(ph)),
                                 std::lround(-L * std::sin(ph) * std::sin(th)), false);
    mesh.AddTriangle(p, q, a);
    // The second triangle runs along the shared edge in the opposite sense, so both normals point
    // to the same side and agree when the fold is 0.
    mesh.AddTriangle(q, p, b);
    if (c.third)
        mesh.AddTriangle(q, p, mesh.AddPoint(std::lround(L), 0, 0, false));
    mesh.UpdateNormals(true);
    MStlSurfaceBorder border(&mesh);
    MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> op{MStlBaseContainer(&mesh)};
    op.m_params.m_generateBorder = true;
    op.m_params.m_pBorder = &border;
    op.m_params.m_colorTriangles = false;
    op.m_params.m_cosMaxNormalAngle = c.cosMaxNormalAngle;
    op.Operate(nullptr);
    EXPECT_EQ(border.GetNumContours(), c.contours) << c.what;
}

// Pairs of cases enclose each limit: 10 and 20 degrees for the direction, 29 and 31 for the
// default fold of 30. At 90 degrees rounding puts b at exactly (100000, 0, 0), so the normals' dot
// product is 0: a limit of 0.0 accepts the edge and 1e-9 rejects it.
INSTANTIATE_TEST_SUITE_P(
    Hinges, SmoothEdges,
    ::testing::Values(EdgeCase{"flat, along the direction", 0, 0, false, 1},
                      EdgeCase{"10 degrees off the direction", 10, 0, false, 1},
                      EdgeCase{"20 degrees off the direction", 20, 0, false, 0},
                      EdgeCase{"folded by 29 degrees", 0, 29, false, 1},
                      EdgeCase{"folded by 31 degrees", 0, 31, false, 0},
                      EdgeCase{"three triangles on the edge", 0, 0, true, 0},
                      EdgeCase{"folded by 90 degrees, the limit exactly", 0, 90, false, 1, 0.0},
                      EdgeCase{"folded by 90 degrees, above the limit", 0, 90, false, 0, 1e-9}),
    [](auto const& info) { return std::to_string(info.index); });

TEST(SmoothEdges, ChainsBecomeOpenContoursFromEndToEnd)
{
    // A flat grid: the interior lines along y are smooth and along the direction, the outer ones are
    // border edges, the diagonals are 45 degrees off.
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 4, 10000);
    MStlSurfaceBorder border(&mesh);
    MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> op{MStlBaseContainer(&mesh)};
    op.m_params.m_generateBorder = true;
    op.m_params.m_pBorder = &border;
    op.m_params.m_edgeDirection = P(0, 1, 0);
    op.Operate(nullptr);
    // The grid has 4 cells of 10000 per side, so the interior lines lie at x = 10000, 20000 and
    // 30000, each with points at y = 0 to 40000.
    ASSERT_EQ(border.GetNumContours(), 3u);
    for (MStlSurfaceBorderContour* contour = border.GetFirstContour(); contour != nullptr;
         contour = contour->GetNextContour())
    {
        EXPECT_FALSE(contour->IsClosed());
        ASSERT_EQ(contour->GetNumPoints(), 5u);
        std::set<long> ys, xs;
        auto* point = contour->GetFirstPoint();
        // The loop is bounded by the number of points, as an open contour need not lead back to
        // its start.
        for (unsigned long i = 0; i < contour->GetNumPoints(); ++i, point = point->GetNext())
        {
            ys.insert(point->GetStlPoint()->GetY());
            xs.insert(point->GetStlPoint()->GetX());
        }
        // One x and five different y values mean that the chain follows a single grid line and
        // visits no point twice.
        EXPECT_EQ(xs.size(), 1u);
        EXPECT_EQ(ys.size(), 5u);
        // A contour may run either way along its line; the sum of its end points, 0 + 40000, is
        // the same for both.
        EXPECT_EQ(contour->GetFirstPoint()->GetStlPoint()->GetY() +
                      contour->GetLastPoint()->GetStlPoint()->GetY(),
                  40000);
    }
}

// Feeds hand-made edge sets straight to the chaining step, without running the operator, so that
// the result depends on the edges alone.
TEST(SmoothEdges, ARingOfEdgesBecomesOneClosedContourAndALineOneOpenChain)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 4, 1000);
    auto at = [&](long i, long j) { return mesh.GetPoint(i * 1000, j * 1000, 0); };
    auto edge = [](MStlPoint* a, MStlPoint* b) {
        // An edge is stored with the lower pointer first, so that both directions give the same
        // set entry. std::less is used because the built-in comparison does not promise an order
        // for unrelated pointers.
        return std::less<MStlPoint*>()(b, a) ? Base::Edge(b, a) : Base::Edge(a, b);
    };
    struct Chains : Base::EdgeProcessorBase
    {
        using EdgeProcessorBase::EdgeProcessorBase;
        // The base class leaves this operator to be overridden. It can stay empty here, since the
        // set is filled by hand and only GenerateOutput is called.
        void operator()(MStlPoint*, MStlPoint*) override {}
    };
    long const ring[8][2] = {{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}};
    Base::EdgeSet edges;
    // The modulo joins the last ring point (1, 2) back to the first (1, 1), which closes the ring
    // around the grid's centre.
    for (int i = 0; i < 8; ++i)
        edges.insert(edge(at(ring[i][0], ring[i][1]), at(ring[(i + 1) % 8][0], ring[(i + 1) % 8][1])));
    MStlSurfaceBorder border(&mesh);
    Chains(edges).GenerateOutput(&border);
    ASSERT_EQ(border.GetNumContours(), 1u);
    EXPECT_TRUE(border.GetFirstContour()->IsClosed());
    // Eight edges give eight points: the closed contour does not repeat its first point at the
    // end.
    EXPECT_EQ(border.GetFirstContour()->GetNumPoints(), 8u);
    // Generating the output uses the edges up. The line below reuses the same set and would
    // otherwise contain the ring too.
    EXPECT_TRUE(edges.empty());

    for (long i = 0; i < 4; ++i)
        edges.insert(edge(at(i, 2), at(i + 1, 2)));
    MStlSurfaceBorder line(&mesh);
    Chains(edges).GenerateOutput(&line);
    ASSERT_EQ(line.GetNumContours(), 1u);
    MStlSurfaceBorderContour const* chain = line.GetFirstContour();
    EXPECT_FALSE(chain->IsClosed());
    EXPECT_EQ(chain->GetNumPoints(), 5u);
    // A sum of 4000 together with a distance of 4000 allows only 0 and 4000 as the ends, in either
    // order; the sum alone would also accept 1000 and 3000.
    EXPECT_EQ(chain->GetFirstPoint()->GetStlPoint()->GetX() + chain->GetLastPoint()->GetStlPoint()->GetX(),
              4000);
    EXPECT_EQ(std::abs(chain->GetFirstPoint()->GetStlPoint()->GetX() -
                       chain->GetLastPoint()->GetStlPoint()->GetX()),
              4000);
}

// Border generation is requested while m_pBorder is left at its default. The run still has to
// succeed.
TEST(SmoothEdges, WithoutABorderTheExtractionIsSkipped)
{
    MStlBase mesh;
    CurvatureTest::AddGrid(mesh, 2, 10000);
    MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> op{MStlBaseContainer(&mesh)};
    op.m_params.m_generateBorder = true;
    EXPECT_TRUE(op.Operate(nullptr));
}
} // namespace
