// A machine's scan-area boundaries.

#include "M2DSliceStackPostProcessSaxParts.h"

namespace M2DSliceStackPostProcess
{
// The parameters must not be null and must outlive this object, as HandleTag and Write both reach
// through the stored pointer.
MachineConfigurationSax::MachineConfigurationSax(ParametersScanAreas* parameters, double const& factor)
    : ISaxDistanceUnitHelper(factor), m_parameters(parameters)
{
}

bool MachineConfigurationSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "ScanAreas")
        return false;
    // Emptied first so that a ScanAreas element replaces the boundaries already held; the nested
    // handler only appends.
    m_parameters->ScanAreas.SplitX.clear();
    m_parameters->ScanAreas.SplitY.clear();
    return PushPart<MachineConfigurationScanAreasSax>(reader, m_parameters->ScanAreas, m_factor);
}

bool MachineConfigurationSax::Write(MSAXWriter& writer) const
{
    return WritePart<MachineConfigurationScanAreasSax>(writer, "ScanAreas", m_parameters->ScanAreas,
                                                       m_factor);
}

bool MachineConfigurationScanAreasSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    auto& areas = *m_record;
    if (tag == "SplitX")
    {
        // Each SplitX element opens a boundary of its own, which Coordinate and Overlap then fill;
        // without them it stays as constructed.
        areas.SplitX.emplace_back();
        return true;
    }
    if (tag == "SplitY")
    {
        areas.SplitY.emplace_back();
        return true;
    }
    if (tag != "Coordinate" && tag != "Overlap")
        return false;
    // The values belong to the last boundary of the list that the enclosing element names.
    std::string const parent = reader.GetParentTag(1);
    auto* list = parent == "SplitX" ? &areas.SplitX : parent == "SplitY" ? &areas.SplitY : nullptr;
    // Refuses a value outside SplitX and SplitY, and keeps back() from being called on an empty
    // list.
    if (list == nullptr || list->empty())
        return false;
    auto& boundary = list->back();
    return _Length(reader, tag == "Coordinate" ? boundary.Coordinate : boundary.Overlap);
}

bool MachineConfigurationScanAreasSax::Write(MSAXWriter& writer) const
{
    bool ok = true;
    auto writeList = [&](char const* tag, std::vector<ParametersScanAreas::ScanAreaBoundary> const& list) {
        for (auto const& boundary : list)
        {
            // The write stands before the test of ok so that it still runs after an earlier
            // failure; one failed write leaves the result false to the end.
            ok = writer.WriteStartTag(tag) && ok;
            ok = _WriteDistanceValue(writer, "Coordinate", boundary.Coordinate) && ok;
            ok = _WriteDistanceValue(writer, "Overlap", boundary.Overlap) && ok;
            ok = writer.WriteEndTag(tag) && ok;
        }
    };
    writeList("SplitX", m_record->SplitX);
    writeList("SplitY", m_record->SplitY);
    return ok;
}
} // namespace M2DSliceStackPostProcess
