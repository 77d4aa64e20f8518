/*
 * Keeps printer records in a map by name and moves them to and from an XML settings file. Saving
 * builds one element per printer with WritePrinter; both ways of loading go through ReadFile,
 * which calls ReadPrinter for each element and turns exceptions into a false result. The built-in
 * models come from OemSpecifics and can be overlaid with saved settings. Successful changes to the
 * map end with a NotifyChanged call, made after the map has its new content. No lock is taken
 * here, so callers must not change and read the map concurrently.
 */
#include "server/printer/PrinterDatabase.h"

#include "common/string/StringConversion.h"
#include "server/xml/XMLDocument.h"

#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace Fabrivo::Printer
{
namespace
{
using Node = IXMLDocument::Node;

// A code other than 0 or 1 gives empty text, which ReadPrinter does not accept for a printer with
// direct communication.
std::string FirmwareName(int firmware)
{
    return firmware == 0 ? "Marlin" : firmware == 1 ? "Repetier" : "";
}

char const* Bool(bool value)
{
    return value ? "True" : "False";
}

// Just these four spellings count as true; other text, such as "1" or "TRUE", reads as false
// without an error.
bool ReadBool(std::string const& text)
{
    return text == "true" || text == "true " || text == "True" || text == "True ";
}

// A required child; a missing one fails the load.
Node& Child(Node& node, char const* name)
{
    Node* child = GetFirstChildElement(node, name);
    // The exception ends in ReadFile, which fails the whole file or leaves out just this printer,
    // depending on skipUnreadable.
    if (!child)
        throw std::runtime_error(std::string("missing element ") + name);
    return *child;
}

// Element and attribute names here must match those ReadPrinter looks up, since it throws on most
// missing ones. The machineId is not written.
void WritePrinter(Node& root, std::string const& name, PrinterData const& p)
{
    Node& printer = *AddNode(root, "Printer", "");
    AddAttribute(printer, "name", name);
    Node& communication = *AddNode(printer, "Communication", "");
    AddNode(communication, "BaudRate", IntegerToTrevString(p.baudRate));
    AddNode(communication, "DirectCommunication", Bool(p.directCommunication));
    AddNode(communication, "Firmware", FirmwareName(p.firmware));
    AddNode(printer, "Nozzles", IntegerToTrevString(p.nozzles));
    AddNode(printer, "SwitchNozzles", Bool(p.switchNozzles));
    AddNode(printer, "InvertHomePosition", Bool(p.invertHomePosition));
    Node& dimensions = *AddNode(printer, "PlatformDimensions", "");
    // Just the extents are stored, not the position of the box: bounds of -100 and 100 are saved
    // as 200 and read back as 0 and 200.
    AddNode(dimensions, "DeltaX", DoubleToTrevString(std::fabs(p.boundingBox[1] - p.boundingBox[0])));
    AddNode(dimensions, "DeltaY", DoubleToTrevString(std::fabs(p.boundingBox[3] - p.boundingBox[2])));
    AddNode(dimensions, "DeltaZ", DoubleToTrevString(std::fabs(p.boundingBox[5] - p.boundingBox[4])));
    Node& calibration = *AddNode(printer, "Calibration", "");
    Node& platform = *AddNode(calibration, "Platform", "");
    for (auto const& c : p.platformCalibration.points)
    {
        Node& coordinate = *AddNode(platform, "Coordinate", "");
        AddAttribute(coordinate, "x", DoubleToTrevString(c.x));
        AddAttribute(coordinate, "y", DoubleToTrevString(c.y));
    }
    Node& head = *AddNode(calibration, "Head", "");
    Node& eeprom = *AddNode(head, "EEPROM", "");
    AddNode(eeprom, "XOffset", DoubleToTrevString(p.headCalibration.xOffset));
    AddNode(eeprom, "YOffset", DoubleToTrevString(p.headCalibration.yOffset));
    Node& stepsX = *AddNode(head, "StepsX", "");
    // The steps are written in list order and read back in the same order, so each keeps its
    // position.
    for (int s : p.headCalibration.stepsX)
        AddNode(stepsX, "Value", IntegerToTrevString(s));
    Node& stepsY = *AddNode(head, "StepsY", "");
    for (int s : p.headCalibration.stepsY)
        AddNode(stepsY, "Value", IntegerToTrevString(s));
    AddNode(head, "GCode", p.headCalibration.gcode);
}

// Builds a record from one printer element, throwing when a required part is missing or the
// firmware name is unknown. The caller must discard the printer then.
PrinterData ReadPrinter(Node& element)
{
    PrinterData p;
    // The file holds no machineId, so a printer read from it gets this one, while the built-in
    // models carry 667.
    p.machineId = 632;
    Node& communication = Child(element, "Communication");
    p.directCommunication = ReadBool(Child(communication, "DirectCommunication").value);
    // Without direct communication the two elements are not even looked up, and baudRate and
    // firmware keep the defaults of PrinterData. LoadDefaultWithSavedSettings relies on the flag
    // to know that these two were not read.
    if (p.directCommunication)
    {
        p.baudRate = ParseInt(Child(communication, "BaudRate").value);
        std::string const firmware = Child(communication, "Firmware").value;
        if (firmware == "Repetier")
            p.firmware = 1;
        else if (firmware == "Marlin")
            p.firmware = 0;
        else
            throw std::runtime_error("unknown firmware " + firmware);
    }
    p.nozzles = ParseInt(Child(element, "Nozzles").value);
    p.switchNozzles = ReadBool(Child(element, "SwitchNozzles").value);
    p.invertHomePosition = ReadBool(Child(element, "InvertHomePosition").value);
    Node& dimensions = Child(element, "PlatformDimensions");
    double const box[6] = {0, ParseDouble(Child(dimensions, "DeltaX").value), 0, ParseDouble(Child(dimensions, "DeltaY").value),
                           0, ParseDouble(Child(dimensions, "DeltaZ").value)};
    std::copy(std::begin(box), std::end(box), p.boundingBox);
    Node* calibration = GetFirstChildElement(element, "Calibration");
    // The calibration as a whole is optional, but once the element exists, its Platform and Head
    // parts with their children are required.
    if (!calibration)
        return p;
    // Children are taken whatever their element name, as long as they have both attributes.
    for (auto const& point : Child(*calibration, "Platform").children)
    {
        std::string x, y;
        if (!GetAttributeValue(*point, "x", x) || !GetAttributeValue(*point, "y", y))
            throw std::runtime_error("platform point without x or y");
        p.platformCalibration.AddCoordinate(ParseDouble(x), ParseDouble(y));
    }
    Node& head = Child(*calibration, "Head");
    Node& eeprom = Child(head, "EEPROM");
    p.headCalibration.xOffset = static_cast<float>(ParseDouble(Child(eeprom, "XOffset").value));
    p.headCalibration.yOffset = static_cast<float>(ParseDouble(Child(eeprom, "YOffset").value));
    for (auto const& v : Child(head, "StepsX").children)
        p.headCalibration.AddStepX(ParseInt(v->value));
    for (auto const& v : Child(head, "StepsY").children)
        p.headCalibration.AddStepY(ParseInt(v->value));
    p.headCalibration.gcode = Child(head, "GCode").value;
    return p;
}

// The settings a printer-list update changes: connection, nozzles and platform.
void TakeSettings(PrinterData& p, PrinterData const& data)
{
    // The machineId and both calibrations are left as they are in p; a caller that wants the
    // calibrations replaced has to copy them itself, as UpdatePrinter does.
    p.baudRate = data.baudRate;
    p.directCommunication = data.directCommunication;
    p.nozzles = data.nozzles;
    std::copy(std::begin(data.boundingBox), std::end(data.boundingBox), p.boundingBox);
    p.switchNozzles = data.switchNozzles;
    p.invertHomePosition = data.invertHomePosition;
    p.firmware = data.firmware;
}

// Reads the printers of a file written by Save into `printers`, replacing those of the same names. False,
// with `printers` in an unknown state, when the file cannot be parsed or, unless `skipUnreadable`, when a
// printer in it cannot be read; with `skipUnreadable` such a printer is left out.
bool ReadFile(std::string const& path, std::map<std::string, PrinterData>& printers, bool skipUnreadable)
{
    try
    {
        auto document = LoadXMLDocument(path);
        if (!document || !document->GetDocumentRoot())
            return false;
        // Printers are stored in document order, so of two with the same name the later one wins.
        for (auto const& element : document->GetDocumentRoot()->children)
        {
            std::string name;
            if (!GetAttributeValue(*element, "name", name))
            {
                if (skipUnreadable)
                    continue;
                return false;
            }
            try
            {
                printers[name] = ReadPrinter(*element);
            }
            catch (std::exception const&)
            {
                // Rethrown, the exception reaches the outer handler, which makes the whole read
                // return false.
                if (!skipUnreadable)
                    throw;
                // This also removes an entry of that name stored earlier, from the same file or by
                // the caller.
                printers.erase(name);
            }
        }
    }
    catch (...)
    {
        return false;
    }
    return true;
}

// Prints the list to standard output, with box extents instead of bounds. The text is collected
// first because the string conversion takes it as a whole.
void Dump(std::map<std::string, PrinterData> const& printers)
{
    std::ostringstream out;
    out << "printers : [\n";
    for (auto const& [name, p] : printers)
    {
        out << "\tprinter : {\n"
            << "\t\tname                : " << name << ",\n"
            << "\t\tdirect_comm         : " << (p.directCommunication ? 1 : 0) << ",\n"
            << "\t\tbaudrate            : " << static_cast<unsigned>(p.baudRate) << ",\n"
            << "\t\tfirmware            : " << FirmwareName(p.firmware) << ",\n"
            << "\t\tnumber_of_extruders : " << static_cast<unsigned>(p.nozzles) << ",\n"
            << "\t\tbounding_box        : {\n"
            << "\t\t\tdelta_x : " << std::fabs(p.boundingBox[1] - p.boundingBox[0]) << ",\n"
            << "\t\t\tdelta_y : " << std::fabs(p.boundingBox[3] - p.boundingBox[2]) << ",\n"
            << "\t\t\tdelta_z : " << std::fabs(p.boundingBox[5] - p.boundingBox[4]) << ",\n"
            << "\t\t}\n"
            << "\t}\n";
    }
    out << "]";
    std::cout << StringConversion::ConvertTrevStringToMultiByteString(out.str()) << "\n" << std::flush;
}
} // namespace

PrinterData PrinterDatabase::GetPrinter(std::string const& name) const
{
    auto const it = _printers.find(name);
    // An unknown name gives a default record, which the caller can't tell from a stored one by the
    // result alone.
    return it == _printers.end() ? PrinterData() : it->second;
}

std::vector<std::string> PrinterDatabase::GetPrinterNames() const
{
    // The names come out sorted, as the map iterates in key order.
    std::vector<std::string> names;
    for (auto const& entry : _printers)
        names.push_back(entry.first);
    return names;
}

bool PrinterDatabase::AddPrinter(std::string const& name, PrinterData const& data, bool overwrite)
{
    if (name.empty() || (!overwrite && PrinterExists(name)))
        return false;
    // With overwrite, the whole record is replaced, calibrations and machineId included;
    // UpdatePrinter is the way to keep them.
    _printers[name] = data;
    _stateChanged.NotifyChanged();
    return true;
}

bool PrinterDatabase::UpdatePrinter(std::string const& name, PrinterData const& data, bool withCalibration)
{
    auto const it = _printers.find(name);
    // An update never creates a printer: an unknown name returns false and sends no notification.
    if (name.empty() || it == _printers.end())
        return false;
    PrinterData& p = it->second;
    TakeSettings(p, data);
    if (withCalibration)
    {
        p.platformCalibration = data.platformCalibration;
        p.headCalibration = data.headCalibration;
    }
    _stateChanged.NotifyChanged();
    return true;
}

bool PrinterDatabase::RemovePrinter(std::string const& name)
{
    // Removing an unknown name changes nothing, yet it still notifies and returns true.
    _printers.erase(name);
    _stateChanged.NotifyChanged();
    return true;
}

void PrinterDatabase::RemoveAll()
{
    _printers.clear();
    _stateChanged.NotifyChanged();
}

bool PrinterDatabase::Save(std::string const& path) const
{
    // An exception while building or writing the document becomes false, as does a failed
    // SaveToFile.
    try
    {
        auto document = CreateEmptyXMLDocument();
        auto root = std::make_unique<Node>("PrinterSettings");
        for (auto const& [name, data] : _printers)
            WritePrinter(*root, name, data);
        document->SetDocumentRoot(std::move(root));
        return document->SaveToFile(path);
    }
    catch (...)
    {
        return false;
    }
}

bool PrinterDatabase::Load(std::string const& path)
{
    // Reading into a copy keeps the current list intact if the file fails halfway. As the copy
    // starts with the current printers, loading merges: with A and B in memory and B and C in the
    // file, the result is A, B from the file, and C.
    std::map<std::string, PrinterData> loaded = _printers;
    if (!ReadFile(path, loaded, false))
        return false;
    _printers.swap(loaded);
    Dump(_printers);
    _stateChanged.NotifyChanged();
    return true;
}

bool PrinterDatabase::LoadDefault()
{
    // Built-in models return to their initial values, losing changes made to them, while printers
    // under other names stay.
    OemSpecifics::GetPrinters(_printers);
    _stateChanged.NotifyChanged();
    return true;
}

bool PrinterDatabase::LoadDefaultWithSavedSettings(std::string const& savedPath)
{
    // The built-in models must be in place first, since saved settings are applied to existing
    // entries only.
    OemSpecifics::GetPrinters(_printers);
    std::map<std::string, PrinterData> saved;
    bool const read = ReadFile(savedPath, saved, true);
    // A failed read may have stored some printers before it stopped; clearing them avoids applying
    // half a file.
    if (!read)
        saved.clear();
    for (auto const& [name, data] : saved)
    {
        auto const it = _printers.find(name);
        // A saved printer whose name is not in the list is ignored, not added.
        if (it == _printers.end())
            continue;
        PrinterData chosen = data;
        // The reader takes no firmware or baud rate of a printer saved without direct communication.
        if (!chosen.directCommunication)
        {
            // For example, a built-in model with firmware 1 and 115200 baud keeps both, while the
            // saved false for direct communication is still taken over.
            chosen.firmware = it->second.firmware;
            chosen.baudRate = it->second.baudRate;
        }
        // Calibrations and machineId stay those of the entry in the list, even if the file has
        // other calibrations.
        TakeSettings(it->second, chosen);
    }
    _stateChanged.NotifyChanged();
    // False means that the saved file was not used; the built-in models are loaded and announced
    // either way.
    return read;
}

std::map<std::string, PrinterDatabase::Settings> PrinterDatabase::GetPrinterSettingsMap() const
{
    using Response = TrevSDK::IPC::BP_Message_GetPrinterListResponse;
    std::map<std::string, Settings> map;
    for (auto const& [name, p] : _printers)
    {
        Settings s;
        s.machineId = p.machineId;
        s.numberOfNozzles = p.nozzles;
        s.switchedNozzles = p.switchNozzles;
        s.invertedHome = p.invertHomePosition;
        s.xLower = p.boundingBox[0];
        s.xUpper = p.boundingBox[1];
        s.yLower = p.boundingBox[2];
        s.yUpper = p.boundingBox[3];
        s.zLower = p.boundingBox[4];
        s.zUpper = p.boundingBox[5];
        s.baudRate = p.baudRate;
        s.directCommunication = p.directCommunication;
        // Codes other than 0 and 1 are reported as Other here, where FirmwareName gives empty
        // text.
        s.SetFirmware(p.firmware == 0   ? Response::EFirmwareMarlin
                      : p.firmware == 1 ? Response::EFirmwareRepetier
                                        : Response::EFirmwareOther);
        // Steps on one axis are enough to report a nozzle calibration; the offsets and the G-code
        // name are not considered.
        s.nozzleCalibration = !p.headCalibration.stepsX.empty() || !p.headCalibration.stepsY.empty();
        s.platformCalibration = !p.platformCalibration.points.empty();
        // The keys are converted names, so look-ups in the result need the multibyte form, not the
        // name as stored in _printers.
        map[StringConversion::ConvertTrevStringToMultiByteString(name)] = s;
    }
    return map;
}

} // namespace Fabrivo::Printer
