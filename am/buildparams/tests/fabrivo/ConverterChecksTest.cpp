// Checks of the converter's results by closed forms: extrusion per length and feed rate of the G-code
// settings over a table of profiles.

#include "ConverterSupport.h"

#include "../BuildParamsTestSupport.h"
#include "../fdm/DocumentChecks.h"

#include "am/buildparams/fdm/StrategyConversions.h"

#include <cmath>
#include <sstream>

using namespace ConverterTest;

namespace
{

struct ClosedFormRow
{
    double layer;       // mm
    double nozzle;      // mm
    double filament;    // mm
    double flow;        // perimeter extrusion factor, %
    double master;      // material master factor, %
    double density;     // infill %
    double speed;       // material print speed, mm/s
    double speedFactor; // perimeter speed factor, %
};

class ClosedForm : public ConverterFixture, public ::testing::WithParamInterface<ClosedFormRow>
{
};

} // namespace

// Compares the converter's result with formulas worked out from the row alone: filament fed per
// length of path, and feed rate.
TEST_P(ClosedForm, ExtrusionPerLengthAndFeedRate)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    ClosedFormRow const& r = GetParam();
    auto& extruders = database.GetMachineSettings().ExtruderConfiguration;
    // Equal nozzles make every width ratio 1, so no scaling to the infill's nozzle enters the
    // formula.
    extruders.Nozzle1Diameter = extruders.Nozzle2Diameter = r.nozzle;
    auto& pla = Material("PLA");
    pla.DiameterFilament = r.filament;
    pla.MasterExtrusionFactor = r.master;
    pla.PrintSpeed = r.speed;
    // Composed again so that the profile takes in the new diameters. The direct changes to the
    // profile follow afterwards, since composing fills it anew.
    database.ComposeTotalBuildProfile(TotalBuildProfileNamed(), profile);
    profile.Slicing->Thickness = std::llround(r.layer * 10000.0);
    profile.Strategy->Perimeter.Extrusion.ExtrusionFactor = r.flow;
    profile.Strategy->Perimeter.Extrusion.Speed = r.speedFactor;
    profile.Strategy->Infill.Density = r.density;
    auto const strategy = Convert();
    GCodeParameters g;
    CreateGCodeProfile(g, *strategy);

    double const area = M_PI * r.filament * r.filament / 4.0;
    // Path cross-section divided by filament cross-section. Widths, height and diameter may be in
    // any unit as long as it is the same one, because it cancels.
    double const ours = (g.extrusions.contour / 100.0) * g.wireWidth[0] * g.layerHeight /
                        (M_PI * g.filamentWidth[0] * g.filamentWidth[0] / 4.0);
    // Two percentages are multiplied, hence the division by 10000. Second row: 95 × 105 / 10000 =
    // 0.9975, times 0.4 × 0.2, over an area of 2.405, gives about 0.0332.
    double const closed = (r.flow * r.master / 10000.0) * r.nozzle * r.layer / area;
    EXPECT_NEAR(ours / closed, 1.0, 1e-6) << ours << " vs " << closed;
    // From mm/s to mm/min: the second row has 60 × 40 × 80 / 100 = 1920.
    double const feed = 60.0 * r.speed * r.speedFactor / 100.0;
    // Checking the quotient against 1 makes the tolerance relative.
    EXPECT_NEAR(g.speeds.contour / feed, 1.0, 1e-6);
    std::cout << "  h=" << r.layer << " w=" << r.nozzle << " d=" << r.filament << " e/L=" << ours
              << " closed=" << closed << " F=" << g.speeds.contour << " closed=" << feed << "\n";
}

INSTANTIATE_TEST_SUITE_P(Profiles, ClosedForm,
                         ::testing::Values(ClosedFormRow{0.1, 0.4, 1.75, 100, 100, 20, 30, 100},
                                           ClosedFormRow{0.2, 0.4, 1.75, 95, 105, 100, 40, 80},
                                           ClosedFormRow{0.3, 0.6, 2.85, 110, 90, 20, 25, 120},
                                           ClosedFormRow{0.2, 0.6, 1.75, 100, 100, 100, 60, 50},
                                           ClosedFormRow{0.15, 0.4, 2.85, 102.5, 97.5, 20, 35, 100}));
