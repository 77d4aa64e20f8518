// The profile file at its real size: 1,000 named profiles in each multi-profile group (about 10 MB).
// Reading is measured against a pass of the same bytes through the XML layer that only counts elements,
// writing against buffered fwrite of the same bytes, and a Replace merge of the file into itself against
// its read. The main program's Load of the same file is measured beside them.
#include "am/buildparams/fabrivo/ParameterDatabase.h"
#include "quillmark/profiles/MetaParameters.h"
#include "quillmark/profiles/Preferences.h"
#include "quillmark/profiles/ProfileFile.h"
#include "quillmark/profiles/ProfileMerge.h"
#include "server/xml/IParser.h"
#include "server/xml/XMLParsing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{

MetaParameters::Database const& Meta()
{
    static std::unique_ptr<MetaParameters::Database> const meta =
        MetaParameters::ParseDatabase(ReadXmlFromResource(":/resources/xml/profiles_meta.xml"));
    return *meta;
}

std::string const& Folder()
{
    static std::string const folder = [] {
        auto path =
            std::filesystem::temp_directory_path() / ("quillmark-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

std::string const& BigFile()
{
    static std::string const path = [] {
        auto database = ProfileParameters::CreateDefaultDatabase(Meta(), "");
        for (auto& group : database->m_groups)
            if (!group->GetMeta().m_singleProfile)
                for (int i = 0; i < 1000; ++i)
                    group->AddDefaultProfile();
        std::string const file = Folder() + "/big.bpprof";
        if (!ProfileParameters::ExportDatabase(*database, file))
            std::abort();
        return file;
    }();
    return path;
}

std::string const& BigBytes()
{
    static std::string const bytes = [] {
        std::ifstream file(BigFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void SetBytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * BigBytes().size()));
    state.counters["MB"] = static_cast<double>(BigBytes().size()) / 1e6;
}

// Counts every element; like the profile reader it gives each element a handler of its own for its
// children (the XML layer is slow for long runs of elements without one).
bool CountElement(std::size_t& count, IParser& parser, std::string const&)
{
    ++count;
    parser.PushTagHandlerLambdaData(count, CountElement);
    return true;
}

void BM_CountElements(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::size_t count = 0;
        std::unique_ptr<ITagHandler> root =
            std::make_unique<TagHandlerLambdaData<std::size_t>>(count, CountElement);
        ParseXML(BigFile(), root);
        benchmark::DoNotOptimize(count);
    }
    SetBytes(state);
}

void BM_Read(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfileParameters::ParseDatabase(Meta(), BigFile()));
    SetBytes(state);
}

void BM_FwriteSameBytes(benchmark::State& state)
{
    std::string const path = Folder() + "/fwrite.bin";
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // fwrite in pieces of the size our writer hands over, through stdio's own buffer
        std::string const& bytes = BigBytes();
        for (std::size_t at = 0; at < bytes.size(); at += 4096)
            std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(4096, bytes.size() - at), file);
        std::fclose(file);
    }
    SetBytes(state);
}

void BM_Write(benchmark::State& state)
{
    auto const database = ProfileParameters::ParseDatabase(Meta(), BigFile());
    std::string const path = Folder() + "/written.bpprof";
    for (auto _ : state)
        if (!ProfileParameters::ExportDatabase(*database, path))
            state.SkipWithError("export failed");
    SetBytes(state);
}

void BM_MergeReplaceIntoItself(benchmark::State& state)
{
    auto const source = ProfileParameters::ParseDatabase(Meta(), BigFile());
    for (auto _ : state)
    {
        state.PauseTiming();
        auto target = ProfileParameters::ParseDatabase(Meta(), BigFile());
        state.ResumeTiming();
        ProfileParameters::MergeDatabase(*target, *source, ProfileParameters::Replace, true, true);
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    SetBytes(state);
}

void BM_MainProgramLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        FabrivoBuildParameters::ParameterDatabase database;
        if (!database.Load(BigFile()))
            state.SkipWithError("load failed");
    }
    SetBytes(state);
}

BENCHMARK(BM_CountElements)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FwriteSameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeReplaceIntoItself)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MainProgramLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    BigBytes(); // made before any timing
    benchmark::RunSpecifiedBenchmarks();
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
    return 0;
}
