/*
 * Checks a single mesh point: its packed status byte, its record of the triangles that use it, its
 * coordinates, and what moving or replacing it does to the mesh around it. The first tests use
 * bare points and stand-alone triangle nodes; later ones build a mesh, where adding, removing or
 * re-cornering a triangle must keep the corners' triangle counts in step. Tests of notifications
 * attach a Recorder, enable one kind of event, make the change and then read the recorded events.
 */
#include "MeshTestSupport.h"
#include "common/shared/MInternalUnits.h"

#include <gtest/gtest.h>

using MeshTest::Recorder;

struct StatusCase
{
    unsigned char before;
    bool set;
    // Reads ignore value, so the table passes 0 for it in those rows.
    unsigned char value, shift, width;
    unsigned char expected; // the read value, or the byte after writing
};

class PointStatus : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(PointStatus, BitFields)
{
    StatusCase const c = GetParam();
    MStlPoint p;
    p.SetStatusByte(c.before);
    if (c.set)
    {
        p.SetStatus(c.value, c.shift, c.width);
        EXPECT_EQ(p.GetStatusByte(), c.expected);
    }
    else
    {
        EXPECT_EQ(p.GetStatus(c.shift, c.width), c.expected);
    }
}

// Reading shifts the byte as a signed number: 0x90 shifted by 4 fills with ones from the left and
// gives 0xF9, while width 1 keeps just the lowest bit, 0x01. Writing replaces only the addressed
// bits: value 0 at shift 1 with width 3 clears the mask 0x0E, so 0xFF becomes 0xF1.
INSTANTIATE_TEST_SUITE_P(
    Table, PointStatus,
    ::testing::Values(StatusCase{0x90, false, 0, 0, 8, 0x90}, StatusCase{0x90, false, 0, 4, 8, 0xF9},
                      StatusCase{0x90, false, 0, 4, 1, 0x01}, StatusCase{0x00, true, 3, 2, 2, 0x0C},
                      StatusCase{0xFF, true, 1, 0, 1, 0xFF}, StatusCase{0xFF, true, 0, 1, 3, 0xF1}));

namespace
{
DLIST_ELEMENT<MStlTriangle>* FakeNode(int i)
{
    // The nodes are static, so an index gives the same address in every call and the tests can
    // compare pointers. The index must stay within 0 to 99.
    static DLIST_ELEMENT<MStlTriangle> nodes[100];
    return &nodes[i];
}
} // namespace

TEST(Point, NeighbourArrayGrowsBySixAndShrinksToFit)
{
    MStlPoint p;
    // The seventh node no longer fits the first six places, so the capacity goes to 12.
    for (int i = 0; i < 7; ++i)
        p._AddNeighbourTriangle(FakeNode(i), true);
    EXPECT_EQ(p.GetNumTriangles(), 7u);
    EXPECT_EQ(p.GetNeighbourCapacity(), 12u);
    p._RemoveNeighbourTriangle(FakeNode(3));
    EXPECT_EQ(p.GetNumTriangles(), 6u);
    EXPECT_EQ(p.GetNeighbourCapacity(), 6u);
    EXPECT_EQ(p.GetNeighbour(3), FakeNode(4)); // order kept
    // Node 50 was never added; removing it must leave the count alone.
    p._RemoveNeighbourTriangle(FakeNode(50));
    EXPECT_EQ(p.GetNumTriangles(), 6u);
    // Node 3 is left out because it is already gone. Taking out the last node must release the
    // array as well.
    for (int i : {0, 1, 2, 4, 5, 6})
        p._RemoveNeighbourTriangle(FakeNode(i));
    EXPECT_EQ(p.GetNumTriangles(), 0u);
    EXPECT_FALSE(p.HasNeighbourArray());
    EXPECT_EQ(p.GetNeighbourCapacity(), 0u);
}

