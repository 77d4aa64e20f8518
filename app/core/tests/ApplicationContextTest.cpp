/*
 * Checks the order in which an ApplicationContext shuts down and what the closing of the last
 * window does. The setup callback passed to the constructor fills the context's members with
 * markers that write to a journal when freed. Destroying the context then leaves a readable trace,
 * which is compared with the full expected sequence.
 */
#include "app/core/ApplicationContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Journal = std::shared_ptr<std::vector<std::string>>;

/// A member that holds nothing and writes its name into the journal when the context frees it.
template <class T> void Mark(std::shared_ptr<T>& member, Journal const& journal, char const* name)
{
    // A shared_ptr built from a null pointer and a deleter still owns a control block, so the
    // deleter runs when the last copy goes, although the member itself tests as null. The deleter
    // holds its own copy of the journal pointer.
    member = std::shared_ptr<T>(static_cast<T*>(nullptr), [journal, name](T*) { journal->push_back(name); });
}

TEST(ApplicationContextTest, StopsTheChildrenThenEndsTheWaitsThenFreesTheMembersInReverseCreationOrder)
{
    // Declared outside the inner scope, because it is read after the context's destruction.
    auto journal = std::make_shared<std::vector<std::string>>();
    {
        ApplicationContext context(
            "/opt/trevbuilder",
            [journal](ApplicationContext&, ApplicationContext::Members& m, std::vector<IService*>&) {
                // The markers are assigned in an order of their own, which the expected list does
                // not simply reverse: the page factory is marked before the page manager and is
                // also freed before it. The order of release comes from the context, not from
                // these calls.
                Mark(m.applicationProperties, journal, "application properties");
                Mark(m.preferences, journal, "preferences");
                Mark(m.loggingContext, journal, "logging context");
                Mark(m.notificationService, journal, "notification service");
                Mark(m.commandManager, journal, "command manager");
                Mark(m.uiUpdateManager, journal, "UI update manager");
                Mark(m.applicationStateManager, journal, "application-state manager");
                Mark(m.projectState, journal, "project state");
                Mark(m.partDatabase, journal, "part database");
                Mark(m.scene, journal, "scene");
                Mark(m.visualizationModes, journal, "visualisation modes");
                Mark(m.partListeners, journal, "part listeners");
                Mark(m.sceneViewModel, journal, "scene view model");
                Mark(m.operationDatabase, journal, "operation database");
                Mark(m.resourceLoader, journal, "resource loader");
                Mark(m.printerClient, journal, "printer client");
                Mark(m.printerViewModel, journal, "printer view model");
                Mark(m.printPreview, journal, "print preview");
                Mark(m.profileEditor, journal, "profile editor");
                Mark(m.networkService, journal, "network service");
                Mark(m.modelHarbor, journal, "online model service");
                Mark(m.modelHarborDatabase, journal, "online model store");
                Mark(m.modelHarborViewModel, journal, "online model view model");
                Mark(m.newVersionService, journal, "new-version service");
                Mark(m.projectStateViewModel, journal, "project-state view model");
                Mark(m.selectedPlatform, journal, "selected platform");
                Mark(m.operationPageFactory, journal, "page factory");
                Mark(m.operationPageManager, journal, "page manager");
                // Expected first in the journal: children have to stop while all the members still
                // exist.
                m.stopChildren = [journal] { journal->push_back("children stopped"); };
                // Two entries, to show that the waits end in the order they were added and before
                // the first member is freed.
                m.endWaits.push_back([journal] { journal->push_back("first wait ended"); });
                m.endWaits.push_back([journal] { journal->push_back("second wait ended"); });
            });
        // Still inside the scope: building the context neither frees a member nor runs the stop or
        // the waits.
        EXPECT_TRUE(journal->empty());
    }
    // Three shutdown steps followed by the 28 marked members. A member added to the context needs
    // a Mark call above and a place in this list, or its release goes unchecked.
    EXPECT_EQ(*journal, (std::vector<std::string>{"children stopped",
                                                  "first wait ended",
                                                  "second wait ended",
                                                  "page factory",
                                                  "page manager",
                                                  "print preview",
                                                  "printer view model",
                                                  "profile editor",
                                                  "printer client",
                                                  "online model view model",
                                                  "online model store",
                                                  "online model service",
                                                  "selected platform",
                                                  "project-state view model",
                                                  "new-version service",
                                                  "network service",
                                                  "resource loader",
                                                  "operation database",
                                                  "scene view model",
                                                  "part listeners",
                                                  "visualisation modes",
                                                  "scene",
                                                  "part database",
                                                  "project state",
                                                  "application-state manager",
                                                  "UI update manager",
                                                  "command manager",
                                                  "notification service",
                                                  "logging context",
                                                  "preferences",
                                                  "application properties"}));
}

TEST(ApplicationContextTest, TheLastWindowClosingStopsTheChildrenEachTime)
{
    // Declared before the context, and so destroyed after it: the stop callback holds a reference
    // to this counter and, as the test above shows, also runs during the context's destruction.
    int stops = 0;
    ApplicationContext context("/opt/trevbuilder",
                               [&stops](ApplicationContext&, ApplicationContext::Members& m,
                                        std::vector<IService*>&) { m.stopChildren = [&stops] { ++stops; }; });
    EXPECT_EQ(context.GetApplicationDirectory(), "/opt/trevbuilder");
    // Closing runs the stop callback directly, with no need to destroy the context.
    context.OnApplicationClosed();
    EXPECT_EQ(stops, 1);
    // A second close stops the children again, since children may have been started between the
    // two; the count goes from 1 to 2.
    context.OnApplicationClosed();
    EXPECT_EQ(stops, 2);
}

} // namespace
