/*
 * Supplies the built-in printer models as complete records, stored under their names in the
 * caller's map. Entries there under other names stay; one with the same name is replaced whole,
 * calibration included.
 */
#include "server/printer/PrinterDatabase.h"

namespace Fabrivo::Printer
{
namespace
{
PrinterData Model(int nozzles, double xMax, double yMax, double zMax, HeadCalibrationData head)
{
    PrinterData d;
    d.machineId = 667;
    // FirmwareName in the database code writes 1 as Repetier.
    d.firmware = 1;
    d.baudRate = 115200;
    d.directCommunication = true;
    d.nozzles = nozzles;
    // Lower and upper bound alternate for x, y and z, the order in which the extents are later
    // computed, such as [1] - [0] for x.
    double const box[6] = {0, xMax, 0, yMax, 0, zMax};
    std::copy(std::begin(box), std::end(box), d.boundingBox);
    d.headCalibration = std::move(head);
    d.platformCalibration.AddCoordinate(0, 0);
    d.platformCalibration.AddCoordinate(0, 200);
    d.platformCalibration.AddCoordinate(200, 100);
    return d;
}
} // namespace

void OemSpecifics::GetPrinters(std::map<std::string, PrinterData>& printers)
{
    HeadCalibrationData const none;
    HeadCalibrationData const dual(-1219, 0, "calibration.gcode", {-23, -15, -8, 0, 8, 15, 23},
                                   {23, 15, 8, 0, -8, -15, -23});
    HeadCalibrationData const wide(-9760, 0, "calibration_nordax_tarvik_2.0.gcode", {183, 122, 61, 0, -61, -122, -183},
                                   {-183, -122, -61, 0, 61, 122, 183});
    printers[g_nordax_single_extruder] = Model(1, 255, 205, 235, none);
    printers[g_nordax_dual_extruder] = Model(2, 240, 205, 235, dual);
    printers[g_nordax_tarvik_2_0] = Model(2, 240, 245, 235, wide);
    printers[g_nordax_xr_single_extruder] = Model(1, 255, 205, 400, none);
    printers[g_nordax_xr_dual_extruder] = Model(2, 240, 205, 400, dual);
}

} // namespace Fabrivo::Printer
