/*
 * Checks the mesh helpers for units, bounding boxes, normals and colours, and the pixel source
 * that turns bitmap words into RGBA rows. The tests build small meshes or plain values in memory
 * and compare results with numbers worked out by hand, so no device or file is needed. Most
 * comparisons are exact, because the inputs were chosen to leave no rounding in doubt. Edge cases
 * stand beside the ordinary ones: empty boxes, triangles without area, vectors of length zero,
 * unset colours and an empty bitmap.
 */
#include "TestMeshes.h"

#include "rendering/trianglesrendering/PixelSource.h"
#include "rendering/trianglesrendering/StlUtilities.h"

#include "common/imagebitmap/ImageBitmap.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlPoint.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

TEST(StlUtilities, ConvertsBetweenInternalUnitsAndMillimetres)
{
    EXPECT_EQ(StlUtilities::IU2Mm(10000), 1.0);
    // The conversion cuts towards zero: 9999.9 gives 9999, where rounding would give 10000. The
    // next case, -0.5, gives 0, where rounding down would give -1.
    EXPECT_EQ(StlUtilities::Mm2IU(0.99999), 9999);
    EXPECT_EQ(StlUtilities::Mm2IU(-0.00005), 0);
    EXPECT_EQ(StlUtilities::IU2Mmf(1), static_cast<float>(1.0 / 10000.0));
    MStlBase mesh;
    MStlPoint* p = mesh.AddPoint(1, 20000, -30000, false);
    MMPoint3d<float> const position = StlUtilities::GetPosition(*p);
    EXPECT_EQ(position.x, 1.0f / 10000.0f);
    EXPECT_EQ(position.y, 2.0f);
    EXPECT_EQ(position.z, -3.0f);
}

TEST(StlUtilities, BoundingBoxes)
{
    // An empty box has its minimum above its maximum, at the limits of a 32-bit integer even where
    // long is wider.
    MBoundingBox3D<long> const empty = EmptyStlBoundingBox();
    EXPECT_FALSE(IsInitialized(empty));
    EXPECT_TRUE(empty == EmptyStlBoundingBox());
    EXPECT_EQ(empty.GetMin(0), 2147483647L);
    EXPECT_EQ(empty.GetMax(2), -2147483648L);

    // A mesh without triangles gives the limits of float, not the integer limits converted to
    // millimetres.
    MStlBase unset;
    MBoundingBox3D<float> const f = StlUtilities::GetBoundingBox(unset, false);
    for (short a = 0; a < 3; ++a)
    {
        EXPECT_EQ(f.GetMin(a), FLT_MAX);
        EXPECT_EQ(f.GetMax(a), -FLT_MAX);
    }

    auto box = MakeBox(20000);
    // The flag chooses the unit: false gives millimetres (2.0), true keeps internal units (20000).
    MBoundingBox3D<float> const mm = StlUtilities::GetBoundingBox(*box, false);
    MBoundingBox3D<float> const iu = StlUtilities::GetBoundingBox(*box, true);
    EXPECT_EQ(mm.GetMax(1), 2.0f);
    EXPECT_EQ(iu.GetMax(1), 20000.0f);
    EXPECT_EQ(mm.GetMin(2), 0.0f);
    MBoundingBox3D<long> const raw = StlUtilities::GetStlBoundingBox(*box);
    EXPECT_TRUE(IsInitialized(raw));
    EXPECT_TRUE(raw != empty);
}

