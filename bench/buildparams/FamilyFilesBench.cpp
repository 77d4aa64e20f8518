// The machine-family parameter files: loading, saving and composing a metal database of 1000 named
// profiles in each set with 1000 total build profiles, and a Michelin database of 1000 build profiles of
// 20 instances each over 1000 strategies. Each is set beside its yardstick: a pass of the same file
// through the SAX reader with a handler that takes every element, writing the same bytes with plain
// buffered I/O, and copying the same records by hand.

#include "am/buildparams/metal/ParameterDatabase.h"
#include "am/buildparams/michelin/ParameterDatabase.h"

#include "fileio/sax/ISAXPersist.h"
#include "fileio/sax/SAXDocument.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{

// Times load, save and composition of two parameter databases, each next to a simpler job on the
// same data. The databases are generated once, kept in function statics and only read afterwards.
// Function templates hold the file benchmarks, and thin wrappers bind them to a database and a
// file name. Loading, the parser pass and the raw write all start from one saved file per database
// type, so they handle the same content. Composition is compared with looking up and copying the
// same records directly.
constexpr int kCount = 1000;

std::string Name(char const* stem, int i)
{
    // Four padded digits make names such as p0007, which sort in numeric order throughout the
    // range used here. snprintf would cut a longer name to 31 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%s%04d", stem, i);
    return text;
}

std::string Scratch(std::string const& name)
{
    return (std::filesystem::temp_directory_path() / ("trev-family-bench-" + name)).string();
}

std::string ReadAll(std::string const& path)
{
    // Binary mode keeps line ends as they are, so the raw write puts out exactly the bytes that
    // were saved.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Builds the metal database on the first call. Each index i gets one profile in every set under
// the same name, and a total profile that refers to them.
MetalBuildParameters::ParameterDatabase const& Metal()
{
    static MetalBuildParameters::ParameterDatabase const db = [] {
        MetalBuildParameters::ParameterDatabase d;
        for (int i = 0; i < kCount; ++i)
        {
            std::string const n = Name("p", i);
            // Values differ from profile to profile, here from 1.000 to 1.999, so the records are
            // not all alike.
            d.GetPreSlicing().GetProfile(n, true)->scaling.x = 1 + i / 1000.0;
            d.GetSlicing().GetProfile(n, true)->beamCompensation = i;
            d.AddHatchingProfile(n)->Borders.NumberOfBorders = i % 4;
            d.AddScanningProfile(n, 2);
            d.PlatformProfiles.GetProfile(n, true)->supportSorting.supportJumpThreshold = i;
            auto* named = d.GetProfiles().GetProfile(Name("t", i), true);
            // All six references of t0007 lead to p0007. They must name existing profiles, since
            // the copy by hand looks them up without a check.
            named->preSlicingProfileName = named->slicingProfileName = named->hatchingProfileName = n;
            named->scanningProfileName = named->scanningProfileSupportName = named->platformProfileName = n;
        }
        return d;
    }();
    return db;
}

MichelinBuildParameters::ParameterDatabase const& Michelin()
{
    static MichelinBuildParameters::ParameterDatabase const db = [] {
        MichelinBuildParameters::ParameterDatabase d;
        for (int i = 0; i < kCount; ++i)
        {
            d.HatchingStrategies.GetProfile(Name("s", i), true)->hatching.Angle = float(i % 180);
            auto* build = d.Build.GetProfile(Name("b", i), true);
            build->MichelinID = i;
            for (int k = 0; k < 20; ++k)
            {
                MichelinBuildParameters::ParametersBuild::ScanningStrategyInstance instance;
                // Each build takes the next 20 strategies: build 1 uses s0020 to s0039, and build
                // 50 starts again at s0000. So every strategy is shared by 20 builds.
                instance.Strategy = Name("s", (i * 20 + k) % kCount);
                instance.HeightBegin = k * 1000;
                // The ranges follow each other without overlap: 0 to 999, 1000 to 1999, and so on
                // up to 19,999.
                instance.HeightEnd = k * 1000 + 999;
                build->ScanningStrategyInstances.push_back(instance);
            }
            d.GetProfiles().GetProfile(Name("t", i), true)->BuildProfile = Name("b", i);
        }
        return d;
    }();
    return db;
}

// A handler that takes every element, reading nothing.
class TakeEverything : public ISAXPersist
{
public:
    bool HandleTag(std::string const&, MSAXReader&) override { return true; }
};

// Saves the database once and returns the path. The static exists once per Database type, not per
// name, so the name counts only on the first call for a type; all callers for one type must pass
// the same one.
template <class Database> std::string const& Saved(Database const& db, char const* name)
{
    static std::string const path = [&] {
        std::string const p = Scratch(name);
        // Saving from a copy leaves the shared database as it was built.
        Database copy = db;
        copy.Save(p, false);
        return p;
    }();
    return path;
}

template <class Database> void Load(benchmark::State& state, Database const& source, char const* name)
{
    // Fetched before the loop, so generating and saving the file is not timed.
    std::string const& path = Saved(source, name);
    for (auto _ : state)
    {
        // Starts empty on every pass, so nothing from an earlier load remains. Its destruction is
        // part of the measured time.
        Database db;
        benchmark::DoNotOptimize(db.Load(path));
    }
    state.counters["bytes"] = double(std::filesystem::file_size(path));
}

template <class Database> void SaxPass(benchmark::State& state, Database const& source, char const* name)
{
    std::string const& path = Saved(source, name);
    for (auto _ : state)
    {
        // Nothing is stored, so the time left is that of reading and parsing; the gap to the load
        // is the cost of building the profiles.
        TakeEverything handler;
        benchmark::DoNotOptimize(TrevSAX::LoadSAXDocument(path.c_str(), &handler));
    }
}

template <class Database> void Save(benchmark::State& state, Database const& source, char const* name)
{
    Database db = source;
    // A path of its own, because this file is removed at the end while the one from Saved is still
    // needed by other benchmarks.
    std::string const path = Scratch(std::string("save-") + name);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Save(path, false));
    std::remove(path.c_str());
}

