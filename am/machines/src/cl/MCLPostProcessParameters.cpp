/*
 * Holds the post-process settings' comparison, XML form and text listing, and derives the lists of
 * individual offsets. An offset series is kept as a count and an interval; those two are compared,
 * read and written, while the lists are only worked out from them by UpdateIndividualOffsets.
 * Reading passes the island and hatching groups to nested handlers and checks each one at its end
 * tag. Lengths in the XML follow the thread's unit mode, whereas the text listing prints the
 * stored numbers.
 */
#include "am/machines/cl/MCLProcessParameters.h"

#include "CLReadSupport.h"
#include "CLWriteSupport.h"
#include "am/machines/cl/MCLSaxHelper.h"

#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"

#include <iomanip>
#include <ostream>

namespace
{

// Fills an empty list with multiples of the interval, starting at one interval and not at zero:
// count 3 and interval 50 give 50, 100, 150. A list that has entries, or a count of zero, is left
// alone.
void FillOffsets(std::vector<long>& list, unsigned long count, long interval)
{
    if (!list.empty() || count == 0)
        return;
    list.reserve(count);
    // The cast keeps the product signed, so an interval of -50 gives -50, -100 and so on; with an
    // unsigned factor it would be converted to a huge positive number first.
    for (unsigned long i = 0; i < count; ++i)
        list.push_back(interval * static_cast<long>(i + 1));
}

// The axis order X, Y, Z matches the indices of m_dataMin and m_dataMax.
char const* const kDataMin[3] = {"DataMinValueX", "DataMinValueY", "DataMinValueZ"};
char const* const kDataMax[3] = {"DataMaxValueX", "DataMaxValueY", "DataMaxValueZ"};

} // namespace

MCLPostProcessParameters::VectorOrder::Sorting::Sorting() : m_order{0, 10, 8, 7, 6, 9} {}

void MCLPostProcessParameters::SetIncrementalInsideOffset(unsigned long count, long interval)
{
    m_insideOffsetCount = count;
    m_insideOffsetInterval = interval;
    // Comes last because it reads the count and interval stored just above.
    UpdateIndividualOffsets();
}

void MCLPostProcessParameters::SetIncrementalOutsideOffset(unsigned long count, long interval)
{
    m_outsideOffsetCount = count;
    m_outsideOffsetInterval = interval;
    UpdateIndividualOffsets();
}

// Callable on a const object, since the lists are derived data and filling them does not alter the
// settings that operator== compares.
void MCLPostProcessParameters::UpdateIndividualOffsets() const
{
    FillOffsets(m_insideOffsets, m_insideOffsetCount, m_insideOffsetInterval);
    FillOffsets(m_outsideOffsets, m_outsideOffsetCount, m_outsideOffsetInterval);
}

// The individual offset lists take no part, so a set whose lists are not yet filled can equal one
// whose lists are.
bool MCLPostProcessParameters::operator==(MCLPostProcessParameters const& other) const
{
    for (int i = 0; i < 3; ++i)
    {
        if (m_dataMin[i] != other.m_dataMin[i] || m_dataMax[i] != other.m_dataMax[i])
            return false;
    }
    return m_islands == other.m_islands && m_hatching == other.m_hatching &&
           m_beamCompensation == other.m_beamCompensation && m_skinWidth == other.m_skinWidth &&
           m_offsetsFromCompensated == other.m_offsetsFromCompensated &&
           m_insideOffsetCount == other.m_insideOffsetCount &&
           m_insideOffsetInterval == other.m_insideOffsetInterval &&
           m_outsideOffsetCount == other.m_outsideOffsetCount &&
           m_outsideOffsetInterval == other.m_outsideOffsetInterval;
}

// Reading an offset count or interval stores the number only; the individual lists are not filled
// here. A tag outside this group gives false.
bool MCLPostProcessParameters::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "IslandParameters")
    {
        reader.PushTagHandler(&m_islands);
        return true;
    }
    if (tag == "HatchingParameters")
    {
        reader.PushTagHandler(&m_hatching);
        return true;
    }
    if (tag == "BeamCompensation")
        return MCLSaxHelper::ReadLength(reader, m_beamCompensation);
    if (tag == "SkinWidth")
        return MCLSaxHelper::ReadLength(reader, m_skinWidth);
    if (tag == "InsideOffsetCount")
        return reader.ReadValue(m_insideOffsetCount);
    // The lower-case "offset" in this name and in the outside one is part of the format: tags are
    // compared case-sensitively, and Write uses the same spelling.
    if (tag == "InsideoffsetInterval")
        return MCLSaxHelper::ReadLength(reader, m_insideOffsetInterval);
    if (tag == "OutsideOffsetCount")
        return reader.ReadValue(m_outsideOffsetCount);
    if (tag == "OutsideoffsetInterval")
        return MCLSaxHelper::ReadLength(reader, m_outsideOffsetInterval);
    // Minimum and maximum share one loop, so their elements may come in any order when read.
    for (int i = 0; i < 3; ++i)
    {
        if (tag == kDataMin[i])
            return MCLSaxHelper::ReadLength(reader, m_dataMin[i]);
        if (tag == kDataMax[i])
            return MCLSaxHelper::ReadLength(reader, m_dataMax[i]);
    }
    return false;
}

