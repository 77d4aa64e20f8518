#include "CurvatureTestSupport.h"
#include "analysis/surface/curvature/MStlBaseOperatorCurvatureEstEx.h"
#include "common/progress/ProgressDelegateProvider.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using P = MMPoint3d<double>;
using Base = MStlBaseOperatorCurvatureEstExBase;
using CurvatureTest::kUnitsPerMM;

namespace
{
std::vector<MStlTriangle*> Triangles(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

// The principal curvatures (1 / mm, positive where the surface bends away from its outward normal) at a
// point of the shape, or false where the point is not one of the places checked.
using Principal = std::function<bool(P const& mm, double& k1, double& k2)>;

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
                      "rotate_extrude($fn = 72) polygon([[0, 0], for (z = [0 : 1 : 40]) [10, z], [0, 40]]);",
                      [](P const& p, double& k1, double& k2) {
                          k1 = 1.0 / 10;
                          k2 = 0.0;
                          return std::hypot(p.x, p.y) > 9.9 && p.z > 10 && p.z < 30;
                      }};
Shape const kTorus{"torus R 30 r 10",
                   "rotate_extrude($fn = 144) translate([30, 0]) circle(r = 10, $fn = 72);",
                   [](P const& p, double& k1, double& k2) {
                       double const rho = std::hypot(p.x, p.y);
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
    double tolerance; // of the largest principal curvature
};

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
    MDataMask<MStlTriangle, Base::MCurvInf> mask(mesh.GetMasks(), Base::MCurvInf{});
    op.m_params.m_method = run.method;
    op.m_params.m_curvatureType = type;
    op.m_params.m_radius = static_cast<unsigned long>(3.0 * kUnitsPerMM);
    op.m_params.m_pCurvatureMask = &mask;
    ASSERT_TRUE(op.Operate(TrevSDK::Common::ProgressDelegateProvider::GetStubDelegate()));
    int checked = 0;
    double worst = 0;
    for (MStlTriangle* t : Triangles(mesh))
        for (int k = 0; k < 3; ++k)
        {
            double k1, k2;
            P const mm = t->GetVertex(k) * (1.0 / kUnitsPerMM);
            if (!run.shape.principal(mm, k1, k2))
                continue;
            double const want = Expected(run.method, type, k1, k2);
            double const got = mask.GetInfo(*t).m_values[k] * kUnitsPerMM;
            worst = std::max(worst, std::fabs(got - want) / std::max(std::fabs(k1), std::fabs(k2)));
            ++checked;
        }
    EXPECT_GT(checked, 20);
    EXPECT_LT(worst, run.tolerance) << run.shape.what << " method " << run.method << " type " << type;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ClosedForms,
    ::testing::Combine(::testing::Values(Run{kSphere, Base::eQuadricsFitting, 0.02}, Run{kSphere, Base::eGriemsFormula, 0.05},
                                         Run{kSphere, Base::eLSRParaboloid, 0.05}, Run{kCylinder, Base::eQuadricsFitting, 0.05},
                                         Run{kCylinder, Base::eGriemsFormula, 0.05}, Run{kCylinder, Base::eLSRParaboloid, 0.05},
                                         Run{kTorus, Base::eQuadricsFitting, 0.05}, Run{kTorus, Base::eGriemsFormula, 0.05},
                                         Run{kTorus, Base::eLSRParaboloid, 0.05}),
                       ::testing::Values(0, 1, 2, 3)),
    [](auto const& info) {
        return std::string(std::get<0>(info.param).shape.what).substr(0, 3) + "_m" +
               std::to_string(std::get<0>(info.param).method) + "_t" + std::to_string(std::get<1>(info.param));
    });
} // namespace
