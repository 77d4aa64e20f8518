/*
 * Pins down the sample build parameter layout and the database that PopulateDefault fills from it.
 * A layout is built for a complexity level, which decides how many nodes its TestGroup holds. The
 * layout tests walk this tree of nodes and compare types, textual defaults and display settings,
 * while the database tests follow the same node names through ParameterNode handles to typed
 * values. A database is given the address of its layout, and the tests call PopulateDefault before
 * they read categories or profiles. Settings condenses a node into one string, so that the large
 * table near the end can compare many fields at once.
 */
#include "am/buildparams/managed/sample/SampleParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ManagedBPParameters;

// The group grows from 3 to 7 to 10 nodes for levels 0, 1 and 2. The ten at level 2 are the ten
// direct children of TestGroup that the table in EveryNodeHasItsTypeDefaultAndSettings names, so a
// node added to the group has to be reflected in both tests.
TEST(ManagedSampleLayout, ComplexityAddsTestNodes)
{
    struct Case
    {
        int complexity;
        std::size_t testGroupSize;
    };
    // Level 5 expects the same 10 nodes as level 2, which covers a level past the last one that
    // adds something.
    for (Case c : {Case{0, 3}, Case{1, 7}, Case{2, 10}, Case{5, 10}})
    {
        Sample::ParameterLayout layout(c.complexity);
        LayoutNode* test = layout.m_pGenericParameters->GetNode("TestGroup");
        // A fatal check, because the next statement dereferences the pointer; it also ends the
        // test, so the remaining levels are not tried.
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->Size(), c.testGroupSize) << c.complexity;
    }
}

TEST(ManagedSampleLayout, CategoryLevelNodes)
{
    Sample::ParameterLayout layout(0);
    EXPECT_EQ(layout.GetName(), "BasicBuildParameterFile");
    // Guards the two indexed accesses below, which also fix the order: GenericParameters comes
    // before Categories.
    ASSERT_EQ(layout.m_pQuillmark->Size(), 2u);
    EXPECT_EQ(layout.m_pQuillmark->At(0)->GetName(), "GenericParameters");
    EXPECT_EQ(layout.m_pQuillmark->At(1)->GetName(), "Categories");
    EXPECT_TRUE(layout.m_pCategories->m_container.m_isCategoryList);
    EXPECT_EQ(layout.m_pCategories->m_container.m_itemName, "Category");
    EXPECT_EQ(layout.m_pSliceThickness->m_appearance.m_postfix, "mm");
    // Vector equality is sensitive to order, so reordering the options fails here just as renaming
    // one does.
    EXPECT_EQ(layout.m_pType->m_value.m_options, (std::vector<std::string>{"Above", "Symmetric", "Below"}));
    EXPECT_EQ(layout.m_pProfileSlicing->GetType(), eOptionsFromProfiles);
    EXPECT_EQ(layout.m_pProfileSlicing->m_value.m_profileName, "Slicing");
    // Defaults and limits are kept as text in the layout. The number of decimals therefore
    // matters: "0.3" would not match "0.3000", and the minimum below is written with a single
    // decimal.
    EXPECT_EQ(layout.m_pMinLengthOuterClosed->m_value.m_default, "0.3000");
    EXPECT_EQ(layout.m_pX->m_value.m_minimum, "-100.0");
    EXPECT_EQ(layout.m_pExport->GetNode("NumExports")->m_value.m_default, "100");
    EXPECT_EQ(layout.m_pPlatformOptions->Size(), 4u);
    EXPECT_EQ(layout.m_pPartConfigurator->GetNode("ExportProfile")->m_propertyName,
              "BasicProcessor.ProfileExport");
}

