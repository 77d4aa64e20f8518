/*
 * Checks the parameter tree held in memory, from formatting a layout to comparing two databases. A
 * layout says which nodes exist, with their types and defaults; a database built on its address
 * formats the values; ParameterNode handles, mostly reached with Get from the Quillmark node, read
 * and change them in place. Each test declares its layout before the databases that use it, so the
 * layout is destroyed last. Calls that must fail raise std::runtime_error, and several tests
 * compare its exact text.
 */
#include "am/buildparams/managed/ParameterTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ManagedBPParameters;

namespace
{

/// A small layout: Quillmark/Group{Real, Length, Count, Flag, Mode, File}, a profile list of a group,
/// a list of two items and a list of doubles.
struct TreeLayout : ParameterLayout
{
    TreeLayout()
    {
        group = m_pQuillmark->AddNode("Group");
        group->AddNode<double>("Real", eDouble, 1.5);
        group->AddNode<double>("Length", eDistance, 0.25);
        // Declared with int, yet the tests read it as long, the type the tree stores for integers;
        // asking for a double throws.
        group->AddNode<int>("Count", eInteger, 3);
        group->AddNode<bool>("Flag", eBool, true);
        LayoutNode* mode = group->AddNode("Mode", eOptions, "");
        // A fresh Mode holds Above, the first option, so the order of this list matters to
        // ValuesAreFormattedAndReachedByType.
        mode->m_value.m_options = {"Above", "Symmetric", "Below"};
        group->AddNode("File", eFileAttachment, "");

        profiles = m_pQuillmark->AddNode("Profiles");
        profiles->SetProfile(true, "Profile");
        profiles->AddNode<double>("Thickness", eDouble, 0.1);

        ranges = m_pQuillmark->AddNode("Ranges");
        ranges->SetList(true, "Range");
        // Two items exist as soon as a database is formatted. The sizes and the Range[0] and
        // Range[1] names expected below rest on this number.
        ranges->m_container.m_multiplicity = 2;
        ranges->AddNode<double>("Begin", eDouble, 0.0);
        ranges->AddNode<double>("End", eDouble, 5.0);

        // This list has no child nodes: an item is itself a double, read straight from the node
        // AddListNode returns.
        doubles = m_pQuillmark->AddNode<double>("Doubles", eDouble, 9.0);
        doubles->SetList(true, "Instance");
    }
    // Kept so that tests can hand Get a layout node, whose path it follows, instead of a child's
    // name.
    LayoutNode* group;
    LayoutNode* profiles;
    LayoutNode* ranges;
    LayoutNode* doubles;
};

// The message must match in full. A failure recorded here does not stop the calling test, so later
// checks still run. An exception not derived from std::runtime_error passes through, and gtest
// then fails the test.
void ExpectError(std::function<void()> const& call, std::string const& message)
{
    try
    {
        call();
        ADD_FAILURE() << "no error, expected: " << message;
    }
    catch (std::runtime_error const& error)
    {
        EXPECT_EQ(error.what(), message);
    }
}

} // namespace

TEST(ManagedParameterTree, FreshLayoutFormatsOneEmptyQuillmarkSet)
{
    ParameterLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode root = database.GetRoot();
    ASSERT_TRUE(root.IsValid());
    // The one property of the root is the Quillmark set, which exists even though this layout adds
    // no nodes to it.
    EXPECT_EQ(root.GetSet()->GetNumProperties(), 1u);
    ParameterNode quillmark = database.GetQuillmark();
    ASSERT_TRUE(quillmark.IsValid());
    EXPECT_TRUE(quillmark.GetSet()->IsEmpty());
}

