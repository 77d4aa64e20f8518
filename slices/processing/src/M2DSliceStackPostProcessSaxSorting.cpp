// Inside-out hatching, the pattern grid, vector sorting and vector-block merging.

#include "M2DSliceStackPostProcessSaxParts.h"

#include "slices/slicedata/M2DSliceVectorTypes.h"

#include <array>

namespace M2DSliceStackPostProcess
{
using namespace SaxValues;

namespace
{
// The file names of an enumeration, indexed by value; null marks a value without a name.
template <std::size_t N> using NameTable = std::array<char const*, N>;

constexpr NameTable<8> kStartingPointNames = {"None",      "SharpestAngle",        "RepeatAfter",
                                              "MetalMode", "ClockwiseMode",        "CounterClockwiseMode",
                                              nullptr,     "RandomMinimalDistance"};
constexpr NameTable<4> kSortingTypeNames = {"InsideOut", "LeftToRight", "LaserMelting", "InputBased"};
constexpr NameTable<3> kSortRegionsNames = {"SortNone", "SortXY", "SortTSP"};

template <std::size_t N> char const* NameOf(NameTable<N> const& names, std::int32_t value)
{
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : nullptr;
}

// Writes the name of `value`, or nothing when it has none.
template <std::size_t N>
bool WriteName(MSAXWriter& writer, char const* tag, NameTable<N> const& names, std::int32_t value)
{
    char const* const name = NameOf(names, value);
    return name == nullptr || WriteText(writer, tag, name);
}

// Sets `value` from a listed name; an unlisted one leaves it unchanged.
template <std::size_t N, class E> bool ReadNamed(MSAXReader& reader, NameTable<N> const& names, E& value)
{
    std::string text;
    if (!ReadName(reader, text))
        return false;
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] != nullptr && text == names[i])
            value = static_cast<E>(i);
    return true;
}
} // namespace

bool ParametersInsideOutSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MInsideOut& r = *m_record;
    if (tag == "Enabled")
        return ReadBool(reader, r.Enabled);
    if (tag == "Extend")
        return ReadBool(reader, r.extend);
    if (tag == "Steps" || tag == "NumberOfSteps")
        return true; // the children of a step come here; the count follows from the steps
    if (tag == "Offset")
    {
        std::int64_t offset = 0;
        if (!_Length(reader, offset))
            return false;
        std::size_t const n = r.GetNumHatchSteps();
        r.SetNumhatchSteps(n + 1);
        r.SetHatchOffset(n, static_cast<std::uint64_t>(offset), 0);
        return true;
    }
    if (tag == "Overlap")
    {
        std::int64_t overlap = 0;
        if (!_Length(reader, overlap))
            return false;
        // An overlap before any offset has no step to belong to.
        if (std::size_t const n = r.GetNumHatchSteps(); n > 0)
            r.SetHatchOffset(n - 1, r.GetHatchOffset(n - 1), overlap);
        return true;
    }
    return false;
}

bool ParametersInsideOutSax::Write(MSAXWriter& writer) const
{
    MInsideOut const& r = *m_record;
    bool ok = WriteBool(writer, "Enabled", r.Enabled);
    ok = WriteBool(writer, "Extend", r.extend) && ok;
    for (std::size_t i = 0; i < r.GetNumHatchSteps(); ++i)
    {
        ok = writer.WriteStartTag("Steps") && ok;
        ok = _WriteDistanceValue(writer, "Offset", static_cast<std::int64_t>(r.GetHatchOffset(i))) && ok;
        ok = _WriteDistanceValue(writer, "Overlap", r.GetHatchOverlap(i)) && ok;
        ok = writer.WriteEndTag("Steps") && ok;
    }
    return WriteUnsigned(writer, "NumberOfSteps", r.GetNumHatchSteps()) && ok;
}

bool ParametersPatternSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MPattern& p = *m_record;
    if (tag == "Enabled")
        return ReadBool(reader, p.Enabled);
    if (tag == "Type")
    {
        std::string name;
        if (!ReadName(reader, name))
            return false;
        p.Type = GetPatternShapeFromString(name);
        return true;
    }
    if (tag == "Offset")
        return _Length(reader, p.Offset);
    if (tag == "Size")
        return _Length(reader, p.Size);
    if (tag == "Overlap")
        return _Length(reader, p.Overlap);
    if (tag == "IntergridThickness")
        return _Length(reader, p.IntergridThickness);
    if (tag == "ShiftFactor")
        return ReadUnsigned(reader, p.ShiftFactor);
    if (tag == "Rotation")
        return ReadDouble(reader, p.Rotation);
    if (tag == "RotationIncrement")
        return ReadDouble(reader, p.RotationIncrement);
    if (tag == "MergeVectors")
        return ReadBool(reader, p.MergeVectors);
    if (tag == "MergeLength")
        return _Length(reader, p.MergeLength);
    if (tag == "OptimizeJumps")
        return ReadBool(reader, p.OptimizeJumps);
    return false;
}

bool ParametersPatternSax::Write(MSAXWriter& writer) const
{
    MPattern const& p = *m_record;
    bool ok = WriteBool(writer, "Enabled", p.Enabled);
    ok = WriteText(writer, "Type", GetStringFromPatternShape(p.Type)) && ok;
    ok = _WriteDistanceValue(writer, "Offset", p.Offset) && ok;
    ok = _WriteDistanceValue(writer, "Size", p.Size) && ok;
    ok = _WriteDistanceValue(writer, "Overlap", p.Overlap) && ok;
    ok = _WriteDistanceValue(writer, "IntergridThickness", p.IntergridThickness) && ok;
    ok = WriteUnsigned(writer, "ShiftFactor", p.ShiftFactor) && ok;
    ok = writer.WriteValue("Rotation", p.Rotation, 1, true) && ok;
    ok = writer.WriteValue("RotationIncrement", p.RotationIncrement, 1, true) && ok;
    ok = WriteBool(writer, "MergeVectors", p.MergeVectors) && ok;
    ok = _WriteDistanceValue(writer, "MergeLength", p.MergeLength) && ok;
    return WriteBool(writer, "OptimizeJumps", p.OptimizeJumps) && ok;
}

