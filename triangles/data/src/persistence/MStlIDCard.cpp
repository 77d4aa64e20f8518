/*
 * Gives each mesh an identity card with a global ID and a revision, and finds living meshes by
 * either of them or by name. A card is a dependency of its mesh, reached through GetIDCard, and
 * follows the mesh's events to keep its ancestry and revision in step. Changes of ID or revision
 * are entered in two process-wide tables. Entries may outlive the value they were made for, so
 * look-ups by key compare each one with the card's current value before returning a mesh.
 */
#include "triangles/data/persistence/MStlIDCard.h"

#include "triangles/data/mesh/MStlBase.h"

#include <cstring>
#include <map>
#include <mutex>

namespace MStlRevisionSystem
{

namespace
{

using Handle = MStlCallback::Handle;

// The look-up tables of meshes by global ID and by revision, keyed by UUID; equal keys keep
// insertion order. Guarded by one lock so that threads working on different meshes can share them.
struct LookupTables
{
    // Recursive because look-ups call GetIDCard while holding it, and a card constructed at that
    // point registers itself through _OnGlobalIDChanged, which locks again on the same thread.
    std::recursive_mutex mutex;
    std::multimap<MGuid, Handle> byGlobal;
    std::multimap<MGuid, Handle> byRevision;
};

LookupTables& _Tables()
{
    // Built on first use, which C++ guarantees to happen once even if several threads arrive
    // together.
    static LookupTables tables;
    return tables;
}

} // namespace

MStlIDCard::MStlIDCard(MStlBase* mesh)
    : MIDCard(mesh->GetHistory(), true), IStlDependency(mesh), MStlCallback(mesh)
{
    // Set before the registration at the end, because _OnGlobalIDChanged returns at once without a
    // mesh.
    m_meshHandle = mesh;
    MStlValidity& validity = mesh->GetValidity();
    // A change of geometry or of curves makes the revision out of date; _RevisionIsValid checks
    // this first.
    m_validity.Register(validity._IndexToPtr(MStlValidity::Geometry), "Stl ID Card");
    m_validity.Register(validity._IndexToPtr(MStlValidity::Curves), "Stl ID Card");
    _EnableEvent(STL_EVENT_DESTROYED);
    _EnableEvent(STL_EVENT_STORAGE_SWITCH_BEGINS);
    _EnableEvent(STL_EVENT_STORAGE_SWITCH_ENDS);
    _EnableEvent(STL_EVENT_COPIED);
    _EnableEvent(STL_EVENT_CLEARED);
    // While the base constructor runs, virtual calls do not reach this class, so the ID the card
    // starts with is entered here.
    _OnGlobalIDChanged(GetGlobalID(), GetGlobalID());
}

MStlIDCard::~MStlIDCard()
{
    // The lock refers to this card, so it is released while the card is still whole.
    m_switchLock.reset();
    m_meshHandle = Handle();
    m_validity.Unregister();
}

bool MStlIDCard::_RevisionIsValid() const
{
    if (!m_validity.IsValid())
        return false;
    return MIDCard::_RevisionIsValid();
}

void MStlIDCard::_SetRevisionValidated()
{
    m_validated = true;
    m_validity.SetValidated();
}

void MStlIDCard::_OnRevisionChanged(MRevGuid const& oldRevision, MRevGuid const& newRevision)
{
    MStlBase* mesh = m_meshHandle.GetObject();
    if (mesh == nullptr)
        return;
    LookupTables& tables = _Tables();
    std::lock_guard<std::recursive_mutex> lock(tables.mutex);
    if (!oldRevision.IsNil())
    {
        auto range = tables.byRevision.equal_range(oldRevision);
        for (auto it = range.first; it != range.second;)
        {
            // Several meshes can share a revision, so only the entries of this mesh are removed.
            if (it->second.GetObject() == mesh)
                it = tables.byRevision.erase(it);
            else
                ++it;
        }
    }
    tables.byRevision.emplace(newRevision, Handle(mesh));
}

void MStlIDCard::_OnGlobalIDChanged(MGlobalGuid const&, MGlobalGuid const& newId)
{
    MStlBase* mesh = m_meshHandle.GetObject();
    if (mesh == nullptr)
        return;
    LookupTables& tables = _Tables();
    std::lock_guard<std::recursive_mutex> lock(tables.mutex);
    // The entry under the former ID stays in the table; _Collect passes over it because the card
    // now gives another ID.
    tables.byGlobal.emplace(newId, Handle(mesh));
}

void MStlIDCard::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters)
{
    switch (id)
    {
    case STL_EVENT_CLEARED:
        ClearParentIDCards();
        break;
    case STL_EVENT_COPIED:
        // The other mesh's card becomes a revision of this one. A mesh copied onto itself is left
        // alone.
        if (parameters.m_stl != nullptr && parameters.m_stl != m_meshHandle.GetObject())
            GetIDCard(*parameters.m_stl)->MakeRevisionOf(*this, true);
        break;
    case STL_EVENT_STORAGE_SWITCH_BEGINS: {
        // The lock is held until the switch ends. A second begin without an end builds its new
        // lock before the old one is released, so there is no gap between them.
        auto lock = std::make_unique<MIDCardRevisionLock>(this, true);
        m_switchLock.swap(lock);
        break;
    }
    case STL_EVENT_STORAGE_SWITCH_ENDS:
        m_switchLock.reset();
        break;
    default:
        break;
    }
}

