#include "am/buildparams/gcode/GCodeHeaderFooter.h"

#include "am/buildparams/gcode/GCodeParameters.h"

#include "am/common/properties/PersistentProperties.h"
#include "common/string/StringConversion.h"

#include <sstream>

namespace
{

using namespace GCodeProfileProperties;

char const* const kNozzleProperties[3] = {kTemperatureNozzle1, kTemperatureNozzle2, kTemperatureNozzle3};
char const* const kToolWords[3] = {" T0", " T1", " T2"};

void AddFixed(std::vector<GCodeRichLine>& lines, eGCodeCommand command)
{
    lines.emplace_back(command, std::string());
}

} // namespace

std::string GetTaggedProperty(std::string const& name)
{
    return "%%" + StringConversion::ConvertTrevStringToMultiByteString(name) + "%%";
}

void InitHeader(std::vector<GCodeRichLine>& lines)
{
    lines.clear();
    for (int n = 0; n < 3; ++n)
        lines.emplace_back(eGCodeCommand::SetNozzleTemperature,
                           "M104 S" + GetTaggedProperty(kNozzleProperties[n]) + kToolWords[n]);
    lines.emplace_back(eGCodeCommand::SetBedTemperature, "M140 S" + GetTaggedProperty(kTemperatureBed));
    AddFixed(lines, eGCodeCommand::AbsoluteExtrusion);
    AddFixed(lines, eGCodeCommand::WaitTemperatures);
    AddFixed(lines, eGCodeCommand::FanOff);
    AddFixed(lines, eGCodeCommand::UnitsMillimetres);
    AddFixed(lines, eGCodeCommand::AbsolutePositioning);
    AddFixed(lines, eGCodeCommand::HomeXY);
    AddFixed(lines, eGCodeCommand::HomeZ);
    AddFixed(lines, eGCodeCommand::ResetAllAxes);
    lines.emplace_back("G1 Z" + GetTaggedProperty(kZStart));
    AddFixed(lines, eGCodeCommand::ResetExtruder);
    lines.emplace_back("G1 F200 E3");
    AddFixed(lines, eGCodeCommand::ResetExtruder);
}

void InitFooter(std::vector<GCodeRichLine>& lines)
{
    lines.clear();
    for (int n = 0; n < 3; ++n)
        lines.emplace_back(eGCodeCommand::SetNozzleTemperature, std::string("M104 S0") + kToolWords[n]);
    lines.emplace_back(eGCodeCommand::SetBedTemperature, "M140 S0");
    AddFixed(lines, eGCodeCommand::RelativePositioning);
    lines.emplace_back("G1 E-1 F300");
    AddFixed(lines, eGCodeCommand::HomeXY);
    AddFixed(lines, eGCodeCommand::MotorsOff);
    AddFixed(lines, eGCodeCommand::AbsolutePositioning);
    AddFixed(lines, eGCodeCommand::HomeXY);
}

void GCodeParameters::update()
{
    Lines header;
    Lines footer;
    for (int n = 0; n < 3; ++n)
    {
        if (nozzleTemperature[n] == -1)
            continue;
        std::string const tag = GetTaggedProperty(kNozzleProperties[n]);
        header.emplace_back(eGCodeCommand::SetNozzleTemperature, "M104 S" + tag + kToolWords[n]);
        if (waitForNozzleTemperature)
            header.emplace_back(eGCodeCommand::WaitNozzleTemperature, "M109 S" + tag + kToolWords[n]);
        footer.emplace_back(eGCodeCommand::SetNozzleTemperature, std::string("M104 S0") + kToolWords[n]);
    }
    if (bedTemperature != -1)
    {
        std::string const tag = GetTaggedProperty(kTemperatureBed);
        header.emplace_back(eGCodeCommand::SetBedTemperature, "M140 S" + tag);
        if (waitForBedTemperature)
            header.emplace_back(eGCodeCommand::WaitBedTemperature, "M190 S" + tag);
        footer.emplace_back(eGCodeCommand::SetBedTemperature, "M140 S0");
    }
    AddFixed(header, eGCodeCommand::AbsoluteExtrusion);
    AddFixed(header, eGCodeCommand::FanOff);
    AddFixed(header, eGCodeCommand::UnitsMillimetres);
    AddFixed(header, eGCodeCommand::AbsolutePositioning);
    AddFixed(header, eGCodeCommand::HomeXY);
    AddFixed(header, eGCodeCommand::HomeZ);
    AddFixed(header, eGCodeCommand::ResetAllAxes);
    header.emplace_back("G1 Z" + GetTaggedProperty(kZStart) + " F180");
    AddFixed(header, eGCodeCommand::ResetExtruder);

    AddFixed(footer, eGCodeCommand::RelativePositioning);
    footer.emplace_back("G1 E-1 F300");
    AddFixed(footer, eGCodeCommand::HomeXY);
    AddFixed(footer, eGCodeCommand::MotorsOff);
    AddFixed(footer, eGCodeCommand::AbsolutePositioning);
    AddFixed(footer, eGCodeCommand::HomeXY);

    headerLines = std::move(header);
    footerLines = std::move(footer);
}

void AddProfileProperties(GCodeParameters const& parameters, PersistentProperties& properties)
{
    std::ostringstream zStart;
    zStart << parameters.zStart;
    properties.SetProperty(kZStart, zStart.str());
    for (int n = 0; n < 3; ++n)
        properties.SetProperty(kNozzleProperties[n], std::to_string(parameters.nozzleTemperature[n]));
    properties.SetProperty(kTemperatureBed, std::to_string(parameters.bedTemperature));
}
