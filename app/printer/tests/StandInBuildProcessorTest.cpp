// The printer client's models against a python3 stand-in build processor on a real pipe pair: every
// frame they send is decoded by python's json and checked against the list of names, keys and types,
// and the stand-in's answers play the models' edge cases.
#include "FakeClient.h"
#include "PrinterTestSupport.h"

#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/CalibrationModel.h"
#include "app/printer/PrinterControlModel.h"
#include "app/printer/PrinterSelectionModel.h"
#include "app/printer/ProcessStubBase.h"
#include "testsupport/Command.h"

#include <QQmlEngine>

#include <fstream>
#include <sstream>
#include <thread>

namespace
{

using namespace std::chrono_literals;
using Printer::PrinterStateModel;

// Keeps every code in call order and drops nothing, so repeated warnings stay countable. The
// control model gets it by reference, so it has to outlive the client.
class Warnings final : public IUINotificationService
{
public:
    void ShowWarning(EWarningCode code) override { shown.push_back(static_cast<int>(code)); }
    std::vector<int> shown;
};

/// The models of the printer client over the stand-in's channel.
class StandInClient final : public Printer::ProcessStubBase
{
public:
    // Only stores references here; the models need the channel and are built later in
    // _RegisterMessageHandlers. The queue, logger, preferences and warnings therefore have to
    // outlive this object.
    StandInClient(std::string directory, IUIUpdateQueue& queue, PrinterTest::Logger& logger,
                  PrinterPreferences& preferences, Warnings& warnings)
        : ProcessStubBase(std::move(directory), queue), client(logger), _queue(queue), _logger(logger),
          _preferences(preferences), _warnings(warnings)
    {
    }
    // Stops the process while the models still exist. Members are destroyed before the base class,
    // so leaving the stop to the base destructor would let it run with the models already gone.
    // The test also stops the process itself, so this is then a second call.
    ~StandInClient() override { _StopAndWaitForExit(); }
    using ProcessStubBase::_CreateProcess;
    using ProcessStubBase::_StopAndWaitForExit;

    PrinterTest::FakeClient client;
    // Null until _RegisterMessageHandlers has run. The three are declared in order of dependence,
    // so destruction in reverse removes the calibration before the selection it was given, and
    // both before the control and the client.
    std::unique_ptr<Printer::PrinterControlModel> control;
    std::unique_ptr<Printer::PrinterSelectionModel> selection;
    std::unique_ptr<Printer::CalibrationModel> calibration;

protected:
    void _RegisterMessageHandlers(TrevSDK::IPC::ICommunicationChannel& channel) override
    {
        // The order matters: client.control has to point at the control model before the client is
        // handed to the other two, and the calibration takes the selection by reference.
        control =
            std::make_unique<Printer::PrinterControlModel>(_logger, channel, _queue, _warnings, _preferences);
        client.control = control.get();
        selection =
            std::make_unique<Printer::PrinterSelectionModel>(_logger, channel, _queue, client, _preferences);
        calibration =
            std::make_unique<Printer::CalibrationModel>(client, _logger, _queue, channel, *selection, "/app");
    }

private:
    IUIUpdateQueue& _queue;
    PrinterTest::Logger& _logger;
    PrinterPreferences& _preferences;
    Warnings& _warnings;
};

// The members build on one another from top to bottom: the property set lives in the engine's root
// context, and the preferences write into a map of that set. Moving one above what it uses breaks
// both construction and destruction.
struct StandInBuildProcessorTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::Logger logger;
    Warnings warnings;

    // Runs the queued UI work on the test's own thread until `done` holds or 10 seconds pass. Work
    // queued after that moment stays queued. The condition is asked once more at the end, so one
    // met by the very last drain still counts.
    bool DrainUntil(std::function<bool()> const& done)
    {
        auto const until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until)
        {
            queue.Drain();
            std::this_thread::sleep_for(2ms);
        }
        return done();
    }
    std::string StandIn()
    {
        std::filesystem::path const path = folder / "Fabrivo";
        std::ofstream(path) << "#!/bin/sh\nexec " << PrinterTest::Python3() << " " << PRINTER_TEST_SCRIPTS
                            << "/standin_build_processor.py " << (folder / "report.json") << " \"$@\"\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return "/Fabrivo";
    }
    /// python3 reads the report and prints one verdict line per question.
    std::string Verdict(std::string const& program)
    {
        // The path goes in through string() because it already stands between python's single
        // quotes; streaming the path itself would add double quotes. `program` finds the parsed
        // report in `r`. The output keeps its final newline, so expected texts end in one.
        std::filesystem::path const script = folder / "verdict.py";
        std::ofstream(script) << "import json\nr = json.load(open('" << (folder / "report.json").string()
                              << "'))\n"
                              << program << "\n";
        return TrevTest::CommandOutput(PrinterTest::Python3() + " " + script.string());
    }
};

