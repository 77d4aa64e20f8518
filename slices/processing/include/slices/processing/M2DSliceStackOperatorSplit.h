#pragma once
// Sorting the items of a slice stack into one stack per value of a type-info index.

#include "slices/slicedata/M2DSliceQueryUtilities.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

namespace M2DSliceUtilities
{
// Matches a type info whose value of one index equals a value; -1 matches the infos without that index.
class VectorTypeFilterIndex : public IVectorTypeFilterObject
{
public:
    VectorTypeFilterIndex(e2DSliceVectorTypeIndex const& index, short value) : m_index(index), m_value(value)
    {
    }
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;

private:
    e2DSliceVectorTypeIndex m_index;
    short m_value;
};
} // namespace M2DSliceUtilities

// Moves every contour, area contour, vector block and point block of the input stack whose value of the
// chosen index lies in [first, last] into output stack (value - first), at the same height; other items
// stay. Every output stack gets a layer at every input height.
class M2DSliceStackOperatorSplit
{
public:
    M2DSliceStackOperatorSplit() = default;
    virtual ~M2DSliceStackOperatorSplit() = default;

    // inPlace: the items move out of `stack` itself; otherwise out of a copy, and `stack` keeps them.
    void SetInputSliceStack(boost::shared_ptr<M2DSliceStack> stack, bool inPlace);
    // The sequence to which one new stack per value is appended; it must be empty. Not owned.
    void SetOutputSliceStacks(std::vector<boost::shared_ptr<M2DSliceStack>>* stacks) { m_outputs = stacks; }
    void SetVectorTypeIndexFilter(e2DSliceVectorTypeIndex index, short first, short last);

    // False, nothing done, without an input or an output sequence, for an index past the last one (12),
    // or when the output sequence is not empty (its stacks would not be the ones of the values).
    bool Operate();

protected:
    void _PrepareOutputStacks();
    void _SplitSlice(M2DSlice& slice);

private:
    boost::shared_ptr<M2DSliceStack> m_input;
    std::vector<boost::shared_ptr<M2DSliceStack>>* m_outputs = nullptr;
    e2DSliceVectorTypeIndex m_index = static_cast<e2DSliceVectorTypeIndex>(13);
    short m_first = -1;
    short m_last = -1;
};
