// The parameter record as a whole, its 3D core sets and its borders.

#include "M2DSliceStackPostProcessSaxParts.h"

namespace M2DSliceStackPostProcess
{
using namespace SaxValues;

// Keeps the pointer and not a copy: reading changes the caller's record directly, and the record
// has to outlive this handler.
ParametersSax::ParametersSax(Parameters* parameters, double const& factor)
    : ISaxDistanceUnitHelper(factor), m_parameters(parameters)
{
}

void ParametersSax::SetDefaults()
{
    // Every "Core3d" tag appends a set, so sets left from earlier use would stay in front of those
    // read from the file. The other fields are left as they are.
    m_parameters->Core3d.clear();
}

// Passes each nested record to a handler of its own, together with the same factor, so that
// lengths at every depth are scaled alike. A tag that is absent from the file never gets here, and
// its record keeps the values it had. An unknown tag gives false.
bool ParametersSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    Parameters& p = *m_parameters;
    if (tag == "Borders")
        return PushPart<ParametersBordersSax>(reader, p.Borders, m_factor);
    if (tag == "Hatching")
        return PushPart<ParametersHatchingSax>(reader, p.Hatching, m_factor);
    if (tag == "SkinFills")
        return PushPart<ParametersSkinfillsSax>(reader, p.SkinFills, m_factor);
    if (tag == "IncrementalHatching")
        return PushPart<ParametersInsideOutSax>(reader, p.IncrementalHatching, m_factor);
    if (tag == "Pattern")
        return PushPart<ParametersPatternSax>(reader, p.Pattern, m_factor);
    if (tag == "VectorSorting")
        return PushPart<ParametersVectorSortingSax>(reader, p.VectorSorting, m_factor);
    if (tag == "VectorBlockMerging")
        return PushPart<ParametersVectorBlockMergingSax>(reader, p.VectorBlockMerging, m_factor);
    if (tag == "Core3d")
    {
        // The set is appended first so that its handler writes straight into the stored element.
        // The reference from back() holds only until the vector grows again, which a further
        // "Core3d" tag does; as these tags are siblings, the earlier one has ended by then.
        p.Core3d.emplace_back();
        return PushPart<ParametersCore3dSax>(reader, p.Core3d.back(), m_factor);
    }
    return false;
}

// Writes the same tag names that HandleTag compares with, so a name has to be changed in both
// places. In each line the write comes before "&& ok": the remaining parts are still written after
// a failure, and the failure is kept in the result.
bool ParametersSax::Write(MSAXWriter& writer) const
{
    Parameters const& p = *m_parameters;
    bool ok = WritePart<ParametersBordersSax>(writer, "Borders", p.Borders, m_factor);
    ok = WritePart<ParametersHatchingSax>(writer, "Hatching", p.Hatching, m_factor) && ok;
    ok = WritePart<ParametersSkinfillsSax>(writer, "SkinFills", p.SkinFills, m_factor) && ok;
    ok = WritePart<ParametersInsideOutSax>(writer, "IncrementalHatching", p.IncrementalHatching, m_factor) &&
         ok;
    ok = WritePart<ParametersPatternSax>(writer, "Pattern", p.Pattern, m_factor) && ok;
    ok = WritePart<ParametersVectorSortingSax>(writer, "VectorSorting", p.VectorSorting, m_factor) && ok;
    ok = WritePart<ParametersVectorBlockMergingSax>(writer, "VectorBlockMerging", p.VectorBlockMerging,
                                                    m_factor) &&
         ok;
    // One tag per set, in vector order, which reading restores by appending. Without sets no tag
    // is written.
    for (MCore3d const& core : p.Core3d)
        ok = WritePart<ParametersCore3dSax>(writer, "Core3d", core, m_factor) && ok;
    return ok;
}

bool ParametersCore3dSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Hatching")
        return PushPart<ParametersHatchingSax>(reader, m_record->Hatching, m_factor);
    return false;
}

bool ParametersCore3dSax::Write(MSAXWriter& writer) const
{
    return WritePart<ParametersHatchingSax>(writer, "Hatching", m_record->Hatching, m_factor);
}

