// The Arcam slice source over the 200,000-facet torus, 200 layers, with a support-flagged vector block
// added to every layer by the wrapped source: four targets per layer through ArcamSliceable next to one
// target per layer from the wrapped source itself. Beside it, loading an internal SLA database of 100
// categories with 50 build strategies each, next to a pass of the same file through the SAX reader with
// a handler that takes every element.

#include "am/buildparams/arcam/ArcamSliceable.h"
#include "am/buildparams/internalsla/ParameterDatabase.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/SAXDocument.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{

// Measures what a wrapping slice source adds to the source beneath it, and what loading a
// parameter database adds to parsing its file. Both slicing benchmarks walk the same layers over
// one shared mesh source and differ in the source asked and the number of targets it prefers. Both
// file benchmarks read one XML file that is generated on first use. Mesh, sources and file are
// kept in function statics and are first requested before the timing loops, so their construction
// is not timed.
constexpr int kLayers = 200;

// A torus of 2·n·m facets: tube radius 10 mm around a 30 mm circle, 20 mm high.
MStlBase& Torus()
{
    // Allocated once and never deleted, so the address handed to the static slice source stays
    // valid until the process ends.
    static auto* mesh = [] {
        auto* m = new MStlBase();
        int const n = 500, k = 200; // 2 * 500 * 200 = 200,000 facets
        auto at = [&](int i, int j, double out[3]) {
            // u runs round the ring and v round the tube. At j = 50, v is pi/2, which gives ring
            // radius 300,000 and the top height 200,000, or 20 mm.
            double const u = 2 * std::numbers::pi * i / n, v = 2 * std::numbers::pi * j / k;
            double const r = 300000 + 100000 * std::cos(v);
            out[0] = r * std::cos(u);
            out[1] = r * std::sin(u);
            out[2] = 100000 + 100000 * std::sin(v);
        };
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < k; ++j)
            {
                double a[3], b[3], c[3], d[3];
                at(i, j, a), at(i + 1, j, b), at(i + 1, j + 1, c), at(i, j + 1, d);
                auto add = [&](double const* p, double const* q, double const* s) {
                    m->AddTriangle(long(p[0]), long(p[1]), long(p[2]), long(q[0]), long(q[1]), long(q[2]),
                                   long(s[0]), long(s[1]), long(s[2]), static_cast<MStlSurface*>(nullptr));
                };
                // The two facets of a cell share the diagonal from a to c and run round it in the
                // same direction.
                add(a, b, c);
                add(a, c, d);
            }
        return m;
    }();
    return *mesh;
}

// The mesh slicer plus one support-flagged vector block of 100 vectors per layer.
class WithSupportVectors : public ISliceable
{
public:
    explicit WithSupportVectors(std::shared_ptr<ISliceable const> inner) : m_inner(std::move(inner)) {}

protected:
    // The inner extents still hold with the added vectors, which stay between 0 and 99,000 in x
    // and y, inside the torus's outer radius of 400,000.
    void _OnGetExtremes(std::int64_t& a, std::int64_t& b, std::int64_t& c, std::int64_t& d, std::int64_t& e,
                        std::int64_t& f) const override
    {
        m_inner->GetExtremes(a, b, c, d, e, f);
    }
    bool _OnSliceContext(ContextSlice& context) const override
    {
        // The inner result is returned unchanged; the vector block is added to every target
        // whether or not the inner call succeeded.
        bool const ok = m_inner->SliceContext(context);
        for (M2DSlice* s : context.targets)
        {
            auto vectors = s->GetVectorsUpdate();
            M2DSliceVectorBlock* block = vectors->AddNewBlock();
            for (int i = 0; i < 100; ++i)
                block->emplace_back(0, 1000 * i, 50000, 1000 * i);
            // This is a copy, so the flag reaches the block only through the SetTypeInfo call
            // below.
            M2DSliceVectorTypeInfo t = block->GetTypeInfo();
            t.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
            block->SetTypeInfo(t);
        }
        return ok;
    }

private:
    std::shared_ptr<ISliceable const> m_inner;
};

