// Flat-face search, smooth-region marking and sliver repair checked against CGAL (test-only; skipped when
// the build found no CGAL with Eigen).
#include "testsupport/CgalSurfaceMesh.h"
#include "editing/SliverSlab.h"

#include "triangles/data/editing/MStlFlatRegion.h"
#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include "common/shared/MInternalUnits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <CGAL/Eigen_diagonalize_traits.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/compute_normal.h>
#include <CGAL/Polygon_mesh_processing/connected_components.h>
#include <CGAL/Polygon_mesh_processing/shape_predicates.h>
#include <CGAL/Shape_detection/Region_growing/Region_growing.h>
#include <CGAL/Shape_detection/Region_growing/Region_growing_on_polygon_mesh.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/boost/graph/helpers.h>
#include <CGAL/linear_least_squares_fitting_3.h>

namespace
{
using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Mesh = CGAL::Surface_mesh<K::Point_3>;
using Face = Mesh::Face_index;
namespace PMP = CGAL::Polygon_mesh_processing;

constexpr double Pi = 3.14159265358979323846;

std::string Model(char const* name)
{
    return (std::filesystem::path(TREV_TESTDATA_DIR) / "stl" / name).string();
}

double UnitsPerMm() { return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm(); }

// Our mesh as a CGAL surface mesh on the same integer coordinates, with our triangle of every face.
struct Converted
{
    Mesh mesh;
    std::vector<MStlTriangle*> ours; // by face index
    std::map<MStlTriangle const*, Face> faces;
    bool complete = true;
};

Converted Convert(MStlBase& stl)
{
    Converted c;
    c.mesh = TrevTest::ToCgalSurfaceMesh<Mesh>(stl, [&](DLIST_ELEMENT<MStlTriangle>* node, Face f) {
        if (f == Mesh::null_face())
        {
            c.complete = false;
            return;
        }
        c.ours.push_back(&node->element);
        c.faces.emplace(&node->element, f);
    });
    return c;
}

std::vector<K::Vector_3> UnitNormals(Mesh const& mesh)
{
    std::vector<K::Vector_3> n;
    for (Face f : mesh.faces())
        n.push_back(PMP::compute_face_normal(f, mesh));
    return n;
}

// A maximal set of exactly coplanar, edge-connected faces, with the smallest angle (degrees) between its
// normal and the normal of a face beyond its edges (0 when it has an open edge).
struct PlanarFace
{
    std::vector<Face> faces;
    double bound = 180;
    bool disc = true; // one outline, no holes (Euler characteristic 1)
};

std::vector<PlanarFace> PlanarFaces(Mesh const& mesh)
{
    std::vector<K::Vector_3> const n = UnitNormals(mesh);
    std::vector<bool> taken(mesh.number_of_faces(), false);
    std::vector<PlanarFace> result;
    for (Face seed : mesh.faces())
    {
        if (taken[seed.idx()])
            continue;
        PlanarFace face;
        face.faces.push_back(seed);
        taken[seed.idx()] = true;
        double largestDot = -1;
        for (std::size_t i = 0; i < face.faces.size(); ++i)
            for (auto h : CGAL::halfedges_around_face(mesh.halfedge(face.faces[i]), mesh))
            {
                Face const o = mesh.face(mesh.opposite(h));
                if (o == Mesh::null_face())
                {
                    largestDot = 1;
                    continue;
                }
                double const dot = n[face.faces[i].idx()] * n[o.idx()];
                if (dot <= 1 - 1e-12)
                    largestDot = std::max(largestDot, dot);
                else if (!taken[o.idx()])
                {
                    taken[o.idx()] = true;
                    face.faces.push_back(o);
                }
            }
        face.bound = std::acos(std::min(1.0, largestDot)) * 180 / Pi;
        std::set<Mesh::Vertex_index> corners;
        std::set<Mesh::Edge_index> edges;
        for (Face f : face.faces)
            for (auto h : CGAL::halfedges_around_face(mesh.halfedge(f), mesh))
            {
                corners.insert(mesh.target(h));
                edges.insert(mesh.edge(h));
            }
        face.disc = static_cast<long>(corners.size()) - static_cast<long>(edges.size()) +
                        static_cast<long>(face.faces.size()) == 1;
        result.push_back(std::move(face));
    }
    return result;
}

// Takes only the seed it holds: region growing from that one face.
struct OneSeed
{
    using key_type = std::size_t;
    using value_type = std::size_t;
    using reference = std::size_t;
    using category = boost::readable_property_map_tag;
    std::size_t seed;
    friend std::size_t get(OneSeed const& s, std::size_t i) { return i == 0 ? s.seed : std::size_t(-1); }
};

struct CgalRegion
{
    std::set<Face> faces;
    K::Plane_3 plane;
};

// CGAL's mesh region growing with the least-squares plane region from `seed`, and the plane that region
// ends with (fitted to all corners of its faces, as the region type does).
CgalRegion GrowWithCgal(Mesh const& mesh, Face seed, double distance, double degrees)
{
    using Neighbours = CGAL::Shape_detection::Polygon_mesh::One_ring_neighbor_query<Mesh>;
    using Region = CGAL::Shape_detection::Polygon_mesh::Least_squares_plane_fit_region<K, Mesh>;
    using Growing = CGAL::Shape_detection::Region_growing<Mesh::Face_range, Neighbours, Region, OneSeed>;
    Neighbours neighbours(mesh);
    Region region(mesh, distance, degrees, 1, get(CGAL::vertex_point, mesh));
    Mesh::Face_range const faces = mesh.faces(); // the grower keeps a reference to its range
    Growing growing(faces, neighbours, region, OneSeed{seed.idx()});
    std::vector<std::vector<std::size_t>> regions;
    growing.detect(std::back_inserter(regions));
    CgalRegion r;
    if (regions.empty())
        return r;
    std::vector<K::Point_3> corners;
    for (std::size_t i : regions.front())
    {
        Face const f(static_cast<Mesh::size_type>(i));
        r.faces.insert(f);
        for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
            corners.push_back(mesh.point(v));
    }
    K::Point_3 centroid;
    CGAL::linear_least_squares_fitting_3(corners.begin(), corners.end(), r.plane, centroid,
                                         CGAL::Dimension_tag<0>(), K(),
                                         CGAL::Eigen_diagonalize_traits<double, 3>());
    return r;
}

std::set<Face> Marked(Converted const& c)
{
    std::set<Face> marked;
    for (auto const& [t, f] : c.faces)
        if (t->IsMarked())
            marked.insert(f);
    return marked;
}

char const* const Models[] = {"openscad_csg_ascii.stl", "openscad_example002_ascii.stl",
                              "openscad_example004_ascii.stl"};

// From a seed on every flat face bounded by edges sharper than 10 degrees, the flat-face search and CGAL's
// region growing (10 mm, 10 degrees) give the same plane, and CGAL's region is that face. Where every
// bounding edge is sharper than 20 degrees the search marks exactly that face too. Between 10 and 20
// degrees it may take a neighbour as well: it tests a new point against the plane refitted with that
// point, which leans towards it by up to half the edge angle (CGAL tests a face against the plane of
// the region before it), so there the marked set holds CGAL's region.
TEST(CgalReference, FlatFaceSearchMarksCgalsLeastSquaresPlaneRegion)
{
    double const tolerance = 10 * UnitsPerMm();
    std::size_t sharp = 0, moderate = 0, moderateSame = 0, holed = 0;
    for (char const* name : Models)
    {
        MStlBase stl;
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&stl, Model(name))) << name;
        stl.UpdateNormals(true);
        Converted c = Convert(stl);
        ASSERT_TRUE(c.complete) << name;
        for (PlanarFace const& face : PlanarFaces(c.mesh))
        {
            if (face.bound <= 10)
                continue;
            // A seed inside the face, not always its first triangle.
            Face const seed = face.faces[face.faces.size() / 2];
            std::string const where = std::string(name) + " seed " + std::to_string(seed.idx());
            stl.UnMark();
            MMPlaneEq<double> const plane =
                ZOEK_VLAK(&stl, c.ours[seed.idx()], static_cast<long>(tolerance),
                          static_cast<float>(std::cos(10 * Pi / 180)), 0, true, true);
            CgalRegion const reference = GrowWithCgal(c.mesh, seed, tolerance, 10);
            EXPECT_EQ(reference.faces, std::set<Face>(face.faces.begin(), face.faces.end())) << where;
            std::set<Face> const marked = Marked(c);
            if (!face.disc)
            {
                // A face with a hole: the border grower keeps one outline and cannot close a ring.
                ++holed;
                EXPECT_TRUE(std::includes(reference.faces.begin(), reference.faces.end(), marked.begin(), marked.end()))
                    << where;
                continue;
            }
            if (face.bound > 20)
            {
                ++sharp;
                EXPECT_EQ(marked, reference.faces) << where;
            }
            else
            {
                ++moderate;
                moderateSame += marked == reference.faces ? 1 : 0;
                EXPECT_TRUE(std::includes(marked.begin(), marked.end(), reference.faces.begin(), reference.faces.end()))
                    << where;
                if (marked != reference.faces)
                    continue; // the plane then is that of the larger region
            }
            K::Vector_3 n = reference.plane.orthogonal_vector();
            double const length = std::sqrt(n.squared_length());
            n = n / length;
            double const sign = n * PMP::compute_face_normal(seed, c.mesh) < 0 ? -1 : 1;
            EXPECT_NEAR(plane.A(), sign * n.x(), 1e-9) << where;
            EXPECT_NEAR(plane.B(), sign * n.y(), 1e-9) << where;
            EXPECT_NEAR(plane.C(), sign * n.z(), 1e-9) << where;
            EXPECT_NEAR(plane.D(), sign * reference.plane.d() / length, 1e-6 * tolerance) << where;
        }
    }
    EXPECT_GE(sharp, 20u);
    std::printf("flat faces without holes bounded by edges sharper than 20 degrees: %zu, the same region on all; "
                "between 10 and 20 degrees: %zu, the same region on %zu; faces with holes: %zu\n",
                sharp, moderate, moderateSame, holed);
}

