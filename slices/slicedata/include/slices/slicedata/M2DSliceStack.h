#pragma once

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceStackCaching.h"
#include "slices/slicedata/M2DSliceZArea.h"

#include "fileio/sax/ISAXPersist.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class M2DSliceStack;
class PersistentProperties;

// How a stack keeps its slice data: 0 in memory, 1 a temporary file per data kind, 2 one process-wide
// temporary file, 3 a z window around the last access.
enum e2DSliceStackCachingType : int
{
    e2DSliceStackCachingNoTempFiles = 0,
    e2DSliceStackCachingMultipleTempFiles = 1,
    e2DSliceStackCachingSingleTempFile = 2,
    e2DSliceStackCachingZRange = 3
};

// The record that every reference of one stack shares: the stack (null once it is gone) and the mutex
// of cooperating users.
struct M2DSliceStackReferenceData
{
    M2DSliceStack* stack = nullptr;
    std::mutex mutex;
};

class M2DSliceStackReferenceConst;

// A shared handle of a stack that sees the stack go away.
class M2DSliceStackReference
{
public:
    M2DSliceStackReference() = default;
    operator M2DSliceStackReferenceConst() const;
    // The stack, or null once it is destroyed (the reference must not be empty).
    M2DSliceStack* GetSliceStack() const { return m_data->stack; }
    bool IsEmpty() const { return !m_data; }
    void Initialize(M2DSliceStack* stack);
    void Terminate();
    void LockSliceStack() { m_data->mutex.lock(); }
    bool TryLockSliceStack() { return m_data->mutex.try_lock(); }
    void UnlockSliceStack() { m_data->mutex.unlock(); }

private:
    friend class M2DSliceStackReferenceConst;
    boost::shared_ptr<M2DSliceStackReferenceData> m_data;
};

class M2DSliceStackReferenceConst
{
public:
    M2DSliceStackReferenceConst() = default;
    operator M2DSliceStackReference() const
    {
        M2DSliceStackReference r;
        r.m_data = m_data;
        return r;
    }
    M2DSliceStack const* GetSliceStack() const { return m_data->stack; }
    bool IsEmpty() const { return !m_data; }

private:
    friend class M2DSliceStackReference;
    boost::shared_ptr<M2DSliceStackReferenceData> m_data;
};

// Holds a stack's mutex while it lives.
class M2DSliceStackLockGuard
{
public:
    explicit M2DSliceStackLockGuard(M2DSliceStackReference reference) : m_reference(reference)
    {
        m_reference.LockSliceStack();
    }
    ~M2DSliceStackLockGuard() { m_reference.UnlockSliceStack(); }
    M2DSliceStackLockGuard(M2DSliceStackLockGuard const&) = delete;
    M2DSliceStackLockGuard& operator=(M2DSliceStackLockGuard const&) = delete;

private:
    M2DSliceStackReference m_reference;
};

// Compares z areas by z alone: one slice per height.
struct M2DSliceZAreaLess
{
    bool operator()(M2DSliceZArea const& a, M2DSliceZArea const& b) const { return a.z < b.z; }
};

// Slices ordered by height with stack-wide parameters and properties; a source, a target and a
// random-access container at once. Slices are made by the caching strategy and shared with consumers.
// A blank layer added from outside (or made by AdjustSizeFor) is kept as its height alone until someone
// asks for its slice; the slice is then made as it would have been at once. Not locked (see
// M2DSliceStackReference for cooperating users); making a kept-back slice from const access is.
class M2DSliceStack : public ISliceContainer, public ISAXReference
{
public:
    M2DSliceStack();
    // Throws std::invalid_argument for a type outside 0 to 3.
    explicit M2DSliceStack(e2DSliceStackCachingType type);
    M2DSliceStack(M2DSliceStack const& other);
    M2DSliceStack& operator=(M2DSliceStack const& other);
    ~M2DSliceStack() override;

    // Throws std::invalid_argument for a type outside 0 to 3.
    static void SetDefaultCachingStrategy(e2DSliceStackCachingType type);
    static e2DSliceStackCachingType GetDefaultCachingStrategy();

    void SetSliceThickness(long thickness);
    void SetSliceParameters(MSliceFileParameters const& p) { m_sliceParameters = p; }
    void SetSliceIOParameters(M2DSliceIOParameters const& p) { m_ioParameters = p; }
    M2DSliceStackReference GetSharedReference() { return m_reference; }
    M2DSliceStackReferenceConst GetSharedReference() const { return m_reference; }

    M2DSlice* AddSlicePosition(long z) { return AddSlicePosition(M2DSliceZArea(z)); }
    M2DSlice* AddSlicePosition(M2DSliceZArea const& area);
    M2DSlice* GetSliceAtPosition(long z) const;
    M2DSlice* GetSliceAtPosition(long z, bool create);
    M2DSlice* GetSliceAtPosition(M2DSliceZArea const& area, bool create);
    bool RemoveSlicePosition(long z);
    using ITarget2DSlices::AddSlice;
    void AddSliceStack(M2DSliceStack& other, bool move);
    void RemoveEmptyLayersAtFrontAndEnd();
    void Clear();
    void Invert();
    void SwapWith(M2DSliceStack& other);
    // Slice positions at every multiple of the thickness in [zFrom, zTo); nothing when the thickness <= 0.
    void AdjustSizeFor(long zFrom, long zTo);
    void InitFromSourceSlices(boost::shared_ptr<ISource2DSlices> source);
    long GetZMin() const;
    long GetZMax() const;
    bool GetIsClosed() const;

