#pragma once

// Generated inputs of the mesh benchmarks: a torus of 2 n m triangles (R = 50 mm, r = 20 mm, internal
// units), with patches flipped or opened along its equators, and a scratch folder removed at exit.

#include "triangles/data/mesh/MStlBase.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace BenchMeshes
{
// The torus; with `lift` every triangle above z = 0 is lifted by that many internal units, so the mesh is
// open along its two equators with the sides `lift` apart.
inline void AddTorus(MStlBase& mesh, int n, int m, long lift = 0)
{
    auto at = [&](int i, int j, bool lifted) {
        double const u = 2.0 * M_PI * (i % n) / n, v = 2.0 * M_PI * (j % m) / m;
        double const R = 500000.0, r = 200000.0;
        long const z = std::lround(r * std::sin(v));
        return mesh.AddPoint(std::lround((R + r * std::cos(v)) * std::cos(u)),
                             std::lround((R + r * std::cos(v)) * std::sin(u)), z + (lifted ? lift : 0), false);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            // Rows j < m / 2 lie above z = 0 (0 < v < pi).
            bool const up = lift != 0 && j < m / 2;
            MStlPoint* a = at(i, j, up);
            MStlPoint* b = at(i + 1, j, up);
            MStlPoint* c = at(i + 1, j + 1, up);
            MStlPoint* d = at(i, j + 1, up);
            mesh.AddTriangle(a, b, c);
            mesh.AddTriangle(a, c, d);
        }
    mesh.RecalculateNormals(false);
}

// Inverts connected patches of about `patchSize` triangles until `fraction` of them are flipped (fixed
// seed); returns the number flipped.
inline unsigned long FlipPatches(MStlBase& mesh, double fraction, unsigned long patchSize, unsigned seed)
{
    std::vector<MStlTriangle*> all;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { all.push_back(&node->element); });
    std::vector<MStlTriangle*> flipped;
    std::mt19937 rng(seed);
    auto const target = static_cast<std::size_t>(fraction * static_cast<double>(all.size()));
    std::set<MStlTriangle*> in;
    while (flipped.size() < target)
    {
        std::vector<MStlTriangle*> queue{all[rng() % all.size()]};
        std::size_t grown = 0;
        for (std::size_t q = 0; q < queue.size() && grown < patchSize && flipped.size() < target; ++q)
        {
            if (!in.insert(queue[q]).second)
                continue;
            flipped.push_back(queue[q]);
            ++grown;
            for (unsigned char k = 0; k < 3; ++k)
                if (MStlTriangle* nb = queue[q]->FindAdjacentTriangleManifold(k))
                    if (!in.count(nb))
                        queue.push_back(nb);
        }
    }
    for (MStlTriangle* t : flipped)
        t->Invert(0);
    mesh.RecalculateNormals(false);
    return flipped.size();
}

// A scratch folder of the process, removed at exit.
class Scratch
{
public:
    Scratch()
    {
        _folder = std::filesystem::temp_directory_path() / ("trev-mesh-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(_folder);
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(_folder, ignored);
    }
    std::string File(std::string const& name) const { return (_folder / name).string(); }

private:
    std::filesystem::path _folder;
};

inline Scratch const& ScratchFolder()
{
    static Scratch const scratch;
    return scratch;
}

inline bool HaveAdmesh() { return std::system("command -v admesh > /dev/null 2>&1") == 0; }
} // namespace BenchMeshes
