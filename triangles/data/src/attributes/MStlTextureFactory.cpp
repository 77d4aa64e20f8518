/*
 * Owns the textures of a mesh and records which triangles they cover, and with what coordinates.
 * Each mask slot holds a linked chain of coordinate entries, at most one per texture, found by a
 * triangle's mask index or its compact index. Mesh events arrive in _OnStlBaseEvent, which keeps
 * chains and coordinates in step with edits, clones and storage switches. Code that changes a
 * chain must also clear both _cacheValid flags, because the lists of untextured triangles are
 * cached from the chains. The utility at the end recreates textures on another mesh without the
 * triangles they cover.
 */
#include "triangles/data/attributes/MStlTextureFactory.h"

#include "triangles/data/attributes/MStlTexture.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlBaseTreeCopy.h"
#include "triangles/data/persistence/MStlCloner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
bool IsStandard(MStlBase const* mesh)
{
    return mesh->GetHybrid().GetState() == MStlHybrid::Standard;
}

// Kind 0 selects permanent textures, 1 temporary ones and 2 both; a larger value matches nothing.
// The kind of the untextured lists further down has a different meaning.
bool Matches(MStlTexture const* texture, unsigned kind)
{
    return kind == 2 || (kind == 0 && !texture->IsTemporary()) || (kind == 1 && texture->IsTemporary());
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// The chain mask

MStlTextureFactory::MMaskCoordinates::MMaskCoordinates(MStlBase* mesh, MStlTextureFactory* factory)
    : MDataMask<MStlTriangle, MStlTextureCoordinatesEx*>(mesh->GetMasks(), nullptr), _factory(factory)
{
}

// The chain is moved, not duplicated, because an entry belongs to exactly one slot and a shared
// chain would be freed twice. If slot a holds X, Y and slot b holds Z, then b ends with X, Y, a
// ends empty and Z is deleted.
void MStlTextureFactory::MMaskCoordinates::CopyInfo(MStlTriangle const& from, MStlTriangle const& to)
{
    unsigned long const a = from.GetMaskIndex(), b = to.GetMaskIndex();
    // Equal indices must leave here, otherwise _FreeChain(b) would delete the very chain that is
    // about to be moved.
    if (a == b || a >= GetSize() || b >= GetSize())
        return;
    _factory->_FreeChain(b);
    m_values[b] = m_values[a];
    m_values[a] = nullptr;
}

// Resetting a slot goes through _FreeChain, so the entries are deleted and their textures are
// told. Overwriting the pointer alone would leak the chain.
void MStlTextureFactory::MMaskCoordinates::_SetDefault(unsigned long index)
{
    if (index < GetSize() && m_values[index] != nullptr)
        _factory->_FreeChain(index);
    m_values[index] = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Life

MStlTextureFactory::MStlTextureFactory(MStlBase* mesh)
    : MStlCallback(mesh), _mesh(mesh), _mask(mesh, this),
      _valid(mesh->GetValidity()._IndexToPtr(MStlValidity::Topology), "Texture Factory")
{
    // An event that _OnStlBaseEvent has to react to must be enabled here.
    // STL_EVENT_TRIANGLE_REMOVED is the one that is later switched off and on again, around a
    // storage conversion.
    for (MStlCallBackEventID id :
         {STL_EVENT_DESTROYED, STL_EVENT_COPIED, STL_EVENT_ADDED_TO_OTHER, STL_EVENT_TRIANGLE_STATE_COPIED,
          STL_EVENT_TRIANGLE_REMOVED, STL_EVENT_TRIANGLE_INVERTED, STL_EVENT_POINT_REPLACED_IN_TRIANGLE,
          STL_EVENT_STORAGE_CONVERTED, STL_EVENT_STORAGE_SWITCH_ENDS, STL_EVENT_CLEARED, STL_EVENT_POINT_REMOVED})
        _EnableEvent(id);
}

// The factory owns the textures in both lists as well as the entries in the mask, so all three are
// released here. Callers of the Add methods hold plain pointers that end with the factory.
MStlTextureFactory::~MStlTextureFactory()
{
    while (!_textures.empty())
    {
        MStlTexture* texture = _textures.front();
        delete texture;
        _textures.erase(_textures.begin());
    }
    while (!_temporary.empty())
    {
        MStlTexture* texture = _temporary.front();
        delete texture;
        _temporary.erase(_temporary.begin());
    }
    for (unsigned long i = 0; i < _mask.GetSize(); ++i)
    {
        // The textures are already deleted at this point, so the chain is freed by hand:
        // _FreeChain would call _OnEntryDropped on a dead texture.
        MStlTextureCoordinatesEx* e = _mask.GetInfo(i);
        while (e != nullptr)
        {
            MStlTextureCoordinatesEx* next = e->next;
            delete e;
            e = next;
        }
        _mask.SetInfo(i, nullptr);
    }
}

// Deletes all entries of one slot and tells the texture of each entry that it lost one. The caller
// must pass an index within the mask, as there is no range check here.
void MStlTextureFactory::_FreeChain(unsigned long index)
{
    MStlTextureCoordinatesEx* e = _mask.GetInfo(index);
    // The slot is emptied before the walk, so a lookup made from _OnEntryDropped finds no chain
    // instead of one that is half deleted.
    _mask.SetInfo(index, nullptr);
    while (e != nullptr)
    {
        MStlTextureCoordinatesEx* next = e->next;
        // The notice goes out while the entry still exists, because the texture is reached through
        // it.
        e->texture->_OnEntryDropped();
        delete e;
        e = next;
    }
    _cacheValid[0] = _cacheValid[1] = false;
}

// ---------------------------------------------------------------------------------------------------------
// Textures

MStlTexture* MStlTextureFactory::AddTexture()
{
    // The unique_ptr keeps the texture from leaking if push_back throws. After release() the list
    // entry is what owns it, and the caller must not delete the result.
    auto texture = std::make_unique<MStlTexture>(_mesh, this, false);
    _textures.push_back(texture.get());
    _mesh->InvalidateField(MStlValidity::Textures);
    return texture.release();
}

// Temporary textures live in their own list, and adding one does not invalidate the Textures field
// of the mesh.
MStlTexture* MStlTextureFactory::AddTemporaryTexture()
{
    auto texture = std::make_unique<MStlTexture>(_mesh, this, true);
    _temporary.push_back(texture.get());
    return texture.release();
}

// Makes a working copy with the image properties, triangles and coordinates of the source, and
// remembers the source as its origin, so that AttachTemporaryTexture can later write the changes
// back. A null source gives null.
MStlTexture* MStlTextureFactory::AddTemporaryTexture(MStlTexture const* source)
{
    if (source == nullptr)
        return nullptr;
    MStlTexture* copy = AddTemporaryTexture();
    _CloneTexture(source, copy);
    copy->_SetOrigin(const_cast<MStlTexture*>(source));
    return copy;
}

// Turns the content of a temporary texture into a permanent one. If its origin is still listed,
// the origin is overwritten and returned; otherwise a new permanent texture receives the content.
// The temporary one stays registered, so its removal is left to the caller. Null or a permanent
// texture gives null.
MStlTexture* MStlTextureFactory::AttachTemporaryTexture(MStlTexture* temporary)
{
    if (temporary == nullptr || !temporary->IsTemporary())
        return nullptr;
    MStlTexture* origin = temporary->GetOrigin();
    // The origin may have been removed since the copy was made, so its address is searched in the
    // list before it is dereferenced.
    if (origin != nullptr && std::find(_textures.begin(), _textures.end(), origin) != _textures.end())
    {
        _CloneTexture(temporary, origin);
        _mesh->InvalidateField(MStlValidity::Textures);
        return origin;
    }
    MStlTexture* texture = AddTexture();
    _CloneTexture(temporary, texture);
    _mesh->InvalidateField(MStlValidity::Textures);
    return texture;
}

// Only the permanent list is searched, so passing a temporary texture deletes nothing. The
// Textures field is invalidated whether or not the texture was found.
void MStlTextureFactory::RemoveTexture(MStlTexture* texture)
{
    _RemoveTexture(texture, _textures);
    _mesh->InvalidateField(MStlValidity::Textures);
}

void MStlTextureFactory::RemoveTemporaryTexture(MStlTexture* texture)
{
    _RemoveTexture(texture, _temporary);
}

void MStlTextureFactory::Clear()
{
    // The loop takes the front element each time, because _RemoveTexture erases from the same
    // vector and would break a running iterator.
    while (!_textures.empty())
    {
        _RemoveTexture(_textures.front(), _textures);
        _mesh->InvalidateField(MStlValidity::Textures);
    }
    while (!_temporary.empty())
        _RemoveTexture(_temporary.front(), _temporary);
}

// Deletes a texture, takes it off the given list and sweeps the whole mask for entries that still
// point to it. The cost therefore grows with the number of mask slots, not with the number of
// triangles covered. A texture that is not in the list is left untouched.
void MStlTextureFactory::_RemoveTexture(MStlTexture* texture, std::vector<MStlTexture*>& list)
{
    auto it = std::find(list.begin(), list.end(), texture);
    if (it == list.end())
        return;
    delete texture;
    list.erase(std::find(list.begin(), list.end(), texture));
    for (unsigned long i = 0; i < _mask.GetSize(); ++i)
    {
        // Walking with a pointer to the link removes a head entry and a middle entry in the same
        // way: for A, B, C with B dead, the next pointer of A is redirected to C. One removal per
        // slot is enough, since _CreateTextureInfo never puts a texture into a chain twice.
        MStlTextureCoordinatesEx** link = &_mask.GetInfo(i);
        while (*link != nullptr && (*link)->texture != texture)
            link = &(*link)->next;
        if (*link != nullptr)
        {
            MStlTextureCoordinatesEx* dead = *link;
            *link = dead->next;
            delete dead;
            _cacheValid[0] = _cacheValid[1] = false;
        }
    }
}

// Makes the destination cover the same triangles as the source with the same stored coordinates,
// dropping what it covered before. Both must be textures of the same mesh, because indices and
// triangle pointers are used unchanged. They must also be two different textures, as the
// destination is emptied before the source is read.
void MStlTextureFactory::_CloneTexture(MStlTexture const* source, MStlTexture* destination)
{
    destination->CopyImageProperties(*source);
    destination->_SpreadInvalidity();
    destination->_ValidateVector();
    // The loop runs over a copy of the vector, so RemoveTriangle is free to change the original
    // meanwhile.
    for (unsigned long i : std::vector<unsigned long>(destination->_indices))
        destination->RemoveTriangle(i);
    destination->_ValidateVector();
    for (MStlTriangle const* t : std::vector<MStlTriangle const*>(destination->_triangles))
        destination->RemoveTriangle(t);
    source->_ValidateVector();
    MStlTextureCoordinates const zero;
    // A triangle is first added with zero coordinates, and then the stored entry is overwritten
    // directly. The raw values thus arrive exactly as the source holds them, without passing
    // through AddTriangle. An index listed by the source must have an entry in its chain, since
    // that entry is dereferenced.
    for (unsigned long i : source->_indices)
        if (destination->AddTriangle(i, zero, true))
            if (MStlTextureCoordinatesEx* to = destination->_GetCoordinatesEx(i))
                static_cast<MStlTextureCoordinates&>(*to) = *source->_GetCoordinatesEx(i);
    for (MStlTriangle const* t : source->_triangles)
        if (destination->AddTriangle(t, zero, true))
            if (MStlTextureCoordinatesEx* to = destination->_GetCoordinatesEx(t))
                static_cast<MStlTextureCoordinates&>(*to) = *source->_GetCoordinatesEx(t);
}

// Permanent textures are searched before temporary ones, so when a working copy shares its name
// with a permanent texture, the permanent one is returned. An unknown name gives null.
MStlTexture* MStlTextureFactory::GetTextureWithName(std::string const& name) const
{
    for (auto const* list : {&_textures, &_temporary})
        for (MStlTexture* t : *list)
            if (t->GetName() == name)
                return t;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Chain entries

MStlTextureCoordinatesEx* MStlTextureFactory::_GetChain(unsigned long index) const
{
    // An index beyond the mask reads as an empty chain, which spares the lookups built on this
    // method a range check of their own.
    return index < _mask.GetSize() ? _mask.GetInfo(index) : nullptr;
}

MStlTextureCoordinatesEx* MStlTextureFactory::_CreateTextureInfo(MStlTriangle const* triangle, MStlTexture* texture)
{
    return triangle != nullptr ? _CreateTextureInfo(triangle->GetMaskIndex(), texture) : nullptr;
}

// Returns the existing entry if the texture already covers this slot, which keeps the rule of one
// entry per texture and chain. Null means that the index is outside the mask.
MStlTextureCoordinatesEx* MStlTextureFactory::_CreateTextureInfo(unsigned long index, MStlTexture* texture)
{
    if (index >= _mask.GetSize())
        return nullptr;
    if (MStlTextureCoordinatesEx* found = _GetTextureInfo(index, texture))
        return found;
    auto* entry = new MStlTextureCoordinatesEx(texture);
    // New entries go to the head, so a chain runs from the latest to the oldest.
    // GetTextureFromTriangle depends on this order when several textures match.
    entry->next = _mask.GetInfo(index);
    _mask.SetInfo(index, entry);
    _cacheValid[0] = _cacheValid[1] = false;
    return entry;
}

MStlTextureCoordinatesEx* MStlTextureFactory::_GetTextureInfo(MStlTriangle const* triangle,
                                                              MStlTexture const* texture) const
{
    return triangle != nullptr ? _GetTextureInfo(triangle->GetMaskIndex(), texture) : nullptr;
}

MStlTextureCoordinatesEx* MStlTextureFactory::_GetTextureInfo(unsigned long index, MStlTexture const* texture) const
{
    for (MStlTextureCoordinatesEx* e = _GetChain(index); e != nullptr; e = e->next)
        if (e->texture == texture)
            return e;
    return nullptr;
}

bool MStlTextureFactory::_RemoveTextureInfo(MStlTriangle const* triangle, MStlTexture const* texture)
{
    return triangle != nullptr && _RemoveTextureInfo(triangle->GetMaskIndex(), texture);
}

// Unlinks and deletes one entry, and reports whether there was one. Unlike _FreeChain it does not
// tell the texture, so the caller has to keep the texture's own triangle list in step.
bool MStlTextureFactory::_RemoveTextureInfo(unsigned long index, MStlTexture const* texture)
{
    _cacheValid[0] = _cacheValid[1] = false;
    if (index >= _mask.GetSize())
        return false;
    MStlTextureCoordinatesEx** link = &_mask.GetInfo(index);
    while (*link != nullptr && (*link)->texture != texture)
        link = &(*link)->next;
    if (*link == nullptr)
        return false;
    MStlTextureCoordinatesEx* dead = *link;
    *link = dead->next;
    delete dead;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Per-triangle queries

MStlTexture* MStlTextureFactory::GetTextureFromTriangle(MStlTriangle const& triangle, unsigned kind) const
{
    // The chain is taken from the factory of the triangle's own mesh, which need not be this
    // object. A triangle without a mesh, or a mesh without a factory, has no textures.
    MStlBase* mesh = triangle.GetStl();
    MStlTextureFactory const* factory = mesh != nullptr ? mesh->GetTextureFactory() : nullptr;
    if (factory == nullptr || kind > 2)
        return nullptr;
    // The first match is the one whose entry was created last. With temporary T added after
    // permanent P, kind 2 gives T and kind 0 gives P.
    for (MStlTextureCoordinatesEx* e = factory->_GetChain(triangle.GetMaskIndex()); e != nullptr; e = e->next)
        if (Matches(e->texture, kind))
            return e->texture;
    return nullptr;
}

MStlTexture* MStlTextureFactory::GetTextureFromTriangle(MStlTriangle const* triangle, unsigned kind) const
{
    return triangle != nullptr ? GetTextureFromTriangle(*triangle, kind) : nullptr;
}

unsigned long MStlTextureFactory::GetNumTexturesOnTriangle(MStlTriangle const* triangle, unsigned kind) const
{
    std::vector<MStlTexture*> all;
    GetAllTexturesOnTriangle(all, triangle, kind);
    return static_cast<unsigned long>(all.size());
}

void MStlTextureFactory::GetAllTexturesOnTriangle(std::vector<MStlTexture*>& out, MStlTriangle const* triangle,
                                                  unsigned kind) const
{
    // The output is cleared before any check, so a null triangle or an invalid kind yields an
    // empty list and GetNumTexturesOnTriangle then counts zero.
    out.clear();
    MStlBase* mesh = triangle != nullptr ? triangle->GetStl() : nullptr;
    MStlTextureFactory const* factory = mesh != nullptr ? mesh->GetTextureFactory() : nullptr;
    if (factory == nullptr || kind > 2)
        return;
    for (MStlTextureCoordinatesEx* e = factory->_GetChain(triangle->GetMaskIndex()); e != nullptr; e = e->next)
        if (Matches(e->texture, kind))
            out.push_back(e->texture);
}

// ---------------------------------------------------------------------------------------------------------
// Validity and untextured lists

void MStlTextureFactory::_SpreadInvalidity() const
{
    // Passes a topology change on once: the cached lists and the parameters of the permanent
    // textures are invalidated, then _valid is marked as up to date, so further calls return at
    // once until the topology changes again.
    if (_valid.IsValid())
        return;
    _cacheValid[0] = _cacheValid[1] = false;
    for (MStlTexture* t : _textures)
        t->InvalidateParams();
    _valid.SetValidated();
}

std::vector<MStlTexture*> MStlTextureFactory::_List(unsigned) const
{
    // The argument has no influence: the result is a fresh vector with the permanent textures
    // first and the temporary ones after them.
    std::vector<MStlTexture*> all(_textures);
    all.insert(all.end(), _temporary.begin(), _temporary.end());
    return all;
}

// Kind 0 lists triangles without any entry, kind 1 those that hidden textures cover and no visible
// one does. The result refers to a cache that a later call may refill, so copy it to keep it.
// Other kinds give a shared empty list.
std::vector<MStlTriangle const*> const& MStlTextureFactory::GetUntexturedTriangles(int kind) const
{
    static std::vector<MStlTriangle const*> const none;
    if (kind < 0 || kind > 1)
        return none;
    _SpreadInvalidity();
    if (_cacheValid[kind])
        return _untextured[kind];
    // Both lists are cleared because they share one flag per kind. Once the flag is set, the
    // getter for the other storage form returns its list without filling it, and that list must
    // then be empty.
    _untextured[kind].clear();
    _untexturedIndices[kind].clear();
    // The flag stays unset for other storage forms. Setting it here would make
    // GetUntexturedCompactTriangles return an empty list instead of computing one.
    if (!IsStandard(_mesh))
        return _untextured[kind];
    if (kind == 0)
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (_GetChain(node->element.GetMaskIndex()) == nullptr)
                _untextured[0].push_back(&node->element);
        });
    else
        for (MStlTexture* t : _List(1))
            if (!t->IsVisible())
                for (MStlTriangle const* tri : t->GetTriangles())
                {
                    // A hidden texture does not settle the matter, since another texture on the
                    // same triangle may be visible; the whole chain is checked until one is found.
                    bool shown = false;
                    for (auto* e = _GetChain(tri->GetMaskIndex()); e != nullptr && !shown; e = e->next)
                        shown = e->texture->IsVisible();
                    if (!shown)
                        _untextured[1].push_back(tri);
                }
    _cacheValid[kind] = true;
    return _untextured[kind];
}

// Counterpart of GetUntexturedTriangles for compact storage, with triangle indices in place of
// pointers and the same meaning of kind. In any other storage state the list is empty and the flag
// stays unset.
std::vector<unsigned long> const& MStlTextureFactory::GetUntexturedCompactTriangles(int kind) const
{
    static std::vector<unsigned long> const none;
    if (kind < 0 || kind > 1)
        return none;
    _SpreadInvalidity();
    if (_cacheValid[kind])
        return _untexturedIndices[kind];
    _untextured[kind].clear();
    _untexturedIndices[kind].clear();
    if (_mesh->GetHybrid().GetState() != MStlHybrid::Compact)
        return _untexturedIndices[kind];
    unsigned long const n = _mesh->GetHybrid().GetNumTriangles();
    if (kind == 0)
    {
        for (unsigned long i = 0; i < n; ++i)
            if (_GetChain(i) == nullptr)
                _untexturedIndices[0].push_back(i);
    }
    else
        for (MStlTexture* t : _List(1))
            if (!t->IsVisible())
                for (unsigned long i : t->GetTriangleIndices())
                {
                    bool shown = false;
                    for (auto* e = _GetChain(i); e != nullptr && !shown; e = e->next)
                        shown = e->texture->IsVisible();
                    if (!shown)
                        _untexturedIndices[1].push_back(i);
                }
    _cacheValid[kind] = true;
    return _untexturedIndices[kind];
}

// ---------------------------------------------------------------------------------------------------------
// Events

void MStlTextureFactory::_InterpolateTextureCoordinates(MStlTriangle const& source, MStlTriangle const& derived,
                                                        MStlTextureCoordinates const& sc,
                                                        MStlTextureCoordinates& dc)
{
    // Each derived corner is handled on its own. One that coincides with a source corner takes its
    // values exactly, which avoids rounding; any other corner gets a weighted mean of the three
    // source corners.
    for (int i = 0; i < 3; ++i)
    {
        MStlPoint const* p = derived.GetPoint(i);
        int same = -1;
        for (int j = 0; j < 3 && same < 0; ++j)
        {
            MStlPoint const* q = source.GetPoint(j);
            if (q->GetX() == p->GetX() && q->GetY() == p->GetY() && q->GetZ() == p->GetZ())
                same = j;
        }
        if (same >= 0)
        {
            dc.u[i] = sc.u[same];
            dc.v[i] = sc.v[same];
            continue;
        }
        double P[3][3];
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* q = source.GetPoint(k);
            P[k][0] = static_cast<double>(q->GetX());
            P[k][1] = static_cast<double>(q->GetY());
            P[k][2] = static_cast<double>(q->GetZ());
        }
        double const X[3] = {static_cast<double>(p->GetX()), static_cast<double>(p->GetY()),
                             static_cast<double>(p->GetZ())};
        float const* n = source.GetNormal();
        double w[3];
        double wsum = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            int const k1 = (k + 1) % 3;
            double const e[3] = {P[k1][0] - P[k][0], P[k1][1] - P[k][1], P[k1][2] - P[k][2]};
            double const d[3] = {X[0] - P[k][0], X[1] - P[k][1], X[2] - P[k][2]};
            double const c[3] = {d[1] * e[2] - d[2] * e[1], d[2] * e[0] - d[0] * e[2], d[0] * e[1] - d[1] * e[0]};
            // The weight is proportional to the signed area between the point and edge k, and
            // belongs to the corner opposite that edge. For corners (0,0,0), (1,0,0), (0,1,0),
            // normal (0,0,1) and point (0.5,0.5,0), the weights are -0.5, 0 and -0.5 with sum -1.
            // Dividing by the sum cancels the sign.
            w[k] = n[0] * c[0] + n[1] * c[1] + n[2] * c[2];
            wsum += w[k];
        }
        if (wsum == 0.0 || !std::isfinite(wsum))
        {
            // A degenerate source (or a zero normal): the nearest source corner decides.
            int nearest = 0;
            double best = std::numeric_limits<double>::max();
            for (int k = 0; k < 3; ++k)
            {
                double const dd = (X[0] - P[k][0]) * (X[0] - P[k][0]) + (X[1] - P[k][1]) * (X[1] - P[k][1]) +
                                  (X[2] - P[k][2]) * (X[2] - P[k][2]);
                if (dd < best)
                {
                    best = dd;
                    nearest = k;
                }
            }
            dc.u[i] = sc.u[nearest];
            dc.v[i] = sc.v[nearest];
            continue;
        }
        float su = 0.0f, sv = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            // Edge k runs from corner k to k+1, so its opposite corner is (k + 2) % 3. In the
            // example above corners 2 and 1 get one half each and corner 0 nothing, as expected
            // for the middle of edge 1.
            su += static_cast<float>(w[k] * sc.u[(k + 2) % 3]);
            sv += static_cast<float>(w[k] * sc.v[(k + 2) % 3]);
        }
        dc.u[i] = static_cast<float>(su / wsum);
        dc.v[i] = static_cast<float>(sv / wsum);
    }
}

