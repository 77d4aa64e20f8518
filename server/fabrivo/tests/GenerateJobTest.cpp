#include "server/fabrivo/JobQueue.h"
#include "server/fabrivo/jobs/AbortLatch.h"
#include "server/fabrivo/jobs/ProjectJobs.h"
#include "server/fabrivo/jobs/SubJobGenerateGCode2.h"

#include "BuildProcessingTestSupport.h"
#include "FakePrinter.h"
#include "QueueTestSupport.h"
#include "GenerateJobSupport.h"
#include "ServerTestSupport.h"
#include "am/buildparams/fabrivo/TotalBuildProfile.h"
#include "am/qrxfileio/FileIO.h"
#include "common/logging/Logging.h"

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

namespace
{
using namespace GenerateJobTest;

using Fabrivo::Server::BuildSettings;
using Fabrivo::Server::JobGenerateFile;
using Fabrivo::Server::JobQueue;
using FabrivoTest::RecordingChannel;
using Status = TrevSDK::IPC::BP_Message_JobStatus;
namespace P = FabrivoBuildParameters::Properties;

TEST(BuildSettingsTest, SelectStoresOnlyTheFourKnownKeysExactly)
{
    struct Row
    {
        char const* key;
        std::string BuildSettings::*field; ///< the field set, or null for none
    };
    for (Row const row : {Row{"Fabrivo.ProfileSlice", &BuildSettings::slicingProfile},
                          Row{"Fabrivo.ProfileSupport", &BuildSettings::supportProfile},
                          Row{"Fabrivo.ProfileStrategy", &BuildSettings::strategyProfile},
                          Row{"fabrivo.profileslice", nullptr}, Row{"Fabrivo.Other", nullptr}}) {
        BuildSettings settings;
        settings.Select(row.key, "chosen");
        for (auto field : {&BuildSettings::slicingProfile, &BuildSettings::supportProfile,
                           &BuildSettings::strategyProfile, &BuildSettings::nozzle1Material,
                           &BuildSettings::nozzle2Material})
            EXPECT_EQ(settings.*field, field == row.field ? "chosen" : "") << row.key;
    }
    BuildSettings settings;
    settings.Select("Fabrivo.ProfileMaterial", "PLA");
    EXPECT_EQ(settings.nozzle1Material, "PLA");
    EXPECT_EQ(settings.nozzle2Material, "PLA");
    EXPECT_GT(settings.box[0][0], settings.box[0][1]); // a fresh box is empty
}


TEST_P(GenerateJob, WritesTheGCodeAndThePreviewOnlyWhenAsked)
{
    GenerateCase const& row = GetParam();
    Project project(row.secondNozzle);
    project.settings.printMode = row.printMode;
    std::string const gcode = TrevTest::ScratchPath("out.gcode");
    std::string const preview = row.preview ? TrevTest::ScratchPath("preview.TrevQRX") : std::string();
    RecordingChannel channel;
    auto const statuses = RunJob(channel, std::make_unique<JobGenerateFile>(21, "gen", project.path, gcode, preview,
                                                                            project.settings, project.build.profiles));
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().status, Status::ECompletedSuccessfully) << statuses.back().error;
    EXPECT_EQ(statuses.back().message, "Successfully generated GCode file.");
    double last = 0;
    for (auto const& s : statuses) {
        EXPECT_GE(s.progress, last) << s.message;
        last = s.progress;
        // Generation takes the job to 0.95, parsing from there to 1.
        EXPECT_LE(s.progress, 1.0) << s.message;
        if (s.message == "Parsing GCode.")
        {
            EXPECT_NEAR(s.progress, 0.95, 1e-6);
        }
    }
    EXPECT_GT(TrevTest::ReadBytes(gcode).size(), 1000u);
    // An independent reader finds the layers of the part and every move inside the box.
    auto const check = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + FABRIVO_TEST_TOOLS +
                                         "/check_job_gcode.py '" + gcode + "' --height 20 --box 0,200,0,200 --filament " +
                                         std::to_string(statuses.back().filament));
    EXPECT_EQ(check.status, 0) << check.output;
    std::cout << check.output;
    if (row.preview) {
        EXPECT_GT(TrevTest::ReadBytes(preview).size(), 0u);
    }
    // Without a preview path the slicing profiles of the copy are left alone: no file beside it.
    EXPECT_FALSE(project.build.profiles.GetSlicing().GetProfile("Slice")->ExportTrevQRXSlices);
}

