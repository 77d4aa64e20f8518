/*
 * Drives the printer control view model through its property tree and checks what it sends, stores
 * and shows. Property edits and actions go through the view model to a recording channel. Answers
 * come back either as a message that takes effect once the UI queue is drained, or as a report
 * handed straight to the control model. View model and temperature history read the same
 * hand-moved clock, so the rule about edits and reported targets is checked without waiting. Tests
 * clear the channel before the step they measure, because the assertions compare whole lists of
 * message names.
 */
#include "FakeClient.h"
#include "PrinterTestSupport.h"
#include "PropertyPath.h"

#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/PrinterControlModel.h"
#include "app/printer/PrinterControlViewModel.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/printer/TemperatureHistory.h"

#include <QQmlEngine>

#include <chrono>

namespace
{

using Printer::PrinterControlModel;
using Printer::PrinterControlViewModel;
using PrinterTest::Json;
using PrinterTest::Node;
using namespace std::chrono_literals;

// Keeps each warning code as a plain integer, in the order of the calls.
class Warnings final : public IUINotificationService
{
public:
    void ShowWarning(EWarningCode code) override { shown.push_back(static_cast<int>(code)); }
    std::vector<int> shown;
};

// Builds one entry of "printer_data" by joining text. The name goes in unescaped, so it must hold
// no quotes or backslashes. PrinterRecord("Model A", 2) begins with {"name":"Model A","noz":2 and
// describes a volume from 0 to 200 on each axis.
std::string PrinterRecord(std::string const& name, int nozzles)
{
    return "{\"name\":\"" + name + "\",\"noz\":" + std::to_string(nozzles) +
           ",\"swn\":false,\"ihp\":false,\"fw\":1,\"br\":115200,\"dc\":true,\"cn\":false,\"cp\":false,"
           "\"lbx\":0,\"lby\":0,\"lbz\":0,\"hbx\":200,\"hby\":200,\"hbz\":200}";
}

// Members are built from top to bottom and destroyed in reverse, so the order of the declarations
// matters. The view model comes last and therefore goes first, while the property set, the models
// and the history it refers to still exist.
struct PrinterControlViewModelTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    QQmlEngine engine;
    // Built on the engine's root context, so the engine must be declared above it and outlive it.
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    PrinterTest::FakeClient client{logger};
    Warnings warnings;
    PrinterControlModel model{logger, channel, queue.Get(), warnings, preferences};
    Printer::PrinterSelectionModel selection{logger, channel, queue.Get(), client, preferences};
    // Moves only when a test adds to it. Tests look at differences such as 3 s or 11 s, not at the
    // starting value.
    std::chrono::system_clock::time_point now{std::chrono::hours(1000)};
    // The lambda reads `now` at each call and recasts it as a steady clock time, so one step of
    // `now` moves the history and the view model together. A second clock would let sample times
    // and the hold on targets drift apart.
    Printer::TemperatureHistory history{
        *set, model.GetPrinterStateModel(), queue.Get(),
        [this] { return std::chrono::steady_clock::time_point(now.time_since_epoch()); }};
    // Held by pointer so that a test can destroy the view model while everything around it lives
    // on.
    std::unique_ptr<PrinterControlViewModel> viewModel;

