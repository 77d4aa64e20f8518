/*
 * Drives the calibration model and view model the way a user interface and a build processor
 * would, and checks what comes out: messages on a recording channel, calls on a fake client, log
 * lines and published properties. Settings arrive as channel messages and are looked at once the
 * UI queue is drained; the tests then set properties and invoke actions by name. Printing the
 * blocks sets a state that decides whether the finish may be sent, and the end of the client's job
 * moves that state on. The parameterized test plays the outcomes of a print, the others cover file
 * names, printer selection and the requests sent.
 */
#include "FakeClient.h"
#include "PrinterTestSupport.h"

#include "app/coreqt/PreferenceSections.h"
#include "app/frameworkqt/IPropertySet.h"
#include "app/frameworkqt/UINotificationService.h"
#include "app/printer/CalibrationModel.h"
#include "app/printer/CalibrationViewModel.h"
#include "app/printer/PrinterSelectionModel.h"

#include <QQmlEngine>

#include "testsupport/RowName.h"

#include <fstream>

namespace
{

using PrinterTest::Json;

// Keeps each code as an int in the order shown, so a test can compare the whole list and an empty
// one proves that no warning was raised.
class Warnings final : public IUINotificationService
{
public:
    void ShowWarning(EWarningCode code) override { shown.push_back(static_cast<int>(code)); }
    std::vector<int> shown;
};

// Members are constructed in the order they are declared and destroyed in reverse. The queue,
// channel, logger, client and preferences therefore stand above the models that are built from
// them, and the view model comes last. Moving one below its user would hand out an object that
// does not exist yet.
struct CalibrationTest : ::testing::Test
{
    QGuiApplication& app = PrinterTest::App();
    std::filesystem::path folder = PrinterTest::ScratchFolder();
    QQmlEngine engine;
    std::unique_ptr<IPropertySet> set = CreatePropertySet(*engine.rootContext());
    PrinterPreferences preferences{*set->AddMap("m_preferences")};
    PrinterTest::UIQueue queue;
    PrinterTest::RecordingChannel channel;
    PrinterTest::Logger logger;
    PrinterTest::FakeClient client{logger};
    Warnings warnings;
    Printer::PrinterStateModel state{queue.Get(), channel, logger};
    Printer::PrinterSelectionModel selection{logger, channel, queue.Get(), client, preferences};
    Printer::CalibrationModel model{client, logger, queue.Get(), channel, selection, folder.string()};
    Printer::CalibrationViewModel viewModel{*set, model, state, logger, warnings};

