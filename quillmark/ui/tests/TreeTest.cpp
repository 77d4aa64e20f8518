// The tree objects over a model: conversions, signals, visibility, names and lists.
#include "UiTestSupport.h"

#include "quillmark/profiles/ProfileFile.h"

#include <QPointer>
#include <QSignalSpy>

#include <cmath>
#include <locale>
#include <stdexcept>

using namespace ProfileParameters;
using UiTest::At;

namespace
{

// Fixture that builds one QtGroup over each model group, without a database object around them.
// Tests can therefore change the model directly and watch the tree, or change the tree and read
// the model's text. The database must outlive the tree objects unless they have been detached
// first.
class TreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTest::App();
        // The tests rely on two named Material profiles, for example to show that a change in one
        // leaves the other alone.
        m_database = UiTest::Database(2);
        for (auto const& group : m_database->m_groups)
            m_groups.push_back(std::make_unique<QtGroup>(*group));
    }
    void TearDown() override
    {
        // The groups are destroyed while the model still exists, and Flush then runs the deletions
        // they left to the event loop.
        m_groups.clear();
        UiTest::Flush();
    }
    // Searches by the name in the metadata, so no test depends on the order of groups. It throws
    // on an unknown name, because a returned reference has no way to say that nothing was found.
    QtGroup& Group(std::string const& name)
    {
        for (auto& group : m_groups)
            if (group->GetModel()->GetMeta().m_name == name)
                return *group;
        throw std::runtime_error("no group " + name);
    }
    // The index counts the profiles shown in the tree, which leaves out the default of a
    // multi-profile group. Adding or removing profiles can shift it.
    QtProfile& Profile(std::string const& group, int index = 0)
    {
        return *qobject_cast<QtProfile*>(Group(group).GetChildren().at(index));
    }

    std::unique_ptr<Database> m_database;
    std::vector<std::unique_ptr<QtGroup>> m_groups;
};

TEST(LeafTextTest, RealsAreWrittenAsTheShortestTextThatReadsBack)
{
    struct Case
    {
        double value;
        char const* text;
    };
    // The shorter notation wins: 1e-05 has five characters against seven for 0.00001, while 100 is
    // shorter than 1e+02. A third needs sixteen digits before it reads back as the same double.
    for (Case const& c :
         {Case{0.1, "0.1"}, Case{100.0, "100"}, Case{1234567.0, "1234567"}, Case{0.00001, "1e-05"},
          Case{-2.5, "-2.5"}, Case{0.0, "0"}, Case{1.0 / 3.0, "0.3333333333333333"}})
    {
        EXPECT_EQ(LeafText::WriteReal(c.value), c.text) << c.value;
        EXPECT_EQ(LeafText::ReadReal(LeafText::WriteReal(c.value)), c.value) << c.value;
    }
}

TEST(LeafTextTest, ANumberWithAPointReadsTheSameUnderAGermanGlobalLocale)
{
    std::locale previous;
    try
    {
        // The named locale is constructed first and throws if it is not installed, so in that case
        // the global locale has not been touched and nothing needs restoring.
        previous = std::locale::global(std::locale("de_DE.UTF-8"));
    }
    catch (std::runtime_error const&)
    {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    }
    double const real = LeafText::ReadReal("3.75");
    // German writes the point between thousands, so a reader that follows the locale could take
    // this text for 1000. Reading has to stop at the point and give 1.
    int const integer = LeafText::ReadInteger("1.000");
    // The global locale belongs to the whole process. The results are kept in locals so that it is
    // restored before any check runs and later tests are not affected.
    std::locale::global(previous);
    EXPECT_EQ(real, 3.75);
    EXPECT_EQ(integer, 1);
}

