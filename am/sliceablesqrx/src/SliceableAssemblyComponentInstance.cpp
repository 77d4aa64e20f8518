/*
 * Slices one placed assembly component by combining its main shape, nested components, labels and
 * volume structures into a single M2DSlice. The slicers for these children are built on first use
 * and kept, so every entry point begins with _PrepareSubSlicers. For each layer,
 * _UpdateSliceShapes first makes sure the working mesh covers the z area; then the main shape, the
 * sub-components, the clip against the unprocessed shape, the labels and the structure follow in
 * that order. When the context carries a parent slice, _UpdateSliceContext finally combines the
 * result with the parent according to the component's build mode.
 */
#include "am/sliceablesqrx/SliceableAssemblyComponentInstance.h"

#include "BorderBooleans.h"
#include "SliceableBox.h"
#include "am/assemblies/AssemblyComponent.h"
#include "am/assemblies/ShapePreprocessed.h"
#include "am/common/objects/PropertyNames.h"
#include "am/common/properties/PersistentProperties.h"
#include "am/sliceablesqrx/SliceContextAssemblyComponent.h"
#include "am/sliceablesqrx/SliceableAssemblyComponent.h"
#include "am/sliceablesqrx/SliceableLabel.h"
#include "am/sliceablesqrx/SliceableShape.h"
#include "am/sliceablesqrx/SliceableVolumeStructure.h"
#include "math/mathcore/MMTransform.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "slices/slicedata/M2DSliceWholeTransform.h"
#include "triangles/data/mesh/MStlBase.h"

#include <algorithm>

