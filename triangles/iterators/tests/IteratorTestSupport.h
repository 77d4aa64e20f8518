#pragma once

#include "triangles/data/mesh/MStlBase.h"

#include <array>
#include <vector>

namespace IteratorTest
{

// A flat 3 x 3 grid of points 10 units apart in z = 0 with eight upward triangles, two per cell.
struct Grid
{
    MStlBase mesh;
    MStlPoint* p[3][3];
    std::vector<MStlTriangle*> triangles;

    Grid()
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                p[i][j] = mesh.AddPoint(10L * i, 10L * j, 0L, false);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
            {
                Add(p[i][j], p[i + 1][j], p[i + 1][j + 1]);
                Add(p[i][j], p[i + 1][j + 1], p[i][j + 1]);
            }
    }
    MStlTriangle* Add(MStlPoint* a, MStlPoint* b, MStlPoint* c, MStlSurface* surface = nullptr)
    {
        auto* node = mesh.AddTriangle(a, b, c, surface);
        triangles.push_back(node != nullptr ? &node->element : nullptr);
        return triangles.back();
    }
};

} // namespace IteratorTest