TEST(ManagedParameterTree, ValuesAreFormattedAndReachedByType)
{
    TreeLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode group = database.GetQuillmark().Get("Group");
    EXPECT_DOUBLE_EQ(group.Get("Real")._GetReference<double>(), 1.5);
    EXPECT_DOUBLE_EQ(group.Get("Length")._GetReference<double>(), 0.25);
    EXPECT_EQ(group.Get("Count")._GetReference<long>(), 3);
    EXPECT_TRUE(group.Get("Flag")._GetReference<bool>());
    EXPECT_EQ(group.Get("Mode")._GetReference<std::string>(), "Above");
    EXPECT_NO_THROW(group.Get("File")._GetReference<TrevAM::FileContent>());

    // The message names the type asked for, not the one stored: Count holds a long, and asking for
    // a double reports double. Nothing is converted, not even between the two number types.
    ExpectError([&] { group.Get("Count")._GetReference<double>(); }, "Invalid type cast : use double");
    ExpectError([&] { group.Get("Real")._GetReference<long>(); }, "Invalid type cast : use long");
    ExpectError([&] { group.Get("Real")._GetReference<bool>(); }, "Invalid type cast : use bool");
    ExpectError([&] { group.Get("Real")._GetReference<std::string>(); },
                "Invalid type cast : use std::string_t");
    ExpectError([&] { group.Get("Real")._GetReference<TrevAM::FileContent>(); },
                "Invalid type cast : use TrevAM::FileContent");
    // Reading from a deleted value fails like a missing one.
    group.Get("Real").GetSet()->RemoveProperty(_PropValue, true);
    ExpectError([&] { group.Get("Real")._GetReference<double>(); }, "Invalid type cast : use double");
}

TEST(ManagedParameterTree, SetValueParsesByType)
{
    TreeLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode group = database.GetQuillmark().Get("Group");
    struct Case
    {
        char const* node;
        char const* text;
        std::function<void(ParameterNode const&)> check;
    };
    // The cases run in order on one database. Flag starts true, so its turning false shows that
    // "1" does not count as true, while TRUE in capitals does. Count starts at 3, and text that is
    // no number sets it to 0 without an error. The lambdas take auto, so the compiler needs the
    // word template before _GetReference and its type argument.
    std::vector<Case> const cases = {
        {"Flag", "TRUE", [](auto const& n) { EXPECT_TRUE(n.template _GetReference<bool>()); }},
        {"Flag", "1", [](auto const& n) { EXPECT_FALSE(n.template _GetReference<bool>()); }},
        {"Count", "abc", [](auto const& n) { EXPECT_EQ(n.template _GetReference<long>(), 0); }},
        {"Count", "-12", [](auto const& n) { EXPECT_EQ(n.template _GetReference<long>(), -12); }},
        {"Length", "2.5", [](auto const& n) { EXPECT_DOUBLE_EQ(n.template _GetReference<double>(), 2.5); }},
        {"Mode", "Below", [](auto const& n) { EXPECT_EQ(n.template _GetReference<std::string>(), "Below"); }},
    };
    for (auto const& c : cases)
    {
        ParameterNode node = group.Get(c.node);
        node._SetValue(c.text);
        c.check(node);
    }
    // Writing re-creates a deleted value.
    group.Get("Real").GetSet()->RemoveProperty(_PropValue, true);
    // The value created anew must be a double again, since the typed read on the next line throws
    // for another kind.
    group.Get("Real")._SetValue("4");
    EXPECT_DOUBLE_EQ(group.Get("Real")._GetReference<double>(), 4.0);
}

TEST(ManagedParameterTree, ListsHoldTheirMultiplicityOfItems)
{
    TreeLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode ranges = database.GetQuillmark().Get("Ranges");
    ASSERT_TRUE(ranges.IsContainer());
    ASSERT_EQ(ranges.GetSize(), 2u);
    ParameterNode second = ranges.GetListNode(1);
    EXPECT_TRUE(second.IsEqual(ranges.GetDefault()));
    EXPECT_DOUBLE_EQ(second.Get("End")._GetReference<double>(), 5.0);

    // _GetReference gives a reference into the tree, so this assignment changes the stored
    // default. AddListNode(true) then copies 7.0, while AddListNode(false) passes over the changed
    // default and gets the layout's 5.0.
    ranges.GetDefault().Get("End")._GetReference<double>() = 7.0;
    EXPECT_DOUBLE_EQ(ranges.AddListNode(true).Get("End")._GetReference<double>(), 7.0);
    EXPECT_DOUBLE_EQ(ranges.AddListNode(false).Get("End")._GetReference<double>(), 5.0);
    // Two items from the multiplicity and two just added.
    EXPECT_EQ(ranges.GetSize(), 4u);
    // The largest 64-bit index is accepted, although with four items 4 is already out of range.
    // Only validity is checked here, not which node comes back.
    EXPECT_TRUE(ranges.GetListNode(std::numeric_limits<std::uint64_t>::max()).IsValid());
    ExpectError([&] { ranges.GetListNode(4); }, "GetListNode index out of range");

    // Clear may take a list below its multiplicity of 2; afterwards even index 0 is out of range.
    ranges.Clear();
    EXPECT_EQ(ranges.GetSize(), 0u);
    ExpectError([&] { ranges.GetListNode(0); }, "GetListNode index out of range");

    ParameterNode doubles = database.GetQuillmark().Get("Doubles");
    EXPECT_DOUBLE_EQ(doubles.AddListNode(true)._GetReference<double>(), 9.0);
}

