#pragma once

#include "fileio/sax/ISAXPersist.h"

#include <cstdint>
#include <map>
#include <set>
#include <unordered_set>
#include <vector>

class MSAXReader;

namespace TrevSAX
{

/// The outcome of MWriteReferences::Validate.
struct MReferenceValidation
{
    bool valid = true;                      ///< every object with an id was registered
    ISAXReference const* missing = nullptr; ///< the first object given an id but never written
    unsigned id = 0;                        ///< its id
};

/// Turns references between objects into 32-bit ids while writing. Id 0 is
/// the null reference; new ids are the smallest free one, else the next one
/// not used yet. An id is never handed out twice in one file.
class MWriteReferences
{
public:
    MWriteReferences();

    /// Empties the tables; maps the null reference to 0 and registers it.
    void Reset();
    /// Takes over the ids of a file that is being saved again, so its objects
    /// keep them; gaps between the ids become free ids.
    void Initialize(std::map<unsigned int, ISAXReference*> const& existing);
    /// Marks `ref` as written with its own id.
    void RegisterReference(ISAXReference const* ref);
    /// Gives `ref`'s id in `id`, allocating one on first sight.
    void GetReferenceID(ISAXReference const* ref, unsigned int& id);
    /// Checks that every reference that received an id was also registered;
    /// the first missing one (lowest id) is reported.
    MReferenceValidation Validate() const;

private:
    unsigned int _AllocateId();

    std::map<ISAXReference const*, unsigned int> m_ids;
    std::set<ISAXReference const*> m_registered;
    std::set<unsigned int> m_free_ids;
    std::set<unsigned int> m_used_ids;
};

/// Maps ids read from a file back to objects and keeps the objects that asked
/// to resolve their references at the end of the read.
class MReadReferences
{
public:
    MReadReferences();

    /// Empties both tables; maps 0 to the null reference.
    void Reset();
    /// Tells `object` its id, maps `id` to its reference (replacing an older
    /// entry) and returns that reference.
    ISAXReference* Register(ISAXPersistBase* object, unsigned int id);
    /// Maps `id` to `ref`; returns `ref`.
    ISAXReference* SetReferenceForIndex(unsigned int id, ISAXReference* ref);
    /// Replaces the object of a known id; false (nothing changed) otherwise.
    bool ForceReferenceForIndex(unsigned int id, ISAXReference* ref);
    /// Adds `object` (once) to the objects to resolve.
    void AddToReferenceResolver(ISAXPersistBase* object);
    /// Calls ResolveReferences(reader) of every object to resolve, in the
    /// order they asked for it.
    void ResolveReferences(MSAXReader& reader);
    /// True when `id` is mapped.
    bool _ContainsId(unsigned int id) const;
    /// A copy of the map from id to reference.
    std::map<unsigned int, ISAXReference*> GetReferences() const { return m_objects; }

    /// `reference` holds an id in the low 32 bits of its pointer value. It
    /// becomes the object registered under that id (true), or null when the id
    /// is unknown (false): a stored id never survives as a pointer.
    bool Resolve(ISAXReference*& reference) const;
    /// The same for an id given separately.
    bool Resolve(ISAXReference*& reference, unsigned int id) const;

    /// The id stored in a reference pointer by an object that is reading.
    static unsigned int IdFromPointer(ISAXReference const* reference);
    /// A reference pointer that stores `id` until it is resolved.
    static ISAXReference* PointerFromId(unsigned int id);

private:
    std::map<unsigned int, ISAXReference*> m_objects;
    std::vector<ISAXPersistBase*> m_to_resolve;
    std::unordered_set<ISAXPersistBase*> m_to_resolve_set;
};

} // namespace TrevSAX
