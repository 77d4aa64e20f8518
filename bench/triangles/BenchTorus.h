#pragma once

// The input of the mesh benchmarks: a binary STL torus of about a million facets, written once into a
// temporary folder that is removed at exit, or the binary STL named by TREV_STL_BENCH_FILE.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace TrevBench
{
// Writes a binary STL torus of 2 x n x m facets (radii R and r, its centre at height z, float
// millimetres); false when the file cannot be written.
inline bool WriteTorusStl(std::string const& path, int n, int m, double R = 50.0, double r = 20.0, double z = 0.0)
{
    auto vertex = [n, m, R, r, z](int i, int j, float* out) {
        double const u = 2.0 * M_PI * (i % n) / n, v = 2.0 * M_PI * (j % m) / m;
        out[0] = static_cast<float>((R + r * std::cos(v)) * std::cos(u));
        out[1] = static_cast<float>((R + r * std::cos(v)) * std::sin(u));
        out[2] = static_cast<float>(z + r * std::sin(v));
    };
    std::uint32_t const count = 2u * static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(m);
    std::vector<char> bytes(84 + 50 * static_cast<std::size_t>(count), 0);
    std::memcpy(bytes.data(), "binary torus for the read benchmark", 35);
    std::memcpy(bytes.data() + 80, &count, 4);
    char* p = bytes.data() + 84;
    auto facet = [&p, &vertex](int const(&c)[3][2]) {
        float f[12] = {};
        for (int k = 0; k < 3; ++k)
            vertex(c[k][0], c[k][1], f + 3 + 3 * k);
        std::memcpy(p, f, 48);
        p += 50;
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            facet({{i, j}, {i + 1, j}, {i + 1, j + 1}});
            facet({{i, j}, {i + 1, j + 1}, {i, j + 1}});
        }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

// The benchmark's input: the file of TREV_STL_BENCH_FILE, or a torus of 998,000 facets written once
// into a temporary folder that is removed at exit.
class BenchFile
{
public:
    BenchFile()
    {
        if (char const* given = std::getenv("TREV_STL_BENCH_FILE"); given && *given)
        {
            path = given;
            return;
        }
        _folder = std::filesystem::temp_directory_path() / ("trev-stl-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder);
        path = (_folder / "torus.stl").string();
        if (!WriteTorusStl(path, 1000, 499))
            path.clear();
    }
    ~BenchFile()
    {
        std::error_code ignored;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, ignored);
    }
    std::string path;

private:
    std::filesystem::path _folder;
};

inline BenchFile const& Input()
{
    static BenchFile const file;
    return file;
}

} // namespace TrevBench