// Carries the permanent textures over to a mesh that was copied from this one or received its
// content. The cloner of this mesh pair supplies both the destination texture and the matching
// triangles; without a cloner nothing is copied. Temporary textures are left out.
void MStlTextureFactory::_OnStlCloned(MStlBase* target)
{
    if (target == nullptr || target == _mesh)
        return;
    target->GetTextureFactory(true);
    MStlCloner* cloner = MStlCloner::GetCloner(_mesh, target);
    if (cloner == nullptr)
        return;
    MStlTextureCoordinates const zero;
    for (MStlTexture* t : std::vector<MStlTexture*>(_textures))
    {
        MStlTexture* d = cloner->GetTreeCopy()->GetDestination(t, true);
        if (d == nullptr)
            continue;
        d->CopyImageProperties(*t);
        // Compact triangles keep their index, so this relies on the target numbering them as the
        // source does. Triangles in standard storage are translated through the cloner below.
        for (unsigned long i : t->GetTriangleIndices())
            if (d->AddTriangle(i, zero, true))
                if (MStlTextureCoordinatesEx* to = d->_GetCoordinatesEx(i))
                    static_cast<MStlTextureCoordinates&>(*to) = *t->_GetCoordinatesEx(i);
        for (MStlTriangle const* tri : t->GetTriangles())
        {
            MStlTriangle* to = cloner->GetTargetTriangle(tri);
            if (to == nullptr)
                continue; // no target triangle: nothing to cover
            if (d->AddTriangle(to, zero, true))
                if (MStlTextureCoordinatesEx* e = d->_GetCoordinatesEx(to))
                    static_cast<MStlTextureCoordinates&>(*e) = *t->_GetCoordinatesEx(tri);
        }
    }
}