TEST_F(StandInBuildProcessorTest, EveryFrameMatchesTheListAndTheEdgeCasesPlayOut)
{
    StandInClient stub(folder.string(), queue.Get(), logger, preferences, warnings);
    stub._CreateProcess(StandIn());
    std::vector<std::pair<int, int>> changes;
    PrinterStateModel& state = stub.control->GetPrinterStateModel();
    // The states are stored as plain numbers, so the whole sequence can be compared at once
    // further down.
    state.Event_PrinterStateChanged().AddHandler(
        [&](PrinterStateModel::EPrinterState from, PrinterStateModel::EPrinterState to) {
            changes.emplace_back(from, to);
        });

    // The port list and the printer list (B, A) arrive: A is selected, its platform handed on.
    ASSERT_TRUE(DrainUntil([&] {
        return stub.control->GetPrinterPorts().size() == 2 && !stub.selection->GetSelectedPrinter().empty();
    }));
    EXPECT_EQ(stub.control->GetSelectedPort(), "/dev/ttyUSB0");
    EXPECT_EQ(stub.selection->GetSelectedPrinter(), "A");
    PlatformInfo const platform = stub.selection->GetPlatformInfo();
    EXPECT_EQ(std::vector<double>(platform.values, platform.values + 6),
              (std::vector<double>{-100, 100, 0, 200, 0, 150}));

    // Connecting: the reports 0, 6, -1, 3, 4, 5 change nothing, 2 makes the printer idle.
    stub.control->Connect("/dev/ttyACM1", "A");
    ASSERT_TRUE(DrainUntil([&] { return state.GetPrinterState() == PrinterStateModel::Idle; }));
    // DrainUntil returns as soon as the state is Idle. This pause and one more drain let a late,
    // unwanted change show up in `changes` before the exact comparison.
    std::this_thread::sleep_for(100ms);
    queue.Drain();
    // These are the model's own state numbers, not the reported ones: report 2 ends in state 4,
    // which is Idle.
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 2}, {2, 4}}));

    // Calibration names: the three hostile ones are refused, the plain one kept.
    for (char const* name : {"B", "A", "B"})
        stub.selection->SelectPrinter(name);
    // A was selected before, so B, A, B changes the printer at each call. The expected path begins
    // with the "/app" given to the calibration model.
    ASSERT_TRUE(DrainUntil(
        [&] { return stub.calibration->GetCalibrationFileLocation() == "/app/calibration/plain.gcode"; }));
    std::vector<std::string> const lines = logger.Lines();
    // rfind with position 0 can match only at the start of the line, so this counts lines that
    // begin with the text.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](std::string const& l) { return l.rfind("warning: Calibration file refused", 0) == 0; }),
              3);

    // Manual control, the editor's messages and the calibration steps.
    float fan = -1;
    // `fan` starts at -1, so the 75 awaited below can only have come through this listener.
    stub.control->SetFanSpeedListener([&](float speed) { fan = speed; });
    stub.control->NozzleUpdateTargetTemperature(210, 0);
    stub.control->NozzleUpdateHeatingEnabled(false, 1, 200);
    stub.control->PlatformBedUpdateTargetTemperature(60);
    stub.control->NozzleMove(-2.5, 300, 1);
    stub.control->PrinterHeadMove(10, 0, -1);
    stub.control->PrinterHeadMoveToOrigin(true, true, false);
    stub.control->SetTargetFanSpeed(75);
    EXPECT_TRUE(stub.control->ManualCommand("M105"));
    // A line break would put a second command into one call, so the text is refused and the call
    // returns false.
    EXPECT_FALSE(stub.control->ManualCommand("M105\nM112"));
    stub.control->EmergencyStop();
    stub.selection->AddPrinter("C", 2, false, 200, 200, 200,
                               TrevSDK::IPC::BP_Message_GetPrinterListResponse::EFirmwareMarlin, 115200,
                               true);
    stub.selection->AddPrinter("A", 2, true, 150, 150, 150,
                               TrevSDK::IPC::BP_Message_GetPrinterListResponse::EFirmwareMarlin, 115200,
                               true);
    stub.selection->RemovePrinter("C");
    stub.calibration->AdjustHeaderPosition(1);
    stub.calibration->FinishCalibration(3, 3);
    stub.calibration->MovePlatform(-0.5);
    ASSERT_TRUE(DrainUntil([&] { return fan == 75.0f; }));
    stub.control->Disconnect();

    // Both verdicts read the report file, so the process has to have ended first.
    stub._StopAndWaitForExit();
    // With no violations the join gives an empty string, which python treats as false, so "none"
    // is printed. Otherwise the violations themselves appear in the failure message.
    EXPECT_EQ(Verdict("print('\\n'.join(r['violations']) or 'none')"), "none\n");
    // 25 frames of all 17 kinds the client sends.
    EXPECT_EQ(Verdict("print(len(r['received']), len(set(r['received'])))"), "25 17\n");
}

} // namespace
