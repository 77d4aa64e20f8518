// Area hatching with its star, meander and fill-contour settings, and the skins.

#include "M2DSliceStackPostProcessSaxParts.h"

namespace M2DSliceStackPostProcess
{
using namespace SaxValues;

// Fills the hatching of the areas and also that of a 3D core set, which uses the same handler.
// Distances and offsets are scaled by the unit factor, while angles and WindowSize are read as
// they stand. Ranges are not tested here: CheckParameters is what refuses a WindowSize outside (0,
// 360] while LimitRotation is set.
bool ParametersHatchingSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MHatching& h = *m_record;
    if (tag == "Enabled")
        return ReadBool(reader, h.Enabled);
    if (tag == "EnabledMeanderAlternation")
        return ReadBool(reader, h.EnabledMeanderAlternation);
    if (tag == "OnlyHatchMultiplesOf")
        return ReadSigned(reader, h.OnlyHatchMultiplesOf);
    if (tag == "DistanceX")
        return _Length(reader, h.DistanceX);
    if (tag == "DistanceY")
        return _Length(reader, h.DistanceY);
    if (tag == "AlternateXandYLayers")
        return ReadBool(reader, h.AlternateXandYLayers);
    if (tag == "Offset")
        return _Length(reader, h.Offset);
    if (tag == "FilterDistance")
        return _Length(reader, h.FilterDistance);
    if (tag == "Angle")
        return ReadDouble(reader, h.Angle);
    if (tag == "AngleIncrement")
        return ReadDouble(reader, h.AngleIncrement);
    if (tag == "OptimizedSorting")
        return ReadBool(reader, h.OptimizedSorting);
    if (tag == "LimitRotation")
        return ReadBool(reader, h.LimitRotation);
    if (tag == "WindowSize")
        return ReadDouble(reader, h.WindowSize);
    if (tag == "LimitPerpendicular")
        return ReadBool(reader, h.LimitPerpendicular);
    // The three nested records have handlers of their own, so a tag such as "Enabled" or
    // "InsideOut" inside them does not reach the comparisons above.
    if (tag == "Star")
        return PushPart<ParametersStarSax>(reader, h.Star, m_factor);
    if (tag == "Meanders")
        return PushPart<ParametersMeandersSax>(reader, h.Meanders, m_factor);
    if (tag == "FillContours")
        return PushPart<ParametersFillContoursSax>(reader, h.FillContours, m_factor);
    return false;
}

// The names and the kind of each value have to mirror HandleTag: a length written without the
// distance helper would come back scaled by the factor. Settings of features that are switched off
// are written too, so they survive a save.
bool ParametersHatchingSax::Write(MSAXWriter& writer) const
{
    MHatching const& h = *m_record;
    bool ok = WriteBool(writer, "Enabled", h.Enabled);
    ok = WriteBool(writer, "EnabledMeanderAlternation", h.EnabledMeanderAlternation) && ok;
    ok = WriteSigned(writer, "OnlyHatchMultiplesOf", h.OnlyHatchMultiplesOf) && ok;
    ok = _WriteDistanceValue(writer, "DistanceX", h.DistanceX) && ok;
    ok = _WriteDistanceValue(writer, "DistanceY", h.DistanceY) && ok;
    ok = WriteBool(writer, "AlternateXandYLayers", h.AlternateXandYLayers) && ok;
    ok = _WriteDistanceValue(writer, "Offset", h.Offset) && ok;
    ok = _WriteDistanceValue(writer, "FilterDistance", h.FilterDistance) && ok;
    ok = writer.WriteValue("Angle", h.Angle, 1, true) && ok;
    ok = writer.WriteValue("AngleIncrement", h.AngleIncrement, 1, true) && ok;
    ok = WriteBool(writer, "OptimizedSorting", h.OptimizedSorting) && ok;
    ok = WriteBool(writer, "LimitRotation", h.LimitRotation) && ok;
    ok = writer.WriteValue("WindowSize", h.WindowSize, 1, true) && ok;
    ok = WriteBool(writer, "LimitPerpendicular", h.LimitPerpendicular) && ok;
    ok = WritePart<ParametersStarSax>(writer, "Star", h.Star, m_factor) && ok;
    ok = WritePart<ParametersMeandersSax>(writer, "Meanders", h.Meanders, m_factor) && ok;
    return WritePart<ParametersFillContoursSax>(writer, "FillContours", h.FillContours, m_factor) && ok;
}

