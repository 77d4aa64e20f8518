/*
 * Fills a shape from the tags of a document or from a binary record. HandleTag takes one tag at a
 * time: plain values are stored at once, mesh and slice data go to nested handlers, and a mesh
 * reference is kept as an index. ResolveReferences later swaps that index for the object, so it
 * has to run once the reader knows the referenced mesh. _ReadFileIO is a separate path, which
 * reads the layout that ShapeSaxWrite::_WriteFileIO produces.
 */
#include "am/assemblies/ShapePersistence.h"

#include "am/assemblies/SafePaths.h"
#include "SaxValues.h"

#include "am/assemblies/StlFileIO.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXError.h"
#include "slices/slicedata/M2DSliceStackReferenceQueue.h"
#include "slices/slicedata/M2DSliceStackSax.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"
#include "triangles/io/project/TrevSaxProject.h"

#include <cstdint>

namespace TrevAM
{

namespace
{

// The reference index of a pending reference travels in the low 32 bits of a pointer-sized field.
ISAXReference* PendingIndex(unsigned index)
{
    // The result is no address and must not be dereferenced before _ResolveReference has replaced
    // it. Index 0 becomes a null pointer, so the pointer alone can't tell "index 0" from "nothing
    // pending"; m_hasPendingMesh does that.
    return reinterpret_cast<ISAXReference*>(static_cast<std::uintptr_t>(index));
}

// The folder that a relative path from the file being read is resolved against.
std::string FolderOfFile(QRXFileContextRead const& context, MSAXReader& reader)
{
    // A folder given in the context wins over the one taken from the file name.
    if (!context.folder.empty())
        return context.folder;
    std::string const file = reader.GetArchiveFileName();
    // The folder is what stands before the last '/': "a/b/c.x" gives "a/b", while a bare "c.x"
    // gives an empty text, which _ReadProjectMesh takes as "no prefix".
    std::size_t const slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

} // namespace

ShapeSaxRead::ShapeSaxRead(Shape* shape, QRXFileContextRead const& context)
    : QRXFileObjectRead(context), m_shape(shape)
{
}

// Returns false for a tag it does not know. The parent is tested first because IsSolid may stand
// inside Properties or directly in the shape; inside Properties, tags such as Mesh are not
// recognised.
bool ShapeSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    bool const inProperties = reader.GetParentTag(1) == "Properties";
    Shape::Properties& p = m_shape->GetPropertiesUpdate();
    if (inProperties)
    {
        if (tag == "IsSolid" || tag == "Unify")
        {
            reader.ReadValue(tag == "IsSolid" ? p.IsSupposedSolid : p.Unify);
            return true;
        }
        // Accepted without reading its value, so the tag is not turned down and no field changes.
        if (tag == "GraphToPoints")
            return true;
        if (tag == "Thickness")
        {
            // The local starts at the present value, so a read that leaves it alone leaves the
            // setting alone too.
            long value = p.Thickness;
            reader.ReadValue(value);
            p.Thickness = value;
            return true;
        }
        if (tag == "OverlapOffset2D")
        {
            long value = p.OverlapOffset2D;
            reader.ReadValue(value);
            p.OverlapOffset2D = value;
            return true;
        }
        return false;
    }
    if (tag == "Label")
    {
        std::string const label = SaxValues::ReadText(reader);
        // The name is kept by the mesh, not by the shape, so a label met while there is no mesh is
        // dropped.
        if (m_shape->GetStl() != nullptr)
            m_shape->GetStl()->SetName(label.c_str());
        return true;
    }
    if (tag == "IsSolid")
    {
        reader.ReadValue(p.IsSupposedSolid);
        return true;
    }
    if (tag == "Mesh")
    {
        // The persister needs a mesh to fill; one that already exists is reused.
        if (m_shape->GetStl() == nullptr)
            m_shape->InitStl();
        auto* persister = new MSaxStlBase(m_shape->GetStl());
        persister->GetOptions().structureOnly = meshOptionFlag;
        // Values from 0 to eReadKeepState are cast to the enum; a negative or larger one leaves
        // the persister's own read mode in place.
        if (meshCompression >= 0 && meshCompression <= static_cast<std::int32_t>(MSaxStlBase::eReadKeepState))
            persister->GetOptions().readMode = static_cast<MSaxStlBase::MReadMode>(meshCompression);
        reader.PushTagHandlerHelper(persister);
        return true;
    }
    if (tag == "MeshID")
    {
        unsigned index = 0;
        std::string text;
        if (!reader.ReadValue(text))
            return false;
        MStreamTextIn in(text);
        in >> index;
        // Text that is not a number is turned down before any pending state is set.
        if (in.fail())
            return false;
        m_pendingMesh = PendingIndex(index);
        m_hasPendingMesh = true;
        // The mesh may come later in the document, so the index is resolved in ResolveReferences
        // and not here.
        reader.AddToReferenceResolver(this);
        return true;
    }
    if (tag == "SliceStack")
    {
        _ReadSliceStack(reader);
        return true;
    }
    if (tag == "MeshORVK")
    {
        _ReadProjectMesh(SaxValues::ReadText(reader), reader);
        return true;
    }
    // Properties itself holds no value; accepting it lets its children arrive with it as their
    // parent.
    return tag == "Properties";
}

// The queue ties the two passes together by order alone: if the first pass queued stacks A and B,
// the first SliceStack of the second pass gets A and the next gets B. Both passes must therefore
// meet the slice stacks in the same order.
void ShapeSaxRead::_ReadSliceStack(MSAXReader& reader)
{
    std::shared_ptr<M2DSliceStackReferenceQueue> const& queue = sliceStacks.queue;
    MSax2DSliceOptions options;
    M2DSliceStackReference reference;
    if (sliceStacks.deferred && queue)
    {
        // First pass: the stack's structure now, its geometry in the second pass.
        auto* stack = new M2DSliceStack();
        m_shape->SetSliceStack(stack, true);
        reference = stack->GetSharedReference();
        queue->push_back(reference);
        options.skipSliceData = true;
    }
    else if (queue && !queue->empty())
    {
        // Second pass: fill the stack that the first pass queued for this shape.
        reference = queue->front();
        queue->pop_front();
        m_shape->SetSliceStack(reference.GetSliceStack(), false);
        options.skipProperties = true;
    }
    else
    {
        // No queue, or one that holds nothing more for this shape: the stack is read fully, as our own.
        m_shape->InitSliceStack();
        reference = m_shape->GetSliceStack()->GetSharedReference();
    }
    auto* persister = new MSaxM2DSliceStack(reference);
    persister->m_options = options;
    reader.PushTagHandlerHelper(persister);
}

// A path that fails the check throws, whereas a project that can't be read or holds no mesh just
// returns and leaves the shape as it was. If the project has several mesh objects, the first one
// is used.
void ShapeSaxRead::_ReadProjectMesh(std::string const& path, MSAXReader& reader)
{
    // The referenced project must lie in or below the folder of the file being read.
    if (!SafePaths::IsSafeRelativePath(path))
        throw TrevSDK::FileIO::MSAXError::MGenericRead(
            "The mesh file \"" + path + "\" lies outside the folder of the project.", 0);
    std::string const folder = FolderOfFile(*this, reader);
    std::string const full = folder.empty() ? path : folder + "/" + path;
    TrevSaxProjectReader project(true, false);
    if (!project.Read(full))
        return;
    std::vector<std::shared_ptr<MSaxProjectObjectStl>> objects;
    project.GetObjects<MSaxProjectObjectStl>(objects);
    if (objects.empty())
        return;
    MStlBase* source = objects.front()->GetStl(false).GetObject();
    if (source == nullptr)
        return;
    // Done after the last early return, so a failed lookup does not replace the present mesh. The
    // data is copied because the project and its object list are locals that end with this call.
    m_shape->InitStl();
    m_shape->GetStl()->Copy(*source, nullptr);
}

void ShapeSaxRead::ResolveReferences(MSAXReader& reader)
{
    if (m_hasPendingMesh)
    {
        // Cleared before resolving, so a further call does not resolve the same index again.
        m_hasPendingMesh = false;
        ISAXReference* reference = m_pendingMesh;
        // An object of another type makes the cast yield null, and the shape is then given no
        // mesh.
        if (reader._ResolveReference(reference))
            m_shape->SetStl(dynamic_cast<MStlBase*>(reference), false);
    }
    if (m_pendingSliceStack != nullptr)
    {
        ISAXReference* reference = m_pendingSliceStack;
        m_pendingSliceStack = nullptr;
        if (reader._ResolveReference(reference))
            m_shape->SetSliceStack(dynamic_cast<M2DSliceStack*>(reference), false);
    }
}

void ShapeSaxRead::InitAfterLoading()
{
    m_shape->ExtractPropertiesFromStl();
}

// References to this object stand for its mesh; the result is null while the shape has none.
ISAXReference* ShapeSaxRead::GetObjectReference()
{
    return m_shape->GetStl();
}

// The record is a has-mesh flag, then an owns-mesh flag, then the mesh data, each present only if
// the flag before it is true. Without a mesh the record ends after the first flag, and that counts
// as success.
bool ShapeSaxRead::_ReadFileIO()
{
    bool hasMesh = false;
    if (m_file->READ(&hasMesh, 1) != 1)
        return false;
    if (!hasMesh)
        return true;
    bool ownsMesh = false;
    if (m_file->READ(&ownsMesh, 1) != 1)
        return false;
    if (ownsMesh)
    {
        m_shape->InitStl();
        return StlFileIO::LoadStl(*m_shape->GetStl(), *m_file);
    }
    // A mesh that the shape does not own has no data in the record, so a shape without one is
    // marked as having a parent shape instead.
    if (m_shape->GetStl() == nullptr)
        m_shape->SetHasParentShape(true);
    return true;
}

} // namespace TrevAM
