// The strategy as post-processing, support-volume and G-code parameters.

#include "am/build/StrategyConversions.h"

#include "common/shared/MInternalUnits.h"

#include <cmath>

namespace FDMProcessing::StrategyConversions
{
namespace
{
double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

// Divides in double and narrows to float last, so large internal lengths lose no precision before
// the division.
float ToMm(std::int64_t value)
{
    return float(double(value) / UnitsPerMm());
}

// Share of a length, rounded to the nearest unit with halves away from zero: 50 percent of 401 is
// 200.5 and gives 201.
std::int64_t Percent(std::int64_t length, double percent)
{
    return std::int64_t(std::llround(double(length) * percent / 100.0));
}

/// Toolpaths without skins and with the seam where the previous path ended.
void Plain(GenericBuildParameters::ParametersHatching& p)
{
    p.SkinFills.Enabled = false;
    p.Hatching.Offset = 0;
}
} // namespace

// Fills the part's borders and hatching from the strategy. Line distances and offsets are
// percentages of the default wire width here, unlike in support and raft, where the line distance
// is a length.
void CreateHatchParametersForPart(GenericBuildParameters::ParametersHatching& p, TotalStrategy const& s)
{
    // Has to come first, since it resets the hatching offset that is set further down.
    Plain(p);
    std::int64_t const w = s.Resolution.WireWidthDefault;
    auto const& perimeter = s.ToolpathPart.Perimeter;
    p.Borders.NumberOfBorders = perimeter.NumBorders;
    p.Borders.FirstOffset = Percent(w, perimeter.Compensation);
    p.Borders.BorderOffset = Percent(w, perimeter.Offset);
    auto const& volume = s.ToolpathPart.Volume;
    p.Hatching.Enabled = volume.LineDistance > 0;
    // A line distance of 0 switches hatching off above, yet the spacing is still held at 1 or
    // more, so a zero or negative spacing never leaves this function.
    p.Hatching.DistanceX = p.Hatching.DistanceY = std::max<std::int64_t>(1, Percent(w, volume.LineDistance));
    // The strategy's offset is reduced by half a wire width. With a width of 400, an offset of 50
    // percent gives 0 and one of 10 percent gives 40 - 200 = -160.
    p.Hatching.Offset = Percent(w, volume.Offset) - Percent(w, 50.0);
    p.Hatching.Angle = volume.Angle;
    p.Hatching.AngleIncrement = volume.AngleIncrement;
}

// Hatching.Enabled is not written here, so the value that the caller's object already holds stays
// in force.
void CreateHatchParametersForSupport(GenericBuildParameters::ParametersHatching& p, TotalStrategy const& s)
{
    Plain(p);
    std::int64_t const w = s.Resolution.WireWidthDefault;
    auto const& support = s.SupportAndRaft.Support;
    p.Borders.NumberOfBorders = support.AddBorder ? 1 : 0;
    // Half a wire width puts the outer edge of the line, rather than its centre, on the support's
    // outline.
    p.Borders.FirstOffset = w / 2;
    p.Borders.BorderOffset = w;
    // Zero or less means that no distance is set; the fallback is four wire widths, for instance
    // 1600 for a width of 400.
    std::int64_t const distance = support.LineDistance > 0 ? support.LineDistance : 4 * w;
    p.Hatching.DistanceX = p.Hatching.DistanceY = std::max<std::int64_t>(1, distance);
    p.Hatching.Angle = support.LineAngle;
}

// Base and following layers differ only in the settings block they read. Both go without borders,
// so the raft consists of hatch lines alone.
GenericBuildParameters::ParametersHatching CreateHatchParametersForRaft(TotalStrategy const& s, bool following)
{
    GenericBuildParameters::ParametersHatching p;
    Plain(p);
    auto const& layer = following ? s.SupportAndRaft.Raft.Following : s.SupportAndRaft.Raft.Base;
    p.Borders.NumberOfBorders = 0;
    // Without a set distance the lines lie one wire width apart, so neighbouring lines touch,
    // whereas support falls back to an open spacing.
    std::int64_t const distance = layer.LineDistance > 0 ? layer.LineDistance : s.Resolution.WireWidthDefault;
    p.Hatching.DistanceX = p.Hatching.DistanceY = std::max<std::int64_t>(1, distance);
    p.Hatching.Angle = layer.LineAngle;
    return p;
}

// One loop directly on the given contour, without hatching. The contour must therefore already
// have the brim's final outline.
GenericBuildParameters::ParametersHatching CreateHatchParametersForBrim(TotalStrategy const& s)
{
    GenericBuildParameters::ParametersHatching p;
    Plain(p);
    p.Borders.NumberOfBorders = 1;
    p.Borders.FirstOffset = 0;
    p.Borders.BorderOffset = s.Resolution.WireWidthDefault;
    p.Hatching.Enabled = false;
    return p;
}

// No value depends on the strategy, hence the unnamed parameter. One loop is the starting value,
// and a caller that needs more raises NumberOfBorders afterwards.
GenericBuildParameters::ParametersHatching CreateHatchParametersForSkirt(TotalStrategy const&)
{
    GenericBuildParameters::ParametersHatching p;
    Plain(p);
    p.Borders.NumberOfBorders = 1;
    p.Borders.FirstOffset = 0;
    p.Borders.BorderOffset = 5000;
    p.Hatching.Enabled = false;
    return p;
}

// Copies the support settings for the volume step. The lengths go over unchanged in internal
// units, and only the area needs converting.
void CreateSupportVolumeParameters(M2DSliceStackOperatorSupportVolume::Parameters& p, TotalStrategy const& s)
{
    auto const& support = s.SupportAndRaft.Support;
    // Starting value for the build plate; a caller whose parts begin higher has to overwrite it
    // afterwards.
    p.platformZ = 0;
    p.overhangAngle = support.AngleTreshold;
    p.draftAngle = support.DraftAngle;
    p.distanceToPart = support.DistanceToPart;
    p.xyExtension = support.XYExtension;
    // An area scales with the square of the unit, hence the factor twice: at 1000 units per mm, a
    // threshold of 2 becomes 2,000,000.
    p.smallAreaThreshold = support.SmallAreaThreshold * UnitsPerMm() * UnitsPerMm();
}

// Lengths leave as millimetres in float, while percentages, temperatures and switches keep the
// strategy's unit.
void CreateGCodeProfile(GCodeParameters& p, TotalStrategy const& s)
{
    p.layerHeight = ToMm(s.Resolution.ResolutionZ);
    auto const& first = s.ProcessAndMaterial.Process.FirstLayers;
    // There is no separate switch in the strategy values read here; a layer count of zero means
    // that the first-layer settings are off.
    p.firstLayersEnabled = first.NumLayers > 0;
    p.firstLayersCount = std::uint32_t(first.NumLayers);
    p.firstLayersPercentage = float(first.Percentage);
    auto const& raft = s.SupportAndRaft.Raft;
    p.raftEnabled = raft.Enabled;
    p.raftHeight = ToMm(raft.Base.Thickness);
    p.raftFollowingHeight = ToMm(raft.Following.Thickness);
    p.raftPartExtraDistance = ToMm(raft.ExtraToPart);
    // Rounded to whole degrees, because the target field takes an integer: 209.6 becomes 210.
    p.finalRaftLayerTemperature = std::int64_t(std::llround(raft.FinalRaftLayerTemperature));
    p.brimEnabled = s.SupportAndRaft.Brim.Enabled;
    p.skirtEnabled = s.SupportAndRaft.Skirt.Enabled;
    p.waitForBedTemperature = s.ProcessAndMaterial.Process.WaitForBedTemperature;
    p.waitForNozzleTemperature = s.ProcessAndMaterial.Process.WaitForNozzleTemperature;
    // The loop variable is a reference so that the array itself is filled; each entry gets the
    // same default width.
    for (float& width : p.wireWidth)
        width = ToMm(s.Resolution.WireWidthDefault);
}

// Maps each toolpath kind to the speed of its extrusion settings, without unit conversion. The
// same mapping is repeated for extrusion factors and Z offsets, so a new toolpath kind has to be
// added to all three functions.
GCodeParameters::Speeds ConvertSpeeds(TotalStrategy const& s)
{
    GCodeParameters::Speeds v;
    auto const& part = s.ToolpathPart;
    auto const& sr = s.SupportAndRaft;
    v.contour = float(part.Perimeter.Extrusion.Speed);
    v.hatch = float(part.Volume.Extrusion.Speed);
    // Down and up skins have one extrusion setting each, so their contour and their filling share
    // it.
    v.downskin = v.downskinContour = float(part.Down.Extrusion.Speed);
    v.upskin = v.upskinContour = float(part.Up.Extrusion.Speed);
    v.supportContour = float(sr.Support.ExtrusionPerimeter.Speed);
    v.support = float(sr.Support.ExtrusionVolume.Speed);
    v.supportRoof = float(sr.Support.Roof.Extrusion.Speed);
    v.brim = float(sr.Brim.Extrusion.Speed);
    v.skirt = float(sr.Skirt.Extrusion.Speed);
    v.raft = float(sr.Raft.Base.Extrusion.Speed);
    v.raftFollowing = float(sr.Raft.Following.Extrusion.Speed);
    v.firstLayers = float(s.ProcessAndMaterial.Process.FirstLayers.Extrusion.Speed);
    return v;
}

// Follows the mapping of ConvertSpeeds field by field, but reads the extrusion factor, which is
// passed on as it is.
GCodeParameters::Extrusions ConvertExtrusions(TotalStrategy const& s)
{
    GCodeParameters::Extrusions v;
    auto const& part = s.ToolpathPart;
    auto const& sr = s.SupportAndRaft;
    v.contour = float(part.Perimeter.Extrusion.ExtrusionFactor);
    v.hatch = float(part.Volume.Extrusion.ExtrusionFactor);
    v.downskin = v.downskinContour = float(part.Down.Extrusion.ExtrusionFactor);
    v.upskin = v.upskinContour = float(part.Up.Extrusion.ExtrusionFactor);
    v.supportContour = float(sr.Support.ExtrusionPerimeter.ExtrusionFactor);
    v.support = float(sr.Support.ExtrusionVolume.ExtrusionFactor);
    v.supportRoof = float(sr.Support.Roof.Extrusion.ExtrusionFactor);
    v.brim = float(sr.Brim.Extrusion.ExtrusionFactor);
    v.skirt = float(sr.Skirt.Extrusion.ExtrusionFactor);
    v.raft = float(sr.Raft.Base.Extrusion.ExtrusionFactor);
    v.raftFollowing = float(sr.Raft.Following.Extrusion.ExtrusionFactor);
    v.firstLayers = float(s.ProcessAndMaterial.Process.FirstLayers.Extrusion.ExtrusionFactor);
    return v;
}

// Same mapping again, but Z offsets are lengths and so go through ToMm, which speeds and factors
// must not.
GCodeParameters::ZOffsets ConvertZOffsets(TotalStrategy const& s)
{
    GCodeParameters::ZOffsets v;
    auto const& part = s.ToolpathPart;
    auto const& sr = s.SupportAndRaft;
    v.contour = ToMm(part.Perimeter.Extrusion.ZOffset);
    v.hatch = ToMm(part.Volume.Extrusion.ZOffset);
    v.downskin = v.downskinContour = ToMm(part.Down.Extrusion.ZOffset);
    v.upskin = v.upskinContour = ToMm(part.Up.Extrusion.ZOffset);
    v.supportContour = ToMm(sr.Support.ExtrusionPerimeter.ZOffset);
    v.support = ToMm(sr.Support.ExtrusionVolume.ZOffset);
    v.supportRoof = ToMm(sr.Support.Roof.Extrusion.ZOffset);
    v.brim = ToMm(sr.Brim.Extrusion.ZOffset);
    v.skirt = ToMm(sr.Skirt.Extrusion.ZOffset);
    v.raft = ToMm(sr.Raft.Base.Extrusion.ZOffset);
    v.raftFollowing = ToMm(sr.Raft.Following.Extrusion.ZOffset);
    return v;
}

} // namespace FDMProcessing::StrategyConversions
