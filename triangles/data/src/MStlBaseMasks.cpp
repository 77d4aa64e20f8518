/*
 * Routes the data masks of a mesh to the container for their element type and keeps the mask
 * indices dense. MStlBaseMasks holds one set of containers for standard storage and one for
 * compact storage, with the surface container shared by both. Registration picks the set by the
 * current storage state, and the two _OnSwitch functions carry the mask lists across when that
 * state changes. Optimise renumbers elements so that the mask arrays need no more entries than the
 * pool has slots.
 */
#include "triangles/data/MStlBaseMasks.h"

#include "triangles/data/MStlBase.h"

#include <algorithm>

namespace
{
// Index compaction over the slots of a pool (algorithm shared by triangles and points): every slot whose
// index is at or above the slot count takes a free index below it, masks copying the values along.
template <class E, class Pool, class Container>
void CompactIndices(Pool& pool, Container& container, std::vector<MDataMaskBase<E>*> const& masks,
                    MBlockArray<unsigned long, 1024>& freeStack, unsigned long& indexCount,
                    MBlockArray<E*, 1024>* map)
{
    // There are b slots, so b indices are enough. With b = 4, slot indices 0, 5, 2, 7 and a free
    // stack of 4, 1, 6, 3, slot 1 takes index 1 and slot 3 takes index 3.
    unsigned long const b = pool.GetNumSlots();
    unsigned long scan = 0;
    for (unsigned long s = 0; s < b; ++s)
    {
        E& element = pool.GetSlot(s)->element;
        unsigned long const c = element.GetMaskIndex();
        if (c < b)
            continue;
        // The scan never moves back. Entries at or above b are useless here, and an entry that was
        // handed out is overwritten below with such a value, so it is passed over as well.
        while (scan < freeStack.size() && freeStack[scan] >= b)
            ++scan;
        if (scan == freeStack.size())
            break;
        unsigned long const d = freeStack[scan];
        // CopyInfo works between elements, so a scratch element carrying the new index serves as
        // the target. The copy has to come before the element's own index changes, because the old
        // index still locates the values.
        E scratch;
        scratch.SetMaskIndex(d);
        for (MDataMaskBase<E>* mask : masks)
            mask->CopyInfo(element, scratch);
        element.SetMaskIndex(d);
        freeStack[scan] = c;
        if (map != nullptr)
        {
            (*map)[d] = &element;
            (*map)[c] = nullptr;
        }
    }
    // Sizes are cut only after the loop, since the entries at and above b were still being read
    // there.
    freeStack.resize(0);
    indexCount = b;
    for (MDataMaskBase<E>* mask : masks)
        mask->_SetSize(b);
    if (map != nullptr)
        map->resize(b, nullptr);
    (void)container;
}
} // namespace

void MStlTriangleMaskContainer::Optimise()
{
    CompactIndices<MStlTriangle>(_mesh->GetMemoryPool().GetTrianglePool(), *this, m_masks, m_free,
                                 m_index_count, m_map);
}

// Rebuilds the table from index to triangle by walking the pool slots, also when a map already
// exists.
void MStlTriangleMaskContainer::EnableMap()
{
    if (m_map == nullptr)
        m_map = new MBlockArray<MStlTriangle*, 1024>();
    // Dropping to zero first makes the second resize fill every entry with null, so no pointer
    // from an earlier map survives.
    m_map->resize(0);
    m_map->resize(m_index_count, nullptr);
    auto& pool = _mesh->GetMemoryPool().GetTrianglePool();
    for (unsigned long s = 0; s < pool.GetNumSlots(); ++s)
        _RecordInMap(pool.GetSlot(s)->element);
}

void MStlTriangleMaskContainer::DisableMap()
{
    delete m_map;
    m_map = nullptr;
}

// Without grow, n is ignored and the masks are just reallocated. With grow the index count can
// only rise: at 100, a request for 80 does nothing, while one for 150 sets 150 and reallocates.
void MStlTriangleMaskContainer::_ForceSize(unsigned long n, bool grow)
{
    if (!grow)
    {
        _ReallocateMasks();
        return;
    }
    if (m_index_count < n)
    {
        m_index_count = n;
        _ReallocateMasks();
    }
}

void MStlPointMaskContainer::Optimise()
{
    CompactIndices<MStlPoint>(_mesh->GetMemoryPool().GetPointPool(), *this, m_masks, m_free, m_index_count,
                              m_map);
}

void MStlPointMaskContainer::EnableMap()
{
    if (m_map == nullptr)
        m_map = new MBlockArray<MStlPoint*, 1024>();
    m_map->resize(0);
    m_map->resize(m_index_count, nullptr);
    auto& pool = _mesh->GetMemoryPool().GetPointPool();
    for (unsigned long s = 0; s < pool.GetNumSlots(); ++s)
        _RecordInMap(pool.GetSlot(s)->element);
}

void MStlPointMaskContainer::DisableMap()
{
    delete m_map;
    m_map = nullptr;
}

void MStlPointMaskContainer::_ForceSize(unsigned long n, bool grow)
{
    if (!grow)
    {
        _ReallocateMasks();
        return;
    }
    if (m_index_count < n)
    {
        m_index_count = n;
        _ReallocateMasks();
    }
}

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
    // The same lock as for registration, so no index is handed out here while a mask is being
    // added or removed.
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
    // A function-local static is built on the first call, once even if threads race for it, and is
    // then shared by the whole program.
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
        // No destructor runs for an object whose constructor throws, so the first container must
        // be freed here when creating the second one fails.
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
    _registered.push_back(mask);
    // The containers are asked in turn and the first to accept the mask ends the search. Surfaces
    // have one container for both storage states; the others are chosen by state.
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
    // Looking only in the set of the current state is enough, because the mask lists move along
    // with each storage switch.
    if (!(standard ? _triangles : _compactTriangles).RemoveMask(mask) &&
        !(standard ? _points : _compactPoints).RemoveMask(mask) && !_surfaces.RemoveMask(mask))
        (standard ? *_edges : *_compactEdges).RemoveMask(mask);
    auto found = std::find(_registered.begin(), _registered.end(), mask);
    // One entry goes per call, so a mask registered twice still counts as registered after one
    // removal.
    if (found != _registered.end())
        _registered.erase(found);
}

bool MStlBaseMasks::IsMaskRegistered(IDataMask* mask) const
{
    std::lock_guard<std::recursive_mutex> guard(_lock);
    return std::find(_registered.begin(), _registered.end(), mask) != _registered.end();
}

// The size matters only for compact storage, whose container may grow to n; the standard container
// ignores it.
void MStlBaseMasks::_ForceTriangleSize(unsigned long n, bool compact)
{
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
        // Graph edges are renumbered together with the triangles. The compact containers are left
        // as they are.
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
    _triangles._MoveMaskListFrom(_compactTriangles);
    _points._MoveMaskListFrom(_compactPoints);
    _edges->_MoveMaskListFrom(*_compactEdges);
    // Reallocation follows the move, so that it reaches the masks that have just come back.
    _triangles._ReallocateMasks();
    _points._ReallocateMasks();
    _edges->_ForceSize(0, false);
}

void MStlBaseMasks::ForceMaskIndex(MStlGraphEdge& edge, unsigned long index)
{
    _edges->ForceMaskIndex(&edge, index);
}
