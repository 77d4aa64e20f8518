/*
 * Turns sliced contours into hatched stacks, one build instance after another.
 * _PostProcessInstances gives each instance its slice of the progress range, and
 * _PostProcessInstance fetches parameters from the provider, adjusts them and runs the operator
 * through Hatch. Parts get hatching with a centre line calculator; supports are hatched only when
 * solid, and their vectors are flagged as support in either case. The result replaces the first
 * stack of the instance, which is where the exporters look for it.
 */
#include "am/buildprocessing/sylvaro/SylvaroOperatorProcessing.h"

#include "am/common/properties/PersistentProperties.h"
#include "slices/processing/M2DSliceStackPostProcessOperator.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"

namespace SylvaroProcessing
{

using Handler = GenericProcessing::IOperatorProcessingEventsHandler;

namespace
{

/// Hatches `stack` into a new stack of the same thickness and properties; false when the operator
/// refused or was cancelled.
bool Hatch(M2DSliceStackPostProcess::Operator& op, boost::shared_ptr<M2DSliceStack>& stack,
           std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    // The operator writes into a separate stack, so the input is still in place if it refuses or
    // is cancelled.
    boost::shared_ptr<M2DSliceStack> hatched(new M2DSliceStack());
    hatched->SetSliceThickness(stack->GetSliceThickness());
    op.SetInput(stack.get());
    op.SetOutputs({hatched.get()});
    if (!op.Operate(std::move(delegate)))
        return false;
    // The new stack does not take over the properties of the input by itself; without this copy,
    // entries such as the assembly component would be lost with the old stack.
    if (stack->GetProperties() != nullptr && hatched->GetProperties() != nullptr)
        *hatched->GetProperties() = *stack->GetProperties();
    // The parameter is a reference to the caller's pointer, so this assignment swaps the new stack
    // into the build instance.
    stack = hatched;
    return true;
}

void FlagSupport(M2DSliceStack& stack)
{
    for (unsigned long i = 0; i < stack.GetNumSlices(); ++i)
    {
        M2DSlice* slice = stack.GetSlice(i);
        if (slice == nullptr)
            continue;
        auto vectors = slice->GetVectorsUpdate();
        for (M2DSliceVectorBlock* block = vectors->GetFirstBlock(); block != nullptr; block = block->next)
            block->GetTypeInfo().SetFlag(e2DSliceVectorTypeFlagIsSupport, true);
    }
}

} // namespace

std::pair<float, float> OperatorProcessing::_PostProcessingRange(std::size_t index, std::size_t count)
{
    // Post-processing covers 0.5 to 0.9, divided evenly. With four instances the share is 0.1, so
    // index 1 runs from 0.6 to 0.7. The count must not be zero.
    float const share = 0.4f / float(count);
    return {0.5f + float(index) * share, 0.5f + float(index + 1) * share};
}

void OperatorProcessing::_PostProcessInstances()
{
    std::size_t const count = m_buildInstances.size();
    if (count == 0)
        return;
    for (std::size_t i = 0; i < count; ++i)
    {
        std::string const part = "part " + std::to_string(i + 1) + " of " + std::to_string(count);
        _Log(Handler::Info, "Started post-processing " + part);
        auto const [start, end] = _PostProcessingRange(i, count);
        _PostProcessInstance(m_buildInstances[i], _ProgressDelegate("Post-processing " + part, start, end));
        _Log(Handler::Info, "Finished post-processing " + part);
    }
}

void OperatorProcessing::_PostProcessInstance(std::shared_ptr<BuildInstance> const& instance,
                                              std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    M2DSliceStackPostProcess::Parameters parameters;
    m_parameterProvider->ProvidePostProcessParameters(instance, parameters);
    if (instance->m_sliceStacks.empty() || !instance->m_sliceStacks.front())
        return;
    // It has to be a reference: with a copy of the pointer, the stack made by Hatch would never
    // reach the instance.
    boost::shared_ptr<M2DSliceStack>& stack = instance->m_sliceStacks.front();

    if (instance->m_isSupport)
    {
        if (instance->m_isSolidSupport)
        {
            _Log(Handler::Info, "Started hatching volume support.");
            // Set after the provider has filled the parameters, so skin fills are off for solid
            // support whatever the provider asked for.
            parameters.SkinFills.Enabled = false;
            M2DSliceStackPostProcess::Operator op;
            // This hatching gets no progress delegate, so a support reports no progress between
            // its start and finish messages.
            op.SetParameters(parameters);
            // A support that cannot be hatched fails the run as a part does.
            if (!Hatch(op, stack, nullptr))
                _Fail("Failed to generate hatches.");
            _Log(Handler::Info, "Finished hatching volume support.");
        }
        // Flagging comes after hatching because Hatch installs a new stack; flags set earlier
        // would sit on the one it replaced. Supports that were not hatched are flagged here too.
        FlagSupport(*stack);
        return;
    }

    _Log(Handler::Info, "Started hatching part.");
    // Overrides the provider's choice of border starting point for parts; the other provided
    // values stay as they are.
    parameters.VectorSorting.ModeBorderStartingPoint = M2DSliceStackPostProcess::MVectorSorting::Random;
    M2DSliceStackPostProcess::Operator op;
    op.SetParameters(parameters);
    auto sets = _SetupCenterLineParameters(long(parameters.Borders.BeamCompensation));
    op.SetMedialAxisCalculator(boost::shared_ptr<M2DSliceMedialAxis::ICalculator>(
        new M2DSliceUtilities::CenterLineCalculator(sets)));
    if (m_hatchLayerProcessor)
        op.SetHatchLayerProcessor(m_hatchLayerProcessor);
    if (!Hatch(op, stack, std::move(delegate)))
        _Fail("Failed to generate hatches.");
    _Log(Handler::Info, "Finished hatching part.");
}

// Builds two filter sets for the centre line calculator, in this order: the first filters by
// parallelism and peaks, the second by border connection only. The beam compensation enters only
// the radius limit, ten times its value, so 75 gives 750; the radius filter itself is off in both
// sets.
std::vector<M2DSliceUtilities::CenterLineCalculator::Parameters> OperatorProcessing::_SetupCenterLineParameters(long b)
{
    M2DSliceUtilities::CenterLineCalculator::Parameters first;
    first.useParallelismFilter = true;
    first.useRadiusFilter = false;
    first.usePeaksFilter = true;
    first.useBorderConnectionFilter = false;
    first.parallelismMinLength = 2000;
    first.parallelismMaxAngle = 60.0;
    first.peaksAngle = 60.0;
    first.radiusFilterLimit = std::int64_t(double(b) * 10.0);

    M2DSliceUtilities::CenterLineCalculator::Parameters second;
    second.useParallelismFilter = false;
    second.useRadiusFilter = false;
    second.usePeaksFilter = false;
    second.useBorderConnectionFilter = true;
    second.borderConnectionMaxLength = 1200;
    return {first, second};
}

} // namespace SylvaroProcessing
