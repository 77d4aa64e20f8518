#include "am/assemblies/Assembly.h"
#include "am/assemblies/AssemblyPersistence.h"
#include "am/assemblies/AssemblyUtilities.h"
#include "am/assemblies/ShapePersistence.h"

#include "SaxValues.h"
#include "UndoLimits.h"
#include "common/filesystem/MFile.h"
#include "fileio/sax/MSAXError.h"

namespace TrevAM
{

char const* const FixedComponentGuids[20] = {
    "{6C316DE8-0E54-4808-A804-409B2CA7E1AA}", "{D3E339A9-A0F9-4A0B-9176-91EBD0E1E328}",
    "{F0748FEF-48A8-46D3-AF39-657A9E6F7A5B}", "{9E335B5C-6573-4E6D-BC02-B11E8BEB72CA}",
    "{40F4D0FD-C29B-4224-891E-79DD2BDA8C06}", "{28931F16-A6A0-4D7A-8257-436350B6D85B}",
    "{6B0308C4-A7FE-4394-B70D-9F161A71F1D8}", "{3B9E8883-2D2B-4542-B61D-88BF965D33FC}",
    "{0C8A603B-EAA7-4278-B02D-1334D49CD04F}", "{9CC9BA0B-DF23-4484-94E9-95B59035FF87}",
    "{CBAC2D61-CA53-4E69-A5A2-D8AC8B1ED856}", "{FB8507C7-B4B0-4448-9BBE-EAEA1D569EB4}",
    "{2034BC10-890A-48E1-87DF-E94670093B8C}", "{A275EE0F-8E54-4BC7-B1D6-87274826C4D5}",
    "{F2A29B1C-BA93-4A79-BFAD-574EB9752494}", "{15211453-E569-4CE6-A0A3-497C1D7052C7}",
    "{AAFB505F-F8AC-4069-BAFD-C3819B085C98}", "{09FC11A1-DF2D-4832-A93A-BF257BF164A5}",
    "{582CEB4E-D2A5-4A98-A858-3311687BF2F0}", "{B5C48F23-943C-4B53-AFEF-1ED519FDE615}"};

namespace
{

// The smallest component record: tags, object part, GUID, flags, parameter-set names, build mode, shape,
// the counts of the lists and the pre-processed flag.
constexpr std::uint64_t kMinComponentRecordBytes = 56;

} // namespace

AssemblySaxRead::AssemblySaxRead(Assembly* assembly, QRXFileContextRead const& context)
    : QRXFileObjectRead(context), m_assembly(assembly), m_object(std::make_unique<ObjectSaxRead>(assembly))
{
}

AssemblySaxRead::~AssemblySaxRead() = default;

bool AssemblySaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (m_object->HandleTag(tag, reader))
        return true;
    QRXFileContextRead const& context = *this;
    if (tag == "Comments")
    {
        m_assembly->SetComments(SaxValues::ReadText(reader));
        return true;
    }
    if (tag == "MainComponent")
    {
        AssemblyComponent& main = m_assembly->GetMainComponentUpdate();
        main.SetGuid(FixedComponentGuids[0]);
        reader.PushTagHandlerHelper(new AssemblyComponentSaxRead(&main, context, 0));
        return true;
    }
    if (tag == "Component")
    {
        std::vector<AssemblyComponent const*> all;
        AssemblyUtilities::GetAllComponents(static_cast<Assembly const&>(*m_assembly), all);
        AssemblyComponent* component = m_assembly->AddComponent(SubComponentGeneric);
        if (all.size() < 20)
            component->SetGuid(FixedComponentGuids[all.size()]);
        reader.PushTagHandlerHelper(new AssemblyComponentSaxRead(component, context, 1));
        return true;
    }
    return false;
}

bool AssemblySaxRead::_ReadFileIO()
{
    if (!_ReadTag(0))
        return false;
    if (!m_object->ReadFileIO(*m_fileIO))
        return false;
    std::string comments;
    if (!_ReadString(comments))
        return false;
    m_assembly->SetComments(comments);
    QRXFileContextRead const& context = *this;
    if (!AssemblyComponentSaxRead(&m_assembly->GetMainComponentUpdate(), context, 0).ReadFileIO(*m_fileIO))
        return false;
    return _ReadTag(255);
}

AssemblyComponentSaxRead::AssemblyComponentSaxRead(AssemblyComponent* component,
                                                   QRXFileContextRead const& context, int depth)
    : QRXFileObjectRead(context), m_component(component),
      m_object(std::make_unique<ObjectSaxRead>(component)), m_depth(depth)
{
}

AssemblyComponentSaxRead::~AssemblyComponentSaxRead()
{
    if (assemblyComponents.replaceByPreprocessed)
        m_component->ReplaceShapeByShapePreprocessed(true);
}

