#include "MeshTestSupport.h"

#include <gtest/gtest.h>

using MeshTest::Recorder;

namespace
{
struct Mesh
{
    MStlBase mesh;
    MStlPoint* P(long x, long y, long z) { return mesh.GetPointList().AddPoint(x, y, z, false); }
    MStlTriangle* T(MStlPoint* a, MStlPoint* b, MStlPoint* c) { return mesh.AddTriangle(a, b, c); }
};
} // namespace

TEST(Triangle, NormalAreasAndVolume)
{
    Mesh m;
    MStlTriangle* t = m.T(m.P(0, 0, 1), m.P(1, 0, 1), m.P(0, 1, 1));
    EXPECT_FLOAT_EQ(t->GetNormal()[2], 1.0f);
    EXPECT_DOUBLE_EQ(t->Volume(0), 0.5);
    EXPECT_DOUBLE_EQ(t->SurfaceArea(), 0.5);
    EXPECT_DOUBLE_EQ(t->SurfaceAreaXY(), 0.5);
    EXPECT_DOUBLE_EQ(t->SurfaceAreaZ(), 0.0);
    MStlTriangle* u = m.T(m.P(0, 0, 1), m.P(0, 1, 1), m.P(1, 0, 1));
    EXPECT_DOUBLE_EQ(u->Volume(0), -0.5);
    MStlTriangle* v = m.T(m.P(0, 0, 0), m.P(4, 0, 0), m.P(0, 0, 3));
    EXPECT_DOUBLE_EQ(v->SurfaceAreaZ(), 6.0);
    EXPECT_DOUBLE_EQ(v->Volume(0), 0.0);
    EXPECT_DOUBLE_EQ(v->LONGEST_SIDE_LENGTH(), 5.0);
    EXPECT_DOUBLE_EQ(v->SHORTEST_SIDE_LENGTH(), 3.0);
    EXPECT_DOUBLE_EQ(v->ASPECT_RATIO(), 5.0 / 3.0);
    double a, b, c;
    EXPECT_DOUBLE_EQ(v->GetOrderedSideLengthsAndHeigth(a, b, c), 2.4);
    EXPECT_DOUBLE_EQ(a, 3.0);
    EXPECT_DOUBLE_EQ(b, 4.0);
    EXPECT_DOUBLE_EQ(c, 5.0);
    M3DBoundingBox<long> box;
    v->GetBoundingBox(box);
    EXPECT_EQ(box[1], 4);
    EXPECT_EQ(box[5], 3);
    // The sign comes from the stored normal: with its z at 0 the prism counts nothing.
    t->_SetNormal(1.0f, 0.0f, 0.0f);
    EXPECT_EQ(t->Volume(0), 0.0);
}

// Any two corners at equal coordinates collapse the triangle.
TEST(Triangle, CollapsedByEachPairOfCorners)
{
    for (int pair = 0; pair < 3; ++pair)
    {
        SCOPED_TRACE(pair);
        MStlBase mesh;
        auto& points = mesh.GetPointList();
        MStlPoint* corners[3] = {points.AddPoint(0, 0, 0, true), points.AddPoint(10, 0, 0, true),
                                 points.AddPoint(0, 10, 0, true)};
        MStlPoint* const twin = points.AddPoint(corners[pair]->GetX(), corners[pair]->GetY(),
                                                corners[pair]->GetZ(), true);
        corners[(pair + 1) % 3] = twin;
        MStlTriangle* t = mesh.AddTriangle(corners[0], corners[1], corners[2]);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->IsCollapsed());
    }
}

TEST(Triangle, DegenerateNormalAndInvertSignBits)
{
    Mesh m;
    MStlTriangle* t = m.T(m.P(0, 0, 0), m.P(5, 0, 0), m.P(10, 0, 0));
    EXPECT_FALSE(t->CalculateNormal());
    EXPECT_EQ(t->GetNormal()[0], 0.0f);
    EXPECT_FALSE(t->IsCollapsed());
    t->Invert(0);
    EXPECT_TRUE(std::signbit(t->GetNormal()[0]));
    EXPECT_TRUE(std::signbit(t->GetNormal()[2]));
}

