// Mesh vertex sources over the 1,000,000-facet torus of the slicer benchmarks, in standard storage
// (argument 0) and compact storage (argument 1). Every source is drained into one 65,532-vertex buffer;
// BM_PositionsBaseline walks the same triangles and writes only their float positions. BM_StlRead reads
// the torus file, beside BM_DefaultSourceDrain, the drain of the default configuration (smooth normals at
// 15 degrees, visible triangles) that a static triangle geometry uploads. The colour-mask sources
// (BM_MaskPoints, BM_MaskTriangles, BM_MaskCorners) and the source of a texture that covers every
// triangle (BM_Textured) run beside BM_TriangleColor, all with flat normals. BM_StaticTriangleGeometry
// makes the default static geometry through the scene objects on the OpenGL 2 device (an X display, such
// as xvfb-run's, is needed), upload included.
#include "../slicer/TorusStl.h"
#include "DeviceRenderer.h"
#include "rendering/trianglesrendering/TriangleGeometries.h"

#include "rendering/trianglesrendering/ColorMaskVertexSources.h"
#include "rendering/trianglesrendering/TexturedVertexSources.h"
#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "common/filesystem/TemporaryDirectory.h"
#include "common/shared/MInternalUnits.h"
#include "rendering/utilities/Vertices.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/topology/MStlSurfaceList.h"
#include "triangles/data/topology/MStlTopologyIterators.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TrevSDK::Rendering;

namespace
{
// Divisible by three (21,844 triangles), so a buffer filled three vertices at a time ends exactly
// on a triangle boundary.
constexpr unsigned long kBufferVertices = 65532;

// The first call writes the file and later calls return the same path, so every benchmark reads
// identical facets. A failed write aborts the process, because no benchmark has anything to
// measure without the file.
std::string const& TorusPath()
{
    static std::string const path = [] {
        std::string p = TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetTemporaryFilePath() + ".stl";
        if (!TrevSlicerBench::WriteTorusStl(p, 1000, 500))
            std::abort();
        return p;
    }();
    return path;
}

// The torus with its colour masks and a texture over every triangle.
struct TorusMesh
{
    // Holds the mesh; the raw pointers below come from this mesh, are valid only while it lives
    // and are not deleted here.
    std::unique_ptr<MStlBase> mesh;
    MStlColorMaskPoints* points = nullptr;
    MStlColorMaskTriangles* triangles = nullptr;
    MStlColorMaskTrianglePoints* corners = nullptr;
    MStlTexture* texture = nullptr;
};

// The torus in standard (0) or compact (1) storage, read once and kept to the end of the process.
TorusMesh& TorusWithAttributes(long storage)
{
    // Allocated once and never deleted, so no mesh destructor runs at process exit. The array has
    // two entries, so storage must be 0 or 1.
    static auto* meshes = new TorusMesh[2];
    TorusMesh& torus = meshes[storage];
    // A null mesh marks an entry that is not built yet. Each storage is therefore read and
    // decorated on its first use only, and a filtered run pays just for the storages it touches.
    if (!torus.mesh)
    {
        torus.mesh = std::make_unique<MStlBase>();
        MStlBase& mesh = *torus.mesh;
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, TorusPath()))
            std::abort();
        mesh.UpdateExtremes(true);
        torus.points = mesh.GetColorMasks().CreateNewPointsColorMask("points");
        torus.triangles = mesh.GetColorMasks().CreateNewTriangleColorMask("triangles");
        torus.corners = mesh.GetColorMasks().CreateNewTrianglePointsColorMask("corners");
        torus.texture = mesh.AddTexture();
        MStlTextureCoordinates c;
        // Sets u of corner 1 and v of corner 2, leaving the other coordinates at their defaults;
        // every triangle gets this same set.
        c.u[1] = c.v[2] = 1.0f;
        auto const end = MStlIteratorStlTriangleConst::End(mesh.GetMainFeature());
        for (auto it = MStlIteratorStlTriangleConst::Begin(mesh.GetMainFeature()); it != end; ++it)
            torus.texture->AddTriangle(&(*it)->element, c, true);
        // Comes last, after the loop above has walked the triangles to fill the texture. A refused
        // switch aborts, so a run labelled compact can't quietly measure standard storage.
        if (storage == 1 && !mesh.GetHybrid().SwitchToCompact())
            std::abort();
    }
    return torus;
}

