// Hatching of a layer of 100,000 edges (200 overlapping circles of 500 edges) at 0.4 mm and 45 degrees,
// side by side with Clipper clipping the same scan lines as open paths; and the fix operator on that layer
// cut into 1,000 and into 10,000 shuffled open pieces.
//
// The BM_Ratio* rows time both sides back to back in every iteration (alternating which goes first) and
// report the median ratio: hatch/Clipper, and the fix operator's time per piece at 10,000 pieces over
// that at 1,000.

#include <benchmark/benchmark.h>

#include "slices/processing/M2DSliceOperatorFix.h"
#include "slices/processing/M2DSliceOperatorHatching.h"
#include "slices/slicedata/M2DSlice.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr std::int64_t kSpacing = 4000; // 0.4 mm
constexpr double kAngle = 45.0;

using Ring = std::vector<std::pair<long, long>>;

std::vector<Ring> const& Circles()
{
    static std::vector<Ring> const circles = [] {
        std::vector<Ring> out;
        std::mt19937 rng(12345);
        std::uniform_int_distribution<long> centre(0, 2000000); // 200 mm field
        std::uniform_int_distribution<long> radius(20000, 150000);
        for (int i = 0; i < 200; ++i)
        {
            long const cx = centre(rng), cy = centre(rng), r = radius(rng);
            Ring points;
            for (int k = 0; k < 500; ++k)
            {
                double const a = -2 * M_PI * k / 500;
                points.emplace_back(cx + long(double(r) * std::cos(a)), cy + long(double(r) * std::sin(a)));
            }
            out.push_back(points);
        }
        return out;
    }();
    return circles;
}

M2DSliceContourLayer const& Layer()
{
    static M2DSliceContourLayer const layer = [] {
        M2DSliceContourLayer l;
        for (Ring const& r : Circles())
        {
            M2DSliceContour* c = l.AddNewContour();
            for (auto [x, y] : r)
                c->AppendPoint(x, y);
        }
        return l;
    }();
    return layer;
}

std::size_t Hatch()
{
    MHatchLayer out;
    out.SetDirection(kAngle);
    M2DSliceOperatorHatching op;
    op.contourLayer = &Layer();
    op.outputLayer = &out;
    op.spacing = kSpacing;
    op.Operate();
    return out.GetNumVectors();
}

// The scan lines of the sweep in slice coordinates, and the circles as Clipper paths.
struct ClipperInput
{
    ClipperLib::Paths circles, lines;
    ClipperInput()
    {
        MHatchDirection d;
        d.SetDirection(kAngle);
        std::int64_t uMin = INT64_MAX, uMax = INT64_MIN, vMin = INT64_MAX, vMax = INT64_MIN;
        for (Ring const& r : Circles())
        {
            ClipperLib::Path q;
            for (auto [x, y] : r)
            {
                q.push_back(ClipperLib::IntPoint(x, y));
                std::int64_t u, v;
                d.ToHatchFrame(x, y, u, v);
                uMin = std::min(uMin, u), uMax = std::max(uMax, u), vMin = std::min(vMin, v), vMax = std::max(vMax, v);
            }
            circles.push_back(q);
        }
        for (std::int64_t c = MHatcherBase::_GetFirstHatchPosition(kSpacing, uMin); c <= uMax; c += kSpacing)
        {
            double x0, y0, x1, y1;
            d.ToSliceFrame(double(c), double(vMin - 1000), x0, y0);
            d.ToSliceFrame(double(c), double(vMax + 1000), x1, y1);
            lines.push_back({ClipperLib::IntPoint(std::llround(x0), std::llround(y0)),
                             ClipperLib::IntPoint(std::llround(x1), std::llround(y1))});
        }
    }
};

std::size_t ClipScanLines()
{
    static ClipperInput const in;
    ClipperLib::Clipper clipper;
    clipper.AddPaths(in.circles, ClipperLib::ptClip, true);
    clipper.AddPaths(in.lines, ClipperLib::ptSubject, false);
    ClipperLib::PolyTree tree;
    clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    ClipperLib::Paths open;
    ClipperLib::OpenPathsFromPolyTree(tree, open);
    return open.size();
}

