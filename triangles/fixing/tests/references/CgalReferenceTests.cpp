// Raycast hits and repaired orientations checked against CGAL (test-only; skipped when the build found no
// CGAL).
#include "testsupport/CgalSurfaceMesh.h"
#include "FixingTestSupport.h"
#include "triangles/fixing/MStlBaseOperatorFixNormals.h"
#include "triangles/fixing/MStlBaseOperatorRaycast.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Surface_mesh.h>

using IO = TrevSDK::Triangles::IO::MStlBaseFileUtilities;
using P = MMPoint3d<double>;

namespace
{
std::string Model(char const* name) { return (std::filesystem::path(TREV_TESTDATA_DIR) / "stl" / name).string(); }
} // namespace

// Each random line is intersected twice, by the caster and by a CGAL tree over the same corners,
// and the two hit lists are compared triangle by triangle in order along the line.
TEST(CgalReference, RaycastHitsMatchTheAabbTreeInCountOrderAndFacing)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Triangles = std::vector<K::Triangle_3>;
    using Primitive = CGAL::AABB_triangle_primitive<K, Triangles::const_iterator>;
    using Tree = CGAL::AABB_tree<CGAL::AABB_traits<K, Primitive>>;
    MStlBase mesh;
    ASSERT_TRUE(IO::ReadStlMM(&mesh, Model("openscad_csg_ascii.stl")));
    Triangles triangles;
    // Filled in step with `triangles`, so one index names the same triangle in both. The tree's
    // primitives are iterators into `triangles`, which therefore must not grow once the tree is
    // built.
    std::vector<MStlTriangle*> ours;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        P a = node->element.GetVertex(0), b = node->element.GetVertex(1), c = node->element.GetVertex(2);
        triangles.emplace_back(K::Point_3(a.x, a.y, a.z), K::Point_3(b.x, b.y, b.z), K::Point_3(c.x, c.y, c.z));
        ours.push_back(&node->element);
    });
    Tree tree(triangles.begin(), triangles.end());
    // The distributions below read these bounds, so they have to be current first; the origins
    // then fall within the mesh's bounding box.
    mesh.UpdateExtremes(false);
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> x(mesh.GetXMin(), mesh.GetXMax()), y(mesh.GetYMin(), mesh.GetYMax()),
        z(mesh.GetZMin(), mesh.GetZMax()), d(-1, 1);
    int withHits = 0;
    // The generator runs on between the two passes, so the tree path gets 300 further rays, not a
    // repeat of the first 300.
    for (bool treePath : {false, true})
        for (int ray = 0; ray < 300; ++ray)
        {
            P const o(x(rng), y(rng), z(rng)), dir(d(rng), d(rng), d(rng));
            MStlBaseOperatorRaycast caster;
            caster.SetUseMeshQueriesRaycast(treePath);
            caster.SetStl(&mesh);
            caster.SetRay(o, dir);
            caster.Operate();
            std::vector<std::pair<double, MStlTriangle*>> reference;
            std::vector<Tree::Primitive_id> hit;
            // A full line, not a ray, because the caster also reports hits behind the origin. The
            // tree returns them in no particular order, hence the sort below.
            tree.all_intersected_primitives(K::Line_3(K::Point_3(o.x, o.y, o.z), K::Vector_3(dir.x, dir.y, dir.z)),
                                            std::back_inserter(hit));
            for (auto id : hit)
            {
                MStlTriangle* t = ours[static_cast<std::size_t>(id - triangles.begin())];
                P const n = (t->GetVertex(1) - t->GetVertex(0)).Cross(t->GetVertex(2) - t->GetVertex(0));
                // Signed parameter of the hit in units of `dir`, negative behind the origin. For a
                // plane z = 5, an origin at z = 2 and a direction with z = 0.5 it is 3 / 0.5 = 6.
                // The length of `n` cancels out, and `dir` need not be normalised to give the
                // right order.
                double const s = n.Dot(t->GetVertex(0) - o) / n.Dot(dir);
                reference.emplace_back(s, t);
            }
            std::sort(reference.begin(), reference.end());
            auto const& result = *caster.GetResult();
            // Has to stop the test on a mismatch, since the loop below indexes `reference` by the
            // position in `result`.
            ASSERT_EQ(result.size(), reference.size()) << "ray " << ray << (treePath ? " (tree)" : "");
            std::size_t k = 0;
            for (auto const& h : result)
            {
                EXPECT_EQ(h.triangle, reference[k].second) << "ray " << ray << " hit " << k;
                P const n = (h.triangle->GetVertex(1) - h.triangle->GetVertex(0))
                                .Cross(h.triangle->GetVertex(2) - h.triangle->GetVertex(0));
                EXPECT_EQ(h.isAlongRay, n.Dot(dir) > 0 ? 1 : 0);
                ++k;
            }
            withHits += !reference.empty();
        }
    // Keeps the comparison from passing on empty lists: more than 200 of the 600 lines must meet
    // the mesh.
    EXPECT_GT(withHits, 200);
}

TEST(CgalReference, RepairedModelsAreOutwardOriented)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<K::Point_3>;
    for (char const* name : {"openscad_example002_ascii.stl", "openscad_example004_binary.stl", "sphere_binary.stl"})
    {
        MStlBase mesh;
        ASSERT_TRUE(IO::ReadStlMM(&mesh, Model(name)));
        FixingTest::FlipPatches(mesh, 0.05, 12, 23);
        // About 95% of the triangles now face inward, so making neighbours agree is not enough to
        // pass; the shells must also end up with positive volume.
        mesh.Invert(); // and the whole part inside out
        MStlBaseOperatorFixNormals fix;
        fix.SetStl(&mesh);
        fix.AddMode(MStlBaseOperatorFixNormals::EdgeBased | MStlBaseOperatorFixNormals::ShellPositiveVolume, false);
        fix.SetEdgeTolerances(10, 10, 30.0, 1);
        fix.Operate(nullptr);
        Mesh sm = TrevTest::ToCgalSurfaceMesh<Mesh>(mesh);
        // Outward orientation is only defined for a closed mesh, so this must hold before the next
        // check is called.
        ASSERT_TRUE(CGAL::is_closed(sm)) << name;
        EXPECT_TRUE(CGAL::Polygon_mesh_processing::is_outward_oriented(sm)) << name;
    }
}
