#pragma once
// Shorter travel within one slice: point and vector orders through the cell-grid vector-layer optimiser,
// and contour blocks started next to where the previous block ended.

#include <cstdint>
#include <memory>

class M2DSlice;

// Reorders the points of every point block. A block keeps its order when the optimised one would travel
// farther or would lose a point.
class M2DSliceOperatorOptimizePointOrder
{
public:
    M2DSliceOperatorOptimizePointOrder();
    ~M2DSliceOperatorOptimizePointOrder();
    // 0: automatic (the larger extent of the slice / 50 + 1).
    void SetCellSize(long size);
    void Operate(M2DSlice* slice);

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// Reorders (and may reverse) the vectors of every block but hatch and support blocks. A block keeps its
// order when the optimised one would travel farther or would not hold every vector once.
class M2DSliceOperatorOptimizeVectorOrder
{
public:
    M2DSliceOperatorOptimizeVectorOrder();
    ~M2DSliceOperatorOptimizeVectorOrder();
    void SetCellSize(long size);
    void Operate(M2DSlice* slice);

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

// Rotates every closed contour block (after a non-empty block) to start at the vector nearest to the end
// of the block before.
class M2DSliceOperatorOptimizeToolpath
{
public:
    virtual ~M2DSliceOperatorOptimizeToolpath() = default;
    void SetInputSlice(M2DSlice* slice) { m_slice = slice; }
    bool Operate();

private:
    M2DSlice* m_slice = nullptr;
};
