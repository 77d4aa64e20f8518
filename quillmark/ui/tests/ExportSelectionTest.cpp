// The export selection: groups and profiles checked together, ids collected.
#include "UiTestSupport.h"

#include "quillmark/ui/QtExport.h"

#include <QSignalSpy>

namespace
{

// CollectFilter appends to the vector it is given, so each call here starts with an empty one.
std::vector<int> Collected(QtExportDatabase const& selection)
{
    std::vector<int> ids;
    selection.CollectFilter(ids);
    return ids;
}

// The ids come in model order. The tests compare whole vectors, so the selection must keep that
// order: group by group, and profile by profile within each.
std::vector<int> Ids(ProfileParameters::Group const& group)
{
    std::vector<int> ids;
    for (auto const& profile : group.m_profiles)
        ids.push_back(profile->GetId());
    return ids;
}

class ExportSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTest::App();
        // Two multi-profile groups of three profiles each.
        m_meta = ProfileTest::Meta(
            "<A DisplayName=\"Group A\" ProfilesXMLName=\"PA\"><Profile><X Type=\"Int\">1</X></Profile></A>"
            "<B DisplayName=\"Group B\" ProfilesXMLName=\"PB\"><Profile><X Type=\"Int\">1</X></Profile></B>");
        m_database = ProfileParameters::CreateDefaultDatabase(*m_meta, "");
        for (auto const& group : m_database->m_groups)
            for (int i = 0; i < 3; ++i)
                group->AddDefaultProfile();
        // Built last, so that it finds all six profiles added above.
        m_selection = std::make_unique<QtExportDatabase>(*m_database);
    }
    void TearDown() override
    {
        // The selection goes before the database it was built from, and Flush then runs the
        // deferred deletions while that database still exists.
        m_selection.reset();
        UiTest::Flush();
    }
    QtExportGroup& Group(int index) { return *qobject_cast<QtExportGroup*>(m_selection->GetChildren().at(index)); }
    QtExportProfile& Profile(int group, int index)
    {
        return *qobject_cast<QtExportProfile*>(Group(group).GetChildren().at(index));
    }

    std::unique_ptr<MetaParameters::Database> m_meta;
    std::unique_ptr<ProfileParameters::Database> m_database;
    std::unique_ptr<QtExportDatabase> m_selection;
};

TEST_F(ExportSelectionTest, EverythingIsSelectedAtFirst)
{
    // Six ids are expected, three of group A followed by three of group B. The default profiles
    // are not in m_profiles, so their ids must not turn up.
    std::vector<int> expected = Ids(*m_database->m_groups[0]);
    std::vector<int> const second = Ids(*m_database->m_groups[1]);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Collected(*m_selection), expected);
    EXPECT_EQ(Group(0).getName(), "Group A");
    EXPECT_FALSE(Group(0).getSingle());
    EXPECT_EQ(m_selection->GetType(), "Exportable");
}

TEST_F(ExportSelectionTest, GroupsAndProfilesFollowEachOther)
{
    QSignalSpy groupChanged(&Group(0), &QtExportable::exportChanged);
    Group(0).setExport(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Profile(0, i).getExport());
    EXPECT_EQ(Collected(*m_selection), Ids(*m_database->m_groups[1]));
    EXPECT_GE(groupChanged.count(), 1);

    // Group A is fully unticked here. Ticking its middle profile ticks the group but not the two
    // siblings, so the result is that one id followed by the three of group B.
    Profile(0, 1).setExport(true);
    EXPECT_TRUE(Group(0).getExport()) << "one checked profile checks its group";
    std::vector<int> expected{Ids(*m_database->m_groups[0])[1]};
    std::vector<int> const second = Ids(*m_database->m_groups[1]);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(Collected(*m_selection), expected);

    Profile(0, 1).setExport(false);
    EXPECT_FALSE(Group(0).getExport()) << "the last unchecked profile unchecks its group";

    // The property QML writes.
    Group(1).setProperty("m_export", false);
    // Group A was emptied above and group B has just been switched off through its property, so no
    // id is left.
    EXPECT_TRUE(Collected(*m_selection).empty());
}

TEST(ExportSelectionSingleTest, SingleProfileGroupsOfferTheirOneProfile)
{
    UiTest::App();
    auto database = UiTest::Database(1);
    QtExportDatabase selection(*database);
    auto* machine = qobject_cast<QtExportGroup*>(selection.GetChildren().at(0));
    ASSERT_TRUE(machine->getSingle());
    ASSERT_EQ(machine->GetChildren().size(), 1);
    // A single-profile group offers its default profile, which is held in m_default and not in
    // m_profiles.
    int const id = database->m_groups[0]->m_default->GetId();
    std::vector<int> ids;
    machine->CollectFilter(ids);
    EXPECT_EQ(ids, std::vector<int>{id});
    machine->setExport(false);
    ids.clear();
    selection.CollectFilter(ids);
    // Other groups of this database may still add their ids, so the test looks for the absence of
    // this one id and not for an empty list.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 0);
}

} // namespace
