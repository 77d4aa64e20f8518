// The G-code that the converter writes itself: idle-temperature tool-switch codes, per-layer fan and
// bed commands, and the tag filter of the start and end codes.

#include "am/buildparams/fabrivo/ParametersConverter.h"

#include "common/shared/MInternalUnits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

namespace FabrivoDuzedIzirovora
{

namespace
{

// A number as a standard stream writes a double by default: six significant digits, no trailing zeros.
std::string Number(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// The layer of a data point at `percent` of `layers` (taken as a 32-bit count): at least 1.
std::uint64_t LayerAt(std::int64_t layers, double percent)
{
    // The count is narrowed to 32 bits before it is scaled, and the result is cut down, not
    // rounded: 12.5 % of 20 layers is 2.5, which gives layer 2.
    double const layer = static_cast<double>(static_cast<std::int32_t>(layers)) * percent / 100.0;
    // The negated test also catches NaN. A point at 0 % therefore lands on layer 1.
    if (!(layer >= 1.0))
        return 1;
    // Capped before the cast, because converting an infinite or oversized double to an integer is
    // undefined.
    if (layer >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint64_t>(layer);
}

// "M106 S" with the fan speed on the 0 to 255 scale; a speed outside 0 to 100 % is clamped.
std::string FanCommand(double percent)
{
    // NaN is tested first because std::clamp would hand it through, and casting it to int is
    // undefined.
    double const clamped = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0);
    // The cast truncates, so 50 % is 127.5 and becomes S127, while 100 % gives S255.
    return "M106 S" + std::to_string(static_cast<int>(clamped * 255.0 / 100.0));
}

} // namespace

// Appends to the tool-switch lists, so it must run after the machine's own lines were copied into
// them. Index 0 belongs to m1 and index 1 to m2. The park position and travelFeed are written as
// given, so the feed must already be per minute.
void ParametersConverter::_SetupIdleOverrideAction(ParametersGCode& code, Material const& m1,
                                                   Material const& m2, double parkX, double parkY,
                                                   double travelFeed) const
{
    Material const* materials[2] = {&m1, &m2};
    double const units = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    for (std::size_t i = 0; i < 2; ++i)
    {
        auto const& idle = materials[i]->IdleOverride;
        if (!idle.Enabled)
            continue;
        std::size_t const other = 1 - i;
        // The stored distance is in internal units and is written in millimetres. The speed is per
        // second and F is per minute, so 40 becomes F2400.
        std::string const d = Number(static_cast<double>(idle.RetractionDistance) / units);
        std::string const s = Number(idle.RetractionSpeed * 60.0);
        // Both From lists receive lines: this tool's own below, the other tool's in the second
        // loop.
        code.UseCustomToolSwitchFrom.at(i) = true;
        code.UseCustomToolSwitchFrom.at(other) = true;
        code.UseCustomToolSwitchTo.at(i) = true;
        auto& from = code.CustomToolSwitchFrom.at(i);
        // M104 lowers the target without waiting. G92 E0 zeroes the extruder position, so in
        // absolute mode the move to -d retracts by d; the To list resets again and pushes the same
        // d back.
        from.push_back("M104 S" + Number(idle.IdleTemperature));
        from.push_back("G92 E0");
        from.push_back("G1 E-" + d + " F" + s);
        auto& to = code.CustomToolSwitchTo.at(i);
        to.push_back("G92 E0");
        to.push_back("G1 E" + d + " F" + s);
    }
    // A second pass keeps the switch last in each From list. With both overrides enabled, list 0
    // reads cool, reset, retract, then park, T1 and wait. In a single loop, i = 0 would put the
    // parking move and T0 into list 1 ahead of that tool's own retraction.
    for (std::size_t i = 0; i < 2; ++i)
    {
        if (!materials[i]->IdleOverride.Enabled)
            continue;
        // Between two tools, leaving the other one means that tool i comes next, so its reheating
        // belongs in the other's list. M109 blocks until the temperature is reached.
        auto& from = code.CustomToolSwitchFrom.at(1 - i);
        from.push_back("G0 X" + Number(parkX) + " Y" + Number(parkY) + " F" + Number(travelFeed));
        from.push_back("T" + std::to_string(i));
        from.push_back("M109 S" + Number(materials[i]->ExtrusionTemperature));
    }
}

void ParametersConverter::_SetupPerLayerAction(ParametersGCode& code, Material const& m1, Material const& m2,
                                               std::int64_t layers) const
{
    // Without layers the percentages have nothing to refer to; the flags and groups stay as the
    // caller filled them.
    if (layers == 0)
        return;
    auto fanCommands = [&](Material const& m) {
        std::vector<ParametersGCode::PreLayerCommands> commands;
        for (auto const& point : m.CoolingStrategy.FanControl.DataPoints)
            commands.push_back({LayerAt(layers, point.FanLayer), {FanCommand(point.FanSpeed)}});
        return commands;
    };

    // Fan: per tool when both nozzles print, else before the layers.
    if (m_settings.UseNozzle1 && m_settings.UseNozzle2)
    {
        // ToolNumber counts from 1 here, whereas the T codes of the idle override count from 0.
        code.UseToolSwitchCommands = true;
        ParametersGCode::NumberedToolCommands tool1, tool2;
        tool1.ToolNumber = 1;
        tool1.PreLayerCommandsGroup = fanCommands(m1);
        tool2.ToolNumber = 2;
        tool2.PreLayerCommandsGroup = fanCommands(m2);
        code.ToolSwitchCommands.push_back(std::move(tool1));
        code.ToolSwitchCommands.push_back(std::move(tool2));
    }
    else
    {
        std::vector<ParametersGCode::PreLayerCommands> commands;
        if (m_settings.UseNozzle1)
            commands = fanCommands(m1);
        else if (m_settings.UseNozzle2)
            commands = fanCommands(m2);
        // An empty curve must not touch the flag, which may already be set for the machine's own
        // per-layer commands. New entries go behind those commands.
        if (!commands.empty())
        {
            code.UsePreLayerCommands = true;
            code.PreLayerCommandsGroup.insert(code.PreLayerCommandsGroup.end(), commands.begin(),
                                              commands.end());
        }
    }

    // Bed: the hotter curve of the materials in use.
    if (!m_settings.UseBed)
        return;
    // An unused nozzle contributes this empty curve, so its material cannot influence the bed.
    std::vector<DataPoint> const none;
    std::vector<DataPoint> merged;
    _MergeDataPoints(merged, m_settings.UseNozzle1 ? m1.BedTemperatureControl.DataPoints : none,
                     m_settings.UseNozzle2 ? m2.BedTemperatureControl.DataPoints : none);
    if (merged.empty())
        return;
    code.UsePreLayerCommands = true;
    for (auto const& point : merged)
    {
        ParametersGCode::PreLayerCommands entry;
        // PartLayer is read as a percentage of the layers, like FanLayer, so a point at 0 becomes
        // layer 1.
        entry.LayerNumber = LayerAt(layers, point.PartLayer);
        std::string const temperature = Number(point.BedTemperature);
        // M190 blocks until the bed is hot, so X and Y are homed first; M140 only sets the target
        // and printing goes on.
        if (point.WaitForTemperature)
            entry.Commands = {"G28 X0 Y0", "M190 S" + temperature};
        else
            entry.Commands = {"M140 S" + temperature};
        code.PreLayerCommandsGroup.push_back(std::move(entry));
    }
}

// Appends to `out` without clearing it. Example: nozzle 1 has 60 at layer 0 and 40 at 50, nozzle 2
// has 50 at 0 and 70 at 30. The result is 60 at 0, 70 at 30 and 70 at 50, because nozzle 2's last
// 70 still outranks the 40.
void ParametersConverter::_MergeDataPoints(std::vector<DataPoint>& out, std::vector<DataPoint> const& curve1,
                                           std::vector<DataPoint> const& curve2)
{
    struct Tagged
    {
        DataPoint point;
        int nozzle;
    };
    // 1. Two points of one curve at the same layer become the hotter one (the second on a tie).
    std::vector<Tagged> all;
    auto reduce = [&all](std::vector<DataPoint> const& curve, int nozzle) {
        for (std::size_t i = 0; i < curve.size(); ++i)
        {
            // Only neighbours are compared, so points of one layer must be adjacent in their
            // curve.
            if (i + 1 < curve.size() && curve[i].PartLayer == curve[i + 1].PartLayer)
            {
                DataPoint const& a = curve[i];
                DataPoint const& b = curve[i + 1];
                all.push_back({a.BedTemperature > b.BedTemperature ? a : b, nozzle});
                ++i;
            }
            else
                all.push_back({curve[i], nozzle});
        }
    };
    reduce(curve1, 1);
    reduce(curve2, 2);
    // 2. By layer, nozzle 1 first at equal layers.
    std::stable_sort(all.begin(), all.end(),
                     [](Tagged const& a, Tagged const& b) { return a.point.PartLayer < b.point.PartLayer; });
    // 3. Pairs of a nozzle-1 and a nozzle-2 point; a point alone is paired with a filler that carries
    // the other nozzle's previous temperature.
    double previous1 = 0.0;
    double previous2 = 0.0;
    for (std::size_t i = 0; i < all.size(); ++i)
    {
        DataPoint p1, p2;
        if (i + 1 < all.size() && all[i + 1].point.PartLayer == all[i].point.PartLayer)
        {
            p1 = all[i].nozzle == 1 ? all[i].point : all[i + 1].point;
            p2 = all[i].nozzle == 1 ? all[i + 1].point : all[i].point;
            ++i;
        }
        else
        {
            // Until a nozzle has had its first point its previous temperature is 0, so the filler
            // loses to a positive one.
            DataPoint const filler(all[i].nozzle == 1 ? previous2 : previous1, all[i].point.PartLayer, false);
            p1 = all[i].nozzle == 1 ? all[i].point : filler;
            p2 = all[i].nozzle == 1 ? filler : all[i].point;
        }
        previous1 = p1.BedTemperature;
        previous2 = p2.BedTemperature;
        // 4. The hotter of the pair.
        out.push_back(p1.BedTemperature > p2.BedTemperature ? p1 : p2);
    }
}

// A line of a disabled tag is emptied, not removed, so the list keeps its length. Untagged lines
// pass unchanged.
void ParametersConverter::_FilterCustomCodes(std::vector<std::string>& lines, NozzleSettings const& settings)
{
    std::map<std::string const, bool const> const tags = {{"{IF_BED}", settings.UseBed},
                                                          {"{IF_NOZZLE1}", settings.UseNozzle1},
                                                          {"{IF_NOZZLE2}", settings.UseNozzle2}};
    CustomCodesFilter const filter(tags);
    for (auto& line : lines)
    {
        if (!filter.HasLeadingTag(line))
            continue;
        if (filter.HasLeadingTagEnabled(line))
            filter.RemoveTag(line);
        else
            line.clear();
    }
}

bool CustomCodesFilter::HasLeadingTag(std::string const& line) const
{
    for (auto const& [tag, enabled] : m_tags)
        if (line.find(tag) != std::string::npos)
            return true;
    return false;
}

// The first tag found in the map's key order decides: a line with both {IF_BED} and {IF_NOZZLE1}
// follows the bed flag.
bool CustomCodesFilter::HasLeadingTagEnabled(std::string const& line) const
{
    for (auto const& [tag, enabled] : m_tags)
        if (line.find(tag) != std::string::npos)
            return enabled;
    return false;
}

// Cuts the first occurrence of each tag and then the leading blanks, so "{IF_BED} M140 S60"
// becomes "M140 S60".
void CustomCodesFilter::RemoveTag(std::string& line) const
{
    for (auto const& [tag, enabled] : m_tags)
    {
        std::size_t const at = line.find(tag);
        if (at == std::string::npos)
            continue;
        line.erase(at, tag.size());
        std::size_t const first = line.find_first_not_of(" \t\r\n\f\v");
        line.erase(0, first == std::string::npos ? line.size() : first);
    }
}

} // namespace FabrivoDuzedIzirovora
