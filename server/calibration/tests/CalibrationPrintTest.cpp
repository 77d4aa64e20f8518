#include "server/calibration/CalibrationPrint.h"

#include "server/printer/PrinterDatabase.h"
#include "testsupport/RowName.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>

namespace
{

using Fabrivo::Calibration::CalibrationLine;
using Fabrivo::Printer::PrinterData;

std::map<std::string, PrinterData> BuiltIn()
{
    std::map<std::string, PrinterData> printers;
    Fabrivo::Printer::OemSpecifics::GetPrinters(printers);
    return printers;
}

struct Move
{
    int tool;
    double x, y, z, e;
    bool extrudes;
    double length; ///< from the move before, in X and Y
    double extruded;
};

/// The moves of a G-code text as a printer follows them: the tool selected, absolute X and Y, and whether the
/// move extrudes (E above the last E since its reset).
std::vector<Move> Moves(std::string const& text, std::vector<std::string>& commands)
{
    std::vector<Move> moves;
    std::istringstream in(text);
    std::string line;
    int tool = -1;
    double x = 0, y = 0, z = 0, e = 0;
    std::regex const word("([A-Z])(-?[0-9.]+)");
    while (std::getline(in, line))
    {
        line = line.substr(0, line.find(';'));
        if (line.empty())
            continue;
        commands.push_back(line);
        if (line[0] == 'T')
            tool = std::stoi(line.substr(1));
        if (line.rfind("G92", 0) == 0)
            e = 0;
        if (line.rfind("G0 ", 0) != 0 && line.rfind("G1 ", 0) != 0)
            continue;
        bool moved = false;
        double const fromX = x, fromY = y;
        double newE = e;
        for (std::sregex_iterator m(line.begin(), line.end(), word), end; m != end; ++m)
        {
            double const v = std::stod((*m)[2]);
            if ((*m)[1] == "X")
                x = v, moved = true;
            if ((*m)[1] == "Y")
                y = v, moved = true;
            if ((*m)[1] == "Z")
                z = v;
            if ((*m)[1] == "E")
                newE = v;
        }
        if (moved)
            moves.push_back({tool, x, y, z, newE, newE > e + 1e-6, std::hypot(x - fromX, y - fromY), newE - e});
        e = newE;
    }
    return moves;
}

struct PrinterRow
{
    char const* what;
    char const* name;
    char const* xSteps; ///< the file's header line of the steps
    char const* ySteps;
};

class CalibrationPrintOfABuiltInPrinter : public ::testing::TestWithParam<PrinterRow>
{
};

// What the second nozzle draws in a block is the first nozzle's lines moved by that block's step in
// millimetres, along the block's direction: the block whose lines meet names the step that corrects the
// offset. Every line is drawn by the nozzle it belongs to, inside the platform.
TEST_P(CalibrationPrintOfABuiltInPrinter, TheSecondNozzlesLinesAreTheFirstsShiftedByEachBlocksStep)
{
    PrinterData const printer = BuiltIn().at(GetParam().name);
    std::vector<CalibrationLine> const lines = Fabrivo::Calibration::CalibrationLines(printer);
    ASSERT_EQ(lines.size(), 2u * 2u * 7u * 4u) << "two nozzles, two directions, seven blocks of four lines";
    std::size_t const half = lines.size() / 2;
    for (std::size_t i = 0; i < half; ++i)
    {
        CalibrationLine const& first = lines[i];
        CalibrationLine const& second = lines[half + i];
        ASSERT_EQ(first.nozzle, 0);
        ASSERT_EQ(second.nozzle, 1);
        std::size_t const block = i / 8; // four lines of each direction per block
        bool const xDirection = i % 2 == 0;
        double const step =
            (xDirection ? printer.headCalibration.stepsX : printer.headCalibration.stepsY)[block];
        double const shift = step / 66.67;
        if (xDirection)
        {
            EXPECT_NEAR(second.x1 - first.x1, shift, 1e-4) << "block " << block;
            EXPECT_NEAR(second.y1, first.y2, 1e-9) << "the second nozzle continues the line";
        }
        else
        {
            EXPECT_NEAR(second.y1 - first.y1, shift, 1e-4) << "block " << block;
            EXPECT_NEAR(second.x1, first.x2, 1e-9);
        }
        for (CalibrationLine const* l : {&first, &second})
            for (auto [x, y] : {std::pair{l->x1, l->y1}, std::pair{l->x2, l->y2}})
            {
                EXPECT_GE(x, printer.boundingBox[0]);
                EXPECT_LE(x, printer.boundingBox[1]);
                EXPECT_GE(y, printer.boundingBox[2]);
                EXPECT_LE(y, printer.boundingBox[3]);
            }
    }
}

// The first nozzle's pattern stands in the middle of the platform: the X row of seven blocks (four lines
// 5 mm apart, blocks 20 mm apart: 135 mm) at the front, the Y column 10 mm right of the row's last line and
// 30 mm behind the row's front, each line 10 mm long, so 165 mm each way.
TEST_P(CalibrationPrintOfABuiltInPrinter, TheFirstNozzlesPatternIsCentredWithTheColumnBesideTheRow)
{
    PrinterData const printer = BuiltIn().at(GetParam().name);
    std::vector<CalibrationLine> const lines = Fabrivo::Calibration::CalibrationLines(printer);
    ASSERT_EQ(lines.size(), 112u);
    double const left = (printer.boundingBox[0] + printer.boundingBox[1]) / 2 - 82.5;
    double const front = (printer.boundingBox[2] + printer.boundingBox[3]) / 2 - 82.5;
    for (std::size_t i = 0; i < 56; ++i)
    {
        CalibrationLine const& l = lines[i];
        double const along = 20.0 * double(i / 8) + 5.0 * double(i % 8 / 2);
        bool const xDirection = i % 2 == 0;
        double const expected[4] = {xDirection ? left + along : left + 145, xDirection ? front : front + 30 + along,
                                    xDirection ? left + along : left + 155,
                                    xDirection ? front + 10 : front + 30 + along};
        double const got[4] = {l.x1, l.y1, l.x2, l.y2};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], expected[c], 1e-9) << "line " << i << ", coordinate " << c;
    }
}

