/*
 * Supplies triangles, points and surface border points from blocks and takes them back onto free
 * lists. An empty free list makes the pool add a block and link its nodes; triangles and points
 * also receive mask indices. Compaction moves live triangles or points to the first slots,
 * redirects what refers to them by address, and frees the blocks left empty at the end. The memory
 * pool at the bottom runs the three pools together and fixes the order in which they are cleared
 * or compacted.
 */
#include "triangles/data/mesh/MStlElementPools.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangleList.h"
#include "triangles/data/mesh/MeshWorkers.h"
#include "triangles/data/topology/MStlPointCurveInfo.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

using PointRegistry = MMapRegisteredObjects<MRegisteredID<MStlPoint>, MStlPoint>;

namespace
{
// A thread makes this many blocks at least when many are added at once.
constexpr std::size_t MinBlocksPerMakingThread = 32;

// Adds `count` blocks and enters each, in block order, as as many single additions do; many blocks are
// first made side by side, in stretches, one per thread. Blocks not entered when entering throws go again.
template <class Node, class Enter>
void AddBlocksAndEnter(MPoolBlockTable<Node>& blocks, unsigned long count, Enter const& enter)
{
    unsigned int const threads = TrevSDK::Triangles::Data::WorkerThreadCount(count, MinBlocksPerMakingThread);
    if (threads < 2)
    {
        for (unsigned long k = 0; k < count; ++k)
            enter(blocks.AddBlock());
        return;
    }
    unsigned long const before = blocks.GetNumBlocks();
    blocks.AddBlocksSideBySide(count, [threads](Node* first, std::size_t n) {
        TrevSDK::Triangles::Data::RunOnWorkers(threads, [first, n, threads](unsigned int t) {
            // Each stretch ends with the expression that starts the next one, so no node is missed
            // or built twice: 100 nodes on 3 threads split at 33 and 66.
            std::uninitialized_default_construct(first + n * t / threads, first + n * (t + 1) / threads);
        });
    });
    unsigned long entered = before;
    try
    {
        // Entering stays on the calling thread because it changes the mask container and the free
        // list, which all blocks share.
        for (; entered < before + count; ++entered)
            enter(blocks.GetBlock(entered));
    }
    catch (...)
    {
        // Goes from the end down to the first block whose entering did not finish; the blocks
        // before it stay in use.
        while (blocks.GetNumBlocks() > entered)
            blocks.DeleteLastBlock();
        throw;
    }
}

// Gives the mask indices of the last block back (last slot first) and frees the block.
template <class Node, class Masks>
void ReleaseLastBlock(MPoolBlockTable<Node>& blocks, Masks& masks, bool giveBack = true)
{
    Node* block = blocks.GetLastBlock();
    // The test comes before the decrement, so the unsigned index runs down to 0 without wrapping.
    for (unsigned long i = blocks.GetBlockSize(); i-- > 0;)
        masks.UnregisterMaskObject(block[i].element);
    blocks.DeleteLastBlock(giveBack);
}

// Gives back every block and the table; the free list must have been emptied.
template <class Node, class Masks> void ReleaseAllBlocks(MPoolBlockTable<Node>& blocks, Masks& masks)
{
    // Blocks are not given back singly, as FreeAll follows.
    while (blocks.GetNumBlocks() > 0)
        ReleaseLastBlock(blocks, masks, false);
    blocks.FreeAll();
}

// After a compaction the free nodes fill the last slots: frees the whole blocks among them, from the
// end, and cuts the free list short before each.
template <class Node, class FreeList, class Masks>
void ReleaseFreeTailBlocks(MPoolBlockTable<Node>& blocks, FreeList& free, Masks& masks)
{
    // Relies on the free list being in slot order. With 5 blocks of 100 and 230 free nodes, slots
    // 270 to 499 are free: the first pass cuts the list at slot 399, the second at 299, and the
    // remaining 30 stay.
    while (free.GetCount() >= blocks.GetBlockSize())
    {
        unsigned long const remaining = free.GetCount() - blocks.GetBlockSize();
        if (remaining == 0)
            free._SetLinks(nullptr, nullptr, 0);
        else
        {
            // The last slot of the block before the one being freed; its link would otherwise lead
            // into freed memory.
            Node* tail = blocks.GetSlot((blocks.GetNumBlocks() - 1) * blocks.GetBlockSize() - 1);
            tail->next = nullptr;
            free._SetLinks(free.GetHead(), tail, remaining);
        }
        ReleaseLastBlock(blocks, masks);
    }
}
} // namespace

