/*
 * Checks the list of parts as a view uses it: reading and writing roles through the adapter, and
 * clicking and toggling through commands. A real application context supplies the part database,
 * and the view model registers its commands with the command manager, so the tests invoke them by
 * text. What the parts then look like is read from the database, and what the model was told is
 * read from the journal. Parts start out selected and visible, and many expectations depend on
 * that.
 */
#include "Recording.h"

#include "app/core/ApplicationContext.h"
#include "app/framework/PartsDatabaseViewModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using FrameworkTest::Journal;
using FrameworkTest::RecordingListModel;
using FrameworkTest::RecordingLogger;
using Calls = std::vector<std::string>;

class PartsViewModelTest : public ::testing::Test
{
protected:
    PartsViewModelTest() : commands(CreateCommandManager(context, logger)) {}

    // Names count from 0 but ids from 1: AddParts(2) puts p0 with id 1 in row 0 and p1 with id 2
    // in row 1. This is why the journal lines read "changed 2 row 1".
    void AddParts(int count)
    {
        for (int i = 0; i < count; ++i)
            parts().AddPart(std::make_shared<Part>("p" + std::to_string(i)));
    }
    PartDatabase& parts() { return context.GetPartDatabase(); }
    Part& part(std::size_t row) { return *parts().GetItems()[row]; }
    /// "1" for a selected row, "0" for the others.
    std::string Selection()
    {
        std::string text;
        for (auto const& p : parts().GetItems())
            text += p->GetIsSelected() ? '1' : '0';
        return text;
    }
    // One character per row, as in Selection, so the two strings can be compared position by
    // position.
    std::string Visibility()
    {
        std::string text;
        for (auto const& p : parts().GetItems())
            text += p->GetIsVisible() ? '1' : '0';
        return text;
    }
    // Looks the number up by name, so the other tests don't depend on the numbering. An unknown
    // name records a failure but does not stop the test; the 0 returned is no role, since the
    // numbers start at 1.
    int Role(char const* name)
    {
        for (auto const& [role, known] : model.adapter->GetRoleNames())
            if (known == name)
                return role;
        ADD_FAILURE() << "no role " << name;
        return 0;
    }
    RoleValue Read(char const* name, int row) { return model.adapter->GetData(Role(name), row); }

    ApplicationContext context;
    std::unique_ptr<ICommandManager> commands;
    Journal journal;
    RecordingListModel model{journal};
    RecordingLogger logger{journal};
    std::unique_ptr<PartsDatabaseViewModel> viewModel =
        std::make_unique<PartsDatabaseViewModel>(model, parts(), *commands, logger);
};

