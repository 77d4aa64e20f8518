/*
 * Writes slices as G-code; the read and scan entry points just report false. The header resets the
 * tracked position, writes the start lines and then the skirt, brim and raft, so these come ahead
 * of the part layers. _WriteLayer then adds one layer per call, and the footer puts the end lines
 * behind them. These steps share layerIndex, raftLayerCount and the written flags, which give the
 * layer number, layerIndex + 1, and settle who writes the pre-layer lines.
 */
#include "am/sliceio/M2DSliceIO_gcode.h"

#include "GCodeParameterAccess.h"
#include "GCodeToolpathKinds.h"

#include "am/buildparams/gcode/GCodeHeaderFooter.h"

#include "slices/slicedata/M2DSliceBlocks.h"

M2DSliceIO_gcode::M2DSliceIO_gcode() = default;

M2DSliceIO_gcode::~M2DSliceIO_gcode() = default;

// Takes ownership of the hook. A null pointer switches the hook off, because the raft and layer
// writers test it before they ask for hook lines.
void M2DSliceIO_gcode::SetNozzleSwitchHook(std::unique_ptr<INozzleSwitchHook> hook)
{
    nozzleSwitchHook = std::move(hook);
}

void M2DSliceIO_gcode::SetSliceThickness(float thickness)
{
    sliceThickness = thickness;
}

bool M2DSliceIO_gcode::_OpenFile(std::string const&, MOpenMode)
{
    return true;
}

bool M2DSliceIO_gcode::_CloseFile()
{
    return true;
}

// G-code is written only.
bool M2DSliceIO_gcode::_ReadHeader(ITarget2DSlices*)
{
    return false;
}

bool M2DSliceIO_gcode::_ReadLayer(M2DSlice&, ITarget2DSlices*, bool)
{
    return false;
}

bool M2DSliceIO_gcode::_ScanLayer(M2DSliceContainerScanInfo&, ITarget2DSlices*, bool)
{
    return false;
}

bool M2DSliceIO_gcode::_ReadFooter(ITarget2DSlices*)
{
    return false;
}

bool M2DSliceIO_gcode::_WriteHeader(std::vector<ISource2DSlices const*> const&)
{
    // Coordinates tracked for an earlier program must not carry over into this one.
    state.x = state.y = state.z = state.e = 0;
    AddProfileProperties(profile, tagProperties);
    bool ok = true;
    // The line is written before ok is looked at, so a failed line does not hold back the rest but
    // still turns the result false. The skirt, brim and raft below use the same order.
    for (GCodeRichLine const& line :
         profile.useCustomStartCode ? profile.customStartLines : profile.headerLines)
        ok = _WriteLine(line, true) && ok;
    // Replaces whatever SetSliceThickness stored before the header was written.
    sliceThickness = profile.layerHeight;
    if (profile.skirtEnabled && !skirtWritten)
        ok = _WriteSkirt() && ok;
    if (profile.brimEnabled && !brimWritten)
        ok = _WriteBrim() && ok;
    if (profile.raftEnabled && !raftWritten)
        ok = _WriteRaft() && ok;
    return ok && !HasWriteError();
}

bool M2DSliceIO_gcode::_WriteSlice(M2DSlice const& slice, unsigned int kind)
{
    bool ok = true;
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        ok = _WriteVectorBlock(b, int(kind)) && ok;
    return ok;
}

// The skirt borrows the number of the layer that follows: it writes layerIndex + 1 and leaves
// layerIndex alone. With layerIndex 0, the skirt and the first layer behind it are both numbered
// 1.
bool M2DSliceIO_gcode::_WriteSkirt()
{
    if (!profile.skirtSlice)
        return true;
    M2DSlice const& slice = *profile.skirtSlice;
    _WriteLayerNumber(static_cast<unsigned long>(layerIndex + 1));
    bool ok = _WriteZValue(_ConvertUnits(long(slice.GetZArea().z)), kZFeedRate);
    _WriteSpeedValue(GCodeAccess::Speed(profile.speeds, kSkirtSpeedIndex));
    // The pre-layer lines belong to the shared layer number, so the first of skirt, brim and first
    // raft layer writes them and the flag holds the others back.
    if (!preLayerWritten)
    {
        ok = _WritePreLayer(static_cast<unsigned long>(layerIndex + 1)) && ok;
        preLayerWritten = true;
    }
    _WriteSlice(slice, Skirt);
    skirtWritten = true;
    return ok;
}

bool M2DSliceIO_gcode::_WriteBrim()
{
    if (!profile.brimSlice)
        return true;
    M2DSlice const& slice = *profile.brimSlice;
    _WriteLayerNumber(static_cast<unsigned long>(layerIndex + 1));
    bool ok = _WriteZValue(_ConvertUnits(long(slice.GetZArea().z)), kZFeedRate);
    _WriteSpeedValue(GCodeAccess::Speed(profile.speeds, kBrimSpeedIndex));
    if (!preLayerWritten)
    {
        ok = _WritePreLayer(static_cast<unsigned long>(layerIndex + 1)) && ok;
        preLayerWritten = true;
    }
    _WriteSlice(slice, Brim);
    brimWritten = true;
    return ok;
}