    // The stored targets must be in place before Make(), since the view model takes its first
    // values 200, 210 and 60 from them.
    void SetUp() override
    {
        preferences.temperature_0.Set(200);
        preferences.temperature_1.Set(210);
        preferences.temperature_bed.Set(60);
        Make();
    }
    void Make()
    {
        // The old view model is released first. A plain assignment would build the new one while
        // the old one was still attached to the same property set and models.
        viewModel.reset();
        viewModel = std::make_unique<PrinterControlViewModel>(*set, model, selection, logger, warnings,
                                                              preferences, history, [this] { return now; });
        // Drops what was sent while the fixture was built, such as the printer list request the
        // selection model sends on construction. Tests then start from an empty channel.
        channel.Clear();
    }
    /// Lists one printer with `nozzles` nozzles, which becomes the selected one.
    void Select(int nozzles, std::string const& name = "Model A")
    {
        // A failed ASSERT in a helper returns from the helper only, so the calling test goes on
        // after it.
        ASSERT_TRUE(channel.Deliver(Json("DuzedIzirovora.PrinterList.Response",
                                         "{\"printer_data\":[" + PrinterRecord(name, nozzles) + "]}")));
        // The answer is handled on the UI queue, so the selection is in place only after this
        // call.
        queue.Drain();
        // Whatever the selection itself sent is dropped, so that a test counts just its own
        // messages.
        channel.Clear();
    }
    // Takes the path by value because it puts the root in front: {"m_nozzles", "0", "m_name"} is
    // looked up as m_printer_control, m_nozzles, 0, m_name.
    template <class T> T& At(std::vector<std::string> path)
    {
        path.insert(path.begin(), "m_printer_control");
        return Node<T>(*set, path);
    }
    // `i` is the zero-based place in the list, whereas the published m_nozzle_index counts from
    // one: entry 1 shows 2.
    IPropertyInteger& NozzleTarget(int i)
    {
        return At<IPropertyInteger>({"m_nozzles", std::to_string(i), "m_target_temperature"});
    }
    IPropertyBool& NozzleHeating(int i)
    {
        return At<IPropertyBool>({"m_nozzles", std::to_string(i), "m_heating_enabled"});
    }
    IPropertyInteger& BedTarget() { return At<IPropertyInteger>({"m_platform_bed", "m_target_temperature"}); }
    IPropertyBool& BedHeating() { return At<IPropertyBool>({"m_platform_bed", "m_heating_enabled"}); }
    void Invoke(std::vector<std::string> const& path) { At<IPropertyAction>(path).Invoke(); }
    // Goes straight to the model, past channel and queue, so its effect can be checked at once.
    // Current values come first and targets second, both in the order bed, first nozzle, second
    // nozzle.
    void Report(float bed, float n1, float n2, float bedTarget, float n1Target, float n2Target)
    {
        model.SetCurrentTemperatures(bed, n1, n2, bedTarget, n1Target, n2Target);
    }
};

// No printer is selected here: both nozzle entries exist and show their stored targets, yet the
// nozzle count is 0 and the first nozzle is unavailable.
TEST_F(PrinterControlViewModelTest, PublishesItsPropertiesWithTheirFirstValues)
{
    EXPECT_EQ(At<IPropertyString>({"m_nozzles", "0", "m_name"}).GetValue(), "Nozzle 1");
    EXPECT_EQ(At<IPropertyInteger>({"m_nozzles", "1", "m_nozzle_index"}).GetValue(), 2);
    EXPECT_EQ(NozzleTarget(0).GetValue(), 200);
    EXPECT_EQ(NozzleTarget(1).GetValue(), 210);
    EXPECT_EQ(BedTarget().GetValue(), 60);
    EXPECT_EQ(At<IPropertyInteger>({"m_number_of_nozzles"}).GetValue(), 0);
    EXPECT_FALSE(At<IPropertyBool>({"m_nozzles", "0", "m_is_available"}).GetValue());
    for (auto [axis, name] : {std::pair{"0", "X"}, std::pair{"1", "Y"}, std::pair{"2", "Z"}})
    {
        EXPECT_EQ(At<IPropertyString>({"m_printer_head", axis, "m_name"}).GetValue(), name);
        EXPECT_EQ(At<IPropertyInteger>({"m_printer_head", axis, "m_distance"}).GetValue(), 6);
    }
}

