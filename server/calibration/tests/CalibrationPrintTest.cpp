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
    double x, y, e;
    bool extrudes;
};

/// The moves of a G-code text as a printer follows them: the tool selected, absolute X and Y, and whether the
/// move extrudes (E above the last E since its reset).
std::vector<Move> Moves(std::string const& text, std::vector<std::string>& commands)
{
    std::vector<Move> moves;
    std::istringstream in(text);
    std::string line;
    int tool = -1;
    double x = 0, y = 0, e = 0;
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
        double newE = e;
        for (std::sregex_iterator m(line.begin(), line.end(), word), end; m != end; ++m)
        {
            double const v = std::stod((*m)[2]);
            if ((*m)[1] == "X")
                x = v, moved = true;
            if ((*m)[1] == "Y")
                y = v, moved = true;
            if ((*m)[1] == "E")
                newE = v;
        }
        if (moved)
            moves.push_back({tool, x, y, newE, newE > e + 1e-6});
        e = newE;
    }
    return moves;
}

struct PrinterRow
{
    char const* what;
    char const* name;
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
    for (CalibrationLine const& line : Fabrivo::Calibration::CalibrationLines(printer))
    {
        // An extruding move of the line's nozzle ends at the line's end.
        bool drawn = false;
        for (Move const& m : moves)
            drawn = drawn || (m.extrudes && m.tool == line.nozzle && std::abs(m.x - line.x2) < 1e-3 &&
                              std::abs(m.y - line.y2) < 1e-3);
        EXPECT_TRUE(drawn) << "nozzle " << line.nozzle << " to (" << line.x2 << ", " << line.y2 << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Printers, CalibrationPrintOfABuiltInPrinter,
                         ::testing::Values(PrinterRow{"dual set", "Nordax dual extruder"},
                                           PrinterRow{"wide set", "Nordax Tarvik 2.0"}),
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

} // namespace