    // Drops whatever the models sent while they were constructed, so that the tests can compare
    // the complete list of sent messages.
    CalibrationTest() { channel.Clear(); }
    // Both arguments are pasted into the JSON text as they are, so a gcode name must already be
    // escaped for JSON. The points are bare objects joined by commas; an empty string gives an
    // empty list.
    void Settings(std::string const& points, std::string const& gcode)
    {
        ASSERT_TRUE(
            channel.Deliver(Json("Calibration.SettingsList.Response",
                                 "{\"calibration_settings\":[" + points + "],\"gcode\":\"" + gcode + "\"}")));
        // The message's effect on the models and properties is looked at only after the queue has
        // run, so every caller gets the drained state.
        queue.Drain();
    }
    // The name must be that of a map already in the set, because the result of the casts is
    // dereferenced at once.
    IPropertyMap& Map(std::string const& name)
    {
        return *dynamic_cast<IPropertyMap*>(dynamic_cast<IPropertiesQuery*>(set.get())->_GetProperty(name));
    }
    // The cast is to a reference: a property of another type than T throws std::bad_cast, which
    // ends the test with an error instead of handing back a wrong object.
    template <class T> T& Platform(std::string const& name)
    {
        return dynamic_cast<T&>(*Map("m_platform_calibration_view_model").Get(name));
    }
    template <class T> T& Head(std::string const& name)
    {
        return dynamic_cast<T&>(*Map("m_head_calibration_view_model").Get(name));
    }
    // The fixture starts without a connected printer. Tests that skip this call exercise the
    // unconnected path, where the actions log a trace line.
    void Connect()
    {
        state.SetPrinterState(Printer::PrinterStateModel::Connecting);
        state.SetPrinterState(Printer::PrinterStateModel::Idle);
    }
    void Touch(std::filesystem::path const& path)
    {
        // An ofstream creates the file but not its folders, so these come first. The stream is a
        // temporary and closes at the end of its statement; the file is complete when the helper
        // returns.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "G28\n";
    }
};

TEST_F(CalibrationTest, SelectingAPrinterAsksForItsSettingsOnce)
{
    // No printer is picked explicitly: the arrival of the list selects its first entry. Of "Düse
    // 2" and "Z" only the first is asked for, and comparing the whole list of sent messages also
    // rules out a second request.
    ASSERT_TRUE(channel.Deliver(
        Json("DuzedIzirovora.PrinterList.Response", R"({"printer_data":[{"name":"Düse 2"},{"name":"Z"}]})")));
    queue.Drain();
    EXPECT_EQ(channel.sent, (std::vector<std::string>{
                                Json("Calibration.SettingsList.Request", R"({"printer":"Düse 2"})")}));
}

TEST_F(CalibrationTest, SettingsArePublishedAndAutomaticActionsFollowTheFiles)
{
    // The two flags start out different, one false and one true. Further down both are expected to
    // have flipped, so neither check can pass on a value that was merely left at its start.
    EXPECT_FALSE(Platform<IPropertyBool>("m_show_auto_bed_leveling").GetValue());
    EXPECT_TRUE(Head<IPropertyBool>("m_show_auto_nozzle_height").GetValue());
    // The automatic files lie in a folder named like the calibration file without its extension:
    // "X.gcode" leads to "X/AutoBedLeveling.gcode". Only this one is created, so the nozzle height
    // action has to disappear.
    Touch(folder / "calibration" / "X" / "AutoBedLeveling.gcode");
    Settings(R"({"x":10,"y":20},{"x":150.5,"y":20},{"x":80,"y":140})", "X.gcode");
    EXPECT_EQ(model.GetCalibrationFileLocation(), (folder / "calibration" / "X.gcode").string());
    auto& list = Platform<IPropertyList>("m_settings_list");
    ASSERT_EQ(list.Count(), 3);
    auto& second = dynamic_cast<IPropertyMap&>(*list.At(1));
    // 150.5 has an exact binary form, so the comparison needs no tolerance.
    EXPECT_EQ(dynamic_cast<IPropertyReal&>(*second.Get("m_x")).GetValue(), 150.5);
    EXPECT_EQ(dynamic_cast<IPropertyReal&>(*second.Get("m_y")).GetValue(), 20.0);
    EXPECT_TRUE(Platform<IPropertyBool>("m_show_auto_bed_leveling").GetValue());
    EXPECT_FALSE(Head<IPropertyBool>("m_show_auto_nozzle_height").GetValue());
    // An empty list replaces the three points received before instead of adding to them.
    Settings("", "X.gcode");
    EXPECT_EQ(Platform<IPropertyList>("m_settings_list").Count(), 0);
}

TEST_F(CalibrationTest, NamesLeavingTheFolderAreRefused)
{
    Settings("", "X.gcode"); // a refused name replaces this one: no file is known afterwards
    // The backslash name is escaped twice, once for C++ and once for JSON, and reaches the model
    // as a\b.gcode. In "sub/../../X.gcode" the first ".." returns to the calibration folder and
    // the second leaves it.
    for (char const* hostile : {"../X.gcode", "/etc/X.gcode", "a\\\\b.gcode", "sub/../../X.gcode", ".."})
    {
        Settings("", hostile);
        EXPECT_EQ(model.GetCalibrationFileLocation(), "") << hostile;
        EXPECT_FALSE(Platform<IPropertyBool>("m_show_auto_bed_leveling").GetValue()) << hostile;
    }
    std::vector<std::string> const lines = logger.Lines();
    // rfind with position 0 matches at the start of a line only. Five names were sent, so five
    // warnings show that each refusal is logged once.
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](std::string const& l) { return l.rfind("warning: Calibration file refused", 0) == 0; }),
              5);
    Connect();
    // Print and bed leveling are both invoked with no file known; neither may reach the client.
    Head<IPropertyAction>("m_print_calibration_parts").Invoke();
    Platform<IPropertyAction>("m_auto_bed_leveling").Invoke();
    EXPECT_TRUE(client.calls.empty());
    Settings("", "sub/..x.gcode"); // ".." only as a whole part leaves the folder
    EXPECT_EQ(model.GetCalibrationFileLocation(), (folder / "calibration" / "sub/..x.gcode").string());
}

