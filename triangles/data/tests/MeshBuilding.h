#pragma once

#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <array>
#include <vector>

namespace MeshBuild
{
// Adds a box from (x0, y0, z0) to (x1, y1, z1) with outward triangles (12 triangles, 8 points).
inline void AddBox(MStlBase& mesh, long x0, long y0, long z0, long x1, long y1, long z1)
{
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = list.AddPoint(i & 1 ? x1 : x0, i & 2 ? y1 : y0, i & 4 ? z1 : z0, false);
    // Faces as corner quadruples in counter-clockwise order seen from outside.
    int const faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (auto const& f : faces)
    {
        mesh.AddTriangle(p[f[0]], p[f[1]], p[f[2]]);
        mesh.AddTriangle(p[f[0]], p[f[2]], p[f[3]]);
    }
}

// The points' coordinates in list order.
inline std::vector<std::array<long, 3>> Coordinates(MStlBase& mesh)
{
    std::vector<std::array<long, 3>> result;
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        result.push_back({node->element.GetX(), node->element.GetY(), node->element.GetZ()});
    return result;
}

// The corners of every triangle in mesh order.
inline std::vector<std::array<std::array<long, 3>, 3>> Triangles(MStlBase& mesh)
{
    std::vector<std::array<std::array<long, 3>, 3>> result;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        std::array<std::array<long, 3>, 3> t;
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint* p = node->element.GetPoint(k);
            t[k] = {p->GetX(), p->GetY(), p->GetZ()};
        }
        result.push_back(t);
    });
    return result;
}

// The corners of every triangle, the triangles in coordinate order.
inline std::vector<std::array<std::array<long, 3>, 3>> SortedTriangles(MStlBase& mesh)
{
    auto t = Triangles(mesh);
    std::sort(t.begin(), t.end());
    return t;
}

// The signed volume (cubic internal units).
inline double Volume(MStlBase& mesh)
{
    double v = 0;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { v += node->element.Volume(0); });
    return v;
}
} // namespace MeshBuild