std::shared_ptr<ISliceable const> Wrapped()
{
    static auto const source =
        std::make_shared<WithSupportVectors>(std::make_shared<MSliceableStlBase>(&Torus(), nullptr));
    return source;
}

// Slices all layers into as many targets as the source prefers and sums the points and vectors
// found, which gives the callers a result that depends on all the work.
std::uint64_t SliceLayers(ISliceable const& source)
{
    std::uint64_t points = 0;
    // Reused for all layers and never resized, so the pointers put into each context stay valid.
    std::vector<M2DSlice> targets(source.GetNumPreferredTargets());
    for (int layer = 0; layer < kLayers; ++layer)
    {
        M2DSliceZAreaTypeInfo info;
        info.Thickness = 1000;
        ISliceable::ContextSlice context;
        context.zArea.SetTypeInfo(info);
        // The middle of each layer: 500 for the first and 199,500 for the last, so 200 layers of
        // 1000 span the full height of 200,000.
        context.zArea.SetZ(500 + 1000 * layer);
        for (M2DSlice& s : targets)
        {
            // Without this, the wrapped source would add another block of 100 vectors to the same
            // slice on every layer.
            s.Clear();
            context.targets.push_back(&s);
        }
        source.SliceContext(context);
        for (M2DSlice const& s : targets)
            points += s.GetBorder().GetNumPointsTotal() + s.GetVectors().GetNumVectorsTotal();
    }
    return points;
}

void WrappedOneTarget(benchmark::State& state)
{
    auto const source = Wrapped();
    for (auto _ : state)
        benchmark::DoNotOptimize(SliceLayers(*source));
}

void ArcamFourTargets(benchmark::State& state)
{
    ArcamBuildParameters::ArcamSliceable const arcam(Wrapped());
    for (auto _ : state)
        benchmark::DoNotOptimize(SliceLayers(arcam));
}

// Writes the database of 5,000 strategies once and hands the same path to both file benchmarks.
std::string const& SlaFile()
{
    static std::string const path = [] {
        TrevInternalSLABuildParameters::ParameterDatabase db;
        for (int c = 0; c < 100; ++c)
        {
            auto& category = *db.Categories.GetProfile("Category" + std::to_string(c), true);
            for (int s = 0; s < 50; ++s)
                category.BuildStrategies.GetProfile("Strategy" + std::to_string(s), true)->scanning.GetBorder().Width =
                    0.01 * s;
            // Called after the inner loop, when all fifty strategies of the category exist.
            category.MirrorStrategiesIntoHatching();
        }
        std::string const p = (std::filesystem::temp_directory_path() / "trev-arcam-bench-sla.xml").string();
        if (!db.Save(p))
            std::abort();
        return p;
    }();
    return path;
}

class TakeEverything : public ISAXPersist
{
public:
    bool HandleTag(std::string const&, MSAXReader&) override { return true; }
};

void SlaLoad(benchmark::State& state)
{
    std::string const& path = SlaFile();
    for (auto _ : state)
    {
        // A new database per pass keeps loads independent; its destruction is timed as well.
        TrevInternalSLABuildParameters::ParameterDatabase db;
        if (!db.Load(path))
            std::abort();
    }
}

void SlaSaxPass(benchmark::State& state)
{
    std::string const& path = SlaFile();
    for (auto _ : state)
    {
        TakeEverything handler;
        benchmark::DoNotOptimize(TrevSAX::LoadSAXDocument(path.c_str(), &handler));
    }
}

} // namespace

// Wall time is used for slicing because the default CPU time covers only the thread running the
// benchmark, and would miss work done on other threads.
BENCHMARK(WrappedOneTarget)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ArcamFourTargets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SlaLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(SlaSaxPass)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
