#pragma once

#include "slices/slicedata/M2DSliceBaseInfo.h"
#include "slices/slicedata/M2DSliceComponents.h"
#include "slices/slicedata/M2DSliceZArea.h"

#include <atomic>
#include <memory>

class M2DSliceStack;

// One layer of the pipeline at one height: border contours, vector blocks, point blocks and area
// contours, and the z area. Every read of a layer goes through its access hook and every change through
// its changed hook, so a derived slice can load layers from its cache and report changes. Not locked.
class M2DSlice
{
public:
    // Undefined z area, empty layers, valid empty extent, complete.
    M2DSlice();
    explicit M2DSlice(M2DSliceZArea const& zArea);
    explicit M2DSlice(std::int64_t z);
    // Takes other's z area, then assigns other's layers.
    M2DSlice(M2DSlice const& other);
    // Takes other's z area only when this one is undefined and other's is defined; copies the layers.
    M2DSlice& operator=(M2DSlice const& other);
    virtual ~M2DSlice();

    virtual M2DSliceStack* GetParent() { return nullptr; }
    virtual M2DSliceStack const* GetParent() const { return nullptr; }

    M2DSliceContourLayer const& GetBorder() const { _OnAccessBorder(); return m_border.GetData(); }
    M2DSliceVectorLayer const& GetVectors() const { _OnAccessVectors(); return m_vectors.GetData(); }
    M2DSlicePointLayer const& GetPoints() const { _OnAccessPoints(); return m_points.GetData(); }
    M2DSliceContourLayer const& GetAreas() const { _OnAccessAreas(); return m_areas.GetData(); }
    M2DSliceBitmap const& GetBitmap() const { _OnAccessBitmap(); return m_bitmap.GetData(); }

    M2DSliceComponentContoursUpdate GetBorderUpdate()
    {
        _OnAccessBorder();
        _OnChangedBorder();
        return M2DSliceComponentContoursUpdate(&m_border);
    }
    M2DSliceComponentVectorsUpdate GetVectorsUpdate()
    {
        _OnAccessVectors();
        _OnChangedVectors();
        return M2DSliceComponentVectorsUpdate(&m_vectors);
    }
    M2DSliceComponentPointsUpdate GetPointsUpdate()
    {
        _OnAccessPoints();
        _OnChangedPoints();
        return M2DSliceComponentPointsUpdate(&m_points);
    }
    M2DSliceComponentContoursUpdate GetAreasUpdate()
    {
        _OnAccessAreas();
        _OnChangedAreas();
        return M2DSliceComponentContoursUpdate(&m_areas);
    }
    M2DSliceComponentBitmapUpdate GetBitmapUpdate()
    {
        _OnAccessBitmap();
        _OnChangedBitmap();
        return M2DSliceComponentBitmapUpdate(&m_bitmap);
    }

    M2DSliceComponentContours& GetBorderComponent() { return m_border; }
    M2DSliceComponentContours const& GetBorderComponent() const { return m_border; }
    M2DSliceComponentVectors& GetVectorsComponent() { return m_vectors; }
    M2DSliceComponentVectors const& GetVectorsComponent() const { return m_vectors; }
    M2DSliceComponentPoints& GetPointsComponent() { return m_points; }
    M2DSliceComponentPoints const& GetPointsComponent() const { return m_points; }
    M2DSliceComponentContours& GetAreasComponent() { return m_areas; }
    M2DSliceComponentContours const& GetAreasComponent() const { return m_areas; }

    M2DSliceZArea& GetZArea() { return m_zArea; }
    M2DSliceZArea const& GetZArea() const { return m_zArea; }
    // The extent of all four layers (recomputed when stale).
    M2DSliceXYArea const& GetXYArea() const
    {
        _ValidateXYArea();
        return m_xyArea;
    }
    // Marks the extent cache stale.
    void InvalidateXYArea() { m_xyAreaValid = false; }

    // Takes other's layers (moved, leaving other's empty, or copied); z area as in operator=.
    void CopyFrom(M2DSlice& other, bool move);
    void CopyTo(M2DSlice& target, bool move) { target.CopyFrom(*this, move); }
    // Exchanges the layers; each slice keeps a defined z area.
    void Swap(M2DSlice& other);
    // Appends other's elements to this slice's layers (moved or copied); z area untouched.
    void Add(M2DSlice& other, bool move);
    void Add(M2DSlice const& other);

    void CopyBorderTo(M2DSliceContourLayer& layer, bool move);
    void CopyVectorsTo(M2DSliceVectorLayer& layer, bool move);
    void CopyPointsTo(M2DSlicePointLayer& layer, bool move);
    void CopyAreasTo(M2DSliceContourLayer& layer, bool move);
    void CopyBorderFrom(M2DSliceContourLayer& layer, bool move);
    void CopyVectorsFrom(M2DSliceVectorLayer& layer, bool move);
    void CopyPointsFrom(M2DSlicePointLayer& layer, bool move);
    void CopyAreasFrom(M2DSliceContourLayer& layer, bool move);

    // Clears every layer and the disk copies; with the base hooks the z area becomes undefined.
    void Clear();
    // No points in any contour, vector block, point block or area contour.
    bool IsEmpty() const;
    // Reverses every border contour (open: the former last point first; closed: same first point).
    void InvertContourData();

    // Summaries from the components (no access hook: a layer on disk answers from memory).
    void GetBaseInfo(M2DSliceBaseInfo& info) const;
    void GetBaseInfoBorder(M2DSliceBaseInfoBorder& info) const { m_border.GetBaseInfo(info); }
    void GetBaseInfoVectors(M2DSliceBaseInfoVectors& info) const { m_vectors.GetBaseInfo(info); }
    void GetBaseInfoPoints(M2DSliceBaseInfoPoints& info) const { m_points.GetBaseInfo(info); }
    void GetBaseInfoAreas(M2DSliceBaseInfoBorder& info) const { m_areas.GetBaseInfo(info); }
    void RecalculateArea() { _ValidateXYArea(); }

    bool IsComplete() const { return m_complete->load(); }
    void SetIsComplete(bool complete) { m_complete->exchange(complete); }

    // Hooks, public for the sources and caching strategies that route reads through them.
    virtual void _OnAccessBorder() const;
    virtual void _OnAccessVectors() const;
    virtual void _OnAccessPoints() const;
    virtual void _OnAccessAreas() const;
    virtual void _OnAccessBitmap() const;
    virtual void _OnChangedBorder();
    virtual void _OnChangedVectors();
    virtual void _OnChangedPoints();
    virtual void _OnChangedAreas();
    virtual void _OnChangedBitmap();

protected:
    virtual void _OnClear() {}
    virtual void _OnCleared();
    void _ValidateXYArea() const;

private:
    void _TakeZArea(M2DSlice const& other);

    M2DSliceZArea m_zArea;
    mutable M2DSliceXYArea m_xyArea;
    mutable bool m_xyAreaValid = true;
    mutable M2DSliceComponentContours m_border{this, 0};
    mutable M2DSliceComponentVectors m_vectors{this};
    mutable M2DSliceComponentPoints m_points{this};
    mutable M2DSliceComponentContours m_areas{this, 1};
    mutable M2DSliceComponentBitmap m_bitmap{this};
    std::unique_ptr<std::atomic<bool>> m_complete;
};