TEST(LeafTextTest, ReadingTakesTheLeadingNumberOrZero)
{
    struct Case
    {
        char const* text;
        int integer;
        double real;
    };
    // Reading stops at the first character that does not fit. As an integer, 3.75 is therefore cut
    // to 3 and not rounded, and 1e-05 gives 1. Leading spaces are skipped, and a text without a
    // leading number gives 0 instead of an error.
    for (Case const& c :
         {Case{"12", 12, 12.0}, Case{" 7", 7, 7.0}, Case{"3.75", 3, 3.75}, Case{"1e-05", 1, 1e-05},
          Case{"12abc", 12, 12.0}, Case{"abc", 0, 0.0}, Case{"", 0, 0.0}, Case{"-4", -4, -4.0}})
    {
        EXPECT_EQ(LeafText::ReadInteger(c.text), c.integer) << c.text;
        EXPECT_EQ(LeafText::ReadReal(c.text), c.real) << c.text;
    }
}

TEST_F(TreeTest, TreeMirrorsTheModel)
{
    ASSERT_EQ(m_groups.size(), m_database->m_groups.size());
    QtGroup& machine = Group("MachineSettings");
    EXPECT_TRUE(machine.GetSingle());
    // A single-profile group shows its default profile as its only child, while a multi-profile
    // group shows the named ones and hides the default.
    ASSERT_EQ(machine.GetChildren().size(), 1);
    EXPECT_EQ(qobject_cast<QtProfile*>(machine.GetChildren()[0])->GetModel(),
              m_database->FindGroup("MachineSettings")->m_default.get());
    QtGroup& material = Group("Material");
    EXPECT_FALSE(material.GetSingle());
    EXPECT_EQ(material.GetChildren().size(), 2) << "the default profile is not shown";
    EXPECT_EQ(material.GetType(), "Group");
    EXPECT_EQ(Profile("Material").GetType(), "Profile");
    EXPECT_EQ(At(Profile("Material"), "Hopping/Enabled")->GetType(), "LeafBoolean");
    EXPECT_EQ(At(Profile("Material"), "Hopping/Value")->GetType(), "LeafReal");
    EXPECT_EQ(At(Profile("Material"), "Hopping")->GetType(), "Composite");
    EXPECT_EQ(At(Profile("Material"), "BedTemperatureControl")->GetType(), "List");
}

TEST_F(TreeTest, RealLeafStoresExactTextsAndSignalsChanges)
{
    auto* value = At<QtLeafReal>(Profile("Material"), "Hopping/Value");
    QSignalSpy changed(value, &QtLeafReal::valueChanged);
    QSignalSpy validity(value, &QtLeaf::validityChanged);
    // Writes through the property name as QML does. Qt accepts an undeclared name by quietly
    // adding a dynamic property, so it is the model text checked next that proves the setter ran.
    value->setProperty("m_value", 0.1);
    EXPECT_EQ(value->GetModel()->m_value, "0.1");
    value->setProperty("m_value", 0.1);
    EXPECT_EQ(changed.count(), 1) << "the same value twice is one change";
    // The leaf was valid before and 0.1 is valid too, so there is no change of validity to report.
    EXPECT_EQ(validity.count(), 0);
    // A value out of range is stored all the same and only marked as invalid. The leaf then reads
    // back 1234567, and its profile turns invalid with it.
    value->setProperty("m_value", 1234567.0);
    EXPECT_EQ(value->GetModel()->m_value, "1234567");
    EXPECT_EQ(value->property("m_value").toDouble(), 1234567.0);
    EXPECT_FALSE(value->IsValid()) << "above the maximum of 10";
    EXPECT_EQ(validity.count(), 1);
    EXPECT_FALSE(Profile("Material").IsValid());
    value->setProperty("m_value", 0.00001);
    EXPECT_EQ(value->GetModel()->m_value, "1e-05");
    EXPECT_TRUE(value->IsValid());
    // Two flips in all: to invalid with 1234567 and back to valid with 0.00001.
    EXPECT_EQ(validity.count(), 2);
}

