// Generated G-code read by Printrun's gcoder: every command line parses and the filament equals the job's.

#include "GenerateJobSupport.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
using namespace GenerateJobTest;
using Fabrivo::Server::JobGenerateFile;

// Runs the file-generating job on a small project for each case, then hands the written G-code to
// an external Python checker along with the filament amount from the job's last status. The empty
// subclass gives these cases a suite name of their own, apart from other tests built on the same
// fixture.
class GenerateJobGcoder : public GenerateJob
{
};

TEST_P(GenerateJobGcoder, WritesGCodeThatGcoderParsesWithTheJobsFilament)
{
    GenerateCase const& row = GetParam();
    Project project(row.secondNozzle);
    project.settings.printMode = row.printMode;
    std::string const gcode = TrevTest::ScratchPath("out.gcode");
    // An empty path stands for a case without a preview.
    std::string const preview = row.preview ? TrevTest::ScratchPath("preview.TrevQRX") : std::string();
    RecordingChannel channel;
    auto const statuses = RunJob(channel, std::make_unique<JobGenerateFile>(21, "gen", project.path, gcode, preview,
                                                                            project.settings, project.build.profiles));
    // Must come first: back() on an empty vector is undefined.
    ASSERT_FALSE(statuses.empty());
    // Stops here on failure, since the check below needs a finished file and the final filament
    // figure.
    ASSERT_EQ(statuses.back().status, Status::ECompletedSuccessfully) << statuses.back().error;
    // std::to_string keeps six decimals, so 12.5 is passed as 12.500000.
    auto const check = TrevTest::RunTool(std::string(TrevTestPython3()) + " " + FABRIVO_TEST_TOOLS +
                                         "/check_job_gcode.py '" + gcode + "' --height 20 --box 0,200,0,200 --filament " +
                                         std::to_string(statuses.back().filament) + " --gcoder");
    EXPECT_EQ(check.status, 0) << check.output;
    std::cout << check.output;
}

// The last argument names each test after its row, as in
// Cases/GenerateJobGcoder.<test>/CubePreview; names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, GenerateJobGcoder,
                         ::testing::Values(
                             // the cube alone on nozzle 1
                             GenerateCase{"Cube", false, 0, false},
                             // the cube with a print preview
                             GenerateCase{"CubePreview", false, 0, true},
                             // parts on both nozzles, each on its own
                             GenerateCase{"TwoNozzles", true, 1, false}),
                         [](auto const& info) { return std::string(info.param.name); });
} // namespace
