#include "CoreTestDoubles.h"

#include "app/core/OEM.h"
#include "app/core/ProjectState.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

struct ProjectStateFixture : ::testing::Test
{
    ProjectStateFixture()
    {
        state.Event_ProjectStateChanged().AddHandler([this](bool dirty) { seen.push_back(dirty); });
        parts.AddPart(part);
        state.SetProjectState(false);
        seen.clear();
    }
    CoreTest::TestLogger logger;
    PartDatabase parts;
    ProjectState state{parts, logger};
    std::shared_ptr<Part> part = std::make_shared<Part>();
    std::vector<bool> seen;
};

TEST_F(ProjectStateFixture, StartsCleanAndAddingMakesDirty)
{
    CoreTest::TestLogger logger;
    PartDatabase fresh;
    ProjectState other(fresh, logger);
    EXPECT_FALSE(other.GetProjectState());
    fresh.AddPart(std::make_shared<Part>());
    EXPECT_TRUE(other.GetProjectState());
}

struct ChangeRow
{
    char const* what;
    void (*change)(Part&);
    bool dirty;
};

TEST_F(ProjectStateFixture, OnlyRecordedChangesMakeDirty)
{
    ChangeRow const rows[] = {
        {"select", [](Part& p) { p.SetIsSelected(false); }, false},
        {"display mode", [](Part& p) { p.SetVisualizationModeEnabled(VisualizationMode::VM_PrintPreview, true); }, false},
        {"thumbnail", [](Part& p) { p.SetThumbnail({1, 1, nullptr}); }, false},
        {"invalidate thumbnail", [](Part& p) { p.InvalidateThumbnail(); }, false},
        {"move",
         [](Part& p)
         {
             MMTransformMatrix m;
             m.FillInTranslation(MMPoint3d<double>(1, 0, 0));
             p.SetTransformToWorld(m);
         },
         true},
        {"recolour", [](Part& p) { p.SetColor({1, 0, 0, 1}); }, true},
        {"rename", [](Part& p) { p.SetName("x"); }, true},
        {"hide", [](Part& p) { p.SetIsVisible(false); }, true},
        {"print preview", [](Part& p) { p.SetIsPrintPreview(true); }, true},
        {"repair", [](Part& p) { p.NotifyGeometryChanged(); }, true},
        {"analysis", [](Part& p) { p.UpdatePartQuality({0, 0, 1}); }, true},
    };
    for (ChangeRow const& row : rows)
    {
        auto fresh = std::make_shared<Part>();
        parts.AddPart(fresh);
        state.SetProjectState(false);
        row.change(*fresh);
        EXPECT_EQ(state.GetProjectState(), row.dirty) << row.what;
    }
}

TEST_F(ProjectStateFixture, RemovingThenCleaningIsSeenAsBothValues)
{
    parts.RemoveItems([](Part const&) { return true; });
    state.SetProjectState(false);
    state.SetProjectState(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false})) << "every call notifies";
}

TEST_F(ProjectStateFixture, HandlerRemovedDuringNotificationIsNotCalledAgain)
{
    EventHandlerId self;
    int calls = 0;
    self = state.Event_ProjectStateChanged().AddHandler(
        [&](bool)
        {
            ++calls;
            state.Event_ProjectStateChanged().RemoveHandler(self);
        });
    state.SetProjectState(true);
    state.SetProjectState(true);
    EXPECT_EQ(calls, 1);
}

TEST(OEMTest, EditionValues)
{
    EXPECT_EQ(OEM::_GetApplicationInfoVendorName(), "nordax");
    EXPECT_EQ(OEM::_GetUserDataFolderName(), "NordaxBuilder");
    EXPECT_EQ(OEM::_GetFileExtension(), "builder");
    EXPECT_EQ(OEM::_PlatformEdgesColour(), TrevSDK::Common::Color(0.0f, 0.4588f, 0.7333f, 1.0f));
    EXPECT_FALSE(OEM::_GetVersionUpdateURL("Nordax Tarvik 2.0").empty());
    EXPECT_NE(OEM::_GetVersionUpdateURL("Nordax dual extruder"), OEM::_GetVersionUpdateURL("Nordax XR dual extruder"));
    for (char const* unknown : {"", "nordax tarvik 2.0", "Nordax Tarvik 2.0 ", "Other"})
        EXPECT_EQ(OEM::_GetVersionUpdateURL(unknown), "") << unknown;
    // Each of the edition's five printer models has a profile database of its own on the server.
    std::set<std::string> addresses;
    for (char const* model : {"Nordax single extruder", "Nordax dual extruder", "Nordax Tarvik 2.0",
                              "Nordax XR single extruder", "Nordax XR dual extruder"})
    {
        std::string const address = OEM::_GetVersionUpdateURL(model);
        EXPECT_EQ(address.rfind("https://", 0), 0u) << model;
        EXPECT_NE(address.find("/profiles/"), std::string::npos) << model;
        addresses.insert(address);
    }
    EXPECT_EQ(addresses.size(), 5u);
}

} // namespace
