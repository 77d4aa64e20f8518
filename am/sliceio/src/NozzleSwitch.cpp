/*
 * Writes the G-code for a change of nozzle and picks the extra lines a hook adds after it. The old
 * nozzle is retracted and lifted, the new one selected, moved to its place, lowered and primed
 * back, with custom lines replacing either side where the profile has them. The nozzle state is
 * updated last, as the steps before need the old one.
 */
#include "am/sliceio/INozzleSwitchHook.h"
#include "am/sliceio/M2DSliceIO_gcode.h"

#include "GCodeLineBuilder.h"

#include <limits>

void INozzleSwitchHook::_OnNozzleSwitch(std::vector<GCodeRichLine>&, unsigned long, unsigned long) {}

NozzleSwitchHook::NozzleSwitchHook(NozzleLines const& lines) : m_lines(lines) {}

void NozzleSwitchHook::_OnNozzleSwitch(std::vector<GCodeRichLine>& lines, unsigned long nozzle,
                                       unsigned long layer)
{
    lines.clear();
    auto const found = m_lines.find(nozzle);
    if (found == m_lines.end() || found->second.empty())
        return;
    unsigned long key = 0;
    // Takes the last entry at or below the layer, which needs ascending keys: with entries for 1
    // and 10, layer 7 gets those of 1. Key 0 stands for no match, so layers count from 1.
    for (auto const& entry : found->second)
    {
        if (entry.first > layer)
            break;
        key = entry.first;
    }
    if (key != 0)
        lines = found->second.at(key);
}

bool M2DSliceIO_gcode::_HasCurrentNozzle() const
{
    // The largest value marks that no nozzle was selected yet.
    return state.nozzle != std::numeric_limits<std::int64_t>::max();
}

bool M2DSliceIO_gcode::_WriteHookLines(unsigned long nozzle)
{
    if (!nozzleSwitchHook)
        return true;
    std::vector<GCodeRichLine> lines;
    nozzleSwitchHook->_OnNozzleSwitch(lines, nozzle, static_cast<unsigned long>(layerIndex + 1));
    return _WriteLines(lines);
}

bool M2DSliceIO_gcode::_WriteNozzleSwitch(long n, float x, float y)
{
    if (_HasCurrentNozzle() && n == state.nozzle)
        return true;
    bool ok = true;
    bool lifted = false;
    long m = -1;
    if (_HasCurrentNozzle())
    {
        m = long(state.nozzle);
        // m indexes the profile's lists from here on, so it is checked first.
        if (!_CheckNozzle(m, "tool change"))
            return false;
        if (profile.useCustomToolSwitchFrom[m])
            ok = _WriteLines(profile.customToolSwitchFromLines[m]) && ok;
        else
        {
            ok = _WriteRetraction(m) && ok;
            ok = _WriteZValue(state.z + profile.hopHeight[m], profile.hopSpeed[m]) && ok;
            lifted = true;
        }
    }
    state.e = 0;
    GCodeLineBuilder select;
    // G92 E0 sets the extruder position to zero without a move, once before and once after the
    // selection, in step with state.e.
    select.Text("G92 E0\nT").Integer(n).Text("\nG92 E0\n");
    ok = _WriteBytes(select.Data(), select.Size()) && ok;
    _WriteJumpLine(x, y);
    if (!_CheckNozzle(n, "tool change"))
        return false;
    if (profile.useCustomToolSwitchTo[n])
        ok = _WriteLines(profile.customToolSwitchToLines[n]) && ok;
    else
    {
        // Lowers only what was lifted above, by the old nozzle's hop height; custom lines for
        // leaving a nozzle skip both moves.
        if (lifted)
            ok = _WriteZValue(state.z - profile.hopHeight[m], profile.hopSpeed[n]) && ok;
        ok = _WriteRetractionBack(n) && ok;
    }
    state.e = 0;
    ok = _WriteBytes("G92 E0\n", 7) && ok;
    state.nozzle = n;
    ok = _WriteHookLines(static_cast<unsigned long>(n)) && ok;
    return ok;
}
