/*
 * Exports a platform as STL files and one XML description that names them. ExportPlatform gives
 * each unique part an id and a file name and writes the meshes first; PlatformWrite then describes
 * parts and instances from the same table, either straight to the target or by way of a plain
 * temporary file that is sealed. Meshes and positions are scaled from internal units to
 * millimetres on the way out. A mesh that fails ends the export before the description is written.
 */
#include "am/qrxfileio/StlPlatformXML.h"

#include "am/assemblies/SafePaths.h"
#include "am/common/objects/ExternalProperties.h"
#include "am/common/objects/MatrixText.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "common/shared/MUnit.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlWriteOptions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

namespace TrevAM::StlPlatformXML
{
namespace
{

std::string const kPropertySet = "StlPlatformXML";

struct PartEntry
{
    long id;
    std::string fileName;
};
using PartTable = std::map<UniquePart const*, PartEntry>;

/// The platform's description: "Parts" before "Instances", so that references find their parts.
class PlatformWrite : public ISAXPersist
{
public:
    // Keeps references only, so platform, list and table must outlive the object, and the table
    // needs an entry for each part in the list.
    PlatformWrite(Platform const& platform, std::vector<std::shared_ptr<UniquePart>> const& parts,
                  PartTable const& table)
        : m_platform(platform), m_parts(parts), m_table(table)
    {
    }

