// Holes punched into closed models and closed by the fixer operator get as many triangles as CGAL's hole
// triangulation gives them.
#include "testsupport/CgalSurfaceMesh.h"
#include "editing/FixerTestSupport.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/io/MStlBaseFileUtilities.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/triangulate_hole.h>
#include <CGAL/Surface_mesh.h>

namespace
{
using FixerTest::AttachFixer;
using FixerTest::Model;
using FixerTest::PunchFlatQuads;

// The number of triangles CGAL's hole triangulation gives the mesh's holes.
unsigned long CgalFilledCount(MStlBase& mesh)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<K::Point_3>;
    // The holes are filled in this converted mesh, so the MStlBase passed in keeps its own holes.
    Mesh sm = TrevTest::ToCgalSurfaceMesh<Mesh>(mesh);
    // Collected before any filling, because triangulate_hole adds halfedges to the mesh that this
    // loop walks over.
    std::vector<Mesh::Halfedge_index> borders;
    for (auto h : sm.halfedges())
        if (sm.is_border(h))
            borders.push_back(h);
    std::set<Mesh::Halfedge_index> done;
    for (auto h : borders)
    {
        // A hole is listed once per border halfedge. For a hole of four edges the first entry
        // fills it and the other three are skipped here.
        if (done.count(h) || !sm.is_border(h))
            continue;
        // The loop must be recorded before filling: afterwards h bounds a new triangle, and
        // walking round its face would reach just three halfedges.
        for (auto g : CGAL::halfedges_around_face(h, sm))
            done.insert(g);
        std::vector<Mesh::Face_index> faces;
        CGAL::Polygon_mesh_processing::triangulate_hole(sm, h, std::back_inserter(faces));
    }
    // Counts the original faces plus the added ones, to match GetNumTriangles.
    return sm.number_of_faces();
}

TEST(FixerOutsideChecks, ClosedOpenScadModelsMatchCgalsTriangleCount)
{
    for (char const* name : {"openscad_csg_ascii.stl", "openscad_example002_ascii.stl", "openscad_example004_ascii.stl"})
    {
        MStlBase mesh;
        ASSERT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(&mesh, Model(name))) << name;
        mesh.RecalculateNormals(false);
        unsigned long const removed = PunchFlatQuads(mesh, 6);
        // Without a hole both counts would agree trivially.
        ASSERT_GT(removed, 0u) << name;
        // Taken before the fixer closes anything, so both methods start from the same holes.
        MStlBase copy(mesh);
        unsigned long const theirs = CgalFilledCount(copy);
        MStlFixerOperator& fixer = AttachFixer(mesh);
        fixer.Validate(true);
        EXPECT_GT(fixer.NumBadContours(), 0u);
        EXPECT_TRUE(fixer.CLOSE_ALL_CONTOURS()) << name;
        EXPECT_EQ(fixer.NumBadEdges(), 0u) << name;
        EXPECT_EQ(mesh.GetNumTriangles(), theirs) << name;
    }
}
} // namespace
