/*
 * Fills meshes with simple known geometry for the query tests: closed boxes, single triangles and
 * repeatable clouds of small triangles. Normals are computed before each function returns.
 */
#pragma once

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/wrappers/StlHandles.h"

#include <random>

namespace QueryTest
{
using Handle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;

// Adds a box from (x0, y0, z0) to (x1, y1, z1) with outward triangles (12 triangles).
inline void AddBox(MStlBase& mesh, long x0, long y0, long z0, long x1, long y1, long z1)
{
    MStlPoint* p[8];
    // Bits 0, 1 and 2 of i choose the x, y and z side: corner 5 is (x1, y0, z1).
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0, false);
    // Corners run counter-clockwise seen from outside, provided that x0 < x1, y0 < y1 and z0 < z1.
    // Face {0, 2, 3, 1} goes along +y and then +x, so its normal points to -z.
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
    {
        mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
        mesh.AddTriangle(p[f[0]], p[f[2]], p[f[3]]);
    }
    mesh.RecalculateNormals(false);
}

inline MStlTriangle* AddTriangle(MStlBase& mesh, long const* a, long const* b, long const* c)
{
    MStlTriangle* t = mesh.AddTriangle(mesh.AddPoint(a[0], a[1], a[2], false), mesh.AddPoint(b[0], b[1], b[2], false),
                                       mesh.AddPoint(c[0], c[1], c[2], false));
    t->CalculateNormal();
    return t;
}

// n random small triangles in a cube of side `extent` (fixed seed).
inline void AddRandomTriangles(MStlBase& mesh, int n, long extent, unsigned seed)
{
    std::mt19937 rng(seed);
    // Only the first corner is confined to the cube: with extent 1000 the others may lie up to 50
    // outside it.
    std::uniform_int_distribution<long> pos(0, extent), off(-extent / 20, extent / 20);
    for (int i = 0; i < n; ++i)
    {
        long a[3] = {pos(rng), pos(rng), pos(rng)};
        long b[3] = {a[0] + off(rng), a[1] + off(rng), a[2] + off(rng)};
        long c[3] = {a[0] + off(rng), a[1] + off(rng), a[2] + off(rng)};
        AddTriangle(mesh, a, b, c);
    }
}
} // namespace QueryTest