TEST_F(CalibrationTest, NameWithoutTheExtensionOffersNoAutomaticCalibration)
{
    // The file that "X.gcode" would lead to does exist. The empty result below thus comes from the
    // name "X.gcodeX", which contains the extension but does not end in it, and not from an absent
    // file.
    Touch(folder / "calibration" / "X" / "AutoBedLeveling.gcode");
    Settings("", "X.gcodeX");
    EXPECT_EQ(model.GetAutoCalibrationFileLocation("AutoBedLeveling"), "");
    Connect();
    Platform<IPropertyAction>("m_auto_bed_leveling").Invoke();
    Head<IPropertyAction>("m_print_calibration_parts").Invoke();
    // Exactly one call: bed leveling found no file, while the blocks print goes ahead with the
    // name as it was given.
    EXPECT_EQ(client.calls, (std::vector<std::string>{"PrintCalibrationParts " +
                                                      (folder / "calibration" / "X.gcodeX").string()}));
    Settings("", ".gcode"); // the extension alone names no folder
    EXPECT_EQ(model.GetAutoCalibrationFileLocation("AutoBedLeveling"), "");
}

TEST_F(CalibrationTest, ActionsWithoutAConnectedPrinterAreLoggedAndCarriedOut)
{
    // Connect() is left out on purpose: the move and the print must go through all the same and
    // leave only the trace line behind, without a warning.
    Settings(R"({"x":1,"y":2},{"x":3,"y":4})", "X.gcode");
    Platform<IPropertyReal>("m_offset").SetValue(0.5);
    Platform<IPropertyAction>("m_move_platform_down").Invoke();
    Head<IPropertyAction>("m_print_calibration_parts").Invoke();
    // Moving the platform down by the offset 0.5 is sent as a head distance of -0.5 in z, with x
    // and y at 0. The print does not show up here, since it goes through the client.
    EXPECT_EQ(channel.sent,
              (std::vector<std::string>{Json("PrinterHead.Position.Update.Request",
                                             R"({"printerhead_x_distance":0,"printerhead_y_distance":0,)"
                                             R"("printerhead_z_distance":-0.5})")}));
    EXPECT_EQ(client.calls,
              (std::vector<std::string>{"PrintCalibrationParts " + (folder / "calibration" / "X.gcode").string()}));
    EXPECT_TRUE(warnings.shown.empty());
    EXPECT_TRUE(logger.Has("trace: Printer was not connected..."));
}

TEST_F(CalibrationTest, ActionsOfAConnectedPrinter)
{
    Settings(R"({"x":1,"y":2},{"x":3,"y":4})", "X.gcode");
    Platform<IPropertyReal>("m_offset").SetValue(0.5);
    Connect();
    Platform<IPropertyAction>("m_move_platform_down").Invoke();
    Platform<IPropertyAction>("m_move_platform_up").Invoke();
    Head<IPropertyAction>("m_print_calibration_parts").Invoke();
    ASSERT_NE(client.lastJob, nullptr);
    // An empty text means success. Without this end the blocks would still count as printing and
    // the finish below would send nothing.
    client.lastJob->Finish("");
    Head<IPropertyInteger>("m_x_index").SetValue(3);
    Head<IPropertyInteger>("m_y_index").SetValue(3);
    Head<IPropertyAction>("m_finish_calibration").Invoke();
    auto& second = dynamic_cast<IPropertyMap&>(*Platform<IPropertyList>("m_settings_list").At(1));
    dynamic_cast<IPropertyAction&>(*second.Get("m_select")).Invoke();
    // The file appears after the settings were delivered and is still found, so the action looks
    // for it when it is invoked.
    Touch(folder / "calibration" / "X" / "AutoNozzleHeight.gcode");
    Head<IPropertyAction>("m_auto_nozzle_height").Invoke();
    // Requests are compared in the order of the actions. The printer name is empty because no
    // printer list was delivered, and the second point in the list goes out as index 1.
    EXPECT_EQ(
        channel.sent,
        (std::vector<std::string>{
            Json("PrinterHead.Position.Update.Request",
                 R"({"printerhead_x_distance":0,"printerhead_y_distance":0,"printerhead_z_distance":-0.5})"),
            Json("PrinterHead.Position.Update.Request",
                 R"({"printerhead_x_distance":0,"printerhead_y_distance":0,"printerhead_z_distance":0.5})"),
            Json("Calibration.FinishCalibration.Request", R"({"printer_name":"","x_index":3,"y_index":3})"),
            Json("Calibration.HeaderPosition.Adjust.Request", R"({"index":1,"printer_name":""})")}));
    std::string const calibration = (folder / "calibration").string();
    // The automatic nozzle height runs through the same client call as the blocks, only with the
    // file from the "X" folder.
    EXPECT_EQ(client.calls, (std::vector<std::string>{"PrintCalibrationParts " + calibration + "/X.gcode",
                                                      "PrintCalibrationParts " + calibration +
                                                          "/X/AutoNozzleHeight.gcode"}));
    EXPECT_TRUE(logger.Has("trace: Finish calibration..."));
}

