#pragma once
// Query helpers the surface tests share with their reference checks.

#include "analysis/surface/M3DPointTree.h"
#include "analysis/surface/MPointInsideModelChecker.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace SurfaceTest
{
// Whether the checker finds the point inside; the query itself must succeed.
inline bool Inside(MPointInsideModelChecker const& checker, MMPoint3dIntegerTypes<long> const& p)
{
    bool inside = false;
    EXPECT_EQ(checker.QueryPoint(p, inside), 0);
    return inside;
}

// n vertices with coordinates uniform in [-extent, extent].
inline std::vector<MeshQueries::Vertex3D> RandomVertices(int n, long extent, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<long> c(-extent, extent);
    std::vector<MeshQueries::Vertex3D> v(n);
    for (auto& x : v)
    {
        x.x = c(rng);
        x.y = c(rng);
        x.z = c(rng);
    }
    return v;
}

// Triangles over fresh points, or over points of earlier triangles where a corner index is given.
struct TrianglePair
{
    MStlBase mesh;
    MStlTriangle* Add(std::array<long, 3> const& a, std::array<long, 3> const& b,
                      std::array<long, 3> const& c)
    {
        MStlTriangle* t =
            mesh.AddTriangle(mesh.AddPoint(a[0], a[1], a[2], true), mesh.AddPoint(b[0], b[1], b[2], true),
                             mesh.AddPoint(c[0], c[1], c[2], true));
        if (t != nullptr)
            t->CalculateNormal();
        return t;
    }
    MStlTriangle* Add(MStlPoint* a, MStlPoint* b, MStlPoint* c)
    {
        MStlTriangle* t = mesh.AddTriangle(a, b, c);
        if (t != nullptr)
            t->CalculateNormal();
        return t;
    }
    MStlPoint* P(std::array<long, 3> const& a) { return mesh.AddPoint(a[0], a[1], a[2], true); }
};
} // namespace SurfaceTest
