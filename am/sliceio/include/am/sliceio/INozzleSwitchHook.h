#pragma once

#include "am/buildparams/gcode/GCodeParameters.h"

#include <map>
#include <vector>

// Adds lines per nozzle and layer: the G-code writer asks it at the end of every tool change (for the new
// nozzle) and at the start of every following raft layer and part layer (for the current nozzle).
class INozzleSwitchHook
{
public:
    virtual ~INozzleSwitchHook() = default;
    // Fills `lines` (handed over empty) for the nozzle (0 to 2) and the layer number (counted from 1).
    // The base adds nothing.
    virtual void _OnNozzleSwitch(std::vector<GCodeRichLine>& lines, unsigned long nozzle,
                                 unsigned long layer);
};

// The hook of the FDM build project: the user's tool commands per nozzle and layer. Lines stored under a
// layer key apply to that layer and every later one up to the next key; a key of 0 is never chosen.
class NozzleSwitchHook : public INozzleSwitchHook
{
public:
    using LayerLines = std::map<unsigned long, std::vector<GCodeRichLine>>;
    using NozzleLines = std::map<unsigned long, LayerLines>;

    // Copies the map (nozzle -> layer -> lines).
    explicit NozzleSwitchHook(NozzleLines const& lines);
    void _OnNozzleSwitch(std::vector<GCodeRichLine>& lines, unsigned long nozzle,
                         unsigned long layer) override;

private:
    NozzleLines m_lines;
};
