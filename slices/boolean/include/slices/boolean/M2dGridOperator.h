#pragma once

#include "slices/boolean/M2dBoolean.h"

#include <cstdint>
#include <string>

// Lays a regular grid of lines over a field held in the boolean engine's graph and classifies the grid
// lines against it: a square grid (two families of axis-parallel lines) or a hexagonal grid (three
// families forming triangles). A derived class supplies the field (normal lines, kind 0) through
// _AddField and takes the classified graph through _TakeResult. Grid coordinates: u = a·x + b·y,
// v = c·x + d·y with `toGrid`, and back with `fromGrid`. Steps are in internal units.
class M2dGridOperator : public M2dBoolean
{
public:
    // The largest number of grid points (columns × rows) over a field; a larger grid is refused by
    // Operate (each point starts two or three lines).
    static constexpr std::int64_t MaxGridPoints = std::int64_t(1) << 24;

    // A hexagonal grid with one millimetre spacing.
    M2dGridOperator();
    ~M2dGridOperator() override;

    // Square grid: both matrices the identity.
    void SetSquareGrid();
    // Hexagonal grid: toGrid (1, 0.5, 0, 1), fromGrid (1, -0.5, 0, 1).
    void SetHexagonalGrid();
    // The spacings along the two grid axes (internal units); Operate checks them.
    void SetSteps(std::int64_t u, std::int64_t v)
    {
        stepU = u;
        stepV = v;
    }

    // Adds the field and the grid, keeps the field's lines and the grid lines inside the field
    // (SplitClassifyAndFilter(0, 1)), makes mirror lines normal, clears every line's classification and
    // answers _TakeResult. False, with nothing added and GetError() telling why, when a step is not
    // positive or the grid over the field's extent would have more than MaxGridPoints points (the
    // field's lines are removed again then).
    bool Operate();
    // Why the last Operate failed; empty after a success.
    std::string const& GetError() const { return _error; }

    std::int64_t stepU, stepV;                  // grid spacings
    std::int64_t uMin = 0, uMax = 0, vMin = 0, vMax = 0; // grid extent, set by _DetermineBoundingBox
    bool square = false;                        // square (true) or hexagonal grid
    double toGrid[4] = {1, 0.5, 0, 1};          // (a, b, c, d): field to grid
    double fromGrid[4] = {1, -0.5, 0, 1};       // (a, b, c, d): grid to field

protected:
    // Puts the field's lines (normal lines) into the graph.
    virtual void _AddField() = 0;
    // Reads the classified graph; its answer is Operate's.
    virtual bool _TakeResult() = 0;

    // The grid extent over the graph's points, rounded outwards to multiples of the steps; an empty
    // graph leaves the minimum above the maximum. The steps must be positive.
    void _DetermineBoundingBox();
    // Adds the grid lines (mirror lines, kind 1) over the extent; a line only between different points.
    void _AddGridToField();

private:
    std::string _error;
};
