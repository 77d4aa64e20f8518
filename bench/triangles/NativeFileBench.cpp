// Saving and loading a mesh of about a million facets in the native mesh file, beside writing and reading
// the same mesh as binary STL with our STL code and with admesh, in one run so that the ratios compare
// like with like. The argument is the mesh's storage (0 standard, 1 compact). The mesh is the torus of
// BenchTorus.h (or TREV_STL_BENCH_FILE); the files go into a temporary folder removed at exit.

#include "common/filesystem/MFile.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlReadResults.h"
#include "triangles/io/MStlWriteOptions.h"
#include "triangles/io/native/MStlFileIO.h"

#include "BenchMeshes.h"
#include "BenchTorus.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
using TrevBench::Input;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;

// The scratch folder of this run, removed at exit.
BenchMeshes::Scratch const& Scratch()
{
    return BenchMeshes::ScratchFolder();
}

// The input meshes, read once per storage and released before the process ends.
std::map<std::uint32_t, std::unique_ptr<MStlBase>>& Meshes()
{
    static std::map<std::uint32_t, std::unique_ptr<MStlBase>> meshes;
    return meshes;
}

MStlBase* Mesh(std::uint32_t storage)
{
    auto& mesh = Meshes()[storage];
    if (!mesh)
    {
        mesh = std::make_unique<MStlBase>();
        mesh->GetHybrid().SwitchTo(storage);
        if (Input().path.empty() || !MStlBaseFileUtilities::ReadStlMM(mesh.get(), Input().path))
            mesh.reset();
    }
    return mesh.get();
}

int Save(MStlBase& mesh, std::string const& path)
{
    MFile file;
    if (!file.OPEN_WRITE(path.c_str()))
        return -1;
    MStlFileIO io;
    io.SetFile(file);
    io.SetStl(&mesh);
    int const code = io.Save(nullptr);
    return file.CLOSE() ? code : -1;
}

int Load(MStlBase& mesh, std::string const& path)
{
    MFile file;
    if (!file.OPEN_READ(path.c_str()))
        return -1;
    MStlFileIO io;
    io.SetFile(file);
    io.SetStl(&mesh);
    return io.Load(nullptr);
}

std::string NativePath(std::uint32_t storage)
{
    return Scratch().File("mesh-" + std::to_string(storage) + ".native");
}

void BM_NativeSave(benchmark::State& state)
{
    auto const storage = static_cast<std::uint32_t>(state.range(0));
    MStlBase* mesh = Mesh(storage);
    if (mesh == nullptr)
        return state.SkipWithError("no input mesh");
    for (auto _ : state)
        if (Save(*mesh, NativePath(storage)) != 0)
            return state.SkipWithError("saving failed");
    state.counters["facets"] = static_cast<double>(mesh->GetHybrid().GetNumTriangles());
    state.counters["MiB"] = static_cast<double>(std::filesystem::file_size(NativePath(storage))) / (1 << 20);
}

void BM_NativeLoad(benchmark::State& state)
{
    auto const storage = static_cast<std::uint32_t>(state.range(0));
    MStlBase* source = Mesh(storage);
    if (source == nullptr || Save(*source, NativePath(storage)) != 0)
        return state.SkipWithError("no native file");
    unsigned long facets = 0;
    for (auto _ : state)
    {
        auto mesh = std::make_unique<MStlBase>();
        if (Load(*mesh, NativePath(storage)) != 0)
            return state.SkipWithError("loading failed");
        facets = mesh->GetHybrid().GetNumTriangles();
        // Only the load is timed, not the release of the mesh.
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    state.counters["facets"] = static_cast<double>(facets);
}

void BM_StlWriteBinary(benchmark::State& state)
{
    auto const storage = static_cast<std::uint32_t>(state.range(0));
    MStlBase* mesh = Mesh(storage);
    if (mesh == nullptr)
        return state.SkipWithError("no input mesh");
    std::string const path = Scratch().File("written.stl");
    for (auto _ : state)
        if (!MStlBaseFileUtilities::WriteStl(mesh, path, MStlWriteOptions(1e-4, true, true, false), nullptr))
            return state.SkipWithError("writing failed");
}

void BM_StlReadBinary(benchmark::State& state)
{
    auto const storage = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        auto mesh = std::make_unique<MStlBase>();
        mesh->GetHybrid().SwitchTo(storage);
        state.ResumeTiming();
        MStlReadResults results;
        if (!MStlBaseFileUtilities::ReadStlMM(mesh.get(), Input().path, &results))
            return state.SkipWithError(results.error.c_str());
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
}

// admesh reading the binary STL (and with -b writing it again): the outside reference.
void BM_Admesh(benchmark::State& state)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        return state.SkipWithError("admesh is not installed");
    bool const write = state.range(0) != 0;
    std::string const command = "admesh " + (write ? "-b '" + Scratch().File("admesh.stl") + "' " : std::string()) +
                                "'" + Input().path + "' > /dev/null 2>&1";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0)
            return state.SkipWithError("admesh failed");
}

BENCHMARK(BM_NativeSave)->ArgName("storage")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_NativeLoad)->ArgName("storage")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StlWriteBinary)->ArgName("storage")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StlReadBinary)->ArgName("storage")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Admesh)->ArgName("write")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The meshes go while the registries they leave still exist.
    Meshes().clear();
    return 0;
}