    bool Write(MSAXWriter& writer) const override
    {
        bool ok = writer.WriteStartTag("Parts");
        for (auto const& part : m_parts)
        {
            PartEntry const& entry = m_table.at(part.get());
            // The call stands left of ok, here and below, so a failed write does not skip the
            // later ones and the end tags still follow their start tags.
            ok = writer.WriteStartTag("Part") && ok;
            ok = writer.WriteAttribute("PartID", std::to_string(entry.id)) && ok;
            ok = writer.WriteValue("Name", part->GetName()) && ok;
            ok = writer.WriteValue("FilenameStl", entry.fileName) && ok;
            ok = writer.WriteEndTag("Part") && ok;
        }
        ok = writer.WriteEndTag("Parts") && ok;
        ok = writer.WriteStartTag("Instances") && ok;
        double const unitsPerMm = static_cast<double>(MUnit::GetIE());
        for (auto const& instance : m_platform.GetPartInstanceList())
        {
            // A part missing from the table gives reference 0, which no part has because the ids
            // start at 1.
            auto const found = m_table.find(instance->GetUniquePart().get());
            ok = writer.WriteStartTag("Instance") && ok;
            ok = writer.WriteValue("Name", instance->GetName()) && ok;
            ok = writer.WriteStartTag("PartReference") && ok;
            ok = writer.WriteValue(found != m_table.end() ? found->second.id : 0L) && ok;
            ok = writer.WriteEndTag("PartReference") && ok;
            double values[16];
            instance->GetPosition().ConvertToDouble16(values);
            // Only the translation, elements 3, 7 and 11, is a length and changes its unit; the
            // import multiplies the same three.
            for (int row = 0; row < 3; ++row)
                values[4 * row + 3] /= unitsPerMm;
            MMTransformMatrix position;
            position.MakeFromDouble16(values);
            ok = writer.WriteStartTag("Position") && ok;
            ok = writer.WriteValue(position) && ok;
            ok = writer.WriteEndTag("Position") && ok;
            ok = writer.WriteEndTag("Instance") && ok;
        }
        return writer.WriteEndTag("Instances") && ok;
    }

private:
    Platform const& m_platform;
    std::vector<std::shared_ptr<UniquePart>> const& m_parts;
    PartTable const& m_table;
};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

/// A safe base name for the part's STL file, made unique among `used` (case-insensitively).
std::string UniqueStlName(std::string const& partName, std::set<std::string>& used)
{
    // Names are compared in lower case but kept as spelled, since some file systems treat
    // "Gear.stl" and "gear.stl" as one file. With the bases "Gear" and "gear", the second part
    // tries "gear.stl", finds it used and becomes "gear_1.stl".
    std::string const base = SafePaths::SafeBaseName(partName, "part");
    std::string name = base + ".stl";
    for (int n = 1; used.count(Lower(name)) != 0; ++n)
        name = base + "_" + std::to_string(n) + ".stl";
    used.insert(Lower(name));
    return name;
}

void RecordInProperties(UniquePart& part, PartEntry const& entry)
{
    PersistentProperties* own = part.GetQRXProperties();
    if (own == nullptr)
        return;
    if (SubProperties* set = GetSubProperties(*own, kPropertySet, true))
    {
        set->SetProperty<std::string>("FilenameStl", entry.fileName);
        set->SetProperty<long>("PartID", entry.id);
    }
}

// A part without a mesh counts as a failure, which makes the whole export return false.
bool WriteMesh(UniquePart const& part, std::string const& path)
{
    if (part.GetStl() == nullptr)
        return false;
    MStlWriteOptions const options(1.0 / static_cast<double>(MUnit::GetIE()), true, true, false);
    return TrevSDK::Triangles::IO::MStlBaseFileUtilities::WriteStl(part.GetStl(), path, options, nullptr);
}

bool WriteXML(std::string const& path, PlatformWrite const& description)
{
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    // PlatformWrite does not write the root itself, so it is named here; the import accepts no
    // other root tag.
    options.projectTag = "Platform";
    options.namespaceName.clear();
    options.namespaceValue.clear();
    return SaxUtilities::WriteFile(path, description, options);
}

/// Removes a file this call made when it goes out of scope.
struct RemoveOnExit
{
    std::string path;
    ~RemoveOnExit()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

bool WriteEncrypted(std::string const& xmlPath, PlatformWrite const& description, WriteOptions const& options)
{
    // Declared before the plain file's guard: destruction runs in reverse, so the file is deleted
    // before the directory object goes.
    TrevSDK::FileIO::FileSystem::TemporaryDirectory const temporary;
    RemoveOnExit const plain{temporary.GetTemporaryFilePath()};
    if (!WriteXML(plain.path, description))
        return false;
    // The sealed file is made beside the target and renamed over it only when complete.
    RemoveOnExit sealed{xmlPath + ".sealing"};
    // _Encrypt writes a fresh IV into its options when the IV goes in the file, so it gets a copy
    // of the const ones.
    EncryptOptions copy = options;
    if (!_Encrypt(plain.path, sealed.path, copy))
        return false;
    std::error_code error;
    // Both names lie in the same folder, so the target is replaced by a rename and not by a copy
    // that could stop halfway. On an error the guard deletes the sealed file.
    std::filesystem::rename(sealed.path, xmlPath, error);
    if (error)
        return false;
    // An empty path disarms the destructor, as the sealed file now bears the target's name.
    sealed.path.clear();
    return true;
}

} // namespace

bool ExportPlatform(Platform const& platform, std::string const& xmlPath, WriteOptions const& options)
{
    std::filesystem::path const folder = std::filesystem::path(xmlPath).parent_path();
    std::error_code error;
    if (!folder.empty())
        std::filesystem::create_directories(folder, error);

    std::vector<std::shared_ptr<UniquePart>> parts;
    platform.GetAllUniqueParts(parts);
    PartTable table;
    std::set<std::string> used;
    bool ok = true;
    for (std::size_t k = 0; k < parts.size(); ++k)
    {
        // The first part gets id 1. The file name must be settled here, before the properties, the
        // mesh and the description use it, as all three have to agree.
        PartEntry const entry{static_cast<long>(k + 1), UniqueStlName(parts[k]->GetName(), used)};
        table[parts[k].get()] = entry;
        RecordInProperties(*parts[k], entry);
        // The files and properties made so far stay when one fails.
        if (!WriteMesh(*parts[k], (folder / entry.fileName).string()))
            return false;
    }
    PlatformWrite const description(platform, parts, table);
    ok = options.encrypt ? WriteEncrypted(xmlPath, description, options) : WriteXML(xmlPath, description);
    // Kept as deleted marks, so that a later merge knows the set.
    for (auto const& part : parts)
        if (PersistentProperties* own = part->GetQRXProperties())
            own->RemoveProperty(kPropertySet, true);
    return ok;
}

} // namespace TrevAM::StlPlatformXML
