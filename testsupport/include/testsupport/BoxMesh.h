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

} // namespace TrevTest