void* TrevSDK::Triangles::Data::AllocatePoolChunk(std::size_t bytes)
{
    constexpr std::size_t Alignment = std::size_t{2} << 20;
    // Standard C asks for a size that is a multiple of the alignment, here 2 MiB.
    void* chunk = std::aligned_alloc(Alignment, bytes);
    if (chunk == nullptr)
        throw std::bad_alloc();
    return chunk;
}

void TrevSDK::Triangles::Data::FreePoolChunk(void* chunk) noexcept
{
    std::free(chunk);
}

void TrevSDK::Triangles::Data::ReturnPoolChunkPart(void* part, std::size_t bytes) noexcept
{
#if defined(__linux__) && defined(MADV_DONTNEED)
    std::uintptr_t const pageSize = 4096;
    // The start is rounded up and the end down, so only whole pages inside the part are dropped
    // and neighbours on shared pages keep their data. A part at 5000 of 10000 bytes gives 8192 to
    // 12288, one page. The address range stays mapped.
    std::uintptr_t const from = (reinterpret_cast<std::uintptr_t>(part) + pageSize - 1) / pageSize * pageSize;
    std::uintptr_t const to = (reinterpret_cast<std::uintptr_t>(part) + bytes) / pageSize * pageSize;
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)part;
    (void)bytes;
#endif
}

MStlTriangleElementPool::MStlTriangleElementPool(MStlBase* mesh)
    : _mesh(mesh), _free(new MStlTriangleList(mesh, nullptr))
{
}

MStlTriangleElementPool::~MStlTriangleElementPool()
{
    // Must come before the delete, since it still empties the free list.
    _Deallocate();
    delete _free;
}

MStlTriangleElementPool::Node* MStlTriangleElementPool::NewElement()
{
    if (_free->GetCount() == 0)
        _AllocateExtraPool();
    Node* node = _free->GetHead();
    if (node == nullptr)
        return nullptr;
    _free->_Unlink(node);
    MStlTriangle& t = node->element;
    // A reused node carries the values of its last use, so corners, states and mask bits are reset
    // here. The mask index stays with the triangle.
    for (int k = 0; k < 3; ++k)
        t._SetPoint(k, nullptr);
    t.SetViewState(0);
    t.GetRandAccessor().Set(0);
    t.GetStatusAccessor().Set(0);
    t.SetMarkByte(0);
    t._SetOwner(0, 0);
    _mesh->GetMasks().GetTriangleMasks()._SetDefault(t.GetMaskIndex());
    return node;
}

void MStlTriangleElementPool::ReturnElement(Node* node)
{
    node->element._SetOwner(0, 0);
    // Put at the front, so the triangle returned last is handed out first. The owner is cleared
    // before linking and names the free list afterwards.
    _free->_InsertBefore(node, _free->GetHead());
    node->element._SetOwner(0, reinterpret_cast<std::uintptr_t>(_free));
}

void MStlTriangleElementPool::_AllocateExtraPool()
{
    _EnterBlock(_blocks.AddBlock());
}

void MStlTriangleElementPool::_AllocateExtraPools(unsigned long count)
{
    AddBlocksAndEnter(_blocks, count, [this](Node* block) { _EnterBlock(block); });
}

void MStlTriangleElementPool::_EnterBlock(Node* block)
{
    // Indices are registered before the nodes become available, because NewElement resets the mask
    // bits through them.
    _mesh->GetMasks().GetTriangleMasks().RegisterMaskObjects(
        _blocks.GetBlockSize(), [block](unsigned long i) -> MStlTriangle& { return block[i].element; });
    for (unsigned long i = 0; i < _blocks.GetBlockSize(); ++i)
    {
        Node* node = &block[i];
        node->element._SetOwner(0, reinterpret_cast<std::uintptr_t>(_free));
        _free->_Append(node);
    }
}

void MStlTriangleElementPool::_Deallocate()
{
    // The free list links nodes inside the blocks, so it is emptied before they go. No surface may
    // use a triangle of this pool afterwards.
    _free->_SetLinks(nullptr, nullptr, 0);
    ReleaseAllBlocks(_blocks, _mesh->GetMasks().GetTriangleMasks());
}

