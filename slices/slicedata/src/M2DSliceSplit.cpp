#include "slices/slicedata/M2DSliceSplit.h"

#include <algorithm>
#include <optional>

namespace M2DSliceUtilities
{
namespace
{
// The largest index value + 1 among the items (negative and missing values do not count).
class IndexCounter
{
public:
    explicit IndexCounter(e2DSliceVectorTypeIndex index) : m_index(index) {}
    void Add(M2DSliceVectorTypeInfo const& info)
    {
        std::int64_t const value = info.GetIndex(m_index);
        if (value >= 0)
            m_count = std::max(m_count, std::uint64_t(value) + 1);
    }
    void AddContours(M2DSliceContourLayer const& layer)
    {
        for (M2DSliceContour const* c = layer.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            Add(c->GetTypeInfo());
    }
    template <class Layer> void AddBlocks(Layer const& layer)
    {
        for (auto const* b = layer.GetFirstBlock(); b != nullptr; b = b->next)
            Add(b->GetTypeInfo());
    }
    unsigned long Count() const { return static_cast<unsigned long>(m_count); }

private:
    e2DSliceVectorTypeIndex m_index;
    std::uint64_t m_count = 1;
};

void CopyBlockContent(M2DSliceVectorBlock& to, M2DSliceVectorBlock const& from)
{
    static_cast<std::vector<M2DSliceVector>&>(to) = from;
}
void CopyBlockContent(M2DSlicePointBlock& to, M2DSlicePointBlock const& from) { to.Assign(from); }

// The output of an item: the range's answer, or 0 when that lies outside [0, n).
std::size_t OutputOf(IVectorTypeFilterRange const& range, M2DSliceVectorTypeInfo const& info, std::size_t n)
{
    long const k = range.GetTypeIndex(info);
    return (k < 0 || std::uint64_t(k) >= n) ? 0 : std::size_t(k);
}

// The update guards of one component of the outputs, opened on first use (which notifies the output's
// access and change hooks).
template <class Guard> class OutputGuards
{
public:
    using Layer = typename Guard::Layer;
    OutputGuards(std::vector<M2DSlice>& outputs, Guard (M2DSlice::*open)())
        : m_outputs(outputs), m_open(open), m_guards(outputs.size())
    {
    }
    Layer& operator[](std::size_t k)
    {
        if (!m_guards[k])
            m_guards[k].emplace((m_outputs[k].*m_open)());
        return **m_guards[k];
    }

private:
    std::vector<M2DSlice>& m_outputs;
    Guard (M2DSlice::*m_open)();
    std::vector<std::optional<Guard>> m_guards;
};

template <class Guard>
void SplitContours(M2DSlice& source, std::vector<M2DSlice>& outputs, IVectorTypeFilterRange const& range, bool move,
                   Guard (M2DSlice::*open)())
{
    Guard from = (source.*open)();
    OutputGuards<Guard> to(outputs, open);
    if (!move)
    {
        for (M2DSliceContour const* c = from->GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            M2DSliceContourLayer& target = to[OutputOf(range, c->GetTypeInfo(), outputs.size())];
            M2DSliceContour* copy = target.CreateNewContour();
            target.AppendContour(copy);
            *copy = *c;
        }
        return;
    }
    while (M2DSliceContour* c = from->TakeFirstContour())
        to[OutputOf(range, c->GetTypeInfo(), outputs.size())].AppendContour(c);
}

template <class Guard>
void SplitBlocks(M2DSlice& source, std::vector<M2DSlice>& outputs, IVectorTypeFilterRange const& range, bool move,
                 Guard (M2DSlice::*open)())
{
    Guard from = (source.*open)();
    OutputGuards<Guard> to(outputs, open);
    if (!move)
    {
        for (auto const* b = from->GetFirstBlock(); b != nullptr; b = b->next)
        {
            auto* copy = to[OutputOf(range, b->GetTypeInfo(), outputs.size())].AddNewBlock();
            CopyBlockContent(*copy, *b);
            copy->SetTypeInfo(b->GetTypeInfo());
        }
        return;
    }
    while (auto* b = from->GetFirstBlock())
    {
        from->UnlinkBlock(b);
        to[OutputOf(range, b->GetTypeInfo(), outputs.size())].AppendBlock(b);
    }
}
} // namespace

VectorTypeFilterRangeByModelIndex::VectorTypeFilterRangeByModelIndex(M2DSlice const& slice)
{
    IndexCounter counter(e2DSliceVectorTypeIndexModel);
    counter.AddContours(slice.GetBorder());
    counter.AddContours(slice.GetAreas());
    counter.AddBlocks(slice.GetVectors());
    m_count = counter.Count();
}

long VectorTypeFilterRangeByModelIndex::GetTypeIndex(M2DSliceVectorTypeInfo const& info) const
{
    return long(info.GetIndex(e2DSliceVectorTypeIndexModel));
}

VectorTypeFilterRangeByComponentIndex::VectorTypeFilterRangeByComponentIndex(M2DSlice const& slice)
{
    IndexCounter counter(e2DSliceVectorTypeIndexAssemblyItem);
    counter.AddContours(slice.GetBorder());
    counter.AddContours(slice.GetAreas());
    counter.AddBlocks(slice.GetVectors());
    counter.AddBlocks(slice.GetPoints());
    m_count = counter.Count();
}

long VectorTypeFilterRangeByComponentIndex::GetTypeIndex(M2DSliceVectorTypeInfo const& info) const
{
    std::int64_t const value = info.GetIndex(e2DSliceVectorTypeIndexAssemblyItem);
    return value < 0 ? 0 : long(value);
}

bool Split(M2DSlice& source, std::vector<M2DSlice>& outputs, IVectorTypeFilterRange const& range, bool move)
{
    unsigned long const n = range.GetNumTypes();
    if (n > MaxSplitOutputs)
        return false;
    for (M2DSlice const& output : outputs)
        if (&output == &source)
            return false;
    if (outputs.size() > n)
        outputs.erase(outputs.begin() + std::ptrdiff_t(n), outputs.end());
    else
    {
        outputs.reserve(n);
        while (outputs.size() < n)
            outputs.emplace_back();
    }
    if (n == 0)
        return true;
    SplitContours(source, outputs, range, move, &M2DSlice::GetBorderUpdate);
    SplitContours(source, outputs, range, move, &M2DSlice::GetAreasUpdate);
    SplitBlocks(source, outputs, range, move, &M2DSlice::GetVectorsUpdate);
    SplitBlocks(source, outputs, range, move, &M2DSlice::GetPointsUpdate);
    return true;
}
} // namespace M2DSliceUtilities
