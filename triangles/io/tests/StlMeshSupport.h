#pragma once

// Helpers of the tests that read STL files into meshes and write meshes, whatever their storage.
#include "StlTestSupport.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlRawTriangleStlBase.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

namespace StlTest
{

// One mesh triangle as plain values: corners in internal units and the colour value.
struct Facet
{
    std::array<long, 9> corners;
    unsigned int color;
    bool operator==(Facet const&) const = default;
};

inline void PrintTo(Facet const& f, std::ostream* os)
{
    *os << "(" << f.corners[0] << "," << f.corners[1] << "," << f.corners[2] << "... colour " << std::hex
        << f.color << std::dec << ")";
}

inline std::vector<Facet> Facets(MStlBase const& mesh)
{
    std::vector<Facet> out;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        Facet f{};
        for (int i = 0; i < 3; ++i)
            for (int a = 0; a < 3; ++a)
                f.corners[3 * i + a] = node->element.GetPoint(i)->Get(a);
        MStlColor const c = node->element.GetColor();
        f.color = c.IsDefined() ? c.GetValue() : 0x80000000u;
        out.push_back(f);
    });
    return out;
}

inline void AddCube(MStlBase& mesh, MStlSurface* surface, long x, long size)
{
    for (auto const& t : Cube(x, 0, 0, size))
    {
        MStlPoint* p[3];
        for (int i = 0; i < 3; ++i)
            p[i] = mesh.AddPoint(t.corners[i].x, t.corners[i].y, t.corners[i].z, false);
        mesh.AddTriangle(p[0], p[1], p[2], surface);
    }
}

// Runs a whole target run of the given triangles with optional surface names.
inline void Feed(IStlRawTriangleTarget& target, std::vector<MStlRawTriangle> const& triangles,
                 bool withColors, std::vector<std::string> const& names = {})
{
    MStlRawTrianglesContext context;
    context.withColors = withColors;
    context.countKnown = true;
    context.numberOfTriangles = triangles.size();
    target.StartAddingTriangles(context);
    std::size_t const groups = std::max<std::size_t>(1, names.size());
    for (std::size_t g = 0; g < groups; ++g)
    {
        if (!names.empty())
        {
            EXPECT_TRUE(target.AddSurface(names[g]));
        }
        for (std::size_t i = g; i < triangles.size(); i += groups)
            target.AddTriangle(triangles[i], MStlFileTriangle());
    }
    target.StopAddingTriangles();
}

// The storages a mesh can be read into and written from.
inline std::vector<MStlHybrid::MState> ReadableStorages()
{
    return {MStlHybrid::Standard, MStlHybrid::Compact, MStlHybrid::OnDisk};
}

// Brings an empty mesh into the storage.
inline void PutInStorage(MStlBase& mesh, MStlHybrid::MState storage)
{
    mesh.GetHybrid().SwitchTo(storage);
    ASSERT_EQ(storage, mesh.GetHybrid().GetState());
}

// The triangles of a mesh in any storage, in the order its raw-triangle source gives them (their
// colours are not part of it).
inline std::vector<MStlRawTriangle> StorageTriangles(MStlBase const& mesh)
{
    MStlRawTriangleSourceStlBase source(&mesh);
    MStlRawTrianglesContext context;
    std::vector<MStlRawTriangle> out;
    EXPECT_TRUE(source.StartGeneratingTriangles(context));
    MStlRawTriangle raw;
    MStlFileTriangle file;
    while (source.GenerateTriangle(raw, file))
        out.push_back(raw);
    source.StopGeneratingTriangles();
    EXPECT_TRUE(context.countKnown);
    EXPECT_EQ(out.size(), context.numberOfTriangles);
    EXPECT_EQ("", source.GetStorageError());
    return out;
}

// The corners of every triangle of a mesh in any storage, in source order.
inline std::vector<std::array<long, 9>> StorageCorners(MStlBase const& mesh)
{
    std::vector<std::array<long, 9>> out;
    for (MStlRawTriangle const& t : StorageTriangles(mesh))
    {
        std::array<long, 9> c;
        for (int i = 0; i < 3; ++i)
        {
            c[3 * i] = t.corners[i].x;
            c[3 * i + 1] = t.corners[i].y;
            c[3 * i + 2] = t.corners[i].z;
        }
        out.push_back(c);
    }
    return out;
}

} // namespace StlTest
