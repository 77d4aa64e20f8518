#pragma once

#include "am/common/objects/QRXFeatures.h"

#include <memory>
#include <set>
#include <vector>

class M2DSliceStack;
class MStlBase;

namespace TrevAM
{

class DatabaseExternalProperties;
class IMachineParameters;
class Platform;
class UniquePart;

/// The in-memory build of one project: meshes and slice stacks, unique parts, platforms with their part
/// instances and a store of external properties. Owns what is added to it. One thread at a time.
class Database : public IFeatureQRX3User
{
public:
    /// A held mesh, deleted by the entry only while it owns it.
    class Stl
    {
    public:
        Stl();
        Stl(MStlBase* mesh, bool owns);
        ~Stl();
        Stl(Stl const&) = delete;
        Stl& operator=(Stl const&) = delete;
        /// Deletes the old mesh when owned, then holds the new one.
        void Set(MStlBase* mesh, bool owns);
        /// With `release` the entry stops owning the mesh (the caller takes it over).
        MStlBase* Get(bool release);
        MStlBase const* Get() const { return m_mesh; }
        bool Owns() const { return m_owns; }

    private:
        MStlBase* m_mesh;
        bool m_owns;
    };

    /// A held slice stack, as Stl.
    class SliceStack
    {
    public:
        SliceStack();
        SliceStack(M2DSliceStack* stack, bool owns);
        ~SliceStack();
        SliceStack(SliceStack const&) = delete;
        SliceStack& operator=(SliceStack const&) = delete;
        void Set(M2DSliceStack* stack, bool owns);
        M2DSliceStack* Get(bool release);
        M2DSliceStack const* Get() const { return m_stack; }
        bool Owns() const { return m_owns; }

    private:
        M2DSliceStack* m_stack;
        bool m_owns;
    };

    using UniqueParts = std::vector<std::shared_ptr<UniquePart>>;
    using ConstUniqueParts = std::vector<std::shared_ptr<UniquePart const>>;
    using UniquePartSet = std::set<std::shared_ptr<UniquePart>, std::owner_less<std::shared_ptr<UniquePart>>>;
    using ConstUniquePartSet =
        std::set<std::shared_ptr<UniquePart const>, std::owner_less<std::shared_ptr<UniquePart const>>>;

    Database();
    /// Releases the platforms from the back, then the unique parts from the back, then the external
    /// properties, the default machine, the meshes and the slice stacks.
    ~Database() override;
    Database(Database const&) = delete;
    Database& operator=(Database const&) = delete;

    MStlBase* AddStl();
    MStlBase* AddStl(MStlBase* mesh, bool owns);
    M2DSliceStack* AddSliceStack();
    M2DSliceStack* AddSliceStack(M2DSliceStack* stack, bool owns);

    std::shared_ptr<UniquePart> AddUniquePart();
    std::shared_ptr<UniquePart> AddUniquePart(MStlBase* mesh, bool owns);
    /// Appends the given part; null is refused (empty result, nothing added).
    std::shared_ptr<UniquePart> AddUniquePart(std::shared_ptr<UniquePart> part);

    /// A new platform, given a clone of the default machine parameters when there are any.
    std::shared_ptr<Platform> AddPlatform();
    /// Takes ownership of the platform and appends it. A platform already listed is not added again:
    /// its existing share is returned. Null is refused (empty result).
    std::shared_ptr<Platform> AddPlatform(Platform* platform);
    /// Removes the first element holding the platform and returns it; empty when it is not listed.
    std::shared_ptr<Platform> RemovePlatform(Platform* platform);
    /// A clone of `parameters` becomes the default; null clears it.
    void SetDefaultMachineParameters(IMachineParameters const* parameters);
    std::shared_ptr<IMachineParameters> const& GetDefaultMachineParameters() const
    {
        return m_defaultMachine;
    }

    /// The own unique parts and those of every instance of every platform, each once, in that order (own list,
    /// then the platforms' instances in order).
    void GetAllUniqueParts(UniqueParts& out);
    void GetAllUniqueParts(ConstUniqueParts& out) const;
    void AddAllUniquePartsToSet(UniquePartSet& set);
    void AddAllUniquePartsToSet(ConstUniquePartSet& set) const;
    /// True: the own list becomes the unique parts used by instances; false: the own list is emptied.
    void KeepOwnUniquePartInstances(bool keep);

    /// Links every part instance that holds a unique-part reference to the first unique part of the database
    /// (own list and instances' parts, each once) whose current revision GUID matches the reference, else
    /// whose global GUID matches, and clears its reference. Each part with a "MeshSummary" first gets its
    /// summary graph (once). A GUID text that does not parse matches nothing. Unmatched instances keep
    /// their reference and their previous unique part.
    void ResolveUnresolvedObjects();
    /// Relinks every instance whose unique part borrows its mesh to the first unique part of the own list
    /// that holds the same mesh.
    void ResolveNotOwningUniqueParts();
    /// False as soon as a part instance of any platform holds a unique-part reference.
    bool AllObjectsResolved() const;

    DatabaseExternalProperties& GetExternalProperties() { return *m_externalProperties; }
    DatabaseExternalProperties const& GetExternalProperties() const { return *m_externalProperties; }

    UniqueParts m_uniqueParts;
    std::vector<std::shared_ptr<SliceStack>> m_sliceStacks;
    std::vector<std::shared_ptr<Stl>> m_stls;
    std::vector<std::shared_ptr<Platform>> m_platforms;

protected:
    void _OnAddUsedFeatures(QRXFeatures& features) const override;
    void _OnAddSupportedFeatures(QRXFeatures& features) const override;

private:
    std::unique_ptr<DatabaseExternalProperties> m_externalProperties;
    std::shared_ptr<IMachineParameters> m_defaultMachine;
};

/// True when the pointer holds that very platform.
bool operator==(std::shared_ptr<Platform> const& held, Platform const* platform);

} // namespace TrevAM
