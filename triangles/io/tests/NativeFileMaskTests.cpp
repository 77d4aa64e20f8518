// The native mesh file's data masks of every kind read back value by value in their element orders,
// and the face groups and triangle marks that a load meets on a mesh that has its own.
#include "NativeFileSupport.h"
#include "NativeMeshFiles.h"
#include "StlMeshSupport.h"

#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphEdgeMasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace NativeTest;
using namespace StlTest;

namespace
{
// Two cubes, the second in a sub-feature's surface, and a graph of two edges.
void BuildMesh(MStlBase& mesh)
{
    AddCube(mesh, mesh.GetMainSurface(), 0, 10000);
    // Placed below the main feature so that surface and triangle orders have to descend into
    // sub-features to reach it.
    MStlSurface* second = mesh.GetMainFeature()->AddNewFeature()->AddNewSurface(nullptr);
    AddCube(mesh, second, 30000, 5000);
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    auto p = mesh.BeginPoint();
    MStlPoint* a = &*p;
    // The iterator moves on before it is read, so a, b and the point taken below are the first
    // three of the mesh, and the two edges form a chain that shares b.
    MStlPoint* b = &*++p;
    graph->GetEdgeList().AddEdge(a, b);
    graph->GetEdgeList().AddEdge(b, &*++p);
}

std::vector<MStlPoint*> PointOrder(MStlBase& mesh)
{
    // Pointers differ between a saved mesh and its loaded copy, so the tests pair elements by
    // their position in these lists. That holds only while nothing is added to or removed from the
    // mesh in between.
    std::vector<MStlPoint*> out;
    for (auto it = mesh.BeginPoint(); it != mesh.EndPoint(); ++it)
        out.push_back(&*it);
    return out;
}

std::vector<MStlTriangle*> TriangleOrder(MStlBase& mesh)
{
    std::vector<MStlTriangle*> out;
    // The address is taken of the element inside the list node, not of a copy, so masks and marks
    // set through it reach the mesh.
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { out.push_back(&node->element); });
    return out;
}

std::vector<MStlSurface*> SurfaceOrder(MStlBase& mesh)
{
    std::vector<MStlSurface*> out;
    // Starts at the main feature and includes the surfaces of its sub-features, which is why the
    // tests expect 2 after BuildMesh.
    mesh.GetMainFeature()->_CollectSurfaces(out);
    return out;
}

std::vector<MStlGraphEdge*> EdgeOrder(MStlBase& mesh)
{
    std::vector<MStlGraphEdge*> out;
    // Looks at the first graph only, so the mesh must have one, as BuildMesh provides.
    for (auto* edge = mesh.GetGraphsFeature()->GetGraph(0)->GetFirstEdge(); edge != nullptr;
         edge = edge->next)
        out.push_back(&edge->element);
    return out;
}

MStlColor Colour(unsigned int value)
{
    MStlColor c;
    c.SetValue(value);
    return c;
}

// Distinct values of each element's slot, an undefined colour (top bit set) among the colours.
unsigned int ColourOf(std::size_t i)
{
    // Slot 0 gives 0x010203 and slot 2 gives 0x030609. For the few dozen slots used here the
    // products stay far below the top bit, so slot 1 is the only undefined colour.
    return i == 1 ? 0x80123456u : static_cast<unsigned int>(0x010203 * (i + 1));
}

template <class M> M* Mask(MStlBase& mesh, char const* id)
{
    // The cast gives null both for a missing identifier and for a mask of another kind. The
    // failure is recorded without ending the test, so callers have to check the pointer before
    // using it.
    auto* mask = dynamic_cast<M*>(mesh.GetMaskFactory().GetMask(id));
    EXPECT_NE(mask, nullptr) << id;
    return mask;
}
} // namespace

