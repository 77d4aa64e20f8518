// Self-intersection detection on tessellated tori with planted intersections, and point-inside queries
// on a torus, beside CGAL's self_intersections and Side_of_triangle_mesh when the build has CGAL.
#include "analysis/surface/MIntersectingTrianglesDetector.h"
#include "analysis/surface/MPointInsideModelChecker.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

#ifdef TREV_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include "testsupport/CgalSurfaceMesh.h"
#include <CGAL/Surface_mesh.h>
#endif

namespace
{
// A torus of 2 n m triangles (internal units: R = 50 mm, r = 20 mm), and when `planted` > 0 that many
// small closed boxes placed across its surface.
std::unique_ptr<MStlBase> Torus(int n, int m, int planted)
{
    auto mesh = std::make_unique<MStlBase>();
    double const R = 500000, r = 200000, pi = std::acos(-1.0);
    std::vector<MStlPoint*> p(static_cast<std::size_t>(n) * m);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            double const u = 2 * pi * i / n, v = 2 * pi * j / m, rho = R + r * std::cos(v);
            // The index i * m + j is the one used for the corners below, where the remainders wrap
            // the last row and column round to the first.
            p[i * m + j] = mesh->AddPoint(std::lround(rho * std::cos(u)), std::lround(rho * std::sin(u)),
                                          std::lround(r * std::sin(v)), true);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            MStlPoint* a = p[i * m + j];
            MStlPoint* b = p[((i + 1) % n) * m + j];
            MStlPoint* c = p[((i + 1) % n) * m + (j + 1) % m];
            MStlPoint* d = p[i * m + (j + 1) % m];
            // Both triangles wind counterclockwise seen from outside, as the faces of the boxes
            // do.
            mesh->AddTriangle(a, b, c);
            mesh->AddTriangle(a, c, d);
        }
    // The fixed seed puts the boxes in the same places on each call, so this detector and CGAL's
    // get the same mesh.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> angle(0, 2 * pi);
    for (int k = 0; k < planted; ++k)
    {
        double const u = angle(rng);
        // The centre lies on the torus's outermost circle, 700,000 units from the axis at z = 0.
        // With a half side of 3000 (0.3 mm), part of the box is inside the tube and part outside,
        // so its faces cut the surface.
        long const cx = std::lround((R + r) * std::cos(u)), cy = std::lround((R + r) * std::sin(u)), h = 3000;
        MStlPoint* q[8];
        // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary
        // 101) is at +x, -y, +z.
        for (int i = 0; i < 8; ++i)
            q[i] = mesh->AddPoint(i & 1 ? cx + h : cx - h, i & 2 ? cy + h : cy - h, i & 4 ? h : -h, true);
        int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                 {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        // Each face is split into two triangles, 12 for a box, so 50 boxes add 600 triangles to
        // the number given as the argument.
        for (auto const& f : faces)
        {
            mesh->AddTriangle(q[f[0]], q[f[1]], q[f[2]]);
            mesh->AddTriangle(q[f[0]], q[f[2]], q[f[3]]);
        }
    }
    mesh->RecalculateNormals(false);
    return mesh;
}

// n x m with 2 n m = triangles.
std::unique_ptr<MStlBase> TorusOf(long triangles, int planted)
{
    // 1,000,000 gives 1000 x 500 and 200,000 gives 500 x 200. Other numbers are cut down to a
    // multiple of 2 m.
    int const m = triangles >= 1000000 ? 500 : 200;
    return Torus(static_cast<int>(triangles / (2 * m)), m, planted);
}

void SelfIntersections(benchmark::State& state)
{
    auto const mesh = TorusOf(state.range(0), 50);
    std::uint64_t count = 0;
    for (auto _ : state)
    {
        // A new detector for each iteration, so that no pass profits from what an earlier one has
        // built.
        MIntersectingTrianglesDetector detector;
        detector.SetInputModel(mesh.get());
        // The detector reports into this variable, which is declared outside the loop so that the
        // last count is still there for the counter below.
        detector.SetIntersectingTrianglesCountReceiver(count);
        detector.Operate();
        benchmark::DoNotOptimize(count);
    }
    state.counters["intersecting"] = static_cast<double>(count);
}
BENCHMARK(SelfIntersections)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<MMPoint3dIntegerTypes<long>> QueryPoints(int n)
{
    std::mt19937 rng(17);
    // The ranges reach a little beyond the torus, which ends at 700,000 in x and y and at 200,000
    // in z. It fills about 45% of this box, so of a million points some 453,000 should be inside.
    std::uniform_int_distribution<long> xy(-720000, 720000), z(-210000, 210000);
    std::vector<MMPoint3dIntegerTypes<long>> points(n);
    for (auto& p : points)
        p = MMPoint3dIntegerTypes<long>(xy(rng), xy(rng), z(rng));
    return points;
}

void PointInside(benchmark::State& state)
{
    auto const mesh = TorusOf(200000, 0);
    auto const points = QueryPoints(static_cast<int>(state.range(0)));
    MPointInsideModelChecker checker;
    checker.SetBorderModel(*mesh);
    // Done before the loop, so the time is that of the queries alone.
    checker.Preprocess();
    long inside = 0;
    for (auto _ : state)
    {
        // Set back for each iteration; otherwise the counter would grow with the number of passes.
        inside = 0;
        for (auto const& p : points)
        {
            bool in = false;
            checker.QueryPoint(p, in);
            inside += in;
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(PointInside)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

#ifdef TREV_HAVE_CGAL
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<K::Point_3>;

Mesh ToCgal(MStlBase const& mesh)
{
    return TrevTest::ToCgalSurfaceMesh<Mesh>(mesh);
}

void CgalSelfIntersections(benchmark::State& state)
{
    // The conversion is finished before the loop and is not timed. The torus is a temporary that
    // lives until the end of this statement, long enough for the conversion to read it.
    Mesh const mesh = ToCgal(*TorusOf(state.range(0), 50));
    std::size_t faces = 0;
    for (auto _ : state)
    {
        std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
        CGAL::Polygon_mesh_processing::self_intersections(mesh, std::back_inserter(pairs));
        std::vector<Mesh::Face_index> all;
        for (auto const& [a, b] : pairs)
        {
            all.push_back(a);
            all.push_back(b);
        }
        // A face may occur in several pairs but is counted once, and unique() drops only equal
        // neighbours, hence the sort. Pairs (1,2) and (1,3) give 1, 1, 2, 3 and so 3 faces. This
        // work is inside the timed loop.
        std::sort(all.begin(), all.end());
        faces = static_cast<std::size_t>(std::unique(all.begin(), all.end()) - all.begin());
        benchmark::DoNotOptimize(faces);
    }
    state.counters["intersecting"] = static_cast<double>(faces);
}
BENCHMARK(CgalSelfIntersections)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void CgalPointInside(benchmark::State& state)
{
    Mesh const mesh = ToCgal(*TorusOf(200000, 0));
    auto const points = QueryPoints(static_cast<int>(state.range(0)));
    CGAL::Side_of_triangle_mesh<Mesh, K> side(mesh);
    long inside = 0;
    for (auto _ : state)
    {
        // Only points strictly inside are counted; CGAL reports a point on the surface itself as
        // ON_BOUNDARY.
        inside = 0;
        for (auto const& p : points)
            inside += side(K::Point_3(p.x, p.y, p.z)) == CGAL::ON_BOUNDED_SIDE;
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(CgalPointInside)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif
} // namespace

BENCHMARK_MAIN();
