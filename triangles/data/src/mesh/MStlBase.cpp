#include "triangles/data/mesh/MStlBase.h"

#include "triangles/data/mesh/MInternalUnitObserverStlBase.h"
#include "triangles/data/persistence/MStlBaseDependenciesSax.h"
#include "triangles/data/storage/MStlDataWireFrame.h"
#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/attributes/MStlBasePosition.h"
#include "triangles/data/attributes/MStlBaseTagBox.h"
#include "triangles/data/editing/MStlMarkTriangles.h"
#include "triangles/data/attributes/MStlTextureFactory.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/topology/MStlSurfaceList.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>
#include <memory>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

using MeshRegistry = MMapRegisteredObjects<MRegisteredID<MStlBase>, MStlBase>;

namespace
{
// Fewer points than this per thread are not worth a thread of their own for the neighbour arrays.
constexpr std::size_t MinPointsPerNeighbourThread = 100000;
constexpr unsigned int MostNeighbourThreads = 4;
// The size of the huge pages a large neighbour block asks for.
constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;
} // namespace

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
        _curvesFeature = new MStlFeature(this, false, false, true, false);
        _graphsFeature = new MStlGraphFeature(this);
        _properties = new MStlBaseProperties(this);
        _indexed = new MStlBaseIndexed(this);
        _position = new MStlBasePosition(this);
        _bordersValid.Register(_validity._IndexToPtr(MStlValidity::Topology), "Surface Borders");
        _normalsValid.Register(_validity._IndexToPtr(MStlValidity::Geometry), "Normals");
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

namespace
{
// The share of a point when the neighbour arrays are built by several threads: by the memory page the
// point lies in, so that threads seldom write into the same cache line.
unsigned int _ShareOf(MStlPoint const* point, unsigned int shares)
{
    std::uint64_t const page = reinterpret_cast<std::uintptr_t>(point) >> 12;
    return static_cast<unsigned int>(((page * 0x9E3779B97F4A7C15ull) >> 32) % shares);
}

// Whether the point's array is filled by the thread of `share` (of `shares`; every point for one share).
bool _InShare(MStlPoint const* point, unsigned int shares, unsigned int share)
{
    return shares == 1 || _ShareOf(point, shares) == share;
}

using NeighbourBlocks = std::vector<std::unique_ptr<DLIST_ELEMENT<MStlTriangle>*[]>>;

// Gives the point an array of its triangle count: taken from `block` at `at` (advanced past it) when
// given, else one of its own; none for no triangles.
void _GiveArray(MStlPoint& point, DLIST_ELEMENT<MStlTriangle>** block, std::uint64_t& at)
{
    std::uint32_t const n = point.GetNumTriangles();
    if (block == nullptr || n == 0)
    {
        point._AllocateNeighbours(n);
        return;
    }
    point._UseNeighbourArray(block + at, n);
    at += n;
}

// A block for `entries` array entries kept in `blocks`, or null for none.
DLIST_ELEMENT<MStlTriangle>** _NewBlock(NeighbourBlocks& blocks, std::uint64_t entries)
{
    if (entries == 0)
        return nullptr;
    blocks.emplace_back(new DLIST_ELEMENT<MStlTriangle>*[entries]);
    DLIST_ELEMENT<MStlTriangle>** const block = blocks.back().get();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // The whole block is written at once, so a large one is better taken in huge pages: far fewer page
    // faults (the huge pages that fit wholly into it).
    std::uintptr_t const from = reinterpret_cast<std::uintptr_t>(block);
    std::uintptr_t const to = from + entries * sizeof(*block);
    std::uintptr_t const first = (from + HugePage - 1) / HugePage * HugePage, last = to / HugePage * HugePage;
    if (last >= first + 2 * HugePage)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    return block;
}

// Fills the neighbour arrays of the points of one share (of `shares`; all points for one share) from
// the triangles of the surfaces, in their order. With `blocks` (one share only) the arrays are taken
// from one block made for all of them, in the order the points lie in memory where the pool can tell
// (whatever the order of the list), in list order otherwise.
void _BuildNeighbourArrays(MStlPointList& points, std::vector<MStlSurface*> const& surfaces,
                           unsigned int shares, unsigned int share, NeighbourBlocks* blocks = nullptr)
{
    auto const mine = [shares, share](MStlPoint const* p) { return _InShare(p, shares, share); };
    DLIST_ELEMENT<MStlTriangle>** block = nullptr;
    bool const inMemoryOrder = blocks != nullptr && shares == 1;
    // Calls f with every point, in memory order where that is asked for and the pool can tell.
    auto forEachPoint = [&points, inMemoryOrder](auto const& f) {
        if (inMemoryOrder && points.GetContainer()._ForEachInPoolOrder(
                                 [&f](SLIST_ELEMENT<MStlPoint>* node) { f(node->element); }))
            return;
        for (auto it = points.Begin(); it != points.End(); ++it)
            f(*it);
    };
    if (inMemoryOrder)
    {
        std::uint64_t entries = 0;
        forEachPoint([&entries](MStlPoint const& point) { entries += point.GetNumTriangles(); });
        block = _NewBlock(*blocks, entries);
    }
    std::uint64_t at = 0;
    forEachPoint([&](MStlPoint& point) {
        if (!mine(&point))
            return;
        point.SetTouched(true);
        _GiveArray(point, block, at);
        point._SetNumTriangles(0);
    });
    // The points of a large mesh lie all over memory: the points of the triangle a few steps ahead are
    // fetched into the cache while the current one is entered (same order and result as a plain walk).
    // Their triangle arrays follow half as many steps ahead, once the points themselves have arrived.
    constexpr int Ahead = 16;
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
                    if (MStlPoint const* p = ahead->element.GetPoint(k); mine(p))
                        __builtin_prefetch(p, 1);
                ahead = ahead->next;
            }
            if (nearer != nullptr)
            {
                for (int k = 0; k < 3; ++k)
                    if (MStlPoint const* p = nearer->element.GetPoint(k); mine(p) && p->HasNeighbourArray())
                        __builtin_prefetch(p->GetNeighbours() + p->GetNumTriangles(), 1);
                nearer = nearer->next;
            }
            for (int k = 0; k < 3; ++k)
                if (MStlPoint* p = node->element.GetPoint(k); mine(p))
                    p->_AddNeighbourTriangle(node, true);
        }
    }
}