// RetractDistance is the one length among switches, and it is read whether or not Retracted is
// set, so the order of the two tags in the file does not matter.
bool ParametersStarSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MStar& s = *m_record;
    if (tag == "Staggered")
        return ReadBool(reader, s.Staggered);
    if (tag == "Alternated")
        return ReadBool(reader, s.Alternated);
    if (tag == "Retracted")
        return ReadBool(reader, s.Retracted);
    if (tag == "RetractDistance")
        return _Length(reader, s.RetractDistance);
    return false;
}

bool ParametersStarSax::Write(MSAXWriter& writer) const
{
    MStar const& s = *m_record;
    bool ok = WriteBool(writer, "Staggered", s.Staggered);
    ok = WriteBool(writer, "Alternated", s.Alternated) && ok;
    ok = WriteBool(writer, "Retracted", s.Retracted) && ok;
    return _WriteDistanceValue(writer, "RetractDistance", s.RetractDistance) && ok;
}

// Factor is stored as read, even outside its range. The limits are applied by GetClampedFactor
// when the value is asked for, so saving gives back the number from the file and not the clamped
// one.
bool ParametersMeandersSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Enabled")
        return ReadBool(reader, m_record->Enabled);
    if (tag == "Factor")
        return ReadFloat(reader, m_record->Factor);
    return false;
}

// Writes the raw Factor, not the result of GetClampedFactor; otherwise a load and a save would
// change the setting.
bool ParametersMeandersSax::Write(MSAXWriter& writer) const
{
    bool const ok = WriteBool(writer, "Enabled", m_record->Enabled);
    return writer.WriteValue("Factor", m_record->Factor, 4, true) && ok;
}

// Also compares with "Enabled", "BorderOffset" and "InsideOut", names that other records use as
// well; they cannot clash, because each record's tags go to its own handler.
bool ParametersFillContoursSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    FillContours& f = *m_record;
    if (tag == "Enabled")
        return ReadBool(reader, f.Enabled);
    if (tag == "BorderOffset")
        return _Length(reader, f.BorderOffset);
    if (tag == "ContourDistance")
        return _Length(reader, f.ContourDistance);
    if (tag == "Count")
    {
        // Count is signed, so it is read into a local and held against the limit by hand instead
        // of through ReadUnsigned. A read that fails leaves the field as it was.
        std::int64_t count = 0;
        if (!ReadSigned(reader, count))
            return false;
        // The cast keeps the comparison signed, so that a negative count is not taken for a huge
        // one: -1 is not above the limit and passes on to the field. The text built for the
        // message lives until the end of the full call, so its c_str() stays valid for
        // FormatError.
        if (count > static_cast<std::int64_t>(MaxFileCount))
            FormatError(reader, std::to_string(count),
                        ("which is above the limit of " + std::to_string(MaxFileCount)).c_str());
        f.Count = count;
        return true;
    }
    if (tag == "InsideOut")
        return ReadBool(reader, f.InsideOut);
    return false;
}

bool ParametersFillContoursSax::Write(MSAXWriter& writer) const
{
    FillContours const& f = *m_record;
    bool ok = WriteBool(writer, "Enabled", f.Enabled);
    ok = _WriteDistanceValue(writer, "BorderOffset", f.BorderOffset) && ok;
    ok = _WriteDistanceValue(writer, "ContourDistance", f.ContourDistance) && ok;
    ok = WriteSigned(writer, "Count", f.Count) && ok;
    return WriteBool(writer, "InsideOut", f.InsideOut) && ok;
}