// One print from start to finish: the first fields arrange it, the others hold what must be seen
// after the print and after the finish.
struct BlockPrintRow
{
    char const* what;
    char const* file;   ///< the calibration file the build processor names
    bool started;       ///< the client starts a job
    char const* error;  ///< the job's end: empty for success; null while it has not ended
    // 0 is nothing printed, 1 printing, 2 printed, 3 failed or never started.
    int state;          ///< "m_blocks_state" afterwards
    char const* said;   ///< "m_calibration_message" afterwards
    bool finishSent;    ///< "m_finish_calibration" then sends the chosen blocks
    char const* finish; ///< "m_calibration_message" after the finish
};

// Every row gets a fixture of its own, so no job, message or block state carries over from one row
// to the next.
class CalibrationBlockPrint : public CalibrationTest, public ::testing::WithParamInterface<BlockPrintRow>
{
};

// The blocks can be chosen and the finish sent only once the blocks have printed; a print that failed, or
// never started, is said with its reason and stores nothing in the printer.
TEST_P(CalibrationBlockPrint, TheFinishIsSentOnlyAfterTheBlocksPrinted)
{
    BlockPrintRow const& row = GetParam();
    Settings("", row.file);
    Connect();
    // Has to be set before the print is invoked, as the client decides at that moment whether
    // there will be a job.
    client.startJobs = row.started;
    Head<IPropertyAction>("m_print_calibration_parts").Invoke();
    // No job exists when the client refuses to start one or the settings name no file; those rows
    // go straight to the final state.
    if (client.lastJob)
        EXPECT_EQ(Head<IPropertyInteger>("m_blocks_state").GetValue(), 1) << "printing";
    // Null and empty differ here: null leaves the job running, while empty ends it successfully.
    if (client.lastJob && row.error != nullptr)
        client.lastJob->Finish(row.error);
    EXPECT_EQ(Head<IPropertyInteger>("m_blocks_state").GetValue(), row.state);
    EXPECT_EQ(Head<IPropertyString>("m_calibration_message").GetValue(), row.said);
    // Two different values, so swapped axes would show. They count from 0 in the request and from
    // 1 in the message: 4 and 1 become "X block 5 and Y block 2".
    Head<IPropertyInteger>("m_x_index").SetValue(4);
    Head<IPropertyInteger>("m_y_index").SetValue(1);
    channel.Clear();
    Head<IPropertyAction>("m_finish_calibration").Invoke();
    EXPECT_EQ(channel.sent,
              row.finishSent
                  ? std::vector<std::string>{Json("Calibration.FinishCalibration.Request",
                                                  R"({"printer_name":"","x_index":4,"y_index":1})")}
                  : std::vector<std::string>{});
    // The finish replaces the earlier message. After a failed print the reason gives way to the
    // hint that the blocks must be printed first.
    EXPECT_EQ(Head<IPropertyString>("m_calibration_message").GetValue(), row.finish);
}

// Expected in the four rows whose blocks did not finish printing.
char const* const kNothingStored = "Print the calibration blocks first: nothing was stored.";

// An error from the job is repeated word for word behind a fixed opening. The last two rows have
// no job to report one, so their reasons come from the calibration code itself. "No file named"
// would be allowed to start a job, yet ends in state 3.
std::vector<BlockPrintRow> const kBlockPrints = {
    {"printed", "X.gcode", true, "", 2, "", true,
     "Calibration finished: the printer stores the nozzle offset of X block 5 and Y block 2 in its memory."},
    {"file missing", "X.gcode", true, "Could not open the G-code file /c/X.gcode", 3,
     "The calibration blocks were not printed: Could not open the G-code file /c/X.gcode", false,
     kNothingStored},
    {"still printing", "X.gcode", true, nullptr, 1, "", false, kNothingStored},
    {"not started", "X.gcode", false, nullptr, 3,
     "The calibration blocks were not printed: The calibration blocks could not be started.", false,
     kNothingStored},
    {"no file named", "", true, nullptr, 3,
     "The calibration blocks were not printed: The printer names no calibration file.", false,
     kNothingStored}};

INSTANTIATE_TEST_SUITE_P(Prints, CalibrationBlockPrint, ::testing::ValuesIn(kBlockPrints),
                         TrevTest::RowName());

