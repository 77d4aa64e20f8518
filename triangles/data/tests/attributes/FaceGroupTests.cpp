/*
 * Checks the face IDs that group a mesh's triangles and the borders derived from them. An edge
 * counts as a border where the IDs on its two sides differ or where a triangle has no ID; borders
 * come out either as closed contours or as a flat list of point pairs. Both results are cached in
 * the info object and go out of date when an ID really changes. The box tests use counts worked
 * out by hand, and the later ones compare a real model with admesh and with an edge set collected
 * from its triangles.
 */
#include "testsupport/Command.h"
#include "MeshBuilding.h"

#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A box whose faces (triangle pairs in build order) can carry face IDs.
struct FaceGroupBox : ::testing::Test
{
    MStlBase mesh;
    std::vector<MStlTriangle*> t;
    MStlBaseFaceGroupInfo* info = nullptr;
    void SetUp() override
    {
        MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { t.push_back(&node->element); });
        info = mesh._CreateFaceGroupInfo();
    }
    // Gives triangles 0 and 1 the ID 1, and so on up to ID 6 for triangles 10 and 11. This needs
    // the two triangles of a face to be neighbours in the build order. IDs start at 1 because 0
    // means no ID.
    void GroupPerFace()
    {
        for (std::size_t i = 0; i < t.size(); ++i)
            info->SetFaceID(*t[i], i / 2 + 1);
    }
};

TEST_F(FaceGroupBox, IdsAndTheLargestId)
{
    EXPECT_EQ(info->GetNewFaceID(), 1u);
    EXPECT_EQ(info->GetNewFaceID(), 2u);
    info->SetFaceID(*t[0], 10);
    EXPECT_TRUE(info->HasFaceID(*t[0]));
    EXPECT_FALSE(info->HasFaceID(*t[1]));
    // Setting 10 by hand lifts the counter, so the next new ID is 11 and cannot collide with it.
    EXPECT_EQ(info->GetNewFaceID(), 11u);
    // The maximum covers IDs that triangles carry, so the 11 just handed out does not count.
    // Taking the last ID away brings it back to 0, while the counter stays at 11 and old numbers
    // are not given out again.
    EXPECT_EQ(info->GetMaxFaceID(), 10u);
    info->SetFaceID(*t[0], 0);
    EXPECT_EQ(info->GetMaxFaceID(), 0u);
    EXPECT_EQ(info->_GetLargestID(), 11u);
}

TEST_F(FaceGroupBox, SettingTheSameIdKeepsTheCachedResults)
{
    GroupPerFace();
    // Called for its effect: it fills the edge list whose validity is checked next.
    info->GetEdges();
    EXPECT_TRUE(info->_IsEdgeVectorValid());
    // Triangle 0 already has ID 1, so this changes nothing and the list stays valid; the 2 set
    // afterwards is a real change.
    info->SetFaceID(*t[0], 1);
    EXPECT_TRUE(info->_IsEdgeVectorValid());
    info->SetFaceID(*t[0], 2);
    EXPECT_FALSE(info->_IsEdgeVectorValid());
}

TEST_F(FaceGroupBox, OneGroupOnAClosedMeshHasNoContour)
{
    for (MStlTriangle* x : t)
        info->SetFaceID(*x, 5);
    MStlSurfaceBorder border(&mesh);
    // Neighbours with the same ID have no border between them, and a closed mesh has no open edge,
    // so nothing is left to trace.
    info->CalculateBorder(border);
    EXPECT_EQ(border.GetNumContours(), 0u);
    EXPECT_TRUE(info->GetEdges().empty());
}

TEST_F(FaceGroupBox, EachFaceGroupHasOneClosedContourOfFourPoints)
{
    GroupPerFace();
    MStlSurfaceBorder& border = info->GetBorder();
    ASSERT_EQ(border.GetNumContours(), 6u);
    for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        EXPECT_TRUE(c->IsClosed());
        EXPECT_EQ(c->GetNumPoints(), 4u);
    }
    // The twelve box edges are group borders, the six face diagonals are not.
    EXPECT_EQ(info->GetEdges().size(), 24u);
}

