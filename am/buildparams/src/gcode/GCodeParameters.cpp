#include "am/buildparams/gcode/GCodeParameters.h"

#include "am/buildparams/gcode/GCodeHeaderFooter.h"

#include <stdexcept>

namespace
{

constexpr char kSeparator = ';';

// The nozzle entry of a three-element array; a nozzle of 3 or more (a negative one included) is refused.
template <class T> T& At(std::array<T, 3>& entries, unsigned long nozzle)
{
    if (nozzle >= entries.size())
        throw std::out_of_range("array::at");
    return entries[nozzle];
}

template <class T> T const& At(std::array<T, 3> const& entries, unsigned long nozzle)
{
    if (nozzle >= entries.size())
        throw std::out_of_range("array::at");
    return entries[nozzle];
}

template <class Record> Record const& Lookup(std::map<long, Record> const& records, long index, Record const& fallback)
{
    if (index == -1)
        return fallback;
    auto const found = records.find(index);
    return found != records.end() ? found->second : fallback;
}

void Append(GCodeParameters::Lines& to, GCodeParameters::Lines const& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

GCodeParameters::GCodeParameters()
{
    init();
}

GCodeParameters::~GCodeParameters() = default;
GCodeParameters::GCodeParameters(GCodeParameters const&) = default;
GCodeParameters& GCodeParameters::operator=(GCodeParameters const&) = default;

void GCodeParameters::init()
{
    raftEnabled = false;
    skirtEnabled = false;
    useCustomStartCode = false;
    useCustomEndCode = false;
    useCustomToolSwitchFrom.fill(false);
    useCustomToolSwitchTo.fill(false);
    hopEnabled.fill(false);
    retractionEnabled.fill(false);
    firstLayersEnabled = false;
    raftHeight = 0;
    layerHeight = 0;
    zStart = 125.8f;
    nozzleSize.fill(0.5f);
    filamentWidth.fill(1.75f);
    wireWidth.fill(0.0f);
    retractionLength.fill(2.0f);
    retractionRestartLength.fill(2.0f);
    retractionThreshold.fill(10.0f);
    retractionSpeed.fill(1000.0f);
    retractionRestartSpeed.fill(1000.0f);
    hopThreshold.fill(10.0f);
    hopHeight.fill(0.5f);
    hopSpeed.fill(1000.0f);
    firstLayersCount = 0;
    firstLayersPercentage = 100.0f;
    nozzleTemperature.fill(235);
    bedTemperature = 65;
    finalRaftLayerTemperature = 235;
    waitForNozzleTemperature = false;
    waitForBedTemperature = false;

    InitHeader(headerLines);
    customStartLines = headerLines;
    InitFooter(footerLines);
    customEndLines = footerLines;
    postLayerLines.clear();
    postLayerLines[0].emplace_back(eGCodeCommand::ResetExtruder, std::string());
}

void GCodeParameters::SetFilamentWidth(float width, long nozzle)
{
    At(filamentWidth, static_cast<unsigned long>(nozzle)) = width;
}

void GCodeParameters::SetNozzleSize(float size, long nozzle)
{
    unsigned long const n = static_cast<unsigned long>(nozzle);
    At(nozzleSize, n) = size;
    if (At(wireWidth, n) == 0.0f)
        wireWidth[n] = size;
}

std::string GCodeParameters::GetCustomGCodeMultiLine() const
{
    return ConcatenateLinesToMultiLine(customStartLines, kSeparator);
}

void GCodeParameters::SetCustomGCodeMultiLine(std::string const& text)
{
    SeparateMultiLine(customStartLines, text, kSeparator);
}

std::string GCodeParameters::GetCustomEndGCodeMultiLine() const
{
    return ConcatenateLinesToMultiLine(customEndLines, kSeparator);
}

void GCodeParameters::SetCustomEndGCodeMultiLine(std::string const& text)
{
    SeparateMultiLine(customEndLines, text, kSeparator);
}

std::string GCodeParameters::GetCustomToolSwitchFromNozzleMultiLine(unsigned long nozzle) const
{
    return ConcatenateLinesToMultiLine(At(customToolSwitchFromLines, nozzle), kSeparator);
}

void GCodeParameters::SetCustomToolSwitchFromNozzleMultiLine(std::string const& text, unsigned long nozzle)
{
    SeparateMultiLine(At(customToolSwitchFromLines, nozzle), text, kSeparator);
}

std::string GCodeParameters::GetCustomToolSwitchToNozzleMultiLine(unsigned long nozzle) const
{
    return ConcatenateLinesToMultiLine(At(customToolSwitchToLines, nozzle), kSeparator);
}

void GCodeParameters::SetCustomToolSwitchToNozzleMultiLine(std::string const& text, unsigned long nozzle)
{
    SeparateMultiLine(At(customToolSwitchToLines, nozzle), text, kSeparator);
}

GCodeParameters::Speeds const& GCodeParameters::GetSpeeds(long index) const
{
    return Lookup(speedsByIndex, index, speeds);
}

GCodeParameters::Extrusions const& GCodeParameters::GetExtrusions(long index) const
{
    return Lookup(extrusionsByIndex, index, extrusions);
}

GCodeParameters::ZOffsets const& GCodeParameters::GetZOffsets(long index) const
{
    return Lookup(zOffsetsByIndex, index, zOffsets);
}

void GCodeParameters::SetSpeeds(long index, Speeds const& record)
{
    speedsByIndex[index] = record;
}

void GCodeParameters::SetExtrusions(long index, Extrusions const& record)
{
    extrusionsByIndex[index] = record;
}

void GCodeParameters::SetZOffsets(long index, ZOffsets const& record)
{
    zOffsetsByIndex[index] = record;
}

void GCodeParameters::AddPreLayer(Lines const& lines, unsigned long layer)
{
    if (!lines.empty())
        Append(preLayerLines[layer], lines);
}

void GCodeParameters::AddToolSwitchCommands(unsigned long nozzle, unsigned long layer, Lines const& lines)
{
    if (!lines.empty())
        Append(toolSwitchLines[nozzle][layer], lines);
}

GCodeParameters::Lines GCodeParameters::GetPreLayer(unsigned long layer) const
{
    Lines result;
    if (auto const every = preLayerLines.find(0); every != preLayerLines.end())
        Append(result, every->second);
    if (layer > 0)
        if (auto const own = preLayerLines.find(layer); own != preLayerLines.end())
            Append(result, own->second);
    return result;
}

GCodeParameters::Lines GCodeParameters::GetPostLayer(unsigned long layer) const
{
    Lines result;
    if (auto const own = postLayerLines.find(layer); own != postLayerLines.end())
        Append(result, own->second);
    if (layer > 0)
        if (auto const every = postLayerLines.find(0); every != postLayerLines.end())
            Append(result, every->second);
    return result;
}

void GCodeParameters::AddAdditionalCodes(std::string const& name, std::vector<std::string> const& lines)
{
    additionalCodes[name] = lines;
}
