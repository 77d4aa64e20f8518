// The self-intersections the intersecting-triangles detector finds against CGAL's.

#include "testsupport/CgalSurfaceMesh.h"
#include "analysis/surface/MIntersectingTrianglesDetector.h"

#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

TEST(SurfaceIntersectingDetector, AgreesWithCgalSelfIntersections)
{
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Mesh = CGAL::Surface_mesh<K::Point_3>;
    // Three closed bodies go into one mesh. The tubes of the tori run into each other, and the box
    // stands in the hole of the first torus while one of its walls cuts the tube of the second.
    MStlBase mesh;
    SurfaceTest::AddTorus(mesh, 40000, 12000, 90, 36);
    SurfaceTest::AddTorus(mesh, 30000, 9000, 70, 30, 25000, 3000, 2000);
    SurfaceTest::AddBox(mesh, -5000, -5000, -30000, 17000, 11000, 30000);
    std::vector<MStlTriangle*> faces;
    // The callback stores the triangles in the order in which faces are made, so a face index also
    // finds its triangle in the list.
    Mesh cm = TrevTest::ToCgalSurfaceMesh<Mesh>(
        mesh, [&](DLIST_ELEMENT<MStlTriangle>* n, Mesh::Face_index) { faces.push_back(&n->element); });
    std::vector<std::pair<Mesh::Face_index, Mesh::Face_index>> pairs;
    CGAL::Polygon_mesh_processing::self_intersections(cm, std::back_inserter(pairs));
    // CGAL reports pairs and the detector reports single triangles, so both partners of a pair go
    // into one set.
    std::set<MStlTriangle*> theirs;
    for (auto const& [f, g] : pairs)
    {
        theirs.insert(faces[f.idx()]);
        theirs.insert(faces[g.idx()]);
    }
    MIntersectingTrianglesDetector d;
    std::vector<MStlTriangle*> list;
    d.SetInputModel(&mesh);
    d.SetIntersectingTrianglesReceiver(list);
    ASSERT_EQ(d.Operate(), 0);
    std::set<MStlTriangle*> const ours(list.begin(), list.end());
    // Two empty sets would also be equal, so a minimum number of hits is required first.
    EXPECT_GT(ours.size(), 100u);
    EXPECT_EQ(ours, theirs);
}
