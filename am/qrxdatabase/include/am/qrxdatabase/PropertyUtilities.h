#pragma once

namespace TrevAM
{

class Database;
class DatabaseExternalProperties;
class PartInstance;
class Platform;

/// Moving the property sets of platforms and part instances to an external-properties store keyed by
/// each object's global GUID text, and back. Unique parts take no part in the exchange.
namespace PropertyUtlities
{

/// Copies property sets into a store.
class PropertyExtractor
{
public:
    PropertyExtractor() = default;

    /// Merges the instance's set, overwriting, into the store's set of its global GUID, which is made
    /// (or revived) when absent.
    void ExtractProperties(PartInstance const& instance, DatabaseExternalProperties& store) const;
    /// The platform's own set, then every instance of the platform in order.
    void ExtractProperties(Platform const& platform, DatabaseExternalProperties& store) const;
    /// Every platform of the database in list order.
    void ExtractProperties(Database const& database, DatabaseExternalProperties& store) const;
};

/// Copies property sets from a store back into the objects.
class PropertyMerge
{
public:
    PropertyMerge() = default;

    /// Merges, overwriting, the store's set of the instance's global GUID into the instance's set;
    /// without such a set nothing changes.
    void MergeProperties(DatabaseExternalProperties const& store, PartInstance& instance) const;
    /// Without a set for the platform nothing changes, not even its instances. Otherwise the
    /// platform's set is merged, then every instance in order.
    void MergeProperties(DatabaseExternalProperties const& store, Platform& platform) const;
    /// Every platform of the database in list order.
    void MergeProperties(DatabaseExternalProperties const& store, Database& database) const;
};

} // namespace PropertyUtlities
} // namespace TrevAM
