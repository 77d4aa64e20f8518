/*
 * Slices a source and then works the labels of a second sliceable into its border. The labels are
 * sliced three times per slice, once each for the raised, engraved and solid ones; the passes are
 * told apart by switching flags in the options given with the labels. Raised labels are united
 * with the border, engraved ones cut out of it and solid ones added as contours of their own. A
 * source, labels and their options must all be set before slicing.
 */
#include "am/sliceablesqrx/SliceableApplyLabels.h"

#include "BorderBooleans.h"
#include "SliceableBox.h"
#include "slices/processing/M2DSliceBoolean.h"
#include "slices/slicedata/M2DSlice.h"

namespace TrevAM
{

namespace
{
enum class LabelPass
{
    Raised,
    Engraved,
    Solid
};

// Exactly one of the three skip flags ends up false: for Engraved, skipRaised and skipSolid are
// true and skipEngraved is false.
void SelectPass(ITrevAMSliceable::Options::Labels& labels, LabelPass pass)
{
    labels.skipRaised = pass != LabelPass::Raised;
    labels.skipEngraved = pass != LabelPass::Engraved;
    labels.skipSolid = pass != LabelPass::Solid;
}
} // namespace

SliceableApplyLabels::SliceableApplyLabels(ITrevAMSliceable::Options const& options) : ITrevAMSliceable(options)
{
}

SliceableApplyLabels::~SliceableApplyLabels() = default;

void SliceableApplyLabels::SetSource(std::shared_ptr<ISliceable const>& source)
{
    m_sharedSource = source;
    m_source = source.get();
}

void SliceableApplyLabels::SetSource(ISliceable const* source)
{
    // Drops a source held by the shared overload; from here on the caller must keep the source
    // alive.
    m_sharedSource.reset();
    m_source = source;
}

void SliceableApplyLabels::SetSourceLabels(std::shared_ptr<ISliceable const>& labels, ITrevAMSliceable* labelOptions)
{
    m_sharedLabels = labels;
    m_labels = labels.get();
    // Not owned, even when the labels are. The passes are selected by writing into these options,
    // so they must be the ones that the labels sliceable reads.
    m_labelOptions = labelOptions;
}

void SliceableApplyLabels::SetSourceLabels(ISliceable const* labels, ITrevAMSliceable* labelOptions)
{
    m_sharedLabels.reset();
    m_labels = labels;
    m_labelOptions = labelOptions;
}

unsigned long SliceableApplyLabels::_GetNumPreferredTargets() const
{
    return m_source != nullptr ? m_source->GetNumPreferredTargets() : 1;
}

void SliceableApplyLabels::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                          std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    SliceableBox box;
    if (m_source != nullptr)
        box.Widen(*m_source);
    if (m_labels != nullptr)
        box.Widen(*m_labels);
    box.Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

void SliceableApplyLabels::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    if (m_source != nullptr)
    {
        // The source and the labels each get their own copy, so that what one changes in its
        // context does not reach the other or the caller.
        ContextSliceStack copy(context);
        m_source->CreateSliceStackBegin(copy);
    }
    if (m_labels != nullptr)
    {
        ContextSliceStack copy(context);
        m_labels->CreateSliceStackBegin(copy);
    }
}

bool SliceableApplyLabels::_OnSliceContext(ContextSlice& context) const
{
    if (m_labelOptions == nullptr || m_source == nullptr || m_labels == nullptr || context.target == nullptr)
        return false;
    M2DSlice& s = *context.target;
    ITrevAMSliceable::Options::Labels& labels = m_labelOptions->options.labels;
    labels.ignore = false;
    labels.labelsOnly = true;

    // The source goes first, because the passes below combine the labels with the border it leaves
    // in the target.
    ContextSlice sourceContext(context);
    m_source->SliceContext(sourceContext);

    // The order matters: engraving after raising also cuts into raised labels, and solid labels,
    // coming last, are not cut by engraved ones.
    for (LabelPass pass : {LabelPass::Raised, LabelPass::Engraved, LabelPass::Solid})
    {
        SelectPass(labels, pass);
        // A new slice for each pass, so that the raised labels are not still there when the
        // engraved ones are subtracted.
        M2DSlice l(s.GetZArea());
        ContextSlice local;
        local.zArea = context.zArea;
        local.target = &l;
        m_labels->SliceContext(local);
        if (pass == LabelPass::Raised)
            BorderBooleans::Apply(s, l.GetBorder(), BorderBooleans::Op::Unite);
        else if (pass == LabelPass::Engraved)
            BorderBooleans::Apply(s, l.GetBorder(), BorderBooleans::Op::Subtract);
        else
            s.GetBorderUpdate()->Add(l.GetBorder());
    }
    return true;
}

} // namespace TrevAM
