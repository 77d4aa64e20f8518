/*
 * Checks the parts a mesh carries only when asked to: tag box, texture factory, face group info,
 * wireframe and the border of its marked triangles. Each test builds a small mesh, switches a part
 * on, changes the mesh and asks again, so a stale cached answer shows up. The mesh owns these
 * parts; the tests hold plain pointers to them and use those to tell whether a part was refreshed
 * in place, emptied or taken away. Further tests cover mark and colour queries, free points, and
 * textures that travel along when triangles are copied to another mesh.
 */
#include "MeshBuilding.h"
#include "MeshTestSupport.h"
#include "triangles/data/attributes/MStlBaseCopyTriangleAttributes.h"
#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/attributes/MStlBaseTagBox.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/editing/MStlMarkedTrianglesInfo.h"
#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlShellManager.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
using MeshBuild::AddBox;

TEST(MeshOptionalParts, NewMeshHasNone)
{
    MStlBase mesh;
    EXPECT_FALSE(mesh.IsTagBoxEnabled());
    // The true asks for an up-to-date box, not for a new one: without EnableTagBox the answer
    // stays null, so callers have to check it.
    EXPECT_EQ(nullptr, mesh.GetTagBox(true));
    EXPECT_EQ(nullptr, mesh.GetTextureFactory());
    EXPECT_TRUE(mesh.GetTextures().empty());
    EXPECT_EQ(nullptr, mesh.GetFaceGroupInfo());
    EXPECT_EQ(nullptr, mesh.GetFixer());
}

// Follows one box through its whole life. The same pointer is compared at each step, because the
// mesh has to refresh the box in place rather than hand out a new one.
TEST(MeshOptionalParts, TagBoxIsMadeRecalculatedAndDeletedByTheMesh)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 20, 30);
    mesh.EnableTagBox();
    MStlBaseTagBox* box = mesh.GetTagBox(false);
    ASSERT_NE(nullptr, box);
    mesh.EnableTagBox();
    EXPECT_EQ(box, mesh.GetTagBox(false)) << "enabling twice keeps the box";
    // Enabling does not calculate anything. GetTagBox(false) hands the box out as it is, and the
    // first GetTagBox(true) fills it.
    EXPECT_FALSE(box->IsValid());
    EXPECT_EQ(box, mesh.GetTagBox(true));
    EXPECT_TRUE(box->IsValid());
    auto corner = [&](int i) {
        auto const& c = box->GetCorner(i, false);
        return std::array<long, 3>{c.x, c.y, c.z};
    };
    // Corner 0 has the lower bound on all three axes, corner 3 the upper x and y at the lower z,
    // and corner 7 the upper bound on all three.
    EXPECT_EQ((std::array<long, 3>{0, 0, 0}), corner(0));
    EXPECT_EQ((std::array<long, 3>{10, 20, 0}), corner(3));
    EXPECT_EQ((std::array<long, 3>{10, 20, 30}), corner(7));
    // The centre is the midpoint of the bounds: (0 + 10) / 2 = 5, (0 + 20) / 2 = 10 and (0 + 30) /
    // 2 = 15.
    auto const& centre = box->GetCentre(false);
    EXPECT_EQ((std::array<long, 3>{5, 10, 15}), (std::array<long, 3>{centre.x, centre.y, centre.z}));

    // Moving the mesh puts the box out of date; GetTagBox(true) brings it back.
    mesh.Translate(5, 0, 0);
    EXPECT_FALSE(box->IsValid());
    mesh.GetTagBox(true);
    // The old pointer sees the new values: the upper x went from 10 to 10 + 5 = 15, while y and z
    // stayed.
    EXPECT_EQ((std::array<long, 3>{15, 20, 30}), corner(7));

    // The pointer in box must not be used from here on. Asking with true does not bring a disabled
    // box back.
    mesh.DisableTagBox();
    EXPECT_FALSE(mesh.IsTagBoxEnabled());
    EXPECT_EQ(nullptr, mesh.GetTagBox(true));
}

