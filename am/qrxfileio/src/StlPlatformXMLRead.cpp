/*
 * Imports a platform from its XML description and the STL files beside it. An encrypted
 * description is first opened into a temporary file; then a SAX handler builds a platform and
 * parts of its own, which are copied into the database once the read succeeded. Parts go into a
 * table indexed by PartID, where instance references look them up, so a part must come before the
 * instances that name it. Positions are stored in millimetres and scaled to internal units here.
 */
#include "am/qrxfileio/StlPlatformXML.h"

#include "am/assemblies/SafePaths.h"
#include "am/common/objects/MatrixText.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "common/filesystem/TemporaryDirectory.h"
#include "common/shared/MUnit.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "triangles/io/MStlBaseFileUtilities.h"
#include "triangles/io/MStlReadOptions.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace TrevAM::StlPlatformXML
{
namespace
{

using TrevSDK::FileIO::MSAXError::MGenericRead;

/// Reads the description into a platform and unique parts of its own; the caller adds them to the
/// database once the whole file was read.
class PlatformRead : public ISAXPersist
{
public:
    explicit PlatformRead(std::filesystem::path folder) : m_folder(std::move(folder)) {}

    // The parent tag decides how a tag is read, since "Name" occurs under both "Part" and
    // "Instance". m_part and m_instance keep pointing at the last one started, even after its end
    // tag.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        if (reader.GetNumParentTags() == 0)
            return tag == "Platform";
        std::string const parent = reader.GetParentTag(1);
        if (tag == "Parts" || tag == "Instances")
            return true;
        if (tag == "Part" && parent == "Parts")
            return _StartPart(reader);
        if (tag == "Instance" && parent == "Instances")
        {
            m_instance = platform.AddPartInstance(std::make_shared<UniquePart>());
            return true;
        }
        if (parent == "Part" && m_part != nullptr)
            return _PartValue(tag, reader);
        if (parent == "Instance" && m_instance != nullptr)
            return _InstanceValue(tag, reader);
        return false;
    }

    Platform platform;
    std::vector<std::shared_ptr<UniquePart>> parts;

private:
    bool _StartPart(MSAXReader& reader)
    {
        long id = 0;
        reader.ReadAttribute(id, "PartID");
        // The id becomes a table index, so the bound also limits how much memory one attribute can
        // claim.
        if (id < 0 || id > kMaxPartID)
            throw MGenericRead("The PartID " + std::to_string(id) + " is outside 0 to " +
                                   std::to_string(kMaxPartID) + ".",
                               0);
        m_part = std::make_shared<UniquePart>();
        parts.push_back(m_part);
        // Ids may come in any order and with gaps: a first PartID of 3 grows the table to 4 slots,
        // with 0 to 2 null. A repeated id takes over the slot, while the earlier part remains in
        // the parts list.
        if (m_table.size() < static_cast<std::size_t>(id) + 1)
            m_table.resize(static_cast<std::size_t>(id) + 1);
        m_table[static_cast<std::size_t>(id)] = m_part;
        return true;
    }

    bool _PartValue(std::string const& tag, MSAXReader& reader)
    {
        std::string text;
        if (tag == "Name")
        {
            reader.ReadValue(text);
            m_part->SetName(text);
            return true;
        }
        if (tag != "FilenameStl")
            return false;
        reader.ReadValue(text);
        // Checked before the name is joined to the folder, because an absolute name would replace
        // the folder in the join and ".." would climb out of it.
        if (!SafePaths::IsSafeRelativePath(text))
            throw MGenericRead("The STL file name \"" + text + "\" leaves the platform's folder.", 0);
        m_part->InitStl();
        MStlReadOptions const options(std::round(static_cast<double>(MUnit::GetIE())), false,
                                      MStlReadOptions::eKeepCoordinates, MMPoint3d<double>(0, 0, 0));
        // A file that cannot be read leaves the mesh empty.
        TrevSDK::Triangles::IO::MStlBaseFileUtilities::ReadStl(m_part->GetStl(), (m_folder / text).string(),
                                                               options, nullptr);
        return true;
    }

    bool _InstanceValue(std::string const& tag, MSAXReader& reader)
    {
        if (tag == "Name")
        {
            std::string text;
            reader.ReadValue(text);
            m_instance->SetName(text);
            return true;
        }
        if (tag == "PartReference")
        {
            unsigned long index = 0;
            reader.ReadValue(index);
            // A reference to a gap or past the table is passed over without an error, and the
            // instance keeps the blank part it was created with. ExportPlatform writes 0 for an
            // instance whose part is not in its table.
            if (index < m_table.size() && m_table[index] != nullptr)
                m_instance->SetUniquePart(m_table[index]);
            return true;
        }
        if (tag != "Position")
            return false;
        MMTransformMatrix position;
        position.MakeIdentity();
        reader.ReadValue(position);
        double values[16];
        position.ConvertToDouble16(values);
        double const unitsPerMm = static_cast<double>(MUnit::GetIE());
        // Elements 3, 7 and 11 hold the translation; only they are lengths and need scaling. With
        // 1000 units per millimetre, for example, 2.5 becomes 2500.
        for (int row = 0; row < 3; ++row)
            values[4 * row + 3] *= unitsPerMm;
        // Tested after the scaling, so a finite number that overflows in the product is caught as
        // well.
        for (double const value : values)
            if (!std::isfinite(value))
                throw MGenericRead(
                    "The position of instance \"" + m_instance->GetName() + "\" is not finite.", 0);
        position.MakeFromDouble16(values);
        m_instance->SetPosition(position);
        return true;
    }

    std::filesystem::path m_folder;
    std::vector<std::shared_ptr<UniquePart>> m_table;
    std::shared_ptr<UniquePart> m_part;
    PartInstance* m_instance = nullptr;
};

struct RemoveOnExit
{
    std::string path;
    ~RemoveOnExit()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }
};

} // namespace

bool ImportPlatform(Database& database, std::string const& xmlPath, ReadOptions const& options)
{
    // Taken from the given path and not from the decrypted copy, since the STL names are relative
    // to the description.
    std::filesystem::path const folder = std::filesystem::path(xmlPath).parent_path();
    RemoveOnExit decrypted;
    std::string parsed = xmlPath;
    if (options.encrypt)
    {
        TrevSDK::FileIO::FileSystem::TemporaryDirectory const temporary;
        decrypted.path = temporary.GetTemporaryFilePath();
        // _Decrypt may store an IV in its options, and the caller's are const.
        EncryptOptions copy = options;
        if (!_Decrypt(xmlPath, decrypted.path, copy))
            return false;
        parsed = decrypted.path;
    }
    auto read = std::make_unique<PlatformRead>(folder);
    if (!SaxUtilities::ReadFile(parsed, *read))
        return false;
    // The database is touched only from here on, so a description that fails to read adds nothing
    // to it.
    for (auto const& part : read->parts)
        database.AddUniquePart(part);
    auto platform = database.AddPlatform();
    for (auto const& instance : read->platform.GetPartInstanceList())
    {
        // The instance is made anew in the database's platform and points to the same unique part
        // as the one read; name and position are carried over by hand.
        PartInstance* added = platform->AddPartInstance(instance->GetUniquePart());
        added->SetName(instance->GetName());
        added->SetPosition(instance->GetPosition());
    }
    return true;
}

} // namespace TrevAM::StlPlatformXML
