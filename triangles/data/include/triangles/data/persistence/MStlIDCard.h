#pragma once

#include "triangles/data/mesh/MStlCallback.h"
#include "triangles/data/mesh/MStlDependency.h"
#include "triangles/data/mesh/MValidity.h"
#include "triangles/data/persistence/MIDCard.h"

#include <memory>
#include <vector>

class MStlBase;

namespace MStlRevisionSystem
{

/// The identity card of one mesh, kept in the mesh's dependency table. Its revision becomes
/// invalid when the mesh's geometry or curves validity fields change; storage switches (events
/// 12 to 14) leave its identity untouched; a copy of the mesh becomes a revision of this card.
class MStlIDCard : public MIDCard, public IStlDependency, public MStlCallback
{
public:
    /// Binds the card to `mesh` (not owned; the mesh owns the card through its dependency table).
    explicit MStlIDCard(MStlBase* mesh);
    ~MStlIDCard() override;

    void _OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& parameters) override;

protected:
    bool _RevisionIsValid() const override;
    void _SetRevisionValidated() override;
    void _OnRevisionChanged(MRevGuid const& oldRevision, MRevGuid const& newRevision) override;
    void _OnGlobalIDChanged(MGlobalGuid const& oldId, MGlobalGuid const& newId) override;

private:
    MValidityMultiBit m_validity;
    MStlCallback::Handle m_meshHandle;
    std::unique_ptr<MIDCardRevisionLock> m_switchLock;
};

/// The mesh's card, made when absent (never null for a valid mesh).
MStlIDCard* CreateIDCard(MStlBase const& mesh);
MStlIDCard* GetIDCard(MStlBase const& mesh);
/// The card's revision, renewed first when `update` is set and it is invalid.
MRevGuid const& GetRevision(MStlBase const& mesh, bool update);
/// The card's revision, renewed when invalid.
MRevGuid const& UpdateRevision(MStlBase const& mesh);
/// The card's global ID.
MGlobalGuid const& GetGlobalID(MStlBase const& mesh);
/// Sets the card's global ID (and resets its revision).
void SetGlobalID(MStlBase const& mesh, MGlobalGuid const& id);
/// Makes `a`'s card a revision of `b`'s (only `a` changes).
void MakeRevisionOfEachOther(MStlBase const& a, MStlBase const& b);

/// Appends the living meshes whose current revision equals `revision`.
void GetStlsWithRevision(MRevGuid const& revision, std::vector<MStlBase*>& meshes);
/// The first of those, or null.
MStlBase* GetStlWithRevision(MRevGuid const& revision);
/// Appends the living meshes whose current global ID equals `id`.
void GetStlsWithGlobalID(MGlobalGuid const& id, std::vector<MStlBase*>& meshes);
/// The first of those, or null.
MStlBase* GetStlWithGlobalID(MGlobalGuid const& id);
/// Appends every living mesh of the global-ID table whose name equals `name` (once per entry).
void GetStlsWithName(char const* name, std::vector<MStlBase*>& meshes);
/// The first of those, or null.
MStlBase* GetStlWithName(char const* name);

} // namespace MStlRevisionSystem
