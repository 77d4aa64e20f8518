/*
 * Drives a PrinterControlModel from both sides without a printer: calls on the model are checked
 * by the JSON texts they leave in the recording channel, and the build processor's answers are
 * pushed in through Deliver. What an answer causes waits in the UI queue, so a test drains the
 * queue before it looks at the result. The printer state moves either through such messages or
 * directly through SetState, which skips the channel. Tests with a table of rows build a new model
 * for each row, while the preferences, channel and queue are shared by all of them.
 */
#include "PrinterTestSupport.h"

#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/PrinterControlModel.h"

#include <QQmlEngine>

namespace
{

using Printer::PrinterControlModel;
using Printer::PrinterStateModel;
using PrinterTest::Json;

// Keeps each warning's code as a number and shows nothing, so the model can warn without a user
// interface.
class NoWarnings final : public IUINotificationService
{
public:
    void ShowWarning(EWarningCode code) override { shown.push_back(static_cast<int>(code)); }
    std::vector<int> shown;
};

// The model is declared last because it is given references to the logger, channel, queue,
// warnings and preferences; it is therefore destroyed first.
struct PrinterControlModelTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    IPropertyMap& map = *set->AddMap("m_preferences");
    PrinterPreferences preferences{map};
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    NoWarnings warnings;
    std::unique_ptr<PrinterControlModel> model;

    // Clears the channel because a new model sends a request for the ports at once, which would
    // otherwise be the first entry in every comparison. On a second call the new model is built
    // before the old one is destroyed, and a reference from State() to the old one is then no
    // longer valid.
    void Make()
    {
        model = std::make_unique<PrinterControlModel>(logger, channel, queue.Get(), warnings, preferences);
        channel.Clear();
    }
    // The list is JSON text, put into the message as it is: ["/dev/ttyUSB0"] arrives as
    // {"ports":["/dev/ttyUSB0"]}. The drain makes the new list visible in the model on return.
    void Ports(std::string const& list)
    {
        ASSERT_TRUE(channel.Deliver(Json("Printer.Ports.Response", "{\"ports\":" + list + "}")));
        queue.Drain();
    }
    PrinterStateModel& State() { return model->GetPrinterStateModel(); }
    // Walks the state model through the given numbers in order; each step must be accepted, so a
    // path has to follow allowed transitions from the current state. The numbers are those of
    // EPrinterState, where 4 is Idle, and not those the build processor sends in
    // "Printer.State.Response".
    void SetState(std::vector<int> const& path)
    {
        for (int s : path)
            ASSERT_TRUE(State().SetPrinterState(static_cast<PrinterStateModel::EPrinterState>(s)));
    }
};

TEST_F(PrinterControlModelTest, RegistersItsHandlersAndAsksForThePorts)
{
    // Built directly and not with Make, which would clear the very request this test looks for.
    model = std::make_unique<PrinterControlModel>(logger, channel, queue.Get(), warnings, preferences);
    for (char const* name : {"Printer.Connection.Response", "Printer.Ports.Response",
                             "Printer.FanSpeed.Update", "Printer.State.Response"})
        EXPECT_TRUE(channel.HasHandler(name)) << name;
    EXPECT_EQ(channel.sent, (std::vector<std::string>{Json("Printer.Ports.Request")}));
}

// The stored port is shown until a list arrives. It then stays if it is listed, gives way to the
// first listed port if it is not, and becomes empty with an empty list: ttyACM9 against ttyUSB0
// and ttyUSB1 ends as ttyUSB0.
TEST_F(PrinterControlModelTest, SelectedPortFollowsTheStoredOne)
{
    struct Row
    {
        char const* stored;
        char const* ports;
        char const* selected;
    };
    for (Row const& row : {Row{"/dev/ttyUSB1", R"(["/dev/ttyUSB0","/dev/ttyUSB1"])", "/dev/ttyUSB1"},
                           Row{"/dev/ttyACM9", R"(["/dev/ttyUSB0","/dev/ttyUSB1"])", "/dev/ttyUSB0"},
                           Row{"/dev/ttyUSB1", "[]", ""}})
    {
        // Set before Make, because the new model must already show the stored port before any list
        // has come in.
        preferences.selected_connection.Set(row.stored);
        Make();
        EXPECT_EQ(model->GetSelectedPort(), row.stored);
        std::vector<std::string> heard;
        model->SetPrinterPortsListener([&](std::vector<std::string> const& ports) { heard = ports; });
        Ports(row.ports);
        EXPECT_EQ(model->GetSelectedPort(), row.selected) << row.ports;
        // The listener gets the same list as the model holds, the empty one included.
        EXPECT_EQ(heard, model->GetPrinterPorts());
    }
}

