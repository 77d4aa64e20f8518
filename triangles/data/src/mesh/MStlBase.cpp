#include "triangles/data/mesh/MStlBase.h"

#include "triangles/data/mesh/MInternalUnitObserverStlBase.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"
#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlBaseTagBox.h"
#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/attributes/MStlTextureFactory.h"

using MeshRegistry = MMapRegisteredObjects<MRegisteredID<MStlBase>, MStlBase>;

MStlBase::MStlBase() : _hybrid(this)
{
    SetMaskIndex(MStlBaseMasks::GetStlMasks()._GetNewIDLocked());
    try
    {
        _dependencies = new MStlBaseDependencies(this);
        _dependenciesSax = new MStlBaseDependenciesSax(this);
        _callbacks = new MStlCallbacks(this);
        _hybrid._Attach();
        _masks = new MStlBaseMasks(this);
        _pool = new MStlMemoryPool(this);
        _points = new MStlPointList(this);
        _maskFactory = new MStlMaskFactory(this);
        _colorMasks = new MStlColorMasks(this);
        _markTriangles = new MStlMarkTrianglesDefault(this);
        _neighbourCache = new MStlNeighbourCache(this);
        _mainFeature = new MStlSurfaceList(this);
        _curvesFeature = new MStlFeature(this, true, false, true, false);
        _graphsFeature = new MStlGraphFeature(this);
        _properties = new MStlBaseProperties(this);
        _indexed = new MStlBaseIndexed(this);
        _position = new MStlBasePosition(this);
        _bordersValid.Register(_validity._IndexToPtr(MStlValidity::Topology), "Surface Borders");
        // Keeps the mesh's physical size when the internal unit changes.
        _dependencies->GetStlDependency<MInternalUnitObserverStlBase>(
            GetDepTypeIndex<MInternalUnitObserverStlBase>(this), true);
    }
    catch (...)
    {
        delete _position;
        delete _indexed;
        delete _properties;
        delete _graphsFeature;
        delete _curvesFeature;
        delete _mainFeature;
        delete _neighbourCache;
        delete _markTriangles;
        delete _colorMasks;
        delete _maskFactory;
        delete _points;
        delete _pool;
        delete _masks;
        delete _callbacks;
        delete _dependencies;
        delete _dependenciesSax;
        MStlBaseMasks::GetStlMasks()._ReleaseIDLocked(GetMaskIndex());
        throw;
    }
}

MStlBase::~MStlBase()
{
    delete _tagBox;
    _tagBox = nullptr;
    _callbacks->_OnStlDestroy();
    // The wireframe listens to the mesh and holds border points of its pool.
    delete _wireframe;
    _wireframe = nullptr;
    // Dependencies may hold masks and listeners of the mesh: they go while those registries exist.
    delete _dependencies;
    _dependencies = nullptr;
    delete _dependenciesSax;
    _dependenciesSax = nullptr;
    delete _faceGroupInfo;
    _faceGroupInfo = nullptr;
    delete _textureFactory;
    _textureFactory = nullptr;
    delete _position;
    _position = nullptr;
    SetKeepNeighbourInfo(false);
    MStlBase::ClearStl(true);
    delete _properties;
    _properties = nullptr;
    delete _indexed;
    _indexed = nullptr;
    delete _graphsFeature;
    _graphsFeature = nullptr;
    delete _curvesFeature;
    delete _mainFeature;
    _curvesFeature = _mainFeature = nullptr;
    delete _neighbourCache;
    delete _markTriangles;
    _markTriangles = nullptr;
    delete _colorMasks;
    _colorMasks = nullptr;
    delete _maskFactory;
    _maskFactory = nullptr;
    delete _points;
    delete _pool;
    delete _masks;
    MeshRegistry::GetObjectMap().UnregisterObject(this);
    delete _callbacks;
    MStlBaseMasks::GetStlMasks()._ReleaseIDLocked(GetMaskIndex());
}

MStlSurface* MStlBase::AddNewSurface()
{
    return _mainFeature->AddNewSurface(nullptr);
}

unsigned long MStlBase::GetNumTriangles() const
{
    unsigned long n = 0;
    n = _mainFeature->GetNumTriangles();
    return n;
}

void MStlBase::RemoveTriangle(MStlTriangle* triangle)
{
    RemoveTriangle(DListNodeOf(triangle));
}

