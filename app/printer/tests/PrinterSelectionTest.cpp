/*
 * Checks how printer lists become a selection, what the chooser page shows of it and what the
 * editor page sends. A list arrives as a message on the recording channel and takes effect when
 * the UI queue is drained; the model then picks a printer, stores its name, hands its platform to
 * the client and raises its events. The fixture counts those events, so tests can tell a new list
 * from a new selection. View models are made inside the tests that need them, and the published
 * values are read through QML expressions, as a page would read them.
 */
#include "FakeClient.h"
#include "PrinterTestSupport.h"

#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/printer/PrinterSelectionViewModel.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>

#include "testsupport/RowName.h"

#include <algorithm>
#include <map>

namespace
{

using Printer::PrinterSelectionModel;
using PrinterTest::Json;

class Warnings final : public IUINotificationService
{
public:
    // The code is kept as a plain integer, in the order of the calls.
    void ShowWarning(EWarningCode code) override { shown.push_back(static_cast<int>(code)); }
    std::vector<int> shown;
};

/// One printer object of "printer_data": a full record, with the keys of `changed` replaced.
std::string Printer(std::string const& name, std::map<std::string, std::string> const& changed = {})
{
    // Values are pieces of JSON text, not C++ values, so a string among them would need its own
    // quotes.
    std::map<std::string, std::string> keys = {
        {"noz", "2"},   {"swn", "true"}, {"ihp", "true"}, {"fw", "1"},   {"br", "115200"},
        {"dc", "true"}, {"cn", "true"},  {"cp", "false"}, {"lbx", "0"},  {"lby", "0"},
        {"lbz", "0"},   {"hbx", "200"},  {"hby", "210"},  {"hbz", "150"}};
    // Replaces a key or adds it: {"mid", "7"} puts in a key that the defaults lack.
    for (auto const& [key, value] : changed)
        keys[key] = value;
    std::string text = "{\"name\":\"" + name + "\"";
    for (auto const& [key, value] : keys)
        text += ",\"" + key + "\":" + value;
    return text + "}";
}

// The model keeps using the channel, the queue, the client and the preferences, so all of them are
// declared above it and destroyed after it.
struct PrinterSelectionTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    PrinterTest::FakeClient client{logger};
    Warnings warnings;
    PrinterSelectionModel model{logger, channel, queue.Get(), client, preferences};
    int listEvents = 0;
    int selectionEvents = 0;

    // The handlers are added once the model exists, so the counters show only what happens
    // afterwards.
    PrinterSelectionTest()
    {
        model.Event_PrinterListChanged().AddHandler([this] { ++listEvents; });
        model.Event_PrinterSelectionChanged().AddHandler([this] { ++selectionEvents; });
    }
    // Delivers the printers as one answer, in the order given, and runs the UI queue so that the
    // result can be checked at once. With no printers the message holds an empty array.
    void List(std::vector<std::string> const& printers)
    {
        std::string data;
        for (auto const& p : printers)
            data += (data.empty() ? "" : ",") + p;
        ASSERT_TRUE(channel.Deliver(
            Json("DuzedIzirovora.PrinterList.Response", "{\"printer_data\":[" + data + "]}")));
        queue.Drain();
    }
    // Evaluates in the property set's own context, so names resolve as they do for a page.
    QVariant Evaluate(std::string const& expression)
    {
        return QQmlExpression(GetPropertySetContext(*set), nullptr, QString::fromStdString(expression))
            .evaluate();
    }
    QVariant Shown(std::string const& name)
    {
        return Evaluate("m_printer_selection_view_model.get(\"" + name + "\").m_value");
    }
    // Looks up a property two levels deep. A property of another type makes the reference cast
    // throw std::bad_cast, which fails the test instead of reading a wrong object.
    template <class T> T& Node(std::string const& map, std::string const& name)
    {
        auto* query = dynamic_cast<IPropertiesQuery*>(set.get());
        auto* m = dynamic_cast<IPropertyMap*>(query->_GetProperty(map));
        return dynamic_cast<T&>(*m->Get(name));
    }
};

// Constructing the model is enough to send the request; no view model takes part.
TEST_F(PrinterSelectionTest, AsksForTheListAtStart)
{
    EXPECT_EQ(channel.sent, (std::vector<std::string>{Json("DuzedIzirovora.PrinterList.Request")}));
}

