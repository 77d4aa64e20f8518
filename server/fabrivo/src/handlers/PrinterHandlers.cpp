#include "server/fabrivo/handlers/PrinterHandlers.h"

#include "common/string/StringConversion.h"
#include "server/fabrivo/Context.h"

#include <cmath>
#include <sstream>

namespace Fabrivo::Server
{

using StringConversion::ConvertUTF8ToTrevString;

namespace
{

bool _IsNozzle(int index)
{
    return index == 0 || index == 1;
}

/// Logs the refusal of a request the printer could not take.
void _Refuse(Context& context, std::string const& what)
{
    context.GetLogger().Warning("Refused printer request: " + what + ".");
}

template <typename... T> std::string _Text(T const&... parts)
{
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

} // namespace

void Message_PrinterHeadUpdatePosition_RequestHandler::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    auto const x = static_cast<float>(m->xDistance);
    auto const y = static_cast<float>(m->yDistance);
    auto const z = static_cast<float>(m->zDistance);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return _Refuse(GetContext(), "a head move by a distance that is not a number");
    GetContext().GetLogger().Trace(_Text("Received message : printer head adjust request, moving x by ", x, ", y by ",
                                         y, " and z by ", z, "."));
    GetContext().GetPrinter().Move(x, y, z, false);
}

void Message_PrinterHeadToHome_RequestHandler::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    auto& logger = GetContext().GetLogger();
    auto& printer = GetContext().GetPrinter();
    if (m->axisX && m->axisY && m->axisZ)
    {
        logger.Trace("Received message : printer head send all axes home request.");
        printer.Home(true, false, false);
        printer.Home(false, true, false);
        printer.Home(false, false, true);
        return;
    }
    if (m->axisX)
        logger.Trace("Received message : printer head send X axis home request.");
    else if (m->axisY)
        logger.Trace("Received message : printer head send Y axis home request.");
    else if (m->axisZ)
        logger.Trace("Received message : printer head send Z axis home request.");
    printer.Home(m->axisX, m->axisY, m->axisZ);
}

void Message_NozzleUpdatePosition_RequestHandler::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    if (!_IsNozzle(m->nozzleIndex))
        return _Refuse(GetContext(), _Text("nozzle ", m->nozzleIndex, " does not exist"));
    auto const distance = static_cast<float>(m->nozzleDistance);
    auto const speed = static_cast<float>(m->nozzleSpeed);
    if (!std::isfinite(distance) || !std::isfinite(speed))
        return _Refuse(GetContext(), "a filament move by a distance or at a speed that is not a number");
    GetContext().GetLogger().Trace(_Text("Received message : adjust request for nozzle by ", m->nozzleDistance, "mm."));
    GetContext().GetPrinter().ExtrudeFilament(distance, speed, static_cast<unsigned long>(m->nozzleIndex));
}

void Message_NozzleUpdateTargetTemperature_RequestHandler::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    if (!_IsNozzle(m->nozzleIndex))
        return _Refuse(GetContext(), _Text("nozzle ", m->nozzleIndex, " does not exist"));
    if (m->targetTemperature < 0)
        return _Refuse(GetContext(), _Text("a nozzle temperature of ", m->targetTemperature));
    GetContext().GetLogger().Trace(_Text("Received request to update the target temperature for nozzle ",
                                         m->nozzleIndex, " to ", m->targetTemperature, "."));
    GetContext().GetPrinter().SetNozzleTemperature(static_cast<float>(m->targetTemperature),
                                                   static_cast<unsigned long>(m->nozzleIndex));
}

void Message_PlatformBedUpdateTargetTemperature_RequestHandler::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    if (m->targetTemperature < 0)
        return _Refuse(GetContext(), _Text("a bed temperature of ", m->targetTemperature));
    GetContext().GetLogger().Trace(_Text("Received request to update the target temperature for the platform bed to ",
                                         m->targetTemperature, "."));
    GetContext().GetPrinter().SetBedTemperature(static_cast<float>(m->targetTemperature));
}

void Message_ManualCommand_Handler::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    auto const command = ConvertUTF8ToTrevString(m->gcode);
    GetContext().GetLogger().Trace("Execute manual G-code command : " + command);
    GetContext().ManualCommand(command);
}

void Message_SetFanSpeed_Request_Handler::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    auto const speed = static_cast<float>(m->fanSpeed);
    if (!std::isfinite(speed))
        return _Refuse(GetContext(), "a fan speed that is not a number");
    GetContext().SetFanSpeed(speed);
}

void Message_CalibrationSettingsList_RequestHandler::Execute()
{
    if (auto const* m = GetMessage())
        GetContext().SendPrinterCalibrationSettings(m->printer);
}

void Message_CalibrationAdjustHeaderPosition_RequestHandler::Execute()
{
    if (auto const* m = GetMessage())
        GetContext().SetHeaderPosition(m->index, m->printerName);
}

void Message_CalibrationFinishCalibration_RequestHandler::Execute()
{
    if (auto const* m = GetMessage())
        GetContext().FinishCalibration(m->xIndex, m->yIndex, m->printerName);
}

void Message_PrinterConnection_RequestHandler::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    if (m->connect)
        GetContext().GetLogger().Trace("Received request to connect to the printer on port " +
                                       ConvertUTF8ToTrevString(m->port) + ".");
    else
        GetContext().GetLogger().Trace("Received request to disconnect from the printer.");
    GetContext().ConnectPrinter(m->connect, m->port, m->selectedPrinter);
}

void Message_PrinterPorts_RequestHandler::Execute()
{
    GetContext().GetLogger().Trace("Received request to list the available printer ports.");
    GetContext().SendPrinterPorts();
}

} // namespace Fabrivo::Server