TEST(ManagedSampleDatabase, PopulateDefaultFillsProfilesAndCategories)
{
    Sample::ParameterLayout layout(2);
    // The layout is declared first and so destroyed last, which keeps the address handed over here
    // valid for the whole life of the database.
    Sample::ParameterDatabase database(&layout);
    database.PopulateDefault();
    ParameterNode categories = database.GetQuillmark().Get("Categories");
    std::vector<std::string> names;
    categories.GetProfiles(names);
    // Both the names and their order are fixed: "Category Advanced" is expected ahead of "Default
    // Category".
    EXPECT_EQ(names, (std::vector<std::string>{"Category Advanced", "Default Category"}));

    for (char const* name : {"Category Advanced", "Default Category"})
    {
        ParameterNode category = categories.GetProfile(name);
        ASSERT_TRUE(category.IsValid());
        // The path alternates between groups and lists: Export is a list of profiles, so a profile
        // has to be picked by name before its Ranges can be reached.
        ParameterNode ranges = category.Get("Export").GetProfile("Default").Get("Ranges");
        ASSERT_EQ(ranges.GetSize(), 2u);
        // The second range tells populated values from layout defaults: the layout gives Begin and
        // End "0.0000" each, whereas this entry must run from 1.0 to 2.0.
        EXPECT_DOUBLE_EQ(ranges.GetListNode(1).Get("Begin")._GetReference<double>(), 1.0);
        EXPECT_DOUBLE_EQ(ranges.GetListNode(1).Get("End")._GetReference<double>(), 2.0);
        // What is stored is the name of a profile, not the profile itself; it refers to an entry
        // of the category's Slicing list.
        EXPECT_EQ(
            category.Get("General").Get("DefaultProfiles").Get("ProfileSlicing")._GetReference<std::string>(),
            "Default");
        for (char const* list : {"PreSlicing", "Slicing", "Export"})
            EXPECT_EQ(category.Get(list).GetSize(), 1u) << list;
    }
    ParameterNode generic = database.GetQuillmark().Get("GenericParameters").Get("TestGroup");
    // The template argument follows the node's type: long for an eInteger node, double for
    // eDouble, std::string for options and profile names.
    EXPECT_EQ(generic.Get("SomeInteger250")._GetReference<long>(), 250);
    EXPECT_DOUBLE_EQ(generic.Get("AnotherComplexNode").Get("PI")._GetReference<double>(), 3.1415);
}

TEST(ManagedSampleDatabase, EveryCategoryAndItsDefaultsHoldTheTwoExportRanges)
{
    Sample::ParameterLayout layout(0);
    Sample::ParameterDatabase database(&layout);
    database.PopulateDefault();
    // Only the Quillmark node gets a property set: not the version nor the configurators.
    EXPECT_EQ(database.GetRoot().GetSet()->GetNumProperties(), 1u);

    ParameterNode categories = database.GetQuillmark().Get("Categories");
    // The first row is the category list's own default, reached through GetDefault rather than by
    // name. It has to hold the same contents as the two named categories, so all three go through
    // identical checks.
    std::vector<std::pair<char const*, ParameterNode>> const rows = {
        {"the default category", categories.GetDefault()},
        {"Default Category", categories.GetProfile("Default Category")},
        {"Category Advanced", categories.GetProfile("Category Advanced")},
    };
    for (auto const& [what, category] : rows)
    {
        ASSERT_TRUE(category.IsValid()) << what;
        ParameterNode exports = category.Get("Export");
        // Each profile list likewise has a default beside its named profiles. With three
        // categories, two profiles and two ranges, the loops below check twelve ranges.
        for (ParameterNode profile : {exports.GetDefault(), exports.GetProfile("Default")})
        {
            ASSERT_TRUE(profile.IsValid()) << what;
            ParameterNode ranges = profile.Get("Ranges");
            ASSERT_EQ(ranges.GetSize(), 2u) << what;
            for (std::uint64_t i : {0u, 1u})
            {
                // Range i starts at i and ends at i + 1, so the first covers 0 to 1 and the second
                // 1 to 2, each beginning where the previous one ends.
                EXPECT_DOUBLE_EQ(ranges.GetListNode(i).Get("Begin")._GetReference<double>(), double(i))
                    << what;
                EXPECT_DOUBLE_EQ(ranges.GetListNode(i).Get("End")._GetReference<double>(), double(i + 1))
                    << what;
            }
        }
        ParameterNode slicing = category.Get("Slicing").GetProfile("Default");
        ASSERT_TRUE(slicing.IsValid()) << what;
        EXPECT_EQ(slicing.Get("Type")._GetReference<std::string>(), "Above") << what;
        EXPECT_EQ(slicing.Get("TypeEffective")._GetReference<std::string>(), "Middle") << what;
        ParameterNode names = category.Get("General").Get("DefaultProfiles");
        // These names must match existing profiles to be of use. The checks around this loop show
        // that a "Default" profile is present in each of the three lists: Export and Slicing
        // above, PreSlicing below.
        for (char const* name : {"ProfilePreSlicing", "ProfileSlicing", "ProfileExport"})
            EXPECT_EQ(names.Get(name)._GetReference<std::string>(), "Default") << what << " " << name;
        std::vector<std::string> profiles;
        category.Get("PreSlicing").GetProfiles(profiles);
        EXPECT_EQ(profiles, (std::vector<std::string>{"Default"})) << what;
    }
    // Version numbers are checked on the layout, because the database root holds no property set
    // for them.
    EXPECT_EQ(layout.m_pVersion->GetNode("Major")->m_value.m_default, "1");
    EXPECT_EQ(layout.m_pVersion->GetNode("Minor")->m_value.m_default, "0");
}

