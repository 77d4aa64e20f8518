/*
 * Creates, tracks and destroys the colour masks of one mesh and counts its coloured triangles on
 * demand. The masks belong to the mesh's mask factory; _main only refers to one of them, so
 * destruction goes through the factory, which in turn clears _main if it still names the mask. The
 * count is cached in _colored and made again when _bit is no longer valid.
 */
#include "triangles/data/masks/MStlColorMasks.h"

#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlHybrid.h"

#include <algorithm>

MStlColorMaskTriangles::MStlColorMaskTriangles(MStlBase* mesh, std::string const& id,
                                               std::string const& label)
    : MNamedStlMaskBase(mesh, id, label, MStlColor())
{
}

void MStlColorMaskTriangles::_OnCreated(MStlColorMaskTriangles* mask)
{
    // The name alone is not enough: the factory must find this very mask under it, so a mask that
    // merely carries the ID cannot replace the registered main one.
    if (mask->GetMaskID() == "MainTriangleList" &&
        mask->GetStl()->GetMaskFactory().GetMask("MainTriangleList") == mask)
        mask->GetStl()->GetColorMasks()._SetMainTriangleColorMask(mask);
}

MStlColorMasks::MStlColorMasks(MStlBase* mesh)
    : _mesh(mesh),
      _bit(mesh->GetValidity()._IndexToPtr(MStlValidity::TriangleColors), "Stl Number of Colored Triangles")
{
}

MStlColorMasks::~MStlColorMasks()
{
    // Reaches the factory through the mesh, so the factory has to outlive this object; ~MStlBase
    // deletes the two in that order.
    DestroyMainTriangleColorMask();
}

MStlColorMaskTriangles* MStlColorMasks::CreateMainTriangleColorMask()
{
    if (_main == nullptr)
        _main = MStlColorMaskTriangles::Create(_mesh, "MainTriangleList");
    return _main;
}

void MStlColorMasks::DestroyMainTriangleColorMask()
{
    if (_main == nullptr)
        return;
    MStlColorMaskTriangles* main = _main;
    // Cleared before the factory call, so that _main does not refer to a mask that is being
    // deleted.
    _main = nullptr;
    _mesh->GetMaskFactory().DestroyMask(main);
}

void MStlColorMasks::DestroyColorMask(IAmANamedStlMask*& mask)
{
    if (mask == _main)
        _main = nullptr;
    _mesh->GetMaskFactory().DestroyMask(mask);
}

MStlColorMaskTriangles* MStlColorMasks::CreateNewTriangleColorMask(std::string const& name)
{
    return MStlColorMaskTriangles::Create(_mesh, name);
}

MStlColorMaskPoints* MStlColorMasks::CreateNewPointsColorMask(std::string const& name)
{
    return MStlColorMaskPoints::Create(_mesh, name);
}

MStlColorMaskTrianglePoints* MStlColorMasks::CreateNewTrianglePointsColorMask(std::string const& name)
{
    return MStlColorMaskTrianglePoints::Create(_mesh, name);
}

MStlColorMaskSurfaces* MStlColorMasks::CreateNewSurfaceColorMask(std::string const& name)
{
    return MStlColorMaskSurfaces::Create(_mesh, name);
}

bool MStlColorMasks::HasColorMasks() const
{
    return !_mesh->GetMaskFactory().GetColorMasks().empty();
}

void MStlColorMasks::_CountNumColoredTriangles() const
{
    _colored = 0;
    if (_main == nullptr)
    {
        // Without a main mask 0 is a valid result; left unvalidated, it would be worked out again
        // on the next query.
        _bit.SetValidated();
        return;
    }
    // A state other than Standard or Compact leaves the count at 0, and that result is validated
    // too.
    MStlHybrid const& hybrid = _mesh->GetHybrid();
    if (hybrid.GetState() == MStlHybrid::Standard)
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (_main->GetInfo(node->element).IsDefined())
                ++_colored;
        });
    else if (hybrid.GetState() == MStlHybrid::Compact)
    {
        // Compact triangle i has slot i.
        unsigned long const n = std::min(hybrid.GetNumTriangles(), _main->GetSize());
        // The limit keeps GetInfo inside the mask: with 10 triangles and a mask of size 8, only
        // slots 0 to 7 are read.
        for (unsigned long i = 0; i < n; ++i)
            if (_main->GetInfo(i).IsDefined())
                ++_colored;
    }
    _bit.SetValidated();
}

unsigned long MStlColorMasks::GetNumColoredTriangles() const
{
    // Although const, this may write _colored and _bit, so a first query must not run on two
    // threads at once.
    if (!_bit.IsValid())
        _CountNumColoredTriangles();
    return _colored;
}
