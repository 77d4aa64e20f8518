// The support volume of a 40 mm part with 50 overhanging pads over 250 layers of 0.2 mm, with the
// operator's defaults. `--write-stl=<path>` writes the same part as a binary STL (for the comparison with
// another slicer's support generation in support-vs-prusa.sh) instead of running the benchmark.

#include "SupportVolumePart.h"

#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceStackOperatorSupportVolume.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <array>
#include <fstream>
#include <string>

namespace
{
using namespace supportbench;

// Layer i at z = i t holds every box whose height range [z0, z1) contains z, united.
void FillPart(M2DSliceStack& part)
{
    std::vector<Box> const boxes = PartBoxes();
    for (int i = 0; i < Layers; ++i)
    {
        std::int64_t const z = i * Layer;
        M2DSliceZArea area(z);
        M2DSliceZAreaTypeInfo info;
        info.Thickness = Layer;
        area.SetTypeInfo(info);
        M2DSlice* slice = part.GetSliceAtPosition(area, true);
        auto border = slice->GetBorderUpdate();
        for (Box const& b : boxes)
            if (b.z0 <= z && z < b.z1)
            {
                M2DSliceContour* c = border->AddNewContour();
                c->AppendPoint(b.x0, b.y0);
                c->AppendPoint(b.x0, b.y1);
                c->AppendPoint(b.x1, b.y1);
                c->AppendPoint(b.x1, b.y0);
            }
        M2DSliceUtilities::BooleanUnify(*border, 0);
    }
}

void SupportVolume40mmPart(benchmark::State& state)
{
    M2DSliceStack part;
    FillPart(part);
    std::uint64_t contours = 0;
    for (auto _ : state)
    {
        M2DSliceStack support;
        M2DSliceStackOperatorSupportVolume op;
        op.input = &part;
        op.output = &support;
        op.Operate();
        contours = 0;
        for (unsigned long i = 0; i < support.GetNumSlices(); ++i)
            contours += support.GetSlice(i)->GetBorder().GetNumContours();
        benchmark::DoNotOptimize(contours);
    }
    state.counters["layers"] = Layers;
    state.counters["support_contours"] = double(contours);
}
BENCHMARK(SupportVolume40mmPart)->Unit(benchmark::kMillisecond)->Iterations(3);

void WriteFloat(std::ofstream& out, float v)
{
    out.write(reinterpret_cast<char const*>(&v), 4);
}

// The boxes as one binary STL in millimetres, outward facets.
bool WriteStl(std::string const& path)
{
    std::vector<Box> const boxes = PartBoxes();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    char header[80] = "support volume benchmark part";
    out.write(header, 80);
    std::uint32_t const count = std::uint32_t(boxes.size() * 12);
    out.write(reinterpret_cast<char const*>(&count), 4);
    for (Box const& b : boxes)
    {
        float const x[2] = {float(b.x0) / 1e4f, float(b.x1) / 1e4f}, y[2] = {float(b.y0) / 1e4f, float(b.y1) / 1e4f},
                    z[2] = {float(b.z0) / 1e4f, float(b.z1) / 1e4f};
        auto corner = [&](int i) { return std::array<float, 3>{x[i & 1], y[(i >> 1) & 1], z[(i >> 2) & 1]}; };
        // Faces as corner quads, counter-clockwise seen from outside, with their normals.
        int const quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        float const normals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {-1, 0, 0}, {1, 0, 0}};
        for (int f = 0; f < 6; ++f)
            for (int tri = 0; tri < 2; ++tri)
            {
                for (float n : normals[f])
                    WriteFloat(out, n);
                int const idx[3] = {quads[f][0], quads[f][1 + tri], quads[f][2 + tri]};
                for (int v : idx)
                    for (float c : corner(v))
                        WriteFloat(out, c);
                std::uint16_t const attribute = 0;
                out.write(reinterpret_cast<char const*>(&attribute), 2);
            }
    }
    out.close();
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--write-stl=", 12) == 0)
        {
            if (!WriteStl(argv[i] + 12))
            {
                std::fprintf(stderr, "cannot write %s\n", argv[i] + 12);
                return 1;
            }
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
