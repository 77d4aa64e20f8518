// The profile-to-strategy converter: nozzle assignment, unit fixes, infill density, refused values,
// the G-code it writes itself and the start- and end-code filter.

#include "ConverterSupport.h"

#include "../BuildParamsTestSupport.h"

#include <cmath>
#include <stdexcept>

using namespace ConverterTest;
using GenericBuildParametersFDM::ParametersGCode;
using Adhesion = GenericBuildParametersFDM::ParametersSupportAndRaft::EAdhesionStrategy;

// Checks that the mode names and the enum agree and that Reset brings the settings back to their
// defaults.
TEST(PrintMode, NamesAndUnknownText)
{
    // The table of names has to be in the order of the enum values, since the index serves as the
    // expected value. A mode inserted in only one of the two breaks this loop.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetEPrintMode(EPrintModeString[i]), i);
    // The lookup is case-sensitive: text that differs from a mode's name in its capitals throws
    // and does not fall back to a default mode.
    EXPECT_THROW(GetEPrintMode("partpart"), std::runtime_error);
    NozzleSettings s;
    s.UseBed = true;
    s.Nozzle1Material = "x";
    s.Reset();
    EXPECT_FALSE(s.UseBed);
    EXPECT_EQ(s.Nozzle1Material, "ABS");
    EXPECT_EQ(s.PrintMode, PartPart);
}

// One print mode with the nozzles in use and the nozzle requested for the part, followed by the
// nozzles expected for the contour, the infill, both skins and everything around the part.
struct NozzleRow
{
    EPrintMode mode;
    bool nozzle1, nozzle2;
    std::int64_t part;
    std::int64_t perimeter, volume, skins, rest; // expected
};

class NozzleAssignment : public ConverterFixture, public ::testing::WithParamInterface<NozzleRow>
{
};

// Converts once per row and checks the nozzle number of every extrusion record listed here. The
// numbers count from 1.
TEST_P(NozzleAssignment, FollowsThePrintMode)
{
    NozzleRow const& row = GetParam();
    settings.PrintMode = row.mode;
    settings.UseNozzle1 = row.nozzle1;
    settings.UseNozzle2 = row.nozzle2;
    auto const t = Convert(row.part);
    auto const& tp = t->ToolpathPart;
    auto const& sr = t->SupportAndRaft;
    EXPECT_EQ(tp.Perimeter.Extrusion.NozzleIndex, row.perimeter);
    EXPECT_EQ(tp.Volume.Extrusion.NozzleIndex, row.volume);
    EXPECT_EQ(tp.Down.Extrusion.NozzleIndex, row.skins);
    EXPECT_EQ(tp.Up.Extrusion.NozzleIndex, row.skins);
    // Support, roof, raft, brim and skirt share one nozzle. The list holds pointers, so the
    // records are looked at in place and not copied.
    for (auto const* e :
         {&sr.Support.ExtrusionVolume, &sr.Support.ExtrusionPerimeter, &sr.Support.Roof.Extrusion,
          &sr.Raft.Base.Extrusion, &sr.Raft.Following.Extrusion, &sr.Brim.Extrusion, &sr.Skirt.Extrusion})
        EXPECT_EQ(e->NozzleIndex, row.rest);
    // The record of the first layers keeps nozzle 1 in every row, even where the part and its
    // support are printed with nozzle 2.
    EXPECT_EQ(t->ProcessAndMaterial.Process.FirstLayers.Extrusion.NozzleIndex, 1);
}

// With SingleNozzle the nozzle in use overrides the one requested: the first row asks for 2 and
// gets 1. PartPart follows the request. The other modes fix the nozzles themselves, and in
// ContourInfill the support goes with the infill while the skins go with the contours.
INSTANTIATE_TEST_SUITE_P(Modes, NozzleAssignment,
                         ::testing::Values(NozzleRow{SingleNozzle, true, false, 2, 1, 1, 1, 1},
                                           NozzleRow{SingleNozzle, false, true, 1, 2, 2, 2, 2},
                                           NozzleRow{PartPart, true, true, 2, 2, 2, 2, 2},
                                           // one nozzle in use still puts the support on nozzle 2
                                           NozzleRow{PartSupport, true, false, 1, 1, 1, 1, 2},
                                           NozzleRow{SupportPart, true, true, 1, 2, 2, 2, 1},
                                           NozzleRow{ContourInfill, true, true, 1, 1, 2, 1, 2},
                                           NozzleRow{InfillContour, true, true, 1, 2, 1, 2, 1}));

