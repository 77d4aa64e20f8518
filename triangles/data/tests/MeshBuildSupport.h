#pragma once

#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace MeshBuild
{
using Facet = std::array<std::array<double, 3>, 3>; // corners in millimetres

// Reads the facets of a binary or ASCII STL file (binary when the size matches the count); empty on
// failure. A small reader of its own so that these tests do not depend on the STL import library.
inline std::vector<Facet> ReadStl(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<Facet> facets;
    if (bytes.size() >= 84)
    {
        std::uint32_t n = 0;
        std::memcpy(&n, bytes.data() + 80, 4);
        if (bytes.size() == 84 + 50ull * n)
        {
            for (std::uint32_t i = 0; i < n; ++i)
            {
                Facet f;
                for (int c = 0; c < 3; ++c)
                    for (int a = 0; a < 3; ++a)
                    {
                        float v = 0;
                        std::memcpy(&v, bytes.data() + 84 + 50ull * i + 12 + 12 * c + 4 * a, 4);
                        f[c][a] = v;
                    }
                facets.push_back(f);
            }
            return facets;
        }
    }
    std::istringstream text(bytes);
    std::string word;
    Facet f;
    int corner = 0;
    while (text >> word)
        if (word == "vertex")
        {
            text >> f[corner][0] >> f[corner][1] >> f[corner][2];
            if (++corner == 3)
            {
                facets.push_back(f);
                corner = 0;
            }
        }
    return facets;
}

// Adds the facets to the mesh's main surface through its coordinate form (equal corners share a point).
inline void AddFacets(MStlBase& mesh, std::vector<Facet> const& facets)
{
    double const f = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    for (Facet const& t : facets)
    {
        long c[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                c[k][a] = std::lround(t[k][a] * f);
        mesh.AddTriangle(c[0], c[1], c[2], static_cast<MStlSurface*>(nullptr));
    }
}

// An axis-parallel cube of edge `size` (internal units) at `origin`, outward oriented, 12 triangles.
inline void AddCube(MStlBase& mesh, long x, long y, long z, long size, MStlSurface* surface = nullptr)
{
    long const v[8][3] = {
        {x, y, z},        {x + size, y, z},        {x + size, y + size, z},        {x, y + size, z},
        {x, y, z + size}, {x + size, y, z + size}, {x + size, y + size, z + size}, {x, y + size, z + size}};
    int const f[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    MStlPoint* p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = mesh.AddPoint(v[i][0], v[i][1], v[i][2], false);
    for (auto const& t : f)
        mesh.AddTriangle(p[t[0]], p[t[1]], p[t[2]], surface);
}

// Number of groups of triangles connected through shared points.
inline unsigned long CountShells(MStlBase const& mesh)
{
    std::unordered_map<MStlPoint const*, std::size_t> ids;
    std::vector<std::size_t> parent;
    auto find = [&](std::size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    auto id = [&](MStlPoint const* p) {
        auto [it, added] = ids.emplace(p, parent.size());
        if (added)
            parent.push_back(parent.size());
        return it->second;
    };
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        std::size_t const a = find(id(node->element.GetPoint(0)));
        for (int k = 1; k < 3; ++k)
        {
            std::size_t const b = find(id(node->element.GetPoint(k)));
            if (a != b)
                parent[b] = a;
        }
    });
    unsigned long shells = 0;
    for (std::size_t i = 0; i < parent.size(); ++i)
        shells += find(i) == i ? 1 : 0;
    return shells;
}
} // namespace MeshBuild
