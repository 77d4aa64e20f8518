#include "triangles/data/persistence/MStlCloner.h"

#include "common/progress/ProgressReporters.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/persistence/MStlBaseTreeCopy.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlSurface.h"

#include <algorithm>
#include <vector>

// The named-mask copy of the cloner and the copies of compact and on-disk storages.

using TrevSDK::Common::IncrementalProgressReporter;

namespace
{
std::string Scope(char const* name)
{
    return std::string("TrevSDK.Triangles.Data.MStlCloner.") + name;
}

double ShareOf(std::size_t n)
{
    return n > 0 ? std::min(1.0, 1.0 / static_cast<double>(n)) : 1.0;
}

// A new mask of the source's kind on the target under the source's name (made unique there); scalar and
// vector masks take the source's unit dimensions.
template <class M> M* MakeLike(M const& source, MStlBase* target)
{
    M* made = M::Create(target, source.GetMaskID());
    if constexpr (std::is_base_of_v<IScalarMask, M>)
    {
        if (made != nullptr)
            made->SetUnitDimensions(source.GetUnitDimensions());
    }
    return made;
}

std::vector<MStlSurface*> SurfacesOf(MStlBase const& mesh)
{
    std::vector<MStlSurface*> surfaces;
    if (mesh.GetMainFeature() != nullptr)
        mesh.GetMainFeature()->_CollectSurfaces(surfaces);
    return surfaces;
}

} // namespace

void MStlCloner::_CloneCompact()
{
    _target->GetHybrid()._CloneCompact(_source->GetHybrid());
}

bool MStlCloner::_CloneOnDisk()
{
    return _target->GetHybrid()._CloneOnDisk(const_cast<MStlBase&>(*_source).GetHybrid());
}

void MStlCloner::_CloneMasks(Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("_CloneMasks"), 1000, false);
    if (_cloneColorMasks)
        _CloneColorMasks(reporter.CreateNestedDelegate(0.5));
    if (_cloneScalarMasks || _cloneVectorMasks || _cloneIndexMasks)
        _CloneDataMasks(reporter.CreateNestedDelegate(0.5));
}

void MStlCloner::_CloneColorMasks(Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("_CloneColorMasks"), 1000, false);
    // The list is copied first: masks made on the target must not disturb the walk when both are one.
    std::vector<IAmANamedStlMask*> const masks = _source->GetMaskFactory().GetColorMasks();
    double const share = ShareOf(masks.size());
    for (IAmANamedStlMask const* mask : masks)
        if (mask != nullptr)
            _CloneColorMask(mask, reporter.CreateNestedDelegate(share));
}

void MStlCloner::_CloneDataMasks(Progress progress)
{
    IncrementalProgressReporter reporter(progress, Scope("_CloneDataMasks"), 1000, false);
    std::vector<IAmANamedStlMask*> const masks = _source->GetMaskFactory().GetDataMasks();
    double const share = ShareOf(masks.size());
    for (IAmANamedStlMask const* mask : masks)
        if (mask != nullptr)
            _CloneDataMask(mask, reporter.CreateNestedDelegate(share));
}

template <class M> void MStlCloner::_ClonePointMask(M const& source, char const* scope, Progress progress)
{
    M* made = MakeLike(source, _target);
    if (made == nullptr)
        return;
    IncrementalProgressReporter reporter(progress, Scope(scope), _source->GetPointList().GetNumberOfPoints(),
                                         false);
    for (auto it = _source->BeginPoint(); it != _source->EndPoint(); ++it)
    {
        if (MStlPoint* target = GetTargetVertex(&*it))
            made->SetInfo(*target, source.GetInfo(*it));
        ++reporter;
    }
}

template <class M> void MStlCloner::_CloneTriangleMask(M const& source, char const* scope, Progress progress)
{
    M* made = MakeLike(source, _target);
    if (made == nullptr)
        return;
    IncrementalProgressReporter reporter(progress, Scope(scope), _source->GetMainFeature()->GetNumTriangles(),
                                         false);
    _source->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        if (MStlTriangle* target = GetTargetTriangle(&node->element))
            made->SetInfo(*target, source.GetInfo(node->element));
        ++reporter;
    });
}

bool MStlCloner::_CloneColorMask(IAmANamedStlMask const* mask, Progress progress)
{
    if (auto const* points = dynamic_cast<MStlColorMaskPoints const*>(mask))
    {
        _ClonePointMask(*points, "_CloneColorMaskPoints", progress);
        return true;
    }
    if (auto const* triangles = dynamic_cast<MStlColorMaskTriangles const*>(mask))
    {
        bool const isMain =
            triangles == const_cast<MStlBase&>(*_source).GetColorMasks().GetMainTriangleColorMask();
        if (isMain && _target->GetColorMasks().GetMainTriangleColorMask() != nullptr)
            return false;
        _CloneTriangleMask(*triangles, "_CloneColorMaskTriangles", progress);
        return true;
    }
    if (auto const* corners = dynamic_cast<MStlColorMaskTrianglePoints const*>(mask))
    {
        _CloneTriangleMask(*corners, "_CloneColorMaskTrianglePoints", progress);
        return true;
    }
    if (auto const* surfaces = dynamic_cast<MStlColorMaskSurfaces const*>(mask))
    {
        if (_mergeSurfaceAndGraphs)
            return false;
        MStlColorMaskSurfaces* made = MakeLike(*surfaces, _target);
        if (made == nullptr)
            return false;
        IncrementalProgressReporter reporter(progress, Scope("_CloneColorMaskSurfaces"),
                                             _source->GetMainFeature()->GetNumTriangles(), false);
        for (MStlSurface* surface : SurfacesOf(*_source))
        {
            if (MStlSurface* target = _treeCopy->GetDestination(surface, true))
                made->SetInfo(*target, surfaces->GetInfo(*surface));
            ++reporter;
        }
        return true;
    }
    return false;
}

bool MStlCloner::_CloneDataMask(IAmANamedStlMask const* mask, Progress progress)
{
    if (auto const* m = dynamic_cast<MStlVectorMaskPoints const*>(mask))
    {
        if (_cloneVectorMasks)
            _ClonePointMask(*m, "_CloneVectorMaskPoints", progress);
        return true;
    }
    if (auto const* m = dynamic_cast<MStlScalarMaskPoints const*>(mask))
    {
        if (_cloneScalarMasks)
            _ClonePointMask(*m, "_CloneScalarMaskPoints", progress);
        return true;
    }
    if (auto const* m = dynamic_cast<MStlIndexMaskPoints const*>(mask))
    {
        if (_cloneIndexMasks)
            _ClonePointMask(*m, "_CloneIndexMaskPoints", progress);
        return true;
    }
    if (auto const* m = dynamic_cast<MStlVectorMaskTriangles const*>(mask))
    {
        if (_cloneVectorMasks)
            _CloneTriangleMask(*m, "_CloneVectorMaskTriangles", progress);
        return true;
    }
    if (auto const* m = dynamic_cast<MStlScalarMaskTriangles const*>(mask))
    {
        if (_cloneScalarMasks)
            _CloneTriangleMask(*m, "_CloneScalarMaskTriangles", progress);
        return true;
    }
    if (auto const* m = dynamic_cast<MStlIndexMaskTriangles const*>(mask))
    {
        if (_cloneIndexMasks)
            _CloneTriangleMask(*m, "_CloneIndexMaskTriangles", progress);
        return true;
    }
    // Graph-edge masks and other kinds are not copied here.
    return false;
}
