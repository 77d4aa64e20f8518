/*
 * Small meshes with integer coordinates are built by hand or with MeshBuild::AddBox, one cleanup
 * or query operation runs on them, and the counts, colours, coordinates or list nodes that result
 * are compared with values worked out beforehand. The tests share no mesh, so they can run in any
 * order. Inside a test the order matters: points come before the triangles that use them, an event
 * recorder is attached after the box is built so that building is not counted, and whatever is
 * needed from a triangle is read before a call that may remove it. TestConsistency serves as the
 * closing check after several of the changes, and two tests damage a mesh to see it fail.
 */
#include "MeshBuilding.h"
#include "MeshTestSupport.h"

#include "triangles/data/mesh/MStlTriangleElementOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace
{
using TrevSDK::Triangles::Data::MStlTriangleElementOperations;

// Three points lie at (5,0,0). Merging them must leave one, and the triangles of the two that
// vanish have to move over to it.
TEST(MeshCleanup, AvoidMultiplePointsKeepsTheFirstOfARun)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    // The last argument true makes a new point although one already lies at this place, so the
    // list really holds five points. b stays without a triangle, while c and d get one each.
    MStlPoint* b = list.AddPoint(5, 0, 0, true);
    MStlPoint* c = list.AddPoint(5, 0, 0, true);
    MStlPoint* d = list.AddPoint(5, 0, 0, true);
    MStlPoint* e = list.AddPoint(0, 5, 0, false);
    ASSERT_EQ(list.GetNumberOfPoints(), 5u);
    mesh.AddTriangle(a, c, e);
    mesh.AddTriangle(a, e, d);
    // Gives the points at one place the multiplicities 0, 1 and 2 in list order, hence the sum of
    // 3 below.
    mesh.RenumberMultiplicities();
    EXPECT_EQ(b->GetMultiplicity() + c->GetMultiplicity() + d->GetMultiplicity(), 3);
    // Which of the three comes first in the list is not assumed. The one with multiplicity 0 is
    // looked up here, before the merge, because the other two are gone afterwards.
    MStlPoint* first = b->GetMultiplicity() == 0 ? b : (c->GetMultiplicity() == 0 ? c : d);
    mesh.AvoidMultiplePoints();
    // What remains is a, e and the kept point: 5 - 2 = 3.
    EXPECT_EQ(list.GetNumberOfPoints(), 3u);
    // Both triangles now use the kept point, even if that is b, which had none before.
    EXPECT_EQ(first->GetNumTriangles(), 2u);
    EXPECT_TRUE(mesh.TestConsistency());
}

struct DoubleCase
{
    const char* what;
    bool opposite; // the second triangle runs the other way
    // Treatment of a pair with the same orientation: 0 leaves both triangles, 1 keeps one of them,
    // 2 removes both.
    unsigned char same;
    // The same three settings for a pair with opposite orientations. The two settings are
    // independent: a pair of one kind is untouched by the setting for the other.
    unsigned int opp;
    // Counts the pair alone; the unrelated neighbour is added in the check.
    unsigned long left; // triangles left
};

class RemoveDoubleTrianglesTest : public ::testing::TestWithParam<DoubleCase>
{
};

TEST_P(RemoveDoubleTrianglesTest, KeepsOrRemoves)
{
    auto const& c = GetParam();
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    MStlPoint* b = list.AddPoint(10, 0, 0, false);
    MStlPoint* d = list.AddPoint(0, 10, 0, false);
    MStlPoint* far = list.AddPoint(50, 50, 50, false);
    mesh.AddTriangle(a, b, d);
    // (a, d, b) swaps two corners and so reverses the triangle. (b, d, a) merely starts at another
    // corner, so it is still a double with the same orientation.
    if (c.opposite)
        mesh.AddTriangle(a, d, b);
    else
        mesh.AddTriangle(b, d, a);
    // Shares the edge a-b with the pair but not the third corner, so a comparison of just two
    // corners would wrongly take it for a double.
    mesh.AddTriangle(a, b, far); // an unrelated neighbour stays
    mesh.RemoveDoubleTriangles(c.same, c.opp);
    EXPECT_EQ(mesh.GetNumTriangles(), c.left + 1) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RemoveDoubleTrianglesTest,
                         ::testing::Values(DoubleCase{"same kept", false, 1, 0, 1},
                                           DoubleCase{"same all", false, 2, 0, 0},
                                           DoubleCase{"same untouched", false, 0, 1, 2},
                                           DoubleCase{"opposite kept", true, 0, 1, 1},
                                           DoubleCase{"opposite all", true, 0, 2, 0},
                                           DoubleCase{"opposite untouched", true, 2, 0, 2},
                                           DoubleCase{"nothing asked", true, 0, 0, 2}));