// Follows one profile through several conversions, changing it step by step. Later steps build on
// the settings of earlier ones, so the order of the blocks matters.
TEST_F(ConverterFixture, UnitsSpeedsAndInfillDensity)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    // The diameter is changed in the database, so the profile has to be composed again to see it.
    // The changes made directly to the profile come after that, because composing would replace
    // them.
    database.GetMachineSettings().ExtruderConfiguration.Nozzle2Diameter = 0.6;
    database.ComposeTotalBuildProfile(TotalBuildProfileNamed(), profile);
    profile.Strategy->Infill.Density = 25.0;
    profile.Strategy->Perimeter.Extrusion.Speed = 50.0;
    Material("PLA").CoolingStrategy.LayerPrintingTime.MinimalLayerPrintingTime = 30.0;
    Material("PLA").CoolingStrategy.LayerPrintingTime.MinimalSpeed = 10.0;
    settings.PrintMode = ContourInfill; // contours on 0.4 mm, infill on 0.6 mm
    settings.UseNozzle2 = true;
    auto const t = Convert();
    auto const& tp = t->ToolpathPart;
    // 0.4 mm at 10000 units per mm.
    EXPECT_EQ(t->ProcessAndMaterial.Material.Nozzle[0].DiameterNozzle, 4000.0);
    // The default wire width is that of the nozzle printing the infill, here 0.6 mm. Percentages
    // of records on the other nozzle are converted to this width, which is where the factor 4000 /
    // 6000 below comes from.
    EXPECT_EQ(t->Resolution.WireWidthDefault, 6000);
    EXPECT_DOUBLE_EQ(tp.Volume.LineDistance, 400.0); // 100 / 25 × 100, then 0.6 / 0.6
    EXPECT_DOUBLE_EQ(tp.Perimeter.Offset, 100.0 * 4000.0 / 6000.0);
    EXPECT_DOUBLE_EQ(tp.Volume.Offset, 100.0); // the profile's overlap 0 as an offset
    // Speeds are a percentage of the material's print speed, turned from mm/s into mm/min: 50 % of
    // PLA's 40 mm/s is 1200.
    EXPECT_DOUBLE_EQ(tp.Perimeter.Extrusion.Speed, 40.0 * 60.0 / 100.0 * 50.0);
    // The infill is on nozzle 2, so PETG's 25 mm/s counts and gives 1500. The jump speed on the
    // next line comes from PLA's 40 mm/s.
    EXPECT_DOUBLE_EQ(tp.Volume.Extrusion.Speed, 25.0 * 60.0);
    EXPECT_DOUBLE_EQ(t->ProcessAndMaterial.Process.SpeedJump, 40.0 * 60.0);
    EXPECT_TRUE(t->ProcessAndMaterial.Process.WaitForBedTemperature);
    EXPECT_TRUE(t->ProcessAndMaterial.Process.WaitForNozzleTemperature);
    // PLA's flow of 100 % is meant for a 0.4 mm wire. Related to the default width of 0.6 mm it
    // becomes 66.7 %, which leaves the amount of material the same. The infill's own nozzle sets
    // that width, so PETG's 90 % stays as it is.
    EXPECT_DOUBLE_EQ(tp.Perimeter.Extrusion.ExtrusionFactor, 100.0 * 4000.0 / 6000.0);
    EXPECT_DOUBLE_EQ(tp.Volume.Extrusion.ExtrusionFactor, 90.0);
    auto const& time = t->ProcessAndMaterial.Process.LayerPrintingTime;
    EXPECT_DOUBLE_EQ(time.MinimalLayerPrintingTime, 0.0); // PETG's 0 s is the smaller
    // Equal minimal times: the record of nozzle 1's material.
    Material("PETG").CoolingStrategy.LayerPrintingTime.MinimalLayerPrintingTime = 30.0;
    Material("PETG").CoolingStrategy.LayerPrintingTime.MinimalSpeed = 20.0;
    // 600 is PLA's 10 mm/s per minute; PETG's record would give 1200.
    EXPECT_DOUBLE_EQ(Convert()->ProcessAndMaterial.Process.LayerPrintingTime.MinimalSpeed, 600.0);
    settings.UseNozzle2 = false;
    settings.PrintMode = PartPart;
    auto const single = Convert();
    // The 30 seconds of the material are given in minutes, as 0.5.
    EXPECT_DOUBLE_EQ(single->ProcessAndMaterial.Process.LayerPrintingTime.MinimalLayerPrintingTime, 0.5);
    EXPECT_DOUBLE_EQ(single->ProcessAndMaterial.Process.LayerPrintingTime.MinimalSpeed, 600.0);
    // The profile was not changed here; with a single nozzle in use the converter leaves the
    // auxiliary structure switched off.
    EXPECT_FALSE(single->ProcessAndMaterial.Process.AuxiliaryStructure.Enabled);
    // A temperature of -1 means "do not heat". It is set for the nozzle not in use and for the bed
    // of a job without a heated bed, so it must not be taken as a real temperature.
    EXPECT_EQ(single->ProcessAndMaterial.Material.Nozzle[1].Temperature, -1.0);
    EXPECT_EQ(single->ProcessAndMaterial.Material.TemperatureBed, -1.0);
    EXPECT_EQ(single->ProcessAndMaterial.Material.Nozzle[2].Temperature, -1.0); // nozzle 3 is never heated

    // The material's hop and retraction speeds become feed rates per minute; a roof gap of 0 takes the
    // gap in layers times the slice thickness.
    Material("PLA").Hopping.Speed = 5.0;
    Material("PLA").Retraction.Speed = 6.0;
    Material("PLA").Retraction.PrimeSpeed = 7.0;
    profile.Support->Roof.Gap = 0;
    profile.Support->GapInLayers = 3;
    profile.Slicing->Thickness = 1500;
    profile.Strategy->Up.Offset = 30.0; // infill and skin overlaps become offsets
    profile.Strategy->Down.Offset = 20.0;
    profile.Strategy->Infill.Offset = 15.0;
    auto const fed = Convert();
    // An overlap becomes an offset by taking it from 100: 100 - 15 = 85 here, then 70 and 80 for
    // the skins. One nozzle prints everything, so no width ratio is applied.
    EXPECT_DOUBLE_EQ(fed->ToolpathPart.Volume.Offset, 85.0);
    EXPECT_DOUBLE_EQ(fed->ToolpathPart.Up.Offset, 70.0);
    EXPECT_DOUBLE_EQ(fed->ToolpathPart.Down.Offset, 80.0);
    auto const& nozzle = fed->ProcessAndMaterial.Material.Nozzle[0];
    EXPECT_DOUBLE_EQ(nozzle.Hopping.Speed, 300.0);
    EXPECT_DOUBLE_EQ(nozzle.Retraction.Speed, 360.0);
    EXPECT_DOUBLE_EQ(nozzle.Retraction.PrimeSpeed, 420.0);
    // Three layers of 1500 units each.
    EXPECT_EQ(fed->SupportAndRaft.Support.Roof.Gap, 4500);

    profile.Strategy->Infill.Density = 0.0; // a part without infill
    // The line distance is derived by dividing by the density, so 0 has to be handled apart. It
    // gives a distance of 0, which stands for no infill, whereas a negative density is refused.
    EXPECT_EQ(Convert()->ToolpathPart.Volume.LineDistance, 0.0);
    profile.Strategy->Infill.Density = -5.0;
    EXPECT_THROW(Convert(), std::invalid_argument);
}