TEST_F(TreeTest, IntegerAndStringLeavesConvert)
{
    auto* integer = At<QtLeafInteger>(Profile("BuildStrategy"), "Contours/NumBorders");
    EXPECT_EQ(integer->GetValue(), 3);
    EXPECT_EQ(integer->GetMin(), 1.0);
    QSignalSpy changed(integer, &QtLeafInteger::valueChanged);
    integer->SetValue(42);
    integer->SetValue(42);
    EXPECT_EQ(integer->GetModel()->m_value, "42");
    EXPECT_EQ(changed.count(), 1);
    // Assigning to the model's text bypasses the setter. The leaf converts the text whenever it is
    // read, so it takes the leading 7 and ignores the unit.
    integer->GetModel()->m_value = "7 rpm";
    EXPECT_EQ(integer->GetValue(), 7);

    QtProfile& machine = Profile("MachineSettings");
    auto* start = At<QtList>(machine, "CustomCodes/StartCode");
    // The list of code lines starts out empty, so an item has to be added before there is a string
    // leaf to test.
    start->addItem();
    ASSERT_EQ(start->GetChildren().size(), 1);
    auto* line = qobject_cast<QtLeafString*>(start->GetChildren()[0]);
    ASSERT_NE(line, nullptr);
    // The type picks the row's field: a spin box for the number, a text field for the code line.
    EXPECT_EQ(integer->GetType(), "LeafInteger");
    EXPECT_EQ(line->GetType(), "LeafString");
    line->SetValue(QString::fromUtf8("G28 ; Prüfung"));
    // The model stores UTF-8, in which ü takes the two bytes C3 and BC, and reading turns them
    // back into the same text.
    EXPECT_EQ(line->GetModel()->m_value, "G28 ; Pr\xC3\xBC"
                                         "fung");
    EXPECT_EQ(line->GetValue(), QString::fromUtf8("G28 ; Prüfung"));
}

