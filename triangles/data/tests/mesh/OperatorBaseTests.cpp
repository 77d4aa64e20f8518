/*
 * Exercises the helpers that mesh operators inherit: walking the points around a centre, finding
 * the two triangles at an edge, and setting status values on points and triangles. A small fan of
 * triangles, closed or with a gap, serves the first two, and a box serves the status calls. The
 * operator works on the mesh its pointer names, so the mesh has to outlive it.
 */
#include "MeshBuilding.h"

#include "triangles/data/mesh/MStlBaseOperator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Sets the mesh pointer that the inherited methods work on, and makes _FanAroundPoint callable
// from the tests.
class FanOperator : public MStlBaseOperator
{
public:
    explicit FanOperator(MStlBase* mesh) { m_mesh = mesh; }
    using MStlBaseOperator::_FanAroundPoint;
};

// A closed fan of six triangles around the centre, in the xy plane, counter-clockwise.
struct Fan
{
    MStlBase mesh;
    MStlPoint* centre;
    MStlPoint* ring[6];
    explicit Fan(int triangles = 6)
    {
        MStlPointList& list = mesh.GetPointList();
        centre = list.AddPoint(0, 0, 0, false);
        // Point i lies at i times 60 degrees on a circle of radius 1000, rounded to whole units:
        // ring[1] is (500, 866).
        for (int i = 0; i < 6; ++i)
            ring[i] = list.AddPoint(std::lround(1000 * std::cos(i * M_PI / 3)),
                                    std::lround(1000 * std::sin(i * M_PI / 3)), 0, false);
        // Triangle 5 wraps round to ring[0] and closes the fan. With 5 triangles the gap lies
        // between ring[5] and ring[0].
        for (int i = 0; i < triangles; ++i)
            mesh.AddTriangle(centre, ring[i], ring[(i + 1) % 6]);
    }
};

TEST(OperatorBase, FanAroundAnInnerPoint)
{
    Fan fan;
    FanOperator op(&fan.mesh);
    // Sixteen entries go with the limit of 15 passed below, which is the last index that may be
    // written.
    MStlPoint* points[16] = {};
    int n = 0;
    // Starting from ring[0] and ring[1], the walk writes ring[1] to ring[5] and then ring[0], the
    // stop point, which ends it.
    EXPECT_TRUE(op._FanAroundPoint(points, n, 15, fan.centre, fan.ring[0], fan.ring[1], fan.ring[0]));
    // Six points written, fan[0] to fan[5]; n is left at the last one.
    EXPECT_EQ(n, 5);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(points[i], fan.ring[(i + 1) % 6]) << i;
    int tooFar = 16;
    EXPECT_FALSE(op._FanAroundPoint(points, tooFar, 15, fan.centre, fan.ring[0], fan.ring[1], fan.ring[0]));
}

// Only an index beyond the limit is refused: at the limit the first point is still written, and the fan
// is done when it is the stop.
TEST(OperatorBase, FanStartedAtItsLimitWritesTheFirstPoint)
{
    Fan fan;
    FanOperator op(&fan.mesh);
    MStlPoint* points[16] = {};
    int n = 15;
    EXPECT_TRUE(op._FanAroundPoint(points, n, 15, fan.centre, fan.ring[0], fan.ring[1], fan.ring[1]));
    EXPECT_EQ(n, 15);
    EXPECT_EQ(points[15], fan.ring[1]);
}

TEST(OperatorBase, FanAroundABorderPointStopsAtTheGap)
{
    Fan fan(5);
    FanOperator op(&fan.mesh);
    MStlPoint* points[16] = {};
    int n = 0;
    // The walk reaches ring[5] and finds no triangle leading on to ring[0], so the stop point is
    // never met and the result is false.
    EXPECT_FALSE(op._FanAroundPoint(points, n, 15, fan.centre, fan.ring[0], fan.ring[1], fan.ring[0]));
}

TEST(OperatorBase, AdjacentTrianglesAndStatuses)
{
    Fan fan(2);
    FanOperator op(&fan.mesh);
    MStlTriangle *forward = nullptr, *backward = nullptr;
    // The forward triangle runs along the edge from the centre to ring[1], the backward one from
    // ring[1] to the centre. That makes them the triangles with ring[2] and ring[0] as third
    // corner.
    op.GetAdjacentTriangles(&forward, &backward, fan.centre, fan.ring[1]);
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(backward, nullptr);
    EXPECT_EQ(forward->GetPointIndex(fan.ring[2]) >= 0, true);
    EXPECT_EQ(backward->GetPointIndex(fan.ring[0]) >= 0, true);
    // The edge to ring[0] is on the border. The backward pointer still holds a triangle from the
    // call before, so the call has to write null into it.
    op.GetAdjacentTriangles(&forward, &backward, fan.centre, fan.ring[0]);
    EXPECT_NE(forward, nullptr);
    EXPECT_EQ(backward, nullptr);

    MStlBase mesh;
    MeshBuild::AddBox(mesh, 0, 0, 0, 10, 10, 10);
    FanOperator statuses(&mesh);
    statuses.InitialisePointStatus(5);
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        EXPECT_EQ(node->element.GetStatusByte(), 5);
    statuses.InitialiseTriangleStatus(3);
    mesh.ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) { EXPECT_EQ(node->element.GetStatus(), 3); });
    // Clearing the status first means that a 1 found afterwards comes from the next call.
    statuses.InitialisePointStatus(0);
    statuses.InitialisePointsOnTriangleStatus(2, 2, 1);
    MStlTriangle* third = nullptr;
    int number = 0;
    // Picks out the triangle numbered 2 when counting from zero, and keeps it while the walk goes
    // on.
    mesh.ForEachTriangle(
        [&](DLIST_ELEMENT<MStlTriangle>* node) { third = number++ == 2 ? &node->element : third; });
    int ones = 0;
    for (auto* node = mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
        if (node->element.GetStatusByte() == 1)
        {
            ++ones;
            EXPECT_GE(third->GetPointIndex(&node->element), 0);
        }
    // Three marked points, all of them corners of the third triangle, mean exactly its corners
    // were marked.
    EXPECT_EQ(ones, 3);
    EXPECT_FALSE(statuses.GetTestMode());
}
} // namespace
