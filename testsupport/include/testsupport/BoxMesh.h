#pragma once
// A closed box mesh for tests that slice, measure or store small parts. Header only: the including test
// binary links the mesh library.

#include "triangles/data/mesh/MStlBase.h"

namespace TrevTest
{

/// Adds a closed box from (x0, y0, z0) to (x1, y1, z1), internal units, outward-facing: 8 points and 12
/// triangles. With `open` its wall at y0 is left out (10 triangles).
inline void AddBox(MStlBase& mesh, long x0, long y0, long z0, long x1, long y1, long z1, bool open = false)
{
    long const c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                          {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(c[i], false);
    int const faces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                              {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (int f = 0; f < 12; ++f)
        if (!open || (f != 4 && f != 5))
            mesh.AddTriangle(p[faces[f][0]], p[faces[f][1]], p[faces[f][2]], nullptr);
}

/// Adds a closed box from (x0, y0, z0) to (x1, y1, z1), internal units, two triangles a face split along
/// the face's first corner; outward-facing, or inward with `inverted`. The mesh's normals are worked out
/// again afterwards.
inline void AddOrientedBox(MStlBase& mesh, long x0, long y0, long z0, long x1, long y1, long z1,
                           bool inverted = false)
{
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0, false);
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
    {
        if (inverted)
        {
            mesh.AddTriangle(p[f[0]], p[f[2]], p[f[1]]);
            mesh.AddTriangle(p[f[0]], p[f[3]], p[f[2]]);
        }
        else
        {
            mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
            mesh.AddTriangle(p[f[0]], p[f[2]], p[f[3]]);
        }
    }
    mesh.RecalculateNormals(false);
}

} // namespace TrevTest
