#include "ProfileTestSupport.h"

#include "quillmark/profiles/Translation.h"

#include <locale>
#include <stdexcept>

using namespace ProfileParameters;
using ProfileTest::Meta;

namespace
{

// A description with one limited leaf of each numeric kind.
std::unique_ptr<MetaParameters::Database> const& NumbersMeta()
{
    static auto const meta =
        Meta("<G ProfilesXMLName=\"P\"><I Type=\"Int\" Min=\"1\" Max=\"10\">5</I>"
             "<D Type=\"Double\" Min=\"0\" Max=\"1000\">5</D><U Type=\"Double\">0</U>"
             "<O Options=\"a;b\">a</O><S Type=\"String\"></S><Bad Type=\"Int\" Min=\"1\">0</Bad>"
             "<L Type=\"ListContainer\" Multiplicity=\"3\"><Line Type=\"String\">x</Line></L>"
             "<E Type=\"ListContainer\"/></G>"
             "<M><J Type=\"Int\" Min=\"1\">0</J></M>");
    return meta;
}

struct ValidityCase
{
    char const* leaf;
    char const* value;
    bool valid;
};

class LeafValidity : public ::testing::TestWithParam<ValidityCase>
{
};

TEST_P(LeafValidity, TheLeadingNumberWithinTheLimits)
{
    auto database = CreateDefaultDatabase(*NumbersMeta(), "");
    Leaf& leaf = ProfileTest::LeafAt(*database->m_groups[0]->m_default, GetParam().leaf);
    leaf.m_value = GetParam().value;
    EXPECT_EQ(leaf._CheckIsValid(), GetParam().valid) << GetParam().leaf << " = '" << GetParam().value << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Rules, LeafValidity,
    ::testing::Values(ValidityCase{"I", "10", true}, ValidityCase{"I", "1", true},
                      ValidityCase{"I", "11", false},
                      ValidityCase{"I", " 7 ", true},  // blanks around the number are fine
                      ValidityCase{"I", "2.5", true},  // an Int is read as a decimal: 2.5 lies in 1 to 10
                      ValidityCase{"I", "5e0", true},  // exponent form reads as its number
                      ValidityCase{"I", "7 rpm", true}, // the number in front of a unit
                      ValidityCase{"I", "12abc", false}, // 12, above the maximum
                      ValidityCase{"I", "", false},    // no number reads as 0, below the minimum
                      ValidityCase{"I", "   ", false}, ValidityCase{"I", "abc", false},
                      ValidityCase{"D", "1e3", true}, ValidityCase{"D", "1000.0001", false},
                      ValidityCase{"D", "-0", true}, ValidityCase{"D", "3mm", true},
                      ValidityCase{"D", "nan", true}, // no number: 0, within 0 to 1000
                      ValidityCase{"D", "-3mm", false}, ValidityCase{"U", "1e308", true},
                      ValidityCase{"U", "1e309", false}, // beyond the double range: not finite
                      ValidityCase{"U", "-1e309", false}, ValidityCase{"U", "inf", true}, // no number: 0
                      ValidityCase{"O", "not an option", true}, ValidityCase{"S", "", true}));

// The global C++ locale made German for the life of the object (a program may set one); numbers
// written with a point must read the same.
class GermanGlobalLocale
{
public:
    GermanGlobalLocale()
    {
        try
        {
            _previous = std::locale::global(std::locale("de_DE.UTF-8"));
            _set = true;
        }
        catch (std::runtime_error const&)
        {
        }
    }
    ~GermanGlobalLocale()
    {
        if (_set)
            std::locale::global(_previous);
    }
    GermanGlobalLocale(GermanGlobalLocale const&) = delete;
    GermanGlobalLocale& operator=(GermanGlobalLocale const&) = delete;
    bool IsSet() const { return _set; }

private:
    std::locale _previous;
    bool _set = false;
};

TEST(ProfileModelTest, NumbersReadAPointWhateverTheGlobalLocale)
{
    GermanGlobalLocale const german;
    if (!german.IsSet())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    EXPECT_DOUBLE_EQ(ParseDouble("2.5"), 2.5);
    EXPECT_EQ(ParseInt("1234"), 1234);
    auto database = CreateDefaultDatabase(*NumbersMeta(), "");
    Leaf& leaf = ProfileTest::LeafAt(*database->m_groups[0]->m_default, "I");
    leaf.m_value = "1.5"; // inside 1 to 10 as a decimal
    EXPECT_TRUE(leaf._CheckIsValid());
    leaf.m_value = "10.5";
    EXPECT_FALSE(leaf._CheckIsValid());
}

TEST(ProfileModelTest, TheDatabaseDumpShowsTheDefaultsOfGroupsWithoutNamedProfiles)
{
    auto const meta =
        Meta("<G ProfilesXMLName=\"P\"><I Type=\"Int\">5</I></G>"
             "<M><J Type=\"Int\">7</J><L Type=\"ListContainer\"><Line Type=\"String\">x</Line></L>"
             "<C><K Type=\"String\">k</K></C></M>");
    auto database = CreateDefaultDatabase(*meta, "");
    database->m_groups[0]->AddDefaultProfile(); // G now has a named profile: only its name is shown
    Profile& machine = *database->m_groups[1]->m_default;
    auto& list = const_cast<List&>(ProfileTest::As<List>(*ProfileTest::Find(machine, "L")));
    list.AddDefaultItem();
    machine.m_raw.push_back(std::make_unique<RawXml>("Extra", "e"));
    machine.m_raw.back()->m_children.push_back(std::make_unique<RawXml>("Inner", "i"));
    ::testing::internal::CaptureStderr();
    LogDatabase(*database);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "----------------\n--- Database ---\n----------------\n"
              "Group: G\n"
              "Group: M\n--Profile_DEFAULT\n"
              "---J 7\n"
              "LC:---L \nLI:----Line x\n"
              "---C\n----K k\n"
              "--+Extra e\n--++Inner i\n");
}

