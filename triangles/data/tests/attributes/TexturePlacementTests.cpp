#include "MeshBuilding.h"

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
MStlTextureCoordinates PlacementCoords(float u0, float u1, float u2, float v0, float v1, float v2)
{
    MStlTextureCoordinates c;
    c.u[0] = u0, c.u[1] = u1, c.u[2] = u2;
    c.v[0] = v0, c.v[1] = v1, c.v[2] = v2;
    return c;
}

// A box of 12 triangles with one texture on its first triangle.
struct PlacedTexture : ::testing::Test
{
    MStlBase mesh;
    std::vector<MStlTriangle*> t;
    MStlTexture* texture = nullptr;
    void SetUp() override
    {
        MeshBuild::AddBox(mesh, 0, 0, 0, 10000, 10000, 10000);
        mesh.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) { t.push_back(&node->element); });
        texture = mesh.AddTexture();
        texture->AddTriangle(t[0], PlacementCoords(0.2f, 0.6f, 0.4f, 0.1f, 0.3f, 0.9f), true);
    }
    // The presented place of the point of t[0] with the given weights.
    void PlaceOf(float const* w, float& u, float& v) { ASSERT_EQ(texture->GetUV(t[0], w, u, v, true), 0); }
};

// A point inside a triangle: its place is the weighted corners' places; moving it to a place moves the
// whole placement; an uncovered triangle neither answers nor moves anything.
TEST_F(PlacedTexture, PointInsideATriangleReadsAndShifts)
{
    float const w[3] = {0.5f, 0.25f, 0.25f};
    float u = 0, v = 0;
    PlaceOf(w, u, v);
    EXPECT_NEAR(u, 0.5f * 0.2f + 0.25f * 0.6f + 0.25f * 0.4f, 1e-6);
    EXPECT_NEAR(v, 0.5f * 0.1f + 0.25f * 0.3f + 0.25f * 0.9f, 1e-6);

    ASSERT_TRUE(texture->ShiftPointTo(t[0], w, 0.75f, -0.5f, true));
    PlaceOf(w, u, v);
    EXPECT_NEAR(u, 0.75f, 1e-6);
    EXPECT_NEAR(v, -0.5f, 1e-6);
    ASSERT_TRUE(texture->ShiftPointToOrigin(t[0], w));
    PlaceOf(w, u, v);
    EXPECT_NEAR(u, 0.0f, 1e-6);
    EXPECT_NEAR(v, 0.0f, 1e-6);

    float const o0 = texture->GetOffset(0, true), o1 = texture->GetOffset(1, true);
    u = v = 7;
    EXPECT_EQ(texture->GetUV(t[5], w, u, v, true), 1);
    EXPECT_FALSE(texture->ShiftPointTo(t[5], w, 1, 1, true));
    EXPECT_FALSE(texture->PutOnUAxis(t[5], w));
    EXPECT_EQ(texture->GetOffset(0, true), o0);
    EXPECT_EQ(texture->GetOffset(1, true), o1);
}

// A mesh point moved to a given place presents there; a point on a seam refuses to move.
TEST_F(PlacedTexture, MeshPointShiftsToAPlace)
{
    MStlPoint* p = t[0]->GetPoint(1);
    ASSERT_TRUE(texture->ShiftPointTo(p, 0.3f, 0.8f, true));
    float u = 0, v = 0;
    ASSERT_EQ(texture->GetUV(p, u, v, true), 0);
    EXPECT_NEAR(u, 0.3f, 1e-6);
    EXPECT_NEAR(v, 0.8f, 1e-6);

    // A second covered triangle on the same point with another place there makes a seam.
    MStlTriangle* other = nullptr;
    for (std::uint32_t i = 0; i < p->GetNumTriangles() && other == nullptr; ++i)
        if (&p->GetNeighbour(i)->element != t[0])
            other = &p->GetNeighbour(i)->element;
    ASSERT_NE(other, nullptr);
    texture->AddTriangle(other, PlacementCoords(0.9f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f), true);
    float const o0 = texture->GetOffset(0, true);
    EXPECT_FALSE(texture->ShiftPointTo(p, 0, 0, true));
    EXPECT_FALSE(texture->PutOnUAxis(p, 1.0f, true));
    EXPECT_EQ(texture->GetOffset(0, true), o0);
}

// With a value, the mesh point's form turns the point onto the u axis and scales about the origin until it
// presents at that value; the triangle form multiplies both scales by value / u and leaves the offsets.
TEST_F(PlacedTexture, PutOnUAxisAtAValue)
{
    MStlPoint* p = t[0]->GetPoint(2);
    ASSERT_TRUE(texture->PutOnUAxis(p, 2.0f, true));
    float u = 0, v = 0;
    ASSERT_EQ(texture->GetUV(p, u, v, true), 0);
    EXPECT_NEAR(u, 2.0f, 1e-5);
    EXPECT_NEAR(v, 0.0f, 1e-5);
    ASSERT_EQ(texture->GetUV(t[0]->GetPoint(0), u, v, true), 0);
    EXPECT_TRUE(std::isfinite(u) && std::isfinite(v));

    // The triangle form, with the placement moved off the origin and the point turned onto the axis first.
    float const w[3] = {0, 0, 1}; // the same point as a point of the triangle
    ASSERT_TRUE(texture->ShiftPointTo(t[0]->GetPoint(0), 0.5f, 0.25f, true));
    ASSERT_TRUE(texture->PutOnUAxis(t[0], w));
    float pu = 0, pv = 0;
    PlaceOf(w, pu, pv);
    ASSERT_GT(pu, 0.1f);
    EXPECT_NEAR(pv, 0.0f, 1e-5);
    float const s0 = texture->GetScale(0), s1 = texture->GetScale(1);
    float const o0 = texture->GetOffset(0, true), o1 = texture->GetOffset(1, true);
    ASSERT_GT(std::fabs(o0) + std::fabs(o1), 0.1f);
    ASSERT_TRUE(texture->PutOnUAxis(t[0], w, 3.0f, true));
    EXPECT_NEAR(texture->GetScale(0), s0 * 3.0f / pu, 1e-4 * s0);
    EXPECT_NEAR(texture->GetScale(1), s1 * 3.0f / pu, 1e-4 * s1);
    EXPECT_NEAR(texture->GetOffset(0, true), o0, 1e-5); // plain scaling: the offsets stay
    EXPECT_NEAR(texture->GetOffset(1, true), o1, 1e-5);
}

