// The cap and needle measures checked against CGAL's shape predicates (a test-only library).
#include "triangles/dataqueries/M3DTriangleQualityCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>

namespace
{
using K = CGAL::Simple_cartesian<double>;
using Mesh = CGAL::Surface_mesh<K::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// The same triangle in both forms. The face index has meaning only together with the mesh it was
// added to.
struct Sample
{
    MMPoint3d<double> p[3];
    Mesh::Face_index face;
};

// Each triangle gets three vertices of its own, so no two faces share an edge and add_face meets
// no conflict with earlier faces.
std::vector<Sample> RandomTriangles(Mesh& mesh, unsigned seed, int n)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-10000, 10000), squash(0.001, 1);
    std::vector<Sample> out;
    for (int i = 0; i < n; ++i)
    {
        Sample s;
        double const f = squash(rng); // flattens some triangles into caps and needles
        // The factor shrinks y once and z twice: with f = 0.01, x spans ±10000, y ±100 and z ±1.
        for (auto& c : s.p)
            c = MMPoint3d<double>(pos(rng), pos(rng) * f, pos(rng) * f * f);
        auto v0 = mesh.add_vertex(K::Point_3(s.p[0].x, s.p[0].y, s.p[0].z));
        auto v1 = mesh.add_vertex(K::Point_3(s.p[1].x, s.p[1].y, s.p[1].z));
        auto v2 = mesh.add_vertex(K::Point_3(s.p[2].x, s.p[2].y, s.p[2].z));
        s.face = mesh.add_face(v0, v1, v2);
        out.push_back(s);
    }
    return out;
}

TEST(QualityCgalReference, LargestAngleAgreesWithCapTriangles)
{
    Mesh mesh;
    auto const samples = RandomTriangles(mesh, 51, 3000);
    int caps = 0, compared = 0;
    for (double degrees : {120.0, 150.0, 170.0})
    {
        // CGAL takes the cosine of the angle, here -0.5 for 120 degrees; a larger angle means a
        // smaller cosine.
        double const threshold = std::cos(degrees * 3.141592653589793 / 180);
        for (auto const& s : samples)
        {
            double const largest = M3DTriangleQualityCalculator::GetTriangleShapeQuality(s.p, eMaxAngleDegrees);
            // This close to the limit, rounding alone could make the two sides disagree, so the
            // sample is left out of the counts as well.
            if (std::fabs(largest - degrees) < 1e-6)
                continue;
            // The predicate answers with a halfedge of the face, or the null halfedge when it is
            // no cap; only that difference matters here.
            bool const theirs = PMP::is_cap_triangle_face(s.face, mesh, threshold) != Mesh::null_halfedge();
            EXPECT_EQ(largest > degrees, theirs) << "largest angle " << largest << " against " << degrees;
            caps += theirs;
            ++compared;
        }
    }
    // Together the two limits demand over 100 caps and over 100 other triangles, so a constant
    // answer cannot pass.
    EXPECT_GT(caps, 100);
    EXPECT_LT(caps, compared - 100);
}

TEST(QualityCgalReference, EdgeAspectRatioAgreesWithNeedleTriangles)
{
    Mesh mesh;
    auto const samples = RandomTriangles(mesh, 52, 3000);
    int needles = 0, compared = 0;
    for (double threshold : {2.0, 4.0, 10.0})
        for (auto const& s : samples)
        {
            double const ratio = M3DTriangleQualityCalculator::GetTriangleShapeQuality(s.p, eEdgeAspectRatio);
            if (std::fabs(ratio - threshold) < 1e-6)
                continue;
            bool const theirs = PMP::is_needle_triangle_face(s.face, mesh, threshold) != Mesh::null_halfedge();
            // Edges of 8, 8 and 2 have ratio 4: a needle at threshold 2, skipped at 4, none at 10.
            EXPECT_EQ(ratio >= threshold, theirs) << "aspect ratio " << ratio << " against " << threshold;
            needles += theirs;
            ++compared;
        }
    EXPECT_GT(needles, 100);
    EXPECT_LT(needles, compared - 100);
}
} // namespace
