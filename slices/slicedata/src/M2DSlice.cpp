/*
 * Implements a slice of four layers (border, vectors, points and areas), each kept by a component
 * that may have its data in memory or on disk. Work on a layer goes through two hooks: the access
 * hook validates the data in memory before it is used, and the change hook marks the slice's
 * extent as stale and invalidates the disk state. Copying, moving, swapping and adding are built
 * from these hooks. The extent is computed lazily and kept until a change hook drops it.
 */
#include "slices/slicedata/M2DSlice.h"

M2DSlice::M2DSlice() : m_complete(new std::atomic<bool>(true)) {}
M2DSlice::M2DSlice(M2DSliceZArea const& zArea) : m_zArea(zArea), m_complete(new std::atomic<bool>(true)) {}
M2DSlice::M2DSlice(std::int64_t z) : m_zArea(z), m_complete(new std::atomic<bool>(true)) {}

// The z area is taken over here and the layers by the assignment. The copy gets an m_complete of
// its own, which starts as true whatever other's says.
M2DSlice::M2DSlice(M2DSlice const& other) : m_zArea(other.m_zArea), m_complete(new std::atomic<bool>(true))
{
    *this = other;
}

M2DSlice::~M2DSlice()
{
    m_xyArea.Reset();
    m_border.Clear();
    m_vectors.Clear();
    m_points.Clear();
    m_areas.Clear();
    M2DSlice::_OnChangedBorder();
    M2DSlice::_OnChangedVectors();
    M2DSlice::_OnChangedPoints();
    M2DSlice::_OnChangedAreas();
    M2DSlice::_OnCleared();
}

// Fills in a missing z area but does not replace a valid one: a slice at z 200 that is assigned a
// slice at z 300 gets the other's layers and stays at 200.
void M2DSlice::_TakeZArea(M2DSlice const& other)
{
    if (!m_zArea.IsValid() && other.m_zArea.IsValid())
        m_zArea = other.m_zArea;
}

M2DSlice& M2DSlice::operator=(M2DSlice const& other)
{
    if (this == &other)
        return *this;
    _TakeZArea(other);
    {
        // The layer is validated in memory before the change hook invalidates its disk state. Each
        // layer has its own scope, so its guard is gone before the next layer starts.
        _OnAccessBorder();
        _OnChangedBorder();
        M2DSliceComponentContoursUpdate guard(&m_border);
        other._OnAccessBorder();
        guard->Clear();
        guard->Add(other.m_border.GetData());
    }
    {
        _OnAccessVectors();
        _OnChangedVectors();
        M2DSliceComponentVectorsUpdate guard(&m_vectors);
        other._OnAccessVectors();
        *guard = other.m_vectors.GetData();
    }
    {
        _OnAccessPoints();
        _OnChangedPoints();
        M2DSliceComponentPointsUpdate guard(&m_points);
        other._OnAccessPoints();
        *guard = other.m_points.GetData();
    }
    {
        _OnAccessAreas();
        _OnChangedAreas();
        M2DSliceComponentContoursUpdate guard(&m_areas);
        other._OnAccessAreas();
        guard->Clear();
        guard->Add(other.m_areas.GetData());
    }
    return *this;
}

namespace
{
// One layer of CopyFrom: other's hooks and guard, this slice's access, replace, this slice's change.
template <class Guard, class Component, class AccessOther, class ChangeOther, class AccessThis, class ChangeThis>
void CopyLayerFrom(Component& mine, Component& theirs, bool move, AccessOther accessOther, ChangeOther changeOther,
                   AccessThis accessThis, ChangeThis changeThis)
{
    // The access hook has to come first, since until then the layer may exist only on disk. The
    // change hook of other runs whether or not move is set, so even a plain copy invalidates its
    // disk state.
    accessOther();
    changeOther();
    Guard guard(&theirs);
    accessThis();
    Guard own(&mine);
    own->Clear();
    own->Add(*guard, move);
    changeThis();
}

template <class Guard, class Component, class A1, class C1, class A2, class C2>
void AddLayer(Component& mine, Component& theirs, bool move, A1 a1, C1 c1, A2 a2, C2 c2)
{
    // As in CopyLayerFrom, but nothing is cleared, so the elements already here stay; this slice's
    // hooks run before those of other.
    a1();
    c1();
    Guard own(&mine);
    a2();
    c2();
    Guard guard(&theirs);
    own->Add(*guard, move);
}
} // namespace

