// The slice-layer booleans and offsets side by side with the polygon library's own calls and with
// Clipper, on one layer of 100,000 edges (200 overlapping circles of 500 edges) and a copy shifted by
// 1 mm. The slice forms include their conversions and the reduction of their results.
//
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true and compare the medians; the
// BM_Ratio* rows give the slice/library ratios measured pairwise.

#include <benchmark/benchmark.h>

#include "slices/boolean/AUBoolean.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace
{
// Both constants are in slice units, 10,000 to the millimetre, and the same values go unscaled to
// all three libraries, so every side works on identical integer coordinates.
constexpr long kShift = 10000;   // 1 mm
// The slice form and the polygon library take this negated, because for their clockwise contours a
// negative distance grows the shape. Clipper takes it as it stands, since its paths run the other
// way round.
constexpr long kDistance = 4000; // 0.4 mm, grown

// The circles, clockwise, shifted by `shift` in x and y.
template <typename AddContour> void MakeCircles(long shift, AddContour add)
{
    // The generator is created anew with a fixed seed on every call, so the call with shift 0 and
    // the call with kShift draw the same 200 circles. Moving it out of the function would give the
    // second layer different circles instead of a shifted copy.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<long> centre(0, 2000000); // 200 mm field
    std::uniform_int_distribution<long> radius(20000, 150000);
    for (int i = 0; i < 200; ++i)
    {
        // The shift is added after each draw and so does not disturb the random sequence. Centre
        // x, centre y and radius are drawn in this order, and reordering them would change the
        // layer and make older timings incomparable.
        long const cx = centre(rng) + shift, cy = centre(rng) + shift, r = radius(rng);
        std::vector<std::pair<long, long>> points;
        // k ends at 499 and the first point is not repeated; the 500th edge is the implied one
        // from the last point back to the first.
        for (int k = 0; k < 500; ++k)
        {
            // The negative angle makes the circle clockwise with y pointing up: k = 125 gives a
            // quarter turn to (cx, cy - r).
            double const a = -2 * M_PI * k / 500;
            // Only the offset from the centre is truncated, not the sum, so the shifted circle is
            // an exact translate of the unshifted one. With r = 20000 and k = 1 the offset is
            // (19998.42, -251.32), stored as (19998, -251).
            points.emplace_back(cx + long(double(r) * std::cos(a)), cy + long(double(r) * std::sin(a)));
        }
        add(points);
    }
}

// The same two layers in the native form of each library, built once, so that no benchmark has to
// time the making of another side's input.
struct Inputs
{
    M2DSliceContourLayer sliceA, sliceB;
    MLongBorder borderA, borderB;
    ClipperLib::Paths clipperA, clipperB;

    Inputs()
    {
        auto fill = [](M2DSliceContourLayer& layer, MLongBorder& border, ClipperLib::Paths& paths,
                       long shift) {
            // One pass over the circles feeds all three forms, which keeps the contours in the
            // same order and with the same points in each.
            MakeCircles(shift, [&](std::vector<std::pair<long, long>> const& points) {
                M2DSliceContour* c = layer.AddNewContour();
                MLongBorderContour* b = border.AddNewContour();
                ClipperLib::Path q;
                for (auto [x, y] : points)
                {
                    c->AppendPoint(x, y);
                    b->AppendPoint(x, y, nullptr);
                }
                for (auto it = points.rbegin(); it != points.rend();
                     ++it) // Clipper's outer paths turn the other way
                    q.push_back(ClipperLib::IntPoint(it->first, it->second));
                paths.push_back(q);
            });
        };
        fill(sliceA, borderA, clipperA, 0);
        fill(sliceB, borderB, clipperB, kShift);
    }
};

Inputs const& In()
{
    // Built on the first call and shared by every benchmark afterwards. Callers fetch it before
    // their timing loop, otherwise the first iteration would include the construction of all six
    // inputs.
    static Inputs const inputs;
    return inputs;
}

// The values double as benchmark arguments, so the rows end in /0 for the union and /1 for the
// difference. The benchmarks test for Unite only and treat any other argument as Subtract.
enum Op
{
    Unite = 0,
    Subtract = 1
};

void BM_SliceBoolean(benchmark::State& state)
{
    Inputs const& in = In();
    for (auto _ : state)
    {
        // A new result for every iteration, so no contours carry over. Its construction and
        // release fall inside the timed loop, as they do in the library and Clipper rows.
        M2DSliceContourLayer result;
        if (state.range(0) == Unite)
            M2DSliceUtilities::BooleanUnite(in.sliceA, in.sliceB, result);
        else
            M2DSliceUtilities::BooleanSubtract(in.sliceA, in.sliceB, result);
        // Reading the count through DoNotOptimize keeps the compiler from dropping the work as
        // unused.
        benchmark::DoNotOptimize(result.GetNumContours());
    }
}
BENCHMARK(BM_SliceBoolean)->Arg(Unite)->Arg(Subtract)->Unit(benchmark::kMillisecond);

void BM_PolygonLibraryBoolean(benchmark::State& state)
{
    Inputs const& in = In();
    for (auto _ : state)
    {
        MLongBorder result;
        if (state.range(0) == Unite)
            AU::BooleanUnite(in.borderA, in.borderB, result);
        else
            AU::BooleanSubtract(in.borderA, in.borderB, result);
        benchmark::DoNotOptimize(result.GetNumContours());
    }
}
BENCHMARK(BM_PolygonLibraryBoolean)->Arg(Unite)->Arg(Subtract)->Unit(benchmark::kMillisecond);

void BM_ClipperBoolean(benchmark::State& state)
{
    Inputs const& in = In();
    for (auto _ : state)
    {
        // Clipper collects the paths it is given, so a reused object would hold the circles twice
        // on the second pass. Adding the paths is therefore part of the measured time.
        ClipperLib::Clipper c;
        c.AddPaths(in.clipperA, ClipperLib::ptSubject, true);
        c.AddPaths(in.clipperB, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        // With the positive rule, a point covered by several circles of one layer has a winding
        // number above zero and counts as inside, so overlaps merge. Even-odd would cut holes
        // where two circles overlap, and clockwise paths would have negative windings and vanish.
        c.Execute(state.range(0) == Unite ? ClipperLib::ctUnion : ClipperLib::ctDifference, out,
                  ClipperLib::pftPositive, ClipperLib::pftPositive);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_ClipperBoolean)->Arg(Unite)->Arg(Subtract)->Unit(benchmark::kMillisecond);

// Argument: 0 sharp corners, 1 rounded corners.
void BM_SliceOffset(benchmark::State& state)
{
    Inputs const& in = In();
    M2DSliceUtilities::M2dOffsetParameters const p =
        state.range(0) != 0 ? M2DSliceUtilities::GetDefaultOffsetParametersRounded()
                            : M2DSliceUtilities::GetDefaultOffsetParametersUnRounded();
    for (auto _ : state)
    {
        M2DSliceContourLayer out;
        M2DSliceUtilities::Offset2D(in.sliceA, out, -kDistance, &p);
        benchmark::DoNotOptimize(out.GetNumContours());
    }
}
BENCHMARK(BM_SliceOffset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PolygonLibraryOffset(benchmark::State& state)
{
    Inputs const& in = In();
    AU::M2dOffsetParameters p;
    // BM_RatioOffset sets the same three fields to the same values. Change both places together,
    // or the absolute rows and the ratio rows no longer measure the same offset.
    p.rounded = state.range(0) != 0;
    p.roundingTolerance = p.rounded ? 100 : 1000;
    p.limbWidth = 3.0; // the offsetter's own, as the slice form leaves it
    for (auto _ : state)
    {
        MLongBorder out;
        AU::OffsetBorder2D(in.borderA, out, -kDistance, &p);
        benchmark::DoNotOptimize(out.GetNumContours());
    }
}
BENCHMARK(BM_PolygonLibraryOffset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ClipperOffset(benchmark::State& state)
{
    Inputs const& in = In();
    bool const rounded = state.range(0) != 0;
    for (auto _ : state)
    {
        // The first value is the miter limit, used for jtMiter only; the second is the arc
        // tolerance in slice units, used for jtRound only, here 100 units or 0.01 mm. The corners
        // of a 500-sided circle turn by about 0.72 degrees, so their miters stay far below the
        // limit of 2.
        ClipperLib::ClipperOffset o(2.0, 100.0);
        o.AddPaths(in.clipperA, rounded ? ClipperLib::jtRound : ClipperLib::jtMiter,
                   ClipperLib::etClosedPolygon);
        ClipperLib::Paths out;
        o.Execute(out, double(kDistance));
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_ClipperOffset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Ratios measured pairwise: every iteration times the slice form and the polygon library's call back to
// back (in alternating order), so that the load of a shared machine falls on both alike; the counter is
// the median of the per-iteration ratios.
template <typename F, typename G>
void PairedRatio(benchmark::State& state, F slice, G library, char const* counter = "slice/library")
{
    std::vector<double> ratios;
    bool sliceFirst = true;
    for (auto _ : state)
    {
        // Whatever the callable builds and destroys is included, which is why both lambdas passed
        // in create their result inside their own body.
        auto time = [](auto&& f) {
            auto const t0 = std::chrono::steady_clock::now();
            f();
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
        double a = 0, b = 0;
        // With 15 iterations the slice form goes first in 8 and the other side in 7.
        if (sliceFirst)
        {
            a = time(slice);
            b = time(library);
        }
        else
        {
            b = time(library);
            a = time(slice);
        }
        sliceFirst = !sliceFirst;
        // Above 1 means the slice form is slower. The time column of the row covers both sides
        // together, so only the counter is meaningful for the comparison.
        ratios.push_back(a / b);
    }
    // Sorting loses the order of the iterations, which nothing needs afterwards. For 15 ratios the
    // median is index 7, the eighth smallest; for an even count the upper of the two middle values
    // is taken, not their mean.
    std::sort(ratios.begin(), ratios.end());
    state.counters[counter] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

void BM_RatioBoolean(benchmark::State& state)
{
    // Fetched before PairedRatio starts, so that building the inputs cannot distort the first
    // ratio.
    Inputs const& in = In();
    bool const unite = state.range(0) == Unite;
    PairedRatio(
        state,
        [&] {
            M2DSliceContourLayer result;
            if (unite)
                M2DSliceUtilities::BooleanUnite(in.sliceA, in.sliceB, result);
            else
                M2DSliceUtilities::BooleanSubtract(in.sliceA, in.sliceB, result);
            benchmark::DoNotOptimize(result.GetNumContours());
        },
        [&] {
            MLongBorder result;
            if (unite)
                AU::BooleanUnite(in.borderA, in.borderB, result);
            else
                AU::BooleanSubtract(in.borderA, in.borderB, result);
            benchmark::DoNotOptimize(result.GetNumContours());
        });
}
// The iteration count is fixed rather than found from a minimum time, and it is odd, so the median
// is a ratio that was really measured.
BENCHMARK(BM_RatioBoolean)->Arg(Unite)->Arg(Subtract)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_RatioOffset(benchmark::State& state)
{
    Inputs const& in = In();
    bool const rounded = state.range(0) != 0;
    M2DSliceUtilities::M2dOffsetParameters const p =
        rounded ? M2DSliceUtilities::GetDefaultOffsetParametersRounded()
                : M2DSliceUtilities::GetDefaultOffsetParametersUnRounded();
    // p and q are separate types of the two interfaces and have to describe the same offset. Both
    // are captured by reference and stay alive until PairedRatio returns.
    AU::M2dOffsetParameters q;
    q.rounded = rounded;
    q.roundingTolerance = rounded ? 100 : 1000;
    q.limbWidth = 3.0;
    PairedRatio(
        state,
        [&] {
            M2DSliceContourLayer out;
            M2DSliceUtilities::Offset2D(in.sliceA, out, -kDistance, &p);
            benchmark::DoNotOptimize(out.GetNumContours());
        },
        [&] {
            MLongBorder out;
            AU::OffsetBorder2D(in.borderA, out, -kDistance, &q);
            benchmark::DoNotOptimize(out.GetNumContours());
        });
}
BENCHMARK(BM_RatioOffset)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond);
// The slice side repeats the one in BM_RatioBoolean; only the opponent and the counter's name
// differ, so the two rows can be read side by side.
void BM_RatioClipperBoolean(benchmark::State& state)
{
    Inputs const& in = In();
    bool const unite = state.range(0) == Unite;
    PairedRatio(
        state,
        [&] {
            M2DSliceContourLayer result;
            if (unite)
                M2DSliceUtilities::BooleanUnite(in.sliceA, in.sliceB, result);
            else
                M2DSliceUtilities::BooleanSubtract(in.sliceA, in.sliceB, result);
            benchmark::DoNotOptimize(result.GetNumContours());
        },
        [&] {
            // The clipper object lives inside the lambda, so loading the paths counts against
            // Clipper just as the conversions count against the slice form.
            ClipperLib::Clipper c;
            c.AddPaths(in.clipperA, ClipperLib::ptSubject, true);
            c.AddPaths(in.clipperB, ClipperLib::ptClip, true);
            ClipperLib::Paths out;
            c.Execute(unite ? ClipperLib::ctUnion : ClipperLib::ctDifference, out, ClipperLib::pftPositive,
                      ClipperLib::pftPositive);
            benchmark::DoNotOptimize(out.size());
        },
        "slice/clipper");
}
BENCHMARK(BM_RatioClipperBoolean)->Arg(Unite)->Arg(Subtract)->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_RatioClipperOffset(benchmark::State& state)
{
    Inputs const& in = In();
    bool const rounded = state.range(0) != 0;
    M2DSliceUtilities::M2dOffsetParameters const p =
        rounded ? M2DSliceUtilities::GetDefaultOffsetParametersRounded()
                : M2DSliceUtilities::GetDefaultOffsetParametersUnRounded();
    PairedRatio(
        state,
        [&] {
            M2DSliceContourLayer out;
            M2DSliceUtilities::Offset2D(in.sliceA, out, -kDistance, &p);
            benchmark::DoNotOptimize(out.GetNumContours());
        },
        [&] {
            // Same settings as in BM_ClipperOffset; they must stay equal for this ratio to agree
            // with the absolute rows.
            ClipperLib::ClipperOffset o(2.0, 100.0);
            o.AddPaths(in.clipperA, rounded ? ClipperLib::jtRound : ClipperLib::jtMiter,
                       ClipperLib::etClosedPolygon);
            ClipperLib::Paths out;
            o.Execute(out, double(kDistance));
            benchmark::DoNotOptimize(out.size());
        },
        "slice/clipper");
}
BENCHMARK(BM_RatioClipperOffset)->Arg(0)->Arg(1)->Iterations(15)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
