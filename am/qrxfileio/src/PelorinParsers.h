#pragma once
// The element readers of a Pelorin project file: meshes, platforms (data sets, and the older "Platform"
// layout) and the part instances on them.

#include "fileio/sax/MSAXPersistHelper.h"

#include <string>

class MSAXReader;
class MStlBase;

namespace TrevAM
{

class Database;
class PartInstance;
class Platform;
class UniquePart;

/// The children of "Stl": label, mesh, its identity card and the common object data. The reader's
/// identifiers of the element stand for the mesh, which part instances name by that number.
class UniquePartParser : public MSAXPersistHelper<MStlBase>
{
public:
    UniquePartParser(UniquePart& part, bool structureOnly);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    void InitAfterLoading() override;

private:
    UniquePart& m_part;
    bool m_structureOnly;
};

/// The children of a data set's "Part": the link to its mesh (by identifier, revision, global identity
/// or name), its position, identity and common object data. Without a mesh found the instance keeps a
/// reference to the unique part it names.
class PartCopyParser : public MSAXPersistHelper<PartInstance>
{
public:
    PartCopyParser(PartInstance& instance, Database& database);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    void InitAfterLoading() override;

private:
    Database& m_database;
    unsigned m_meshId = 0;
    bool m_hasMeshId = false;
    MStlBase* m_mesh = nullptr;
    std::string m_revisionGuid;
    std::string m_globalGuid;
    std::string m_name;
};

/// The children of a data set: its objects (parts and machine) and properties.
class PlatformParser : public MSAXPersistHelper<Platform>
{
public:
    PlatformParser(Platform& platform, Database& database);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Database& m_database;
};

/// The children of a "Part" of the older layout: the mesh identifier and the position.
class PartCopyParserOld : public MSAXPersistHelper<PartInstance>
{
public:
    PartCopyParserOld(PartInstance& instance, Database& database);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void ResolveReferences(MSAXReader& reader) override;
    void InitAfterLoading() override;

private:
    unsigned m_meshId = 0;
    bool m_hasMeshId = false;
    MStlBase* m_mesh = nullptr;
};

/// The children of the older "Platform": scene, machine and parts.
class PlatformParserOld : public MSAXPersistHelper<Platform>
{
public:
    PlatformParserOld(Platform& platform, Database& database);
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;

private:
    Database& m_database;
};

} // namespace TrevAM
