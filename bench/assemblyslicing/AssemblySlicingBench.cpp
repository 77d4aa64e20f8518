// A part whose assembly has the STL-to-G-code bench's torus (R 30 mm, r 10 mm, 200,000 facets) as main
// component and two cylinders of about 20,000 facets each subtracted from it, sliced at 0.2 mm through
// the part-instance sliceable (BM_AssemblyPart). The baseline (BM_MeshesOneByOne) slices the three meshes
// one by one through the mesh sliceable and subtracts the cylinders' layers from the torus's with one
// layer boolean per layer. The difference is the share of the component bookkeeping.
#include "../triangles/BenchTorus.h"

#include "am/assemblies/Assembly.h"
#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/sliceablesqrx/SliceablePartInstance.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/primitives/ConesAndCylinders.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr std::int64_t kLayer = 2000; // 0.2 mm

struct Meshes
{
    Meshes()
    {
        // The torus stands on z = 0 around the origin: 20 mm high, 80 mm across.
        std::string const path = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".stl";
        if (!TrevBench::WriteTorusStl(path, 500, 200, 30.0, 10.0, 10.0) ||
            !TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&torus, path))
            std::abort();
        std::remove(path.c_str());
        // Two cylinders of 5,000 sides (about 20,000 facets) through the ring at x = -30 and 30 mm.
        for (int i = 0; i < 2; ++i)
            if (!TrevSDK::Triangles::Primitives::CreatePrism(cylinders[i], MMPoint3d<double>(i == 0 ? -30 : 30, 0, -1),
                                                             5.0, 22.0, 5000, 0.0))
                std::abort();
    }
    MStlBase torus;
    MStlBase cylinders[2];
};

Meshes& Inputs()
{
    static auto* meshes = new Meshes();
    return *meshes;
}

std::size_t CountPoints(M2DSliceStack const& stack)
{
    std::size_t points = 0;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
        points += stack.GetSlice(i)->GetBorder().GetNumPointsTotal();
    return points;
}

// Layers, contours and the enclosed area of all layers (mm²): the two ways must agree on them.
void Describe(benchmark::State& state, M2DSliceStack const& stack)
{
    double area = 0;
    std::size_t contours = 0;
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSliceContourLayer const& border = stack.GetSlice(i)->GetBorder();
        contours += border.GetNumContours();
        for (M2DSliceContour const* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            M2DSliceContourPoint const* p = c->GetFirstPoint();
            for (std::uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
                area += (double(p->x) * double(p->next->y) - double(p->next->x) * double(p->y)) / 2e8;
        }
    }
    state.counters["layers"] = static_cast<double>(stack.GetNumSlices());
    state.counters["contours"] = static_cast<double>(contours);
    state.counters["area mm2"] = area < 0 ? -area : area;
}

void Slice(ISliceable const& sliceable, M2DSliceStack& stack)
{
    MOperatorCreateSliceStack op;
    op.sliceable = &sliceable;
    op.SetTargets({&stack});
    op.zAreaTypeInfo.Thickness = kLayer;
    if (!op.Operate(nullptr))
        std::abort();
}

void BM_AssemblyPart(benchmark::State& state)
{
    Meshes& in = Inputs();
    // The part's mesh is a copy of the torus that carries the assembly; the cylinders are copied into
    // the sub-components' own meshes.
    MStlBase part(in.torus);
    TrevAM::AssemblyStlDependency* assembly = TrevAM::AssemblyStlDependency::CreateInstance(&part);
    for (MStlBase const& cylinder : in.cylinders)
    {
        TrevAM::AssemblyComponent* sub = assembly->AddComponent(TrevAM::SubComponentGeneric);
        sub->GetShapeUpdate().GetStl()->Copy(cylinder);
        sub->GetBuildModeUpdate().SetModeToMain(TrevAM::AssemblyComponentBuildMode::eSubtract);
    }
    TrevAM::Platform platform;
    TrevAM::PartInstance* instance = platform.AddPartInstance(&part);
    std::size_t points = 0;
    for (auto _ : state)
    {
        TrevAM::SliceablePartInstance const sliceable(instance, TrevAM::ITrevAMSliceable::Options());
        M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
        Slice(sliceable, stack);
        benchmark::DoNotOptimize(points = CountPoints(stack));
        state.PauseTiming();
        Describe(state, stack);
        state.ResumeTiming();
    }
    state.counters["contour points"] = static_cast<double>(points);
}

void BM_MeshesOneByOne(benchmark::State& state)
{
    Meshes& in = Inputs();
    std::size_t points = 0;
    for (auto _ : state)
    {
        M2DSliceStack torus(e2DSliceStackCachingNoTempFiles), holes[2]{M2DSliceStack(e2DSliceStackCachingNoTempFiles),
                                                                        M2DSliceStack(e2DSliceStackCachingNoTempFiles)};
        MSliceableStlBase const torusSliceable(&in.torus, nullptr);
        Slice(torusSliceable, torus);
        for (int i = 0; i < 2; ++i)
        {
            MSliceableStlBase const cylinder(&in.cylinders[i], nullptr);
            Slice(cylinder, holes[i]);
        }
        for (unsigned long i = 0; i < torus.GetNumSlices(); ++i)
        {
            M2DSlice* layer = torus.GetSlice(i);
            std::int64_t const z = layer->GetZArea().z;
            M2DSliceContourLayer cut;
            for (M2DSliceStack& hole : holes)
                if (M2DSlice const* h = hole.GetSliceAtPosition(z))
                    cut.Add(h->GetBorder());
            M2DSliceContourLayer result;
            M2DSliceUtilities::BooleanSubtract(layer->GetBorder(), cut, result);
            auto border = layer->GetBorderUpdate();
            border->Clear();
            border->Add(result, true);
        }
        benchmark::DoNotOptimize(points = CountPoints(torus));
        state.PauseTiming();
        Describe(state, torus);
        state.ResumeTiming();
    }
    state.counters["contour points"] = static_cast<double>(points);
}

BENCHMARK(BM_AssemblyPart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshesOneByOne)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
