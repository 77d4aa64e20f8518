#include "triangles/io/MStlRawTriangleStlBase.h"

#include "MStlRawTriangleStorages.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

namespace
{
// Larger announced counts reserve nothing up front; the pools then grow as triangles come.
constexpr unsigned long long MaxReservedTriangles = 999999;
} // namespace

MStlRawTriangleTargetStlBase::MStlRawTriangleTargetStlBase(MStlBase* mesh) : _mesh(mesh) {}

void MStlRawTriangleTargetStlBase::StartAddingTriangles(MStlRawTrianglesContext const& context)
{
    // A storage that cannot be written keeps the target made before (if any).
    if (std::shared_ptr<IStlRawTriangleTarget> target = _CreateStorageTarget(_mesh))
        _target = std::move(target);
    if (_target)
        _target->StartAddingTriangles(context);
}

bool MStlRawTriangleTargetStlBase::AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const& file)
{
    return _target && _target->AddTriangle(raw, file);
}

bool MStlRawTriangleTargetStlBase::AddSurface(std::string const& name)
{
    return _target && _target->AddSurface(name);
}

void MStlRawTriangleTargetStlBase::StopAddingTriangles()
{
    if (_target)
        _target->StopAddingTriangles();
}

void MStlRawTriangleTargetStlBase::AbortAddingTriangles()
{
    if (_target)
        _target->AbortAddingTriangles();
}

std::string MStlRawTriangleTargetStlBase::GetStorageError() const
{
    auto const* run = dynamic_cast<IStlStorageRunErrors const*>(_target.get());
    return run != nullptr ? run->GetStorageError() : std::string();
}

MStlRawTriangleTargetStandard::MStlRawTriangleTargetStandard(MStlBase* mesh) : _mesh(mesh) {}

MStlRawTriangleTargetStandard::~MStlRawTriangleTargetStandard()
{
    _RestoreSortMode();
}

namespace
{
std::size_t _Hash(long x, long y, long z)
{
    std::uint64_t h = static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 31) ^ static_cast<std::uint64_t>(y)) * 0xC2B2AE3D27D4EB4Full;
    h = (h ^ (h >> 29) ^ static_cast<std::uint64_t>(z)) * 0x165667B19E3779F9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
}
} // namespace

void MStlRawTriangleTargetStandard::_CornerTable::Clear()
{
    std::vector<Slot>().swap(_slots);
    _used = 0;
}

void MStlRawTriangleTargetStandard::_CornerTable::Reserve(std::size_t n)
{
    std::size_t capacity = 1024;
    while (capacity < 2 * n)
        capacity *= 2;
    if (capacity <= _slots.size())
        return;
    std::vector<Slot> old;
    old.swap(_slots);
    _slots.assign(capacity, Slot{0, 0, 0, nullptr});
    _used = 0;
    for (Slot const& s : old)
        if (s.point != nullptr)
            Find(MMPoint3dIntegerTypes<long>(s.x, s.y, s.z)) = s.point;
}

void MStlRawTriangleTargetStandard::_CornerTable::_Grow()
{
    Reserve(_slots.size());
}

void MStlRawTriangleTargetStandard::_CornerTable::Prefetch(MMPoint3dIntegerTypes<long> const& p) const
{
    if (!_slots.empty())
        __builtin_prefetch(&_slots[_Hash(p.x, p.y, p.z) & (_slots.size() - 1)]);
}

MStlPoint*& MStlRawTriangleTargetStandard::_CornerTable::Find(MMPoint3dIntegerTypes<long> const& p)
{
    if (2 * (_used + 1) > _slots.size())
        _Grow();
    std::size_t const mask = _slots.size() - 1;
    for (std::size_t i = _Hash(p.x, p.y, p.z) & mask;; i = (i + 1) & mask)
    {
        Slot& s = _slots[i];
        if (s.point == nullptr)
        {
            // A free slot: the caller fills it; count it as used from now on.
            s.x = p.x;
            s.y = p.y;
            s.z = p.z;
            ++_used;
            return s.point;
        }
        if (s.x == p.x && s.y == p.y && s.z == p.z)
            return s.point;
    }
}

void MStlRawTriangleTargetStandard::_RestoreSortMode()
{
    if (!_sharing)
        return;
    _sharing = false;
    _points.Clear();
    // One sort at the end costs far less than keeping the list sorted through every insertion.
    _mesh->GetPointList().SetSortMode(_sortMode, false, false);
}

MStlPoint* MStlRawTriangleTargetStandard::_AddCorner(MMPoint3dIntegerTypes<long> const& corner)
{
    if (!_sharing)
        return _mesh->AddPoint(corner.x, corner.y, corner.z, false);
    MStlPoint*& slot = _points.Find(corner);
    if (slot == nullptr)
        slot = _mesh->AddPoint(corner.x, corner.y, corner.z, false);
    return slot;
}

