#pragma once
// Path lengths of a processed slice stack, per layer height and vector type.

#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>

// The totals of one layer height.
struct VectorLengths
{
    std::int64_t z = 0;                  // the height (the z of the layers' z area), internal units
    std::array<double, 12> lengths = {}; // internal units, by e2DSliceVectorType value 0 to 11

    // Adds `length` to the total of `type`; a type above 11 is ignored.
    void AddLength(e2DSliceVectorType type, double length);
};

using SliceStackSummary = std::unordered_map<long, VectorLengths>;

// Sums, for every layer of a stack, the lengths of its contour edges (the closing edge of closed
// contours included) and of its vectors, per vector type; areas and points are not measured. Layers of
// one height add into one entry, and a run adds to what the map already holds. The stack is not changed
// and must not change while it is measured.
class M2DSliceStackOperatorCreateSummary
{
public:
    M2DSliceStackOperatorCreateSummary() = default;
    virtual ~M2DSliceStackOperatorCreateSummary() = default;

    void SetInputSliceStack(boost::shared_ptr<M2DSliceStack> stack) { m_input = std::move(stack); }
    void SetOutputSliceStackSummary(std::shared_ptr<SliceStackSummary> summary)
    {
        m_output = std::move(summary);
    }

    // Fills the summary; does nothing when the stack or the summary is missing.
    void Operate();

    // The length of a contour's edges; 0 without points.
    static double _GetContourLength(M2DSliceContour const& contour);
    // The summed lengths of a block's vectors.
    static double _GetVectorBlockLength(M2DSliceVectorBlock const* block);

private:
    boost::shared_ptr<M2DSliceStack> m_input;
    std::shared_ptr<SliceStackSummary> m_output;
};
