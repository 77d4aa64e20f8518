#pragma once

#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/mesh/SList.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class MStlBase;
class MStlTriangleList;

// Memory for the blocks of a large pool, `bytes` long (a multiple of 2 MiB) and aligned to 2 MiB; throws
// std::bad_alloc.
namespace TrevSDK::Triangles::Data
{
void* AllocatePoolChunk(std::size_t bytes);
void FreePoolChunk(void* chunk) noexcept;
// Gives the whole pages of a part of a chunk no longer used back to the system (they read as zeros when
// touched again).
void ReturnPoolChunkPart(void* part, std::size_t bytes) noexcept;
} // namespace TrevSDK::Triangles::Data

// The block table behind each element pool: blocks of a fixed number of default-made elements, added
// one at a time and freed from the last. The table of block addresses grows by one block size's worth
// of entries when full. Owns its blocks. Once a table holds many blocks, those it adds itself are made
// side by side in chunks of a few megabytes, and many blocks added at once share one chunk (one
// allocation instead of one per block); a chunk goes with the first of its blocks. The chunks are not
// asked for huge pages: large imports came out slower with them.
template <class T> class MPoolBlockTable
{
public:
    MPoolBlockTable() = default;
    // Frees the blocks still held and the table.
    ~MPoolBlockTable() { FreeAll(); }
    MPoolBlockTable(MPoolBlockTable const&) = delete;
    MPoolBlockTable& operator=(MPoolBlockTable const&) = delete;

    // Appends a new block of GetBlockSize() elements and returns it; throws std::bad_alloc.
    T* AddBlock()
    {
        _MakeRoom();
        T* block = _count >= _chunkedFrom ? _NewChunkedBlock() : new T[_blockSize];
        _blocks[_count++] = block;
        return block;
    }
    // Appends a block made with new T[GetBlockSize()], which the table owns from now on (it is freed
    // when the table cannot grow; std::bad_alloc then).
    void AdoptBlock(T* block)
    {
        std::unique_ptr<T[]> adopted(block);
        _MakeRoom();
        _CloseChunk();
        _blocks[_count++] = adopted.release();
    }
    // Appends `count` blocks made side by side in one chunk of memory: make(first, n) default-makes the n
    // elements from `first` on (it may share the work out to threads) and must not throw once it has
    // made any. Throws std::bad_alloc (nothing added then).
    template <class Make> void AddBlocksSideBySide(unsigned long count, Make const& make)
    {
        static_assert(std::is_nothrow_default_constructible_v<T>, "made elements hold nothing to free");
        if (count == 0)
            return;
        while (_capacity < _count + count)
            _Grow();
        _chunks.reserve(_chunks.size() + 1);
        std::size_t const bytes = std::size_t{count} * _blockSize * sizeof(T);
        void* memory = TrevSDK::Triangles::Data::AllocatePoolChunk((bytes + _chunkBytes - 1) / _chunkBytes *
                                                                   _chunkBytes);
        try
        {
            make(static_cast<T*>(memory), std::size_t{count} * _blockSize);
        }
        catch (...)
        {
            TrevSDK::Triangles::Data::FreePoolChunk(memory);
            throw;
        }
        _CloseChunk();
        _chunks.push_back({memory, _count, count});
        for (unsigned long k = 0; k < count; ++k)
            _blocks[_count++] = static_cast<T*>(memory) + std::size_t{k} * _blockSize;
    }
    // Block i (below GetNumBlocks()).
    T* GetBlock(unsigned long i) const { return _blocks[i]; }
    // The last block; the table must hold at least one.
    T* GetLastBlock() const { return _blocks[_count - 1]; }
    // Frees the last block; the table must hold at least one. A block of a chunk that is not the first
    // gives its memory back with giveBack (not worth it when every block goes).
    void DeleteLastBlock(bool giveBack = true)
    {
        unsigned long const last = _count - 1;
        if (!_chunks.empty() && last >= _chunks.back().first &&
            last < _chunks.back().first + _chunks.back().capacity)
        {
            std::destroy_n(_blocks[last], _blockSize);
            if (last == _chunks.back().first)
            {
                TrevSDK::Triangles::Data::FreePoolChunk(_chunks.back().memory);
                _chunks.pop_back();
            }
            else if (giveBack)
                TrevSDK::Triangles::Data::ReturnPoolChunkPart(_blocks[last], _blockSize * sizeof(T));
        }
        else
            delete[] _blocks[last];
        _blocks[--_count] = nullptr;
    }
    // Frees every block and the table itself.
    void FreeAll()
    {
        while (_count > 0)
            DeleteLastBlock(false);
        delete[] _blocks;
        _blocks = nullptr;
        _capacity = 0;
    }

    unsigned long GetNumBlocks() const { return _count; }
    unsigned long GetTableCapacity() const { return _capacity; }
    unsigned long GetBlockSize() const { return _blockSize; }
    unsigned long GetNumSlots() const { return _count * _blockSize; }
    // Slot i (block i / block size, position i % block size); i must be below GetNumSlots().
    T* GetSlot(unsigned long i) const { return &_blocks[i / _blockSize][i % _blockSize]; }

private:
    // Grows the table of block addresses when it is full.
    void _MakeRoom()
    {
        if (_count < _capacity)
            return;
        _Grow();
    }
    void _Grow()
    {
        auto** grown = new T*[_capacity + _blockSize]();
        for (unsigned long i = 0; i < _capacity; ++i)
            grown[i] = _blocks[i];
        delete[] _blocks;
        _blocks = grown;
        _capacity += _blockSize;
    }

    // Blocks first .. first + capacity - 1 of the table lie side by side in memory (those of them made).
    struct Chunk
    {
        void* memory;
        unsigned long first;
        unsigned long capacity;
    };
    static constexpr std::size_t _chunkBytes = std::size_t{4} << 20;

    // The last chunk takes no more blocks: the blocks of every chunk stay in a row in the table.
    void _CloseChunk()
    {
        if (!_chunks.empty())
            _chunks.back().capacity = std::min(_chunks.back().capacity, _count - _chunks.back().first);
    }
    // A block made in the last chunk, which a new chunk follows when it is full.
    T* _NewChunkedBlock()
    {
        if (_chunks.empty() || _count >= _chunks.back().first + _chunks.back().capacity)
        {
            _chunks.reserve(_chunks.size() + 1);
            void* memory = TrevSDK::Triangles::Data::AllocatePoolChunk(_chunkBytes);
            _chunks.push_back(
                {memory, _count, static_cast<unsigned long>(_chunkBytes / sizeof(T) / _blockSize)});
        }
        Chunk const& chunk = _chunks.back();
        T* block = static_cast<T*>(chunk.memory) + (_count - chunk.first) * _blockSize;
        try
        {
            std::uninitialized_default_construct_n(block, _blockSize);
        }
        catch (...)
        {
            if (_count == chunk.first)
            {
                TrevSDK::Triangles::Data::FreePoolChunk(chunk.memory);
                _chunks.pop_back();
            }
            throw;
        }
        return block;
    }

    T** _blocks = nullptr;
    unsigned long _count = 0;
    unsigned long _capacity = 0;
    std::vector<Chunk> _chunks;
    static constexpr unsigned long _blockSize = 1000;
    // Tables of fewer blocks make each of their own.
    static constexpr unsigned long _chunkedFrom = 64;
    static_assert(_chunkBytes / sizeof(T) >= _blockSize, "a chunk holds a block at least");
};

