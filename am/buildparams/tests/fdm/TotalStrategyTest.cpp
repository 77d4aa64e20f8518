// The strategy records: defaults, copies, comparisons.

#include "BuildParamsTestSupport.h"

#include "am/buildparams/fdm/TotalStrategy.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace GenericBuildParametersFDM;

// The lengths here assume 10000 internal units per millimetre, so 100000 is 10 mm, 20000 is 2 mm
// and 5000 is 0.5 mm. A test that changes the scale has to restore it, or these numbers no longer
// hold.
TEST(TotalStrategy, DefaultsAtTheDefaultScale)
{
    TotalStrategy const s;
    auto const& material = s.ProcessAndMaterial.Material;
    EXPECT_EQ(material.TemperatureBed, -1.0);
    // Goes over the whole nozzle array, so a default that reached just the first element would be
    // noticed.
    for (auto const& nozzle : material.Nozzle)
    {
        EXPECT_EQ(nozzle.DiameterNozzle, 2000.0); // 0.2 mm in internal units
        EXPECT_EQ(nozzle.DiameterFilament, 1.0);
        EXPECT_EQ(nozzle.Temperature, 180.0);
        EXPECT_FALSE(nozzle.Hopping.Enabled);
        EXPECT_EQ(nozzle.Hopping.Treshold, 100000);
        EXPECT_EQ(nozzle.Hopping.Value, 5000);
        EXPECT_EQ(nozzle.Hopping.Speed, 1000.0);
        EXPECT_EQ(nozzle.Retraction.Treshold, 100000);
        EXPECT_EQ(nozzle.Retraction.Value, 20000);
        EXPECT_EQ(nozzle.Retraction.PrimeValue, 20000);
        EXPECT_EQ(nozzle.Retraction.Speed, 1000.0);
        EXPECT_EQ(nozzle.Retraction.PrimeSpeed, 1000.0);
    }
    auto const& process = s.ProcessAndMaterial.Process;
    EXPECT_EQ(process.SpeedJump, 100.0);
    EXPECT_EQ(process.AuxiliaryStructure.Size, 200000);
    EXPECT_EQ(process.AuxiliaryStructure.NumContours, 1u);
    EXPECT_EQ(process.FirstLayers.NumLayers, 0u);
    EXPECT_EQ(process.FirstLayers.Percentage, 100.0);
    EXPECT_EQ(process.FirstLayers.Extrusion.NozzleIndex, 1);
    EXPECT_EQ(process.LayerPrintingTime.MinimalSpeed, 100.0);

    // In millimetres these are 0.2 for the layer resolution, 0.4 for the wire width and 0.1 for
    // both accuracies.
    EXPECT_EQ(s.Resolution.ResolutionZ, 2000);
    EXPECT_EQ(s.Resolution.WireWidthDefault, 4000);
    EXPECT_EQ(s.Resolution.BorderAccuracy.BorderReductionAccuracy, 1000);
    EXPECT_EQ(s.Resolution.BorderAccuracy.OffsetAccuracy, 1000);

    auto const& toolpath = s.ToolpathPart;
    EXPECT_EQ(toolpath.Perimeter.Compensation, 50.0);
    EXPECT_EQ(toolpath.Perimeter.NumBorders, 2u);
    EXPECT_EQ(toolpath.Perimeter.ThinWall.FactorF, 1.5);
    EXPECT_EQ(toolpath.Down.NumLayers, 2u);
    EXPECT_EQ(toolpath.Up.LineDistance, 100.0);
    EXPECT_EQ(toolpath.Volume.Type, ParametersToolpathPart::Volume::Infill);
    EXPECT_EQ(toolpath.ContourStartPointRelocation.Mode,
              ParametersToolpathPart::ContourStartPointRelocation::RepeatAfter);

    auto const& support = s.SupportAndRaft;
    EXPECT_EQ(support.AdhesionStrategy, ParametersSupportAndRaft::EAdhesionStrategy::None);
    EXPECT_TRUE(support.Support.AddBorder);
    EXPECT_EQ(support.Support.AngleTreshold, 45.0);
    // The support distances are 1 mm to the part and in XY, 4 mm between lines, 0.2 mm of roof gap
    // and 0.5 mm between roof lines. The skirt's 30000 further down is 3 mm.
    EXPECT_EQ(support.Support.DistanceToPart, 10000);
    EXPECT_EQ(support.Support.XYExtension, 10000);
    EXPECT_EQ(support.Support.LineDistance, 40000);
    EXPECT_EQ(support.Support.Roof.Gap, 2000);
    EXPECT_EQ(support.Support.Roof.LineDistance, 5000);
    EXPECT_EQ(support.Raft.Base.LineAngle, -45.0);
    EXPECT_EQ(support.Raft.Base.Extension, 10000);
    EXPECT_EQ(support.Raft.Following.Thickness, 2000);
    EXPECT_EQ(support.Raft.Following.LineDistance, 40000);
    EXPECT_EQ(support.Brim.Contours, 4u);
    EXPECT_EQ(support.Skirt.Extension, 30000);
}

