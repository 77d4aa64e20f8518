// Whole runs of the operator: openscad meshes on a 200 mm platform to a G-code file, and the failures and
// cancellation after slicing.

#include "BuildProcessingTestSupport.h"
#include "OpenScadPartRuns.h"

#include "am/build/OperatorExportGcode.h"
#include "slices/processing/M2DSliceOperatorOffsetCorrector.h"
#include "slices/slicedata/M2DSlice.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <map>
#include <sstream>

namespace
{

using namespace BuildProcessingTest;

// The G-code the build's operator writes to a scratch file of that name; a throw or an error fails the test
// and gives no text.
std::string GcodeOf(Build& build, std::string const& name)
{
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath(name);
    auto op = build.Operator(record, gcode);
    try
    {
        op->Operate();
    }
    catch (...)
    {
        ADD_FAILURE() << "the operator threw" << (record->errors.empty() ? "" : ": " + record->errors[0]);
        return {};
    }
    if (!record->errors.empty())
    {
        ADD_FAILURE() << record->errors[0];
        return {};
    }
    return TrevTest::ReadBytes(gcode);
}

TEST_P(OperateOpenScadPart, WritesGcodeWithoutErrorsAndWithRisingProgress)
{
    FixtureRow const& row = GetParam();
    std::string const stl = OpenScadStl(row.name, row.scad);
    if (stl.empty())
        GTEST_SKIP() << "openscad is not available";

    Build build;
    AddStlPart(build, stl, row.name);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("out.gcode");
    auto op = build.Operator(record, gcode);
    ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
    EXPECT_TRUE(record->errors.empty());
    EXPECT_TRUE(record->LogsAt(Handler::Error).empty());
    auto const info = record->LogsAt(Handler::Info);
    EXPECT_EQ(info, (std::vector<std::string>{"Exporting gcode files...", "Gcode file generated successfully..."}));
    ASSERT_EQ(op->GetBuildInstances().size(), 1u);
    // the part slices are gone once the toolpaths are made
    EXPECT_TRUE(op->GetBuildInstances()[0]->m_sliceStacks.empty());

    // whatever progress came lies in slicing (0.15 .. 0.60) and toolpaths (0.6 .. 0.9), rising
    for (std::size_t i = 0; i < record->progress.size(); ++i)
    {
        EXPECT_GE(record->progress[i].second, 0.15f);
        EXPECT_LE(record->progress[i].second, 0.9f + 1e-6f);
        if (i > 0)
        {
            EXPECT_GE(record->progress[i].second, record->progress[i - 1].second);
        }
    }
    EXPECT_GT(TrevTest::ReadBytes(gcode).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, OperateOpenScadPart, ::testing::ValuesIn(kOpenScadParts),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(OperateFailures, AWriteFailureIsLoggedOnceAndHandledAndLeavesNoFile)
{
    // The child may write only a few kilobytes, so the G-code writer fails on a full file.
    Build build;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 20);
    std::string const gcode = TrevTest::ScratchPath("limited.gcode");
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = 16384;
        setrlimit(RLIMIT_FSIZE, &limit);
        auto record = std::make_shared<Record>();
        auto op = build.Operator(record, gcode);
        int code = 0;
        try
        {
            op->Operate();
            code |= 1; // HandleError did not throw
        }
        catch (Failure const&)
        {
        }
        std::string const text = "Failed to generate gcode file: The G-code file \"" + gcode +
                                 "\" could not be written (is its folder writable, is the disk full?).";
        if (record->LogsAt(Handler::Error) != std::vector<std::string>{text})
            code |= 2;
        if (record->errors != std::vector<std::string>{text})
            code |= 4;
        if (record->LogsAt(Handler::Info) != std::vector<std::string>{"Exporting gcode files..."})
            code |= 8;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no failure, 2: level-1 log, 4: HandleError, 8: success message";
    EXPECT_FALSE(std::ifstream(gcode).good());
}

TEST(OperateFailures, APlatformWithoutPrintablePartsFailsBeforeCountingLayers)
{
    Build build;
    std::shared_ptr<TrevAM::UniquePart> empty = build.database.AddUniquePart();
    empty->SetStl(nullptr, false);
    build.platform->AddPartInstance(empty);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("out.gcode");
    auto op = build.Operator(record, gcode);
    EXPECT_THROW(op->Operate(), Failure);
    std::string const text = "Failed to generate gcode file: No printable part on the platform.";
    EXPECT_EQ(record->LogsAt(Handler::Warning), std::vector<std::string>{"Found an invalid part on the given platform."});
    EXPECT_EQ(record->LogsAt(Handler::Error), std::vector<std::string>{text});
    EXPECT_EQ(record->errors, std::vector<std::string>{text});
    EXPECT_FALSE(std::ifstream(gcode).good());
}

TEST(OperateFailures, APartThinnerThanTheFirstLayerIsNamedAndTheRunSaysNoLayersWereDetected)
{
    Build build;
    build.AddBoxPart("plate", 90, 90, 0, 110, 110, 0.1);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("plate.gcode");
    auto op = build.Operator(record, gcode);
    EXPECT_THROW(op->Operate(), Failure);
    std::string const thin =
        "Part \"plate\" is 0.100 mm high, thinner than the first layer (0.200 mm): it gives no layer.";
    auto const warnings = record->LogsAt(Handler::Warning);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), thin), warnings.end());
    ASSERT_EQ(record->errors.size(), 1u);
    EXPECT_EQ(record->errors[0].rfind("Failed to generate gcode file: No layers were detected", 0), 0u)
        << record->errors[0];
    EXPECT_FALSE(std::ifstream(gcode).good());
}