namespace
{
/// The settings of `node` a reader of the sample file meets, in one line.
std::string Settings(LayoutNode const& node)
{
    // The default comes first and each setting adds a space before itself, so a node without a
    // default gives text with a leading space, such as " expanded" or " null".
    std::string text = node.m_value.m_default;
    // Settings appear in the order of the calls below, and the expected strings in the table rely
    // on it: "shown:" precedes "about:" and "from:", and "property:" comes last. Reordering the
    // calls breaks rows that carry several settings.
    auto const add = [&](bool on, std::string const& what) {
        if (on)
            text += " " + what;
    };
    add(node.m_appearance.m_readOnly, "read-only");
    add(node.m_appearance.m_expanded, "expanded");
    add(node.m_value.m_allowNull, "null");
    // The slash is written even when the display name is empty: Ranges gives "list:Range/", while
    // ListOfDoubles gives "list:Instance/SomeInstance".
    add(node.m_container.m_isList,
        "list:" + node.m_container.m_itemName + "/" + node.m_container.m_displayName);
    add(node.m_container.m_isProfileList, "profiles:" + node.m_container.m_itemName);
    add(!node.m_appearance.m_prefix.empty(), "prefix:" + node.m_appearance.m_prefix);
    add(!node.m_appearance.m_postfix.empty(), "postfix:" + node.m_appearance.m_postfix);
    add(!node.m_appearance.m_displayName.empty(), "shown:" + node.m_appearance.m_displayName);
    add(!node.m_appearance.m_description.empty(), "about:" + node.m_appearance.m_description);
    add(!node.m_value.m_profileName.empty(), "from:" + node.m_value.m_profileName);
    add(!node.m_propertyName.empty(), "property:" + node.m_propertyName);
    return text;
}
} // namespace

