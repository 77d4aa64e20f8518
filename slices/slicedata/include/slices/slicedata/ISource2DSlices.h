#pragma once

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceDataItems.h"
#include "slices/slicedata/M2DSliceXYArea.h"
#include "slices/slicedata/M2DSliceZArea.h"
#include "slices/slicedata/MSliceFileParameters.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

class PersistentProperties;

// Anything that delivers slices by index. Read between StartGettingSlices and StopGettingSlices, in
// increasing order unless GetAllowsRandomAccess. Implementations override the hooks only.
class ISource2DSlices
{
public:
    virtual ~ISource2DSlices() = default;

    PersistentProperties const* GetProperties() const { return _OnGetProperties(); }
    long GetSliceThickness() const { return _OnGetSliceThickness(); }
    MSliceFileParameters const* GetSliceParameters() const { return _OnGetSliceParameters(); }
    M2DSliceIOParameters const* GetSliceIOParameters() const { return _OnGetSliceIOParameters(); }
    M2DSliceXYArea GetXYArea() const { return _OnGetXYArea(); }
    unsigned long GetNumSlices() const { return _OnGetNumSlices(); }
    unsigned long GetSize() const { return _OnGetNumSlices(); }
    long GetSliceZPosition(unsigned long i) const { return _OnGetSliceZArea(i).z; }
    void StartGettingSlices() const
    {
        m_requests = 0;
        _OnStartGettingSlices();
    }
    void GetSlice(M2DSlice& slice, unsigned long i) const
    {
        ++m_requests;
        _OnGetSlice(slice, i);
    }
    boost::shared_ptr<M2DSlice const> GetSlice(unsigned long i) const { return _OnGetSlice(i); }
    void GetSlices(std::vector<boost::shared_ptr<M2DSlice const>>& slices, unsigned long i) const
    {
        ++m_requests;
        _OnGetSlices(slices, i);
    }
    void GetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const
    {
        ++m_requests;
        _OnGetSliceItems(items, i);
    }
    void StopGettingSlices() const { _OnStopGettingSlices(); }
    bool GetAllowsRandomAccess() const { return _AllowsRandomAccess(); }
    // Slice requests since the last StartGettingSlices.
    std::uint64_t GetNumRequests() const { return m_requests; }

protected:
    virtual long _OnGetSliceThickness() const = 0;
    virtual PersistentProperties const* _OnGetProperties() const = 0;
    virtual MSliceFileParameters const* _OnGetSliceParameters() const = 0;
    virtual M2DSliceIOParameters const* _OnGetSliceIOParameters() const = 0;
    virtual M2DSliceXYArea _OnGetXYArea() const = 0;
    virtual bool _AllowsRandomAccess() const = 0;
    virtual void _OnStartGettingSlices() const { (void)_OnGetNumSlices(); }
    virtual unsigned long _OnGetNumSlices() const = 0;
    virtual M2DSliceZArea _OnGetSliceZArea(unsigned long i) const = 0;
    virtual void _OnGetSlice(M2DSlice& slice, unsigned long i) const = 0;
    virtual void _OnGetSlices(std::vector<boost::shared_ptr<M2DSlice const>>& slices, unsigned long i) const
    {
        slices.clear();
        slices.push_back(_OnGetSlice(i));
    }
    virtual void _OnGetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const;
    virtual boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const
    {
        boost::shared_ptr<M2DSlice> slice(new M2DSlice());
        _OnGetSlice(*slice, i);
        return slice;
    }
    virtual void _OnStopGettingSlices() const {}

private:
    mutable std::uint64_t m_requests = 0;
};

// Anything that takes slices one after another: StartAddingSlices, AddSlice per slice, StopAddingSlices.
class ITarget2DSlices
{
public:
    virtual ~ITarget2DSlices() = default;

    PersistentProperties* GetProperties() { return _OnGetProperties(); }
    MSliceFileParameters* GetSliceParameters() { return _OnGetSliceParameters(); }
    M2DSliceIOParameters* GetSliceIOParameters() { return _OnGetSliceIOParameters(); }
    bool StartAddingSlices() { return _OnStartAddingSlices(); }
    bool AddSlice(M2DSlice const& slice) { return _OnAddSlice(slice); }
    // With move the target may take the slice's content, leaving it empty.
    bool AddSlice(M2DSlice& slice, bool move) { return _OnAddSlice(slice, move); }
    bool StopAddingSlices() { return _OnStopAddingSlices(); }
    // Adds count layers that hold nothing but their heights z, z + step, z + 2 step, ... in one go. False
    // when the target takes them only one by one; the caller then adds each with AddSlice.
    bool AddBlankSlices(std::int64_t z, std::int64_t step, std::uint64_t count)
    {
        return _OnAddBlankSlices(z, step, count);
    }

protected:
    virtual PersistentProperties* _OnGetProperties() = 0;
    virtual MSliceFileParameters* _OnGetSliceParameters() = 0;
    virtual M2DSliceIOParameters* _OnGetSliceIOParameters() = 0;
    virtual bool _OnStartAddingSlices() const { return true; }
    virtual bool _OnAddSlice(M2DSlice const& slice) = 0;
    virtual bool _OnAddSlice(M2DSlice& slice, bool move) = 0;
    virtual bool _OnStopAddingSlices() const { return true; }
    virtual bool _OnAddBlankSlices(std::int64_t, std::int64_t, std::uint64_t) { return false; }
};

// A source and target with direct access to its slices by index.
class ISliceContainer : public ISource2DSlices, public ITarget2DSlices
{
public:
    using ISource2DSlices::GetProperties;
    using ISource2DSlices::GetSlice;
    using ISource2DSlices::GetSliceIOParameters;
    using ISource2DSlices::GetSliceParameters;
    using ITarget2DSlices::GetProperties;
    using ITarget2DSlices::GetSliceIOParameters;
    using ITarget2DSlices::GetSliceParameters;
    // Slice i (hides the source's shared-pointer form on containers).
    virtual M2DSlice* GetSlice(unsigned long i) = 0;
    virtual M2DSlice const* GetSlice(unsigned long i) const = 0;

protected:
    using ISource2DSlices::_OnGetSlice;
    // The caller's slice is assigned from slice i.
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override { slice = *GetSlice(i); }
};
