/*
 * Slices a platform by slicing its part instances one by one and merging what they give. The
 * constructor builds one child sliceable per part instance, and the extremes, stack and slice
 * hooks loop over that list. A null platform leaves the list empty, so slicing then succeeds and
 * adds nothing.
 */
#include "am/sliceablesqrx/SliceablePlatform.h"

#include "SliceableBox.h"
#include "am/qrxdatabase/PartInstance.h"
#include "am/qrxdatabase/Platform.h"
#include "am/sliceablesqrx/SliceablePartInstance.h"
#include "slices/slicedata/M2DSlice.h"

namespace TrevAM
{

SliceablePlatform::SliceablePlatform(Platform const* platform, ITrevAMSliceable::Options const& options)
    : ITrevAMSliceable(options), m_platform(platform)
{
    _CreateSliceableInstances();
}

SliceablePlatform::~SliceablePlatform() = default;

void SliceablePlatform::_CreateSliceableInstances()
{
    m_instances.clear();
    if (m_platform == nullptr)
        return;
    for (std::shared_ptr<PartInstance> const& instance : m_platform->GetPartInstanceList())
        m_instances.push_back(std::make_shared<SliceablePartInstance>(instance.get(), options));
}

void SliceablePlatform::_OnGetExtremes(std::int64_t& xMin, std::int64_t& xMax, std::int64_t& yMin,
                                       std::int64_t& yMax, std::int64_t& zMin, std::int64_t& zMax) const
{
    SliceableBox box;
    for (auto const& instance : m_instances)
        box.Widen(*instance);
    box.Get(xMin, xMax, yMin, yMax, zMin, zMax);
}

void SliceablePlatform::_OnCreateSliceStackBegin(ContextSliceStack& context) const
{
    for (auto const& instance : m_instances)
    {
        instance->SetModelIndex(0);
        instance->CreateSliceStackBegin(context);
    }
}

bool SliceablePlatform::_OnSliceContext(ContextSlice& context) const
{
    bool result = true;
    for (auto const& instance : m_instances)
    {
        // Each instance gets a slice of its own, because a child may clear its target before it
        // slices; with a shared target the geometry of earlier instances would be lost. A failing
        // instance turns the result false but does not stop the loop.
        M2DSlice fresh(context.zArea);
        ContextSlice local;
        local.targets.push_back(&fresh);
        local.target = &fresh;
        local.zArea = context.zArea;
        if (!instance->SliceContext(local))
            result = false;
        context.AppendErrors(local);
        if (context.target != nullptr)
            context.target->Add(fresh, true);
    }
    return result;
}

} // namespace TrevAM
