#pragma once

#include "common/shared/Event.h"
#include "ipc/messages/PrinterListMessages.h"
#include "server/printer/PrinterData.h"

#include <map>
#include <string>
#include <vector>

namespace Fabrivo::Printer
{

/// The printers the user can choose, by display name, with the change event the server
/// answers by sending the printer list again.
class PrinterDatabase
{
public:
    using Settings = TrevSDK::IPC::BP_Message_GetPrinterListResponse::PrinterSettings;

    /// The named printer, or a default PrinterData.
    PrinterData GetPrinter(std::string const& name) const;
    bool PrinterExists(std::string const& name) const { return _printers.count(name) != 0; }
    std::vector<std::string> GetPrinterNames() const;
    std::size_t GetNumberOfPrinters() const { return _printers.size(); }
    /// False for an empty name, or an existing one without `overwrite`.
    bool AddPrinter(std::string const& name, PrinterData const& data, bool overwrite);
    /// Takes the connection, nozzle and volume settings (and the calibration when asked);
    /// false for an empty or unknown name.
    bool UpdatePrinter(std::string const& name, PrinterData const& data, bool withCalibration);
    bool RemovePrinter(std::string const& name);
    void RemoveAll();
    /// Writes the UTF-16 XML file atomically; false (the old file kept) on any failure.
    bool Save(std::string const& path) const;
    /// Reads a file written by Save; on any failure false and the database unchanged.
    bool Load(std::string const& path);
    /// Writes the built-in models over printers of the same names.
    bool LoadDefault();
    /// Writes the built-in models as LoadDefault does, each with the settings chosen for it that the file
    /// at `savedPath` (written by Save) holds: what UpdatePrinter takes without calibration (firmware, baud
    /// rate, direct communication, nozzles, platform); a printer saved without direct communication keeps
    /// the built-in firmware and baud rate, which Load does not read then. The calibration stays the
    /// built-in one, and printers of the file that are not built in are not added. A missing file or one
    /// that cannot be parsed leaves the built-in values, and so does a printer of the file that Load could
    /// not read. Fires the change event once; true when the file was read.
    bool LoadDefaultWithSavedSettings(std::string const& savedPath);
    std::map<std::string, Settings> GetPrinterSettingsMap() const;

    Event<>& Event_PrinterDatabaseStateChanged() { return _stateChanged; }

private:
    std::map<std::string, PrinterData> _printers;
    Event<> _stateChanged;
};

/// What the edition fixes for its printer maker.
struct OemSpecifics
{
    static constexpr char const* g_nordax_single_extruder = "Nordax single extruder";
    static constexpr char const* g_nordax_dual_extruder = "Nordax dual extruder";
    static constexpr char const* g_nordax_tarvik_2_0 = "Nordax Tarvik 2.0";
    static constexpr char const* g_nordax_xr_single_extruder = "Nordax XR single extruder";
    static constexpr char const* g_nordax_xr_dual_extruder = "Nordax XR dual extruder";

    static std::string _GetOEMName() { return "Nordax Printers"; }
    /// Assigns the five built-in models to their entries; other entries stay.
    static void GetPrinters(std::map<std::string, PrinterData>& printers);
};

} // namespace Fabrivo::Printer