TEST(ProfileModelTest, DefaultDatabaseShape)
{
    auto database = CreateDefaultDatabase(*NumbersMeta(), "/x/y.bpprof");
    EXPECT_EQ(database->m_path, "/x/y.bpprof");
    EXPECT_EQ(database->m_version, VersionInfo(0, 0));
    ASSERT_EQ(database->m_groups.size(), 2u);
    Profile const& profile = *database->m_groups[0]->m_default;
    EXPECT_EQ(profile.m_name, "<Default>");
    EXPECT_FALSE(profile.m_readOnly);
    EXPECT_TRUE(profile.m_canBeDeleted);
    EXPECT_EQ(profile.m_entries.size(), 8u);
    // a default list is empty whatever its multiplicity
    EXPECT_TRUE(ProfileTest::As<List>(*ProfileTest::Find(profile, "L")).m_items.empty());
    // a default outside its limits starts invalid
    EXPECT_FALSE(ProfileTest::LeafAt(profile, "Bad").IsValid());
    EXPECT_FALSE(profile.IsValid());
    // the default profile does not count towards its group, nor a single-profile group's
    EXPECT_TRUE(database->IsValid());
}

TEST(ProfileModelTest, IdsGrowByOneAndCopiesTakeNewOnes)
{
    auto database = CreateDefaultDatabase(*NumbersMeta(), "");
    Group& group = *database->m_groups[0];
    int const first = group.m_default->GetId();
    Profile* copy = group.AddDefaultProfile();
    EXPECT_EQ(copy->GetId(), first + 2); // the single-profile group's default took first + 1
    Profile cloned(*copy, &group);
    EXPECT_EQ(cloned.GetId(), first + 3);
}

TEST(ProfileModelTest, ValidityChangesPassUpToEveryListener)
{
    auto database = CreateDefaultDatabase(*NumbersMeta(), "");
    Group& group = *database->m_groups[0];
    Profile* profile = group.AddDefaultProfile();
    std::vector<std::string> calls;
    database->SetValidityChangedListener([&] { calls.push_back("database"); });
    group.SetValidityChangedListener([&] { calls.push_back("group"); });
    profile->SetValidityChangedListener([&] { calls.push_back("profile"); });
    Leaf& leaf = ProfileTest::LeafAt(*profile, "Bad");
    leaf.m_value = "3";
    leaf.Validate();
    EXPECT_EQ(calls, (std::vector<std::string>{"profile", "group", "database"}));
    EXPECT_TRUE(database->IsValid());
    calls.clear();
    leaf.m_value = "4";
    leaf.Validate(); // still valid: nothing passes up
    EXPECT_TRUE(calls.empty());
    leaf.m_value = "0";
    leaf.Validate();
    EXPECT_FALSE(database->IsValid());
    EXPECT_EQ(calls.size(), 3u);
}

