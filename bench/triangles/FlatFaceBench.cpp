// ZOEK_VLAK on the flat top of a closed slab (200,000 triangles in the top face) beside CGAL's mesh region
// growing with the least-squares plane region (10 mm, 10 degrees) from the same seed, each in one run.
// The CGAL side is there in the reference build (bench/references/run.sh).
//   build/bin/TrevSDK.Triangles.Data.Bench --benchmark_filter=FlatFace --benchmark_repetitions=5

#include "../../triangles/data/tests/editing/SliverSlab.h"

#include "triangles/data/editing/MStlFlatRegion.h"
#include "triangles/data/mesh/MStlBase.h"

#include "common/shared/MInternalUnits.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#ifdef TREV_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Shape_detection/Region_growing/Region_growing.h>
#include <CGAL/Shape_detection/Region_growing/Region_growing_on_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>
#include "testsupport/CgalSurfaceMesh.h"
#endif

namespace
{
// Grid spacing of the slab in internal units, used both to build it and to find the seed.
constexpr long Step = 20000;

double UnitsPerMm() { return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(); }

// The seed: a triangle near the middle of the top face.
MStlTriangle* MiddleOfTop(MStlBase& mesh, int squares, std::size_t* index)
{
    // The integer division comes first, so middle falls on a grid line: 317 / 2 = 158, times 20000
    // is 3,160,000. The top face is looked for at z = 60,000.
    long const h = Step * 3, middle = squares / 2 * Step;
    MStlTriangle* seed = nullptr;
    std::size_t i = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle& t = node->element;
        // Requiring all three corners at height h leaves out side walls, which have corners lower
        // down. Several triangles can meet at the middle point; the first whose point 0 lies there
        // is taken.
        if (seed == nullptr && t.GetPoint(0)->GetZ() == h && t.GetPoint(1)->GetZ() == h && t.GetPoint(2)->GetZ() == h &&
            t.GetPoint(0)->GetX() == middle && t.GetPoint(0)->GetY() == middle)
        {
            // The position in the walk is kept beside the pointer, because CGAL is given its seed
            // as a face index. This relies on the converted mesh having its faces in the same
            // order as ForEachTriangle.
            seed = &t;
            *index = i;
        }
        // Counts every triangle, matching or not, and must stay outside the condition for the
        // index to be a position in the whole mesh.
        ++i;
    });
    // Null when no triangle matches, and *index is then left unchanged.
    return seed;
}

#ifdef TREV_HAVE_CGAL
// Region growing from the one seed it holds.
struct OneSeed
{
    using key_type = std::size_t;
    using value_type = std::size_t;
    using reference = std::size_t;
    using category = boost::readable_property_map_tag;
    std::size_t seed;
    // Region growing asks this map for its seeds in order. Entry 0 gives the chosen face and the
    // others give size_t(-1), which CGAL skips, so a single region is grown.
    friend std::size_t get(OneSeed const& s, std::size_t i) { return i == 0 ? s.seed : std::size_t(-1); }
};
#endif

void FlatFaceSearchBesideCgal(benchmark::State& state)
{
    int const squares = static_cast<int>(state.range(0));
    MStlBase mesh;
    SliverSlab::Build(mesh, squares, Step, 0);
    std::size_t seedIndex = 0;
    MStlTriangle* seed = MiddleOfTop(mesh, squares, &seedIndex);
    // Both sides get the same limits: 10 mm converted to internal units, and 10 degrees, which our
    // search takes as a cosine (about 0.985) and CGAL as an angle.
    double const tolerance = 10 * UnitsPerMm();
    float const minimumCosine = static_cast<float>(std::cos(10 * 3.14159265358979323846 / 180));
#ifdef TREV_HAVE_CGAL
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<K::Point_3>;
    // Converted once before the loop, so the cost of the conversion is not charged to CGAL.
    Mesh sm = TrevTest::ToCgalSurfaceMesh<Mesh>(mesh);
    using Neighbours = CGAL::Shape_detection::Polygon_mesh::One_ring_neighbor_query<Mesh>;
    using Region = CGAL::Shape_detection::Polygon_mesh::Least_squares_plane_fit_region<K, Mesh>;
    using Growing = CGAL::Shape_detection::Region_growing<Mesh::Face_range, Neighbours, Region, OneSeed>;
#endif
    double ours = 0, theirs = 0;
    std::size_t ourCount = 0, theirCount = 0;
    for (auto _ : state)
    {
        // Each side is timed with its own clock readings, because the benchmark's own time adds
        // the two together.
        auto const t0 = std::chrono::steady_clock::now();
        ZOEK_VLAK(&mesh, seed, static_cast<long>(tolerance), minimumCosine, 1, true, false);
        auto const t1 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        state.PauseTiming();
        // Reset in each iteration, so the counter reports the faces of the last search and not a
        // sum.
        ourCount = 0;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            // The search leaves its result as marks on the triangles. Counting and clearing them
            // in one pass lets the next iteration start with an unmarked mesh.
            ourCount += node->element.IsMarked() ? 1 : 0;
            node->element.Unmark();
        });
        state.ResumeTiming();
#ifdef TREV_HAVE_CGAL
        // The clock starts before the query and region objects are built, so their setup counts as
        // part of CGAL's time.
        auto const t2 = std::chrono::steady_clock::now();
        Neighbours neighbours(sm);
        // The minimum region size of 1 means that even a region of the seed alone is reported.
        Region region(sm, tolerance, 10, 1, get(CGAL::vertex_point, sm));
        Mesh::Face_range const faces = sm.faces(); // the grower keeps a reference to its range
        Growing growing(faces, neighbours, region, OneSeed{seedIndex});
        std::vector<std::vector<std::size_t>> regions;
        growing.detect(std::back_inserter(regions));
        auto const t3 = std::chrono::steady_clock::now();
        theirs += std::chrono::duration<double>(t3 - t2).count();
        // With one seed there is at most one region. The check avoids calling front() on an empty
        // vector.
        theirCount = regions.empty() ? 0 : regions.front().size();
#endif
    }
    double const n = static_cast<double>(state.iterations());
    // Seconds summed over the iterations become mean milliseconds.
    state.counters["ours_ms"] = 1000 * ours / n;
    state.counters["marked"] = static_cast<double>(ourCount);
#ifdef TREV_HAVE_CGAL
    state.counters["cgal_ms"] = 1000 * theirs / n;
    state.counters["cgal_faces"] = static_cast<double>(theirCount);
    // The iteration count cancels out, so the sums are divided directly. Below 1 means that our
    // search took less time.
    state.counters["ratio"] = ours / theirs;
#endif
}
// 2 * 317^2 = 200,978 triangles in the top face.
BENCHMARK(FlatFaceSearchBesideCgal)->Arg(317)->Unit(benchmark::kMillisecond)->Iterations(1);
} // namespace