INSTANTIATE_TEST_SUITE_P(Cases, GenerateJob,
                         ::testing::Values(
                             // the cube alone on nozzle 1
                             GenerateCase{"Cube", false, 0, false},
                             // the cube with a print preview
                             GenerateCase{"CubePreview", false, 0, true},
                             // parts on both nozzles, each on its own
                             GenerateCase{"TwoNozzles", true, 1, false}),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(GenerateJobFailures, NameTheCause)
{
    struct Row
    {
        char const* what;
        std::function<void(Project&)> change;
        char const* error; ///< the error text starts so
    };
    for (Row const& row : {
             Row{"missing project", [](Project& p) { p.path += ".absent"; }, "Failed reading project file"},
             Row{"nozzle 2 in mode 0", [](Project& p) { p.settings.printMode = 0; },
                 "All parts should use nozzle index 0"},
             Row{"missing material", [](Project& p) {
                     p.settings.printMode = 1;
                     p.settings.Select(P::ProfileMaterial, "Nope");
                 },
                 "The material profile \"Nope\""},
         }) {
        SCOPED_TRACE(row.what);
        Project project(true);
        row.change(project);
        RecordingChannel channel;
        auto const statuses =
            RunJob(channel, std::make_unique<JobGenerateFile>(22, "gen", project.path, TrevTest::ScratchPath("x.gcode"),
                                                              "", project.settings, project.build.profiles));
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back().status, Status::ECompletedWithFailure);
        EXPECT_EQ(statuses.back().message, "Job execution failed. ");
        EXPECT_EQ(statuses.back().error.rfind(row.error, 0), 0u) << statuses.back().error;
    }
    TrevSDK::Common::Logging::ClearLoggers();
}

TEST(GenerateJobAbort, AStepThatFailsAfterAStopEndsAsAbortedAndOtherwiseNamesItsCause)
{
    // A step of the operator that gives up once the job was asked to stop (its progress cancelled) fails
    // because of the stop: the job ends as aborted. Without a stop the same failure names its cause. The
    // 20 mm cube does not fit a 10 mm printer box, a failure that comes at once.
    for (bool stopped : {true, false})
    {
        SCOPED_TRACE(stopped ? "stopped" : "running");
        Project project(false);
        for (auto& axis : project.settings.box)
            axis[1] = 10;
        Fabrivo::Server::JobProgress job(23, "gen");
        Fabrivo::Server::SubJobProgress share(job, 1.0f, 0.0f);
        Fabrivo::Server::SubJobGenerateGCode2 step(share, project.path, TrevTest::ScratchPath("x.gcode"), "",
                                                   project.settings, project.build.profiles);
        std::string ended = "nothing";
        try
        {
            step.Generate(
                TrevSDK::Common::Logging::GetLogger("GenerateJobTest"),
                [](Fabrivo::Server::JobProgressMessage const&, Fabrivo::Server::JobProgress const&) {},
                [stopped] { return stopped; });
        }
        catch (Fabrivo::Server::AbortJobException const&)
        {
            ended = "aborted";
        }
        catch (std::exception const& error)
        {
            ended = error.what();
        }
        if (stopped)
            EXPECT_EQ(ended, "aborted");
        else
            EXPECT_EQ(ended.rfind("Part \"cube\" is larger than the build volume: 20 mm wide, 10 mm more", 0),
                      0u)
                << ended;
    }
    TrevSDK::Common::Logging::ClearLoggers();
}

