// The Baoyan parameter file (a database of 1000 named strategies) and the managed parameter file (the
// sample database at complexity 2 with 1000 categories): loading and saving, each beside its yardstick,
// a pass of the same file through the SAX reader with a handler that takes every element and writing
// the same bytes with plain buffered I/O. The content list of one managed category is set beside a walk
// over the same property sets by hand.

#include "am/buildparams/baoyan/ParameterDatabase.h"
#include "am/buildparams/managed/ParameterFiles.h"
#include "am/buildparams/managed/sample/SampleParameters.h"
#include "am/common/properties/IndexedProperties.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/SAXDocument.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace
{

using BaoyanBuildParameters::ParameterDatabase;

// The benchmarks rest on four function-local statics, two databases and the two files saved from
// them, each built on first use and then shared read-only. The load and read benchmarks pull a
// saved file into a fresh database, and the SAX passes run over that same file, so the two timings
// cover equal input. The save benchmarks write to scratch files of their own, and WriteBytesOf
// replays the bytes of the shared file. The last two benchmarks leave files aside and visit one
// category of the managed database in memory.
std::string Scratch(std::string const& name)
{
    return (std::filesystem::temp_directory_path() / ("trev-managed-bench-" + name)).string();
}

// Built once inside the initialiser of a const static, so the benchmarks can read it but not alter
// it for one another; whoever needs a mutable database takes a copy.
ParameterDatabase const& Baoyan()
{
    static ParameterDatabase const db = [] {
        ParameterDatabase d;
        for (int i = 0; i < 1000; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "s%04d", i);
            auto* strategy = d.Strategies.GetProfile(name, true);
            // The remainders vary the values from strategy to strategy. For i = 125 they give 40 +
            // 5 = 45, 30 + 25 = 55 and 0; the three together repeat every 300 strategies, so s0000
            // and s0300 differ only in name.
            strategy->Platform.outputParameters.GCode.bedTemperature = 40 + i % 60;
            strategy->Platform.supportParameters.AngleThreshold = 30 + i % 50;
            strategy->Slicing.firstLayerHeight.FirstNumLayers = i % 5;
        }
        return d;
    }();
    return db;
}

// The file is written on the first call, from a temporary copy of the const database. Later calls
// only return the path, so the load and the SAX pass read identical bytes.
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
    // Neither the tag nor the reader is looked at and nothing is stored, so a pass costs the
    // parsing and one virtual call per tag handed over.
    bool HandleTag(std::string const&, MSAXReader&) override { return true; }
};

void BaoyanLoad(benchmark::State& state)
{
    for (auto _ : state)
    {
        // A new database for each iteration keeps one load from meeting the strategies of the
        // last; its construction and destruction count towards the time.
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
    // Copied before the loop, so the copy is not timed. Each iteration then overwrites the same
    // file, which is removed once the timing has ended.
    ParameterDatabase db = Baoyan();
    std::string const path = Scratch("save-baoyan.xml");
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Save(path, false));
    std::remove(path.c_str());
}

// Reads the source into memory before the loop, so that only opening, writing and closing are
// timed. Binary mode on both sides keeps the byte count equal to that of the source.
void WriteBytesOf(benchmark::State& state, std::string const& source)
{
    std::ifstream in(source, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string const bytes = text.str();
    std::string const path = Scratch("bytes.xml");
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The writer hands the text over element by element; so do these writes.
        for (std::size_t at = 0; at < bytes.size(); at += 64)
            std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(64, bytes.size() - at), file);
        // Closing belongs inside the loop, as it flushes what stdio still holds in its buffer.
        std::fclose(file);
    }
    std::remove(path.c_str());
}

void BaoyanWriteBytes(benchmark::State& state)
{
    WriteBytesOf(state, Saved());
}

namespace Managed = ManagedBPParameters;

// ManagedDatabase calls this while it is being initialised, so the layout is finished first and
// destroyed last. The pointer handed to the databases therefore stays valid for as long as they
// exist.
Managed::Sample::ParameterLayout const& ManagedLayout()
{
    static Managed::Sample::ParameterLayout const layout(2);
    return layout;
}

Managed::Sample::ParameterDatabase const& ManagedDatabase()
{
    static Managed::Sample::ParameterDatabase const db = [] {
        Managed::Sample::ParameterDatabase d(&ManagedLayout());
        d.PopulateDefault();
        // The defaults come first, as this node is looked up in the populated database. Adding
        // through the node must reach d itself, since d is what gets returned.
        Managed::ParameterNode categories = d.GetQuillmark().Get("Categories");
        for (int i = 0; i < 1000; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "c%04d", i);
            categories.AddProfile(name, true);
        }
        return d;
    }();
    return db;
}

