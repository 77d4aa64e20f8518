/*
 * Manages the data masks attached to a mesh's triangles, points, surfaces and edges. Triangles,
 * points and edges each have one container for the standard state and one for the others, and the
 * mesh's hybrid state decides which takes part in registering and unregistering. When the state
 * switches, the mask lists move to the other set, so a registered mask is still found there. A
 * separate process-wide container guards its registration and its ID handling with its own lock.
 */
#include "triangles/data/masks/MStlBaseMasks.h"

#include "triangles/data/mesh/MStlBase.h"

#include "masks/MaskIndexCompaction.h"

#include <algorithm>

namespace
{
// The pool whose slots own the indices of a container of E.
MStlTriangleElementPool& PoolOf(MStlBase* mesh, MStlTriangle const*)
{
    // The unnamed pointer only selects the overload by element type; callers pass null and it is
    // never read.
    return mesh->GetMemoryPool().GetTrianglePool();
}

MStlPointElementPool& PoolOf(MStlBase* mesh, MStlPoint const*)
{
    return mesh->GetMemoryPool().GetPointPool();
}
} // namespace

template <class E> void MStlPooledMaskContainer<E>::Optimise()
{
    CompactMaskIndices<E>(PoolOf(_mesh, static_cast<E const*>(nullptr)), this->m_masks, this->m_free,
                      this->m_index_count, this->m_map);
}

template <class E> void MStlPooledMaskContainer<E>::EnableMap()
{
    if (this->m_map == nullptr)
        this->m_map = new MBlockArray<E*, 1024>();
    // Emptying first makes the second resize write null to every entry; otherwise entries kept
    // from an earlier map would survive. The walk over the pool then records the elements by
    // index.
    this->m_map->resize(0);
    this->m_map->resize(this->m_index_count, nullptr);
    auto& pool = PoolOf(_mesh, static_cast<E const*>(nullptr));
    for (unsigned long s = 0; s < pool.GetNumSlots(); ++s)
        this->_RecordInMap(pool.GetSlot(s)->element);
}

template <class E> void MStlPooledMaskContainer<E>::DisableMap()
{
    delete this->m_map;
    // Null marks the map as off: EnableMap then allocates a new one, and a second DisableMap is
    // harmless.
    this->m_map = nullptr;
}

template <class E> void MStlPooledMaskContainer<E>::ForceMaskIndex(E& element, unsigned long index)
{
    ExchangeMaskIndex(this->m_map, this->m_masks, element, index);
}

template <class E> void MStlPooledMaskContainer<E>::_ForceSize(unsigned long n, bool grow)
{
    // Without grow, n is ignored and the masks are reallocated. With grow the index count only
    // rises: at 100, a request for 80 does nothing and one for 120 raises it to 120.
    if (!grow)
    {
        this->_ReallocateMasks();
        return;
    }
    if (this->m_index_count < n)
        this->_RaiseIndexCountTo(n);
}

// The member templates are defined in this source file, so the element types used elsewhere have
// to be instantiated here. A further type also needs its own PoolOf overload.
template class MStlPooledMaskContainer<MStlTriangle>;
template class MStlPooledMaskContainer<MStlPoint>;

bool MStlBaseMaskContainer::RegisterMask(IDataMask* mask)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return AddMask(mask);
}

void MStlBaseMaskContainer::UnregisterMask(IDataMask const* mask)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    RemoveMask(mask);
}

unsigned long MStlBaseMaskContainer::_GetNewIDLocked()
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return _GetNewID();
}

void MStlBaseMaskContainer::_ReleaseIDLocked(unsigned long index)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    _ReleaseID(index);
}

MStlBaseMaskContainer& MStlBaseMasks::GetStlMasks()
{
    // Built on first use and shared by all callers; the language makes that initialisation
    // thread-safe.
    static MStlBaseMaskContainer m_stl_masks;
    return m_stl_masks;
}

MStlBaseMasks::MStlBaseMasks(MStlBase* mesh)
    : _mesh(mesh), _triangles(mesh), _points(mesh), _surfaces(mesh), _compactTriangles(mesh),
      _compactPoints(mesh)
{
    try
    {
        _edges = new MStlGraphEdgeMaskContainer(mesh);
        _compactEdges = new MStlGraphEdgeMaskContainer(mesh);
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, so an edge container made before
        // the second allocation failed has to be freed here.
        delete _edges;
        throw;
    }
}

