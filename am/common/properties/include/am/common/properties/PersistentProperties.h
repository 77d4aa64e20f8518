#pragma once

#include "am/common/properties/IPersistentProperty.h"
#include "am/common/properties/PersistentProperty.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

/// Links the library whose loading registers the built-in value creators.
class PersistentPropertiesSimple
{
public:
    /// Does nothing; its call keeps the library linked.
    static void RegisterPropertyCreators();
};

/// The property set objects carry: names mapped to owned, typed values.
///
/// Names ascend byte-wise; entries of one name keep their insertion order and
/// every insertion goes after the existing entries of its name. A name may
/// hold several entries; lookups by name look at its first entry. A value may
/// be marked deleted and still be kept, so that merging carries the removal
/// into another set. The set owns its values; copying clones them. One thread
/// at a time.
class PersistentProperties : public IMergeablePropertyValue
{
public:
    using Entries = std::multimap<std::string, std::unique_ptr<IPersistentProperty>>;

    PersistentProperties();
    PersistentProperties(PersistentProperties const& other);
    PersistentProperties(PersistentProperties&& other) noexcept;
    PersistentProperties& operator=(PersistentProperties const& other);
    PersistentProperties& operator=(PersistentProperties&& other) noexcept;
    ~PersistentProperties() override;

    /// Destroys every value.
    void Clear();
    /// Appends a clone of every entry of `other`, in its order, after the
    /// entries of its name; nothing is merged. Adding a set to itself appends
    /// one copy of each of its entries.
    void Add(PersistentProperties const& other);
    /// The first entry of `name` whose type equals that of `value` takes
    /// `value` and its deleted mark; without such an entry a clone is inserted
    /// after the entries of the name. `value` stays the caller's.
    void AddProperty(std::string const& name, IPersistentProperty const& value);
    /// Every entry of `name` is marked deleted (keepAsDeleted) or destroyed.
    void RemoveProperty(std::string const& name, bool keepAsDeleted);
    /// Destroys every entry marked deleted.
    void PurgeDeletedProperties();
    /// True when the first entry of `name` exists and is not marked deleted.
    bool HasProperty(std::string const& name) const;
    /// Same number of entries and, position by position, equal values; names
    /// and deleted marks are not compared.
    bool operator==(PersistentProperties const& other) const;
    bool operator!=(PersistentProperties const& other) const { return !(*this == other); }

    /// Merges `other` into this set. For each entry of `other`: the first entry
    /// of the name with the same type is the match; with `overwrite` it merges
    /// the other value (nested sets merge recursively, always overwriting),
    /// without it stays untouched; further entries of that name and type are
    /// destroyed; without a match a clone is inserted. Entries this set alone
    /// has stay.
    void MergeWithProperties(PersistentProperties const& other, bool overwrite);
    /// MergeWithProperties when `other` is a set; otherwise nothing.
    void MergeWith(IMergeablePropertyValue const& other, bool overwrite) override;

    /// The first entry of `name` with a PersistentProperty over T takes `value`
    /// and loses its deleted mark; without one a new entry is inserted after
    /// the entries of the name.
    template <class T> void SetProperty(std::string const& name, T const& value);
    /// Without keepExisting the first entry of `name`, whatever its type, is
    /// destroyed. A new default value over T is inserted after the entries of
    /// the name; its value is returned for the caller to fill.
    template <class T> T& _AddProperty(std::string const& name, bool keepExisting);
    /// `out` becomes the values of every entry of `name` that is over T and
    /// not marked deleted, in order.
    template <class T> void GetProperties(std::string const& name, std::vector<T const*>& out) const;
    /// The value of the first entry of `name` when it is over T and not marked
    /// deleted; null otherwise (also for an absent name).
    template <class T> T const* GetProperty(std::string const& name) const;
    template <class T> T* GetProperty(std::string const& name);

    /// Inserts an owned value after the entries of `name`; returns it.
    IPersistentProperty& _InsertProperty(std::string const& name, std::unique_ptr<IPersistentProperty> value);
    /// The first entry of `name` (deleted or not), null when absent.
    IPersistentProperty* _GetFirstProperty(std::string const& name) const;

    /// The entries in their order (names ascending, insertion order within one).
    Entries const& GetEntries() const { return m_properties; }
    /// Removes the entry `position` points at and destroys its value; returns
    /// the position after it.
    Entries::const_iterator _Erase(Entries::const_iterator position);
    std::size_t GetNumProperties() const { return m_properties.size(); }
    bool IsEmpty() const { return m_properties.empty(); }

private:
    Entries m_properties;
};

template <> std::string GetTypeOfProperty<PersistentProperties>(PersistentProperties const&);

/// A nested set: written as its "Property" elements in the attribute form.
bool WriteValueOfProperty(PersistentProperties const& value, MSAXWriter& writer);
/// Hands the reader a set reader over `value`, which the reader owns; read
/// properties are added beside the ones `value` holds. Returns true.
bool HandleValueOfProperty(PersistentProperties& value, MSAXReader& reader);
/// The undo form of the set (see PersistentPropertiesUndoWrite).
bool WriteValueOfProperty(PersistentProperties const& value, MFile& file);
/// Empties `value` and reads the undo form into it.
bool ReadValueOfProperty(PersistentProperties& value, MFile& file);

template <class T> void PersistentProperties::SetProperty(std::string const& name, T const& value)
{
    auto range = m_properties.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (auto* typed = PropertyCast<T>(it->second.get()))
        {
            typed->SetValue(value);
            typed->SetDeleted(false);
            return;
        }
    }
    _InsertProperty(name, std::make_unique<PersistentProperty<T>>(value));
}

template <class T> T& PersistentProperties::_AddProperty(std::string const& name, bool keepExisting)
{
    if (!keepExisting)
    {
        // lower_bound is the earliest inserted entry of the name.
        auto it = m_properties.lower_bound(name);
        if (it != m_properties.end() && it->first == name)
            m_properties.erase(it);
    }
    auto owned = std::make_unique<PersistentProperty<T>>();
    auto* typed = owned.get();
    _InsertProperty(name, std::move(owned));
    return typed->GetValue();
}

template <class T>
void PersistentProperties::GetProperties(std::string const& name, std::vector<T const*>& out) const
{
    out.clear();
    auto range = m_properties.equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
    {
        auto const* typed = PropertyCast<T>(it->second.get());
        if (typed != nullptr && !typed->IsDeleted())
            out.push_back(&typed->GetValue());
    }
}

template <class T> T const* PersistentProperties::GetProperty(std::string const& name) const
{
    auto const* typed = PropertyCast<T>(_GetFirstProperty(name));
    if (typed == nullptr || typed->IsDeleted())
        return nullptr;
    return &typed->GetValue();
}

template <class T> T* PersistentProperties::GetProperty(std::string const& name)
{
    auto* typed = PropertyCast<T>(_GetFirstProperty(name));
    if (typed == nullptr || typed->IsDeleted())
        return nullptr;
    return &typed->GetValue();
}
