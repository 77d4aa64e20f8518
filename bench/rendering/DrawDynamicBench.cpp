// One million VertexPN streamed through the GPU context and a recorded command queue, against the
// same buffers mapped, filled and drawn straight through the device with the same program, on a
// 1024 x 768 offscreen target (Xvfb, llvmpipe).

#include "rendering/ogl2/Device.h"
#include "rendering/pipeline/CommandQueue.h"
#include "rendering/pipeline/Pipeline.h"
#include "rendering/utilities/Vertices.h"

#include "HeadlessGlContext.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace
{

using namespace TrevSDK::Rendering;

// Rounded down to whole triangles: 1,000,000 % 3 is 1, which leaves 999,999 vertices or 333,333
// triangles.
constexpr std::uint64_t kVertices = 1'000'000 - 1'000'000 % 3;

// Positions pass through untransformed, so the vertices must already lie within -1 to 1 to be
// visible.
char const* const kVs = "#version 120\nattribute vec3 position0; attribute vec3 normal0; varying vec3 n;\n"
                        "void main() { gl_Position = vec4(position0, 1.0); n = normal0; }\n";
char const* const kPs = "#version 120\nvarying vec3 n; void main() { gl_FragData[0] = vec4(abs(n), 1.0); }\n";

// Small triangles spread over the target.
class Triangles : public IVertexSource
{
public:
    VertexDescription GetVertexDescription() const override { return GetVertexPNDescription(); }
    MBoundingBox3D<float> GetBoundingBox() const override { return {}; }
    std::uint64_t GetVertexCountUpperBound() const override { return kVertices; }
    // Starts the sequence again. Without this call, a source that has been read to its end yields
    // 0 vertices.
    void PrepareForExtraction() override { _next = 0; }
    // Writes the next vertices and returns how many, 0 once all are out. The limit is rounded down
    // to a multiple of 3 so that no triangle is split between two buffers: a maxCount of 1,000
    // gives at most 999. The buffer must have room for that many VertexPN.
    std::uint64_t ExtractVertices(void* buffer, unsigned long maxCount) override
    {
        auto* out = static_cast<VertexPN*>(buffer);
        std::uint64_t const n = std::min<std::uint64_t>(maxCount - maxCount % 3, kVertices - _next);
        for (std::uint64_t i = 0; i < n; ++i, ++_next)
        {
            // All three corners of a triangle share t, which runs from -1 to 0.998 and repeats
            // after 1,000 triangles. Vertex 1501 belongs to triangle 500, so t is 0 and corner is
            // 0.002, which puts it at (0.002, -0.002).
            float const t = float(_next / 3 % 1000) / 500.0f - 1.0f;
            float const corner = float(_next % 3) * 0.002f;
            out[i] = VertexPN(t + corner, t - corner * float(_next % 2), 0.0f, 0.0f, 0.0f, 1.0f);
        }
        return n;
    }

private:
    std::uint64_t _next = 0;
};

class Sources : public IShaderSourceManager
{
public:
    // The key is ignored: every request gets the same program. That is why the baseline can pass
    // an empty key and still draw with the shaders of the queued version.
    ShaderSources GetShaderSources(ShaderKey const&) override
    {
        ShaderSources s;
        s.vertexSource = kVs;
        s.pixelSource = kPs;
        // BM_DrawDynamic attaches its render target under this same name.
        s.renderTargetNames[0] = "color";
        return s;
    }
};

// Made by the first benchmark that needs it and kept for the later ones.
std::unique_ptr<TrevOgl2Test::HeadlessGlContext> g_context;

// Returns null after marking the benchmark as skipped, so callers must return at once on null. The
// GL context is made first because the device issues its calls into it.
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

RenderTargetResourceDescription Target()
{
    RenderTargetResourceDescription d;
    d.size = Size{1024, 768};
    d.format = PixelFormats::R8G8B8A8;
    return d;
}

void BM_DrawDynamic(benchmark::State& state)
{
    auto device = MakeDevice(state);
    if (!device)
        return;
    auto context = Pipeline::CreateGpuContext(device, std::make_shared<Sources>());
    ImageResourceId const target = context->CreateRenderTargetResource(Target());
    GpuContextConfiguration c;
    c.vertexDescription = GetVertexPNDescription();
    c.shaderKey = {StringId("bench"), 0};
    c.renderTargets.push_back({StringId("color"), target, 2});
    // One source serves all iterations; its position is shared state, so each pass over it has to
    // begin with PrepareForExtraction.
    auto const source = std::make_shared<Triangles>();
    CommandQueue queue(context);
    for (auto _ : state)
    {
        queue.SetConfiguration(c);
        queue.DrawDynamic(source);
        queue.Process();
        // Waits until the GL has finished drawing; otherwise only the handing over of the commands
        // would be timed.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kVertices});
    context->DestroyImageResource(target);
}

void BM_DrawDynamicBaseline(benchmark::State& state)
{
    auto device = MakeDevice(state);
    if (!device)
        return;
    ShaderSources sources = Sources().GetShaderSources({});
    ShaderResourceId const program = device->CreateShader(sources);
    GpuConfiguration configuration;
    configuration.shader = program; // triangles, no depth target
    GpuConfigurationId const id = device->CreateConfiguration(configuration);
    GpuResourceConfiguration resources;
    resources.renderTargets.colorTargets[0] = device->CreateRenderTargetResource(Target());
    Triangles source;
    // The capacity of the buffer in vertices, and also the limit passed to ExtractVertices.
    unsigned const chunk = device->GetMaximumNumberOfVerticesPerBuffer();
    for (auto _ : state)
    {
        device->SetConfiguration(id, resources);
        // Creating and destroying the buffer is part of the timed work; within one iteration the
        // same buffer is refilled for each chunk.
        VertexBufferId const buffer = device->CreateVertexBuffer(chunk, GetVertexPNDescription(), false);
        source.PrepareForExtraction();
        for (;;)
        {
            MappedVertexBuffer const mapped = device->Map(buffer);
            std::uint64_t const written = source.ExtractVertices(mapped.data, chunk);
            // A buffer must be unmapped before it is drawn from, so this has to stay between
            // filling and drawing.
            device->Unmap(mapped);
            device->Draw(buffer, 0, static_cast<unsigned>(written));
            // A short count marks the end of the source. With a chunk of 3,000, 333 full buffers
            // hold 999,000 vertices and the next one gets the last 999, which ends the loop. If
            // the total were an exact multiple of the chunk, a last round would draw 0 vertices.
            if (written != chunk)
                break;
        }
        device->DestroyVertexBuffer(buffer);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t{kVertices});
    device->DestroyImageResource(resources.renderTargets.colorTargets[0]);
    device->DestroyConfiguration(id);
    device->DestroyShader(program);
}

} // namespace

BENCHMARK(BM_DrawDynamic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawDynamicBaseline)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