TEST(Triangle, IsoscelesHeightOnSideThatNeededNoExchange)
{
    Mesh m;
    // Sides: s0 = |c0 c1| = 5, s1 = |c1 c2| = 6, s2 = |c2 c0| = 5. s1 is the longest.
    MStlTriangle* t = m.T(m.P(0, 4, 0), m.P(-3, 0, 0), m.P(3, 0, 0));
    double a, b, c;
    EXPECT_DOUBLE_EQ(t->GetOrderedSideLengthsAndHeigth(a, b, c), 4.0);
    // Two equal longest sides: s0 = s2 = 10, s1 = 12 would not do; use s0 = s1 = 5, s2 = 6.
    MStlTriangle* u = m.T(m.P(-3, 0, 1), m.P(0, 4, 1), m.P(3, 0, 1));
    EXPECT_DOUBLE_EQ(u->GetOrderedSideLengthsAndHeigth(a, b, c), 4.0);
    MStlTriangle* w = m.T(m.P(0, 0, 2), m.P(6, 0, 2), m.P(3, 4, 2)); // s0 = 6 longest, s1 = s2 = 5
    EXPECT_DOUBLE_EQ(w->GetOrderedSideLengthsAndHeigth(a, b, c), 4.0);
    EXPECT_DOUBLE_EQ(c, 6.0);
    // s1 = s2 = 5 longest, s0 = 6 is not: take 5, 5, 4: corners (0,0), (4,0)... via an isosceles with
    // two equal longest sides s1 = s2: the side reaching c without an exchange is s2.
    MStlTriangle* q = m.T(m.P(0, 0, 3), m.P(6, 0, 3), m.P(3, 9, 3));
    double const h = q->GetOrderedSideLengthsAndHeigth(a, b, c);
    EXPECT_DOUBLE_EQ(c, std::sqrt(90.0));
    // Height on s2 (from corner 2 to corner 0): distance of corner 1 to that line.
    EXPECT_NEAR(h, 54.0 / std::sqrt(90.0), 1e-9);
}

struct PositionCase
{
    char plane;
    double x, y, z;
    int expected;
};