// Writes the saved bytes in pieces of 64, the last one holding the rest: 150 bytes go out as 64,
// 64 and 22. The content is read into memory before the loop, so only output is timed.
template <class Database> void WriteBytes(benchmark::State& state, Database const& source, char const* name)
{
    std::string const bytes = ReadAll(Saved(source, name));
    std::string const path = Scratch(std::string("bytes-") + name);
    for (auto _ : state)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        // The writer hands the text over element by element; so do these writes.
        for (std::size_t at = 0; at < bytes.size(); at += 64)
            std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(64, bytes.size() - at), file);
        // Closing flushes what is still in the stdio buffer, so it belongs inside the timed loop.
        std::fclose(file);
    }
    std::remove(path.c_str());
}

void MetalLoad(benchmark::State& state)
{
    Load(state, Metal(), "metal.xml");
}
void MetalSaxPass(benchmark::State& state)
{
    SaxPass(state, Metal(), "metal.xml");
}
void MetalSave(benchmark::State& state)
{
    Save(state, Metal(), "metal.xml");
}
void MetalWriteBytes(benchmark::State& state)
{
    WriteBytes(state, Metal(), "metal.xml");
}
void MichelinLoad(benchmark::State& state)
{
    Load(state, Michelin(), "michelin.xml");
}
void MichelinSaxPass(benchmark::State& state)
{
    SaxPass(state, Michelin(), "michelin.xml");
}
void MichelinSave(benchmark::State& state)
{
    Save(state, Michelin(), "michelin.xml");
}
void MichelinWriteBytes(benchmark::State& state)
{
    WriteBytes(state, Michelin(), "michelin.xml");
}

