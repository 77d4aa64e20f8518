/*
 * Checks the layout tree in memory, without touching the disk: how nodes get their defaults, turn
 * values into text and back, keep and copy children, and name other nodes as sources of their
 * visibility or editability. The tests build small trees with AddNode, which returns the new child
 * so that calls can be chained, and then read public fields or look children up with GetNode and
 * At. Sources need a common ParameterLayout, since the layout hands out the identifiers and a node
 * outside it is refused.
 */
#include "am/buildparams/managed/ParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ManagedBPParameters;

namespace
{

// Goes through Size and At rather than the name index, so the result follows child order and would
// show repeated names.
std::vector<std::string> ChildNames(LayoutNode const& node)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < node.Size(); ++i)
        names.push_back(node.At(i)->GetName());
    return names;
}

} // namespace

TEST(ManagedLayoutNode, NewNodesShowTheirUnitOnlyForDistances)
{
    // The loop counts through the numeric values of the enumeration, so it reaches just the types
    // that lie between eGroup and eFileAttachment; a type added outside that range would go
    // unchecked.
    for (int type = eGroup; type <= eFileAttachment; ++type)
    {
        LayoutNode node("N", static_cast<eTypeLayoutNode>(type));
        EXPECT_EQ(node.m_appearance.m_postfix, type == eDistance ? "mm" : "") << type;
        EXPECT_EQ(node.m_container.m_itemName, "ListItem");
        EXPECT_EQ(node.m_appearance.m_precision, 4);
        EXPECT_TRUE(node.m_validity.m_mandatory);
    }
    EXPECT_EQ(LayoutNode("N", eString, "text").m_value.m_default, "text");
}

TEST(ManagedLayoutNode, DefaultValuesTakeTheirTextForm)
{
    ParameterLayout layout;
    LayoutNode* group = layout.AddNode("G");
    // Doubles are written with four decimals, zeros included, so 1.0 becomes "1.0000".
    EXPECT_EQ(group->AddNode<double>("Pi", eDouble, 3.1415)->m_value.m_default, "3.1415");
    EXPECT_EQ(group->AddNode<double>("One", eDouble, 1.0)->m_value.m_default, "1.0000");
    EXPECT_EQ(group->AddNode<bool>("T", eBool, true)->m_value.m_default, "True");
    EXPECT_EQ(group->AddNode<bool>("F", eBool, false)->m_value.m_default, "False");
    EXPECT_EQ(group->AddNode<int>("I", eInteger, 250)->m_value.m_default, "250");
    EXPECT_EQ(group->AddNode("S", eString, "abc")->m_value.m_default, "abc");
    char const* none = nullptr;
    EXPECT_EQ(group->AddNode("Null", eString, none)->m_value.m_default, "");

    // Flag texts are compared with their case: "true" yields false here, although _SetValue on a
    // database node accepts it.
    EXPECT_FALSE(group->GetValue<bool>("true"));
    EXPECT_TRUE(group->GetValue<bool>("True"));
    // The leading number counts and the rest is ignored, so "2.5mm" gives 2.5. Text without a
    // leading number gives zero instead of an error.
    EXPECT_DOUBLE_EQ(group->GetValue<double>("2.5mm"), 2.5);
    EXPECT_DOUBLE_EQ(group->GetValue<double>("abc"), 0.0);
    EXPECT_EQ(group->GetValue<std::int64_t>("-42"), -42);
    EXPECT_EQ(group->GetValue<std::int64_t>("x1"), 0);
}

// Numbers are read as a classic-locale stream reads them, whatever path the reading takes.
TEST(ManagedLayoutNode, NumbersReadAsTheStreamReadsThem)
{
    auto streamed = [](std::string const& text, auto value) {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        // A failed extraction counts as zero, whatever the stream stored. For "1e999" the stream
        // stores the largest double and sets its fail bit, so the expected value is 0, not that
        // limit.
        return in >> value ? value : decltype(value){};
    };
    ParameterLayout layout;
    LayoutNode const* group = layout.AddNode("G");
    for (std::string const text :
         {"", "0", "-0", "7", "007", "-42", "250", "0.1", ".5", "5.", "-1.25", "3.1415000000000002", "1e5",
          "1E-3", "2.5e", "1e999", "-1e999", "1e-320", "1e-400", "1.2.3", "1-2", "--1", "+3", " 4", "4 ",
          "0x10", "9223372036854775807", "9223372036854775808", "-9223372036854775808", "12abc", "nan", "inf"})
    {
        // Brackets make the blanks of " 4" and "4 " and the empty text visible in a failure
        // message.
        SCOPED_TRACE("[" + text + "]");
        double const real = group->GetValue<double>(text);
        double const expected = streamed(text, 0.0);
        // The sign is compared separately because -0.0 == 0.0 holds, so the equality check below
        // could not tell "-0" from "0".
        EXPECT_EQ(std::signbit(real), std::signbit(expected));
        EXPECT_EQ(real, expected);
        EXPECT_EQ(group->GetValue<std::int64_t>(text), streamed(text, std::int64_t{}));
    }
}