// The override has values from the start but is off at first. This shows that the switch decides,
// not the presence of values.
TEST_F(ConverterFixture, FirstLayersOverrideReachesTheStrategyOnlyWhenEnabled)
{
    // A reference into the composed profile, so setting Enabled further down is enough for the
    // next conversion to see it.
    auto& g = profile.Strategy->FirstLayers;
    g.NumLayers = 3;
    g.LayerThickness = 150.0;
    g.PrintSpeedFactor = 50.0;
    g.ExtrusionFactor = 120.0;
    auto const off = Convert();
    // Refers into the strategy owned by the shared pointer above, which therefore has to stay
    // alive as long as the reference is used.
    auto const& kept = off->ProcessAndMaterial.Process.FirstLayers;
    // Switched off, the override leaves neutral values: no first layers and a height of 100 %.
    EXPECT_EQ(kept.NumLayers, 0u);
    EXPECT_EQ(kept.Percentage, 100.0);
    g.Enabled = true;
    auto const on = Convert();
    auto const& first = on->ProcessAndMaterial.Process.FirstLayers;
    EXPECT_EQ(first.NumLayers, 3u);
    // The layer thickness of the override is passed on as a percentage, not as a length in
    // internal units.
    EXPECT_EQ(first.Percentage, 150.0);
    EXPECT_DOUBLE_EQ(first.Extrusion.Speed, 40.0 * 60.0 / 100.0 * 50.0); // a factor of PLA's speed
    EXPECT_DOUBLE_EQ(first.Extrusion.ExtrusionFactor, 120.0);
    EXPECT_EQ(first.Extrusion.NozzleIndex, 1);
}

// The percentage, when used, replaces the fixed raft temperature and refers to the material on the
// nozzle that prints the raft, so the print mode changes the result.
TEST_F(ConverterFixture, FinalRaftLayerTemperatureIsAShareOfTheRaftNozzlesMaterial)
{
    struct Row
    {
        double percent;
        EPrintMode mode;
        double temperature;
    };
    // A value that neither material's share gives, so the first row can only pass if this fixed
    // temperature is kept.
    profile.Support->Raft.FinalRaftLayerTemperature = 190.0;
    settings.UseNozzle1 = true;
    settings.UseNozzle2 = true;
    // The part is on nozzle 1. PartPart prints the raft there too, giving 205 × 0.9 = 184.5, while
    // PartSupport moves it to nozzle 2 and gives 235 × 0.9 = 211.5.
    for (Row const& row : {Row{-1.0, PartPart, 190.0},     // not used: the profile's raft value stays
                           Row{90.0, PartPart, 184.5},     // raft on nozzle 1: PLA at 205
                           Row{90.0, PartSupport, 211.5}}) // raft on nozzle 2: PETG at 235
    {
        profile.Support->FinalRaftLayerTemperatureInPercent = row.percent;
        settings.PrintMode = row.mode;
        EXPECT_DOUBLE_EQ(Convert()->SupportAndRaft.Raft.FinalRaftLayerTemperature, row.temperature)
            << row.percent << " " << int(row.mode);
    }
}

// One value the converter must refuse. The change receives the whole fixture, so it can alter the
// composed profile or a material in the database.
struct RefusedRow
{
    char const* what;
    std::function<void(ConverterFixture&)> change;
    char const* message; // a part of the error's text
};

class RefusedValues : public ConverterFixture, public ::testing::WithParamInterface<RefusedRow>
{
};