TEST_F(TreeTest, BooleanLeafReadsOnlyTrueAsTrue)
{
    auto* enabled = At<QtLeafBoolean>(Profile("Material"), "Hopping/Enabled");
    QSignalSpy changed(enabled, &QtLeafBoolean::valueChanged);
    // The comparison is exact: only True with a capital T reads as true, so this lower-case text
    // counts as false.
    enabled->GetModel()->m_value = "true";
    EXPECT_FALSE(enabled->GetValue());
    enabled->SetValue(false);
    EXPECT_EQ(enabled->GetModel()->m_value, "true") << "false is what it reads already";
    EXPECT_EQ(changed.count(), 0);
    enabled->SetValue(true);
    // The setter writes the capitalised form, the only one that reads back as true.
    EXPECT_EQ(enabled->GetModel()->m_value, "True");
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(TreeTest, OptionLeafSelectsByIndex)
{
    auto* strategy = At<QtLeafOption>(Profile("Support"), "AdhesionStrategy/Strategy");
    EXPECT_EQ(strategy->GetOptions(), (QStringList{"None", "Brim", "Raft"}));
    EXPECT_EQ(strategy->GetSelectedIndex(), 0);
    QSignalSpy selected(strategy, &QtLeafOption::selectedIndexChanged);
    // The options have the indexes 0 to 2, so -1 and 3 lie just outside, and 0 is selected
    // already. None of the three may store a text or send a signal.
    for (int index : {-1, 3, 0})
    {
        strategy->setSelectedIndex(index);
        EXPECT_EQ(strategy->GetModel()->m_value, "None") << index;
    }
    EXPECT_EQ(selected.count(), 0);
    strategy->setSelectedIndex(2);
    EXPECT_EQ(strategy->GetModel()->m_value, "Raft");
    EXPECT_EQ(selected.count(), 1);

    // A value that matches no option shows index 0, and selecting 0 then stores nothing.
    strategy->GetModel()->m_value = "Skirt";
    // A direct assignment to the text tells no tree object, and the first one still has index 2
    // selected. A second object over the same leaf shows how an unknown text is treated when the
    // selection is first worked out.
    QtLeafOption rebuilt(*strategy->GetModel(), nullptr, nullptr);
    EXPECT_EQ(rebuilt.GetSelectedIndex(), 0);
    rebuilt.setSelectedIndex(0);
    EXPECT_EQ(rebuilt.GetModel()->m_value, "Skirt");
    // The leaf outlives this local object, so the object lets go of it before leaving the scope.
    rebuilt.Detach();
}

TEST(GroupValidityTest, ANamedProfileTurningInvalidIsToldByItsGroup)
{
    UiTest::App();
    auto const meta =
        ProfileTest::Meta("<G ProfilesXMLName=\"P\"><I Type=\"Int\" Min=\"1\" Max=\"10\">5</I></G>");
    auto database = CreateDefaultDatabase(*meta, "");
    Group& model = *database->m_groups[0];
    model.AddDefaultProfile();
    {
        // The inner scope ends the group before its model. The flush after it then runs deferred
        // deletions while the database is still there.
        QtGroup group(model);
        QSignalSpy told(&group, &QtParent::validityChanged);
        Leaf& leaf = ProfileTest::LeafAt(*model.m_profiles[0], "I");
        // The text is set and validated in the model, not through a tree object. 99 is above the
        // maximum of 10, so the news has to reach the group from below, and exactly once.
        leaf.m_value = "99";
        leaf.Validate();
        EXPECT_EQ(told.count(), 1);
    }
    UiTest::Flush();
}

TEST_F(TreeTest, DeletingAllProfilesKeepsThoseThatMayNotBeDeleted)
{
    QtGroup& material = Group("Material");
    ProfileParameters::Group& model = *m_database->FindGroup("Material");
    ASSERT_EQ(model.m_profiles.size(), 2u);
    // Only the second profile is protected. Deleting all therefore removes the first, and the
    // protected one moves to index 0 in the model and in the tree.
    model.m_profiles[1]->m_canBeDeleted = false;
    material.deleteAllProfiles();
    ASSERT_EQ(model.m_profiles.size(), 1u);
    ASSERT_EQ(material.GetChildren().size(), 1);
    // Comparing the names shows that the row left in the tree belongs to the profile left in the
    // model; equal counts alone would not.
    EXPECT_EQ(Profile("Material").GetName().toStdString(), model.m_profiles[0]->m_name);
}

TEST(LeafVisibilityTest, ALeafDescribedAsNotVisibleStartsHidden)
{
    UiTest::App();
    auto const meta = ProfileTest::Meta(
        "<G ProfilesXMLName=\"P\"><V Type=\"String\" Visible=\"False\">v</V><W Type=\"String\">w</W></G>");
    auto database = CreateDefaultDatabase(*meta, "");
    Profile& profile = *database->m_groups[0]->m_default;
    // These leaves are built without parents, so the visibility at the start can only come from
    // the description of the leaf.
    QtLeafString hidden(ProfileTest::LeafAt(profile, "V"), nullptr, nullptr);
    QtLeafString shown(ProfileTest::LeafAt(profile, "W"), nullptr, nullptr);
    EXPECT_FALSE(hidden.GetVisible());
    EXPECT_TRUE(shown.GetVisible());
    QSignalSpy changes(&shown, &QtLeaf::visibilityChanged);
    shown.SetVisible(true);
    EXPECT_EQ(changes.count(), 0) << "no change, no signal";
    shown.SetVisible(false);
    EXPECT_EQ(changes.count(), 1);
    hidden.Detach();
    shown.Detach();
}

// An option text that stands twice in the list shows as its last place, built and changed by the model alike.
TEST(OptionLeafTest, AValueOfARepeatedOptionShowsItsLastPlace)
{
    UiTest::App();
    // In the first leaf the value a stands at indexes 0 and 2, so 2 is expected. The second leaf
    // holds z, which is not among its options a and b.
    auto const meta = ProfileTest::Meta(
        "<G ProfilesXMLName=\"P\"><O Options=\"a;b;a;c\">a</O><Q Options=\"a;b\">z</Q></G>");
    auto database = CreateDefaultDatabase(*meta, "");
    Leaf& leaf = ProfileTest::LeafAt(*database->m_groups[0]->m_default, "O");
    QtLeafOption option(leaf, nullptr, nullptr);
    EXPECT_EQ(option.GetSelectedIndex(), 2);
    // Moves the selection away from 2, so that finding 2 again after the reset shows it was worked
    // out anew.
    option.setSelectedIndex(1);
    ASSERT_EQ(leaf.m_value, "b");
    // The direct assignment is not announced, so the selection stays at 1 until the reset.
    leaf.m_value = "x";
    leaf.ResetToDefault(); // back to "a", told through the model's listener
    EXPECT_EQ(option.GetSelectedIndex(), 2);
    option.Detach();

    // A model change to a text that is no option leaves the selection where it was.
    Leaf& other = ProfileTest::LeafAt(*database->m_groups[0]->m_default, "Q");
    QtLeafOption unmatched(other, nullptr, nullptr);
    EXPECT_EQ(unmatched.GetSelectedIndex(), 0);
    unmatched.setSelectedIndex(1);
    ASSERT_EQ(other.m_value, "b");
    other.ResetToDefault();
    ASSERT_EQ(other.m_value, "z");
    // The two paths differ for an unknown text: a newly built object starts at index 0, while an
    // existing one keeps its selection, here 1, when the model changes under it.
    EXPECT_EQ(unmatched.GetSelectedIndex(), 1);
    unmatched.Detach();
}

TEST_F(TreeTest, ModelChangesReachTheTree)
{
    QtProfile& profile = Profile("Support");
    auto* strategy = At<QtLeafOption>(profile, "AdhesionStrategy/Strategy");
    auto* raft = At<QtComposite>(profile, "AdhesionStrategy/Raft");
    strategy->setSelectedIndex(2);
    // Index 2 is Raft, which makes the raft settings visible. Without this check, the later test
    // for hidden could pass although nothing had changed.
    ASSERT_TRUE(raft->GetVisible());
    QSignalSpy selected(strategy, &QtLeafOption::selectedIndexChanged);
    // The reset is made in the model. The option leaf hears of it and moves from index 2 to 0, and
    // the raft's visibility follows from the new value.
    profile.resetToDefault();
    EXPECT_EQ(strategy->GetSelectedIndex(), 0);
    EXPECT_EQ(selected.count(), 1);
    EXPECT_FALSE(raft->GetVisible()) << "the reset value hides the raft again";

    auto* value = At<QtLeafReal>(Profile("Material"), "Hopping/Value");
    // 50 is above the maximum of 10, so the leaf is invalid before the spies start. The reset to
    // 0.2 then changes both the value and the validity, once each.
    value->SetValue(50.0);
    QSignalSpy changed(value, &QtLeafReal::valueChanged);
    QSignalSpy validity(value, &QtLeaf::validityChanged);
    value->resetToDefault();
    EXPECT_EQ(value->GetModel()->m_value, "0.2");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(validity.count(), 1);
    EXPECT_TRUE(value->IsValid());
}

// The undo button of a parameter group resets the values inside the group only, of that profile only,
// and the tree shows them.
TEST_F(TreeTest, AGroupResetsOnlyItsOwnValues)
{
    QtProfile& material = Profile("Material");
    auto* hopping = At<QtComposite>(material, "Hopping");
    auto* value = At<QtLeafReal>(material, "Hopping/Value");
    auto* enabled = At<QtLeafBoolean>(material, "Hopping/Enabled");
    auto* speed = At<QtLeaf>(material, "Hopping/Speed");
    auto* beds = At<QtList>(material, "BedTemperatureControl");
    // The item is added first so that there is a bed temperature outside the hopping group to
    // change.
    beds->addItem();
    auto* bed = At<QtLeafReal>(*qobject_cast<QtComposite*>(beds->GetChildren().back()), "BedTemperature");
    auto* otherValue = At<QtLeafReal>(Profile("Material", 1), "Hopping/Value");
    std::string const initialBed = bed->GetModel()->m_value;
    value->SetValue(50.0);
    enabled->SetValue(true);
    // Adding 17 to whatever the default is makes the value differ from it, so an unwanted reset
    // would show.
    bed->SetValue(LeafText::ReadReal(initialBed) + 17.0);
    // The same parameter in the second profile gets its own value, to catch a reset that reaches
    // beyond this profile.
    otherValue->SetValue(7.0);
    std::string const changedBed = bed->GetModel()->m_value;
    // Switching hopping on has made the speed visible, so its disappearance after the reset is a
    // real change.
    ASSERT_TRUE(speed->GetVisible());
    QSignalSpy changed(value, &QtLeafReal::valueChanged);
    // Resets all values inside the composite: 50 goes back to 0.2 and the switch goes off. The bed
    // temperature and the other profile's 7 lie outside it.
    hopping->resetToDefault();
    EXPECT_EQ(value->GetModel()->m_value, "0.2");
    EXPECT_EQ(value->GetValue(), 0.2);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(enabled->GetValue());
    EXPECT_FALSE(speed->GetVisible()) << "the reset switch hides the speed again";
    EXPECT_EQ(bed->GetModel()->m_value, changedBed) << "a value outside the group stays";
    EXPECT_EQ(otherValue->GetModel()->m_value, "7") << "another profile's group stays";
}

TEST_F(TreeTest, VisibilityFollowsTheSources)
{
    QtProfile& support = Profile("Support");
    auto* strategy = At<QtLeafOption>(support, "AdhesionStrategy/Strategy");
    auto* raft = At<QtComposite>(support, "AdhesionStrategy/Raft");
    auto* brim = At<QtComposite>(support, "AdhesionStrategy/Brim");
    struct Case
    {
        int index;
        bool raft;
        bool brim;
    };
    // The steps go from none to raft, on to brim and back to none. The direct move from raft to
    // brim shows that one part is hidden in the same step that shows the other.
    for (Case const& c :
         {Case{0, false, false}, Case{2, true, false}, Case{1, false, true}, Case{0, false, false}})
    {
        strategy->setSelectedIndex(c.index);
        EXPECT_EQ(raft->GetVisible(), c.raft) << c.index;
        EXPECT_EQ(brim->GetVisible(), c.brim) << c.index;
    }

    QtProfile& material = Profile("Material");
    auto* enabled = At<QtLeafBoolean>(material, "Hopping/Enabled");
    auto* speed = At<QtLeaf>(material, "Hopping/Speed");
    EXPECT_FALSE(speed->GetVisible());
    QSignalSpy shown(speed, &QtLeaf::visibilityChanged);
    enabled->SetValue(true);
    EXPECT_TRUE(speed->GetVisible());
    // Hopping starts switched off with the speed hidden, so switching it on changes the visibility
    // exactly once.
    EXPECT_EQ(shown.count(), 1);
    // Another profile of the group keeps its own visibility.
    EXPECT_FALSE(At<QtLeaf>(Profile("Material", 1), "Hopping/Speed")->GetVisible());
}

TEST_F(TreeTest, RefusedNamesKeepTheOldOneAndSignal)
{
    QtProfile& first = Profile("Material");
    QtProfile& second = Profile("Material", 1);
    std::string const kept = first.GetModel()->m_name;
    QSignalSpy named(&first, &QtProfile::nameChanged);
    // An empty name, names made of white space alone and the reserved text in angle brackets are
    // refused.
    for (char const* refused : {"", "   ", "\t", "<Default>"})
    {
        first.SetName(QString::fromUtf8(refused));
        EXPECT_EQ(first.GetModel()->m_name, kept) << '"' << refused << '"';
    }
    first.SetName(second.GetName());
    EXPECT_EQ(first.GetModel()->m_name, kept) << "another profile's name";
    // Four refused texts and one name already taken make five signals. The model did not change,
    // but the field still shows what was typed and has to read the name again.
    EXPECT_EQ(named.count(), 5) << "each refusal tells the field to show the kept name";
    first.SetName(QString::fromUtf8("PLA fine ü"));
    EXPECT_EQ(first.GetModel()->m_name, "PLA fine \xC3\xBC");
    EXPECT_EQ(first.GetName(), QString::fromUtf8("PLA fine ü"));
    // An edited name survives a write and a read of the file.
    std::string const path = TrevTest::ScratchPath("names.bpprof");
    ASSERT_TRUE(ExportDatabase(*m_database, path));
    auto reread = ParseDatabase(ProfileTest::ShippedMeta(), path);
    ASSERT_EQ(reread->FindGroup("Material")->m_profiles.size(), 2u);
    EXPECT_NE(reread->FindGroup("Material")->FindProfile("PLA fine \xC3\xBC"), nullptr);
}

TEST_F(TreeTest, ProfilesAreAddedDuplicatedAndRemoved)
{
    QtGroup& material = Group("Material");
    QSignalSpy list(&material, &QtParent::listChanged);
    material.addDefaultProfile();
    EXPECT_EQ(material.GetChildren().size(), 3);
    Profile("Material").duplicateProfile();
    EXPECT_EQ(material.GetChildren().size(), 4);
    EXPECT_EQ(m_database->FindGroup("Material")->m_profiles.size(), 4u);
    QPointer<QtProfile> removed = &Profile("Material", 1);
    // The object removes itself and is still running its own method at that moment, so it can only
    // be released here. Its deletion waits for the event loop.
    removed->removeProfile();
    EXPECT_EQ(material.GetChildren().size(), 3);
    EXPECT_EQ(m_database->FindGroup("Material")->m_profiles.size(), 3u);
    EXPECT_TRUE(removed) << "deletion is deferred";
    EXPECT_EQ(removed->GetName(), QString()) << "a released object answers defaults";
    UiTest::Flush();
    EXPECT_FALSE(removed);
    material.deleteAllProfiles();
    EXPECT_EQ(material.GetChildren().size(), 0);
    // One signal for each operation: add, duplicate, remove and delete all. The last one removes
    // three profiles and still signals once.
    EXPECT_EQ(list.count(), 4);
}

TEST_F(TreeTest, ListItemsAreAddedDuplicatedAndRemoved)
{
    QtProfile& material = Profile("Material");
    auto* beds = At<QtList>(material, "BedTemperatureControl");
    // An item is added first so that there is one to duplicate. The spy is attached after it, so
    // its three signals are for duplicate, add and remove.
    beds->addItem();
    int const before = beds->GetChildren().size();
    ASSERT_GT(before, 0);
    QSignalSpy list(beds, &QtParent::listChanged);
    auto* item = qobject_cast<QtComposite*>(beds->GetChildren()[0]);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsListItem());
    item->duplicateItem();
    EXPECT_EQ(beds->GetChildren().size(), before + 1);
    beds->addItem();
    EXPECT_EQ(beds->GetChildren().size(), before + 2);
    beds->removeItem();
    EXPECT_EQ(beds->GetChildren().size(), before + 1);
    EXPECT_EQ(beds->GetChildren()[0], item) << "the last item goes";
    EXPECT_EQ(beds->GetModel()->m_items.size(), static_cast<std::size_t>(before + 1));
    EXPECT_EQ(list.count(), 3);

    // A list whose last item is a leaf keeps it; a leaf outside a list duplicates nothing.
    auto* start = At<QtList>(Profile("MachineSettings"), "CustomCodes/StartCode");
    start->addItem();
    // Removing through the list works for composite items, as above, but leaves a leaf item in
    // place. A leaf in a list is removed through its own removeItem.
    start->removeItem();
    EXPECT_EQ(start->GetChildren().size(), 1);
    // The leaf duplicates itself within its list, which takes the model from one item to two.
    // Removing the second one below brings it back to one.
    qobject_cast<QtLeaf*>(start->GetChildren()[0])->duplicateItem();
    EXPECT_EQ(start->GetModel()->m_items.size(), 2u);
    qobject_cast<QtLeaf*>(start->GetChildren()[1])->removeItem();
    EXPECT_EQ(start->GetModel()->m_items.size(), 1u);
    auto* value = At<QtLeafReal>(material, "Hopping/Value");
    EXPECT_FALSE(value->IsListItem());
    value->duplicateItem();
    // The hopping group still has its four children, so the call on a leaf outside a list added
    // nothing.
    EXPECT_EQ(At<QtComposite>(material, "Hopping")->GetChildren().size(), 4);
}

