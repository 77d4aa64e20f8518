// Whole runs of the operator: openscad meshes on a 200 mm platform to a G-code file read back with
// Printrun's gcoder, and the failures and cancellation after slicing.

#include "BuildProcessingTestSupport.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <sstream>

namespace
{

using namespace BuildProcessingTest;

std::string const kBox = "0,200,0,200,0,200";

std::map<std::string, double> CheckGcode(std::string const& path)
{
    std::string const script = std::string(BUILDPROCESSING_TEST_DIR) + "/scripts/check_operator_gcode.py";
    auto const result = TrevTest::RunTool(std::string(TrevTestPython3()) + " '" + script + "' '" + path +
                                          "' --box " + kBox);
    std::map<std::string, double> figures;
    if (result.status == 2)
        return figures;
    EXPECT_EQ(result.status, 0) << result.output;
    std::istringstream in(result.output);
    std::string pair;
    while (in >> pair)
    {
        auto const eq = pair.find('=');
        if (eq != std::string::npos)
            figures[pair.substr(0, eq)] = std::stod(pair.substr(eq + 1));
    }
    return figures;
}

/// The mesh of an STL file, read into the build's database, placed as one instance.
TrevAM::PartInstance* AddStlPart(Build& build, std::string const& path, std::string const& name)
{
    MStlBase* mesh = build.database.AddStl();
    EXPECT_TRUE(TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStlMM(mesh, path)) << path;
    mesh->GetProperties().SetIsSupposedSolid(true);
    TrevAM::PartInstance* instance = build.platform->AddPartInstance(mesh);
    instance->SetName(name);
    return instance;
}

struct FixtureRow
{
    char const* name;
    char const* scad;
    double height; // millimetres
};

class OperateOpenScadPart : public ::testing::TestWithParam<FixtureRow>
{
};

TEST_P(OperateOpenScadPart, WritesGcodeThatGcoderReadsLayerByLayerInsideTheBox)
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

    auto figures = CheckGcode(gcode);
    if (figures.empty())
        GTEST_SKIP() << "Printrun's gcoder is not available";
    EXPECT_GT(figures["lines"], 100);
    EXPECT_EQ(figures["parsed"], figures["lines"]);
    EXPECT_EQ(figures["unparsed"], 0);
    EXPECT_EQ(figures["layers"], std::round(row.height / 0.2));
    EXPECT_NEAR(figures["zfirst"], 0.2, 1e-6);
    EXPECT_NEAR(figures["ztop"], row.height, 1e-6);
    EXPECT_EQ(figures["outside"], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, OperateOpenScadPart,
    ::testing::Values(FixtureRow{"cube", "translate([90, 90, 0]) cube(20);\n", 20.0},
                      FixtureRow{"bracket",
                                 "translate([70, 80, 0]) difference() {\n"
                                 "  union() { cube([40, 30, 4]); cube([40, 4, 25]); }\n"
                                 "  for (x = [10, 30]) translate([x, 17, -1]) cylinder(d = 5, h = 10, $fn = 32);\n"
                                 "  translate([20, -1, 16]) rotate([-90, 0, 0]) cylinder(d = 6, h = 10, $fn = 32);\n"
                                 "}\n",
                                 25.0}),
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
        std::string const text = "Failed to generate gcode file: Unknown error.";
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
    build.AddBoxPart("block", 40, 40, 0, 160, 160, 30);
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
    auto op = build.Operator(record, TrevTest::ScratchPath("out.gcode"));
    ASSERT_NO_THROW(op->Operate());
    auto const warnings = record->LogsAt(Handler::Warning);
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Nozzle index is not specified for one of the parts."), 3);
}

} // namespace