MStlIDCard* CreateIDCard(MStlBase const& mesh)
{
    return GetIDCard(mesh);
}

MStlIDCard* GetIDCard(MStlBase const& mesh)
{
    return mesh.GetDependencies().GetStlDependency<MStlIDCard>(GetDepTypeIndex<MStlIDCard>(&mesh), true);
}

MRevGuid const& GetRevision(MStlBase const& mesh, bool update)
{
    return GetIDCard(mesh)->GetRevision(update);
}

MRevGuid const& UpdateRevision(MStlBase const& mesh)
{
    return GetIDCard(mesh)->GetRevision(true);
}

MGlobalGuid const& GetGlobalID(MStlBase const& mesh)
{
    return GetIDCard(mesh)->GetGlobalID();
}

void SetGlobalID(MStlBase const& mesh, MGlobalGuid const& id)
{
    GetIDCard(mesh)->SetGlobalID(id);
}

void MakeRevisionOfEachOther(MStlBase const& a, MStlBase const& b)
{
    // One call in one direction: the card of a is made a revision of the card of b.
    GetIDCard(a)->MakeRevisionOf(*GetIDCard(b), true);
}

namespace
{

// Living meshes of `table` under `key` whose card's current value (per `current`) still equals it.
template <class Current>
void _Collect(std::multimap<MGuid, Handle> const& table, MGuid const& key, std::vector<MStlBase*>& meshes,
              Current current)
{
    auto range = table.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
    {
        MStlBase* mesh = it->second.GetObject();
        // Rejects entries of destroyed meshes as well as those whose mesh has since moved on to
        // another value.
        if (mesh != nullptr && current(*mesh) == key)
            meshes.push_back(mesh);
    }
}

} // namespace

void GetStlsWithRevision(MRevGuid const& revision, std::vector<MStlBase*>& meshes)
{
    LookupTables& tables = _Tables();
    std::lock_guard<std::recursive_mutex> lock(tables.mutex);
    // Asks for the revision without updating it: an update could reach _OnRevisionChanged, which
    // erases from the very table being walked.
    _Collect(tables.byRevision, revision, meshes,
             [](MStlBase const& mesh) -> MGuid { return GetIDCard(mesh)->GetRevisionWithoutUpdate(); });
}

MStlBase* GetStlWithRevision(MRevGuid const& revision)
{
    std::vector<MStlBase*> meshes;
    GetStlsWithRevision(revision, meshes);
    // Equal keys keep insertion order, so the mesh entered first under this revision wins.
    return meshes.empty() ? nullptr : meshes.front();
}

void GetStlsWithGlobalID(MGlobalGuid const& id, std::vector<MStlBase*>& meshes)
{
    LookupTables& tables = _Tables();
    std::lock_guard<std::recursive_mutex> lock(tables.mutex);
    _Collect(tables.byGlobal, id, meshes,
             [](MStlBase const& mesh) -> MGuid { return GetIDCard(mesh)->GetGlobalID(); });
}

MStlBase* GetStlWithGlobalID(MGlobalGuid const& id)
{
    std::vector<MStlBase*> meshes;
    GetStlsWithGlobalID(id, meshes);
    return meshes.empty() ? nullptr : meshes.front();
}

void GetStlsWithName(char const* name, std::vector<MStlBase*>& meshes)
{
    if (name == nullptr)
        return;
    LookupTables& tables = _Tables();
    std::lock_guard<std::recursive_mutex> lock(tables.mutex);
    // Names have no table of their own, so all entries are walked, in order of global ID. Meshes
    // without a name never match.
    for (auto const& [key, handle] : tables.byGlobal)
    {
        (void)key;
        MStlBase* mesh = handle.GetObject();
        char const* meshName = mesh != nullptr ? mesh->GetName() : nullptr;
        if (meshName != nullptr && std::strcmp(meshName, name) == 0)
            meshes.push_back(mesh);
    }
}

MStlBase* GetStlWithName(char const* name)
{
    std::vector<MStlBase*> meshes;
    GetStlsWithName(name, meshes);
    // With several matches this is the one whose entry has the lowest global ID, not the oldest.
    return meshes.empty() ? nullptr : meshes.front();
}

} // namespace MStlRevisionSystem