// Gives every point of the share an empty array of its triangle count; the sum of the counts.
std::uint64_t _PrepareBothEnds(MStlPointList& points, unsigned int shares, unsigned int share)
{
    std::uint64_t sum = 0;
    for (auto it = points.Begin(); it != points.End(); ++it)
    {
        if (!_InShare(&*it, shares, share))
            continue;
        it->SetTouched(true);
        it->_AllocateNeighbours(it->GetNumTriangles());
        sum += it->GetNumTriangles();
        it->_StartBothEnds();
    }
    return sum;
}

// As _PrepareBothEnds for every point of the list with `threads` threads, walking the pool's slots, which
// lie one after another, rather than the list, and taking the arrays from one block made for all of
// them, in slot order. The points are not marked touched yet: _EndBothEndsBySlots does it, once the list
// is no longer sorted meanwhile (the owner bits its walk reads share their byte with the mark). False,
// with nothing changed, when the slots do not hold exactly the list's `count` points.
bool _PrepareBothEndsBySlots(MStlPointList& points, unsigned long count, MStlPointElementPool const& pool,
                             unsigned int threads, NeighbourBlocks& blocks, std::uint64_t& corners)
{
    auto forShare = [&](unsigned int t, auto const& f) {
        pool.ForEachOfListInShare(&points, t, threads, [&f](MStlPointElementPool::Node* node) { f(node->element); });
    };
    std::vector<std::uint64_t> sums(threads, 0);
    std::vector<unsigned long> seen(threads, 0);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
        forShare(t, [&sums, &seen, t](MStlPoint const& p) {
            sums[t] += p.GetNumTriangles();
            ++seen[t];
        });
    });
    unsigned long found = 0;
    std::vector<std::uint64_t> at(threads + 1, 0);
    for (unsigned int t = 0; t < threads; ++t)
    {
        found += seen[t];
        at[t + 1] = at[t] + sums[t];
    }
    if (found != count)
        return false;
    DLIST_ELEMENT<MStlTriangle>** const block = _NewBlock(blocks, at[threads]);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
        std::uint64_t next = at[t];
        forShare(t, [block, &next](MStlPoint& p) {
            _GiveArray(p, block, next);
            p._StartBothEnds();
        });
    });
    corners = at[threads];
    return true;
}

// Ends the fill of every array and marks the point touched: false when one of them did not get exactly
// its triangle count.
bool _EndBothEnds(MStlPointList& points)
{
    bool full = true;
    for (auto it = points.Begin(); it != points.End(); ++it)
    {
        it->SetTouched(true);
        full = it->_EndBothEnds() && full;
    }
    return full;
}