TEST(MeshCleanup, FindCopyTellsTheOrientation)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    MStlPoint* b = list.AddPoint(10, 0, 0, false);
    MStlPoint* d = list.AddPoint(0, 10, 0, false);
    MStlTriangle* t = mesh.AddTriangle(a, b, d);
    // The same cycle of corners as t, started at b: a copy with the same orientation.
    MStlTriangle* twin = mesh.AddTriangle(b, d, a);
    EXPECT_EQ(MStlTriangleElementOperations::FindCopy(t, false), DListNodeOf(twin));
    EXPECT_EQ(MStlTriangleElementOperations::FindCopy(t, true), nullptr);
    // The twin has to go first, otherwise the search for a copy with the same orientation would
    // still find it below.
    mesh.RemoveTriangle(twin);
    // (d, b, a) is the cycle a, d, b, which is t run backwards.
    MStlTriangle* reverse = mesh.AddTriangle(d, b, a);
    EXPECT_EQ(MStlTriangleElementOperations::FindCopy(t, false), nullptr);
    EXPECT_EQ(MStlTriangleElementOperations::FindCopy(t, true), DListNodeOf(reverse));
    // The twin found from the later triangle is the first entry of its first corner's array.
    EXPECT_EQ(MStlTriangleElementOperations::FindCopy(reverse, true), DListNodeOf(t));
    EXPECT_EQ(MStlTriangleElementOperations::GetTriangleElement(t), DListNodeOf(t));
}

TEST(MeshCleanup, RemoveFreePointsAndUserDefined)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlPointList& list = mesh.GetPointList();
    // Neither of these two points belongs to a triangle. They differ just in the user-defined
    // flag, which protects the second one until the call with true. The box brings 8 points, so
    // the count goes 10, 9, 8.
    list.AddPoint(100, 0, 0, false);
    list.AddPoint(200, 0, 0, false)->SetUserDefined(true);
    ASSERT_EQ(list.GetNumberOfPoints(), 10u);
    mesh.RemoveFreePoints(false);
    EXPECT_EQ(list.GetNumberOfPoints(), 9u);
    mesh.RemoveFreePoints(true);
    EXPECT_EQ(list.GetNumberOfPoints(), 8u);
    EXPECT_TRUE(MeshTest::PointListIsSorted(mesh));
    EXPECT_TRUE(mesh.TestConsistency());
}

TEST(MeshCleanup, InsertPointBetweenPointsSplitsBothSides)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlPointList& list = mesh.GetPointList();
    // The diagonal of the bottom face, (0,0,0)-(10,10,0), is an inner edge of two triangles.
    MStlPoint* a = list.GetPoint(0, 0, 0);
    MStlPoint* b = list.GetPoint(10, 10, 0);
    double const volume = MeshBuild::Volume(mesh);
    // Created after the box, so the counts below cover the insertion alone.
    MeshTest::Recorder events(&mesh);
    events._EnableEvent(STL_EVENT_TRIANGLE_ADDED);
    events._EnableEvent(STL_EVENT_TRIANGLE_REMOVED);
    // (5,5,0) is the middle of the diagonal. Both triangles at that edge are replaced by two each:
    // 2 removed, 4 added, 12 - 2 + 4 = 14 in total, and the new point is a corner of the four new
    // ones.
    MStlPoint* n = mesh.AddPointBetweenPoints(5, 5, 0, a, b);
    EXPECT_EQ(events.Count(STL_EVENT_TRIANGLE_REMOVED), 2);
    EXPECT_EQ(events.Count(STL_EVENT_TRIANGLE_ADDED), 4);
    EXPECT_EQ(mesh.GetNumTriangles(), 14u);
    EXPECT_EQ(n->GetNumTriangles(), 4u);
    // The new point lies on the old edge, so the shape, and with it the volume, must not change.
    EXPECT_DOUBLE_EQ(MeshBuild::Volume(mesh), volume);
    // Still closed and consistently oriented: every edge has exactly one opposite partner.
    mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) {
        for (unsigned char k = 0; k < 3; ++k)
        {
            MStlTriangle* other = nullptr;
            EXPECT_EQ(node->element._CountEdgeNeighbours(k, other, true), 1);
            EXPECT_EQ(node->element._CountEdgeNeighbours(k, other, false), 1);
        }
    });
    EXPECT_TRUE(mesh.TestConsistency());
}