// The change is made after the fixture has composed its profile, so it is the conversion that
// meets the bad value.
TEST_P(RefusedValues, ThrowNamingTheField)
{
    GetParam().change(*this);
    // Caught by hand because the text of the error is checked too: it has to name the field. A
    // return without an exception is reported explicitly, as the test would otherwise pass without
    // checking anything.
    try
    {
        Convert();
        ADD_FAILURE() << GetParam().what << ": not refused";
    }
    catch (std::invalid_argument const& e)
    {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValues,
    ::testing::Values(
        RefusedRow{"zero nozzle",
                   [](ConverterFixture& f) {
                       // Zero has a message of its own, different from that for a negative
                       // diameter below.
                       f.profile.MachineSettings->ExtruderConfiguration.Nozzle2Diameter = 0.0;
                   },
                   "Nozzle wirewidth cannot be zero"},
        RefusedRow{"nozzle rounding to 0",
                   [](ConverterFixture& f) {
                       // Positive, yet too small for the internal units: at 10000 units per mm it
                       // is 0.1 unit and rounds to 0. A check of the sign alone would let it
                       // through, and later divisions by the width would have a divisor of 0.
                       f.profile.MachineSettings->ExtruderConfiguration.Nozzle1Diameter = 0.00001;
                   },
                   "Nozzle1Diameter rounds to 0"},
        RefusedRow{"negative nozzle",
                   [](ConverterFixture& f) {
                       f.profile.MachineSettings->ExtruderConfiguration.Nozzle1Diameter = -0.4;
                   },
                   "Nozzle1Diameter must be a positive"},
        RefusedRow{"NaN nozzle",
                   [](ConverterFixture& f) {
                       // Comparisons with NaN are false, so a test such as "not above zero"
                       // written as x <= 0 does not catch it; this row keeps that case covered.
                       f.profile.MachineSettings->ExtruderConfiguration.Nozzle2Diameter = std::nan("");
                   },
                   "Nozzle2Diameter"},
        RefusedRow{"filament", [](ConverterFixture& f) { f.Material("PLA").DiameterFilament = 0.0; },
                   "material \"PLA\" profile's DiameterFilament"},
        RefusedRow{"slice thickness", [](ConverterFixture& f) { f.profile.Slicing->Thickness = 0; },
                   "SliceThickness"},
        RefusedRow{"skin line distance",
                   [](ConverterFixture& f) { f.profile.Strategy->Up.LineDistance = 0.0; },
                   "Upskin LineDistance"},
        RefusedRow{"support line distance",
                   [](ConverterFixture& f) { f.profile.Support->Supports.LineDistance = 0; },
                   "Supports LineDistance"},
        RefusedRow{"roof line distance",
                   [](ConverterFixture& f) { f.profile.Support->Roof.LineDistance = -1; },
                   "Roof LineDistance"},
        RefusedRow{"raft line distance",
                   [](ConverterFixture& f) {
                       // The adhesion strategy is what switches the raft on, and its line
                       // distances matter only with a raft. The cast names the base class's Raft
                       // member, even if the derived type declares one of the same name.
                       f.profile.Support->AdhesionStrategy = Adhesion::Raft;
                       static_cast<GenericBuildParametersFDM::ParametersSupportAndRaft&>(*f.profile.Support)
                           .Raft.Enabled = true;
                       f.profile.Support->Raft.Following.LineDistance = 0;
                   },
                   "Raft Following LineDistance"},
        RefusedRow{"first layers",
                   [](ConverterFixture& f) {
                       f.profile.Strategy->FirstLayers.Enabled = true;
                       // The layer count of the override is set together with its switch, so that
                       // the negative number is really used.
                       f.profile.Strategy->FirstLayers.NumLayers = -2;
                   },
                   "FirstLayersOverride NumLayers"}));

// Covers the tags in the start code, first with the plain converter and then with the OEM one,
// whose condition for the bed is stricter.
TEST_F(ConverterFixture, StartCodeTags)
{
    // The switch looks at the first line only: it is empty here, so the header stays off although
    // the second line has code.
    profile.MachineSettings->CustomCodes.StartCode = {"", "G28"};
    EXPECT_FALSE(Convert()->General.GCode.UseCustomHeader); // the list is copied all the same
    EXPECT_EQ(Convert()->General.GCode.CustomHeader.size(), 2u);

    // The tags cover a line without any, one tag, two tags in a row, and a tag with no space
    // before its command.
    profile.MachineSettings->CustomCodes.StartCode = {
        "G28", "{IF_BED} M140 S60", "{IF_NOZZLE2} {IF_BED} M104 T1 S200", "{IF_NOZZLE1}M109 S205"};
    settings.UseBed = true;
    auto const on = Convert()->General.GCode.CustomHeader;
    // Tags and the spaces after them are removed; what is left is the bare command.
    EXPECT_EQ(on, (std::vector<std::string>{"G28", "M140 S60", "M104 T1 S200", "M109 S205"}));
    settings.UseBed = false;
    auto const off = Convert()->General.GCode.CustomHeader;
    // A line whose condition fails becomes an empty string and is not erased, so the list keeps
    // its four entries. With two tags both conditions must hold: the third line goes although it
    // also has a nozzle tag.
    EXPECT_EQ(off, (std::vector<std::string>{"G28", "", "", "M109 S205"}));

    // The OEM converter heats the bed only for a material with a first-layer bed point.
    settings.UseBed = true;
    NordaxParametersConverter nordax(database, settings);
    auto const none = nordax.CreateGenericFDMParams(profile, {});
    // UseBed is on, but PLA has no bed point yet, so this converter still drops the bed line.
    EXPECT_EQ(none->General.GCode.CustomHeader[1], "");
    Material("PLA").BedTemperatureControl.DataPoints = {{60.0, 0.0, true}};
    // The converter made before the point was added finds it now, so it reads the material at each
    // conversion. The 60 in the command is the text of the start line, not the temperature of the
    // point.
    EXPECT_EQ(nordax.CreateGenericFDMParams(profile, {})->General.GCode.CustomHeader[1], "M140 S60");
}

// The OEM converter keeps the bed lines of the start and the end code only for a job with a heated bed
// whose material in use, on either nozzle, has a bed point for the first layer.
TEST_F(ConverterFixture, TheOemConverterHeatsTheBedForAFirstLayerPointOfAMaterialInUse)
{
    struct Row
    {
        char const* what;
        bool useBed, useNozzle1, useNozzle2;
        bool firstLayerPoint1, firstLayerPoint2; // of PLA (nozzle 1) and PETG (nozzle 2)
        bool heated;
    };
    profile.MachineSettings->CustomCodes.StartCode = {"G28", "{IF_BED} M190 S60"};
    profile.MachineSettings->CustomCodes.StopCode = {"{IF_BED} M140 S0", "M84"};
    // The rows vary one condition at a time. A point belonging to the material of an unused nozzle
    // does not count, and neither does any point when the job has no heated bed.
    for (Row const& row : {Row{"bed, point on nozzle 1", true, true, false, true, false, true},
                           Row{"no heated bed", false, true, false, true, false, false},
                           Row{"no heated bed, both nozzles", false, true, true, true, true, false},
                           Row{"bed, point on nozzle 2", true, true, true, false, true, true},
                           Row{"bed, point on nozzle 2 not in use", true, true, false, false, true, false},
                           Row{"bed, point on nozzle 1 not in use", true, false, true, true, false, false}})
    {
        SCOPED_TRACE(row.what);
        settings.UseBed = row.useBed;
        settings.UseNozzle1 = row.useNozzle1;
        settings.UseNozzle2 = row.useNozzle2;
        // The materials live in the database and outlast a row, so the points of the row before
        // have to be removed first.
        Material("PLA").BedTemperatureControl.DataPoints.clear();
        Material("PETG").BedTemperatureControl.DataPoints.clear();
        if (row.firstLayerPoint1)
            Material("PLA").BedTemperatureControl.DataPoints = {{60.0, 0.0, true}};
        if (row.firstLayerPoint2)
            Material("PETG").BedTemperatureControl.DataPoints = {{70.0, 0.0, true}};
        NordaxParametersConverter nordax(database, settings);
        // Taken as a copy, since the strategy it belongs to is a temporary that is gone at the end
        // of the statement.
        auto const code = nordax.CreateGenericFDMParams(profile, {})->General.GCode;
        // Start and end code go through the same filter. A dropped line leaves an empty string, so
        // both lists keep two entries.
        EXPECT_EQ(code.CustomHeader, (std::vector<std::string>{"G28", row.heated ? "M190 S60" : ""}));
        EXPECT_EQ(code.CustomFooter, (std::vector<std::string>{row.heated ? "M140 S0" : "", "M84"}));
    }
}

// Turns the cooling and bed curves of a material into commands at certain layers, for a plain job,
// for one with a raft and for one with two nozzles.
TEST_F(ConverterFixture, FanAndBedCommandsPerLayer)
{
    auto& pla = Material("PLA");
    // Each fan point is a fan speed in percent and a height in percent of the layers. 150 and -10
    // lie outside the range on purpose.
    pla.CoolingStrategy.FanControl.DataPoints = {{50.0, 0.0}, {100.0, 50.0}, {150.0, 60.0}, {-10.0, 70.0}};
    // Each bed point is a temperature, a height in percent and whether to wait until it is
    // reached.
    pla.BedTemperatureControl.DataPoints = {{60.0, 0.0, true}, {50.0, 50.0, false}};
    settings.UseBed = true;
    EXPECT_TRUE(Convert(1, 0)->General.GCode.PreLayerCommandsGroup.empty()); // no layers, no raft

    auto const t = Convert(1, 10);
    auto const& code = t->General.GCode;
    EXPECT_TRUE(code.UsePreLayerCommands);
    using L = ParametersGCode::PreLayerCommands;
    // With ten layers, 0 % becomes layer 1 and 50 %, 60 % and 70 % become layers 5, 6 and 7. Fan
    // speeds go from percent to 0..255: 50 % is 127.5, cut to 127; 150 % is held at 255 and -10 %
    // at 0. A bed point that waits gives M190 after a move home, one that does not gives M140. Fan
    // commands come first, so the list is not sorted by layer.
    std::vector<L> const expected = {{1, {"M106 S127"}},
                                     {5, {"M106 S255"}},
                                     {6, {"M106 S255"}},
                                     {7, {"M106 S0"}},
                                     {1, {"G28 X0 Y0", "M190 S60"}},
                                     {5, {"M140 S50"}}};
    EXPECT_EQ(code.PreLayerCommandsGroup, expected);

    // A raft of one base and two following layers adds three layers to the count.
    profile.Support->AdhesionStrategy = Adhesion::Raft;
    // A point at 100 % falls on the last layer. The job has no layers of its own here, so that is
    // layer 3, the top of the raft.
    pla.CoolingStrategy.FanControl.DataPoints = {{100.0, 100.0}};
    pla.BedTemperatureControl.DataPoints.clear();
    auto const raft = Convert(1, 0);
    ASSERT_EQ(raft->General.GCode.PreLayerCommandsGroup.size(), 1u);
    EXPECT_EQ(raft->General.GCode.PreLayerCommandsGroup[0].LayerNumber, 3u);

    // Two nozzles: fan commands per tool.
    settings.UseNozzle2 = true;
    auto const both = Convert(1, 10);
    // With two nozzles each tool has its own list, as the fan speed has to follow the material
    // being printed. PETG has no fan points, so the second entry exists but is empty. Tool numbers
    // count from 1.
    ASSERT_EQ(both->General.GCode.ToolSwitchCommands.size(), 2u);
    EXPECT_TRUE(both->General.GCode.UseToolSwitchCommands);
    EXPECT_EQ(both->General.GCode.ToolSwitchCommands[0].PreLayerCommandsGroup.size(), 1u);
    EXPECT_TRUE(both->General.GCode.ToolSwitchCommands[1].PreLayerCommandsGroup.empty());
    EXPECT_EQ(both->General.GCode.ToolSwitchCommands[0].ToolNumber, 1);
    EXPECT_EQ(both->General.GCode.ToolSwitchCommands[1].ToolNumber, 2);
}

// Makes the merge function of the converter callable from a test; the using declaration changes
// only its access, not what it does.
class MergeAccess : public ParametersConverter
{
public:
    using ParametersConverter::_MergeDataPoints;
};

// Merges the bed curves of two materials into one that takes the hotter temperature at each
// height. The first list belongs to nozzle 1, the second to nozzle 2.
TEST(BedCurves, MergeFollowsTheHotterCurve)
{
    using P = BedTemperatureControl::DataPoint;
    std::vector<P> out;
    // At 0 % both curves have a point and 70 beats 60. At 50 % only nozzle 2 has one; nozzle 1 is
    // held at its last value of 60, which is hotter than 40 and wins. The filler does not wait,
    // hence the false in the result.
    MergeAccess::_MergeDataPoints(out, {P(60, 0, true)}, {P(70, 0, true), P(40, 50, true)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0], P(70, 0, true));
    EXPECT_EQ(out[1], P(60, 50, false)); // the nozzle-1 filler carries 60
    out.clear();
    // Two points of one curve at the same height are reduced to the hotter one, even if the other
    // curve is empty.
    MergeAccess::_MergeDataPoints(out, {P(50, 0, true), P(65, 0, true)}, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].BedTemperature, 65.0);

    // Equal temperatures: the second point of one curve, and the nozzle-2 point of a pair.
    out.clear();
    // The temperatures are equal, so the wait flag is what shows which of the two points was kept.
    MergeAccess::_MergeDataPoints(out, {P(60, 0, true), P(60, 0, false)}, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].WaitForTemperature);
    out.clear();
    MergeAccess::_MergeDataPoints(out, {P(60, 0, true)}, {P(60, 0, false)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FALSE(out[0].WaitForTemperature);

    // Three points at one layer: the first two become the hotter of them, which then meets the third.
    out.clear();
    // 60 and 50 leave 60, and 60 and 70 leave 70. A merge that looked at neighbouring pairs only
    // once would end with two points here.
    MergeAccess::_MergeDataPoints(out, {P(60, 0, true), P(50, 0, true), P(70, 0, true)}, {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].BedTemperature, 70.0);

    // A nozzle-1 point alone is paired with a filler carrying nozzle 2's temperature of the pair before.
    out.clear();
    // Nozzle 2 still asks for 70 at 50 %, which is more than nozzle 1's new 65, so the bed stays
    // at 70.
    MergeAccess::_MergeDataPoints(out, {P(60, 0, true), P(65, 50, true)}, {P(70, 0, true)});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1], P(70, 50, false));
}

