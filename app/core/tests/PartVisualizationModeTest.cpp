#include "app/core/Part.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using Mode = VisualizationMode::EVisualizationMode;

VisualizationMode Make(Mode groupMember, bool preview)
{
    VisualizationMode mode;
    mode.SetVisualizationModeEnabled(groupMember, true);
    mode.SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, preview);
    return mode;
}

struct ModeRow
{
    char const* what;
    void (*change)(Part&); // applied to a new part with the default mode
    bool fires;
    VisualizationMode after;
};

class PartVisualizationModeTest : public ::testing::TestWithParam<ModeRow>
{
};

TEST_P(PartVisualizationModeTest, NotifiesOnlyWhenTheStoredModeChanges)
{
    Part part;
    std::vector<Part::DataChanged> seen;
    part.AddDataChangedHandler([&seen](Part::DataChanged const& changed) { seen.push_back(changed); });

    GetParam().change(part);
    EXPECT_EQ(part.GetVisualizationMode(), GetParam().after);
    ASSERT_EQ(seen.size(), GetParam().fires ? 1u : 0u);
    if (GetParam().fires)
    {
        EXPECT_TRUE(seen[0].visualization_mode_changed);
        EXPECT_FALSE(seen[0].visibility_changed);
    }
    GetParam().change(part);
    EXPECT_EQ(seen.size(), GetParam().fires ? 1u : 0u) << "the same change again fires nothing";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartVisualizationModeTest,
    ::testing::Values(
        ModeRow{"whole_mode_differs",
                [](Part& p) { p.SetVisualizationMode(Make(VisualizationMode::VM_Wireframe, true)); }, true,
                Make(VisualizationMode::VM_Wireframe, true)},
        ModeRow{"whole_mode_same", [](Part& p) { p.SetVisualizationMode(VisualizationMode()); }, false,
                VisualizationMode()},
        ModeRow{"one_group_flag_on",
                [](Part& p) { p.SetVisualizationModeEnabled(VisualizationMode::VM_Triangles, true); }, true,
                Make(VisualizationMode::VM_Triangles, false)},
        ModeRow{"one_flag_already_set",
                [](Part& p) { p.SetVisualizationModeEnabled(VisualizationMode::VM_Shading, true); }, false,
                VisualizationMode()},
        ModeRow{"one_flag_already_clear",
                [](Part& p) { p.SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, false); }, false,
                VisualizationMode()},
        ModeRow{"print_preview_on",
                [](Part& p) { p.SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, true); }, true,
                Make(VisualizationMode::VM_Shading, true)},
        // only the exclusive group is taken over; the part keeps its own free flags
        ModeRow{"group_taken_over",
                [](Part& p) {
                    p.UpdateInvalidatableVisualizationMode(Make(VisualizationMode::VM_ShadingAndWireframe, true));
                },
                true, Make(VisualizationMode::VM_ShadingAndWireframe, false)},
        ModeRow{"only_free_flags_differ",
                [](Part& p) { p.UpdateInvalidatableVisualizationMode(Make(VisualizationMode::VM_Shading, true)); },
                false, VisualizationMode()}),
    [](auto const& info) { return std::string(info.param.what); });

TEST(PartVisualizationModeQueryTest, ReadsOneFlagOfThePartsMode)
{
    Part part;
    EXPECT_TRUE(part.GetVisualizationMode().IsDefault());
    EXPECT_TRUE(part.IsVisualizationModeEnabled(VisualizationMode::VM_BadEdges));
    part.SetVisualizationModeEnabled(VisualizationMode::VM_Wireframe, true);
    EXPECT_TRUE(part.IsVisualizationModeEnabled(VisualizationMode::VM_Wireframe));
    EXPECT_FALSE(part.IsVisualizationModeEnabled(VisualizationMode::VM_Shading));
}

} // namespace
