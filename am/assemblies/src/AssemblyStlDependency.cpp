#include "am/assemblies/AssemblyStlDependency.h"

#include "am/assemblies/AssemblyPersistence.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXReader.h"
#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlCloner.h"
#include "triangles/io/native/MStlFileIO.h"
#include "triangles/io/native/MStlFileIOPersist.h"

#include <algorithm>
#include <vector>

namespace TrevAM
{

namespace
{

// The assembly section of the native mesh file: a has-assembly byte and the assembly's record.
class AssemblyMStlFileIOPlugin : public MStlFileIOPlugin
{
public:
    AssemblyMStlFileIOPlugin() : MStlFileIOPlugin(MStlTextureFileIOPlugin::GetSaveLoadOrderStatic() + 1) {}
    // The native file's list outlives this object (the list is made before it finishes construction), so
    // it leaves no dangling entry there.
    ~AssemblyMStlFileIOPlugin() override
    {
        std::vector<MStlFileIOPlugin*>& plugins = GetPlugins();
        plugins.erase(std::remove(plugins.begin(), plugins.end(), this), plugins.end());
    }
    std::string GetTypeString() const override { return "AssemblyInfo"; }

    void SavePlugin(MStlBase& mesh, MStlFileIO& io) override
    {
        AssemblyStlDependency const* assembly = AssemblyStlDependency::GetInstance(&mesh, false);
        bool const hasAssembly = assembly != nullptr;
        io.GetFile()->WRITE(&hasAssembly, 1);
        if (hasAssembly)
            AssemblySaxWrite(assembly, QRXFileContextWrite()).WriteFileIO(io);
    }

    void LoadPlugin(MStlBase& mesh, MStlFileIO& io) override
    {
        bool hasAssembly = false;
        if (io.GetFile()->READ(&hasAssembly, 1) != 1)
            return;
        if (!hasAssembly)
        {
            AssemblyStlDependency::DestroyInstance(&mesh);
            return;
        }
        // A record that fails to read leaves what was read attached; the container moves on to the next
        // section in any case.
        AssemblySaxRead(AssemblyStlDependency::GetInstance(&mesh, true), QRXFileContextRead()).ReadFileIO(io);
    }
};

// Registered when the library is loaded, so that a native file read before any assembly was asked for
// keeps its assembly section.
AssemblyMStlFileIOPlugin g_theplugin;

AssemblyParser g_assembly_parser;

} // namespace

AssemblyStlDependency::AssemblyStlDependency(MStlBase* mesh)
    : Assembly(mesh), IStlDependencySax(mesh), MStlCallback(mesh)
{
    if (mesh != nullptr)
    {
        _EnableEvent(STL_EVENT_COPIED);
        _EnableEvent(STL_EVENT_TEXTURE_DESTROYED);
    }
}

// The listener base leaves the mesh's event lists, when the mesh still exists.
AssemblyStlDependency::~AssemblyStlDependency() = default;

unsigned long AssemblyStlDependency::GetSlotIndex()
{
    return GetDepTypeIndex<AssemblyStlDependency>(nullptr);
}

AssemblyStlDependency* AssemblyStlDependency::GetInstance(MStlBase const* mesh, bool create)
{
    return mesh->GetDependencies().GetStlDependency<AssemblyStlDependency>(GetSlotIndex(), create);
}

AssemblyStlDependency* AssemblyStlDependency::CreateInstance(MStlBase const* mesh)
{
    // The table deletes an assembly the slot held before storing the new one.
    return mesh->GetDependencies().CreateStlDependency<AssemblyStlDependency>(GetSlotIndex(), nullptr);
}

void AssemblyStlDependency::DestroyInstance(MStlBase* mesh)
{
    if (GetInstance(mesh, false) != nullptr)
        mesh->GetDependencies().DeleteStlDependency(GetSlotIndex());
}

void AssemblyStlDependency::UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax, long& zMin,
                                              long& zMax, MMTransform const* transform) const
{
    GetMainComponent().UpdateBoundingBox(xMin, xMax, yMin, yMax, zMin, zMax, transform);
}

bool AssemblyStlDependency::OnStlImportHandleExtraWord(MStlTriangle&, std::uint16_t)
{
    return true;
}

bool AssemblyStlDependency::OnStlExportHandleExtraWord(MStlTriangle const&, std::uint16_t&) const
{
    return true;
}

bool AssemblyStlDependency::WriteSax(MSAXWriter& writer, MSaxStlOptions const& options) const
{
    QRXFileContextWrite context;
    context.general.identityOnly = options.structureOnly;
    return AssemblySaxWrite(this, context).Write(writer);
}