MStlBaseMasks::~MStlBaseMasks()
{
    delete _edges;
    delete _compactEdges;
}

bool MStlBaseMasks::_IsStandard() const
{
    return _mesh->GetHybrid().GetState() == MStlHybrid::Standard;
}

bool MStlBaseMasks::RegisterMask(IDataMask* mask)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    // Recorded before any container is asked, so IsMaskRegistered answers true even if all of them
    // decline and this returns false. Registering the same mask twice leaves two entries.
    _registered.push_back(mask);
    // The first container to accept the mask ends the search, so the order surfaces, points,
    // triangles, edges decides where it goes.
    if (_surfaces.AddMask(mask))
        return true;
    bool const standard = _IsStandard();
    if ((standard ? _points : _compactPoints).AddMask(mask))
        return true;
    if ((standard ? _triangles : _compactTriangles).AddMask(mask))
        return true;
    if ((standard ? *_edges : *_compactEdges).AddMask(mask))
        return true;
    return false;
}

void MStlBaseMasks::UnregisterMask(IDataMask const* mask)
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    bool const standard = _IsStandard();
    // The short-circuit stops at the first container that reports a removal; the edge container is
    // tried only when the other three have not.
    if (!(standard ? _triangles : _compactTriangles).RemoveMask(mask) &&
        !(standard ? _points : _compactPoints).RemoveMask(mask) && !_surfaces.RemoveMask(mask))
        (standard ? *_edges : *_compactEdges).RemoveMask(mask);
    auto found = std::find(_registered.begin(), _registered.end(), mask);
    // Takes out one entry only, so a mask registered twice still counts as registered after one
    // call.
    if (found != _registered.end())
        _registered.erase(found);
}

bool MStlBaseMasks::IsMaskRegistered(IDataMask* mask) const
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return std::find(_registered.begin(), _registered.end(), mask) != _registered.end();
}

void MStlBaseMasks::_ForceTriangleSize(unsigned long n, bool compact)
{
    // The compact container only grows to n, while the standard one ignores n and reallocates its
    // masks. Points follow the same rule.
    if (compact)
        _compactTriangles._ForceSize(n, true);
    else
        _triangles._ForceSize(n, false);
}

void MStlBaseMasks::_ForcePointSize(unsigned long n, bool compact)
{
    if (compact)
        _compactPoints._ForceSize(n, true);
    else
        _points._ForceSize(n, false);
}

void MStlBaseMasks::_ForceEdgeSize(unsigned long n, bool compact)
{
    if (compact)
        _compactEdges->_ForceSize(n, true);
    else
        _edges->_ForceSize(n, false);
}

void MStlBaseMasks::Optimise(bool points, bool triangles, bool /*unused*/)
{
    if (triangles)
    {
        // Edge masks are compacted along with the triangles. The compact containers are not
        // touched.
        _triangles.Optimise();
        _edges->Optimise();
    }
    if (points)
        _points.Optimise();
}

void MStlBaseMasks::_OnSwitchToCompactOnDisk()
{
    _compactTriangles._MoveMaskListFrom(_triangles);
    _compactPoints._MoveMaskListFrom(_points);
    _compactEdges->_MoveMaskListFrom(*_edges);
}

void MStlBaseMasks::_OnSwitchToStandard()
{
    // The lists move first, so that the reallocation below runs on containers that already hold
    // the masks taken over from the compact set.
    _triangles._MoveMaskListFrom(_compactTriangles);
    _points._MoveMaskListFrom(_compactPoints);
    _edges->_MoveMaskListFrom(*_compactEdges);
    _triangles._ReallocateMasks();
    _points._ReallocateMasks();
    _edges->_ForceSize(0, false);
}

void MStlBaseMasks::ForceMaskIndex(MStlGraphEdge& edge, unsigned long index)
{
    // Acts on the standard edge container whatever the current state is.
    _edges->ForceMaskIndex(&edge, index);
}