class TrianglePosition : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(TrianglePosition, PointInTriangle)
{
    PositionCase const c = GetParam();
    Mesh m;
    // The same triangle seen in each plane: (u, v) = (0,0), (6,0), (0,6).
    MStlTriangle* xy = m.T(m.P(0, 0, 5), m.P(6, 0, 5), m.P(0, 6, 5));
    MStlTriangle* zx = m.T(m.P(0, 5, 0), m.P(0, 5, 6), m.P(6, 5, 0));
    MStlTriangle* yz = m.T(m.P(5, 0, 0), m.P(5, 6, 0), m.P(5, 0, 6));
    MStlTriangle* t = c.plane == 1 ? xy : (c.plane == 2 ? zx : yz);
    EXPECT_EQ(t->PositionOfPointToTriangle(c.plane, MMPoint3d<double>(c.x, c.y, c.z)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TrianglePosition,
                         ::testing::Values(PositionCase{1, 0, 0, 0, 0}, PositionCase{1, 2, 2, 0, 1},
                                           PositionCase{1, -0.001, 1, 0, -1}, PositionCase{1, 3, 3, 0, 0},
                                           PositionCase{1, 4, 4, 0, -1}, PositionCase{2, 2, 0, 2, 1},
                                           PositionCase{2, 5, 0, 5, -1}, PositionCase{3, 0, 2, 2, 1},
                                           PositionCase{3, 0, 3, 3, 0}, PositionCase{1, 6, 0, 0, 0},
                                           PositionCase{1, 0, 6, 0, 0}));

TEST(Triangle, ProjectPointInsideAndOutside)
{
    Mesh m;
    MStlTriangle* t = m.T(m.P(0, 0, 0), m.P(10, 0, 0), m.P(0, 10, 0));
    MMPoint3d<double> nearest, direction;
    MStlTriangle::MPosition position;
    EXPECT_DOUBLE_EQ(t->ProjectPoint(nearest, direction, position, MMPoint3d<double>(2, 2, 5)), 5.0);
    EXPECT_EQ(position, MTriangle3dUtilities::Inside);
    EXPECT_DOUBLE_EQ(direction.z, 1.0);
    EXPECT_DOUBLE_EQ(t->ProjectPoint(nearest, direction, position, MMPoint3d<double>(-3, -4, 0)), 5.0);
    EXPECT_EQ(position, MTriangle3dUtilities::AtVertex0);
    EXPECT_DOUBLE_EQ(nearest.x, 0.0);
    // The math core turns p - nearest to the normal's side; a point in the plane is on neither side, so
    // the direction is flipped: (0.6, 0.8, 0), divided by the distance.
    EXPECT_DOUBLE_EQ(direction.x, 0.6);
    EXPECT_DOUBLE_EQ(direction.y, 0.8);
    // Within 0.2 of the triangle the math core gives the normal as the direction, which is not divided by
    // the distance.
    EXPECT_NEAR(t->ProjectPoint(nearest, direction, position, MMPoint3d<double>(-0.06, -0.08, 0)), 0.1, 1e-12);
    EXPECT_EQ(position, MTriangle3dUtilities::AtVertex0);
    EXPECT_DOUBLE_EQ(direction.z, 1.0);
}

TEST(Triangle, InvertPutsTheSurfaceOutOfDate)
{
    Mesh m;
    MStlTriangle* t = m.T(m.P(0, 0, 0), m.P(10, 0, 0), m.P(0, 10, 0));
    ASSERT_NE(t->GetSurface(), nullptr);
    MValidityBit surface(&t->GetSurface()->GetValidityField());
    surface.SetValidated();
    t->Invert(0);
    EXPECT_FALSE(surface.IsValid());
}

// Two triangles over the edge (b, c); `flip` orients the second one like the first.
static void BuildPair(Mesh& m, bool flip, MStlTriangle*& first, MStlTriangle*& second)
{
    MStlPoint* a = m.P(0, 0, 0);
    MStlPoint* b = m.P(10, 0, 0);
    MStlPoint* c = m.P(0, 10, 0);
    MStlPoint* d = m.P(10, 10, 0);
    first = m.T(a, b, c);
    second = flip ? m.T(b, c, d) : m.T(c, b, d);
}

TEST(Triangle, AdjacencyAcrossOneEdge)
{
    Mesh m;
    MStlTriangle *t, *u;
    BuildPair(m, false, t, u);
    EXPECT_EQ(t->FindAdjacentTriangle(1, false), u);
    EXPECT_EQ(t->FindAdjacentTriangleManifold(1), u);
    EXPECT_EQ(t->FindAdjacentTriangle(0, false), nullptr);
    EXPECT_EQ(t->ADJACENT_TRIANGLE(t->GetPoint(1), t->GetPoint(2)), u);
    // A third triangle on the same edge in the same direction as t.
    MStlTriangle* w = m.T(t->GetPoint(1), t->GetPoint(2), m.P(5, 5, 9));
    EXPECT_EQ(t->FindAdjacentTriangle(1, false), u);
    EXPECT_EQ(t->FindAdjacentTriangleManifold(1), nullptr);
    EXPECT_EQ(w->FindAdjacentTriangle(0, true), u);
    EXPECT_EQ(w->FindAdjacentTriangle(0, false), u);
    auto common = TrevSDK::Triangles::Data::Utility::GetCommonVertexIndices(*t, *u, nullptr);
    EXPECT_EQ(common, std::make_pair(1, 1));
    // Sharing only the skipped corner: a triangle touching t at its corner a.
    MStlTriangle* x = m.T(t->GetPoint(0), m.P(-5, 0, 0), m.P(0, -5, 0));
    EXPECT_EQ(TrevSDK::Triangles::Data::Utility::GetCommonVertexIndices(*t, *x, t->GetPoint(0)),
              std::make_pair(-1, -1));
    auto tri = TrevSDK::Triangles::Data::Utility::MStlTriangle2MTriangle3dLong(*t);
    EXPECT_EQ(tri.m_points[1].x, 10);
}

TEST(Triangle, OrientationFloodFillRepairsNeighbours)
{
    Mesh m;
    // A strip of four triangles, every second one reversed.
    std::vector<MStlPoint*> top, bottom;
    for (long i = 0; i < 3; ++i)
    {
        top.push_back(m.P(i * 10, 10, 0));
        bottom.push_back(m.P(i * 10, 0, 0));
    }
    std::vector<MStlTriangle*> ts = {m.T(bottom[0], bottom[1], top[0]), m.T(bottom[1], top[0], top[1]),
                                     m.T(bottom[1], bottom[2], top[1]), m.T(bottom[2], top[1], top[2])};
    Recorder r(&m.mesh);
    r._EnableEvent(STL_EVENT_TRIANGLE_INVERTED);
    ts[0]->AdaptTurningDirectionOfAllNeighbourTriangles();
    for (MStlTriangle* t : ts)
    {
        EXPECT_FLOAT_EQ(t->GetNormal()[2], 1.0f);
        EXPECT_EQ(t->GetStatus(), 2);
    }
    EXPECT_EQ(r.Count(STL_EVENT_TRIANGLE_INVERTED), 2);
}

TEST(Triangle, ColourWithoutMaskAndFloodFill)
{
    Mesh m;
    MStlTriangle *t, *u;
    BuildPair(m, false, t, u);
    MStlTriangle* far = m.T(m.P(50, 50, 0), m.P(60, 50, 0), m.P(50, 60, 0));
    t->SetColor(MStlColor());
    EXPECT_EQ(m.mesh.GetColorMasks().GetMainTriangleColorMask(), nullptr);
    EXPECT_FALSE(t->ColorIsDefined());
    EXPECT_FALSE(t->CopyColorFrom(*u));
    t->ResetColor();
    t->ColorAllNeighboursWithSameColor(0x00FF00, 0, true); // reset on an uncoloured triangle: nothing
    EXPECT_EQ(m.mesh.GetColorMasks().GetMainTriangleColorMask(), nullptr);

    t->ColorAllNeighboursWithSameColor(0x0000FF, 0, false);
    ASSERT_NE(m.mesh.GetColorMasks().GetMainTriangleColorMask(), nullptr);
    EXPECT_EQ(t->GetRGB(), 0x0000FFu);
    EXPECT_EQ(u->GetRGB(), 0x0000FFu);
    EXPECT_FALSE(far->ColorIsDefined());

    // Marked or invisible neighbours stop the fill.
    u->SetMarkByte(1);
    t->ColorAllNeighboursWithSameColor(0x00FF00, 0, false);
    EXPECT_EQ(u->GetRGB(), 0x0000FFu);
    u->SetMarkByte(0);
    u->SetVisibleFlag(false);
    t->ColorAllNeighboursWithSameColor(0xFF0000, 1, false);
    EXPECT_EQ(u->GetRGB(), 0x0000FFu);
    EXPECT_EQ(t->GetRGB(), 0xFF0000u);
    t->SetRGB(0x0000FF);
    u->SetVisibleFlag(true);
    t->ColorAllNeighboursWithSameColor(0, 0, true);
    EXPECT_FALSE(t->ColorIsDefined());
    EXPECT_FALSE(u->ColorIsDefined());
    EXPECT_TRUE(far->CopyColorFrom(*t));
}

TEST(Triangle, CopyStateRaisesEventAndCopiesSelectedParts)
{
    Mesh m;
    MStlTriangle *t, *u;
    BuildPair(m, false, t, u);
    u->SetStatus(7);
    u->SetRand(9);
    u->SetMarkByte(4);
    u->SetVisibleFlag(false);
    u->SetRGB(0x123456);
    Recorder r(&m.mesh);
    r._EnableEvent(STL_EVENT_TRIANGLE_STATE_COPIED);
    t->CopyStateFrom(*u, true, false, true, false);
    EXPECT_EQ(t->GetStatus(), 7);
    EXPECT_EQ(t->GetRand(), 9);
    EXPECT_EQ(t->GetMarkByte(), 0);
    EXPECT_TRUE(t->IsVisible());
    EXPECT_EQ(t->GetRGB(), 0x123456u);
    ASSERT_EQ(r.m_events.size(), 1u);
    EXPECT_EQ(r.m_events[0].parameters.m_triangle, t);
    EXPECT_EQ(r.m_events[0].parameters.m_triangle2, u);
    MStlTriangle loose;
    EXPECT_EQ(loose.GetStl(), nullptr);
    loose.SetRGB(5);
    EXPECT_FALSE(loose.ColorIsDefined());
    EXPECT_EQ(loose.OTHER_POINT(nullptr, nullptr), nullptr);
}
