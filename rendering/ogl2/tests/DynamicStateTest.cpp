// The GL form of a configuration's fixed-function state.
#include "rendering/ogl2/Ogl2DeviceConfiguration.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using TrevSDK::Rendering::GpuConfiguration;
using TrevSDK::Rendering::Ogl2::Ogl2DeviceConfiguration;
using TrevSDK::Rendering::Ogl2::SetDynamicState;

// Applies one change to a default configuration and returns what SetDynamicState makes of it. Each
// call starts from fresh objects, so nothing carries over from one case to the next.
Ogl2DeviceConfiguration Translated(std::function<void(GpuConfiguration&)> const& change)
{
    GpuConfiguration gpu;
    // Set before the change runs, so that a case can still take the depth target away. Without a
    // bound target the depth and stencil results would come out disabled whatever the case sets.
    gpu.depthTargetBound = true;
    change(gpu);
    Ogl2DeviceConfiguration configuration;
    SetDynamicState(configuration, gpu);
    return configuration;
}

TEST(DynamicStateTest, PrimitivesCullingAndFillModes)
{
    // One row holds the input value and the four results expected from it. Value 9 lies outside
    // the known modes and is expected to give the same result as 3: filled triangles with back
    // faces culled.
    struct Case
    {
        std::uint32_t value;
        unsigned primitive;
        bool cull;
        unsigned face;
        unsigned polygon;
    } const cases[] = {
        {0, GL_TRIANGLES, false, GL_FRONT, GL_LINE}, {1, GL_POINTS, true, GL_FRONT, GL_FILL},
        {2, GL_LINES, true, GL_BACK, GL_FILL},       {3, GL_TRIANGLES, true, GL_BACK, GL_FILL},
        {9, GL_TRIANGLES, true, GL_BACK, GL_FILL},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.value);
        Ogl2DeviceConfiguration const t = Translated([&](GpuConfiguration& g) {
            // The same number goes into three unrelated fields, so each row checks three
            // translations at once. Value 0, for example, means triangles, no culling and line
            // polygons.
            g.dynamicState.primitiveType = g.dynamicState.culling = g.dynamicState.fillMode = c.value;
        });
        EXPECT_EQ(t.primitiveMode, c.primitive);
        // The face is compared even when culling is off, so row 0 also pins GL_FRONT as the value
        // left in the unused field.
        EXPECT_EQ(t.cullEnabled, c.cull);
        EXPECT_EQ(t.cullFace, c.face);
        EXPECT_EQ(t.polygonMode, c.polygon);
    }
}

TEST(DynamicStateTest, ComparisonsAndOperationsByTheirTables)
{
    // The index is the configuration's value. The ninth entry of both tables, index 8, stands for
    // a value past the last mode and holds the fallback: GL_LEQUAL for comparisons, GL_KEEP for
    // operations.
    unsigned const comparisons[] = {GL_ALWAYS, GL_LESS,    GL_LEQUAL, GL_EQUAL, GL_NOTEQUAL,
                                    GL_GEQUAL, GL_GREATER, GL_NEVER,  GL_LEQUAL};
    unsigned const operations[] = {GL_KEEP, GL_INCR_WRAP, GL_DECR_WRAP, GL_ZERO, GL_REPLACE,
                                   GL_INCR, GL_DECR,      GL_INVERT,    GL_KEEP};
    // The six operations get values shifted by 0 to 5, so that a mix-up between fields shows. At v
    // = 3 the front side expects GL_ZERO, GL_REPLACE and GL_INCR, the back side GL_DECR, GL_INVERT
    // and GL_KEEP. The modulo wraps within the nine entries, so every field also meets the
    // fallback once.
    for (std::uint32_t v = 0; v < 9; ++v)
    {
        SCOPED_TRACE(v);
        Ogl2DeviceConfiguration const t = Translated([&](GpuConfiguration& g) {
            auto& s = g.dynamicState;
            s.depthFunction = s.frontStencilFunction = v;
            s.backStencilFunction = (v + 1) % 9;
            s.frontStencilFailOperation = v;
            s.frontStencilDepthFailOperation = (v + 1) % 9;
            s.frontStencilPassOperation = (v + 2) % 9;
            s.backStencilFailOperation = (v + 3) % 9;
            s.backStencilDepthFailOperation = (v + 4) % 9;
            s.backStencilPassOperation = (v + 5) % 9;
        });
        EXPECT_EQ(t.depthFunction, comparisons[v]);
        EXPECT_EQ(t.frontStencilFunction, comparisons[v]);
        EXPECT_EQ(t.backStencilFunction, comparisons[(v + 1) % 9]);
        EXPECT_EQ(t.frontStencilFail, operations[v]);
        EXPECT_EQ(t.frontStencilDepthFail, operations[(v + 1) % 9]);
        EXPECT_EQ(t.frontStencilPass, operations[(v + 2) % 9]);
        EXPECT_EQ(t.backStencilFail, operations[(v + 3) % 9]);
        EXPECT_EQ(t.backStencilDepthFail, operations[(v + 4) % 9]);
        EXPECT_EQ(t.backStencilPass, operations[(v + 5) % 9]);
        // A depth comparison of "always" switches the depth test off.
        EXPECT_EQ(t.depthTestEnabled, v != 0);
        // Both hold for every v because the two sides always get neighbouring entries, which
        // differ and are never both GL_ALWAYS. At v = 8 the front compares with GL_LEQUAL while
        // the back wraps round to GL_ALWAYS.
        EXPECT_TRUE(t.stencilTwoSided);
        EXPECT_TRUE(t.stencilEnabled);
    }
}