/// Runs the generation step of `project` alone; gives "completed", "aborted" or the error text. With
/// `stopped` the stop is asked after the operator's last progress report: the abort check answers "go on"
/// right after each report and "stop" at every other call.
std::string GenerateAlone(Project& project, std::string const& gcode,
                          TrevSDK::Common::Logging::ILogger& logger, bool stopped = false)
{
    Fabrivo::Server::JobProgress job(26, "gen");
    Fabrivo::Server::SubJobProgress share(job, 1.0f, 0.0f);
    Fabrivo::Server::SubJobGenerateGCode2 step(share, project.path, gcode, "", project.settings,
                                               project.build.profiles);
    bool reported = false;
    try
    {
        step.Generate(
            logger,
            [&reported](Fabrivo::Server::JobProgressMessage const&, Fabrivo::Server::JobProgress const&) {
                reported = true;
            },
            [&reported, stopped] { return stopped && !std::exchange(reported, false); });
    }
    catch (Fabrivo::Server::AbortJobException const&)
    {
        return "aborted";
    }
    catch (std::exception const& error)
    {
        return error.what();
    }
    return "completed";
}

TEST(GenerateJobAbort, AStopAskedWhileTheOperatorRunsEndsTheStepAsAbortedThoughTheOperatorFinished)
{
    // The cube fits and no progress report is cancelled, so the operator finishes and writes its file;
    // the abort check asked afterwards decides.
    Project project(false);
    std::string const gcode = TrevTest::ScratchPath("stopped.gcode");
    EXPECT_EQ(GenerateAlone(project, gcode, TrevSDK::Common::Logging::GetLogger("GenerateJobTest"), true),
              "aborted");
    EXPECT_GT(TrevTest::ReadBytes(gcode).size(), 1000u);
    TrevSDK::Common::Logging::ClearLoggers();
}

TEST(GenerateJobAbort, AStopAnsweredOnceStaysAnsweredForEveryLaterQuestion)
{
    // The queue answers a cancel request once and forgets it; the step's reports, its error handler and
    // its end ask one after the other, and each must still hear "stop" after the first one did.
    struct Row
    {
        char const* name;
        std::vector<bool> check; ///< what the queue's check answers at its first, second, ... call
        std::vector<bool> heard; ///< what four questions through the latch hear
        std::size_t asked;       ///< how often the queue's check was called
    };
    for (Row const& row : {
             Row{"never asked to stop", {false, false, false, false}, {false, false, false, false}, 4},
             Row{"cancelled at the first report", {true, false, false, false}, {true, true, true, true}, 1},
             Row{"cancelled at the third report", {false, false, true, false}, {false, false, true, true}, 3},
         })
    {
        SCOPED_TRACE(row.name);
        std::size_t asked = 0;
        Fabrivo::Server::AbortLatch latch([&] { return row.check.at(asked++); });
        std::vector<bool> heard;
        for (int i = 0; i < 4; ++i)
            heard.push_back(latch());
        EXPECT_EQ(heard, row.heard);
        EXPECT_EQ(asked, row.asked);
    }
}

TEST(GenerateJobBox, EachAxisOfThePrintersBoxBoundsThatAxisOfThePart)
{
    // Each row narrows one axis of the box to less than the 20 mm cube; the room is maximum less minimum.
    struct Row
    {
        int axis;
        double minimum, maximum;
        char const* excess; ///< what the error says after its start
    };
    for (Row const& row : {
             Row{0, 10, 25, "20 mm wide, 5 mm more than the printer's 15 mm."},
             Row{1, 20, 36, "20 mm deep, 4 mm more than the printer's 16 mm."},
             Row{2, 30, 47, "20 mm tall, 3 mm more than the printer's 17 mm."},
         })
    {
        SCOPED_TRACE(row.excess);
        Project project(false);
        project.settings.box[row.axis][0] = row.minimum;
        project.settings.box[row.axis][1] = row.maximum;
        std::string const ended = GenerateAlone(project, TrevTest::ScratchPath("box.gcode"),
                                                TrevSDK::Common::Logging::GetLogger("GenerateJobTest"));
        EXPECT_EQ(ended, std::string("Part \"cube\" is larger than the build volume: ") + row.excess);
    }
    TrevSDK::Common::Logging::ClearLoggers();
}

