// The slice-stack run on several threads: each thread cuts a run of neighbouring z areas (so that the
// mesh sweep of its copy only moves upward) into slices of its own, and the slices go into the targets in
// z order on this thread, so that the stacks equal those of one thread.

#include "slices/slicer/MOperatorCreateSliceStack.h"

#include "common/progress/ProgressReporters.h"
#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"
#include "slices/slicer/ISliceable.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <stdexcept>

namespace
{
// Fewer z areas per thread than this are cut on fewer threads: every thread's sweep starts at the
// bottom of the mesh.
constexpr std::size_t kMinAreasPerThread = 4;
} // namespace

bool MOperatorCreateSliceStack::_SliceOnWorkers(std::vector<M2DSliceZArea> const& zAreas,
                                                TrevSDK::Common::IncrementalProgressReporter& reporter)
{
    // The progress lines go out in z order from one thread.
    if (!progressFormat.empty())
        return false;
    std::size_t const count = zAreas.size();
    unsigned int const workers =
        static_cast<unsigned int>(std::min<std::size_t>(std::max(threads, 1u), count / kMinAreasPerThread));
    if (workers < 2)
        return false;
    // The copies are made here, before any thread starts: they register with the mesh.
    std::vector<std::shared_ptr<ISliceable const>> copies;
    for (unsigned int w = 1; w < workers; ++w)
    {
        copies.push_back(sliceable->CreateWorkerCopy());
        if (copies.back() == nullptr)
            return false;
    }

    std::size_t const stacks = targets.size();
    std::vector<std::unique_ptr<M2DSlice>> made(count * stacks);
    std::atomic<bool> cancelled{false};
    M2DSliceVectorTypeInfo const border(e2DSliceVectorTypeBorder);
    // A failure keeps the slices cut below it, as on one thread.
    std::exception_ptr failure;
    try
    {
    TrevSDK::Triangles::Data::RunOnWorkers(workers, [&](unsigned int w) {
        ISliceable const& cutter = w == 0 ? *sliceable : *copies[w - 1];
        std::size_t const first = count * w / workers;
        std::size_t const last = count * (w + 1) / workers;
        ISliceable::ContextSlice context;
        context.targets.assign(stacks, nullptr);
        for (std::size_t i = first; i < last; ++i)
        {
            if (cancelled.load() || reporter.IsCancelled())
            {
                cancelled = true;
                return;
            }
            ++reporter;
            context.zArea = zAreas[i];
            for (std::size_t j = 0; j < stacks; ++j)
            {
                made[i * stacks + j] = std::make_unique<M2DSlice>(zAreas[i]);
                M2DSlice* slice = made[i * stacks + j].get();
                slice->GetZArea() = zAreas[i];
                M2DSliceUtilities::SetDefaultTypeInfo(*slice, border);
                context.targets[j] = slice;
            }
            context.target = nullptr;
            context.errors.clear();
            cutter.SliceContext(context);
        }
    });
    }
    catch (...)
    {
        failure = std::current_exception();
    }
    reporter.Pulse();

    // In z order up to the first z area not cut (all of them unless cancelled).
    for (std::size_t i = 0; i < count && made[i * stacks] != nullptr; ++i)
        for (std::size_t j = 0; j < stacks; ++j)
        {
            M2DSlice* slice = targets[j]->AddSlicePosition(zAreas[i]);
            slice->GetZArea() = zAreas[i];
            M2DSliceUtilities::SetDefaultTypeInfo(*slice, border);
            slice->CopyFrom(*made[i * stacks + j], true);
            made[i * stacks + j].reset();
        }
    if (failure)
        std::rethrow_exception(failure);
    if (cancelled.load())
        throw std::runtime_error("Slicing aborted");
    return true;
}
