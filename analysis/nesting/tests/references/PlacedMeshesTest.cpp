// Solutions of the voxel autoplacement checked with CGAL's exact mesh intersection test: round meshes
// placed with 3-D voxels do not meet.

#include "PlacedMeshesSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <tuple>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Surface_mesh.h>

using namespace PlacedTest;

namespace
{
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<K::Point_3>;

// The placed part as a closed surface mesh, vertices shared between its triangles.
Mesh ToSurface(Placed const& part)
{
    Mesh mesh;
    std::map<std::tuple<long, long, long>, Mesh::Vertex_index> vertices;
    auto vertex = [&](MMPoint3dIntegerTypes<long> const& p) {
        auto const key = std::make_tuple(p.x, p.y, p.z);
        auto it = vertices.find(key);
        if (it == vertices.end())
        {
            MMPoint3d<double> const q = Apply(part.placed, p);
            it = vertices.emplace(key, mesh.add_vertex(K::Point_3(q.x, q.y, q.z))).first;
        }
        return it->second;
    };
    for (auto const& t : part.triangles)
        mesh.add_face(vertex(t[0]), vertex(t[1]), vertex(t[2]));
    return mesh;
}

TEST(PlacedMeshes, RoundPartsPlacedInThreeDimensionsDoNotMeet)
{
    // Eleven round parts in a box that takes them only stacked and packed; part distance 0.
    std::vector<std::unique_ptr<MStlBase>> meshes;
    long voxel = 0;
    auto const placed = Place(RoundParts(11), 2, 70, 60, 0, 10, meshes, voxel);
    ASSERT_GE(placed.size(), 8u);
    std::vector<Mesh> surfaces;
    for (auto const& p : placed)
    {
        surfaces.push_back(ToSurface(p));
        ASSERT_TRUE(CGAL::is_closed(surfaces.back()));
    }
    // The test sees a meeting: a part meets a copy of itself moved by half a millimetre.
    Placed moved = placed[0];
    moved.placed.PreMultiply(Translation(5000, 0, 0));
    EXPECT_TRUE(CGAL::Polygon_mesh_processing::do_intersect(surfaces[0], ToSurface(moved)));
    int meeting = 0;
    for (std::size_t i = 0; i < surfaces.size(); ++i)
        for (std::size_t j = i + 1; j < surfaces.size(); ++j)
        {
            bool const meet = CGAL::Polygon_mesh_processing::do_intersect(surfaces[i], surfaces[j]);
            meeting += meet;
            EXPECT_FALSE(meet) << "parts " << i << " and " << j;
        }
    std::printf("[ figures  ] 3-D voxels: %zu of 11 round parts placed (voxel %ld units), %d pairs meet\n",
                placed.size(), voxel, meeting);
}
} // namespace