// Hands out the same mesh the mask and texture benchmarks use, so the plain sources also run over
// a mesh that carries those attributes.
MStlBase& Torus(long storage)
{
    return *TorusWithAttributes(storage).mesh;
}

std::vector<unsigned char>& Buffer()
{
    // Sized for VertexPNTC vertices; a source drained into it must not write larger ones. It is
    // allocated once and shared, so no benchmark may rely on what an earlier one left there.
    static std::vector<unsigned char> buffer(kBufferVertices * sizeof(VertexPNTC));
    return buffer;
}

// One full pass: prepare, extract until a call returns 0, clean up. Each batch overwrites the
// previous one and only the count is kept. The same source is drained again in every iteration, so
// a pass has to leave it ready for another.
std::uint64_t DrainAll(IVertexSource& source)
{
    void* buffer = Buffer().data();
    std::uint64_t total = 0;
    source.PrepareForExtraction();
    for (std::uint64_t n; (n = source.ExtractVertices(buffer, kBufferVertices)) != 0;)
        total += n;
    source.CleanUpAfterExtraction();
    return total;
}

// The mesh and the source are made before the timed loop, so an iteration measures a drain alone,
// including its preparation and clean-up.
void RunSource(benchmark::State& state, TriangleGeometryConfiguration const& c, bool warm)
{
    MStlBase& mesh = Torus(state.range(0));
    auto source = MakeTriangleVertexSource(mesh, c);
    // An untimed drain, for sources that keep something from one pass to the next.
    if (warm)
        DrainAll(*source);
    std::uint64_t vertices = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vertices = DrainAll(*source));
    state.counters["vertices"] = static_cast<double>(vertices);
}

TriangleGeometryConfiguration AllTriangles()
{
    TriangleGeometryConfiguration c;
    c.showVisibleOnly = false;
    return c;
}

