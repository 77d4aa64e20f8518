/*
 * Checks the colour bytes that triangle vertex sources write, and that adding colour leaves
 * positions and normals untouched. A box of 12 triangles is drained into 36 records, which are
 * compared with expected bytes or with the records of the colourless source. A triangle with a
 * colour of its own is written opaque, and one without takes the default colour of the
 * configuration, alpha included. Colours are looked up during the drain, so a source made earlier
 * shows later changes to the mesh.
 */
#include "TestMeshes.h"

#include "rendering/trianglesrendering/TriangleVertexSources.h"

#include "rendering/utilities/Vertices.h"
#include "triangles/data/masks/MStlColorMasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

using namespace TrevSDK::Rendering;
using namespace TrevTrianglesRenderingTest;

namespace
{
TriangleGeometryConfiguration Colored(TrevSDK::Common::Color const& c, bool normals)
{
    TriangleGeometryConfiguration config;
    config.useTriangleColors = true;
    config.defaultTriangleColor = c;
    config.useNormals = normals;
    // Without this the selector for visible triangles could thin out the drain; the tests count on
    // all 36 vertices.
    config.showVisibleOnly = false;
    return config;
}

struct Rgba
{
    // Plain ints, so that a row can compute a value such as 0x10 + t inside braces without a
    // narrowing conversion.
    int r, g, b, a;
};

template <class V> void ExpectColor(V const& v, Rgba const& c, std::string const& what)
{
    EXPECT_EQ(v.r, c.r) << what;
    EXPECT_EQ(v.g, c.g) << what;
    EXPECT_EQ(v.b, c.b) << what;
    EXPECT_EQ(v.a, c.a) << what;
}
} // namespace

