/*
 * Works out the line pattern and writes it as G-code through a slice stack.
 * CalibrationPrintProblem is the gate: unless it returns an empty text, CalibrationLines gives no
 * lines and WriteCalibrationPrint stops with an error. Coordinates stay in millimetres until
 * AddLines turns them into the internal units of the slice data. Both layers receive the same
 * lines, and a line's nozzle number becomes the print head index of its vector block. The built-in
 * prints run through the same writer, one printer after another.
 */
#include "server/calibration/CalibrationPrint.h"

#include "server/printer/PrinterDatabase.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceIO_gcode.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace Fabrivo::Calibration
{
namespace
{

using Fabrivo::Printer::PrinterData;

// The pattern, millimetres. A block holds four lines 5 mm apart; blocks follow each other every 20 mm. Each
// nozzle draws a line 10 mm long, the second continuing the first's.
constexpr int LinesPerBlock = 4;
constexpr double LineSpacing = 5;
constexpr double BlockPitch = 20;
constexpr double LineLength = 10;
// The Y column stands this far right of the X row's last line, and begins this far above the row.
constexpr double ColumnGap = 10;
constexpr double ColumnStart = 30;
// The layers, and the wire they are drawn with.
constexpr double LayerHeight = 0.2;
constexpr int Layers = 2;
constexpr float WireWidth = 0.4f;
// Internal units of the slice data per millimetre.
constexpr double Units = 10000;

// Distance from the first line to the last: 6 * 20 + 3 * 5 = 135 mm.
double RowLength()
{
    return (BlocksPerAxis - 1) * BlockPitch + (LinesPerBlock - 1) * LineSpacing;
}

// The largest shift of a block, millimetres.
double LargestShift(PrinterData const& printer)
{
    // Steps of both signs and both axes count by their size, and the one largest value serves as
    // margin on every side.
    double largest = 0;
    for (auto const* steps : {&printer.headCalibration.stepsX, &printer.headCalibration.stepsY})
        for (int step : *steps)
            largest = std::max(largest,
                               std::abs(step / double(Fabrivo::Printer::kHeadCalibrationStepsPerMillimetre)));
    return largest;
}

// Width and depth of the pattern, millimetres, the largest shift included on every side.
double PatternSize(PrinterData const& printer)
{
    // Across, this is 135 + 10 + 20 = 165 mm plus the margins. The depth comes to the same, as the
    // column starts 30 mm up and is 135 mm long. The constants depend on each other: a larger
    // ColumnStart alone would let the column run out of the checked size.
    return RowLength() + ColumnGap + 2 * LineLength + 2 * LargestShift(printer);
}

// Rounding matters because a product such as 0.2 * 10000 may fall just below the whole number, and
// a plain cast would then lose a unit.
long Internal(double millimetres)
{
    return std::lround(millimetres * Units);
}

std::string Steps(std::vector<int> const& steps)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < steps.size(); ++i)
        text << (i == 0 ? "" : " ") << steps[i];
    return text.str();
}

GCodeProfile CalibrationProfile(PrinterData const& printer)
{
    GCodeProfile profile;
    profile.nozzleTemperature = {210, 210, -1};
    profile.bedTemperature = 60;
    profile.waitForNozzleTemperature = true;
    profile.waitForBedTemperature = true;
    profile.layerHeight = float(LayerHeight);
    profile.zStart = 0;
    for (long n = 0; n < 2; ++n)
    {
        profile.SetNozzleSize(WireWidth, n);
        profile.SetFilamentWidth(1.75f, n);
        profile.wireWidth[std::size_t(n)] = WireWidth;
    }
    profile.update();
    auto const& head = printer.headCalibration;
    // Inserted at the front, so the steps used stand before any header lines the profile already
    // holds.
    profile.headerLines.insert(
        profile.headerLines.begin(),
        {GCodeRichLine(std::string("; Nozzle calibration blocks, 7 for X and 7 for Y")),
         GCodeRichLine("; X steps: " + Steps(head.stepsX)),
         GCodeRichLine("; Y steps: " + Steps(head.stepsY))});
    // The bounding box is ordered minimum x, maximum x, minimum y, maximum y.
    profile.moveArea.minX = printer.boundingBox[0];
    profile.moveArea.maxX = printer.boundingBox[1];
    profile.moveArea.minY = printer.boundingBox[2];
    profile.moveArea.maxY = printer.boundingBox[3];
    return profile;
}

// The print head index belongs to the block, not to a line, so lines of different nozzles cannot
// share one. Each call therefore adds a block and fills it with the lines of its nozzle.
void AddLines(M2DSlice& slice, std::vector<CalibrationLine> const& lines, int nozzle)
{
    auto vectors = slice.GetVectorsUpdate();
    M2DSliceVectorBlock* block = vectors->AddNewBlock();
    M2DSliceVectorTypeInfo info(e2DSliceVectorTypeBorder);
    info.SetIndex(e2DSliceVectorTypeIndexPrintHead, nozzle);
    block->SetTypeInfo(info);
    for (CalibrationLine const& line : lines)
        if (line.nozzle == nozzle)
            block->emplace_back(Internal(line.x1), Internal(line.y1), Internal(line.x2), Internal(line.y2));
}

} // namespace

