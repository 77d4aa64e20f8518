/*
 * Slices a label by turning it into a mesh and handing that mesh to a SliceableShape. Each entry
 * point calls _MakeShapeSlicer first, which builds the mesh once and also yields the resolved
 * text. That text is stored in the slice stack's properties when a stack begins.
 */
#include "am/sliceablesqrx/SliceableLabel.h"

#include "am/assemblies/LabelUtilities.h"
#include "am/assemblies/Labels.h"
#include "am/assemblies/Shape.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceablesqrx/SliceableShape.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

namespace TrevAM
{

SliceableLabel::SliceableLabel(Label const* label, MMTransform const* transform)
    : m_label(label), m_transform(transform)
{
}

SliceableLabel::~SliceableLabel() = default;

void SliceableLabel::_MakeShapeSlicer() const
{
    if (m_shapeSliceable != nullptr)
        return;
    m_shape = std::make_unique<Shape>(true, false);
    m_shapeSliceable = std::make_unique<SliceableShape>(m_shape.get(), m_transform, ITrevAMSliceable::Options());
    // The text is resolved only here, using m_sourceProperties, so these must be set before first
    // use; later changes have no effect. Without a label the mesh is left unfilled.
    if (m_label != nullptr)
        LabelUtilities::CreateStl(*m_label, static_cast<PersistentProperties const*>(m_sourceProperties),
                                  *m_shape->GetStl(), false, &m_resolvedText);
}

void SliceableLabel::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                    std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    _MakeShapeSlicer();
    m_shapeSliceable->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
}

void SliceableLabel::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    _MakeShapeSlicer();
    // Only the first target stack receives the resolved text.
    if (context.targets.empty() || context.targets.front() == nullptr)
        return;
    PersistentProperties* properties = context.targets.front()->GetProperties();
    if (properties == nullptr)
        return;
    auto* held = dynamic_cast<PersistentProperty<PersistentProperties>*>(
        properties->_GetFirstProperty(PropertyNames::ResolvedLabels));
    // An entry that is already there is revived if it was marked deleted instead of being
    // replaced, which keeps its other contents.
    if (held != nullptr)
        held->SetDeleted(false);
    else
        properties->SetProperty<PersistentProperties>(PropertyNames::ResolvedLabels, PersistentProperties());
    properties->GetProperty<PersistentProperties>(PropertyNames::ResolvedLabels)
        ->SetProperty<std::string>(PropertyNames::ResolvedLabel, m_resolvedText);
}

bool SliceableLabel::_OnSliceContext(ContextSlice& context) const
{
    _MakeShapeSlicer();
    // The label's own component index, when present, goes into m_typeInfo before that becomes the
    // slice's default type below.
    if (m_label != nullptr)
        if (long const* index = m_label->GetProperties().GetProperty<long>(PropertyNames::Slicing::ComponentIndex))
            m_typeInfo.SetIndex(e2DSliceVectorTypeIndexAssemblyItem, *index);
    // With no slice there is no default type to set, so the request goes straight to the shape
    // slicer.
    if (context.target == nullptr)
        return m_shapeSliceable->SliceContext(context);
    M2DSliceTempDefaultTypeBackup backup(*context.target, m_typeInfo, true);
    return m_shapeSliceable->SliceContext(context);
}

} // namespace TrevAM
