// Building a mesh the way an STL import does: every facet brings its three corners, so each vertex of
// the surface arrives about six times, and the point list finds or merges them by exact coordinates.

#include "triangles/data/mesh/MStlBase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Facet = std::array<std::array<long, 3>, 3>;

// A torus of 2 x n x n facets (R = 50 mm, r = 20 mm, internal units of 0.1 um), in facet order.
std::vector<Facet> TorusFacets(int n)
{
    auto vertex = [n](int i, int j) {
        double const u = 2.0 * M_PI * (i % n) / n, v = 2.0 * M_PI * (j % n) / n;
        double const R = 500000.0, r = 200000.0;
        return std::array<long, 3>{std::lround((R + r * std::cos(v)) * std::cos(u)),
                                   std::lround((R + r * std::cos(v)) * std::sin(u)),
                                   std::lround(r * std::sin(v))};
    };
    std::vector<Facet> facets;
    facets.reserve(2 * static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            facets.push_back({vertex(i, j), vertex(i + 1, j), vertex(i + 1, j + 1)});
            facets.push_back({vertex(i, j), vertex(i + 1, j + 1), vertex(i, j + 1)});
        }
    return facets;
}

// The facets of a torus of grid size n (707: 999,698 facets, 2,999,094 corners), made once per size.
std::vector<Facet> const& Facets(int n)
{
    static std::map<int, std::vector<Facet>> cache;
    auto found = cache.find(n);
    if (found == cache.end())
        found = cache.emplace(n, TorusFacets(n)).first;
    return found->second;
}

// The same facets in a shuffled order (fixed seed), as exporters that do not keep neighbours together
// write them.
std::vector<Facet> const& ShuffledFacets(int n)
{
    static std::map<int, std::vector<Facet>> cache;
    auto found = cache.find(n);
    if (found == cache.end())
    {
        std::vector<Facet> facets = Facets(n);
        std::shuffle(facets.begin(), facets.end(), std::mt19937(5));
        found = cache.emplace(n, std::move(facets)).first;
    }
    return found->second;
}

// Sorted point list: every corner is looked up (or inserted) as it arrives. The second argument picks the
// shuffled facet order.
void BM_AddPointsSorted(benchmark::State& state)
{
    auto const& facets = state.range(1) != 0 ? ShuffledFacets(static_cast<int>(state.range(0)))
                                             : Facets(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        MStlBase mesh;
        auto& points = mesh.GetPointList();
        for (Facet const& f : facets)
        {
            MStlPoint* p0 = points.AddPoint(f[0][0], f[0][1], f[0][2], false);
            MStlPoint* p1 = points.AddPoint(f[1][0], f[1][1], f[1][2], false);
            MStlPoint* p2 = points.AddPoint(f[2][0], f[2][1], f[2][2], false);
            mesh.AddTriangle(p0, p1, p2);
        }
        benchmark::DoNotOptimize(points.GetNumberOfPoints());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(facets.size()) * 3);
}

// Unsorted appends, merged once when the sort mode comes back (one bulk sort).
void BM_AddPointsUnsortedThenMerge(benchmark::State& state)
{
    auto const& facets = Facets(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        MStlBase mesh;
        auto& points = mesh.GetPointList();
        {
            TrevSDK::Triangles::Data::TemporarySortModeSwitcher unsorted(&mesh, 0, true);
            for (Facet const& f : facets)
            {
                MStlPoint* p0 = points.AddPoint(f[0][0], f[0][1], f[0][2], false);
                MStlPoint* p1 = points.AddPoint(f[1][0], f[1][1], f[1][2], false);
                MStlPoint* p2 = points.AddPoint(f[2][0], f[2][1], f[2][2], false);
                mesh.AddTriangle(p0, p1, p2);
            }
        }
        benchmark::DoNotOptimize(points.GetNumberOfPoints());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(facets.size()) * 3);
}

// A mesh of the shuffled torus, its sorted point list made as it arrives, so that the list's nodes lie
// scattered over the pool as after an import.
MStlBase& ScatteredMesh(int n)
{
    static std::map<int, std::unique_ptr<MStlBase>> cache;
    auto& mesh = cache[n];
    if (mesh == nullptr)
    {
        mesh = std::make_unique<MStlBase>();
        auto& points = mesh->GetPointList();
        for (Facet const& f : ShuffledFacets(n))
        {
            MStlPoint* p0 = points.AddPoint(f[0][0], f[0][1], f[0][2], false);
            MStlPoint* p1 = points.AddPoint(f[1][0], f[1][1], f[1][2], false);
            MStlPoint* p2 = points.AddPoint(f[2][0], f[2][1], f[2][2], false);
            mesh->AddTriangle(p0, p1, p2);
        }
    }
    return *mesh;
}

// The mesh's extremes recomputed (as the first shell split after an import asks for its height range),
// beside a walk from node to node over the same list.
void BM_MeshExtremes(benchmark::State& state)
{
    MStlBase& mesh = ScatteredMesh(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        mesh.UpdateExtremes(true);
        benchmark::DoNotOptimize(mesh.GetZMin() + mesh.GetZMax());
    }
}

void BM_MeshExtremesNodeByNode(benchmark::State& state)
{
    MStlBase& mesh = ScatteredMesh(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        MStlBaseProperties::Extremes e;
        for (auto it = mesh.GetPointList().Begin(); it != mesh.GetPointList().End(); ++it)
            e.Add(it->GetX(), it->GetY(), it->GetZ());
        benchmark::DoNotOptimize(e[4] + e[5]);
    }
}
} // namespace

// 707 is the size (3 million corners); the others show how the time grows with the mesh.
BENCHMARK(BM_AddPointsSorted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Args({354, 0})
    ->Args({707, 0})
    ->Args({1414, 0})
    ->Args({354, 1})
    ->Args({707, 1});
BENCHMARK(BM_AddPointsUnsortedThenMerge)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Arg(354)
    ->Arg(707)
    ->Arg(1414);
BENCHMARK(BM_MeshExtremes)->Unit(benchmark::kMillisecond)->Arg(707)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_MeshExtremesNodeByNode)->Unit(benchmark::kMillisecond)->Arg(707)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK_MAIN();
