/*
 * Decides which slice stacks the cache of one part accepts, by comparing the key of a stack with
 * the identity of the part or of its meshes. Two flags in the cache's property set steer this:
 * Activated turns acceptance on, and AcceptSubStls switches from the part's own card to the cards
 * of its mesh and assembly components. Because the flags are properties, they are saved and loaded
 * with the cache.
 */
#include "am/qrxdatabase/UniquePartSliceDataCache.h"

#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/AssemblyStlDependency.h"
#include "am/assemblies/AssemblyUtilities.h"
#include "am/common/objects/IDCard.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/qrxdatabase/UniquePart.h"
#include "slices/slicedata/M2DSliceZArea.h"
#include "triangles/data/persistence/MStlIDCard.h"

namespace TrevAM
{

namespace
{
std::string const Activated = "Activated";
std::string const AcceptSubStls = "AcceptSubStls";

// Builds a key for the card with a default z area and compares the ids alone, so differences in
// the other fields of the given key do not matter.
bool Matches(CachedSliceStackKeyInfo const& key, std::string const& cacheType,
             MStlRevisionSystem::MIDCard const& card)
{
    CachedSliceStackKeyInfo own;
    own.Init(cacheType, card, nullptr, M2DSliceZAreaTypeInfo{});
    return key.m_id == own.m_id;
}

// The key names the mesh itself or the mesh of a component of its assembly.
bool MatchesMeshOrComponent(CachedSliceStackKeyInfo const& key, MStlBase const& mesh)
{
    // A mesh without an ID card cannot match.
    auto matchesMesh = [&key](MStlBase const& m) {
        MStlRevisionSystem::MStlIDCard const* card = MStlRevisionSystem::GetIDCard(m);
        return card != nullptr && Matches(key, SliceDataCaching::CacheTypeSlicingStlBase, *card);
    };
    // The mesh itself is tried first; the components are collected just when it does not match.
    if (matchesMesh(mesh))
        return true;
    AssemblyStlDependency const* assembly = AssemblyStlDependency::GetInstance(&mesh, false);
    if (assembly == nullptr)
        return false;
    std::vector<AssemblyComponent const*> components;
    AssemblyUtilities::GetAllComponents(*assembly, components);
    for (AssemblyComponent const* component : components)
        if (MStlBase const* m = component->GetShape().GetStl(); m != nullptr && matchesMesh(*m))
            return true;
    return false;
}
} // namespace

UniquePartSliceDataCache::UniquePartSliceDataCache(UniquePart* owner)
    : DatabaseCachedSliceStacks(false), m_owner(owner)
{
    // The cache is a target from the start but refuses each key until it is activated.
    SetIsTarget(true);
    GetProperties().SetProperty(Activated, false);
}

// Leaves AcceptSubStls alone, so a mode chosen earlier still applies when caching is switched on
// again.
void UniquePartSliceDataCache::ActivateSliceCaching(bool on)
{
    SetIsTarget(true);
    GetProperties().SetProperty(Activated, on);
}

// Activates caching for either value. With on false the cache goes back to matching the part's own
// card; it does not switch off.
void UniquePartSliceDataCache::ActivateSliceCachingSubStls(bool on)
{
    SetIsTarget(true);
    GetProperties().SetProperty(Activated, true);
    GetProperties().SetProperty(AcceptSubStls, on);
}

// A missing flag counts as false, which also covers a property set that was just emptied for
// reading.
bool UniquePartSliceDataCache::_Flag(std::string const& name) const
{
    bool const* value = const_cast<UniquePartSliceDataCache*>(this)->GetProperties().GetProperty<bool>(name);
    return value != nullptr && *value;
}

bool UniquePartSliceDataCache::SliceCachingSubStlsActivated() const
{
    return _Flag(AcceptSubStls);
}

bool UniquePartSliceDataCache::_OnIsSuitedTargetFor(CachedSliceStackKeyInfo const& key) const
{
    if (!_Flag(Activated) || m_owner == nullptr)
        return false;
    std::string const* type =
        key.m_properties.GetProperty<std::string>(SliceDataCaching::PropertyNameCacheType);
    if (type == nullptr)
        return false;
    // The modes exclude each other: with sub meshes accepted, a key of the unique part type is
    // refused, and the other way round.
    if (SliceCachingSubStlsActivated())
    {
        if (*type != SliceDataCaching::CacheTypeSlicingStlBase || m_owner->GetStl() == nullptr)
            return false;
        return MatchesMeshOrComponent(key, *m_owner->GetStl());
    }
    if (*type != SliceDataCaching::CacheTypeSlicingUniquePart || m_owner->GetIDCard() == nullptr)
        return false;
    return Matches(key, SliceDataCaching::CacheTypeSlicingUniquePart, *m_owner->GetIDCard());
}

} // namespace TrevAM
