#pragma once
// Triangle soups over numbered grid points, for the duplicate-triangle tests and their reference check.

#include "triangles/data/mesh/MStlBase.h"

#include <array>
#include <vector>

namespace FixingTest
{
using Corners = std::array<int, 3>;

// A soup of triangles over numbered points of a 4x4 grid at z = 0 (index i at (i % 4, i / 4) mm); each
// triangle adds its own corner points (duplicates allowed) so that equal points are separate until merged.
inline void AddSoup(MStlBase& mesh, std::vector<Corners> const& soup, MStlSurface* surface = nullptr)
{
    for (Corners const& c : soup)
    {
        MStlPoint* p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = mesh.AddPoint(c[k] % 4 * 10000L, c[k] / 4 * 10000L, (c[k] / 16) * 10000L, true);
        mesh.AddTriangle(p[0], p[1], p[2], surface);
    }
}

inline int Index(MStlPoint const* p)
{
    return static_cast<int>(p->GetX() / 10000 + 4 * (p->GetY() / 10000) + 16 * (p->GetZ() / 10000));
}

// The triangles left, in mesh order, each as its corner indices.
inline std::vector<Corners> Left(MStlBase& mesh)
{
    std::vector<Corners> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* n) {
        out.push_back(
            {Index(n->element.GetPoint(0)), Index(n->element.GetPoint(1)), Index(n->element.GetPoint(2))});
    });
    return out;
}
} // namespace FixingTest