void MStlBase::SetKeepNeighbourInfo(bool keep)
{
    if (keep == _keepNeighbourInfo)
        return;
    _keepNeighbourInfo = keep;
    if (!keep)
    {
        for (auto it = _points->Begin(); it != _points->End(); ++it)
            it->_AllocateNeighbours(0);
        return;
    }
    for (auto it = _points->Begin(); it != _points->End(); ++it)
    {
        it->SetTouched(true);
        it->_AllocateNeighbours(it->GetNumTriangles());
        it->_SetNumTriangles(0);
    }
    // The points of a large mesh lie all over memory: the points of the triangle a few steps ahead are
    // fetched into the cache while the current one is entered (same order and result as a plain walk).
    // Their triangle arrays follow half as many steps ahead, once the points themselves have arrived.
    constexpr int Ahead = 16;
    std::vector<MStlSurface*> surfaces;
    _mainFeature->_CollectSurfaces(surfaces);
    for (MStlSurface* surface : surfaces)
    {
        DLIST_ELEMENT<MStlTriangle>* ahead = surface->GetBeginTriangle();
        DLIST_ELEMENT<MStlTriangle>* nearer = ahead;
        for (int i = 0; i < Ahead && ahead != nullptr; ++i)
        {
            ahead = ahead->next;
            if (i < Ahead / 2)
                nearer = nearer->next;
        }
        for (auto* node = surface->GetBeginTriangle(); node != nullptr; node = node->next)
        {
            if (ahead != nullptr)
            {
                for (int k = 0; k < 3; ++k)
                    __builtin_prefetch(ahead->element.GetPoint(k), 1);
                ahead = ahead->next;
            }
            if (nearer != nullptr)
            {
                for (int k = 0; k < 3; ++k)
                    if (MStlPoint const* p = nearer->element.GetPoint(k); p->HasNeighbourArray())
                        __builtin_prefetch(p->GetNeighbours() + p->GetNumTriangles(), 1);
                nearer = nearer->next;
            }
            for (int k = 0; k < 3; ++k)
                node->element.GetPoint(k)->_AddNeighbourTriangle(node, true);
        }
    }
}

void MStlBase::ReplacePointByPoint(MStlPoint* replaced, MStlPoint* kept)
{
    if (replaced == kept)
        return;
    if (_keepNeighbourInfo)
    {
        while (replaced->GetNumTriangles() > 0 && replaced->HasNeighbourArray())
            replaced->ReplaceByPointInTriangleElement(
                kept, replaced->GetNeighbour(replaced->GetNumTriangles() - 1));
    }
    else if (replaced->GetNumTriangles() > 0)
    {
        ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (node->element.GetPointIndex(replaced) >= 0)
                replaced->ReplaceByPointInTriangleElement(kept, node);
        });
    }
    // Curves, borders and graph edges hold the point by address too: they move to the kept point, so that
    // the replaced one is free (and may be deleted) afterwards.
    _mainFeature->ReplacePointByPoint(replaced, kept, true);
    if (_graphsFeature != nullptr)
        _graphsFeature->_ReplacePoint(replaced, kept);
    if (_HasCallbacks(STL_EVENT_POINT_REPLACED_BY_POINT))
    {
        MStlCallBackEventParameters p;
        p.m_point = replaced;
        p.m_point2 = kept;
        _RaiseEvent(STL_EVENT_POINT_REPLACED_BY_POINT, p);
    }
}

void MStlBase::OptimiseMemory()
{
    _pool->Optimise(true, true);
    _masks->Optimise(true, true, true);
}

void MStlBase::_WidenExtremes(long x, long y, long z)
{
    if (_properties != nullptr)
    {
        _properties->_GetExtremesRecord().Add(x, y, z);
        _properties->_GetExtendedExtremesRecord().Add(x, y, z);
    }
    for (M3DBoundingBox<long>* box : {&_extremes, &_extendedExtremes})
    {
        long const v[3] = {x, y, z};
        for (int a = 0; a < 3; ++a)
        {
            if (v[a] < (*box)[2 * a])
                (*box)[2 * a] = v[a];
            if (v[a] > (*box)[2 * a + 1])
                (*box)[2 * a + 1] = v[a];
        }
    }
}
