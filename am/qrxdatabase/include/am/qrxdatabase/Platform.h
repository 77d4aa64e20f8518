#pragma once

#include "am/common/objects/Object.h"
#include "fileio/sax/ISAXPersist.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

class MStlBase;

namespace TrevAM
{

class IMachineParameters;
class PartInstance;
class Platform;
class UniquePart;

/// A named set of part instances of one platform. Membership lives in the instances' properties: a
/// boolean property keyed by the group's identifier, true and not marked deleted.
class Group
{
public:
    /// A new identifier: the text of a random GUID in braces.
    explicit Group(Platform* platform);
    Group(Platform* platform, std::string const& identifier, std::string const& name);
    virtual ~Group() = default;

    void AddPart(PartInstance* instance);
    /// Erases the membership property.
    void RemovePart(PartInstance* instance);
    /// Appends the members in platform order (the vector is not cleared).
    void GetParts(std::vector<PartInstance*>& out) const;
    std::string const& GetIdentifier() const { return m_identifier; }
    std::string const& GetName() const { return m_name; }
    void SetName(std::string const& name) { m_name = name; }

private:
    Platform* m_platform;
    std::string m_identifier;
    std::string m_name;
};

/// The groups of one platform, in insertion order.
class Groups
{
public:
    explicit Groups(Platform* platform) : m_platform(platform) {}
    virtual ~Groups();
    Groups(Groups const&) = delete;
    Groups& operator=(Groups const&) = delete;

    std::shared_ptr<Group> AddGroup();
    std::shared_ptr<Group> AddGroup(std::string const& identifier, std::string const& name);
    /// Erases the first element holding the group; the members' properties stay.
    void RemoveGroup(Group* group);
    std::vector<std::shared_ptr<Group>> const& GetGroups() const { return m_groups; }

private:
    Platform* m_platform;
    std::vector<std::shared_ptr<Group>> m_groups;
};

/// One build platform: the ordered part instances, the machine and the groups. "ObjectType" =
/// "TypePlatform". One thread at a time.
class Platform : public Object, public ISAXReference
{
public:
    using PartInstances = std::vector<std::shared_ptr<PartInstance>>;
    using UniquePartSet = std::set<std::shared_ptr<UniquePart>, std::owner_less<std::shared_ptr<UniquePart>>>;
    using ConstUniquePartSet =
        std::set<std::shared_ptr<UniquePart const>, std::owner_less<std::shared_ptr<UniquePart const>>>;

    Platform();
    /// Removes the instances from the back, then the groups, then the machine.
    ~Platform() override;
    Platform(Platform const&) = delete;
    Platform& operator=(Platform const&) = delete;

    /// Removes every instance from the back; groups and machine stay.
    void Clear();
    /// Stores a clone of the parameters; null stores the installed factory's default.
    void InitMachine(std::shared_ptr<IMachineParameters> parameters);
    bool HasMachine() const { return m_machine != nullptr; }
    std::shared_ptr<IMachineParameters> const& GetMachine() const { return m_machine; }

    /// A new instance of the unique part (null refused: null result, nothing added).
    PartInstance* AddPartInstance(std::shared_ptr<UniquePart> part);
    void AddPartInstance(std::shared_ptr<UniquePart> part, unsigned long count);
    /// A new instance of a new unique part around the mesh (not owned).
    PartInstance* AddPartInstance(MStlBase* mesh);
    void AddPartInstance(MStlBase* mesh, unsigned long count);
    void RemovePartInstance(PartInstance* instance);
    void RemovePartInstancesOf(MStlBase* mesh);

    std::size_t GetNumPartInstances() const { return m_partInstances.size(); }
    std::size_t GetNumPartInstancesOf(MStlBase const* mesh) const;
    /// 0-based index, -1 when not listed.
    long GetPartIndex(PartInstance const* instance) const;
    void GetStls(std::set<MStlBase*>& out) const;
    bool AllInstancesAreValid() const;
    void GetPartInstances(PartInstances& out) const { out = m_partInstances; }
    void GetPartInstancesOf(PartInstances& out, MStlBase const* mesh) const;
    PartInstances const& GetPartInstanceList() const { return m_partInstances; }
    void AddAllUniquePartsToSet(UniquePartSet& set) const;
    void AddAllUniquePartsToSet(ConstUniquePartSet& set) const;
    /// The unique parts of the instances, each once, in platform order.
    void GetAllUniqueParts(std::vector<std::shared_ptr<UniquePart>>& out) const;
    void GetAllUniqueParts(std::vector<std::shared_ptr<UniquePart const>>& out) const;

    /// Each instance takes its mesh's name (empty for an unnamed mesh); one without a mesh keeps its own.
    void SetNamesOfPartInstancesToNameOfTheirStl();
    /// Duplicate names get "_1", "_2", ... appended so that every name is unique.
    void GenerateUniqueNames();

    Groups& GetGroups() { return *m_groups; }
    Groups const& GetGroups() const { return *m_groups; }

    void _OnQueryQRXFeatures(QRXFeatures& features) const override;

protected:
    /// The factory of instances.
    virtual std::shared_ptr<PartInstance> _CreatePart(std::shared_ptr<UniquePart> part);

private:
    PartInstances m_partInstances;
    std::shared_ptr<IMachineParameters> m_machine;
    std::unique_ptr<Groups> m_groups;
};

bool operator==(std::shared_ptr<PartInstance> const& held, PartInstance const* instance);

} // namespace TrevAM
