// CGAL as an outside reference: jet-fitted principal curvatures and closest points on a mesh.
#include "CurvatureTestSupport.h"
#include "analysis/surface/compare/MStlBaseOperatorStlCompare.h"
#include "analysis/surface/curvature/MQuadricFittingHelper.h"
#include "analysis/surface/curvature/MQuadricSurface.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <CGAL/Monge_via_jet_fitting.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>

using P = MMPoint3d<double>;
using CurvatureTest::kUnitsPerMM;

namespace
{
// Takes one triangle out of every so many and pairs it with a corner number from 0 to 2. The step
// must not be zero, because it is used as a divisor.
std::vector<std::pair<MStlTriangle*, unsigned char>> Corners(MStlBase& mesh, std::size_t every)
{
    std::vector<std::pair<MStlTriangle*, unsigned char>> out;
    std::size_t i = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        // The counter has already moved on when the corner is chosen. With a step of 37 the
        // triangles 0, 37 and 74 get corners 1, 2 and 0; a step divisible by 3 would pick the same
        // corner each time.
        if (i++ % every == 0)
            out.emplace_back(&node->element, static_cast<unsigned char>(i % 3));
    });
    return out;
}

TEST(CgalReference, JetFittedPrincipalCurvaturesMatchTheQuadricFit)
{
    using K = CGAL::Simple_cartesian<double>;
    using Monge = CGAL::Monge_via_jet_fitting<K>;
    // The sphere has two equal curvatures, while the torus has unequal ones that take opposite
    // signs on the inner side of its tube.
    for (char const* program : {"sphere(r = 20, $fn = 72);",
                                "rotate_extrude($fn = 144) translate([30, 0]) circle(r = 10, $fn = 72);"})
    {
        MStlBase mesh;
        if (!CurvatureTest::LoadScad(program, mesh))
            GTEST_SKIP() << "openscad is not installed";
        MQuadricFittingHelperBase::MParams params;
        params.m_radius = 5.0 * kUnitsPerMM;
        MQuadricFittingHelper<MStlBaseContainer> helper(MStlBaseContainer(&mesh), params, nullptr);
        double worst = 0;
        int checked = 0;
        for (auto const& [t, k] : Corners(mesh, 37))
        {
            P const corner = t->GetVertex(k);
            std::vector<P> points;
            std::vector<double> weights;
            P normal;
            // The three comparisons become 0 or 1, so the point argument has its single 1 at the
            // chosen corner: k = 1 gives (0,1,0).
            helper.GetPointsInRadius(points, weights, normal, t, P(k == 0, k == 1, k == 2), params.m_radius);
            // A surface of degree two has six coefficients, so ten points leave a small surplus
            // for the fit. Sparser corners are left out and not counted.
            if (points.size() < 10)
                continue;
            MQuadricSurface surface;
            ASSERT_TRUE(surface.Fit(corner, points, weights, normal, true));
            // Only magnitudes are compared, so the result does not depend on which way either fit
            // points its normal.
            double ours[2] = {std::fabs(surface.GetCurvatureK1()), std::fabs(surface.GetCurvatureK2())};
            // CGAL fits around the first point: the corner itself, then the cloud in mm.
            std::vector<K::Point_3> cloud{
                K::Point_3(corner.x / kUnitsPerMM, corner.y / kUnitsPerMM, corner.z / kUnitsPerMM)};
            for (P const& p : points)
                cloud.emplace_back(p.x / kUnitsPerMM, p.y / kUnitsPerMM, p.z / kUnitsPerMM);
            Monge monge;
            Monge::Monge_form form = monge(cloud.begin(), cloud.end(), 2, 2);
            // The cloud was given in mm, so CGAL's curvatures are per mm, and the division brings
            // them to mesh units. A sphere of 20 mm has 0.05 per mm, or 0.05 / kUnitsPerMM.
            double theirs[2] = {std::fabs(form.principal_curvatures(0)) / kUnitsPerMM,
                                std::fabs(form.principal_curvatures(1)) / kUnitsPerMM};
            // Sorting pairs smaller with smaller and larger with larger, whichever of the two each
            // side lists first.
            std::sort(ours, ours + 2);
            std::sort(theirs, theirs + 2);
            // Both errors are measured against the larger curvature. Along the top and bottom
            // circles of the torus the smaller one goes to zero, and dividing by it would blow up
            // harmless differences.
            for (int i = 0; i < 2; ++i)
                worst = std::max(worst, std::fabs(ours[i] - theirs[i]) / theirs[1]);
            ++checked;
        }
        // Without this, a run in which nearly all corners were left out would pass with a worst
        // error of zero.
        EXPECT_GT(checked, 50) << program;
        EXPECT_LT(worst, 0.02) << program;
        std::printf(
            "jet fitting against the quadric fit (%s): worst %.4f of the larger value over %d corners\n",
            program, worst, checked);
    }
}

