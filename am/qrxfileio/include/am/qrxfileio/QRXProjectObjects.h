#pragma once
// The objects of a QRX project file besides the container's meshes: slice stacks, unique parts and
// platforms, and the handlers that create them while a file is read.

#include "am/common/objects/QRXFileContexts.h"
#include "slices/slicedata/M2DSliceStackSax.h"
#include "triangles/io/project/SaxProjectObjects.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class M2DSliceStack;

namespace TrevAM
{

class Platform;
class QRXSideFiles;
class UniquePart;

/// "SliceStack": a slice stack, deleted with the object while owned.
class SaxProjectObjectSliceStack : public ISaxProjectObject
{
public:
    SaxProjectObjectSliceStack(M2DSliceStack* stack, bool owned);
    ~SaxProjectObjectSliceStack() override;
    bool IsValid() const override { return m_stack != nullptr; }
    /// The stack through MSaxM2DSliceStack with the object's options.
    bool WriteContent(MSAXWriter& writer) const override;
    /// The stack; with `release` the caller takes it over.
    M2DSliceStack* GetStack(bool release);
    MSax2DSliceOptions& GetOptions() { return m_options; }

private:
    M2DSliceStack* m_stack;
    bool m_owned;
    MSax2DSliceOptions m_options;
};

/// "UniquePart": a unique part written with a copy of the write context.
class SaxProjectObjectUniquePart : public ISaxProjectObject
{
public:
    /// `sideFiles` (not owned, may be null) collects the unique-part files of one save.
    SaxProjectObjectUniquePart(std::shared_ptr<UniquePart> part, QRXFileContextWrite const& context,
                               QRXSideFiles* sideFiles = nullptr);
    ~SaxProjectObjectUniquePart() override;
    bool IsValid() const override { return m_part != nullptr; }
    bool WriteContent(MSAXWriter& writer) const override;
    /// The unique part; `release` is accepted for symmetry, the part is shared.
    std::shared_ptr<UniquePart> GetUniquePart(bool release = false);
    QRXFileContextWrite& GetContext() { return m_context; }

private:
    std::shared_ptr<UniquePart> m_part;
    QRXFileContextWrite m_context;
    QRXSideFiles* m_sideFiles;
};

/// "Platform": a platform, deleted with the object while owned.
class SaxProjectObjectPlatform : public ISaxProjectObject
{
public:
    SaxProjectObjectPlatform(Platform* platform, bool owned, QRXFileContextWrite const& context);
    SaxProjectObjectPlatform(Platform* platform, bool owned, QRXFileContextRead const& context);
    ~SaxProjectObjectPlatform() override;
    bool IsValid() const override { return m_platform != nullptr; }
    bool WriteContent(MSAXWriter& writer) const override;
    /// The platform; with `release` the caller takes it over.
    Platform* GetPlatform(bool release);
    /// Replaces the platform, deleting an owned one.
    void SetPlatform(Platform* platform, bool owned);

private:
    Platform* m_platform;
    bool m_owned;
    QRXFileContextWrite m_write;
    QRXFileContextRead m_read;
};

/// Creates "SliceStack" objects: an owned empty stack read by MSaxM2DSliceStack.
class SaxProjectObjectHandlerSliceStack : public ISaxProjectObjectHandler
{
public:
    SaxProjectObjectHandlerSliceStack() : ISaxProjectObjectHandler("SliceStack") {}

protected:
    bool _CreateObject(MSAXReader& reader) const override;
};

/// Creates "UniquePart" objects: a new empty unique part, listed in the handler and in the context's known
/// and read lists.
class SaxProjectObjectHandlerUniquePart : public ISaxProjectObjectHandler
{
public:
    /// `chain` (not owned, may be null): the project files being read, outermost first, for the part files
    /// named by "Path".
    explicit SaxProjectObjectHandlerUniquePart(QRXFileContextRead const& context,
                                               std::vector<std::string> const* chain = nullptr);
    std::vector<std::shared_ptr<UniquePart>> const& GetCreated() const { return m_created; }

protected:
    bool _CreateObject(MSAXReader& reader) const override;

private:
    QRXFileContextRead m_context;
    std::vector<std::string> const* m_chain;
    mutable std::vector<std::shared_ptr<UniquePart>> m_created;
    mutable std::set<unsigned> m_ids; ///< the ids the unique parts were given, for telling a repeated one
};

/// Creates "Platform" objects: a new owned platform read by PlatformSax.
class SaxProjectObjectHandlerPlatform : public ISaxProjectObjectHandler
{
public:
    explicit SaxProjectObjectHandlerPlatform(QRXFileContextRead const& context)
        : ISaxProjectObjectHandler("Platform"), m_context(context)
    {
    }

protected:
    bool _CreateObject(MSAXReader& reader) const override;

private:
    QRXFileContextRead m_context;
};

} // namespace TrevAM
