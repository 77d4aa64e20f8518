#pragma once

// The input of the slicer benchmarks: binary STL tori 50 mm high (R = 60 mm, r = 25 mm) of 2 x n x m
// facets, written into the process's temporary folder.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace TrevSlicerBench
{
// Writes the torus; false when the file cannot be written.
inline bool WriteTorusStl(std::string const& path, int n, int m)
{
    auto vertex = [n, m](int i, int j, float* out) {
        double const u = 2.0 * M_PI * (i % n) / n, v = 2.0 * M_PI * (j % m) / m;
        double const R = 60.0, r = 25.0;
        out[0] = static_cast<float>((R + r * std::cos(v)) * std::cos(u));
        out[1] = static_cast<float>((R + r * std::cos(v)) * std::sin(u));
        out[2] = static_cast<float>(25.0 + r * std::sin(v));
    };
    std::uint32_t const count = 2u * static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(m);
    std::vector<char> bytes(84 + 50 * static_cast<std::size_t>(count), 0);
    std::memcpy(bytes.data(), "torus for the slicer benchmark", 30);
    std::memcpy(bytes.data() + 80, &count, 4);
    char* p = bytes.data() + 84;
    auto facet = [&p, &vertex](int const (&c)[3][2]) {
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
} // namespace TrevSlicerBench
