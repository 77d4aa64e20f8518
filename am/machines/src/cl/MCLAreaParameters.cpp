// The hatching, island, quadrant and slice records.
#include "am/machines/cl/MCLScanParameters.h"

#include "CLWriteSupport.h"
#include "am/machines/cl/MCLSaxHelper.h"

#include "common/shared/MUnit.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

bool MCLHatchingParameters::operator==(MCLHatchingParameters const& other) const
{
    return m_enabled == other.m_enabled && m_distance == other.m_distance && m_offset == other.m_offset &&
           m_meanderingEnabled == other.m_meanderingEnabled && m_meanderingFactor == other.m_meanderingFactor &&
           m_initialAngle == other.m_initialAngle && m_turningAngle == other.m_turningAngle;
}

// Lengths go through MCLSaxHelper here and in Write, while flags, angles and the factor use the
// reader directly. A length has to keep its helper on both sides, or the two would no longer use
// the same form.
bool MCLHatchingParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "HatchingEnabled")
        return reader.ReadValue(m_enabled);
    if (tag == "HatchingDistance")
        return MCLSaxHelper::ReadLength(reader, m_distance);
    if (tag == "HatchingOffset")
        return MCLSaxHelper::ReadLength(reader, m_offset);
    if (tag == "HatchingRetract")
        return MCLSaxHelper::ReadLength(reader, m_retract);
    // This element only groups the two below. No new handler is pushed for it, so its children
    // come back to this same method.
    if (tag == "Meanders")
        return true;
    if (tag == "MeandersEnabled")
        return reader.ReadValue(m_meanderingEnabled);
    if (tag == "MeandersFactor")
        return reader.ReadValue(m_meanderingFactor);
    if (tag == "HatchingInitialAngle")
        return reader.ReadValue(m_initialAngle);
    if (tag == "HatchingTurningAngle")
        return reader.ReadValue(m_turningAngle);
    if (tag == "HatchingAlternated")
    {
        // An alternated hatch is kept as a turning angle of 90; a false value changes nothing. It
        // sets the same field as "HatchingTurningAngle", so whichever comes later in the file
        // wins. Write puts out the angle alone, which carries the same meaning.
        bool alternated = false;
        if (reader.ReadValue(alternated) && alternated)
            m_turningAngle = 90.0;
        return true;
    }
    return false;
}

bool MCLHatchingParameters::Write(MSAXWriter& writer) const
{
    // Each write stands to the left of "&& ok", so the remaining elements are still written after
    // a failure and the result remembers it. With the operands swapped, the first failure would
    // skip the rest.
    bool ok = TrevCL::WriteElement(writer, "HatchingEnabled", m_enabled);
    ok = MCLSaxHelper::WriteLength(writer, "HatchingDistance", m_distance) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "HatchingOffset", m_offset) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "HatchingRetract", m_retract) && ok;
    ok = writer.WriteValue("HatchingInitialAngle", m_initialAngle, 17, false) && ok;
    ok = writer.WriteValue("HatchingTurningAngle", m_turningAngle, 17, false) && ok;
    {
        // The block bounds the life of the tag writer, so that both values are written while
        // "Meanders" is open.
        MSAXTagWriter meanders(writer, "Meanders");
        ok = TrevCL::WriteElement(writer, "MeandersEnabled", m_meanderingEnabled) && ok;
        ok = writer.WriteValue("MeandersFactor", m_meanderingFactor, 8, false) && ok;
    }
    return ok;
}

// The defaults are multiples of MUnit::GetIE(): five for each side and three for the edge, worked
// out in double and cut to a whole number. If it returned 1000, they would be 5000, 5000 and 3000.
MCLIslandParameters::MCLIslandParameters()
    : m_sizeX(static_cast<long>(static_cast<double>(MUnit::GetIE()) * 5.0)),
      m_sizeY(static_cast<long>(static_cast<double>(MUnit::GetIE()) * 5.0)),
      m_edge(static_cast<long>(static_cast<double>(MUnit::GetIE()) * 3.0))
{
}

// For type 1 both sizes follow from the edge a, and b is ignored: a = 3000 gives an edge of 3000
// and sizes of 5196 and 4500. Types 0 and 2 take a as edge and X size and b as Y size. For another
// type just the type is stored, and the sizes stay.
void MCLIslandParameters::Set(MType type, long a, long b)
{
    m_type = type;
    if (type == 1)
    {
        m_edge = a;
        m_sizeX = static_cast<long>(static_cast<double>(a) * 1.7320508075688772);
        // Multiplying before the whole-number division keeps the half: a = 3 gives 4, where 3 * (a
        // / 2) would give 3.
        m_sizeY = (3 * a) / 2;
    }
    else if (type == 0 || type == 2)
    {
        m_edge = a;
        m_sizeX = a;
        m_sizeY = b;
    }
}

// Set has to run first, as the type decides here. Types 0 and 2 take the shift as given; type 1
// ignores the arguments and derives it from the current sizes, so 5196 and 4500 give 2598 and
// 3000. The shift does not follow a later change of the sizes by itself.
void MCLIslandParameters::SetShift(long x, long y)
{
    if (m_type == 0 || m_type == 2)
    {
        m_shiftX = x;
        m_shiftY = y;
    }
    else if (m_type == 1)
    {
        m_shiftX = m_sizeX / 2;
        m_shiftY = (2 * m_sizeY) / 3;
    }
}

