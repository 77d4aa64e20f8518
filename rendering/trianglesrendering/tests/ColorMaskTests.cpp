/*
 * Checks on a single box that sources made from colour masks give each vertex the colour in its
 * element's slot. The tests fill a mask, build a source with MakeTriangleVertexSource, drain it
 * and compare the bytes, for masks on points, triangles and corners and for standard and compact
 * storage. They also cover unset slots, the alpha byte, and which vertex record and normals a
 * configuration leads to. Plain, Rgb and ColorOf supply the configuration, the slot value and the
 * comparable form of a vertex colour.
 */
#include "TestMeshes.h"

#include "rendering/trianglesrendering/ColorMaskVertexSources.h"
#include "rendering/trianglesrendering/MaskColorCalculators.h"

#include "rendering/utilities/Vertices.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlPoint.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
// The visible filter is off so that the box's 12 triangles all come through, which the tests count
// as 36 vertices.
TriangleGeometryConfiguration Plain(bool normals = false)
{
    TriangleGeometryConfiguration c;
    c.useNormals = normals;
    c.showVisibleOnly = false;
    return c;
}

MStlColor Rgb(unsigned int rgb)
{
    MStlColor c;
    c.SetRGB(rgb);
    return c;
}

using Rgba = std::tuple<int, int, int, int>;
// The elements are widened to int, so a mismatch is printed as numbers, not characters.
template <class V> Rgba ColorOf(V const& v)
{
    return {v.r, v.g, v.b, v.a};
}
} // namespace

TEST(ColorMasks, UnsetPointMaskIsOpaqueWhite)
{
    auto box = MakeBox();
    MStlColorMaskPoints* mask = box->GetColorMasks().CreateNewPointsColorMask("points");
    ASSERT_NE(mask, nullptr);
    auto source = MakeTriangleVertexSource(*mask, Plain());
    EXPECT_EQ(source->GetVertexDescription(), GetVertexPCDescription());
    auto v = Drain<VertexPC>(*source).vertices;
    ASSERT_EQ(v.size(), 36u);
    for (VertexPC const& vertex : v)
        EXPECT_EQ(ColorOf(vertex), Rgba(255, 255, 255, 255));
}

TEST(ColorMasks, BytesAreCopiedWhateverTheUndefinedBit)
{
    auto box = MakeBox();
    MStlColorMaskTriangles* mask = box->GetColorMasks().CreateNewTriangleColorMask("triangles");
    MStlTriangle const& first = box->GetSurface(0)->GetBeginTriangle()->element;
    mask->SetInfo(first, Rgb(0x123456));
    auto source = MakeTriangleVertexSource(*mask, Plain());
    // The lowest byte is red, so 0x123456 comes out as 0x56, 0x34, 0x12.
    EXPECT_EQ(ColorOf(Drain<VertexPC>(*source).vertices[0]), Rgba(0x56, 0x34, 0x12, 255));
    // Resets the slot behind an existing source and drains that source again: the expected bytes
    // stay the same.
    mask->GetInfo(first).Reset();
    EXPECT_EQ(ColorOf(Drain<VertexPC>(*source).vertices[0]), Rgba(0x56, 0x34, 0x12, 255));
}

TEST(ColorMasks, ACalculatorWritesItsOwnAlpha)
{
    auto box = MakeBox();
    MStlColorMaskTriangles* mask = box->GetColorMasks().CreateNewTriangleColorMask("triangles");
    MStlTriangle const& first = box->GetSurface(0)->GetBeginTriangle()->element;
    mask->SetInfo(first, Rgb(0x123456));
    // The calculator is called directly, without a source, to give it an alpha of 128 where the
    // mask sources in the other tests yield 255.
    StlTriangleMaskColor calculator{mask, 128};
    VertexCalculationContext const context(*box);
    VertexPC corners[3];
    calculator.Calculate(corners, first, context);
    for (VertexPC const& corner : corners)
        EXPECT_EQ(ColorOf(corner), Rgba(0x56, 0x34, 0x12, 128));
}

