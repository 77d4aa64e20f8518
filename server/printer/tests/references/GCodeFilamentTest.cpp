// Filament of real slicer output against Printrun's gcoder.
#include "ParseAndWait.h"
#include "server/printer/IGCodeFile.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace Fabrivo::Printer;

namespace
{
// Runs Printrun's gcoder in a Python child process and reads the one number it prints. -1 stands
// for a failure to start or to print a number; stderr is discarded, so a missing module shows up
// only as missing output.
double GcoderFilament(std::string const& path)
{
    std::string const command = std::string(TREV_PYTHON3) +
                                " -c \"import sys; sys.path.insert(0, '/usr/lib/python3/dist-packages'); "
                                "from printrun import gcoder; print(gcoder.GCode(open('" +
                                path + "')).filament_length)\" 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    double value = -1;
    if (std::fscanf(pipe, "%lf", &value) != 1)
        value = -1;
    ::pclose(pipe);
    return value;
}

double OurFilament(std::string const& path)
{
    auto file = CreateGCodeFile();
    PrinterTest::ParseAndWait(*file, path);
    // EXPECT records a failed parse without leaving the function, which ASSERT cannot do here
    // because the function returns a value, so the filament is returned either way.
    EXPECT_FALSE(file->ParseFailed());
    return file->GetFilament();
}

class SlicerFilament : public testing::TestWithParam<char const*>
{
};

TEST_P(SlicerFilament, WithinHalfAPercentOfGcoder)
{
    std::string const path = std::string(TREV_TESTDATA_DIR) + "/gcode/" + GetParam();
    double const theirs = GcoderFilament(path);
    if (theirs < 0)
        FAIL() << "Printrun's gcoder is not installed (bench/references/run.sh installs printcore)";
    double const ours = OurFilament(path);
    ASSERT_GT(theirs, 0);
    // The tolerance grows with the reference: 5 mm are allowed at 1000 mm.
    EXPECT_NEAR(ours, theirs, theirs * 0.005) << "ours " << ours << " mm, gcoder " << theirs << " mm";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SlicerFilament, testing::Values("cube_slic3r.gcode", "cube_stl2gcode.gcode"),
                         [](auto const& info) {
                             std::string name = info.param;
                             // gtest names take letters, digits and underscores, so the suffix
                             // goes: "cube_slic3r.gcode" gives "cube_slic3r".
                             return name.substr(0, name.find('.'));
                         });
} // namespace
