/*
 * Reads and writes the platform part of a Baoyan profile: supports, output switches and G-code
 * settings. Supports and switches are matched by hand, while the G-code settings are driven by
 * kEntries, which ties a group and element name to a field and a Kind. Reading looks an element up
 * by parent and tag in an index built from that table; writing walks the table in order and opens
 * and closes groups as the name changes. CanWrite must be asked before saving, because Write
 * itself does not check whether the custom G-code can be read back.
 */
#include "am/buildparams/baoyan/ParameterDatabaseSax.h"

#include "../generic/SaxValues.h"

#include "am/buildparams/SingleItemHandlers.h"
#include "common/string/StringConversion.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXTagWriter.h"
#include "fileio/sax/MSAXWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace BaoyanBuildParameters
{

using namespace GenericBuildParameters;

namespace
{

constexpr int kFloatPrecision = 8;
constexpr int kDoublePrecision = 17;

// Tells ReadEntry and WriteEntry which type to cast an entry's untyped field pointer to. The
// compiler cannot check this pairing: a Count on a field that is not a 32-bit unsigned integer
// would compile and then access the wrong bytes. A new kind needs a case in both switches.
enum class Kind
{
    Float,
    Rate, ///< a float that later divides: must be positive
    Bool,
    Count,    ///< 32-bit
    Integer,  ///< 64-bit
    Nozzle,   ///< set through SetNozzleSize for extruder 0
    Filament, ///< set through SetFilamentWidth for extruder 0
    StartCode,
    EndCode,
    Ignored ///< read and dropped (older files); `field` null
};

// One row of the table that links an XML element to a G-code setting. The group is part of the
// identity, so the same tag could appear in two groups without a clash.
struct Entry
{
    char const* group;
    char const* tag;
    Kind kind;
    // Returns the address of the setting inside the given object, so one constant table serves any
    // number of profiles. It yields null for StartCode, EndCode and Ignored, whose cases must not
    // dereference it.
    void* (*field)(GCodeParameters&);
};

// The lambda captures nothing, which lets it convert to the plain function pointer in Entry. The
// expression may include an index, as in nozzleSize[0], so per-extruder settings are bound to
// extruder 0.
#define FIELD(expr) [](GCodeParameters& g) -> void* { return &(g.expr); }
#define NONE [](GCodeParameters&) -> void* { return nullptr; }

// In file order; the ignored elements come last and are never written.
Entry const kEntries[] = {
    {"SpeedExtrusion", "SpeedJump", Kind::Rate, FIELD(speeds.jump)},
    {"SpeedExtrusion", "SpeedRetraction", Kind::Rate, FIELD(speeds.retraction)},
    {"SpeedExtrusion", "SpeedContour", Kind::Rate, FIELD(speeds.contour)},
    {"SpeedExtrusion", "SpeedHatch", Kind::Rate, FIELD(speeds.hatch)},
    {"SpeedExtrusion", "SpeedSupport", Kind::Rate, FIELD(speeds.support)},
    {"SpeedExtrusion", "SpeedDownskin", Kind::Rate, FIELD(speeds.downskin)},
    {"SpeedExtrusion", "SpeedUpskin", Kind::Rate, FIELD(speeds.upskin)},
    {"SpeedExtrusion", "SpeedDownskinContour", Kind::Rate, FIELD(speeds.downskinContour)},
    {"SpeedExtrusion", "SpeedUpskinContour", Kind::Rate, FIELD(speeds.upskinContour)},
    {"SpeedExtrusion", "ExtrusionContour", Kind::Float, FIELD(extrusions.contour)},
    {"SpeedExtrusion", "ExtrusionHatch", Kind::Float, FIELD(extrusions.hatch)},
    {"SpeedExtrusion", "ExtrusionSupport", Kind::Float, FIELD(extrusions.support)},
    {"SpeedExtrusion", "ExtrusionBottom", Kind::Float, FIELD(extrusions.firstLayers)},
    {"SpeedExtrusion", "ExtrusionDownskin", Kind::Float, FIELD(extrusions.downskin)},
    {"SpeedExtrusion", "ExtrusionUpskin", Kind::Float, FIELD(extrusions.upskin)},
    {"SpeedExtrusion", "ExtrusionDownskinContour", Kind::Float, FIELD(extrusions.downskinContour)},
    {"SpeedExtrusion", "ExtrusionUpskinContour", Kind::Float, FIELD(extrusions.upskinContour)},
    {"SpeedExtrusion", "RaftSpeed", Kind::Rate, FIELD(speeds.raft)},
    {"SpeedExtrusion", "RaftExtrusion", Kind::Float, FIELD(extrusions.raft)},
    {"SpeedExtrusion", "RaftFollowingSpeed", Kind::Rate, FIELD(speeds.raftFollowing)},
    {"SpeedExtrusion", "RaftFollowingExtrusion", Kind::Float, FIELD(extrusions.raftFollowing)},
    {"MachineInformation", "NozzleSize", Kind::Nozzle, FIELD(nozzleSize[0])},
    {"MachineInformation", "FilamentWidth", Kind::Filament, FIELD(filamentWidth[0])},
    {"Hopping", "HopEnabled", Kind::Bool, FIELD(hopEnabled[0])},
    {"Hopping", "HopThreshold", Kind::Float, FIELD(hopThreshold[0])},
    {"Hopping", "HopValue", Kind::Float, FIELD(hopHeight[0])},
    {"Retraction", "RetractionEnabled", Kind::Bool, FIELD(retractionEnabled[0])},
    {"Retraction", "RetractionLength", Kind::Float, FIELD(retractionLength[0])},
    {"Retraction", "RetractionThreshold", Kind::Float, FIELD(retractionThreshold[0])},
    {"BottomConnection", "BottomSlices", Kind::Bool, FIELD(firstLayersEnabled)},
    {"BottomConnection", "NumBottomSlices", Kind::Count, FIELD(firstLayersCount)},
    {"BottomConnection", "PercentBottomSlices", Kind::Float, FIELD(firstLayersPercentage)},
    {"Temperature", "TemperatureNozzle", Kind::Integer, FIELD(nozzleTemperature[0])},
    {"Temperature", "TemperatureBed", Kind::Integer, FIELD(bedTemperature)},
    {"Temperature", "WaitForNozzleTemperature", Kind::Bool, FIELD(waitForNozzleTemperature)},
    {"Temperature", "WaitForBedTemperature", Kind::Bool, FIELD(waitForBedTemperature)},
    {"Temperature", "FinalRaftLayerTemperature", Kind::Integer, FIELD(finalRaftLayerTemperature)},
    {"Raft", "RaftEnabled", Kind::Bool, FIELD(raftEnabled)},
    {"Raft", "RaftHeight", Kind::Float, FIELD(raftHeight)},
    {"Raft", "RaftFollowingHeight", Kind::Float, FIELD(raftFollowingHeight)},
    {"Raft", "RaftPartExtraDistance", Kind::Float, FIELD(raftPartExtraDistance)},
    {"Skirt", "SkirtEnabled", Kind::Bool, FIELD(skirtEnabled)},
    {"Skirt", "SkirtExtrusion", Kind::Float, FIELD(extrusions.skirt)},
    {"Skirt", "SkirtSpeed", Kind::Rate, FIELD(speeds.skirt)},
    {"Custom", "UseCustomGCode", Kind::Bool, FIELD(useCustomStartCode)},
    {"Custom", "CustomGCode", Kind::StartCode, NONE},
    {"Custom", "UseCustomEndGCode", Kind::Bool, FIELD(useCustomEndCode)},
    {"Custom", "CustomEndGCode", Kind::EndCode, NONE},
    {"ContourOverlap", "ContourOverlapEnabled", Kind::Ignored, NONE},
    {"ContourOverlap", "ContourOverlapValue", Kind::Ignored, NONE},
    {"ContourStartPointRelocation", "ContourStartPointRelocationEnabled", Kind::Ignored, NONE},
    {"ContourDoublePath", "ContourDoublePathEnabled", Kind::Ignored, NONE},
    {"Raft", "NumRaftFollowingLayers", Kind::Ignored, NONE},
    {"Raft", "RaftExtension", Kind::Ignored, NONE},
    {"Raft", "RaftFollowingExtension", Kind::Ignored, NONE},
    {"Raft", "RaftDistance", Kind::Ignored, NONE},
    {"Raft", "RaftFollowingDistance", Kind::Ignored, NONE},
    {"Skirt", "SkirtExtension", Kind::Ignored, NONE},
};

#undef FIELD
#undef NONE

// The entries by group and element name, and the group names, built once.
struct Index
{
    // Keys have the form group/tag, for example "Raft/RaftHeight". The stored pointers refer to
    // rows of kEntries, which has static lifetime, so they stay valid. If two rows had the same
    // group and tag, emplace would keep the first and reading would never reach the second.
    Index()
    {
        for (Entry const& e : kEntries)
        {
            byName.emplace(std::string(e.group) + '/' + e.tag, &e);
            groups.insert(e.group);
        }
    }
    std::unordered_map<std::string, Entry const*> byName;
    std::unordered_set<std::string> groups;
};

// The local static is built on the first call, and the language guarantees that this happens once
// even when several threads arrive together. Later calls share the same read-only index.
Index const& TheIndex()
{
    static Index const index;
    return index;
}

// Groups that hold nothing but ignored entries, such as ContourOverlap, count as well, so older
// files that contain them are still accepted.
bool IsGroup(std::string const& tag)
{
    return TheIndex().groups.count(tag) != 0;
}

// Returns null for an unknown element and also for a known tag under the wrong parent:
// "RaftHeight" is found below "Raft" but not below "Skirt".
Entry const* Find(std::string const& tag, std::string const& parent)
{
    auto const& byName = TheIndex().byName;
    auto const found = byName.find(parent + '/' + tag);
    return found != byName.end() ? found->second : nullptr;
}

// A float that must be positive: a zero or negative value fails the read. An empty text leaves it.
bool ReadPositive(MSAXReader& reader, float& value)
{
    // Reading into a copy keeps an unchecked number out of the caller's field until the test below
    // has run.
    float read = value;
    if (!SaxValues::Read(reader, read))
        return false;
    // Written as a negated comparison so that NaN is caught too; a test for read <= 0 would let
    // NaN through.
    if (!(read > 0.0f))
        FailElementValue(reader, SaxValues::Text(reader));
    value = read;
    return true;
}

// Stores the element's text in the field that the row points to. The result is true for each kind,
// so it tells the caller that the element is known, not that a value was stored.
bool ReadEntry(Entry const& e, GCodeParameters& g, MSAXReader& reader)
{
    void* field = e.field(g);
    switch (e.kind)
    {
    case Kind::Float:
        SaxValues::Read(reader, *static_cast<float*>(field));
        break;
    case Kind::Rate:
        ReadPositive(reader, *static_cast<float*>(field));
        break;
    case Kind::Bool:
        SaxValues::Read(reader, *static_cast<bool*>(field));
        break;
    case Kind::Count:
        SaxValues::Read(reader, *static_cast<std::uint32_t*>(field));
        break;
    case Kind::Integer:
        SaxValues::Read(reader, *static_cast<std::int64_t*>(field));
        break;
    case Kind::Nozzle:
    case Kind::Filament: {
        // Starts from the current size, then hands the number to the setter only if ReadPositive
        // accepts it. The field pointer is used for reading here; the change itself goes through
        // the setter.
        float value = *static_cast<float*>(field);
        if (ReadPositive(reader, value))
        {
            if (e.kind == Kind::Nozzle)
                g.SetNozzleSize(value, 0);
            else
                g.SetFilamentWidth(value, 0);
        }
        break;
    }
    // The field pointer is null for custom code. The element's whole text is converted to a
    // multi-byte string and passed on in one piece, which is why CanWrite has to judge the joined
    // text.
    case Kind::StartCode:
        g.SetCustomGCodeMultiLine(
            StringConversion::ConvertTrevStringToMultiByteString(SaxValues::Text(reader)));
        break;
    case Kind::EndCode:
        g.SetCustomEndGCodeMultiLine(
            StringConversion::ConvertTrevStringToMultiByteString(SaxValues::Text(reader)));
        break;
    // Reporting the element as handled without storing it lets older files load.
    case Kind::Ignored:
        break;
    }
    return true;
}

// Mirror of ReadEntry. The object is taken by non-const reference because the field accessors
// require one, although nothing is changed here.
bool WriteEntry(Entry const& e, GCodeParameters& g, MSAXWriter& writer)
{
    void* field = e.field(g);
    switch (e.kind)
    {
    // These four kinds differ only in how they are read; each points to a float, so they share one
    // way of writing.
    case Kind::Float:
    case Kind::Rate:
    case Kind::Nozzle:
    case Kind::Filament:
        return writer.WriteValue(e.tag, *static_cast<float*>(field), kFloatPrecision, false);
    case Kind::Bool:
        return SaxValues::WriteElement(writer, e.tag, *static_cast<bool*>(field));
    case Kind::Count:
        return SaxValues::WriteElement(writer, e.tag, *static_cast<std::uint32_t*>(field));
    case Kind::Integer:
        return SaxValues::WriteElement(writer, e.tag, *static_cast<std::int64_t*>(field));
    case Kind::StartCode:
        return SaxValues::WriteText(
            writer, e.tag, StringConversion::ConvertMultiByteStringToTrevString(g.GetCustomGCodeMultiLine()));
    case Kind::EndCode:
        return SaxValues::WriteText(
            writer, e.tag,
            StringConversion::ConvertMultiByteStringToTrevString(g.GetCustomEndGCodeMultiLine()));
    // Write stops before the first ignored row, so this case just completes the switch.
    case Kind::Ignored:
        break;
    }
    return true;
}

bool WriteDouble(MSAXWriter& writer, char const* tag, double value)
{
    return writer.WriteValue(tag, value, kDoublePrecision, false);
}

// The joined text ends each line with one ';'; any more came from inside a line.
bool SurvivesOneText(std::string const& text, std::size_t lines)
{
    // Two lines "G28" and "G1 X0" join to "G28;G1 X0;", which has 2 semicolons for 2 lines and
    // passes. A single line "G28;home" joins to "G28;home;", which has 2 for 1 line and fails,
    // because the text alone could not tell it from two lines.
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), ';')) <= lines;
}

} // namespace

