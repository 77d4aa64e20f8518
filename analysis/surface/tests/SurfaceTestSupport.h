#pragma once

#include "triangles/data/mesh/MStlBase.h"

#include <cmath>
#include <vector>

namespace SurfaceTest
{
// A box from (x0, y0, z0) to (x1, y1, z1) with outward triangles (12 triangles).
inline void AddBox(MStlBase& mesh, long x0, long y0, long z0, long x1, long y1, long z1)
{
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0, false);
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
    {
        mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
        mesh.AddTriangle(p[f[0]], p[f[2]], p[f[3]]);
    }
}

// A closed torus about the z axis (major radius R, tube radius r), n x m quads split in two, vertices
// rounded to integers.
inline void AddTorus(MStlBase& mesh, double R, double r, int n, int m, long cx = 0, long cy = 0, long cz = 0)
{
    std::vector<MStlPoint*> p(static_cast<std::size_t>(n) * m);
    double const pi = std::acos(-1.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            double const u = 2 * pi * i / n, v = 2 * pi * j / m;
            double const rho = R + r * std::cos(v);
            p[i * m + j] =
                mesh.AddPoint(cx + std::lround(rho * std::cos(u)), cy + std::lround(rho * std::sin(u)),
                              cz + std::lround(r * std::sin(v)), false);
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
        {
            MStlPoint* a = p[i * m + j];
            MStlPoint* b = p[((i + 1) % n) * m + j];
            MStlPoint* c = p[((i + 1) % n) * m + (j + 1) % m];
            MStlPoint* d = p[i * m + (j + 1) % m];
            mesh.AddTriangle(a, b, c);
            mesh.AddTriangle(a, c, d);
        }
}
} // namespace SurfaceTest