// The triangle nodes of one mesh: blocks of 1000 nodes made once and recycled through a free list (an
// MStlTriangleList of the mesh). Every slot holds a mask index from the moment its block is made.
class MStlTriangleElementPool
{
public:
    using Node = DLIST_ELEMENT<MStlTriangle>;

    explicit MStlTriangleElementPool(MStlBase* mesh);
    // Frees every block (live triangles must have been removed) and the free-list holder.
    ~MStlTriangleElementPool();
    MStlTriangleElementPool(MStlTriangleElementPool const&) = delete;
    MStlTriangleElementPool& operator=(MStlTriangleElementPool const&) = delete;

    // A node with cleared corners, scratch bytes, marks, view state and owner, and default values in every
    // triangle mask; null when none could be made. Throws std::bad_alloc when a block cannot be made.
    Node* NewElement();
    // Gives a node back: linked at the head of the free list, owned by it.
    void ReturnElement(Node* node);
    // _Deallocate.
    void Clear() { _Deallocate(); }

    // Adds a block of 1000 free nodes, each with a new mask index.
    void _AllocateExtraPool();
    // Adds `count` blocks as as many calls of _AllocateExtraPool do; many blocks are first made by
    // several threads of the thread settings (making a block touches its memory for the first time).
    void _AllocateExtraPools(unsigned long count);
    // Empties the free list and frees every block, giving their mask indices back.
    void _Deallocate();
    // Moves the live triangles to the first slots in mesh order and frees the blocks left empty.
    void _Optimise();