// The defaults the check above leaves out: switches off, the extrusion of every toolpath kind, the skin,
// infill and support line settings, the raft layers and the G-code texts.
TEST(TotalStrategy, TheRemainingDefaults)
{
    TotalStrategy const s;
    ParametersGCode const& gcode = s.General.GCode;
    // The switches are joined with "or", so one that is on fails the check, but the message does
    // not say which one it was.
    EXPECT_FALSE(gcode.UseCustomHeader || gcode.UseCustomFooter || gcode.UsePreLayerCommands ||
                 gcode.UseToolSwitchCommands);
    // The indices 0 to 2 are the full length of the tool arrays; at(3) throws, as
    // ToolArraysAreBoundsChecked shows.
    for (std::size_t tool = 0; tool < 3; ++tool)
    {
        EXPECT_FALSE(gcode.UseCustomToolSwitchFrom.at(tool));
        EXPECT_FALSE(gcode.UseCustomToolSwitchTo.at(tool));
        EXPECT_TRUE(gcode.CustomToolSwitchFrom.at(tool).empty());
        EXPECT_TRUE(gcode.CustomToolSwitchTo.at(tool).empty());
    }
    EXPECT_TRUE(gcode.CustomHeader.empty() && gcode.CustomFooter.empty() &&
                gcode.PreLayerCommandsGroup.empty() && gcode.ToolSwitchCommands.empty());
    EXPECT_FALSE(s.ProcessAndMaterial.Material.Nozzle.at(1).Retraction.Enabled);

    auto const& process = s.ProcessAndMaterial.Process;
    EXPECT_FALSE(process.WaitForBedTemperature);
    EXPECT_FALSE(process.WaitForNozzleTemperature);
    EXPECT_FALSE(process.ReduceNozzleSwitches);
    EXPECT_FALSE(process.AuxiliaryStructure.Enabled);
    EXPECT_FALSE(process.AuxiliaryStructure.ReduceMoves);
    EXPECT_EQ(process.LayerPrintingTime.MinimalLayerPrintingTime, 0.0);
    EXPECT_FALSE(process.LayerPrintingTime.MinimalLayerPrintingTimeWait);
    EXPECT_FALSE(process.MoveInsideContour.Enabled);
    EXPECT_FALSE(s.Resolution.BorderAccuracy.BorderReductionEnabled);

    // Every toolpath kind is extruded at 1000 mm/min, 100 %, no Z offset, by nozzle 1.
    auto const& part = s.ToolpathPart;
    auto const& support = s.SupportAndRaft;
    // The list holds pointers, so the records inside `s` are checked and not copies of them. It is
    // kept by hand: an extrusion added to the strategy is covered only once it is added here.
    for (ParametersExtrusion const* e :
         {&process.FirstLayers.Extrusion, &part.Perimeter.Extrusion, &part.Down.Extrusion,
          &part.Volume.Extrusion, &part.Up.Extrusion, &support.Support.ExtrusionVolume,
          &support.Support.ExtrusionPerimeter, &support.Support.Roof.Extrusion, &support.Raft.Base.Extrusion,
          &support.Raft.Following.Extrusion, &support.Brim.Extrusion, &support.Skirt.Extrusion})
    {
        EXPECT_EQ(e->Speed, 1000.0);
        EXPECT_EQ(e->ExtrusionFactor, 100.0);
        EXPECT_EQ(e->ZOffset, 0);
        EXPECT_EQ(e->NozzleIndex, 1);
    }

    EXPECT_EQ(part.Perimeter.Offset, 100.0);
    EXPECT_FALSE(part.Perimeter.ThinWall.Enabled);
    EXPECT_FALSE(part.Perimeter.ThinWall.DoubleThinWalls);
    // Down and Up can share one loop because they have the same type; a braced list with two
    // different pointer types would not compile.
    for (auto const* surface : {&part.Down, &part.Up})
    {
        EXPECT_EQ(surface->NumLayers, 2u);
        EXPECT_EQ(surface->Offset, 100.0);
        EXPECT_EQ(surface->LineDistance, 100.0);
        EXPECT_EQ(surface->Angle, 0.0);
        EXPECT_EQ(surface->AngleIncrement, 0.0);
    }
    EXPECT_EQ(part.Volume.Angle, 0.0);
    EXPECT_EQ(part.Volume.AngleIncrement, 0.0);
    EXPECT_EQ(part.Volume.LineDistance, 100.0);
    EXPECT_EQ(part.Volume.Offset, 100.0);
    EXPECT_FALSE(part.Order.InfillFirst);
    EXPECT_FALSE(part.Order.InnerContourFirst);
    EXPECT_EQ(part.VectorFilter.Treshold, 0);
    EXPECT_EQ(part.ContourOverlap.Value, 0);

    EXPECT_FALSE(support.Support.Enabled);
    EXPECT_EQ(support.Support.LineAngle, 45.0);
    EXPECT_EQ(support.Support.Offset, 100.0);
    EXPECT_EQ(support.Support.DraftAngle, 0.0);
    EXPECT_EQ(support.Support.SmallAreaThreshold, 0.0);
    EXPECT_FALSE(support.Support.Roof.Enabled);
    EXPECT_EQ(support.Support.Roof.NumLayers, 2u);
    EXPECT_EQ(support.Raft.Base.Thickness, 2000);
    EXPECT_EQ(support.Raft.Base.LineDistance, 40000);
    EXPECT_EQ(support.Raft.Following.Extension, 10000);
    EXPECT_EQ(support.Raft.Following.LineAngle, -45.0);
    EXPECT_FALSE(support.Raft.Enabled);
    EXPECT_EQ(support.Raft.ExtraToPart, 0);
    EXPECT_EQ(support.Raft.FinalRaftLayerTemperature, 0.0);
    EXPECT_EQ(support.Raft.NumFollowing, 0u);
    EXPECT_FALSE(support.Brim.Enabled);
    EXPECT_FALSE(support.Skirt.Enabled);
}

