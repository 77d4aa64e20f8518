/*
 * Checks the plain value types a context configuration is made of, without any device. The cases
 * cover how handles and shader keys compare and order, how the fixed-size lists treat items beyond
 * their size, and how the rules for dynamic state turn stored numbers into effective settings.
 * Equality matters most here, because the context decides from it whether a draw needs new device
 * work.
 */
#include "rendering/pipeline/DynamicStateRules.h"
#include "rendering/pipeline/GpuContextConfiguration.h"
#include "rendering/pipeline/IGpuContext.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace TrevSDK::Rendering
{
namespace
{

TEST(HandleTest, InvalidValuesAbsenceAndOrder)
{
    // The default index of an image handle has just its low 28 bits set, unlike the full 32 bits
    // of the other handles, so one shared constant would not fit both.
    EXPECT_EQ(ImageResourceId{}.index, 0x0FFFFFFFu);
    EXPECT_EQ(ImageResourceId{}.generation, 0xFFFFFFFFu);
    EXPECT_EQ(VertexBufferId{}.index, 0xFFFFFFFFu);
    EXPECT_EQ(ConstantBufferId{}.index, 0xFFFFFFFFu);
    EXPECT_EQ(SamplerStateId{}.index, 0xFFFFFFFFu);
    EXPECT_EQ(DebugInfoId{}.index, 0xFFFFFFFFu);
    EXPECT_EQ(ShaderResourceId{}.generation, 0xFFFFFFFFu);
    EXPECT_EQ(GpuConfigurationId{}.index, 0xFFFFFFFFu);

    // Only the index decides absence: this handle keeps the invalid default index but has an
    // ordinary generation, and it still counts as absent. Index 0 is a valid index.
    ImageResourceId stale;
    stale.generation = 3;
    EXPECT_TRUE(stale.IsAbsent());
    EXPECT_FALSE(ImageResourceId::Make(0, 3, 1).IsAbsent());

    // Handles order by index first and by generation on a tie, so (5, 9) comes before (6, 0)
    // despite its larger generation.
    auto const id = [](std::uint32_t i, std::uint32_t g) { return VertexBufferId::Make(i, g); };
    EXPECT_TRUE(id(5, 9) < id(6, 0));
    EXPECT_TRUE(id(5, 1) < id(5, 2));
    EXPECT_FALSE(id(5, 2) < id(5, 2));
    EXPECT_FALSE(id(5, 2) == id(5, 3));
}

TEST(ShaderKeyTest, OrdersNamesAsSignedThenFlags)
{
    ShaderKey a{StringId("a"), 0}, b{StringId("b"), 0};
    // The values of the two names are not known here, so the expected order is computed with the
    // same signed conversion instead of being written down.
    bool const aSignedLess = static_cast<std::int64_t>(a.name.Value()) < static_cast<std::int64_t>(b.name.Value());
    EXPECT_EQ(a < b, aSignedLess);
    EXPECT_EQ(b < a, !aSignedLess);
    // A name whose value has the top bit set is negative as signed: it comes before one without.
    StringId negative, positive;
    // Tries up to 64 generated names until one value with the top bit set and one without have
    // been found.
    for (int i = 0; i < 64 && (negative == StringId() || positive == StringId()); ++i)
    {
        StringId const n("shader" + std::to_string(i));
        (n.Value() >> 63 ? negative : positive) = n;
    }
    // Stops the test if either kind was not found, because the comparison below would then use a
    // default name.
    ASSERT_NE(negative, StringId());
    ASSERT_NE(positive, StringId());
    EXPECT_TRUE((ShaderKey{negative, 0} < ShaderKey{positive, 0}));
    EXPECT_FALSE((ShaderKey{positive, 0} < ShaderKey{negative, 0}));
    // Flags compare as unsigned. Read as signed, the high value would be negative and would come
    // before 1.
    ShaderKey const low{StringId("x"), 1}, high{StringId("x"), 0x8000000000000000ull};
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_TRUE(low != high);
    EXPECT_TRUE((ShaderKey{StringId("x"), 1} == low));
}

TEST(FixedSizeVectorTest, AppendDropsWhenFullAndClearResets)
{
    FixedSizeVector<ConstantBufferMapping, 8u> buffers;
    for (std::uint32_t i = 0; i < 8; ++i)
        buffers.push_back({StringId("b"), ConstantBufferId::Make(i, 0)});
    // Clearing resets the items as well as the size: all eight were filled, and each must be back
    // to its default value.
    buffers.clear();
    EXPECT_EQ(buffers.size, 0u);
    for (ConstantBufferMapping const& m : buffers.items)
    {
        EXPECT_EQ(m.name, StringId());
        EXPECT_EQ(m.buffer, ConstantBufferId{});
    }

    FixedSizeVector<ColorRenderTargetMapping, 4u> targets;
    for (std::uint32_t i = 0; i < 4; ++i)
        targets.push_back({StringId("t"), ImageResourceId::Make(i, 0, 1), 2});
    auto const full = targets;
    // The list holds four items, so this one is dropped silently: the size stays 4 and item 3 is
    // not overwritten.
    targets.push_back({StringId("fifth"), ImageResourceId::Make(9, 0, 1), 2});
    EXPECT_EQ(targets.size, 4u);
    EXPECT_EQ(targets.items[3].image, full.items[3].image);
    EXPECT_TRUE(targets == full);
}

TEST(ShaderStageMappingTest, ComparesUsedItemsOnly)
{
    ShaderStageMapping a, b;
    a.constantBuffers.push_back({StringId("camera"), ConstantBufferId::Make(1, 0)});
    b.constantBuffers.push_back({StringId("camera"), ConstantBufferId::Make(1, 0)});
    // Written past the used size, so these values must not influence the comparison.
    b.constantBuffers.items[5] = {StringId("left over"), ConstantBufferId::Make(7, 7)};
    b.samplers.items[2].name = StringId("left over");
    EXPECT_FALSE(a != b);

    ShaderStageMapping c = a;
    c.constantBuffers.items[0].buffer.generation = 1;
    EXPECT_TRUE(a != c);
    ShaderStageMapping d = a;
    // Even a default item counts once it is pushed, because the sizes then differ.
    d.samplers.push_back({});
    EXPECT_TRUE(a != d);
}

TEST(DynamicStateTest, DefaultsAndFloatComparison)
{
    DynamicState const s;
    EXPECT_EQ(s.primitiveType, 3u);
    EXPECT_EQ(s.fillMode, 1u);
    EXPECT_EQ(s.depthFunction, 2u);
    EXPECT_TRUE(s.depthWriting);
    EXPECT_EQ(s.stencilReadMask, 0xFF);
    EXPECT_EQ(s.colorBlending, 1u);

    DynamicState zero, negativeZero;
    // The floats compare by value and not by bit pattern: 0.0 and -0.0 are equal although their
    // bits differ, and a state holding NaN is not even equal to itself.
    negativeZero.polygonOffsetUnits = -0.0f;
    EXPECT_TRUE(zero == negativeZero);
    DynamicState nan;
    nan.polygonOffsetFactor = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(nan == nan);
    DynamicState other;
    other.stencilWriteMask = 0;
    EXPECT_FALSE(other == s);
}

TEST(DynamicStateTest, DeviceReadingRules)
{
    DynamicState s;
    // A function that always passes switches the depth test off, and depth writing goes with it
    // even though depthWriting is still true.
    s.depthFunction = Always;
    EXPECT_FALSE(IsDepthTestOn(s, true));
    EXPECT_FALSE(IsDepthWriteOn(s, true)) << "no depth is written without a depth test";
    s.depthFunction = Less;
    EXPECT_TRUE(IsDepthWriteOn(s, true));
    s.frontStencilFunction = Equal;
    EXPECT_TRUE(IsStencilTestOn(s, true));
    // With false as the second argument all three rules answer no, although the same state has
    // just turned each of them on.
    EXPECT_FALSE(IsDepthTestOn(s, false));
    EXPECT_FALSE(IsDepthWriteOn(s, false));
    EXPECT_FALSE(IsStencilTestOn(s, false));

    // Numbers outside a set fall back to a fixed member of it instead of being passed on. Blend
    // mode 7 reads as Opaque, so blending is off below until alphaBlending alone turns it on.
    EXPECT_EQ(EffectiveBlendMode(7), Opaque);
    s.colorBlending = 7;
    EXPECT_FALSE(IsBlendingOn(s));
    s.alphaBlending = Maximum;
    EXPECT_TRUE(IsBlendingOn(s));
    EXPECT_EQ(EffectiveComparison(9), LessEqual);
    EXPECT_EQ(EffectivePrimitiveType(0), Triangles);
    EXPECT_EQ(EffectivePrimitiveType(2), Lines);
    EXPECT_EQ(EffectiveCulling(5), CullBack);
    EXPECT_EQ(EffectiveFillMode(4), Solid);
    EXPECT_EQ(EffectiveStencilOperation(8), Keep);
    EXPECT_FALSE(IsPolygonOffsetOn(DynamicState{}));
    DynamicState offset;
    offset.polygonOffsetFactor = 1;
    EXPECT_TRUE(IsPolygonOffsetOn(offset));

    // The last value of each set is its own; each half of the either-or rules counts alone.
    EXPECT_EQ(EffectivePrimitiveType(Points), Points);
    EXPECT_EQ(EffectiveComparison(Never), Never);
    EXPECT_EQ(EffectiveStencilOperation(Invert), Invert);
    EXPECT_EQ(EffectiveBlendMode(AlphaOver), AlphaOver);
    DynamicState colourOnly;
    colourOnly.colorBlending = Premultiplied;
    EXPECT_TRUE(IsBlendingOn(colourOnly));
    DynamicState unwritten;
    unwritten.depthWriting = false;
    EXPECT_TRUE(IsDepthTestOn(unwritten, true));
    EXPECT_FALSE(IsDepthWriteOn(unwritten, true));
    DynamicState backOnly;
    backOnly.backStencilFunction = NotEqual;
    EXPECT_TRUE(IsStencilTestOn(backOnly, true));
    DynamicState units;
    // A negative offset counts too, so the rule must test for a value other than zero and not for
    // a positive one.
    units.polygonOffsetUnits = -1;
    EXPECT_TRUE(IsPolygonOffsetOn(units));
}

// A configuration that nobody filled in must hold absent handles and empty lists, so that it binds
// nothing by accident.
TEST(GpuContextConfigurationTest, DefaultIsEmpty)
{
    GpuContextConfiguration const c;
    EXPECT_EQ(c.vertexDescription.Value(), 0u);
    EXPECT_EQ(c.shaderKey.flags, 0u);
    EXPECT_EQ(c.shaderKey.name, StringId());
    EXPECT_TRUE(c.vertexShaderMapping.constantBuffers.empty());
    EXPECT_TRUE(c.renderTargets.empty());
    EXPECT_TRUE(c.depthStencilTarget.image.IsAbsent());
    EXPECT_EQ(c.viewPort, ViewPort());
    EXPECT_TRUE(c.dynamicState == DynamicState{});
}

} // namespace
} // namespace TrevSDK::Rendering