TEST(NativeMasks, EveryKindComesBackWithItsLabelUnitsAndValuesInElementOrder)
{
    MStlBase mesh;
    BuildMesh(mesh);
    auto* vectors = MStlVectorMaskPoints::_Construct(&mesh, "Normals", "Point normals");
    // The vector and scalar masks get different dimensions, 1 and 2, so a load that swaps them or
    // falls back to one default is noticed.
    vectors->GetUnitDimensions().SetDimensionsMm(1);
    auto* scalars = MStlScalarMaskPoints::_Construct(&mesh, "Curvature", "Mean curvature");
    scalars->GetUnitDimensions().SetDimensionsMm(2);
    auto* pointColours = MStlColorMaskPoints::_Construct(&mesh, "PointColours", "Point colours");
    auto* cornerColours = MStlColorMaskTrianglePoints::_Construct(&mesh, "Corners", "Corner colours");
    auto* surfaceColours = MStlColorMaskSurfaces::_Construct(&mesh, "Faces", "Surface colours");
    auto* triangleIds = MStlIndexMaskTriangles::_Construct(&mesh, "Regions", "Triangle regions");
    auto* edgeIds = MStlIndexMaskGraphEdges::_Construct(&mesh, "Struts", "Edge ids");
    std::vector<MStlPoint*> const points = PointOrder(mesh);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        float const f = static_cast<float>(i);
        // Halves and quarters of small whole numbers are exact in binary, so the comparison after
        // loading can ask for equality without a tolerance.
        vectors->SetInfo(*points[i], MMPoint3d<float>(f, -f, 0.5f * f));
        scalars->SetInfo(*points[i], 0.25f * f);
        pointColours->SetInfo(*points[i], Colour(ColourOf(i)));
    }
    std::vector<MStlTriangle*> const triangles = TriangleOrder(mesh);
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
        MStlColorTrianglePoints corners;
        // Corners are numbered through all triangles, three to each, so corner 1 of triangle 0 is
        // the undefined one and a shift by one corner or one triangle changes the values.
        for (std::size_t k = 0; k < 3; ++k)
            corners.m_colors[k] = Colour(ColourOf(3 * i + k));
        cornerColours->SetInfo(*triangles[i], corners);
        // Indices start at 2^40, so a value cut to 32 bits on its way through the file would come
        // back as a small number. Triangle 2 is skipped to show that the default survives as well.
        if (i != 2) // left at the default: no index
            triangleIds->SetInfo(*triangles[i], (1ul << 40) + i);
    }
    std::vector<MStlSurface*> const surfaces = SurfaceOrder(mesh);
    ASSERT_EQ(surfaces.size(), 2u);
    // The second surface, the one in the sub-feature, gets the undefined colour.
    for (std::size_t i = 0; i < surfaces.size(); ++i)
        surfaceColours->SetInfo(*surfaces[i], Colour(ColourOf(i)));
    std::vector<MStlGraphEdge*> const edges = EdgeOrder(mesh);
    ASSERT_EQ(edges.size(), 2u);
    for (std::size_t i = 0; i < edges.size(); ++i)
        edgeIds->SetInfo(*edges[i], 7 + i);

    std::string const path = ScratchPath("masks.bin");
    ASSERT_EQ(SaveMesh(path, mesh), 0);
    // Each mask stands in its kind's group under its kind's record tag: group tag, count 1, record tag,
    // identifier.
    std::string const bytes = ReadBytes(path);
    struct Tagged
    {
        unsigned char group, record;
        std::string id;
    };
    // The count in each pattern is 1 because the mesh has exactly one mask of each kind. In every
    // row the record tag is the group tag plus 2, and the identifier follows behind its 8-byte
    // length.
    for (Tagged const& t :
         {Tagged{0xBA, 0xBC, "Normals"}, Tagged{0xA6, 0xA8, "Curvature"}, Tagged{0xAA, 0xAC, "PointColours"},
          Tagged{0xB2, 0xB4, "Corners"}, Tagged{0xB6, 0xB8, "Faces"}, Tagged{0xD0, 0xD2, "Regions"},
          Tagged{0xD4, 0xD6, "Struts"}})
        EXPECT_NE(bytes.find(std::string(1, static_cast<char>(t.group)) + U64Bytes(1) +
                             std::string(1, static_cast<char>(t.record)) + U64Bytes(t.id.size()) + t.id),
                  std::string::npos)
            << t.id;
    MStlBase loaded;
    ASSERT_EQ(LoadMesh(path, loaded), 0);

    auto* lv = Mask<MStlVectorMaskPoints>(loaded, "Normals");
    auto* ls = Mask<MStlScalarMaskPoints>(loaded, "Curvature");
    auto* lpc = Mask<MStlColorMaskPoints>(loaded, "PointColours");
    auto* lcc = Mask<MStlColorMaskTrianglePoints>(loaded, "Corners");
    auto* lsc = Mask<MStlColorMaskSurfaces>(loaded, "Faces");
    auto* lti = Mask<MStlIndexMaskTriangles>(loaded, "Regions");
    auto* lei = Mask<MStlIndexMaskGraphEdges>(loaded, "Struts");
    // Mask only records a failure, so this stops the test before a null pointer is used below.
    ASSERT_TRUE(lv && ls && lpc && lcc && lsc && lti && lei);
    EXPECT_EQ(lv->GetLabel(), "Point normals");
    EXPECT_EQ(lv->GetUnitDimensions().GetDimensionMm(), 1);
    EXPECT_EQ(ls->GetLabel(), "Mean curvature");
    EXPECT_EQ(ls->GetUnitDimensions().GetDimensionMm(), 2);
    EXPECT_EQ(lpc->GetLabel(), "Point colours");
    EXPECT_EQ(lcc->GetLabel(), "Corner colours");
    EXPECT_EQ(lsc->GetLabel(), "Surface colours");
    EXPECT_EQ(lti->GetLabel(), "Triangle regions");
    EXPECT_EQ(lei->GetLabel(), "Edge ids");

    std::vector<MStlPoint*> const loadedPoints = PointOrder(loaded);
    // Equal sizes are required first, since the loop indexes both lists with the same number.
    ASSERT_EQ(loadedPoints.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // Element i of the loaded mesh is held against element i of the source, so a value stored
        // with the wrong element fails even if all values are present.
        EXPECT_EQ(lv->GetInfo(*loadedPoints[i]), vectors->GetInfo(*points[i])) << i;
        EXPECT_EQ(ls->GetInfo(*loadedPoints[i]), scalars->GetInfo(*points[i])) << i;
        EXPECT_EQ(lpc->GetInfo(*loadedPoints[i]).GetValue(), ColourOf(i)) << i;
    }
    // The raw value alone could come back right; this also shows that the loaded colour still
    // counts as undefined.
    EXPECT_FALSE(lpc->GetInfo(*loadedPoints[1]).IsDefined());
    std::vector<MStlTriangle*> const loadedTriangles = TriangleOrder(loaded);
    ASSERT_EQ(loadedTriangles.size(), triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i)
    {
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(lcc->GetInfo(*loadedTriangles[i]).m_colors[k].GetValue(), ColourOf(3 * i + k)) << i;
        // Compared with the source mask and not with a formula, which covers triangle 2 and its
        // default too.
        EXPECT_EQ(lti->GetInfo(*loadedTriangles[i]), triangleIds->GetInfo(*triangles[i])) << i;
    }
    std::vector<MStlSurface*> const loadedSurfaces = SurfaceOrder(loaded);
    ASSERT_EQ(loadedSurfaces.size(), 2u);
    for (std::size_t i = 0; i < surfaces.size(); ++i)
        EXPECT_EQ(lsc->GetInfo(*loadedSurfaces[i]).GetValue(), ColourOf(i)) << i;
    std::vector<MStlGraphEdge*> const loadedEdges = EdgeOrder(loaded);
    ASSERT_EQ(loadedEdges.size(), 2u);
    for (std::size_t i = 0; i < edges.size(); ++i)
        EXPECT_EQ(lei->GetInfo(*loadedEdges[i]), 7 + i) << i;
    // One u64 per graph edge, and the last group closes after them.
    EXPECT_NE(ReadBytes(path).find("Edge ids" + U64Bytes(7) + U64Bytes(8) + "\xD7\xD5"), std::string::npos);
}