void M2DSlice::CopyFrom(M2DSlice& other, bool move)
{
    // A slice copied from itself would be emptied by the clear in CopyLayerFrom before anything
    // was copied.
    if (this == &other)
        return;
    _TakeZArea(other);
    CopyLayerFrom<M2DSliceComponentContoursUpdate>(
        m_border, other.m_border, move, [&] { other._OnAccessBorder(); }, [&] { other._OnChangedBorder(); },
        [&] { _OnAccessBorder(); }, [&] { _OnChangedBorder(); });
    CopyLayerFrom<M2DSliceComponentVectorsUpdate>(
        m_vectors, other.m_vectors, move, [&] { other._OnAccessVectors(); }, [&] { other._OnChangedVectors(); },
        [&] { _OnAccessVectors(); }, [&] { _OnChangedVectors(); });
    CopyLayerFrom<M2DSliceComponentPointsUpdate>(
        m_points, other.m_points, move, [&] { other._OnAccessPoints(); }, [&] { other._OnChangedPoints(); },
        [&] { _OnAccessPoints(); }, [&] { _OnChangedPoints(); });
    CopyLayerFrom<M2DSliceComponentContoursUpdate>(
        m_areas, other.m_areas, move, [&] { other._OnAccessAreas(); }, [&] { other._OnChangedAreas(); },
        [&] { _OnAccessAreas(); }, [&] { _OnChangedAreas(); });
}

void M2DSlice::Swap(M2DSlice& other)
{
    if (this == &other)
        return;
    // Three moves through a temporary slice. Valid z areas do not trade places, because _TakeZArea
    // keeps them: slices at 200 and 300 exchange their layers and stay at 200 and 300.
    M2DSlice temporary;
    temporary.CopyFrom(other, true);
    other.CopyFrom(*this, true);
    CopyFrom(temporary, true);
}

void M2DSlice::Add(M2DSlice& other, bool move)
{
    if (this == &other)
        return;
    AddLayer<M2DSliceComponentContoursUpdate>(
        m_border, other.m_border, move, [&] { _OnAccessBorder(); }, [&] { _OnChangedBorder(); },
        [&] { other._OnAccessBorder(); }, [&] { other._OnChangedBorder(); });
    AddLayer<M2DSliceComponentVectorsUpdate>(
        m_vectors, other.m_vectors, move, [&] { _OnAccessVectors(); }, [&] { _OnChangedVectors(); },
        [&] { other._OnAccessVectors(); }, [&] { other._OnChangedVectors(); });
    AddLayer<M2DSliceComponentPointsUpdate>(
        m_points, other.m_points, move, [&] { _OnAccessPoints(); }, [&] { _OnChangedPoints(); },
        [&] { other._OnAccessPoints(); }, [&] { other._OnChangedPoints(); });
    AddLayer<M2DSliceComponentContoursUpdate>(
        m_areas, other.m_areas, move, [&] { _OnAccessAreas(); }, [&] { _OnChangedAreas(); },
        [&] { other._OnAccessAreas(); }, [&] { other._OnChangedAreas(); });
}

void M2DSlice::Add(M2DSlice const& other)
{
    if (this == &other)
        return;
    {
        // Here other is only read, through its const getters, so no change hook of other is
        // called.
        _OnAccessBorder();
        _OnChangedBorder();
        M2DSliceComponentContoursUpdate own(&m_border);
        own->Add(other.GetBorder());
    }
    {
        _OnAccessVectors();
        _OnChangedVectors();
        M2DSliceComponentVectorsUpdate own(&m_vectors);
        own->Add(other.GetVectors());
    }
    {
        _OnAccessPoints();
        _OnChangedPoints();
        M2DSliceComponentPointsUpdate own(&m_points);
        own->Add(other.GetPoints());
    }
    {
        _OnAccessAreas();
        _OnChangedAreas();
        M2DSliceComponentContoursUpdate own(&m_areas);
        own->Add(other.GetAreas());
    }
}

// Replaces the content of layer with the border. With move the contours leave this slice, so the
// cached data and disk state that described them are dropped; without it, the cast to const has
// Add treat the border as read-only.
void M2DSlice::CopyBorderTo(M2DSliceContourLayer& layer, bool move)
{
    _OnAccessBorder();
    layer.Clear();
    if (move)
    {
        layer.Add(m_border.GetData(), true);
        m_border.InvalidateCachedData();
        _OnChangedBorder();
    }
    else
        layer.Add(static_cast<M2DSliceContourLayer const&>(m_border.GetData()));
}
void M2DSlice::CopyAreasTo(M2DSliceContourLayer& layer, bool move)
{
    _OnAccessAreas();
    layer.Clear();
    if (move)
    {
        layer.Add(m_areas.GetData(), true);
        m_areas.InvalidateCachedData();
        _OnChangedAreas();
    }
    else
        layer.Add(static_cast<M2DSliceContourLayer const&>(m_areas.GetData()));
}
void M2DSlice::CopyVectorsTo(M2DSliceVectorLayer& layer, bool move)
{
    _OnAccessVectors();
    layer.Clear();
    if (move)
    {
        layer.Add(m_vectors.GetData(), true);
        m_vectors.InvalidateCachedData();
        _OnChangedVectors();
    }
    else
        layer = m_vectors.GetData();
}
void M2DSlice::CopyPointsTo(M2DSlicePointLayer& layer, bool move)
{
    _OnAccessPoints();
    layer.Clear();
    if (move)
    {
        layer.Add(m_points.GetData(), true);
        m_points.InvalidateCachedData();
        _OnChangedPoints();
    }
    else
        layer = m_points.GetData();
}