// The written file heats both nozzles and the bed before it moves, and draws each line with its nozzle.
TEST_P(CalibrationPrintOfABuiltInPrinter, TheWrittenFileDrawsEachLineWithItsNozzle)
{
    PrinterData const printer = BuiltIn().at(GetParam().name);
    std::string const path = TrevTest::ScratchPath("calibration.gcode");
    std::string error;
    ASSERT_TRUE(Fabrivo::Calibration::WriteCalibrationPrint(printer, path, error)) << error;
    std::vector<std::string> commands;
    std::vector<Move> const moves = Moves(TrevTest::ReadBytes(path), commands);
    auto const first = [&](std::string const& prefix) {
        for (std::size_t i = 0; i < commands.size(); ++i)
            if (commands[i].rfind(prefix, 0) == 0)
                return i;
        return commands.size();
    };
    std::size_t const firstMove = first("G1 X");
    for (char const* heat : {"M109 S210 T0", "M109 S210 T1", "M190 S60", "G28"})
        EXPECT_LT(first(heat), firstMove) << heat;
    std::string const text = TrevTest::ReadBytes(path);
    for (std::string header : {std::string("; Nozzle calibration blocks, 7 for X and 7 for Y"),
                               std::string("; X steps: ") + GetParam().xSteps,
                               std::string("; Y steps: ") + GetParam().ySteps})
        EXPECT_NE(text.find(header + "\n"), std::string::npos) << header;
    // Two layers of 0.2 mm; on each, every line drawn by its nozzle.
    for (double z : {0.2, 0.4})
        for (CalibrationLine const& line : Fabrivo::Calibration::CalibrationLines(printer))
        {
            // An extruding move of the line's nozzle ends at the line's end.
            bool drawn = false;
            for (Move const& m : moves)
                drawn = drawn || (m.extrudes && m.tool == line.nozzle && std::abs(m.x - line.x2) < 1e-3 &&
                                  std::abs(m.y - line.y2) < 1e-3 && std::abs(m.z - z) < 1e-6);
            EXPECT_TRUE(drawn) << "nozzle " << line.nozzle << " to (" << line.x2 << ", " << line.y2 << ") at z "
                               << z;
        }
    // Both nozzles lay a wire 0.4 mm wide and 0.2 mm high from 1.75 mm filament:
    // 0.4 x 0.2 / (pi x 0.875^2) = 0.033260 mm of filament per mm.
    int extruding[2] = {0, 0};
    for (Move const& m : moves)
        if (m.extrudes && m.length > 0)
        {
            ASSERT_TRUE(m.tool == 0 || m.tool == 1);
            ++extruding[m.tool];
            EXPECT_NEAR(m.extruded / m.length, 0.033260, 1e-5) << "nozzle " << m.tool;
        }
    EXPECT_EQ(extruding[0], 112);
    EXPECT_EQ(extruding[1], 112);
}

INSTANTIATE_TEST_SUITE_P(Printers, CalibrationPrintOfABuiltInPrinter,
                         ::testing::Values(PrinterRow{"dual set", "Nordax dual extruder", "-23 -15 -8 0 8 15 23",
                                                      "23 15 8 0 -8 -15 -23"},
                                           PrinterRow{"wide set", "Nordax Tarvik 2.0",
                                                      "183 122 61 0 -61 -122 -183",
                                                      "-183 -122 -61 0 61 122 183"}),
                         TrevTest::RowName());