// CalibrationLines relies on this check: it reads both step lists at positions 0 to 6 without
// looking at their sizes.
std::string CalibrationPrintProblem(PrinterData const& printer)
{
    auto const& head = printer.headCalibration;
    if (printer.nozzles != 2)
        return "the printer has no second nozzle";
    if (head.stepsX.size() != BlocksPerAxis || head.stepsY.size() != BlocksPerAxis)
        return "the printer's head calibration has not seven steps for X and for Y";
    double const width = printer.boundingBox[1] - printer.boundingBox[0];
    double const depth = printer.boundingBox[3] - printer.boundingBox[2];
    double const size = PatternSize(printer);
    // A platform of exactly the needed size passes. Written as a negation, the test also rejects a
    // width or depth that is not a number, which width < size would let through.
    if (!(width >= size && depth >= size))
    {
        std::ostringstream text;
        text << "the platform (" << width << " x " << depth << " mm) is smaller than the blocks (" << size
             << " x " << size << " mm)";
        return text.str();
    }
    return {};
}

std::vector<CalibrationLine> CalibrationLines(PrinterData const& printer)
{
    std::vector<CalibrationLine> lines;
    if (!CalibrationPrintProblem(printer).empty())
        return lines;
    auto const& head = printer.headCalibration;
    double const size = PatternSize(printer);
    // The size contains this margin on both sides, so it is added once to reach the unshifted
    // first line. With a largest shift of 1 mm the size is 167, and on a platform from 0 to 200
    // the left edge is (200 - 167) / 2 + 1 = 17.5.
    double const shift = LargestShift(printer);
    // Centred on the platform.
    double const left = (printer.boundingBox[0] + printer.boundingBox[1] - size) / 2 + shift;
    double const front = (printer.boundingBox[2] + printer.boundingBox[3] - size) / 2 + shift;
    double const columnLeft = left + RowLength() + ColumnGap;
    // The nozzle loop is outermost so that the first nozzle's lines lead the result. A full
    // pattern has 2 * 7 * 4 * 2 = 112 lines, 56 for each nozzle.
    for (int nozzle = 0; nozzle < 2; ++nozzle)
        for (int k = 0; k < BlocksPerAxis; ++k)
        {
            // The second nozzle's lines are shifted by the block's step: they meet the first nozzle's where
            // that step corrects the offset.
            double const dx = nozzle == 0 ? 0
                                          : head.stepsX[std::size_t(k)] /
                                                double(Fabrivo::Printer::kHeadCalibrationStepsPerMillimetre);
            double const dy = nozzle == 0 ? 0
                                          : head.stepsY[std::size_t(k)] /
                                                double(Fabrivo::Printer::kHeadCalibrationStepsPerMillimetre);
            for (int j = 0; j < LinesPerBlock; ++j)
            {
                // Lines advance evenly by 5 mm, over the block borders too: block 0 ends at 15 and
                // block 1 begins at 20.
                double const along = k * BlockPitch + j * LineSpacing;
                // X direction: lines parallel to Y in a row along X, the second nozzle's above the first's.
                double const x = left + along + dx;
                double const y = front + nozzle * LineLength;
                lines.push_back({nozzle, x, y, x, y + LineLength});
                // Y direction: lines parallel to X in a column along Y, the second nozzle's right of the
                // first's.
                double const cy = front + ColumnStart + along + dy;
                double const cx = columnLeft + nozzle * LineLength;
                lines.push_back({nozzle, cx, cy, cx + LineLength, cy});
            }
        }
    return lines;
}

bool WriteCalibrationPrint(PrinterData const& printer, std::string const& path, std::string& error)
{
    // Asked here as well, because CalibrationLines returns just an empty list and would not tell
    // the reason.
    std::string const problem = CalibrationPrintProblem(printer);
    if (!problem.empty())
    {
        error = "No calibration print: " + problem + ".";
        return false;
    }
    std::vector<CalibrationLine> const lines = CalibrationLines(printer);
    M2DSliceStack stack(e2DSliceStackCachingNoTempFiles);
    // Counting from 1 puts the slices at 0.2 and 0.4 mm, which are 2000 and 4000 internal units,
    // and none at height 0.
    for (int layer = 1; layer <= Layers; ++layer)
    {
        M2DSlice& slice = *stack.AddSlicePosition(Internal(layer * LayerHeight));
        AddLines(slice, lines, 0);
        AddLines(slice, lines, 1);
    }
    M2DSliceContainerIO container(50);
    // The cast gives null both for a missing format object and for one of another type, so a
    // single test covers both. The container keeps the writer; this pointer is valid no longer
    // than the container.
    auto* writer = dynamic_cast<M2DSliceIO_gcode*>(container.format.get());
    if (writer == nullptr)
    {
        error = "No G-code writer.";
        return false;
    }
    writer->SetGCodeProfile(CalibrationProfile(printer));
    if (!container.WriteContainer(stack, path, long(Units), 1, nullptr))
    {
        error = "Could not write " + path + ": " + writer->GetLastError();
        return false;
    }
    return true;
}

bool WriteBuiltInCalibrationPrints(std::string const& folder, std::vector<std::string>& written,
                                   std::string& error)
{
    std::error_code made;
    // This overload reports failure through the error code instead of throwing, and a folder that
    // already exists is no error.
    std::filesystem::create_directories(folder, made);
    if (made)
    {
        error = "Could not make " + folder + ": " + made.message();
        return false;
    }
    std::map<std::string, PrinterData> printers;
    Fabrivo::Printer::OemSpecifics::GetPrinters(printers);
    std::set<std::string> done;
    for (auto const& [name, printer] : printers)
    {
        std::string const& file = printer.headCalibration.gcode;
        // The empty name is tested first, so it never enters the set. insert reports false for a
        // name already present, and as the map runs in order of printer names, the first printer
        // naming a file supplies its content.
        if (file.empty() || !done.insert(file).second)
            continue;
        if (!WriteCalibrationPrint(printer, folder + "/" + file, error))
        {
            // Puts the printer's name before the reason. Files finished before the failure stay in
            // the folder, and their names stay in the list.
            error = name + ": " + error;
            return false;
        }
        written.push_back(file);
    }
    return true;
}

} // namespace Fabrivo::Calibration
