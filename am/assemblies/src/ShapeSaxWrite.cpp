/*
 * Writes a shape either as tagged elements or as a compact binary record. Write puts out the mesh
 * in one of three forms (name of a side file, reference or full data), then the slice stack, then
 * the properties, which are written even for a shape without a mesh. _WriteFileIO stores just the
 * mesh state, in the order that ShapeSaxRead::_ReadFileIO expects.
 */
#include "am/assemblies/ShapePersistence.h"

#include "am/assemblies/SafePaths.h"
#include "SaxValues.h"

#include "am/assemblies/StlFileIO.h"
#include "common/filesystem/MFile.h"
#include "slices/slicedata/M2DSliceStackSax.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MSaxStlBase.h"

namespace TrevAM
{

ShapeSaxWrite::ShapeSaxWrite(Shape const* shape, QRXFileContextWrite const& context)
    : QRXFileObjectWrite(context), m_shape(shape)
{
}

bool ShapeSaxWrite::Write(MSAXWriter& writer) const
{
    using SaxValues::WriteElement;
    // Each later step stands to the left of "&& ok", so it runs even after a failure. Start and
    // end tags thus stay paired, and one failed step still makes the result false.
    bool ok = true;
    MStlBase* mesh = m_shape->GetStl();
    if (mesh != nullptr)
    {
        if (shapes.meshInSideFile)
        {
            // Only the side file's name is written, never a folder: a mesh name such as "../x" must not
            // make the file name leave the folder of the project.
            std::string name = mesh->GetName();
            name = SafePaths::SafeBaseName(name.empty() ? "Shape" : name, "Shape") + ".TrevQRX";
            ok = WriteElement(writer, "Path", name) && ok;
        }
        else
        {
            ok = WriteElement(writer, "Label", mesh->GetName()) && ok;
            // By reference, the element holds an id in place of the mesh data; ShapeSaxRead keeps
            // it as a pending index until references are resolved.
            if (shapes.meshByReference)
                ok = writer.WriteReference("MeshID", mesh) && ok;
            else
            {
                MSaxStlBase persister(mesh);
                persister.GetOptions().writeReferenceID = true;
                persister.GetOptions().structureOnly = general.identityOnly;
                persister.SetCompression(static_cast<MSaxStlBase::eCompressionMode>(meshes.meshCompression));
                ok = writer.WriteStartTag("Mesh") && ok;
                ok = persister.Write(writer) && ok;
                ok = writer.WriteEndTag("Mesh") && ok;
            }
        }
    }
    if (M2DSliceStack* stack = m_shape->GetSliceStack())
    {
        MSaxM2DSliceStack persister(stack->GetSharedReference());
        // identityOnly drops the slice data here just as it limits the mesh to its structure
        // above.
        persister.m_options.skipSliceData = general.identityOnly;
        ok = writer.WriteStartTag("SliceStack") && ok;
        ok = persister.Write(writer) && ok;
        ok = writer.WriteEndTag("SliceStack") && ok;
    }
    Shape::Properties const& p = m_shape->GetProperties();
    ok = writer.WriteStartTag("Properties") && ok;
    ok = WriteElement(writer, "IsSolid", p.IsSupposedSolid) && ok;
    ok = WriteElement(writer, "Unify", p.Unify) && ok;
    ok = WriteElement(writer, "Thickness", static_cast<long>(p.Thickness)) && ok;
    ok = WriteElement(writer, "OverlapOffset2D", static_cast<long>(p.OverlapOffset2D)) && ok;
    ok = writer.WriteEndTag("Properties") && ok;
    return ok;
}

// A shape without a mesh gives one flag, and one with a mesh it does not own gives two. Any change
// of order or type here must be made in ShapeSaxRead::_ReadFileIO as well.
bool ShapeSaxWrite::_WriteFileIO() const
{
    MStlBase const* mesh = m_shape->GetStl();
    bool const hasMesh = mesh != nullptr;
    bool ok = m_file->WRITE(&hasMesh, 1) == 1;
    if (!hasMesh)
        return ok;
    bool const ownsMesh = m_shape->GetOwnsStl();
    ok = m_file->WRITE(&ownsMesh, 1) == 1 && ok;
    if (!ownsMesh)
        return ok;
    return StlFileIO::SaveStl(*mesh, *m_file) && ok;
}

} // namespace TrevAM