TEST(OperateFailures, AThinPartBesideAPrintablePartIsLeftOutWithAWarning)
{
    Build build;
    build.AddBoxPart("plate", 20, 20, 0, 40, 40, 0.1);
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 2);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("two.gcode");
    auto op = build.Operator(record, gcode);
    EXPECT_NO_THROW(op->Operate());
    EXPECT_TRUE(record->errors.empty());
    auto const warnings = record->LogsAt(Handler::Warning);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](std::string const& w) { return w.rfind("Part \"plate\" is 0.100 mm high", 0) == 0; }),
              1);
    EXPECT_TRUE(std::ifstream(gcode).good());
}

TEST(ExportGcode, EveryRefusalHasAReason)
{
    FDMProcessing::OperatorExportGcode exporter;
    EXPECT_FALSE(exporter.WriteFile(TrevTest::ScratchPath("none.gcode")));
    EXPECT_EQ(exporter.GetError(), "There is no build project to write.");
    FDMProcessing::BuildProject empty;
    exporter.SetProject(&empty);
    EXPECT_FALSE(exporter.WriteFile(TrevTest::ScratchPath("none.gcode")));
    EXPECT_EQ(exporter.GetError().rfind("No layers were detected", 0), 0u) << exporter.GetError();
}

TEST(OperateFailures, TheMissingPreviewFileFailsTheRunNamingItsPath)
{
    Build build;
    build.Slicing().ExportTrevQRXSlices = true;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 4);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("out.gcode");
    std::string const preview = TrevTest::ScratchPath("no-such-folder/preview.TrevQRX");
    auto op = build.Operator(record, gcode);
    op->SetOutputTrevQRXSlicesFilePath(preview);
    EXPECT_THROW(op->Operate(), Failure);
    std::string const text = "Failed to generate gcode file: The print preview file could not be written: " + preview;
    EXPECT_EQ(record->errors, std::vector<std::string>{text});
    EXPECT_EQ(record->LogsAt(Handler::Error), std::vector<std::string>{text});
    EXPECT_TRUE(std::ifstream(gcode).good()); // the G-code came first
}

TEST(OperateFailures, WithoutAPreviewPathTheRunWarnsAndSucceeds)
{
    Build build;
    build.Slicing().ExportTrevQRXSlices = true;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 4);
    auto record = std::make_shared<Record>();
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    ASSERT_NO_THROW(op->Operate());
    auto const warnings = record->LogsAt(Handler::Warning);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "No file path for TrevQRX slices is specified."),
              warnings.end());
    EXPECT_EQ(record->LogsAt(Handler::Info).back(), "Gcode file generated successfully...");
}