// Checks the start and the end code, whether or not their use is switched on, since Write stores
// both texts in either case. ParameterDatabase::Save calls this for each profile before it writes.
bool ParametersPlatformSax::CanWrite(ParametersPlatform const& platform)
{
    GCodeParameters const& g = platform.outputParameters.GCode;
    return SurvivesOneText(g.GetCustomGCodeMultiLine(), g.customStartLines.size()) &&
           SurvivesOneText(g.GetCustomEndGCodeMultiLine(), g.customEndLines.size());
}

// Handles elements directly below Supports or Roof. The parent decides first, because names such
// as Enabled, Gap and Distance belong to the roof and are not accepted directly below Supports. An
// unknown name returns false.
bool ParametersPlatformSax::_HandleSupports(std::string const& tag, std::string const& parent,
                                            MSAXReader& reader)
{
    auto& s = m_target->supportParameters;
    if (parent == "Roof")
    {
        if (tag == "Enabled")
            return SaxValues::Read(reader, s.Roof.Enabled);
        if (tag == "NumLayers")
            return SaxValues::Read(reader, s.Roof.NumLayers);
        if (tag == "Gap")
            return ReadDistanceValue(reader, s.Roof.Gap);
        if (tag == "Distance")
            return ReadDistanceValue(reader, s.Roof.Distance);
        return false;
    }
    // The opening element carries no value of its own; its children arrive in later calls with
    // "Roof" as their parent.
    if (tag == "Roof")
        return true;
    if (tag == "SupportsEnabled")
        return SaxValues::Read(reader, s.SupportsEnabled);
    if (tag == "AngleThreshold")
        return SaxValues::Read(reader, s.AngleThreshold);
    if (tag == "DraftAngle")
        return SaxValues::Read(reader, s.DraftAngle);
    if (tag == "DistanceToPart")
        return ReadDistanceValue(reader, s.DistanceToPart);
    if (tag == "XYExtension")
        return ReadDistanceValue(reader, s.XYExtension);
    if (tag == "PlatformHeight")
        return SaxValues::Read(reader, s.PlatformHeight);
    if (tag == "DrawBorder")
        return SaxValues::Read(reader, s.DrawBorder);
    if (tag == "SupportLineDistance")
        return SaxValues::Read(reader, s.SupportLineDistance);
    if (tag == "LineAngle")
        return SaxValues::Read(reader, s.LineAngle);
    if (tag == "Offset")
        return SaxValues::Read(reader, s.Offset);
    return false;
}

