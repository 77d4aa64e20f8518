/*
 * Turns object pointers into numeric ids for saving and ids back into pointers for loading. The
 * writing side gives an object its id when it is first mentioned and separately notes which
 * objects were really stored, so that validation can find references leading nowhere. The reading
 * side keeps ids inside pointer variables until the objects exist, then swaps them in place. On
 * both sides id 0 starts out as the null pointer.
 */
#include "fileio/sax/SAXReferences.h"

#include "fileio/sax/MSAXReader.h"

#include <cstdint>

namespace TrevSAX
{

MWriteReferences::MWriteReferences()
{
    Reset();
}

void MWriteReferences::Reset()
{
    m_ids.clear();
    m_registered.clear();
    m_free_ids.clear();
    m_used_ids.clear();
    // Null gets id 0 and counts as registered, so null references pass validation and 0 is not
    // given to an object.
    m_ids.emplace(nullptr, 0u);
    m_used_ids.insert(0u);
    m_registered.insert(nullptr);
}

// Takes over the numbering of an existing file and collects gaps for reuse. With ids 1, 4 and 5
// the counter finds 0 and 2 unused; 0 is then removed again because null holds it, which leaves 2.
void MWriteReferences::Initialize(std::map<unsigned int, ISAXReference*> const& existing)
{
    unsigned int counter = 0;
    for (auto const& [id, ref] : existing)
    {
        if (m_ids.emplace(ref, id).second)
            m_used_ids.insert(id);
        // These objects are already stored, so referring to them needs no new registration.
        m_registered.insert(ref);
        if (counter != id && existing.find(counter) == existing.end())
            m_free_ids.insert(counter);
        ++counter;
    }
    // A free id that meanwhile belongs to an object must not be handed out.
    for (auto it = m_free_ids.begin(); it != m_free_ids.end();)
        it = m_used_ids.count(*it) != 0 ? m_free_ids.erase(it) : std::next(it);
}

void MWriteReferences::RegisterReference(ISAXReference const* ref)
{
    m_registered.insert(ref);
}

unsigned int MWriteReferences::_AllocateId()
{
    while (!m_free_ids.empty())
    {
        unsigned int const id = *m_free_ids.begin();
        m_free_ids.erase(m_free_ids.begin());
        if (m_used_ids.count(id) == 0)
            return id;
    }
    // With the gaps used up, the search starts at the number of known objects. In the example
    // above, after 2 is handed out there are five entries including null, so it tries 5, finds it
    // used and returns 6.
    auto id = static_cast<unsigned int>(m_ids.size());
    while (m_used_ids.count(id) != 0)
        ++id;
    return id;
}

void MWriteReferences::GetReferenceID(ISAXReference const* ref, unsigned int& id)
{
    auto const found = m_ids.find(ref);
    if (found != m_ids.end())
    {
        id = found->second;
        return;
    }
    id = _AllocateId();
    m_ids.emplace(ref, id);
    m_used_ids.insert(id);
}

MReferenceValidation MWriteReferences::Validate() const
{
    MReferenceValidation result;
    for (auto const& [ref, id] : m_ids)
    {
        if (m_registered.count(ref) != 0)
            continue;
        // The map is ordered by pointer, which differs between runs, so the lowest id is reported
        // to keep the result repeatable.
        if (result.valid || id < result.id)
        {
            result.valid = false;
            result.missing = ref;
            result.id = id;
        }
    }
    return result;
}

MReadReferences::MReadReferences()
{
    Reset();
}

void MReadReferences::Reset()
{
    m_objects.clear();
    m_to_resolve.clear();
    m_to_resolve_set.clear();
    m_objects.emplace(0u, nullptr);
}

ISAXReference* MReadReferences::Register(ISAXPersistBase* object, unsigned int id)
{
    // The object learns its id before it is asked for its reference, and that reference replaces
    // any earlier entry for the id.
    object->SetObjectId(id);
    ISAXReference* const ref = object->GetObjectReference();
    m_objects[id] = ref;
    return ref;
}

ISAXReference* MReadReferences::SetReferenceForIndex(unsigned int id, ISAXReference* ref)
{
    m_objects[id] = ref;
    return ref;
}

bool MReadReferences::ForceReferenceForIndex(unsigned int id, ISAXReference* ref)
{
    auto const found = m_objects.find(id);
    // Only an id already in the table can be changed, unlike SetReferenceForIndex, which also adds
    // new ones.
    if (found == m_objects.end())
        return false;
    found->second = ref;
    return true;
}

void MReadReferences::AddToReferenceResolver(ISAXPersistBase* object)
{
    // The set filters out null and repeated objects, while the vector keeps the order in which
    // they were added.
    if (object != nullptr && m_to_resolve_set.insert(object).second)
        m_to_resolve.push_back(object);
}

void MReadReferences::ResolveReferences(MSAXReader& reader)
{
    // Copy: an object may ask for more resolution while resolving.
    std::vector<ISAXPersistBase*> const objects = m_to_resolve;
    // Walking the member itself would be undefined if an object appended to it, since growth can
    // invalidate the loop's iterators.
    for (ISAXPersistBase* object : objects)
        object->ResolveReferences(reader);
}

bool MReadReferences::_ContainsId(unsigned int id) const
{
    return m_objects.find(id) != m_objects.end();
}

bool MReadReferences::Resolve(ISAXReference*& reference) const
{
    return Resolve(reference, IdFromPointer(reference));
}

bool MReadReferences::Resolve(ISAXReference*& reference, unsigned int id) const
{
    auto const found = m_objects.find(id);
    if (found == m_objects.end())
    {
        // The variable may still hold an id in pointer form, so it is set to null rather than left
        // as an address that must not be followed. Id 0 differs: it gives null with a true result.
        reference = nullptr;
        return false;
    }
    reference = found->second;
    return true;
}

unsigned int MReadReferences::IdFromPointer(ISAXReference const* reference)
{
    // Ids have 32 bits, so only the low half of a 64-bit pointer is used.
    return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(reference) & 0xFFFFFFFFu);
}

ISAXReference* MReadReferences::PointerFromId(unsigned int id)
{
    // The result is a number in pointer form and must not be dereferenced; IdFromPointer turns it
    // back.
    return reinterpret_cast<ISAXReference*>(static_cast<std::uintptr_t>(id));
}

} // namespace TrevSAX
