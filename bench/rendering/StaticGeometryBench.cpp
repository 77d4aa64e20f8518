// Three million VertexPN uploaded by StaticGeometry::SetSource through the GPU context, against the same
// 46 buffers created, mapped and filled straight through the device (Xvfb, llvmpipe).

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/primitivesimplementation/StaticGeometry.h"
#include "rendering/utilities/Vertices.h"

#include "HeadlessGlContext.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using namespace TrevSDK::Rendering;

constexpr std::uint64_t kVertices = 3'000'000;

// The vertices in memory, handed out by copying.
class MemorySource : public IVertexSource
{
public:
    // A grid of 1000 by 1000 points that starts again after a million vertices. Vertex 1,500 is at
    // x = 500 / 500 - 1 = 0 and y = 1 / 500 - 1 = -0.998, and so is vertex 1,001,500.
    MemorySource() : _vertices(kVertices)
    {
        for (std::uint64_t i = 0; i < kVertices; ++i)
            _vertices[i] = VertexPN(float(i % 1000) / 500.0f - 1.0f, float(i / 1000 % 1000) / 500.0f - 1.0f, 0.0f,
                                    0.0f, 0.0f, 1.0f);
    }
    VertexDescription GetVertexDescription() const override { return GetVertexPNDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override { return {}; }
    std::uint64_t GetVertexCountUpperBound() const override { return kVertices; }
    // Rewinds the source. Without it a second pass would get 0 vertices, as _next stays at the
    // end.
    void PrepareForExtraction() override { _next = 0; }
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        // The last call may get fewer than it asked for, and later ones get 0. The buffer needs
        // room for the returned count of VertexPN.
        std::uint64_t const n = std::min<std::uint64_t>(maxCount, kVertices - _next);
        std::memcpy(buffer, _vertices.data() + _next, n * sizeof(VertexPN));
        _next += n;
        return n;
    }

private:
    std::vector<VertexPN> _vertices;
    std::uint64_t _next = 0;
};

class NoShaders : public IShaderSourceManager
{
public:
    // The benchmarks only upload, so empty sources are enough to make the GPU context.
    ShaderSources GetShaderSources(ShaderKey const&) override { return {}; }
};

std::unique_ptr<TrevOgl2Test::HeadlessGlContext> g_context;

// Null means that the benchmark is already marked as skipped, and the caller must return.
std::shared_ptr<Ogl2::Device> MakeDevice(benchmark::State& state)
{
    if (!g_context)
        g_context = std::make_unique<TrevOgl2Test::HeadlessGlContext>();
    if (!g_context->Problem().empty())
    {
        state.SkipWithError(g_context->Problem().c_str());
        return nullptr;
    }
    auto device = Ogl2::CreateDevice(DebugConfiguration(), false);
    if (!device->Validate())
    {
        state.SkipWithError("no device");
        return nullptr;
    }
    return device;
}

// Built at the first call, which the benchmarks make before their loops, so filling it is not
// timed. They all share its read position.
MemorySource& Source()
{
    static MemorySource source;
    return source;
}

/// Uploads the source's vertices through `upload` (plain or indexed) once per iteration.
void UploadEachIteration(benchmark::State& state, void (StaticGeometry::*upload)(IVertexSource&))
{
    auto device = MakeDevice(state);
    if (!device)
        return;
    auto context = Pipeline::CreateGpuContext(device, std::make_shared<NoShaders>());
    MemorySource& source = Source();
    for (auto _ : state)
    {
        // Made afresh in each pass and destroyed at its end, so both count in the time.
        StaticGeometry geometry(context, DebugConfiguration());
        (geometry.*upload)(source);
        // Inside the loop, so the time includes GL's work on the upload.
        glFinish();
        state.counters["buffers"] = static_cast<double>(geometry.GetDrawCalls().size());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kVertices});
}

void BM_StaticGeometrySetSource(benchmark::State& state)
{
    UploadEachIteration(state, &StaticGeometry::SetSource);
}

// The same vertices with each distinct one stored once: here none repeats within a buffer, the dearest case.
void BM_StaticGeometrySetIndexedSource(benchmark::State& state)
{
    UploadEachIteration(state, &StaticGeometry::SetIndexedSource);
}

void BM_StaticGeometryBaseline(benchmark::State& state)
{
    auto device = MakeDevice(state);
    if (!device)
        return;
    MemorySource& source = Source();
    // Rounded down to a multiple of 6, which holds whole lines and whole triangles. A limit of
    // 65,535 would give 65,532, hence 45 full buffers and a last one of 51,060 vertices. The limit
    // must be at least 6, or the loop would not advance.
    unsigned const chunk = device->GetMaximumNumberOfVerticesPerBuffer() / 6 * 6;
    std::vector<VertexBufferId> buffers;
    for (auto _ : state)
    {
        // The source is shared and stands at its end after each pass.
        source.PrepareForExtraction();
        for (std::uint64_t done = 0; done < kVertices;)
        {
            auto const n = static_cast<unsigned>(std::min<std::uint64_t>(chunk, kVertices - done));
            VertexBufferId const buffer = device->CreateVertexBuffer(n, GetVertexPNDescription(), false);
            MappedVertexBuffer const mapped = device->Map(buffer);
            source.ExtractVertices(mapped.data, n);
            device->Unmap(mapped);
            buffers.push_back(buffer);
            done += n;
        }
        glFinish();
        state.counters["buffers"] = static_cast<double>(buffers.size());
        // Freeing is timed here too, as the geometry's destruction is in UploadEachIteration. The
        // counter is read first, because the list is then emptied for the next pass.
        for (VertexBufferId buffer : buffers)
            device->DestroyVertexBuffer(buffer);
        buffers.clear();
    }
    // Lets the library report vertices per second, comparable across the three benchmarks.
    state.SetItemsProcessed(state.iterations() * std::int64_t{kVertices});
}

} // namespace

BENCHMARK(BM_StaticGeometrySetSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticGeometrySetIndexedSource)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticGeometryBaseline)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
