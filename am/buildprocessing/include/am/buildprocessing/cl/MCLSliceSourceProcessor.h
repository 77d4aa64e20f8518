#pragma once
// A slice source that hands out the slices of another source run through the Concept Laser slice
// processor, one at a time and on request; nothing is cached.

#include "am/buildprocessing/cl/MCLSliceProcessor.h"

#include "slices/slicedata/ISource2DSlices.h"

#include <boost/shared_ptr.hpp>

// Slices are meant to be asked in rising order, each once: the processor counts a part's layers from
// the first slice it appears in. Random access is refused. The items of a slice come in the Concept
// Laser scan order. Exceptions of the wrapped source and of the processor pass through. One caller at a
// time.
class MCLSliceSourceProcessor : public ISource2DSlices
{
public:
    // No source yet; the own processor is used.
    MCLSliceSourceProcessor();
    // The source is not owned; the processor is used instead of the own one and must outlive this object.
    MCLSliceSourceProcessor(ISource2DSlices* source, MCLSliceProcessor& processor);
    ~MCLSliceSourceProcessor() override;
    MCLSliceSourceProcessor(MCLSliceSourceProcessor const&) = delete;
    MCLSliceSourceProcessor& operator=(MCLSliceSourceProcessor const&) = delete;

    MCLSliceProcessor& GetProcessor() { return *m_processor; }
    MCLSliceProcessor const& GetProcessor() const { return *m_processor; }
    // Keeps a share of the source and wraps it.
    void SetSource(boost::shared_ptr<ISource2DSlices> source);

protected:
    long _OnGetSliceThickness() const override;
    PersistentProperties const* _OnGetProperties() const override;
    MSliceFileParameters const* _OnGetSliceParameters() const override;
    M2DSliceIOParameters const* _OnGetSliceIOParameters() const override;
    M2DSliceXYArea _OnGetXYArea() const override;
    bool _AllowsRandomAccess() const override { return false; }
    void _OnStartGettingSlices() const override;
    unsigned long _OnGetNumSlices() const override;
    // The z area at the wrapped source's position of slice i alone (bottom, top and effective z there).
    M2DSliceZArea _OnGetSliceZArea(unsigned long i) const override;
    using ISource2DSlices::_OnGetSlice;
    void _OnGetSlice(M2DSlice& output, unsigned long i) const override;
    void _OnGetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const override;
    // The wrapped source is not told to stop.
    void _OnStopGettingSlices() const override {}

private:
    ISource2DSlices const& _Source() const;

    MCLSliceProcessor m_ownProcessor;
    ISource2DSlices* m_source = nullptr;
    MCLSliceProcessor* m_processor;
    boost::shared_ptr<ISource2DSlices> m_sourceHolder;
};