TEST(Point, CountsWithoutArray)
{
    MStlPoint p;
    // With false the point only counts its triangles and stores no nodes, so a removal can do no
    // more than lower the count.
    for (int i = 0; i < 3; ++i)
        p._AddNeighbourTriangle(FakeNode(i), false);
    p._RemoveNeighbourTriangle(FakeNode(0));
    EXPECT_EQ(p.GetNumTriangles(), 2u);
    EXPECT_FALSE(p.HasNeighbourArray());
    MStlPoint q;
    q._AddNeighbourTriangle(FakeNode(0), true);
    q._AddNeighbourTriangle(FakeNode(1), true);
    EXPECT_EQ(q.GetNeighbourCapacity(), 6u);
    // Truncation cuts the spare places: two nodes in a capacity of 6 leave a capacity of 2.
    q.TruncateTriangleArray();
    EXPECT_EQ(q.GetNeighbourCapacity(), 2u);
}

TEST(Point, ApexSharedByMoreThan65535Triangles)
{
    // A finely tessellated cone: the apex is a corner of every side triangle.
    MStlBase mesh;
    auto& points = mesh.GetPointList();
    MStlPoint* apex = points.AddPoint(0, 0, 1000, false);
    // A 16-bit count would wrap here: 70000 - 65536 = 4464.
    unsigned const n = 70000;
    std::vector<MStlPoint*> rim(n);
    for (unsigned i = 0; i < n; ++i)
        rim[i] = points.AddPoint(static_cast<long>(i), 1, 0, false);
    // The modulo closes the ring: the last triangle joins rim point 69999 to rim point 0.
    for (unsigned i = 0; i < n; ++i)
        ASSERT_NE(mesh.AddTriangle(apex, rim[i], rim[(i + 1) % n]), nullptr);
    EXPECT_EQ(apex->GetNumTriangles(), n);
    EXPECT_GE(apex->GetNeighbourCapacity(), n);
    EXPECT_EQ(&apex->GetNeighbour(n - 1)->element.GetPoint(0)[0], apex);
    mesh.RemoveTriangle(&apex->GetNeighbour(100)->element);
    EXPECT_EQ(apex->GetNumTriangles(), n - 1);
}

TEST(Point, SetMMTruncates)
{
    MStlPoint p;
    // One millimetre is 10000 units, so these are 1.9, -1.9 and 10000 units. Expecting 1 and -1
    // rules out rounding, which would give 2 and -2, and flooring, which would give -2 for the
    // second.
    double const mm[3] = {0.00019, -0.00019, 1.0};
    p.SetMM(mm);
    EXPECT_EQ(p.GetX(), 1);
    EXPECT_EQ(p.GetY(), -1);
    EXPECT_EQ(p.GetZ(), 10000);
}

TEST(Point, CopyDropsTrianglesOwnerAndIndex)
{
    MStlBase mesh;
    MStlPoint* a = mesh.GetPointList().AddPoint(1, 2, 3, false);
    MStlPoint* b = mesh.GetPointList().AddPoint(4, 5, 6, false);
    MStlPoint* c = mesh.GetPointList().AddPoint(7, 8, 9, false);
    mesh.AddTriangle(a, b, c);
    a->SetStatusByte(5);
    // Coordinates and the status byte are copied, but what ties the point to its mesh is not: the
    // copy belongs to no triangle and has no owner.
    MStlPoint copy(*a);
    EXPECT_EQ(copy.GetNumTriangles(), 0u);
    EXPECT_EQ(copy.GetMaskIndex(), 0u);
    EXPECT_EQ(copy.GetStl(), nullptr);
    EXPECT_EQ(copy.GetZ(), 3);
    EXPECT_EQ(copy.GetStatusByte(), 5);
    EXPECT_EQ(AFSTAND_3D(a, b), std::sqrt(27.0));
}

