#pragma once
// Where a machine splits a layer into scan areas: boundary lines across x and across y, each with an
// overlap by which neighbouring areas reach over it. A plain value record.

#include <cstddef>
#include <cstdint>
#include <vector>

struct ParametersScanAreas
{
    struct ScanAreaBoundary
    {
        std::int64_t Coordinate = 0; // internal units: x of a SplitX line, y of a SplitY line
        std::int64_t Overlap = 0;    // internal units
    };

    struct ScanAreas
    {
        std::vector<ScanAreaBoundary> SplitX; // lines x = Coordinate, in file order
        std::vector<ScanAreaBoundary> SplitY; // lines y = Coordinate, in file order
    };

    struct ScanAreas ScanAreas;

    // The rectangles between the split lines.
    std::size_t GetNumScanAreas() const { return (ScanAreas.SplitX.size() + 1) * (ScanAreas.SplitY.size() + 1); }
};