TEST(MeshOptionalParts, CopiesHaveATagBoxWhenTheSourceHasOne)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 10, 10);
    // The caller owns what Clone returns. This copy is taken before the box is enabled, so it
    // shows that cloning adds no box by itself.
    std::unique_ptr<MStlBase> plain(mesh.Clone());
    EXPECT_FALSE(plain->IsTagBoxEnabled());
    mesh.EnableTagBox();
    std::unique_ptr<MStlBase> copy(mesh.Clone());
    ASSERT_TRUE(copy->IsTagBoxEnabled());
    EXPECT_EQ(10, copy->GetTagBox(true)->GetCorner(7).z);
}

// An empty mesh has no bounds to take corners from; its extremes are the limits 2147483647 and
// -2147483648. The box has to give zeros here instead of corners made from those limits.
TEST(MeshOptionalParts, TagBoxOfAnEmptyMeshLiesAtTheOrigin)
{
    MStlBase mesh;
    mesh.EnableTagBox();
    MStlBaseTagBox* box = mesh.GetTagBox(true);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(0, box->GetCorner(i).x);
        EXPECT_EQ(0, box->GetCorner(i).z);
    }
    EXPECT_EQ(0, box->GetCentre().y);
}

TEST(MeshOptionalParts, TagBoxReadsCompactVertices)
{
    MStlBase mesh;
    AddBox(mesh, -4, 2, 0, 6, 12, 40);
    mesh.EnableTagBox();
    mesh.GetHybrid().SwitchTo(MStlHybrid::Compact);
    // Stops the test if the switch did not take place; the checks below would otherwise pass on
    // the ordinary points and say nothing about the compact arrays.
    ASSERT_EQ(MStlHybrid::Compact, mesh.GetHybrid().GetState());
    MStlBaseTagBox* box = mesh.GetTagBox(true);
    // Recalculate from the compact arrays, not from the (now empty) point list.
    box->_Recalculate();
    EXPECT_EQ(-4, box->GetCorner(0).x);
    EXPECT_EQ(2, box->GetCorner(0).y);
    EXPECT_EQ(6, box->GetCorner(7).x);
    EXPECT_EQ(40, box->GetCorner(7).z);
    // Halfway between the x bounds -4 and 6: (-4 + 6) / 2 = 1.
    EXPECT_EQ(1, box->GetCentre().x);
}

TEST(MeshOptionalParts, TextureFactoryIsMadeOnDemand)
{
    MStlBase mesh;
    // Asking with false never makes a factory. Either AddTexture or a call with true does, and
    // later calls return that same factory.
    EXPECT_EQ(nullptr, mesh.GetTextureFactory(false));
    MStlTexture* first = mesh.AddTexture();
    ASSERT_NE(nullptr, mesh.GetTextureFactory());
    MStlTexture* second = mesh.AddTexture();
    ASSERT_EQ(2u, mesh.GetTextures().size());
    EXPECT_EQ(first, mesh.GetTextures()[0]);
    EXPECT_EQ(second, mesh.GetTextures()[1]);
    EXPECT_EQ(&mesh, first->GetStl());
    EXPECT_EQ(mesh.GetTextureFactory(), mesh.GetTextureFactory(true));
    // Removing the factory takes its textures along, so first and second must not be used after
    // this. A call with true then makes a new factory.
    mesh.RemoveTextureFactory();
    EXPECT_EQ(nullptr, mesh.GetTextureFactory());
    EXPECT_TRUE(mesh.GetTextures().empty());
    EXPECT_NE(nullptr, mesh.GetTextureFactory(true));
}