TEST_F(FaceGroupBox, TrianglesWithoutIdListEveryEdge)
{
    // Twelve triangles have 12 * 3 / 2 = 18 edges, and with two points for each the list holds 36.
    // Triangles without an ID are not joined into a group here, so the face diagonals count too.
    EXPECT_EQ(info->GetEdges().size(), 36u);
}

TEST_F(FaceGroupBox, SingleTriangleRegionGivesOneClosedContourThroughItsCorners)
{
    info->SetFaceID(*t[3], 99);
    MStlSurfaceBorder border(&mesh);
    std::vector<MStlTriangle*> region;
    info->CalculateBorderContainingTriangle(t[3], border, region);
    ASSERT_EQ(region.size(), 1u);
    ASSERT_EQ(border.GetNumContours(), 1u);
    MStlSurfaceBorderContour* c = border.GetFirstContour();
    EXPECT_TRUE(c->IsClosed());
    ASSERT_EQ(c->GetNumPoints(), 3u);
    auto* p = c->GetFirstPoint();
    // Pointers are compared, so the contour must run through the mesh's own points, beginning at
    // the triangle's first corner and keeping its direction.
    for (int k = 0; k < 3; ++k, p = p->GetNext())
        EXPECT_EQ(p->GetStlPoint(), t[3]->GetPoint(k));
    // The rest of the box (ID 0) is one region with the same loop as its border.
    region.clear();
    info->CalculateBorderContainingTriangle(t[0], border, region);
    EXPECT_EQ(region.size(), 11u);
    // The border object still held the contour of the first call. Finding a single contour shows
    // that the second call replaced it instead of adding to it.
    ASSERT_EQ(border.GetNumContours(), 1u);
    EXPECT_EQ(border.GetFirstContour()->GetNumPoints(), 3u);
}

TEST_F(FaceGroupBox, TriangleTakingAnothersStateTakesItsId)
{
    info->SetFaceID(*t[0], 7);
    t[5]->CopyStateFrom(*t[0], true, true, true, true);
    EXPECT_EQ(info->GetFaceID(*t[5]), 7u);
}
} // namespace

#include "MeshBuildSupport.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <unistd.h>
#include <utility>