// None of these actions needs a selected printer, as no Select() comes before them.
TEST_F(PrinterControlViewModelTest, ActionsSendTheirRequests)
{
    struct Row
    {
        std::vector<std::string> action;
        char const* name;
        char const* parameters;
    };
    // Z gets 10 while X keeps its initial 6, so the rows prove that an axis uses its own distance
    // and sends 0 for the other two. A decrease turns the 10 into -10.
    At<IPropertyInteger>({"m_printer_head", "2", "m_distance"}).SetValue(10);
    At<IPropertyString>({"m_manual_gcode"}).SetValue("M105");
    std::vector<Row> const rows = {
        {{"m_printer_head", "2", "m_action_decrease"},
         "PrinterHead.Position.Update.Request",
         R"("printerhead_x_distance":0,"printerhead_y_distance":0,"printerhead_z_distance":-10)"},
        {{"m_printer_head", "0", "m_action_increase"},
         "PrinterHead.Position.Update.Request",
         R"("printerhead_x_distance":6,"printerhead_y_distance":0,"printerhead_z_distance":0)"},
        {{"m_printer_head", "0", "m_action_home"},
         "PrinterHead.Position.Home.Request",
         R"("printerhead_axis_x":true,"printerhead_axis_y":false,"printerhead_axis_z":false)"},
        {{"m_printer_head", "1", "m_action_home"},
         "PrinterHead.Position.Home.Request",
         R"("printerhead_axis_x":false,"printerhead_axis_y":true,"printerhead_axis_z":false)"},
        {{"m_printer_head", "2", "m_action_home"},
         "PrinterHead.Position.Home.Request",
         R"("printerhead_axis_x":false,"printerhead_axis_y":false,"printerhead_axis_z":true)"},
        {{"m_action_send_all_home"},
         "PrinterHead.Position.Home.Request",
         R"("printerhead_axis_x":true,"printerhead_axis_y":true,"printerhead_axis_z":true)"},
        {{"m_execute_manuel_gcode"}, "Printer.Execute.ManualCommand", R"("gcode":"M105")"},
        {{"m_action_emergency_stop"}, "DuzedIzirovora.EmergencyStop", ""},
        {{"m_refresh_ports_list"}, "Printer.Ports.Request", ""},
    };
    for (Row const& row : rows)
    {
        channel.Clear();
        Invoke(row.action);
        // Comparing the whole list also proves that one action sends exactly one message.
        ASSERT_EQ(channel.names, std::vector<std::string>{row.name}) << row.action.back();
        EXPECT_NE(channel.sent[0].find(row.parameters), std::string::npos) << channel.sent[0];
    }
}

// Three feeds are asked for after Select(1) but two messages go out, because the second nozzle is
// still unavailable with a one-nozzle printer.
TEST_F(PrinterControlViewModelTest, FilamentFeedNeedsAnAvailableNozzle)
{
    Invoke({"m_nozzles", "0", "m_action_in"});
    EXPECT_TRUE(channel.names.empty());
    Select(1);
    Invoke({"m_nozzles", "0", "m_action_in"});
    Invoke({"m_nozzles", "0", "m_action_out"});
    Invoke({"m_nozzles", "1", "m_action_out"});
    ASSERT_EQ(channel.sent.size(), 2u);
    // Feeding in has the negative distance, -12 at speed 1200, and feeding out the positive one,
    // 1.5 at 150. The closing brace in the pattern pins the end of the number, so 12000 would not
    // match.
    EXPECT_NE(channel.sent[0].find(R"("nozzle_distance":-12,"nozzle_index":0,"nozzle_speed":1200})"),
              std::string::npos)
        << channel.sent[0];
    EXPECT_NE(channel.sent[1].find(R"("nozzle_distance":1.5,"nozzle_index":0,"nozzle_speed":150})"),
              std::string::npos);
}

TEST_F(PrinterControlViewModelTest, SelectionSetsTheNozzlesOnOffer)
{
    for (int nozzles : {2, 1, 0})
    {
        // A new name each round makes the listed printer a new selection. With one nozzle the
        // first entry is available and the second is not; with none, neither is.
        Select(nozzles, "Model " + std::to_string(nozzles));
        EXPECT_EQ(At<IPropertyInteger>({"m_number_of_nozzles"}).GetValue(), nozzles);
        EXPECT_EQ(At<IPropertyBool>({"m_nozzles", "0", "m_is_available"}).GetValue(), nozzles > 0);
        EXPECT_EQ(At<IPropertyBool>({"m_nozzles", "1", "m_is_available"}).GetValue(), nozzles > 1);
    }
}