// Rescaling merges points that meet; the texture factory does not hear of those replacements, and
// listens again afterwards.
TEST(MeshOptionalParts, RescaleHidesMergeReplacementsFromTheTextureFactory)
{
    // Two triangles that share no point, with a and b one unit apart. Halving x turns b's 1 into
    // 0.5, cut to 0, which is where a lies. Both triangles keep an area, since their other corners
    // stay 100 away in y, so the merge has to replace a point in a triangle that survives.
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(1, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(0, 100, 0, false);
    MStlPoint* d = mesh.AddPoint(100, 100, 0, false);
    MStlPoint* e = mesh.AddPoint(0, -100, 0, false);
    MStlPoint* f = mesh.AddPoint(100, -100, 0, false);
    mesh.AddTriangle(a, d, c, nullptr);
    mesh.AddTriangle(b, e, f, nullptr);
    MStlTextureFactory* factory = mesh.GetTextureFactory(true);
    // The event is switched on here so that there is a state for Rescale to suspend and then put
    // back.
    factory->EnableCallbackEvent(STL_EVENT_POINT_REPLACED_IN_TRIANGLE);
    MeshTest::Recorder recorder(&mesh);
    recorder._EnableEvent(STL_EVENT_POINT_REPLACED_IN_TRIANGLE);
    int heardByFactory = 0;
    // Runs inside each reported replacement and looks at the factory's switch at that very moment.
    // A check after Rescale would come too late, because the switch is back on by then.
    recorder.m_action = [&](MeshTest::Recorder&, MStlCallBackEventID) {
        heardByFactory += factory->IsCallbackEventEnabled(STL_EVENT_POINT_REPLACED_IN_TRIANGLE) ? 1 : 0;
    };
    // x scaled by 0.5 and truncated: b (1, 0, 0) lands on a.
    mesh.Rescale(0.5f, 1.0f, 1.0f, MMPoint3dIntegerTypes<long>{0, 0, 0});
    // Proves that a merge really happened. Without it, a count of 0 for the factory could simply
    // mean that there was nothing to hear.
    EXPECT_GT(recorder.Count(STL_EVENT_POINT_REPLACED_IN_TRIANGLE), 0);
    EXPECT_EQ(0, heardByFactory);
    EXPECT_TRUE(factory->IsCallbackEventEnabled(STL_EVENT_POINT_REPLACED_IN_TRIANGLE));

    // A factory that does not listen stays deaf.
    factory->DisableCallbackEvent(STL_EVENT_POINT_REPLACED_IN_TRIANGLE);
    // Rescale has to restore the earlier state rather than switch the event on regardless, or a
    // factory that was off would come out listening.
    mesh.Rescale(2.0f, 2.0f, 2.0f, MMPoint3dIntegerTypes<long>{0, 0, 0});
    EXPECT_FALSE(factory->IsCallbackEventEnabled(STL_EVENT_POINT_REPLACED_IN_TRIANGLE));
}

TEST(MeshOptionalParts, FaceGroupInfoIsReplacedAndDeleted)
{
    MStlBase mesh;
    MStlBaseFaceGroupInfo* first = mesh._CreateFaceGroupInfo();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(&mesh, first->GetStl());
    // Making a new info replaces the one the mesh had, so first must not be used after this line.
    MStlBaseFaceGroupInfo* second = mesh._CreateFaceGroupInfo();
    EXPECT_EQ(second, mesh.GetFaceGroupInfo());
    EXPECT_TRUE(mesh.DeleteFaceGroupInfo());
    EXPECT_EQ(nullptr, mesh.GetFaceGroupInfo());
    // Deleting when there is nothing left also returns true, so the result does not tell whether
    // an info existed.
    EXPECT_TRUE(mesh.DeleteFaceGroupInfo());
}

TEST(MeshQueries, MarkedTrianglesAreCountedAndListedInMeshOrder)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 10, 10);
    EXPECT_EQ(0u, mesh.GetNumberOfMarkedTriangles());
    EXPECT_EQ(0u, mesh.GetProperties().GetNumMarkedTriangles());
    std::vector<DLIST_ELEMENT<MStlTriangle>*> nodes;
    // Collects the list nodes in mesh order. Removing one node leaves the others where they are,
    // so nodes[7] can still be used after nodes[2] has gone.
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { nodes.push_back(node); });
    nodes[2]->element.Mark();
    nodes[7]->element.Mark();
    EXPECT_EQ(2u, mesh.GetNumberOfMarkedTriangles());
    EXPECT_EQ(2u, mesh.GetProperties().GetNumMarkedTriangles());
    // The index counts marked triangles, not all triangles: 0 is the first marked one in mesh
    // order. An index past the last marked one gives null.
    EXPECT_EQ(nodes[2], mesh.GetMarkedTriangle(0));
    EXPECT_EQ(nodes[7], mesh.GetMarkedTriangle(1));
    EXPECT_EQ(nullptr, mesh.GetMarkedTriangle(2));
    // Removing a marked triangle changes the topology, and the count follows.
    mesh.RemoveTriangle(nodes[2]);
    EXPECT_EQ(1u, mesh.GetNumberOfMarkedTriangles());
    // With nodes[2] gone, nodes[7] moves up from index 1 to index 0.
    EXPECT_EQ(nodes[7], mesh.GetMarkedTriangle(0));
    mesh.Mark();
    // All that remain are marked: the 12 triangles of a box less the removed one.
    EXPECT_EQ(11u, mesh.GetProperties().GetNumMarkedTriangles());
}