TEST(TotalStrategy, DistanceDefaultsFollowTheInternalUnitWhenMade)
{
    // Has to stand before the strategy is made. The distance defaults are worked out from the
    // scale in force at construction, so a strategy built first would hold the values of the old
    // scale.
    BuildParamsTest::ScopedInternalUnits const scale(1000.0);
    ASSERT_TRUE(scale.IsSet());
    TotalStrategy const s;
    // At 1000 units per millimetre, 0.2 mm is 200, the skirt's 3 mm is 3000 and the hopping's 0.5
    // mm is 500, a tenth of the values at the default scale. DiameterNozzle is a floating-point
    // field but follows the scale too.
    EXPECT_EQ(s.Resolution.ResolutionZ, 200);
    EXPECT_EQ(s.ProcessAndMaterial.Material.Nozzle.at(2).DiameterNozzle, 200.0);
    EXPECT_EQ(s.SupportAndRaft.Skirt.Extension, 3000);
    EXPECT_EQ(s.ProcessAndMaterial.Material.Nozzle.at(0).Hopping.Value, 500);
}

// A length that falls on half a unit rounds away from zero: at 25 units per millimetre 0.1 mm is 2.5
// units and 0.5 mm 12.5.
TEST(TotalStrategy, DistanceDefaultsOnHalfAUnitRoundUp)
{
    BuildParamsTest::ScopedInternalUnits const scale(25.0);
    ASSERT_TRUE(scale.IsSet());
    TotalStrategy const s;
    // Rounding half to even would give 2 here and 12 for the hopping, and cutting off would give
    // the same, so 3 and 13 tell the rules apart. The 0.2 mm of ResolutionZ is 5 units exactly and
    // needs no rounding.
    EXPECT_EQ(s.Resolution.BorderAccuracy.BorderReductionAccuracy, 3);
    EXPECT_EQ(s.ProcessAndMaterial.Material.Nozzle.at(0).Hopping.Value, 13);
    EXPECT_EQ(s.Resolution.ResolutionZ, 5);
}