TEST_F(PrinterControlModelTest, ConnectAndDisconnectFollowTheState)
{
    Make();
    Ports(R"(["/dev/ttyUSB0"])");
    model->Connect("/dev/ttyUSB9", "A"); // not listed: refused before the state moves
    EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Disconnected);
    EXPECT_TRUE(channel.sent.empty());
    model->Connect("/dev/ttyUSB0", "Düse");
    EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Connecting);
    // Connecting also stores the port, which is what a later model starts from.
    EXPECT_EQ(preferences.selected_connection.Get(), "/dev/ttyUSB0");
    ASSERT_EQ(channel.sent.size(), 1u);
    // The whole text is compared, so the order of the keys counts as well, and the ü must pass
    // through as plain UTF-8.
    EXPECT_EQ(channel.sent[0], Json("Printer.Connection.Request",
                                    R"({"connect":true,"port":"/dev/ttyUSB0","selected_printer":"Düse"})"));
    // Moves from Connecting to Idle by hand; no answer is delivered in this test.
    SetState({4});
    channel.Clear();
    model->Connect("/dev/ttyUSB0", "A"); // while idle: nothing
    EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Idle);
    // Printing is reached by way of 5. From there a disconnect is refused without a message, and
    // the step back to Idle below makes it possible again.
    SetState({5, 7});
    model->Disconnect(); // while printing: nothing
    EXPECT_TRUE(channel.sent.empty());
    SetState({4});
    model->Disconnect();
    EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Disconnecting);
    // A disconnect uses the same message as a connect, with the flag off and both texts empty.
    EXPECT_EQ(channel.sent,
              (std::vector<std::string>{Json("Printer.Connection.Request",
                                             R"({"connect":false,"port":"","selected_printer":""})")}));
}

TEST_F(PrinterControlModelTest, MonitoringStartsOnConnectionAndStopsOnALoss)
{
    Make();
    // The answer succeeds but leaves nothing connected, as after a disconnect, so monitoring must
    // not start. It takes "connected", not "success", to start it.
    ASSERT_TRUE(
        channel.Deliver(Json("Printer.Connection.Response", R"({"success":true,"connected":false})")));
    queue.Drain();
    EXPECT_TRUE(channel.sent.empty());
    ASSERT_TRUE(channel.Deliver(Json("Printer.Connection.Response", R"({"success":true,"connected":true})")));
    queue.Drain();
    EXPECT_EQ(channel.sent,
              (std::vector<std::string>{Json("DuzedIzirovora.Monitoring.Request", R"({"start":true})")}));
    channel.Clear();
    // The path runs through 3 on its way to 1, so the disconnect was asked for and no stop message
    // is due. The path below drops from Idle straight to 1, and that jump is what sends the stop.
    SetState({2, 4, 3, 1}); // an ordinary disconnect
    EXPECT_TRUE(channel.sent.empty());
    SetState({2, 4, 1}); // a lost connection
    EXPECT_EQ(channel.sent,
              (std::vector<std::string>{Json("DuzedIzirovora.Monitoring.Request", R"({"start":false})")}));
}

TEST_F(PrinterControlModelTest, AFailedConnectTellsWhy)
{
    Make();
    std::vector<std::string> failures;
    // Declared after the vector its handler writes to, so it is destroyed before that vector.
    std::unique_ptr<Listener> listener;
    State().Event_Failure().AddManagedHandler(listener, [&](PrinterStateModel::EFailure what, std::string const& text) {
        EXPECT_EQ(what, PrinterStateModel::EFailure::Connect);
        failures.push_back(text);
    });
    Ports(R"(["/dev/ttyACM0"])");
    // The connect has to be under way before the answer comes: that makes the failure one of kind
    // Connect. An answer that belongs to no connect is reported as Connection, as the next test
    // shows.
    model->Connect("/dev/ttyACM0", "Bench");
    ASSERT_TRUE(channel.Deliver(Json("Printer.Connection.Response",
                                     R"({"connected":false,"error":"The port /dev/ttyACM0 is in use by another program.","success":false})")));
    // Without a reason (an older build processor) and for a connect that worked, nothing is told.
    ASSERT_TRUE(channel.Deliver(Json("Printer.Connection.Response", R"({"success":false,"connected":false})")));
    ASSERT_TRUE(channel.Deliver(Json("Printer.Connection.Response", R"({"success":true,"connected":true})")));
    // One drain handles all three answers in the order they were delivered; the single text
    // expected below shows that the last two added nothing.
    queue.Drain();
    EXPECT_EQ(failures, std::vector<std::string>{"The port /dev/ttyACM0 is in use by another program."});
}