TEST(OperateCancellation, CancellingDuringToolpathsEndsSilentlyWithoutFile)
{
    // Progress reaches the handler at most every 100 ms; a part this large keeps the toolpath step
    // busy for several reports.
    Build build;
    build.AddBoxPart("block", 40, 40, 0, 160, 160, 150);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("out.gcode");
    auto op = build.Operator(record, gcode);
    // Answers false at the first report of the toolpath step.
    record->cancelText = "Exporting gcode file";
    ASSERT_NO_THROW(op->Operate());
    bool const asked = std::any_of(record->progress.begin(), record->progress.end(),
                                   [](auto const& p) { return p.first == "Exporting gcode file"; });
    if (!asked)
        GTEST_SKIP() << "the toolpath step finished before its first progress report";
    EXPECT_TRUE(record->errors.empty());
    EXPECT_TRUE(record->LogsAt(Handler::Error).empty());
    EXPECT_EQ(record->LogsAt(Handler::Info), std::vector<std::string>{"Exporting gcode files..."});
    EXPECT_FALSE(record->LogsAt(Handler::Debug).empty());
    EXPECT_FALSE(std::ifstream(gcode).good());
}

TEST(OperateNozzles, APartWithoutAValidNozzleNameIsWarnedAbout)
{
    Build build;
    char const* names[] = {"Nozzle 2", "nozzle 2", "", nullptr};
    int i = 0;
    for (char const* name : names)
    {
        TrevAM::PartInstance* part = build.AddBoxPart("part", 20 + 40 * i, 20, 0, 40 + 40 * i, 40, 2);
        if (name != nullptr)
            part->GetQRXProperties()->SetProperty<std::string>(FabrivoBuildParameters::Properties::SelectedNozzle,
                                                               name);
        ++i;
    }
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("out.gcode");
    auto op = build.Operator(record, gcode);
    ASSERT_NO_THROW(op->Operate());
    auto const warnings = record->LogsAt(Handler::Warning);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Nozzle index is not specified for one of the parts."), 3);

    // Only the part named "Nozzle 2" (x 20 .. 40 mm) is printed by the second nozzle (T1).
    std::istringstream lines(TrevTest::ReadBytes(gcode));
    std::string line;
    std::string tool = "T0";
    std::map<std::string, std::pair<double, double>> extent; // x range of the extruding moves per tool
    while (std::getline(lines, line))
    {
        if (line == "T0" || line == "T1")
            tool = line;
        std::size_t const x = line.find(" X");
        if (line.rfind("G1 ", 0) != 0 || x == std::string::npos || line.find(" E") == std::string::npos)
            continue;
        double const at = std::stod(line.substr(x + 2));
        auto [it, added] = extent.emplace(tool, std::make_pair(at, at));
        it->second.first = std::min(it->second.first, at);
        it->second.second = std::max(it->second.second, at);
    }
    ASSERT_EQ(extent.size(), 2u);
    EXPECT_GE(extent["T1"].first, 19.0);
    EXPECT_LE(extent["T1"].second, 41.0);
    EXPECT_GE(extent["T0"].first, 59.0);
}

// With both nozzles in use and the strategy's tower switched on, a tower is printed 10 mm left of the
// part (x 60 .. 80 mm for a part at x 90 .. 110 mm); switched off, nothing is printed there.
TEST(OperateTower, TheTowerIsPrintedBesideThePartsWhenTheStrategyAsksForIt)
{
    for (bool const tower : {false, true})
    {
        SCOPED_TRACE(tower ? "tower" : "no tower");
        Build build;
        build.nozzles.UseNozzle2 = true;
        build.profiles.GetStrategy().GetProfile("Strategy", true)->AuxiliaryStructure.Enabled = tower;
        build.AddBoxPart("cube", 90, 90, 0, 110, 110, 2);
        std::istringstream lines(GcodeOf(build, "tower.gcode"));
        std::string line;
        std::size_t beside = 0;
        while (std::getline(lines, line))
        {
            std::size_t const x = line.find(" X");
            if (line.rfind("G1 ", 0) != 0 || x == std::string::npos || line.find(" E") == std::string::npos)
                continue;
            double const at = std::stod(line.substr(x + 2));
            if (at < 85)
            {
                ++beside;
                EXPECT_GE(at, 59.0) << line;
                EXPECT_LE(at, 81.0) << line;
            }
        }
        EXPECT_EQ(beside > 0, tower);
    }
}

