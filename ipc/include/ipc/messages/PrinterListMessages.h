#pragma once
// The server's printer list and its changes.

#include "ipc/MessageBase.h"

#include <map>
#include <string>

namespace TrevSDK::IPC
{

/// The keys of one printer, shared by the printer-list records and the update message.
struct PrinterKeys
{
    /// Declares the keys below in `set`.
    void RegisterPrinterKeys(MessageParameterSet& set);

    std::string name;   ///< "name": the printer's key in the printer database
    int mid = 0;        ///< "mid": machine identifier (632 for a printer the user adds)
    int noz = 0;        ///< "noz": number of nozzles
    bool swn = false;   ///< "swn": the nozzles are switched
    bool ihp = false;   ///< "ihp": the home position is inverted
    int fw = 0;         ///< "fw": firmware, 1 Marlin, 2 Repetier, 0 any other
    int br = 0;         ///< "br": serial speed, baud
    bool dc = false;    ///< "dc": driven by direct communication over its serial line
    bool cn = false;    ///< "cn": has a nozzle-offset calibration (set by the server)
    bool cp = false;    ///< "cp": has platform calibration points (set by the server)
    double lbx = 0;     ///< "lbx": lower bound of the build volume in x, mm
    double lby = 0;     ///< "lby"
    double lbz = 0;     ///< "lbz"
    double hbx = 0;     ///< "hbx": upper bound in x, mm
    double hby = 0;     ///< "hby"
    double hbz = 0;     ///< "hbz"
};

/// main to server: the printer list, please.
class BP_Message_GetPrinterListRequest : public MessageBaseNoParameters<BP_Message_GetPrinterListRequest>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.PrinterList.Request";
};

/// server to main: every printer, in ascending name order; sent on request and on every change.
class BP_Message_GetPrinterListResponse : public MessageBaseParameters<BP_Message_GetPrinterListResponse>
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.PrinterList.Response";
    enum EFirmware : int
    {
        EFirmwareOther = 0,
        EFirmwareMarlin = 1,
        EFirmwareRepetier = 2,
    };

    /// One printer on the wire.
    class PrinterData : public ChildObject<PrinterData>, public PrinterKeys
    {
    public:
        PrinterData()
        {
            cn = true;
            cp = true;
        }
        void RegisterParameterSet(MessageParameterSet& set) { RegisterPrinterKeys(set); }
    };

    /// One printer as the two ends hold it in their printer-list maps.
    struct PrinterSettings
    {
        bool nozzleCalibration = true;   ///< "cn"
        bool platformCalibration = true; ///< "cp"
        int machineId = 0;               ///< "mid"
        int numberOfNozzles = 0;         ///< "noz"
        bool switchedNozzles = false;    ///< "swn"
        bool invertedHome = false;       ///< "ihp"
        double xLower = 0;               ///< build volume, mm
        double xUpper = 0;
        double yLower = 0;
        double yUpper = 0;
        double zLower = 0;
        double zUpper = 0;
        int baudRate = 0;                  ///< "br"
        bool directCommunication = false;  ///< "dc"

        /// Any value other than 1 or 2 is stored as 0.
        void SetFirmware(EFirmware value);
        EFirmware GetFirmware() const { return firmware; }

    private:
        EFirmware firmware = EFirmwareOther;
    };

    void RegisterParameterSet(MessageParameterSet& set);
    /// Appends one PrinterData child per entry, in ascending name order.
    void SetPrinterList(std::map<std::string, PrinterSettings> const& printers);
    /// One entry per child in array order; a later child of a name already present overwrites it.
    std::map<std::string, PrinterSettings> GetPrinterList() const;

    MessageParameterObjectArrayBase::Children printerData; ///< "printer_data": PrinterData children
};

/// main to server: add, change or (with "rem") remove one printer.
class BP_Message_UpdatePrinterList : public MessageBaseParameters<BP_Message_UpdatePrinterList>, public PrinterKeys
{
public:
    static constexpr char const* MessageName = "DuzedIzirovora.Update.PrinterList";
    using EFirmware = BP_Message_GetPrinterListResponse::EFirmware;

    void RegisterParameterSet(MessageParameterSet& set);
    /// Any value other than 1 or 2 is stored as 0.
    void SetFirmware(EFirmware value);
    /// "fw" when it is 1 or 2, else 0.
    EFirmware GetFirmware() const;

    bool rem = false; ///< "rem": true removes the named printer; the other keys are then not used
};

} // namespace TrevSDK::IPC