TEST(MeshCleanup, GetTriangleElementThroughEitherOrder)
{
    MStlBase mesh;
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.AddPoint(0, 0, 0, false);
    MStlPoint* b = list.AddPoint(10, 0, 0, false);
    MStlPoint* d = list.AddPoint(0, 10, 0, false);
    // Belongs to no triangle. The last lookup shares the edge a-b with t and must still find
    // nothing.
    MStlPoint* e = list.AddPoint(0, 0, 10, false);
    MStlTriangle* t = mesh.AddTriangle(a, b, d);
    EXPECT_EQ(mesh.GET_TRIANGLE_ELEMENT_THROUGH(a, b, d), DListNodeOf(t));
    // The corners are given in reverse orientation here and from another starting corner in the
    // next check; the lookup ignores both differences.
    EXPECT_EQ(mesh.GET_TRIANGLE_ELEMENT_THROUGH(a, d, b), DListNodeOf(t));
    EXPECT_EQ(mesh.GET_TRIANGLE_ELEMENT_THROUGH(d, a, b), DListNodeOf(t));
    EXPECT_EQ(mesh.GET_TRIANGLE_ELEMENT_THROUGH(a, b, e), nullptr);
}

TEST(MeshCleanup, InvertTwiceRestores)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
    auto const start = MeshBuild::Triangles(mesh);
    MeshTest::Recorder events(&mesh);
    events._EnableEvent(STL_EVENT_INVERTED);
    mesh.Invert();
    // The volume is signed: with the orientation reversed, a box that counted as positive counts
    // as negative.
    EXPECT_LT(MeshBuild::Volume(mesh), 0);
    mesh.Invert();
    EXPECT_EQ(MeshBuild::Triangles(mesh), start);
    // One event per call to Invert, not one per triangle.
    EXPECT_EQ(events.Count(STL_EVENT_INVERTED), 2);
}

TEST(MeshCleanup, TestConsistencyCatchesSwappedCoordinates)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
    EXPECT_TRUE(mesh.TestConsistency());
    auto* first = mesh.GetPointList().GetFirstPoint();
    auto* last = mesh.GetPointList().GetLastPoint();
    // Copied out first, because the next statement overwrites the first point's coordinates.
    long const x = first->element.GetX(), y = first->element.GetY(), z = first->element.GetZ();
    // _SetRaw changes the coordinates but leaves the node where it is in the list. With the two
    // ends exchanged the list is no longer sorted, which is what the check has to notice.
    first->element._SetRaw(last->element.GetX(), last->element.GetY(), last->element.GetZ());
    last->element._SetRaw(x, y, z);
    EXPECT_FALSE(mesh.TestConsistency());
}

TEST(MeshCleanup, ColorAutomaticRegions)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
    mesh.ColorAutomatic(180);
    // One connected closed part: one region, one colour everywhere.
    unsigned int rgb = 0;
    bool same = true;
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        // 0 means that no colour has been taken yet; the colour found first becomes the reference
        // for the others.
        if (rgb == 0)
            rgb = node->element.GetRGB();
        same = same && node->element.GetRGB() == rgb;
    });
    EXPECT_TRUE(same);
    EXPECT_TRUE(mesh.HasAtLeastOneColoredTriangle());
    // Faces of a box meet at 90 degrees, which is above the limit of 10, while the two triangles
    // of a face are coplanar and stay joined. This colouring replaces the single colour from
    // before.
    mesh.ColorAutomatic(10);
    // Six flat faces of two triangles each: six colours.
    std::vector<unsigned int> colours;
    mesh.ForEachTriangle(
        [&](DLIST_ELEMENT<MStlTriangle>* node) { colours.push_back(node->element.GetRGB()); });
    // std::unique drops only equal neighbours, so the colours must be sorted before the distinct
    // ones can be counted.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    EXPECT_EQ(colours.size(), 6u);
}

