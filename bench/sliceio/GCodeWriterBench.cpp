// The FDM G-code writer against a plain formatter: 300 layers of 10,000 vectors (chains that touch and
// hatch lines that do not, retraction and hop on; about 3 million lines) written through WriteContainer,
// beside a baseline that formats the same lines with std::to_chars (general and fixed, 6 digits) into one
// buffer and writes it once. No Debian package writes G-code apart from slicing, so the baseline is the
// cost of the text itself; the goal is at most 1.5 times its time. Run side by side:
// taskset -c N TrevSDK.AM.SliceIO.Bench --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
// --benchmark_report_aggregates_only=true (and compare the medians).

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceIO_gcode.h"

#include "slices/slicedata/M2DSliceStack.h"

#include "BenchScratch.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
constexpr int kLayers = 300;
constexpr int kVectorsPerLayer = 10000;
constexpr int kVectorsPerBlock = 100;

// Every twentieth block is a set of hatch lines 1 mm apart, run back and forth, that do not touch (a
// travel and a feed line before each); the others are zigzag chains. Blocks lie 12 mm apart, so the
// travel between them retracts and hops.
std::unique_ptr<M2DSliceStack> MakeStack()
{
    auto stack = std::make_unique<M2DSliceStack>(e2DSliceStackCachingNoTempFiles);
    for (int layer = 0; layer < kLayers; ++layer)
    {
        M2DSlice& slice = *stack->AddSlicePosition(2000L * (layer + 1));
        auto vectors = slice.GetVectorsUpdate();
        for (int b = 0; b < kVectorsPerLayer / kVectorsPerBlock; ++b)
        {
            M2DSliceVectorBlock* block = vectors->AddNewBlock();
            M2DSliceVectorTypeInfo info(b % 20 == 19 ? e2DSliceVectorTypeHatching : e2DSliceVectorTypeBorder);
            block->SetTypeInfo(info);
            long const x0 = (b % 10) * 120000L + layer, y0 = (b / 10) * 120000L;
            for (long i = 0; i < kVectorsPerBlock; ++i)
            {
                if (b % 20 == 19 && i % 2 == 0)
                    block->emplace_back(x0, y0 + i * 10000, x0 + 100000, y0 + i * 10000 + 17);
                else if (b % 20 == 19)
                    block->emplace_back(x0 + 100000, y0 + i * 10000, x0, y0 + i * 10000 + 17);
                else
                    block->emplace_back(x0 + i * 1000, y0 + (i % 2) * 3333, x0 + (i + 1) * 1000,
                                        y0 + ((i + 1) % 2) * 3333);
            }
        }
    }
    return stack;
}

GCodeProfile MakeProfile()
{
    GCodeProfile p;
    p.wireWidth.fill(0.4f);
    p.layerHeight = 0.2f;
    p.retractionEnabled.fill(true);
    p.hopEnabled.fill(true);
    p.update();
    return p;
}

M2DSliceStack const& Stack()
{
    static std::unique_ptr<M2DSliceStack> const stack = MakeStack();
    return *stack;
}

bool WriteWithWriter(std::string const& path)
{
    M2DSliceContainerIO container(50);
    auto* writer = dynamic_cast<M2DSliceIO_gcode*>(container.format.get());
    writer->SetGCodeProfile(MakeProfile());
    return container.WriteContainer(Stack(), path, 10000, 1, nullptr);
}

// One line of the writer's output as the baseline formats it: its text pieces and numbers.
struct Line
{
    enum Form : char
    {
        Text,    // copied as it stands
        Numbers, // letters with numbers
    };
    Form form = Text;
    std::string text;                           // Text lines
    std::string command;                        // "G0", "G1"
    std::vector<std::pair<char, double>> words; // letter and value
    std::vector<bool> fixed; // the value in fixed notation (E of moves, both of retractions)
};

std::size_t FormatBaseline(std::vector<Line> const& lines, std::vector<char>& out);

