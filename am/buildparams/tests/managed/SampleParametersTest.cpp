#include "am/buildparams/managed/sample/SampleParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ManagedBPParameters;

TEST(ManagedSampleLayout, ComplexityAddsTestNodes)
{
    struct Case
    {
        int complexity;
        std::size_t testGroupSize;
    };
    for (Case c : {Case{0, 3}, Case{1, 7}, Case{2, 10}, Case{5, 10}})
    {
        Sample::ParameterLayout layout(c.complexity);
        LayoutNode* test = layout.m_pGenericParameters->GetNode("TestGroup");
        ASSERT_NE(test, nullptr);
        EXPECT_EQ(test->Size(), c.testGroupSize) << c.complexity;
    }
}

TEST(ManagedSampleLayout, CategoryLevelNodes)
{
    Sample::ParameterLayout layout(0);
    EXPECT_EQ(layout.GetName(), "BasicBuildParameterFile");
    ASSERT_EQ(layout.m_pQuillmark->Size(), 2u);
    EXPECT_EQ(layout.m_pQuillmark->At(0)->GetName(), "GenericParameters");
    EXPECT_EQ(layout.m_pQuillmark->At(1)->GetName(), "Categories");
    EXPECT_TRUE(layout.m_pCategories->m_container.m_isCategoryList);
    EXPECT_EQ(layout.m_pCategories->m_container.m_itemName, "Category");
    EXPECT_EQ(layout.m_pSliceThickness->m_appearance.m_postfix, "mm");
    EXPECT_EQ(layout.m_pType->m_value.m_options, (std::vector<std::string>{"Above", "Symmetric", "Below"}));
    EXPECT_EQ(layout.m_pProfileSlicing->GetType(), eOptionsFromProfiles);
    EXPECT_EQ(layout.m_pProfileSlicing->m_value.m_profileName, "Slicing");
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
    Sample::ParameterDatabase database(&layout);
    database.PopulateDefault();
    ParameterNode categories = database.GetQuillmark().Get("Categories");
    std::vector<std::string> names;
    categories.GetProfiles(names);
    EXPECT_EQ(names, (std::vector<std::string>{"Category Advanced", "Default Category"}));

    for (char const* name : {"Category Advanced", "Default Category"})
    {
        ParameterNode category = categories.GetProfile(name);
        ASSERT_TRUE(category.IsValid());
        ParameterNode ranges = category.Get("Export").GetProfile("Default").Get("Ranges");
        ASSERT_EQ(ranges.GetSize(), 2u);
        EXPECT_DOUBLE_EQ(ranges.GetListNode(1).Get("Begin")._GetReference<double>(), 1.0);
        EXPECT_DOUBLE_EQ(ranges.GetListNode(1).Get("End")._GetReference<double>(), 2.0);
        EXPECT_EQ(
            category.Get("General").Get("DefaultProfiles").Get("ProfileSlicing")._GetReference<std::string>(),
            "Default");
        for (char const* list : {"PreSlicing", "Slicing", "Export"})
            EXPECT_EQ(category.Get(list).GetSize(), 1u) << list;
    }
    ParameterNode generic = database.GetQuillmark().Get("GenericParameters").Get("TestGroup");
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
    std::vector<std::pair<char const*, ParameterNode>> const rows = {
        {"the default category", categories.GetDefault()},
        {"Default Category", categories.GetProfile("Default Category")},
        {"Category Advanced", categories.GetProfile("Category Advanced")},
    };
    for (auto const& [what, category] : rows)
    {
        ASSERT_TRUE(category.IsValid()) << what;
        ParameterNode exports = category.Get("Export");
        for (ParameterNode profile : {exports.GetDefault(), exports.GetProfile("Default")})
        {
            ASSERT_TRUE(profile.IsValid()) << what;
            ParameterNode ranges = profile.Get("Ranges");
            ASSERT_EQ(ranges.GetSize(), 2u) << what;
            for (std::uint64_t i : {0u, 1u})
            {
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
        for (char const* name : {"ProfilePreSlicing", "ProfileSlicing", "ProfileExport"})
            EXPECT_EQ(names.Get(name)._GetReference<std::string>(), "Default") << what << " " << name;
        std::vector<std::string> profiles;
        category.Get("PreSlicing").GetProfiles(profiles);
        EXPECT_EQ(profiles, (std::vector<std::string>{"Default"})) << what;
    }
    EXPECT_EQ(layout.m_pVersion->GetNode("Major")->m_value.m_default, "1");
    EXPECT_EQ(layout.m_pVersion->GetNode("Minor")->m_value.m_default, "0");
}
