#pragma once
// Joining slice geometry: two slices into one, and two contour layers along a seam parallel to an axis.

#include "slices/slicedata/M2DSliceLayers.h"
#include "slices/slicedata/M2DSliceTransformation.h"

#include <cstdint>

class M2DSlice;

// Merges the first and the second input into the output (an input that is the output is skipped): whole
// slices appended, or with mergeByType the contours appended and the vectors and points poured into the
// output's first block of equal type info (a new block when there is none).
class M2DSliceOperatorMerge
{
public:
    virtual ~M2DSliceOperatorMerge() = default;
    void Operate();

    bool transfer = false; // contours may be moved out of the inputs
    bool secondFlag = false; // not read here
    bool mergeByType = false;
    M2DSlice* input1 = nullptr;
    M2DSlice* input2 = nullptr;
    M2DSlice* output = nullptr;
    void* reserved1 = nullptr;
    void* reserved2 = nullptr;

protected:
    void _Add(M2DSlice* slice);
    M2DSliceVectorBlock* _FindTargetBlock(M2DSliceVectorBlock const* block);
    M2DSlicePointBlock* _FindTargetBlock(M2DSlicePointBlock const* block);
};

// Joins two contour layers that meet, or nearly meet, along a straight seam: both layers' edges on the
// seam are pushed to its middle and the layers united into border 2 (border 1 is emptied).
class M2DSliceOperatorMergeAtCloseEdges
{
public:
    enum eDirection : std::int32_t
    {
        // border 1 ends at x = a, border 2 starts at x = b
        eBorder2RightOfBorder1 = 0,
        // border 1 starts at x = a, border 2 ends at x = b
        eBorder2LeftOfBorder1 = 1,
        // border 1 starts at y = a, border 2 ends at y = b
        eBorder2BelowBorder1 = 2,
        // border 1 ends at y = a, border 2 starts at y = b
        eBorder2AboveBorder1 = 3
    };

    virtual ~M2DSliceOperatorMergeAtCloseEdges() = default;
    void SetDirection(eDirection direction, long a, long b);
    void SetBorder1(M2DSliceContourLayer* border) { m_border1 = border; }
    void SetBorder2(M2DSliceContourLayer* border) { m_border2 = border; }
    // False, with nothing changed, when a border's extreme does not lie on its seam coordinate.
    bool Operate();

private:
    void _InitTransformation();
    void _TransformCoordinates();
    void _TransformBorders(bool backward);
    void _ExtendBorders();
    static void _ExtendBorder(M2DSliceContourLayer* layer, long from, long to);

    M2DSliceContourLayer* m_border1 = nullptr;
    M2DSliceContourLayer* m_border2 = nullptr;
    std::int64_t m_a = 0, m_b = 0;
    eDirection m_direction = eBorder2LeftOfBorder1;
    M2DSliceUtilities::TransformationMatrix m_forward, m_backward;
    std::int64_t m_fa = 0, m_fb = 0;
};