bool ParametersVectorSortingSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MVectorSorting& s = *m_record;
    if (tag == "VectorBlockGrouping")
        return PushPart<ParametersGroupingVectorBlocksSax>(reader, s.VectorBlockGrouping, m_factor);
    if (tag == "ModeBorderStartingPoint")
        return ReadNamed(reader, kStartingPointNames, s.ModeBorderStartingPoint);
    if (tag == "LayerCount")
        return ReadSigned(reader, s.LayerCount);
    if (tag == "MinimalStartingPointDistance")
        return _Length(reader, s.MinimalStartingPointDistance);
    if (tag == "FindClosestNeighbor")
        return ReadBool(reader, s.FindClosestNeighbor);
    if (tag == "Type")
        return ReadNamed(reader, kSortingTypeNames, s.Type);
    if (tag == "Order")
    {
        s.Order.clear();
        return PushPart<ParametersVectorSortingOrderSax>(reader, s.Order, m_factor);
    }
    if (tag == "ByRegionSorting")
        return PushPart<ParametersByRegionSortingSax>(reader, s.ByRegionSorting, m_factor);
    return false;
}

bool ParametersVectorSortingSax::Write(MSAXWriter& writer) const
{
    MVectorSorting const& s = *m_record;
    bool ok = WritePart<ParametersGroupingVectorBlocksSax>(writer, "VectorBlockGrouping",
                                                           s.VectorBlockGrouping, m_factor);
    ok = WriteName(writer, "ModeBorderStartingPoint", kStartingPointNames, s.ModeBorderStartingPoint) && ok;
    ok = WriteSigned(writer, "LayerCount", s.LayerCount) && ok;
    ok = _WriteDistanceValue(writer, "MinimalStartingPointDistance", s.MinimalStartingPointDistance) && ok;
    ok = WriteBool(writer, "FindClosestNeighbor", s.FindClosestNeighbor) && ok;
    ok = WriteName(writer, "Type", kSortingTypeNames, s.Type) && ok;
    ok = WritePart<ParametersVectorSortingOrderSax>(writer, "Order", s.Order, m_factor) && ok;
    return WritePart<ParametersByRegionSortingSax>(writer, "ByRegionSorting", s.ByRegionSorting, m_factor) &&
           ok;
}

bool ParametersGroupingVectorBlocksSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "NewVectorBlockPerContour")
        return ReadBool(reader, m_record->NewVectorBlockPerContour);
    return false;
}

bool ParametersGroupingVectorBlocksSax::Write(MSAXWriter& writer) const
{
    return WriteBool(writer, "NewVectorBlockPerContour", m_record->NewVectorBlockPerContour);
}

bool ParametersVectorSortingOrderSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "VectorType")
        return false;
    std::string text;
    if (!ReadName(reader, text))
        return false;
    m_record->push_back(M2DSliceVectorTypes::ConvertToTypeInfo(text));
    return true;
}

bool ParametersVectorSortingOrderSax::Write(MSAXWriter& writer) const
{
    bool ok = true;
    for (M2DSliceVectorTypeInfo const& info : *m_record)
        ok = WriteText(writer, "VectorType", M2DSliceVectorTypes::ConvertToString(info)) && ok;
    return ok;
}

bool ParametersByRegionSortingSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    ByRegionSortingRecord& r = *m_record;
    if (tag == "Enabled")
        return ReadBool(reader, r.Enabled);
    if (tag == "CheckRegionPerVector")
        return ReadBool(reader, r.CheckRegionPerVector);
    if (tag == "PreSortInRegion")
        return ReadBool(reader, r.PreSortInRegion);
    if (tag == "SortRegionsType")
        return ReadNamed(reader, kSortRegionsNames, r.SortRegionsType);
    if (tag == "SortRegionsGridSize")
        return _Length(reader, r.SortRegionsGridSize);
    if (tag == "SortRegions")
    {
        // The older switch: on sorts the regions along x and y, off leaves them unsorted.
        bool sort = false;
        if (!ReadBool(reader, sort))
            return false;
        r.SortRegionsType =
            sort ? MVectorSorting::ByRegionSorting::SortXY : MVectorSorting::ByRegionSorting::SortNone;
        return true;
    }
    return false;
}

bool ParametersByRegionSortingSax::Write(MSAXWriter& writer) const
{
    ByRegionSortingRecord const& r = *m_record;
    bool ok = WriteBool(writer, "Enabled", r.Enabled);
    ok = WriteBool(writer, "CheckRegionPerVector", r.CheckRegionPerVector) && ok;
    ok = WriteBool(writer, "PreSortInRegion", r.PreSortInRegion) && ok;
    ok = WriteName(writer, "SortRegionsType", kSortRegionsNames, r.SortRegionsType) && ok;
    return _WriteDistanceValue(writer, "SortRegionsGridSize", r.SortRegionsGridSize, 17, false) && ok;
}

bool ParametersVectorBlockMergingSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Enabled")
        return ReadBool(reader, m_record->Enabled);
    return false;
}

bool ParametersVectorBlockMergingSax::Write(MSAXWriter& writer) const
{
    return WriteBool(writer, "Enabled", m_record->Enabled);
}
} // namespace M2DSliceStackPostProcess
