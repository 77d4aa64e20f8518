#pragma once

#include "slices/slicedata/M2DSliceLayers.h"

#include <bitset>
#include <cstdint>
#include <vector>

// Selecting slice items by their vector type info, taking listed items out of a layer, deleting contours
// by a contour filter, and orienting a layer's contours by their nesting.
namespace M2DSliceUtilities
{
// A test of a vector type info.
class IVectorTypeFilterObject
{
public:
    virtual ~IVectorTypeFilterObject() = default;
    virtual bool Matches(M2DSliceVectorTypeInfo const& info) const = 0;
};

// A filter configured by type, index value and flag. Mode true lets everything pass unless excluded, mode
// false nothing unless included (see Matches).
class VectorTypeFilterObjectGeneric : public IVectorTypeFilterObject
{
public:
    explicit VectorTypeFilterObjectGeneric(bool mode) { Reset(mode); }
    // Back to the state of a new filter with that mode: every type and flag bit equal to the mode, no
    // index bits.
    void Reset(bool mode);
    void EnableType(e2DSliceVectorType const& type) { _SetType(type, true); }
    void DisableType(e2DSliceVectorType const& type) { _SetType(type, false); }
    // Negative values are ignored; the kind's bits grow to value + 1 (new bits take the mode), never shrink.
    void EnableIndex(e2DSliceVectorTypeIndex const& index, long value) { _SetIndex(index, value, true); }
    void DisableIndex(e2DSliceVectorTypeIndex const& index, long value) { _SetIndex(index, value, false); }
    void EnableFlag(e2DSliceVectorTypeFlag const& flag) { _SetFlag(flag, true); }
    void DisableFlag(e2DSliceVectorTypeFlag const& flag) { _SetFlag(flag, false); }
    // Starts from the bit of the item's type (a custom type: the mode), then, in mode true, ANDs the bits
    // of the item's index values (where the kind has one for that value) and the item's own flags where
    // the flag bit is clear; in mode false ORs the index bits and the item's flags where the flag bit is set.
    bool Matches(M2DSliceVectorTypeInfo const& info) const override;

    static constexpr int NumTypes = 12;
    static constexpr int NumIndices = 13;
    static constexpr int NumFlags = 10;

private:
    void _SetType(e2DSliceVectorType type, bool on);
    void _SetIndex(e2DSliceVectorTypeIndex index, long value, bool on);
    void _SetFlag(e2DSliceVectorTypeFlag flag, bool on);

    bool m_mode = true;
    std::bitset<NumTypes> m_types;
    std::vector<bool> m_indices[NumIndices];
    std::bitset<NumFlags> m_flags;
};

// A test of a whole contour.
class IContourFilterObject
{
public:
    virtual ~IContourFilterObject() = default;
    virtual bool Matches(M2DSliceContour const& contour) = 0;
};

// Matches contours shorter than the limit of their kind (internal units): closed outer, closed not outer,
// open.
class ContourFilterObjectLengthBased : public IContourFilterObject
{
public:
    ContourFilterObjectLengthBased(long closedOuter, long closedInner, long open)
        : m_closedOuter(closedOuter), m_closedInner(closedInner), m_open(open)
    {
    }
    void SetTreshold(long closedOuter, long closedInner, long open)
    {
        m_closedOuter = closedOuter;
        m_closedInner = closedInner;
        m_open = open;
    }
    // True when the contour's length is strictly below its kind's limit.
    bool Matches(M2DSliceContour const& contour) override;

private:
    long m_closedOuter;
    long m_closedInner;
    long m_open;
};

// The output is cleared, then every item whose type info the filter matches is appended in layer order.
void QueryContours(M2DSliceContourLayer const& layer, std::vector<M2DSliceContour const*>& out,
                   IVectorTypeFilterObject const& filter);
void QueryContours(M2DSliceContourLayer& layer, std::vector<M2DSliceContour*>& out,
                   IVectorTypeFilterObject const& filter);
void QueryVectorBlocks(M2DSliceVectorLayer const& layer, std::vector<M2DSliceVectorBlock const*>& out,
                       IVectorTypeFilterObject const& filter);
void QueryVectorBlocks(M2DSliceVectorLayer& layer, std::vector<M2DSliceVectorBlock*>& out,
                       IVectorTypeFilterObject const& filter);
void QueryPointBlocks(M2DSlicePointLayer const& layer, std::vector<M2DSlicePointBlock const*>& out,
                      IVectorTypeFilterObject const& filter);
void QueryPointBlocks(M2DSlicePointLayer& layer, std::vector<M2DSlicePointBlock*>& out,
                      IVectorTypeFilterObject const& filter);

// Takes the listed items out of the layer, in list order: with a target they are appended to the target
// and the list stays; without one they are destroyed and their entries set to null. Entries that are null
// or not (or no longer) in the layer are left alone, neither destroyed nor moved.
void RemoveContours(M2DSliceContourLayer& layer, std::vector<M2DSliceContour*>& items, M2DSliceContourLayer* target);
void RemoveVectorBlocks(M2DSliceVectorLayer& layer, std::vector<M2DSliceVectorBlock*>& items,
                        M2DSliceVectorLayer* target);
void RemovePointBlocks(M2DSlicePointLayer& layer, std::vector<M2DSlicePointBlock*>& items,
                       M2DSlicePointLayer* target);

// Deletes the contours the filter matches.
void FilterContourLayer(M2DSliceContourLayer& layer, IContourFilterObject& filter);
// The contour's length in internal units: its edges' Euclidean lengths (closed: including the one back
// to the first point); 0 without points.
double _GetLength(M2DSliceContour const& contour);
// Orients every contour by its nesting (outer contours clockwise, holes counter-clockwise, reversing
// those that run the wrong way) and sets its outer flag; points, pools and type infos stay.
void OrientBorder(M2DSliceContourLayer& layer);
} // namespace M2DSliceUtilities