void MStlRawTriangleTargetStandard::StartAddingTriangles(MStlRawTrianglesContext const& context)
{
    _withColors = context.withColors;
    _surface = nullptr;
    _added.clear();
    _started = true;
    _mainSurface = nullptr;
    _mainHadName = false;
    _mainName.clear();
    _surfacesBefore = _mesh->GetMainFeature()->GetNumSurfaces(false);
    if (context.numberOfTriangles <= MaxReservedTriangles)
    {
        unsigned long const n = static_cast<unsigned long>(context.numberOfTriangles);
        _mesh->SetTriangleBufferSize(n);
    }
    _mesh->SetKeepNeighbourInfo(false);
    _mesh->GetProperties().InvalidateExtremes();

    _RestoreSortMode();
    MStlPointList& list = _mesh->GetPointList();
    _sortMode = list.GetSortMode();
    _sharing = _sortMode != 0;
    if (_sharing)
    {
        // A closed mesh has about half as many points as triangles; the table grows past that (the
        // reservation is capped so that an announced count never allocates much ahead of the data).
        std::size_t const expected = static_cast<std::size_t>(
            std::min<unsigned long long>(context.numberOfTriangles / 2 + 1, 1ull << 21));
        _points.Reserve(list.GetNumberOfPoints() + expected);
        for (auto* node = list.GetFirstPoint(); node != nullptr; node = node->next)
        {
            MMPoint3dIntegerTypes<long> p;
            node->element.Get(p);
            MStlPoint*& slot = _points.Find(p);
            if (slot == nullptr)
                slot = &node->element;
        }
        list.SetSortMode(0, false, false);
    }
    // Unsorted (mode 0) the list appends every new point at its tail.
    _oldPoints = list.GetNumberOfPoints();
    _oldTail = list.GetLastPoint();
}

bool MStlRawTriangleTargetStandard::AddSurface(std::string const& name)
{
    _surface =
        _surface == nullptr ? _mesh->GetMainSurface() : _mesh->GetMainFeature()->AddNewSurface(nullptr);
    if (_surface == nullptr)
        return false;
    if (_mainSurface == nullptr)
    {
        _mainSurface = _surface;
        _mainHadName = _surface->HasOwnName();
        if (_mainHadName)
            _mainName = _surface->GetName();
    }
    _surface->SetName(name.c_str());
    return true;
}

bool MStlRawTriangleTargetStandard::AddTriangle(MStlRawTriangle const& raw, MStlFileTriangle const&)
{
    MStlPoint* p[3];
    if (_sharing)
        for (int i = 0; i < 3; ++i)
            _points.Prefetch(raw.corners[i]);
    for (int i = 0; i < 3; ++i)
        p[i] = _AddCorner(raw.corners[i]);
    DLIST_ELEMENT<MStlTriangle>* node = _mesh->AddTriangle(p[0], p[1], p[2], _surface);
    if (node == nullptr)
        return false;
    _added.push_back(node);
    if (_withColors)
        node->element.SetColor(raw.color);
    else
        node->element.ResetColor();
    return true;
}

void MStlRawTriangleTargetStandard::StopAddingTriangles()
{
    // Turning the neighbour information on (it was off since the start) rebuilds every point's triangle
    // array at its exact size, so nothing is left to truncate. It walks the point list, which is still
    // in the order the points were made (and lie in memory) before the sort restored below; the sort
    // does not merge, so neither step depends on the other.
    _mesh->SetKeepNeighbourInfo(true);
    _RestoreSortMode();
    std::vector<DLIST_ELEMENT<MStlTriangle>*>().swap(_added);
    _started = false;
}

void MStlRawTriangleTargetStandard::_RemoveAdded()
{
    for (auto it = _added.rbegin(); it != _added.rend(); ++it)
    {
        MStlTriangleList* list = (*it)->element.GetOwnerList();
        list->_RemoveTriangleElement(*it);
        list->_DeleteElement(*it);
    }
    std::vector<DLIST_ELEMENT<MStlTriangle>*>().swap(_added);
    // The new points follow the old tail and are used by no triangle any more.
    MStlPointList& points = _mesh->GetPointList();
    while (points.GetNumberOfPoints() > _oldPoints)
        points.RemovePointAfter(MStlIteratorStlPoint(_oldTail));
    MStlSurfaceList* main = _mesh->GetMainFeature();
    while (main->GetNumSurfaces(false) > _surfacesBefore)
        main->RemoveSurface(main->GetSurface(main->GetNumSurfaces(false) - 1));
    // A main surface made by the run went with the surfaces above; one that was there keeps its name.
    if (_mainSurface != nullptr && _surfacesBefore > 0)
        _mainSurface->SetName(_mainHadName ? _mainName.c_str() : nullptr);
    _mainSurface = nullptr;
    _mesh->GetProperties().InvalidateExtremes();
}

void MStlRawTriangleTargetStandard::AbortAddingTriangles()
{
    // Without a run started there is nothing of it to take out.
    if (_started)
        _RemoveAdded();
    StopAddingTriangles();
}