TEST(Point, MovingTellsListenersAndMarksFields)
{
    MStlBase mesh;
    Recorder r(&mesh);
    r._EnableEvent(STL_EVENT_POINT_MOVED);
    MStlPoint* p = mesh.GetPointList().AddPoint(1, 2, 3, false);
    MValidityBit geometry(mesh.GetValidity()._IndexToPtr(0)), extremes(mesh.GetValidity()._IndexToPtr(10)),
        positions(mesh.GetValidity()._IndexToPtr(2)), colours(mesh.GetValidity()._IndexToPtr(11));
    // All four start out valid, so any that is invalid afterwards was cleared by the move. Colours
    // do not depend on position and must stay valid.
    for (MValidityBit* b : {&geometry, &extremes, &positions, &colours})
        b->SetValidated();
    p->SetCoordinate(1, 20);
    ASSERT_EQ(r.m_events.size(), 1u);
    EXPECT_EQ(r.m_events[0].parameters.m_point, p);
    // The event carries the former y, 2, while the point itself already reads 20 once the call is
    // back.
    EXPECT_EQ(r.m_events[0].parameters.m_y, 2);
    EXPECT_EQ(p->GetY(), 20);
    EXPECT_FALSE(geometry.IsValid());
    EXPECT_FALSE(extremes.IsValid());
    EXPECT_FALSE(positions.IsValid());
    EXPECT_TRUE(colours.IsValid());

    MStlPoint lonely;
    lonely.Set(5, 6, 7); // no owner: no event
    EXPECT_EQ(r.m_events.size(), 1u);
}

TEST(Point, ReplaceByPointInTriangle)
{
    MStlBase mesh;
    auto& pts = mesh.GetPointList();
    MStlPoint* a = pts.AddPoint(0, 0, 0, false);
    MStlPoint* b = pts.AddPoint(10, 0, 0, false);
    MStlPoint* c = pts.AddPoint(0, 10, 0, false);
    MStlPoint* d = pts.AddPoint(0, 0, 10, false);
    MStlTriangle* t = mesh.AddTriangle(a, b, c);
    Recorder r(&mesh);
    r._EnableEvent(STL_EVENT_POINT_REPLACED_IN_TRIANGLE);
    auto* node = DListNodeOf(t);
    // Replacing a point by itself counts as success but changes nothing, so no event may be sent.
    EXPECT_TRUE(a->ReplaceByPointInTriangleElement(a, node));
    EXPECT_TRUE(r.m_events.empty());
    for (MStlPoint* p : {a, b, c, d})
        p->SetTouched(false);
    MValidityBit geometry(mesh.GetValidity()._IndexToPtr(MStlValidity::Geometry));
    geometry.SetValidated();
    // The triangle becomes (a, d, c). Its new normal is (0, 0, 10) x (0, 10, 0) = (-100, 0, 0),
    // which is -1 in x once normalised, so the normal must be computed again here.
    EXPECT_TRUE(b->ReplaceByPointInTriangleElement(d, node));
    EXPECT_FALSE(geometry.IsValid());
    // The triangle's corners, the new one among them, are marked touched.
    EXPECT_TRUE(a->IsTouched());
    EXPECT_TRUE(c->IsTouched());
    EXPECT_TRUE(d->IsTouched());
    ASSERT_EQ(r.m_events.size(), 1u);
    EXPECT_EQ(r.m_events[0].parameters.m_index, 1);
    EXPECT_EQ(r.m_events[0].parameters.m_point, d);
    EXPECT_EQ(t->GetPoint(1), d);
    EXPECT_EQ(b->GetNumTriangles(), 0u);
    EXPECT_EQ(d->GetNumTriangles(), 1u);
    EXPECT_EQ(d->GetNeighbour(0), node);
    EXPECT_FLOAT_EQ(t->GetNormal()[0], -1.0f);
    // A corner that is already there collapses the triangle: it is removed.
    EXPECT_FALSE(a->ReplaceByPointInTriangleElement(c, node));
    EXPECT_EQ(mesh.GetNumTriangles(), 0u);
    EXPECT_EQ(c->GetNumTriangles(), 0u);
}
