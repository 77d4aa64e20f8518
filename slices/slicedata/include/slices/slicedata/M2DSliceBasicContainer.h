#pragma once

#include "slices/slicedata/ISource2DSlices.h"

#include <memory>
#include <vector>

// The simplest container: a list of slices that the caller owns (the container never deletes one).
class M2DSliceBasicContainer : public ISliceContainer
{
public:
    M2DSliceBasicContainer();
    ~M2DSliceBasicContainer() override;

    // Appends the pointer (not owned).
    void AddSlice(M2DSlice* slice) { m_slices.push_back(slice); }
    using ITarget2DSlices::AddSlice;
    // Slice i; throws std::out_of_range past the end.
    M2DSlice* GetSlice(unsigned long i) override;
    M2DSlice const* GetSlice(unsigned long i) const override;
    using ISource2DSlices::GetSlice;

protected:
    bool _AllowsRandomAccess() const override { return true; }
    long _OnGetSliceThickness() const override { return -1; }
    unsigned long _OnGetNumSlices() const override { return static_cast<unsigned long>(m_slices.size()); }
    M2DSliceXYArea _OnGetXYArea() const override;
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    PersistentProperties const* _OnGetProperties() const override;
    MSliceFileParameters const* _OnGetSliceParameters() const override { return &m_parameters; }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return &m_ioParameters; }
    PersistentProperties* _OnGetProperties() override;
    MSliceFileParameters* _OnGetSliceParameters() override { return &m_parameters; }
    M2DSliceIOParameters* _OnGetSliceIOParameters() override { return &m_ioParameters; }
    bool _OnAddSlice(M2DSlice const&) override { return false; }
    bool _OnAddSlice(M2DSlice&, bool) override { return false; }

private:
    std::vector<M2DSlice*> m_slices;
    MSliceFileParameters m_parameters;
    M2DSliceIOParameters m_ioParameters;
    std::unique_ptr<PersistentProperties> m_properties;
};