void MStlTextureFactory::_OnStlBaseEvent(MStlCallBackEventID id, MStlCallBackEventParameters const& p)
{
    switch (id)
    {
    case STL_EVENT_TRIANGLE_REMOVED:
        // RemoveTriangle is expected to take the head entry away, so the loop ends with an empty
        // chain. A refusal breaks out, as the same head would otherwise come back forever.
        if (p.m_triangle != nullptr)
            while (MStlTextureCoordinatesEx* head = _GetChain(p.m_triangle->GetMaskIndex()))
                if (!head->texture->RemoveTriangle(p.m_triangle))
                    break;
        break;
    case STL_EVENT_POINT_REPLACED_IN_TRIANGLE:
    {
        MStlTriangle* t = p.m_triangle;
        MStlPoint* q = p.m_point;
        unsigned const c = p.m_index;
        if (t == nullptr || q == nullptr || c > 2)
            break;
        // Corner c now lies at point q, so for each texture it takes the coordinates that
        // neighbouring triangles of that texture have at q. If the neighbours disagree, as along a
        // seam, the last one visited decides; without a textured neighbour the old values stay.
        for (MStlTextureCoordinatesEx* e = _GetChain(t->GetMaskIndex()); e != nullptr; e = e->next)
            for (std::uint32_t i = 0; i < q->GetNumTriangles(); ++i)
            {
                MStlTriangle const& s = q->GetNeighbour(i)->element;
                MStlTextureCoordinatesEx const* se = _GetTextureInfo(s.GetMaskIndex(), e->texture);
                int const j = s.GetPointIndex(q);
                if (se == nullptr || j < 0)
                    continue;
                e->u[c] = se->u[j];
                e->v[c] = se->v[j];
            }
        break;
    }
    case STL_EVENT_TRIANGLE_INVERTED:
        if (p.m_triangle != nullptr)
            for (MStlTextureCoordinatesEx* e = _GetChain(p.m_triangle->GetMaskIndex()); e != nullptr; e = e->next)
            {
                // Corners 0 and 1 exchange their coordinates and corner 2 keeps its own, which
                // matches an inversion that swaps the first two points.
                std::swap(e->u[0], e->u[1]);
                std::swap(e->v[0], e->v[1]);
            }
        break;
    case STL_EVENT_TRIANGLE_STATE_COPIED:
    {
        MStlTriangle* derived = p.m_triangle;
        MStlTriangle const* source = p.m_triangle2;
        if (derived == nullptr || source == nullptr || derived == source || source->GetStl() != _mesh ||
            derived->GetStl() != _mesh)
            break;
        // The source chain is captured before any triangle is added, so the loop does not follow
        // next pointers while chains are being changed.
        std::vector<MStlTextureCoordinatesEx const*> entries;
        for (MStlTextureCoordinatesEx* e = _GetChain(source->GetMaskIndex()); e != nullptr; e = e->next)
            entries.push_back(e);
        MStlTextureCoordinates const zero;
        for (MStlTextureCoordinatesEx const* e : entries)
        {
            // The source values are copied before AddTriangle runs, and the derived triangle then
            // gets them interpolated at its own corners.
            MStlTextureCoordinates const from = *e;
            if (!e->texture->AddTriangle(derived, zero, true))
                continue;
            if (MStlTextureCoordinatesEx* to = e->texture->_GetCoordinatesEx(derived))
                _InterpolateTextureCoordinates(*source, *derived, from, *to);
        }
        break;
    }
    case STL_EVENT_CLEARED:
        Clear();
        break;
    case STL_EVENT_COPIED:
        _OnStlCloned(p.m_stl);
        break;
    case STL_EVENT_ADDED_TO_OTHER:
        _OnStlCloned(p.m_stl2);
        break;
    case STL_EVENT_STORAGE_CONVERTED:
        // Triangles removed during a storage conversion must not lose their textures, so removal
        // events are ignored until STL_EVENT_STORAGE_SWITCH_ENDS enables them again.
        _DisableEvent(STL_EVENT_TRIANGLE_REMOVED);
        break;
    case STL_EVENT_STORAGE_SWITCH_ENDS:
        _EnableEvent(STL_EVENT_TRIANGLE_REMOVED);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Copying between meshes

void MStlTextureUtility::CopyTextures(MStlBase* target, MStlBase const* source)
{
    std::map<MStlTexture*, MStlTexture*> map;
    CopyTextures(map, target, source, false);
}

// Creates one new texture on the target for each permanent source texture, copying image
// properties but no triangles or coordinates. The map leads from source to new texture, so a
// caller can transfer the coverage itself. Requested removal of the target's factory happens even
// if the source has none, and in that case the map is left as it was.
void MStlTextureUtility::CopyTextures(std::map<MStlTexture*, MStlTexture*>& map, MStlBase* target,
                                      MStlBase const* source, bool removeTargetTextures)
{
    if (removeTargetTextures)
        target->RemoveTextureFactory();
    MStlTextureFactory const* from = source != nullptr ? source->GetTextureFactory() : nullptr;
    if (from == nullptr)
        return;
    MStlTextureFactory* to = target->GetTextureFactory(true);
    map.clear();
    for (MStlTexture* t : from->GetTextures())
    {
        MStlTexture* made = to->AddTexture();
        made->CopyImageProperties(*t);
        map.emplace(t, made);
    }
}