// A failed print is said until the next one, which starts afresh; another printer's selection forgets the
// blocks printed for the one before.
TEST_F(CalibrationTest, ANewPrintOrAnotherPrinterStartsTheBlocksAfresh)
{
    Settings("", "X.gcode");
    Head<IPropertyAction>("m_print_calibration_parts").Invoke();
    client.lastJob->Finish("Job was manually aborted.");
    EXPECT_EQ(Head<IPropertyInteger>("m_blocks_state").GetValue(), 3);
    Head<IPropertyAction>("m_print_calibration_parts").Invoke();
    // The second print clears both the failed state and its message as soon as it starts, before
    // its job has ended.
    EXPECT_EQ(Head<IPropertyInteger>("m_blocks_state").GetValue(), 1);
    EXPECT_EQ(Head<IPropertyString>("m_calibration_message").GetValue(), "");
    client.lastJob->Finish("");
    EXPECT_EQ(Head<IPropertyInteger>("m_blocks_state").GetValue(), 2);
    // The first list selects "A" where no printer was selected before. That change alone takes
    // finished blocks from 2 back to 0.
    ASSERT_TRUE(channel.Deliver(
        Json("DuzedIzirovora.PrinterList.Response", R"({"printer_data":[{"name":"A"},{"name":"B"}]})")));
    queue.Drain();
    EXPECT_EQ(Head<IPropertyInteger>("m_blocks_state").GetValue(), 0);
}

// The build processor reports a print's progress until it ends: only the end decides whether the blocks
// printed. A printer chosen meanwhile leaves the running print alone.
TEST_F(CalibrationTest, ReportsOfTheRunningPrintOrAnotherPrinterDecideNothing)
{
    Settings("", "X.gcode");
    Connect();
    Head<IPropertyAction>("m_print_calibration_parts").Invoke();
    ASSERT_NE(client.lastJob, nullptr);
    client.lastJob->Report(0.5f);
    EXPECT_EQ(Head<IPropertyInteger>("m_blocks_state").GetValue(), 1);
    ASSERT_TRUE(channel.Deliver(
        Json("DuzedIzirovora.PrinterList.Response", R"({"printer_data":[{"name":"A"},{"name":"B"}]})")));
    queue.Drain();
    EXPECT_EQ(Head<IPropertyInteger>("m_blocks_state").GetValue(), 1);
    // Selecting "A" sends a settings request of its own; clearing it leaves the list empty unless
    // the finish gets through.
    channel.Clear();
    Head<IPropertyAction>("m_finish_calibration").Invoke();
    EXPECT_TRUE(channel.sent.empty());
    // The job started before the selection changed, and its end still counts: the state goes from
    // 1 to 2.
    client.lastJob->Finish("");
    EXPECT_EQ(Head<IPropertyInteger>("m_blocks_state").GetValue(), 2);
}

// The finish and the chosen point name the selected printer.
TEST_F(CalibrationTest, TheFinishAndTheChosenPointNameTheSelectedPrinter)
{
    // The selection comes before the print, because choosing a printer afterwards would reset the
    // finished blocks and hold back the finish.
    ASSERT_TRUE(channel.Deliver(
        Json("DuzedIzirovora.PrinterList.Response", R"({"printer_data":[{"name":"Düse 2"},{"name":"Z"}]})")));
    queue.Drain();
    Settings(R"({"x":1,"y":2},{"x":3,"y":4})", "X.gcode");
    Connect();
    Head<IPropertyAction>("m_print_calibration_parts").Invoke();
    ASSERT_NE(client.lastJob, nullptr);
    client.lastJob->Finish("");
    channel.Clear();
    Head<IPropertyInteger>("m_x_index").SetValue(2);
    // 0 is a valid block and must be sent like any other index, not be taken for "nothing chosen".
    Head<IPropertyInteger>("m_y_index").SetValue(0);
    Head<IPropertyAction>("m_finish_calibration").Invoke();
    auto& first = dynamic_cast<IPropertyMap&>(*Platform<IPropertyList>("m_settings_list").At(0));
    dynamic_cast<IPropertyAction&>(*first.Get("m_select")).Invoke();
    EXPECT_EQ(channel.sent,
              (std::vector<std::string>{Json("Calibration.FinishCalibration.Request",
                                             R"({"printer_name":"Düse 2","x_index":2,"y_index":0})"),
                                        Json("Calibration.HeaderPosition.Adjust.Request",
                                             R"({"index":0,"printer_name":"Düse 2"})")}));
}

} // namespace
