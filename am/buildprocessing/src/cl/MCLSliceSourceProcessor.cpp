/*
 * Wraps one slice source so that it can be used as another whose slices pass through a slice
 * processor when they are requested. Thickness, properties, parameters, area and slice count are
 * forwarded from the wrapped source. A requested slice is fetched raw and handed to the processor,
 * while an item list is built from a whole slice and sorted by the configured vector order. A
 * source has to be set before any of these calls, since _Source throws without one.
 */
#include "am/buildprocessing/cl/MCLSliceSourceProcessor.h"

#include "am/buildprocessing/cl/MCLScanOrder.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

MCLSliceSourceProcessor::MCLSliceSourceProcessor() : m_processor(&m_ownProcessor) {}

// Both arguments are kept as plain pointers, so the caller must keep the source and the processor
// alive as long as this object is used.
MCLSliceSourceProcessor::MCLSliceSourceProcessor(ISource2DSlices* source, MCLSliceProcessor& processor)
    : m_source(source), m_processor(&processor)
{
}

MCLSliceSourceProcessor::~MCLSliceSourceProcessor() = default;

// The shared pointer keeps the source alive while the plain pointer is used for access. Setting a
// null source makes later calls throw.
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
    // An empty slice skips the processor and passes on only its height range.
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
    // The items point to blocks inside the slice, so the list has to hold the slice as well.
    items.m_slices.push_back(slice);

    // The keys are taken once per item; the sort sees the same comparisons as on the items themselves.
    using Compare = M2DSliceUtilities::VectorBlockCompareConceptLaser;
    Compare const compare(&m_processor->GetParameters().m_platform.GetPostProcessParameters().m_vectorOrder);
    std::vector<std::pair<Compare::Key, M2DSliceConstDataItem>> keyed;
    keyed.reserve(items.m_items.size());
    for (M2DSliceConstDataItem const& item : items.m_items)
        keyed.emplace_back(Compare::MakeKey(item), item);
    // Items that compare as equal may end up in any order, because std::sort is not stable.
    std::sort(keyed.begin(), keyed.end(), [&compare](auto const& a, auto const& b) {
        return compare.Compare(a.first, b.first) == -1;
    });
    for (std::size_t k = 0; k < keyed.size(); ++k)
        items.m_items[k] = keyed[k].second;
}
