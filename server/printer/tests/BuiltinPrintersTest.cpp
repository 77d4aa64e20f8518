// The five printer models every database starts with, figure by figure: a wrong figure here puts a
// user's print outside the printer's box or calibrates the second nozzle off.

#include "server/printer/PrinterDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Fabrivo::Printer;

namespace
{

// The expected head calibration of one model. The Y offset has no field here because the test
// expects 0 for each model.
struct HeadSet
{
    float xOffset;
    std::vector<int> stepsX;
    std::vector<int> stepsY;
    std::string gcode;
};

// Expected for the single-nozzle models: zero offset, no steps and no calibration file.
HeadSet const kNone{0, {}, {}, ""};
// Order and sign count, since the lists are compared element by element. Here X climbs from -23 to
// 23 while Y falls from 23 to -23; in kWide the two directions are swapped.
HeadSet const kDual{-1219, {-23, -15, -8, 0, 8, 15, 23}, {23, 15, 8, 0, -8, -15, -23}, "calibration.gcode"};
HeadSet const kWide{-9760,
                    {183, 122, 61, 0, -61, -122, -183},
                    {-183, -122, -61, 0, 61, 122, 183},
                    "calibration_nordax_tarvik_2.0.gcode"};

struct Model
{
    char const* name;
    int nozzles;
    double xMax, yMax, zMax;
    // A reference, so it must name an object that outlives the table, as the namespace constants
    // above do.
    HeadSet const& head;
};

TEST(BuiltinPrinters, EachModelHasTheFiguresOfItsMaker)
{
    std::vector<Model> const models = {
        {"Nordax single extruder", 1, 255, 205, 235, kNone},
        {"Nordax dual extruder", 2, 240, 205, 235, kDual},
        {"Nordax Tarvik 2.0", 2, 240, 245, 235, kWide},
        {"Nordax XR single extruder", 1, 255, 205, 400, kNone},
        {"Nordax XR dual extruder", 2, 240, 205, 400, kDual},
    };
    std::map<std::string, PrinterData> printers;
    // An entry under a name that is not built in: GetPrinters must leave its baud rate at 9600.
    PrinterData kept;
    kept.baudRate = 9600;
    printers["Someone's own"] = kept;
    // An entry under a built-in name with a wrong figure: GetPrinters must overwrite the 5 nozzles
    // with 2.
    PrinterData changed;
    changed.nozzles = 5;
    printers["Nordax dual extruder"] = changed;
    OemSpecifics::GetPrinters(printers);

    // Five models plus the foreign entry make 6; the altered dual extruder is replaced, not added
    // a second time.
    EXPECT_EQ(printers.size(), models.size() + 1);
    EXPECT_EQ(printers.at("Someone's own").baudRate, 9600) << "other printers stay";
    EXPECT_EQ(OemSpecifics::_GetOEMName(), "Nordax Printers");
    for (auto const& model : models)
    {
        SCOPED_TRACE(model.name);
        // Stops here when the name is absent, because at() below would throw.
        ASSERT_EQ(printers.count(model.name), 1u);
        PrinterData const& p = printers.at(model.name);
        EXPECT_EQ(p.machineId, 667);
        EXPECT_EQ(p.firmware, 1);
        EXPECT_EQ(p.baudRate, 115200);
        EXPECT_TRUE(p.directCommunication);
        EXPECT_FALSE(p.switchNozzles);
        EXPECT_FALSE(p.invertHomePosition);
        EXPECT_EQ(p.nozzles, model.nozzles);
        // The box holds a minimum and maximum per axis, so the first model gives {0, 255, 0, 205,
        // 0, 235}.
        EXPECT_EQ(std::vector<double>(p.boundingBox, p.boundingBox + 6),
                  (std::vector<double>{0, model.xMax, 0, model.yMax, 0, model.zMax}));
        EXPECT_EQ(p.headCalibration.xOffset, model.head.xOffset);
        EXPECT_EQ(p.headCalibration.yOffset, 0);
        EXPECT_EQ(p.headCalibration.stepsX, model.head.stepsX);
        EXPECT_EQ(p.headCalibration.stepsY, model.head.stepsY);
        EXPECT_EQ(p.headCalibration.gcode, model.head.gcode);
        ASSERT_EQ(p.platformCalibration.points.size(), 3u);
        std::vector<std::pair<double, double>> points;
        for (auto const& c : p.platformCalibration.points)
            points.emplace_back(c.x, c.y);
        EXPECT_EQ(points, (std::vector<std::pair<double, double>>{{0, 0}, {0, 200}, {200, 100}}));
    }
}

} // namespace