// Every built-in printer that names a calibration file gets it, once; the others none.
TEST(CalibrationPrints, EveryNamedFileOfTheBuiltInPrintersIsWritten)
{
    std::string const folder = TrevTest::ScratchPath("calibration");
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(Fabrivo::Calibration::WriteBuiltInCalibrationPrints(folder, written, error)) << error;
    EXPECT_EQ(written,
              (std::vector<std::string>{"calibration_nordax_tarvik_2.0.gcode", "calibration.gcode"}));
    for (auto const& [name, printer] : BuiltIn())
    {
        if (!printer.headCalibration.gcode.empty())
            EXPECT_FALSE(TrevTest::ReadBytes(folder + "/" + printer.headCalibration.gcode).empty()) << name;
    }
}

struct RefusalRow
{
    char const* what;
    int nozzles;
    std::size_t steps;
    double width;
    char const* reason;
};

class CalibrationPrintRefused : public ::testing::TestWithParam<RefusalRow>
{
};

TEST_P(CalibrationPrintRefused, SaysWhyAndWritesNothing)
{
    PrinterData printer = BuiltIn().at("Nordax Tarvik 2.0");
    printer.nozzles = GetParam().nozzles;
    printer.headCalibration.stepsX.resize(GetParam().steps);
    printer.boundingBox[1] = GetParam().width;
    EXPECT_NE(Fabrivo::Calibration::CalibrationPrintProblem(printer).find(GetParam().reason),
              std::string::npos)
        << Fabrivo::Calibration::CalibrationPrintProblem(printer);
    EXPECT_TRUE(Fabrivo::Calibration::CalibrationLines(printer).empty());
    std::string const path = TrevTest::ScratchPath("refused.gcode");
    std::string error;
    EXPECT_FALSE(Fabrivo::Calibration::WriteCalibrationPrint(printer, path, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    EXPECT_TRUE(TrevTest::ReadBytes(path).empty());
}

INSTANTIATE_TEST_SUITE_P(Printers, CalibrationPrintRefused,
                         ::testing::Values(RefusalRow{"one nozzle", 1, 7, 240, "no second nozzle"},
                                           RefusalRow{"six steps", 2, 6, 240, "seven steps"},
                                           RefusalRow{"narrow platform", 2, 7, 120,
                                                      "smaller than the blocks"}),
                         TrevTest::RowName());

// The blocks need 165 mm each way plus the largest shift of a block on every side; for the dual set that is
// 23 steps, 0.345 mm. A platform of exactly that size takes them, one 0.01 mm short in either direction
// does not, and the refusal names both sizes.
struct PlatformRow
{
    char const* what;
    double widthLess, depthLess; ///< millimetres short of the pattern
    char const* problem;
};

class CalibrationPlatformSize : public ::testing::TestWithParam<PlatformRow>
{
};

TEST_P(CalibrationPlatformSize, TakesThePatternWithTheLargestShiftOnEverySide)
{
    PrinterData printer = BuiltIn().at("Nordax dual extruder");
    double const size = 165 + 2 * (23 / double(Fabrivo::Printer::kHeadCalibrationStepsPerMillimetre));
    printer.boundingBox[0] = 0;
    printer.boundingBox[1] = size - GetParam().widthLess;
    printer.boundingBox[2] = 0;
    printer.boundingBox[3] = size - GetParam().depthLess;
    EXPECT_EQ(Fabrivo::Calibration::CalibrationPrintProblem(printer), GetParam().problem);
    EXPECT_EQ(Fabrivo::Calibration::CalibrationLines(printer).size(), *GetParam().problem ? 0u : 112u);
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, CalibrationPlatformSize,
    ::testing::Values(PlatformRow{"exactly the pattern", 0, 0, ""},
                      PlatformRow{"a little wider and deeper", -0.5, -0.5, ""},
                      PlatformRow{"narrower", 0.01, 0,
                                  "the platform (165.68 x 165.69 mm) is smaller than the blocks (165.69 x 165.69 mm)"},
                      PlatformRow{"shallower", 0, 0.01,
                                  "the platform (165.69 x 165.68 mm) is smaller than the blocks (165.69 x 165.69 mm)"},
                      PlatformRow{"without room for the shift", 0.6, 0.6,
                                  "the platform (165.09 x 165.09 mm) is smaller than the blocks (165.69 x 165.69 mm)"}),
    TrevTest::RowName());

// A folder that cannot be made fails the whole run with the reason, and nothing counts as written.
TEST(CalibrationPrints, AFolderThatCannotBeMadeFailsWithTheReason)
{
    std::string const file = TrevTest::ScratchPath("plain-file");
    TrevTest::WriteBytes(file, "not a folder");
    std::string const folder = file + "/calibration";
    std::vector<std::string> written;
    std::string error;
    EXPECT_FALSE(Fabrivo::Calibration::WriteBuiltInCalibrationPrints(folder, written, error));
    EXPECT_EQ(error.rfind("Could not make " + folder + ": ", 0), 0u) << error;
    EXPECT_TRUE(written.empty());
}

} // namespace