TEST(ProfileModelTest, ResetToDefault)
{
    auto database = CreateDefaultDatabase(*NumbersMeta(), "");
    Profile& profile = *database->m_groups[0]->m_default;
    Leaf& leaf = ProfileTest::LeafAt(profile, "I");
    int changed = 0;
    int validated = 0;
    leaf.SetValueChangedListener([&] { ++changed; });
    profile.SetValidityChangedListener([&] { ++validated; });
    leaf.ResetToDefault(); // already the default: nothing at all
    EXPECT_EQ(changed, 0);
    leaf.m_value = "99";
    leaf.Validate();
    EXPECT_EQ(validated, 1);
    profile.ResetToDefault();
    EXPECT_EQ(leaf.m_value, "5");
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(validated, 2);
    EXPECT_TRUE(leaf.IsValid());
}

TEST(ProfileModelTest, DuplicateAddAndDeleteProfiles)
{
    auto database = CreateDefaultDatabase(*NumbersMeta(), "");
    Group& group = *database->m_groups[0];
    Profile* a = group.AddDefaultProfile();
    EXPECT_EQ(a->m_name, "copy of <Default>");
    Profile* b = group.AddDefaultProfile();
    EXPECT_EQ(b->m_name, "copy of <Default> (2)"); // names stay unique within a group
    Profile* c = group.DuplicateProfile(*a);
    EXPECT_EQ(c->m_name, "copy of copy of <Default>");
    a->m_readOnly = true;
    a->m_canBeDeleted = false;
    Profile* d = group.DuplicateProfile(*a);
    EXPECT_FALSE(d->m_readOnly);
    EXPECT_TRUE(d->m_canBeDeleted);
    EXPECT_NE(d->GetId(), a->GetId());
    b->m_canBeDeleted = false;
    // A (kept), B (kept), C, D deleted
    int validated = 0;
    group.SetValidityChangedListener([&] { ++validated; });
    group.DeleteAllProfiles();
    ASSERT_EQ(group.m_profiles.size(), 2u);
    EXPECT_EQ(group.m_profiles[0].get(), a);
    EXPECT_EQ(group.m_profiles[1].get(), b);
    EXPECT_EQ(validated, 1);
    group.DeleteProfile(a); // removed whatever its flag
    EXPECT_EQ(group.m_profiles.size(), 1u);
    Profile stranger(group.GetMeta().m_profile, &group, "x", false, true);
    group.DeleteProfile(&stranger);
    EXPECT_EQ(group.m_profiles.size(), 1u);
    EXPECT_EQ(validated, 2);
}

TEST(ProfileModelTest, ListItems)
{
    auto database = CreateDefaultDatabase(*NumbersMeta(), "");
    Profile& profile = *database->m_groups[0]->m_default;
    auto& list = const_cast<List&>(ProfileTest::As<List>(*ProfileTest::Find(profile, "L")));
    IEntry* item = list.AddDefaultItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ProfileTest::As<Leaf>(*item).m_value, "x");
    const_cast<Leaf&>(ProfileTest::As<Leaf>(*item)).m_value = "y";
    IEntry* copy = list.DuplicateEntry(*item);
    EXPECT_EQ(ProfileTest::As<Leaf>(*copy).m_value, "y");
    list.ResetToDefault();
    EXPECT_EQ(list.m_items.size(), 2u);
    EXPECT_EQ(ProfileTest::As<Leaf>(*list.m_items[0]).m_value, "x");
    int validated = 0;
    list.SetValidityChangedListener([&] { ++validated; });
    list.DeleteEntry(copy);
    EXPECT_EQ(list.m_items.size(), 1u);
    list.DeleteEntry(copy); // no longer an item
    EXPECT_EQ(validated, 1);
    auto& empty = const_cast<List&>(ProfileTest::As<List>(*ProfileTest::Find(profile, "E")));
    EXPECT_EQ(empty.AddDefaultItem(), nullptr);
    EXPECT_TRUE(empty.m_items.empty());
}

TEST(ProfileModelTest, CloneAndResetKeepRawXml)
{
    auto database = CreateDefaultDatabase(*NumbersMeta(), "");
    Group& group = *database->m_groups[0];
    Profile& profile = *group.m_default;
    profile.m_raw.push_back(std::make_unique<RawXml>("Unknown", ""));
    profile.m_raw.back()->m_children.push_back(std::make_unique<RawXml>("Inner", "text"));
    Profile copy(profile, &group);
    ASSERT_EQ(copy.m_raw.size(), 1u);
    EXPECT_NE(copy.m_raw[0].get(), profile.m_raw[0].get());
    EXPECT_EQ(copy.m_raw[0]->m_children.at(0)->m_text, "text");
    copy.ResetToDefault();
    EXPECT_EQ(copy.m_raw.size(), 1u);
}

} // namespace
