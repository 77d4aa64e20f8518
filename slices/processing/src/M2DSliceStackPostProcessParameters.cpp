/*
 * Supplies the default values of the post-processing parameters, derives a few working values from
 * them and checks a filled record. Default lengths are given in millimetres and turned into
 * internal units as a record is constructed, so the code after that works with whole units. The
 * derived values are computed on request and leave the record unchanged. CheckParameters walks the
 * nested records and returns the first complaint as text, or an empty string when it finds none.
 */
#include "slices/processing/M2DSliceStackPostProcessParameters.h"

#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <cmath>

namespace M2DSliceStackPostProcess
{
// Rounds to the nearest unit instead of cutting off: at 100 units per mm, 0.29 mm comes out just
// below 29 in floating point and still becomes 29, where a plain cast would give 28.
std::int64_t MmToUnits(double mm)
{
    return std::llround(mm * TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
}

Accuracy::Accuracy() : ReduceTolerance(MmToUnits(0.01)), OffsetAccuracy(MmToUnits(0.01)) {}

MBorders::MBorders() : BorderOffset(MmToUnits(0.1)) {}

M2DSliceUtilities::AdditionalBordersParameters MBorders::ToAdditionalBordersParameters() const
{
    M2DSliceUtilities::AdditionalBordersParameters p;
    p.count = static_cast<std::int64_t>(NumberOfBorders);
    p.replacingBorder = static_cast<std::int64_t>(BorderToPreserve);
    p.explicitOffsets = DifferentOffsets;
    p.firstOffset = FirstOffset;
    p.spacing = BorderOffset;
    p.offsets = Offset;
    p.flag = InsideOut;
    p.fillArea = TotalFill;
    p.length = ContourOverlap;
    p.thinAreaOffset = ThinAreaWidth;
    return p;
}

// Distance from the first border to the last one. Three borders with an even BorderOffset of 100
// give 2 * 100 = 200.
std::int64_t MBorders::GetInnermostBorderOffset() const
{
    if (NumberOfBorders < 2)
        return 0;
    if (DifferentOffsets)
    {
        // Must come before the index below, since size() - 1 wraps round for an empty list.
        if (Offset.empty())
            return 0;
        // A list shorter than the number of borders repeats its last entry: four borders with the
        // offsets {50, 120} use index min(3, 1) = 1, so 120.
        return Offset[std::min<std::size_t>(NumberOfBorders - 1, Offset.size() - 1)];
    }
    return static_cast<std::int64_t>(NumberOfBorders - 1) * BorderOffset;
}

float Meanders::GetClampedFactor() const
{
    // The upper bound is raised to 1 because std::clamp is undefined when it lies below the lower
    // one. With MaxFactor 2, a Factor of 3 gives 2 and one of 0.5 gives 1.
    return std::clamp(Factor, 1.0f, std::max(1.0f, MaxFactor));
}

MHatching::MHatching() : DistanceX(MmToUnits(0.25)), DistanceY(MmToUnits(0.25)), FilterDistance(MmToUnits(0.1)) {}

MSkinfills::MSkinHatching::MSkinHatching()
{
    // These assignments run after the MHatching constructor and replace the values it has set.
    EnabledMeanderAlternation = false;
    DistanceX = MmToUnits(0.07);
    DistanceY = MmToUnits(0.07);
    Offset = 0;
    FilterDistance = 0;
    OptimizedSorting = false;
}

MSkinfills::MSingle::MSingle() : Tolerance(MmToUnits(0.25)), SkinBorderDistance(MmToUnits(0.07)) {}

MSkinfills::MSkinfills()
{
    // Replaces the false that the skin hatching's constructor has just set; Up keeps it.
    Down.Hatching.OptimizedSorting = true;
}

MVectorSorting::ByRegionSorting::ByRegionSorting() : SortRegionsGridSize(MmToUnits(5.0)) {}

MVectorSorting::MVectorSorting() : Order(12) {}

std::int64_t ThreadingParameters::GetNumThreads() const
{
    if (!Enabled)
        return 1;
    return NumThreads > 0 ? NumThreads : 1;
}

namespace
{
std::string CheckHatching(MHatching const& h, std::string const& where)
{
    if (h.AngleIncrementInterval == 0)
        return where + ".AngleIncrementInterval is 0; it must be at least 1";
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (h.LimitRotation && !(h.WindowSize > 0.0 && h.WindowSize <= 360.0))
        return where + ".WindowSize " + std::to_string(h.WindowSize) +
               " lies outside (0, 360] while LimitRotation is set";
    return {};
}

std::string CheckBorders(MBorders const& b, std::string const& where)
{
    if (b.TotalFill && b.BorderOffset <= 0)
        return where + ".BorderOffset " + std::to_string(b.BorderOffset) + " is not above 0 while TotalFill is set";
    return {};
}

std::string CheckSkin(MSkinfills::MSingle const& s, std::string const& where)
{
    if (s.NumLayers > MaxSkinNumLayers)
        return where + ".NumLayers " + std::to_string(s.NumLayers) + " is above the limit of " +
               std::to_string(MaxSkinNumLayers);
    if (auto e = CheckHatching(s.Hatching, where + ".Hatching"); !e.empty())
        return e;
    // Borders of a skin that does not use its own are not looked at, so odd values there do not
    // block a run.
    if (s.SeparateBorders)
        return CheckBorders(s.Borders, where + ".Borders");
    return {};
}
} // namespace

// The prefix tells where the value sits, for example "Core3d[1].Hatching.WindowSize" for the
// second set. The checks run in a fixed order and stop at the first complaint, so a record with
// two bad values reports the second one only after the first is put right.
std::string CheckParameters(Parameters const& p)
{
    std::string e;
    if (!(e = CheckHatching(p.Hatching, "Hatching")).empty())
        return e;
    if (!(e = CheckBorders(p.Borders, "Borders")).empty())
        return e;
    if (!(e = CheckSkin(p.SkinFills.Down, "SkinFills.Down")).empty())
        return e;
    if (!(e = CheckSkin(p.SkinFills.Up, "SkinFills.Up")).empty())
        return e;
    for (std::size_t i = 0; i < p.Core3d.size(); ++i)
    {
        std::string const where = "Core3d[" + std::to_string(i) + "]";
        if (!(e = CheckHatching(p.Core3d[i].Hatching, where + ".Hatching")).empty())
            return e;
        if (!(e = CheckBorders(p.Core3d[i].Borders, where + ".Borders")).empty())
            return e;
    }
    auto const& r = p.VectorSorting.ByRegionSorting;
    if (r.Enabled && r.SortRegionsType == MVectorSorting::ByRegionSorting::SortXY && r.SortRegionsGridSize <= 0)
        return "VectorSorting.ByRegionSorting.SortRegionsGridSize " + std::to_string(r.SortRegionsGridSize) +
               " is not above 0 while SortXY is chosen";
    return {};
}
} // namespace M2DSliceStackPostProcess