TEST(StlUtilities, BoxesReadEverySideOfTheMeshAndZeroStaysZero)
{
    MStlBase mesh;
    // The corners are (-10000, 20000, 30000), (40000, -50000, 60000) and (70000, 80000, -90000).
    // Each axis has its minimum at a different corner and the six limits all differ, so a mixed-up
    // axis or side shows.
    mesh.AddTriangle(-10000, 20000, 30000, 40000, -50000, 60000, 70000, 80000, -90000, nullptr);
    MBoundingBox3D<long> const raw = StlUtilities::GetStlBoundingBox(mesh);
    MBoundingBox3D<float> const mm = StlUtilities::GetBoundingBox(mesh, false);
    MBoundingBox3D<float> const iu = StlUtilities::GetBoundingBox(mesh, true);
    long const lows[3] = {-10000, -50000, -90000};
    long const highs[3] = {70000, 80000, 60000};
    for (short a = 0; a < 3; ++a)
    {
        SCOPED_TRACE(a);
        EXPECT_EQ(raw.GetMin(a), lows[a]);
        EXPECT_EQ(raw.GetMax(a), highs[a]);
        EXPECT_EQ(iu.GetMin(a), static_cast<float>(lows[a]));
        EXPECT_EQ(iu.GetMax(a), static_cast<float>(highs[a]));
        // The integer division loses nothing, as the limits are whole multiples of 10000.
        EXPECT_EQ(mm.GetMin(a), static_cast<float>(lows[a] / 10000));
        EXPECT_EQ(mm.GetMax(a), static_cast<float>(highs[a] / 10000));
    }
    // Boxes are equal only when every side is.
    for (short a = 0; a < 3; ++a)
    {
        // Moves one side at a time by a single unit, the smallest difference the comparison has to
        // notice.
        MBoundingBox3D<long> lower = raw, higher = raw;
        lower.SetMin(a, lows[a] - 1);
        higher.SetMax(a, highs[a] + 1);
        EXPECT_TRUE(lower != raw) << a;
        EXPECT_TRUE(higher != raw) << a;
        EXPECT_FALSE(lower == raw) << a;
    }
    // A mesh without thickness in x is a box of zero width there, not an empty one.
    MStlBase flat;
    flat.AddTriangle(0, 0, 0, 0, 10000, 0, 0, 0, 10000, nullptr);
    MBoundingBox3D<float> const thin = StlUtilities::GetBoundingBox(flat, false);
    EXPECT_EQ(thin.GetMin(0), 0.0f);
    EXPECT_EQ(thin.GetMax(0), 0.0f);
    EXPECT_EQ(thin.GetMax(1), 1.0f);
    EXPECT_TRUE(IsInitialized(StlUtilities::GetStlBoundingBox(flat)));
    // Normalising leaves a vector of length zero as it is.
    MMPoint3d<float> const zero = StlUtilities::NormalizedSafe(MMPoint3d<float>(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(StlUtilities, TriangleNormals)
{
    struct Row
    {
        char const* what;
        MMPoint3d<double> corners[3];
        MMPoint3d<float> normal;
    };
    // In the last row the cross product is 1e308 long, which a double still holds, but its square
    // overflows to infinity. Dividing by a length computed that way would give zero instead of the
    // expected unit normal. Corners without area give the zero vector.
    Row const rows[] = {
        {"counter-clockwise", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"clockwise", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
        {"coincident corners", {{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {0, 0, 0}},
        {"collinear corners", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 0}},
        {"a cross product too long to square", {{0, 0, 0}, {1e154, 0, 0}, {0, 1e154, 0}}, {0, 0, 1}},
    };
    for (Row const& row : rows)
    {
        MMPoint3d<float> const n = StlUtilities::CalculateNormal(row.corners);
        EXPECT_EQ(n.x, row.normal.x) << row.what;
        EXPECT_EQ(n.y, row.normal.y) << row.what;
        EXPECT_EQ(n.z, row.normal.z) << row.what;
    }
}

TEST(StlUtilities, AverageNormalAtACubeCorner)
{
    auto box = MakeBox();
    // Asking for an existing position gives the existing point.
    MStlPoint const* corner = box->AddPoint(0, 0, 0, false);
    ASSERT_NE(corner, nullptr);
    ASSERT_TRUE(corner->HasNeighbourArray());
    MMPoint3d<float> const down(0, 0, -1);
    // The limit is passed as a cosine. At cos 15 degrees, about 0.97, the bottom face passes with
    // 1 and the side faces, with 0, do not.
    MMPoint3d<float> const face = StlUtilities::CalculateAverageNormal(*corner, down, std::cos(M_PI / 12));
    EXPECT_FLOAT_EQ(face.z, -1.0f);
    EXPECT_FLOAT_EQ(face.x, 0.0f);
    // A neighbour exactly at the threshold does not pass: at cos 90 degrees the side faces stay out.
    MMPoint3d<float> const square = StlUtilities::CalculateAverageNormal(*corner, down, 0.0);
    EXPECT_EQ(square.z, -1.0f);
    EXPECT_EQ(square.x, 0.0f);
    EXPECT_EQ(square.y, 0.0f);
    // Nothing within the angle of a reference opposite to every neighbour: the reference comes back.
    MMPoint3d<float> const away(0.57735f, 0.57735f, 0.57735f);
    // The faces at this corner point along -x, -y and -z, so each has a cosine of about -0.58 with
    // the reference, below the limit of 0.5.
    MMPoint3d<float> const same = StlUtilities::CalculateAverageNormal(*corner, away, 0.5);
    EXPECT_EQ(same.x, away.x);
    EXPECT_EQ(same.z, away.z);
}

TEST(StlUtilities, Colours)
{
    MStlColor c;
    // From the low byte up this is red 0x00, green 0x80 and blue 0xFF. The result is opaque
    // although the top byte is 0.
    c.SetValue(0x00FF8000u);
    TrevSDK::Common::Color const rgb = StlUtilities::GetColor(c);
    EXPECT_EQ(rgb, TrevSDK::Common::Color(0.0f, 128.0f / 255.0f, 1.0f, 1.0f));
    // A colour that was never set comes out as opaque white.
    EXPECT_EQ(StlUtilities::GetColor(MStlColor()), TrevSDK::Common::Color(1.0f, 1.0f, 1.0f, 1.0f));

    MStlColorTrianglePoints corners;
    for (MStlColor& k : corners.m_colors)
        k.SetRGB(0x123456);
    EXPECT_TRUE(StlUtilities::IsDefined(corners));
    // Clears one corner at a time, since a single unset corner has to make the whole triangle
    // undefined.
    for (int k = 0; k < 3; ++k)
    {
        MStlColorTrianglePoints one = corners;
        one.m_colors[k].Reset();
        EXPECT_FALSE(StlUtilities::IsDefined(one)) << "corner " << k;
    }
}

TEST(PixelSource, WritesRgbaRowsOfTheBitmap)
{
    TrevSDK::Common::ImageBitmap bitmap;
    bitmap.Create(2, 2);
    // The word reads alpha, red, green, blue from the high end, so 0x80102030 gives r 0x10, g
    // 0x20, b 0x30 and a 0x80.
    bitmap.GetPixels()[0] = 0x80102030u;
    bitmap.GetPixels()[1] = 0xFF0000FFu;
    bitmap.GetPixels()[2] = 0x00FFFFFFu;
    bitmap.GetPixels()[3] = 0xFFFFFFFF01020304ull;
    auto source = MakePixelSource(bitmap);
    EXPECT_EQ(source->GetSize().width, 2u);
    EXPECT_EQ(source->GetSize().height, 2u);
    PixelRGBA row[2];
    source->ExtractLine(0, row);
    EXPECT_EQ(row[0].r, 0x10);
    EXPECT_EQ(row[0].g, 0x20);
    EXPECT_EQ(row[0].b, 0x30);
    EXPECT_EQ(row[0].a, 0x80);
    EXPECT_EQ(row[1].b, 0xFF);
    EXPECT_EQ(row[1].r, 0x00);
    source->ExtractLine(1, row);
    // The high 32 bits of a word carry nothing.
    EXPECT_EQ(row[1].r, 0x02);
    EXPECT_EQ(row[1].a, 0x01);

    TrevSDK::Common::ImageBitmap empty;
    // A bitmap that was never created has size zero, and asking it for a row returns 0.
    auto none = MakePixelSource(empty);
    EXPECT_EQ(none->GetSize().width, 0u);
    EXPECT_EQ(none->ExtractLine(0, row), 0u);
}
