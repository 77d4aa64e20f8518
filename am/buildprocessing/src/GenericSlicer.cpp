/*
 * Cuts one part instance into slice stacks and reports the outcome as a plain true or false.
 * SliceInstance wraps the instance as a sliceable, _Decorate puts the enabled processing steps
 * around it as nested wrappers, and _Slice runs the slicing operator on the outermost one. The
 * steps come from the pre-slicing and slicing parameters given to the constructor. Exceptions
 * derived from std::exception end here as false.
 */
#include "am/buildprocessing/GenericSlicer.h"

#include "am/sliceablesqrx/SliceablePartInstance.h"

#include "common/progress/IProgressDelegate.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/SliceableDecorators.h"

#include "triangles/data/mesh/MeshWorkers.h"

#include <exception>
#include <limits>

namespace GenericProcessing
{

GenericSlicer::GenericSlicer(GenericBuildParameters::ParametersPreSlicing& preSlicing,
                             GenericBuildParameters::ParametersSlicing& slicing)
    : m_preSlicing(preSlicing), m_slicing(slicing)
{
}

// Each enabled step takes the sliceable built so far as its source, so the nesting from the inside
// out is fixing, scaling, filtering, beam compensation. Changing the order of the blocks changes
// what each step gets to see. With no step enabled the argument comes back unwrapped.
std::shared_ptr<ISliceable const> GenericSlicer::_Decorate(std::shared_ptr<ISliceable const> current) const
{
    auto const& fixing = m_slicing.fixing;
    if (fixing.gapFill.enabled || fixing.unify.enabled)
    {
        auto decorator = std::make_shared<SliceableWithFixing>(current);
        decorator->SetFixingParameters(fixing);
        current = decorator;
    }

    auto const& scaling = m_preSlicing.scaling;
    // Written as "not equal" so that a NaN factor also takes the scaling path.
    if (!(scaling.x == 1.0) || !(scaling.y == 1.0) || !(scaling.z == 1.0))
    {
        MMPoint2d<double> centre(0.0, 0.0);
        // Only the value 1 scales about the middle of the XY extremes; any other value keeps the
        // origin. The extremes are asked of `current`, so an enabled fixing step is already
        // included. For x from 1000 to 3000 the centre is 2000.
        if (scaling.scaleCenter == 1)
        {
            std::int64_t xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
            current->GetExtremes(xMin, xMax, yMin, yMax, zMin, zMax);
            // Converting before adding keeps the sum of two large 64-bit coordinates from
            // overflowing.
            centre = MMPoint2d<double>((double(xMin) + double(xMax)) * 0.5, (double(yMin) + double(yMax)) * 0.5);
        }
        auto decorator = std::make_shared<SliceableWithScaling>(current);
        decorator->SetScalingXY(MMPoint2d<double>(scaling.x, scaling.y), centre);
        // Z gets a fixed 0.0 here, so scaleCenter has an effect on X and Y only.
        decorator->SetScalingZ(scaling.z, 0.0);
        current = decorator;
    }

    auto const& filtering = m_slicing.filtering;
    if (filtering.pointReduction.enabled || filtering.contourFilter.enabled)
    {
        auto decorator = std::make_shared<SliceableWithFiltering>(current);
        decorator->SetPointReduction(filtering.pointReduction.enabled, filtering.pointReduction.tolerance);
        decorator->SetContourFilter(filtering.contourFilter.enabled, filtering.contourFilter.minLengthOuterClosed,
                                    filtering.contourFilter.minLengthInnerClosed,
                                    filtering.contourFilter.minLengthOpen);
        current = decorator;
    }

    if (m_slicing.beamCompensation != 0)
    {
        auto decorator = std::make_shared<SliceableWithBeamCompensation>(current);
        decorator->SetBeamCompensation(m_slicing.beamCompensation);
        current = decorator;
    }
    return current;
}

bool GenericSlicer::_Slice(std::vector<boost::shared_ptr<M2DSliceStack>>& stacks, ISliceable const& sliceable,
                           std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate) const
{
    MOperatorCreateSliceStack slicer;
    slicer.zAreaTypeInfo.Type = m_slicing.Type;
    slicer.zAreaTypeInfo.TypeEffective = m_slicing.TypeEffective;
    slicer.zAreaTypeInfo.Thickness = m_slicing.Thickness;
    // The operator gets a bare pointer, so the sliceable has to outlive Operate; SliceInstance
    // holds it in a shared pointer for that time.
    slicer.sliceable = &sliceable;
    // The z areas are cut on as many threads as the process-wide thread settings and the cores allow;
    // the stacks do not depend on the count.
    slicer.threads = TrevSDK::Triangles::Data::WorkerThreadCount(std::numeric_limits<std::size_t>::max(), 1);

    // The sliceable decides how many stacks there are. Whatever the caller's vector held is
    // replaced by new stacks, which stay in it even when slicing fails.
    unsigned long const count = sliceable.GetNumPreferredTargets();
    stacks.resize(count);
    std::vector<M2DSliceStack*> targets;
    targets.reserve(count);
    for (auto& stack : stacks)
    {
        stack.reset(new M2DSliceStack());
        stack->SetSliceThickness(m_slicing.Thickness);
        // The stacks keep ownership; the operator sees bare pointers in the same order.
        targets.push_back(stack.get());
    }
    slicer.SetTargets(targets);
    // The operator reports cancellation and refused settings (a thickness below 1) by throwing; at
    // this boundary both are a failed slicing.
    try
    {
        return slicer.Operate(std::move(delegate));
    }
    catch (std::exception const&)
    {
        return false;
    }
}

bool GenericSlicer::SliceInstance(std::vector<boost::shared_ptr<M2DSliceStack>>& stacks,
                                  TrevAM::PartInstance const& instance,
                                  TrevAM::ITrevAMSliceable::Options const& options,
                                  std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate) const
{
    // Building the decorators can throw as well, for example while the extremes are computed, and
    // that lies outside the try block in _Slice.
    try
    {
        auto const sliceable = _Decorate(std::make_shared<TrevAM::SliceablePartInstance>(&instance, options));
        return _Slice(stacks, *sliceable, std::move(delegate));
    }
    catch (std::exception const&)
    {
        return false;
    }
}

} // namespace GenericProcessing