// Resetting a list resets each of its items in place, and the tree shows the defaults; QML may hide and
// show a list, which says so once per change.
TEST_F(TreeTest, AListResetsItsItemsAndFollowsItsVisibleFlag)
{
    QtProfile& material = Profile("Material");
    auto* beds = At<QtList>(material, "BedTemperatureControl");
    beds->addItem();
    int const items = beds->GetChildren().size();
    // The item just added is the last one, and its temperature is looked up from the item, not
    // from the profile.
    auto* item = qobject_cast<QtComposite*>(beds->GetChildren()[items - 1]);
    ASSERT_NE(item, nullptr);
    auto* temperature = At<QtLeafReal>(*item, "BedTemperature");
    std::string const initial = temperature->GetModel()->m_value;
    temperature->SetValue(LeafText::ReadReal(initial) + 17.0);
    ASSERT_NE(temperature->GetModel()->m_value, initial);
    QSignalSpy changed(temperature, &QtLeafReal::valueChanged);
    beds->resetToDefault();
    // The same temperature object is still in use after the reset, so the items were given back
    // their defaults and not replaced by new ones.
    EXPECT_EQ(temperature->GetModel()->m_value, initial);
    EXPECT_EQ(temperature->GetValue(), LeafText::ReadReal(initial));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(beds->GetChildren().size(), items) << "the items stay";

    QSignalSpy visibility(beds, &QtList::visibilityChanged);
    beds->SetVisible(false);
    beds->SetVisible(false);
    EXPECT_FALSE(beds->GetVisible());
    beds->SetVisible(true);
    EXPECT_TRUE(beds->GetVisible());
    // Three calls but two changes: hiding the list a second time sends nothing.
    EXPECT_EQ(visibility.count(), 2);
}

