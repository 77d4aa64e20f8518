#pragma once
// Slice sources that present another source's contours in the form a post-processing step needs: one
// 3D core's contours, the area shared by groups of layers, a source re-indexed onto another's layers, and
// a list of slices in memory; and the tests whether two sources line up.

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceQueryUtilities.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

// Passes contours whose IndexCore3D equals the core index.
class VectorTypeFilterCore3D : public M2DSliceUtilities::IVectorTypeFilterObject
{
public:
    explicit VectorTypeFilterCore3D(std::int64_t core) : m_core(core) {}
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;

private:
    std::int64_t m_core;
};

// Base of the sources that wrap another one: properties, parameters, extent and access are the wrapped
// source's. The plain-pointer form does not own the wrapped source; the shared form keeps it alive.
class M2DSliceSourceWrapping : public ISource2DSlices
{
protected:
    explicit M2DSliceSourceWrapping(ISource2DSlices const* source) : m_source(source) {}
    explicit M2DSliceSourceWrapping(boost::shared_ptr<ISource2DSlices const> source)
        : m_shared(std::move(source)), m_source(m_shared.get())
    {
    }

    PersistentProperties const* _OnGetProperties() const override { return m_source->GetProperties(); }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return m_source->GetSliceParameters(); }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return m_source->GetSliceIOParameters(); }
    M2DSliceXYArea _OnGetXYArea() const override { return m_source->GetXYArea(); }
    bool _AllowsRandomAccess() const override { return m_source->GetAllowsRandomAccess(); }

    boost::shared_ptr<ISource2DSlices const> m_shared;
    ISource2DSlices const* m_source;
};

// The contours of one 3D core set, taken out of the wrapped source's slices.
class M2DSliceSourceQueryCoreFromAreas : public M2DSliceSourceWrapping
{
public:
    M2DSliceSourceQueryCoreFromAreas(ISource2DSlices const* source, std::int64_t core);
    M2DSliceSourceQueryCoreFromAreas(boost::shared_ptr<ISource2DSlices const> source, std::int64_t core);

protected:
    long _OnGetSliceThickness() const override { return m_thickness; }
    unsigned long _OnGetNumSlices() const override { return m_source->GetNumSlices(); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    using ISource2DSlices::_OnGetSlice;

private:
    std::int64_t m_core;
    long m_thickness;
};

// Per layer, the area that all layers of its group share. Groups are N consecutive layers starting at
// the (floor) multiples of N in layer numbers counted from z = 0; a source of thickness 0 or less, or N
// of 0, gives groups of one layer. All slices of a group share one object in the shared-pointer form.
class M2DSliceSourceGroupedSlices : public M2DSliceSourceWrapping
{
public:
    M2DSliceSourceGroupedSlices(ISource2DSlices const* source, std::uint64_t groupSize);
    M2DSliceSourceGroupedSlices(boost::shared_ptr<ISource2DSlices const> source, std::uint64_t groupSize);

    // Index of the first member of slice i's group (may be negative).
    std::int64_t GetGroupStart(unsigned long i) const;

protected:
    long _OnGetSliceThickness() const override { return m_thickness; }
    unsigned long _OnGetNumSlices() const override { return m_source->GetNumSlices(); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const override;

private:
    std::uint64_t m_groupSize;
    long m_thickness;
    mutable std::mutex m_cacheLock;
    mutable boost::shared_ptr<M2DSlice const> m_cached;
    mutable std::int64_t m_cachedGroup;
};

// The data source re-indexed onto the reference source's layers: slice i is the data slice at the
// reference's z of slice i (the last of several at one z), or an empty slice at that z.
class M2DSliceSourceAlignedWithOther : public M2DSliceSourceWrapping
{
public:
    M2DSliceSourceAlignedWithOther(ISource2DSlices const* data, ISource2DSlices const* reference);
    M2DSliceSourceAlignedWithOther(boost::shared_ptr<ISource2DSlices const> data, ISource2DSlices const* reference);

protected:
    long _OnGetSliceThickness() const override { return m_reference->GetSliceThickness(); }
    unsigned long _OnGetNumSlices() const override { return m_reference->GetNumSlices(); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const override;

private:
    void _BuildMap();

    ISource2DSlices const* m_reference;
    std::map<std::int64_t, unsigned long> m_heights;
};

// A source over slices held in memory, filled by the caller in z order.
class Source2DSlicesVectorOfSlices : public ISource2DSlices
{
public:
    std::vector<boost::shared_ptr<M2DSlice>>& GetVector() { return m_slices; }
    std::vector<boost::shared_ptr<M2DSlice>> const& GetVector() const { return m_slices; }

protected:
    long _OnGetSliceThickness() const override;
    PersistentProperties const* _OnGetProperties() const override { return nullptr; }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return nullptr; }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return nullptr; }
    M2DSliceXYArea _OnGetXYArea() const override { return M2DSliceXYArea(); }
    bool _AllowsRandomAccess() const override { return true; }
    void _OnStartGettingSlices() const override {}
    void _OnStopGettingSlices() const override {}
    unsigned long _OnGetNumSlices() const override { return static_cast<unsigned long>(m_slices.size()); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override { return m_slices.at(i)->GetZArea(); }
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const override { return m_slices.at(i); }

private:
    std::vector<boost::shared_ptr<M2DSlice>> m_slices;
};

namespace M2DSliceUtilities
{
// Same slice count, same z of slice 0 and same thickness (tested in this order).
bool SourcesAreAligned(ISource2DSlices const& a, ISource2DSlices const& b);
// Same slice thickness.
bool SourcesCanBeAligned(ISource2DSlices const& a, ISource2DSlices const& b);
} // namespace M2DSliceUtilities
