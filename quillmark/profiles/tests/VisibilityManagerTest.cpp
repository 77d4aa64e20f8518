/*
 * Checks how visibility sources drive dependent entries, first through the two pure rules and then
 * through managers made by CreateVisibilityManager. A test registers a source with its visible
 * value and current value, attaches listeners, and changes the value with CheckVisibility.
 * Dependant stands in for a tree entry: its listener applies the leaf or composite rule and stores
 * the result for the test to read. Sources and listeners may arrive in either order, and both
 * orders are covered.
 */
#include "quillmark/profiles/VisibilityManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A dependent entry as the tree builds it: visible until told otherwise.
struct Dependant
{
    // Tests fill this aggregate by position, as in {true, "Raft"}, so the order of the fields
    // matters.
    bool composite = false;
    std::string ownVisibleValue;
    bool visible = true;
    // Counts flips of `visible`, not calls: a call that leaves the result unchanged adds nothing.
    int changes = 0;

    // The callback captures `this`, so the object must stay in place and outlive any call to it.
    IVisibilityManager::Listener Listener()
    {
        return [this](std::string const& visibleValue, std::string const& value) {
            bool const now = composite ? Visibility::IsCompositeVisible(visibleValue, value, ownVisibleValue)
                                       : Visibility::IsLeafVisible(visibleValue, value);
            if (now != visible)
                ++changes;
            visible = now;
        };
    }
};

TEST(VisibilityTest, ListenerRules)
{
    struct Row
    {
        bool composite;
        char const* own;
        char const* visibleValue;
        char const* value;
        bool visible;
    };
    // The last row shows precedence: the source's "True" is compared with "Raft" and hides the
    // composite, although its own "Raft" would match. The own value counts only when the source's
    // is empty.
    for (Row row : {Row{false, "", "True", "True", true}, Row{false, "", "True", "False", false},
                    Row{false, "", "", "", false},         // an empty source value hides a leaf
                    Row{false, "", "true", "True", false}, // case-sensitive
                    Row{true, "", "True", "True", true}, Row{true, "Raft", "", "Raft", true},
                    Row{true, "Raft", "", "Brim", false},
                    Row{true, "", "", "anything", false}, // no visible value anywhere: hidden
                    Row{true, "", "", "", false},         // ... also while the source's value is empty
                    Row{true, "Raft", "True", "Raft", false}})
    {
        bool const visible = row.composite
                                 ? Visibility::IsCompositeVisible(row.visibleValue, row.value, row.own)
                                 : Visibility::IsLeafVisible(row.visibleValue, row.value);
        EXPECT_EQ(visible, row.visible)
            << row.composite << " '" << row.visibleValue << "' '" << row.value << "'";
    }
}

TEST(VisibilityTest, StrategySwitchesBetweenRaftAndBrim)
{
    auto manager = CreateVisibilityManager();
    manager->AddVisibilitySource("AdhesionTypeVisibility", "", "Raft");
    Dependant raft{true, "Raft"};
    Dependant brim{true, "Brim"};
    manager->AddVisibilityListener("AdhesionTypeVisibility", raft.Listener());
    manager->AddVisibilityListener("AdhesionTypeVisibility", brim.Listener());
    EXPECT_TRUE(raft.visible);
    EXPECT_FALSE(brim.visible);
    manager->CheckVisibility("AdhesionTypeVisibility", "", "Brim");
    EXPECT_FALSE(raft.visible);
    EXPECT_TRUE(brim.visible);
    // "None" equals neither own value, so both entries end up hidden.
    manager->CheckVisibility("AdhesionTypeVisibility", "", "None");
    EXPECT_FALSE(raft.visible);
    EXPECT_FALSE(brim.visible);
}

TEST(VisibilityTest, ListenerBeforeItsSourceWaitsForIt)
{
    auto manager = CreateVisibilityManager();
    Dependant value;
    manager->AddVisibilityListener("Hop", value.Listener());
    EXPECT_TRUE(value.visible); // not called yet
    EXPECT_EQ(value.changes, 0);
    manager->AddVisibilitySource("Hop", "True", "False");
    EXPECT_FALSE(value.visible);
    // "True" with "True" would show a leaf, so staying hidden proves that the call did not reach
    // the "Hop" listener.
    manager->CheckVisibility("Unknown", "True", "True"); // nothing for an unknown identifier
    EXPECT_FALSE(value.visible);
}

TEST(VisibilityTest, LateListenerSeesTheCurrentValue)
{
    auto manager = CreateVisibilityManager();
    manager->AddVisibilitySource("Hop", "True", "False");
    manager->CheckVisibility("Hop", "True", "True");
    Dependant late;
    // Starts hidden so that the check below passes only if registration itself calls the listener,
    // with "True" rather than the initial "False".
    late.visible = false;
    manager->AddVisibilityListener("Hop", late.Listener());
    EXPECT_TRUE(late.visible);
}

TEST(VisibilityTest, RemovedListenerIsNeverCalled)
{
    auto manager = CreateVisibilityManager();
    manager->AddVisibilitySource("Id", "True", "True");
    std::vector<int> calls;
    // Declared ahead of the first listener, which captures it by reference; it still holds 0 if
    // that listener runs during its own registration.
    IVisibilityManager::Token second = 0;
    manager->AddVisibilityListener("Id", [&](auto const&, auto const&) {
        calls.push_back(1);
        manager->RemoveVisibilityListener(second); // removed by another listener mid-way
    });
    second = manager->AddVisibilityListener("Id", [&](auto const&, auto const&) { calls.push_back(2); });
    // Drops the calls made while registering, since the source already exists; only those from
    // CheckVisibility are compared.
    calls.clear();
    manager->CheckVisibility("Id", "True", "False");
    EXPECT_EQ(calls, std::vector<int>{1});
    manager->RemoveVisibilityListener(12345); // unknown token: nothing
}

TEST(VisibilityTest, ProfilesDoNotShareIdentifiers)
{
    auto first = CreateVisibilityManager();
    auto second = CreateVisibilityManager();
    Dependant a;
    Dependant b;
    first->AddVisibilitySource("Id", "True", "True");
    second->AddVisibilitySource("Id", "True", "True");
    first->AddVisibilityListener("Id", a.Listener());
    second->AddVisibilityListener("Id", b.Listener());
    // Both managers hold "Id" with equal values, so only separate state can keep `b` visible here.
    first->CheckVisibility("Id", "True", "False");
    EXPECT_FALSE(a.visible);
    EXPECT_TRUE(b.visible);
}

} // namespace