// Ends the fill of every array of the list's points (and marks them) as _EndBothEnds does, walking the
// pool's slots instead of the list: the list may have been sorted meanwhile, which scatters its order
// over memory, while the slots lie one after another and are shared out to `threads` threads. The list's
// points are known by their owner; when the slots do not hold exactly the list's points the list is
// walked as well (ending an array again changes nothing). False when an array did not get exactly its
// triangle count.
bool _EndBothEndsBySlots(MStlPointList& points, MStlPointElementPool const& pool, unsigned int threads)
{
    std::vector<char> full(threads, 1);
    std::vector<unsigned long> seen(threads, 0);
    TrevSDK::Triangles::Data::RunOnWorkers(threads, [&](unsigned int t) {
        bool ended = true;
        unsigned long n = 0;
        pool.ForEachOfListInShare(&points, t, threads, [&ended, &n](MStlPointElementPool::Node* node) {
            node->element.SetTouched(true);
            ended = node->element._EndBothEnds() && ended;
            ++n;
        });
        full[t] = ended;
        seen[t] = n;
    });
    bool const ended = std::find(full.begin(), full.end(), 0) == full.end();
    unsigned long n = 0;
    for (unsigned long k : seen)
        n += k;
    if (n != points.GetNumberOfPoints())
        return _EndBothEnds(points) && ended;
    return ended;
}

// Fills the arrays of the points of one share from the front with the first `count` triangles of the
// surfaces in order (fromBack false), or from the back with the others in reverse order: together the
// arrays get their triangles in the order of the one-thread walk. False when an array had no room.
bool _FillFromOneEnd(std::vector<MStlSurface*> const& surfaces, unsigned int shares, unsigned int share,
                     std::uint64_t count, bool fromBack)
{
    auto const mine = [shares, share](MStlPoint const* p) { return _InShare(p, shares, share); };
    bool room = true;
    auto enter = [&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int k = 0; k < 3; ++k)
            if (MStlPoint* p = node->element.GetPoint(k); mine(p))
                room = (fromBack ? p->_PutNeighbourFromBack(node) : p->_PutNeighbourFromFront(node)) && room;
    };
    constexpr int Ahead = 8;
    auto step = [fromBack](DLIST_ELEMENT<MStlTriangle>* node) { return fromBack ? node->previous : node->next; };
    std::uint64_t done = 0;
    for (std::size_t i = 0; i < surfaces.size() && done < count; ++i)
    {
        MStlSurface* surface = surfaces[fromBack ? surfaces.size() - 1 - i : i];
        MStlTriangleList& list = surface->GetTriangleList();
        DLIST_ELEMENT<MStlTriangle>* ahead = fromBack ? list.GetTail() : list.GetHead();
        for (int a = 0; a < Ahead && ahead != nullptr; ++a)
            ahead = step(ahead);
        for (auto* node = fromBack ? list.GetTail() : list.GetHead(); node != nullptr && done < count;
             node = step(node), ++done)
        {
            if (ahead != nullptr)
            {
                for (int k = 0; k < 3; ++k)
                    if (MStlPoint const* p = ahead->element.GetPoint(k); mine(p))
                        __builtin_prefetch(p);
                ahead = step(ahead);
            }
            enter(node);
        }
    }
    return room;
}
} // namespace

void MStlBase::SetKeepNeighbourInfo(bool keep)
{
    SetKeepNeighbourInfo(keep, nullptr);
}

