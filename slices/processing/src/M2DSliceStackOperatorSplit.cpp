/*
 * Distributes the contents of a slice stack over several output stacks, one for each value of a
 * chosen type index. Operate checks the settings, gives each output the same slice positions as
 * the input, and then moves the matching borders, areas, vectors and points slice by slice. Items
 * are moved, not copied, so whatever matches no value in the range is what remains in the input
 * stack.
 */
#include "slices/processing/M2DSliceStackOperatorSplit.h"

namespace M2DSliceUtilities
{
bool VectorTypeFilterIndex::Matches(M2DSliceVectorTypeInfo const& info) const
{
    return info.GetIndex(m_index) == static_cast<std::int64_t>(m_value);
}
} // namespace M2DSliceUtilities

namespace
{
// Moves the items of one component that the filter matches from `source` to `target`.
template <class Item, class Layer, class Query, class Remove>
void MoveMatching(Layer& source, Layer& target, M2DSliceUtilities::IVectorTypeFilterObject const& filter,
                  Query query, Remove remove)
{
    // The matches are gathered first and removed in one go, so the source does not change while it
    // is being queried.
    std::vector<Item*> items;
    query(source, items, filter);
    if (!items.empty())
        remove(source, items, &target);
}
} // namespace

// Operate takes items out of its input. With inPlace the caller's own stack is emptied that way;
// otherwise a slice-by-slice copy is used and the caller's stack keeps its contents. A null stack
// is stored as it is and makes Operate refuse.
void M2DSliceStackOperatorSplit::SetInputSliceStack(boost::shared_ptr<M2DSliceStack> stack, bool inPlace)
{
    if (inPlace || !stack)
    {
        m_input = std::move(stack);
        return;
    }
    boost::shared_ptr<M2DSliceStack> copy(new M2DSliceStack);
    M2DSliceStack const& source = *stack;
    for (unsigned long i = 0; i < source.GetNumSlices(); ++i)
    {
        M2DSlice const& slice = *source.GetSlice(i);
        *copy->AddSlicePosition(slice.GetZArea()) = slice;
    }
    m_input = std::move(copy);
}

// Both ends belong to the range: 3 to 5 gives three output stacks.
void M2DSliceStackOperatorSplit::SetVectorTypeIndexFilter(e2DSliceVectorTypeIndex index, short first,
                                                          short last)
{
    m_index = index;
    m_first = first;
    m_last = last;
}

bool M2DSliceStackOperatorSplit::Operate()
{
    // The outputs must be empty because _SplitSlice finds the stack for a value by its distance
    // from m_first, counted from element 0.
    if (!m_input || m_outputs == nullptr || m_index < 0 || m_index > 12 || !m_outputs->empty())
        return false;
    _PrepareOutputStacks();
    for (unsigned long i = 0; i < m_input->GetNumSlices(); ++i)
        _SplitSlice(*m_input->GetSlice(i));
    return true;
}

void M2DSliceStackOperatorSplit::_PrepareOutputStacks()
{
    // The counter is an int, so the loop also ends when m_last is the largest short.
    for (int value = m_first; value <= m_last; ++value)
        m_outputs->push_back(boost::shared_ptr<M2DSliceStack>(new M2DSliceStack));
    M2DSliceStack const& input = *m_input;
    for (unsigned long i = 0; i < input.GetNumSlices(); ++i)
    {
        M2DSliceZArea const& area = input.GetSlice(i)->GetZArea();
        // Positions are added even where nothing will match, so that _SplitSlice can look up its
        // target by z in each output.
        for (auto const& stack : *m_outputs)
            stack->AddSlicePosition(area);
    }
}

void M2DSliceStackOperatorSplit::_SplitSlice(M2DSlice& slice)
{
    using namespace M2DSliceUtilities;
    long const z = slice.GetZArea().z;
    // An item has one value for the index, so it matches in at most one round. For a range
    // starting at 3, value 5 goes to output 2.
    for (int k = 0; m_first + k <= m_last; ++k)
    {
        M2DSlice* target = (*m_outputs)[static_cast<std::size_t>(k)]->GetSliceAtPosition(z, true);
        VectorTypeFilterIndex const filter(m_index, static_cast<short>(m_first + k));
        {
            auto from = slice.GetBorderUpdate();
            auto to = target->GetBorderUpdate();
            MoveMatching<M2DSliceContour>(
                *from, *to, filter, [](auto& l, auto& i, auto const& f) { QueryContours(l, i, f); },
                [](auto& l, auto& i, auto* t) { RemoveContours(l, i, t); });
        }
        {
            auto from = slice.GetAreasUpdate();
            auto to = target->GetAreasUpdate();
            MoveMatching<M2DSliceContour>(
                *from, *to, filter, [](auto& l, auto& i, auto const& f) { QueryContours(l, i, f); },
                [](auto& l, auto& i, auto* t) { RemoveContours(l, i, t); });
        }
        {
            auto from = slice.GetVectorsUpdate();
            auto to = target->GetVectorsUpdate();
            MoveMatching<M2DSliceVectorBlock>(
                *from, *to, filter, [](auto& l, auto& i, auto const& f) { QueryVectorBlocks(l, i, f); },
                [](auto& l, auto& i, auto* t) { RemoveVectorBlocks(l, i, t); });
        }
        {
            auto from = slice.GetPointsUpdate();
            auto to = target->GetPointsUpdate();
            MoveMatching<M2DSlicePointBlock>(
                *from, *to, filter, [](auto& l, auto& i, auto const& f) { QueryPointBlocks(l, i, f); },
                [](auto& l, auto& i, auto* t) { RemovePointBlocks(l, i, t); });
        }
    }
}
