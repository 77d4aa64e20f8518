#pragma once

#include "am/common/properties/PersistentProperties.h"
#include "am/common/properties/PropertyValueEncodings.h"
#include "fileio/sax/ISAXPersist.h"

#include <memory>
#include <string>
#include <vector>

class PersistentPropertiesSax;

namespace TrevAM
{

class SubProperties;

/// A property set that belongs to the object(s) whose GUID text is its id. The id is not part of
/// the set's persisted form: files carry it as the key or "ID" of the enclosing element. Equality
/// compares the sets only.
class ExternalProperties : public PersistentProperties
{
public:
    ExternalProperties() = default;
    /// The GUID text of the object(s) the set belongs to.
    std::string const& GetID() const { return m_id; }
    void SetID(std::string id) { m_id = std::move(id); }
    bool operator==(ExternalProperties const& other) const
    {
        return static_cast<PersistentProperties const&>(*this) == other;
    }

    /// Pushes this set into the objects whose revision, then whose global id, is the id
    /// (Object::SetExternalProperties with `overwrite`). An id that is no GUID reaches nobody.
    void UpdateObject(bool overwrite) const;
    /// Merges the own properties of the same objects into this set.
    void UpdateWithObjectProperties(bool overwrite);
    /// See the free functions of that name.
    SubProperties* GetSubProperties(std::string const& name, bool create);
    SubProperties const* GetSubProperties(std::string const& name) const;

private:
    std::string m_id;
};

/// A nested property set, the value of a named property; its id stays empty.
class SubProperties : public ExternalProperties
{
};

/// The value of the first entry `name` of `set` when it is a "SubProperties" property: a deleted one
/// is revived with `create` (null without); without such an entry `create` adds one after the
/// entries of the name.
SubProperties* GetSubProperties(PersistentProperties& set, std::string const& name, bool create);
/// The value of the first entry `name` when it is a "SubProperties" property that is not deleted.
SubProperties const* GetSubProperties(PersistentProperties const& set, std::string const& name);
/// Erases every entry `name` (not a deletion mark).
void RemoveSubProperties(PersistentProperties& set, std::string const& name);
/// Kept for callers that register creators explicitly; the creators of this library register
/// themselves when it loads.
void RegisterPropertyCreators();

/// The store of external properties: one "ExternalProperties" entry per object id (GUID text).
class DatabaseExternalProperties
{
public:
    /// The entries by object id.
    class Database : public PersistentProperties
    {
    public:
        /// True when the store has no entry at all (deleted ones count).
        bool IsEmpty() const { return GetEntries().empty(); }
    };

    DatabaseExternalProperties() = default;
    ~DatabaseExternalProperties() = default;

    /// The set of `id` when present and not deleted; with `create` a deleted one is revived or a new
    /// one added (its id set); null otherwise.
    ExternalProperties* GetProperties(std::string const& id, bool create);
    ExternalProperties const* GetProperties(std::string const& id) const;
    bool HasProperties(std::string const& id) const;
    /// Appends the id of every entry, deleted ones included, in key order (not cleared first).
    void GetAllProperties(std::vector<std::string>& ids) const;
    /// UpdateObject of every set (deleted ones included), in key order.
    void UpdateObjects(bool overwrite) const;
    void MergeWithObjectProperties(bool overwrite) const { UpdateObjects(overwrite); }
    /// UpdateWithObjectProperties of every set.
    void UpdateWithObjectProperties(bool overwrite);

    /// Writes the store as an external-property file (plain UTF-8 XML, root "ExternalPropertyFile",
    /// one "Properties" element with attribute "ID" per entry in byte-wise key order). Atomic: false
    /// when the file cannot be written or closed (the target then keeps what it held).
    bool Save(std::string const& path) const;
    /// Reads such a file into the store (not cleared first: sets read are added to). False on a
    /// file error; entries read until then stay.
    bool Load(std::string const& path);
    /// True when the file parses and holds at least one "Properties" element.
    static bool IsValidPropertyFile(std::string const& path);

    Database& GetDatabase() { return m_database; }
    Database const& GetDatabase() const { return m_database; }

private:
    Database m_database;
};

/// The structured-file persister of a store, also used where a project embeds the store.
class DatabaseExternalPropertiesSax : public ISAXPersistHelper
{
public:
    /// `store` is not owned and must outlive the persister.
    explicit DatabaseExternalPropertiesSax(DatabaseExternalProperties* store);
    ~DatabaseExternalPropertiesSax() override;
    /// "Properties" (id from the attribute "ID"), "ID" inside "Properties" and "Property" inside a
    /// "Properties" whose id is known. Properties of a "Properties" element without an id are
    /// passed over, never added to the previous set.
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool Write(MSAXWriter& writer) const override;

private:
    void _StartSet(std::string const& id);

    ExternalProperties* m_current = nullptr;
    DatabaseExternalProperties* m_store;
    std::unique_ptr<PersistentPropertiesSax> m_propertyReader;
};

/// Root handler that only notes whether a "Properties" element occurs.
class DatabaseExternalPropertiesSaxValidityCheck : public ISAXPersistHelper
{
public:
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    bool IsValidFile() const { return m_found; }

private:
    bool m_found = false;
};

} // namespace TrevAM

template <> std::string GetTypeOfProperty<TrevAM::ExternalProperties>(TrevAM::ExternalProperties const&);
template <> std::string GetTypeOfProperty<TrevAM::SubProperties>(TrevAM::SubProperties const&);
/// The set's properties in the attribute form; reports success whatever the set's write gave.
bool WriteValueOfProperty(TrevAM::ExternalProperties const& value, MSAXWriter& writer);
/// Hands the reader a set reader over `value`; read properties are added to it.
bool HandleValueOfProperty(TrevAM::ExternalProperties& value, MSAXReader& reader);
/// The set's undo form.
bool WriteValueOfProperty(TrevAM::ExternalProperties const& value, MFile& file);
/// Clears the set and reads its undo form.
bool ReadValueOfProperty(TrevAM::ExternalProperties& value, MFile& file);