// Each group is checked once its nested handler has taken all the children, so the check does not
// see a half-read group.
void MCLPostProcessParameters::HandleEndTag(std::string const& tag)
{
    if (tag == "IslandParameters")
        TrevCL::CheckIslands(m_islands);
    else if (tag == "HatchingParameters")
        TrevCL::CheckHatching(m_hatching);
}

bool MCLPostProcessParameters::Write(MSAXWriter& writer) const
{
    // Evaluation stops at the first element that fails, and the data range loops are then skipped
    // as well.
    bool ok = MCLSaxHelper::WriteLength(writer, "SkinWidth", m_skinWidth) &&
              MCLSaxHelper::WriteLength(writer, "BeamCompensation", m_beamCompensation) &&
              TrevCL::WriteElement(writer, "InsideOffsetCount", m_insideOffsetCount) &&
              MCLSaxHelper::WriteLength(writer, "InsideoffsetInterval", m_insideOffsetInterval) &&
              TrevCL::WriteElement(writer, "OutsideOffsetCount", m_outsideOffsetCount) &&
              MCLSaxHelper::WriteLength(writer, "OutsideoffsetInterval", m_outsideOffsetInterval);
    for (int i = 0; ok && i < 3; ++i)
        ok = MCLSaxHelper::WriteLength(writer, kDataMin[i], m_dataMin[i]);
    for (int i = 0; ok && i < 3; ++i)
        ok = MCLSaxHelper::WriteLength(writer, kDataMax[i], m_dataMax[i]);
    {
        // The braces end the element before the hatching one begins; without them the second group
        // would be nested in the first.
        MSAXTagWriter islands(writer, "IslandParameters");
        ok = m_islands.Write(writer) && ok;
    }
    {
        MSAXTagWriter hatching(writer, "HatchingParameters");
        ok = m_hatching.Write(writer) && ok;
    }
    return ok;
}

// Lists the settings as indented lines with stored values, without the unit conversion that Write
// applies to lengths. The data minimum and maximum are not listed.
std::ostream& operator<<(std::ostream& out, MCLPostProcessParameters const& p)
{
    auto const line = [&out](char const* label, auto const& value) {
        // The width applies to the label alone, so "SkinWidth:" with its 10 characters is followed
        // by 22 spaces. Alignment is a lasting stream setting, hence the switch to right before
        // the value; the stream stays right-aligned afterwards.
        out << "\t\t" << std::left << std::setw(32) << label << std::right << value << std::endl;
    };
    line("SkinWidth:", p.m_skinWidth);
    line("BeamCompensation:", p.m_beamCompensation);
    line("InsideOffsets:", p.m_insideOffsetCount);
    line("InsideOffsetsInterval:", p.m_insideOffsetInterval);
    line("OutsideOffsets:", p.m_outsideOffsetCount);
    line("OutsideOffsetsInterval:", p.m_outsideOffsetInterval);
    line("IslandsEnabled:", p.m_islands.m_enabled);
    line("IslandsXSize:", p.m_islands.m_sizeX);
    line("IslandsYSize:", p.m_islands.m_sizeY);
    line("IslandsOrientation:", p.m_islands.m_orientation);
    line("IslandsOrientationIncrement:", p.m_islands.m_orientationIncrement);
    line("HatchingEnabled:", p.m_hatching.m_enabled);
    line("HatchingDistance:", p.m_hatching.m_distance);
    line("HatchingOffset:", p.m_hatching.m_offset);
    line("HatchingRetract:", p.m_hatching.m_retract);
    line("HatchingOrientation:", p.m_hatching.m_initialAngle);
    line("HatchingOrientationIncrement:", p.m_hatching.m_turningAngle);
    return out;
}
