#pragma once

#include "am/assemblies/Shape.h"
#include "am/common/objects/Object.h"
#include "fileio/sax/ISAXPersist.h"

#include <memory>

class MMTransformMatrix;
class MStlBase;

namespace TrevAM
{

class UniquePartSliceDataCache;

/// The geometry that part instances place on platforms: a shape (mesh and/or slice stack) with a name,
/// an identity card and a property set ("ObjectType" = "TypeUniquePart"). It may carry a pending
/// transformation ("TempTransform") not yet applied to its mesh, and a slice-data cache that travels
/// with its properties in a project file ("SliceDataCache" / "File"). One thread at a time.
class UniquePart : public Shape, public Object, public ISAXReference
{
public:
    /// A new empty owned mesh.
    UniquePart();
    /// The given mesh, owned when `owns`.
    UniquePart(MStlBase* mesh, bool owns);
    ~UniquePart() override;
    UniquePart(UniquePart const&) = delete;
    UniquePart& operator=(UniquePart const&) = delete;

    /// Stores the matrix as the pending transformation.
    void SetTransformation(MMTransformMatrix const& matrix);
    /// The pending transformation; null when none.
    MMTransformMatrix const* GetTransformation() const;
    /// With `apply` and a pending transformation the mesh is first transformed by it; then the pending
    /// transformation is erased.
    void ResetTransformation(bool apply);

    /// The slice-data cache; created first when absent and `create` is set.
    UniquePartSliceDataCache* GetCachedSliceData(bool create);
    UniquePartSliceDataCache const* GetCachedSliceData() const { return m_cache.get(); }
    void DestroyCachedSliceData();

    /// A cache is written into an embedded file, "SliceDataCache" / "File", of the properties. While the
    /// writer's geometry option is set, the mesh's bounds and counts go into "MeshSummary". A cache that
    /// cannot be written travels as an empty file (and is not restored on reading).
    void _OnSaxWritePropertiesBegin(QRXFileContextWrite const& context) const override;
    /// Neither "SliceDataCache" nor "MeshSummary" stays after writing.
    void _OnSaxWritePropertiesEnd() const override;
    /// A read "SliceDataCache" / "File" becomes the cache (none when the file cannot be read); the
    /// property is consumed. "MeshSummary" stays.
    void _OnSaxReadPropertiesEnd() override;
    /// "DynamicSliceTypeInfo" for a slice stack that uses dynamic slice types.
    void _OnQueryQRXFeatures(QRXFeatures& features) const override;

    /// The mesh that last got the summary graph (see _MakeDummyStl); null when none. Only compared.
    MStlBase const* _GetSummaryGraphMesh() const { return m_summaryGraphMesh; }
    void _SetSummaryGraphMesh(MStlBase const* mesh) { m_summaryGraphMesh = mesh; }

private:
    std::unique_ptr<UniquePartSliceDataCache> m_cache;
    MStlBase const* m_summaryGraphMesh = nullptr;
};

} // namespace TrevAM
