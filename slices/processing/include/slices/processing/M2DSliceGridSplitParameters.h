#pragma once
// The pattern by which an area is cut into cells: shape and sizes, overlap and intergrid lines, the
// per-layer shift and rotation, the brick wall offset, and the filter, merge and order of the cells. A
// plain value record; lengths in internal units.

#include <cstdint>

class M2DSliceGridSplitParameters
{
public:
    bool operator==(M2DSliceGridSplitParameters const&) const = default;

    enum MShape : std::int32_t
    {
        Rectangular = 0,
        Diamond = 1,
        Hexagonal = 2,
        Stripe = 3,
        StripeHexagons = 4,
        StripeSquares = 5,
        StripeBricks = 6,
    };

    // Cells smaller than X in width and Y in height are emptied.
    struct CellFilter
    {
        bool operator==(CellFilter const&) const = default;
        bool Enabled = false;
        std::int64_t X = 0;
        std::int64_t Y = 0;
    };
    // Cells smaller than X in width and Y in height are joined to a neighbour (rectangles only); the
    // direction of even and of odd cells: 0 along x, 1 along y.
    struct CellMerge
    {
        bool operator==(CellMerge const&) const = default;
        bool Enabled = false;
        std::int64_t X = 0;
        std::int64_t Y = 0;
        std::int32_t DirectionEven = 0;
        std::int32_t DirectionOdd = 1;
    };
    // The order of the cells of a rectangular grid.
    struct CellOrder
    {
        bool operator==(CellOrder const&) const = default;
        enum eMode : std::int32_t
        {
            eUnsorted = 0,
            eColourRingsInwards = 1,   // by colour, then ring from the centre outwards, then angle
            eColourRingsOutwards = 2,  // by colour, then ring from the outside inwards, then angle
            eColumnColourRow = 3,
            eColourColumnRow = 4,
            eColourRingsInwards2 = 5,  // as 1
            eFurthest = 6,             // each next cell as far as possible from the last one
            eColumnsMeander = 7,       // column by column, up and down in turn
        };
        eMode Mode = eUnsorted;
    };

    MShape Type = Hexagonal;
    std::int64_t Size = 0;               // cell size along x (the only size of diamonds, hexagons and stripes)
    std::int64_t SizeY = 0;              // cell height of rectangles
    std::int64_t Overlap = 0;            // how far neighbouring cells overlap; negative leaves gaps
    std::int64_t IntergridThickness = 0; // width of the lines between cells; 0: no lines
    std::int64_t ShiftX = 0;             // per-layer shift of the grid phase (rectangles: along x; stripes: y)
    std::int64_t ShiftY = 0;             // per-layer shift of the grid phase along y (rectangles)
    std::uint64_t ShiftFactor = 1;       // F: the phase also advances by size * (layer mod F) / F
    double Rotation = 0.0;               // degrees, layer 0
    double RotationIncrement = 0.0;      // degrees per layer
    std::uint32_t Reserved = 0;          // not read by the grid split
    struct CellFilter CellFilter;
    struct CellMerge CellMerge;
    struct CellOrder CellOrder;

    // Brick offset of rows (xBased) or of columns, as a fraction of the cell size; 0: no brick wall.
    void SetBrickWallParams(bool xBased, double factor)
    {
        m_brickWallXBased = xBased;
        m_brickWallFactor = factor;
    }
    double GetBrickWallFactor() const { return m_brickWallFactor; }
    bool IsBrickWallXBased() const { return m_brickWallXBased; }

    // The passes (colour classes) the grid split draws: rectangles 4, diamonds 4 (1 with negative
    // overlap), hexagons 3, stripes 2 (1 with negative overlap); 2 for the first three with intergrid
    // lines; 0 for an unknown shape.
    std::uint32_t GetNumPasses() const;

private:
    bool m_brickWallXBased = true;
    double m_brickWallFactor = 0.0;
};