// Timeline after the edit at 0 s: a report at 3 s is held off, one at 11 s is taken, and one at 13
// s is held off again because targets were taken only 2 s before. Current temperatures follow
// every report.
TEST_F(PrinterControlViewModelTest, AReportWithinTenSecondsOfAnEditKeepsTheTargets)
{
    Select(2);
    Report(20, 21, 22, 0, 0, 0); // the first report is taken at once
    EXPECT_EQ(BedTarget().GetValue(), 60);
    // The heater must be on, otherwise the edit to 220 would only be stored and not sent.
    // Switching it on sends a message of its own, which is why the channel is cleared next.
    NozzleHeating(0).SetValue(true);
    channel.Clear();
    NozzleTarget(0).SetValue(220);
    ASSERT_EQ(channel.names, std::vector<std::string>{"Nozzle.TargetTemperature.Update.Request"});
    EXPECT_NE(channel.sent[0].find(R"("nozzle_index":0,"target_temperature":220)"), std::string::npos);
    channel.Clear();

    now += 3s;
    Report(30, 40, 50, 90, 230, 240);
    EXPECT_EQ(At<IPropertyInteger>({"m_platform_bed", "m_current_temperature"}).GetValue(), 30);
    EXPECT_EQ(At<IPropertyInteger>({"m_nozzles", "1", "m_current_temperature"}).GetValue(), 50);
    EXPECT_EQ(NozzleTarget(0).GetValue(), 220);
    // Only the nozzle was edited, but the bed's target is held too: one hold covers all targets.
    EXPECT_EQ(BedTarget().GetValue(), 60);
    EXPECT_FALSE(BedHeating().GetValue());

    now += 8s; // 11 s after the edit
    // The capture encloses this single report, so the log line found in it can come from nothing
    // else.
    testing::internal::CaptureStderr();
    Report(31, 41, 51, 90, 230, 240);
    std::string const told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(NozzleTarget(0).GetValue(), 230);
    EXPECT_EQ(NozzleTarget(1).GetValue(), 240);
    EXPECT_EQ(BedTarget().GetValue(), 90);
    // A reported target above zero also shows the heater as on, though the user never switched the
    // bed on.
    EXPECT_TRUE(BedHeating().GetValue());
    EXPECT_TRUE(NozzleHeating(1).GetValue());
    // Targets taken from a report must not be sent back to the printer as if the user had edited
    // them.
    EXPECT_TRUE(channel.names.empty()) << channel.sent[0];
    EXPECT_NE(told.find("updating target temp 90\n"), std::string::npos) << told;

    now += 2s;
    testing::internal::CaptureStderr();
    Report(32, 42, 52, 100, 250, 250);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("updating target temp"), std::string::npos);
    EXPECT_EQ(At<IPropertyInteger>({"m_nozzles", "0", "m_current_temperature"}).GetValue(), 42);
    EXPECT_EQ(NozzleTarget(0).GetValue(), 230);
    EXPECT_EQ(BedTarget().GetValue(), 90);

    // Every report reaches the history, also those the hold keeps from the targets.
    ASSERT_EQ(history.Samples().size(), 4u);
    // Sample 1 is the report at 3 s: it keeps 230 although the page went on showing 220.
    EXPECT_EQ(history.Samples()[1].data.nozzle1Target, 230);
    EXPECT_EQ(history.Samples()[3].data.bedTarget, 100);
    EXPECT_EQ(Node<IPropertyInteger>(*set, {"m_temperature_history", "3", "m_bed_target"}).GetValue(), 100);
    // The time is in milliseconds and relative, not the clock's 1000 h: 3 s + 8 s + 2 s gives
    // 13000.
    EXPECT_EQ(Node<IPropertyInteger>(*set, {"m_temperature_history", "3", "m_time"}).GetValue(), 13000);
}

// An edit of the bed's target holds the reported targets off for ten seconds, as a nozzle's does.
TEST_F(PrinterControlViewModelTest, AnEditOfTheBedTargetHoldsTheReportedOnesOff)
{
    Select(1);
    Report(20, 21, 22, 0, 0, 0); // the first report is taken at once
    BedHeating().SetValue(true);
    // Lets any hold from the steps above run out, so that only the edit on the next line can hold
    // the reports off.
    now += 20s;
    BedTarget().SetValue(70);
    now += 3s;
    Report(30, 40, 50, 90, 230, 240);
    EXPECT_EQ(BedTarget().GetValue(), 70);
    now += 7s; // 10 s after the edit: still held
    Report(31, 41, 51, 90, 230, 240);
    EXPECT_EQ(BedTarget().GetValue(), 70);
    // 3 s + 7 s is exactly ten seconds and still held; one microsecond more releases it. The limit
    // itself thus belongs to the hold.
    now += 1us;
    Report(32, 42, 52, 90, 230, 240);
    EXPECT_EQ(BedTarget().GetValue(), 90);
}