// An idle nozzle is cooled and its filament drawn back when the tool changes. The test follows
// nozzle 2 through leaving, the heating while nozzle 1 is left, and its return.
TEST_F(ConverterFixture, IdleOverrideToolSwitchCodes)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    auto& petg = Material("PETG");
    petg.IdleOverride.Enabled = true;
    petg.IdleOverride.IdleTemperature = 160.0;
    // 25000 units at 10000 per mm are the 2.5 mm in the G1 commands, and 30 mm/s on the next line
    // is their F1800.
    petg.IdleOverride.RetractionDistance = 25000;
    petg.IdleOverride.RetractionSpeed = 30.0;
    settings.UseNozzle2 = true;
    profile.MachineSettings->CustomCodes.CustomToolSwitchFromNozzle1 = {"M117 leaving 1"};
    auto const t = Convert();
    auto const& code = t->General.GCode;
    // Index 1 is nozzle 2. On leaving it, M104 sets the idle temperature without waiting, then the
    // extruder position is set to 0 so that E-2.5 draws back exactly 2.5 mm. The to-code pushes
    // the same length forward again.
    EXPECT_EQ(code.CustomToolSwitchFrom[1],
              (std::vector<std::string>{"M104 S160", "G92 E0", "G1 E-2.5 F1800"}));
    EXPECT_EQ(code.CustomToolSwitchTo[1], (std::vector<std::string>{"G92 E0", "G1 E2.5 F1800"}));
    // The machine's own line comes first. Then the head goes to the park position given in
    // Convert(), at 40 mm/s or F2400, selects tool T1, which is nozzle 2 counted from 0, and waits
    // with M109 until it has 235 degrees. Nozzle 2 is hot again before its to-code pushes
    // filament.
    EXPECT_EQ(code.CustomToolSwitchFrom[0],
              (std::vector<std::string>{"M117 leaving 1", "G0 X10 Y20.5 F2400", "T1", "M109 S235"}));
    EXPECT_TRUE(code.UseCustomToolSwitchFrom[0] && code.UseCustomToolSwitchFrom[1] &&
                code.UseCustomToolSwitchTo[1]);
    // Nozzle 1's material has no idle override and the machine has no code for switching to it, so
    // nothing is left to switch on.
    EXPECT_FALSE(code.UseCustomToolSwitchTo[0]);
}