// Understands two layouts: "Up" and "Down" blocks with a full set of values each, and single
// values that hold for both skins. Tags are applied in file order, so where a file has both, the
// one that comes later wins for the fields they share.
bool ParametersSkinfillsSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MSkinfills& s = *m_record;
    if (tag == "Enabled")
        return ReadBool(reader, s.Enabled);
    if (tag == "Up")
        return PushPart<ParametersSkinfillsSingleSax>(reader, s.Up, m_factor);
    if (tag == "Down")
        return PushPart<ParametersSkinfillsSingleSax>(reader, s.Down, m_factor);

    // Older files keep one value for both skins directly under "SkinFills".
    auto both = [&](auto read) {
        // Down is read first, and if that fails Up is not touched, so the two skins do not drift
        // apart. The second call reads the same tag's value again for Up, so its result tells
        // nothing new; it relies on the reader giving out one value twice.
        if (!read(s.Down))
            return false;
        read(s.Up);
        return true;
    };
    if (tag == "Tolerance")
        return both([&](MSkinfills::MSingle& k) { return _Length(reader, k.Tolerance); });
    if (tag == "SplitBorder")
        return both([&](MSkinfills::MSingle& k) { return ReadBool(reader, k.SplitBorder); });
    // This "Offset" belongs to the skins' hatching. The tag of the same name inside an "Up" or
    // "Down" block sets the same field, but for that skin alone.
    if (tag == "Offset")
        return both([&](MSkinfills::MSingle& k) { return _Length(reader, k.Hatching.Offset); });
    if (tag == "OffsetHatchings")
        return both([&](MSkinfills::MSingle& k) { return _Length(reader, k.Hatching.OffsetHatchings); });
    if (tag == "Angle")
        return both([&](MSkinfills::MSingle& k) { return ReadDouble(reader, k.Hatching.Angle); });
    if (tag == "FilterLength")
        return both([&](MSkinfills::MSingle& k) { return _Length(reader, k.Hatching.FilterDistance); });
    // The shared form has a name of its own for this switch; inside the blocks the same field is
    // read from "ConsiderGas".
    if (tag == "ConsiderGasflow")
        return both([&](MSkinfills::MSingle& k) { return ReadBool(reader, k.Hatching.ConsiderGas); });
    if (tag == "FilterVectors")
    {
        // There is no field for this switch. False is turned into a filter distance of 0 for both
        // skins, and true changes nothing. File order counts: with "FilterLength" 50 before a
        // false the distances end at 0, with the two tags swapped they end at 50.
        bool filter = true;
        if (!ReadBool(reader, filter))
            return false;
        if (!filter)
            s.Down.Hatching.FilterDistance = s.Up.Hatching.FilterDistance = 0;
        return true;
    }
    return false;
}

// Writes the two blocks and none of the shared values. A file in the older layout thus comes back
// in the newer one, with the shared value repeated in both blocks.
bool ParametersSkinfillsSax::Write(MSAXWriter& writer) const
{
    MSkinfills const& s = *m_record;
    bool ok = WriteBool(writer, "Enabled", s.Enabled);
    ok = WritePart<ParametersSkinfillsSingleSax>(writer, "Up", s.Up, m_factor) && ok;
    return WritePart<ParametersSkinfillsSingleSax>(writer, "Down", s.Down, m_factor) && ok;
}

