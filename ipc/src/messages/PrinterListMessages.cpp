#include "ipc/messages/PrinterListMessages.h"

namespace TrevSDK::IPC
{
namespace
{
using EFirmware = BP_Message_GetPrinterListResponse::EFirmware;

EFirmware KnownFirmware(int value)
{
    return value == 1 || value == 2 ? static_cast<EFirmware>(value) : BP_Message_GetPrinterListResponse::EFirmwareOther;
}
} // namespace

void PrinterKeys::RegisterPrinterKeys(MessageParameterSet& set)
{
    set.AddString("name", name);
    set.AddInteger("mid", mid);
    set.AddInteger("noz", noz);
    set.AddBoolean("swn", swn);
    set.AddBoolean("ihp", ihp);
    set.AddInteger("fw", fw);
    set.AddInteger("br", br);
    set.AddBoolean("dc", dc);
    set.AddBoolean("cn", cn);
    set.AddBoolean("cp", cp);
    set.AddReal("lbx", lbx);
    set.AddReal("lby", lby);
    set.AddReal("lbz", lbz);
    set.AddReal("hbx", hbx);
    set.AddReal("hby", hby);
    set.AddReal("hbz", hbz);
}

void BP_Message_GetPrinterListResponse::PrinterSettings::SetFirmware(EFirmware value)
{
    firmware = KnownFirmware(value);
}

void BP_Message_GetPrinterListResponse::RegisterParameterSet(MessageParameterSet& set)
{
    set.AddChildObjectArray<PrinterData>("printer_data", printerData);
}

void BP_Message_GetPrinterListResponse::SetPrinterList(std::map<std::string, PrinterSettings> const& printers)
{
    for (auto const& [name, settings] : printers)
    {
        auto record = std::make_unique<PrinterData>();
        record->name = name;
        record->cn = settings.nozzleCalibration;
        record->cp = settings.platformCalibration;
        record->mid = settings.machineId;
        record->noz = settings.numberOfNozzles;
        record->swn = settings.switchedNozzles;
        record->ihp = settings.invertedHome;
        record->lbx = settings.xLower;
        record->hbx = settings.xUpper;
        record->lby = settings.yLower;
        record->hby = settings.yUpper;
        record->lbz = settings.zLower;
        record->hbz = settings.zUpper;
        record->br = settings.baudRate;
        record->dc = settings.directCommunication;
        record->fw = KnownFirmware(settings.GetFirmware());
        printerData.push_back(std::move(record));
    }
}

std::map<std::string, BP_Message_GetPrinterListResponse::PrinterSettings>
BP_Message_GetPrinterListResponse::GetPrinterList() const
{
    std::map<std::string, PrinterSettings> printers;
    for (auto const& child : printerData)
    {
        auto const* record = dynamic_cast<PrinterData const*>(child.get());
        if (record == nullptr)
            continue;
        PrinterSettings settings;
        settings.nozzleCalibration = record->cn;
        settings.platformCalibration = record->cp;
        settings.machineId = record->mid;
        settings.numberOfNozzles = record->noz;
        settings.switchedNozzles = record->swn;
        settings.invertedHome = record->ihp;
        settings.xLower = record->lbx;
        settings.xUpper = record->hbx;
        settings.yLower = record->lby;
        settings.yUpper = record->hby;
        settings.zLower = record->lbz;
        settings.zUpper = record->hbz;
        settings.baudRate = record->br;
        settings.directCommunication = record->dc;
        settings.SetFirmware(KnownFirmware(record->fw));
        printers[record->name] = settings;
    }
    return printers;
}

void BP_Message_UpdatePrinterList::RegisterParameterSet(MessageParameterSet& set)
{
    RegisterPrinterKeys(set);
    set.AddBoolean("rem", rem);
}

void BP_Message_UpdatePrinterList::SetFirmware(EFirmware value)
{
    fw = KnownFirmware(value);
}

BP_Message_UpdatePrinterList::EFirmware BP_Message_UpdatePrinterList::GetFirmware() const
{
    return KnownFirmware(fw);
}

} // namespace TrevSDK::IPC