// Decides by position first and by name second. Container elements return true without reading
// anything, so that their children are then offered one by one.
bool ParametersPlatformSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == "Supports")
        return true;
    std::string const parent = SaxValues::Parent(reader);
    // This must come before the lookups below, so that an unknown element inside the supports is
    // turned down there rather than matched as an output switch or a G-code group.
    if (parent == "Supports" || parent == "Roof")
        return _HandleSupports(tag, parent, reader);
    auto& o = m_target->outputParameters;
    if (tag == "EnableFileCompression")
        return SaxValues::Read(reader, o.EnableFileCompression);
    if (tag == "EnableTrevQRX")
        return SaxValues::Read(reader, o.EnableTrevQRX);
    if (tag == "TrevQRXPerPart")
        return SaxValues::Read(reader, o.TrevQRXPerPart);
    if (IsGroup(tag))
        return true;
    // Tag and parent must both match a row. For "NozzleSize" below "MachineInformation" the row
    // has kind Nozzle, so ReadEntry ends in SetNozzleSize.
    Entry const* entry = Find(tag, parent);
    return entry != nullptr && ReadEntry(*entry, o.GCode, reader);
}

// Emits the supports, then the three output switches, then the G-code groups. The names must stay
// in step with HandleTag, or a saved file would lose settings when it is read back.
bool ParametersPlatformSax::Write(MSAXWriter& writer) const
{
    auto const& s = m_target->supportParameters;
    {
        MSAXTagWriter supports(writer, "Supports");
        SaxValues::WriteElement(writer, "SupportsEnabled", s.SupportsEnabled);
        WriteDouble(writer, "AngleThreshold", s.AngleThreshold);
        WriteDouble(writer, "DraftAngle", s.DraftAngle);
        WriteDistanceValue(writer, "DistanceToPart", s.DistanceToPart);
        WriteDistanceValue(writer, "XYExtension", s.XYExtension);
        SaxValues::WriteElement(writer, "PlatformHeight", s.PlatformHeight);
        SaxValues::WriteElement(writer, "DrawBorder", s.DrawBorder);
        WriteDouble(writer, "SupportLineDistance", s.SupportLineDistance);
        WriteDouble(writer, "LineAngle", s.LineAngle);
        WriteDouble(writer, "Offset", s.Offset);
        // Declared after the Supports writer in the same block, so it is destroyed first and Roof
        // closes inside Supports. The end of the block closes both before the output switches are
        // written.
        MSAXTagWriter roof(writer, "Roof");
        SaxValues::WriteElement(writer, "Enabled", s.Roof.Enabled);
        SaxValues::WriteElement(writer, "NumLayers", s.Roof.NumLayers);
        WriteDistanceValue(writer, "Gap", s.Roof.Gap);
        WriteDistanceValue(writer, "Distance", s.Roof.Distance);
    }
    // Not const, unlike the supports above, because WriteEntry needs a mutable GCodeParameters.
    auto& o = m_target->outputParameters;
    SaxValues::WriteElement(writer, "EnableFileCompression", o.EnableFileCompression);
    SaxValues::WriteElement(writer, "EnableTrevQRX", o.EnableTrevQRX);
    SaxValues::WriteElement(writer, "TrevQRXPerPart", o.TrevQRXPerPart);
    // Name of the group element that is open at the moment, or null before the first one.
    char const* open = nullptr;
    for (Entry const& e : kEntries)
    {
        // Leaving the loop, rather than skipping one row, relies on the ignored rows standing
        // last. A live row placed after one of them would be read but never written.
        if (e.kind == Kind::Ignored)
            break;
        // Compares the characters, since equal string literals need not share an address. Going
        // from the last SpeedExtrusion row to NozzleSize closes SpeedExtrusion and opens
        // MachineInformation. Rows of one group must stay adjacent, otherwise the group would be
        // written as two elements.
        if (open == nullptr || std::strcmp(open, e.group) != 0)
        {
            if (open != nullptr)
                writer.WriteEndTag(open);
            open = e.group;
            writer.WriteStartTag(open);
        }
        WriteEntry(e, o.GCode, writer);
    }
    // The loop closes a group only when the next one begins, so the last one has to be closed
    // here.
    if (open != nullptr)
        writer.WriteEndTag(open);
    return true;
}

} // namespace BaoyanBuildParameters
