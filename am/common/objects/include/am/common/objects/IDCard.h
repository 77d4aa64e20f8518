#pragma once

#include "triangles/data/persistence/MIDCard.h"

#include <string>
#include <vector>

namespace TrevAM
{

class Object;

/// The identity card of a common object: a mesh identity card that keeps the two process-wide
/// registries (by global id and by revision) up to date, so that the object can be found again
/// from either id. Every change of the card's global id or revision that goes through the change
/// hooks moves the card's registry entry to the new key; the card's entries leave both registries
/// when it dies. The registries take a lock; the card itself is used by one thread at a time.
class IDCard : public MStlRevisionSystem::MIDCard
{
public:
    /// A card with an owned empty history, a new global id and an invalid nil revision, entered
    /// in the global-id registry for `owner` (not owned, may be null for a card of no object).
    explicit IDCard(Object* owner);
    /// Removes the card's entries from both registries.
    ~IDCard() override;
    IDCard(IDCard const&) = delete;
    /// The base card's assignment (global id, revision, history and parent cards); the
    /// registries follow through the change hooks.
    IDCard& operator=(IDCard const& other);

    using MStlRevisionSystem::MIDCard::GetRevision;
    /// The stored revision, without any update.
    MStlRevisionSystem::MRevGuid const& GetRevision() const { return GetRevisionWithoutUpdate(); }

    /// The object that holds the card.
    Object* GetOwner() const { return m_owner; }

protected:
    bool _RevisionIsValid() const override;
    void _SetRevisionValidated() override;
    void _OnRevisionChanged(MStlRevisionSystem::MRevGuid const& oldRevision,
                            MStlRevisionSystem::MRevGuid const& newRevision) override;
    void _OnGlobalIDChanged(MStlRevisionSystem::MGlobalGuid const& oldId,
                            MStlRevisionSystem::MGlobalGuid const& newId) override;

private:
    Object* const m_owner;
};

/// The braced upper-case text of the card's revision; an invalid revision is renewed first
/// (GetRevision(true)), which changes the card.
std::string GetStringIDRevision(MStlRevisionSystem::MIDCard& card);
/// The braced upper-case text of the card's global id.
std::string GetStringIDGlobal(MStlRevisionSystem::MIDCard const& card);

/// The first registered object whose card currently holds `revision`, or null. Entries are
/// visited in registration order.
Object* GetObjectWithRevision(MStlRevisionSystem::MRevGuid const& revision);
/// Appends every registered object whose card currently holds `revision`, in registration
/// order; `objects` is not cleared first.
void GetObjectsWithRevision(MStlRevisionSystem::MRevGuid const& revision, std::vector<Object*>& objects);
/// The first registered object whose card currently holds the global id `id`, or null.
Object* GetObjectWithGlobalID(MStlRevisionSystem::MGlobalGuid const& id);
/// Appends every registered object whose card currently holds the global id `id`, in
/// registration order; `objects` is not cleared first.
void GetObjectsWithGlobalID(MStlRevisionSystem::MGlobalGuid const& id, std::vector<Object*>& objects);

} // namespace TrevAM
