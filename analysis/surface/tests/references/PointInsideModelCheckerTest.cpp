// The side-of-mesh test of the point checker against CGAL's Side_of_triangle_mesh.

#include "testsupport/CgalSurfaceMesh.h"
#include "analysis/surface/MPointInsideModelChecker.h"

#include "SurfaceQueryTestSupport.h"
#include "SurfaceTestSupport.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

namespace
{
using Point = MMPoint3dIntegerTypes<long>;
using SurfaceTest::Inside;
} // namespace

// Random points are classified by both checkers, on a ring and on a solid with a cavity.
TEST(SurfacePointInside, AgreesWithCgalSideOfTriangleMeshOnTorusAndHollowSphere)
{
    using K = CGAL::Exact_predicates_exact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<K::Point_3>;
    auto toCgal = [](MStlBase const& m) { return TrevTest::ToCgalSurfaceMesh<Mesh>(m); };
    // A hollow sphere: an outer sphere and an inward inner one, as lat-long meshes.
    auto addSphere = [](MStlBase& m, double radius, bool inward) {
        int const n = 48, k = 24;
        double const pi = std::acos(-1.0);
        std::vector<MStlPoint*> p;
        // The poles are single points kept out of p, which holds only the 23 rings between them,
        // 48 points each; ring j starts at (j - 1) * n.
        MStlPoint* south = m.AddPoint(0, 0, -std::lround(radius), false);
        MStlPoint* north = m.AddPoint(0, 0, std::lround(radius), false);
        for (int j = 1; j < k; ++j)
            for (int i = 0; i < n; ++i)
            {
                double const th = -pi / 2 + pi * j / k, ph = 2 * pi * i / n;
                p.push_back(m.AddPoint(std::lround(radius * std::cos(th) * std::cos(ph)),
                                       std::lround(radius * std::cos(th) * std::sin(ph)),
                                       std::lround(radius * std::sin(th)), false));
            }
        auto tri = [&](MStlPoint* a, MStlPoint* b, MStlPoint* c) {
            // Swapping two corners turns the triangle's normal round, so the same code builds the
            // wall of the cavity.
            if (inward)
                m.AddTriangle(a, c, b);
            else
                m.AddTriangle(a, b, c);
        };
        for (int i = 0; i < n; ++i)
        {
            // The south fan runs against the ring and the north fan along it, so both face away
            // from the centre. The last ring starts at (k - 2) * n = 1056.
            tri(south, p[(i + 1) % n], p[i]);
            tri(north, p[(k - 2) * n + i], p[(k - 2) * n + (i + 1) % n]);
        }
        for (int j = 0; j + 1 < k - 1; ++j)
            for (int i = 0; i < n; ++i)
            {
                MStlPoint* a = p[j * n + i];
                MStlPoint* b = p[j * n + (i + 1) % n];
                MStlPoint* c = p[(j + 1) * n + (i + 1) % n];
                MStlPoint* d = p[(j + 1) * n + i];
                tri(a, b, c);
                tri(a, c, d);
            }
    };
    MStlBase torus, sphere;
    SurfaceTest::AddTorus(torus, 40000, 15000, 80, 40);
    // Both spheres share one mesh, so points between radius 25000 and 50000 count as inside and
    // those in the cavity as outside.
    addSphere(sphere, 50000, false);
    addSphere(sphere, 25000, true);
    for (MStlBase* model : {&torus, &sphere})
    {
        Mesh const cm = toCgal(*model);
        // The CGAL object refers to the mesh rather than owning one, so cm must outlive it.
        CGAL::Side_of_triangle_mesh<Mesh, K> side(cm);
        MPointInsideModelChecker checker;
        // The model is set first, then preprocessed, and only then queried.
        checker.SetBorderModel(*model);
        checker.Preprocess();
        std::mt19937 rng(5);
        // The range goes just past the torus, which reaches 55000, so points fall on both sides of
        // each surface.
        std::uniform_int_distribution<long> c(-56000, 56000);
        int compared = 0;
        for (int i = 0; i < 2000; ++i)
        {
            Point const p(c(rng), c(rng), c(rng));
            CGAL::Bounded_side const s = side(K::Point_3(p.x, p.y, p.z));
            // The checker answers only inside or not inside, so points exactly on the surface have
            // no agreed answer and are left out.
            if (s == CGAL::ON_BOUNDARY)
                continue;
            ++compared;
            ASSERT_EQ(Inside(checker, p), s == CGAL::ON_BOUNDED_SIDE) << p.x << " " << p.y << " " << p.z;
        }
        // At most 99 of the 2000 points may be left out.
        EXPECT_GT(compared, 1900);
    }
}