TEST(DynamicStateTest, DepthAndStencilSwitches)
{
    struct Case
    {
        char const* what;
        std::function<void(GpuConfiguration&)> change;
        bool depthTest, depthWrite, stencil, twoSided;
    } const cases[] = {
        {"defaults", [](GpuConfiguration&) {}, true, true, false, false},
        {"no depth-stencil target ignores the comparisons",
         [](GpuConfiguration& g) {
             // Comparisons 1 and 3 would switch on the depth test and the stencil if a target were
             // bound; here the missing target has to win over both, and over depth writing too.
             g.depthTargetBound = false;
             g.dynamicState.depthFunction = 1;
             g.dynamicState.frontStencilFunction = g.dynamicState.backStencilFunction = 3;
         },
         false, false, false, false},
        {"depth writes off", [](GpuConfiguration& g) { g.dynamicState.depthWriting = false; }, true, false,
         false, false},
        {"one stencil side compares", [](GpuConfiguration& g) { g.dynamicState.backStencilFunction = 3; },
         true, true, true, true},
        {"equal comparisons are one-sided whatever the operations",
         [](GpuConfiguration& g) {
             // Only the comparisons decide whether the state is two-sided: both are GL_EQUAL here,
             // so the flag stays false although the pass operations differ, GL_REPLACE in front
             // and GL_INVERT behind.
             g.dynamicState.frontStencilFunction = g.dynamicState.backStencilFunction = 3;
             g.dynamicState.frontStencilPassOperation = 4;
             g.dynamicState.backStencilPassOperation = 7;
         },
         true, true, true, false},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ogl2DeviceConfiguration const t = Translated(c.change);
        EXPECT_EQ(t.depthTestEnabled, c.depthTest);
        EXPECT_EQ(t.depthWriteEnabled, c.depthWrite);
        EXPECT_EQ(t.stencilEnabled, c.stencil);
        EXPECT_EQ(t.stencilTwoSided, c.twoSided);
    }
    Ogl2DeviceConfiguration const masked =
        Translated([](GpuConfiguration& g) { g.dynamicState.stencilReadMask = 0x3C; });
    EXPECT_EQ(masked.stencilMask, 0x3Cu);
}

TEST(DynamicStateTest, BlendModesAndDepthBias)
{
    // Blending is off only when both modes are 1, and separate only when the two modes differ. The
    // row 3/1 shows both rules: alpha keeps the opaque factors GL_ONE and GL_ZERO, yet blending is
    // on because the colour mode is not 1.
    struct Case
    {
        std::uint32_t colour, alpha;
        bool enabled, separate;
        unsigned colourEquation, colourSource, colourDestination;
        unsigned alphaEquation, alphaSource, alphaDestination;
    } const cases[] = {
        {1, 1, false, false, GL_FUNC_ADD, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_ONE, GL_ZERO},
        {0, 0, true, false, GL_FUNC_ADD, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE,
         GL_ONE_MINUS_SRC_ALPHA},
        {3, 1, true, true, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD, GL_ONE, GL_ZERO},
        {2, 3, true, true, GL_MAX, GL_ONE, GL_ONE, GL_FUNC_ADD, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        // Out of range: opaque factors, but blending stays on since the mode is not 1.
        {8, 8, true, false, GL_FUNC_ADD, GL_ONE, GL_ZERO, GL_FUNC_ADD, GL_ONE, GL_ZERO},
    };
    for (auto const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.colour << "/" << c.alpha);
        Ogl2DeviceConfiguration const t = Translated([&](GpuConfiguration& g) {
            g.dynamicState.colorBlending = c.colour;
            g.dynamicState.alphaBlending = c.alpha;
        });
        EXPECT_EQ(t.blendEnabled, c.enabled);
        EXPECT_EQ(t.blendSeparate, c.separate);
        EXPECT_EQ(t.colorBlendEquation, c.colourEquation);
        EXPECT_EQ(t.colorSourceFactor, c.colourSource);
        EXPECT_EQ(t.colorDestinationFactor, c.colourDestination);
        EXPECT_EQ(t.alphaBlendEquation, c.alphaEquation);
        EXPECT_EQ(t.alphaSourceFactor, c.alphaSource);
        EXPECT_EQ(t.alphaDestinationFactor, c.alphaDestination);
    }
    // Units and factor get different values, so swapping them would fail. Both numbers are exact
    // in binary floating point, which lets the checks compare for equality without a tolerance.
    Ogl2DeviceConfiguration const biased = Translated([](GpuConfiguration& g) {
        g.dynamicState.polygonOffsetUnits = 0;
        g.dynamicState.polygonOffsetFactor = 0.5f;
    });
    EXPECT_EQ(biased.depthBiasUnits, 0.0f);
    EXPECT_EQ(biased.depthBiasFactor, 0.5f);
}

} // namespace
