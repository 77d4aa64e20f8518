#pragma once

#include "slices/slicedata/ISource2DSlices.h"
#include "slices/slicedata/M2DSliceZArea.h"

#include <memory>
#include <vector>

class ISliceable;
class PersistentProperties;

// A sliceable read by index as a slice source. The z areas are fixed when the source is made (from the
// sliceable's extremes then) and each request slices its z area anew into the caller's slice, which is
// not cleared first. Results and messages of the sliceable are dropped; its exceptions pass through. An
// index at or beyond the number of z areas is refused with std::out_of_range. One thread at a time.
class Source2DSlicesFromSliceable : public ISource2DSlices
{
public:
    // The sliceable is not owned and must outlive the source.
    Source2DSlicesFromSliceable(ISliceable const* sliceable, M2DSliceZAreaTypeInfo const& zAreaTypeInfo);
    // Shares ownership of the sliceable.
    Source2DSlicesFromSliceable(std::shared_ptr<ISliceable const> sliceable,
                                M2DSliceZAreaTypeInfo const& zAreaTypeInfo);
    ~Source2DSlicesFromSliceable() override;
    Source2DSlicesFromSliceable(Source2DSlicesFromSliceable const&) = delete;
    Source2DSlicesFromSliceable& operator=(Source2DSlicesFromSliceable const&) = delete;

    // The properties (empty at first): the constant form is the source's, this one modifiable.
    using ISource2DSlices::GetProperties;
    PersistentProperties* GetProperties() { return m_properties.get(); }
    // Rebuilds the z areas from the sliceable's current extremes.
    void _CreateSliceAreas();

protected:
    long _OnGetSliceThickness() const override { return -1; }
    PersistentProperties const* _OnGetProperties() const override { return m_properties.get(); }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return nullptr; }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return nullptr; }
    M2DSliceXYArea _OnGetXYArea() const override;
    bool _AllowsRandomAccess() const override { return true; }
    // Lets the sliceable prepare for the whole list (one empty temporary target stack; what it puts
    // there is dropped).
    void _OnStartGettingSlices() const override;
    unsigned long _OnGetNumSlices() const override { return static_cast<unsigned long>(m_zAreas.size()); }
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    using ISource2DSlices::_OnGetSlice;
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    void _OnStopGettingSlices() const override {}

private:
    void _Check(unsigned long i) const;

    ISliceable const* m_sliceable;
    std::shared_ptr<ISliceable const> m_owner;
    M2DSliceZAreaTypeInfo m_zAreaTypeInfo;
    std::vector<M2DSliceZArea> m_zAreas;
    std::unique_ptr<PersistentProperties> m_properties;
};
