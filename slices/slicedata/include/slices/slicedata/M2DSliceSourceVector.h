#pragma once

#include "slices/slicedata/ISource2DSlices.h"

#include <memory>
#include <vector>

class PersistentProperties;

// Several slice sources read as one: merged slice i is the union of every source's slice at the i-th z,
// ascending. The sources are not owned and must outlive this object. The merged lists are built when
// first needed and rebuilt after the sources change.
class M2DSliceSourceVector : public ISource2DSlices
{
public:
    // One source slice of a merged slice; a source index equal to the number of sources means none.
    struct Slice
    {
        unsigned long source = 0;
        unsigned long index = 0;
    };
    struct Options
    {
        bool fillMissingLayers = false; // empty slices where all sources share one step and have gaps
        bool oneEntryPerSource = false; // pad every merged slice's list to one entry per source
    };

    M2DSliceSourceVector();
    ~M2DSliceSourceVector() override;

    void SetVector(std::vector<ISource2DSlices const*> const& sources);
    void AddSource(ISource2DSlices const* source);
    Options& GetOptions();
    Options const& GetOptions() const { return m_options; }
    void SetOptions(Options const& options);
    // The source slices of merged slice i; throws std::out_of_range.
    std::vector<Slice> const& GetSliceList(unsigned long i) const;

protected:
    long _OnGetSliceThickness() const override;
    PersistentProperties const* _OnGetProperties() const override { return m_properties.get(); }
    MSliceFileParameters const* _OnGetSliceParameters() const override { return &m_sliceParameters; }
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override { return &m_ioParameters; }
    M2DSliceXYArea _OnGetXYArea() const override;
    bool _AllowsRandomAccess() const override { return true; }
    void _OnStartGettingSlices() const override { _Init(); }
    unsigned long _OnGetNumSlices() const override;
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    void _OnGetSlice(M2DSlice& slice, unsigned long i) const override;
    void _OnGetSlices(std::vector<boost::shared_ptr<M2DSlice const>>& slices, unsigned long i) const override;
    void _OnGetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const override;
    boost::shared_ptr<M2DSlice const> _OnGetSlice(unsigned long i) const override;

private:
    void _Init() const;
    void _Check(unsigned long i) const;

    std::vector<ISource2DSlices const*> m_sources;
    MSliceFileParameters m_sliceParameters;
    M2DSliceIOParameters m_ioParameters;
    mutable std::vector<M2DSliceZArea> m_zAreas;
    mutable std::vector<std::vector<Slice>> m_lists;
    mutable bool m_built = false;
    Options m_options;
    std::unique_ptr<PersistentProperties> m_properties;
};