TEST(MeshQueries, HasColoredTrianglesFollowsTheColours)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 10, 10);
    EXPECT_FALSE(mesh.HasColoredTriangles());
    MStlTriangle& t = mesh.GetMainSurface()->GetBeginTriangle()->element;
    // The colour is set on the triangle itself, not through the mesh, and the mesh's answer still
    // has to follow it both ways.
    t.SetRGB(0x123456);
    EXPECT_TRUE(mesh.HasColoredTriangles());
    t.ResetColor();
    EXPECT_FALSE(mesh.HasColoredTriangles());
}

TEST(TriangleAttributeCopy, CopiesTexturesAndFollowsStateCopiesFromTheSourceOnly)
{
    MStlBase source, target, other;
    MeshBuild::AddBox(source, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(other, 0, 0, 0, 10, 10, 10);
    MStlTexture* first = source.AddTexture();
    MStlTexture* second = source.AddTexture();
    MStlPoint* p[3] = {target.AddPoint(0, 0, 0, false), target.AddPoint(5, 0, 0, false),
                       target.AddPoint(0, 5, 0, false)};
    MStlTriangle& copy = target.AddTriangle(p, nullptr)->element;
    {
        // With true the copier starts at once and gives the target a counterpart for each source
        // texture. It is declared after the meshes it points to, so it is destroyed before them.
        MStlBaseCopyTriangleAttributes scope(&source, &target, true);
        ASSERT_EQ(2u, target.GetTextures().size());
        EXPECT_EQ(target.GetTextures()[0], scope.GetTargetTexture(first));
        EXPECT_EQ(target.GetTextures()[1], scope.GetTargetTexture(second));
        // The lookup goes from source to target only; a texture that already belongs to the target
        // gives null.
        EXPECT_EQ(nullptr, scope.GetTargetTexture(target.GetTextures()[0]));
        copy.CopyStateFrom(source.GetMainSurface()->GetBeginTriangle()->element, true, true, true, false);
        // A state copied from a mesh that is not the source: the copier hears of it but has no
        // texture mapping for it. The copy after Stop covers the case where nobody listens.
        copy.CopyStateFrom(other.GetMainSurface()->GetBeginTriangle()->element, true, true, true, false);
        scope.Stop();
        EXPECT_FALSE(scope.IsListening());
        copy.CopyStateFrom(source.GetMainSurface()->GetBeginTriangle()->element, true, true, true, false);
    }
    // Not started, nothing is added to the target's textures.
    MStlBaseCopyTriangleAttributes plain(&source, &other, false);
    EXPECT_TRUE(other.GetTextures().empty());
}

TEST(TriangleAttributeCopy, MarkedTrianglesTakeTheSourceTexturesAlong)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.AddTexture();
    mesh.GetMainSurface()->GetBeginTriangle()->element.Mark();
    // With true the marked triangle leaves the mesh: 12 - 1 = 11 stay behind, and the new mesh
    // gets the one triangle with its own three points. The caller owns the result.
    std::unique_ptr<MStlBase> part(mesh.CreateStlOfMarkedTriangles(true));
    ASSERT_NE(nullptr, part);
    EXPECT_EQ(1u, part->GetNumTriangles());
    EXPECT_EQ(3u, part->GetPointList().GetNumberOfPoints());
    EXPECT_EQ(1u, part->GetTextures().size());
    EXPECT_EQ(11u, mesh.GetNumTriangles());
}