void BM_PositionsBaseline(benchmark::State& state)
{
    MStlBase& mesh = Torus(state.range(0));
    VertexP* out = reinterpret_cast<VertexP*>(Buffer().data());
    std::uint64_t vertices = 0;
    for (auto _ : state)
    {
        // Both counts restart in each iteration, so the counter reports the vertices of one pass
        // and not a sum over iterations.
        unsigned long count = 0;
        vertices = 0;
        if (state.range(0) == 0)
        {
            // Standard coordinates are converted to float before the division; the compact branch
            // divides in double and narrows the result.
            float const units =
                static_cast<float>(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
            auto const end = MStlIteratorStlTriangleConst::End(mesh.GetMainFeature());
            for (auto it = MStlIteratorStlTriangleConst::Begin(mesh.GetMainFeature()); it != end; ++it)
            {
                // True only when the buffer is full. A million triangles wrap 45 times (2,948,940
                // vertices), leaving 51,060 in the last batch.
                if (count + 3 > kBufferVertices)
                {
                    vertices += count;
                    count = 0;
                }
                for (int k = 0; k < 3; ++k)
                {
                    MStlPoint const* p = (*it)->element.GetPoint(k);
                    out[count++] =
                        VertexP(static_cast<float>(p->GetX()) / units, static_cast<float>(p->GetY()) / units,
                                static_cast<float>(p->GetZ()) / units);
                }
            }
        }
        else
        {
            double const units = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
            MStlCompact const& compact = mesh.GetHybrid().GetCompact();
            unsigned long const n = compact.GetNumTriangles();
            for (unsigned long i = 0; i < n; ++i)
            {
                if (count + 3 > kBufferVertices)
                {
                    vertices += count;
                    count = 0;
                }
                MStlCompact::MTriangle const& t = compact.GetTriangle(i);
                for (int k = 0; k < 3; ++k)
                {
                    MStlCompact::MVertex const* v = t.corners[k];
                    out[count++] = VertexP(static_cast<float>(v->x / units), static_cast<float>(v->y / units),
                                           static_cast<float>(v->z / units));
                }
            }
        }
        // Adds the last, usually partial batch, which no wrap has counted.
        vertices += count;
        // Nothing reads the buffer, so without these two calls the compiler could drop the stores
        // being timed.
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}

void BM_VertexP(benchmark::State& state)
{
    TriangleGeometryConfiguration c = AllTriangles();
    c.useNormals = false;
    RunSource(state, c, false);
}

void BM_VertexPNFlat(benchmark::State& state)
{
    TriangleGeometryConfiguration c = AllTriangles();
    c.thresholdAngle = 0.0;
    RunSource(state, c, false);
}

// A cached smooth pass after the first, which built the cache.
void BM_VertexPNCachedSmooth(benchmark::State& state)
{
    TriangleGeometryConfiguration c = AllTriangles();
    // The threshold angle keeps its default, so normals are smooth; the warm drain leaves the
    // cache-building pass out of the timing.
    c.streaming = true;
    RunSource(state, c, true);
}

// Differs from BM_VertexPNFlat only in the triangle colours, so the gap between the two is what
// colours cost.
void BM_TriangleColor(benchmark::State& state)
{
    TriangleGeometryConfiguration c = AllTriangles();
    c.useTriangleColors = true;
    c.thresholdAngle = 0.0;
    RunSource(state, c, false);
}

TriangleGeometryConfiguration FlatAll()
{
    TriangleGeometryConfiguration c = AllTriangles();
    c.thresholdAngle = 0.0;
    return c;
}

// Like RunSource for a source the caller has already made, without a warm drain. The caller's
// temporary pointer lives until this call returns.
void RunMade(benchmark::State& state, std::shared_ptr<IVertexSource> const& source)
{
    std::uint64_t vertices = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vertices = DrainAll(*source));
    state.counters["vertices"] = static_cast<double>(vertices);
}

// The colour masks are only created in this program and get no colours assigned, so the mask
// benchmarks run over them in their initial state.
void BM_MaskPoints(benchmark::State& state)
{
    RunMade(state, MakeTriangleVertexSource(*TorusWithAttributes(state.range(0)).points, FlatAll()));
}

void BM_MaskTriangles(benchmark::State& state)
{
    RunMade(state, MakeTriangleVertexSource(*TorusWithAttributes(state.range(0)).triangles, FlatAll()));
}

void BM_MaskCorners(benchmark::State& state)
{
    RunMade(state, MakeTriangleVertexSource(*TorusWithAttributes(state.range(0)).corners, FlatAll()));
}

void BM_Textured(benchmark::State& state)
{
    RunMade(state, MakeTexturedVertexSource(*TorusWithAttributes(state.range(0)).texture, FlatAll()));
}

void BM_StlRead(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new mesh for each read, so its construction and destruction count towards the time.
        MStlBase mesh;
        if (!TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, TorusPath()))
            std::abort();
        benchmark::DoNotOptimize(mesh.GetNumTriangles());
    }
}

void BM_DefaultSourceDrain(benchmark::State& state)
{
    // Does not go through AllTriangles, so the visible-only default stays in force, as in
    // BM_StaticTriangleGeometry.
    RunSource(state, TriangleGeometryConfiguration(), false);
}

using TrevTrianglesRenderingBench::DeviceRenderer;

void BM_StaticTriangleGeometry(benchmark::State& state)
{
    // The library may call this function several times; the device is made once, reused for both
    // storages and never destroyed.
    static auto* device = new DeviceRenderer;
    // Checked before the torus is requested, so a machine without a display skips without loading
    // it.
    if (!device->renderer)
    {
        state.SkipWithError("no OpenGL context");
        return;
    }
    MStlBase& mesh = Torus(state.range(0));
    for (auto _ : state)
    {
        // The geometry is released at the end of each iteration, so its release is timed along
        // with making and uploading it.
        auto geometry = MakeStaticTriangleGeometry(mesh, TriangleGeometryConfiguration(), device->renderer);
        benchmark::DoNotOptimize(geometry.get());
    }
}

// The argument arrives as state.range(0) and indexes the two-entry mesh array, so only 0 and 1 may
// be registered.
BENCHMARK(BM_PositionsBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexPNFlat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VertexPNCachedSmooth)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TriangleColor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskTriangles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MaskCorners)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Textured)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Takes no argument, because the function never reads state.range(0).
BENCHMARK(BM_StlRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultSourceDrain)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticTriangleGeometry)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
