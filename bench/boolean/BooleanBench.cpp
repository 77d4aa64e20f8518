// Union and offset of one layer of 100,000 edges: 200 overlapping circles of
// 500 edges each, as the cross-section of a detailed part.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "slices/boolean/AUBoolean.h"

#include <polyclipping/clipper.hpp>

namespace
{
// Times union and offset of integer borders and runs the same shapes through Clipper for
// comparison. One generator makes a large layer of overlapping circles and a second makes many
// small polygon pairs, both from fixed seeds, so the two libraries get equal input. Contours are
// clockwise here and are reversed on their way to Clipper, whose positive fill rule needs them the
// other way round. Borders are built before the timing loops, while the working copy or the
// conversion of the large layer is timed. A last benchmark moves two tiny triangles apart to see
// whether distance alone costs time.
MLongBorder MakeLayer(int circles, int edges)
{
    // The fixed seed gives every benchmark that calls this the same circles, so their times can be
    // compared within one build.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<long> centre(0, 2000000); // 200 mm field
    // At 10,000 units per mm this is 2 to 15 mm. Centres may lie on the field's edge, so points
    // can reach from -150,000 to 2,150,000.
    std::uniform_int_distribution<long> radius(20000, 150000);
    MLongBorder b;
    for (int i = 0; i < circles; ++i)
    {
        const long cx = centre(rng), cy = centre(rng), r = radius(rng);
        MLongBorderContour* c = b.AddNewContour();
        for (int k = 0; k < edges; ++k)
        {
            // For 500 edges, k = 125 gives -pi/2, the point straight below the centre, so the walk
            // from k = 0 on the right goes clockwise.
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
        // The union works on the border it is given, so each pass needs a fresh copy; without it,
        // later passes would get an already united layer.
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
        // The distance is negated here and positive in the Clipper benchmark, because the contours
        // run in opposite directions. 4000 units are 0.4 mm.
        AU::OffsetBorder2D(layer, out, -state.range(0), nullptr);
        benchmark::DoNotOptimize(out.GetNumContours());
    }
}
BENCHMARK(BM_Offset100k)->Arg(4000)->Unit(benchmark::kMillisecond);

// The same layer through Clipper; its outer paths run the other way round.
ClipperLib::Paths ToClipper(const MLongBorder& b)
{
    ClipperLib::Paths out;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
    {
        ClipperLib::Path q;
        // Starting at the last point and following prev turns A, B, C into C, B, A. The point
        // count ends the walk, and an empty contour gives an empty path.
        const MLongBorderPoint* p = c->GetLastPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->prev)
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
        // Positive fill keeps regions with a winding number above zero: two overlapping circles
        // give 2 and stay filled, whereas unreversed contours would give -2 and vanish.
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
// 10,000 pairs of 12-point polygons: the set-up cost of small calls.
struct SmallPairs
{
    // Parallel by index: ca[i] and cb[i] hold the same polygons as a[i] and b[i], converted in
    // advance.
    std::vector<MLongBorder> a, b;
    std::vector<ClipperLib::Paths> ca, cb;
    SmallPairs()
    {
        std::mt19937 rng(7);
        // The generator is captured by reference so that each call continues the sequence and
        // yields a new polygon.
        auto make = [&rng]() {
            MLongBorder m;
            MLongBorderContour* c = m.AddNewContour();
            const long cx = long(rng() % 100000), cy = long(rng() % 100000);
            for (int k = 0; k < 12; ++k)
            {
                // The jitter is at most 0.495 of a step, so the angles keep their order and the
                // outline does not cross itself, however the radii vary.
                const double t = -2 * M_PI * (k + 0.5 * double(rng() % 100) / 100.0) / 12;
                const long r = 20000 + long(rng() % 20000);
                c->AppendPoint(cx + long(r * std::cos(t)), cy + long(r * std::sin(t)), nullptr);
            }
            return m;
        };
        for (int i = 0; i < 10000; ++i)
        {
            a.push_back(make());
            b.push_back(make());
            ca.push_back(ToClipper(a.back()));
            cb.push_back(ToClipper(b.back()));
        }
    }
};
// Built on the first call, which both users make before their timing loop.
const SmallPairs& Pairs()
{
    static const SmallPairs pairs;
    return pairs;
}

// One iteration covers all 10,000 pairs, so 10 ms means 1 microsecond per call.
void BM_Small10k(benchmark::State& state)
{
    const SmallPairs& p = Pairs();
    const int op = int(state.range(0));
    for (auto _ : state)
        for (size_t i = 0; i < p.a.size(); ++i)
        {
            MLongBorder r;
            if (op == 0)
                AU::BooleanUnite(p.a[i], p.b[i], r);
            else if (op == 1)
                AU::BooleanIntersect(p.a[i], p.b[i], r);
            else
                AU::OffsetBorder2D(p.a[i], r, -2000);
            benchmark::DoNotOptimize(r.GetNumContours());
        }
}
BENCHMARK(BM_Small10k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond); // unite, intersect, offset

void BM_ClipperSmall10k(benchmark::State& state)
{
    const SmallPairs& p = Pairs();
    const int op = int(state.range(0));
    for (auto _ : state)
        for (size_t i = 0; i < p.a.size(); ++i)
        {
            ClipperLib::Paths r;
            if (op < 2)
            {
                ClipperLib::Clipper c;
                c.AddPaths(p.ca[i], ClipperLib::ptSubject, true);
                c.AddPaths(p.cb[i], ClipperLib::ptClip, true);
                c.Execute(op == 0 ? ClipperLib::ctUnion : ClipperLib::ctIntersection, r,
                          ClipperLib::pftPositive, ClipperLib::pftPositive);
            }
            else
            {
                ClipperLib::ClipperOffset co;
                co.AddPaths(p.ca[i], ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
                co.Execute(r, 2000);
            }
            benchmark::DoNotOptimize(r.size());
        }
}
BENCHMARK(BM_ClipperSmall10k)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Two 10-unit triangles, at the origin and at (D, D): the cost must not follow D.
void BM_FarTriangles(benchmark::State& state)
{
    // The argument is an exponent: 20 puts the second triangle at 1,048,576.
    const long d = long(std::ldexp(1.0, int(state.range(0))));
    MLongBorder b;
    MLongBorderContour* c = b.AddNewContour();
    c->AppendPoint(0, 0, nullptr);
    c->AppendPoint(0, 10, nullptr);
    c->AppendPoint(10, 0, nullptr);
    c = b.AddNewContour();
    c->AppendPoint(d, d, nullptr);
    c->AppendPoint(d, d + 10, nullptr);
    c->AppendPoint(d + 10, d, nullptr);
    for (auto _ : state)
    {
        MLongBorder u = b;
        AU::BooleanUnify(u, 0, nullptr);
        benchmark::DoNotOptimize(u.GetNumContours());
    }
}
// 2^20 ~ 1e6, 2^33 ~ 1e10, 2^40.
BENCHMARK(BM_FarTriangles)->Arg(20)->Arg(33)->Arg(40)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
