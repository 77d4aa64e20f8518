#pragma once
// The persistence classes of the parts of the post-processing parameters, one per record, and the checked
// value readers and writers they share. Each class writes the children of its record's element and reads
// them back; child records get a class of their own, handed to the reader.

#include "slices/processing/M2DSliceStackPostProcessSax.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <cstdint>
#include <limits>
#include <string>

namespace M2DSliceStackPostProcess::SaxValues
{
// Throws MGenericRead naming the current element (and its parent) of `reader`.
[[noreturn]] void FormatError(MSAXReader& reader, std::string const& text, char const* problem);

// Each reader returns false, the value unchanged, when the element's text is empty, and throws
// FormatError for text that is not a number of its kind.
bool ReadBool(MSAXReader& reader, bool& value);
bool ReadSigned(MSAXReader& reader, std::int64_t& value);
bool ReadUnsigned(MSAXReader& reader, std::uint64_t& value,
                  std::uint64_t cap = std::numeric_limits<std::uint64_t>::max());
bool ReadDouble(MSAXReader& reader, double& value);
bool ReadFloat(MSAXReader& reader, float& value);
// A finite number of file units times `factor`, truncated toward zero, inside the 64-bit range.
bool ReadLength(MSAXReader& reader, double factor, std::int64_t& value);
// The trimmed text; false when empty.
bool ReadName(MSAXReader& reader, std::string& value);

bool WriteBool(MSAXWriter& writer, char const* tag, bool value);
bool WriteSigned(MSAXWriter& writer, char const* tag, std::int64_t value);
bool WriteUnsigned(MSAXWriter& writer, char const* tag, std::uint64_t value);
bool WriteText(MSAXWriter& writer, char const* tag, std::string const& value);
} // namespace M2DSliceStackPostProcess::SaxValues

namespace M2DSliceStackPostProcess
{
// Records whose names a member of the same name hides inside their enclosing record.
using ByRegionSortingRecord = struct MVectorSorting::ByRegionSorting;
using ScanAreasRecord = struct ParametersScanAreas::ScanAreas;

// The common frame of the part classes: a record pointer and the factor.
template <class Record> class PartSax : public ISAXPersistHelper, public ISaxDistanceUnitHelper
{
public:
    PartSax(Record* record, double const& factor) : ISaxDistanceUnitHelper(factor), m_record(record) {}

protected:
    bool _Length(MSAXReader& reader, std::int64_t& value) const { return _ReadDistanceValue(reader, value); }
    Record* m_record;
};

#define TREV_POSTPROCESS_PART_SAX(Name, Record)                                                              \
    class Name : public PartSax<Record>                                                                      \
    {                                                                                                        \
    public:                                                                                                  \
        using PartSax<Record>::PartSax;                                                                      \
        bool HandleTag(std::string const& tag, MSAXReader& reader) override;                                 \
        bool Write(MSAXWriter& writer) const override;                                                       \
    }

TREV_POSTPROCESS_PART_SAX(ParametersBordersSax, MBorders);
TREV_POSTPROCESS_PART_SAX(ParametersOffsetCorrectionSax, OffsetCorrection);
TREV_POSTPROCESS_PART_SAX(ParametersHatchingSax, MHatching);
TREV_POSTPROCESS_PART_SAX(ParametersStarSax, MStar);
TREV_POSTPROCESS_PART_SAX(ParametersMeandersSax, Meanders);
TREV_POSTPROCESS_PART_SAX(ParametersFillContoursSax, FillContours);
TREV_POSTPROCESS_PART_SAX(ParametersSkinfillsSax, MSkinfills);
TREV_POSTPROCESS_PART_SAX(ParametersSkinfillsSingleSax, MSkinfills::MSingle);
TREV_POSTPROCESS_PART_SAX(ParametersInsideOutSax, MInsideOut);
TREV_POSTPROCESS_PART_SAX(ParametersPatternSax, MPattern);
TREV_POSTPROCESS_PART_SAX(ParametersCore3dSax, MCore3d);
TREV_POSTPROCESS_PART_SAX(ParametersVectorSortingSax, MVectorSorting);
TREV_POSTPROCESS_PART_SAX(ParametersGroupingVectorBlocksSax, MVectorSorting::GroupingVectorBlocks);
TREV_POSTPROCESS_PART_SAX(ParametersVectorSortingOrderSax, MSortingOrder);
TREV_POSTPROCESS_PART_SAX(ParametersByRegionSortingSax, ByRegionSortingRecord);
TREV_POSTPROCESS_PART_SAX(ParametersVectorBlockMergingSax, VectorBlockMerging);
TREV_POSTPROCESS_PART_SAX(MachineConfigurationScanAreasSax, ScanAreasRecord);

#undef TREV_POSTPROCESS_PART_SAX

// Writes `part` as the element `tag` holding what its Write writes.
template <class Sax, class Record>
bool WritePart(MSAXWriter& writer, char const* tag, Record const& record, double factor)
{
    bool ok = writer.WriteStartTag(tag);
    ok = Sax(const_cast<Record*>(&record), factor).Write(writer) && ok;
    return writer.WriteEndTag(tag) && ok;
}

// Hands a new persistence object for `record` to the reader, which owns it from then on.
template <class Sax, class Record> bool PushPart(MSAXReader& reader, Record& record, double factor)
{
    reader.PushTagHandlerHelper(new Sax(&record, factor));
    return true;
}
} // namespace M2DSliceStackPostProcess
