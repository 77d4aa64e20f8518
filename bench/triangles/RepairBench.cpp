// The application's import road on a generated torus of 1,000,000 triangles: (1) read, count-only
// orientation analysis and repair (modes 1 and 8) with 5 % of the triangles in flipped patches, beside
// `admesh -e -d` on the same file; (2) four stitch passes over the torus opened along its equators
// (0.02 mm apart, 0.05 mm tolerance), beside `admesh -n` with four iterations. Compare the medians.

#include "BenchMeshes.h"
#include "triangles/data/stitching/MStlSurfaceStitcher.h"
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using IO = TrevSDK::Triangles::IO::MStlBaseFileUtilities;

// The file is made on the first call, when the static is initialised, and later calls in the
// process return the same path. The benchmarks call this before their timing loops, so making the
// torus is not timed. A failed write leaves an empty path that stays for the rest of the run,
// since the initialiser does not run again.
std::string const& FlippedFile()
{
    static std::string const path = [] {
        MStlBase mesh;
        BenchMeshes::AddTorus(mesh, 1000, 500);
        BenchMeshes::FlipPatches(mesh, 0.05, 200, 5);
        std::string p = BenchMeshes::ScratchFolder().File("torus_flipped.stl");
        return IO::WriteStlMM(&mesh, p) ? p : std::string();
    }();
    return path;
}

// Works like FlippedFile(), with a torus opened by 200 mesh units. At 10000 units to the
// millimetre that is the 0.02 mm gap.
std::string const& CrackedFile()
{
    static std::string const path = [] {
        MStlBase mesh;
        BenchMeshes::AddTorus(mesh, 1000, 500, 200);
        std::string p = BenchMeshes::ScratchFolder().File("torus_cracked.stl");
        return IO::WriteStlMM(&mesh, p) ? p : std::string();
    }();
    return path;
}

// Runs one orientation pass and returns its count of flipped triangles. The operator is created
// anew on each call, so no mode or count carries over from the pass before.
unsigned long Repair(MStlBase& mesh, bool countOnly)
{
    MStlBaseOperatorFixNormals fix;
    fix.SetStl(&mesh);
    fix.AddMode(MStlBaseOperatorFixNormals::EdgeBased | MStlBaseOperatorFixNormals::ShellPositiveVolume, countOnly);
    fix.SetEdgeTolerances(10, 10, 30.0, 1);
    fix.SetNumberfTrianglesToTest(1);
    fix.Operate(nullptr);
    return fix.GetNumberOfFlippedTriangles();
}

// Each iteration reads the file into a new mesh, so a repaired mesh is never measured again.
void BM_ImportAnalyseRepair(benchmark::State& state)
{
    std::string const& path = FlippedFile();
    unsigned long counted = 0, repaired = 0;
    for (auto _ : state)
    {
        auto mesh = std::make_unique<MStlBase>();
        if (!IO::ReadStlMM(mesh.get(), path))
        {
            state.SkipWithError("cannot read the benchmark file");
            return;
        }
        // The count-only pass has to come first: after the repair it would be looking at a mesh
        // already put right.
        counted = Repair(*mesh, true);
        repaired = Repair(*mesh, false);
        // Releasing a million triangles is kept out of the measured time.
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["counted"] = static_cast<double>(counted);
    state.counters["repaired"] = static_cast<double>(repaired);
}

// Times the whole admesh process, start-up and reading of the file included, on the file that
// BM_ImportAnalyseRepair reads.
void BM_AdmeshExactNormalDirections(benchmark::State& state)
{
    if (!BenchMeshes::HaveAdmesh())
    {
        state.SkipWithError("admesh is not installed");
        return;
    }
    std::string const command = "admesh -e -d '" + FlippedFile() + "' > /dev/null 2>&1";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}

void BM_ImportStitchFourPasses(benchmark::State& state)
{
    std::string const& path = CrackedFile();
    for (auto _ : state)
    {
        auto mesh = std::make_unique<MStlBase>();
        if (!IO::ReadStlMM(mesh.get(), path))
        {
            state.SkipWithError("cannot read the benchmark file");
            return;
        }
        MStlSurfaceStitcher stitcher;
        stitcher.SetStl(mesh.get());
        stitcher.SetMode(MStlSurfaceStitcher::StitchAll, false);
        // 500 units are 0.05 mm, wider than the 200-unit crack, so the two sides are within reach
        // of each other; the last argument is the number of passes.
        stitcher.SetTolerances(500, 100, 30.0, 4);
        stitcher.SetStitchCompleteStl(true);
        stitcher.Operate(nullptr);
        state.PauseTiming();
        // Normals and the remaining bad edges only serve the counter, so they are worked out while
        // the timer is stopped.
        mesh->RecalculateNormals(true);
        state.counters["bad edges left"] = static_cast<double>(mesh->GetBorderBadEdges(true)->GetNumEdges());
        mesh.reset();
        state.ResumeTiming();
    }
}

void BM_AdmeshNearbyFourIterations(benchmark::State& state)
{
    if (!BenchMeshes::HaveAdmesh())
    {
        state.SkipWithError("admesh is not installed");
        return;
    }
    // The options -t 0.05 and -i 4 match the 500 units and 4 passes given to the stitcher above.
    std::string const command = "admesh -n -t 0.05 -i 4 '" + CrackedFile() + "' > /dev/null 2>&1";
    for (auto _ : state)
        benchmark::DoNotOptimize(std::system(command.c_str()));
}

// One iteration repeated three times makes the library print a median. Wall-clock time is needed
// for the admesh rows, because a child process's work is not in this process's CPU time, and all
// the rows use it so that they compare.
BENCHMARK(BM_ImportAnalyseRepair)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_AdmeshExactNormalDirections)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_ImportStitchFourPasses)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
BENCHMARK(BM_AdmeshNearbyFourIterations)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
