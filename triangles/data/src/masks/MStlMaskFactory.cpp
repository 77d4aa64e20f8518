/*
 * Owns the named masks of a mesh and finds them by ID. Registration enters a mask in _byId, in
 * _all and in either _colors or _data, and DestroyMask has to undo all of these as well as the
 * main mask pointer in MStlColorMasks. Membership of _all decides ownership: DestroyMask does not
 * delete a mask that is missing from it.
 */
#include "triangles/data/masks/MStlMaskFactory.h"

#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

MStlMaskFactory::~MStlMaskFactory()
{
    // Each pass takes the front mask out of _all, which is what ends the loop.
    while (!_all.empty())
        DestroyMask(_all.front());
}

void MStlMaskFactory::_AdjustToUniqueID(std::string& id) const
{
    if (GetMask(id) == nullptr)
        return;
    // The suffix goes on the original ID each time: with "A" and "A~1" taken the result is "A~2",
    // not "A~1~1".
    for (std::uint32_t k = 1;; ++k)
    {
        std::string candidate = id + "~" + std::to_string(k);
        if (GetMask(candidate) == nullptr)
        {
            id = std::move(candidate);
            return;
        }
    }
}

bool MStlMaskFactory::_CheckID(std::string& id) const
{
    _AdjustToUniqueID(id);
    return GetMask(id) == nullptr;
}

void MStlMaskFactory::_RegisterMask(IAmANamedStlMask* mask)
{
    auto [it, added] = _byId.emplace(mask->GetMaskID(), mask);
    // GetMask reports an ID mapped to null as free, so such an entry is filled here. An ID held by
    // another mask stays with that mask, and the new one enters no list.
    if (!added && it->second == nullptr)
    {
        it->second = mask;
        added = true;
    }
    if (added)
    {
        _all.push_back(mask);
        (dynamic_cast<IColorMask*>(mask) != nullptr ? _colors : _data).push_back(mask);
    }
    _mesh->InvalidateField(MStlValidity::NamedMasks);
}

IAmANamedStlMask* MStlMaskFactory::GetMask(std::string const& id) const
{
    auto it = _byId.find(id);
    return it != _byId.end() ? it->second : nullptr;
}

IAmANamedStlMask* MStlMaskFactory::CloneNamedMask(IAmANamedStlMask const* mask)
{
    if (mask == nullptr)
        return nullptr;
    // The clone's ID is made from the source's label, not from its ID, with a suffix if that is
    // taken.
    std::string id = mask->GetLabel();
    if (!_CheckID(id))
        return nullptr;
    IAmANamedStlMask* clone = mask->_CloneNamedMask(id);
    _RegisterMask(clone);
    return clone;
}

void MStlMaskFactory::DestroyMask(IAmANamedStlMask* mask)
{
    if (mask == nullptr)
        return;
    auto drop = [mask](std::vector<IAmANamedStlMask*>& list) {
        auto it = std::find(list.begin(), list.end(), mask);
        if (it == list.end())
            return false;
        list.erase(it);
        return true;
    };
    bool const owned = drop(_all);
    drop(_colors);
    drop(_data);
    // The entry goes only if it names this mask, as another one may be registered under the same
    // ID. The ID is read from the mask, so this has to come before the delete.
    auto it = _byId.find(mask->GetMaskID());
    if (it != _byId.end() && it->second == mask)
        _byId.erase(it);
    MStlColorMasks& colors = _mesh->GetColorMasks();
    if (static_cast<IAmANamedStlMask*>(colors.GetMainTriangleColorMask()) == mask)
        colors._SetMainTriangleColorMask(nullptr);
    if (owned)
        delete mask;
    _mesh->InvalidateField(MStlValidity::NamedMasks);
}

void MStlMaskFactory::DestroyAllMasks()
{
    std::vector<IAmANamedStlMask*> all;
    all.swap(_all);
    _data.clear();
    _colors.clear();
    _byId.clear();
    for (IAmANamedStlMask* mask : all)
        delete mask;
    _mesh->InvalidateField(MStlValidity::NamedMasks);
}

void MStlMaskFactory::GetAllSurfaceColorMasks(std::vector<MStlColorMaskSurfaces*>& out) const
{
    out.clear();
    for (IAmANamedStlMask* mask : _colors)
        if (auto* s = dynamic_cast<MStlColorMaskSurfaces*>(mask))
            out.push_back(s);
}