TEST(GenerateJobLog, TheOperatorsLinesReachTheJobsLoggerAtTheirLevels)
{
    struct Row
    {
        char const* what;
        std::function<void(Project&, std::string&)> change;
        char const* ended;
        char const* line; ///< a logged line starts so
    };
    for (Row const& row : {
             Row{"a finished run", [](Project&, std::string&) {}, "completed",
                 "INFO:Gcode file generated successfully..."},
             Row{"a part larger than the box", [](Project& p, std::string&) { p.settings.box[0][1] = 10; },
                 "Part \"cube\" is larger", "WARNING:Part \"cube\" spans "},
             Row{"a G-code file that cannot be written",
                 [](Project&, std::string& gcode) { gcode = "/nonexistent-folder/out.gcode"; },
                 "Failed to generate gcode file: ", "ERROR:Failed to generate gcode file: "},
         })
    {
        SCOPED_TRACE(row.what);
        FabrivoTest::CapturingLogger log("GenerateJobLog");
        Project project(false);
        std::string gcode = TrevTest::ScratchPath("log.gcode");
        row.change(project, gcode);
        std::string const ended = GenerateAlone(project, gcode, log.Get());
        EXPECT_EQ(ended.rfind(row.ended, 0), 0u) << ended;
        bool found = false;
        for (auto const& line : log.Lines())
            found = found || line.rfind(row.line, 0) == 0;
        EXPECT_TRUE(found) << ::testing::PrintToString(log.Lines());
    }
    TrevSDK::Common::Logging::ClearLoggers();
}

TEST(GenerateJobPaths, AnEmptyGCodePathGoesToATemporaryFileThatIsStillParsed)
{
    Project project(false);
    JobGenerateFile job(24, "gen", project.path, "", "", project.settings, project.build.profiles);
    auto printer = Fabrivo::Printer::CreateNewPrinter();
    Fabrivo::Server::JobExecutionContext context{*printer, TrevSDK::Common::Logging::GetLogger("GenerateJobPaths")};
    std::vector<std::pair<std::string, double>> reports;
    int final = 0;
    job.Execute(
        context,
        [&](Fabrivo::Server::JobProgressMessage const& m, Fabrivo::Server::JobProgress const& p) {
            reports.emplace_back(m.GetStatus(), p.GetEstimatedExecutionTime());
        },
        [] { return false; }, [](Fabrivo::Server::JobType const&) {},
        [&](Fabrivo::Server::JobStatus const& s, Fabrivo::Server::JobType const& type) {
            final = s;
            EXPECT_EQ(type, TrevSDK::IPC::BP_Message_JobStart::EGenerateFile);
        });
    EXPECT_EQ(final, Status::ECompletedSuccessfully);
    ASSERT_FALSE(job.GetGCodePath().empty());
    EXPECT_GT(TrevTest::ReadBytes(job.GetGCodePath()).size(), 1000u);
    ASSERT_FALSE(reports.empty());
    EXPECT_GT(reports.back().second, 0); // the estimate of the parsed file
    TrevSDK::Common::Logging::ClearLoggers();
}

TEST(PrintProjectJob, GeneratesParsesAndPrintsThroughItsShares)
{
    PrinterTest::FakePrinter fake("fabrivo-print-project");
    Fabrivo::Printer::CommunicationTimings timings;
    timings.replyWaitMs = 20;
    timings.handshakeReadMs = 1000;
    auto printer = Fabrivo::Printer::CreateNewPrinter(Fabrivo::Printer::PortLocations{fake.Sys(), fake.Dev()}, timings);
    printer->SetVendorId(Fabrivo::Printer::EVendor::Marlin);
    printer->Connect(fake.Port(), 115200);
    for (int i = 0; i < 500 && printer->GetState() != Fabrivo::Printer::EState::Idle; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(printer->GetState(), Fabrivo::Printer::EState::Idle);

    Project project(false);
    RecordingChannel channel;
    auto const statuses = RunJob(channel,
                                 std::make_unique<Fabrivo::Server::JobPrintProject>(23, "print", project.path,
                                                                                    project.settings,
                                                                                    project.build.profiles),
                                 printer.get());
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back().status, Status::ECompletedSuccessfully) << statuses.back().error;
    EXPECT_EQ(statuses.back().message, "Succesfully printed project.");
    double last = 0;
    for (auto const& s : statuses) {
        EXPECT_GE(s.progress, last) << s.message;
        last = s.progress;
        // Each step stays inside its share: generation to 0.09, parsing to 0.1, printing to 1.
        if (s.message == "Parsing GCode.") {
            EXPECT_NEAR(s.progress, 0.09, 1e-6);
        }
        if (s.message == "Printing GCode .") {
            EXPECT_NEAR(s.progress, 0.1, 1e-6);
        }
        if (s.message == "Done printing file.") {
            EXPECT_NEAR(s.progress, 1.0, 1e-6);
        }
    }
    TrevSDK::Common::Logging::ClearLoggers();
}

} // namespace

