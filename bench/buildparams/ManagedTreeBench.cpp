// The Baoyan parameter file: loading and saving a database of 1000 named strategies, each beside its
// yardstick: a pass of the same file through the SAX reader with a handler that takes every element,
// and writing the same bytes with plain buffered I/O.

#include "am/buildparams/baoyan/ParameterDatabase.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/SAXDocument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{

using BaoyanBuildParameters::ParameterDatabase;

std::string Scratch(std::string const& name)
{
    return (std::filesystem::temp_directory_path() / ("trev-managed-bench-" + name)).string();
}

ParameterDatabase const& Baoyan()
{
    static ParameterDatabase const db = [] {
        ParameterDatabase d;
        for (int i = 0; i < 1000; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "s%04d", i);
            auto* strategy = d.Strategies.GetProfile(name, true);
            strategy->Platform.outputParameters.GCode.bedTemperature = 40 + i % 60;
            strategy->Platform.supportParameters.AngleThreshold = 30 + i % 50;
            strategy->Slicing.firstLayerHeight.FirstNumLayers = i % 5;
        }
        return d;
    }();
    return db;
}

std::string const& Saved()
{
    static std::string const path = [] {
        std::string const p = Scratch("baoyan.xml");
        ParameterDatabase(Baoyan()).Save(p, false);
        return p;
    }();
    return path;
}

class TakeEverything : public ISAXPersist
{
public:
    bool HandleTag(std::string const&, MSAXReader&) override { return true; }
};

void BaoyanLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        ParameterDatabase db;
        benchmark::DoNotOptimize(db.Load(Saved()));
    }
    state.counters["bytes"] = double(std::filesystem::file_size(Saved()));
}

void BaoyanSaxPass(benchmark::State& state)
{
    for (auto _ : state)
    {
        TakeEverything handler;
        benchmark::DoNotOptimize(TrevSAX::LoadSAXDocument(Saved().c_str(), &handler));
    }
}

void BaoyanSave(benchmark::State& state)
{
    ParameterDatabase db = Baoyan();
    std::string const path = Scratch("save-baoyan.xml");
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Save(path, false));
    std::remove(path.c_str());
}

void BaoyanWriteBytes(benchmark::State& state)
{
    std::ifstream in(Saved(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string const bytes = text.str();
    std::string const path = Scratch("bytes-baoyan.xml");
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The writer hands the text over element by element; so do these writes.
        for (std::size_t at = 0; at < bytes.size(); at += 64)
            std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(64, bytes.size() - at), file);
        std::fclose(file);
    }
    std::remove(path.c_str());
}

BENCHMARK(BaoyanLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BaoyanSaxPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BaoyanSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BaoyanWriteBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
