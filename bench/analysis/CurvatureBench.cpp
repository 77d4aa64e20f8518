// Curvature, vertex normals and Laplacians on torus meshes, beside CGAL's jet fitting when it is there.
#include "analysis/surface/curvature/MStlBaseOperatorCurvatureEstEx.h"
#include "analysis/surface/normals/MStlBaseMaskOperatorComputePointNormalVectors.h"
#include "analysis/surface/orientation/MStlDiffSurfaceProperties.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#ifdef TREV_HAVE_CGAL_EIGEN
#include <CGAL/Monge_via_jet_fitting.h>
#include <CGAL/Orthogonal_k_neighbor_search.h>
#include <CGAL/Search_traits_3.h>
#include <CGAL/Simple_cartesian.h>
#endif

namespace
{
// A torus of 2 n m triangles, R = 50 mm, r = 20 mm (internal units), near-square cells.
std::unique_ptr<MStlBase> CurvatureTorus(long triangles)
{
    // Cells are near-square when 2 pi R / n equals 2 pi r / m, so m / n = r / R = 20 / 50, and
    // with 2 n m triangles m is the root of triangles / 2 x 20 / 50. For 200,000 that is the root
    // of 40,000, so m = 200 and n = 500.
    int const m = static_cast<int>(std::lround(std::sqrt(triangles / 2.0 * 20.0 / 50.0)));
    // Rounding can leave the mesh slightly short of the number asked for: 80,000 gives m = 126 and
    // n = 317, which makes 79,884 triangles.
    int const n = static_cast<int>(triangles / (2 * m));
    auto mesh = std::make_unique<MStlBase>();
    double const R = 500000, r = 200000, pi = std::acos(-1.0);
    std::vector<MStlPoint*> p(static_cast<std::size_t>(n) * m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            // u runs around the ring's axis and v around the tube; rho is the point's distance
            // from the axis.
            double const u = 2 * pi * i / n, v = 2 * pi * j / m, rho = R + r * std::cos(v);
            // Coordinates are rounded to whole units. The index i * m + j is the one the triangle
            // loop below relies on.
            p[i * m + j] = mesh->AddPoint(std::lround(rho * std::cos(u)), std::lround(rho * std::sin(u)),
                                          std::lround(r * std::sin(v)), true);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            MStlPoint* a = p[i * m + j];
            // The remainders join the last row and column to the first with the same points, so
            // the surface closes without a seam of doubled vertices.
            MStlPoint* b = p[((i + 1) % n) * m + j];
            MStlPoint* c = p[((i + 1) % n) * m + (j + 1) % m];
            MStlPoint* d = p[i * m + (j + 1) % m];
            // The two triangles share the diagonal from a to c, and both wind counterclockwise
            // seen from outside the tube.
            mesh->AddTriangle(a, b, c);
            mesh->AddTriangle(a, c, d);
        }
    mesh->UpdateNormals(true);
    return mesh;
}

// The neighbourhood radius: about two and a half cells.
double CellRadius(long triangles)
{
    // The area of a torus is 4 pi² R r. Two triangles make a cell, so the root below is a cell's
    // side: about 6283 units for 200,000 triangles, which gives a radius of about 15,708, or 1.57
    // mm.
    double const area = 4 * std::acos(-1.0) * std::acos(-1.0) * 500000.0 * 200000.0;
    return 2.5 * std::sqrt(2 * area / static_cast<double>(triangles));
}

void CurvatureQuadric(benchmark::State& state)
{
    auto mesh = CurvatureTorus(state.range(0));
    for (auto _ : state)
    {
        // The operator is made anew inside the loop, so its construction is part of the time.
        MStlBaseOperatorCurvatureEstEx<MStlBaseContainer> op{MStlBaseContainer(mesh.get())};
        op.m_params.m_radius = static_cast<unsigned long>(CellRadius(state.range(0)));
        op.m_params.m_colorTriangles = false;
        op.Operate(nullptr);
    }
    // The mean neighbourhood size, for the reference below.
    MQuadricFittingHelperBase::MParams params;
    params.m_radius = CellRadius(state.range(0));
    MQuadricFittingHelper<MStlBaseContainer> helper(MStlBaseContainer(mesh.get()), params, nullptr);
    std::size_t total = 0, count = 0;
    // This runs after the timed loop. It samples the first triangle and every 97th after it, since
    // gathering the neighbours of each one would take long.
    mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (count++ % 97 != 0)
            return;
        std::vector<MMPoint3d<double>> points;
        std::vector<double> weights;
        MMPoint3d<double> normal;
        helper.GetPointsInRadius(points, weights, normal, &node->element, {1, 0, 0}, params.m_radius);
        total += points.size();
    });
    // (count + 96) / 97 is the number of samples, rounded up: 200,000 triangles give 2062.
    state.counters["neighbours"] = static_cast<double>(total) / static_cast<double>((count + 96) / 97);
}
BENCHMARK(CurvatureQuadric)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