// One iteration composes all 1000 total profiles; divide by 1000 for the time of one.
void MetalComposeAll(benchmark::State& state)
{
    auto const& db = Metal();
    for (auto _ : state)
        for (auto const& [name, named] : db.GetProfiles().GetProfiles())
        {
            // Declared inside the loop so that each composition starts from an empty result and
            // its release is timed too, as in the copy by hand.
            MetalBuildParameters::TotalBuildProfile total;
            benchmark::DoNotOptimize(db.GetTotalBuildProfile(named, total));
        }
}

// Returns a newly allocated copy of the named record, reduced to its T part by the cast. The name
// must be in the set, because the iterator from find is dereferenced directly.
template <class T>
std::shared_ptr<T> ByHand(GenericBuildParameters::NamedProfiles<T> const& set, std::string const& name)
{
    return std::make_shared<T>(static_cast<T const&>(set.GetProfiles().find(name)->second));
}

void MetalCopyByHand(benchmark::State& state)
{
    auto const& db = Metal();
    for (auto _ : state)
        for (auto const& [name, named] : db.GetProfiles().GetProfiles())
        {
            MetalBuildParameters::TotalBuildProfile total;
            total.platform = ByHand(db.PlatformProfiles, named.platformProfileName);
            total.preSlicing = ByHand(db.GetPreSlicing(), named.preSlicingProfileName);
            total.slicing = ByHand(db.GetSlicing(), named.slicingProfileName);
            total.hatching = ByHand(db.GetHatching(), named.hatchingProfileName);
            total.scanning = ByHand(db.GetScanning(), named.scanningProfileName);
            // Both scanning names refer to the same profile here, yet each gets its own copy,
            // which makes six copies per total profile.
            total.scanningSupport = ByHand(db.GetScanning(), named.scanningProfileSupportName);
            benchmark::DoNotOptimize(total);
        }
}

void MichelinComposeAll(benchmark::State& state)
{
    auto const& db = Michelin();
    for (auto _ : state)
        for (auto const& [name, named] : db.GetProfiles().GetProfiles())
        {
            MichelinBuildParameters::TotalBuildProfile total;
            benchmark::DoNotOptimize(db.GetTotalBuildProfile(named, total));
        }
}

void MichelinCopyByHand(benchmark::State& state)
{
    auto const& db = Michelin();
    for (auto _ : state)
        for (auto const& [name, named] : db.GetProfiles().GetProfiles())
        {
            MichelinBuildParameters::TotalBuildProfile total;
            // The build record is copied first, because the loop below writes strategy pointers
            // into its instances and must not touch the shared database.
            total.BuildParameters = ByHand(db.Build, named.BuildProfile);
            // By reference, so the pointers land in the copied record. With 20 instances this
            // makes 21 copies per profile, or 21,000 per iteration.
            for (auto& instance : total.BuildParameters->ScanningStrategyInstances)
                instance.StrategyParameters = ByHand(db.HatchingStrategies, instance.Strategy);
            benchmark::DoNotOptimize(total);
        }
}

// Each benchmark is registered directly before its yardstick, so the two times stand next to each
// other in the report.
BENCHMARK(MetalLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(MetalSaxPass)->Unit(benchmark::kMillisecond);
BENCHMARK(MetalSave)->Unit(benchmark::kMillisecond);
BENCHMARK(MetalWriteBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(MetalComposeAll)->Unit(benchmark::kMillisecond);
BENCHMARK(MetalCopyByHand)->Unit(benchmark::kMillisecond);
BENCHMARK(MichelinLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(MichelinSaxPass)->Unit(benchmark::kMillisecond);
BENCHMARK(MichelinSave)->Unit(benchmark::kMillisecond);
BENCHMARK(MichelinWriteBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(MichelinComposeAll)->Unit(benchmark::kMillisecond);
BENCHMARK(MichelinCopyByHand)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
