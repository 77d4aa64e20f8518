#pragma once
// Helpers of the strategy-format tests: a strategy written as the record of a scratch document and
// read back, and the element texts of what was written.

#include "BuildParamsTestSupport.h"

#include "am/buildparams/fdm/TotalStrategy.h"
#include "am/buildparams/fdm/TotalStrategySax.h"

#include <regex>
#include <string>
#include <vector>

namespace StrategyFormatTest
{

using GenericBuildParameters::Units;
using GenericBuildParametersFDM::TotalStrategy;

/// The document text of `strategy` written in `units` (empty when writing failed).
inline std::string WriteStrategy(TotalStrategy strategy, Units units)
{
    std::string const path = TrevTest::ScratchPath("strategy.xml");
    GenericBuildParametersFDM::TotalStrategySax handler(&strategy, units);
    bool const ok = BuildParamsTest::WriteRecord(path, handler);
    std::string text = ok ? TrevTest::ReadBytes(path) : std::string();
    std::remove(path.c_str());
    return text;
}

/// Reads the record of the document `xml` into `strategy`; false on a structured-file error.
inline bool ReadStrategy(std::string const& xml, TotalStrategy& strategy, Units units)
{
    return BuildParamsTest::ReadRecordXml(xml, [&strategy, units] {
        return new GenericBuildParametersFDM::TotalStrategySax(&strategy, units);
    });
}

/// Reads the record children `children` (XML text) into `strategy`.
inline bool ReadChildren(std::string const& children, TotalStrategy& strategy,
                         Units units = Units::Millimeter)
{
    return ReadStrategy(BuildParamsTest::RecordXml(children), strategy, units);
}

/// The texts of every element named `tag` in `xml`, in document order (an empty element gives "").
inline std::vector<std::string> Texts(std::string const& xml, std::string const& tag)
{
    std::vector<std::string> texts;
    std::regex const pattern("<" + tag + "(/>|>([^<]*)</" + tag + ">)");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pattern); it != std::sregex_iterator(); ++it)
        texts.push_back((*it)[2].str());
    return texts;
}

} // namespace StrategyFormatTest