// The smooth-region walk marks the seed's component of CGAL's connected components once every edge
// whose two faces' normals differ by more than the angle is constrained.
TEST(CgalReference, SurfaceNeighbourWalkMarksTheSeedsConstrainedComponent)
{
    for (char const* name : Models)
    {
        MStlBase stl;
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&stl, Model(name))) << name;
        stl.UpdateNormals(true);
        Converted c = Convert(stl);
        ASSERT_TRUE(c.complete) << name;
        std::vector<K::Vector_3> const n = UnitNormals(c.mesh);
        for (double degrees : {5.0, 20.0, 50.0})
        {
            double const minCosine = std::cos(degrees * Pi / 180);
            auto constrained = c.mesh.add_property_map<Mesh::Edge_index, bool>("e:constrained", false).first;
            for (auto e : c.mesh.edges())
            {
                auto const h = c.mesh.halfedge(e);
                Face const a = c.mesh.face(h), b = c.mesh.face(c.mesh.opposite(h));
                constrained[e] = a == Mesh::null_face() || b == Mesh::null_face() || n[a.idx()] * n[b.idx()] < minCosine;
            }
            auto component = c.mesh.add_property_map<Face, std::size_t>("f:component", 0).first;
            std::size_t const components =
                PMP::connected_components(c.mesh, component, CGAL::parameters::edge_is_constrained_map(constrained));
            // One seed in each of up to 12 components, spread over the mesh.
            std::set<std::size_t> tried;
            std::size_t const step = std::max<std::size_t>(1, c.mesh.number_of_faces() / 97);
            for (std::size_t i = 0; i < c.mesh.number_of_faces() && tried.size() < 12; i += step)
            {
                Face const seed(static_cast<Mesh::size_type>(i));
                if (!tried.insert(component[seed]).second)
                    continue;
                stl.UnMark();
                stl.GetMarkTriangles().MarkAllSurfaceNeighboursOf(*c.ours[i], 0, static_cast<float>(minCosine), true);
                std::set<Face> expected;
                for (Face f : c.mesh.faces())
                    if (component[f] == component[seed])
                        expected.insert(f);
                EXPECT_EQ(Marked(c), expected) << name << ", " << degrees << " degrees, seed " << i;
            }
            EXPECT_GE(tried.size(), std::min<std::size_t>(components, 2)) << name;
            c.mesh.remove_property_map(component);
            c.mesh.remove_property_map(constrained);
        }
    }
}

