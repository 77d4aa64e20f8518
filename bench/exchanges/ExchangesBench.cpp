// A platform holding one torus of 200,000 or 1,000,000 facets (the tori of the STL-to-G-code benchmark)
// placed four times, exported and imported as STL platform XML, plain and encrypted, beside writing and
// reading the same mesh as binary STL with the mesh library alone. The goal: each exchange at most 1.1
// times the STL figure of the same direction.

#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/StlPlatformXML.h"
#include "common/shared/MUnit.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlReadOptions.h"
#include "triangles/io/MStlWriteOptions.h"

#include "../triangles/BenchTorus.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
using TrevSDK::Triangles::IO::MStlBaseFileUtilities;
namespace X = TrevAM::StlPlatformXML;

// Owns a temporary folder for the benchmarks' input and output files. The process id in its name
// keeps runs at the same time apart, and the destructor deletes the folder with everything written
// into it.
class Inputs
{
public:
    Inputs() : folder(std::filesystem::temp_directory_path() / ("trev-exchange-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder);
        // Two facets per grid cell: 500 x 200 x 2 = 200,000 and 1000 x 500 x 2 = 1,000,000. If
        // either file fails, ok stays false and MakeDatabase refuses both sizes.
        ok = TrevBench::WriteTorusStl(Path("torus200k.stl"), 500, 200, 30.0, 10.0, 10.0) &&
             TrevBench::WriteTorusStl(Path("torus1m.stl"), 1000, 500, 30.0, 10.0, 10.0);
    }
    ~Inputs()
    {
        // The overload with an error code reports failure without throwing a filesystem error,
        // which must not leave a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string Path(std::string const& name) const { return (folder / name).string(); }
    std::string Stl(std::int64_t which) const { return Path(which == 0 ? "torus200k.stl" : "torus1m.stl"); }

    std::filesystem::path const folder;
    bool ok = false;
};

// Built on the first call and shared by the benchmarks from then on, so the tori are written once;
// the folder goes when the static is destroyed at normal exit.
Inputs const& Files()
{
    static Inputs const inputs;
    return inputs;
}

// Returns null after marking the run as skipped, so callers have to test the result and leave
// before their timed loop.
std::unique_ptr<TrevAM::Database> MakeDatabase(benchmark::State& state)
{
    auto database = std::make_unique<TrevAM::Database>();
    auto part = database->AddUniquePart();
    if (!Files().ok || !MStlBaseFileUtilities::ReadStlMM(part->GetStl(), Files().Stl(state.range(0))))
    {
        state.SkipWithError("the torus could not be written or read");
        return nullptr;
    }
    part->SetName("Torus");
    auto platform = database->AddPlatform();
    for (int i = 0; i < 4; ++i)
    {
        // i % 2 and i / 2 lay the copies out as a 2 x 2 grid: i = 0 to 3 give (0, 0), (1000000,
        // 0), (0, 1000000) and (1000000, 1000000). All four are instances of the same part.
        MMTransformMatrix position;
        position.MakeTranslation(MMPoint3d<double>(1000000.0 * (i % 2), 1000000.0 * (i / 2), 0));
        platform->AddPartInstance(part)->SetPosition(position);
    }
    return database;
}

X::EncryptOptions Options(bool encrypt)
{
    X::EncryptOptions options;
    options.encrypt = encrypt;
    options.ivInFile = encrypt;
    // A fixed key of 1, 2, 3 and so on, so that Import reads with the same key its export was
    // written with.
    for (std::size_t i = 0; i < options.key.size(); ++i)
        options.key[i] = static_cast<unsigned char>(i + 1);
    return options;
}

// The scale is the reciprocal of the one StlRead passes, so writing undoes the conversion that
// reading makes.
MStlWriteOptions BinaryMm()
{
    return MStlWriteOptions(1.0 / static_cast<double>(MUnit::GetIE()), true, true, false);
}

void StlWrite(benchmark::State& state)
{
    auto database = MakeDatabase(state);
    if (!database)
        return;
    std::string const path = Files().Path("baseline.stl");
    for (auto _ : state)
        if (!MStlBaseFileUtilities::WriteStl(database->m_uniqueParts[0]->GetStl(), path, BinaryMm(), nullptr))
            state.SkipWithError("the STL file could not be written");
}

void StlRead(benchmark::State& state)
{
    std::string const path = Files().Stl(state.range(0));
    MStlReadOptions const options(static_cast<double>(MUnit::GetIE()), false, MStlReadOptions::eKeepCoordinates,
                                  MMPoint3d<double>(0, 0, 0));
    // The mesh is built and destroyed inside the loop, so both count towards the time, as the
    // database does in Import.
    for (auto _ : state)
    {
        MStlBase mesh;
        if (!MStlBaseFileUtilities::ReadStl(&mesh, path, options, nullptr))
            state.SkipWithError("the STL file could not be read");
    }
}

void Export(benchmark::State& state)
{
    auto database = MakeDatabase(state);
    if (!database)
        return;
    std::string const xml = Files().Path("export/platform.xml");
    X::EncryptOptions const options = Options(state.range(1) != 0);
    for (auto _ : state)
        if (!X::ExportPlatform(*database->m_platforms[0], xml, options))
            state.SkipWithError("the export failed");
}

void Import(benchmark::State& state)
{
    auto database = MakeDatabase(state);
    if (!database)
        return;
    // Plain and encrypted runs get folders of their own, import0 and import1. The export that
    // fills them happens before the loop and is not timed.
    std::string const xml = Files().Path("import" + std::to_string(state.range(1)) + "/platform.xml");
    X::EncryptOptions const options = Options(state.range(1) != 0);
    if (!X::ExportPlatform(*database->m_platforms[0], xml, options))
    {
        state.SkipWithError("the export failed");
        return;
    }
    for (auto _ : state)
    {
        TrevAM::Database read;
        if (!X::ImportPlatform(read, xml, options))
            state.SkipWithError("the import failed");
    }
}

} // namespace

// The first argument picks the torus, 0 for the smaller and 1 for the larger; the second, where
// there is one, switches encryption on. Each exchange is registered right after the STL figure it
// is compared with.
BENCHMARK(StlWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Export)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(StlRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Import)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
