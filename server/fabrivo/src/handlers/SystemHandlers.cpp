#include "server/fabrivo/handlers/SystemHandlers.h"

#include "common/string/StringConversion.h"
#include "server/fabrivo/Context.h"

#include <iostream>

namespace Fabrivo::Server
{

using StringConversion::ConvertMultiByteStringToTrevString;
using StringConversion::ConvertUTF8ToTrevString;
using TrevSDK::IPC::BP_Message_JobStart;

void MessageHandler_ConnectionLost::Execute()
{
    std::cout << "ConnectionLost" << std::flush;
    _context.StopProcessing();
}

void BP_MessageHandler_System_StopClientRequest::Execute()
{
    _context.StopProcessing();
}

void BP_MessageHandler_SystemConfigureRequest::Execute()
{
    auto const* message = GetMessage();
    if (message == nullptr)
        return;
    _context.SetEnvironment(ConvertMultiByteStringToTrevString(message->logFilePath),
                            ConvertMultiByteStringToTrevString(message->oemDataPath));
}

void BP_MessageHandler_JobStart::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    auto& logger = _context.GetLogger();
    switch (m->GetJobType())
    {
    case BP_Message_JobStart::EGenerateFile:
        logger.Trace("EJobType::EGenerateFile:");
        _context.StartGenerateFileJob(m->jobId, "Generate file job", ConvertUTF8ToTrevString(m->qrxInputFile),
                                      ConvertUTF8ToTrevString(m->outputFile), std::string(), m->selectedMaterials,
                                      m->GetParameters(), m->GetPrintMode(),
                                      ConvertMultiByteStringToTrevString(m->selectedPrinter));
        break;
    case BP_Message_JobStart::EPrintProject:
        logger.Trace("EJobType::EPrintProject:");
        _context.StartPrintProjectJob(m->jobId, "Print project job", ConvertUTF8ToTrevString(m->qrxInputFile),
                                      m->selectedMaterials, m->GetParameters(), m->GetPrintMode(),
                                      ConvertMultiByteStringToTrevString(m->selectedPrinter));
        break;
    case BP_Message_JobStart::EPrintFile:
        logger.Trace("EJobType::EPrintFile:");
        _context.StartPrintFileJob(m->jobId, "Print file job", ConvertUTF8ToTrevString(m->qrxInputFile));
        break;
    case BP_Message_JobStart::EGeneratePrintPreviewFile:
        logger.Trace("EJobType::EGeneratePrintPreviewFile:");
        _context.StartGenerateFileJob(m->jobId, "Generate print preview file job",
                                      ConvertUTF8ToTrevString(m->qrxInputFile), ConvertUTF8ToTrevString(m->gcodeFile),
                                      ConvertUTF8ToTrevString(m->outputFile), m->selectedMaterials, m->GetParameters(),
                                      m->GetPrintMode(), ConvertMultiByteStringToTrevString(m->selectedPrinter));
        break;
    default: logger.Error("Unknown job type."); break;
    }
}

void BP_MessageHandler_JobCancel::Execute()
{
    _context.CancelJob();
}

void BP_MessageHandler_JobPause::Execute()
{
    _context.PauseJob();
}

void BP_MessageHandler_JobResume::Execute()
{
    _context.ResumeJob();
}

void BP_MessageHandler_EmergencyStop::Execute()
{
    _context.EmergencyStop();
}

void BP_MessageHandler_GetParametersRequest::Execute()
{
    if (auto const* message = GetMessage())
        _context.SendParameters(ConvertUTF8ToTrevString(message->duzedizirovoraProfile));
}

void BP_MessageHandler_GetPrinterInfoRequest::Execute()
{
    _context.SendPrinterInfo();
}

void BP_MessageHandler_GetPrinterListRequest::Execute()
{
    _context.SendPrinterList();
}

void BP_MessageHandler_UpdatePrinterList::Execute()
{
    auto const* m = GetMessage();
    if (m == nullptr)
        return;
    auto const name = ConvertMultiByteStringToTrevString(m->name);
    if (m->rem)
    {
        _context.UpdatePrinterListRemove(name);
        return;
    }
    using EFirmware = TrevSDK::IPC::BP_Message_UpdatePrinterList::EFirmware;
    Fabrivo::Printer::PrinterData data;
    data.machineId = m->mid;
    switch (m->GetFirmware())
    {
    case EFirmware::EFirmwareMarlin: data.firmware = 0; break;
    case EFirmware::EFirmwareRepetier: data.firmware = 1; break;
    default: data.firmware = 2; break;
    }
    data.directCommunication = m->dc;
    data.baudRate = m->br;
    data.nozzles = m->noz;
    double const box[6] = {m->lbx, m->hbx, m->lby, m->hby, m->lbz, m->hbz};
    for (int i = 0; i < 6; ++i)
        data.boundingBox[i] = box[i];
    data.switchNozzles = m->swn;
    data.invertHomePosition = m->ihp;
    _context.UpdatePrinterListUpdate(name, data);
}

} // namespace Fabrivo::Server
