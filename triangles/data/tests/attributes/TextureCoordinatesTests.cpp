/*
 * Checks that a place inside a triangle is interpolated from its corners, and that a texture hands
 * back the coordinates it was given once it covers the triangle.
 */
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

TEST(TextureCoordinates, AreInterpolatedInsideTheTriangleAndKeptByTheTexture)
{
    MStlBase mesh;
    MStlTriangle* t = mesh.AddTriangle(mesh.AddPoint(0, 0, 0, false), mesh.AddPoint(100, 0, 0, false),
                                       mesh.AddPoint(0, 100, 0, false));
    ASSERT_NE(t, nullptr);
    MStlTextureCoordinates c;
    c.u[0] = 0.0f, c.u[1] = 1.0f, c.u[2] = 0.0f;
    c.v[0] = 0.0f, c.v[1] = 0.0f, c.v[2] = 1.0f;
    // Starting values outside the expected results show whether the call wrote its outputs.
    float u = -1, v = -1;
    // The point (50, 25) has corner weights 0.25, 0.5 and 0.25, which gives u = 0.5 and v = 0.25.
    EXPECT_TRUE(
        MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(u, v, MMPoint3d<float>(50, 25, 0), *t, c));
    EXPECT_NEAR(u, 0.5f, 1e-6);
    EXPECT_NEAR(v, 0.25f, 1e-6);
    MStlTextureFactory* factory = mesh.GetTextureFactory(true);
    ASSERT_NE(factory, nullptr);
    // The factory exists, but no texture covers the triangle yet.
    EXPECT_EQ(factory->GetTextureFromTriangle(t, 0), nullptr);
    MStlTexture* texture = factory->AddTexture();
    EXPECT_TRUE(texture->AddTriangle(t, c, true));
    EXPECT_EQ(factory->GetTextureFromTriangle(t, 0), texture);
    MStlTextureCoordinates back;
    ASSERT_TRUE(texture->GetCoordinates(t, back, true));
    EXPECT_FLOAT_EQ(back.u[1], 1.0f);
    EXPECT_FLOAT_EQ(back.v[2], 1.0f);
}
