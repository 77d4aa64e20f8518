#include "am/qrxfileio/QRXObjectPersisters.h"

#include "ObjectPropertiesRead.h"

#include "am/machines/MachineParameters.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "fileio/sax/MSAXReader.h"
#include "fileio/sax/MSAXWriter.h"

namespace TrevAM
{

PlatformSax::PlatformSax(Platform* platform, QRXFileContextWrite const& context)
    : MSAXPersistHelper<Platform>(platform), m_write(context)
{
}

PlatformSax::PlatformSax(Platform* platform, QRXFileContextRead const& context)
    : MSAXPersistHelper<Platform>(platform), m_read(context), m_common(std::make_unique<ObjectSaxRead>(platform))
{
}

PlatformSax::~PlatformSax() = default;

bool PlatformSax::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Comes before m_common handles the tag, so that clearing cannot remove what this tag brings
    // in.
    ClearPropertiesBeforeReading(*GetPersistedObject(), tag);
    if (m_common->HandleTag(tag, reader))
        return true;
    Platform* platform = GetPersistedObject();
    if (tag == "Machine")
    {
        // GetMachine() is dereferenced right after, so InitMachine has to leave a machine even
        // when given null.
        if (!platform->HasMachine())
            platform->InitMachine(nullptr);
        reader.PushTagHandlerHelper(platform->GetMachine()->CreateSaxHandler());
        return true;
    }
    if (tag == "Part" || tag == "PartSlices")
    {
        // A stand-in part until the instance's own is found after loading.
        PartInstance* instance = platform->AddPartInstance(std::make_shared<UniquePart>(nullptr, false));
        // Kept here, not handed over to the reader, because InitAfterLoading needs these objects
        // again. The reader gets a plain pointer, which stays valid as the vector grows since each
        // object is allocated on its own.
        m_instances.push_back(std::make_unique<PartInstanceSax>(instance, m_read));
        reader.PushTagHandler(m_instances.back().get());
        return true;
    }
    if (tag == "Groups")
    {
        reader.PushTagHandlerHelper(new GroupsSaxRead(platform->GetGroups()));
        return true;
    }
    return false;
}

void PlatformSax::HandleEndTag(std::string const& tag)
{
    // An object made for writing has no common reader.
    if (m_common != nullptr)
        m_common->HandleEndTag(tag);
}

void PlatformSax::InitAfterLoading()
{
    for (auto const& instance : m_instances)
        instance->ResolveStl();
}

// The call stands before "&& ok" in each step, so writing goes on after a failure and start tags
// still get their end tags. The result is false if any step failed.
bool PlatformSax::Write(MSAXWriter& writer) const
{
    Platform const* platform = GetPersistedObject();
    bool ok = writer.RegisterReference(platform);
    ObjectSaxWrite common(platform);
    // Copies the write context into the base part of the common writer, which was constructed from
    // the platform alone.
    static_cast<QRXFileContextWrite&>(common) = m_write;
    ok = common.Write(writer) && ok;
    if (platform->HasMachine())
    {
        IMachineParameters const& machine = *platform->GetMachine();
        std::unique_ptr<ISAXPersistHelper> persister(machine.CreateSaxHandler());
        ok = writer.WriteStartTag("Machine") && ok;
        ok = persister->Write(writer) && ok;
        ok = writer.WriteEndTag("Machine") && ok;
    }
    for (auto const& instance : platform->GetPartInstanceList())
    {
        std::shared_ptr<UniquePart> const& part = instance->GetUniquePart();
        // An instance whose part has a slice stack is written as PartSlices; one with no part at
        // all becomes Part. HandleTag reads both in the same way.
        char const* tag = part != nullptr && part->GetSliceStack() != nullptr ? "PartSlices" : "Part";
        ok = writer.WriteStartTag(tag) && ok;
        ok = PartInstanceSax(instance.get(), m_write).Write(writer) && ok;
        ok = writer.WriteEndTag(tag) && ok;
    }
    // Without groups the element is left out altogether.
    if (!platform->GetGroups().GetGroups().empty())
    {
        ok = writer.WriteStartTag("Groups") && ok;
        ok = GroupsSaxWrite(platform->GetGroups()).Write(writer) && ok;
        ok = writer.WriteEndTag("Groups") && ok;
    }
    return ok;
}

bool GroupsSaxWrite::Write(MSAXWriter& writer) const
{
    bool ok = true;
    for (auto const& group : m_groups.GetGroups())
    {
        ok = writer.WriteStartTag("Group") && ok;
        ok = writer.WriteAttribute("GroupID", group->GetIdentifier()) && ok;
        ok = writer.WriteAttribute("GroupName", group->GetName()) && ok;
        ok = writer.WriteEndTag("Group") && ok;
    }
    return ok;
}

bool GroupsSaxRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    if (tag != "Group")
        return false;
    std::string const identifier = reader._GetAttribute("GroupID");
    // The identifier is required, and a group without one is declined. The name is passed on as
    // found.
    if (identifier.empty())
        return false;
    m_groups.AddGroup(identifier, reader._GetAttribute("GroupName"));
    return true;
}

} // namespace TrevAM
