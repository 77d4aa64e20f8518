#pragma once

#include "slices/slicedata/M2DSlice.h"

#include <vector>

// Distributing the items of one slice over several slices by their vector type info.
namespace M2DSliceUtilities
{
// Maps every item to one of GetNumTypes() outputs.
class IVectorTypeFilterRange
{
public:
    virtual ~IVectorTypeFilterRange() = default;
    virtual unsigned long GetNumTypes() const = 0;
    // The output of an item; Split sends values outside [0, GetNumTypes()) to output 0.
    virtual long GetTypeIndex(M2DSliceVectorTypeInfo const& info) const = 0;
};

// By model index: one output per model index found in the slice's contours, area contours and vector
// blocks (at least one; negative values do not count). Items without the index answer -1.
class VectorTypeFilterRangeByModelIndex : public IVectorTypeFilterRange
{
public:
    explicit VectorTypeFilterRangeByModelIndex(M2DSlice const& slice);
    unsigned long GetNumTypes() const override { return m_count; }
    long GetTypeIndex(M2DSliceVectorTypeInfo const& info) const override;

private:
    unsigned long m_count = 1;
};

// By component (assembly item) index over all four item kinds; items without it, or with a negative
// value, answer 0.
class VectorTypeFilterRangeByComponentIndex : public IVectorTypeFilterRange
{
public:
    explicit VectorTypeFilterRangeByComponentIndex(M2DSlice const& slice);
    unsigned long GetNumTypes() const override { return m_count; }
    long GetTypeIndex(M2DSliceVectorTypeInfo const& info) const override;

private:
    unsigned long m_count = 1;
};

// Support items (flag IsSupport) to output 0, all others to output 1.
class VectorTypeFilterBySupportFlag : public IVectorTypeFilterRange
{
public:
    unsigned long GetNumTypes() const override { return 2; }
    long GetTypeIndex(M2DSliceVectorTypeInfo const& info) const override
    {
        return info.GetFlag(e2DSliceVectorTypeFlagIsSupport) ? 0 : 1;
    }
};

// The largest number of outputs Split makes.
inline constexpr unsigned long MaxSplitOutputs = 65536;

// Resizes `outputs` to the range's count (slices already there keep their content) and appends each
// contour, area contour, vector block and point block of the source to the output its type info maps to,
// copied or (move) taken over, leaving the source's four layers empty. Every component is changed through
// the slices' hooks and update guards. False, with nothing changed, when the range asks for more than
// MaxSplitOutputs outputs or the source is one of the outputs. Throws std::bad_alloc.
bool Split(M2DSlice& source, std::vector<M2DSlice>& outputs, IVectorTypeFilterRange const& range, bool move);
} // namespace M2DSliceUtilities
