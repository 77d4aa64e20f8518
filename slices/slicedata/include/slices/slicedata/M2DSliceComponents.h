#pragma once

#include "slices/slicedata/M2DSliceBaseInfo.h"
#include "slices/slicedata/M2DSliceComponent.h"
#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <cstdint>
#include <vector>

// The contours of a slice (role 0 border, 1 areas). Element accessors answer from the disk info while the
// record is current, so a layer on disk need not be loaded. Index errors throw std::out_of_range.
class M2DSliceComponentContours : public M2DSliceComponent<M2DSliceContourLayer>
{
public:
    // The summary of one contour and where its first point lies in the file.
    struct ContourOnDisk
    {
        M2DSliceBaseInfoContour info; // flags, count, type info, extent (with the pending transformations)
        long long position = 0;       // file offset of the first point
    };
    // What stays in memory of a layer on disk.
    struct InfoOnDisk
    {
        std::vector<ContourOnDisk> records;                 // one per contour in layer order
        M2DSliceUtilities::TransformationVector pending;    // applied to every coordinate read back
        void Reset()
        {
            records.clear();
            pending.Reset();
        }
    };
    // Index of the layer's contours and the point cursor.
    struct CachedData
    {
        bool valid = false;
        std::vector<M2DSliceContour*> contours;
        M2DSliceContourPoint const* cursor = nullptr;
        std::uint64_t cursorContour = 0;
        std::uint64_t cursorIndex = 0;
    };

    M2DSliceComponentContours(M2DSlice* owner, int role) : M2DSliceComponent(owner), m_role(role) {}
    int GetRole() const { return m_role; }

    std::uint64_t GetNumContours() const;
    bool GetIsClosed() const;
    std::uint64_t GetNumPoints(std::uint64_t i) const;
    bool GetIsClosed(std::uint64_t i) const;
    bool GetIsOuter(std::uint64_t i) const;
    M2DSliceVectorTypeInfo const& GetTypeInfo(std::uint64_t i) const;
    // With the record current, the in-memory copy stops being trusted (it is read again on the next
    // access) and the info record's type info is handed out for editing.
    M2DSliceVectorTypeInfo& GetTypeInfo(std::uint64_t i);
    void GetBoundingBox(std::uint64_t i, M2DSliceXYArea& area) const;
    void GetBaseInfo(std::uint64_t i, M2DSliceBaseInfoContour& info) const;
    void GetBaseInfo(M2DSliceBaseInfoBorder& info) const;
    void SetIsClosed(std::uint64_t i, bool closed);
    void SetIsOuter(std::uint64_t i, bool outer);
    void SetTypeInfo(std::uint64_t i, M2DSliceVectorTypeInfo const& info);
    // Point j of contour i (any j in range). Throws std::out_of_range, or std::runtime_error when the
    // record cannot be read.
    void GetContourPoint(std::uint64_t i, std::uint64_t j, std::int64_t& x, std::int64_t& y) const;

    // Starts filling this component straight into the disk cache of `file`.
    void InitForOnDiskCaching(boost::shared_ptr<M2DSliceTempFile> file);
    // Before data are pushed in: a slice of a stack lets its caching strategy set the component up for
    // filling straight into a temporary file. True when it did; false for a plain slice.
    bool PrepareForPushingData();
    std::uint64_t PushContour();
    void PushContourPoint(std::int64_t x, std::int64_t y);

    InfoOnDisk const& GetInfoOnDisk() const { return m_disk; }
    // Marks the cached index stale (update guards and layer replacements do).
    void InvalidateCachedData() { m_cache.valid = false; }

protected:
    bool _IsDataEmpty() const override;
    void _ClearData() override;
    bool _DoubleCheckDiskValidity() const override;
    void _ReadDataFromDisk() override;
    bool _WriteDataToDisk() override;
    void _OnSetData(M2DSliceContourLayer& layer, bool move) override;
    void _OnTransform(M2DSliceUtilities::iTransformation const& t) override;

private:
    void _ValidateCachedData() const;
    M2DSliceContour* _Contour(std::uint64_t i) const;
    ContourOnDisk const& _Record(std::uint64_t i) const;

    InfoOnDisk m_disk;
    int m_role;
    mutable CachedData m_cache;
};

// The blocks of a vector or point layer (shared implementation; see the named classes below).
template <class L, class B, class BI, class BIAll> class M2DSliceComponentBlocks : public M2DSliceComponent<L>
{
public:
    struct BlockOnDisk
    {
        BI info;                // count, type info, extent (with the pending transformations)
        long long position = 0; // file offset of the first item
    };
    struct InfoOnDisk
    {
        std::vector<BlockOnDisk> records;
        M2DSliceUtilities::TransformationVector pending;
        void Reset()
        {
            records.clear();
            pending.Reset();
        }
    };
    struct CachedData
    {
        bool valid = false;
        std::vector<B*> blocks;
    };

    explicit M2DSliceComponentBlocks(M2DSlice* owner) : M2DSliceComponent<L>(owner) {}

    std::uint64_t _GetNumBlocks() const;
    std::uint64_t _GetNumItems(std::uint64_t i) const;
    M2DSliceVectorTypeInfo const& GetTypeInfo(std::uint64_t i) const;
    M2DSliceVectorTypeInfo& GetTypeInfo(std::uint64_t i);
    void SetTypeInfo(std::uint64_t i, M2DSliceVectorTypeInfo const& info);
    void GetBoundingBox(std::uint64_t i, M2DSliceXYArea& area) const;
    void GetBaseInfo(std::uint64_t i, BI& info) const;
    void GetBaseInfo(BIAll& info) const;
    void InitForOnDiskCaching(boost::shared_ptr<M2DSliceTempFile> file);
    std::uint64_t _PushBlock();
    void _PushItem(std::int64_t const* values);
    void _GetItem(std::uint64_t i, std::uint64_t j, std::int64_t* values) const;
    InfoOnDisk const& GetInfoOnDisk() const { return m_disk; }
    void InvalidateCachedData() { m_cache.valid = false; }

protected:
    bool _IsDataEmpty() const override;
    void _ClearData() override;
    bool _DoubleCheckDiskValidity() const override;
    void _ReadDataFromDisk() override;
    bool _WriteDataToDisk() override;
    void _OnSetData(L& layer, bool move) override;
    void _OnTransform(M2DSliceUtilities::iTransformation const& t) override;

    void _ValidateCachedData() const;
    B* _Block(std::uint64_t i) const;
    BlockOnDisk const& _Record(std::uint64_t i) const;

    InfoOnDisk m_disk;
    mutable CachedData m_cache;
};

