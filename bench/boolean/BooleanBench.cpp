// Union and offset of one layer of 100,000 edges: 200 overlapping circles of
// 500 edges each, as the cross-section of a detailed part.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "slices/boolean/AUBoolean.h"

#include <polyclipping/clipper.hpp>

namespace
{
MLongBorder MakeLayer(int circles, int edges)
{
    std::mt19937 rng(12345);
    std::uniform_int_distribution<long> centre(0, 2000000); // 200 mm field
    std::uniform_int_distribution<long> radius(20000, 150000);
    MLongBorder b;
    for (int i = 0; i < circles; ++i)
    {
        const long cx = centre(rng), cy = centre(rng), r = radius(rng);
        MLongBorderContour* c = b.AddContour();
        for (int k = 0; k < edges; ++k)
        {
            const double a = -2 * M_PI * k / edges; // clockwise
            c->AppendPoint(cx + long(r * std::cos(a)), cy + long(r * std::sin(a)), nullptr);
        }
    }
    return b;
}

void BM_Union100k(benchmark::State& state)
{
    const MLongBorder layer = MakeLayer(200, 500);
    for (auto _ : state)
    {
        MLongBorder copy = layer;
        AU::BooleanUnify(copy, 0, nullptr);
        benchmark::DoNotOptimize(copy.GetNumContours());
    }
}
BENCHMARK(BM_Union100k)->Unit(benchmark::kMillisecond);

void BM_Offset100k(benchmark::State& state)
{
    const MLongBorder layer = MakeLayer(200, 500);
    for (auto _ : state)
    {
        MLongBorder out;
        AU::OffsetBorder2D(layer, out, -state.range(0), nullptr);
        benchmark::DoNotOptimize(out.GetNumContours());
    }
}
BENCHMARK(BM_Offset100k)->Arg(4000)->Unit(benchmark::kMillisecond);

// The same layer through Clipper; its outer paths run the other way round.
ClipperLib::Paths ToClipper(const MLongBorder& b)
{
    ClipperLib::Paths out;
    for (const MLongBorderContour* c = b.GetFirst(); c; c = MLongBorder::Next(c))
    {
        ClipperLib::Path q;
        const MLongBorderPoint* p = c->GetLast();
        for (uint64_t i = 0; i < c->count; ++i, p = p->prev)
            q.push_back(ClipperLib::IntPoint(p->x, p->y));
        out.push_back(q);
    }
    return out;
}

void BM_ClipperUnion100k(benchmark::State& state)
{
    const MLongBorder layer = MakeLayer(200, 500);
    for (auto _ : state)
    {
        // Converting the border is part of the work, as the copy is on our side.
        const ClipperLib::Paths in = ToClipper(layer);
        ClipperLib::Clipper c;
        c.AddPaths(in, ClipperLib::ptSubject, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctUnion, out, ClipperLib::pftPositive, ClipperLib::pftPositive);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_ClipperUnion100k)->Unit(benchmark::kMillisecond);

void BM_ClipperOffset100k(benchmark::State& state)
{
    const MLongBorder layer = MakeLayer(200, 500);
    for (auto _ : state)
    {
        ClipperLib::ClipperOffset o(2.0);
        o.AddPaths(ToClipper(layer), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        o.Execute(out, double(state.range(0)));
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_ClipperOffset100k)->Arg(4000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
