#include "am/assemblies/Assembly.h"
#include "am/assemblies/AssemblyPersistence.h"
#include "am/assemblies/ShapePersistence.h"

#include "SaxValues.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXTagWriter.h"

namespace TrevAM
{

namespace
{

// Writes `content` inside an element of that name.
template <class Content> bool WriteInside(MSAXWriter& writer, char const* tag, Content&& content)
{
    bool ok = writer.WriteStartTag(tag);
    ok = content() && ok;
    return writer.WriteEndTag(tag) && ok;
}

bool WriteObjectPart(MSAXWriter& writer, Object const* object, QRXFileContextWrite const& context)
{
    ObjectSaxWrite part(object);
    static_cast<QRXFileContextWrite&>(part) = context;
    return part.Write(writer);
}

bool WriteObjectRecord(MStlFileIO& io, Object const* object, QRXFileContextWrite const& context)
{
    ObjectSaxWrite part(object);
    static_cast<QRXFileContextWrite&>(part) = context;
    return part.WriteFileIO(io);
}

} // namespace

AssemblySaxWrite::AssemblySaxWrite(Assembly const* assembly, QRXFileContextWrite const& context)
    : QRXFileObjectWrite(context), m_assembly(assembly)
{
}

bool AssemblySaxWrite::Write(MSAXWriter& writer) const
{
    QRXFileContextWrite const& context = *this;
    bool ok = WriteObjectPart(writer, m_assembly, context);
    ok = SaxValues::WriteElement(writer, "Comments", m_assembly->GetComments()) && ok;
    ok = WriteInside(
             writer, "MainComponent",
             [&] {
                 return AssemblyComponentSaxWrite(&m_assembly->GetMainComponent(), context, 0).Write(writer);
             }) &&
         ok;
    for (auto const& component : m_assembly->GetComponents().GetComponents())
        ok = WriteInside(
                 writer, "Component",
                 [&] { return AssemblyComponentSaxWrite(component.get(), context, 1).Write(writer); }) &&
             ok;
    return ok;
}

bool AssemblySaxWrite::_WriteFileIO() const
{
    QRXFileContextWrite const& context = *this;
    _WriteTag(0);
    bool ok = WriteObjectRecord(*m_fileIO, m_assembly, context);
    ok = _WriteString(m_assembly->GetComments()) && ok;
    ok = AssemblyComponentSaxWrite(&m_assembly->GetMainComponent(), context, 0).WriteFileIO(*m_fileIO) && ok;
    _WriteTag(255);
    return ok;
}

AssemblyComponentSaxWrite::AssemblyComponentSaxWrite(AssemblyComponent const* component,
                                                     QRXFileContextWrite const& context, int depth)
    : QRXFileObjectWrite(context), m_component(component), m_depth(depth)
{
}

bool AssemblyComponentSaxWrite::Write(MSAXWriter& writer) const
{
    if (m_depth > kMaxAssemblyNesting)
        return false;
    QRXFileContextWrite const& context = *this;
    AssemblyComponent const& c = *m_component;
    bool ok = WriteObjectPart(writer, &c, context);
    ok = SaxValues::WriteElement(writer, "Guid", c.GetGuid()) && ok;
    ok = SaxValues::WriteElement(writer, "Visible", c.GetVisible()) && ok;
    ok = WriteInside(writer, "Shape",
                     [&] {
                         // The main component's mesh is the part's mesh, which the file holds already.
                         QRXFileContextWrite shapeContext = context;
                         if (m_depth == 0)
                             shapeContext.shapes.meshByReference = true;
                         return ShapeSaxWrite(&c.GetShape(), shapeContext).Write(writer);
                     }) &&
         ok;
    ok = SaxValues::WriteElement(writer, "ProcessParameterSet", c.GetProcessParameterSet()) && ok;
    ok = SaxValues::WriteElement(writer, "PostProcessParameterSet", c.GetPostProcessParameterSet()) && ok;
    ok = WriteInside(writer, "TypeInfo", [&] { return c.GetTypeInfo().Write(writer); }) && ok;
    ok = WriteInside(writer, "BuildMode", [&] { return c.GetBuildMode().Write(writer); }) && ok;
    ok = WriteInside(writer, "VolumeStructures", [&] { return c.GetVolumeStructures().Write(writer); }) && ok;
    if (!c.GetSurfaceTextures().GetSurfaceTextures().empty())
        ok = WriteInside(writer, "SurfaceTextures", [&] { return c.GetSurfaceTextures().Write(writer); }) &&
             ok;
    if (!c.GetLabels().GetLabels().empty())
        ok = WriteInside(writer, "Labels", [&] { return c.GetLabels().Write(writer); }) && ok;
    if (c.GetShapeInstances().GetNumShapeInstances() > 0)
        ok = WriteInside(writer, "Instances", [&] { return c.GetShapeInstances().Write(writer); }) && ok;
    if (ShapePreprocessed const* preprocessed = c._GetShapePreprocessed())
        ok = WriteInside(writer, "Preprocessed", [&] { return preprocessed->Write(writer); }) && ok;
    if (c.GetSubComponents().GetNumComponents() > 0 && c.GetParent() != nullptr)
        ok = WriteInside(writer, "SubComponents",
                         [&] {
                             return AssemblySubComponentsSaxWrite(&c.GetSubComponents(), context, m_depth)
                                 .Write(writer);
                         }) &&
             ok;
    return ok;
}

bool AssemblyComponentSaxWrite::_WriteFileIO() const
{
    if (m_depth > kMaxAssemblyNesting)
        return false;
    QRXFileContextWrite const& context = *this;
    AssemblyComponent const& c = *m_component;
    _WriteTag(0);
    bool ok = WriteObjectRecord(*m_fileIO, &c, context);
    ok = _WriteString(c.GetGuid()) && ok;
    bool const visible = c.GetVisible();
    ok = m_file->WRITE(&visible, 1) == 1 && ok;
    ok = _WriteString(c.GetPostProcessParameterSet()) && ok;
    ok = _WriteString(c.GetProcessParameterSet()) && ok;
    ok = c.GetTypeInfo().WriteFileIO(*m_fileIO) && ok;
    ok = c.GetBuildMode().WriteFileIO(*m_fileIO) && ok;
    ok = ShapeSaxWrite(&c.GetShape(), context).WriteFileIO(*m_fileIO) && ok;
    ok = AssemblySubComponentsSaxWrite(&c.GetSubComponents(), context, m_depth).WriteFileIO(*m_fileIO) && ok;
    ok = c.GetLabels().WriteFileIO(*m_fileIO) && ok;
    ok = c.GetSurfaceTextures().WriteFileIO(*m_fileIO) && ok;
    ok = c.GetVolumeStructures().WriteFileIO(*m_fileIO) && ok;
    ok = c.GetShapeInstances().WriteFileIO(*m_fileIO) && ok;
    ShapePreprocessed const* preprocessed = c._GetShapePreprocessed();
    bool const hasPreprocessed = preprocessed != nullptr;
    ok = m_file->WRITE(&hasPreprocessed, 1) == 1 && ok;
    if (hasPreprocessed)
        ok = ShapeSaxWrite(preprocessed, context).WriteFileIO(*m_fileIO) && ok;
    _WriteTag(255);
    return ok;
}

AssemblySubComponentsSaxWrite::AssemblySubComponentsSaxWrite(AssemblySubComponents const* list,
                                                             QRXFileContextWrite const& context, int depth)
    : QRXFileObjectWrite(context), m_list(list), m_depth(depth)
{
}

bool AssemblySubComponentsSaxWrite::Write(MSAXWriter& writer) const
{
    QRXFileContextWrite const& context = *this;
    bool ok = true;
    for (auto const& component : m_list->GetComponents())
        ok = WriteInside(
                 writer, "SubComponent",
                 [&] {
                     return AssemblyComponentSaxWrite(component.get(), context, m_depth + 1).Write(writer);
                 }) &&
             ok;
    return ok;
}

bool AssemblySubComponentsSaxWrite::_WriteFileIO() const
{
    QRXFileContextWrite const& context = *this;
    unsigned long const count = m_list->GetNumComponents();
    bool ok = m_file->WRITE(&count, 1) == 1;
    for (auto const& component : m_list->GetComponents())
        ok = AssemblyComponentSaxWrite(component.get(), context, m_depth + 1).WriteFileIO(*m_fileIO) && ok;
    return ok;
}

} // namespace TrevAM