TEST_F(PartsViewModelTest, PublishesTheTwentyThreeRolesInOrder)
{
    std::vector<std::string> const expected{
        "m_number_of_triangles", "m_number_of_vertices", "is_selected", "is_visible", "name", "m_id", "m_color",
        "m_is_buildable", "m_is_buildable_valid", "m_info_x_min", "m_info_x_max", "m_info_x_delta", "m_info_y_min",
        "m_info_y_max", "m_info_y_delta", "m_info_z_min", "m_info_z_max", "m_info_z_delta", "m_info_inv_normals",
        "m_info_bad_edges", "m_info_shells", "m_print_color", "m_oversize"};
    auto const& names = model.adapter->GetRoleNames();
    // An ASSERT, because the loop below makes sense only for equal sizes: at() throws for a number
    // that is missing.
    ASSERT_EQ(names.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(names.at(static_cast<int>(i) + 1), expected[i]);
}

TEST_F(PartsViewModelTest, AChangedPartRefreshesItsRowUntilItLeaves)
{
    AddParts(2);
    EXPECT_EQ(journal.calls[0], "add 0");
    EXPECT_EQ(journal.calls[2], "trace: added part");
    journal.Clear();
    // The second part has id 2 and sits in row 1. Setting the same name again adds no second line
    // to the journal.
    part(1).SetName("renamed");
    part(1).SetName("renamed"); // unchanged: no event
    EXPECT_EQ(journal.calls, (Calls{"changed 2 row 1"}));
    // A copy of the pointer, so the part outlives its removal and can still raise a change.
    std::shared_ptr<Part> const kept = parts().GetItems()[1];
    parts().RemoveItems([](Part const& p) { return p.GetID() == 2; });
    // Drops the lines of the removal itself, so whatever follows could come only from the
    // renaming.
    journal.Clear();
    kept->SetName("after");
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(PartsViewModelTest, DestructionWithdrawsThePartHandlers)
{
    AddParts(1);
    viewModel.reset();
    journal.Clear();
    part(0).SetIsSelected(true);
    EXPECT_TRUE(journal.calls.empty());
}

TEST_F(PartsViewModelTest, RolesReadThePart)
{
    AddParts(1);
    Part& p = part(0);
    // Without mesh quality data the count reads as a question mark, not as 0, which would claim a
    // result.
    EXPECT_EQ(boost::get<std::string>(Read("m_info_shells", 0)), "?");
    EXPECT_FALSE(boost::get<bool>(Read("m_is_buildable", 0)));
    EXPECT_FALSE(boost::get<bool>(Read("m_is_buildable_valid", 0)));
    PartInfo info;
    info.x = {-1.0f, 3.0f};
    info.z = {0.5f, 2.0f};
    // No bad edges, no inverted normals and one shell: enough for the part to count as buildable.
    info.quality = PartInfo::Quality{0, 0, 1};
    p.UpdatePartInfo(info);
    p.SetMeshCounts(12, 8);
    EXPECT_EQ(boost::get<std::string>(Read("m_info_bad_edges", 0)), "0");
    EXPECT_EQ(boost::get<std::string>(Read("m_info_inv_normals", 0)), "0");
    EXPECT_EQ(boost::get<std::string>(Read("m_info_shells", 0)), "1");
    EXPECT_TRUE(boost::get<bool>(Read("m_is_buildable", 0)));
    // The extent is the maximum less the minimum: 3 - (-1) = 4.
    EXPECT_EQ(boost::get<float>(Read("m_info_x_delta", 0)), 4.0f);
    EXPECT_EQ(boost::get<float>(Read("m_info_z_min", 0)), 0.5f);
    // boost::get needs the exact type held in the variant, so this also fixes the role's type as
    // unsigned long; another integer type would throw.
    EXPECT_EQ(boost::get<unsigned long>(Read("m_number_of_triangles", 0)), 12u);
    EXPECT_EQ(boost::get<unsigned long>(Read("m_id", 0)), 1u);
    info.quality = PartInfo::Quality{2, 0, 1};
    p.UpdatePartInfo(info);
    EXPECT_FALSE(boost::get<bool>(Read("m_is_buildable", 0)));
    // The second role tells whether the first is an answer at all. Before any quality data both
    // are false, meaning not known; with two bad edges the part is known not to be buildable, so
    // this one stays true.
    EXPECT_TRUE(boost::get<bool>(Read("m_is_buildable_valid", 0)));
}

TEST_F(PartsViewModelTest, EveryExtentRoleReadsItsOwnAxisAndBound)
{
    AddParts(1);
    // All bounds differ, and so do the extents they give (4, 8 and 1.5), so a role that reads the
    // wrong axis or bound can't pass by chance.
    PartInfo info;
    info.x = {-1.0f, 3.0f};
    info.y = {10.0f, 18.0f};
    info.z = {0.5f, 2.0f};
    part(0).UpdatePartInfo(info);
    part(0).SetMeshCounts(12, 8);
    struct Row
    {
        char const* role;
        float value;
    };
    for (Row const row : {Row{"m_info_x_min", -1.0f}, Row{"m_info_x_max", 3.0f}, Row{"m_info_x_delta", 4.0f},
                          Row{"m_info_y_min", 10.0f}, Row{"m_info_y_max", 18.0f}, Row{"m_info_y_delta", 8.0f},
                          Row{"m_info_z_min", 0.5f}, Row{"m_info_z_max", 2.0f}, Row{"m_info_z_delta", 1.5f}})
        EXPECT_EQ(boost::get<float>(Read(row.role, 0)), row.value) << row.role;
    EXPECT_EQ(boost::get<unsigned long>(Read("m_number_of_vertices", 0)), 8u);
    // Three different counts, since equal ones would hide two roles that had been swapped.
    info.quality = PartInfo::Quality{3, 5, 7}; // bad edges, inverted normals, shells
    part(0).UpdatePartInfo(info);
    EXPECT_EQ(boost::get<std::string>(Read("m_info_bad_edges", 0)), "3");
    EXPECT_EQ(boost::get<std::string>(Read("m_info_inv_normals", 0)), "5");
    EXPECT_EQ(boost::get<std::string>(Read("m_info_shells", 0)), "7");
}

TEST_F(PartsViewModelTest, TheEditableRolesWriteThePartOnlyWhenTheValueIsNew)
{
    AddParts(1);
    TrevSDK::Common::Color const red(1.0f, 0.0f, 0.0f);
    // Set before the journal is cleared, so that writing red below is a write of the current
    // value.
    part(0).SetColor(red);
    journal.Clear();
    // The answer tells whether the part was changed: a value equal to the current one gives false
    // and raises nothing.
    EXPECT_FALSE(model.adapter->SetData(Role("m_color"), 0, RoleValue(red)));
    EXPECT_FALSE(model.adapter->SetData(Role("is_selected"), 0, RoleValue(true))); // a new part is selected
    EXPECT_FALSE(model.adapter->SetData(Role("is_visible"), 0, RoleValue(true)));  // and visible
    EXPECT_TRUE(journal.calls.empty());

    TrevSDK::Common::Color const blue(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(model.adapter->SetData(Role("m_color"), 0, RoleValue(blue)));
    EXPECT_TRUE(boost::get<TrevSDK::Common::Color>(Read("m_color", 0)) == blue);
    EXPECT_TRUE(model.adapter->SetData(Role("is_selected"), 0, RoleValue(false)));
    EXPECT_FALSE(boost::get<bool>(Read("is_selected", 0)));
    EXPECT_TRUE(model.adapter->SetData(Role("is_visible"), 0, RoleValue(false)));
    EXPECT_FALSE(boost::get<bool>(Read("is_visible", 0)));
    EXPECT_TRUE(model.adapter->SetData(Role("name"), 0, RoleValue(std::string("renamed"))));
    EXPECT_EQ(boost::get<std::string>(Read("name", 0)), "renamed");
    // The refused writes above left the journal empty, so the four lines belong to colour,
    // selection, visibility and name.
    EXPECT_EQ(std::count(journal.calls.begin(), journal.calls.end(), "changed 1 row 0"), 4); // one per write
    for (char const* readOnly :
         {"m_id", "m_info_x_min", "m_info_shells", "m_is_buildable", "m_number_of_triangles"})
        EXPECT_THROW(model.adapter->SetData(Role(readOnly), 0, RoleValue(1)), std::bad_function_call)
            << readOnly;
}

TEST_F(PartsViewModelTest, WritingTheCurrentNameAnswersFalseAndRaisesNothing)
{
    AddParts(1);
    journal.Clear();
    // The first part is named p0, so this writes the name it already has.
    EXPECT_FALSE(model.adapter->SetData(Role("name"), 0, RoleValue(std::string("p0"))));
    EXPECT_TRUE(journal.calls.empty());
    // An int is not converted to bool: a writable role takes only its own type and throws for
    // others.
    EXPECT_THROW(model.adapter->SetData(Role("is_visible"), 0, RoleValue(1)), boost::bad_get);
}

TEST_F(PartsViewModelTest, PrintColorSwitchesPreviewModeAndNozzle)
{
    AddParts(1);
    // A value to write, the value expected on reading back, and the preview mode and nozzle
    // expected in the part.
    struct Row
    {
        int write;
        int read;
        bool preview;
        int nozzle;
    };
    // With preview off the role reads 0, otherwise nozzle index + 1. Writing 1 or 2 picks nozzle 0
    // or 1 and turns preview on; writing 0 turns it off and sets the nozzle back to 0. Other
    // numbers only turn preview on and leave the nozzle, so 5 reads back as 2 while nozzle 1 is
    // set, and -1 as 1 after the reset. The rows build on one another, so their order matters.
    for (Row const row : {Row{2, 2, true, 1}, Row{1, 1, true, 0}, Row{0, 0, false, 0}, Row{2, 2, true, 1},
                          Row{5, 2, true, 1}, Row{0, 0, false, 0}, Row{-1, 1, true, 0}})
    {
        EXPECT_TRUE(model.adapter->SetData(Role("m_print_color"), 0, RoleValue(row.write)));
        EXPECT_EQ(boost::get<int>(Read("m_print_color", 0)), row.read) << "after writing " << row.write;
        EXPECT_EQ(part(0).GetVisualizationMode().PreviewModeEnabled(), row.preview) << row.write;
        EXPECT_EQ(part(0).GetPrintInfo().nozzleIndex, row.nozzle) << row.write;
    }
    // A bool is not taken for an int, so no colour is chosen by accident of conversion.
    EXPECT_THROW(model.adapter->SetData(Role("m_print_color"), 0, RoleValue(true)), boost::bad_get);
    // A nozzle beyond the second reads as no extruder choice, even in preview mode.
    PartInfo::PrintInfo print = part(0).GetPrintInfo();
    // With nozzle index 2 the rule of index + 1 would give 3, which is outside the choices 0 to 2,
    // so the role falls back to 0.
    print.nozzleIndex = 2;
    part(0).UpdatePrintInfo(print);
    EXPECT_TRUE(model.adapter->SetData(Role("m_print_color"), 0, RoleValue(7))); // only switches the mode on
    EXPECT_EQ(part(0).GetPrintInfo().nozzleIndex, 2);
    EXPECT_EQ(boost::get<int>(Read("m_print_color", 0)), 0);
}

TEST_F(PartsViewModelTest, ShowHideAllTogglesAndHidingDeselects)
{
    AddParts(3);
    for (int i = 0; i < 3; ++i)
    {
        // Hidden first and selected afterwards, as hiding through the command deselects. This
        // gives hidden parts that are selected, and shows that making them visible keeps their
        // selection.
        part(static_cast<std::size_t>(i)).SetIsVisible(false);
        part(static_cast<std::size_t>(i)).SetIsSelected(true);
    }
    commands->InvokeCommand("PartList.ShowAll?Type=ShowHideAll");
    EXPECT_EQ(Visibility(), "111");
    EXPECT_EQ(Selection(), "111");
    journal.Clear();
    // All parts are visible by now, so the same command hides them this time and takes their
    // selection away.
    commands->InvokeCommand("PartList.ShowAll?Type=ShowHideAll");
    EXPECT_EQ(Visibility(), "000");
    EXPECT_EQ(Selection(), "000");
    EXPECT_EQ(std::count(journal.calls.begin(), journal.calls.end(), "changed 3 row 2"), 3); // select, hide, emit
    commands->InvokeCommand("PartList.ShowAll?Type=Bogus");
    commands->InvokeCommand("PartList.ShowAll");
    EXPECT_EQ(Visibility(), "000");
}

// The three strings hold one character per part and must be equally long; the length of the
// visible one decides how many parts are added. The first field becomes part of the test's name,
// so it may hold only letters, digits and underscores.
struct SelectionRow
{
    char const* what;
    char const* command;
    char const* visible;  // before
    char const* selected; // before
    char const* after;    // selection after
};

class PartsChangeSelectionTest : public PartsViewModelTest, public ::testing::WithParamInterface<SelectionRow>
{
};

TEST_P(PartsChangeSelectionTest, AppliesToVisiblePartsOnly)
{
    SelectionRow const& row = GetParam();
    std::string const visible = row.visible;
    AddParts(static_cast<int>(visible.size()));
    for (std::size_t i = 0; i < visible.size(); ++i)
    {
        // Both flags are set for every row, since new parts start out visible and selected. Hidden
        // parts may be selected here on purpose, to show that the command leaves them alone.
        part(i).SetIsVisible(visible[i] == '1');
        part(i).SetIsSelected(row.selected[i] == '1');
    }
    journal.Clear();
    commands->InvokeCommand(row.command);
    EXPECT_EQ(Selection(), row.after);
    // A command with a type refreshes every row, even hidden ones and those whose selection did
    // not change. The row without a type is left out, as nothing is promised for it.
    if (std::string(row.command).find("Type=") != std::string::npos)
        for (std::size_t i = 0; i < visible.size(); ++i)
        {
            std::string const refresh = "changed " + std::to_string(i + 1) + " row " + std::to_string(i);
            EXPECT_NE(std::find(journal.calls.begin(), journal.calls.end(), refresh), journal.calls.end()) << refresh;
        }
}

// In each string a hidden part keeps its selection. Inverting 100 with only the first two visible
// gives 010. Select or deselect all looks at visible parts alone: with 110 visible and 110
// selected everything visible is already selected, so the result is 000, while 100 selected leaves
// one visible part out and gives 110.
INSTANTIATE_TEST_SUITE_P(
    Rows, PartsChangeSelectionTest,
    ::testing::Values(
        SelectionRow{"invert", "PartList.ChangeSelection?Type=Invert", "110", "100", "010"},
        SelectionRow{"select_deselect_all_deselects_when_all_visible_selected",
                     "PartList.ChangeSelection?Type=SelectDeselectAll", "110", "111", "001"},
        SelectionRow{"select_deselect_all_deselects_when_only_a_hidden_part_is_unselected",
                     "PartList.ChangeSelection?Type=SelectDeselectAll", "110", "110", "000"},
        SelectionRow{"select_deselect_all_selects_when_one_visible_unselected",
                     "PartList.ChangeSelection?Type=SelectDeselectAll", "110", "100", "110"},
        SelectionRow{"select_all", "PartList.ChangeSelection?Type=SelectAll", "101", "000", "101"},
        SelectionRow{"deselect_all", "PartList.ChangeSelection?Type=DeselectAll", "101", "111", "010"},
        SelectionRow{"unknown_type_selects", "PartList.ChangeSelection?Type=Whatever", "11", "00", "11"},
        SelectionRow{"no_type_does_nothing", "PartList.ChangeSelection?Other=1", "11", "01", "01"}),
    [](auto const& info) { return std::string(info.param.what); });

// The anchor of the command registered by a fresh view model starts at row 0.
TEST_F(PartsViewModelTest, ItemSelectionSequences)
{
    AddParts(6);
    // The steps share one list and one anchor row, from which a Shift click selects, so each
    // result depends on the clicks before it.
    struct Step
    {
        char const* what;
        int index;
        bool shift;
        bool ctrl;
        int keep; // parts to keep before the click (0: all)
        char const* after;
    };
    // The plain click sets the anchor to 2, so Shift at 5 gives rows 2 to 5 and Shift at 0 gives
    // rows 0 to 2. Ctrl at 1 moves the anchor, so Shift at 3 gives rows 1 to 3. Index 40 becomes
    // row 5, the last, and the anchor goes there; once only three parts are left it counts as row
    // 2, and Shift at 0 selects all three.
    Step const steps[] = {
        {"first Shift click after start-up selects from row 0", 3, true, false, 0, "111100"},
        {"plain click", 2, false, false, 0, "001000"},
        {"Shift click from the anchor", 5, true, false, 0, "001111"},
        {"Shift click below keeps the anchor", 0, true, false, 0, "111000"},
        {"Ctrl click on a selected row deselects it only", 1, false, true, 0, "101000"},
        {"Shift click from the Ctrl click's row", 3, true, false, 0, "011100"},
        {"Ctrl click on an unselected row", 5, false, true, 0, "011101"},
        {"-1 deselects whatever Shift says", -1, true, true, 0, "000000"},
        {"an index beyond the parts is the last part", 40, false, false, 0, "000001"},
        {"an anchor left by a longer list is clamped", 0, true, false, 3, "111"},
        {"Ctrl click after the clamped range", 1, false, true, 0, "101"},
    };
    for (Step const& step : steps)
    {
        // Parts go before the click, and no click tells the command about it. Keeping 3 removes
        // the ids above 3, which leaves rows 0 to 2 and an anchor that points past the end.
        if (step.keep > 0)
            parts().RemoveItems([keep = step.keep](Part const& p) { return p.GetID() > static_cast<std::uint64_t>(keep); });
        // Built as JSON, because the index has to arrive as a number and the two keys as booleans,
        // not as text.
        std::string const command = std::string("{\"name\":\"PartListItemSelected\",\"parameters\":{\"index\":") +
                                    std::to_string(step.index) + ",\"shift\":" + (step.shift ? "true" : "false") +
                                    ",\"ctrl\":" + (step.ctrl ? "true" : "false") + "}}";
        commands->InvokeCommand(command);
        EXPECT_EQ(Selection(), step.after) << step.what;
    }
}

TEST_F(PartsViewModelTest, ItemSelectionOnAnEmptyListSelectsNothing)
{
    // None of these clicks may fail or move the anchor, though they name rows 0, 1 and 3 of a list
    // that has none.
    for (char const* click : {R"({"name":"PartListItemSelected","parameters":{"index":0}})",
                              R"({"name":"PartListItemSelected","parameters":{"index":3,"shift":true}})",
                              R"({"name":"PartListItemSelected","parameters":{"index":1,"ctrl":true}})"})
        EXPECT_NO_THROW(commands->InvokeCommand(click)) << click;
    AddParts(3);
    // Shift from row 0 to row 1 gives 110. Had the Ctrl click on the empty list moved the anchor
    // to 1, only row 1 would be selected.
    commands->InvokeCommand(R"({"name":"PartListItemSelected","parameters":{"index":1,"shift":true}})");
    EXPECT_EQ(Selection(), "110") << "the anchor is still row 0";
}

TEST_F(PartsViewModelTest, ItemSelectionWithoutANumericIndexActsOnRowZero)
{
    AddParts(2);
    // The index is text, so it is not read as 1 but falls back to row 0. Both new parts start out
    // selected, so the 0 in the second place shows that the click did act.
    commands->InvokeCommand(R"({"name":"PartListItemSelected","parameters":{"index":"1","shift":"true"}})");
    EXPECT_EQ(Selection(), "10");
    // With no parameters at all the command is a plain click on row 0, and the selection stays as
    // it was.
    commands->InvokeCommand(R"({"name":"PartListItemSelected"})");
    EXPECT_EQ(Selection(), "10");
}

} // namespace