// A compact mesh writes its graph-edge masks in the order of the graphs' edges, every edge's value.
TEST(NativeMasks, GraphEdgeValuesOfACompactMeshAreWrittenForEveryEdge)
{
    MStlBase mesh;
    BuildMesh(mesh);
    auto* edgeIds = MStlIndexMaskGraphEdges::_Construct(&mesh, "Struts", "Edge ids");
    std::vector<MStlGraphEdge*> const edges = EdgeOrder(mesh);
    ASSERT_EQ(edges.size(), 2u);
    // The values are set before the storage changes, so they have to come through the switch as
    // well as the save.
    for (std::size_t i = 0; i < edges.size(); ++i)
        edgeIds->SetInfo(*edges[i], 7 + i);
    ASSERT_TRUE(mesh.GetHybrid().SwitchTo(MStlHybrid::Compact));
    std::string const path = ScratchPath("compact_masks.bin");
    ASSERT_EQ(SaveMesh(path, mesh), 0);
    // Checked in the bytes and not by loading, so an edge left out while writing cannot be hidden
    // by how a reader fills the gap. The pattern is the one that standard storage gives for the
    // same mesh.
    EXPECT_NE(ReadBytes(path).find("Edge ids" + U64Bytes(7) + U64Bytes(8) + "\xD7\xD5"), std::string::npos);
}