TEST(MeshCleanup, AspectRatioAndProjection)
{
    MStlBase empty;
    // Preset to 1 so that the zeros expected for an empty mesh must have been written by the call.
    double lo = 1, hi = 1, mean = 1;
    empty.AspectRatioStatistics(lo, hi, mean);
    EXPECT_EQ(lo + hi + mean, 0);
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    mesh.AspectRatioStatistics(lo, hi, mean);
    EXPECT_GT(lo, 0);
    // The triangles of a cube are congruent, so smallest, largest and mean ratio coincide.
    EXPECT_DOUBLE_EQ(lo, hi);
    EXPECT_DOUBLE_EQ(mean, lo);
    MMPoint3d<double> projected, other;
    DLIST_ELEMENT<MStlTriangle>* element = nullptr;
    MStlTriangle::MPosition position = MTriangle3dUtilities::Inside;
    // The query lies 5 above the top face and projects straight down to (2,3,10). The nearest
    // corner is (0,0,10), and one of its triangles covers that spot.
    mesh.ProjectPoint(projected, other, &element, position, MMPoint3d<double>(2, 3, 15));
    ASSERT_NE(element, nullptr);
    EXPECT_NEAR(projected.z, 10, 1e-9);
    EXPECT_NEAR(projected.x, 2, 1e-9);
}
} // namespace

namespace
{
TEST(MeshCleanup, OwnerFieldsComeBack)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    // Overwrites the owner of the points with a number, and the next loop does the same for the
    // triangles. The two reset calls must bring back the point list and the triangle list of the
    // triangle's own surface.
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        node->element._SetOwner(MStlPoint::OWNER_SEQUENCE_NUMBER, 7);
    mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { node->element._SetOwner(6, 3); });
    mesh.ResetPointInfo();
    mesh.ResetTriangleInfo();
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        EXPECT_EQ(node->element.GetOwnerPointList(), &mesh.GetPointList());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        EXPECT_EQ(node->element.GetOwnerList(), &node->element.GetSurface()->GetTriangleList());
    });
}

TEST(MeshCleanup, RecalculateNormals)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlTriangle& t = mesh.GetSurface(0)->GetBeginTriangle()->element;
    float const nz = t.GetNormal()[2];
    // A wrong normal on purpose; the recalculation has to derive it again from the unchanged
    // corners, so an exact comparison is possible.
    t._SetNormal(1, 0, 0);
    EXPECT_TRUE(mesh.RecalculateNormals(false));
    EXPECT_EQ(t.GetNormal()[2], nz);
    EXPECT_TRUE(mesh.RecalculateNormals(true));
    EXPECT_EQ(12u, mesh.GetNumTriangles()) << "a box has no collapsed triangle";
}
// Each region's hue is its number's share of a turn; from seven regions on, consecutive regions are spread
// apart (region g + 1 gets g / 7 + (g mod 7) * (n / 7) of n). Triangles that meet with opposite
// orientations stay apart whatever the angle.
TEST(MeshCleanup, ColorAutomaticHuesAndOrientation)
{
    for (unsigned long n : {4ul, 12ul, 14ul})
    {
        SCOPED_TRACE(n);
        MStlBase mesh;
        std::vector<MStlTriangle*> regions;
        // The triangles are 100 apart and share no point, so each is a region of its own, numbered
        // in the order added.
        for (long i = 0; i < static_cast<long>(n); ++i)
            regions.push_back(
                &mesh.AddTriangle(i * 100, 0, 0, i * 100 + 10, 0, 0, i * 100, 10, 0, nullptr)->element);
        mesh.ColorAutomatic(180);
        for (unsigned long g = 0; g < n; ++g)
        {
            // For n = 4 the regions get 0, 1, 2, 3 of 4. For n = 14 the step is 14 / 7 = 2: g = 0
            // to 6 give 0, 2, up to 12, then g = 7 gives 1 and g = 13 gives 1 + 6 * 2 = 13.
            unsigned long const h = n < 7 ? g : g / 7 + (g % 7) * (n / 7);
            MStlColor expected;
            expected.SetHLS(static_cast<float>(static_cast<double>(h) / static_cast<double>(n)), 0.5f, 1.0f);
            EXPECT_EQ(regions[g]->GetColor(), expected) << "region " << g + 1;
        }
    }

    MStlBase mesh;
    MStlPoint* p[4];
    // Corners of a square: p0 (0,0), p1 (10,0), p2 (0,10), p3 (10,10). The two triangles meet at
    // the diagonal p1-p2.
    for (int i = 0; i < 4; ++i)
        p[i] = mesh.AddPoint(10 * (i % 2), 10 * (i / 2), 0, false);
    MStlTriangle* a = &mesh.AddTriangle(p[0], p[1], p[2], nullptr)->element;
    MStlTriangle* b = &mesh.AddTriangle(p[1], p[2], p[3], nullptr)->element; // runs p1 -> p2 like a
    mesh.ColorAutomatic(180);
    EXPECT_NE(a->GetColor(), b->GetColor());
}