bool AssemblyStlDependency::PushTagHandlerSax(MSAXReader& reader, MSaxStlOptions const&)
{
    reader.PushTagHandlerHelper(new AssemblySaxRead(this, QRXFileContextRead()));
    return true;
}

void AssemblyStlDependency::_OnStlBaseEvent(MStlCallBackEventID id,
                                            MStlCallBackEventParameters const& parameters)
{
    if (id == STL_EVENT_COPIED)
    {
        MStlBase* target = parameters.m_stl;
        if (target == nullptr || MStlCloner::GetCloner(GetStl(), target) == nullptr)
            return;
        DestroyInstance(target);
        AssemblyStlDependency* copy =
            target->GetDependencies().CreateStlDependency<AssemblyStlDependency>(GetSlotIndex(), nullptr);
        copy->CopyFrom(*this);
        copy->SetComments(GetComments());
        copy->GetMainComponentUpdate() = GetMainComponent();
        return;
    }
    if (id == STL_EVENT_TEXTURE_DESTROYED)
    {
        InvalidateAssembly(this);
        SurfaceTextures& textures = GetMainComponentUpdate().GetSurfaceTexturesUpdate();
        SurfaceTexture* found = nullptr;
        for (auto const& entry : textures.GetSurfaceTextures())
            if (entry->GetTexture() == parameters.m_texture)
                found = entry.get();
        if (found != nullptr)
            textures.RemoveSurfaceTexture(*found);
    }
}

bool AssemblyParser::RemoveDependency(IStlDependencySax* dependency)
{
    auto* assembly = dynamic_cast<AssemblyStlDependency*>(dependency);
    if (assembly == nullptr || assembly->GetStl() == nullptr)
        return false;
    MStlBase* mesh = assembly->GetStl();
    if (AssemblyStlDependency::GetInstance(mesh, false) != assembly)
        return false;
    AssemblyStlDependency::DestroyInstance(mesh);
    return true;
}

IStlDependencySax* AssemblyParser::_CreateDependency(MStlBase* mesh)
{
    return AssemblyStlDependency::GetInstance(mesh, true);
}

AssemblyStlDependency::Stl3DTextureCloner::Stl3DTextureCloner(MStlBase& mesh)
    : MStlCallback(&mesh), m_mesh(mesh)
{
    _EnableEvent(STL_EVENT_TEXTURE_IMAGE_COPIED);
    _EnableEvent(STL_EVENT_DESTROYED);
}

// The listener base leaves the mesh's event lists only when the mesh still exists.
AssemblyStlDependency::Stl3DTextureCloner::~Stl3DTextureCloner()
{
    m_cloners.clear();
}

SurfaceTexture* AssemblyStlDependency::Stl3DTextureCloner::_GetAssemblyTexture(MStlBase const& mesh,
                                                                               MStlTexture const& texture)
{
    AssemblyStlDependency* assembly = GetInstance(&mesh, false);
    if (assembly == nullptr)
        return nullptr;
    for (auto const& entry : assembly->GetMainComponent().GetSurfaceTextures().GetSurfaceTextures())
        if (entry->GetTexture() == &texture)
            return entry.get();
    return nullptr;
}

void AssemblyStlDependency::Stl3DTextureCloner::_OnStlBaseEvent(MStlCallBackEventID id,
                                                                MStlCallBackEventParameters const& parameters)
{
    if (id == STL_EVENT_DESTROYED)
    {
        m_meshDestroyed = true;
        return;
    }
    if (id != STL_EVENT_TEXTURE_IMAGE_COPIED || parameters.m_stl2 == nullptr ||
        parameters.m_texture == nullptr || parameters.m_texture2 == nullptr)
        return;
    SurfaceTexture const* source = _GetAssemblyTexture(m_mesh, *parameters.m_texture);
    if (source == nullptr)
        return;
    MStlBase* target = parameters.m_stl2;
    AssemblyStlDependency* targetAssembly = GetInstance(target, true);
    m_cloners.push_back(std::make_unique<Stl3DTextureCloner>(*target));
    if (_GetAssemblyTexture(*target, *parameters.m_texture2) != nullptr)
        return;
    InvalidateAssembly(targetAssembly);
    SurfaceTexture* added =
        targetAssembly->GetMainComponentUpdate().GetSurfaceTexturesUpdate().AddSurfaceTexture(
            parameters.m_texture2);
    added->GetParametersUpdate().CopySettingsFrom(source->GetParameters());
}

} // namespace TrevAM