namespace StrategyFormatTest
{

inline void SetRaftInstance(GenericBuildParametersFDM::ParametersSupportAndRaft::Raft::Instance& instance,
                            std::int64_t first, double angle,
                            GenericBuildParametersFDM::ParametersExtrusion extrusion)
{
    instance.Extension = first;
    instance.Thickness = first + 2540;
    instance.LineDistance = first + 2 * 2540;
    instance.LineAngle = angle;
    instance.Extrusion = extrusion;
}

/// A strategy in which every stored field differs from its default and from every other field of
/// its group, so that a lost, misplaced or swapped element shows up after a round trip. Distances are
/// multiples of 2540 internal units (0.01 inch), numbers have at most four decimals, so the strategy
/// survives a round trip in every unit. Fields that the format derives (the prime values, the raft and
/// brim switches) are set as reading derives them.
inline TotalStrategy ChangedStrategy()
{
    using namespace GenericBuildParametersFDM;
    TotalStrategy s;
    auto& g = s.General.GCode;
    g.UseCustomHeader = true;
    g.CustomHeader = {"G28", "G1 Z5 ", ""};
    g.UseCustomFooter = true;
    g.CustomFooter = {"M104 S0"};
    g.UsePreLayerCommands = true;
    g.PreLayerCommandsGroup = {{5, {"M117 five"}}, {2, {"M117 two", "G4 P1"}}};
    g.UseToolSwitchCommands = true;
    g.ToolSwitchCommands = {{1, {{0, {"T0"}}}}, {2, {{3, {"T1", "M109"}}, {4, {}}}}};
    for (std::size_t t = 0; t < 3; ++t)
    {
        g.UseCustomToolSwitchFrom.at(t) = t != 1;
        g.UseCustomToolSwitchTo.at(t) = t == 1;
        g.CustomToolSwitchFrom.at(t) = {"; leave " + std::to_string(t + 1)};
        g.CustomToolSwitchTo.at(t) = {"; arrive " + std::to_string(t + 1), "G92 E0"};
    }

    auto& m = s.ProcessAndMaterial.Material;
    m.TemperatureBed = 60.5;
    for (std::size_t n = 0; n < 3; ++n)
    {
        auto& nozzle = m.Nozzle.at(n);
        double const k = static_cast<double>(n + 1);
        nozzle.DiameterFilament = 1.75 + k;
        nozzle.DiameterNozzle = 4000.0 + k;
        nozzle.Temperature = 200.25 + k;
        nozzle.Hopping.Enabled = true;
        nozzle.Hopping.Treshold = 2540 * static_cast<std::int64_t>(10 + n);
        nozzle.Hopping.Value = 2540 * static_cast<std::int64_t>(20 + n);
        nozzle.Hopping.Speed = 1500.5 + k;
        nozzle.Retraction.Enabled = true;
        nozzle.Retraction.Treshold = 2540 * static_cast<std::int64_t>(30 + n);
        nozzle.Retraction.Value = 2540 * static_cast<std::int64_t>(40 + n);
        nozzle.Retraction.Speed = 2400.75 + k;
        nozzle.Retraction.PrimeValue = nozzle.Retraction.Value;
        nozzle.Retraction.PrimeSpeed = nozzle.Retraction.Speed;
    }
    auto& p = s.ProcessAndMaterial.Process;
    p.WaitForBedTemperature = true;
    p.WaitForNozzleTemperature = true;
    p.SpeedJump = 9000.5;
    p.ReduceNozzleSwitches = true;
    p.AuxiliaryStructure.Enabled = true;
    p.AuxiliaryStructure.Size = 2540 * 50;
    p.AuxiliaryStructure.NumContours = 3;
    p.AuxiliaryStructure.ReduceMoves = true;
    p.FirstLayers.NumLayers = 3;
    p.FirstLayers.Percentage = 150.5;
    p.FirstLayers.Extrusion = {600.25, 110.5, -2540, 2};
    p.LayerPrintingTime = {0.5, 300.5, true};
    p.MoveInsideContour.Enabled = true;

    s.Resolution.ResolutionZ = 2540;
    s.Resolution.WireWidthDefault = 2540 * 2;
    s.Resolution.BorderAccuracy.BorderReductionEnabled = true;
    s.Resolution.BorderAccuracy.BorderReductionAccuracy = 2540 * 3;
    s.Resolution.BorderAccuracy.OffsetAccuracy = 2540 * 4;

    auto& t = s.ToolpathPart;
    t.Perimeter.Compensation = 45.5;
    t.Perimeter.NumBorders = 3;
    t.Perimeter.Offset = 95.5;
    t.Perimeter.ThinWall = {true, 1.25, true};
    t.Perimeter.Extrusion = {1200.5, 99.5, 2540 * 5, 3};
    t.Down = {4, 90.5, 101.5, 45.25, 90.5, {800.5, 101.25, 2540 * 6, 2}};
    t.Up = {5, 91.5, 102.5, 46.25, 91.5, {810.5, 102.25, 2540 * 7, 3}};
    t.Volume.Angle = 30.5;
    t.Volume.AngleIncrement = 60.5;
    t.Volume.Extrusion = {1500.25, 98.5, 2540 * 8, 2};
    t.Volume.LineDistance = 250.5;
    t.Volume.Offset = 80.5;
    t.Volume.Type = ParametersToolpathPart::Volume::StripeHexagons;
    t.Order = {true, true};
    t.VectorFilter.Treshold = 2540 * 9;
    t.ContourOverlap.Value = 2540 * 10;
    t.ContourStartPointRelocation.Mode = ParametersToolpathPart::ContourStartPointRelocation::Metal;

    auto& r = s.SupportAndRaft;
    r.AdhesionStrategy = ParametersSupportAndRaft::EAdhesionStrategy::Brim;
    r.Brim.Enabled = true;
    r.Support.Enabled = true;
    r.Support.AngleTreshold = 55.5;
    r.Support.DistanceToPart = 2540 * 11;
    r.Support.XYExtension = 2540 * 12;
    r.Support.LineDistance = 2540 * 13;
    r.Support.LineAngle = 30.25;
    r.Support.Offset = 105.5;
    r.Support.AddBorder = false;
    r.Support.DraftAngle = 5.5;
    r.Support.SmallAreaThreshold = 2.25;
    r.Support.ExtrusionVolume = {700.5, 95.5, 2540 * 14, 3};
    r.Support.ExtrusionPerimeter = {710.5, 96.5, 2540 * 15, 2};
    r.Support.Roof.Enabled = true;
    r.Support.Roof.Gap = 2540 * 16;
    r.Support.Roof.NumLayers = 4;
    r.Support.Roof.LineDistance = 2540 * 17;
    r.Support.Roof.Extrusion = {720.5, 97.5, 2540 * 18, 3};
    SetRaftInstance(r.Raft.Base, 2540 * 19, 15.5, {730.5, 98.75, 2540 * 22, 2});
    r.Raft.ExtraToPart = 2540 * 23;
    r.Raft.FinalRaftLayerTemperature = 210.5;
    SetRaftInstance(r.Raft.Following, 2540 * 24, 75.5, {740.5, 99.75, 2540 * 27, 3});
    r.Raft.NumFollowing = 2;
    r.Brim.Contours = 7;
    r.Brim.Extrusion = {750.5, 100.5, 2540 * 28, 2};
    r.Skirt.Enabled = true;
    r.Skirt.Extension = 2540 * 29;
    r.Skirt.Extrusion = {760.5, 101.5, -2540 * 30, 3};
    return s;
}

} // namespace StrategyFormatTest
