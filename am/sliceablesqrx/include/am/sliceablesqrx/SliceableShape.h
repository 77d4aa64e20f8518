#pragma once

#include "am/sliceablesqrx/ITrevAMSliceable.h"
#include "slices/slicer/MSliceableStlBase.h"

#include <atomic>

class MMTransform;

namespace TrevAM
{

class Shape;

/// The leaf sliceable of an assembly shape: its mesh through the mesh slicer, then the shape's own
/// settings: a surface that is not solid may be thickened ("Thickness"), the border is united when the
/// shape or the options ask for it ("Unify"), and grown by "OverlapOffset2D" (its overlap). The shape and the
/// transform are not owned and must outlive it. One thread at a time.
class SliceableShape : public MSliceableStlBase, public ITrevAMSliceable
{
public:
    /// What the owner of a shape sliceable may ask of it besides the shape's settings.
    struct Options
    {
        bool unify = false; ///< unite the border after slicing
    };

    /// `shape` must not be null; its mesh may be.
    SliceableShape(Shape const* shape, MMTransform const* transform, ITrevAMSliceable::Options const& options);

    void SetOptions(Options const& shapeOptions) { m_shapeOptions = shapeOptions; }
    Options const& GetShapeOptions() const { return m_shapeOptions; }
    Shape const* GetShape() const { return m_shape; }

    /// Process-wide: with `ignore`, shape sliceables made afterwards take `defaultFlag` as their
    /// graph-to-points switch instead of the options' one. Safe to call while other threads slice.
    static void SetIgnoreParentSliceGraphsToPointsFlag(bool ignore, bool defaultFlag);

protected:
    /// The mesh slice into the current slice, then unify and overlap offset; the mesh slicer's result.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    Shape const* m_shape;
    Options m_shapeOptions;

    static std::atomic<bool> m_ignore_parent_slice_graph_to_points_flag;
    static std::atomic<bool> m_default_slice_graph_to_points_flag;
};

} // namespace TrevAM