// The old contours are dropped, yet the border is validated first: the layer in memory has to be
// the valid one by the time the change hook takes the disk state away.
void M2DSlice::CopyBorderFrom(M2DSliceContourLayer& layer, bool move)
{
    _OnAccessBorder();
    m_border.GetData().Clear();
    m_border.GetData().Add(layer, move);
    m_border.InvalidateCachedData();
    _OnChangedBorder();
}
void M2DSlice::CopyAreasFrom(M2DSliceContourLayer& layer, bool move)
{
    _OnAccessAreas();
    m_areas.GetData().Clear();
    m_areas.GetData().Add(layer, move);
    m_areas.InvalidateCachedData();
    _OnChangedAreas();
}
void M2DSlice::CopyVectorsFrom(M2DSliceVectorLayer& layer, bool move)
{
    _OnAccessVectors();
    m_vectors.GetData().Clear();
    m_vectors.GetData().Add(layer, move);
    m_vectors.InvalidateCachedData();
    _OnChangedVectors();
}
void M2DSlice::CopyPointsFrom(M2DSlicePointLayer& layer, bool move)
{
    _OnAccessPoints();
    m_points.GetData().Clear();
    m_points.GetData().Add(layer, move);
    m_points.InvalidateCachedData();
    _OnChangedPoints();
}

// _OnClear runs while the contents are still there, _OnCleared once they are gone. The latter also
// invalidates the z area, so a cleared slice takes over the z area of the next slice copied into
// it.
void M2DSlice::Clear()
{
    _OnClear();
    m_xyArea.Reset();
    m_border.Clear();
    m_vectors.Clear();
    m_points.Clear();
    m_areas.Clear();
    _OnChangedBorder();
    _OnChangedVectors();
    _OnChangedPoints();
    _OnChangedAreas();
    _OnCleared();
}

bool M2DSlice::IsEmpty() const
{
    // All four layers are validated, which may read them from disk. The test counts points and
    // vectors, not contours or blocks, so a slice with nothing but pointless contours is empty.
    _OnAccessBorder();
    _OnAccessVectors();
    _OnAccessPoints();
    _OnAccessAreas();
    return m_border.GetData().GetNumPointsTotal() == 0 && m_vectors.GetData().GetNumVectorsTotal() == 0 &&
           m_points.GetData().GetNumPointsTotal() == 0 && m_areas.GetData().GetNumPointsTotal() == 0;
}

void M2DSlice::InvertContourData()
{
    _OnAccessBorder();
    for (M2DSliceContour* c = m_border.GetData().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        c->Reverse();
    // The points are the same, but their new order no longer matches a disk record.
    _OnChangedBorder();
}

void M2DSlice::GetBaseInfo(M2DSliceBaseInfo& info) const
{
    // No access hook is called: the components can answer from what they keep about a layer on
    // disk, as those for vectors and points do with their block records.
    m_border.GetBaseInfo(info.border);
    m_vectors.GetBaseInfo(info.vectors);
    m_points.GetBaseInfo(info.points);
    m_areas.GetBaseInfo(info.areas);
    info.extent.Reset();
    info.extent.Add(info.border.extent);
    info.extent.Add(info.vectors.extent);
    info.extent.Add(info.points.extent);
    info.extent.Add(info.areas.extent);
}

void M2DSlice::_ValidateXYArea() const
{
    // The result is kept until the change hook of one of the four layers clears the flag.
    if (m_xyAreaValid)
        return;
    m_xyArea.Reset();
    M2DSliceBaseInfo info;
    GetBaseInfo(info);
    m_xyArea = info.extent;
    m_xyAreaValid = true;
}

void M2DSlice::_OnCleared() { m_zArea.Invalidate(); }

void M2DSlice::_OnAccessBorder() const { m_border.ValidateData(); }
void M2DSlice::_OnAccessVectors() const { m_vectors.ValidateData(); }
void M2DSlice::_OnAccessPoints() const { m_points.ValidateData(); }
void M2DSlice::_OnAccessAreas() const { m_areas.ValidateData(); }
void M2DSlice::_OnAccessBitmap() const { m_bitmap.ValidateData(); }
void M2DSlice::_OnChangedBorder()
{
    m_xyAreaValid = false;
    m_border.InvalidateDiskState();
}
void M2DSlice::_OnChangedVectors()
{
    m_xyAreaValid = false;
    m_vectors.InvalidateDiskState();
}
void M2DSlice::_OnChangedPoints()
{
    m_xyAreaValid = false;
    m_points.InvalidateDiskState();
}
void M2DSlice::_OnChangedAreas()
{
    m_xyAreaValid = false;
    m_areas.InvalidateDiskState();
}
// The bitmap has no part in the extent that GetBaseInfo gathers, so the flag stays.
void M2DSlice::_OnChangedBitmap() { m_bitmap.InvalidateDiskState(); }
