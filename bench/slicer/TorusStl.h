#pragma once

// The input of the slicer benchmarks: binary STL tori 50 mm high (R = 60 mm, r = 25 mm) of 2 x n x m
// facets, written into the process's temporary folder.

#include "../triangles/BenchTorus.h"

#include <string>

namespace TrevSlicerBench
{
// Writes the torus, standing on z = 0; false when the file cannot be written.
inline bool WriteTorusStl(std::string const& path, int n, int m)
{
    return TrevBench::WriteTorusStl(path, n, m, 60.0, 25.0, 25.0);
}
} // namespace TrevSlicerBench