// The three masks write to different channels, points to red, triangles to green and corners to
// blue, so a source that reads the wrong kind of mask cannot pass.
TEST(ColorMasks, EachMaskKindColoursItsElementsInBothStorages)
{
    for (bool compact : {false, true})
    {
        auto box = MakeBox();
        MStlColorMasks& masks = box->GetColorMasks();
        MStlColorMaskPoints* points = masks.CreateNewPointsColorMask("points");
        MStlColorMaskTriangles* triangles = masks.CreateNewTriangleColorMask("triangles");
        MStlColorMaskTrianglePoints* corners = masks.CreateNewTrianglePointsColorMask("corners");
        // Each point's colour encodes its position; each triangle's its order; each corner's its number.
        std::map<std::tuple<long, long, long>, unsigned int> pointColor;
        int t = 0;
        for (auto* e = box->GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next, ++t)
        {
            MStlColorTrianglePoints c;
            for (int k = 0; k < 3; ++k)
            {
                MStlPoint const& p = *e->element.GetPoint(k);
                // One bit per axis gives 0 to 7: a point with x and z nonzero and y zero gets 1 |
                // 0 | 4 = 5. The value depends on the position alone, so triangles sharing a point
                // write the same colour to it.
                unsigned int const rgb =
                    static_cast<unsigned>((p.GetX() != 0) | (p.GetY() != 0) << 1 | (p.GetZ() != 0) << 2);
                pointColor[{p.GetX(), p.GetY(), p.GetZ()}] = rgb;
                points->SetInfo(p, Rgb(rgb));
                c.m_colors[k] = Rgb(0x10000u * static_cast<unsigned>(k + 1));
            }
            corners->SetInfo(e->element, c);
            triangles->SetInfo(e->element, Rgb(0x100u * static_cast<unsigned>(t)));
        }
        // The masks are filled first, through the standard triangle list, so the compact run also
        // tests that the slots still fit their elements after the switch.
        if (compact)
        {
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        std::string const where = compact ? "compact" : "standard";
        auto byPoint = Drain<VertexPNC>(*MakeTriangleVertexSource(*points, Plain(true))).vertices;
        auto byTriangle = Drain<VertexPC>(*MakeTriangleVertexSource(*triangles, Plain())).vertices;
        auto byCorner = Drain<VertexPC>(*MakeTriangleVertexSource(*corners, Plain())).vertices;
        ASSERT_EQ(byPoint.size(), 36u);
        ASSERT_EQ(byTriangle.size(), 36u);
        ASSERT_EQ(byCorner.size(), 36u);
        for (std::size_t i = 0; i < 36; ++i)
        {
            VertexPNC const& v = byPoint[i];
            // Vertex positions are in units of 10,000 mesh steps; scaling back and rounding
            // absorbs the float error and recovers the integer key.
            unsigned int const rgb =
                pointColor[{std::lround(v.x * 10000), std::lround(v.y * 10000), std::lround(v.z * 10000)}];
            EXPECT_EQ(ColorOf(v), Rgba(static_cast<int>(rgb), 0, 0, 255)) << where << " vertex " << i;
            // Triangles are drained in list order, three vertices apiece: vertex 7 belongs to
            // triangle 2, so green is 2, and it is that triangle's second corner, so blue is 2
            // below.
            EXPECT_EQ(ColorOf(byTriangle[i]), Rgba(0, static_cast<int>(i / 3), 0, 255))
                << where << " vertex " << i;
            EXPECT_EQ(ColorOf(byCorner[i]), Rgba(0, 0, static_cast<int>(i % 3 + 1), 255))
                << where << " vertex " << i;
        }
    }
}

TEST(ColorMasks, ConfigurationChoosesRecordAndNormals)
{
    struct Row
    {
        char const* what;
        bool normals;
        double angle;
        bool streaming;
        VertexDescription description;
    };
    // The first row sets an angle and streaming although normals are off, to show that neither
    // changes the record. The other angle is 15 degrees in radians, far below the 90 degrees
    // between cube faces.
    Row const rows[] = {{"no normals", false, 0.3, true, GetVertexPCDescription()},
                        {"flat", true, 0.0, false, GetVertexPNCDescription()},
                        {"smooth", true, 0.2617993877991494, false, GetVertexPNCDescription()},
                        {"cached", true, 0.2617993877991494, true, GetVertexPNCDescription()}};
    auto box = MakeBox();
    MStlColorMaskTriangles* mask = box->GetColorMasks().CreateNewTriangleColorMask("triangles");
    for (Row const& row : rows)
    {
        TriangleGeometryConfiguration c = Plain(row.normals);
        c.thresholdAngle = row.angle;
        c.streaming = row.streaming;
        // Colours are switched on with a default that is not white, so the white expected below
        // can come only from the unset mask.
        c.useTriangleColors = true;
        c.defaultTriangleColor = TrevSDK::Common::Color(0, 0, 1, 1);
        auto source = MakeTriangleVertexSource(*mask, c);
        EXPECT_EQ(source->GetVertexDescription(), row.description) << row.what;
        if (row.normals)
        {
            // The absolute components of a unit normal add up to 1 only along an axis; one
            // smoothed across an edge, such as (0.707, 0.707, 0), would give 1.414.
            auto v = Drain<VertexPNC>(*source).vertices;
            ASSERT_EQ(v.size(), 36u);
            // Cube faces stay flat at 15 degrees; the mask's white wins over the default colour.
            EXPECT_FLOAT_EQ(std::fabs(v[0].nx) + std::fabs(v[0].ny) + std::fabs(v[0].nz), 1.0f) << row.what;
            EXPECT_EQ(ColorOf(v[0]), Rgba(255, 255, 255, 255)) << row.what;
        }
    }
}
