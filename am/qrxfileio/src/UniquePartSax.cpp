/*
 * Writes and reads a unique part, either inline as common object data plus a "Shape" element, or
 * as a "Path" to a part file of its own. The writer chooses by its context and uses a nested
 * QRXFileWriter for the separate file; the reader reacts to the tags it meets and uses a nested
 * QRXFileReader for a path. On writing, a pending transformation is applied to a copy of the mesh,
 * and the part itself keeps its mesh and transformation.
 */
#include "am/qrxfileio/QRXObjectPersisters.h"

#include "ObjectPropertiesRead.h"

#include "QRXSideFiles.h"

#include "am/assemblies/SafePaths.h"
#include "am/assemblies/ShapePersistence.h"
#include "am/common/objects/PositionMatrixProperty.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PersistentProperty.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/QRXFileReader.h"
#include "am/qrxfileio/QRXFileWriter.h"
#include "fileio/sax/MSAXError.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace TrevAM
{

namespace
{

// Part files that name each other, or nest without end, are refused past this depth.
constexpr std::size_t MaximumPartFileDepth = 16;

using TrevSDK::FileIO::MSAXError::MGenericRead;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Falls back from the part's name to the mesh's name and then to a constant, so the result is
// never empty.
std::string PartFileName(UniquePart const& part)
{
    if (!part.GetName().empty())
        return part.GetName();
    if (part.GetStl() != nullptr && part.GetStl()->GetName() != nullptr && *part.GetStl()->GetName() != '\0')
        return part.GetStl()->GetName();
    return "UniquePart";
}

// While a transformed copy of the mesh is written, the pending transformation it carries is done: it stays
// out of the written properties (or a reader would apply it twice) and returns to the part afterwards.
class PendingTransformationHidden
{
public:
    // Needs a part that has a transformation, because the pointer is dereferenced here; Write
    // creates the guard only in that case. The value is copied before the property is removed, and
    // the destructor puts it back even when writing throws.
    explicit PendingTransformationHidden(UniquePart const& part)
        : m_properties(const_cast<UniquePart&>(part).GetQRXProperties()), m_saved(*part.GetTransformation())
    {
        m_properties->RemoveProperty(TempTransform, false);
    }
    ~PendingTransformationHidden() { m_properties->SetProperty(TempTransform, m_saved); }
    PendingTransformationHidden(PendingTransformationHidden const&) = delete;
    PendingTransformationHidden& operator=(PendingTransformationHidden const&) = delete;

    static inline std::string const TempTransform = "TempTransform";

private:
    PersistentProperties* m_properties;
    MMTransformMatrix m_saved;
};

} // namespace

UniquePartSaxWrite::UniquePartSaxWrite(UniquePart const* part, QRXFileContextWrite const& context,
                                       QRXSideFiles* sideFiles)
    : MSAXPersistHelper<UniquePart>(const_cast<UniquePart*>(part)), m_context(context), m_sideFiles(sideFiles)
{
}

bool UniquePartSaxWrite::Write(MSAXWriter& writer) const
{
    // With instancesOnly set, the part's data does not go into this element: it is either left
    // out, which counts as success, or put in a file of its own.
    if (m_context.partInstances.instancesOnly)
        return !m_context.partInstances.withUniqueParts || _WriteOwnFile(writer);
    UniquePart const* part = GetPersistedObject();
    MMTransformMatrix const* found = part->GetTransformation();
    // Copied by value, because the guard below removes the property from the part. Without a mesh
    // or with an identity matrix there is nothing to apply, and the part is written as it is.
    std::unique_ptr<MMTransformMatrix> const pending =
        found != nullptr && part->GetStl() != nullptr && !found->IsIdentity() ? std::make_unique<MMTransformMatrix>(*found)
                                                                              : nullptr;
    bool ok = writer.RegisterReference(part);
    {
        // Lives only as long as this block, so the part has its property back before the shape is
        // written.
        std::unique_ptr<PendingTransformationHidden> const hidden =
            pending != nullptr ? std::make_unique<PendingTransformationHidden>(*part) : nullptr;
        ObjectSaxWrite common(part);
        static_cast<QRXFileContextWrite&>(common) = m_context;
        ok = common.Write(writer) && ok;
    }
    ok = writer.WriteStartTag("Shape") && ok;
    if (pending != nullptr)
    {
        // The file holds the part as it will be: a transformed copy of the mesh, never a reference to the
        // untransformed one.
        Shape moved(new MStlBase(*part->GetStl()), true);
        moved.GetStl()->Transform(*pending);
        moved.SetSliceStack(part->GetSliceStack(), false);
        moved.CopyPropertiesOf(*part);
        // A copy, so that switching off mesh references stays limited to this shape.
        QRXFileContextWrite context = m_context;
        context.shapes.meshByReference = false;
        ok = ShapeSaxWrite(&moved, context).Write(writer) && ok;
    }
    else
        ok = ShapeSaxWrite(part, m_context).Write(writer) && ok;
    return writer.WriteEndTag("Shape") && ok;
}

bool UniquePartSaxWrite::_WriteOwnFile(MSAXWriter& writer) const
{
    UniquePart const* part = GetPersistedObject();
    std::string const name = PartFileName(*part);
    std::string const fileName = m_sideFiles != nullptr ? m_sideFiles->ReserveName(name)
                                                        : SafePaths::SafeBaseName(name, "UniquePart") + ".TrevQRX";
    std::string const target = m_sideFiles != nullptr
                                   ? m_sideFiles->TemporaryPath(m_context.general.folder, fileName)
                                   : (std::filesystem::path(m_context.general.folder) / fileName).string();
    // Only the file name is recorded, not the target path; the reader joins it to the folder of
    // its own context.
    bool const ok = writer.WriteValue("Path", fileName);
    QRXFileWriter nested;
    static_cast<QRXFileContextWrite&>(nested) = m_context;
    // Left on, a part written by Write in the nested file would be sent to yet another file.
    nested.partInstances.instancesOnly = false;
    nested.AddUniquePart(part);
    return nested.WriteFile(target) && ok;
}

UniquePartSaxRead::UniquePartSaxRead(std::shared_ptr<UniquePart> part, QRXFileContextRead const& context,
                                     std::vector<std::string> const* chain, std::set<unsigned>* ids)
    : m_part(std::move(part)), m_context(context), m_chain(chain), m_ids(ids), m_common(m_part.get())
{
}

bool UniquePartSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // The clearing has to precede the common handler, which would otherwise read new properties in
    // among the old. Tags that handler refuses are then tried as "Shape" or "Path".
    ClearPropertiesBeforeReading(*m_part, tag);
    if (m_common.HandleTag(tag, reader))
        return true;
    if (tag == "Shape")
    {
        reader.PushTagHandlerHelper(new ShapeSaxRead(m_part.get(), m_context));
        return true;
    }
    if (tag != "Path")
        return false;
    std::string path;
    reader.ReadValue(path);
    // Strips the quotes around a name, so that it meets the checks below like a plain one; the
    // size test keeps size() - 2 from wrapping below zero.
    if (path.size() >= 2 && path.front() == '"')
        path = path.substr(1, path.size() - 2);
    if (!SafePaths::IsSafeRelativePath(path))
        throw MGenericRead("The unique-part file \"" + path + "\" lies outside the folder of the project.", 0);
    // Case is ignored, so "Gear.TREVQRX" is read too. Another extension returns false without
    // opening the file.
    if (Lower(std::filesystem::path(path).extension().string()) != ".trevqrx")
        return false;
    _ReadPartFile((std::filesystem::path(m_context.folder) / path).string());
    return true;
}