// The vector blocks of a slice.
class M2DSliceComponentVectors
    : public M2DSliceComponentBlocks<M2DSliceVectorLayer, M2DSliceVectorBlock, M2DSliceBaseInfoVectorBlock,
                                     M2DSliceBaseInfoVectors>
{
public:
    using VectorBlockOnDisk = BlockOnDisk;
    explicit M2DSliceComponentVectors(M2DSlice* owner) : M2DSliceComponentBlocks(owner) {}
    std::uint64_t GetNumVectorBlocks() const { return _GetNumBlocks(); }
    std::uint64_t GetNumVectors(std::uint64_t i) const { return _GetNumItems(i); }
    // Vector j of block i as (x1, y1, x2, y2). Throws std::out_of_range, or std::runtime_error when the
    // record cannot be read.
    void GetVector(std::uint64_t i, std::uint64_t j, std::int64_t& x1, std::int64_t& y1, std::int64_t& x2,
                   std::int64_t& y2) const;
    // Before data are pushed in: lets a stack slice's caching strategy prepare the component; true.
    bool PrepareForPushingData();
    std::uint64_t PushVectorBlock() { return _PushBlock(); }
    void PushVector(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
};

// The point blocks of a slice.
class M2DSliceComponentPoints
    : public M2DSliceComponentBlocks<M2DSlicePointLayer, M2DSlicePointBlock, M2DSliceBaseInfoPointBlock,
                                     M2DSliceBaseInfoPoints>
{
public:
    using PointBlockOnDisk = BlockOnDisk;
    explicit M2DSliceComponentPoints(M2DSlice* owner) : M2DSliceComponentBlocks(owner) {}
    std::uint64_t GetNumPointBlocks() const { return _GetNumBlocks(); }
    std::uint64_t GetNumPoints(std::uint64_t i) const { return _GetNumItems(i); }
    // Point j of block i. Throws std::out_of_range, or std::runtime_error when the record cannot be read.
    void GetPoint(std::uint64_t i, std::uint64_t j, std::int64_t& x, std::int64_t& y) const;
    // Before data are pushed in: lets a stack slice's caching strategy prepare the component; true.
    bool PrepareForPushingData();
    std::uint64_t PushPointBlock() { return _PushBlock(); }
    void PushPoint(std::int64_t x, std::int64_t y);
};

// The bitmap placeholder; its hooks do nothing.
class M2DSliceComponentBitmap : public M2DSliceComponent<M2DSliceBitmap>
{
public:
    explicit M2DSliceComponentBitmap(M2DSlice* owner) : M2DSliceComponent(owner) {}

protected:
    bool _IsDataEmpty() const override { return true; }
    void _ClearData() override {}
    bool _DoubleCheckDiskValidity() const override { return false; }
    void _ReadDataFromDisk() override {}
    bool _WriteDataToDisk() override { return false; }
    void _OnSetData(M2DSliceBitmap&, bool) override {}
    void _OnTransform(M2DSliceUtilities::iTransformation const& t) override;
};

// Update guards: the typed ones mark the component's cached index stale when made.
class M2DSliceComponentContoursUpdate : public M2DSliceComponentUpdate<M2DSliceComponentContours>
{
public:
    explicit M2DSliceComponentContoursUpdate(M2DSliceComponentContours* c) : M2DSliceComponentUpdate(c)
    {
        c->InvalidateCachedData();
    }
};
class M2DSliceComponentVectorsUpdate : public M2DSliceComponentUpdate<M2DSliceComponentVectors>
{
public:
    explicit M2DSliceComponentVectorsUpdate(M2DSliceComponentVectors* c) : M2DSliceComponentUpdate(c)
    {
        c->InvalidateCachedData();
    }
};
class M2DSliceComponentPointsUpdate : public M2DSliceComponentUpdate<M2DSliceComponentPoints>
{
public:
    explicit M2DSliceComponentPointsUpdate(M2DSliceComponentPoints* c) : M2DSliceComponentUpdate(c)
    {
        c->InvalidateCachedData();
    }
};
class M2DSliceComponentBitmapUpdate : public M2DSliceComponentUpdate<M2DSliceComponentBitmap>
{
public:
    explicit M2DSliceComponentBitmapUpdate(M2DSliceComponentBitmap* c) : M2DSliceComponentUpdate(c) {}
};