// Packs live triangles into the first slots in surface order. Leaves neighbour information
// switched off; MStlMemoryPool::Optimise restores the setting.
void MStlTriangleElementPool::_Optimise()
{
    _mesh->InvalidateField(MStlValidity::Geometry);
    _mesh->InvalidateField(MStlValidity::Topology);
    // Points refer to their neighbouring triangles by node address, which would be stale once the
    // contents move.
    _mesh->SetKeepNeighbourInfo(false);

    // Live triangles in mesh order, then the free nodes; every list with its length.
    std::vector<Node*> order;
    order.reserve(GetNumSlots());
    std::vector<std::pair<MStlTriangleList*, unsigned long>> lists;
    for (unsigned long s = 0; s < _mesh->GetNumSurfaces(); ++s)
    {
        MStlTriangleList& list = _mesh->GetSurface(s)->GetTriangleList();
        lists.emplace_back(&list, list.GetCount());
        for (Node* node = list.GetHead(); node != nullptr; node = node->next)
            order.push_back(node);
    }
    lists.emplace_back(_free, _free->GetCount());
    for (Node* node = _free->GetHead(); node != nullptr; node = node->next)
        order.push_back(node);
    // A difference means that some node is in neither a surface nor the free list. Its users could
    // not be redirected, so nothing is moved.
    if (order.size() != GetNumSlots())
        return;

    // Contents move to their slots (the mask index travels with them), then every list is relinked.
    std::vector<MStlTriangle> contents;
    // Copied out in full first, because writing straight into a slot could overwrite a triangle
    // that has not moved yet.
    contents.reserve(order.size());
    for (Node* node : order)
        contents.push_back(node->element);
    auto& container = _mesh->GetMasks().GetTriangleMasks();
    for (unsigned long k = 0; k < contents.size(); ++k)
    {
        GetSlot(k)->element = contents[k];
        // The mask container has to learn the new address of the triangle behind this index.
        container._RecordInMap(GetSlot(k)->element);
    }
    unsigned long position = 0;
    for (auto const& [list, n] : lists)
    {
        for (unsigned long i = 0; i < n; ++i)
        {
            Node* node = GetSlot(position + i);
            // Each list takes a run of consecutive slots: lengths 3 and 2 occupy slots 0 to 2 and
            // 3 to 4, and the links stop at the ends of each run.
            node->previous = i > 0 ? GetSlot(position + i - 1) : nullptr;
            node->next = i + 1 < n ? GetSlot(position + i + 1) : nullptr;
        }
        list->_SetLinks(n > 0 ? GetSlot(position) : nullptr, n > 0 ? GetSlot(position + n - 1) : nullptr, n);
        position += n;
    }

    // The free list was entered last, so its nodes now fill the tail, as this step requires.
    ReleaseFreeTailBlocks(_blocks, *_free, container);
}

MStlPointElementPool::MStlPointElementPool(MStlBase* mesh) : _mesh(mesh), _free(new FreeList) {}

MStlPointElementPool::~MStlPointElementPool()
{
    Clear();
    delete _free;
}

MStlPointElementPool::Node* MStlPointElementPool::NewElement()
{
    if (_free->GetCount() == 0)
        _AllocateExtraPool();
    Node* node = _free->_PopFront();
    if (node == nullptr)
        return nullptr;
    node->element.m_x = node->element.m_y = node->element.m_z = 0;
    _mesh->GetMasks().GetPointMasks()._SetDefault(node->element.GetMaskIndex());
    return node;
}

void MStlPointElementPool::DeleteElement(Node* node)
{
    MStlPoint& p = node->element;
    // An edge must not keep a freed point: edges that still end here go with it.
    if (MStlGraphFeature* graphs = _mesh->GetGraphsFeature())
        graphs->_RemoveEdgesAt(p);
    // Neighbours and curve information are released now rather than when the node is reused.
    p._AllocateNeighbours(0);
    p._SetNumTriangles(0);
    p._SetCurveInfo(nullptr);
    // Added at the end, so a freed point is reused after the nodes already waiting.
    _free->_Append(node);
    // Handles registered for this point must not find it once the slot serves another one.
    PointRegistry::GetObjectMap().UnregisterObject(&p);
}