namespace TrevAM
{

namespace
{
using Mode = AssemblyComponentBuildMode;

// A missing property set, a missing property and a stored false all give false, so callers need no
// null checks of their own.
bool BoolProperty(AssemblyComponent const& component, std::string const& name)
{
    PersistentProperties const* properties = component.GetQRXProperties();
    bool const* value = properties != nullptr ? properties->GetProperty<bool>(name) : nullptr;
    return value != nullptr && *value;
}

std::int64_t TextureMargin(AssemblyComponent const& component)
{
    // Starting at 0 means negative displacements never shrink the box: white 200 with black -100
    // gives 200, and two negative values give 0.
    std::int64_t margin = 0;
    for (auto const& texture : component.GetSurfaceTextures().GetSurfaceTextures())
        margin = std::max({margin, texture->GetParameters().m_dispWhite, texture->GetParameters().m_dispBlack});
    return margin;
}

// A fresh slice at the z area that tags what it receives as `like` does.
void SliceApart(ISliceable const& child, M2DSlice& into, M2DSlice const& like, M2DSliceZArea const& zArea)
{
    M2DSliceUtilities::CopyDefaultTypeInfo(into, like);
    ISliceable::ContextSlice local;
    local.zArea = zArea;
    local.target = &into;
    child.SliceContext(local);
}
} // namespace

// The transform is cloned and owned here, and the child slicers built later receive a raw pointer
// to this clone. The component is kept as a plain pointer, so it has to outlive the instance.
SliceableAssemblyComponentInstance::SliceableAssemblyComponentInstance(AssemblyComponent const* component,
                                                                       MMTransform const* transform,
                                                                       ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_component(component), m_transform(transform != nullptr ? transform->Clone() : nullptr)
{
}

SliceableAssemblyComponentInstance::~SliceableAssemblyComponentInstance() = default;

std::string SliceableAssemblyComponentInstance::GetName() const
{
    if (!m_component->GetName().empty())
        return m_component->GetName();
    MStlBase const* mesh = m_component->GetShape().GetStl();
    return mesh != nullptr ? mesh->GetName() : std::string();
}

// Starts from the main shape's box, pads it by the texture margin and then lets each child change
// it in list order. The order matters: with a main shape of 0..100 on x, uniting 80..150 and then
// intersecting with 50..120 gives 50..120, while the reverse order gives 50..150.
void SliceableAssemblyComponentInstance::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                                        std::int64_t& yMax, std::int64_t& zMin,
                                                        std::int64_t& zMax) const
{
    _PrepareSubSlicers();
    SliceableBox box;
    m_mainShape->GetExtremes(box.xMin, box.xMax, box.yMin, box.yMax, box.zMin, box.zMax);
    std::int64_t const margin = TextureMargin(*m_component);
    box.xMin -= margin, box.yMin -= margin, box.zMin -= margin;
    box.xMax += margin, box.yMax += margin, box.zMax += margin;
    for (auto const& sub : m_subComponents)
    {
        // A subtracted component can only remove material, so it leaves the box as it is. Every
        // mode other than subtract and intersect widens it, core areas included.
        Mode::eModeToMain const mode = sub->GetComponent()->GetBuildMode().GetModeToMain();
        if (mode == Mode::eSubtract)
            continue;
        // If the two boxes do not meet, a minimum ends up above its maximum, as in the empty box.
        if (mode == Mode::eIntersect)
            box.Narrow(*sub);
        else
            box.Widen(*sub);
    }
    // Engraved labels cut into the body and cannot enlarge it; raised and solid ones can reach
    // beyond it.
    for (auto const& label : m_labels)
        if (label->GetLabel()->GetParameters().m_mode3D != LabelParameters::Engraved)
            box.Widen(*label);
    box.Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

// Writes the component index and the support flag into m_typeInfo, which _OnSliceContext later
// applies to its slices. This call therefore has to come before slicing for those tags to appear.
// The labels and sub-components receive the same context, so a whole component tree is prepared by
// one call.
void SliceableAssemblyComponentInstance::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    _PrepareSubSlicers();
    m_mainShape->CreateSliceStackBegin(context);
    PersistentProperties const* properties = m_component->GetQRXProperties();
    if (long const* index =
            properties != nullptr ? properties->GetProperty<long>(PropertyNames::Slicing::ComponentIndex) : nullptr)
        m_typeInfo.SetIndex(e2DSliceVectorTypeIndexAssemblyItem, *index);
    if (m_component->GetTypeInfo().GetIsSupport())
        m_typeInfo.SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    for (auto const& label : m_labels)
        label->CreateSliceStackBegin(context);
    for (auto const& sub : m_subComponents)
        sub->CreateSliceStackBegin(context);
}

// Slices each label apart and then either combines it with the body in s or puts it in collected,
// which the caller adds at the end. With labelsOnly there is no sliced main shape to combine with,
// so raised and engraved labels go to collected too, unless their skip switch is set.
void SliceableAssemblyComponentInstance::_SliceLabels(M2DSlice& s, M2DSlice& collected,
                                                      ContextSlice const& context) const
{
    Options::Labels const& switches = options.labels;
    for (auto const& label : m_labels)
    {
        M2DSlice l(s.GetZArea());
        SliceApart(*label, l, s, context.zArea);
        switch (label->GetLabel()->GetParameters().m_mode3D)
        {
        case LabelParameters::Raised:
            if (!switches.labelsOnly)
                BorderBooleans::Apply(s, l.GetBorder(), BorderBooleans::Op::Unite);
            else if (!switches.skipRaised)
                collected.GetBorderUpdate()->Add(*l.GetBorderUpdate(), true);
            break;
        case LabelParameters::Engraved:
            if (!switches.labelsOnly)
                BorderBooleans::Apply(s, l.GetBorder(), BorderBooleans::Op::Subtract);
            else if (!switches.skipEngraved)
                collected.GetBorderUpdate()->Add(*l.GetBorderUpdate(), true);
            break;
        case LabelParameters::Solid:
            // The skip switch for solid labels counts only together with labelsOnly; in a normal
            // slice a solid label is collected whatever skipSolid says.
            if (!switches.labelsOnly || !switches.skipSolid)
                collected.GetBorderUpdate()->Add(*l.GetBorderUpdate(), true);
            break;
        }
    }
}

// Applies the first structure in m_structures, which holds just the enabled ones, to the border of
// s. It needs the body to be complete in s, because both the area to fill and the trimming of
// vectors come from there.
void SliceableAssemblyComponentInstance::_SliceStructure(M2DSlice& s, ContextSlice const& context) const
{
    // A working shape that already has its structures applied must not get them a second time.
    if (m_workingShape->GetProperties().StructuresApplied || m_structures.empty())
        return;
    std::int64_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // The argument order differs between the two calls: GetExtremes takes both minima first,
    // whereas CalculateSlice takes the x pair and then the y pair.
    M2DSliceUtilities::GetExtremes(s, xMin, yMin, xMax, yMax);
    SliceableVolumeStructure const& structure = *m_structures.front();
    M2DSlice v(s.GetZArea());
    if (!structure.CalculateSlice(v, context.zArea, xMin, xMax, yMin, yMax))
        return;
    // The mode of the structure that was sliced, which may not be the component's first one.
    if (structure.GetStructure()->m_modePostProcess == VolumeStructure::Subtract)
        BorderBooleans::Apply(s, v.GetBorder(), BorderBooleans::Op::Subtract);
    else
        BorderBooleans::Apply(s, v.GetBorder(), BorderBooleans::Op::Intersect);
    M2DSliceVectorLayer trimmed;
    // Trimming uses the border of s as the boolean above left it, so structure vectors end at the
    // final outline. The points are added without trimming.
    M2DSliceUtilities::BooleanTrim(v.GetVectors(), s.GetBorder(), trimmed, true);
    s.GetVectorsUpdate()->Add(trimmed, true);
    s.GetPointsUpdate()->Add(*v.GetPointsUpdate(), true);
}

bool SliceableAssemblyComponentInstance::_OnSliceContext(ContextSlice& context) const
{
    if (context.target == nullptr)
        return false;
    M2DSlice& s = *context.target;
    // Whatever the target held before is dropped, so the result does not depend on earlier use of
    // the slice. A null target has already been refused above.
    s.Clear();
    _PrepareSubSlicers();
    // Has to run before m_mainShape is used, since it may replace that slicer with one over a
    // newly processed mesh.
    _UpdateSliceShapes(context.zArea);
    // Lives until the end of the function, so the main shape, sub-components, labels and structure
    // are all handled while m_typeInfo is in place as the default type.
    M2DSliceTempDefaultTypeBackup backup(s, m_typeInfo, true);

    // For a void component or a labels-only slice the main shape is left out and s stays empty at
    // this point. The steps below still run.
    if (m_component->GetBuildMode().GetMode() != Mode::Void && !options.labels.labelsOnly)
    {
        m_mainShape->SetOptions(SliceableShape::Options{!m_structures.empty()});
        ContextSlice local;
        local.zArea = context.zArea;
        local.target = &s;
        m_mainShape->SliceContext(local);
    }

    for (auto const& sub : m_subComponents)
        SliceIntoParent(*sub, context.zArea, s);

    // Clips the outline to the component's original shape. Sub-components are already part of s
    // here and are clipped with it, while labels and the structure come later and are not.
    if (m_unprocessedShape != nullptr)
    {
        M2DSlice o(s.GetZArea());
        ContextSlice local;
        local.zArea = context.zArea;
        local.target = &o;
        m_unprocessedShape->SliceContext(local);
        M2DSliceUtilities::SetType(o, m_typeInfo);
        BorderBooleans::Apply(s, o.GetBorder(), BorderBooleans::Op::Intersect);
        if (BoolProperty(*m_component, PropertyNames::Zavel::IsZavelConverted))
            s.GetAreasUpdate()->Add(*o.GetBorderUpdate(), true);
    }

    // Holds the label contours that must stay out of the body's booleans. It is added to s only
    // after _SliceStructure, so a structure neither cuts nor fills these labels.
    M2DSlice collected(s.GetZArea());
    _SliceLabels(s, collected, context);
    _SliceStructure(s, context);
    s.Add(static_cast<M2DSlice const&>(collected));

    // Only a context of this derived type with a parent slice set asks for merging; in other cases
    // the caller simply gets the slice in its target.
    if (auto* parentContext = dynamic_cast<SliceContextAssemblyComponent*>(&context))
        if (parentContext->parentSlice != nullptr)
            _UpdateSliceContext(*parentContext);
    return true;
}

// Combines the finished slice s with the parent slice p. The order is fixed: first s may be cut
// down to the parent's area, then the mode to main is applied, and last the outline may be added
// to the parent as a core area.
void SliceableAssemblyComponentInstance::_UpdateSliceContext(SliceContextAssemblyComponent& context) const
{
    M2DSlice& s = *context.target;
    M2DSlice& p = *context.parentSlice;
    Mode const& mode = m_component->GetBuildMode();
    // Keeps only the part of s inside the parent: a parent spanning 0..10 and a component spanning
    // 8..14 leave 8..10. The result is built in a layer of its own because the border of s is an
    // input and is cleared before being refilled.
    if (mode.GetMode() == Mode::IntersectedArea)
    {
        M2DSliceContourLayer result;
        M2DSliceUtilities::BooleanIntersect(p.GetBorder(), s.GetBorder(), result);
        auto border = s.GetBorderUpdate();
        border->Clear();
        border->Add(result, true);
    }
    switch (mode.GetModeToMain())
    {
    case Mode::eMerge:
        p.Add(static_cast<M2DSlice const&>(s));
        break;
    case Mode::eSubtract:
        // The child's border cuts the parent, but its vectors are still added to the parent, as
        // for unite and intersect.
        BorderBooleans::Apply(p, s.GetBorder(), BorderBooleans::Op::Subtract);
        p.GetVectorsUpdate()->Add(s.GetVectors());
        break;
    case Mode::eUnite:
        BorderBooleans::Apply(p, s.GetBorder(), BorderBooleans::Op::Unite);
        p.GetVectorsUpdate()->Add(s.GetVectors());
        break;
    case Mode::eIntersect:
        BorderBooleans::Apply(p, s.GetBorder(), BorderBooleans::Op::Intersect);
        p.GetVectorsUpdate()->Add(s.GetVectors());
        break;
    // Leaves the parent's border and vectors alone; the outline reaches the parent as an area in
    // the block below.
    case Mode::eCoreArea:
        break;
    }
    // A component marked as core or inner hull comes here in addition to its boolean above, so it
    // can both change the parent's border and appear among its areas. Retagging s waits until now
    // because the switch has to see the contours with their own tags.
    if (mode.GetModeToMain() == Mode::eCoreArea || BoolProperty(*m_component, ComponentPropertyNames::IsCore) ||
        BoolProperty(*m_component, ComponentPropertyNames::IsInnerHull))
    {
        M2DSliceVectorTypeInfo core;
        core.SetIndex(e2DSliceVectorTypeIndexCore3D, 0);
        M2DSliceUtilities::MergeTypeInfo(s, core, true, true);
        auto border = s.GetBorderUpdate();
        // Removes the link to a single assembly item by setting its index to -1 on every contour,
        // leaving the core index as the mark.
        for (M2DSliceContour* c = border->GetFirstContour(); c != nullptr; c = c->GetNextContour())
            c->GetTypeInfo().SetIndex(e2DSliceVectorTypeIndexAssemblyItem, -1);
        p.GetAreasUpdate()->Add(*border, true);
    }
}

} // namespace TrevAM
