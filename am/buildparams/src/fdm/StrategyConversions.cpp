// Strategy to post-processing, support-volume and G-code settings.

#include "am/buildparams/fdm/StrategyConversions.h"

#include "DefaultDistance.h"

#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <cmath>

namespace GenericBuildParametersFDM
{

namespace
{

using PostProcess = M2DSliceStackPostProcess::Parameters;
using Shape = M2DSliceGridSplitParameters::MShape;
using Sorting = M2DSliceStackPostProcess::MVectorSorting;

// Asks the shared units object on every call and caches nothing, so conversions follow the scale
// in force when they run.
double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

// A wire-width percentage as a distance, truncated toward zero.
std::int64_t Pct(TotalStrategy const& s, double percent)
{
    // The wire width is already in internal units, so the result is too. With a width of 400, 50
    // percent gives 200 and 33.3 percent gives 133, the fraction of 133.2 being dropped; -33.3
    // percent gives -133.
    return static_cast<std::int64_t>(percent * static_cast<double>(s.Resolution.WireWidthDefault) / 100.0);
}

// A distance in millimetres.
float Mm(std::int64_t distance)
{
    // At 1000 internal units per millimetre, a distance of 200 becomes 0.2. The division runs in
    // double, so whole-number distances keep their fraction, and only the result is narrowed to
    // float.
    return static_cast<float>(static_cast<double>(distance) / UnitsPerMm());
}

// Shared by the part, support, raft, brim and skirt conversions, so a change here affects the
// contour accuracy of all of them. The tolerances are copied unscaled because the strategy already
// holds them in internal units.
void SetBorderAccuracy(PostProcess& p, TotalStrategy const& s)
{
    auto const& a = s.Resolution.BorderAccuracy;
    p.Accuracy.ReduceContours = a.BorderReductionEnabled;
    p.Accuracy.ReduceTolerance = a.BorderReductionAccuracy;
    p.Accuracy.OffsetAccuracy = a.OffsetAccuracy;
}

// Sets both fields together, as a factor alone would leave the meanders in whatever state the
// caller passed in.
void EnableMeanders(M2DSliceStackPostProcess::Meanders& meanders, float factor)
{
    meanders.Enabled = true;
    meanders.Factor = factor;
}

// A stripe pattern of the given line distance and angle.
void SetStripePattern(M2DSliceStackPostProcess::MPattern& pattern, std::int64_t offset, std::int64_t size,
                      std::int64_t overlap, double angle)
{
    // Writes the complete set of pattern fields used here, so nothing from an earlier pattern in
    // the same record shows through. Offset, size and overlap are expected in internal units, and
    // the rotation stays the same from layer to layer because its increment is 0.
    pattern.Enabled = true;
    pattern.Offset = offset;
    pattern.Type = Shape::Stripe;
    pattern.Size = size;
    pattern.IntergridThickness = 0;
    pattern.Overlap = overlap;
    pattern.ShiftFactor = 1;
    pattern.Rotation = angle;
    pattern.RotationIncrement = 0.0;
}

// Fills one skin, upper or lower, from its surface record. Offset and line distance are
// percentages of the wire width, while the angles and the layer count pass unchanged. The caller
// supplies the meanders, so they must be set up before this runs.
void SetSkin(M2DSliceStackPostProcess::MSkinfills::MSingle& skin,
             ParametersToolpathPart::HorizontalSurface const& surface, TotalStrategy const& s,
             M2DSliceStackPostProcess::Meanders const& meanders)
{
    // One value feeds the hatch offset, the tolerance, the penetration and the hatching offset, so
    // changing the surface offset moves all four together.
    std::int64_t const offset = Pct(s, surface.Offset);
    skin.NumLayers = surface.NumLayers;
    skin.Hatching.DistanceX = Pct(s, surface.LineDistance);
    skin.Hatching.Double = false;
    skin.Hatching.Angle = surface.Angle;
    skin.Hatching.AngleIncrement = surface.AngleIncrement;
    skin.Hatching.Offset = offset;
    skin.Tolerance = offset;
    skin.Penetration = offset;
    skin.Hatching.OffsetHatchings = offset;
    skin.Hatching.OptimizedSorting = true; // reduce jumps
    skin.Hatching.Overlap = false;
    skin.AdditionalBorders = true;
    skin.Meanders = meanders;
}

M2DSliceVectorTypeInfo Type(e2DSliceVectorType type)
{
    M2DSliceVectorTypeInfo info;
    info.SetType(type);
    return info;
}

M2DSliceVectorTypeInfo Type(e2DSliceVectorType type, e2DSliceVectorTypeFlag flag)
{
    // Starts from the plain type and adds the facing flag, which lets the order list tell apart
    // entries that share a type, such as additional borders facing up and facing down.
    M2DSliceVectorTypeInfo info = Type(type);
    info.SetFlag(flag, true);
    return info;
}

// Common base for part, support and brim sorting. It leaves the border starting point mode, the
// layer count and the type order alone, so callers set those themselves.
void SetRegionSorting(PostProcess& p)
{
    auto& v = p.VectorSorting;
    v.Type = Sorting::InputBased;
    v.ByRegionSorting.Enabled = true;
    v.ByRegionSorting.CheckRegionPerVector = false;
    v.ByRegionSorting.PreSortInRegion = true;
    v.ByRegionSorting.SortRegionsType = Sorting::ByRegionSorting::SortTSP;
    // The grid is given in millimetres and scaled to internal units, so its physical size of 5 mm
    // does not depend on the unit setting.
    v.ByRegionSorting.SortRegionsGridSize = DefaultDistance(5.0);
    v.FindClosestNeighbor = true;
}

} // namespace

// Converts the part's toolpath strategy. The steps depend on each other: the border offset
// precedes the thin wall correction, and the hatching meanders precede the skins that copy them.
// Fields not written here keep the values the caller passed in, so a reused record can carry over
// old settings.
void CreateHatchParametersForPart(GenericBuildParameters::ParametersHatching& p, TotalStrategy& s)
{
    auto const& tp = s.ToolpathPart;
    auto const& volume = tp.Volume;

    // 1. Borders.
    p.Borders.BeamCompensation = Pct(s, tp.Perimeter.Compensation);
    // The border count is taken as is, whereas the offset next to it is a wire-width percentage
    // and the contour overlap is already a distance.
    p.Borders.NumberOfBorders = tp.Perimeter.NumBorders;
    p.Borders.BorderOffset = Pct(s, tp.Perimeter.Offset);
    p.Borders.ContourOverlap = tp.ContourOverlap.Value;

    // 2. Thin walls through the offset correction.
    auto const& thin = tp.Perimeter.ThinWall;
    // When thin walls are disabled the offset correction is not touched at all, rather than being
    // switched off, so its state is then the caller's.
    if (thin.Enabled)
    {
        auto& oc = p.Borders.OffsetCorrection;
        oc.Enabled = true;
        oc.EnableBorderCorrectionOffset = false;
        // Uses the converted border offset, not the percentage. With an offset of 200 and a factor
        // of 0.5 the correction is 200 * 0.5 * 0.5 = 50. The result is rounded to the nearest
        // integer here, while Pct truncates.
        oc.BorderCorrectionOffset =
            std::lround(static_cast<double>(p.Borders.BorderOffset) * thin.FactorF * 0.5);
        oc.InsertIntoOffset = thin.DoubleThinWalls;
        oc.SplitOffset = false;
    }

    // 3. and 4. Hatching for the plain infill, a pattern for the others; a line distance of 0 is a
    // part without infill, so neither runs.
    std::int64_t const distance = Pct(s, volume.LineDistance);
    // The test is on the truncated distance, so a tiny percentage also counts as no infill: 0.2
    // percent of a width of 400 is 0.8, which becomes 0. A negative distance has the same effect.
    bool const infill = distance > 0;
    // Hatching and pattern exclude each other: the plain infill type enables the first, every
    // other type the second, and without infill both are off.
    p.Hatching.Enabled = infill && volume.Type == ParametersToolpathPart::Volume::Infill;
    p.Hatching.DistanceX = distance;
    p.Hatching.DistanceY = -1;
    p.Hatching.Angle = volume.Angle;
    p.Hatching.AngleIncrement = volume.AngleIncrement;
    p.Hatching.Offset = Pct(s, volume.Offset);
    // Runs even when hatching is disabled, because both skins take their meander settings from
    // this field further down.
    EnableMeanders(p.Hatching.Meanders, 3.0f);
    p.Hatching.FilterDistance = tp.VectorFilter.Treshold;
    p.Pattern.Enabled = infill && volume.Type != ParametersToolpathPart::Volume::Infill;
    if (p.Pattern.Enabled)
    {
        // Relies on the shapes following Stripe in the same order as the volume types, with Infill
        // numbered 0. Stripe, as type 1, then gives Shape::Stripe + 0, and the next type gives the
        // shape after it. Inserting or reordering enumerators on either side shifts the mapping.
        p.Pattern.Type = static_cast<Shape>(Shape::Stripe + (static_cast<int>(volume.Type) - 1));
        p.Pattern.Size = distance;
        // The overlap is minus one full wire width, so it follows the resolution settings; the
        // support and raft patterns use fixed numbers instead.
        p.Pattern.Overlap = -s.Resolution.WireWidthDefault;
        p.Pattern.IntergridThickness = 0;
        p.Pattern.ShiftFactor = 1;
        p.Pattern.Rotation = volume.Angle;
        p.Pattern.RotationIncrement = volume.AngleIncrement;
    }

    // 5. Skins.
    p.SkinFills.Enabled = tp.Down.NumLayers != 0 || tp.Up.NumLayers != 0;
    // Both skins are filled in even if only one has layers; a side with NumLayers 0 keeps its zero
    // count while SkinFills as a whole is enabled.
    SetSkin(p.SkinFills.Down, tp.Down, s, p.Hatching.Meanders);
    SetSkin(p.SkinFills.Up, tp.Up, s, p.Hatching.Meanders);

    // 6. to 8.
    SetBorderAccuracy(p, s);
    // Sets the vector order and the starting point mode. The grouping flag after it is only ever
    // raised, never cleared, so a value of true already in the record survives when moving inside
    // the contour is disabled.
    CreateVectorSortingParametersPart(p, s);
    if (s.ProcessAndMaterial.Process.MoveInsideContour.Enabled)
        p.VectorSorting.VectorBlockGrouping.NewVectorBlockPerContour = true;
}

// Builds support from stripes instead of hatching, with an optional border and an optional denser
// roof made through the upper skin. The stripe pattern has to be set before the roof, which copies
// it.
void CreateHatchParametersForSupport(GenericBuildParameters::ParametersHatching& p, TotalStrategy& s)
{
    auto const& support = s.SupportAndRaft.Support;
    // A fixed compensation of 0.01 mm, so the part's perimeter compensation does not reach the
    // support.
    p.Borders.BeamCompensation = DefaultDistance(0.01);
    p.Hatching.Enabled = false;
    p.Hatching.Offset = 0;
    p.Hatching.Angle = support.LineAngle;
    p.SkinFills.Enabled = false;
    p.Borders.NumberOfBorders = support.AddBorder ? 1 : 0;
    p.Hatching.FillContours.Enabled = false;
    std::int64_t const offset = Pct(s, support.Offset);
    // The offset is a percentage of the wire width, but the line distance is already a length and
    // must not go through Pct. The overlap is a raw number of internal units and does not scale
    // with the unit setting.
    SetStripePattern(p.Pattern, offset, support.LineDistance, -10000, support.LineAngle);
    SetBorderAccuracy(p, s);
    if (support.Roof.Enabled)
    {
        auto& down = p.SkinFills.Down;
        auto& up = p.SkinFills.Up;
        p.SkinFills.Enabled = true;
        // The roof uses the upper skin only. Skin fills are enabled as a whole, so the lower skin
        // is held at zero layers.
        down.NumLayers = 0;
        down.Hatching.Offset = offset;
        up.Hatching.Offset = offset;
        EnableMeanders(down.Meanders, 3.0f);
        EnableMeanders(up.Meanders, 3.0f);
        up.NumLayers = support.Roof.NumLayers;
        // The roof has its own line distance, separate from the support body, but shares the
        // body's line angle.
        up.Hatching.DistanceX = support.Roof.LineDistance;
        up.Hatching.Angle = support.LineAngle;
        up.Tolerance = 100;
        up.Hatching.OptimizedSorting = true;
        up.Hatching.Overlap = false;
        up.SplitBorder = true;
        // Of the values set by SetStripePattern only the offset survives this copy, since the
        // type, size, overlap, thickness, shift and rotation are overwritten below. The pattern
        // stays disabled, leaving the roof to the hatch lines configured above.
        up.Pattern = p.Pattern;
        up.Pattern.Enabled = false;
        up.Pattern.Type = Shape::Rectangular;
        up.Pattern.Size = support.LineDistance;
        up.Pattern.Overlap = 0;
        up.Pattern.IntergridThickness = 0;
        up.Pattern.ShiftFactor = 1;
        up.Pattern.Rotation = support.LineAngle;
        up.Pattern.RotationIncrement = 0.0;
    }
    // Support takes its contour order, infill order and starting point mode from the part's
    // toolpath settings, so changing those changes the support as well.
    CreateVectorSortingParametersPart(p, s);
}

void CreateHatchParametersForRaft(GenericBuildParameters::ParametersHatching& p, TotalStrategy& s,
                                  bool following)
{
    // The flag picks between the settings of the base and of the following raft layers; the rest
    // of the function treats both alike.
    auto const& layer = following ? s.SupportAndRaft.Raft.Following : s.SupportAndRaft.Raft.Base;
    std::int64_t const d = layer.LineDistance;
    double const a = layer.LineAngle;
    p.Hatching.DistanceX = d;
    p.Hatching.Angle = a;
    p.Hatching.Offset = 0;
    p.Hatching.DistanceY = -1;
    EnableMeanders(p.Hatching.Meanders, 5.0f);
    p.Hatching.OptimizedSorting = true;
    // The raft lines come from the stripe pattern set below, not from hatching, although the
    // hatching fields get the same distance and angle.
    p.Hatching.Enabled = false;
    p.Hatching.FillContours.Enabled = false;
    p.SkinFills.Enabled = false;
    // Keeps the line distance, angle and meanders of both skins in step with the raft layer, even
    // though skin fills are off.
    for (auto* skin : {&p.SkinFills.Down, &p.SkinFills.Up})
    {
        skin->Hatching.DistanceX = d;
        skin->Hatching.Angle = a;
        EnableMeanders(skin->Meanders, 5.0f);
    }
    // The offset comes from the support settings, so adjusting the support offset also shifts the
    // raft pattern. The overlap differs from the one for support and is likewise in raw internal
    // units.
    SetStripePattern(p.Pattern, Pct(s, s.SupportAndRaft.Support.Offset), d, -1000, a);
    p.Borders.NumberOfBorders = 0;
    auto& regions = p.VectorSorting.ByRegionSorting;
    // Region sorting is off here, unlike for part, support and brim, and the type order is left as
    // the caller passed it.
    regions.Enabled = false;
    regions.CheckRegionPerVector = false;
    regions.SortRegionsType = Sorting::ByRegionSorting::SortTSP;
    p.VectorSorting.FindClosestNeighbor = true;
    SetBorderAccuracy(p, s);
}

// Reduces the output to a single contour by disabling hatching, skins and pattern. The contour is
// offset by one full wire width.
void CreateHatchParametersForBrim(GenericBuildParameters::ParametersHatching& p, TotalStrategy& s)
{
    p.Hatching.Enabled = false;
    p.SkinFills.Enabled = false;
    p.Pattern.Enabled = false;
    p.Borders.InsideOut = false;
    p.Hatching.FillContours.Enabled = false;
    p.IncrementalHatching.Enabled = false;
    p.Borders.NumberOfBorders = 1;
    p.Borders.BorderOffset = s.Resolution.WireWidthDefault;
    SetBorderAccuracy(p, s);
    SetRegionSorting(p);
    // The brim uses a fixed starting point mode, so the part's contour start setting has no
    // influence. SetRegionSorting does not write these two fields.
    p.VectorSorting.ModeBorderStartingPoint = Sorting::RepeatAfter;
    p.VectorSorting.LayerCount = 1;
}

// Like the brim, a single contour without any filling, but vector sorting, InsideOut and
// incremental hatching are not set and stay as passed in.
void CreateHatchParametersForSkirt(GenericBuildParameters::ParametersHatching& p, TotalStrategy& s)
{
    p.Hatching.Enabled = false;
    p.SkinFills.Enabled = false;
    p.Pattern.Enabled = false;
    p.Hatching.FillContours.Enabled = false;
    p.Borders.NumberOfBorders = 1;
    // A raw number of internal units, so its physical length changes with the unit setting, unlike
    // values made with DefaultDistance.
    p.Borders.BorderOffset = 5000;
    SetBorderAccuracy(p, s);
}

// Builds the complete type order as two blocks, contours and infill, with the strategy deciding
// which block leads and whether the contour block runs backwards. Also called for support.
void CreateVectorSortingParametersPart(GenericBuildParameters::ParametersHatching& p, TotalStrategy& s)
{
    auto const& tp = s.ToolpathPart;
    auto& v = p.VectorSorting;
    SetRegionSorting(p);
    p.IncrementalHatching.Enabled = false;
    p.Borders.InsideOut = tp.Order.InnerContourFirst;

    using Mode = enum ParametersToolpathPart::ContourStartPointRelocation::Mode;
    // Only Metal and RepeatAfter set a layer count, and only Metal sets a minimal distance. The
    // other modes leave both at their previous values.
    switch (tp.ContourStartPointRelocation.Mode)
    {
    case Mode::Metal:
        v.ModeBorderStartingPoint = Sorting::MetalMode;
        v.LayerCount = 5;
        v.MinimalStartingPointDistance = 30000;
        break;
    case Mode::RepeatAfter:
        v.ModeBorderStartingPoint = Sorting::RepeatAfter;
        v.LayerCount = 1;
        break;
    case Mode::SharpestAngle:
        v.ModeBorderStartingPoint = Sorting::SharpestAngle;
        break;
    case Mode::Random:
        v.ModeBorderStartingPoint = Sorting::Random;
        break;
    case Mode::None:
        v.ModeBorderStartingPoint = Sorting::None;
        break;
    }

    // Listed with the general and outer border types first. The list is not const because it may
    // be reversed below, whereas the infill list keeps its order in every case.
    std::vector<M2DSliceVectorTypeInfo> contours = {
        Type(e2DSliceVectorTypeGeneral),
        Type(e2DSliceVectorTypeBorder),
        Type(e2DSliceVectorTypeBorderUp, e2DSliceVectorTypeFlagIsUpFacing),
        Type(e2DSliceVectorTypeBorderDown, e2DSliceVectorTypeFlagIsDownFacing),
        Type(e2DSliceVectorTypeBorderAdditional),
        Type(e2DSliceVectorTypeBorderAdditional, e2DSliceVectorTypeFlagIsDownFacing),
        Type(e2DSliceVectorTypeBorderAdditional, e2DSliceVectorTypeFlagIsUpFacing)};
    std::vector<M2DSliceVectorTypeInfo> const infill = {
        Type(e2DSliceVectorTypeHatchingBorder),
        Type(e2DSliceVectorTypeHatchingUpBorder, e2DSliceVectorTypeFlagIsUpFacing),
        Type(e2DSliceVectorTypeHatchingDownBorder, e2DSliceVectorTypeFlagIsDownFacing),
        Type(e2DSliceVectorTypeHatching),
        Type(e2DSliceVectorTypeHatchingUp),
        Type(e2DSliceVectorTypeHatchingDown)};
    // After reversal the additional borders lead and the general type comes last. Reversing before
    // the blocks are joined keeps the infill entries out of it.
    if (tp.Order.InnerContourFirst)
        std::reverse(contours.begin(), contours.end());
    auto const& first = tp.Order.InfillFirst ? infill : contours;
    auto const& second = tp.Order.InfillFirst ? contours : infill;
    // Assigning replaces any earlier order, so repeated calls on one record do not pile up
    // entries. The second block is appended, giving 7 contour and 6 infill entries, 13 in total.
    v.Order.assign(first.begin(), first.end());
    v.Order.insert(v.Order.end(), second.begin(), second.end());
}

void CreateVectorSortingParametersSupport(GenericBuildParameters::ParametersHatching& p, TotalStrategy& s)
{
    CreateVectorSortingParametersPart(p, s);
}

void CreateSupportVolumeParameters(M2DSliceStackOperatorSupportVolume::Parameters& p, TotalStrategy& s)
{
    auto const& support = s.SupportAndRaft.Support;
    double const units = UnitsPerMm();
    p.draftAngle = support.DraftAngle;
    p.overhangAngle = support.AngleTreshold;
    p.distanceToPart = support.DistanceToPart;
    p.xyExtension = support.XYExtension;
    // An area scales with the square of the unit factor: at 1000 units per millimetre, a threshold
    // of 2 becomes 2,000,000. The distances above are already in internal units and are copied
    // directly.
    p.smallAreaThreshold = support.SmallAreaThreshold * units * units;
}

// Copies the speeds without scaling them, only narrowing to float. Each skin's single speed serves
// both its fill and its contour.
void ConvertSpeeds(TotalStrategy const& s, GCodeParameters::Speeds& speeds)
{
    auto const& tp = s.ToolpathPart;
    auto const& sr = s.SupportAndRaft;
    // These general retraction speeds come from the first nozzle only; CreateGCodeProfile fills
    // the values per nozzle separately.
    auto const& retraction = s.ProcessAndMaterial.Material.Nozzle.at(0).Retraction;
    speeds.jump = static_cast<float>(s.ProcessAndMaterial.Process.SpeedJump);
    speeds.contour = static_cast<float>(tp.Perimeter.Extrusion.Speed);
    speeds.hatch = static_cast<float>(tp.Volume.Extrusion.Speed);
    speeds.supportContour = static_cast<float>(sr.Support.ExtrusionPerimeter.Speed);
    speeds.support = static_cast<float>(sr.Support.ExtrusionVolume.Speed);
    speeds.supportRoof = static_cast<float>(sr.Support.Roof.Extrusion.Speed);
    speeds.downskin = speeds.downskinContour = static_cast<float>(tp.Down.Extrusion.Speed);
    speeds.upskin = speeds.upskinContour = static_cast<float>(tp.Up.Extrusion.Speed);
    speeds.retraction = static_cast<float>(retraction.Speed);
    speeds.retractionRestart = static_cast<float>(retraction.PrimeSpeed);
    speeds.brim = static_cast<float>(sr.Brim.Extrusion.Speed);
    speeds.skirt = static_cast<float>(sr.Skirt.Extrusion.Speed);
    speeds.raft = static_cast<float>(sr.Raft.Base.Extrusion.Speed);
    speeds.raftFollowing = static_cast<float>(sr.Raft.Following.Extrusion.Speed);
    speeds.firstLayers = static_cast<float>(s.ProcessAndMaterial.Process.FirstLayers.Extrusion.Speed);
}

// The factors are plain ratios, so no unit conversion applies. The mapping of strategy sections to
// fields mirrors that of ConvertSpeeds, and a new section needs an entry in both and in
// ConvertZOffsets.
void ConvertExtrusions(TotalStrategy const& s, GCodeParameters::Extrusions& e)
{
    auto const& tp = s.ToolpathPart;
    auto const& sr = s.SupportAndRaft;
    e.firstLayers = static_cast<float>(s.ProcessAndMaterial.Process.FirstLayers.Extrusion.ExtrusionFactor);
    e.contour = static_cast<float>(tp.Perimeter.Extrusion.ExtrusionFactor);
    e.hatch = static_cast<float>(tp.Volume.Extrusion.ExtrusionFactor);
    e.supportContour = static_cast<float>(sr.Support.ExtrusionPerimeter.ExtrusionFactor);
    e.support = static_cast<float>(sr.Support.ExtrusionVolume.ExtrusionFactor);
    e.supportRoof = static_cast<float>(sr.Support.Roof.Extrusion.ExtrusionFactor);
    e.downskin = e.downskinContour = static_cast<float>(tp.Down.Extrusion.ExtrusionFactor);
    e.upskin = e.upskinContour = static_cast<float>(tp.Up.Extrusion.ExtrusionFactor);
    e.brim = static_cast<float>(sr.Brim.Extrusion.ExtrusionFactor);
    e.skirt = static_cast<float>(sr.Skirt.Extrusion.ExtrusionFactor);
    e.raft = static_cast<float>(sr.Raft.Base.Extrusion.ExtrusionFactor);
    e.raftFollowing = static_cast<float>(sr.Raft.Following.Extrusion.ExtrusionFactor);
}

// Unlike speeds and factors, Z offsets are lengths in internal units, so each one passes through
// Mm.
void ConvertZOffsets(TotalStrategy const& s, GCodeParameters::ZOffsets& z)
{
    auto const& tp = s.ToolpathPart;
    auto const& sr = s.SupportAndRaft;
    z.contour = Mm(tp.Perimeter.Extrusion.ZOffset);
    z.hatch = Mm(tp.Volume.Extrusion.ZOffset);
    z.supportContour = Mm(sr.Support.ExtrusionPerimeter.ZOffset);
    z.support = Mm(sr.Support.ExtrusionVolume.ZOffset);
    z.supportRoof = Mm(sr.Support.Roof.Extrusion.ZOffset);
    z.downskin = z.downskinContour = Mm(tp.Down.Extrusion.ZOffset);
    z.upskin = z.upskinContour = Mm(tp.Up.Extrusion.ZOffset);
    z.brim = Mm(sr.Brim.Extrusion.ZOffset);
    z.skirt = Mm(sr.Skirt.Extrusion.ZOffset);
    z.raft = Mm(sr.Raft.Base.Extrusion.ZOffset);
    z.raftFollowing = Mm(sr.Raft.Following.Extrusion.ZOffset);
}

// Gathers the G-code settings from all sections of the strategy. Lengths are converted to
// millimetres, with the nozzle size as the exception noted below, while speeds and factors keep
// their values and temperatures are cut to whole numbers.
void CreateGCodeProfile(GCodeParameters& g, TotalStrategy& s)
{
    auto const& code = s.General.GCode;
    auto const& process = s.ProcessAndMaterial.Process;
    auto const& material = s.ProcessAndMaterial.Material;
    auto const& sr = s.SupportAndRaft;

    // Has to stay ahead of the assignments, so that initialisation cannot overwrite what is filled
    // in below.
    g.init();
    g.firstLayersEnabled = process.FirstLayers.NumLayers != 0;
    g.firstLayersCount = static_cast<std::uint32_t>(process.FirstLayers.NumLayers);
    g.firstLayersPercentage = static_cast<float>(process.FirstLayers.Percentage);

    // Covers exactly three nozzles, and the material as well as the tool switch settings are
    // indexed with the same n, so all of them must provide three entries.
    for (std::size_t n = 0; n < 3; ++n)
    {
        auto const& nozzle = material.Nozzle.at(n);
        long const index = static_cast<long>(n);
        g.SetFilamentWidth(static_cast<float>(nozzle.DiameterFilament), index);
        // The nozzle size goes over as the strategy holds it, in internal units; the G-code writer does not
        // read it.
        g.SetNozzleSize(static_cast<float>(nozzle.DiameterNozzle), index);
        // Every nozzle gets the same wire width, since the strategy holds one default rather than
        // a value per nozzle.
        g.wireWidth.at(n) = Mm(s.Resolution.WireWidthDefault);
        g.nozzleTemperature.at(n) = static_cast<std::int64_t>(nozzle.Temperature);
        g.hopEnabled.at(n) = nozzle.Hopping.Enabled;
        g.hopThreshold.at(n) = Mm(nozzle.Hopping.Treshold);
        g.hopHeight.at(n) = Mm(nozzle.Hopping.Value);
        g.hopSpeed.at(n) = static_cast<float>(nozzle.Hopping.Speed);
        g.retractionEnabled.at(n) = nozzle.Retraction.Enabled;
        g.retractionThreshold.at(n) = Mm(nozzle.Retraction.Treshold);
        g.retractionLength.at(n) = Mm(nozzle.Retraction.Value);
        g.retractionRestartLength.at(n) = Mm(nozzle.Retraction.PrimeValue);
        g.retractionSpeed.at(n) = static_cast<float>(nozzle.Retraction.Speed);
        g.retractionRestartSpeed.at(n) = static_cast<float>(nozzle.Retraction.PrimeSpeed);
        g.useCustomToolSwitchFrom.at(n) = code.UseCustomToolSwitchFrom.at(n);
        g.useCustomToolSwitchTo.at(n) = code.UseCustomToolSwitchTo.at(n);
        g.customToolSwitchFromLines.at(n) = GetGCodeLines(code.CustomToolSwitchFrom.at(n));
        g.customToolSwitchToLines.at(n) = GetGCodeLines(code.CustomToolSwitchTo.at(n));
    }

    g.customStartLines = GetGCodeLines(code.CustomHeader);
    g.customEndLines = GetGCodeLines(code.CustomFooter);
    g.useCustomStartCode = code.UseCustomHeader;
    g.useCustomEndCode = code.UseCustomFooter;
    // Entries stored in the strategy are passed on only if their switch is set, so disabled
    // commands remain in the strategy without reaching the G-code.
    if (code.UsePreLayerCommands)
        for (auto const& entry : code.PreLayerCommandsGroup)
            g.AddPreLayer(GetGCodeLines(entry.Commands), entry.LayerNumber);
    // The position k in the list is what identifies the tool switch, so the order of the entries
    // matters. Each one can carry several command groups, registered under their own layer
    // numbers.
    if (code.UseToolSwitchCommands)
        for (std::size_t k = 0; k < code.ToolSwitchCommands.size(); ++k)
            for (auto const& entry : code.ToolSwitchCommands[k].PreLayerCommandsGroup)
                g.AddToolSwitchCommands(k, entry.LayerNumber, GetGCodeLines(entry.Commands));

    ConvertSpeeds(s, g.speeds);
    ConvertExtrusions(s, g.extrusions);
    ConvertZOffsets(s, g.zOffsets);

    // The layer height is the strategy's Z resolution: 200 internal units at 1000 per millimetre
    // give 0.2.
    g.layerHeight = Mm(s.Resolution.ResolutionZ);
    g.zStart = 0;
    g.bedTemperature = static_cast<std::int64_t>(material.TemperatureBed);
    g.waitForBedTemperature = process.WaitForBedTemperature;
    g.waitForNozzleTemperature = process.WaitForNozzleTemperature;
    g.raftEnabled = sr.Raft.Enabled;
    g.raftHeight = Mm(sr.Raft.Base.Thickness);
    g.raftFollowingHeight = Mm(sr.Raft.Following.Thickness);
    g.raftPartExtraDistance = Mm(sr.Raft.ExtraToPart);
    g.finalRaftLayerTemperature = static_cast<std::int64_t>(sr.Raft.FinalRaftLayerTemperature);
    g.brimEnabled = sr.Brim.Enabled;
    g.skirtEnabled = sr.Skirt.Enabled;
    // The layer time limits and the minimal speed are copied without conversion, so they keep the
    // scale the strategy uses.
    g.layerPrintingTime.minimalLayerPrintingTime = process.LayerPrintingTime.MinimalLayerPrintingTime;
    g.layerPrintingTime.minimalSpeed = process.LayerPrintingTime.MinimalSpeed;
    g.layerPrintingTime.minimalLayerPrintingTimeWait = process.LayerPrintingTime.MinimalLayerPrintingTimeWait;
}

} // namespace GenericBuildParametersFDM