std::string const& ManagedSaved()
{
    static std::string const path = [] {
        std::string const p = Scratch("managed.xml");
        Managed::WriteFile(ManagedDatabase(), p);
        return p;
    }();
    return path;
}

void ManagedReadFile(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Only the layout is given here, without PopulateDefault, so the content has to come from
        // the file.
        Managed::Sample::ParameterDatabase db(&ManagedLayout());
        benchmark::DoNotOptimize(Managed::ReadFile(db, ManagedSaved()));
    }
    state.counters["bytes"] = double(std::filesystem::file_size(ManagedSaved()));
}

void ManagedSaxPass(benchmark::State& state)
{
    for (auto _ : state)
    {
        TakeEverything handler;
        benchmark::DoNotOptimize(TrevSAX::LoadSAXDocument(ManagedSaved().c_str(), &handler));
    }
}

void ManagedWriteFile(benchmark::State& state)
{
    std::string const path = Scratch("save-managed.xml");
    for (auto _ : state)
        benchmark::DoNotOptimize(Managed::WriteFile(ManagedDatabase(), path));
    std::remove(path.c_str());
}

void ManagedWriteBytes(benchmark::State& state)
{
    WriteBytesOf(state, ManagedSaved());
}

void ManagedContentList(benchmark::State& state)
{
    // The names run from c0000 to c0999, so c0500 exists. The lookup stays outside the loop, and
    // only building and destroying the list is timed.
    Managed::ParameterNode category = ManagedDatabase().GetQuillmark().Get("Categories").GetProfile("c0500");
    for (auto _ : state)
    {
        Managed::ContentList list;
        category.CreateContentList(list);
        benchmark::DoNotOptimize(list.Size());
    }
}

// Every leaf value of the set, named by its path, into an ordered map: what the content list holds.
void Walk(PersistentProperties const& set, std::string const& prefix, std::map<std::string, double>& out)
{
    for (auto const& [name, property] : set.GetEntries())
    {
        // The path serves as prefix for the levels below: "A" at the top, "A_B" one level down,
        // "A_B[0]" for the first item of a list there.
        std::string const path = prefix.empty() ? name : prefix + "_" + name;
        if (auto const* nested =
                dynamic_cast<PersistentProperty<PersistentProperties> const*>(property.get()))
            Walk(nested->GetValue(), path, out);
        else if (auto const* items =
                     dynamic_cast<PersistentProperty<IndexedProperties<PersistentProperties>> const*>(
                         property.get()))
        {
            // Each item is a whole property set and is walked like a nested one; an empty list
            // adds nothing.
            for (long i = 0; i < items->GetValue().GetNumProperties(); ++i)
                Walk(*items->GetValue().GetProperty(i), path + "[" + std::to_string(i) + "]", out);
        }
        else if (auto const* real = dynamic_cast<PersistentProperty<double> const*>(property.get()))
            out.emplace(prefix, real->GetValue());
        else if (auto const* flag = dynamic_cast<PersistentProperty<bool> const*>(property.get()))
            out.emplace(prefix, flag->GetValue() ? 1.0 : 0.0);
        else
            out.emplace(prefix, 0.0);
    }
}

void ManagedHandWalk(benchmark::State& state)
{
    // The same category as in ManagedContentList, so the two timings cover the same property sets.
    // The map is new in each iteration, as the content list is there.
    Managed::ParameterNode category = ManagedDatabase().GetQuillmark().Get("Categories").GetProfile("c0500");
    for (auto _ : state)
    {
        std::map<std::string, double> out;
        Walk(*category.GetSet(), std::string(), out);
        benchmark::DoNotOptimize(out.size());
    }
}

BENCHMARK(BaoyanLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BaoyanSaxPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BaoyanSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BaoyanWriteBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagedReadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(ManagedSaxPass)->Unit(benchmark::kMillisecond);
// The writer records long profile lists on worker threads: the CPU time is that of every thread.
BENCHMARK(ManagedWriteFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
// Measured by the same clocks as ManagedWriteFile, so that the two rows can be compared directly.
BENCHMARK(ManagedWriteBytes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ManagedContentList)->Unit(benchmark::kMicrosecond);
BENCHMARK(ManagedHandWalk)->Unit(benchmark::kMicrosecond);

} // namespace

// Stands outside the unnamed namespace because it defines main, which has to be a global function.
BENCHMARK_MAIN();