// The first-layer bed temperature is the hottest point at height 0; points further up are left out
// even when they are hotter.
TEST(NordaxSettings, FirstLayerBedTemperature)
{
    ParameterDatabase db;
    auto& m = static_cast<ParametersMaterial&>(*db.GetMaterial().GetProfile("M", true));
    // Two points at height 0, where 70 wins over 60, and a hotter one at 50 % that must not count.
    m.BedTemperatureControl.DataPoints = {{60.0, 0.0, true}, {70.0, 0.0, true}, {90.0, 50.0, true}};
    auto& late = static_cast<ParametersMaterial&>(*db.GetMaterial().GetProfile("Late", true));
    late.BedTemperatureControl.DataPoints = {{80.0, 10.0, true}};
    NozzleSettings s;
    s.Nozzle1Material = "M";
    s.UseBed = true;
    EXPECT_EQ(NordaxPrinterSettingsHelper::GetFirstLayerBedTemperature(db, s), 70.0);
    NozzleSettings const adjusted = NordaxPrinterSettingsHelper::AdjustNozzleSettings(db, s);
    EXPECT_EQ(adjusted.BedTemperature, 70.0);
    EXPECT_TRUE(adjusted.UseBed);
    s.Nozzle1Material = "Late";
    // The only point of "Late" starts at 10 %, so the first layer has no bed temperature and the
    // result is 0, not 80.
    EXPECT_EQ(NordaxPrinterSettingsHelper::GetFirstLayerBedTemperature(db, s), 0.0);
    s.Nozzle1Material = "M";
    s.UseNozzle1 = false;
    // With nozzle 1 off its material "M" no longer counts, and the adjusted temperature drops from
    // 70 to 0.
    EXPECT_EQ(NordaxPrinterSettingsHelper::AdjustNozzleSettings(db, s).BedTemperature, 0.0);
}

// Two nozzles share one bed, so the hottest first-layer point among the nozzles in use decides,
// whichever nozzle it belongs to.
TEST(NordaxSettings, TheHottestFirstLayerPointOfTheMaterialsInUse)
{
    ParameterDatabase db;
    auto& cool = static_cast<ParametersMaterial&>(*db.GetMaterial().GetProfile("Cool", true));
    cool.BedTemperatureControl.DataPoints = {{55.0, 0.0, true}};
    auto& hot = static_cast<ParametersMaterial&>(*db.GetMaterial().GetProfile("Hot", true));
    hot.BedTemperatureControl.DataPoints = {{95.0, 0.0, true}, {60.0, 20.0, true}};
    struct Row
    {
        bool useNozzle1, useNozzle2;
        char const* material1;
        char const* material2;
        double bed;
    };
    // A material name the database does not have is passed over without an error, leaving Cool's
    // 55. With no nozzle in use the result is 0, although "Hot" is named for both.
    for (Row const& row : {Row{true, true, "Cool", "Hot", 95.0}, Row{true, true, "Hot", "Cool", 95.0},
                           Row{true, false, "Cool", "Hot", 55.0}, Row{false, true, "Hot", "Cool", 55.0},
                           Row{false, true, "Cool", "Hot", 95.0}, Row{true, true, "Cool", "Missing", 55.0},
                           Row{false, false, "Hot", "Hot", 0.0}})
    {
        NozzleSettings s;
        s.UseNozzle1 = row.useNozzle1;
        s.UseNozzle2 = row.useNozzle2;
        s.Nozzle1Material = row.material1;
        s.Nozzle2Material = row.material2;
        // A temperature none of the rows expects. It shows that AdjustNozzleSettings replaces the
        // value set before, also when the new one is 0.
        s.BedTemperature = 12.0;
        EXPECT_EQ(NordaxPrinterSettingsHelper::GetFirstLayerBedTemperature(db, s), row.bed)
            << row.material1 << " " << row.material2;
        EXPECT_EQ(NordaxPrinterSettingsHelper::AdjustNozzleSettings(db, s).BedTemperature, row.bed);
    }
}

// Wire-width percentages and flow follow the nozzle of their own record: with the infill on the other
// nozzle, a record's value is scaled by its nozzle's width over the infill's.
TEST_F(ConverterFixture, PercentagesAndFlowAreScaledByTheirRecordsNozzle)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    database.GetMachineSettings().ExtruderConfiguration.Nozzle2Diameter = 0.6;
    database.ComposeTotalBuildProfile(TotalBuildProfileNamed(), profile);
    auto& g = *profile.Strategy;
    // The values differ from one another, so a record scaled or copied from the wrong place gives
    // a wrong number below.
    g.Perimeter.Compensation = 60.0;
    g.Down.LineDistance = 90.0;
    g.Down.Offset = 40.0; // an overlap: the offset is 60
    g.Up.LineDistance = 120.0;
    g.Up.Offset = 70.0; // the offset is 30
    g.Infill.LineDistance = 200.0;
    g.Infill.Density = 25.0; // only a line distance of 100 follows the density
    settings.UseNozzle2 = true;

    // Contours and skins on 0.4 mm, the infill on 0.6 mm.
    settings.PrintMode = ContourInfill;
    auto const t = Convert();
    auto const& tp = t->ToolpathPart;
    // Nozzle 1's width over the infill's, two thirds: the compensation of 60 becomes 40, and the
    // skin distances of 90 and 120 become 60 and 80.
    double const k = 4000.0 / 6000.0;
    EXPECT_DOUBLE_EQ(tp.Perimeter.Compensation, 60.0 * k);
    EXPECT_DOUBLE_EQ(tp.Down.LineDistance, 90.0 * k);
    // The overlap of 40 is first turned into an offset of 60 and only then scaled, to 40. Scaling
    // the overlap before the subtraction would give a different result.
    EXPECT_DOUBLE_EQ(tp.Down.Offset, 60.0 * k);
    EXPECT_DOUBLE_EQ(tp.Up.LineDistance, 120.0 * k);
    EXPECT_DOUBLE_EQ(tp.Up.Offset, 30.0 * k);
    // The infill's own nozzle is the reference, so its 200 stays unscaled.
    EXPECT_DOUBLE_EQ(tp.Volume.LineDistance, 200.0);

    // Contours and skins on 0.6 mm, the infill on 0.4 mm: nozzle 2's flow is scaled up.
    settings.PrintMode = InfillContour;
    auto const u = Convert();
    // The infill has moved to nozzle 1, so the reference width is now 0.4 mm and the ratio for
    // nozzle 2 turns round to 6000 / 4000 = 1.5.
    EXPECT_EQ(u->Resolution.WireWidthDefault, 4000);
    EXPECT_DOUBLE_EQ(u->ToolpathPart.Down.LineDistance, 90.0 * 1.5);
    // PETG's master factor of 90 % times 1.5 gives 135 %. The infill, now PLA on the reference
    // nozzle, keeps 100 %.
    EXPECT_DOUBLE_EQ(u->ToolpathPart.Perimeter.Extrusion.ExtrusionFactor, 100.0 * 90.0 * 1.5 / 100.0);
    EXPECT_DOUBLE_EQ(u->ToolpathPart.Volume.Extrusion.ExtrusionFactor, 100.0);
}

