/*
 * Keeps a part's slice cache and pending transformation alongside its persistent properties and
 * prepares both for saving and loading. Before the properties are written, the live cache is saved
 * to a temp file that a nested property set refers to, and an identity-only write also gets a
 * summary of the mesh. After writing, these helper entries are taken out again, so the begin and
 * end hooks must run as a pair. After reading, the nested set is turned back into a live cache and
 * removed. The transformation is merely stored until ResetTransformation applies or discards it.
 */
#include "am/qrxdatabase/UniquePart.h"

#include "am/common/objects/PositionMatrixProperty.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/objects/QRXFeatures.h"
#include "am/common/objects/QRXFileContexts.h"
#include "am/common/objects/SaxUtilities.h"
#include "am/common/properties/FileContent.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/UniquePartSliceDataCache.h"
#include "fileio/sax/MSAXReader.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "triangles/data/mesh/MStlBase.h"

#include <cstdint>
#include <exception>

namespace TrevAM
{

namespace
{
// Keys into the property set. The write and read hooks share SliceDataCache and File, so a cache
// saved under one spelling is found again under that spelling alone.
std::string const TempTransform = "TempTransform";
std::string const MeshSummary = "MeshSummary";
std::string const SliceDataCache = "SliceDataCache";
std::string const File = "File";

// The cache file: the cached stacks and the cache's properties under the root element.
class CacheDocument : public ISAXPersist
{
public:
    explicit CacheDocument(DatabaseCachedSliceStacks* cache) : m_cache(cache) {}
    bool Write(MSAXWriter& writer) const override
    {
        return DatabaseCachedSliceStacksSaxWrite(m_cache).Write(writer);
    }
    bool HandleTag(std::string const& tag, MSAXReader& reader) override
    {
        // Tags the cache reader does not claim are accepted just where the parent tag is empty,
        // which lets the root element through. Any other unknown tag is reported as unhandled.
        return DatabaseCachedSliceStacksSaxRead(m_cache).HandleTag(tag, reader) ||
               reader.GetParentTag(1).empty();
    }

private:
    DatabaseCachedSliceStacks* m_cache;
};

// The nested set of that name, added (or revived) when absent.
PersistentProperties& NestedSet(PersistentProperties& properties, std::string const& name)
{
    // The value is looked up again after it is set, because callers need a reference to the set
    // stored inside the properties, not to the temporary passed in.
    if (properties.GetProperty<PersistentProperties>(name) == nullptr)
        properties.SetProperty(name, PersistentProperties());
    return *properties.GetProperty<PersistentProperties>(name);
}

std::string TempPath(FileContent const& content)
{
    return content.GetTempFile() != nullptr ? content.GetTempFile()->GetPath() : std::string();
}

// Leaves a File entry in the nested set whether or not the write succeeds. After a failure its
// temp file is cleared, so TempPath gives an empty string, which the read hook treats as an
// unreadable cache.
void WriteCacheInto(PersistentProperties& properties, UniquePartSliceDataCache& cache)
{
    PersistentProperties& set = NestedSet(properties, SliceDataCache);
    if (set.GetProperty<FileContent>(File) == nullptr)
        set.SetProperty(File, FileContent());
    FileContent& content = *set.GetProperty<FileContent>(File);
    // The temp file must exist before the write below, since TempPath takes the target path from
    // it.
    content.CreateTempFile(true);
    SaxUtilities::WriteOptions options;
    options.plainXML = true;
    options.projectTag = "CachedSliceDataFile";
    CacheDocument const document(&cache);
    if (!SaxUtilities::WriteFile(TempPath(content), document, options))
        content.SetTempFile(nullptr); // nothing half-written travels with the project
}
} // namespace

UniquePart::UniquePart() : Shape(true, false), Object(true, true)
{
    GetQRXProperties()->SetProperty(PropertyNames::ObjectType, ObjectTypes::ObjectTypeUniquePart);
}

UniquePart::UniquePart(MStlBase* mesh, bool owns) : Shape(mesh, owns), Object(true, true)
{
    GetQRXProperties()->SetProperty(PropertyNames::ObjectType, ObjectTypes::ObjectTypeUniquePart);
}

UniquePart::~UniquePart()
{
    // The cache was built with a pointer to this part, so it is destroyed here, while the part's
    // other members and its bases still exist.
    m_cache.reset();
}

// Creates the cache on the first call with create set; later calls return the same one. With
// create false the result is null while no cache exists. The part keeps ownership.
UniquePartSliceDataCache* UniquePart::GetCachedSliceData(bool create)
{
    if (m_cache == nullptr && create)
        m_cache = std::make_unique<UniquePartSliceDataCache>(this);
    return m_cache.get();
}

void UniquePart::DestroyCachedSliceData()
{
    m_cache.reset();
}

// Stores the matrix without touching the mesh; a second call replaces a matrix still pending.
void UniquePart::SetTransformation(MMTransformMatrix const& matrix)
{
    GetQRXProperties()->SetProperty(TempTransform, matrix);
}

MMTransformMatrix const* UniquePart::GetTransformation() const
{
    return GetQRXProperties()->GetProperty<MMTransformMatrix>(TempTransform);
}

// Ends the pending transformation. With apply set and a mesh present the matrix is worked into the
// mesh; otherwise it is dropped without effect.
void UniquePart::ResetTransformation(bool apply)
{
    if (apply && GetStl() != nullptr)
    {
        if (MMTransformMatrix const* pending = GetTransformation())
        {
            // The pointer leads into the property set, so a copy keeps the matrix independent of
            // that set while the mesh is transformed.
            MMTransformMatrix const matrix(*pending);
            GetStl()->Transform(matrix);
        }
    }
    GetQRXProperties()->RemoveProperty(TempTransform, false);
}

void UniquePart::_OnSaxWritePropertiesBegin(QRXFileContextWrite const& context) const
{
    // The hook is const, yet it adds entries to the properties; _OnSaxWritePropertiesEnd removes
    // them again, hence the cast.
    PersistentProperties* properties = const_cast<UniquePart*>(this)->GetQRXProperties();
    if (m_cache != nullptr && properties != nullptr)
        WriteCacheInto(*properties, *m_cache);
    MStlBase* mesh = GetStl();
    // A full write needs no summary. It stands in for the geometry when just the identity is
    // written, and it needs a mesh to describe.
    if (!context.general.identityOnly || mesh == nullptr || properties == nullptr)
        return;
    PersistentProperties* summary = properties->GetProperty<PersistentProperties>(MeshSummary);
    if (summary == nullptr)
    {
        properties->SetProperty(MeshSummary, PersistentProperties());
        summary = properties->GetProperty<PersistentProperties>(MeshSummary);
    }
    // The extremes are refreshed before GetExtremes reads them, so that the summary matches the
    // present mesh.
    mesh->UpdateExtremes(false);
    std::int64_t xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
    GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
    summary->SetProperty<std::int64_t>("XMin", xMin);
    summary->SetProperty<std::int64_t>("XMax", xMax);
    summary->SetProperty<std::int64_t>("YMin", yMin);
    summary->SetProperty<std::int64_t>("YMax", yMax);
    summary->SetProperty<std::int64_t>("ZMin", zMin);
    summary->SetProperty<std::int64_t>("ZMax", zMax);
    summary->SetProperty<std::int64_t>("MeshNumTriangles",
                                       static_cast<std::int64_t>(mesh->GetNumTriangles()));
    summary->SetProperty<std::int64_t>("MeshNumVertices",
                                       static_cast<std::int64_t>(mesh->GetPointList().GetNumberOfPoints()));
}

// Undoes what the begin hook added. The cache entry is removed under the same condition under
// which it was written, a live cache, while the summary is removed in either case.
void UniquePart::_OnSaxWritePropertiesEnd() const
{
    if (PersistentProperties* properties = const_cast<UniquePart*>(this)->GetQRXProperties())
    {
        if (m_cache != nullptr)
            properties->RemoveProperty(SliceDataCache, false);
        properties->RemoveProperty(MeshSummary, false);
    }
}

void UniquePart::_OnSaxReadPropertiesEnd()
{
    PersistentProperties* properties = GetQRXProperties();
    PersistentProperties* set =
        properties != nullptr ? properties->GetProperty<PersistentProperties>(SliceDataCache) : nullptr;
    // Without the nested set no cache was stored, and a cache the part may already have stays as
    // it is.
    if (set == nullptr)
        return;
    if (FileContent const* content = set->GetProperty<FileContent>(File))
    {
        UniquePartSliceDataCache* cache = GetCachedSliceData(true);
        // The file carries the cache's whole property set; a set entry is appended, not replaced, so
        // the defaults of a new cache must not stay in front of the values read.
        cache->GetProperties() = PersistentProperties();
        CacheDocument document(cache);
        // The path is copied out while the content entry still exists; the entry goes away with
        // the set at the end.
        std::string const path = TempPath(*content);
        bool read = false;
        try
        {
            read = !path.empty() && SaxUtilities::ReadFile(path, document);
        }
        catch (std::exception const&)
        {
            read = false; // a damaged cache only costs the reuse of slices
        }
        // An empty path, a failed read and an exception all end here. The whole cache is dropped,
        // so stacks read before the failure are not kept.
        if (!read)
            DestroyCachedSliceData();
    }
    // Removed even when reading failed, so the loaded data lives on in the cache object alone.
    properties->RemoveProperty(SliceDataCache, false);
}

// Reports the dynamic slice type feature when the part has a slice stack that carries such type
// information; a part without a stack adds nothing.
void UniquePart::_OnQueryQRXFeatures(QRXFeatures& features) const
{
    if (GetSliceStack() != nullptr && M2DSliceUtilities::HasQRX3DynamicTypeInfo(*GetSliceStack()))
        features.AddUsedFeature(QRX3Features::qrxfeature_dynamic_slicetypes);
}

} // namespace TrevAM