TEST_F(TreeTest, DetachedTreeAnswersDefaultsAndWritesNothing)
{
    QPointer<QtLeafReal> value = At<QtLeafReal>(Profile("Material"), "Hopping/Value");
    QPointer<QtLeafOption> strategy = At<QtLeafOption>(Profile("Support"), "AdhesionStrategy/Strategy");
    QPointer<QtProfile> profile = &Profile("Material");
    // As a reload does: the whole tree lets go of the model, then the profile objects are released.
    for (auto& group : m_groups)
    {
        // Detaching comes first, so that the children no longer refer to the model when they are
        // released. Both steps must be done before the database is freed below.
        group->Detach();
        group->DeleteChildren();
    }
    // From here on the model is gone. Each call below has to notice that its object is detached
    // and answer or return without following a pointer into it.
    m_database.reset();
    ASSERT_TRUE(value && strategy && profile);
    EXPECT_EQ(value->GetValue(), 0.0);
    EXPECT_TRUE(value->IsValid());
    EXPECT_EQ(value->GetName(), QString());
    value->SetValue(3.0);
    value->resetToDefault();
    strategy->setSelectedIndex(2);
    profile->SetName("x");
    profile->resetToDefault();
    profile->duplicateProfile();
    EXPECT_EQ(profile->GetName(), QString());
    UiTest::Flush();
    // The objects survive until the event loop runs, so QML that still holds one during a reload
    // finds a live object. TearDown then destroys the detached groups without a model behind them.
    EXPECT_FALSE(value);
}

} // namespace