void MStlPointElementPool::Clear()
{
    // The free list is emptied first because its nodes lie in the blocks about to be freed.
    _free->_Forget();
    ReleaseAllBlocks(_blocks, _mesh->GetMasks().GetPointMasks());
}

void MStlPointElementPool::_AllocateExtraPool()
{
    _EnterBlock(_blocks.AddBlock());
}

void MStlPointElementPool::_AllocateExtraPools(unsigned long count)
{
    AddBlocksAndEnter(_blocks, count, [this](Node* block) { _EnterBlock(block); });
}

void MStlPointElementPool::_EnterBlock(Node* block)
{
    _mesh->GetMasks().GetPointMasks().RegisterMaskObjects(
        _blocks.GetBlockSize(), [block](unsigned long i) -> MStlPoint& { return block[i].element; });
    for (unsigned long i = 0; i < _blocks.GetBlockSize(); ++i)
        _free->_Append(&block[i]);
}

void MStlPointElementPool::_DeallocateLastPool()
{
    ReleaseLastBlock(_blocks, _mesh->GetMasks().GetPointMasks());
}

// Packs live points into the first slots in list order. Corners, graph edges, registered handles
// and border points hold point addresses, so all of them are redirected. The owner word of each
// point serves as its forwarding address in the meantime, so nothing else may read it as an owner
// until it is set again.
void MStlPointElementPool::_Optimise()
{
    _mesh->InvalidateField(MStlValidity::Geometry);
    _mesh->InvalidateField(MStlValidity::Topology);
    MStlPointList& pointList = _mesh->GetPointList();
    MStlPointContainer& container = pointList.GetContainer();

    std::vector<Node*> order;
    order.reserve(GetNumSlots());
    for (Node* node = container.GetHead(); node != nullptr; node = node->next)
        order.push_back(node);
    unsigned long const live = static_cast<unsigned long>(order.size());
    for (Node* node = _free->GetHead(); node != nullptr; node = node->next)
        order.push_back(node);
    // As with triangles, an unaccounted node stops the pass before any owner word is overwritten.
    if (order.size() != GetNumSlots())
        return;

    // Every node learns its new slot (owner kind 1 while the pass runs); corners follow at once.
    for (unsigned long k = 0; k < order.size(); ++k)
        order[k]->element._SetOwner(MStlPoint::OWNER_LINK_ADDRESS,
                                    reinterpret_cast<std::uintptr_t>(GetSlot(k)));
    // Corners are redirected before the contents move, while the old address still leads to the
    // forwarding word. Until the transfer below, a corner points to a slot that holds some other
    // point.
    _mesh->ForEachTriangle([](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int c = 0; c < 3; ++c)
        {
            MStlPoint* corner = node->element.GetPoint(c);
            node->element._SetPoint(c, &reinterpret_cast<Node*>(corner->_GetOwnerValue())->element);
        }
    });
    // Graph edges hold their end points by address too.
    if (MStlGraphFeature* graphs = _mesh->GetGraphsFeature())
        graphs->_RemapPoints(
            [](MStlPoint* p) { return &reinterpret_cast<Node*>(p->_GetOwnerValue())->element; });
    std::vector<std::pair<MStlPoint*, MStlPoint*>> moves;
    for (unsigned long k = 0; k < order.size(); ++k)
        if (order[k] != GetSlot(k))
            moves.emplace_back(&order[k]->element, &GetSlot(k)->element);
    // Passed as one batch, since an old address can be another point's new one. If two points swap
    // slots, rebinding them one after the other would mix them up.
    PointRegistry::GetObjectMap()._Rebind(moves);

    // The contents take a detour through a second array, as a slot may still hold a point that has
    // not been moved.
    std::vector<MStlPoint> contents(order.size());
    for (unsigned long k = 0; k < order.size(); ++k)
        MStlPoint::_TransferContents(contents[k], order[k]->element);
    auto& masks = _mesh->GetMasks().GetPointMasks();
    for (unsigned long k = 0; k < order.size(); ++k)
    {
        MStlPoint& p = GetSlot(k)->element;
        MStlPoint::_TransferContents(p, contents[k]);
        // Border points refer to their point by address and follow it to the new slot.
        if (MStlPointCurveInfo* info = p.GetCurveInfo())
            for (MStlSurfaceBorderPoint* borderPoint : *info)
                borderPoint->_ChangeStlPoint(&p);
        // Puts real owners back over the forwarding addresses: the point list for live points,
        // none for free ones.
        if (k < live)
            p._SetOwnerPointList(&pointList);
        else
            p._SetOwner(MStlPoint::OWNER_POINT_LIST, 0);
        masks._RecordInMap(p);
    }
    // Chains n consecutive slots and ends the chain with null, so the live and free runs stay
    // separate.
    auto relink = [this](unsigned long from, unsigned long n) {
        for (unsigned long i = 0; i < n; ++i)
            GetSlot(from + i)->next = i + 1 < n ? GetSlot(from + i + 1) : nullptr;
    };
    unsigned long const freeCount = static_cast<unsigned long>(order.size()) - live;
    relink(0, live);
    relink(live, freeCount);
    container._SetLinks(live > 0 ? GetSlot(0) : nullptr, live > 0 ? GetSlot(live - 1) : nullptr);
    _free->_SetLinks(freeCount > 0 ? GetSlot(live) : nullptr,
                     freeCount > 0 ? GetSlot(live + freeCount - 1) : nullptr, freeCount);
    // The shadow list was built on the old order of nodes and has to be made anew.
    if (container.GetShadow() != nullptr)
        container._BuildShadowList();

    ReleaseFreeTailBlocks(_blocks, *_free, masks);
}