std::size_t CountDegenerate(Mesh const& mesh)
{
    std::size_t n = 0;
    for (Face f : mesh.faces())
        n += PMP::is_degenerate_triangle_face(f, mesh) ? 1 : 0;
    return n;
}

// After the repair, CGAL finds no degenerate face in closed meshes that had slivers: the generated slab
// and an OpenSCAD model given slivers on triangles spread over it. The meshes stay closed.
TEST(CgalReference, RepairedMeshesHaveNoDegenerateFace)
{
    struct Case
    {
        char const* name;
        std::size_t slivers;
    };
    for (Case const& k : {Case{"slab", 30}, Case{"openscad_example004_ascii.stl", 25}, Case{"openscad_csg_ascii.stl", 40}})
    {
        MStlBase stl;
        if (std::string(k.name) == "slab")
            SliverSlab::Build(stl, 12, 20000, static_cast<int>(k.slivers));
        else
        {
            ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&stl, Model(k.name))) << k.name;
            std::vector<DLIST_ELEMENT<MStlTriangle>*> nodes;
            stl.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { nodes.push_back(node); });
            std::size_t made = 0;
            for (std::size_t i = 0; i < nodes.size() && made < k.slivers; i += nodes.size() / (2 * k.slivers))
                made += SliverSlab::AddSliver(stl, nodes[i]) ? 1 : 0;
            ASSERT_EQ(made, k.slivers) << k.name;
            stl.UpdateNormals(true);
        }
        Converted before = Convert(stl);
        ASSERT_TRUE(before.complete) << k.name;
        ASSERT_TRUE(CGAL::is_closed(before.mesh)) << k.name;
        EXPECT_EQ(CountDegenerate(before.mesh), k.slivers) << k.name;
        stl.RecalculateNormals(true);
        Converted after = Convert(stl);
        ASSERT_TRUE(after.complete) << k.name;
        EXPECT_TRUE(CGAL::is_closed(after.mesh)) << k.name;
        EXPECT_EQ(CountDegenerate(after.mesh), 0u) << k.name;
    }
}
} // namespace