void MStlBase::SetKeepNeighbourInfo(bool keep, std::function<void()> const& meanwhile)
{
    // The arrays are dropped or rebuilt without their points recording it: the bad-edge border's kept
    // verdicts go with them.
    if (keep != _keepNeighbourInfo && _mainFeature != nullptr && _mainFeature->IsBadEdgesReusingVerdicts())
        _mainFeature->SetBadEdgesReusingVerdicts(true);
    if (keep == _keepNeighbourInfo || !keep)
    {
        if (keep != _keepNeighbourInfo)
        {
            _keepNeighbourInfo = keep;
            // In the order the points lie in memory where the pool can tell, not in list order.
            auto drop = [](SLIST_ELEMENT<MStlPoint>* node) { node->element._AllocateNeighbours(0); };
            if (!_points->GetContainer()._ForEachInPoolOrder(drop))
                for (auto it = _points->Begin(); it != _points->End(); ++it)
                    it->_AllocateNeighbours(0);
            _ReleaseNeighbourBlocks();
        }
        if (meanwhile)
            meanwhile();
        return;
    }
    _keepNeighbourInfo = keep;
    // Arrays of earlier blocks go first (there are none while the information was off).
    _ReleaseNeighbourBlocks();
    std::vector<MStlSurface*> surfaces;
    _mainFeature->_CollectSurfaces(surfaces);
    // Every thread walks all triangles, so a few threads take most of the gain.
    unsigned int const threads =
        std::min(MostNeighbourThreads, TrevSDK::Triangles::Data::WorkerThreadCount(
                                           _points->GetNumberOfPoints(), MinPointsPerNeighbourThread));
    if (threads == 1)
    {
        // Meanwhile runs first, so that the memory it takes for itself is given back before the arrays
        // are made (they are made in the order the points lie in memory, which it may not change); what
        // it throws is passed on once the arrays are there.
        std::exception_ptr meanwhileFailure;
        if (meanwhile)
        {
            try
            {
                meanwhile();
            }
            catch (...)
            {
                meanwhileFailure = std::current_exception();
            }
        }
        _BuildNeighbourArrays(*_points, surfaces, 1, 0, &_neighbourBlocks);
        if (meanwhileFailure)
            std::rethrow_exception(meanwhileFailure);
        return;
    }
    // Each pair of threads fills the arrays of its own share of the points, one thread from the front
    // with the first half of the triangles, the other from the back with the second half walked
    // backwards, so that every array gets its triangles in the order of the single-threaded walk. The
    // arrays are made at the triangle counts first; where these do not add up to the triangles' corners
    // the arrays are built as one thread does, by shares. Making the arrays needs no pairs: every thread
    // makes those of a share of its own. Meanwhile runs on a thread of its own from the start; as it may
    // reorder the point list, the list is only walked once it has ended (the pool's slots are walked
    // instead).
    unsigned long const points = _points->GetNumberOfPoints();
    TrevSDK::Triangles::Data::MeshWorkerGroup aside;
    bool waiting = false;
    if (meanwhile)
    {
        aside.Start(meanwhile);
        waiting = true;
    }
    std::exception_ptr meanwhileFailure;
    auto waitForMeanwhile = [&] {
        if (!std::exchange(waiting, false))
            return;
        try
        {
            aside.Wait();
        }
        catch (...)
        {
            meanwhileFailure = std::current_exception();
        }
    };
    unsigned int const shares = std::max(1u, threads / 2);
    std::uint64_t corners = 0;
    if (!_PrepareBothEndsBySlots(*_points, points, _pool->GetPointPool(), threads, _neighbourBlocks, corners))
    {
        waitForMeanwhile();
        std::vector<std::uint64_t> sums(threads, 0);
        TrevSDK::Triangles::Data::RunOnWorkers(threads, [this, &sums, threads](unsigned int t) {
            sums[t] = _PrepareBothEnds(*_points, threads, t);
        });
        for (std::uint64_t sum : sums)
            corners += sum;
    }
    std::uint64_t triangles = 0;
    for (MStlSurface* surface : surfaces)
        triangles += surface->GetTriangleList().GetCount();
    bool filled = corners == 3 * triangles;
    if (filled)
    {
        std::vector<char> room(2 * shares, 1);
        TrevSDK::Triangles::Data::RunOnWorkers(2 * shares, [&](unsigned int w) {
            bool const back = w % 2 == 1;
            std::uint64_t const count = back ? triangles - triangles / 2 : triangles / 2;
            room[w] = _FillFromOneEnd(surfaces, shares, w / 2, count, back);
        });
        filled = std::find(room.begin(), room.end(), 0) == room.end();
    }
    waitForMeanwhile();
    filled = _EndBothEndsBySlots(*_points, _pool->GetPointPool(), threads) && filled;
    if (!filled)
        TrevSDK::Triangles::Data::RunOnWorkers(threads, [this, &surfaces, threads](unsigned int t) {
            _BuildNeighbourArrays(*_points, surfaces, threads, t);
        });
    if (meanwhileFailure)
        std::rethrow_exception(meanwhileFailure);
}

void MStlBase::_ReleaseNeighbourBlocks()
{
    if (_neighbourBlocks.empty())
        return;
    MStlPointElementPool const& pool = _pool->GetPointPool();
    for (unsigned long i = 0; i < pool.GetNumSlots(); ++i)
        if (MStlPoint& p = pool.GetSlot(i)->element; p._HasLentNeighbourArray())
            p._AllocateNeighbours(0);
    NeighbourBlocks().swap(_neighbourBlocks);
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
