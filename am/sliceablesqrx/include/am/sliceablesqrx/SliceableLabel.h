#pragma once

#include "am/common/objects/Object.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicer/ISliceable.h"

#include <memory>
#include <string>

class MMTransform;

namespace TrevAM
{

class Label;
class Shape;
class SliceableShape;

/// One label of a component as a sliceable: the label's text becomes a mesh through the installed text
/// operator (tags resolved against the source properties, a `PersistentProperties const*`), which is
/// then sliced as a shape. The label and the transform are not owned. One thread at a time.
class SliceableLabel : public ISliceable, public ISourcePropertyHolder
{
public:
    SliceableLabel(Label const* label, MMTransform const* transform);
    ~SliceableLabel() override;
    SliceableLabel(SliceableLabel const&) = delete;
    SliceableLabel& operator=(SliceableLabel const&) = delete;

    Label const* GetLabel() const { return m_label; }
    /// The label text with its tags resolved; empty until the mesh is made.
    std::string const& GetResolvedText() const { return m_resolvedText; }

protected:
    void _OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin, std::int64_t& yMax,
                        std::int64_t& zMin, std::int64_t& zMax) const override;
    /// Writes the resolved text as "ResolvedLabels"/"ResolvedLabel" of the first target stack.
    void _OnCreateSliceStackBegin(ContextSliceStack& context) const override;
    /// The label mesh into the current slice, tagged with the label's "ComponentIndex" when it has one.
    bool _OnSliceContext(ContextSlice& context) const override;

private:
    /// Makes the shape, its sliceable and the label mesh once.
    void _MakeShapeSlicer() const;

    Label const* m_label;
    MMTransform const* m_transform;
    mutable std::unique_ptr<Shape> m_shape;
    mutable std::unique_ptr<SliceableShape> m_shapeSliceable;
    mutable M2DSliceVectorTypeInfo m_typeInfo;
    mutable std::string m_resolvedText;
};

} // namespace TrevAM
