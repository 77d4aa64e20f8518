#pragma once

#include "SliceIOTestSupport.h"

#include "am/sliceio/M2DSliceContainerIO.h"
#include "am/sliceio/M2DSliceIO_gcode.h"

#include <memory>
#include <string>
#include <vector>

// A profile whose header, footer and after-layer lines are empty, so tests see only the lines they probe;
// wire width 0.4 mm and layer height 0.2 mm on every nozzle (the worked figures of the writer).
inline GCodeProfile PlainProfile()
{
    GCodeProfile p;
    p.headerLines.clear();
    p.footerLines.clear();
    p.postLayerLines.clear();
    p.wireWidth.fill(0.4f);
    p.layerHeight = 0.2f;
    return p;
}

// The writer with its inner operations opened for the tests. Begin opens a scratch file as the header
// would leave the writer (positions 0, slice thickness from the profile), with nozzle 0 current unless
// asked otherwise; End closes it and returns its lines.
class GCodeProbe : public M2DSliceIO_gcode
{
public:
    using M2DSliceIO_gcode::_GetEstimatedLayerPrintingTime;
    using M2DSliceIO_gcode::_GetExtrusionFromCylindricVolume;
    using M2DSliceIO_gcode::_ReducePrintingSpeed;
    using M2DSliceIO_gcode::_WriteBedTemperature;
    using M2DSliceIO_gcode::_WriteBedWait;
    using M2DSliceIO_gcode::_WriteComment;
    using M2DSliceIO_gcode::_WriteJumpTo;
    using M2DSliceIO_gcode::_WriteLayerNumber;
    using M2DSliceIO_gcode::_WriteLine;
    using M2DSliceIO_gcode::_WriteMoveTo;
    using M2DSliceIO_gcode::_WriteNozzleSwitch;
    using M2DSliceIO_gcode::_WriteNozzleTemperature;
    using M2DSliceIO_gcode::_WriteNozzleWait;
    using M2DSliceIO_gcode::_WriteSpeedValue;
    using M2DSliceIO_gcode::_WriteVectorBlock;
    using M2DSliceIO_gcode::_WriteWaitSeconds;
    using M2DSliceIO_gcode::_WriteZValue;
    using M2DSliceIO_gcode::extraWait;
    using M2DSliceIO_gcode::layerIndex;
    using M2DSliceIO_gcode::raftLayerCount;
    using M2DSliceIO_gcode::speedFactor;
    using M2DSliceIO_gcode::state;
    using M2DSliceIO_gcode::tagProperties;

    void Begin(GCodeProfile const& p, bool nozzleZeroCurrent = true, std::string const& name = "probe.gcode")
    {
        SetGCodeProfile(p);
        m_path = TrevTest::ScratchPath(name);
        OpenFile(m_path, Write);
        state.x = state.y = state.z = state.e = 0;
        if (nozzleZeroCurrent)
            state.nozzle = 0;
        SetSliceThickness(p.layerHeight);
    }
    // Closes the file (kept only when nothing failed) and returns the lines written.
    std::vector<std::string> End()
    {
        m_closed = CloseFile();
        return SplitLines(TrevTest::ReadBytes(m_path));
    }
    bool Closed() const { return m_closed; }
    std::string const& Path() const { return m_path; }

private:
    std::string m_path;
    bool m_closed = false;
};

// Writes a stack as G-code through the container, as the FDM build project does.
inline bool WriteGCode(ISource2DSlices const& stack, GCodeProfile const& profile, std::string const& path,
                       std::unique_ptr<INozzleSwitchHook> hook = nullptr, std::string* error = nullptr)
{
    M2DSliceContainerIO container(50);
    auto* writer = dynamic_cast<M2DSliceIO_gcode*>(container.format.get());
    if (writer == nullptr)
        return false;
    writer->SetGCodeProfile(profile);
    if (hook)
        writer->SetNozzleSwitchHook(std::move(hook));
    bool const ok = container.WriteContainer(stack, path, 10000, 1, nullptr);
    if (error != nullptr)
        *error = writer->GetLastError();
    return ok;
}
