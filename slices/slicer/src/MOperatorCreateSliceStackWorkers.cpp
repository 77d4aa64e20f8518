// The slice-stack run on several threads: turn by turn, each thread cuts a run of neighbouring z areas
// (above those of its last turn, so that the mesh sweep of its copy only moves upward) into slices of
// its own, and the turn's slices go into the targets in z order on this thread, so that the stacks equal
// those of one thread.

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
// At most this many threads cut: every thread keeps a working set of its own, and a thread whose sweep
// counts the listings walks the mesh from its bottom. With the triangles' arrivals taken (the sweeps only
// walk the vertex heights then), 8 threads cut the torus of 1,000,000 facets a little faster than 4, and
// 16 no faster than 8.
constexpr unsigned int kMostThreads = 8;
// The z areas each thread cuts in one turn.
constexpr std::size_t kAreasPerThreadAndTurn = 4;
} // namespace

bool MOperatorCreateSliceStack::_SliceOnWorkers(std::vector<M2DSliceZArea> const& zAreas,
                                                TrevSDK::Common::IncrementalProgressReporter& reporter)
{
    // The progress lines go out in z order from one thread.
    if (!progressFormat.empty())
        return false;
    std::size_t const count = zAreas.size();
    unsigned int const workers =
        static_cast<unsigned int>(std::min<std::size_t>(std::clamp(threads, 1u, kMostThreads), count / kMinAreasPerThread));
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
    // The z areas go in turns of a few per thread, neighbours on the same thread; every thread's
    // areas only rise from turn to turn, so that the sweep of its copy never starts again. Only one turn's
    // slices wait outside the targets.
    std::size_t const turn = std::size_t(workers) * kAreasPerThreadAndTurn;
    std::vector<std::unique_ptr<M2DSlice>> made(turn * stacks);
    // Per z area of a turn: its cut returned. Each is written by the one thread that cuts the area.
    std::vector<char> finished(turn, 0);
    std::atomic<bool> cancelled{false};
    std::exception_ptr failure; // a failure keeps the slices cut below it, as on one thread
    M2DSliceVectorTypeInfo const border(e2DSliceVectorTypeBorder);
    TrevSDK::Triangles::Data::MeshWorkerGroup group;
    for (std::size_t first = 0; first < count && !failure && !cancelled.load(); first += turn)
    {
        std::size_t const n = std::min(turn, count - first);
        std::fill(finished.begin(), finished.end(), 0);
        try
        {
            group.Run(workers, [&](unsigned int w) {
                ISliceable const& cutter = w == 0 ? *sliceable : *copies[w - 1];
                ISliceable::ContextSlice context;
                context.targets.assign(stacks, nullptr);
                for (std::size_t q = n * w / workers, end = n * (w + 1) / workers; q < end; ++q)
                {
                    if (cancelled.load() || reporter.IsCancelled())
                    {
                        cancelled = true;
                        return;
                    }
                    ++reporter;
                    M2DSliceZArea const& area = zAreas[first + q];
                    context.zArea = area;
                    for (std::size_t j = 0; j < stacks; ++j)
                    {
                        made[q * stacks + j] = std::make_unique<M2DSlice>(area);
                        M2DSlice* slice = made[q * stacks + j].get();
                        slice->GetZArea() = area;
                        M2DSliceUtilities::SetDefaultTypeInfo(*slice, border);
                        context.targets[j] = slice;
                    }
                    context.target = nullptr;
                    context.errors.clear();
                    cutter.SliceContext(context);
                    finished[q] = 1;
                }
            });
        }
        catch (...)
        {
            failure = std::current_exception();
        }
        reporter.Pulse();
        // In z order up to the first z area not cut (all of the turn's unless cancelled or failed). A z area
        // whose cut failed is placed as it was left, as on one thread, and none above it.
        bool complete = true;
        for (std::size_t q = 0; q < n; ++q)
        {
            complete = complete && made[q * stacks] != nullptr && (q == 0 || finished[q - 1] != 0);
            for (std::size_t j = 0; j < stacks; ++j)
            {
                if (complete)
                {
                    M2DSlice* slice = targets[j]->AddSlicePosition(zAreas[first + q]);
                    slice->GetZArea() = zAreas[first + q];
                    M2DSliceUtilities::SetDefaultTypeInfo(*slice, border);
                    slice->CopyFrom(*made[q * stacks + j], true);
                }
                made[q * stacks + j].reset();
            }
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (cancelled.load())
        throw std::runtime_error("Slicing aborted");
    return true;
}
