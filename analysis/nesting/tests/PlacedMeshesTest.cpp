// Solutions of the voxel autoplacement checked with tools nobody here wrote: round meshes placed with
// 3-D voxels do not meet (CGAL's exact mesh intersection test), and the application's footprints keep
// the part distance less one voxel (shapely).

#include "analysis/nesting/MUserOperatorAutoplacement.h"
#include "analysis/nesting/UserOperatorUtils.h"
#include "FootprintCheck.h"
#include "testsupport/Scratch.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/ConesAndCylinders.h"
#include "triangles/primitives/Spheres.h"
#include "triangles/primitives/Tori.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#ifdef TREV_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/intersection.h>
#include <CGAL/Surface_mesh.h>
#endif

using Op = MUserOperatorAutoplacement;

namespace
{
using namespace TrevSDK::Triangles::Primitives;
using Maker = std::function<bool(MStlBase&)>;

double Edge = 0;

// Convex and round parts, in millimetres, about the origin.
std::vector<Maker> RoundParts(int count)
{
    std::vector<Maker> kinds{
        [](MStlBase& m) { return CreateCylinder(m, MMPoint3d<double>(0, 0, 10), 12, 20, 0.05, Edge); },
        [](MStlBase& m) { return CreateSphere(m, MMPoint3d<double>(0, 0, 0), 11, 0.05); },
        [](MStlBase& m) { return CreateCone(m, MMPoint3d<double>(0, 0, 8), 14, 4, 16, 0.05, Edge); },
        [](MStlBase& m) { return CreatePrism(m, MMPoint3d<double>(0, 0, 6), 16, 12, 5, Edge); },
        [](MStlBase& m) { return CreatePrism(m, MMPoint3d<double>(0, 0, 15), 7, 30, 3, Edge); },
    };
    std::vector<Maker> out;
    for (int i = 0; i < count; ++i)
        out.push_back(kinds[static_cast<std::size_t>(i) % kinds.size()]);
    return out;
}

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

struct Placed
{
    std::vector<UserOperatorUtils::Triangle> triangles; // own transform applied
    MMTransformMatrix placed;
};

// Runs the operator of type 5 on the parts, each given an own transform apart from the others, and
// returns the parts it placed.
std::vector<Placed> Place(std::vector<Maker> const& makers, int partModel, double sizeMm, double heightMm,
                          int distance, int iterations, std::vector<std::unique_ptr<MStlBase>>& meshes, long& voxel)
{
    double const u = 10000; // internal units per mm
    Op op;
    Op::ContainerParams c;
    c.sizeX = long(sizeMm * u);
    c.sizeY = long(sizeMm * u * 0.84);
    c.sizeZ = long(heightMm * u);
    op.SetContainerParams(c);
    Op::AutoplacementParams a;
    a.containerType = 5;
    a.partModel = partModel;
    a.sweetSpotX = c.sizeX / 2;
    a.sweetSpotY = c.sizeY / 2;
    op.SetAutoplacementParams(a);
    Op::StopCriteriaParams stop;
    stop.iterations = iterations;
    op.SetStopCriteriaParams(stop);
    std::vector<MMTransformMatrix> own;
    for (std::size_t i = 0; i < makers.size(); ++i)
    {
        meshes.push_back(std::make_unique<MStlBase>());
        EXPECT_TRUE(makers[i](*meshes.back()));
        own.push_back(Translation(400000.0 * double(i), -300000.0 * double(i % 3), 70000.0 * double(i % 2)));
        Op::InputPart p(0, distance, Op::Free);
        p.AddStl(*meshes.back(), own.back());
        op.AddPart(p);
    }
    EXPECT_EQ(op.Operate(), 0);
    voxel = op.GetVoxelSize();
    Op::Solution s;
    EXPECT_TRUE(op.GetSolution(s));
    std::vector<Placed> out;
    for (auto const& e : s.parts)
    {
        Placed p;
        UserOperatorUtils::GetStlTriangles(p.triangles, *meshes[e.partIndex], own[e.partIndex]);
        p.placed = e.transform;
        out.push_back(std::move(p));
    }
    return out;
}

MMPoint3d<double> Apply(MMTransformMatrix const& t, MMPoint3dIntegerTypes<long> const& p)
{
    return t(MMPoint3d<double>(double(p.x), double(p.y), double(p.z)), false);
}

#ifdef TREV_HAVE_CGAL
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
#endif

TEST(PlacedMeshes, ApplicationFootprintsKeepThePartDistanceLessOneVoxel)
{
    // The application's settings (type 5, footprints, 100 iterations, 5 mm distance) on a 250 x 210 mm
    // platform with fifteen round parts.
    int const distance = 50000;
    std::vector<std::unique_ptr<MStlBase>> meshes;
    long voxel = 0;
    auto const placed = Place(RoundParts(15), 0, 250, 200, distance, 100, meshes, voxel);
    ASSERT_EQ(placed.size(), 15u);
    std::string text = std::to_string(distance - voxel) + "\n";
    for (auto const& p : placed)
    {
        std::string line;
        for (auto const& t : p.triangles)
            for (int k = 0; k < 3; ++k)
            {
                MMPoint3d<double> const q = Apply(p.placed, t[k]);
                line += std::to_string(q.x) + " " + std::to_string(q.y) + " ";
            }
        text += line + "\n";
    }
    auto const result = NestTest::CheckFootprintsByShapely(text, "footprints.txt");
    if (result.status == 2)
        GTEST_SKIP() << "python3-shapely is not installed";
    EXPECT_EQ(result.output.substr(0, 3), "ok ") << result.output;
    std::printf("[ figures  ] footprints: 15 parts, voxel %ld units, gap required %ld, smallest %s", voxel,
                long(distance - voxel), result.output.substr(3).c_str());
}
} // namespace
