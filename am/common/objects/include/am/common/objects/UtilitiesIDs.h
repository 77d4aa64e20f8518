#pragma once

#include "triangles/data/persistence/MGuid.h"

#include <vector>

namespace TrevAM
{

class Object;

/// Identity snapshots of common objects and lookups by them. Every object passed must hold an
/// identity card; one without a card makes the call throw std::invalid_argument.
namespace UtilitiesIDs
{

/// A snapshot of an object's identity: copyable, independent of the object afterwards.
class ObjectIdentifier
{
public:
    /// The card's global id, stored revision (unchanged) and whether that revision is valid.
    explicit ObjectIdentifier(Object const& object);
    /// The same, but the revision is GetRevision(update): with `update`, an invalid revision is
    /// renewed first. The validity is taken afterwards.
    ObjectIdentifier(Object& object, bool update);

    /// True when `other` holds a valid revision, both have the same global id and the revision
    /// database records `other`'s revision as a direct parent of this one's of the kind
    /// "revision". Grandparents do not count.
    bool IsRevisionOf(ObjectIdentifier const& other) const;

    MStlRevisionSystem::MGlobalGuid globalID; ///< the object's global id
    MStlRevisionSystem::MRevGuid revision;    ///< its revision at the time of the snapshot
    bool revisionValid;                       ///< whether that revision was valid then
};

/// Marks the object's revision invalid (it is renewed at the next validation).
void InvalidateObjectRevision(Object& object);
/// Makes the object's revision valid, renewing it when it was not.
void ValidateObjectRevision(Object& object);
/// Gives the object the identifier's global id, then its revision (both flags false: the
/// revision is not validated and no relation is recorded). The registries follow.
void MakeObjectRevisionOf(Object& object, ObjectIdentifier const& id);

/// Clears `objects` and fills it, in registration order, with the objects that currently hold
/// the identifier's global id and, with a valid revision, its revision. An identifier whose
/// revision is not valid finds nothing.
void FindObjects(ObjectIdentifier const& id, std::vector<Object*>& objects);
/// The first object FindObjects yields, or null.
Object* FindObject(ObjectIdentifier const& id);

} // namespace UtilitiesIDs
} // namespace TrevAM