TEST_F(PrinterSelectionTest, FirstPrinterInNameOrderIsChosenAndStored)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    // Given as B, A on purpose: the first in name order is chosen, not the first in the message.
    List({Printer("B"), Printer("A")});
    EXPECT_EQ(model.GetSelectedPrinter(), "A");
    EXPECT_EQ(preferences.selected_printer.Get(), "A");
    auto& option = Node<IPropertyOption>("m_printer_selection_view_model", "m_printer_option");
    ASSERT_EQ(option.GetNumberOfOptions(), 2u);
    EXPECT_EQ(option.GetOptionAtIndex(0), "A");
    EXPECT_EQ(option.GetOptionAtIndex(1), "B");
    EXPECT_EQ(option.GetSelectedOption(), "A");
    EXPECT_TRUE(Shown("m_printer_selected").toBool());
    EXPECT_EQ(Shown("m_firmware").toString(), "Marlin");
    EXPECT_EQ(Shown("m_baudrate").toInt(), 115200);
    EXPECT_EQ(listEvents, 1);
    EXPECT_EQ(selectionEvents, 1);
    // The client is handed the platform once for one selection.
    ASSERT_EQ(client.platforms.size(), 1u);
}

TEST_F(PrinterSelectionTest, StoredPrinterIsChosenAgainAndAnEqualListSelectsNothing)
{
    // Set before the list arrives, because the stored name is looked for in it; without it A would
    // be chosen.
    preferences.selected_printer.Set("B");
    List({Printer("A"), Printer("B")});
    EXPECT_EQ(model.GetSelectedPrinter(), "B");
    List({Printer("A"), Printer("B")});
    EXPECT_EQ(listEvents, 2);
    // The second list raises the list event again, but its record for B is equal, so the selection
    // event stays at 1.
    EXPECT_EQ(selectionEvents, 1);
    List({Printer("A")}); // B was removed: the first takes its place and the preference follows
    EXPECT_EQ(model.GetSelectedPrinter(), "A");
    EXPECT_EQ(preferences.selected_printer.Get(), "A");
}

// One edit of the selected printer, and whether the model must hand it on.
struct RecordEdit
{
    char const* what;
    std::map<std::string, std::string> changed; ///< keys of the selected printer's record in the new list
    bool told;                                  ///< the platform and the selection event follow
};

class PrinterRecordEdit : public PrinterSelectionTest, public ::testing::WithParamInterface<RecordEdit>
{
};

// An edit of the selected printer comes back as a new list under the same name: what the placement and the
// nozzle choices use follows it, while an edit of what they do not use tells nobody.
TEST_P(PrinterRecordEdit, TheSelectedPrintersNewPlatformOrNozzlesAreHandedOn)
{
    List({Printer("A"), Printer("B")});
    // The first list selects A, giving one platform and one event. An edit that is handed on
    // therefore makes two, and one that is not leaves one.
    ASSERT_EQ(client.platforms.size(), 1u);
    List({Printer("A", GetParam().changed), Printer("B")});
    EXPECT_EQ(model.GetSelectedPrinter(), "A");
    EXPECT_EQ(listEvents, 2);
    EXPECT_EQ(selectionEvents, GetParam().told ? 2 : 1);
    ASSERT_EQ(client.platforms.size(), GetParam().told ? 2u : 1u);
    PlatformInfo const shown = model.GetPlatformInfo();
    // Holds in either case: what the model answers must equal the platform the client was given
    // last. If they differed, the client would go on with old bounds.
    EXPECT_TRUE(std::equal(std::begin(shown.values), std::end(shown.values),
                           std::begin(client.platforms.back().values)));
}

// Bounds and nozzle settings are handed on, firmware and baud rate are not. A nozzle edit hands
// the platform over again although its bounds are unchanged, so the client is called in that case
// too.
std::vector<RecordEdit> const kRecordEdits = {{"width", {{"hbx", "236"}}, true},
                                              {"height", {{"hbz", "400"}}, true},
                                              {"nozzles", {{"noz", "1"}}, true},
                                              {"switched nozzles", {{"swn", "false"}}, true},
                                              {"firmware", {{"fw", "2"}}, false},
                                              {"baud rate", {{"br", "250000"}}, false},
                                              {"nothing", {}, false}};

