#pragma once

#include <memory>
#include <string>

class PersistentProperties;

namespace TrevAM
{

class IDCard;

/// The common base of the objects of the QRX data model: a name, an optional identity card
/// (owned, registered for lookup by its ids, see IDCard) and an optional property set.
class Object
{
public:
    /// An empty name; with `createIDCard` a new card IDCard(this) is made first, then with
    /// `createProperties` a new empty property set, owned by the object.
    Object(bool createProperties, bool createIDCard);
    /// Destroys the card, which leaves the lookup registries, and the owned property set.
    virtual ~Object();
    Object(Object const&) = delete;
    Object& operator=(Object const&) = delete;

    std::string const& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }

    /// The object's identity card; null when it has none.
    IDCard* GetIDCard() { return m_idCard.get(); }
    IDCard const* GetIDCard() const { return m_idCard.get(); }

    /// The object's property set; null when it has none.
    PersistentProperties* GetQRXProperties() { return m_properties.get(); }
    PersistentProperties const* GetQRXProperties() const { return m_properties.get(); }

private:
    std::string m_name;
    std::unique_ptr<IDCard> m_idCard;
    std::unique_ptr<PersistentProperties> m_properties;
};

} // namespace TrevAM
