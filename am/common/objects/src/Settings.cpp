/*
 * Reads two sets of switches from XML files in the temporary folder and can write them back to the
 * same path. Constructing a settings object parses its file through SaxUtilities::ReadFile, which
 * calls back into HandleTag; that method picks the field to fill by the tag and its parent. The
 * two getters at the end each keep one constant instance for the whole process, so an edit to a
 * file made after the first call is not seen until the process starts again.
 */
#include "am/common/objects/Settings.h"

#include "am/common/objects/SaxUtilities.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

#include <exception>
#include <utility>

namespace TrevAM
{

namespace
{

char const* const kReplaceComponents = "ReplaceComponentsByPreprocessedAtLoadTime";

// Named flags of one group, in the order they are written.
struct NamedFlag
{
    char const* tag;
    // A pointer to member lets one table drive both HandleTag and Write, so a flag added to the
    // table is read and written under the same tag.
    bool DebugSettings::SliceModules::*member;
};

NamedFlag const kSliceModuleFlags[] = {
    {"Base", &DebugSettings::SliceModules::base},
    {"Assemblies", &DebugSettings::SliceModules::assemblies},
    {"Textures", &DebugSettings::SliceModules::textures},
    {"Structures", &DebugSettings::SliceModules::structures},
    {"Labels", &DebugSettings::SliceModules::labels},
    {"Graphs", &DebugSettings::SliceModules::graphs},
};

struct NamedOption
{
    char const* tag;
    bool DebugSettings::SliceOptions::*member;
};

NamedOption const kSliceOptionFlags[] = {
    {"ForceGraph2Points", &DebugSettings::SliceOptions::forceGraph2Points},
    {"ForceGraph2Vectors", &DebugSettings::SliceOptions::forceGraph2Vectors},
    {"ForceGraph2Contours", &DebugSettings::SliceOptions::forceGraph2Contours},
};

char const* const kForceGraphDiameter = "ForceGraphDiameter";

// The project element that encloses the settings: "<prefix>:<name>" (or just the name) at the top.
bool IsRootElement(std::string const& tag, char const* name, MSAXReader& reader)
{
    // An empty parent tag marks the outermost element; the same name deeper down is not taken for
    // the root.
    if (!reader.GetParentTag(1).empty())
        return false;
    // The name starts after the last colon: "Trev:DebugSettings" is compared as "DebugSettings",
    // and a tag without a colon is compared whole.
    std::string::size_type const colon = tag.rfind(':');
    return (colon == std::string::npos ? tag : tag.substr(colon + 1)) == name;
}

template <class T> bool WriteElement(MSAXWriter& writer, char const* tag, T const& value)
{
    bool ok = writer.WriteStartTag(tag);
    // Each call stands left of the && so that it runs even after a failure. The end tag is thus
    // attempted in any case, and an earlier false still reaches the result.
    ok = writer.WriteValue(value) && ok;
    return writer.WriteEndTag(tag) && ok;
}

bool WriteSettingsFile(std::string const& path, char const* root, ISAXPersist const& settings)
{
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    // The root name has to match the one the class passes to IsRootElement, or its own HandleTag
    // would refuse the root on reading.
    options.projectTag = root;
    options.namespaceName = "Trev";
    options.namespaceValue = "urn:Trevalis";
    return SaxUtilities::WriteFile(path, settings, options);
}

std::string TemporaryFolderFile(char const* name)
{
    return TrevSDK::FileIO::FileSystem::TemporaryDirectory().GetPath() + "/" + name;
}

} // namespace

std::string GetDebugSettingsPath()
{
    return TemporaryFolderFile("TrevAM-DebugSettings.xml");
}

std::string GetStaticSettingsPath()
{
    return TemporaryFolderFile("TrevAM-StaticSettings.xml");
}

namespace
{

// The settings path, or an empty one (no file, the defaults stay) when there is no temporary
// folder to look in.
template <class GetPath> std::string PathOrNone(GetPath getPath)
{
    try
    {
        return getPath();
    }
    catch (std::exception const&)
    {
        return std::string();
    }
}

} // namespace

// PathOrNone absorbs a failing folder lookup, which would otherwise throw out of the first
// GetDebugSettings call.
DebugSettings::DebugSettings() : DebugSettings(PathOrNone(GetDebugSettingsPath)) {}

DebugSettings::DebugSettings(std::string settingsPath) : path(std::move(settingsPath))
{
    _Read();
}

bool DebugSettings::_Read()
{
    // Resetting first means that a file without the replacement element gives false, not the value
    // of an earlier read.
    _Reset();
    return SaxUtilities::ReadFile(path, *this);
}

void DebugSettings::_Reset()
{
    replaceComponents = false;
}

bool DebugSettings::_Write() const
{
    return WriteSettingsFile(path, "DebugSettings", *this);
}

bool DebugSettings::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Tested before the parent is looked at, so this element is accepted at any depth.
    if (tag == kReplaceComponents)
        return reader.ReadValue(replaceComponents);
    // Groups carry no value of their own; accepting them lets their children arrive here with the
    // group as parent.
    if (tag == "SliceModules" || tag == "Export" || tag == "SliceOptions")
        return true;
    if (IsRootElement(tag, "DebugSettings", reader))
        return true;
    // A child counts only inside its own group: ForceGraphDiameter below Export ends in false.
    std::string const parent = reader.GetParentTag(1);
    if (parent == "SliceModules")
    {
        for (NamedFlag const& flag : kSliceModuleFlags)
        {
            if (tag == flag.tag)
                return reader.ReadValue(sliceModules.*flag.member);
        }
        // Written by older tools inside the module group; it names the export switch.
        if (tag == "SlicesTrevQRXExport")
            return reader.ReadValue(exports.slicesTrevQRX);
        return false;
    }
    if (parent == "Export")
        return tag == "SlicesTrevQRX" && reader.ReadValue(exports.slicesTrevQRX);
    if (parent == "SliceOptions")
    {
        for (NamedOption const& option : kSliceOptionFlags)
        {
            if (tag == option.tag)
                return reader.ReadValue(sliceOptions.*option.member);
        }
        if (tag == kForceGraphDiameter)
        {
            // Read into a local of the type that Write uses, and assigned only on success, so an
            // unreadable number leaves the diameter as it was.
            long diameter = 0;
            if (!reader.ReadValue(diameter))
                return false;
            sliceOptions.forceGraphDiameter = diameter;
            return true;
        }
    }
    return false;
}

