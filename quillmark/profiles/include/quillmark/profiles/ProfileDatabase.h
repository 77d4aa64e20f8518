#pragma once
// The editable profile database: per described group a default profile and,
// in multi-profile groups, named profiles, each with a value per parameter.
// Not synchronised: used from one thread.

#include "app/frameworkqt/ProfileParameters.h"
#include "quillmark/profiles/MetaParameters.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ProfileParameters
{

using Listener = std::function<void()>;

/// Something whose validity is cached or computed and passed upward.
class IValidatable
{
public:
    virtual ~IValidatable() = default;
    /// Re-checks and passes a change on to the parent.
    virtual void Validate() = 0;
    /// The current validity.
    virtual bool IsValid() const = 0;
};

/// The parent link and validity listener of composites, lists and groups.
class ValidatableParent
{
public:
    explicit ValidatableParent(IValidatable* parent) : m_parent(parent) {}
    virtual ~ValidatableParent() = default;
    /// Replaces the listener called by each Validate().
    void SetValidityChangedListener(Listener listener) { m_validityChangedListener = std::move(listener); }

protected:
    void _NotifyAndPassUp()
    {
        if (m_validityChangedListener)
            m_validityChangedListener();
        if (m_parent)
            m_parent->Validate();
    }

    IValidatable* m_parent;             ///< not owned
    Listener m_validityChangedListener; ///< empty at creation
};

/// An entry of a profile: leaf, composite or list.
class IEntry : public virtual IValidatable
{
public:
    /// A deep copy under `parent` (no listeners are copied).
    virtual std::unique_ptr<IEntry> Clone(IValidatable& parent) const = 0;
    /// Gives every value its default.
    virtual void ResetToDefault() = 0;
    /// The described element name.
    virtual std::string const& GetName() const = 0;
};

/// An entry over its description, which outlives it.
template <class Meta> class Entry : public IEntry
{
public:
    explicit Entry(Meta const& meta) : m_meta(meta) {}
    Meta const& GetMeta() const { return m_meta; }
    std::string const& GetName() const override { return m_meta.m_name; }

protected:
    Meta const& m_meta;
};

/// An element of the profile file that the description does not name, kept
/// so it is written back (its attributes are not kept).
class RawXml
{
public:
    RawXml() = default;
    RawXml(std::string tag, std::string text) : m_tag(std::move(tag)), m_text(std::move(text)) {}
    RawXml(RawXml const& other);
    RawXml& operator=(RawXml const&) = delete;

    std::string m_tag;                               ///< element name
    std::string m_text;                              ///< element text
    std::vector<std::unique_ptr<RawXml>> m_children; ///< child elements in order
};

/// One parameter value.
class Leaf : public Entry<MetaParameters::Leaf>
{
public:
    Leaf(MetaParameters::Leaf const& meta, IValidatable& parent) : Entry(meta), m_parent(parent) {}

    /// Whether the value is valid for its type and limits. A Double or Int
    /// value must be one finite number (blanks around it aside) within the
    /// inclusive limits, an Int a whole number; other types are always valid.
    bool _CheckIsValid() const;
    /// Sets the cached flag from _CheckIsValid() without passing it on.
    void InitValidity() { m_valid = _CheckIsValid(); }
    /// Re-checks; on a change flips the flag and validates the parent.
    void Validate() override;
    bool IsValid() const override { return m_valid; }
    /// When the value is not the default: sets it, validates and calls the
    /// value-changed listener. Otherwise does nothing.
    void ResetToDefault() override;
    void SetValueChangedListener(Listener listener)
    {
        m_valueChangedListener = listener ? std::make_unique<Listener>(std::move(listener)) : nullptr;
    }
    std::unique_ptr<IEntry> Clone(IValidatable& parent) const override;

    std::string m_value; ///< written by the editor, which calls Validate() afterwards

private:
    bool m_valid = true;
    IValidatable& m_parent;
    // Held apart: lists may hold a million leaves, few of which get a listener.
    std::unique_ptr<Listener> m_valueChangedListener;
};

/// A group of entries, in the order of the description, plus kept raw XML.
class Composite : public Entry<MetaParameters::Composite>, public ValidatableParent
{
public:
    Composite(MetaParameters::Composite const& meta, IValidatable* parent)
        : Entry(meta), ValidatableParent(parent)
    {
    }
    /// A deep copy under `parent`: entries cloned, raw XML copied, no listener.
    Composite(Composite const& other, IValidatable* parent);

    std::unique_ptr<IEntry> Clone(IValidatable& parent) const override;
    /// Resets every entry; raw XML stays.
    void ResetToDefault() override;
    /// Calls the listener, then the parent's Validate().
    void Validate() override { _NotifyAndPassUp(); }
    /// True when every entry is valid.
    bool IsValid() const override;

    std::vector<std::unique_ptr<IEntry>> m_entries; ///< owned entries
    std::vector<std::unique_ptr<RawXml>> m_raw;     ///< unknown child elements, in reading order
};

/// One profile: a named (or default) set of values of a group.
class Profile : public Composite
{
public:
    /// A new profile with a fresh id and no entries.
    Profile(MetaParameters::Profile const& meta, IValidatable* parent, std::string name, bool readOnly,
            bool canBeDeleted);
    /// The composite copy with a fresh id and the same name and flags.
    Profile(Profile const& other, IValidatable* parent);

    int GetId() const { return m_id; }

    /// The next id to hand out; the first profile of a process gets -1.
    static std::atomic<int> g_id;

    std::string m_name;         ///< "<Default>" for a built default profile
    bool m_readOnly = false;    ///< the editor offers no editing
    bool m_canBeDeleted = true; ///< the editor offers deletion

private:
    int m_id;
};

/// A list of items built from the description's item template.
class List : public Entry<MetaParameters::List>, public ValidatableParent
{
public:
    List(MetaParameters::List const& meta, IValidatable* parent) : Entry(meta), ValidatableParent(parent) {}
    List(List const& other, IValidatable* parent);

    std::unique_ptr<IEntry> Clone(IValidatable& parent) const override;
    /// Resets every item; the number of items stays.
    void ResetToDefault() override;
    void Validate() override { _NotifyAndPassUp(); }
    bool IsValid() const override;

    /// Appends a default item from the template (composite first); null when
    /// there is none. Does not validate.
    IEntry* AddDefaultItem();
    /// Appends a clone of `entry`; returns it. Does not validate.
    IEntry* DuplicateEntry(IEntry const& entry);
    /// Removes `entry` (by identity) and validates; nothing when it is no item.
    void DeleteEntry(IEntry const* entry);

    std::vector<std::unique_ptr<IEntry>> m_items; ///< owned items in order
};

class Database;

/// The profiles of one described group.
class Group : public ValidatableParent, public IValidatable
{
public:
    Group(MetaParameters::Group const& meta, Database& database);

    MetaParameters::Group const& GetMeta() const { return m_meta; }
    void Validate() override;
    /// True when every named profile is valid (the default profile does not count).
    bool IsValid() const override;

    /// Appends a writable, deletable copy of `profile` named "copy of " and the
    /// source's name (" (2)", " (3)", ... added while that name is taken).
    /// Does not validate.
    Profile* DuplicateProfile(Profile const& profile);
    /// DuplicateProfile of the default profile.
    Profile* AddDefaultProfile();
    /// Removes `profile` (by identity, whatever its flags) and validates;
    /// nothing when it is not a named profile of the group.
    void DeleteProfile(Profile const* profile);
    /// Removes every deletable named profile, then validates.
    void DeleteAllProfiles();
    /// The first named profile called `name`, or null.
    Profile* FindProfile(std::string const& name) const;
    /// `name` when no named profile has it, else `name` with " (2)", " (3)", ...
    std::string UniqueProfileName(std::string const& name) const;
    /// A default profile: fresh id, "<Default>", writable, deletable, default entries.
    std::unique_ptr<Profile> CreateDefaultProfile();

    std::vector<std::unique_ptr<Profile>> m_profiles; ///< named profiles in order
    std::unique_ptr<Profile> m_default;               ///< never null in a complete database

private:
    MetaParameters::Group const& m_meta;
};

/// The whole profile database.
class Database : public IValidatable
{
public:
    explicit Database(MetaParameters::Database const& meta, std::string path = std::string())
        : m_path(std::move(path)), m_meta(meta)
    {
    }

    MetaParameters::Database const& GetMeta() const { return m_meta; }
    /// Calls the listener.
    void Validate() override;
    bool IsValid() const override;
    void SetValidityChangedListener(Listener listener) { m_validityChangedListener = std::move(listener); }
    /// The first group whose described name is `name`, or null.
    Group* FindGroup(std::string const& name) const;

    std::string m_path;                           ///< the file it was read from or is saved to
    std::vector<std::unique_ptr<Group>> m_groups; ///< groups in order
    VersionInfo m_version;                        ///< 0.0 in a default database

private:
    MetaParameters::Database const& m_meta;
    Listener m_validityChangedListener;
};

/// A new entry for `meta` holding defaults, under `parent`; null for null meta.
std::unique_ptr<IEntry> CreateDefaultEntry(MetaParameters::IEntry const* meta, IValidatable& parent);
/// A database with a default profile per described group, version 0.0.
std::unique_ptr<Database> CreateDefaultDatabase(MetaParameters::Database const& meta,
                                                std::string const& path);

/// Diagnostic dump to standard error.
void LogDatabase(Database const& database);

} // namespace ProfileParameters