// The marked triangles go to a new mesh on shared points with their colours; with removal they leave
// this mesh, without it this mesh keeps them.
TEST(MeshCleanup, CreateStlOfMarkedTriangles)
{
    for (bool remove : {false, true})
    {
        SCOPED_TRACE(remove);
        MStlBase mesh;
        MeshBuild::AddBox(mesh, 0, 0, 0, 10, 20, 30);
        ASSERT_EQ(mesh.GetNumTriangles(), 12u);
        // The two triangles of the face z = 0 and one triangle of the face z = 30.
        std::vector<MStlTriangle*> marked;
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            MStlTriangle& t = node->element;
            // All three corners are tested, because triangles of the side faces also have corners
            // at z = 0 or z = 30.
            bool const bottom =
                t.GetPoint(0)->GetZ() == 0 && t.GetPoint(1)->GetZ() == 0 && t.GetPoint(2)->GetZ() == 0;
            bool const top =
                t.GetPoint(0)->GetZ() == 30 && t.GetPoint(1)->GetZ() == 30 && t.GetPoint(2)->GetZ() == 30;
            // The none_of test lets through just the first triangle of the top face. Bottom
            // triangles marked earlier have z = 0 and do not block it.
            if (bottom || (top && std::none_of(marked.begin(), marked.end(),
                                               [](MStlTriangle* m) { return m->GetPoint(0)->GetZ() == 30; })))
            {
                t.Mark();
                // Colours are numbered in marking order, starting with + 0 because the triangle is
                // not yet in the vector. The new mesh is checked against the same numbering.
                t.SetRGB(0x123456u + static_cast<unsigned>(marked.size()));
                marked.push_back(&t);
            }
        });
        ASSERT_EQ(marked.size(), 3u);
        // The coordinates are copied before the call, since with removal the marked triangles
        // leave the mesh and their pointers must not be read again.
        std::vector<std::array<long, 9>> expected;
        for (MStlTriangle* t : marked)
            expected.push_back({t->GetPoint(0)->GetX(), t->GetPoint(0)->GetY(), t->GetPoint(0)->GetZ(),
                                t->GetPoint(1)->GetX(), t->GetPoint(1)->GetY(), t->GetPoint(1)->GetZ(),
                                t->GetPoint(2)->GetX(), t->GetPoint(2)->GetY(), t->GetPoint(2)->GetZ()});

        // The caller owns the returned mesh, so a unique_ptr takes it.
        std::unique_ptr<MStlBase> part(mesh.CreateStlOfMarkedTriangles(remove));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetNumTriangles(), 3u);
        EXPECT_EQ(part->GetPointList().GetNumberOfPoints(), 7u); // the bottom's two triangles share two
        std::size_t k = 0;
        part->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            MStlTriangle const& t = node->element;
            // Guards the reads of expected[k]. A failed ASSERT leaves just this lambda call, not
            // the test, so the final check of k is still needed.
            ASSERT_LT(k, expected.size());
            for (int c = 0; c < 3; ++c)
            {
                EXPECT_EQ(t.GetPoint(c)->GetX(), expected[k][3 * c]);
                EXPECT_EQ(t.GetPoint(c)->GetY(), expected[k][3 * c + 1]);
                EXPECT_EQ(t.GetPoint(c)->GetZ(), expected[k][3 * c + 2]);
            }
            EXPECT_EQ(t.GetRGB(), 0x123456u + k);
            EXPECT_TRUE(t.ColorIsDefined());
            // The colour is carried over to the new mesh, the mark is not.
            EXPECT_FALSE(t.IsMarked());
            ++k;
        });
        EXPECT_EQ(k, 3u);
        EXPECT_EQ(mesh.GetNumTriangles(), remove ? 9u : 12u);
    }
}
} // namespace

