#pragma once
// Box meshes for the nesting operator tests, and the placed boxes they end up in.

#include "math/mathcore/MMTransformMatrix.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace NestTest
{

inline MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

/// Box meshes [0, size], kept alive for the operator.
struct BoxMeshes
{
    explicit BoxMeshes(std::vector<std::array<long, 3>> const& s) : sizes(s)
    {
        for (auto const& b : s)
        {
            meshes.push_back(std::make_unique<MStlBase>());
            TrevTest::AddBox(*meshes.back(), 0, 0, 0, b[0], b[1], b[2]);
        }
    }
    /// The box {xmin, xmax, ymin, ymax, zmin, zmax} of mesh i's corners, each mapped by `map`.
    template <typename Map> std::array<double, 6> Bounds(std::size_t i, Map const& map) const
    {
        std::array<double, 6> b{1e300, -1e300, 1e300, -1e300, 1e300, -1e300};
        for (int c = 0; c < 8; ++c)
        {
            MMPoint3d<double> const q = map(MMPoint3d<double>(c & 1 ? sizes[i][0] : 0, c & 2 ? sizes[i][1] : 0, c & 4 ? sizes[i][2] : 0));
            for (int a = 0; a < 3; ++a)
            {
                b[2 * a] = std::min(b[2 * a], q[a]);
                b[2 * a + 1] = std::max(b[2 * a + 1], q[a]);
            }
        }
        return b;
    }
    std::vector<std::array<long, 3>> sizes;
    std::vector<std::unique_ptr<MStlBase>> meshes;
};

/// The largest axis gap between two boxes; negative when their interiors overlap.
inline double Gap(std::array<double, 6> const& a, std::array<double, 6> const& b)
{
    double g = -1e300;
    for (int k = 0; k < 3; ++k)
        g = std::max({g, a[2 * k] - b[2 * k + 1], b[2 * k] - a[2 * k + 1]});
    return g;
}

} // namespace NestTest
