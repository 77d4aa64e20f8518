/*
 * Identifies an object by the global id and revision on its identity card, then uses that pair to
 * compare revisions and to find objects. Functions that need a card get it through CardOf, which
 * throws when there is none, whereas the search passes such objects over.
 */
#include "am/common/objects/UtilitiesIDs.h"

#include "am/common/objects/IDCard.h"
#include "am/common/objects/Object.h"
#include "triangles/data/persistence/MRevDatabase.h"

#include <stdexcept>

namespace TrevAM::UtilitiesIDs
{

using MStlRevisionSystem::MRevDatabase;
using MStlRevisionSystem::MRevGuidRelation;

namespace
{

template <class O> auto& CardOf(O& object)
{
    auto* card = object.GetIDCard();
    if (card == nullptr)
        throw std::invalid_argument("The object has no identity card.");
    return *card;
}

} // namespace

ObjectIdentifier::ObjectIdentifier(Object const& object)
    : globalID(CardOf(object).GetGlobalID()), revision(CardOf(object).GetRevision()),
      revisionValid(CardOf(object).IsRevisionValid())
{
}

ObjectIdentifier::ObjectIdentifier(Object& object, bool update)
    : globalID(CardOf(object).GetGlobalID()), revision(CardOf(object).GetRevision(update)),
      revisionValid(CardOf(object).IsRevisionValid())
{
}

bool ObjectIdentifier::IsRevisionOf(ObjectIdentifier const& other) const
{
    // Differing global ids settle the answer without a database query.
    if (!other.revisionValid || globalID != other.globalID)
        return false;
    std::vector<MRevGuidRelation*> relations;
    MRevDatabase::QueryParentRelations(revision, relations);
    for (MRevGuidRelation const* relation : relations)
    {
        // The relation type matters too: a parent recorded under another type does not make this a
        // revision.
        if (relation->m_type == MRevGuidRelation::eRevision && relation->m_parent == other.revision)
            return true;
    }
    return false;
}

void InvalidateObjectRevision(Object& object)
{
    CardOf(object).InvalidateRevision();
}

void ValidateObjectRevision(Object& object)
{
    // Called for its effect on the card; the returned revision is not needed.
    CardOf(object).GetRevision(true);
}

void MakeObjectRevisionOf(Object& object, ObjectIdentifier const& id)
{
    IDCard& card = CardOf(object);
    card.SetGlobalID(id.globalID);
    card.SetRevision(id.revision, false, false);
}

void FindObjects(ObjectIdentifier const& id, std::vector<Object*>& objects)
{
    objects.clear();
    std::vector<Object*> candidates;
    GetObjectsWithGlobalID(id.globalID, candidates);
    // An invalid revision cannot match, so the result stays empty even if objects share the global
    // id.
    if (!id.revisionValid)
        return;
    for (Object* candidate : candidates)
    {
        IDCard const* card = candidate != nullptr ? candidate->GetIDCard() : nullptr;
        // The revision is compared only when the card calls it valid.
        if (card != nullptr && card->IsRevisionValid() && card->GetRevision() == id.revision)
            objects.push_back(candidate);
    }
}

// Among several matches the first one in the order of GetObjectsWithGlobalID is returned, and null
// when there is none.
Object* FindObject(ObjectIdentifier const& id)
{
    std::vector<Object*> objects;
    FindObjects(id, objects);
    return objects.empty() ? nullptr : objects.front();
}

} // namespace TrevAM::UtilitiesIDs