TEST(CgalReference, ProjectedDistancesMatchTheClosestPoints)
{
    using K = CGAL::Simple_cartesian<double>;
    using Triangles = std::vector<K::Triangle_3>;
    using Primitive = CGAL::AABB_triangle_primitive<K, Triangles::const_iterator>;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;
    MStlBase reference, target;
    if (!CurvatureTest::LoadScad("rotate_extrude($fn = 48) translate([20, 0]) circle(r = 8, $fn = 24);",
                                 reference) ||
        !CurvatureTest::LoadScad("translate([3, 2, 1]) sphere(r = 25, $fn = 36);", target))
        GTEST_SKIP() << "openscad is not installed";
    Triangles triangles;
    // Filled in step with the CGAL triangles, so one index names the same triangle in both lists.
    std::vector<MStlTriangle*> ours;
    reference.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        P a = node->element.GetVertex(0), b = node->element.GetVertex(1), c = node->element.GetVertex(2);
        triangles.emplace_back(K::Point_3(a.x, a.y, a.z), K::Point_3(b.x, b.y, b.z),
                               K::Point_3(c.x, c.y, c.z));
        ours.push_back(&node->element);
    });
    // The tree's primitives hold iterators into the vector, so it must be complete before this and
    // must not grow afterwards.
    Tree tree(triangles.begin(), triangles.end());
    MStlBaseContainer targetContainer(&target), referenceContainer(&reference);
    MStlBaseOperatorStlCompare<MStlBaseContainer, MStlBaseContainer> compare;
    compare.SetContainers(targetContainer, referenceContainer);
    MStlBaseOperatorStlCompare<MStlBaseContainer, MStlBaseContainer>::MParameters params;
    params.m_method = 4;
    params.m_maximalDistance = std::numeric_limits<float>::infinity();
    params.m_signedDistances = true;
    compare.SetAllParameters(params);
    ASSERT_TRUE(compare.Operate(false));
    // The cast gives null if the comparison produced a different kind of mask, and the next check
    // stops the test before the mask is used.
    auto* mask = dynamic_cast<MStlScalarMaskPoints*>(compare.GetOutputMask());
    ASSERT_NE(mask, nullptr);
    int negative = 0, checked = 0;
    for (auto it = target.BeginPoint(); it != target.EndPoint(); ++it)
    {
        P const p = static_cast<P>(*it);
        auto const [closest, id] = tree.closest_point_and_primitive(K::Point_3(p.x, p.y, p.z));
        // The returned id is an iterator, and its offset from the start is the index into the
        // parallel list.
        MStlTriangle const* t = ours[static_cast<std::size_t>(id - triangles.begin())];
        double distance = std::sqrt(CGAL::squared_distance(closest, K::Point_3(p.x, p.y, p.z)));
        float const* n = t->GetNormal();
        // If the closest point lies further along the normal than p, then p is behind the triangle
        // and the distance turns negative. With a normal of (0,0,1), a closest point at z = 8 and
        // p at z = 6, the distance 2 becomes -2.
        if (n[0] * closest.x() + n[1] * closest.y() + n[2] * closest.z() >
            n[0] * p.x + n[1] * p.y + n[2] * p.z)
            distance = -distance;
        negative += distance < 0;
        // The tolerance is a fixed 0.01 plus a millionth of the distance, so a distance of 50000
        // may be off by 0.06.
        ASSERT_NEAR(mask->GetInfo(*it), distance, 1e-6 * std::max(1.0, std::fabs(distance)) + 0.01)
            << checked;
        ++checked;
    }
    EXPECT_GT(checked, 500);
    EXPECT_GT(negative, 0); // points inside the torus tube come out negative
}
} // namespace