// One handler serves both skins, and the record it was given decides which one is filled. The tags
// form one flat list, but their values go partly to the skin itself and partly to its hatching.
bool ParametersSkinfillsSingleSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MSkinfills::MSingle& s = *m_record;
    MSkinfills::MSkinHatching& h = s.Hatching;
    // The single distance in the file goes to DistanceX; DistanceY has no tag here and keeps the
    // value it had.
    if (tag == "HatchDistance")
        return _Length(reader, h.DistanceX);
    // MaxFileCount bounds only what may be read. The limit for a run is MaxSkinNumLayers, tested
    // by CheckParameters, so a number can load well and still be refused there.
    if (tag == "NumLayers")
        return ReadUnsigned(reader, s.NumLayers, MaxFileCount);
    if (tag == "Tolerance")
        return _Length(reader, s.Tolerance);
    if (tag == "Offset")
        return _Length(reader, h.Offset);
    if (tag == "Penetration")
        return _Length(reader, s.Penetration);
    if (tag == "Overlap")
        return ReadBool(reader, h.Overlap);
    if (tag == "OffsetHatchings")
        return _Length(reader, h.OffsetHatchings);
    if (tag == "Double")
        return ReadBool(reader, h.Double);
    // The file's name for OptimizedSorting. When the tag is absent the constructors' values stay,
    // which are true for Down and false for Up.
    if (tag == "ReduceJumps")
        return ReadBool(reader, h.OptimizedSorting);
    if (tag == "SplitBorder")
        return ReadBool(reader, s.SplitBorder);
    if (tag == "AdditionalBorders")
        return ReadBool(reader, s.AdditionalBorders);
    if (tag == "SkinBorder")
        return ReadBool(reader, s.SkinBorder);
    if (tag == "SkinBorderOffset")
        return _Length(reader, s.SkinBorderOffset);
    if (tag == "AreaThresholdEnabled")
        return ReadBool(reader, s.AreaThresholdEnabled);
    if (tag == "AreaThreshold")
        return _Length(reader, s.AreaThreshold);
    if (tag == "Angle")
        return ReadDouble(reader, h.Angle);
    if (tag == "AngleIncrement")
        return ReadDouble(reader, h.AngleIncrement);
    if (tag == "FilterLength")
        return _Length(reader, h.FilterDistance);
    if (tag == "ConsiderGas")
        return ReadBool(reader, h.ConsiderGas);
    // The meander settings belong to the skin and not to its hatching, unlike those of the area
    // hatching, though both use the same handler.
    if (tag == "Meanders")
        return PushPart<ParametersMeandersSax>(reader, s.Meanders, m_factor);
    return false;
}

// Fields that have a different name in the file, such as DistanceX as "HatchDistance" and
// FilterDistance as "FilterLength", must be written under the names that HandleTag knows.
bool ParametersSkinfillsSingleSax::Write(MSAXWriter& writer) const
{
    MSkinfills::MSingle const& s = *m_record;
    MSkinfills::MSkinHatching const& h = s.Hatching;
    bool ok = _WriteDistanceValue(writer, "HatchDistance", h.DistanceX);
    ok = WriteUnsigned(writer, "NumLayers", s.NumLayers) && ok;
    ok = _WriteDistanceValue(writer, "Tolerance", s.Tolerance) && ok;
    ok = _WriteDistanceValue(writer, "Offset", h.Offset) && ok;
    ok = _WriteDistanceValue(writer, "Penetration", s.Penetration) && ok;
    ok = WriteBool(writer, "Overlap", h.Overlap) && ok;
    ok = _WriteDistanceValue(writer, "OffsetHatchings", h.OffsetHatchings) && ok;
    ok = WriteBool(writer, "Double", h.Double) && ok;
    ok = WriteBool(writer, "ReduceJumps", h.OptimizedSorting) && ok;
    ok = WriteBool(writer, "SplitBorder", s.SplitBorder) && ok;
    ok = WriteBool(writer, "AdditionalBorders", s.AdditionalBorders) && ok;
    ok = WriteBool(writer, "SkinBorder", s.SkinBorder) && ok;
    ok = _WriteDistanceValue(writer, "SkinBorderOffset", s.SkinBorderOffset) && ok;
    ok = WriteBool(writer, "AreaThresholdEnabled", s.AreaThresholdEnabled) && ok;
    ok = _WriteDistanceValue(writer, "AreaThreshold", s.AreaThreshold) && ok;
    ok = writer.WriteValue("Angle", h.Angle, 17, false) && ok;
    ok = writer.WriteValue("AngleIncrement", h.AngleIncrement, 17, false) && ok;
    ok = _WriteDistanceValue(writer, "FilterLength", h.FilterDistance) && ok;
    ok = WriteBool(writer, "ConsiderGas", h.ConsiderGas) && ok;
    // The nested part is written last but still before "&& ok", so it appears in the file even
    // when an earlier value has failed.
    return WritePart<ParametersMeandersSax>(writer, "Meanders", s.Meanders, m_factor) && ok;
}
} // namespace M2DSliceStackPostProcess