    unsigned long GetNumBlocks() const { return _blocks.GetNumBlocks(); }
    unsigned long GetTableCapacity() const { return _blocks.GetTableCapacity(); }
    unsigned long GetBlockSize() const { return _blocks.GetBlockSize(); }
    unsigned long GetNumSlots() const { return _blocks.GetNumSlots(); }
    // Slot i (block i / 1000, position i % 1000).
    Node* GetSlot(unsigned long i) const { return _blocks.GetSlot(i); }
    MStlTriangleList* GetFreeList() const { return _free; }

private:
    // Gives the nodes of a new block their mask indices and appends them to the free list.
    void _EnterBlock(Node* block);

    MStlBase* _mesh;
    MStlTriangleList* _free;
    MPoolBlockTable<Node> _blocks;
};

// The point nodes of one mesh, made and recycled the same way; the free list is a plain S_LIST.
class MStlPointElementPool
{
public:
    using Node = SLIST_ELEMENT<MStlPoint>;

    explicit MStlPointElementPool(MStlBase* mesh);
    ~MStlPointElementPool();
    MStlPointElementPool(MStlPointElementPool const&) = delete;
    MStlPointElementPool& operator=(MStlPointElementPool const&) = delete;

    // A node at the origin with default values in every point mask; null when none could be made.
    Node* NewElement();
    // Frees the point's neighbour array and curve info, appends the node to the free list and drops the
    // point's registry record.
    void DeleteElement(Node* node);
    // Empties the free list and frees every block.
    void Clear();

    void _AllocateExtraPool();
    // Adds `count` blocks as as many calls of _AllocateExtraPool do; many blocks are first made by
    // several threads of the thread settings (making a block touches its memory for the first time).
    void _AllocateExtraPools(unsigned long count);
    // Frees the last block, giving its mask indices back.
    void _DeallocateLastPool();
    bool _SanityTest() const { return true; }
    // Moves the live points to the first slots in point-list order and frees the blocks left empty.
    void _Optimise();