std::vector<Line> ParseLines(std::string const& path)
{
    std::vector<Line> lines;
    FILE* f = std::fopen(path.c_str(), "rb");
    char buffer[4096];
    while (f != nullptr && std::fgets(buffer, sizeof buffer, f) != nullptr)
    {
        std::string s(buffer);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        Line line;
        bool const numbers = (s.rfind("G0 ", 0) == 0 || s.rfind("G1 ", 0) == 0);
        if (!numbers)
        {
            line.text = s;
            lines.push_back(line);
            continue;
        }
        line.form = Line::Numbers;
        line.command = s.substr(0, 2);
        bool const retraction = s.rfind("G1 E", 0) == 0;
        std::size_t pos = 3;
        while (pos < s.size())
        {
            std::size_t end = s.find(' ', pos);
            if (end == std::string::npos)
                end = s.size();
            char const letter = s[pos];
            line.words.emplace_back(letter, std::strtod(s.substr(pos + 1, end - pos - 1).c_str(), nullptr));
            line.fixed.push_back(retraction || letter == 'E');
            pos = end + 1;
        }
        // Lines the writer copies from the profile (the footer's "G1 E-1 F300") stay text.
        std::vector<char> check(s.size() + 512);
        std::size_t const n = FormatBaseline(std::vector<Line>{line}, check);
        if (std::string(check.data(), n) != s + "\n")
        {
            line = Line();
            line.text = s;
        }
        lines.push_back(line);
    }
    if (f != nullptr)
        std::fclose(f);
    return lines;
}

std::vector<Line> const& Lines()
{
    static std::vector<Line> const lines = [] {
        std::string const path = ScratchFile("reference.gcode");
        WriteWithWriter(path);
        return ParseLines(path);
    }();
    return lines;
}

std::size_t FormatBaseline(std::vector<Line> const& lines, std::vector<char>& out)
{
    char* p = out.data();
    char* const end = out.data() + out.size();
    for (Line const& line : lines)
    {
        if (line.form == Line::Text)
        {
            std::memcpy(p, line.text.data(), line.text.size());
            p += line.text.size();
        }
        else
        {
            std::memcpy(p, line.command.data(), 2);
            p += 2;
            for (std::size_t i = 0; i < line.words.size(); ++i)
            {
                *p++ = ' ';
                *p++ = line.words[i].first;
                p = std::to_chars(p, end, line.words[i].second,
                                  line.fixed[i] ? std::chars_format::fixed : std::chars_format::general, 6)
                        .ptr;
            }
        }
        *p++ = '\n';
    }
    return std::size_t(p - out.data());
}

void BM_GCodeWriter(benchmark::State& state)
{
    Stack();
    std::string const path = ScratchFile("writer.gcode");
    for (auto _ : state)
    {
        if (!WriteWithWriter(path))
            state.SkipWithError("the writer failed");
    }
    state.counters["lines"] = double(Lines().size());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kLayers * kVectorsPerLayer);
}

void BM_ToCharsBaseline(benchmark::State& state)
{
    std::vector<Line> const& lines = Lines();
    std::string const path = ScratchFile("baseline.gcode");
    std::vector<char> buffer(lines.size() * 96 + 4096);
    for (auto _ : state)
    {
        std::size_t const n = FormatBaseline(lines, buffer);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr || std::fwrite(buffer.data(), 1, n, f) != n || std::fclose(f) != 0)
            state.SkipWithError("the baseline could not write");
    }
    // The baseline must print exactly what the writer printed.
    std::FILE* a = std::fopen(path.c_str(), "rb");
    std::FILE* b = std::fopen(ScratchFile("reference.gcode").c_str(), "rb");
    bool same = a != nullptr && b != nullptr;
    for (int ca = 0, cb = 0; same && (ca != EOF || cb != EOF);)
    {
        ca = std::fgetc(a);
        cb = std::fgetc(b);
        same = ca == cb;
    }
    if (a != nullptr)
        std::fclose(a);
    if (b != nullptr)
        std::fclose(b);
    if (!same)
        state.SkipWithError("the baseline's text differs from the writer's");
    state.counters["lines"] = double(lines.size());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kLayers * kVectorsPerLayer);
}
} // namespace

BENCHMARK(BM_GCodeWriter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ToCharsBaseline)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
