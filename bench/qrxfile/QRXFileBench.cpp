// Saving and opening a QRX project that holds one torus of 200,000 or 1,000,000 facets (the tori of the
// STL-to-G-code benchmark) placed four times, beside saving and reopening the same mesh as a SAX project
// file (the figure of the mesh library's project-file benchmark). The goal: QRX at most 1.1 times the
// project file. compare_prusa.py beside this file sets the saves against `prusa-slicer --export-3mf`.

#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/FileIO.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/project/TrevSaxProject.h"

#include "../triangles/BenchTorus.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;

// The two tori written once into a scratch folder that is removed at exit.
class Inputs
{
public:
    // The process id in the name keeps two runs at the same time from writing into, or deleting,
    // each other's folder.
    Inputs() : folder(std::filesystem::temp_directory_path() / ("trev-qrx-bench-" + std::to_string(::getpid())))
    {
        // This form throws if the folder cannot be created, whereas a torus that fails to write
        // only leaves ok false.
        std::filesystem::create_directories(folder);
        // The counts multiply out to the two sizes: 500 x 200 x 2 = 200,000 and 1000 x 500 x 2 =
        // 1,000,000 facets. If the first write fails the second is not tried.
        ok = TrevBench::WriteTorusStl(Path("torus200k.stl"), 500, 200, 30.0, 10.0, 10.0) &&
             TrevBench::WriteTorusStl(Path("torus1m.stl"), 1000, 500, 30.0, 10.0, 10.0);
    }
    ~Inputs()
    {
        // The error_code form does not throw on a file system error, which matters in a destructor
        // that runs at program exit. A folder that cannot be removed is left behind silently.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(std::string const& name) const { return (folder / name).string(); }
    // Maps the benchmark argument to a torus: 0 is the small one, any other value the large one.
    std::string Stl(std::int64_t which) const { return Path(which == 0 ? "torus200k.stl" : "torus1m.stl"); }

    std::filesystem::path const folder;
    bool ok = false;
};

Inputs const& Files()
{
    // The tori are written on the first call and the folder is removed when the static is
    // destroyed at normal exit. All benchmarks share the folder, so they also share the project
    // files in it.
    static Inputs const inputs;
    return inputs;
}

// A database of one unique part over the torus, placed four times side by side.
std::unique_ptr<TrevAM::Database> MakeDatabase(benchmark::State& state)
{
    auto database = std::make_unique<TrevAM::Database>();
    auto part = database->AddUniquePart();
    // The ok flag is tested first, so a torus that was not fully written is never read. A null
    // return means the error is already reported on the state, and the caller only has to leave.
    if (!Files().ok || !MStlBaseFileUtilities::ReadStlMM(part->GetStl(), Files().Stl(state.range(0))))
    {
        state.SkipWithError("the torus could not be written or read");
        return nullptr;
    }
    part->SetName("Torus");
    auto platform = database->AddPlatform();
    for (int i = 0; i < 4; ++i)
    {
        TrevAM::PartInstance* instance = platform->AddPartInstance(part);
        MMTransformMatrix position;
        position.MakeIdentity();
        // Row by row, with the translation in elements 3 and 7. The index i runs through a 2 x 2
        // grid: 0 is at (0, 0), 1 at (1000000, 0), 2 at (0, 1000000) and 3 at (1000000, 1000000).
        // All four instances refer to the one part.
        double const moved[16] = {1, 0, 0, 1000000.0 * (i % 2), 0, 1, 0, 1000000.0 * (i / 2), 0, 0, 1, 0,
                                  0, 0, 0, 1};
        position.MakeFromDouble16(moved);
        instance->SetPosition(position);
    }
    return database;
}

void Facets(benchmark::State& state, std::int64_t facets)
{
    state.counters["facets"] = static_cast<double>(facets);
    // Call this after the loop, when the iteration count is final; it yields facets per second.
    // The mesh counts once, not once for each of its four placements.
    state.SetItemsProcessed(state.iterations() * facets);
}

void Facets(benchmark::State& state, MStlBase const* mesh)
{
    Facets(state, static_cast<std::int64_t>(mesh->GetHybrid().GetNumTriangles()));
}

void BM_SaveQRX(benchmark::State& state)
{
    // Reading the STL happens before the loop, so only the writing is timed, unlike in
    // BM_ReadStlAndSaveQRX.
    auto database = MakeDatabase(state);
    if (!database)
        return;
    std::string const path = Files().Path("torus.TrevQRX");
    for (auto _ : state)
        if (!TrevAM::FileIO::WriteTrevQRX(path, *database))
        {
            state.SkipWithError("the QRX project was not written");
            return;
        }
    // Every iteration overwrites the same file, so this is the size of the last one written.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    Facets(state, database->m_uniqueParts[0]->GetStl());
}

// What another program's STL-to-project conversion does: read the STL, place it four times and save.
void BM_ReadStlAndSaveQRX(benchmark::State& state)
{
    // This call also creates the tori if no benchmark has done so yet, which keeps their writing
    // out of the timed loop.
    std::string const path = Files().Path("torus.TrevQRX");
    std::int64_t facets = 0;
    for (auto _ : state)
    {
        auto database = MakeDatabase(state);
        if (!database || !TrevAM::FileIO::WriteTrevQRX(path, *database))
        {
            state.SkipWithError("the QRX project was not written");
            return;
        }
        // Counting the facets and freeing the database are left out of the timing. The count has
        // to be taken before the reset, which releases the mesh.
        state.PauseTiming();
        facets = static_cast<std::int64_t>(database->m_uniqueParts[0]->GetStl()->GetHybrid().GetNumTriangles());
        database.reset();
        state.ResumeTiming();
    }
    Facets(state, facets);
}

void BM_OpenQRX(benchmark::State& state)
{
    std::string const path = Files().Path("torus.TrevQRX");
    {
        // The file is written here rather than taken from BM_SaveQRX, so this row also works when
        // it is run alone and gets the torus of its own argument. The inner block frees the source
        // database before the timing starts.
        auto database = MakeDatabase(state);
        if (!database || !TrevAM::FileIO::WriteTrevQRX(path, *database))
        {
            state.SkipWithError("the QRX project was not written");
            return;
        }
    }
    std::int64_t facets = 0;
    std::unique_ptr<TrevAM::Database> database;
    for (auto _ : state)
    {
        database = std::make_unique<TrevAM::Database>();
        // The order of the tests matters: the first platform is touched only once exactly one is
        // known to exist. The counts guard against timing a read that succeeds but brings back an
        // incomplete project.
        if (!TrevAM::FileIO::ReadTrevQRX(path, *database) || database->m_platforms.size() != 1 ||
            database->m_platforms[0]->GetNumPartInstances() != 4)
        {
            state.SkipWithError("the QRX project did not read back");
            return;
        }
        // Only the read is timed, not the release of the meshes.
        state.PauseTiming();
        facets = static_cast<std::int64_t>(
            database->m_platforms[0]->GetPartInstanceList()[0]->GetStl()->GetHybrid().GetNumTriangles());
        database.reset();
        state.ResumeTiming();
    }
    Facets(state, facets);
}

void BM_SaveProjectFile(benchmark::State& state)
{
    auto database = MakeDatabase(state);
    if (!database)
        return;
    // The mesh belongs to the database, which is therefore kept until the end of the function.
    // Only the mesh is handed to the writer, so this file carries no platform or placements.
    MStlBase* mesh = database->m_uniqueParts[0]->GetStl();
    // The different extension keeps this file apart from the QRX project in the shared folder.
    std::string const path = Files().Path("torus.qrx");
    for (auto _ : state)
    {
        TrevSaxProjectWriter writer;
        writer.AddStl(MStlBaseHandle(mesh));
        if (!writer.Write(path, false))
        {
            state.SkipWithError("the project file was not written");
            return;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
    Facets(state, mesh);
}

void BM_OpenProjectFile(benchmark::State& state)
{
    std::string const path = Files().Path("torus.qrx");
    {
        auto database = MakeDatabase(state);
        if (!database)
            return;
        TrevSaxProjectWriter writer;
        writer.AddStl(MStlBaseHandle(database->m_uniqueParts[0]->GetStl()));
        if (!writer.Write(path, false))
        {
            state.SkipWithError("the project file was not written");
            return;
        }
    }
    std::int64_t facets = 0;
    for (auto _ : state)
    {
        auto reader = std::make_unique<TrevSaxProjectReader>(true, true);
        // As on the QRX side, a read counts only if the expected content came back, here exactly
        // one mesh.
        if (!reader->Read(path) || reader->GetStls().size() != 1)
        {
            state.SkipWithError("the project file did not read back");
            return;
        }
        // The release is excluded here as in BM_OpenQRX, so the two opening times cover the same
        // kind of work.
        state.PauseTiming();
        facets = static_cast<std::int64_t>(reader->GetStls().front()->GetHybrid().GetNumTriangles());
        reader.reset();
        state.ResumeTiming();
    }
    Facets(state, facets);
}

// Arguments 0 and 1 pick the torus through Stl(). The two save rows are registered next to each
// other, so they run one after the other, each for at least one second.
BENCHMARK(BM_SaveQRX)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SaveProjectFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadStlAndSaveQRX)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenQRX)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OpenProjectFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);
} // namespace

BENCHMARK_MAIN();