INSTANTIATE_TEST_SUITE_P(Edits, PrinterRecordEdit, ::testing::ValuesIn(kRecordEdits), TrevTest::RowName());

// Another printer's edit leaves the selected one as it was.
TEST_F(PrinterSelectionTest, AnotherPrintersEditTellsNothing)
{
    List({Printer("A"), Printer("B")});
    // B grows from 200 to 300 in x while A's record stays equal, so neither counter nor platform
    // list may grow.
    List({Printer("A"), Printer("B", {{"hbx", "300"}})});
    EXPECT_EQ(selectionEvents, 1);
    EXPECT_EQ(client.platforms.size(), 1u);
}

// An empty list makes the page show that no printer is selected, while the model still keeps the
// name A.
TEST_F(PrinterSelectionTest, EmptyListKeepsTheSelection)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    List({Printer("A")});
    List({});
    EXPECT_EQ(model.GetSelectedPrinter(), "A");
    EXPECT_FALSE(Shown("m_printer_selected").toBool());
    model.SelectPrinter("B"); // an empty list selects nothing
    EXPECT_EQ(model.GetSelectedPrinter(), "A");
}

TEST_F(PrinterSelectionTest, PlatformAndSizesFollowTheBounds)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    // Before the first list the platform is empty, a state that callers have to expect.
    EXPECT_TRUE(model.GetPlatformInfo().IsEmpty());
    List({Printer("P", {{"lbx", "-100"}, {"hbx", "100"}, {"hby", "200"}})});
    PlatformInfo const platform = model.GetPlatformInfo();
    // The values come in pairs of lower and upper bound for x, y and z. The shown size is their
    // difference: 100 - (-100) gives 200 for x, though no single bound is 200.
    EXPECT_EQ(std::vector<double>(platform.values, platform.values + 6),
              (std::vector<double>{-100, 100, 0, 200, 0, 150}));
    ASSERT_EQ(client.platforms.size(), 1u);
    EXPECT_EQ(client.platforms[0].values[0], -100);
    EXPECT_EQ(Shown("m_x_size").toInt(), 200);
    EXPECT_EQ(Shown("m_y_size").toInt(), 200);
    EXPECT_EQ(Shown("m_z_size").toInt(), 150);
    EXPECT_EQ(model.GetNozzleInfo().nozzles, 2);
    EXPECT_TRUE(model.GetNozzleInfo().switchNozzles);
}

// Each detail of the printer shown in the chooser, for the one chosen at first and for another one the
// user picks; the two records differ in every key.
TEST_F(PrinterSelectionTest, EveryDetailOfTheShownPrinterIsPublished)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    List({Printer("A"), Printer("B", {{"noz", "1"},
                                      {"swn", "false"},
                                      {"ihp", "false"},
                                      {"fw", "2"},
                                      {"br", "250000"},
                                      {"dc", "false"},
                                      {"cn", "false"},
                                      {"cp", "true"},
                                      {"lbx", "10"},
                                      {"lby", "-20"},
                                      {"lbz", "5"},
                                      {"hbx", "110"},
                                      {"hby", "60"},
                                      {"hbz", "95"}})});
    // One published value with the text expected for printer A and for printer B.
    struct Detail
    {
        char const* name;
        char const* a;
        char const* b;
    };
    // Compared as text so that numbers, booleans and names fit one table. B's sizes come from its
    // bounds: 110 - 10 = 100, 60 - (-20) = 80 and 95 - 5 = 90. Lower bounds other than zero show
    // up a size that is just the upper bound.
    Detail const details[] = {
        {"m_x_size", "200", "100"},
        {"m_y_size", "210", "80"},
        {"m_z_size", "150", "90"},
        {"m_nozzles", "2", "1"},
        {"m_switch_nozzles", "true", "false"},
        {"m_invert_home_position", "true", "false"},
        {"m_firmware", "Marlin", "Repetier"},
        {"m_firmware_index", "0", "1"},
        {"m_baudrate", "115200", "250000"},
        {"m_direct_communication", "true", "false"},
        {"m_calibrate_nozzles", "true", "false"},
        {"m_calibrate_platform", "false", "true"},
    };
    for (Detail const& detail : details)
        EXPECT_EQ(Shown(detail.name).toString().toStdString(), detail.a) << "A: " << detail.name;
    // Picking an option is enough to change the details; no confirmation is needed for that.
    Node<IPropertyOption>("m_printer_selection_view_model", "m_printer_option").SetSelectedOption("B");
    for (Detail const& detail : details)
        EXPECT_EQ(Shown(detail.name).toString().toStdString(), detail.b) << "B: " << detail.name;
}