TEST(MeshWireframeUpkeep, CopiesGetAWireframeAndClearingEmptiesIt)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    std::unique_ptr<MStlBase> plain(mesh.Clone());
    EXPECT_EQ(nullptr, plain->GetWireframe(false));
    mesh.EnableWireframe();
    MStlDataWireFrame* wireframe = mesh.GetWireframe(true);
    ASSERT_NE(nullptr, wireframe);
    EXPECT_GT(wireframe->GetNumContours(), 0u) << "a box has creases";
    std::unique_ptr<MStlBase> copy(mesh.Clone());
    // Asking with false makes no wireframe, so a non-null answer means that Clone itself gave the
    // copy one.
    EXPECT_NE(nullptr, copy->GetWireframe(false));
    mesh.ClearStl(true);
    // Clearing empties the wireframe but keeps the object, so the pointer taken earlier can still
    // be read.
    EXPECT_EQ(0u, wireframe->GetNumContours());
}

TEST(MeshWireframeUpkeep, RemovingFreePointsEmptiesAnOutdatedWireframe)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.EnableWireframe();
    MStlDataWireFrame* wireframe = mesh.GetWireframe(true);
    ASSERT_GT(wireframe->GetNumContours(), 0u);
    // Removing two triangles frees no point but puts the wireframe out of date; its contours still
    // refer to the points and must go before free points are removed.
    mesh.RemoveTriangle(mesh.GetMainSurface()->GetBeginTriangle());
    // Each corner of a box touches three faces, so the corners of the removed triangle are still
    // in use. No point goes, yet the outdated contours have to.
    mesh.RemoveFreePoints(false);
    EXPECT_EQ(0u, wireframe->GetNumContours());
    // An up-to-date wireframe is left alone.
    mesh.GetWireframe(true);
    unsigned long const contours = wireframe->GetNumContours();
    // The contours were rebuilt in the same object. Zero contours would make the comparison below
    // hold without proving anything.
    ASSERT_GT(contours, 0u);
    mesh.RemoveFreePoints(false);
    EXPECT_EQ(contours, wireframe->GetNumContours());
}

TEST(MeshQueries, RemovingFreePointsShrinksTheExtremes)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.AddPoint(500, 0, 0, false);
    // Reading the value first makes the mesh work out its extremes with the stray point, so the 10
    // below shows that removing the point also renews them.
    EXPECT_EQ(500, mesh.GetXMax());
    mesh.RemoveFreePoints(false);
    EXPECT_EQ(8u, mesh.GetPointList().GetNumberOfPoints());
    EXPECT_EQ(10, mesh.GetXMax());
}

TEST(MeshQueries, PointsOfGraphEdgesAreNotFree)
{
    MStlBase mesh;
    MStlPoint* a = mesh.AddPoint(0, 0, 0, false);
    MStlPoint* b = mesh.AddPoint(10, 0, 0, false);
    MStlPoint* c = mesh.AddPoint(20, 0, 0, false);
    MStlGraph* graph = mesh.GetGraphsFeature()->AddNewGraph();
    // The mesh has no triangles, so this edge is the only thing that keeps a and b from being
    // free. Of the three points only c goes.
    ASSERT_NE(nullptr, graph->GetEdgeList().AddEdge(a, b));
    EXPECT_FALSE(mesh._IsFreePoint(a, true));
    EXPECT_TRUE(mesh._IsFreePoint(c, true));
    mesh.RemoveFreePoints(true);
    EXPECT_EQ(2u, mesh.GetPointList().GetNumberOfPoints());
    EXPECT_EQ(a, mesh.GetPoint(0, 0, 0));
    EXPECT_EQ(b, mesh.GetPoint(10, 0, 0));
}