// A run leaves the FDM medial-axis factory installed as the offset corrector's default: a corrector given
// no calculator of its own can work afterwards, though it could not before.
TEST(OperateToolpaths, LeaveTheMedialAxisFactoryAsTheOffsetCorrectorsDefault)
{
    M2DSliceOperatorOffsetCorrector::SetDefaultMedialAxisCalculatorFactory({});
    M2DSliceContourLayer square;
    M2DSliceContour* c = square.CreateNewContour(M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
    for (auto const& [x, y] : std::vector<std::pair<long, long>>{{0, 0}, {Mm(10), 0}, {Mm(10), Mm(10)}, {0, Mm(10)}})
        c->AppendPoint(x, y);
    c->SetClosed(true);
    c->SetOuter(true);
    square.AppendContour(c);
    M2DSliceOperatorOffsetCorrector::Parameters parameters;
    parameters.offsetDistance = Mm(0.2);
    auto const corrects = [&] {
        M2DSliceOperatorOffsetCorrector corrector;
        corrector.SetParameters(parameters);
        corrector.SetBorderOriginal(square);
        return corrector.Operate();
    };
    EXPECT_FALSE(corrects());

    Build build;
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 1);
    EXPECT_FALSE(GcodeOf(build, "medial.gcode").empty());
    EXPECT_TRUE(corrects());
}

// A fan point at half the build's layers turns the fan on at layer 5 of a 2 mm part in 0.2 mm layers: the
// build's layer count reaches the material's per-layer codes.
TEST(OperateLayers, TheFanFollowsTheBuildsLayerCount)
{
    Build build;
    FabrivoBuildParameters::FanControl::DataPoint half;
    half.FanSpeed = 100;
    half.FanLayer = 50;
    build.profiles.GetMaterial()
        .GetProfile(build.nozzles.Nozzle1Material, true)
        ->CoolingStrategy.FanControl.DataPoints = {half};
    build.AddBoxPart("cube", 90, 90, 0, 110, 110, 2);
    std::istringstream lines(GcodeOf(build, "fan.gcode"));
    std::string line;
    int layer = 0;
    std::vector<int> fanOn; // the layers at whose start the fan goes on
    while (std::getline(lines, line))
    {
        if (line.rfind("; LAYER_NO ", 0) == 0)
            layer = std::stoi(line.substr(11));
        if (line == "M106 S255")
            fanOn.push_back(layer);
    }
    EXPECT_EQ(fanOn, std::vector<int>{5});
}

// Support is made over the whole build when the support profile asks for it, and so printed after the parts
// of its layer: in layer 2 the low block comes first, then the support under the raised one.
TEST(OperateSupport, SupportOverTheWholeBuildFollowsThePartsOfItsLayer)
{
    Build build;
    build.profiles.GetSupport().GetProfile("Support", true)->Supports.Enabled = true;
    build.AddBoxPart("raised", 20, 20, 4, 40, 40, 6);
    build.AddBoxPart("low", 90, 90, 0, 110, 110, 1);
    std::istringstream lines(GcodeOf(build, "support.gcode"));
    std::string line;
    int layer = 0;
    std::vector<double> xs; // of the extruding moves of layer 2, in order
    while (std::getline(lines, line))
    {
        if (line.rfind("; LAYER_NO ", 0) == 0)
            layer = std::stoi(line.substr(11));
        std::size_t const x = line.find(" X");
        if (layer != 2 || line.rfind("G1 ", 0) != 0 || x == std::string::npos ||
            line.find(" E") == std::string::npos)
            continue;
        xs.push_back(std::stod(line.substr(x + 2)));
    }
    ASSERT_FALSE(xs.empty());
    EXPECT_GE(xs.front(), 89.0);
    EXPECT_LE(xs.back(), 41.0); // the support under the raised block is there, last
}

