#pragma once

#include "slices/slicedata/M2DSliceStackCaching.h"
#include "slices/slicedata/M2DSliceTempFile.h"

#include <array>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>

// Type 1: per data kind (border, vectors, points, areas) the recently used slices stay in memory; past
// the kind's limit the oldest are written to the kind's temporary file, down to half the limit. Locking
// the caching defers all writing until it is unlocked.
class M2DSliceStackCachingStrategyMultipleTempFiles : public I2DSliceStackCachingStrategy
{
public:
    static unsigned long m_cache_size_borders_default;
    static unsigned long m_cache_size_vectors_default;
    static unsigned long m_cache_size_points_default;
    static unsigned long m_cache_size_areas_default;

    class MSlice;
    using List = std::list<MSlice*>;
    class MSlice : public M2DSliceStackSlice
    {
    public:
        using M2DSliceStackSlice::M2DSliceStackSlice;
        // A slice that outlives its stack leaves the recency lists when it goes.
        ~MSlice() override { _LeaveCaching(); }
        std::array<List::iterator, 4> position{};
        std::array<bool, 4> listed{{false, false, false, false}};
    };

    explicit M2DSliceStackCachingStrategyMultipleTempFiles(M2DSliceStack* stack);
    void SetMaxFileSize(unsigned long size) { m_maxFileSize = size; }
    // Per-kind limits (border 0, vectors 1, points 2, areas 3).
    void SetCacheSize(int kind, unsigned long size) { m_limit[kind] = size; }
    std::size_t GetNumListed(int kind) const { return m_list[kind].size(); }

    M2DSliceStackSlice* _CreateSlice(std::int64_t z) override;
    void _OnRemoveSlice(M2DSliceStackSlice* slice) override;
    bool _PrepareBorderForCaching(M2DSliceStackSlice* slice) override { return _Prepare(slice, 0); }
    bool _PrepareVectorsForCaching(M2DSliceStackSlice* slice) override { return _Prepare(slice, 1); }
    bool _PreparePointsForCaching(M2DSliceStackSlice* slice) override { return _Prepare(slice, 2); }
    bool _PrepareAreasForCaching(M2DSliceStackSlice* slice) override { return _Prepare(slice, 3); }
    void _OnAccessBorder(M2DSliceStackSlice const* slice) override { _OnAccess(slice, 0); }
    void _OnAccessVectors(M2DSliceStackSlice const* slice) override { _OnAccess(slice, 1); }
    void _OnAccessPoints(M2DSliceStackSlice const* slice) override { _OnAccess(slice, 2); }
    void _OnAccessAreas(M2DSliceStackSlice const* slice) override { _OnAccess(slice, 3); }
    void _OnCachinglocked() override {}
    void _OnCachingUnlocked() override;
    std::uint64_t _GetMaxAdvicedDataBuffer() override;

private:
    void _OnAccess(M2DSliceStackSlice const* slice, int kind);
    bool _Prepare(M2DSliceStackSlice* slice, int kind);
    void _Evict(int kind);
    boost::shared_ptr<M2DSliceTempFile>& _GetValidTempFile(int kind);

    std::array<unsigned long, 4> m_limit;
    std::array<List, 4> m_list;
    std::array<boost::shared_ptr<M2DSliceTempFile>, 4> m_file;
    unsigned long m_maxFileSize = 200000000;
    // Held by every call on the lists and files: while the caching is locked, slices of the stack may be
    // read on several threads.
    std::recursive_mutex m_lock;
};

// Type 2: the most recently used slices of all stacks of this type stay in memory (one process-wide
// recency list, under a lock); the others go to the process-wide temporary file. Locking has no effect.
class M2DSliceStackCachingStrategySingleTempFile : public I2DSliceStackCachingStrategy
{
public:
    class MSlice;
    using List = std::list<MSlice*>;
    class MSlice : public M2DSliceStackSlice
    {
    public:
        using M2DSliceStackSlice::M2DSliceStackSlice;
        // A slice that outlives its stack leaves the process-wide list when it goes.
        ~MSlice() override { _LeaveCaching(); }
        List::iterator position{};
        bool listed = false;
    };
    static unsigned long m_num_cached_slices;
    static List m_recent_slices;