TEST(TriangleAttributeCopy, CopiedCollectionsTakeTheSourceTexturesAndStates)
{
    MStlBase mesh, target;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MeshBuild::AddBox(mesh, 100, 0, 0, 110, 10, 10);
    mesh.AddTexture();
    MStlShellManager shells(&mesh);
    ASSERT_EQ(2u, shells.GetNumberTriangleCollections());
    MStlTriangle* first = &mesh.GetMainSurface()->GetBeginTriangle()->element;
    first->SetRGB(0x00FF00);
    // The index is looked up through the coloured triangle, so the test does not depend on the
    // order in which the two separate boxes are numbered.
    unsigned long const index = shells.GetTriangleCollection(first)->GetIndex();
    shells.CopyTriangleCollection(index, &target);
    EXPECT_EQ(12u, target.GetNumTriangles());
    EXPECT_EQ(8u, target.GetPointList().GetNumberOfPoints());
    EXPECT_EQ(1u, target.GetTextures().size());
    EXPECT_EQ(0x00FF00u, target.GetMainSurface()->GetBeginTriangle()->element.GetRGB());
    EXPECT_EQ(24u, mesh.GetNumTriangles());
}
TEST(MeshQueries, BorderOfMarkedTrianglesFollowsTheMarks)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 10, 10);
    std::vector<DLIST_ELEMENT<MStlTriangle>*> nodes;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { nodes.push_back(node); });
    MStlSurfaceBorder* border = mesh.GetBorderOfMarkedTriangles();
    ASSERT_NE(nullptr, border);
    // With nothing marked the border still exists as an object, just without contours.
    EXPECT_EQ(0u, border->GetNumContours());
    // One triangle: a closed contour of its three corners, in its own direction.
    nodes[0]->element.Mark();
    // Marking a triangle directly is enough to put the border out of date. The next request
    // rebuilds it in the same object, so contours fetched earlier must be fetched again.
    EXPECT_FALSE(mesh.GetMarkedTrianglesInfo().IsBorderValid());
    ASSERT_EQ(border, mesh.GetBorderOfMarkedTriangles());
    ASSERT_EQ(1u, border->GetNumContours());
    MStlSurfaceBorderContour* contour = border->GetFirstContour();
    EXPECT_TRUE(contour->IsClosed());
    ASSERT_EQ(3u, contour->GetNumPoints());
    MStlSurfaceBorderPoint* p = contour->GetFirstPoint();
    // The contour may start at any of the three corners, so the test finds which one it is and
    // expects the triangle's next corner to follow, wrapping round: after corner 2 comes (2 + 1) %
    // 3 = 0.
    int const start = nodes[0]->element.GetPointIndex(p->GetStlPoint());
    ASSERT_GE(start, 0);
    EXPECT_EQ(nodes[0]->element.GetPoint((start + 1) % 3), p->GetNext()->GetStlPoint());
    // Both triangles of the bottom face: their square.
    nodes[1]->element.Mark();
    EXPECT_EQ(1u, mesh.GetBorderOfMarkedTriangles()->GetNumContours());
    // Two triangles have six edges; the shared diagonal counts twice and drops out, which leaves 6
    // - 2 = 4.
    EXPECT_EQ(4u, border->GetFirstContour()->GetNumPoints());
    // The whole closed box has no border.
    mesh.Mark();
    EXPECT_EQ(0u, mesh.GetBorderOfMarkedTriangles()->GetNumContours());
    // A marked triangle beside a hole: the open edge belongs to the border too.
    mesh.UnMark();
    mesh.RemoveTriangle(nodes[1]);
    nodes[0]->element.Mark();
    // Two of the edges lie next to unmarked triangles and the diagonal next to the hole, so all
    // three count.
    EXPECT_EQ(3u, mesh.GetBorderOfMarkedTriangles()->GetFirstContour()->GetNumPoints());
}

TEST(MeshQueries, OutdatedBorderOfMarkedTrianglesIsEmptiedBeforePointsGo)
{
    MStlBase mesh;
    AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.GetMainSurface()->GetBeginTriangle()->element.Mark();
    MStlSurfaceBorder* border = mesh.GetBorderOfMarkedTriangles();
    ASSERT_EQ(1u, border->GetNumContours());
    mesh.ClearBorderOfMarkedTrianglesIfInvalid();
    EXPECT_EQ(1u, border->GetNumContours()) << "an up-to-date border stays";
    // Takes away the marked triangle, which leaves the border out of date while its contour points
    // still refer to points of the mesh.
    mesh.RemoveTriangle(mesh.GetMainSurface()->GetBeginTriangle());
    mesh.RemoveFreePoints(false);
    EXPECT_EQ(0u, border->GetNumContours());
    mesh.GetMainSurface()->GetBeginTriangle()->element.Mark();
    // The border is filled again first, so that the zero after ClearStl comes from the clearing
    // and not from the step before.
    ASSERT_EQ(1u, mesh.GetBorderOfMarkedTriangles()->GetNumContours());
    mesh.ClearStl(true);
    EXPECT_EQ(0u, border->GetNumContours());
}
} // namespace
