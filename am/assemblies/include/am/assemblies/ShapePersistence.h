#pragma once

#include "am/assemblies/Shape.h"
#include "am/common/objects/ObjectPersistence.h"
#include "am/common/objects/QRXFileContexts.h"

namespace TrevAM
{

/// Writes the content of a "Shape" element that the caller opened: "Path" (a side-file name) or "Label"
/// with "MeshID" (a reference) or "Mesh" (inline), then "SliceStack" and "Properties". Also writes the
/// shape's undo record: has mesh, owns mesh, the mesh through StlFileIO.
class ShapeSaxWrite : public ISAXPersistHelper, public IUndoPersistWrite, public QRXFileObjectWrite
{
public:
    /// The shape is only read and must outlive the writer.
    ShapeSaxWrite(Shape const* shape, QRXFileContextWrite const& context);
    /// False when an element, the mesh or the stack failed to write.
    bool Write(MSAXWriter& writer) const override;

protected:
    /// Throws std::logic_error when an owned mesh must be saved and no StlFileIO is installed.
    bool _WriteFileIO() const override;

private:
    Shape const* m_shape;
};

/// Reads the content of a "Shape" element into a shape (pushed with PushTagHandlerHelper), and its undo
/// record. Meshes come inline ("Mesh"), by reference ("MeshID", resolved after the file) or from a project
/// file beside the file being read ("MeshORVK"); slice stacks are read fully, or in two passes through the
/// context's slice-stack queue.
class ShapeSaxRead : public ISAXPersistHelper, public IUndoPersistRead, public QRXFileObjectRead
{
public:
    ShapeSaxRead(Shape* shape, QRXFileContextRead const& context);
    /// Throws TrevSDK::FileIO::MSAXError::MGenericRead for a "MeshORVK" path that is absolute or leaves
    /// the folder of the file being read (the shape is unchanged then).
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    /// A loaded mesh's supposed-solid flag wins over a read "IsSolid".
    void InitAfterLoading() override;
    /// The shape's mesh as a reference target (null without a mesh).
    ISAXReference* GetObjectReference() override;

protected:
    /// False on a short record; throws std::logic_error when a mesh must be loaded and no StlFileIO is
    /// installed.
    bool _ReadFileIO() override;

private:
    void _ReadSliceStack(MSAXReader& reader);
    void _ReadProjectMesh(std::string const& path, MSAXReader& reader);

    Shape* m_shape;
    ISAXReference* m_pendingMesh = nullptr;
    ISAXReference* m_pendingSliceStack = nullptr;
    bool m_hasPendingMesh = false;
};

} // namespace TrevAM
