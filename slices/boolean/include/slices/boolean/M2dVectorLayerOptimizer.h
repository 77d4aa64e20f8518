#pragma once
// Orders the vectors of one layer for short travel: a greedy nearest-end walk
// over a grid of square cells. Vectors that continue each other on one line
// are joined, exact duplicates dropped.

#include <cstdint>
#include <memory>
#include <vector>

#include "math/mathcore/MMPoint2d.h"

class M2dVectorLayerOptimizer
{
public:
    /// The area to cover (internal units).
    struct MLayerArea
    {
        int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    };
    /// One output vector, traced from start to end.
    struct MEdge
    {
        MMPoint2d<long> start;
        MMPoint2d<long> end;
    };
    struct MLayerCell;
    /// One end of a stored vector.
    struct MVectorPoint
    {
        int64_t x = 0, y = 0;
        MVectorPoint* partner = nullptr; ///< the vector's other end
        MLayerCell* cell = nullptr;      ///< the cell holding this record
        MVectorPoint* next = nullptr;    ///< next in the cell list, later in the output chain
    };
    struct MLayerCell
    {
        MVectorPoint* head = nullptr; ///< records lying in the cell
        bool inner = true;            ///< may still hold vectors with both ends in it
        bool IsEmpty() const { return head == nullptr; }
    };

    /// A grid over `area` with square cells of `cellSize` units; a size
    /// below 1 is taken as 1.
    M2dVectorLayerOptimizer(const MLayerArea& area, int64_t cellSize);
    ~M2dVectorLayerOptimizer();
    M2dVectorLayerOptimizer(const M2dVectorLayerOptimizer&) = delete;
    M2dVectorLayerOptimizer& operator=(const M2dVectorLayerOptimizer&) = delete;

    /// Adds the vector from p to q unless it duplicates or continues a stored one.
    /// Ends outside the area are kept in the nearest edge cell.
    void AddVector(const MMPoint2d<long>& p, const MMPoint2d<long>& q);
    /// Replaces `out` with all stored vectors in travel order, then resets.
    void CalculateOptimizedVectorLayer(std::vector<MEdge>& out);
    /// Empties every cell; the grid and the record blocks stay.
    void Clear();

private:
    MLayerCell* _GetCell(int64_t x, int64_t y);
    bool _UpdateCells(MLayerCell* cp, int64_t px, int64_t py, MLayerCell* cq, int64_t qx, int64_t qy);
    MLayerCell* _FindClosestNonEmptyCell(MLayerCell* cell);
    MLayerCell* _ProcessCell(MLayerCell* cell);
    MVectorPoint* _NewRecord();
    static void _Unlink(MVectorPoint* r);
    static void _Push(MLayerCell* c, MVectorPoint* r);
    void _Emit(MVectorPoint* r);

    std::vector<MLayerCell> _cells;
    uint64_t _rows = 0, _columns = 0, _count = 0;
    int64_t _originX = 0, _originY = 0;
    int64_t _cellSize = 1;
    std::vector<std::unique_ptr<MVectorPoint[]>> _blocks;
    size_t _used = 0; ///< records handed out (rewound by Clear)
    MVectorPoint _start;
    MVectorPoint* _current = &_start;
};