// Each nozzle takes its filament, hopping, retraction and temperature from its own material and
// settings; a job on nozzle 2 alone takes nozzle 2's minimal layer time.
TEST_F(ConverterFixture, EachNozzleTakesItsOwnMaterialAndTemperature)
{
    BuildParamsTest::ScopedInternalUnits units(10000.0);
    // Every value differs between the two materials, so an exchange of the nozzles cannot go
    // unnoticed.
    Material("PLA").DiameterFilament = 1.75;
    Material("PLA").Retraction.Value = 10000;
    Material("PLA").Hopping.Value = 2000;
    Material("PETG").DiameterFilament = 2.85;
    Material("PETG").Retraction.Value = 30000;
    Material("PETG").Hopping.Value = 5000;
    Material("PLA").CoolingStrategy.LayerPrintingTime.MinimalLayerPrintingTime = 60.0;
    Material("PETG").CoolingStrategy.LayerPrintingTime.MinimalLayerPrintingTime = 90.0;
    settings.UseNozzle2 = true;
    auto const both = Convert();
    auto const& nozzles = both->ProcessAndMaterial.Material.Nozzle;
    EXPECT_EQ(nozzles[0].DiameterFilament, 1.75);
    EXPECT_EQ(nozzles[1].DiameterFilament, 2.85);
    EXPECT_EQ(nozzles[0].Retraction.Value, 10000);
    EXPECT_EQ(nozzles[1].Retraction.Value, 30000);
    EXPECT_EQ(nozzles[1].Hopping.Value, 5000);
    EXPECT_EQ(nozzles[0].Temperature, 205.0);
    EXPECT_EQ(nozzles[1].Temperature, 235.0);

    settings.UseNozzle1 = false;
    settings.PrintMode = SingleNozzle;
    auto const second = Convert();
    // PETG's 90 seconds, in minutes. PLA's 60 seconds are shorter and would win if the nozzle not
    // in use still counted.
    EXPECT_DOUBLE_EQ(second->ProcessAndMaterial.Process.LayerPrintingTime.MinimalLayerPrintingTime, 1.5);
    EXPECT_EQ(second->ProcessAndMaterial.Material.Nozzle[0].Temperature, -1.0);
}

// The process, resolution and support values that the converter sets or copies.
TEST_F(ConverterFixture, ProcessResolutionAndSupportValues)
{
    profile.Strategy->AuxiliaryStructure.Enabled = true;
    profile.Strategy->AuxiliaryStructure.Size = 123;
    // Set to false to show that the converter does not copy this one: the strategy is expected to
    // have true.
    profile.Strategy->AuxiliaryStructure.ReduceMoves = false;
    profile.Slicing->Thickness = 1500;
    profile.Slicing->BorderAccuracy = 0;
    auto& p = *profile.Support;
    p.Roof.Gap = 2000; // a roof gap of its own wins over the gap in layers
    p.GapInLayers = 3;
    p.Roof.NumLayers = 4;
    // Two different factors tell the records apart: the support's volume must come out with the 80
    // of the perimeter, and its own 60 has no effect.
    p.Supports.ExtrusionPerimeter.ExtrusionFactor = 80.0;
    p.Supports.ExtrusionVolume.ExtrusionFactor = 60.0;
    p.Raft.Enabled = true; // only the adhesion strategy switches the raft on
    settings.UseNozzle2 = true;
    settings.PrintMode = PartPart;
    auto const t = Convert();
    auto const& process = t->ProcessAndMaterial.Process;
    // Nothing above asks for this or for the move inside the contour; the converter switches both
    // on itself.
    EXPECT_TRUE(process.ReduceNozzleSwitches);
    EXPECT_TRUE(process.MoveInsideContour.Enabled);
    EXPECT_TRUE(process.AuxiliaryStructure.Enabled); // two nozzles keep the structure
    EXPECT_EQ(process.AuxiliaryStructure.Size, 123);
    EXPECT_TRUE(process.AuxiliaryStructure.ReduceMoves);
    // The vertical resolution is the slice thickness.
    EXPECT_EQ(t->Resolution.ResolutionZ, 1500);
    EXPECT_FALSE(t->Resolution.BorderAccuracy.BorderReductionEnabled);
    auto const& support = t->SupportAndRaft.Support;
    // The gap in layers would give 3 × 1500 = 4500.
    EXPECT_EQ(support.Roof.Gap, 2000);
    EXPECT_EQ(support.Roof.NumLayers, 4u);
    EXPECT_DOUBLE_EQ(support.ExtrusionVolume.ExtrusionFactor, 80.0); // the perimeter's record
    EXPECT_FALSE(t->SupportAndRaft.Raft.Enabled);

    profile.Slicing->BorderAccuracy = 25;
    auto const reduced = Convert();
    // Any use of the border reduction hangs on its accuracy: 0 above left it off, 25 switches it
    // on and is passed through unchanged.
    EXPECT_TRUE(reduced->Resolution.BorderAccuracy.BorderReductionEnabled);
    EXPECT_EQ(reduced->Resolution.BorderAccuracy.BorderReductionAccuracy, 25);
}

