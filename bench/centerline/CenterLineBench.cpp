// The FDM centre-line calculator on two thin-wall layers, beside Boost.Polygon's bare segment Voronoi
// diagram of the same segments. The whole calculation (copies, diagram, graph, three filters, read-out)
// should stay within three times the bare diagram.
//
// Run: build/bin/TrevSDK.AM.SliceProcessingVroni.Bench --benchmark_repetitions=9
//      --benchmark_report_aggregates_only=true   (compare the medians of a run)

#include "slices/processingvroni/M2DSliceCenterLineCalculator.h"

#include <benchmark/benchmark.h>
#include <boost/polygon/segment_data.hpp>
#include <boost/polygon/voronoi.hpp>

#include <cmath>
#include <vector>

namespace
{
// Two layers, a grid with holes and a long spiral, are each built once as static contour rings in
// internal units and then only read. RunCalculator hands a layer to the calculator as it is, while
// RunVoronoi first turns the same rings into Boost segments through SegmentsOf. Both layers reach
// the runners as arguments, so they are complete before a timed loop starts. The segment
// conversion is left out of the timing as well, which keeps the yardstick down to the diagram
// alone.
constexpr long Mm = 10000; // internal units per millimetre

// The first point is not repeated at the end: four points make a square, and SegmentsOf takes the
// closing edge from the link of the last point. The role of the ring is set by the flag, whatever
// the direction of its points.
void AddRing(M2DSliceContourLayer& layer, std::vector<std::pair<long, long>> const& points, bool outer)
{
    M2DSliceContour* c = layer.AddNewContour();
    for (auto const& p : points)
        c->AppendPoint(p.first, p.second);
    c->SetOuter(outer);
}

// A 100 mm square grid of 0.8 mm walls at 5 mm pitch: an outer square with 20 x 20 square holes.
M2DSliceContourLayer const& GridLayer()
{
    static M2DSliceContourLayer const layer = [] {
        M2DSliceContourLayer l;
        // Multiplying before dividing keeps the integer result: 8 * 10000 / 10 = 8000, where 8 /
        // 10 would give 0. The side is 20 * 50000 + 8000 = 1008000, the extra wall closing the
        // grid on its far side.
        long const wall = 8 * Mm / 10, pitch = 5 * Mm, cells = 20, side = cells * pitch + wall;
        AddRing(l, {{0, 0}, {0, side}, {side, side}, {side, 0}}, true);
        for (long i = 0; i < cells; ++i)
            for (long j = 0; j < cells; ++j)
            {
                // For i = 0 the hole spans 8000 to 50000 and for i = 1 it starts at 58000, which
                // leaves a wall of 8000. The last one ends at 1000000, again 8000 short of the
                // outer side.
                long const x0 = wall + i * pitch, y0 = wall + j * pitch, x1 = x0 + pitch - wall, y1 = y0 + pitch - wall;
                AddRing(l, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, false);
            }
        return l;
    }();
    return layer;
}

// A 0.8 mm spiral wall of 20,000 segments: 20 turns at 2 mm pitch, 10,000 points on each side.
M2DSliceContourLayer const& SpiralLayer()
{
    static M2DSliceContourLayer const layer = [] {
        M2DSliceContourLayer l;
        int const perSide = 10000;
        double const turns = 20.0, pitch = 2.0 * Mm, start = 5.0 * Mm, half = 0.4 * Mm;
        std::vector<std::pair<long, long>> ring;
        auto at = [&](int i, double offset) {
            // Dividing by perSide - 1 puts the last point exactly at the end of turn 20. There r
            // is 50000 + 20 * 20000 = 450000, give or take the offset of 4000.
            double const theta = 2.0 * 3.141592653589793 * turns * i / (perSide - 1);
            double const r = start + pitch * theta / (2.0 * 3.141592653589793) + offset;
            return std::make_pair(std::lround(r * std::cos(theta)), std::lround(r * std::sin(theta)));
        };
        for (int i = 0; i < perSide; ++i)
            ring.push_back(at(i, half));
        // The inner side runs backwards so that the ring does not cross itself. The step from one
        // side to the other and the closing edge form the two end caps, each 8000 long.
        for (int i = perSide - 1; i >= 0; --i)
            ring.push_back(at(i, -half));
        AddRing(l, ring, true);
        return l;
    }();
    return layer;
}

// Relies on the points being linked in a circle: the loop stops by count, not at a null link, and
// for the last point next must lead back to the first. A ring of n points thus gives n segments,
// 1604 for the grid. Its largest coordinate, 1008000, fits easily into an int.
std::vector<boost::polygon::segment_data<int>> SegmentsOf(M2DSliceContourLayer const& layer)
{
    std::vector<boost::polygon::segment_data<int>> out;
    for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            out.emplace_back(boost::polygon::point_data<int>(int(p->x), int(p->y)),
                             boost::polygon::point_data<int>(int(p->next->x), int(p->next->y)));
    }
    return out;
}

// One calculator serves all iterations and its creation is not timed. The output layer is new each
// time, so filling and freeing it are part of the measurement.
void RunCalculator(benchmark::State& state, M2DSliceContourLayer const& layer)
{
    auto calculator = M2DSliceUtilities::MedialAxisCalculatorFactoryFDM().CreateMedialAxisCalculator();
    std::uint64_t lines = 0;
    for (auto _ : state)
    {
        M2DSliceContourLayer output;
        if (!calculator->CalculateMedialAxis(layer, output))
            state.SkipWithError("centre-line calculation failed");
        lines = output.GetNumContours();
        benchmark::DoNotOptimize(lines);
    }
    // The count from the last iteration, shown beside the time so that a change in the result is
    // noticed together with a change in speed.
    state.counters["lines"] = double(lines);
}

void RunVoronoi(benchmark::State& state, M2DSliceContourLayer const& layer)
{
    auto const segments = SegmentsOf(layer);
    for (auto _ : state)
    {
        // Declared inside the loop, because construct_voronoi would otherwise meet a diagram that
        // is already filled; its destruction is timed too.
        boost::polygon::voronoi_diagram<double> vd;
        boost::polygon::construct_voronoi(segments.begin(), segments.end(), &vd);
        benchmark::DoNotOptimize(vd.num_edges());
    }
    state.counters["segments"] = double(segments.size());
}

void BM_Grid_Calculator(benchmark::State& state) { RunCalculator(state, GridLayer()); }
void BM_Grid_BareVoronoi(benchmark::State& state) { RunVoronoi(state, GridLayer()); }
void BM_Spiral_Calculator(benchmark::State& state) { RunCalculator(state, SpiralLayer()); }
void BM_Spiral_BareVoronoi(benchmark::State& state) { RunVoronoi(state, SpiralLayer()); }
} // namespace

// Each bare diagram is registered just before its calculator, so the two rows to compare stand
// next to each other in the report.
BENCHMARK(BM_Grid_BareVoronoi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Grid_Calculator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spiral_BareVoronoi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spiral_Calculator)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