TEST(ManagedSampleLayout, EveryNodeHasItsTypeDefaultAndSettings)
{
    // Level 2 is needed because the table names ten children of TestGroup, and levels 0 and 1 have
    // only 3 and 7.
    Sample::ParameterLayout layout(2);
    // A row names a node by the steps from its root. The settings text is compared whole, so a
    // setting that Settings reports but the row does not list fails as well.
    struct Row
    {
        LayoutNode* root;
        std::vector<char const*> path;
        eTypeLayoutNode type;
        char const* settings;
    };
    LayoutNode* const generic = layout.m_pGenericParameters->GetNode("TestGroup");
    LayoutNode* const category = layout.m_pCategories;
    // Nodes of the same name may differ by place: SliceThickness is an eDistance of "0.1000" with
    // an mm postfix under Slicing, but a plain eDouble of "0.2000" under Export. A row must
    // therefore give the full path.
    Row const rows[] = {
        {generic, {"SomeDouble"}, eDouble, "1.0000"},
        {generic, {"SomeReadOnlyDouble"}, eDouble, "2.0000 read-only"},
        {generic, {"SomeInteger250"}, eInteger, "250"},
        {generic, {"SomeComplexGroup", "AgainSomeDouble"}, eDouble, "1.0000"},
        {generic, {"SomeComplexGroup", "DoubleWithPrefix"}, eDouble, "1.0000 prefix:SomePrefix"},
        {generic, {"SomeComplexGroup", "ListOfDoubles"}, eDouble, "1.0000 list:Instance/SomeInstance"},
        {generic, {"SomePath"}, eFileAbsolute, " null"},
        {generic, {"SomeAttachment"}, eFileAttachment, " null"},
        {generic, {"AnotherComplexNode", "PI"}, eDouble, "3.1415"},
        {generic, {"AnotherComplexNode", "SomeFlagTrue"}, eBool, "True"},
        {generic, {"AnotherComplexNode", "SomeFlagFalse"}, eBool, "False"},
        {generic, {"SomeDouble_extra"}, eDouble, "1.0000"},
        {generic, {"SomeReadOnlyDouble_extra"}, eDouble, "2.0000 read-only"},
        {generic, {"AnotherComplexNode_extra", "PI_extra"}, eDouble, "3.1415"},
        {generic, {"AnotherComplexNode_extra", "SomeFlagTrue_extra"}, eBool, "True"},
        {generic, {"AnotherComplexNode_extra", "SomeFlagFalse_extra"}, eBool, "False"},
        {category, {"General"}, eGroup, " expanded"},
        {category, {"General", "DefaultProfiles"}, eGroup, " expanded"},
        {category,
         {"General", "DefaultProfiles", "ProfilePreSlicing"},
         eOptionsFromProfiles,
         "Default shown:Preslicing Profile from:PreSlicing"},
        {category,
         {"General", "DefaultProfiles", "ProfileSlicing"},
         eOptionsFromProfiles,
         "Default shown:Slicing Profile from:Slicing"},
        {category,
         {"General", "DefaultProfiles", "ProfileExport"},
         eOptionsFromProfiles,
         "Default shown:Export Profile from:Export"},
        {category, {"PreSlicing"}, eGroup, " profiles:Profile"},
        {category, {"PreSlicing", "Scaling", "Y"}, eDouble, "1.0000"},
        {category, {"Slicing"}, eGroup, " expanded profiles:Profile"},
        {category, {"Slicing", "SliceThickness"}, eDistance, "0.1000 postfix:mm"},
        {category, {"Slicing", "Type"}, eOptions, "Above"},
        {category,
         {"Slicing", "TypeEffective"},
         eOptions,
         "Middle about:Location of slice in physical machine"},
        {category, {"Slicing", "Options", "EdgesToVectors"}, eBool, "False"},
        {category, {"Slicing", "Options", "TrianglesToContours"}, eBool, "True"},
        {category,
         {"Slicing", "Options", "TrianglesToContoursMinimalWidth"},
         eDouble,
         "0.0000 postfix:SomeUnit"},
        {category, {"Slicing", "Fixing"}, eGroup, " expanded"},
        {category, {"Slicing", "Fixing", "GapFill"}, eGroup, " expanded"},
        {category, {"Slicing", "Fixing", "GapFill", "Enabled"}, eBool, "True"},
        {category, {"Slicing", "Fixing", "GapFill", "MaxGapSize"}, eDouble, "0.1000 postfix:mm"},
        {category, {"Slicing", "Fixing", "Unify"}, eGroup, " expanded"},
        {category, {"Slicing", "Fixing", "Unify", "Enabled"}, eBool, "True"},
        {category, {"Slicing", "Fixing", "Unify", "MergeGap"}, eDouble, "0.0000"},
        {category, {"Slicing", "Fixing", "Filtering"}, eGroup, " expanded"},
        {category, {"Slicing", "Fixing", "Filtering", "Enabled"}, eBool, "False"},
        {category, {"Slicing", "Fixing", "Filtering", "MinLengthOuterClosed"}, eDouble, "0.3000"},
        {category, {"Slicing", "Fixing", "Filtering", "MinLengthInnerClosed"}, eDouble, "0.3000"},
        {category, {"Slicing", "Fixing", "Filtering", "MinLengthOpen"}, eDouble, "0.0000"},
        {category, {"Export"}, eGroup, " profiles:Profile"},
        {category, {"Export", "SliceThickness"}, eDouble, "0.2000"},
        {category, {"Export", "NumExports"}, eInteger, "100"},
        {category, {"Export", "Ranges"}, eGroup, " list:Range/"},
        {category, {"Export", "Ranges", "Begin"}, eDouble, "0.0000"},
        {category, {"Export", "Ranges", "End"}, eDouble, "0.0000"},
        {layout.m_pPlatformOptions,
         {"PreSlicingProfile"},
         eOptionsFromProfiles,
         "Default shown:Preslicing Profile from:PreSlicing property:BasicProcessor.ProfilePreSlicing"},
        {layout.m_pPlatformOptions,
         {"SlicingProfile"},
         eOptionsFromProfiles,
         "Default shown:Slicing Profile from:Slicing property:BasicProcessor.ProfileSlicing"},
        {layout.m_pPlatformOptions,
         {"SampleBool"},
         eBool,
         "True shown:Sample Checkbox property:BasicProcessor.SampleCheckbox"},
        {layout.m_pPlatformOptions,
         {"SampleString"},
         eString,
         "SomeStringValue shown:Sample String property:BasicProcessor.SampleText"},
        {layout.m_pPartOptions,
         {"ExportProfile"},
         eOptionsFromProfiles,
         "Default shown:Export Profile from:Export property:BasicProcessor.ProfileExport"},
        {layout.m_pPartConfigurator,
         {"ExportProfile"},
         eOptionsFromProfiles,
         "Default shown:Export Profile from:Export property:BasicProcessor.ProfileExport"},
    };
    for (Row const& row : rows)
    {
        LayoutNode* node = row.root;
        std::string where;
        for (char const* name : row.path)
        {
            where += std::string("/") + name;
            // Once a step is not found the pointer stays null while the remaining names are still
            // appended, so the failure message shows the complete path, for example
            // "/Slicing/Fixing/GapFill".
            node = node ? node->GetNode(name) : nullptr;
        }
        ASSERT_NE(node, nullptr) << where;
        EXPECT_EQ(node->GetType(), row.type) << where;
        // For Slicing and SliceThickness the default "0.1000" and the postfix "mm" combine to
        // "0.1000 postfix:mm".
        EXPECT_EQ(Settings(*node), row.settings) << where;
    }
    // Compares addresses, not contents: the layout's member must point at the very node in the
    // tree, so that a change made through one is seen through the other.
    EXPECT_EQ(
        layout.m_pMinLengthOpen,
        category->GetNode("Slicing")->GetNode("Fixing")->GetNode("Filtering")->GetNode("MinLengthOpen"));
}