namespace
{
std::string RunCommand(std::string const& command)
{
    return TrevTest::CommandOutput(command);
}

// admesh's count of disconnected edges (Original column) of an STL file.
long AdmeshOpenEdges(std::string const& path)
{
    // With --exact admesh only matches edges and repairs nothing, so the report describes the file
    // as written.
    std::string const report = RunCommand("admesh --exact '" + path + "' 2>&1");
    long total = 0;
    char const* names[3] = {"1 disconnected edge", "2 disconnected edges", "3 disconnected edges"};
    for (int k = 0; k < 3; ++k)
    {
        std::smatch m;
        // A missing line gives -1, which no real edge count can equal, so an unreadable report
        // fails the comparison. The captured number is the first one after the colon.
        if (!std::regex_search(report, m, std::regex(std::string("Facets with ") + names[k] + " *: *([0-9]+)")))
            return -1;
        // Facets are listed by how many open edges they have, so they are weighted: two facets
        // with one and one facet with two make 2 + 2 = 4.
        total += (k + 1) * std::stol(m[1]);
    }
    return total;
}

TEST(FaceGroupsAgainstAdmesh, GroupBorderEdgesEqualAdmeshOpenEdges)
{
    if (std::system("command -v admesh > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "admesh is not installed";
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/openscad_example002_ascii.stl";
    MStlBase mesh;
    MeshBuild::AddFacets(mesh, MeshBuild::ReadStl(path));
    std::vector<MStlTriangle*> t;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { t.push_back(&node->element); });
    ASSERT_GT(t.size(), 8u);
    MStlBaseFaceGroupInfo* info = mesh._CreateFaceGroupInfo();
    // Three groups by the triangles' height: a band cut across the model.
    long const zMin = mesh.GetZMin(), zMax = mesh.GetZMax();
    for (MStlTriangle* x : t)
    {
        long const z = (x->GetPoint(0)->GetZ() + x->GetPoint(1)->GetZ() + x->GetPoint(2)->GetZ()) / 3;
        // Integer division splits the height into bands 0, 1 and 2. The + 1 keeps the top inside
        // the last band: for heights 0 to 299, z = 299 gives 897 / 300 = 2 and ID 3, while
        // dividing by 299 would give 3 and a fourth group. It also avoids dividing by zero on a
        // flat model.
        info->SetFaceID(*x, 1 + static_cast<unsigned long>(3 * (z - zMin) / (zMax - zMin + 1)));
    }
    MStlSurfaceBorder& border = info->GetBorder();
    double const f = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    for (unsigned long id = 1; id <= 3; ++id)
    {
        unsigned long ours = 0;
        for (auto* c = border.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            // The first two points give the contour's direction. In a consistently oriented mesh
            // one triangle runs along an edge in that direction and its neighbour runs against it,
            // so a contour is counted for one group.
            MStlPoint const* a = c->GetFirstPoint()->GetStlPoint();
            MStlPoint const* b = c->GetFirstPoint()->GetNext()->GetStlPoint();
            // The contour belongs to the group whose triangle runs forward along its first edge.
            for (MStlTriangle* x : t)
                for (int k = 0; k < 3; ++k)
                    if (x->GetPoint(k) == a && x->GetPoint((k + 1) % 3) == b && info->GetFaceID(*x) == id)
                        ours += c->GetNumEdges();
        }
        // The process ID and the group number keep test runs that share the temporary directory
        // from overwriting each other's files.
        std::string const out = ::testing::TempDir() + "face_group_" + std::to_string(::getpid()) + "_" +
                                std::to_string(id) + ".stl";
        {
            std::ofstream stl(out);
            // Seventeen significant digits carry a double through text unchanged; the default of
            // six could make separate corners coincide.
            stl.precision(17);
            stl << "solid group\n";
            for (MStlTriangle* x : t)
            {
                if (info->GetFaceID(*x) != id)
                    continue;
                stl << " facet normal 0 0 0\n  outer loop\n";
                for (int k = 0; k < 3; ++k)
                    stl << "   vertex " << x->GetPoint(k)->GetX() / f << ' ' << x->GetPoint(k)->GetY() / f << ' '
                        << x->GetPoint(k)->GetZ() / f << '\n';
                stl << "  endloop\n endfacet\n";
            }
            stl << "endsolid group\n";
        }
        // Cut out of the model, a group has lost its neighbours, so its border edges are what
        // admesh sees as disconnected.
        EXPECT_EQ(AdmeshOpenEdges(out), static_cast<long>(ours)) << "group " << id;
        std::remove(out.c_str());
    }
}
} // namespace

namespace
{
// Without IDs every edge of a model is a group border and is listed once, whichever triangles share its
// end points (the fans of a model vertex hold many more triangles than a box corner's).
TEST(FaceGroupEdges, EveryEdgeOfAModelWithoutIdsIsListedOnce)
{
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/stl/openscad_example002_ascii.stl";
    MStlBase mesh;
    MeshBuild::AddFacets(mesh, MeshBuild::ReadStl(path));
    std::set<std::pair<MStlPoint const*, MStlPoint const*>> edges;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        // Ordering the two pointers makes an edge the same entry from either of its triangles.
        // std::minmax returns references to temporaries here, so the pair must be copied into the
        // set within this same statement.
        for (int k = 0; k < 3; ++k)
            edges.insert(std::minmax<MStlPoint const*>(node->element.GetPoint(k),
                                                       node->element.GetPoint((k + 1) % 3)));
    });
    ASSERT_GT(edges.size(), 100u);
    MStlBaseFaceGroupInfo* info = mesh._CreateFaceGroupInfo();
    std::vector<MStlPoint*> const& listed = info->GetEdges();
    ASSERT_EQ(listed.size() % 2, 0u);
    std::set<std::pair<MStlPoint const*, MStlPoint const*>> seen;
    // The insertion reports false for a pair already seen, in either direction, so a repeated edge
    // fails here; the final comparison finds missing and surplus ones.
    for (std::size_t i = 0; i < listed.size(); i += 2)
        EXPECT_TRUE(seen.insert(std::minmax<MStlPoint const*>(listed[i], listed[i + 1])).second);
    EXPECT_EQ(seen, edges);
}
} // namespace