TEST(TotalStrategy, CopiesCompareEqualAndEveryBranchTakesPartInEquality)
{
    TotalStrategy const base;
    // The inequality checks below mean something only if an unchanged copy is equal, so that is
    // settled first.
    EXPECT_EQ(TotalStrategy(base), base);

    // Each row changes one field deep in one branch.
    std::vector<std::function<void(TotalStrategy&)>> const changes = {
        [](TotalStrategy& s) { s.General.GCode.CustomHeader.push_back("G28"); },
        [](TotalStrategy& s) { s.General.GCode.UseCustomToolSwitchTo.at(2) = true; },
        [](TotalStrategy& s) { s.ProcessAndMaterial.Material.Nozzle.at(1).Retraction.PrimeSpeed = 5.0; },
        [](TotalStrategy& s) { s.ProcessAndMaterial.Process.MoveInsideContour.Enabled = true; },
        [](TotalStrategy& s) { s.Resolution.BorderAccuracy.OffsetAccuracy = 1; },
        [](TotalStrategy& s) { s.ToolpathPart.Up.Extrusion.ZOffset = -5; },
        [](TotalStrategy& s) { s.ToolpathPart.Volume.Type = ParametersToolpathPart::Volume::StripeBricks; },
        [](TotalStrategy& s) { s.SupportAndRaft.Raft.Enabled = true; },
        [](TotalStrategy& s) { s.SupportAndRaft.Support.Roof.Extrusion.NozzleIndex = 2; },
    };
    // The index is printed on failure, because a row is a function object and has no text of its
    // own. A field left out of its record's comparison shows up as the row that changes it.
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        // Takes a new copy for each row. If the changes piled up in one object, the first would
        // keep it unequal to `base` and the later rows would prove nothing.
        TotalStrategy changed = base;
        changes[i](changed);
        EXPECT_FALSE(changed == base) << "change " << i;
    }
}

TEST(TotalStrategy, ToolCommandsCompareByTheirGroupsOnly)
{
    ParametersGCode::NumberedToolCommands a;
    ParametersGCode::NumberedToolCommands b;
    // The numbers differ on purpose while the groups are alike, and the two must still be equal:
    // ToolNumber takes no part in the comparison. Code that needs to tell tools apart has to
    // compare the number itself.
    a.ToolNumber = 1;
    b.ToolNumber = 7;
    a.PreLayerCommandsGroup.push_back({3, {"M104 S200"}});
    b.PreLayerCommandsGroup = a.PreLayerCommandsGroup;
    EXPECT_EQ(a, b);
    // `b` holds its own copy of the groups, so `a` stays at layer 3 while `b` moves to 4. The
    // commands remain the same, which shows that the layer number counts in the comparison by
    // itself.
    b.PreLayerCommandsGroup.front().LayerNumber = 4;
    EXPECT_FALSE(a == b);
}

TEST(TotalStrategy, ToolArraysAreBoundsChecked)
{
    ParametersGCode gcode;
    // Three is the first index past the end, as the arrays hold tools 0 to 2. Access through at()
    // throws there; operator[] on a standard array would not give that guarantee.
    EXPECT_THROW(gcode.CustomToolSwitchFrom.at(3), std::out_of_range);
    EXPECT_THROW(gcode.UseCustomToolSwitchTo.at(3), std::out_of_range);
    ParametersMaterial material;
    EXPECT_THROW(material.Nozzle.at(3), std::out_of_range);
}

TEST(TotalStrategy, AdhesionStrategyNames)
{
    using E = ParametersSupportAndRaft::EAdhesionStrategy;
    EXPECT_EQ(ParametersSupportAndRaft::ToString(E::None), "None");
    EXPECT_EQ(ParametersSupportAndRaft::ToString(E::Raft), "Raft");
    EXPECT_EQ(ParametersSupportAndRaft::ToString(E::Brim), "Brim");
    // A value outside the enumeration gets the text of None and not an empty one, so callers have
    // a name to show. The strategy file differs: its writer leaves the element empty for this
    // value.
    EXPECT_EQ(ParametersSupportAndRaft::ToString(static_cast<E>(3)), "None");
}