// Values of three kinds meet here: lengths, which go through the unit factor, counts, which are
// held to MaxFileCount, and plain switches. A new field needs the reader of its kind, as a length
// read as a plain number would miss the scaling.
bool ParametersBordersSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    MBorders& b = *m_record;
    if (tag == "BeamCompensation")
        return _Length(reader, b.BeamCompensation);
    if (tag == "NumberOfBorders")
        return ReadUnsigned(reader, b.NumberOfBorders, MaxFileCount);
    if (tag == "BorderToPreserve")
        return ReadUnsigned(reader, b.BorderToPreserve, MaxFileCount);
    if (tag == "DifferentOffsets")
        return ReadBool(reader, b.DifferentOffsets);
    if (tag == "BorderOffset")
        return _Length(reader, b.BorderOffset);
    if (tag == "Offset")
    {
        // Read into a local first, so that a failed read adds no entry. The tag may occur several
        // times, and file order becomes the index that GetInnermostBorderOffset uses: the tags 50
        // and 120 give Offset[0] = 50 and Offset[1] = 120.
        std::int64_t offset = 0;
        if (!_Length(reader, offset))
            return false;
        b.Offset.push_back(offset);
        return true;
    }
    if (tag == "InsideOut")
        return ReadBool(reader, b.InsideOut);
    if (tag == "TotalFill")
        return ReadBool(reader, b.TotalFill);
    if (tag == "OffsetCorrection")
        return PushPart<ParametersOffsetCorrectionSax>(reader, b.OffsetCorrection, m_factor);
    return false;
}

bool ParametersBordersSax::Write(MSAXWriter& writer) const
{
    MBorders const& b = *m_record;
    bool ok = _WriteDistanceValue(writer, "BeamCompensation", b.BeamCompensation);
    ok = WriteUnsigned(writer, "NumberOfBorders", b.NumberOfBorders) && ok;
    ok = WriteUnsigned(writer, "BorderToPreserve", b.BorderToPreserve) && ok;
    ok = WriteBool(writer, "DifferentOffsets", b.DifferentOffsets) && ok;
    ok = _WriteDistanceValue(writer, "BorderOffset", b.BorderOffset) && ok;
    // Writes the list whether or not DifferentOffsets is set, so the offsets survive saving while
    // the switch is off.
    for (std::int64_t offset : b.Offset)
        ok = _WriteDistanceValue(writer, "Offset", offset) && ok;
    ok = WriteBool(writer, "InsideOut", b.InsideOut) && ok;
    ok = WriteBool(writer, "TotalFill", b.TotalFill) && ok;
    return WritePart<ParametersOffsetCorrectionSax>(writer, "OffsetCorrection", b.OffsetCorrection,
                                                    m_factor) &&
           ok;
}

// The angle and the factor are plain numbers and are read without the unit factor; TrimThreshold
// and BorderCorrectionOffset are lengths and use it. The spelling "AngleTreshold" is part of the
// file format, so correcting it here alone would make the tag that Write produces unknown.
bool ParametersOffsetCorrectionSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    OffsetCorrection& c = *m_record;
    if (tag == "Enabled")
        return ReadBool(reader, c.Enabled);
    if (tag == "AngleTreshold")
        return ReadDouble(reader, c.AngleTreshold);
    if (tag == "CorrectionFactor")
        return ReadDouble(reader, c.CorrectionFactor);
    if (tag == "InsertIntoOffset")
        return ReadBool(reader, c.InsertIntoOffset);
    if (tag == "SplitOffset")
        return ReadBool(reader, c.SplitOffset);
    if (tag == "TrimBlockedPath")
        return ReadBool(reader, c.TrimBlockedPath);
    if (tag == "TrimThreshold")
        return _Length(reader, c.TrimThreshold);
    if (tag == "SharpCornerStartScanning")
        return ReadBool(reader, c.SharpCornerStartScanning);
    if (tag == "BorderCorrectionOffset")
        return _Length(reader, c.BorderCorrectionOffset);
    if (tag == "EnableBorderCorrectionOffset")
        return ReadBool(reader, c.EnableBorderCorrectionOffset);
    return false;
}

// All fields are written even when Enabled is false, so switching the correction off and saving
// does not lose its settings.
bool ParametersOffsetCorrectionSax::Write(MSAXWriter& writer) const
{
    OffsetCorrection const& c = *m_record;
    bool ok = WriteBool(writer, "Enabled", c.Enabled);
    ok = writer.WriteValue("AngleTreshold", c.AngleTreshold, 4, true) && ok;
    ok = writer.WriteValue("CorrectionFactor", c.CorrectionFactor, 4, true) && ok;
    ok = WriteBool(writer, "InsertIntoOffset", c.InsertIntoOffset) && ok;
    ok = WriteBool(writer, "SplitOffset", c.SplitOffset) && ok;
    ok = WriteBool(writer, "TrimBlockedPath", c.TrimBlockedPath) && ok;
    ok = _WriteDistanceValue(writer, "TrimThreshold", c.TrimThreshold) && ok;
    ok = WriteBool(writer, "SharpCornerStartScanning", c.SharpCornerStartScanning) && ok;
    ok = _WriteDistanceValue(writer, "BorderCorrectionOffset", c.BorderCorrectionOffset) && ok;
    return WriteBool(writer, "EnableBorderCorrectionOffset", c.EnableBorderCorrectionOffset) && ok;
}
} // namespace M2DSliceStackPostProcess