MStlSurfaceBorderPointPool::MStlSurfaceBorderPointPool(MStlBase* mesh)
    : _mesh(mesh), _free(new MStlSurfaceBorderContour(mesh))
{
}

MStlSurfaceBorderPointPool::~MStlSurfaceBorderPointPool()
{
    _Deallocate();
    delete _free;
}

MStlSurfaceBorderPoint* MStlSurfaceBorderPointPool::NewElement(MStlPoint* point)
{
    if (_free->GetNumPoints() == 0)
        _AllocateExtraPool();
    MStlSurfaceBorderPoint* p = _free->GetFirstPoint();
    _free->_Unlink(p);
    // The node comes from the free list with its former state, so it is reset for the new point.
    p->_Reset(point);
    return p;
}

void MStlSurfaceBorderPointPool::ReturnElement(MStlSurfaceBorderPoint* point)
{
    // Detached from its point first, so that a waiting border point does not stay tied to it.
    point->_ChangeStlPoint(nullptr);
    _free->_LinkAtEnd(point);
}

void MStlSurfaceBorderPointPool::_AllocateExtraPool()
{
    MStlSurfaceBorderPoint* block = _blocks.AddBlock();
    for (unsigned long i = 0; i < _blocks.GetBlockSize(); ++i)
        _free->_LinkAtEnd(&block[i]);
}

void MStlSurfaceBorderPointPool::Clear()
{
    // Contours in use are found through their own points and cleared before the blocks go;
    // otherwise they would keep links into freed memory.
    for (unsigned long i = 0; i < _blocks.GetNumSlots(); ++i)
    {
        MStlSurfaceBorderContour* contour = _blocks.GetSlot(i)->GetContour();
        if (contour != nullptr && contour != _free)
            contour->Clear();
    }
    _Deallocate();
}

void MStlSurfaceBorderPointPool::_Deallocate()
{
    // Unlinking reads the nodes themselves, so it has to come before the blocks are freed.
    while (_free->GetNumPoints() > 0)
        _free->_Unlink(_free->GetFirstPoint());
    _blocks.FreeAll();
}

MStlMemoryPool::MStlMemoryPool(MStlBase* mesh) : _triangles(mesh), _points(mesh), _curves(mesh), _mesh(mesh)
{
}

void MStlMemoryPool::FreeAllCurves()
{
    _curves.Clear();
}

void MStlMemoryPool::Clear()
{
    // Border points refer to points, so they go while the points still exist.
    FreeAllCurves();
    _triangles._Deallocate();
    _points.Clear();
}

void MStlMemoryPool::Optimise(bool points, bool triangles)
{
    if (!points && !triangles)
        return;
    // The triangle pass switches neighbour information off. The setting is restored after both
    // passes, when the addresses are final.
    bool const saved = _mesh->GetKeepNeighbourInfo();
    if (triangles)
        _triangles._Optimise();
    if (points)
        _points._Optimise();
    _mesh->SetKeepNeighbourInfo(saved);
}
