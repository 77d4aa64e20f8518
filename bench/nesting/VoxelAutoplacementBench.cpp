// The voxel autoplacement with the application's settings (type 5, footprints, 100 iterations, 5 mm part
// distance) on the seeded boxes on a 250 x 210 mm platform, and the 3-D part model with 50 mixed boxes in
// a 200 mm cube. Counters: placed parts and the bounding rectangle of the placed footprints. With
// --layout N the application's layout of N parts is printed (one "x0 x1 y0 y1" line of millimetres per
// placed footprint) for compare_voxel_peers.sh, with --boxes N the box set alone.

#include "NestingBoxes.h"
#include "analysis/nesting/MUserOperatorAutoplacement.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr long Unit = 10000; // internal units per millimetre

struct Outcome
{
    std::size_t placed = 0;
    double rectangleMm2 = 0;
    std::vector<std::array<double, 4>> footprints; // x0 x1 y0 y1, millimetres
};

Outcome Run(int count, int partModel, long sx, long sy, long sz, bool cube)
{
    auto const boxes = NestingBench::SeededBoxes(count);
    std::vector<std::unique_ptr<MStlBase>> meshes;
    MUserOperatorAutoplacement op;
    MUserOperatorAutoplacement::ContainerParams c;
    c.sizeX = sx * Unit;
    c.sizeY = sy * Unit;
    c.sizeZ = sz * Unit;
    op.SetContainerParams(c);
    MUserOperatorAutoplacement::AutoplacementParams a;
    a.containerType = 5;
    a.partModel = partModel;
    a.sweetSpotX = c.sizeX / 2;
    a.sweetSpotY = c.sizeY / 2;
    op.SetAutoplacementParams(a);
    MUserOperatorAutoplacement::StopCriteriaParams stop;
    stop.iterations = 100;
    op.SetStopCriteriaParams(stop);
    for (auto const& b : boxes)
    {
        meshes.push_back(std::make_unique<MStlBase>());
        long const h = cube ? b[2] * 3 : b[2];
        TrevTest::AddBox(*meshes.back(), 0, 0, 0, b[0] * Unit, b[1] * Unit, h * Unit);
        MUserOperatorAutoplacement::InputPart p(0, 5 * Unit, MUserOperatorAutoplacement::Free);
        p.AddStl(*meshes.back(), MMTransformMatrix());
        op.AddPart(p);
    }
    Outcome out;
    if (op.Operate() != 0)
        return out;
    MUserOperatorAutoplacement::Solution s;
    op.GetSolution(s);
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (auto const& e : s.parts)
    {
        auto const& b = boxes[e.partIndex];
        std::array<double, 4> f{1e300, -1e300, 1e300, -1e300};
        for (int i = 0; i < 4; ++i)
        {
            MMPoint3d<double> p((i & 1) ? b[0] * Unit : 0, (i & 2) ? b[1] * Unit : 0, 0);
            p = e.transform(p, false);
            for (int k = 0; k < 2; ++k)
            {
                lo[k] = std::min(lo[k], p[k]);
                hi[k] = std::max(hi[k], p[k]);
                f[2 * k] = std::min(f[2 * k], p[k] / double(Unit));
                f[2 * k + 1] = std::max(f[2 * k + 1], p[k] / double(Unit));
            }
        }
        out.footprints.push_back(f);
    }
    out.placed = s.parts.size();
    if (out.placed > 0)
        out.rectangleMm2 = (hi[0] - lo[0]) * (hi[1] - lo[1]) / double(Unit * Unit);
    return out;
}

void BM_ApplicationSettings(benchmark::State& state)
{
    Outcome out;
    for (auto _ : state)
    {
        out = Run(static_cast<int>(state.range(0)), 0, 250, 210, 200, false);
        benchmark::DoNotOptimize(out);
    }
    state.counters["placed"] = static_cast<double>(out.placed);
    state.counters["rect_mm2"] = out.rectangleMm2;
}
BENCHMARK(BM_ApplicationSettings)->Arg(20)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_VoxelModel3D(benchmark::State& state)
{
    Outcome out;
    for (auto _ : state)
    {
        out = Run(50, 2, 200, 200, 200, true);
        benchmark::DoNotOptimize(out);
    }
    state.counters["placed"] = static_cast<double>(out.placed);
}
BENCHMARK(BM_VoxelModel3D)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--layout") == 0)
    {
        Outcome const out = Run(std::atoi(argv[2]), 0, 250, 210, 200, false);
        std::printf("# placed %zu of %s, bounding rectangle %.0f mm2\n", out.placed, argv[2], out.rectangleMm2);
        for (auto const& f : out.footprints)
            std::printf("%.4f %.4f %.4f %.4f\n", f[0], f[1], f[2], f[3]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--boxes") == 0)
    {
        for (auto const& b : NestingBench::SeededBoxes(std::atoi(argv[2])))
            std::printf("%ld %ld %ld\n", b[0], b[1], b[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