TEST(ManagedLayoutNode, ChildrenKeepTheirOrderAndTheIndexTheLatestName)
{
    LayoutNode root("R", eGroup);
    LayoutNode* first = root.AddNode("A");
    // A repeated name is accepted and replaces nothing: both nodes keep their positions, so
    // pointers to the first stay valid.
    LayoutNode* second = root.AddNode("A");
    EXPECT_EQ(root.Size(), 2u);
    EXPECT_EQ(root.GetNode("A"), second);
    EXPECT_EQ(root.At(0), first);
    EXPECT_EQ(root.Back(), second);
    // An unknown name and Back on an empty node give null, whereas At beyond the end throws.
    EXPECT_EQ(root.GetNode("B"), nullptr);
    EXPECT_THROW(root.At(2), std::out_of_range);
    EXPECT_EQ(LayoutNode("E", eGroup).Back(), nullptr);
}

TEST(ManagedLayoutNode, CopiesAreDeepAndBelongToTheirNewParentAndLayout)
{
    LayoutNode loose("Loose", eGroup);
    loose.AddNode("Inner")->AddNode<int>("Leaf", eInteger, 7);

    ParameterLayout layout;
    // Must be set before the copy is added. A free node starts out mandatory, so finding the flag
    // cleared in the copy shows that it was taken from the new parent.
    layout.m_pQuillmark->m_validity.m_childrenMandatory = false;
    LayoutNode* copy = layout.m_pQuillmark->AddNode(loose);
    LayoutNode* leaf = copy->GetNode("Inner")->GetNode("Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_NE(leaf, loose.GetNode("Inner")->GetNode("Leaf"));
    EXPECT_EQ(copy->GetParent(), layout.m_pQuillmark);
    EXPECT_EQ(leaf->GetParent(), copy->GetNode("Inner"));
    EXPECT_FALSE(copy->m_validity.m_mandatory);
    // The whole copied subtree can serve as a source, not only its top node.
    EXPECT_EQ(leaf->GetOwningLayout(), &layout);
    // The call would throw if the copied leaf did not belong to the layout of copy.
    copy->SetVisibilitySource(leaf, true);
    EXPECT_EQ(leaf->GetSourceIdentifier(), "SourceID_1");
}

TEST(ManagedLayoutNode, ContainerFlags)
{
    LayoutNode node("N", eGroup);
    node.SetProfile(true, "Profile");
    // Passing false leaves the list flags alone, so the profile flag set before survives, but the
    // item name is overwritten all the same.
    node.SetCategoryList(false, "Category");
    EXPECT_TRUE(node.IsProfileList());
    EXPECT_FALSE(node.m_container.m_isCategoryList);
    EXPECT_EQ(node.m_container.m_itemName, "Category");

    LayoutNode category("C", eGroup);
    // A category list also counts as a profile list, without a call to SetProfile.
    category.SetCategoryList(true, "Category");
    EXPECT_TRUE(category.IsProfileList());
    EXPECT_TRUE(category.IsContainer());

    LayoutNode list("L", eDouble);
    list.SetList(true, "Instance");
    EXPECT_TRUE(list.IsList());
    EXPECT_TRUE(list.IsContainer());
    EXPECT_FALSE(LayoutNode("V", eDouble).IsContainer());

    LayoutNode options("O", eString);
    options.SetTypeFromProfiles("Slicing");
    EXPECT_EQ(options.GetType(), eOptionsFromProfiles);
    EXPECT_EQ(options.m_value.m_profileName, "Slicing");
}

TEST(ManagedLayoutNode, SourcesGetOneIdentifierEach)
{
    ParameterLayout layout;
    LayoutNode* group = layout.m_pQuillmark->AddNode("G");
    LayoutNode* flag = group->AddNode<bool>("Flag", eBool, true);
    LayoutNode* mode = group->AddNode("Mode", eString, "A");
    LayoutNode* dependent = group->AddNode<double>("D", eDouble, 1.0);

    // One node serves as source twice and still gets a single identifier. The compared value is
    // kept as text, so true is stored as "True".
    dependent->SetVisibilitySource(flag, true);
    dependent->SetEditabilitySource(flag, false);
    EXPECT_EQ(flag->GetSourceIdentifier(), "SourceID_1");
    EXPECT_EQ(dependent->m_appearance.m_visibilitySource.m_node, flag);
    EXPECT_EQ(dependent->m_appearance.m_visibilitySource.m_value, "True");
    EXPECT_EQ(dependent->m_appearance.m_editabilitySource.m_value, "False");

    dependent->SetVisibilitySource(mode, "B");
    EXPECT_EQ(mode->GetSourceIdentifier(), "SourceID_2");
    EXPECT_EQ(dependent->m_appearance.m_visibilitySource.m_value, "B");
    EXPECT_EQ(layout.GetSourceIdentifiers(), (std::vector<std::string>{"SourceID_1", "SourceID_2"}));

    // The node has the fitting type but lives outside the layout, which is enough for a refusal.
    LayoutNode outside("Outside", eBool);
    EXPECT_THROW(dependent->SetVisibilitySource(&outside, true), std::runtime_error);
    EXPECT_THROW(dependent->SetEditabilitySource<bool>(nullptr, true), std::runtime_error);
    // A refused call must leave the earlier source in place.
    EXPECT_EQ(dependent->m_appearance.m_visibilitySource.m_node, mode);
}

TEST(ManagedLayoutNode, QueryNamesAndPaths)
{
    LayoutNode root("Root", eGroup);
    LayoutNode* a = root.AddNode("A");
    LayoutNode* b = a->AddNode("B");
    LayoutNode* c = b->AddNode("C");
    // The start node itself is left out of the name: from root the path reads A_B_C, from a it
    // reads B_C. A null start includes the topmost node.
    EXPECT_EQ(c->GetQueryName(&root), "A_B_C");
    EXPECT_EQ(c->GetQueryName(a), "B_C");
    EXPECT_EQ(c->GetQueryName(nullptr), "Root_A_B_C");
    EXPECT_EQ(c->GetQueryName(c), "");

    // The path starts with an entry in it, to show that the call replaces the contents instead of
    // appending to them.
    std::deque<LayoutNode const*> path{&root};
    EXPECT_TRUE(c->GetQueryPath(a, path));
    EXPECT_EQ(path, (std::deque<LayoutNode const*>{b, c}));
    EXPECT_TRUE(c->GetQueryPath(c, path));
    EXPECT_TRUE(path.empty());
    LayoutNode other("Other", eGroup);
    // A start node that is no ancestor gives false and an empty path.
    EXPECT_FALSE(c->GetQueryPath(&other, path));
    EXPECT_TRUE(path.empty());
}

TEST(ManagedParameterLayout, FreshLayoutHoldsTheFixedNodes)
{
    ParameterLayout layout;
    EXPECT_EQ(layout.GetName(), "SomeRootname");
    EXPECT_EQ(ChildNames(layout),
              (std::vector<std::string>{"Version", "Quillmark", "PlatformConfigurator", "PartConfigurator"}));
    EXPECT_EQ(ChildNames(*layout.m_pVersion), (std::vector<std::string>{"Major", "Minor"}));
    EXPECT_EQ(layout.m_pVersion->GetNode("Major")->m_value.m_default, "1");
    EXPECT_EQ(layout.m_pVersion->GetNode("Minor")->m_value.m_default, "0");
    EXPECT_EQ(ChildNames(*layout.m_pPlatformConfigurator),
              (std::vector<std::string>{"PlatformOptions", "PartOptions"}));
    EXPECT_EQ(layout.m_pQuillmark->Size(), 0u);
    // Both pointers are null in a fresh layout, so they need a check before use. The casts turn
    // the members into plain pointers for the comparison.
    EXPECT_EQ(static_cast<LayoutNode*>(layout.m_pGenericParameters), nullptr);
    EXPECT_EQ(static_cast<LayoutNode*>(layout.m_pCategories), nullptr);
    EXPECT_EQ(layout.m_pPartOptions->GetOwningLayout(), &layout);
    EXPECT_EQ(layout.GetOwningLayout(), &layout);
}