bool AssemblyComponentSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (m_object->HandleTag(tag, reader))
        return true;
    QRXFileContextRead const& context = *this;
    AssemblyComponent& c = *m_component;
    if (tag == "Guid")
        c.SetGuid(SaxValues::ReadText(reader));
    else if (tag == "Visible")
    {
        bool visible = c.GetVisible();
        if (reader.ReadValue(visible))
            c.SetVisible(visible);
    }
    else if (tag == "Shape")
        reader.PushTagHandlerHelper(new ShapeSaxRead(&c.GetShapeUpdate(), context));
    else if (tag == "TypeInfo")
        reader.PushTagHandler(&c.GetTypeInfoUpdate());
    else if (tag == "ProcessParameterSet")
        c.SetProcessParameterSet(SaxValues::ReadText(reader));
    else if (tag == "PostProcessParameterSet")
        c.SetPostProcessParameterSet(SaxValues::ReadText(reader));
    else if (tag == "BuildMode")
        reader.PushTagHandler(&c.GetBuildModeUpdate());
    else if (tag == "VolumeStructures")
        reader.PushTagHandler(&c.GetVolumeStructuresUpdate());
    else if (tag == "SurfaceTextures")
        reader.PushTagHandler(&c.GetSurfaceTexturesUpdate());
    else if (tag == "Labels")
        reader.PushTagHandler(&c.GetLabelsUpdate());
    else if (tag == "Instances")
    {
        c.GetShapeInstancesUpdate().Clear();
        reader.PushTagHandler(&c.GetShapeInstancesUpdate());
    }
    else if (tag == "Preprocessed")
    {
        c._InitShapePreprocessed(false, false);
        reader.PushTagHandler(c._GetShapePreprocessed());
    }
    else if (tag == "SubComponents")
        reader.PushTagHandlerHelper(
            new AssemblySubComponentsSaxRead(&c.GetSubComponentsUpdate(), context, m_depth));
    else
        return false;
    return true;
}

bool AssemblyComponentSaxRead::_ReadFileIO()
{
    if (m_depth > kMaxAssemblyNesting)
        return false;
    if (!_ReadTag(0))
        return false;
    QRXFileContextRead const& context = *this;
    AssemblyComponent& c = *m_component;
    if (!m_object->ReadFileIO(*m_fileIO))
        return false;
    std::string guid, post, process;
    bool visible = true;
    if (!_ReadString(guid) || m_file->READ(&visible, 1) != 1 || !_ReadString(post) || !_ReadString(process))
        return false;
    c.SetGuid(guid);
    c.SetVisible(visible);
    c.SetPostProcessParameterSet(post);
    c.SetProcessParameterSet(process);
    // Each nested record must read completely: what follows a damaged one is not a record any more.
    if (!c.GetTypeInfoUpdate().ReadFileIO(*m_fileIO) || !c.GetBuildModeUpdate().ReadFileIO(*m_fileIO) ||
        !ShapeSaxRead(&c.GetShapeUpdate(), context).ReadFileIO(*m_fileIO) ||
        !AssemblySubComponentsSaxRead(&c.GetSubComponentsUpdate(), context, m_depth).ReadFileIO(*m_fileIO) ||
        !c.GetLabelsUpdate().ReadFileIO(*m_fileIO) || !c.GetSurfaceTexturesUpdate().ReadFileIO(*m_fileIO) ||
        !c.GetVolumeStructuresUpdate().ReadFileIO(*m_fileIO) ||
        !c.GetShapeInstancesUpdate().ReadFileIO(*m_fileIO))
        return false;
    bool hasPreprocessed = false;
    if (m_file->READ(&hasPreprocessed, 1) != 1)
        return false;
    if (hasPreprocessed)
    {
        c._InitShapePreprocessed(false, false);
        ShapePreprocessed* preprocessed = c._GetShapePreprocessed();
        if (!ShapeSaxRead(preprocessed, context).ReadFileIO(*m_fileIO))
            return false;
        if (preprocessed->GetHasParentShape())
            preprocessed->SetStl(c.GetShape().GetStl(), false);
    }
    return _ReadTag(255);
}

AssemblySubComponentsSaxRead::AssemblySubComponentsSaxRead(AssemblySubComponents* list,
                                                           QRXFileContextRead const& context, int depth)
    : QRXFileObjectRead(context), m_list(list), m_depth(depth)
{
}

bool AssemblySubComponentsSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "SubComponent")
        return false;
    if (m_depth + 1 > kMaxAssemblyNesting)
        throw TrevSDK::FileIO::MSAXError::MGenericRead("Assembly components are nested deeper than " +
                                                           std::to_string(kMaxAssemblyNesting) + " levels.",
                                                       0);
    QRXFileContextRead const& context = *this;
    reader.PushTagHandlerHelper(
        new AssemblyComponentSaxRead(m_list->AddComponent(SubComponentGeneric), context, m_depth + 1));
    return true;
}

bool AssemblySubComponentsSaxRead::_ReadFileIO()
{
    unsigned long count = 0;
    if (m_file->READ(&count, 1) != 1 || !UndoLimits::CountFits(*m_file, count, kMinComponentRecordBytes))
        return false;
    if (count > 0 && m_depth + 1 > kMaxAssemblyNesting)
        return false;
    QRXFileContextRead const& context = *this;
    if (count != m_list->GetNumComponents())
    {
        m_list->Clear();
        for (unsigned long i = 0; i < count; ++i)
            if (!AssemblyComponentSaxRead(m_list->AddComponent(SubComponentGeneric), context, m_depth + 1)
                     .ReadFileIO(*m_fileIO))
                return false;
        return true;
    }
    for (unsigned long i = 0; i < count; ++i)
        if (!AssemblyComponentSaxRead(m_list->GetComponentUpdate(i), context, m_depth + 1)
                 .ReadFileIO(*m_fileIO))
            return false;
    return true;
}

} // namespace TrevAM
