#pragma once
// The persisters of the content of QRX project objects: platforms with machine, part instances and groups,
// unique parts with their shape or their own file.

#include "am/common/objects/ObjectPersistence.h"
#include "am/common/objects/QRXFileContexts.h"
#include "fileio/sax/MSAXPersistHelper.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TrevAM
{

class Groups;
class PartInstance;
class Platform;
class QRXSideFiles;
class UniquePart;

/// A part instance: common object part, "UniquePart" (an internal reference, or GUIDs and name) and
/// "Position".
class PartInstanceSax : public MSAXPersistHelper<PartInstance>
{
public:
    PartInstanceSax(PartInstance* instance, QRXFileContextWrite const& context);
    PartInstanceSax(PartInstance* instance, QRXFileContextRead const& context);
    ~PartInstanceSax() override;
    /// Throws TrevSDK::FileIO::MSAXError::MGenericRead for a "Position" that is not a finite matrix.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    void ResolveReferences(MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;
    /// Sets the unique part found by internal reference, revision GUID or global GUID among the context's
    /// known unique parts; else leaves an unresolved reference on the instance.
    void ResolveStl();

private:
    QRXFileContextWrite m_write;
    QRXFileContextRead m_read;
    std::unique_ptr<ObjectSaxRead> m_common;
    UniquePart* m_internal = nullptr;
    bool m_internalResolved = false;
    unsigned m_internalId = 0;
    bool m_hasInternalId = false;
    std::string m_revisionGuid;
    std::string m_globalGuid;
    std::string m_name;
};

/// A platform: common object part, "Machine", one "Part" or "PartSlices" per instance and "Groups".
class PlatformSax : public MSAXPersistHelper<Platform>
{
public:
    PlatformSax(Platform* platform, QRXFileContextWrite const& context);
    PlatformSax(Platform* platform, QRXFileContextRead const& context);
    ~PlatformSax() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    /// Resolves the unique part of every instance read, in the order read.
    void InitAfterLoading() override;
    bool Write(MSAXWriter& writer) const override;

private:
    QRXFileContextWrite m_write;
    QRXFileContextRead m_read;
    std::unique_ptr<ObjectSaxRead> m_common;
    std::vector<std::unique_ptr<PartInstanceSax>> m_instances;
};

/// Writes a unique part: common object part and "Shape", or only "Path" of its own file.
class UniquePartSaxWrite : public MSAXPersistHelper<UniquePart>
{
public:
    /// `sideFiles` (may be null: the part file is written straight to its name) collects the part files of
    /// one save.
    UniquePartSaxWrite(UniquePart const* part, QRXFileContextWrite const& context, QRXSideFiles* sideFiles);
    /// False when the element, the shape or the part's own file could not be written.
    bool Write(MSAXWriter& writer) const override;

private:
    bool _WriteOwnFile(MSAXWriter& writer) const;

    QRXFileContextWrite m_context;
    QRXSideFiles* m_sideFiles;
};

/// Reads a unique part: common object part, "Shape", or "Path" naming a part file beside the project.
class UniquePartSaxRead : public ISAXPersistHelper
{
public:
    /// `ids` (not owned, may be null): the ids of the unique parts of the file read so far; a part given
    /// an id that another has throws MSAXError::MGenericRead, since references to it would be ambiguous.
    UniquePartSaxRead(std::shared_ptr<UniquePart> part, QRXFileContextRead const& context,
                      std::vector<std::string> const* chain, std::set<unsigned>* ids = nullptr);
    /// Throws TrevSDK::FileIO::MSAXError::MGenericRead for a "Path" that is absolute or leaves the folder,
    /// names a file already being read up the chain (or nests deeper than 16), or cannot be read.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    ISAXReference* GetObjectReference() override;
    void SetObjectId(unsigned id) override;

private:
    void _ReadPartFile(std::string path);

    std::shared_ptr<UniquePart> m_part;
    QRXFileContextRead m_context;
    std::vector<std::string> const* m_chain;
    std::set<unsigned>* m_ids;
    ObjectSaxRead m_common;
};

/// "Group" elements with "GroupID" and "GroupName".
class GroupsSaxWrite : public ISAXPersistHelper
{
public:
    explicit GroupsSaxWrite(Groups const& groups) : m_groups(groups) {}
    bool Write(MSAXWriter& writer) const override;

private:
    Groups const& m_groups;
};

class GroupsSaxRead : public ISAXPersistHelper
{
public:
    explicit GroupsSaxRead(Groups& groups) : m_groups(groups) {}
    /// Adds a group for each "Group" with a non-empty "GroupID"; other tags are not handled.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Groups& m_groups;
};

} // namespace TrevAM
