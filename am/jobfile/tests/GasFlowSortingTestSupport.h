#pragma once

// A layer of vector blocks tagged with scan fields, and field outlines, for the gas-flow sorting tests.

#include "am/jobfile/buildjob/GasFlowSorting.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceLayers.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace GasFlowTest
{

using namespace TrevAM::BuildJob;

struct Box
{
    std::int64_t x0, y0, x1, y1;
};

/// Blocks live in the slice; the data layer refers to them.
struct TestLayer
{
    M2DSlice slice;
    DataLayer layer;

    /// A vector block with the given vectors, ID and field.
    void Add(std::int64_t id, std::int64_t field, std::vector<M2DSliceVector> const& vectors)
    {
        auto update = slice.GetVectorsUpdate();
        M2DSliceVectorBlock* b = update->AddNewBlock();
        for (M2DSliceVector const& v : vectors)
            b->push_back(v);
        M2DSliceConstDataItem item;
        item.SetVectorBlock(b);
        DataBlock block(item);
        block.ID = id;
        block.Refs.Field = field;
        layer.DataBlocks.push_back(block);
    }
    /// One short vector around (x, y).
    void AddAt(std::int64_t id, std::int64_t field, std::int64_t x, std::int64_t y)
    {
        Add(id, field, {M2DSliceVector(x - 5, y, x + 5, y)});
    }
    /// A block without geometry.
    void AddEmpty(std::int64_t id, std::int64_t field)
    {
        DataBlock block;
        block.ID = id;
        block.Refs.Field = field;
        layer.DataBlocks.push_back(block);
    }
    std::vector<std::int64_t> Ids() const
    {
        std::vector<std::int64_t> ids;
        for (DataBlock const& b : layer.DataBlocks)
            ids.push_back(b.ID);
        return ids;
    }
    /// The IDs each block waits for, in block order.
    std::vector<std::vector<std::int64_t>> Waits() const
    {
        std::vector<std::vector<std::int64_t>> waits;
        for (DataBlock const& b : layer.DataBlocks)
        {
            waits.emplace_back();
            for (auto const& d : b.Timing.Dependencies)
                waits.back().push_back(d.StartMode == DataBlockTiming::eWait ? d.ID : -1000 - d.ID);
        }
        return waits;
    }
};

/// One contour layer per field, each holding the given boxes as outer contours.
inline std::vector<M2DSliceContourLayer> Fields(std::vector<std::vector<Box>> const& boxes)
{
    std::vector<M2DSliceContourLayer> fields(boxes.size());
    for (std::size_t k = 0; k < boxes.size(); ++k)
        for (Box const& b : boxes[k])
        {
            M2DSliceContour* c = fields[k].AddNewContour();
            c->AppendPoint(b.x0, b.y0);
            c->AppendPoint(b.x0, b.y1);
            c->AppendPoint(b.x1, b.y1);
            c->AppendPoint(b.x1, b.y0);
            c->SetOuter(true);
        }
    return fields;
}

inline AdditionalSortingParameters Grid(std::int64_t rows, std::int64_t columns, std::int64_t angle,
                                        std::int64_t back = 0, std::int64_t side = 0, bool atEnd = false)
{
    AdditionalSortingParameters p;
    p.FieldRows = rows;
    p.FieldColumns = columns;
    p.GasFlowAngle = angle;
    p.BackExtension = back;
    p.SideExtension = side;
    p.DependentsAtEnd = atEnd;
    return p;
}

} // namespace GasFlowTest
