/*
 * Slices the mesh of one shape with the base mesh slicer and then reworks the border as the
 * shape's properties ask. The constructor turns properties and options into slicer settings once,
 * while the slice hook reads the unify and overlap properties anew for each slice.
 */
#include "am/sliceablesqrx/SliceableShape.h"

#include "am/assemblies/Shape.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/processing/M2DSliceOffset.h"
#include "slices/slicedata/M2DSlice.h"

namespace TrevAM
{

std::atomic<bool> SliceableShape::m_ignore_parent_slice_graph_to_points_flag{false};
std::atomic<bool> SliceableShape::m_default_slice_graph_to_points_flag{true};

SliceableShape::SliceableShape(Shape const* shape, MMTransform const* transform,
                               ITrevAMSliceable::Options const& options)
    : MSliceableStlBase(shape->GetStl(), transform), ITrevAMSliceable(options), m_shape(shape)
{
    Shape::Properties const& settings = shape->GetProperties();
    StlBaseSliceOptions& stlOptions = GetOptions();
    stlOptions.notSolid = !settings.IsSupposedSolid;
    stlOptions.vectorBlockPerContour = false;
    ExtractStlBaseOptions(stlOptions);
    // Set after ExtractStlBaseOptions so that this choice has the last word. The flags are read
    // here only, so a later change affects just the sliceables made afterwards.
    stlOptions.sliceGraphToPoints = m_ignore_parent_slice_graph_to_points_flag.load()
                                        ? m_default_slice_graph_to_points_flag.load()
                                        : ITrevAMSliceable::options.graphs.toPoints;
    if (!settings.IsSupposedSolid && settings.Thickness != 0)
    {
        createThickness = true;
        thickness = settings.Thickness;
    }
}

void SliceableShape::SetIgnoreParentSliceGraphsToPointsFlag(bool ignore, bool defaultFlag)
{
    // The default goes first: a constructor on another thread that already sees the ignore flag
    // set then finds the matching default too.
    m_default_slice_graph_to_points_flag = defaultFlag;
    m_ignore_parent_slice_graph_to_points_flag = ignore;
}

bool SliceableShape::_OnSliceContext(ContextSlice& context) const
{
    bool const result = MSliceableStlBase::_OnSliceContext(context);
    if (context.target == nullptr)
        return result;
    Shape::Properties const& settings = m_shape->GetProperties();
    // Unifying comes before the offset, so that the offset moves the joined outline and not the
    // inner edges of overlapping ones.
    if (settings.Unify || m_shapeOptions.unify)
        M2DSliceUtilities::BooleanUnify(*context.target->GetBorderUpdate(), 0, nullptr);
    if (settings.OverlapOffset2D != 0)
        M2DSliceUtilities::Offset2D(*context.target->GetBorderUpdate(), static_cast<long>(-settings.OverlapOffset2D));
    return result;
}

} // namespace TrevAM