// An answer to no connect that carries a text tells of a connection that ended other than asked: an idle
// printer lost, or a disconnect that could not switch its heaters off.
TEST_F(PrinterControlModelTest, AConnectionThatEndedOtherThanAskedTellsWhy)
{
    // One way for a connection to end: the states passed through, the answer that follows and the
    // text the user should be told.
    struct Row
    {
        char const* what;
        std::vector<int> states; ///< reached before the answer
        char const* answer;
        char const* text; ///< told; null when nothing is
    };
    // The second row has "success" true and still tells its text, so the presence of an error text
    // decides, not the success flag.
    Row const rows[] = {
        {"an idle printer lost",
         {2, 4, 1},
         R"({"connected":false,"error":"The connection to the printer was lost.","success":false})",
         "The connection to the printer was lost."},
        {"a disconnect whose heater lines did not go out",
         {2, 4, 3, 1},
         R"({"connected":false,"error":"The printer did not take the heater lines before the disconnect.","success":true})",
         "The printer did not take the heater lines before the disconnect."},
        {"an ordinary disconnect", {2, 4, 3, 1}, R"({"connected":false,"success":true})", nullptr},
    };
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new model starts out disconnected, which is why every path begins with 2.
        Make();
        std::vector<std::string> told;
        std::unique_ptr<Listener> listener;
        State().Event_Failure().AddManagedHandler(
            listener, [&](PrinterStateModel::EFailure what, std::string const& text) {
                EXPECT_EQ(what, PrinterStateModel::EFailure::Connection);
                told.push_back(text);
            });
        // The states are set without calling Connect, so no connect is waiting and the answer
        // counts as news about the connection itself.
        SetState(row.states);
        ASSERT_TRUE(channel.Deliver(Json("Printer.Connection.Response", row.answer)));
        queue.Drain();
        // A null text stands for "nothing told" and must become an empty list, since a std::string
        // cannot be made from a null pointer.
        EXPECT_EQ(told, row.text ? std::vector<std::string>{row.text} : std::vector<std::string>{});
    }
}

