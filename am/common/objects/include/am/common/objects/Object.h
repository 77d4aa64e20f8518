#pragma once

#include <string>

class PersistentProperties;

namespace TrevAM
{

class IDCard;
class QRXFeatures;
class QRXFileContextWrite;

/// The common base of the objects of the QRX data model: a name, an optional identity card
/// (owned, registered for lookup by its ids, see IDCard) and an optional property set, owned or
/// shared with another object. The derived objects override the `_On...` hooks, which are empty
/// here. One thread at a time.
class Object
{
public:
    /// An empty name; with `createIDCard` a new card IDCard(this) is made first, then with
    /// `createProperties` a new empty property set. The object owns its set in every case.
    Object(bool createProperties, bool createIDCard);
    /// Destroys the card, which leaves the lookup registries, and the property set while owned.
    virtual ~Object();
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;

    std::string const& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    /// The object's identity card; null when it has none.
    IDCard* GetIDCard() { return m_idCard; }
    IDCard const* GetIDCard() const { return m_idCard; }
    /// Assigns `card` to the object's own card; an object without a card ignores the call.
    void SetIDCard(IDCard const& card);

    /// The object's property set; null when it has none.
    PersistentProperties* GetQRXProperties() { return m_properties; }
    PersistentProperties const* GetQRXProperties() const { return m_properties; }
    /// Whether the object deletes its property set.
    bool OwnsQRXProperties() const { return m_ownsProperties; }
    /// Deletes the current set when owned, then takes `set` (may be null) and `owns`.
    void SetQRXProperties(PersistentProperties* set, bool owns);
    /// Replaces the set by a new empty one owned by the object.
    void InitQRXProperties();

    /// Takes the other's card (when both have one), a deep copy of its property set (when both have
    /// one) and its name.
    void CopyFrom(Object const& other);
    /// As above, but with `share` this object points at the other's set instead of copying it: with
    /// `takeOwnership` this object deletes it (the other stops owning it), without only the other does.
    void CopyFrom(Object& other, bool share, bool takeOwnership);

    /// Merges `external` into the object's set (overwriting with `overwrite`), then calls
    /// _OnSetExternalProperties. Does nothing on an object without a set.
    void SetExternalProperties(PersistentProperties const& external, bool overwrite);
    /// Merges the object's set into `out`, then calls _OnGetExternalProperties. Does nothing on an
    /// object without a set.
    void GetExternalProperties(PersistentProperties& out, bool overwrite) const;
    /// Adds the file-format features the object needs (through _OnQueryQRXFeatures).
    void QueryQRXFeatures(QRXFeatures& features) const;

    // Hooks of the derived objects; public so that the persisters of other libraries can call them.
    virtual void _OnSetExternalProperties(PersistentProperties const& external);
    virtual void _OnGetExternalProperties(PersistentProperties& out) const;
    virtual void _OnSaxWritePropertiesBegin(QRXFileContextWrite const& context) const;
    virtual void _OnSaxWritePropertiesEnd() const;
    virtual void _OnSaxReadPropertiesEnd();
    virtual void _OnQueryQRXFeatures(QRXFeatures& features) const;

private:
    std::string m_name;
    IDCard* m_idCard = nullptr;
    PersistentProperties* m_properties = nullptr;
    bool m_ownsProperties = true;
};

/// A mix-in of the sliceables: one pointer, null after construction, set and used by them.
class ISourcePropertyHolder
{
public:
    ISourcePropertyHolder() = default;
    ~ISourcePropertyHolder() = default;
    void* m_sourceProperties = nullptr; ///< not owned; meaning given by the deriving class
};

} // namespace TrevAM