// The machine's own codes reach the strategy: the end code's switch needs a first line, the pre-layer
// commands come first, and tool 3 copies tool 1.
TEST_F(ConverterFixture, MachineCodesReachTheStrategy)
{
    auto& cc = profile.MachineSettings->CustomCodes;
    // An empty first line turns the switch off, but the list itself is still copied whole. The
    // same rule is tried below on the tool-switch codes, half of which begin with an empty line.
    cc.StopCode = {"", "M84"};
    cc.PreLayerCommandsGroup = {{2, {"M117 two"}}};
    cc.CustomToolSwitchFromNozzle1 = {"", "M117 from 1"};
    cc.CustomToolSwitchToNozzle1 = {"M117 to 1"};
    cc.CustomToolSwitchFromNozzle2 = {"M117 from 2"};
    cc.CustomToolSwitchToNozzle2 = {"", "M117 to 2"};
    Material("PLA").CoolingStrategy.FanControl.DataPoints = {{100.0, 0.0}};
    auto const t = Convert(1, 10);
    auto const& code = t->General.GCode;
    EXPECT_FALSE(code.UseCustomFooter);
    EXPECT_EQ(code.CustomFooter, (std::vector<std::string>{"", "M84"}));
    EXPECT_TRUE(code.UsePreLayerCommands);
    using L = ParametersGCode::PreLayerCommands;
    // The machine's command for layer 2 stays ahead of the fan command for layer 1: the lists are
    // joined one after the other and not sorted by layer.
    EXPECT_EQ(code.PreLayerCommandsGroup, (std::vector<L>{{2, {"M117 two"}}, {1, {"M106 S255"}}}));
    EXPECT_FALSE(code.UseCustomToolSwitchFrom[0]);
    EXPECT_TRUE(code.UseCustomToolSwitchTo[0]);
    EXPECT_TRUE(code.UseCustomToolSwitchFrom[1]);
    EXPECT_FALSE(code.UseCustomToolSwitchTo[1]);
    EXPECT_EQ(code.CustomToolSwitchFrom[1], (std::vector<std::string>{"M117 from 2"}));
    EXPECT_EQ(code.CustomToolSwitchTo[1], (std::vector<std::string>{"", "M117 to 2"}));
    // Index 2 is the third tool. Its switches and lines match those of index 0, including the
    // from-code that is off because of its empty first line.
    EXPECT_FALSE(code.UseCustomToolSwitchFrom[2]);
    EXPECT_TRUE(code.UseCustomToolSwitchTo[2]);
    EXPECT_EQ(code.CustomToolSwitchFrom[2], (std::vector<std::string>{"", "M117 from 1"}));
    EXPECT_EQ(code.CustomToolSwitchTo[2], (std::vector<std::string>{"M117 to 1"}));

    // The machine's pre-layer commands alone switch them on; without them and fan points the switch stays
    // off.
    Material("PLA").CoolingStrategy.FanControl.DataPoints.clear();
    EXPECT_TRUE(Convert(1, 10)->General.GCode.UsePreLayerCommands);
    cc.PreLayerCommandsGroup.clear();
    EXPECT_FALSE(Convert(1, 10)->General.GCode.UsePreLayerCommands);
}

// Fan and bed codes of a job on nozzle 2 alone come from nozzle 2's material; the bed codes need a
// heated bed and switch the pre-layer commands on by themselves.
TEST_F(ConverterFixture, PerLayerCodesOfTheSecondNozzleAndOfTheBed)
{
    // PLA's curve would give full speed at layer 1. Nozzle 1 is not in use, so that command must
    // not appear in any result.
    Material("PLA").CoolingStrategy.FanControl.DataPoints = {{100.0, 0.0}};
    Material("PETG").CoolingStrategy.FanControl.DataPoints = {{50.0, 50.0}};
    Material("PETG").BedTemperatureControl.DataPoints = {{80.0, 0.0, false}};
    settings.UseNozzle1 = false;
    settings.UseNozzle2 = true;
    settings.PrintMode = SingleNozzle;
    using L = ParametersGCode::PreLayerCommands;
    // PETG's bed point is already there, but without a heated bed it gives no command. The fan
    // point alone gives 50 % at layer 5 of 10.
    EXPECT_EQ(Convert(1, 10)->General.GCode.PreLayerCommandsGroup, (std::vector<L>{{5, {"M106 S127"}}}));
    settings.UseBed = true;
    // The bed command is appended after the fan command although its layer comes earlier. The
    // point does not wait, so it is a plain M140 without the move home.
    EXPECT_EQ(Convert(1, 10)->General.GCode.PreLayerCommandsGroup,
              (std::vector<L>{{5, {"M106 S127"}}, {1, {"M140 S80"}}}));
    Material("PETG").CoolingStrategy.FanControl.DataPoints.clear();
    auto const bedOnly = Convert(1, 10);
    // The last fan point is gone, so only the bed command is left to switch the pre-layer commands
    // on.
    EXPECT_TRUE(bedOnly->General.GCode.UsePreLayerCommands);
    EXPECT_EQ(bedOnly->General.GCode.PreLayerCommandsGroup, (std::vector<L>{{1, {"M140 S80"}}}));
}

// An idle override of nozzle 2 alone switches on the from-code of both nozzles and the to-code of
// nozzle 2, also where the machine has no codes of its own.
TEST_F(ConverterFixture, IdleOverrideSwitchesWithoutMachineCodes)
{
    Material("PETG").IdleOverride.Enabled = true;
    settings.UseNozzle2 = true;
    auto const code = Convert()->General.GCode;
    // Nozzle 1 has no override itself, but nozzle 2 is heated up again in the code for leaving
    // nozzle 1, so that code has to be on.
    EXPECT_TRUE(code.UseCustomToolSwitchFrom[0]);
    EXPECT_TRUE(code.UseCustomToolSwitchFrom[1]);
    EXPECT_TRUE(code.UseCustomToolSwitchTo[1]);
    EXPECT_FALSE(code.UseCustomToolSwitchTo[0]);
}
