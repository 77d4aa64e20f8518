#include "am/buildprocessing/cl/MCLSliceSourceProcessor.h"

#include "am/buildprocessing/cl/MCLScanOrder.h"

#include <algorithm>
#include <stdexcept>

MCLSliceSourceProcessor::MCLSliceSourceProcessor() : m_processor(&m_ownProcessor) {}

MCLSliceSourceProcessor::MCLSliceSourceProcessor(ISource2DSlices* source, MCLSliceProcessor& processor)
    : m_source(source), m_processor(&processor)
{
}

MCLSliceSourceProcessor::~MCLSliceSourceProcessor() = default;

void MCLSliceSourceProcessor::SetSource(boost::shared_ptr<ISource2DSlices> source)
{
    m_sourceHolder = std::move(source);
    m_source = m_sourceHolder.get();
}

ISource2DSlices const& MCLSliceSourceProcessor::_Source() const
{
    if (m_source == nullptr)
        throw std::logic_error("The processed slice source has no source");
    return *m_source;
}

long MCLSliceSourceProcessor::_OnGetSliceThickness() const
{
    return _Source().GetSliceThickness();
}

PersistentProperties const* MCLSliceSourceProcessor::_OnGetProperties() const
{
    return _Source().GetProperties();
}

MSliceFileParameters const* MCLSliceSourceProcessor::_OnGetSliceParameters() const
{
    return _Source().GetSliceParameters();
}

M2DSliceIOParameters const* MCLSliceSourceProcessor::_OnGetSliceIOParameters() const
{
    return _Source().GetSliceIOParameters();
}

M2DSliceXYArea MCLSliceSourceProcessor::_OnGetXYArea() const
{
    return _Source().GetXYArea();
}

void MCLSliceSourceProcessor::_OnStartGettingSlices() const
{
    _Source().StartGettingSlices();
}

unsigned long MCLSliceSourceProcessor::_OnGetNumSlices() const
{
    return _Source().GetNumSlices();
}

M2DSliceZArea MCLSliceSourceProcessor::_OnGetSliceZArea(unsigned long i) const
{
    return M2DSliceZArea(_Source().GetSliceZPosition(i));
}

void MCLSliceSourceProcessor::_OnGetSlice(M2DSlice& output, unsigned long i) const
{
    M2DSlice input;
    _Source().GetSlice(input, i);
    if (input.IsEmpty())
    {
        output.GetZArea() = input.GetZArea();
        return;
    }
    m_processor->OperateSingleSlice(output, input, i);
}

void MCLSliceSourceProcessor::_OnGetSliceItems(M2DSliceConstDataItems& items, unsigned long i) const
{
    boost::shared_ptr<M2DSlice const> slice = ISource2DSlices::_OnGetSlice(i);
    items.Clear();
    for (M2DSliceVectorBlock const* b = slice->GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSliceConstDataItem item;
        item.SetVectorBlock(b);
        items.m_items.push_back(item);
    }
    for (M2DSlicePointBlock const* b = slice->GetPoints().GetFirstBlock(); b != nullptr; b = b->next)
    {
        M2DSliceConstDataItem item;
        item.SetPointBlock(b);
        items.m_items.push_back(item);
    }
    items.m_slices.push_back(slice);

    M2DSliceUtilities::VectorBlockCompareConceptLaser const compare(
        &m_processor->GetParameters().m_platform.GetPostProcessParameters().m_vectorOrder);
    std::sort(items.m_items.begin(), items.m_items.end(),
              [&compare](M2DSliceConstDataItem const& a, M2DSliceConstDataItem const& b) {
                  return compare.Compare(a, b) == -1;
              });
}