// A connect stays "connecting" until its answer, whatever state the build processor reports meanwhile;
// with the answer the state, the reason and the answer's listener come together.
TEST_F(PrinterControlModelTest, AConnectStaysConnectingUntilItsAnswer)
{
    // One connect from request to answer: what is reported in between, the answer, and the state
    // and reason expected afterwards.
    struct Row
    {
        char const* what;
        std::vector<int> reported; ///< states the build processor reports before it answers (its scale)
        char const* answer;        ///< "Printer.Connection.Response"
        PrinterStateModel::EPrinterState after;
        char const* failure; ///< the reason told, "" for none
    };
    // The reports use the build processor's numbers, where 2 is idle and 1 is disconnected, while
    // in the model's own enumeration Idle is 4. The second row sends 2 and then 1, neither of
    // which may show before the answer. The fourth reports nothing, so the answer alone has to
    // bring the model to Idle.
    Row const rows[] = {
        {"no answer from the printer",
         {1},
         R"({"connected":false,"error":"The printer on /dev/ttyACM0 did not answer.","success":false})",
         PrinterStateModel::Disconnected,
         "The printer on /dev/ttyACM0 did not answer."},
        {"idle for a moment, then lost",
         {2, 1},
         R"({"connected":false,"error":"The printer on /dev/ttyACM0 did not answer.","success":false})",
         PrinterStateModel::Disconnected,
         "The printer on /dev/ttyACM0 did not answer."},
        {"connected", {2}, R"({"connected":true,"success":true})", PrinterStateModel::Idle, ""},
        {"connected, its state not reported",
         {},
         R"({"connected":true,"success":true})",
         PrinterStateModel::Idle,
         ""},
        {"failed without a reason",
         {},
         R"({"connected":false,"success":false})",
         PrinterStateModel::Disconnected,
         ""},
    };
    for (Row const& row : rows)
    {
        Make();
        Ports(R"(["/dev/ttyACM0"])");
        std::vector<std::string> failures;
        std::vector<PrinterControlModel::ConnectAnswer> answers;
        std::unique_ptr<Listener> listener;
        State().Event_Failure().AddManagedHandler(
            listener,
            [&](PrinterStateModel::EFailure, std::string const& text) { failures.push_back(text); });
        model->SetConnectAnswerListener(
            [&](PrinterControlModel::ConnectAnswer const& a) { answers.push_back(a); });
        model->Connect("/dev/ttyACM0", "Bench");
        // Drained after each report, so each one is seen to be held back by itself; a single check
        // at the end could miss a short change to Idle.
        for (int state : row.reported)
        {
            ASSERT_TRUE(
                channel.Deliver(Json("Printer.State.Response", "{\"state\":" + std::to_string(state) + "}")));
            queue.Drain();
            EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Connecting)
                << row.what << ": before the answer";
        }
        // Reports alone must call neither listener, even one that says the printer is gone.
        EXPECT_TRUE(answers.empty() && failures.empty()) << row.what;
        ASSERT_TRUE(channel.Deliver(Json("Printer.Connection.Response", row.answer)));
        queue.Drain();
        EXPECT_EQ(State().GetPrinterState(), row.after) << row.what;
        // The failure is turned into a std::string to test for emptiness, as comparing the
        // pointers would not compare the texts. An empty reason means that the failure event is
        // not raised at all.
        EXPECT_EQ(failures, std::string(row.failure).empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{row.failure})
            << row.what;
        // Fatal, because the lines below read the first answer. The answer carries the port and
        // printer name given to Connect, which the message itself does not contain.
        ASSERT_EQ(answers.size(), 1u) << row.what;
        EXPECT_EQ(answers[0].port, "/dev/ttyACM0");
        EXPECT_EQ(answers[0].printer, "Bench");
        EXPECT_EQ(answers[0].connected, row.after == PrinterStateModel::Idle) << row.what;
        // A failure without a reason still reaches this listener, with an empty error, although
        // the failure event stays silent.
        EXPECT_EQ(answers[0].error, row.failure) << row.what;

        // A disconnect's answer is no connect's, and reports after the answer move the state at once.
        if (row.after == PrinterStateModel::Idle)
        {
            // Still one answer after this: the connect was settled by its own answer, so the one
            // to the disconnect must not reach the connect listener again.
            model->Disconnect();
            ASSERT_TRUE(channel.Deliver(
                Json("Printer.Connection.Response", R"({"success":true,"connected":false})")));
            queue.Drain();
            EXPECT_EQ(answers.size(), 1u) << row.what;
            // With no connect waiting, the same report of 1 that was held back earlier now takes
            // effect as soon as the queue is drained.
            ASSERT_TRUE(channel.Deliver(Json("Printer.State.Response", R"({"state":1})")));
            queue.Drain();
            EXPECT_EQ(State().GetPrinterState(), PrinterStateModel::Disconnected) << row.what;
        }
    }
}

TEST_F(PrinterControlModelTest, AnEmergencyStopLeavesTheConnectedPrinterHaltedUntilADisconnect)
{
    Make();
    model->EmergencyStop(); // disconnected: sent, nothing halted
    EXPECT_FALSE(State().IsHalted());
    // The halt is tied to a connected printer, so the state is brought to Idle before the second
    // stop.
    SetState({2, 4});
    model->EmergencyStop();
    EXPECT_TRUE(State().IsHalted());
    SetState({5}); // a change short of a disconnect keeps the halt
    EXPECT_TRUE(State().IsHalted());
    // Reaching Disconnected clears the halt, so the next connection starts without it.
    SetState({1});
    EXPECT_FALSE(State().IsHalted());
}