void UniquePartSaxRead::_ReadPartFile(std::string path)
{
    std::vector<std::string> chain = m_chain != nullptr ? *m_chain : std::vector<std::string>();
    std::error_code error;
    // Resolves links and ".." so that two spellings of one file compare equal in the chain; when
    // that fails, the path is compared as given.
    std::filesystem::path const made = std::filesystem::weakly_canonical(path, error);
    std::string const canonical = error ? path : made.string();
    // A chain of 15 names still admits another file, one of 16 does not.
    if (std::find(chain.begin(), chain.end(), canonical) != chain.end() || chain.size() >= MaximumPartFileDepth)
        throw MGenericRead("The unique-part file \"" + path + "\" names itself or nests too deep.", 0);
    QRXFileReader nested;
    static_cast<QRXFileContextRead&>(nested) = m_context;
    nested._SetReadChain(std::move(chain));
    if (!nested.ReadFile(path))
        throw MGenericRead("The unique-part file \"" + path + "\" could not be read.", 0);
}

void UniquePartSaxRead::HandleEndTag(std::string const& tag)
{
    m_common.HandleEndTag(tag);
}

ISAXReference* UniquePartSaxRead::GetObjectReference()
{
    return m_part.get();
}

void UniquePartSaxRead::SetObjectId(unsigned id)
{
    // insert reports false for an id already in the set. The set belongs to the caller, so it can
    // span several parts; without one, no check is made.
    if (m_ids != nullptr && !m_ids->insert(id).second)
        throw MGenericRead("Two unique parts of the file have the id " + std::to_string(id) + ".", 0);
}

} // namespace TrevAM