namespace
{
/// The tools the G-code heats and waits for before it prints ("T0", "T1").
std::set<std::string> HeatedTools(std::string const& gcode)
{
    std::set<std::string> tools;
    std::istringstream in(gcode);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("M109 ", 0) != 0)
            continue;
        auto const at = line.find(" T");
        if (at != std::string::npos)
            tools.insert(line.substr(at + 1, 2));
    }
    return tools;
}

using ToolsOfKinds = std::map<std::string, std::set<std::string>>;

/// For each kind of toolpath the G-code names ("; CONTOUR", "; INFILL", ...), the tools that extrude it.
/// The printer starts on "T0".
ToolsOfKinds ExtrudingTools(std::string const& gcode)
{
    ToolsOfKinds kinds;
    std::string tool = "T0";
    std::string kind;
    std::istringstream in(gcode);
    for (std::string line; std::getline(in, line);)
    {
        if (line.size() == 2 && line[0] == 'T')
            tool = line;
        else if (line.rfind("; LAYER_NO", 0) == 0)
            kind.clear();
        else if (line.rfind("; ", 0) == 0)
            kind = line.substr(2);
        else if (!kind.empty() && line.rfind("G1 X", 0) == 0 && line.find(" E") != std::string::npos)
            kinds[kind].insert(tool);
    }
    return kinds;
}

/// Runs the whole generation job (numbered `id`) for `project` into `gcode`; fails fatally unless it
/// completes.
void RunGenerateJob(Project& project, std::string const& gcode, int id)
{
    RecordingChannel channel;
    auto const statuses =
        RunJob(channel, std::make_unique<JobGenerateFile>(id, "gen", project.path, gcode, "",
                                                          project.settings, project.build.profiles));
    ASSERT_FALSE(statuses.empty());
    ASSERT_EQ(statuses.back().status, Status::ECompletedSuccessfully) << statuses.back().error;
}

TEST(GenerateJobNozzles, ThePrintModeAndThePartsNozzlesChooseTheNozzlesThatPrint)
{
    struct Row
    {
        char const* what;
        bool secondPart; ///< a second part, on "Nozzle 2"
        char const* cubeNozzle;
        int printMode;
        std::set<std::string> heated;
        ToolsOfKinds extruding; ///< the tools of the contours, skins and infill
    };
    std::set<std::string> const first{"T0"}, second{"T1"}, both{"T0", "T1"};
    auto const all = [](std::set<std::string> const& tools) {
        return ToolsOfKinds{{"CONTOUR", tools}, {"DOWN", tools}, {"UP", tools}, {"INFILL", tools}};
    };
    auto const contoursAndSkins = [](std::set<std::string> const& outside,
                                     std::set<std::string> const& infill) {
        return ToolsOfKinds{{"CONTOUR", outside}, {"DOWN", outside}, {"UP", outside}, {"INFILL", infill}};
    };
    for (Row const& row : {
             Row{"mode 0, the property written in other letter case is nozzle 1", false, "nozzle 2", 0, first,
                 all(first)},
             Row{"mode 1, parts on both nozzles, each printed by its own", true, "Nozzle 1", 1, both,
                 all(both)},
             Row{"mode 1, every part on nozzle 2", false, "Nozzle 2", 1, second, all(second)},
             Row{"mode 3 uses both, whatever the parts say: the part on nozzle 2", false, "Nozzle 1", 3, both,
                 all(second)},
             Row{"mode 2: the part on nozzle 1", false, "Nozzle 2", 2, both, all(first)},
             Row{"mode 4: contours and skins on nozzle 1, infill on nozzle 2", false, "Nozzle 1", 4, both,
                 contoursAndSkins(first, second)},
             Row{"mode 5: contours and skins on nozzle 2, infill on nozzle 1", false, "Nozzle 1", 5, both,
                 contoursAndSkins(second, first)},
         })
    {
        SCOPED_TRACE(row.what);
        Project project(row.secondPart, row.cubeNozzle);
        project.settings.printMode = row.printMode;
        std::string const gcode = TrevTest::ScratchPath("nozzles.gcode");
        ASSERT_NO_FATAL_FAILURE(RunGenerateJob(project, gcode, 24));
        std::string const text = TrevTest::ReadBytes(gcode);
        EXPECT_EQ(HeatedTools(text), row.heated);
        EXPECT_EQ(ExtrudingTools(text), row.extruding);
    }
    TrevSDK::Common::Logging::ClearLoggers();
}
TEST(GenerateJobNozzles, EachActiveNozzleHeatsToTheTemperatureOfItsOwnMaterial)
{
    Project project(true);
    project.settings.printMode = 1;
    project.build.profiles.GetMaterial().GetProfile("Mat", true)->ExtrusionTemperature = 195;
    project.build.profiles.GetMaterial().GetProfile("Mat2", true)->ExtrusionTemperature = 230;
    project.settings.nozzle2Material = "Mat2";
    std::string const gcode = TrevTest::ScratchPath("temperatures.gcode");
    ASSERT_NO_FATAL_FAILURE(RunGenerateJob(project, gcode, 24));
    std::set<std::string> waits;
    std::istringstream in(TrevTest::ReadBytes(gcode));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("M109 ", 0) == 0)
            waits.insert(line);
    EXPECT_EQ(waits, (std::set<std::string>{"M109 S195 T0", "M109 S230 T1"}));
    TrevSDK::Common::Logging::ClearLoggers();
}