TEST(ManagedParameterTree, ProfilesAreAddedFromTheDefault)
{
    TreeLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode profiles = database.GetQuillmark().Get("Profiles");
    EXPECT_EQ(profiles.GetSize(), 0u);
    profiles.GetDefault().Get("Thickness")._GetReference<double>() = 0.3;
    ParameterNode b = profiles.AddProfile("b", true);
    ParameterNode a = profiles.AddProfile("a", false);
    EXPECT_DOUBLE_EQ(b.Get("Thickness")._GetReference<double>(), 0.3);
    EXPECT_DOUBLE_EQ(a.Get("Thickness")._GetReference<double>(), 0.1);

    // The vector starts with a leftover name to show that GetProfiles replaces the content instead
    // of appending. Profile b was added before a, yet the names come back sorted.
    std::vector<std::string> names{"stale"};
    profiles.GetProfiles(names);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(profiles.GetSize(), 2u);
    // Looking up an unknown name is no error: it gives an invalid handle, which the caller must
    // test with IsValid. A null name means the default here, but AddProfile refuses it at the end
    // of this test.
    EXPECT_TRUE(profiles.GetProfile("a").IsValid());
    EXPECT_FALSE(profiles.GetProfile("c").IsValid());
    EXPECT_TRUE(profiles.GetProfile(nullptr).IsEqual(profiles.GetDefault()));

    EXPECT_TRUE(a.GetCanBeDeleted());
    EXPECT_FALSE(a.GetNameReadOnly());
    a.SetCanBeDeleted(false);
    a.SetNameReadOnly(true);
    EXPECT_FALSE(a.GetCanBeDeleted());
    EXPECT_TRUE(a.GetNameReadOnly());
    EXPECT_FALSE(profiles.GetDisableAddRemove());
    profiles.SetDisableAddRemove(true);
    EXPECT_TRUE(profiles.GetDisableAddRemove());

    // A profile handle is no container: adding with a copy fails before anything is added.
    ExpectError([&] { a.AddProfile("x", true); }, "GetDefault requires container node");
    EXPECT_EQ(profiles.GetSize(), 2u);
    EXPECT_THROW(profiles.AddProfile(nullptr, false), std::runtime_error);
}

