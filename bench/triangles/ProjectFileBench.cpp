// Saving and reopening an archive-form project file with one mesh of about a million facets, beside
// reading the same mesh from its binary STL (the ratio reopen : STL read is the figure to watch) and
// beside an import that reads the STL and saves it as a project (to set against another program's
// conversion of the STL; bench/triangles/time_project_file.py runs both side by side).

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlReadResults.h"
#include "triangles/io/project/TrevSaxProject.h"

#include "BenchTorus.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
using TrevBench::Input;
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;

// A scratch folder for the projects written, removed at exit.
class ScratchFolder
{
public:
    ScratchFolder()
        : path(std::filesystem::temp_directory_path() / ("trev-project-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path const path;
};

std::string ProjectPath()
{
    static ScratchFolder const folder;
    return (folder.path / "torus.qrx").string();
}

std::unique_ptr<MStlBase> ReadInput(benchmark::State& state)
{
    auto mesh = std::make_unique<MStlBase>();
    MStlReadResults results;
    if (Input().path.empty() || !MStlBaseFileUtilities::ReadStlMM(mesh.get(), Input().path, &results))
    {
        state.SkipWithError(Input().path.empty() ? "cannot write the benchmark file" : results.error.c_str());
        return nullptr;
    }
    return mesh;
}

bool SaveProject(MStlBase* mesh, std::string const& path)
{
    TrevSaxProjectWriter writer;
    writer.AddStl(MStlBaseHandle(mesh));
    return writer.Write(path, false);
}

void Facets(benchmark::State& state, std::size_t facets)
{
    state.counters["facets"] = static_cast<double>(facets);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(facets));
}

void BM_ReadBinaryStl(benchmark::State& state)
{
    std::size_t facets = 0;
    for (auto _ : state)
    {
        auto mesh = ReadInput(state);
        if (mesh == nullptr)
            return;
        facets = mesh->GetHybrid().GetNumTriangles();
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    Facets(state, facets);
}

void BM_SaveProject(benchmark::State& state)
{
    auto mesh = ReadInput(state);
    if (mesh == nullptr)
        return;
    for (auto _ : state)
        if (!SaveProject(mesh.get(), ProjectPath()))
        {
            state.SkipWithError("the project was not written");
            return;
        }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(ProjectPath()));
    Facets(state, mesh->GetHybrid().GetNumTriangles());
}

void BM_ReopenProject(benchmark::State& state)
{
    std::size_t facets = 0;
    {
        auto mesh = ReadInput(state);
        if (mesh == nullptr)
            return;
        if (!SaveProject(mesh.get(), ProjectPath()))
        {
            state.SkipWithError("the project was not written");
            return;
        }
    }
    for (auto _ : state)
    {
        auto reader = std::make_unique<TrevSaxProjectReader>(true, true);
        if (!reader->Read(ProjectPath()) || reader->GetStls().size() != 1)
        {
            state.SkipWithError("the project did not read back");
            return;
        }
        facets = reader->GetStls().front()->GetHybrid().GetNumTriangles();
        // Only the read is timed, not the release of the meshes.
        state.PauseTiming();
        reader.reset();
        state.ResumeTiming();
    }
    Facets(state, facets);
}

void BM_ReadStlAndSaveProject(benchmark::State& state)
{
    std::size_t facets = 0;
    for (auto _ : state)
    {
        auto mesh = ReadInput(state);
        if (mesh == nullptr)
            return;
        if (!SaveProject(mesh.get(), ProjectPath()))
        {
            state.SkipWithError("the project was not written");
            return;
        }
        facets = mesh->GetHybrid().GetNumTriangles();
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
    Facets(state, facets);
}

BENCHMARK(BM_ReadBinaryStl)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReopenProject)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadStlAndSaveProject)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

BENCHMARK_MAIN();