    using I2DSliceStackCachingStrategy::I2DSliceStackCachingStrategy;
    static void SetNumCachedSlices(unsigned long n);
    static void SetMaxFileSize(unsigned long size) { M2DSliceTempFile::SetMaxFileSize(size); }
    static std::size_t GetNumListed();

    M2DSliceStackSlice* _CreateSlice(std::int64_t z) override;
    void _OnRemoveSlice(M2DSliceStackSlice* slice) override;
    bool _PrepareBorderForCaching(M2DSliceStackSlice* slice) override;
    bool _PrepareVectorsForCaching(M2DSliceStackSlice* slice) override;
    bool _PreparePointsForCaching(M2DSliceStackSlice* slice) override;
    bool _PrepareAreasForCaching(M2DSliceStackSlice*) override { return false; }
    void _OnAccessBorder(M2DSliceStackSlice const* slice) override { _OnAccessSlice(slice); }
    void _OnAccessVectors(M2DSliceStackSlice const* slice) override { _OnAccessSlice(slice); }
    void _OnAccessPoints(M2DSliceStackSlice const* slice) override { _OnAccessSlice(slice); }
    void _OnAccessAreas(M2DSliceStackSlice const* slice) override { _OnAccessSlice(slice); }
    void _OnCachinglocked() override {}
    void _OnCachingUnlocked() override {}
    std::uint64_t _GetMaxAdvicedDataBuffer() override;

private:
    static std::recursive_mutex& _Mutex();
    void _OnAccessSlice(M2DSliceStackSlice const* slice);
};

// Type 3: per data kind the slices within 6 mm of the last access outside the window stay in memory.
class M2DSliceStackCachingStrategyZRange : public I2DSliceStackCachingStrategy
{
public:
    class MSlice : public M2DSliceStackSlice
    {
    public:
        using M2DSliceStackSlice::M2DSliceStackSlice;
        ~MSlice() override { _LeaveCaching(); }
    };
    struct SliceCompare
    {
        bool operator()(M2DSliceStackSlice const* a, M2DSliceStackSlice const* b) const;
    };
    struct Range
    {
        std::int64_t low = -2147483648LL;
        std::int64_t high = -2147483648LL;
    };

    explicit M2DSliceStackCachingStrategyZRange(M2DSliceStack* stack) : I2DSliceStackCachingStrategy(stack) {}
    void SetMaxFileSize(unsigned long size) { m_maxFileSize = size; }
    Range const& GetRange(int kind) const { return m_range[kind]; }

    M2DSliceStackSlice* _CreateSlice(std::int64_t z) override;
    void _OnRemoveSlice(M2DSliceStackSlice* slice) override;
    void _OnAccessBorder(M2DSliceStackSlice const* slice) override { _OnAccess(slice, 0); }
    void _OnAccessVectors(M2DSliceStackSlice const* slice) override { _OnAccess(slice, 1); }
    void _OnAccessPoints(M2DSliceStackSlice const* slice) override { _OnAccess(slice, 2); }
    void _OnAccessAreas(M2DSliceStackSlice const* slice) override { _OnAccess(slice, 3); }
    void _OnCachinglocked() override {}
    void _OnCachingUnlocked() override {}
    std::uint64_t _GetMaxAdvicedDataBuffer() override { return 100; }

private:
    void _OnAccess(M2DSliceStackSlice const* slice, int kind);
    void _WriteOut(M2DSliceStackSlice* slice, int kind);
    boost::shared_ptr<M2DSliceTempFile>& _GetValidTempFile(int kind);

    std::array<std::set<M2DSliceStackSlice*, SliceCompare>, 4> m_sets;
    std::array<Range, 4> m_range;
    std::array<boost::shared_ptr<M2DSliceTempFile>, 4> m_file;
    unsigned long m_maxFileSize = 200000000;
};
