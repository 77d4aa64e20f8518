#pragma once
// The default and the regenerated G-code header and footer, and the profile properties that their
// tags name. The lists hold tags "%%" + property name + "%%"; the G-code writer replaces each tag by
// the value of that property when it writes the line.

#include "am/buildparams/gcode/GCodeRichLine.h"

#include <string>
#include <vector>

class GCodeParameters;
class PersistentProperties;

namespace GCodeProfileProperties
{
/// The names of the properties that the header refers to.
inline constexpr char const* kZStart = "ZStart";
inline constexpr char const* kTemperatureNozzle1 = "TemperatureNozzle1";
inline constexpr char const* kTemperatureNozzle2 = "TemperatureNozzle2";
inline constexpr char const* kTemperatureNozzle3 = "TemperatureNozzle3";
inline constexpr char const* kTemperatureBed = "TemperatureBed";
} // namespace GCodeProfileProperties

/// "%%" + name + "%%", the name converted from the SDK's string form.
std::string GetTaggedProperty(std::string const& name);

/// Replaces `lines` by the 16 lines of the default header (start code).
void InitHeader(std::vector<GCodeRichLine>& lines);
/// Replaces `lines` by the 10 lines of the default footer (end code).
void InitFooter(std::vector<GCodeRichLine>& lines);

/// Sets "ZStart" (zStart with six significant digits), "TemperatureNozzle1" to "TemperatureNozzle3"
/// and "TemperatureBed" (decimal, -1 when not heated) in `properties`, adding or replacing each.
void AddProfileProperties(GCodeParameters const& parameters, PersistentProperties& properties);
