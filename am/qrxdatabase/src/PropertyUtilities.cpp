/*
 * Moves property sets between objects and an external store, keyed by the object's global GUID
 * text. Extraction merges the sets of platforms and instances into the store, and merging goes the
 * other way; both walk down from database to platform to instance. A database contributes no set
 * of its own. Objects without an ID card have no key and are passed over.
 */
#include "am/qrxdatabase/PropertyUtilities.h"

#include "am/common/objects/ExternalProperties.h"
#include "am/common/objects/IDCard.h"
#include "am/common/objects/Object.h"
#include "am/qrxdatabase/Database.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"

namespace TrevAM::PropertyUtlities
{
namespace
{

/// The store key of an object: its global GUID text; empty for an object without a card.
std::string KeyOf(Object const& object)
{
    IDCard const* card = object.GetIDCard();
    return card ? GetStringIDGlobal(*card) : std::string();
}

void Extract(Object const& object, DatabaseExternalProperties& store)
{
    std::string const key = KeyOf(object);
    PersistentProperties const* own = object.GetQRXProperties();
    // An empty key would make all objects without a card share one set.
    if (key.empty() || !own)
        return;
    if (ExternalProperties* set = store.GetProperties(key, true))
        set->MergeWithProperties(*own, true);
}

/// True when the store held a set for the object (merged when the object has a set of its own).
bool Merge(DatabaseExternalProperties const& store, Object& object)
{
    std::string const key = KeyOf(object);
    if (key.empty())
        return false;
    ExternalProperties const* set = store.GetProperties(key);
    if (!set)
        return false;
    if (PersistentProperties* own = object.GetQRXProperties())
        own->MergeWithProperties(*set, true);
    // The result is true even for an object without a set of its own, so a platform in that state
    // still passes the merge on to its instances.
    return true;
}

} // namespace

void PropertyExtractor::ExtractProperties(PartInstance const& instance,
                                          DatabaseExternalProperties& store) const
{
    Extract(instance, store);
}

void PropertyExtractor::ExtractProperties(Platform const& platform, DatabaseExternalProperties& store) const
{
    Extract(platform, store);
    // Instances are extracted whether or not the platform itself had a key or a set.
    for (auto const& instance : platform.GetPartInstanceList())
        if (instance)
            ExtractProperties(*instance, store);
}

void PropertyExtractor::ExtractProperties(Database const& database, DatabaseExternalProperties& store) const
{
    for (auto const& platform : database.m_platforms)
        if (platform)
            ExtractProperties(*platform, store);
}

void PropertyMerge::MergeProperties(DatabaseExternalProperties const& store, PartInstance& instance) const
{
    Merge(store, instance);
}

void PropertyMerge::MergeProperties(DatabaseExternalProperties const& store, Platform& platform) const
{
    // The platform's entry decides for its instances: if the store has none for the platform, sets
    // stored for its instances are not merged here.
    if (!Merge(store, platform))
        return;
    for (auto const& instance : platform.GetPartInstanceList())
        if (instance)
            MergeProperties(store, *instance);
}

void PropertyMerge::MergeProperties(DatabaseExternalProperties const& store, Database& database) const
{
    for (auto const& platform : database.m_platforms)
        if (platform)
            MergeProperties(store, *platform);
}

} // namespace TrevAM::PropertyUtlities
