// Whole runs of the operator on openscad meshes read back with Printrun's gcoder: every line parses, the
// layers and heights are those of the part and every move stays in the platform's box.

#include "OpenScadPartRuns.h"

#include <cmath>
#include <map>
#include <sstream>

namespace
{

using namespace BuildProcessingTest;

std::string const kBox = "0,200,0,200,0,200";

// Runs the checking script and collects the name=value words of its output. An empty map means
// that the script ended with status 2, which the caller reports as gcoder not being available.
std::map<std::string, double> CheckGcode(std::string const& path)
{
    std::string const script = std::string(BUILDPROCESSING_TEST_DIR) + "/scripts/check_operator_gcode.py";
    auto const result = TrevTest::RunTool(std::string(TrevTestPython3()) + " '" + script + "' '" + path +
                                          "' --box " + kBox);
    std::map<std::string, double> figures;
    // This has to come before the check for status 0, so that a missing gcoder is not also
    // reported as a bad file.
    if (result.status == 2)
        return figures;
    EXPECT_EQ(result.status, 0) << result.output;
    std::istringstream in(result.output);
    std::string pair;
    while (in >> pair)
    {
        // Words without an equals sign are skipped. The text behind the sign must start with a
        // number, or std::stod throws.
        auto const eq = pair.find('=');
        if (eq != std::string::npos)
            figures[pair.substr(0, eq)] = std::stod(pair.substr(eq + 1));
    }
    return figures;
}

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

    auto figures = CheckGcode(gcode);
    if (figures.empty())
        FAIL() << "Printrun's gcoder is not available (bench/references/run.sh installs printcore)";
    EXPECT_GT(figures["lines"], 100);
    EXPECT_EQ(figures["parsed"], figures["lines"]);
    EXPECT_EQ(figures["unparsed"], 0);
    // Rounding is needed because the quotient can fall just short of a whole number: 0.6 / 0.2
    // gives 2.9999999999999996 in doubles, which stands for 3 layers.
    EXPECT_EQ(figures["layers"], std::round(row.height / 0.2));
    EXPECT_NEAR(figures["zfirst"], 0.2, 1e-6);
    EXPECT_NEAR(figures["ztop"], row.height, 1e-6);
    EXPECT_EQ(figures["outside"], 0);
}

// The fixture's name becomes part of the test name, so it must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, OperateOpenScadPart, ::testing::ValuesIn(kOpenScadParts),
                         [](auto const& info) { return std::string(info.param.name); });

} // namespace