void CurvNormals(benchmark::State& state)
{
    auto mesh = CurvatureTorus(state.range(0));
    for (auto _ : state)
    {
        MStlBaseMaskOperatorComputePointNormalVectors op;
        op.SetStl(mesh.get());
        op.SetMethod(MStlBaseMaskOperatorComputePointNormalVectors::CURV);
        // The radius shrinks as the triangles get more, so a neighbourhood keeps about the same
        // number of points and the fitted complexity shows the growth with the mesh alone.
        op.SetCurvatureRadius(CellRadius(state.range(0)));
        op.Operate();
    }
    // Complexity() in the registration fits the times against this number.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(CurvNormals)
    ->Arg(20000)
    ->Arg(80000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

void DeepLaplacian(benchmark::State& state)
{
    auto mesh = CurvatureTorus(200000);
    // The pointer leads into the mesh, which therefore has to outlive the loop.
    MStlPoint const* p = &*mesh->BeginPoint();
    for (auto _ : state)
    {
        MMPoint3d<double> result(0, 0, 0);
        MStlDiffSurfaceProperties::CalculateNbhdLaplacian(result, p, mesh->GetSurface(0), nullptr,
                                                          static_cast<unsigned short>(state.range(0)), false);
        benchmark::DoNotOptimize(result);
    }
    // The mesh stays the same for all four runs, so the fit is over the argument passed to the
    // Laplacian, not over the mesh's size.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DeepLaplacian)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond)->Complexity();

#ifdef TREV_HAVE_CGAL_EIGEN
void CgalJetFitting(benchmark::State& state)
{
    using K = CGAL::Simple_cartesian<double>;
    using Traits = CGAL::Search_traits_3<K>;
    using Search = CGAL::Orthogonal_k_neighbor_search<Traits>;
    using Monge = CGAL::Monge_via_jet_fitting<K>;
    auto mesh = CurvatureTorus(state.range(0));
    std::vector<K::Point_3> points;
    for (auto it = mesh->BeginPoint(); it != mesh->EndPoint(); ++it)
        points.emplace_back((*it).GetX(), (*it).GetY(), (*it).GetZ());
    unsigned const k = static_cast<unsigned>(state.range(1));
    for (auto _ : state)
    {
        // The search tree is made inside the loop, so the time covers it as well as the fits.
        Search::Tree tree(points.begin(), points.end());
        double sum = 0;
        std::vector<K::Point_3> neighbourhood;
        for (K::Point_3 const& p : points)
        {
            // The query point is itself in the tree, so it is one of the k neighbours found.
            Search search(tree, p, k);
            neighbourhood.clear();
            for (auto const& found : search)
                neighbourhood.push_back(found.first);
            Monge monge;
            // Both degrees are 2. A fit of degree 2 has six coefficients and needs at least as
            // many points, which 60 neighbours provide. The sum gives the results a use, so the
            // fits are not optimised away.
            sum += monge(neighbourhood.begin(), neighbourhood.end(), 2, 2).principal_curvatures(0);
        }
        benchmark::DoNotOptimize(sum);
    }
}
// k: the mean neighbourhood size the quadric method gathers on the same mesh (its "neighbours" counter).
BENCHMARK(CgalJetFitting)->Args({200000, 60})->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
} // namespace