TEST_F(PrinterControlModelTest, ManualControlsSendTheirMessages)
{
    Make();
    // Switching the heating off sends a target of 0 and leaves the stored temperature at 200; the
    // 210 passed along is not stored. That way the user's setting survives the heater being turned
    // off.
    model->NozzleUpdateHeatingEnabled(false, 1, 210);
    EXPECT_EQ(preferences.temperature_1.Get(), 200);
    // Setting a target does both: it stores 210 as the temperature of nozzle 1 and sends it.
    model->NozzleUpdateTargetTemperature(210, 1);
    EXPECT_EQ(preferences.temperature_1.Get(), 210);
    model->NozzleUpdateTargetTemperature(180, 2); // no such nozzle: nothing
    model->PlatformBedUpdateTargetTemperature(70);
    EXPECT_EQ(preferences.temperature_bed.Get(), 70);
    // The bed follows the same pattern: on sends the given 65, off sends 0 whatever temperature is
    // passed.
    model->PlatformBedUpdateHeatingEnabled(true, 65);
    model->PlatformBedUpdateHeatingEnabled(false, 65);
    // The order is distance, speed, nozzle index, so 300 is the speed and 0 the nozzle; the
    // temperature calls take their index in other positions.
    model->NozzleMove(-5.5, 300, 0);
    model->PrinterHeadMove(0, 0, -10);
    model->PrinterHeadMoveToOrigin(true, false, true);
    model->SetTargetFanSpeed(50);
    model->EmergencyStop();
    // The complete list in call order: eleven calls leave ten messages, because the one for nozzle
    // 2 sends nothing. An extra or misplaced message fails here as well.
    EXPECT_EQ(
        channel.sent,
        (std::vector<std::string>{
            Json("Nozzle.TargetTemperature.Update.Request", R"({"nozzle_index":1,"target_temperature":0})"),
            Json("Nozzle.TargetTemperature.Update.Request", R"({"nozzle_index":1,"target_temperature":210})"),
            Json("PlatformBed.TargetTemperature.Update.Request", R"({"target_temperature":70})"),
            Json("PlatformBed.TargetTemperature.Update.Request", R"({"target_temperature":65})"),
            Json("PlatformBed.TargetTemperature.Update.Request", R"({"target_temperature":0})"),
            Json("Nozzle.Update.Position.Request",
                 R"({"nozzle_distance":-5.5,"nozzle_index":0,"nozzle_speed":300})"),
            Json("PrinterHead.Position.Update.Request",
                 R"({"printerhead_x_distance":0,"printerhead_y_distance":0,"printerhead_z_distance":-10})"),
            Json("PrinterHead.Position.Home.Request",
                 R"({"printerhead_axis_x":true,"printerhead_axis_y":false,"printerhead_axis_z":true})"),
            Json("Printer.SetFanSpeed.Request", R"({"fan_speed":50})"),
            Json("DuzedIzirovora.EmergencyStop")}));
}

// A command must be a single line. Text with a line break, a carriage return or a zero byte is
// refused as a whole and not cut or repaired, since what follows the break could act as a second
// command.
TEST_F(PrinterControlModelTest, ManualCommandSendsOneCleanLine)
{
    Make();
    struct Row
    {
        // A std::string and not a character pointer, so that the row with a zero byte keeps its
        // full length.
        std::string line;
        // Apart from "sent" because an empty line is accepted and still sends nothing.
        bool accepted;
        bool sent;
    };
    // The last row passes its length of 8 (three characters, the zero byte, four characters);
    // without it the text would end at "G28" and be a valid command.
    for (Row const& row :
         {Row{"G28 X", true, true}, Row{"", true, false}, Row{"G28\nM104 S250", false, false},
          Row{"G28\r", false, false}, Row{std::string("G28\0M112", 8), false, false}})
    {
        // Cleared for each row, so the count below belongs to that row alone.
        channel.Clear();
        EXPECT_EQ(model->ManualCommand(row.line), row.accepted) << row.line;
        EXPECT_EQ(channel.sent.size(), row.sent ? 1u : 0u) << row.line;
    }
    channel.Clear();
    model->ManualCommand("M105");
    EXPECT_EQ(channel.sent,
              (std::vector<std::string>{Json("Printer.Execute.ManualCommand", R"({"gcode":"M105"})")}));
}

TEST_F(PrinterControlModelTest, ReportsReachTheirListenersOnTheUIThread)
{
    Make();
    // Starts at a value that no report here carries, so an unchanged -1 shows that the listener
    // was not called.
    float fan = -1;
    ASSERT_TRUE(channel.Deliver(Json("Printer.FanSpeed.Update", R"({"fan_speed":40.0})")));
    queue.Drain(); // no listener yet: dropped
    // Setting a listener does not replay the report that came before it; the next one is needed.
    model->SetFanSpeedListener([&](float speed) { fan = speed; });
    EXPECT_EQ(fan, -1);
    // Delivering alone leaves the value at -1: the handler just queues the call, and the listener
    // runs when the queue is drained on the UI thread.
    ASSERT_TRUE(channel.Deliver(Json("Printer.FanSpeed.Update", R"({"fan_speed":40.0})")));
    EXPECT_EQ(fan, -1);
    queue.Drain();
    EXPECT_EQ(fan, 40.0f);
    PrinterControlModel::TemperatureData seen;
    model->SetCurrentTemperaturesListener([&](PrinterControlModel::TemperatureData const& t) { seen = t; });
    // Called directly and not through the channel, so the listener has run when this returns and
    // no drain is needed. The six values all differ, so swapped arguments would show: the third,
    // 201, must arrive as nozzle2 and the sixth, 211, as its target.
    model->SetCurrentTemperatures(60, 200, 201, 65, 210, 211);
    EXPECT_EQ(seen.bed, 60);
    EXPECT_EQ(seen.nozzle2, 201);
    EXPECT_EQ(seen.bedTarget, 65);
    EXPECT_EQ(seen.nozzle2Target, 211);
}

} // namespace
