#include "app/core/VisualizationMode.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace
{

using Mode = VisualizationMode::EVisualizationMode;

constexpr std::array<Mode, 4> Group = {VisualizationMode::VM_Shading, VisualizationMode::VM_Wireframe,
                                        VisualizationMode::VM_ShadingAndWireframe, VisualizationMode::VM_Triangles};
constexpr std::array<Mode, 4> Free = {VisualizationMode::VM_PrintPreview, VisualizationMode::VM_SmoothShading,
                                       VisualizationMode::VM_BadEdges, VisualizationMode::VM_FlippedTriangles};

/// The eight flags as a string in enumerator order, e.g. "01000011" for the default.
std::string Flags(VisualizationMode const& mode)
{
    std::string flags;
    for (int value = 0; value < 8; ++value)
        flags += mode.GetVisualizationModeEnabled(static_cast<Mode>(value)) ? '1' : '0';
    return flags;
}

TEST(VisualizationModeTest, DefaultsAndQueries)
{
    VisualizationMode const mode;
    EXPECT_EQ(Flags(mode), "01000011");
    EXPECT_TRUE(mode.ShadingEnabled());
    EXPECT_FALSE(mode.WireframeEnabled());
    EXPECT_FALSE(mode.ShadingAndWireframeEnabled());
    EXPECT_FALSE(mode.TrianglesEnabled());
    EXPECT_FALSE(mode.PreviewModeEnabled());
    EXPECT_TRUE(mode.BadEdgesEnabled());
    EXPECT_TRUE(mode.FlippedTrianglesEnabled());
    EXPECT_FALSE(mode.SmoothShadingEnabled());
    EXPECT_TRUE(mode.IsDefault());
    EXPECT_EQ(sizeof(VisualizationMode), 8u);
}

struct SetRow
{
    char const* what;
    Mode mode;
    bool value;
    char const* flags; // after the call on a default mode
};

class VisualizationModeSetTest : public ::testing::TestWithParam<SetRow>
{
};

TEST_P(VisualizationModeSetTest, OneFlagWithTheGroupRule)
{
    VisualizationMode mode;
    mode.SetVisualizationModeEnabled(GetParam().mode, GetParam().value);
    EXPECT_EQ(Flags(mode), GetParam().flags);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VisualizationModeSetTest,
    ::testing::Values(
        // the group: one on switches the other three off
        SetRow{"wireframe_on", VisualizationMode::VM_Wireframe, true, "00100011"},
        SetRow{"both_on", VisualizationMode::VM_ShadingAndWireframe, true, "00010011"},
        SetRow{"triangles_on", VisualizationMode::VM_Triangles, true, "00001011"},
        SetRow{"shading_on_again", VisualizationMode::VM_Shading, true, "01000011"},
        // switching one off touches nothing else, so the whole group may be off
        SetRow{"shading_off", VisualizationMode::VM_Shading, false, "00000011"},
        SetRow{"wireframe_off", VisualizationMode::VM_Wireframe, false, "01000011"},
        // the four free flags leave the group alone
        SetRow{"preview_on", VisualizationMode::VM_PrintPreview, true, "11000011"},
        SetRow{"smooth_on", VisualizationMode::VM_SmoothShading, true, "01000111"},
        SetRow{"bad_edges_off", VisualizationMode::VM_BadEdges, false, "01000001"},
        SetRow{"flipped_off", VisualizationMode::VM_FlippedTriangles, false, "01000010"}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(VisualizationModeTest, NamedSettersMatchTheGeneralOne)
{
    using Setter = void (VisualizationMode::*)(bool);
    std::array<Setter, 4> const setters = {&VisualizationMode::SetShading, &VisualizationMode::SetWireframe,
                                           &VisualizationMode::SetShadingAndWireframe,
                                           &VisualizationMode::SetTriangles};
    for (std::size_t i = 0; i < Group.size(); ++i)
        for (bool value : {true, false})
        {
            VisualizationMode named;
            named.SetTriangles(true);
            VisualizationMode general = named;
            (named.*setters[i])(value);
            general.SetVisualizationModeEnabled(Group[i], value);
            EXPECT_EQ(named, general) << i << value;
        }
}

TEST(VisualizationModeTest, FreeFlagsSurviveEveryGroupChange)
{
    VisualizationMode mode;
    for (Mode free : Free)
        mode.SetVisualizationModeEnabled(free, free == VisualizationMode::VM_PrintPreview ||
                                                   free == VisualizationMode::VM_SmoothShading);
    for (Mode member : Group)
        for (bool value : {true, false})
        {
            mode.SetVisualizationModeEnabled(member, value);
            EXPECT_EQ(Flags(mode).substr(5), "100") << member << value;
            EXPECT_TRUE(mode.PreviewModeEnabled());
        }
    mode.ResetToDefault();
    EXPECT_EQ(Flags(mode), "11000100");
    EXPECT_TRUE(mode.IsDefault());
}

TEST(VisualizationModeTest, EqualityLooksAtAllEightFlagsDefaultOnlyAtTheGroup)
{
    VisualizationMode const base;
    for (int value = 0; value < 8; ++value)
    {
        Mode const flag = static_cast<Mode>(value);
        VisualizationMode other;
        other.SetVisualizationModeEnabled(flag, !other.GetVisualizationModeEnabled(flag));
        EXPECT_NE(other, base) << value;
        EXPECT_FALSE(other == base) << value;
        bool const inGroup = value >= VisualizationMode::VM_Shading && value <= VisualizationMode::VM_Triangles;
        EXPECT_EQ(other.IsDefault(), !inGroup) << value;
        EXPECT_EQ(other.HasSameInvalidatableSelection(base), !inGroup) << value;
    }
    EXPECT_EQ(VisualizationMode(base), base);
}

TEST(VisualizationModeTest, UpdateInvalidatableSelectionCopiesOnlyTheGroup)
{
    VisualizationMode source;
    source.SetWireframe(true);
    source.SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, true);
    source.SetVisualizationModeEnabled(VisualizationMode::VM_BadEdges, false);

    VisualizationMode target;
    target.SetVisualizationModeEnabled(VisualizationMode::VM_SmoothShading, true);
    EXPECT_FALSE(target.HasSameInvalidatableSelection(source));
    target.UpdateInvalidatableSelection(source);
    EXPECT_EQ(Flags(target), "00100111");
    EXPECT_TRUE(target.HasSameInvalidatableSelection(source));
    EXPECT_NE(target, source);

    VisualizationMode allOff;
    allOff.SetShading(false);
    target.UpdateInvalidatableSelection(allOff);
    EXPECT_EQ(Flags(target), "00000111");
}

} // namespace
