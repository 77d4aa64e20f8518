#pragma once

#include "triangles/data/mesh/MStlBase.h"

#include <vector>

namespace SliverSlab
{
// A closed slab: a top and a bottom grid of n x n squares of side `step` (even, internal units), joined
// by side walls, all outward. In `slivers` top squares, spread evenly, the triangle (a, b, c) is split at
// the midpoint m of its diagonal a-c and the collapsed triangle (a, m, c) closes the gap to (a, c, d):
// each such square holds one sliver. Triangles: 4 n^2 + 8 n + 2 slivers. Normals are computed.
inline void Build(MStlBase& mesh, int n, long step, int slivers)
{
    long const h = step * 3;
    std::vector<MStlPoint*> top, bottom;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
        {
            top.push_back(mesh.GetPointList().AddPoint(i * step, j * step, h, false));
            bottom.push_back(mesh.GetPointList().AddPoint(i * step, j * step, 0, false));
        }
    auto at = [&](std::vector<MStlPoint*>& g, int i, int j) { return g[static_cast<std::size_t>(j * (n + 1) + i)]; };
    long const squares = static_cast<long>(n) * n;
    long const every = slivers > 0 ? std::max<long>(1, squares / slivers) : squares + 1;
    int made = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            MStlPoint* a = at(top, i, j);
            MStlPoint* b = at(top, i + 1, j);
            MStlPoint* c = at(top, i + 1, j + 1);
            MStlPoint* d = at(top, i, j + 1);
            long const index = static_cast<long>(j) * n + i;
            if (made < slivers && index % every == 0)
            {
                MStlPoint* m = mesh.GetPointList().AddPoint(i * step + step / 2, j * step + step / 2, h, false);
                mesh.AddTriangle(a, b, m);
                mesh.AddTriangle(m, b, c);
                mesh.AddTriangle(a, m, c);
                ++made;
            }
            else
                mesh.AddTriangle(a, b, c);
            mesh.AddTriangle(a, c, d);
            MStlPoint* ba = at(bottom, i, j);
            MStlPoint* bb = at(bottom, i + 1, j);
            MStlPoint* bc = at(bottom, i + 1, j + 1);
            MStlPoint* bd = at(bottom, i, j + 1);
            mesh.AddTriangle(ba, bc, bb);
            mesh.AddTriangle(ba, bd, bc);
        }
    for (int k = 0; k < n; ++k)
    {
        // Walls along y = 0, x = n, y = n, x = 0, each square as two triangles facing out.
        auto wall = [&](MStlPoint* t0, MStlPoint* t1, MStlPoint* b0, MStlPoint* b1) {
            mesh.AddTriangle(b0, b1, t1);
            mesh.AddTriangle(b0, t1, t0);
        };
        wall(at(top, k, 0), at(top, k + 1, 0), at(bottom, k, 0), at(bottom, k + 1, 0));
        wall(at(top, n, k), at(top, n, k + 1), at(bottom, n, k), at(bottom, n, k + 1));
        wall(at(top, k + 1, n), at(top, k, n), at(bottom, k + 1, n), at(bottom, k, n));
        wall(at(top, 0, k + 1), at(top, 0, k), at(bottom, 0, k + 1), at(bottom, 0, k));
    }
    mesh.UpdateNormals(true);
}

// Puts a sliver into the triangle (a, b, c) whose edge a-c has an exact integer midpoint m: (a, b, m),
// (m, b, c) and the collapsed (a, m, c) replace it, so the mesh stays closed. Returns false when no
// corner pair of the triangle has such a midpoint that is not a point of the mesh yet. `rotation` turns
// the corner order of the collapsed triangle (1: (m, c, a), 2: (c, a, m)).
inline bool AddSliver(MStlBase& stl, DLIST_ELEMENT<MStlTriangle>* node, int rotation = 0)
{
    MStlTriangle& t = node->element;
    for (int k = 0; k < 3; ++k)
    {
        MStlPoint* a = t.GetPoint(k);
        MStlPoint* b = t.GetPoint((k + 1) % 3);
        MStlPoint* c = t.GetPoint((k + 2) % 3);
        long const dx = c->GetX() - a->GetX(), dy = c->GetY() - a->GetY(), dz = c->GetZ() - a->GetZ();
        long const x = a->GetX() + dx / 2, y = a->GetY() + dy / 2, z = a->GetZ() + dz / 2;
        if (dx % 2 != 0 || dy % 2 != 0 || dz % 2 != 0 || stl.GetPoint(x, y, z) != nullptr)
            continue;
        MStlPoint* m = stl.GetPointList().AddPoint(x, y, z, false);
        stl.RemoveTriangle(node);
        stl.AddTriangle(a, b, m);
        stl.AddTriangle(m, b, c);
        MStlPoint* sliver[3] = {a, m, c};
        stl.AddTriangle(sliver[rotation % 3], sliver[(rotation + 1) % 3], sliver[(rotation + 2) % 3]);
        return true;
    }
    return false;
}
} // namespace SliverSlab
