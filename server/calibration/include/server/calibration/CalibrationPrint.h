#pragma once
// The nozzle calibration print of a two-nozzle printer: seven blocks for the X direction and seven for the Y
// direction. In each block the first nozzle draws four short lines and the second nozzle continues them,
// shifted by the block's correction candidate (its step of the printer's head calibration data, converted
// to millimetres). The block in which the two nozzles' lines meet is the one whose step corrects the
// printer's nozzle offset: the user chooses it on the calibration page.

#include "server/printer/PrinterData.h"

#include <string>
#include <vector>

namespace Fabrivo::Calibration
{

/// One line of the print, millimetres on the platform.
struct CalibrationLine
{
    int nozzle; ///< 0 or 1
    double x1, y1, x2, y2;
};

/// The blocks of each direction.
inline constexpr int BlocksPerAxis = 7;

/// The lines of both layers' pattern for a printer with this platform and these steps, first nozzle's
/// lines first; empty when the printer has no two nozzles, not seven steps per axis or a platform too small
/// for the pattern (see `CalibrationPrintProblem`).
std::vector<CalibrationLine> CalibrationLines(Fabrivo::Printer::PrinterData const& printer);

/// Why the printer has no calibration print; empty when it has one.
std::string CalibrationPrintProblem(Fabrivo::Printer::PrinterData const& printer);

/// Writes the printer's calibration print to `path` with the FDM G-code writer. False with `error` set when
/// the printer has none or the file could not be written.
bool WriteCalibrationPrint(Fabrivo::Printer::PrinterData const& printer, std::string const& path,
                           std::string& error);

/// Writes, into `folder` (made when missing), the calibration print of every built-in printer that names a
/// calibration file, under that name; each file once, however many printers name it. False with `error`
/// set at the first failure. `written` receives the names written.
bool WriteBuiltInCalibrationPrints(std::string const& folder, std::vector<std::string>& written,
                                   std::string& error);

} // namespace Fabrivo::Calibration