// On a two-nozzle print whose second material idles, the switch away from that nozzle parks at the park
// position: the middle of the lower side of the parts' rectangle, 10 mm out (80, 20).
TEST(OperateNozzles, TheIdleNozzleParksAtThePlatformsParkPosition)
{
    Build build;
    build.nozzles.UseNozzle2 = true;
    build.nozzles.Nozzle2Material = "PETG";
    build.profiles.GetMaterial().GetProfile("PETG", true)->IdleOverride.Enabled = true;
    build.AddBoxPart("first", 40, 30, 0, 70, 70, 1);
    TrevAM::PartInstance* second = build.AddBoxPart("second", 90, 30, 0, 120, 70, 1);
    second->GetQRXProperties()->SetProperty<std::string>(FabrivoBuildParameters::Properties::SelectedNozzle,
                                                         "Nozzle 2");
    std::istringstream lines(GcodeOf(build, "park.gcode"));
    std::string line, previous;
    std::size_t parks = 0;
    while (std::getline(lines, line))
    {
        // the park move is the travel just before the change to the idling nozzle
        if (line == "T1" && previous.rfind("G0 X", 0) == 0)
        {
            ++parks;
            EXPECT_EQ(previous.substr(0, previous.find(" F")), "G0 X80 Y20") << previous;
        }
        previous = line;
    }
    EXPECT_GT(parks, 0u);
}

struct MovesRow
{
    char const* what;
    double x0, y0;     // the 10 mm cube's corner on the 200 mm platform, millimetres
    bool skirt;        // a skirt 3 mm around the part
    bool abort;        // AbortOnOutOfbounds
    char const* error; // how the run's failure starts; null: the file is written
};

class MovesOnPlatform : public ::testing::TestWithParam<MovesRow>
{
};

TEST_P(MovesOnPlatform, AMoveOffThePlatformFailsTheRunAndKeepsTheFileThere)
{
    MovesRow const& row = GetParam();
    Build build;
    build.Slicing().advanced.abortOnOutOfBounds = row.abort;
    auto& skirt = build.profiles.GetSupport().GetProfile("Support", true)->Skirt;
    skirt.Enabled = row.skirt;
    skirt.Extension = Mm(3);
    build.AddBoxPart("corner", row.x0, row.y0, 0, row.x0 + 10, row.y0 + 10, 2);
    auto record = std::make_shared<Record>();
    std::string const gcode = TrevTest::ScratchPath("moves.gcode");
    std::string const before = "; the G-code of an earlier export\n";
    std::ofstream(gcode) << before;
    auto op = build.Operator(record, gcode);
    if (row.error == nullptr)
    {
        ASSERT_NO_THROW(op->Operate()) << (record->errors.empty() ? "" : record->errors[0]);
        EXPECT_NE(TrevTest::ReadBytes(gcode), before);
        return;
    }
    EXPECT_THROW(op->Operate(), Failure);
    ASSERT_EQ(record->errors.size(), 1u);
    EXPECT_EQ(record->errors[0].rfind(row.error, 0), 0u) << record->errors[0];
    EXPECT_NE(record->errors[0].find("; the platform spans x 0.000 to 200.000, y 0.000 to 200.000 mm."),
              std::string::npos)
        << record->errors[0];
    EXPECT_EQ(TrevTest::ReadBytes(gcode), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MovesOnPlatform,
    ::testing::Values(
        // the part fits, its skirt does not
        MovesRow{"skirt off the corner", 0, 0, true, true,
                 "Failed to generate gcode file: The G-code would move outside the platform: the skirt goes to X "},
        MovesRow{"skirt off the far corner", 190, 190, true, true,
                 "Failed to generate gcode file: The G-code would move outside the platform: the skirt goes to X "},
        MovesRow{"skirt inside", 50, 50, true, true, nullptr},
        MovesRow{"the part alone at the corner", 0, 0, false, true, nullptr},
        MovesRow{"skirt off the corner, not asked", 0, 0, true, false, nullptr}),
    [](auto const& info) {
        std::string name = info.param.what;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

} // namespace
