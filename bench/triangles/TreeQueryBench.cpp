// Building the cached triangle tree of a 1,000,000-triangle torus and casting 100,000 random lines through
// it (all hits of each whole line), beside CGAL's AABB tree on the same triangles and lines when CGAL is
// available. Compare the medians.

#include "BenchMeshes.h"
#include "triangles/dataqueries/M3DTriangleTreeProperty.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <random>
#include <vector>

#ifdef TREV_HAVE_CGAL
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Simple_cartesian.h>
#endif

namespace
{
using Handle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;
using Property = MeshQueries::MeshQueriesForMStlCommonImp<Handle>::M3DTriangleTreeProperty;
using P = MMPoint3d<double>;

// Both benchmarks cast this same set of lines, so a change here affects the two alike.
constexpr int LineCount = 100000;

// Built on the first call and shared by the benchmarks. The mesh is never deleted, so it stays
// valid until the process ends. The reference is not const because the tree benchmark invalidates
// a field of the mesh.
MStlBase& Torus()
{
    static MStlBase* mesh = [] {
        auto* m = new MStlBase;
        BenchMeshes::AddTorus(*m, 1000, 500);
        return m;
    }();
    return *mesh;
}

// Lines through random points of the torus's box in random directions (fixed seed).
std::vector<std::pair<P, P>> const& Lines()
{
    static std::vector<std::pair<P, P>> const lines = [] {
        std::vector<std::pair<P, P>> v;
        // The seed repeats the sequence from run to run with the same standard library. The
        // distributions may give other numbers with another library, so compare hit counts within
        // one build.
        std::mt19937 rng(42);
        // The directions are not scaled to unit length, which does not matter for lines without
        // ends.
        std::uniform_real_distribution<double> xy(-700000, 700000), z(-200000, 200000), d(-1, 1);
        for (int i = 0; i < LineCount; ++i)
            v.emplace_back(P(xy(rng), xy(rng), z(rng)), P(d(rng), d(rng), d(rng)));
        return v;
    }();
    return lines;
}

// Times the tree build and the queries together and also reports the build on its own. The mesh
// and the lines are fetched before the loop, so making them is not timed.
void BM_CachedTreeBuildAndLineQueries(benchmark::State& state)
{
    MStlBase& mesh = Torus();
    auto const& lines = Lines();
    // The range from -big to big takes in the part of the line behind its origin too, as CGAL's
    // Line_3 does.
    double const big = std::numeric_limits<double>::max();
    std::size_t hits = 0;
    double buildSeconds = 0;
    for (auto _ : state)
    {
        // The tree is cached with the mesh, so the geometry is marked invalid to have it built
        // again. Otherwise the second repetition would find the first one's tree and build_ms
        // would say nothing about building.
        mesh.InvalidateField(MStlValidity::Geometry);
        auto const t0 = std::chrono::steady_clock::now();
        auto const* tree = Property::GetInstance(Handle(&mesh));
        buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Starts again at zero, so the counter holds the hits of one pass over the lines.
        hits = 0;
        for (auto const& [o, d] : lines)
            for (auto it = tree->Begin_IteratorByLineSegment(o, d, -big, big); !it.IsAtEnd(); it.increment())
                ++hits;
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["build_ms"] = buildSeconds * 1000.0;
}
BENCHMARK(BM_CachedTreeBuildAndLineQueries)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

#ifdef TREV_HAVE_CGAL
void BM_CgalAabbTreeBuildAndLineQueries(benchmark::State& state)
{
    using K = CGAL::Simple_cartesian<double>;
    using Triangles = std::vector<K::Triangle_3>;
    using Primitive = CGAL::AABB_triangle_primitive<K, Triangles::const_iterator>;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;
    // The primitives keep iterators into this vector, so it must outlive the tree and must not
    // grow once the tree exists. Filling it is not timed.
    Triangles triangles;
    Torus().ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        P a = node->element.GetVertex(0), b = node->element.GetVertex(1), c = node->element.GetVertex(2);
        triangles.emplace_back(K::Point_3(a.x, a.y, a.z), K::Point_3(b.x, b.y, b.z), K::Point_3(c.x, c.y, c.z));
    });
    auto const& lines = Lines();
    std::size_t hits = 0;
    double buildSeconds = 0;
    for (auto _ : state)
    {
        auto const t0 = std::chrono::steady_clock::now();
        Tree tree(triangles.begin(), triangles.end());
        // CGAL would otherwise put the build off until the first query, and its time would be
        // missing from build_ms.
        tree.build();
        buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        hits = 0;
        for (auto const& [o, d] : lines)
            hits += tree.number_of_intersected_primitives(
                K::Line_3(K::Point_3(o.x, o.y, o.z), K::Vector_3(d.x, d.y, d.z)));
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["build_ms"] = buildSeconds * 1000.0;
}
BENCHMARK(BM_CgalAabbTreeBuildAndLineQueries)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
#endif
} // namespace

BENCHMARK_MAIN();