    // Slice at a position in ascending z; throws std::out_of_range.
    M2DSlice* GetSlice(unsigned long i) override;
    M2DSlice const* GetSlice(unsigned long i) const override;
    using ISource2DSlices::GetSlice;
    M2DSliceStackSlice* GetStackSlice(unsigned long i) const;

    I2DSliceStackCachingStrategy* GetCachingStrategy() const { return m_strategy.get(); }
    boost::shared_ptr<I2DSliceStackCachingStrategy> const& _GetCachingStrategyShared() const { return m_strategy; }
    // Slices made so far (a blank layer kept as its height has none yet); for tests and diagnostics.
    unsigned long _GetNumMadeSlices() const;

    void _OnChanged(M2DSliceStackSlice*) { m_xyAreaValid = false; }
    void _InvalidateXYArea() { m_xyAreaValid = false; }

protected:
    long _OnGetSliceThickness() const override;
    PersistentProperties const* _OnGetProperties() const override { return m_properties.get(); }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return &m_sliceParameters; }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return &m_ioParameters; }
    M2DSliceXYArea _OnGetXYArea() const override;
    bool _AllowsRandomAccess() const override { return true; }
    unsigned long _OnGetNumSlices() const override { return static_cast<unsigned long>(m_entries.size()); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const override;
    bool _OnAddSlice(M2DSlice const& slice) override;
    bool _OnAddSlice(M2DSlice& slice, bool move) override;
    // A rising run above the top layer goes in at once; anything else is left to AddSlice.
    bool _OnAddBlankSlices(std::int64_t z, std::int64_t step, std::uint64_t count) override;
    PersistentProperties* _OnGetProperties() override { return m_properties.get(); }
    MSliceFileParameters* _OnGetSliceParameters() override { return &m_sliceParameters; }
    M2DSliceIOParameters* _OnGetSliceIOParameters() override { return &m_ioParameters; }

private:
    // One layer: its height and its slice, null while the layer is blank and nobody asked for it.
    struct Entry
    {
        std::int64_t z;
        M2DSliceStackSlice* slice; // owned through m_made
    };
    using Entries = std::vector<Entry>;

    void _Init(e2DSliceStackCachingType type);
    void _CopyFrom(M2DSliceStack const& other);
    void _ValidateXYArea() const;
    // The first entry at or above z.
    Entries::iterator _LowerBound(std::int64_t z) const;
    Entries::iterator _Find(std::int64_t z) const;
    // The entry of z, added blank when missing.
    Entries::iterator _AddBlank(std::int64_t z);
    // The entry's slice, made first when it is kept back.
    M2DSliceStackSlice* _Slice(Entry& entry) const;
    M2DSliceStackSlice* _Make(Entry& entry) const;
    static bool _IsBlank(Entry const& entry);
    // Takes the made slice into the stack's shares.
    M2DSliceStackSlice* _Own(M2DSliceStackSlice* slice) const;
    // Tells the strategy the slice leaves and gives up the stack's share.
    void _Release(M2DSliceStackSlice* slice);
    void _Erase(Entries::iterator it);

    M2DSliceStackReference m_reference;
    mutable M2DSliceXYArea m_xyArea;
    mutable bool m_xyAreaValid = true;
    MSliceFileParameters m_sliceParameters;
    M2DSliceIOParameters m_ioParameters;
    std::unique_ptr<PersistentProperties> m_properties;
    mutable Entries m_entries; // ascending z, one per height
    mutable std::unordered_map<M2DSliceStackSlice const*, boost::shared_ptr<M2DSliceStackSlice>> m_made;
    mutable std::mutex m_makeMutex;
    boost::shared_ptr<I2DSliceStackCachingStrategy> m_strategy;
    boost::shared_ptr<ISource2DSlices> m_initialSource;
};

// Makes the strategy of a type; throws std::invalid_argument for a type outside 0 to 3.
boost::shared_ptr<I2DSliceStackCachingStrategy> Create2DSliceStackCachingStrategy(e2DSliceStackCachingType type,
                                                                                 M2DSliceStack* stack);

namespace M2DSliceStackUtilities
{
bool ConvertSourceToSliceStack(ISource2DSlices const& source, M2DSliceStack& stack);
bool StoreDataItemsInM2DSlice(M2DSliceConstDataItems const& items, M2DSlice& slice);
void GetBoundingBox3D(M2DSliceStack const& stack, long& xMin, long& yMin, long& zMin, long& xMax, long& yMax,
                      long& zMax);
void InitializeUndefinedZRanges(M2DSliceStack& stack);
} // namespace M2DSliceStackUtilities