// A reported zero means the heater is off. The page then shows the stored target, 60 or 200, and
// the zero must not overwrite the preference.
TEST_F(PrinterControlViewModelTest, AReportedTargetOfZeroShowsTheStoredTargetWithTheHeaterOff)
{
    Select(1);
    // Switched on first so that the report has something to switch off.
    BedHeating().SetValue(true);
    Report(20, 20, 0, 0, 0, 0);
    EXPECT_EQ(BedTarget().GetValue(), 60);
    EXPECT_FALSE(BedHeating().GetValue());
    EXPECT_EQ(NozzleTarget(0).GetValue(), 200);
    EXPECT_FALSE(NozzleHeating(0).GetValue());
    EXPECT_EQ(preferences.temperature_bed.Get(), 60);
}

TEST_F(PrinterControlViewModelTest, ATargetSetWhileTheHeaterIsOffIsStoredAndSentWhenItIsSwitchedOn)
{
    Select(1);
    NozzleTarget(0).SetValue(215);
    BedTarget().SetValue(70);
    EXPECT_TRUE(channel.names.empty());
    EXPECT_EQ(preferences.temperature_0.Get(), 215);
    EXPECT_EQ(preferences.temperature_bed.Get(), 70);
    NozzleHeating(0).SetValue(true);
    BedHeating().SetValue(true);
    // Switching on sends the stored target of that heater, 215 and then 70, one message each.
    ASSERT_EQ(channel.sent.size(), 2u);
    EXPECT_NE(channel.sent[0].find(R"("nozzle_index":0,"target_temperature":215)"), std::string::npos);
    EXPECT_NE(channel.sent[1].find(R"("target_temperature":70)"), std::string::npos);
    // A zero the user sets with the heater on reaches the printer and the stored value.
    channel.Clear();
    BedTarget().SetValue(0);
    ASSERT_EQ(channel.sent.size(), 1u);
    EXPECT_NE(channel.sent[0].find(R"("target_temperature":0)"), std::string::npos);
    // A zero typed by the user stays on the page, unlike a reported zero, which shows the stored
    // target instead.
    EXPECT_EQ(BedTarget().GetValue(), 0);
}

// The entry for the second nozzle exists even with a one-nozzle printer. Edits of it must neither
// be sent nor change the stored 210.
TEST_F(PrinterControlViewModelTest, AnUnavailableNozzleIgnoresChanges)
{
    Select(1);
    NozzleHeating(1).SetValue(true);
    NozzleTarget(1).SetValue(230);
    EXPECT_TRUE(channel.names.empty());
    EXPECT_EQ(preferences.temperature_1.Get(), 210);
}

TEST_F(PrinterControlViewModelTest, TargetsOutsideThePageRangeAreSetBackAndNeverSent)
{
    Select(2);
    // With the heaters on, a wrong value that got through would be sent, so the empty channel
    // below means something.
    NozzleHeating(0).SetValue(true);
    BedHeating().SetValue(true);
    channel.Clear();
    struct Row
    {
        bool bed;
        int value;
        int shown;
    };
    // Nozzles take 0 to 275 and the bed 0 to 150. A value outside is not clamped but replaced by
    // the last good one: 276 shows 200, not 275.
    for (Row const& row : {Row{false, 276, 200}, Row{false, -5, 200}, Row{true, 151, 60}, Row{true, -1, 60}})
    {
        IPropertyInteger& target = row.bed ? BedTarget() : NozzleTarget(0);
        target.SetValue(row.value);
        EXPECT_EQ(target.GetValue(), row.shown) << row.value;
    }
    EXPECT_TRUE(channel.names.empty());
    EXPECT_EQ(preferences.temperature_0.Get(), 200);
    EXPECT_EQ(preferences.temperature_bed.Get(), 60);
    // The limits themselves are taken.
    NozzleTarget(0).SetValue(275);
    BedTarget().SetValue(150);
    EXPECT_EQ(channel.sent.size(), 2u);
}

