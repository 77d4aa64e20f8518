#include "triangles/io/native/MStlRevisionFileIO.h"
#include "triangles/io/native/MStlFileIOPersist.h"

#include "triangles/data/persistence/MStlIDCard.h"

namespace MStlRevisionSystem
{

MRevisionFileIO::MRevisionFileIO() : MStlFileIOPlugin(0)
{
}

std::string MRevisionFileIO::GetTypeString() const
{
    return "RevisionInfo";
}

void MRevisionFileIO::SavePlugin(MStlBase& mesh, MStlFileIO& io)
{
    MIDCardBinaryDumper(*GetIDCard(mesh), io.GetFile(), false).Write();
}

void MRevisionFileIO::LoadPlugin(MStlBase& mesh, MStlFileIO& io)
{
    // A damaged record leaves the card as far as it was read; the frame moves the file to its end.
    MIDCardBinaryDumper(*GetIDCard(mesh), io.GetFile(), false).Read();
}

} // namespace MStlRevisionSystem

void EnsurePlugins()
{
    // Function-local statics: registered once, in this order, when the first file object is made.
    static MStlBaseEmbeddedPartsInfoFileIOPlugin embeddedPartsPlugin;
    static MStlBaseElementInfoMStlFileIOPlugin elementInfoPlugin;
    static MStlTextureFileIOPlugin texturePlugin;
    static MStlRevisionSystem::MRevisionFileIO revisionPlugin;
    (void)embeddedPartsPlugin;
    (void)elementInfoPlugin;
    (void)texturePlugin;
    (void)revisionPlugin;
}