// The circles cut into `pieces` open pieces (one edge left out between two pieces), shuffled. With
// `leaveOneOpen` the last piece of the first circle is left out, so that one contour stays open and the
// operator ends without the union: what remains is the joining alone.
void MakePieces(M2DSlice& slice, int pieces, bool leaveOneOpen = false)
{
    int const perCircle = pieces / 200;
    std::vector<Ring> cut;
    for (Ring const& r : Circles())
    {
        int const n = int(r.size());
        for (int k = 0; k < perCircle; ++k)
            cut.emplace_back(r.begin() + k * n / perCircle, r.begin() + (k + 1) * n / perCircle);
        if (leaveOneOpen && cut.size() == std::size_t(perCircle))
            cut.pop_back();
    }
    std::mt19937 rng(99);
    std::shuffle(cut.begin(), cut.end(), rng);
    slice.Clear();
    auto border = slice.GetBorderUpdate();
    for (Ring const& piece : cut)
    {
        M2DSliceContour* c = border->AddNewContour();
        for (auto [x, y] : piece)
            c->AppendPoint(x, y);
        c->SetClosed(false);
    }
}

double TimeFix(int pieces, bool joinOnly = false)
{
    M2DSlice slice;
    MakePieces(slice, pieces, joinOnly);
    M2DSliceOperatorFix fix;
    fix.SetInputSlice(&slice);
    fix.SetOutputSlice(&slice);
    auto const t0 = std::chrono::steady_clock::now();
    fix.Operate();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <typename F> double Seconds(F f)
{
    auto const t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(f());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_Hatching(benchmark::State& state)
{
    for (auto _ : state)
        state.counters["vectors"] = double(Hatch());
}
BENCHMARK(BM_Hatching)->Unit(benchmark::kMillisecond);

void BM_ClipperScanLines(benchmark::State& state)
{
    ClipScanLines(); // builds the input outside the timing
    for (auto _ : state)
        state.counters["segments"] = double(ClipScanLines());
}
BENCHMARK(BM_ClipperScanLines)->Unit(benchmark::kMillisecond);

void BM_RatioHatchingToClipper(benchmark::State& state)
{
    ClipScanLines();
    std::vector<double> ratios;
    bool hatchFirst = true;
    for (auto _ : state)
    {
        double a = 0, b = 0;
        if (hatchFirst)
            a = Seconds(Hatch), b = Seconds(ClipScanLines);
        else
            b = Seconds(ClipScanLines), a = Seconds(Hatch);
        hatchFirst = !hatchFirst;
        ratios.push_back(a / b);
    }
    state.counters["hatch/Clipper"] = Median(ratios);
}
BENCHMARK(BM_RatioHatchingToClipper)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_Fix(benchmark::State& state)
{
    int const pieces = int(state.range(0));
    double total = 0;
    for (auto _ : state)
    {
        double const t = TimeFix(pieces);
        state.SetIterationTime(t);
        total += t;
    }
    state.counters["us/piece"] = total / double(state.iterations()) / pieces * 1e6;
}
BENCHMARK(BM_Fix)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RatioFixPerPiece(benchmark::State& state)
{
    std::vector<double> ratios;
    bool smallFirst = true;
    for (auto _ : state)
    {
        double a = 0, b = 0;
        if (smallFirst)
            a = TimeFix(1000), b = TimeFix(10000);
        else
            b = TimeFix(10000), a = TimeFix(1000);
        smallFirst = !smallFirst;
        ratios.push_back((b / 10000) / (a / 1000));
    }
    state.counters["perPiece10k/perPiece1k"] = Median(ratios);
}
BENCHMARK(BM_RatioFixPerPiece)->Iterations(9)->Unit(benchmark::kMillisecond);

// The joining alone (one contour left open, so no union follows).
void BM_RatioFixJoinPerPiece(benchmark::State& state)
{
    std::vector<double> ratios;
    bool smallFirst = true;
    for (auto _ : state)
    {
        double a = 0, b = 0;
        if (smallFirst)
            a = TimeFix(1000, true), b = TimeFix(10000, true);
        else
            b = TimeFix(10000, true), a = TimeFix(1000, true);
        smallFirst = !smallFirst;
        ratios.push_back((b / 10000) / (a / 1000));
    }
    state.counters["perPiece10k/perPiece1k"] = Median(ratios);
}
BENCHMARK(BM_RatioFixJoinPerPiece)->Iterations(15)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