// Turning the texture about a presented place leaves that place where it was.
TEST_F(PlacedTexture, RotationKeepsAPresentedPlace)
{
    MStlTextureCoordinates before;
    texture->GetCoordinates(t[0], before, true);
    texture->SetRotationAndKeepTransformedValueConstant(30.0f, before.u[1], before.v[1]);
    EXPECT_EQ(texture->GetRotation(), 30.0f);
    MStlTextureCoordinates after;
    texture->GetCoordinates(t[0], after, true);
    EXPECT_NEAR(after.u[1], before.u[1], 1e-5);
    EXPECT_NEAR(after.v[1], before.v[1], 1e-5);
    EXPECT_GT(std::fabs(after.u[0] - before.u[0]) + std::fabs(after.v[0] - before.v[0]), 1e-3);
}

// The box of the presented places over every corner; without triangles it stays at its start values.
TEST_F(PlacedTexture, BoundingBoxOfThePresentedPlaces)
{
    texture->AddTriangle(t[3], PlacementCoords(-0.5f, 0.1f, 0.2f, 0.4f, 1.5f, 0.2f), true);
    float u[2] = {0, 0}, v[2] = {0, 0};
    texture->GetBoundingBoxUV(u, v, true);
    EXPECT_FLOAT_EQ(u[0], -0.5f);
    EXPECT_FLOAT_EQ(u[1], 0.6f);
    EXPECT_FLOAT_EQ(v[0], 0.1f);
    EXPECT_FLOAT_EQ(v[1], 1.5f);
    // The third corners count too.
    texture->AddTriangle(t[5], PlacementCoords(0.0f, 0.1f, -0.9f, 0.5f, 0.6f, 2.0f), true);
    texture->GetBoundingBoxUV(u, v, true);
    EXPECT_FLOAT_EQ(u[0], -0.9f);
    EXPECT_FLOAT_EQ(v[1], 2.0f);

    MStlTexture* empty = mesh.AddTexture();
    empty->GetBoundingBoxUV(u, v, true);
    EXPECT_EQ(u[0], 3.4028235e38f);
    EXPECT_EQ(u[1], -3.4028235e38f);
    EXPECT_EQ(v[0], 3.4028235e38f);
    EXPECT_EQ(v[1], -3.4028235e38f);
}

// After the update one square unit of image covers one square unit of surface.
TEST_F(PlacedTexture, AreaPreservation)
{
    texture->AddTriangle(t[1], PlacementCoords(0.0f, 0.5f, 0.1f, 0.0f, 0.2f, 0.7f), true);
    ASSERT_GT(texture->GetArea3D(), 0.0);
    texture->AutoUpdateForAreaPerservation(false);
    double image = 0;
    for (MStlTriangle* x : {t[0], t[1]})
    {
        MStlTextureCoordinates c;
        texture->GetCoordinates(x, c, false);
        image += std::fabs(0.5 * ((static_cast<double>(c.v[2]) - c.v[0]) * (c.u[1] - c.u[0]) -
                                  (static_cast<double>(c.u[2]) - c.u[0]) * (c.v[1] - c.v[0])));
    }
    EXPECT_NEAR(image / texture->GetArea3D(), 1.0, 1e-4);
}

// Mapped points: a place given in image fractions is scaled by the bitmap sizes; removing a point drops
// its first entry only.
TEST_F(PlacedTexture, MappedPoints)
{
    MStlTextureConditions& conditions = texture->GetConditions();
    MStlPoint const* a = t[0]->GetPoint(0);
    MStlPoint* b = t[0]->GetPoint(1);
    conditions.AddMappedPoint(b, MMPoint2d<float>(1, 2), false);
    conditions.AddMappedPoint(a, MMPoint2d<float>(0.5f, 0.25f), true);
    conditions.AddMappedPoint(b, MMPoint2d<float>(3, 4), false);
    ASSERT_EQ(conditions.GetMappedPoints().size(), 3u);
    EXPECT_FLOAT_EQ(conditions.GetMappedPoints()[1].place.x,
                    0.5f * static_cast<float>(texture->GetBitmapSize(0)));
    EXPECT_FLOAT_EQ(conditions.GetMappedPoints()[1].place.y,
                    0.25f * static_cast<float>(texture->GetBitmapSize(1)));
    EXPECT_EQ(conditions._FindMappedPoint(b), conditions.GetMappedPoints().begin() + 0);

    conditions.OnPointRemove(b);
    ASSERT_EQ(conditions.GetMappedPoints().size(), 2u);
    EXPECT_EQ(conditions.GetMappedPoints()[0].point, a);
    EXPECT_EQ(conditions.GetMappedPoints()[1].point, b);
    EXPECT_FLOAT_EQ(conditions.GetMappedPoints()[1].place.x, 3.0f);
    conditions.OnPointRemove(t[0]->GetPoint(2)); // not mapped
    EXPECT_EQ(conditions.GetMappedPoints().size(), 2u);
}
} // namespace