TEST_F(PrinterControlViewModelTest, PortsAndConnection)
{
    Select(1);
    // A stored port that is not in the answer below, so the first listed port is expected to be
    // selected.
    preferences.selected_connection.Set("/dev/ttyUSB7");
    ASSERT_TRUE(
        channel.Deliver(Json("Printer.Ports.Response", R"({"ports":["/dev/ttyUSB0","/dev/ttyUSB1"]})")));
    queue.Drain();
    IPropertyOption& ports = At<IPropertyOption>({"m_ports"});
    ASSERT_EQ(ports.GetNumberOfOptions(), 2u);
    EXPECT_EQ(ports.GetSelectedOptionIndex(), 0);
    ports.SetSelectedOptionByIndex(1);
    channel.Clear();
    Invoke({"m_printer_connect"});
    ASSERT_EQ(channel.names, std::vector<std::string>{"Printer.Connection.Request"});
    // The request names the selected printer as well as the port, which is why the test starts
    // with Select(1).
    EXPECT_NE(channel.sent[0].find(R"("port":"/dev/ttyUSB1","selected_printer":"Model A")"),
              std::string::npos)
        << channel.sent[0];

    // The port chosen before is selected again; one no longer listed gives way to the first.
    struct Row
    {
        char const* selected;
        int index;
    };
    for (Row const& row : {Row{"/dev/ttyUSB1", 1}, Row{"/dev/ttyUSB0", 0}, Row{"/dev/ttyUSB9", 0}})
    {
        // Selects the other of the two ports first, so that a correct result cannot be left over
        // from before: for index 1 it starts at 0.
        ports.SetSelectedOptionByIndex(1 - row.index);
        PrinterControlViewModel::_UpdatePorts(ports, {"/dev/ttyUSB0", "/dev/ttyUSB1"}, row.selected);
        EXPECT_EQ(ports.GetSelectedOptionIndex(), row.index) << row.selected;
    }

    // An empty list leaves nothing to connect to.
    PrinterControlViewModel::_UpdatePorts(ports, {}, "/dev/ttyUSB1");
    EXPECT_EQ(ports.GetNumberOfOptions(), 0u);
    channel.Clear();
    Invoke({"m_printer_connect"});
    EXPECT_TRUE(channel.names.empty());
}

TEST_F(PrinterControlViewModelTest, DisconnectAsksTheBuildProcessorToDisconnect)
{
    Printer::PrinterStateModel& state = model.GetPrinterStateModel();
    // The state is walked through Connecting to Idle, and each step must be accepted, since
    // SetPrinterState can refuse one.
    ASSERT_TRUE(state.SetPrinterState(Printer::PrinterStateModel::Connecting));
    ASSERT_TRUE(state.SetPrinterState(Printer::PrinterStateModel::Idle));
    channel.Clear();
    Invoke({"m_printer_disconnect"});
    ASSERT_EQ(channel.names, std::vector<std::string>{"Printer.Connection.Request"});
    // Connecting and disconnecting share one request name; only this flag tells them apart.
    EXPECT_NE(channel.sent[0].find(R"("connect":false)"), std::string::npos) << channel.sent[0];
    // The state changes as soon as the request is sent, with no answer delivered.
    EXPECT_EQ(state.GetPrinterState(), Printer::PrinterStateModel::Disconnecting);
}

TEST_F(PrinterControlViewModelTest, FanSpeedBothWays)
{
    At<IPropertyInteger>({"m_fan_target_speed"}).SetValue(40);
    ASSERT_EQ(channel.names, std::vector<std::string>{"Printer.SetFanSpeed.Request"});
    EXPECT_NE(channel.sent[0].find(R"("fan_speed":40)"), std::string::npos);
    model.SetCurrentFanSpeed(63.9f);
    // The fraction is cut off, not rounded: 63.9 shows 63.
    EXPECT_EQ(At<IPropertyInteger>({"m_fan_current_speed"}).GetValue(), 63);
}

// Only the view model goes; the models and the property tree stay. The node can still be read and
// keeps its 0, where a live view model would have set it to 2 after Select(2).
TEST_F(PrinterControlViewModelTest, DestroyedViewModelHearsNothingMore)
{
    viewModel.reset();
    // Neither the model's reports nor a selection change reach the freed view model.
    Report(20, 20, 20, 50, 50, 50);
    model.SetCurrentFanSpeed(10);
    model.SetPrinterPorts({"/dev/ttyUSB0"});
    Select(2);
    EXPECT_EQ(At<IPropertyInteger>({"m_number_of_nozzles"}).GetValue(), 0);
}

} // namespace
