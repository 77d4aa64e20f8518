#pragma once

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSlice.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

class M2DSliceStack;
class M2DSliceStackSlice;

// Decides which slice data of a stack stay in memory. Every access to and change of a stack slice's
// layers reaches it; strategies that write to temporary files evict there. The base takes no lock: the
// caller serialises all work on cached stacks, except that the multiple-file strategy may be read from
// several threads while its caching is locked.
class I2DSliceStackCachingStrategy
{
public:
    explicit I2DSliceStackCachingStrategy(M2DSliceStack* stack) : m_stack(stack) {}
    virtual ~I2DSliceStackCachingStrategy() = default;
    I2DSliceStackCachingStrategy(I2DSliceStackCachingStrategy const&) = delete;
    I2DSliceStackCachingStrategy& operator=(I2DSliceStackCachingStrategy const&) = delete;

    // A new empty slice at z for the served stack.
    virtual M2DSliceStackSlice* _CreateSlice(std::int64_t z);
    virtual void _OnRemoveSlice(M2DSliceStackSlice*) {}
    // Whether the component of that kind was set up to be filled straight into a temporary file.
    virtual bool _PrepareBorderForCaching(M2DSliceStackSlice*) { return false; }
    virtual bool _PrepareVectorsForCaching(M2DSliceStackSlice*) { return false; }
    virtual bool _PreparePointsForCaching(M2DSliceStackSlice*) { return false; }
    virtual bool _PrepareAreasForCaching(M2DSliceStackSlice*) { return false; }
    virtual void _OnAccessBorder(M2DSliceStackSlice const*) = 0;
    virtual void _OnAccessVectors(M2DSliceStackSlice const*) = 0;
    virtual void _OnAccessPoints(M2DSliceStackSlice const*) = 0;
    virtual void _OnAccessAreas(M2DSliceStackSlice const*) = 0;
    virtual void _OnCachinglocked() = 0;
    virtual void _OnCachingUnlocked() = 0;
    virtual std::uint64_t _GetMaxAdvicedDataBuffer() = 0;

    void LockCaching()
    {
        m_locked = true;
        _OnCachinglocked();
    }
    void UnlockCaching()
    {
        m_locked = false;
        _OnCachingUnlocked();
    }
    bool IsCachingLocked() const { return m_locked; }
    std::uint64_t GetMaxAdvicedDataBuffer() { return _GetMaxAdvicedDataBuffer(); }
    M2DSliceStack* GetStack() const { return m_stack; }
    void SetStack(M2DSliceStack* stack) { m_stack = stack; }

protected:
    M2DSliceStack* m_stack;
    bool m_locked = false;
};

// A slice held by a stack: reports accesses and changes to the stack's caching strategy and can read its
// data lazily from an initial source (dropping them again while unchanged instead of writing them out).
class M2DSliceStackSlice : public M2DSlice
{
public:
    M2DSliceStackSlice(M2DSliceZArea const& zArea, M2DSliceStack* parent);
    ~M2DSliceStackSlice() override;

    M2DSliceStack* GetParent() override { return m_parent; }
    M2DSliceStack const* GetParent() const override { return m_parent; }
    void _SetParent(M2DSliceStack* parent) { m_parent = parent; }
    I2DSliceStackCachingStrategy* GetCachingStrategy() const { return m_strategy.get(); }

    void _OnAccessBorder() const override;
    void _OnAccessVectors() const override;
    void _OnAccessPoints() const override;
    void _OnAccessAreas() const override;
    void _OnChangedBorder() override;
    void _OnChangedVectors() override;
    void _OnChangedPoints() override;
    void _OnChangedAreas() override;

    virtual bool _PrepareBorderForCaching();
    virtual bool _PrepareVectorsForCaching();
    virtual bool _PreparePointsForCaching();
    virtual bool _PrepareAreasForCaching();

    // Binds the slice to slice `index` of `source`; any data the slice had are dropped.
    void _InitWithInitialSource(boost::shared_ptr<ISource2DSlices> source, unsigned long index);
    // Reads the data of the initial source once (nothing when already taken or unbound).
    void _ValidateFromInitialSource() const;
    // Drops the data so they are read from the source again; false when the slice has no source.
    bool _SetInInitialSourceState();
    bool HasInitialSource() const { return static_cast<bool>(m_source); }
    bool IsTakenFromSource() const { return m_takenFromSource; }

protected:
    // Lets the strategy forget the slice (for the destructors of the strategies' slice classes).
    void _LeaveCaching()
    {
        if (m_strategy)
            m_strategy->_OnRemoveSlice(this);
    }
    void _OnClear() override { _Detach(); }
    void _OnCleared() override {}

private:
    void _Detach();
    void _InvalidateAll();
    void _Notify();

    M2DSliceStack* m_parent;
    boost::shared_ptr<I2DSliceStackCachingStrategy> m_strategy;
    mutable bool m_takenFromSource = true;
    boost::shared_ptr<ISource2DSlices> m_source;
    unsigned long m_sourceIndex = 0;
};

// Type 0: everything stays in memory.
class M2DSliceStackCachingStrategyNoTempFiles : public I2DSliceStackCachingStrategy
{
public:
    using I2DSliceStackCachingStrategy::I2DSliceStackCachingStrategy;
    void _OnAccessBorder(M2DSliceStackSlice const*) override {}
    void _OnAccessVectors(M2DSliceStackSlice const*) override {}
    void _OnAccessPoints(M2DSliceStackSlice const*) override {}
    void _OnAccessAreas(M2DSliceStackSlice const*) override {}
    void _OnCachinglocked() override {}
    void _OnCachingUnlocked() override {}
    std::uint64_t _GetMaxAdvicedDataBuffer() override { return 100; }
};

// Keeps the caching of a batch of stacks locked (the multiple-file strategy writes nothing out meanwhile).
// Unlocks on destruction only the stacks it locked itself.
class M2DSliceStackCachingLock
{
public:
    M2DSliceStackCachingLock() = default;
    ~M2DSliceStackCachingLock();
    M2DSliceStackCachingLock(M2DSliceStackCachingLock const&) = delete;
    M2DSliceStackCachingLock& operator=(M2DSliceStackCachingLock const&) = delete;

    void Add(M2DSliceStack const* stack);
    void Lock();
    void Unlock();
    // The smallest of `limit` and every stack's advice, rounded to a multiple of `step` (0 counts as 1)
    // when above it.
    std::uint64_t GetMaxAdvicedDataBuffer(unsigned long limit, unsigned long step) const;

private:
    std::vector<M2DSliceStack const*> m_stacks;
    std::vector<bool> m_locked;
};