bool M2DSliceIO_gcode::_WriteRaft()
{
    if (profile.raftSlices.empty())
        return true;
    raftLayerCount = profile.raftSlices.size();
    std::size_t const count = profile.raftSlices.size();
    // The first raft layer is the first entry that holds a slice; empty entries before it only repeat
    // the layer number, as empty entries after it do.
    std::size_t first = 0;
    while (first < count && !profile.raftSlices[first])
    {
        _WriteLayerNumber(static_cast<unsigned long>(layerIndex + 1));
        ++first;
    }
    // Once a write turns this false it stays false, and layerIndex stands still for the remaining
    // raft entries although they are still written.
    bool running = true;
    if (first < count)
    {
        M2DSlice const& slice = *profile.raftSlices[first];
        unsigned long const number = static_cast<unsigned long>(layerIndex + 1);
        _WriteLayerNumber(number);
        running = _WriteZValue(_ConvertUnits(long(slice.GetZArea().z)), kZFeedRate) && running;
        _WriteSpeedValue(GCodeAccess::Speed(profile.speeds, kRaftSpeedIndex));
        if (!preLayerWritten)
        {
            running = _WritePreLayer(number) && running;
            preLayerWritten = true;
        }
        _WriteSlice(slice, Raft);
        running = _WritePostLayer(number) && running;
        if (running)
            layerIndex += 1;
    }
    // Unlike the first raft layer, these do not ask preLayerWritten: the layer before them was
    // closed by its post-layer lines, so they need pre-layer lines again.
    for (std::size_t i = first + 1; i < count; ++i)
    {
        unsigned long const number = static_cast<unsigned long>(layerIndex + 1);
        _WriteLayerNumber(number);
        if (!profile.raftSlices[i])
            continue;
        M2DSlice const& slice = *profile.raftSlices[i];
        if (i + 1 == count && profile.useFinalRaftLayerTemperature)
            _WriteNozzleTemperature(long(profile.finalRaftLayerTemperature));
        running = _WriteZValue(_ConvertUnits(long(slice.GetZArea().z)), kZFeedRate) && running;
        if (nozzleSwitchHook && _HasCurrentNozzle())
            running = _WriteHookLines(static_cast<unsigned long>(state.nozzle)) && running;
        _WriteSpeedValue(GCodeAccess::Speed(profile.speeds, kFollowingRaftSpeedIndex));
        running = _WritePreLayer(number) && running;
        _WriteSlice(slice, FollowingRaft);
        running = _WritePostLayer(number) && running;
        if (running)
            layerIndex += 1;
    }
    raftWritten = true;
    return running;
}

bool M2DSliceIO_gcode::_WriteLayer(std::vector<ISource2DSlices const*> const&, long z,
                                   M2DSliceConstDataItems const& items)
{
    // A layer without items leaves no trace: it uses up no number and lastLayerZ keeps its value.
    if (items.m_items.empty())
        return true;
    if (HasWriteError())
        return false;
    _ReducePrintingSpeed(items);
    // Holds one layer after the raft's successor. With three filled raft entries and layerIndex 0
    // at the start, the raft leaves 3, the first part layer makes it 4, and the nozzle's normal
    // temperature returns ahead of the second part layer.
    if (profile.raftEnabled && profile.useFinalRaftLayerTemperature && layerIndex == raftLayerCount + 1 &&
        _HasCurrentNozzle())
    {
        long const current = long(state.nozzle);
        // The check has to come before the nozzle number is used as an index into the
        // temperatures.
        if (!_CheckNozzle(current, "temperature"))
            return false;
        _WriteNozzleTemperature(long(profile.nozzleTemperature[current]));
    }
    unsigned long const number = static_cast<unsigned long>(layerIndex + 1);
    _WriteLayerNumber(number);
    _WriteZValue(_ConvertUnits(z), kZFeedRate);
    bool lines = true;
    if (nozzleSwitchHook && _HasCurrentNozzle())
        lines = _WriteHookLines(static_cast<unsigned long>(state.nozzle)) && lines;
    // True for the first layer behind a skirt or brim when no raft was written, as it shares their
    // number and pre-layer lines. After a raft it is false, because the raft closed its own
    // layers.
    bool const writtenBySkirtOrBrim = layerIndex == raftLayerCount && preLayerWritten && !raftWritten;
    if (!writtenBySkirtOrBrim)
        lines = _WritePreLayer(number) && lines;
    _WriteAllVectorBlocks(items);
    if (HasWriteError())
        return false;
    lines = _WritePostLayer(number) && lines;
    _EndLayerWait();
    if (lines)
        layerIndex += 1;
    lastLayerZ = z;
    return lines;
}

bool M2DSliceIO_gcode::_EndLayerWait()
{
    // The factor 60 turns minutes into seconds: an extraWait of 0.5 gives a wait of 30 seconds.
    if (profile.layerPrintingTime.minimalLayerPrintingTimeWait)
        return _WriteWaitSeconds(extraWait * 60.0);
    return true;
}

bool M2DSliceIO_gcode::_WriteFooter(std::vector<ISource2DSlices const*> const&)
{
    for (GCodeRichLine const& line : profile.useCustomEndCode ? profile.customEndLines : profile.footerLines)
        _WriteLine(line, false);
    return true;
}