// Record value 1 shows as index 0 and 2 as index 1. A value outside the known ones, here 7, gives
// index -1, so no entry is marked as chosen.
TEST_F(PrinterSelectionTest, UnknownFirmwareShowsNone)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    List({Printer("P", {{"fw", "7"}})});
    EXPECT_EQ(Shown("m_firmware").toString(), "");
    EXPECT_EQ(Shown("m_firmware_index").toInt(), -1);
}

TEST_F(PrinterSelectionTest, EditorSendsNewAndChangedPrinters)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    // Lower bounds other than zero, so the edit further down can show that they are kept.
    List({Printer("Known", {{"lbx", "-100"}, {"lby", "-5"}, {"lbz", "1"}})});
    // Drops the list request sent on construction, since the whole content of the channel is
    // compared at the end.
    channel.Clear();
    auto& extruders = Node<IPropertyOption>("m_printer_creation_view_model", "m_number_of_extruders");
    auto& firmware = Node<IPropertyOption>("m_printer_creation_view_model", "m_firmware");
    auto& create = Node<IPropertyAction>("m_printer_creation_view_model", "m_create_printer");
    Node<IPropertyInteger>("m_printer_creation_view_model", "m_x_size").SetValue(160);
    Node<IPropertyInteger>("m_printer_creation_view_model", "m_y_size").SetValue(170);
    Node<IPropertyInteger>("m_printer_creation_view_model", "m_z_size").SetValue(180);
    // Goes out all the same, with 0 for both the nozzle count and the firmware.
    create.Invoke(); // no extruder or firmware chosen
    // The second entry of the extruder option sends "noz":2, and the second firmware entry sends
    // "fw":2.
    extruders.SetSelectedOptionByIndex(1);
    firmware.SetSelectedOptionByIndex(1);
    create.Invoke();
    Node<IPropertyString>("m_printer_creation_view_model", "m_name").SetValue("Known");
    // The sizes are added to the lower bounds that were kept: -100 + 160 = 60, -5 + 170 = 165 and
    // 1 + 180 = 181. The two flags "cn" and "ihp" stay true as listed, while the baud rate, direct
    // communication and switched nozzles take the editor's values.
    create.Invoke(); // a listed printer keeps what the editor does not show
    // A removal carries just the name and "rem":true; the other fields go out as zero or false,
    // whatever the editor shows.
    Node<IPropertyAction>("m_printer_creation_view_model", "m_remove_printer").Invoke();
    std::string const fresh =
        R"("br":0,"cn":false,"cp":false,"dc":false,"fw":0,"hbx":160,"hby":170,"hbz":180,"ihp":false,"lbx":0,"lby":0,"lbz":0,"mid":0,"name":"New Printer","noz":0,"rem":false,"swn":false)";
    // The order of the four messages counts too, as does every field in them.
    EXPECT_EQ(
        channel.sent,
        (std::vector<std::string>{
            Json("DuzedIzirovora.Update.PrinterList", "{" + fresh + "}"),
            Json(
                "DuzedIzirovora.Update.PrinterList",
                R"({"br":0,"cn":false,"cp":false,"dc":false,"fw":2,"hbx":160,"hby":170,"hbz":180,"ihp":false,"lbx":0,"lby":0,"lbz":0,"mid":0,"name":"New Printer","noz":2,"rem":false,"swn":false})"),
            Json(
                "DuzedIzirovora.Update.PrinterList",
                R"({"br":0,"cn":true,"cp":false,"dc":false,"fw":2,"hbx":60,"hby":165,"hbz":181,"ihp":true,"lbx":-100,"lby":-5,"lbz":1,"mid":0,"name":"Known","noz":2,"rem":false,"swn":false})"),
            Json(
                "DuzedIzirovora.Update.PrinterList",
                R"({"br":0,"cn":false,"cp":false,"dc":false,"fw":0,"hbx":0,"hby":0,"hbz":0,"ihp":false,"lbx":0,"lby":0,"lbz":0,"mid":0,"name":"Known","noz":0,"rem":true,"swn":false})")}));
}

