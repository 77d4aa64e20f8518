/*
 * Copies, moves, merges and clears whole meshes. Copying and merging share one pattern: the
 * source's points are added first, which yields a map from source point to own point, and then
 * each triangle is rebuilt through that map and takes over the source triangle's state. Copying
 * clears the target beforehand and keeps points one for one, while merging adds to what is there.
 * Clearing empties the features before the point list and the pool, because their contents refer
 * to both.
 */
#include "triangles/data/MStlBase.h"

#include <map>
#include <unordered_map>

// Copying, merging and clearing whole meshes.

namespace
{
// Every surface of the mesh's main feature in iteration order.
std::vector<MStlSurface*> SurfacesOf(MStlBase const& mesh)
{
    // The result is a snapshot, so surfaces added to a mesh later do not disturb a loop over it. A
    // mesh without a main feature gives an empty vector.
    std::vector<MStlSurface*> surfaces;
    if (mesh.GetMainFeature() != nullptr)
        mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    return surfaces;
}

// A new surface of the target's main feature carrying the source surface's name and identifier.
MStlSurface* NewSurfaceLike(MStlBase& target, MStlSurface const& source)
{
    MStlSurface* surface = target.GetMainFeature()->AddNewSurface(nullptr);
    // A name is copied only when the source has one of its own; otherwise the new surface keeps
    // the naming it was created with.
    if (source.HasOwnName())
        surface->SetName(source.GetName());
    surface->SetSurfaceID(source.GetSurfaceID());
    return surface;
}
} // namespace