namespace
{
// Two coplanar triangles have normals whose dot product is exactly 1: an angle of 0 still joins them.
TEST(MeshCleanup, ColorAutomaticAtZeroDegreesJoinsCoplanarNeighbours)
{
    MStlBase mesh;
    MStlPoint* p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = mesh.AddPoint(10 * (i % 2), 10 * (i / 2), 0, false);
    MStlTriangle* a = &mesh.AddTriangle(p[0], p[1], p[2], nullptr)->element;
    // Runs p2 -> p1 where a runs p1 -> p2, so the two are consistently oriented neighbours and the
    // angle alone decides.
    MStlTriangle* b = &mesh.AddTriangle(p[2], p[1], p[3], nullptr)->element;
    mesh.ColorAutomatic(0);
    EXPECT_EQ(a->GetColor(), b->GetColor());
}

// The triangles that replace a split one take its colour.
TEST(MeshCleanup, InsertPointBetweenPointsKeepsTheColour)
{
    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    MStlPointList& list = mesh.GetPointList();
    MStlPoint* a = list.GetPoint(0, 0, 0);
    MStlPoint* b = list.GetPoint(10, 10, 0);
    MStlColor red;
    red.SetValue(0x0000FFu);
    // Makes sure that the comparison below is with a real colour and not with an undefined one.
    ASSERT_TRUE(red.IsDefined());
    mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { node->element.SetColor(red); });
    MStlPoint* n = mesh.AddPointBetweenPoints(5, 5, 0, a, b);
    ASSERT_EQ(n->GetNumTriangles(), 4u);
    // The triangles around the new point are exactly the four replacements, so its neighbour array
    // reaches them without a search through the mesh.
    for (std::uint32_t i = 0; i < n->GetNumTriangles(); ++i)
        EXPECT_EQ(n->GetNeighbour(i)->element.GetColor(), red) << "triangle " << i;
}

// Two points with all four keys equal break the strict order of the point list.
TEST(MeshCleanup, TestConsistencyCatchesEqualKeys)
{
    MStlBase mesh;
    mesh.AddPoint(1, 2, 3, false);
    MStlPoint* second = mesh.AddPoint(1, 2, 3, true);
    ASSERT_EQ(second->GetMultiplicity(), 1);
    EXPECT_TRUE(mesh.TestConsistency());
    // Both points now have the keys 1, 2, 3 and 0. The coordinates were equal before as well; the
    // multiplicity alone kept them in strict order.
    second->SetMultiplicity(0);
    EXPECT_FALSE(mesh.TestConsistency());
}

// Of two points at the same distance from the query the first in the list is the nearest; of two
// triangles of that point at the same distance the first in its array supplies the result.
TEST(MeshCleanup, ProjectPointTakesTheFirstOfEqualDistances)
{
    MStlBase mesh;
    DLIST_ELEMENT<MStlTriangle>* left = mesh.AddTriangle(0, 0, 0, -10, 0, 0, 0, -10, 0, nullptr);
    DLIST_ELEMENT<MStlTriangle>* right = mesh.AddTriangle(20, 0, 0, 30, 0, 0, 20, -10, 0, nullptr);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    MMPoint3d<double> projected, other;
    DLIST_ELEMENT<MStlTriangle>* element = nullptr;
    MStlTriangle::MPosition position = MTriangle3dUtilities::Inside;
    // The corners (0,0,0) and (20,0,0) are both at squared distance 10 * 10 + 5 * 5 = 125 from the
    // query, and the other corners are farther away.
    mesh.ProjectPoint(projected, other, &element, position, MMPoint3d<double>(10, 0, 5));
    EXPECT_EQ(element, left);

    MStlBase fan;
    DLIST_ELEMENT<MStlTriangle>* first = fan.AddTriangle(0, 0, 0, 10, 0, 0, 0, 10, 0, nullptr);
    DLIST_ELEMENT<MStlTriangle>* second = fan.AddTriangle(0, 0, 0, -10, 0, 0, 0, -10, 0, nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Confirms the premise of the check below: the triangle added first is entry 0 of the shared
    // corner's array.
    ASSERT_EQ(fan.GetPoint(0, 0, 0)->GetNeighbour(0), first);
    // Still points into the other mesh from the first half, so it is cleared before being used
    // again.
    element = nullptr;
    // The query is straight above the shared corner, so both triangles have that corner as their
    // closest point, at distance 5.
    fan.ProjectPoint(projected, other, &element, position, MMPoint3d<double>(0, 0, 5));
    EXPECT_EQ(element, first);
    EXPECT_NEAR(projected.z, 0, 1e-9);
}
} // namespace