TEST(ManagedParameterTree, PreconditionsRaiseTheirMessages)
{
    TreeLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode quillmark = database.GetQuillmark();
    ParameterNode group = quillmark.Get("Group");
    ParameterNode profiles = quillmark.Get("Profiles");
    ParameterNode ranges = quillmark.Get("Ranges");
    // The default profile and a list item stand inside a container without being one, so calls
    // that need a container must refuse them just as they refuse a plain group.
    ParameterNode profile = profiles.GetDefault();
    ParameterNode item = ranges.GetListNode(0);

    struct Case
    {
        std::function<void()> call;
        char const* message;
    };
    // The lambdas capture by reference, so the handles and the layout above must live until the
    // loop has run them. In the case with the profile "none", GetProfile itself succeeds with an
    // invalid handle and GetSize raises the error. The cast in the last case selects the Get that
    // takes a layout node.
    std::vector<Case> const cases = {
        {[&] { group.AddProfile("p", false); }, "Not possible to add a profile to a non-profile-list node"},
        {[&] { group.GetProfile("p"); }, "GetProfile requires profile or category container node"},
        {[&] {
             std::vector<std::string> names;
             ranges.GetProfiles(names);
         },
         "GetProfiles requires profile or category container node"},
        {[&] { group.GetDefault(); }, "GetDefault requires container node"},
        {[&] { profile.GetDefault(); }, "GetDefault requires container node"},
        {[&] { item.GetDefault(); }, "GetDefault requires container node"},
        {[&] { profiles.AddListNode(true); }, "AddListNode requires list-container node"},
        {[&] { group.GetListNode(0); }, "GetListNode requires list-container node"},
        {[&] { profile.GetSize(); }, "GetSize requires container node"},
        {[&] { item.GetSize(); }, "GetSize requires container node"},
        {[&] { profiles.GetProfile("none").GetSize(); }, "invalid parameter node"},
        {[&] { group.SetNameReadOnly(true); }, "SetNameReadOnly requires profile node"},
        {[&] { profiles.GetNameReadOnly(); }, "GetNameReadOnly requires profile node"},
        {[&] { group.SetCanBeDeleted(true); }, "SetCanBeDeleted requires profile node"},
        {[&] { profiles.GetCanBeDeleted(); }, "GetCanBeDeleted requires profile node"},
        {[&] { group.SetDisableAddRemove(true); },
         "SetDisableAddRemove requires profile or category container node"},
        {[&] { group.GetDisableAddRemove(); },
         "GetDisableAddRemove requires profile or category container node"},
        {[&] { group.Get("Nothing"); }, "invalid query, no such node"},
        {[&] { group.Get(layout.group); }, "invalid query path, no such node"},
        {[&] { ParameterNode().Get("Group"); }, "invalid parameter node"},
        {[&] { ParameterNode().GetReadOnly(); }, "invalid parameter node"},
        {[&] { ParameterNode()._GetReference<std::string>(); }, "invalid parameter node"},
        {[&] { group.Get(static_cast<LayoutNode const*>(nullptr)); }, "invalid query, no such node"},
    };
    for (auto const& c : cases)
        ExpectError(c.call, c.message);
    // For Clear just the exception type is checked, not its text. The profile list itself may be
    // cleared even though it holds no profiles.
    EXPECT_THROW(profile.Clear(), std::runtime_error);
    EXPECT_THROW(item.Clear(), std::runtime_error);
    EXPECT_NO_THROW(profiles.Clear());
}

TEST(ManagedParameterTree, GetFollowsPathsAndFlagsDefault)
{
    TreeLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode root = database.GetRoot();
    // Starting at the root, Get walks the path of the layout node through Quillmark and Group down
    // to Real.
    ParameterNode real = root.Get(layout.group->GetNode("Real"));
    ASSERT_TRUE(real.IsValid());
    EXPECT_DOUBLE_EQ(real._GetReference<double>(), 1.5);
    // A layout node outside the subtree gives an invalid handle. That differs from an unknown
    // name, or from asking Group for its own layout node, which both throw in
    // PreconditionsRaiseTheirMessages.
    EXPECT_FALSE(database.GetQuillmark().Get("Group").Get(layout.ranges).IsValid());
    // Items are not reached through Get: it steps through groups only.
    EXPECT_FALSE(root.Get(layout.ranges->GetNode("Begin")).IsValid());

    EXPECT_FALSE(real.GetReadOnly());
    real.SetReadOnly(true);
    EXPECT_TRUE(real.GetReadOnly());
    EXPECT_FALSE(database.GetQuillmark().Query("Group").IsValid());
}