MStlBase::MStlBase(MStlBase const& source, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
    : MStlBase()
{
    Copy(source, progress);
    // Has to follow Copy, which clears the history through ClearStl and does not carry the
    // source's over.
    _history = source._history;
}

MStlBase& MStlBase::operator=(MStlBase const& source)
{
    Copy(source, nullptr);
    return *this;
}

MStlBase* MStlBase::VirtualConstructor() const
{
    return new MStlBase();
}

MStlBase* MStlBase::Clone() const
{
    return Clone(nullptr);
}

MStlBase* MStlBase::Clone(std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) const
{
    return new MStlBase(*this, progress);
}

// The copy takes the source's points one for one (multiplicities included), its surfaces in iteration
// order as surfaces of this main feature, and its triangles with colour, marks, status and visibility.
void MStlBase::Copy(MStlBase const& source, std::shared_ptr<TrevSDK::Common::IProgressDelegate>)
{
    // Without this check, copying a mesh onto itself would clear it before anything was read.
    if (&source == this)
        return;
    ClearStl(true);
    SetTriangleBufferSize(source.GetNumTriangles());
    SetPointBufferSize(source.GetPointList().GetNumberOfPoints());
    _name = source._name;
    SetMaterial(source._material);

    std::unordered_map<MStlPoint const*, MStlPoint*> points;
    points.reserve(source.GetPointList().GetNumberOfPoints());
    {
        // The scope ends the switched sort mode as soon as the points are in, before any triangle
        // is added.
        TrevSDK::Triangles::Data::TemporarySortModeSwitcher append(this, 0, false);
        for (auto it = source.BeginPoint(); it != source.EndPoint(); ++it)
        {
            MStlPoint* p = _points->AddPoint(it->GetX(), it->GetY(), it->GetZ(), true);
            p->SetUserDefined(it->IsUserDefined());
            // Keyed by the address of the source point, not its coordinates, so two source points
            // at the same position keep separate counterparts. A triangle corner absent from the
            // source's point list makes the at() calls below throw.
            points.emplace(&*it, p);
        }
    }
    for (MStlSurface const* s : SurfacesOf(source))
    {
        MStlSurface* target = NewSurfaceLike(*this, *s);
        for (auto const* node = s->GetBeginTriangleConst(); node != nullptr; node = node->next)
        {
            MStlTriangle const& t = node->element;
            auto* added = AddTriangle(points.at(t.GetPoint(0)), points.at(t.GetPoint(1)),
                                      points.at(t.GetPoint(2)), target);
            if (added != nullptr)
                added->element.CopyStateFrom(t, true, true, true, true);
        }
    }
    MStlBase& src = const_cast<MStlBase&>(source);
    // The event is raised on the source, with the finished copy as its parameter. Raising it needs
    // a non-const mesh, hence the cast.
    if (src._HasCallbacks(STL_EVENT_COPIED))
    {
        MStlCallBackEventParameters p;
        p.m_stl = this;
        src._RaiseEvent(STL_EVENT_COPIED, p);
    }
}

void MStlBase::MoveTo(MStlBase& target)
{
    MoveTo(target, nullptr);
}

void MStlBase::MoveTo(MStlBase& target, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (&target == this)
        return;
    target.ClearStl(true);
    // The content is copied and then cleared here, not handed over, so both meshes exist in memory
    // for a while. Pointers to this mesh's points, surfaces or triangles do not lead to their
    // counterparts in the target.
    target.Copy(*this, progress);
    ClearStl(true);
}

void MStlBase::ClearStl(bool freeMemory)
{
    _pool->FreeAllCurves();
    _indexed->_Reset();
    if (_mainFeature != nullptr)
    {
        _mainFeature->ClearSurfaceList();
        _mainFeature->ClearFeature();
    }
    if (_curvesFeature != nullptr)
        _curvesFeature->ClearFeature();
    if (_graphsFeature != nullptr)
        _graphsFeature->ClearFeature();
    if (_mainFeature != nullptr)
        _mainFeature->ClearFeatureList();
    // Removed triangles live in pool elements too: they cannot outlive a cleared pool.
    if (_removedTriangles != nullptr)
        _removedTriangles->ClearList();
    _points->ClearList();
    _history.ClearHistory();
    if (_colorMasks->GetMainTriangleColorMask() != nullptr)
        _colorMasks->DestroyMainTriangleColorMask();
    _maskFactory->DestroyAllMasks();
    // The flag decides only whether the pool is cleared; the pool and the masks are optimised
    // either way. Everything that lives in pool elements must have been emptied by now.
    if (freeMemory)
        _pool->Clear();
    _pool->Optimise(true, true);
    _masks->Optimise(true, true, true);
    InvalidateField(MStlValidity::Geometry);
    InvalidateField(MStlValidity::Topology);
    InvalidateField(MStlValidity::Extremes);
    InvalidateField(MStlValidity::PointPositions);
    // Raised last, so that handlers find the mesh already empty and its fields invalidated.
    if (_HasCallbacks(STL_EVENT_CLEARED))
    {
        MStlCallBackEventParameters p;
        p.m_stl = this;
        _RaiseEvent(STL_EVENT_CLEARED, p);
    }
}

// Merging keeps this mesh's name and material; equal points are merged through the sorted point list.
void MStlBase::AddStl(MStlBase const& source, bool invert,
                      std::shared_ptr<TrevSDK::Common::IProgressDelegate>)
{
    // Merging a mesh with itself works from a temporary copy, because otherwise the lists being
    // read would grow while they are added to. The nested call sees a different object and so does
    // not recurse again.
    if (&source == this)
    {
        MStlBase copy(*this);
        AddStl(copy, invert, nullptr);
        return;
    }
    SetTriangleBufferSize(source.GetNumTriangles());
    std::map<MStlPoint*, MStlPoint*> points;
    _points->AddPointsFromOtherStl(points, source.GetPointList());
    for (MStlSurface const* s : SurfacesOf(source))
    {
        MStlSurface* target = NewSurfaceLike(*this, *s);
        for (auto const* node = s->GetBeginTriangleConst(); node != nullptr; node = node->next)
        {
            MStlTriangle const& t = node->element;
            MStlPoint* p[3] = {points.at(t.GetPoint(0)), points.at(t.GetPoint(1)), points.at(t.GetPoint(2))};
            // Swapping two corners reverses the winding: (A, B, C) becomes (B, A, C), which turns
            // the triangle's normal round.
            if (invert)
                std::swap(p[0], p[1]);
            auto* added = AddTriangle(p[0], p[1], p[2], target);
            if (added != nullptr)
                added->element.CopyStateFrom(t, true, true, true, true);
        }
    }
    MStlBase& src = const_cast<MStlBase&>(source);
    if (src._HasCallbacks(STL_EVENT_ADDED_TO_OTHER))
    {
        MStlCallBackEventParameters p;
        // Here the source is the first mesh and the receiver the second, whereas the copy event
        // passes the receiver as the first.
        p.m_stl = &src;
        p.m_stl2 = this;
        src._RaiseEvent(STL_EVENT_ADDED_TO_OTHER, p);
    }
}

void MStlBase::AddStlToSurface(MStlBase const& source, MStlSurface* surface)
{
    // The temporary copy serves only as the source; the surface still belongs to this mesh and
    // receives the triangles.
    if (&source == this)
    {
        MStlBase copy(*this);
        AddStlToSurface(copy, surface);
        return;
    }
    std::map<MStlPoint*, MStlPoint*> points;
    _points->AddPointsFromOtherStl(points, source.GetPointList());
    // Triangles from all source surfaces end up in the one given surface, so the source's division
    // into surfaces, with its names and identifiers, is not carried over. Unlike AddStl, the last
    // state flag is off.
    source.ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        auto* added = AddTriangle(points.at(t.GetPoint(0)), points.at(t.GetPoint(1)),
                                  points.at(t.GetPoint(2)), surface);
        if (added != nullptr)
            added->element.CopyStateFrom(t, true, true, true, false);
    });
}

void MStlBase::AddInNewSurface(MStlBase const& source)
{
    // Needs a main feature. The surface is created before the source is read, so it is there even
    // when the source has no triangles.
    AddStlToSurface(source, _mainFeature->AddNewSurface(nullptr));
}

void MStlBase::SetName(char const* name)
{
    // A null name is stored as an empty one, since a std::string cannot be assigned from a null
    // pointer.
    _name = name != nullptr ? name : "";
}

char const* MStlBase::GetName() const
{
    // The pointer refers to the mesh's own string, so it must not be used after the name changes
    // or the mesh is destroyed.
    return _name.c_str();
}

void MStlBase::SetMaterial(MStlMaterial const& material)
{
    // Setting an equal material leaves the validity field alone, so nothing that depends on it is
    // marked out of date needlessly.
    if (material == _material)
        return;
    _material = material;
    InvalidateField(MStlValidity::Material);
}

void MStlBase::SetRGB(unsigned long rgb)
{
    // Compared after narrowing, as it is stored: where unsigned long has 64 bits, 0x1000000FF
    // counts as 0x000000FF, and setting it over that colour changes nothing.
    if (_material.GetRGB() == static_cast<unsigned int>(rgb))
        return;
    _material.SetRGB(static_cast<unsigned int>(rgb));
    InvalidateField(MStlValidity::Material);
}
