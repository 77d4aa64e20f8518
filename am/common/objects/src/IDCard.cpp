#include "am/common/objects/IDCard.h"

#include "IDRegistry.h"

namespace TrevAM
{

using MStlRevisionSystem::MGlobalGuid;
using MStlRevisionSystem::MIDCard;
using MStlRevisionSystem::MRevGuid;

IDCard::IDCard(Object* owner) : MIDCard(true), m_owner(owner)
{
    GetGlobalIDRegistry().Put(*this, m_owner, GetGlobalID().GetUuid());
    MIDCard::_OnGlobalIDChanged(GetGlobalID(), GetGlobalID());
}

IDCard::~IDCard()
{
    GetGlobalIDRegistry().Remove(*this);
    GetRevisionRegistry().Remove(*this);
}

IDCard& IDCard::operator=(IDCard const& other)
{
    MIDCard::operator=(other);
    return *this;
}

bool IDCard::_RevisionIsValid() const
{
    return MIDCard::_RevisionIsValid();
}

void IDCard::_SetRevisionValidated()
{
    m_validated = true;
}

void IDCard::_OnRevisionChanged(MRevGuid const& oldRevision, MRevGuid const& newRevision)
{
    GetRevisionRegistry().Put(*this, m_owner, newRevision.GetUuid());
    MIDCard::_OnRevisionChanged(oldRevision, newRevision);
}

void IDCard::_OnGlobalIDChanged(MGlobalGuid const& oldId, MGlobalGuid const& newId)
{
    GetGlobalIDRegistry().Put(*this, m_owner, newId.GetUuid());
    MIDCard::_OnGlobalIDChanged(oldId, newId);
}

std::string GetStringIDRevision(MIDCard& card)
{
    return card.GetRevision(true).GetString(true);
}

std::string GetStringIDGlobal(MIDCard const& card)
{
    return card.GetGlobalID().GetString(true);
}

namespace
{

// Visits the objects registered under `key` whose card still holds it; `take` returns whether
// to go on.
template <class Current, class Take>
void ScanCurrent(IDRegistry const& registry, MStlRevisionSystem::MGuid const& key, Current current, Take take)
{
    registry.Scan(key.GetUuid(), [&](IDRegistry::Entry const& entry) {
        // A card of no object has nothing to be found.
        if (entry.owner == nullptr || !(current(*entry.card) == key))
            return true;
        return take(entry.owner);
    });
}

MRevGuid const& StoredRevision(IDCard const& card)
{
    return card.GetRevision();
}

MGlobalGuid const& StoredGlobalID(IDCard const& card)
{
    return card.GetGlobalID();
}

} // namespace

Object* GetObjectWithRevision(MRevGuid const& revision)
{
    Object* found = nullptr;
    ScanCurrent(GetRevisionRegistry(), revision, StoredRevision, [&](Object* owner) {
        found = owner;
        return false;
    });
    return found;
}

void GetObjectsWithRevision(MRevGuid const& revision, std::vector<Object*>& objects)
{
    ScanCurrent(GetRevisionRegistry(), revision, StoredRevision, [&](Object* owner) {
        objects.push_back(owner);
        return true;
    });
}

Object* GetObjectWithGlobalID(MGlobalGuid const& id)
{
    Object* found = nullptr;
    ScanCurrent(GetGlobalIDRegistry(), id, StoredGlobalID, [&](Object* owner) {
        found = owner;
        return false;
    });
    return found;
}

void GetObjectsWithGlobalID(MGlobalGuid const& id, std::vector<Object*>& objects)
{
    ScanCurrent(GetGlobalIDRegistry(), id, StoredGlobalID, [&](Object* owner) {
        objects.push_back(owner);
        return true;
    });
}

} // namespace TrevAM
