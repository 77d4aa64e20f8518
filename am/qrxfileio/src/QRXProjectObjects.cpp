/*
 * Wraps slice stacks, unique parts and platforms as project objects, so that a project file can be
 * written from them and read back into them. For writing, WriteContent hands the held object to
 * its persister. For reading, a handler's _CreateObject makes an empty object, pushes its wrapper
 * and gives the reader a tag handler that fills that same object as the following tags arrive.
 * Slice stacks and platforms are raw pointers with an ownership flag, while unique parts are
 * shared.
 */
#include "am/qrxfileio/QRXProjectObjects.h"

#include "am/qrxdatabase/Platform.h"
#include "am/qrxdatabase/UniquePart.h"
#include "am/qrxfileio/QRXObjectPersisters.h"
#include "fileio/sax/MSAXReader.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "triangles/io/project/TrevSaxProject.h"

namespace TrevAM
{

SaxProjectObjectSliceStack::SaxProjectObjectSliceStack(M2DSliceStack* stack, bool owned)
    : ISaxProjectObject("SliceStack", nullptr), m_stack(stack), m_owned(owned)
{
}

SaxProjectObjectSliceStack::~SaxProjectObjectSliceStack()
{
    if (m_owned)
        delete m_stack;
}

bool SaxProjectObjectSliceStack::WriteContent(MSAXWriter& writer) const
{
    MSaxM2DSliceStack persister(m_stack);
    persister.m_options = m_options;
    return persister.Write(writer);
}

// With release set, the wrapper gives up the delete: the flag is cleared but the pointer stays, so
// later calls still return the same stack.
M2DSliceStack* SaxProjectObjectSliceStack::GetStack(bool release)
{
    if (release)
        m_owned = false;
    return m_stack;
}

SaxProjectObjectUniquePart::SaxProjectObjectUniquePart(std::shared_ptr<UniquePart> part,
                                                       QRXFileContextWrite const& context, QRXSideFiles* sideFiles)
    : ISaxProjectObject("UniquePart", nullptr), m_part(std::move(part)), m_context(context), m_sideFiles(sideFiles)
{
}

SaxProjectObjectUniquePart::~SaxProjectObjectUniquePart() = default;

bool SaxProjectObjectUniquePart::WriteContent(MSAXWriter& writer) const
{
    return UniquePartSaxWrite(m_part.get(), m_context, m_sideFiles).Write(writer);
}

// The release flag has no use here, because the returned shared_ptr keeps the part alive on its
// own.
std::shared_ptr<UniquePart> SaxProjectObjectUniquePart::GetUniquePart(bool)
{
    return m_part;
}

SaxProjectObjectPlatform::SaxProjectObjectPlatform(Platform* platform, bool owned, QRXFileContextWrite const& context)
    : ISaxProjectObject("Platform", nullptr), m_platform(platform), m_owned(owned), m_write(context)
{
}

// Sets m_read and leaves m_write at its default, so WriteContent on a platform built this way runs
// with a default write context.
SaxProjectObjectPlatform::SaxProjectObjectPlatform(Platform* platform, bool owned, QRXFileContextRead const& context)
    : ISaxProjectObject("Platform", nullptr), m_platform(platform), m_owned(owned), m_read(context)
{
}

SaxProjectObjectPlatform::~SaxProjectObjectPlatform()
{
    if (m_owned)
        delete m_platform;
}

bool SaxProjectObjectPlatform::WriteContent(MSAXWriter& writer) const
{
    return PlatformSax(m_platform, m_write).Write(writer);
}

Platform* SaxProjectObjectPlatform::GetPlatform(bool release)
{
    if (release)
        m_owned = false;
    return m_platform;
}

// Deletes the old platform only if it is owned and differs from the new one. Passing the held
// pointer again just changes the ownership flag; a delete in that case would leave m_platform
// dangling.
void SaxProjectObjectPlatform::SetPlatform(Platform* platform, bool owned)
{
    if (m_owned && m_platform != platform)
        delete m_platform;
    m_platform = platform;
    m_owned = owned;
}

bool SaxProjectObjectHandlerSliceStack::_CreateObject(MSAXReader& reader) const
{
    auto* stack = new M2DSliceStack();
    auto object = std::make_shared<SaxProjectObjectSliceStack>(stack, true);
    reader.PushTagHandlerHelper(new MSaxM2DSliceStack(stack));
    _PushObject(object);
    return true;
}

SaxProjectObjectHandlerUniquePart::SaxProjectObjectHandlerUniquePart(QRXFileContextRead const& context,
                                                                     std::vector<std::string> const* chain)
    : ISaxProjectObjectHandler("UniquePart"), m_context(context), m_chain(chain)
{
}

// The same part goes to m_created, to the context's lists where those are given, to the wrapper
// and to the tag handler, so what the handler fills in later is seen through each of them.
bool SaxProjectObjectHandlerUniquePart::_CreateObject(MSAXReader& reader) const
{
    // No mesh until the file gives one: a part whose data lies in another file stays empty and is left out.
    auto part = std::make_shared<UniquePart>(nullptr, false);
    m_created.push_back(part);
    if (m_context.uniqueParts.known != nullptr)
        m_context.uniqueParts.known->push_back(part);
    if (m_context.uniqueParts.read != nullptr)
        m_context.uniqueParts.read->push_back(part);
    _PushObject(std::make_shared<SaxProjectObjectUniquePart>(part, QRXFileContextWrite()));
    reader.PushTagHandlerHelper(new UniquePartSaxRead(part, m_context, m_chain, &m_ids));
    return true;
}

bool SaxProjectObjectHandlerPlatform::_CreateObject(MSAXReader& reader) const
{
    auto* platform = new Platform();
    auto object = std::make_shared<SaxProjectObjectPlatform>(platform, true, m_context);
    _PushObject(object);
    reader.PushTagHandlerHelper(new PlatformSax(platform, m_context));
    return true;
}

} // namespace TrevAM