bool DebugSettings::Write(MSAXWriter& writer) const
{
    bool ok = WriteElement(writer, kReplaceComponents, replaceComponents);

    ok = writer.WriteStartTag("SliceModules") && ok;
    for (NamedFlag const& flag : kSliceModuleFlags)
        ok = WriteElement(writer, flag.tag, sliceModules.*flag.member) && ok;
    ok = writer.WriteEndTag("SliceModules") && ok;

    ok = writer.WriteStartTag("SliceOptions") && ok;
    for (NamedOption const& option : kSliceOptionFlags)
        ok = WriteElement(writer, option.tag, sliceOptions.*option.member) && ok;
    ok = WriteElement(writer, kForceGraphDiameter, static_cast<long>(sliceOptions.forceGraphDiameter)) && ok;
    ok = writer.WriteEndTag("SliceOptions") && ok;

    // The export switch is written in this group only; its older spelling inside SliceModules is
    // accepted on reading but not produced.
    ok = writer.WriteStartTag("Export") && ok;
    ok = WriteElement(writer, "SlicesTrevQRX", exports.slicesTrevQRX) && ok;
    return writer.WriteEndTag("Export") && ok;
}

StaticSettings::StaticSettings() : StaticSettings(PathOrNone(GetStaticSettingsPath)) {}

StaticSettings::StaticSettings(std::string settingsPath) : path(std::move(settingsPath))
{
    _Read();
}

bool StaticSettings::_Read()
{
    _Reset();
    return SaxUtilities::ReadFile(path, *this);
}

void StaticSettings::_Reset()
{
    replaceComponents = false;
}

bool StaticSettings::_Write() const
{
    return WriteSettingsFile(path, "StaticSettings", *this);
}

bool StaticSettings::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag == kReplaceComponents)
        return reader.ReadValue(replaceComponents);
    return IsRootElement(tag, "StaticSettings", reader);
}

bool StaticSettings::Write(MSAXWriter& writer) const
{
    return WriteElement(writer, kReplaceComponents, replaceComponents);
}

DebugSettings const& GetDebugSettings()
{
    // Built once, on the first call; threads that arrive meanwhile wait until the file has been
    // read.
    static DebugSettings const settings;
    return settings;
}

StaticSettings const& GetStaticSettings()
{
    static StaticSettings const settings;
    return settings;
}

} // namespace TrevAM