// A file without points and triangles is read into the mesh as it is: the sections after the geometry
// meet the mesh's own triangles.
TEST(NativeMasks, LoadingRemovesTheFaceGroupsTheMeshHad)
{
    MStlBase source;
    AddCube(source, source.GetMainSurface(), 0, 1000);
    std::string const path = ScratchPath("no-groups.bin");
    // The callback sets the switches on the file object before it saves. With points and triangles
    // both off, loading the result does not replace the target's geometry.
    ASSERT_EQ(SaveMesh(path, source,
                       [](MStlFileIO& io) {
                           io.SetSavePoints(false);
                           io.SetSaveTriangles(false);
                       }),
              0);
    MStlBase target;
    AddCube(target, target.GetMainSurface(), 0, 2000);
    MStlBaseFaceGroupInfo* groups = target._CreateFaceGroupInfo();
    // Every triangle gets a group, so the mesh clearly has face groups of its own before the load.
    for (MStlTriangle* t : TriangleOrder(target))
        groups->SetFaceID(*t, 3);
    ASSERT_EQ(LoadMesh(path, target), 0);
    // The file brings no groups, and the old ones must be gone rather than kept, while the check
    // below finds the 12 triangles of the cube still there.
    EXPECT_EQ(target.GetFaceGroupInfo(), nullptr);
    EXPECT_EQ(target.GetMainFeature()->GetNumTriangles(), 12u);
}

TEST(NativeMasks, MarksStoredForAnotherTriangleCountLeaveTheMarksAsTheyWere)
{
    MStlBase source;
    AddCube(source, source.GetMainSurface(), 0, 1000);
    // A value other than zero on all 12 triangles, so that any mark carried over to another mesh
    // can be seen.
    for (MStlTriangle* t : TriangleOrder(source))
        t->SetMarkByte(0x05);
    std::string const path = ScratchPath("marks.bin");
    ASSERT_EQ(SaveMesh(path, source,
                       [](MStlFileIO& io) {
                           io.SetSavePoints(false);
                           io.SetSaveTriangles(false);
                           // Marks are asked for without the triangles they belong to, so on
                           // loading only their count can tell whether they fit.
                           io.SetSaveTriangleMarks(true);
                       }),
              0);

    MStlBase larger;
    AddCube(larger, larger.GetMainSurface(), 0, 1000);
    // The second cube brings the mesh to 24 triangles against the 12 stored marks.
    AddCube(larger, larger.GetMainSurface(), 5000, 1000);
    std::vector<MStlTriangle*> const triangles = TriangleOrder(larger);
    // One mark of its own, so the test can tell marks left alone from marks reset to zero.
    triangles[0]->SetMarkByte(0x02);
    EXPECT_EQ(LoadMesh(path, larger), MStlFileIO::eMarkCountDiffers);
    // Applying the 12 stored marks before noticing the difference would leave 0x05 on the first
    // triangles, so the counts have to be compared before any mark is set.
    for (std::size_t i = 0; i < triangles.size(); ++i)
        EXPECT_EQ(triangles[i]->GetMarkByte(), i == 0 ? 0x02 : 0x00) << i;

    // The same file on a mesh of as many triangles replaces every triangle's marks.
    MStlBase same;
    // The cube has another size but again 12 triangles: the count decides, not the shape.
    AddCube(same, same.GetMainSurface(), 0, 3000);
    ASSERT_EQ(LoadMesh(path, same), 0);
    for (MStlTriangle* t : TriangleOrder(same))
        EXPECT_EQ(t->GetMarkByte(), 0x05);
}
