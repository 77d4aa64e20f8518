#include "triangles/data/editing/MStlMarkedTrianglesInfo.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/storage/MStlDataWireFrame.h"

#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/persistence/MStlCloner.h"

#include <map>
#include <unordered_map>

// Copying, merging and clearing whole meshes.

namespace
{
// Empties the triangle lists of the feature's surfaces and those of its features without handing the
// triangles back one by one, for a mesh whose pools are freed whole next; true when a list held any.
bool ForgetSurfaceTriangles(MStlFeature& feature)
{
    bool any = false;
    for (unsigned long i = 0; i < feature.GetNumSurfaces(false); ++i)
    {
        MStlTriangleList& triangles = feature.GetSurface(i)->GetTriangleList();
        any = any || triangles.GetCount() > 0;
        triangles._SetLinks(nullptr, nullptr, 0);
    }
    for (unsigned long i = 0; i < feature.GetNumFeatures(false); ++i)
        any = ForgetSurfaceTriangles(*feature.GetFeature(i)) || any;
    return any;
}
} // namespace

MStlBase::MStlBase(MStlBase const& source, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
    : MStlBase()
{
    if (source._wireframe != nullptr)
        EnableWireframe();
    if (source._tagBox != nullptr)
        EnableTagBox();
    Copy(source, progress);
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

// The copy goes through the cloner (shared with a cloner already active for the pair), so that the
// source's listeners of event 8 find its element maps.
void MStlBase::Copy(MStlBase const& source, std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (&source == this)
        return;
    ClearStl(true);
    SetTriangleBufferSize(source.GetNumTriangles());
    SetPointBufferSize(source.GetPointList().GetNumberOfPoints());
    {
        MStlSharedCloner cloner(&source, this);
        cloner.GetStlCloner()->CloneStl(progress);
    }
    GetPosition().SetPreferredPosition(source.GetPosition().GetPreferredPosition());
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
    target.Copy(*this, progress);
    ClearStl(true);
}

void MStlBase::ClearStl(bool freeMemory)
{
    // The wireframe's contours hold border points of the curve pool that is freed next.
    if (_wireframe != nullptr)
        _wireframe->ClearBorder();
    if (_markTriangles != nullptr)
        if (MStlSurfaceBorder* marked = GetMarkedTrianglesInfo().GetBorder())
            marked->ClearBorder();
    _pool->FreeAllCurves();
    _indexed->_Reset();
    // When the pools go as a whole and nobody listens to removed triangles, the surfaces let their
    // triangles go at once instead of taking each out of its corners' records (the points go with
    // the pools too); the fields a removal marks are marked here.
    if (freeMemory && _mainFeature != nullptr && _removeMode != RemoveMoveToList &&
        !_HasCallbacks(STL_EVENT_TRIANGLE_REMOVED) && ForgetSurfaceTriangles(*_mainFeature))
    {
        InvalidateField(MStlValidity::TriangleColors);
        InvalidateField(MStlValidity::Visibility);
    }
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
    if (freeMemory)
        _points->_ClearListBeforePoolClear();
    else
        _points->ClearList();
    _history.ClearHistory();
    if (_colorMasks->GetMainTriangleColorMask() != nullptr)
        _colorMasks->DestroyMainTriangleColorMask();
    _maskFactory->DestroyAllMasks();
    if (freeMemory)
        _pool->Clear();
    _pool->Optimise(true, true);
    _masks->Optimise(true, true, true);
    InvalidateField(MStlValidity::Geometry);
    InvalidateField(MStlValidity::Topology);
    InvalidateField(MStlValidity::Extremes);
    InvalidateField(MStlValidity::PointPositions);
    // A move still waiting in the transformation to world belongs to the content that just went; left
    // in place it would move whatever the mesh holds next.
    if (_position != nullptr)
        _position->Reset();
    if (_HasCallbacks(STL_EVENT_CLEARED))
    {
        MStlCallBackEventParameters p;
        p.m_stl = this;
        _RaiseEvent(STL_EVENT_CLEARED, p);
    }
}

void MStlBase::ClearMemoryPool()
{
    // Edges hold pooled points by address: they must not outlive the point blocks.
    if (_graphsFeature != nullptr)
        _graphsFeature->_ClearEdgesAndPool();
    _pool->Clear();
}

// Merging keeps this mesh's name and material; equal points are merged through the sorted point list.
void MStlBase::AddStl(MStlBase const& source, bool invert,
                      std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress)
{
    if (&source == this)
    {
        MStlBase copy(*this);
        AddStl(copy, invert, progress);
        return;
    }
    std::string const name = _name;
    SetTriangleBufferSize(source.GetNumTriangles());
    {
        MStlCloner cloner(source, *this);
        cloner.SetCloneColorMasks(false);
        cloner.SetCloneScalarMasks(false);
        cloner.SetCloneVectorMasks(false);
        cloner.SetMergeEqualPoints(true);
        cloner.SetInvertSurfaces(invert);
        cloner.SetCloneMode(MStlCloner::eCloneAdd);
        cloner.CloneStl(progress);
    }
    _name = name;
}

void MStlBase::AddStlToSurface(MStlBase const& source, MStlSurface* surface)
{
    if (&source == this)
    {
        MStlBase copy(*this);
        AddStlToSurface(copy, surface);
        return;
    }
    std::map<MStlPoint*, MStlPoint*> points;
    _points->AddPointsFromOtherStl(points, source.GetPointList());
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
    AddStlToSurface(source, _mainFeature->AddNewSurface(nullptr));
}

void MStlBase::SetName(char const* name)
{
    _name = name != nullptr ? name : "";
}

char const* MStlBase::GetName() const
{
    return _name.c_str();
}

void MStlBase::SetMaterial(MStlMaterial const& material)
{
    if (material == _material)
        return;
    _material = material;
    InvalidateField(MStlValidity::Material);
}

void MStlBase::SetRGB(unsigned long rgb)
{
    if (_material.GetRGB() == static_cast<unsigned int>(rgb))
        return;
    _material.SetRGB(static_cast<unsigned int>(rgb));
    InvalidateField(MStlValidity::Material);
}