TEST(ManagedParameterTree, ContentListFlattensTheSubtree)
{
    TreeLayout layout;
    ParameterDatabase database(&layout);
    ParameterNode quillmark = database.GetQuillmark();
    quillmark.Get("Profiles").AddProfile("p", true);
    ContentList list;
    quillmark.CreateContentList(list);
    std::vector<std::string> names;
    for (auto const& node : list.GetNodes())
        names.push_back(node.m_name);
    // Names join the path with underscores and come sorted, not in layout order, where Real was
    // added before Count. A profile appears as Profile[p], the default as Profile::Default:: and a
    // list item with its index. The default is listed for the profile list but not for Ranges, and
    // Doubles gives no entry.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Group_Count", "Group_File", "Group_Flag", "Group_Length", "Group_Mode",
                         "Group_Real", "Profiles_Profile::Default::_Thickness",
                         "Profiles_Profile[p]_Thickness", "Ranges_Range[0]_Begin", "Ranges_Range[0]_End",
                         "Ranges_Range[1]_Begin", "Ranges_Range[1]_End"}));
    // Find gives null for a name it does not hold, so this ASSERT ends the test before the result
    // is dereferenced.
    ASSERT_NE(list.Find("Group_Real"), nullptr);
    EXPECT_DOUBLE_EQ(list.Find("Group_Real")->m_value.m_double, 1.5);
    EXPECT_TRUE(list.Find("Group_Flag")->m_value.m_bool);
    EXPECT_EQ(*list.Find("Group_Mode")->m_value.m_text, "Above");

    // A direct value child is named after itself; a second insertion keeps the first node.
    ContentList single;
    ContentList::Node first;
    first.m_name = "Real";
    EXPECT_TRUE(single.Insert(first));
    EXPECT_FALSE(single.Insert(first));
    EXPECT_EQ(single.Size(), 1u);

    ParameterNode group = quillmark.Get("Group");
    // With a null argument the list is kept by the node and reached through GetContentList. Names
    // are relative to the starting node: what was Group_Real from Quillmark is Real from Group.
    group._CreateContentList(nullptr);
    ASSERT_NE(group.GetContentList(), nullptr);
    EXPECT_NE(group.GetContentList()->Find("Real"), nullptr);
    // A list container is refused as the starting node, although containers below the starting
    // node are flattened.
    EXPECT_THROW(quillmark.Get("Ranges").CreateContentList(list), std::runtime_error);
}

TEST(ManagedParameterTree, DatabasesCompareByLayoutAndValues)
{
    TreeLayout layout;
    TreeLayout other;
    ParameterDatabase a(&layout);
    ParameterDatabase b(&layout);
    EXPECT_TRUE(a.IsEqual(b));
    // The other layout has the same nodes and defaults, so this shows that two databases are equal
    // only if they share the layout object itself.
    EXPECT_FALSE(a.IsEqual(ParameterDatabase(&other)));
    // Count goes from 3 to 4; one differing value is enough to make the databases unequal.
    b.GetQuillmark().Get("Group").Get("Count")._SetValue("4");
    EXPECT_FALSE(a.IsEqual(b));
    // A database may be built without a layout; the error comes when its root is asked for.
    ParameterDatabase empty(nullptr);
    EXPECT_THROW(empty.GetRoot(), std::runtime_error);
}

TEST(ManagedParameterTree, FlattenedNamesThatMeetKeepTheFirstNode)
{
    // "A" / "B_C" and "A_B" / "C" both flatten to "A_B_C"; the one reached first stays.
    ParameterLayout layout;
    // A is added before A_B and also sorts before it, so its value 1.0 is reached first and 2.0 is
    // dropped.
    layout.m_pQuillmark->AddNode("A")->AddNode<double>("B_C", eDouble, 1.0);
    layout.m_pQuillmark->AddNode("A_B")->AddNode<double>("C", eDouble, 2.0);
    ParameterDatabase database(&layout);
    ContentList list;
    database.GetQuillmark().CreateContentList(list);
    EXPECT_EQ(list.Size(), 1u);
    ASSERT_NE(list.Find("A_B_C"), nullptr);
    EXPECT_DOUBLE_EQ(list.Find("A_B_C")->m_value.m_double, 1.0);
    // The entry points at the layout's own node, so comparing addresses tells which of the two
    // branches was kept.
    EXPECT_EQ(list.Find("A_B_C")->m_layoutNode, layout.m_pQuillmark->GetNode("A")->GetNode("B_C"));
}