    unsigned long GetNumBlocks() const { return _blocks.GetNumBlocks(); }
    unsigned long GetTableCapacity() const { return _blocks.GetTableCapacity(); }
    unsigned long GetBlockSize() const { return _blocks.GetBlockSize(); }
    unsigned long GetNumSlots() const { return _blocks.GetNumSlots(); }
    // Slot i (block i / 1000, position i % 1000).
    Node* GetSlot(unsigned long i) const { return _blocks.GetSlot(i); }
    // Calls f(node) in slot order with every node among share `share` of `shares` equal shares of the
    // slots whose point belongs to `list` (threads walking their shares touch memory one after another).
    template <class F>
    void ForEachOfListInShare(MStlPointList const* list, unsigned int share, unsigned int shares, F&& f) const
    {
        unsigned long const slots = GetNumSlots();
        unsigned long const perBlock = GetBlockSize();
        unsigned long const from = slots * share / shares, to = slots * (share + 1) / shares;
        for (unsigned long i = from; i < to;)
        {
            // The slots of one block lie one after another.
            Node* node = GetSlot(i);
            unsigned long const run = std::min(to - i, perBlock - i % perBlock);
            for (unsigned long k = 0; k < run; ++k)
                if (node[k].element.GetOwnerPointList() == list)
                    f(&node[k]);
            i += run;
        }
    }
    S_LIST<MStlPoint>* GetFreeList() const { return _free; }

private:
    // Gives the nodes of a new block their mask indices and appends them to the free list.
    void _EnterBlock(Node* block);
    // The free list with settable links (it is an S_LIST without comparator).
    class FreeList : public S_LIST<MStlPoint>
    {
    public:
        void _Append(Node* node)
        {
            node->next = nullptr;
            if (m_tail != nullptr)
                m_tail->next = node;
            else
                m_head = node;
            m_tail = node;
            ++m_count;
        }
        Node* _PopFront()
        {
            Node* node = m_head;
            if (node == nullptr)
                return nullptr;
            m_head = node->next;
            if (m_head == nullptr)
                m_tail = nullptr;
            node->next = nullptr;
            --m_count;
            return node;
        }
        void _SetLinks(Node* head, Node* tail, unsigned long count)
        {
            m_head = head;
            m_tail = tail;
            m_count = count;
        }
        void _Forget() { _SetLinks(nullptr, nullptr, 0); }
    };

    MStlBase* _mesh;
    FreeList* _free;
    MPoolBlockTable<Node> _blocks;
};

// The surface-border points of one mesh (the curve pool): blocks of 1000 points recycled through a free
// contour.
class MStlSurfaceBorderPointPool
{
public:
    explicit MStlSurfaceBorderPointPool(MStlBase* mesh);
    // _Deallocate, then deletes the free contour.
    ~MStlSurfaceBorderPointPool();
    MStlSurfaceBorderPointPool(MStlSurfaceBorderPointPool const&) = delete;
    MStlSurfaceBorderPointPool& operator=(MStlSurfaceBorderPointPool const&) = delete;

    // A border point of no contour lying on `point`; throws std::bad_alloc when no block can be made.
    MStlSurfaceBorderPoint* NewElement(MStlPoint* point);
    // Takes a point back (it must belong to no contour).
    void ReturnElement(MStlSurfaceBorderPoint* point);
    // Empties every contour that holds pool points and frees all blocks.
    void Clear();
    // Adds a block of 1000 points at the end of the free contour.
    void _AllocateExtraPool();
    // Empties the free contour and frees every block (contours must have been emptied).
    void _Deallocate();

    unsigned long GetNumBlocks() const { return _blocks.GetNumBlocks(); }
    unsigned long GetBlockSize() const { return _blocks.GetBlockSize(); }
    MStlSurfaceBorderContour* GetFreeContour() const { return _free; }

private:
    friend class MStlMemoryPool;
    MStlBase* _mesh;
    MStlSurfaceBorderContour* _free;
    MPoolBlockTable<MStlSurfaceBorderPoint> _blocks;
};

// The element pools of one mesh: triangles, points and surface-border points.
class MStlMemoryPool
{
public:
    explicit MStlMemoryPool(MStlBase* mesh);
    ~MStlMemoryPool() = default;
    MStlMemoryPool(MStlMemoryPool const&) = delete;
    MStlMemoryPool& operator=(MStlMemoryPool const&) = delete;

    // Empties every contour holding pool border points, then frees the border-point blocks.
    void FreeAllCurves();
    // FreeAllCurves, then frees the triangle and point blocks (the mesh's lists must be empty).
    void Clear();
    // Compacts the selected pools; the mesh's keep-neighbour-info flag is restored afterwards.
    void Optimise(bool points, bool triangles);

    MStlTriangleElementPool& GetTrianglePool() { return _triangles; }
    MStlPointElementPool& GetPointPool() { return _points; }
    MStlSurfaceBorderPointPool& GetCurvePool() { return _curves; }

private:
    MStlTriangleElementPool _triangles;
    MStlPointElementPool _points;
    MStlSurfaceBorderPointPool _curves;
    MStlBase* _mesh;
};
