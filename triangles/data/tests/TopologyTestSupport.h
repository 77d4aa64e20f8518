#pragma once

#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <utility>
#include <vector>

namespace TopologyTest
{
using Corner = std::array<long, 3>;

// Adds the points (in order) and the triangles given as point indices to surface `surface` of the main
// feature (made as needed); returns the points.
inline std::vector<MStlPoint*> AddMesh(MStlBase& mesh, std::vector<Corner> const& points,
                                       std::vector<std::array<int, 3>> const& triangles,
                                       unsigned long surface = 0)
{
    std::vector<MStlPoint*> p;
    for (Corner const& c : points)
        p.push_back(mesh.GetPointList().AddPoint(c[0], c[1], c[2], true));
    for (auto const& t : triangles)
        mesh.AddTriangle(p[t[0]], p[t[1]], p[t[2]], surface);
    return p;
}

// The eight corners of a cube of edge `a` whose lowest corner is `at`: the bottom face counter-clockwise
// seen from above, then the top face.
inline std::vector<Corner> CubeCorners(long a, Corner at = {0, 0, 0})
{
    std::vector<Corner> pts = {{0, 0, 0}, {a, 0, 0}, {a, a, 0}, {0, a, 0},
                               {0, 0, a}, {a, 0, a}, {a, a, a}, {0, a, a}};
    for (Corner& c : pts)
        for (int i = 0; i < 3; ++i)
            c[i] += at[i];
    return pts;
}

// The 12 outward-oriented triangles of a cube, two per face, as indices into CubeCorners.
inline std::vector<std::array<int, 3>> const& CubeTriangles()
{
    static std::vector<std::array<int, 3>> const tris = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                                         {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                                         {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    return tris;
}

// A closed, outward-oriented cube of edge `a` with 12 triangles, two per face.
inline std::vector<MStlPoint*> AddCube(MStlBase& mesh, long a, unsigned long surface = 0)
{
    return AddMesh(mesh, CubeCorners(a), CubeTriangles(), surface);
}

// The mesh points of a contour in order.
// A 4 x 4 sheet of unit squares (1000 apart) with two holes, squares (1, 1) and (2, 2), that touch at one
// corner. Points are numbered row by row: the touching corner is SheetPoint(2, 2). With `triangular`, only
// the lower right triangle of each of the two squares is left out: the holes are triangles.
inline int SheetPoint(int x, int y) { return y * 5 + x; }
inline std::vector<MStlPoint*> AddSheetWithTwoHolesTouchingAtACorner(MStlBase& mesh, bool triangular = false)
{
    std::vector<Corner> pts;
    for (long y = 0; y <= 4; ++y)
        for (long x = 0; x <= 4; ++x)
            pts.push_back({x * 1000, y * 1000, 0});
    std::vector<std::array<int, 3>> tris;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            bool const hole = (x == 1 && y == 1) || (x == 2 && y == 2);
            if (!hole)
                tris.push_back({SheetPoint(x, y), SheetPoint(x + 1, y), SheetPoint(x + 1, y + 1)});
            if (!hole || triangular)
                tris.push_back({SheetPoint(x, y), SheetPoint(x + 1, y + 1), SheetPoint(x, y + 1)});
        }
    return AddMesh(mesh, pts, tris);
}

inline std::vector<MStlPoint*> ContourPoints(MStlSurfaceBorderContour const* contour)
{
    std::vector<MStlPoint*> out;
    MStlSurfaceBorderPoint const* p = contour->GetFirstPoint();
    for (unsigned long i = 0; i < contour->GetNumPoints(); ++i, p = p->GetNext())
        out.push_back(p->GetStlPoint());
    return out;
}

using DirectedEdges = std::map<std::pair<MStlPoint*, MStlPoint*>, int>;

// The directed edges of every contour (a closed contour includes its closing edge), with multiplicity.
inline DirectedEdges ContourEdges(MStlSurfaceBorder const& border)
{
    DirectedEdges edges;
    for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        auto pts = ContourPoints(c);
        for (std::size_t i = 0; i + 1 < pts.size() || (c->IsClosed() && i < pts.size()); ++i)
            ++edges[{pts[i], pts[(i + 1) % pts.size()]}];
    }
    return edges;
}

// Checks that a contour's chain is cyclic and consistent with its count, and that each point is listed in
// its mesh point's curve information.
inline ::testing::AssertionResult ContourIsConsistent(MStlSurfaceBorderContour const* contour)
{
    MStlSurfaceBorderPoint const* p = contour->GetFirstPoint();
    if (contour->GetNumPoints() == 0)
        return p == nullptr ? ::testing::AssertionSuccess()
                            : ::testing::AssertionFailure() << "empty with a point";
    for (unsigned long i = 0; i < contour->GetNumPoints(); ++i, p = p->GetNext())
    {
        if (p->GetNext()->GetPrevious() != p)
            return ::testing::AssertionFailure() << "broken link at " << i;
        if (p->GetContour() != contour)
            return ::testing::AssertionFailure() << "point " << i << " has another contour";
        if (p->GetStlPoint() != nullptr && p->GetStlPoint()->GetCurveInfo() == nullptr)
            return ::testing::AssertionFailure() << "point " << i << " missing from curve info";
    }
    if (p != contour->GetFirstPoint())
        return ::testing::AssertionFailure() << "chain does not close after the count";
    return ::testing::AssertionSuccess();
}
} // namespace TopologyTest