bool MCLIslandParameters::operator==(MCLIslandParameters const& other) const
{
    return m_enabled == other.m_enabled && m_type == other.m_type && m_sizeX == other.m_sizeX &&
           m_sizeY == other.m_sizeY && m_edge == other.m_edge && m_shiftX == other.m_shiftX &&
           m_shiftY == other.m_shiftY && m_gap == other.m_gap && m_orientation == other.m_orientation &&
           m_orientationIncrement == other.m_orientationIncrement;
}

bool MCLIslandParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "IslandsEnabled")
        return reader.ReadValue(m_enabled);
    if (tag == "IslandsSizeX")
        return MCLSaxHelper::ReadLength(reader, m_sizeX);
    if (tag == "IslandsSizeY")
        return MCLSaxHelper::ReadLength(reader, m_sizeY);
    if (tag == "IslandsSizeEdge")
        return MCLSaxHelper::ReadLength(reader, m_edge);
    if (tag == "IslandsShiftX")
        return MCLSaxHelper::ReadLength(reader, m_shiftX);
    if (tag == "IslandsShiftY")
        return MCLSaxHelper::ReadLength(reader, m_shiftY);
    if (tag == "InterIslandGap")
        return MCLSaxHelper::ReadLength(reader, m_gap);
    if (tag == "IslandsOrientation")
    {
        // The tag counts as handled whatever the read returns, unlike the lengths above, which
        // pass their result on.
        reader.ReadValue(m_orientation);
        return true;
    }
    return false;
}

bool MCLIslandParameters::Write(MSAXWriter& writer) const
{
    bool ok = TrevCL::WriteElement(writer, "IslandsEnabled", m_enabled);
    ok = MCLSaxHelper::WriteLength(writer, "IslandsSizeX", m_sizeX) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "IslandsSizeY", m_sizeY) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "IslandsSizeEdge", m_edge) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "IslandsShiftX", m_shiftX) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "IslandsShiftY", m_shiftY) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "InterIslandGap", m_gap) && ok;
    ok = writer.WriteValue("IslandsOrientation", m_orientation, 17, false) && ok;
    return ok;
}

// Each side is fifty times the overlap by default, whatever MUnit::GetIE() returns.
MCLQuadrantParameters::MCLQuadrantParameters()
    : m_sizeX(MUnit::GetIE() * 50), m_sizeY(MUnit::GetIE() * 50), m_overlapX(MUnit::GetIE()),
      m_overlapY(MUnit::GetIE())
{
}

bool MCLQuadrantParameters::operator==(MCLQuadrantParameters const& other) const
{
    return m_enabled == other.m_enabled && m_sizeX == other.m_sizeX && m_sizeY == other.m_sizeY &&
           m_overlapX == other.m_overlapX && m_overlapY == other.m_overlapY;
}

// Values are stored without a range check. The flag may come after the sizes, so whether a size of
// 0 matters is known only once the whole record is read; TrevCL::CheckQuadrants decides it then.
bool MCLQuadrantParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "QuadrantsEnabled")
        return reader.ReadValue(m_enabled);
    if (tag == "QuadrantSizeX")
        return MCLSaxHelper::ReadLength(reader, m_sizeX);
    if (tag == "QuadrantSizeY")
        return MCLSaxHelper::ReadLength(reader, m_sizeY);
    if (tag == "QuadrantOverlapX")
        return MCLSaxHelper::ReadLength(reader, m_overlapX);
    if (tag == "QuadrantOverlapY")
        return MCLSaxHelper::ReadLength(reader, m_overlapY);
    return false;
}

// The sizes are written even while quadrants are off, so switching them on again after a reload
// finds the earlier values.
bool MCLQuadrantParameters::Write(MSAXWriter& writer) const
{
    bool ok = TrevCL::WriteElement(writer, "QuadrantsEnabled", m_enabled);
    ok = MCLSaxHelper::WriteLength(writer, "QuadrantSizeX", m_sizeX) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "QuadrantSizeY", m_sizeY) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "QuadrantOverlapX", m_overlapX) && ok;
    ok = MCLSaxHelper::WriteLength(writer, "QuadrantOverlapY", m_overlapY) && ok;
    return ok;
}

bool MCLSliceParameters::operator==(MCLSliceParameters const& other) const
{
    return m_thickness == other.m_thickness && m_thicknessFine == other.m_thicknessFine;
}

// A thickness of 0 passes here; in a parameter set it is refused by TrevCL::CheckSlices when
// "SliceParameters" ends.
bool MCLSliceParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Thickness")
        return MCLSaxHelper::ReadLength(reader, m_thickness);
    if (tag == "ThicknessFine")
        return MCLSaxHelper::ReadLength(reader, m_thicknessFine);
    return false;
}

bool MCLSliceParameters::Write(MSAXWriter& writer) const
{
    bool ok = MCLSaxHelper::WriteLength(writer, "Thickness", m_thickness);
    ok = MCLSaxHelper::WriteLength(writer, "ThicknessFine", m_thicknessFine) && ok;
    return ok;
}