TEST(TriangleColors, DefaultColourBytes)
{
    struct Row
    {
        char const* what;
        TrevSDK::Common::Color color;
        Rgba bytes;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // A channel is limited to the range 0 to 1, then scaled to 255 and rounded: 0.5 gives 127.5
    // and so 128, 2.0 gives 255, -1.0 gives 0. A NaN becomes 0 and leaves the other channels
    // alone.
    Row const rows[] = {{"opaque red", {1, 0, 0, 1}, {255, 0, 0, 255}},
                        {"half", {0.5f, 0.5f, 0.5f, 0.5f}, {128, 128, 128, 128}},
                        {"clamped", {2.0f, -1.0f, 0.0f, 1.5f}, {255, 0, 0, 255}},
                        {"not set", TrevSDK::Common::Color(), {0, 0, 0, 0}},
                        {"NaN", {nan, 1, 1, 1}, {0, 255, 255, 255}}};
    auto box = MakeBox();
    for (Row const& row : rows)
    {
        // The source is a temporary that lives to the end of this statement, long enough for the
        // drain; only the vertices are kept.
        auto v = Drain<VertexPC>(*MakeTriangleVertexSource(*box, Colored(row.color, false))).vertices;
        ASSERT_EQ(v.size(), 36u);
        for (VertexPC const& vertex : v)
            ExpectColor(vertex, row.bytes, row.what);
    }
}

TEST(TriangleColors, DefinedColoursAreOpaqueInBothStorages)
{
    for (bool compact : {false, true})
    {
        auto box = MakeBox();
        int i = 0;
        for (auto* e = box->GetSurface(0)->GetBeginTriangle(); e != nullptr; e = e->next, ++i)
            if (i % 2 == 0)
            {
                MStlColor c;
                // The lowest byte is red, so 0x302010 + i means red 0x10 + i, green 0x20 and blue
                // 0x30. As i stays below 12, the sum never carries into green.
                c.SetRGB(0x302010u + static_cast<unsigned>(i));
                e->element.SetColor(c);
            }
        if (compact)
        {
            // Switched only after colouring, so the compact mesh has to bring the colours along.
            ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
        }
        auto v = Drain<VertexPNC>(*MakeTriangleVertexSource(*box, Colored({0, 0, 1, 0.5f}, true))).vertices;
        ASSERT_EQ(v.size(), 36u);
        for (std::size_t t = 0; t < 12; ++t)
            for (std::size_t k = 0; k < 3; ++k)
            {
                // Even triangles show their own colour with alpha 255, although the default's
                // alpha is 0.5. Odd ones take the default as it is, where 0.5 becomes 128.
                Rgba const expected =
                    t % 2 == 0 ? Rgba{0x10 + static_cast<int>(t), 0x20, 0x30, 255} : Rgba{0, 0, 255, 128};
                ExpectColor(v[3 * t + k], expected, (compact ? "compact " : "standard ") + std::to_string(t));
            }
    }
}

TEST(TriangleColors, NoColourMaskGivesTheDefaultInCompactStorage)
{
    auto box = MakeBox();
    ASSERT_TRUE(box->GetHybrid().SwitchToCompact());
    // Secures the premise: nothing was coloured before the switch, so there is no mask and the
    // source has to manage with a null one.
    ASSERT_EQ(box->GetColorMasks().GetMainTriangleColorMask(), nullptr);
    auto v = Drain<VertexPC>(*MakeTriangleVertexSource(*box, Colored({0, 1, 0, 1}, false))).vertices;
    ASSERT_EQ(v.size(), 36u);
    for (VertexPC const& vertex : v)
        ExpectColor(vertex, {0, 255, 0, 255}, "default");
}

TEST(TriangleColors, ColoursAreReadAtExtraction)
{
    auto box = MakeBox();
    // One source serves both drains, so the second can only show the new colour if it is read from
    // the mesh again.
    auto source = MakeTriangleVertexSource(*box, Colored({1, 1, 1, 1}, true));
    ExpectColor(Drain<VertexPNC>(*source).vertices[0], {255, 255, 255, 255}, "before");
    MStlColor c;
    c.SetRGB(0x0000FFu);
    box->GetSurface(0)->GetBeginTriangle()->element.SetColor(c);
    auto v = Drain<VertexPNC>(*source).vertices;
    ExpectColor(v[0], {255, 0, 0, 255}, "after");
    // Vertex 3 is the first of the next triangle, which was not coloured and must keep the
    // default.
    ExpectColor(v[3], {255, 255, 255, 255}, "neighbour");
}

TEST(TriangleColors, PositionsAndNormalsAreThoseOfTheColourlessSource)
{
    struct Row
    {
        char const* what;
        double angle;
        bool streaming, units;
        bool smooth;
    };
    // An angle of pi is above the 90 degrees of the box's edges, so its corners are blended; an
    // angle of 0 keeps them flat, with streaming or without.
    Row const rows[] = {{"flat", 0.0, false, false, false},
                        {"flat, units", 0.0, true, true, false},
                        {"smooth", M_PI, false, false, true},
                        {"cached", M_PI, true, false, true},
                        {"smooth, units", M_PI, false, true, true}};
    for (Row const& row : rows)
    {
        auto box = MakeBox();
        TriangleGeometryConfiguration c = Colored({0, 0, 1, 1}, true);
        c.thresholdAngle = row.angle;
        c.streaming = row.streaming;
        c.useInternalUnits = row.units;
        auto coloured = Drain<VertexPNC>(*MakeTriangleVertexSource(*box, c)).vertices;
        // Gets the same configuration, with triangle colours still on; the colourless maker must
        // disregard that flag.
        auto plain = Drain<VertexPN>(*MakeColorlessTriangleVertexSource(*box, c)).vertices;
        ASSERT_EQ(coloured.size(), 36u) << row.what;
        ASSERT_EQ(plain.size(), 36u) << row.what;
        bool anyTilted = false;
        for (std::size_t i = 0; i < coloured.size(); ++i)
        {
            VertexPNC const& a = coloured[i];
            VertexPN const& b = plain[i];
            // The tuples compare exactly, without a tolerance, even for normals taken from the
            // streaming cache.
            EXPECT_EQ(std::tie(a.x, a.y, a.z, a.nx, a.ny, a.nz), std::tie(b.x, b.y, b.z, b.nx, b.ny, b.nz))
                << row.what << " vertex " << i;
            // A cube's face normal has one axis only; a smoothed corner normal has all three.
            anyTilted = anyTilted || (a.nx != 0 && a.ny != 0 && a.nz != 0);
        }
        EXPECT_EQ(anyTilted, row.smooth) << row.what;
        // The cube's side of 10000 internal units is 1 mm.
        float largestX = 0;
        // The magnitude is used so that the result does not depend on which side of the origin the
        // cube lies.
        for (VertexPNC const& v : coloured)
            largestX = std::max(largestX, std::fabs(v.x));
        EXPECT_NEAR(largestX, row.units ? 10000.0f : 1.0f, 1e-3f) << row.what;
    }
}