// The first firmware entry must send 1, not its index 0. With no listed printer of that name, the
// lower bounds are 0 and the upper bounds equal the sizes.
TEST_F(PrinterSelectionTest, EditorSendsTheSwitchedNozzlesBaudRateAndDirectCommunication)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    channel.Clear();
    Node<IPropertyOption>("m_printer_creation_view_model", "m_number_of_extruders")
        .SetSelectedOptionByIndex(1);
    Node<IPropertyOption>("m_printer_creation_view_model", "m_firmware").SetSelectedOptionByIndex(0);
    Node<IPropertyBool>("m_printer_creation_view_model", "m_switch_nozzles").SetValue(true);
    Node<IPropertyInteger>("m_printer_creation_view_model", "m_baudrate").SetValue(250000);
    Node<IPropertyBool>("m_printer_creation_view_model", "m_direct_communication").SetValue(true);
    Node<IPropertyInteger>("m_printer_creation_view_model", "m_x_size").SetValue(220);
    Node<IPropertyInteger>("m_printer_creation_view_model", "m_y_size").SetValue(230);
    Node<IPropertyInteger>("m_printer_creation_view_model", "m_z_size").SetValue(240);
    Node<IPropertyAction>("m_printer_creation_view_model", "m_create_printer").Invoke();
    EXPECT_EQ(
        channel.sent,
        (std::vector<std::string>{Json(
            "DuzedIzirovora.Update.PrinterList",
            R"({"br":250000,"cn":false,"cp":false,"dc":true,"fw":1,"hbx":220,"hby":230,"hbz":240,"ihp":false,"lbx":0,"lby":0,"lbz":0,"mid":0,"name":"New Printer","noz":2,"rem":false,"swn":true})")}));
}

TEST_F(PrinterSelectionTest, TheEditorsRefreshAsksForTheListAgain)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    channel.Clear();
    Node<IPropertyAction>("m_printer_creation_view_model", "m_refresh_printer_list").Invoke();
    // The same message that the model sends on construction.
    EXPECT_EQ(channel.sent, (std::vector<std::string>{Json("DuzedIzirovora.PrinterList.Request")}));
}

// The machine id and the platform calibration are not on the editor's page: an edit keeps the listed ones.
TEST_F(PrinterSelectionTest, AnEditKeepsTheMachineIdAndThePlatformCalibration)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    // The record has no machine id unless it is added here. Both values differ from the 0 and
    // false sent for a new printer, so they can only come from the listed record.
    List({Printer("Known", {{"mid", "7"}, {"cp", "true"}})});
    channel.Clear();
    Node<IPropertyString>("m_printer_creation_view_model", "m_name").SetValue("Known");
    Node<IPropertyAction>("m_printer_creation_view_model", "m_create_printer").Invoke();
    // Only the two kept fields are looked for, so this test does not depend on the rest of the
    // message.
    ASSERT_EQ(channel.sent.size(), 1u);
    EXPECT_NE(channel.sent[0].find(R"("cp":true)"), std::string::npos) << channel.sent[0];
    EXPECT_NE(channel.sent[0].find(R"("mid":7)"), std::string::npos) << channel.sent[0];
}

// Looking at a printer and selecting it are separate steps: picking B shows its baud rate while
// the model stays with A, and only the confirm action moves the model.
TEST_F(PrinterSelectionTest, ConfirmSelectsTheShownPrinter)
{
    Printer::PrinterSelectionViewModel viewModel(*set, model, logger, warnings);
    List({Printer("A"), Printer("B", {{"br", "250000"}})});
    auto& option = Node<IPropertyOption>("m_printer_selection_view_model", "m_printer_option");
    option.SetSelectedOption("B");
    EXPECT_EQ(Shown("m_baudrate").toInt(), 250000); // shown before it is confirmed
    EXPECT_EQ(model.GetSelectedPrinter(), "A");
    Node<IPropertyAction>("m_printer_selection_view_model", "m_confirm_selection").Invoke();
    EXPECT_EQ(model.GetSelectedPrinter(), "B");
    EXPECT_TRUE(logger.Has("trace: A printer was selected..."));
}

} // namespace