TEST(GenerateJobBed, TheMaterialsFirstLayerBedPointsHeatTheBedAndKeepTheBedLinesOfTheStartCode)
{
    using DataPoint = FabrivoBuildParameters::BedTemperatureControl::DataPoint;
    struct Row
    {
        char const* what;
        std::vector<DataPoint> points;
        std::set<std::string> heating; ///< the bed lines of the header the job writes without a start code
        bool bedLines;                 ///< the start code's "{IF_BED}" line is kept
    };
    int made = 0;
    for (Row const& row : {
             Row{"a point on the first layer", {DataPoint(70, 0, true)}, {"M140 S70", "M190 S70"}, true},
             Row{"the hottest first-layer point",
                 {DataPoint(55, 0, true), DataPoint(65, 0, true)},
                 {"M140 S65", "M190 S65"},
                 true},
             Row{"a bed heated only later on: no first-layer temperature, no bed lines",
                 {DataPoint(70, 50, true)},
                 {"M140 S0", "M190 S0"},
                 false},
             Row{"no point: no heated bed", {}, {}, false},
             Row{"points of 0 degrees only: no heated bed",
                 {DataPoint(0, 0, true), DataPoint(0, 50, true)},
                 {},
                 false},
         })
    {
        SCOPED_TRACE(row.what);
        auto const generate = [&](std::vector<std::string> const& startCode) {
            Project project(false);
            project.build.profiles.GetMachineSettings().CustomCodes.StartCode = startCode;
            project.build.profiles.GetMaterial().GetProfile("Mat", true)->BedTemperatureControl.DataPoints =
                row.points;
            std::string const gcode = TrevTest::ScratchPath("bed-" + std::to_string(++made) + ".gcode");
            RunGenerateJob(project, gcode, 25); // a failure here still reads what was written
            return TrevTest::ReadBytes(gcode);
        };
        std::set<std::string> heating;
        std::istringstream header(generate({}));
        for (std::string line; std::getline(header, line) && line != "; LAYER_NO 1";)
            if (line.rfind("M140 ", 0) == 0 || line.rfind("M190 ", 0) == 0)
                heating.insert(line);
        EXPECT_EQ(heating, row.heating);
        std::string const custom = generate({"M117 start", "{IF_BED}M117 bed heating"});
        EXPECT_NE(custom.find("M117 start\n"), std::string::npos);
        EXPECT_EQ(custom.find("M117 bed heating\n") != std::string::npos, row.bedLines);
        EXPECT_EQ(custom.find("{IF_BED}"), std::string::npos);
    }
    TrevSDK::Common::Logging::ClearLoggers();
}
} // namespace
