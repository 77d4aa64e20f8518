/*
 * Converts lengths between internal units and the numbers in an XML file, according to a unit mode
 * kept separately for each thread. Mode 0 passes the integer through unchanged, mode 1 uses
 * millimetres and mode 2 inches; any other mode makes reading and writing fail. ScopedUnits sets
 * the mode for a block and puts the former one back, so nested uses do not disturb each other.
 */
#include "am/machines/cl/MCLSaxHelper.h"

#include "CLReadSupport.h"

#include "common/shared/MInternalUnits.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{

// The unit mode of this thread; see MCLSaxHelper.
thread_local int t_units = 0;

double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

bool FitsInt32(long value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

int MCLSaxHelper::GetUnits()
{
    return t_units;
}

void MCLSaxHelper::SetUnits(int mode)
{
    t_units = mode;
}

MCLSaxHelper::ScopedUnits::ScopedUnits(int mode) : m_previous(t_units)
{
    t_units = mode;
}

// Runs when an exception leaves the block too, so a failed read does not leave its mode on the
// thread.
MCLSaxHelper::ScopedUnits::~ScopedUnits()
{
    t_units = m_previous;
}

bool MCLSaxHelper::ReadLength(MSAXReader& reader, long& value)
{
    int const mode = t_units;
    if (mode == 0)
        return reader.ReadValue(value);
    if (mode != 1 && mode != 2)
        return false;
    double number = 0.0;
    if (!reader.ReadValue(number))
        return false;
    double product = number * UnitsPerMm();
    // There are 25.4 millimetres to an inch.
    if (mode == 2)
        product = number * 25.4 * UnitsPerMm();
    // Rounds halves away from zero, together with the truncating cast below: 12.6 becomes 13.1 and
    // then 13, and -12.6 becomes -13.1 and then -13. Without the sign test, -12.6 would end as
    // -12.
    double const rounded = product >= 0.0 ? product + 0.5 : product - 0.5;
    // Wrapping a longer length into 32 bits would silently give another length.
    if (!std::isfinite(rounded) || std::trunc(rounded) > std::numeric_limits<std::int32_t>::max() ||
        std::trunc(rounded) < std::numeric_limits<std::int32_t>::min())
        TrevCL::ThrowBadValue(reader, "lies outside the signed 32-bit range of internal units");
    value = static_cast<long>(static_cast<std::int32_t>(rounded));
    return true;
}

bool MCLSaxHelper::WriteLength(MSAXWriter& writer, char const* tag, long value)
{
    int const mode = t_units;
    if (mode == 0)
    {
        // The end tag is written even if the value fails, so the element is closed either way.
        bool ok = writer.WriteStartTag(tag);
        ok = writer.TrevSAX::ISAXWriter::WriteValue(value) && ok;
        return writer.WriteEndTag(tag) && ok;
    }
    // Refuses values outside the 32-bit range, the same limit that ReadLength sets for converted
    // lengths.
    if ((mode != 1 && mode != 2) || !FitsInt32(value))
        return false;
    double number = static_cast<double>(static_cast<std::int32_t>(value)) / UnitsPerMm();
    if (mode == 2)
        number /= 25.4;
    return writer.WriteValue(tag, number, 17, false);
}
