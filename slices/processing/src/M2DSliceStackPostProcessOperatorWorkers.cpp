// The post-processing's walk through the layers on several threads: batch by batch, the window's steps
// and then the sub-areas and toolpaths of the batch's layers run on the workers; the toolpaths go into
// the output stacks in layer order, so that they do not depend on the thread count.

#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include "slices/processing/M2DSliceOperatorHatching.h"
#include "slices/slicedata/M2DSliceStackFileCaching.h"

#include "common/progress/ProgressReporters.h"

#include "LayerTasks.h"

#include <algorithm>
#include <memory>

namespace M2DSliceStackPostProcess
{
bool Operator::_OperateOnWorkers(I2DSliceAreaInfoCalculator& window,
                                 TrevSDK::Common::IncrementalProgressReporter& progress, unsigned long batch,
                                 long lookAhead, std::size_t layerThreads)
{
    // Only the input's caching is locked while the workers read it: the output stacks are filled on this
    // thread and may write their slices out as they come, so that a batch of finished layers does not
    // stay in memory. Cancellation is polled between the steps of a batch.
    M2DSliceStackCachingLock caching;
    if (auto const* stack = dynamic_cast<M2DSliceStack const*>(m_input))
        caching.Add(stack);
    LayerTasks tasks(layerThreads);
    unsigned long const count = m_input->GetNumSlices();
    unsigned long next = 0;
    auto feed = [&](long position) {
        boost::shared_ptr<M2DSlice const> slice;
        if (next < count)
            slice = m_input->GetSlice(next++);
        window.SetInputSlice(slice, position);
    };
    // The window's steps for the layers from `first` on: every layer's own areas, then every layer's
    // rough skins (which read the layer below). A layer's rough-skin step also makes the rough up-skin of
    // the layer below it, while that of the window's lowest layer, which has none below, empties its own:
    // it runs alone first, so that it cannot wipe the up-skin that the layer above has just made.
    auto prepare = [&](long first, long n) {
        tasks.Run(std::size_t(n), [&](std::size_t q) { window.OnLayerReady(first + long(q)); });
        long from = first;
        if (n > 0 && window.GetAreaInfo(first - 1) == nullptr)
            window.CalculateRoughSkinAreas(from++);
        tasks.Run(std::size_t(n - (from - first)),
                  [&](std::size_t q) { window.CalculateRoughSkinAreas(from + long(q)); });
    };
    long const filled = lookAhead + long(batch);
    for (long i = 0; i < filled; ++i)
        feed(i);
    // The caching writes nothing out while the window's layers are read.
    caching.Lock();
    prepare(0, filled);
    caching.Unlock();

    m_hatchers.clear();
    for (std::size_t i = 0; i < layerThreads; ++i)
        m_hatchers.push_back(std::make_unique<M2DSliceOperatorHatching>());

    std::int64_t layer = 0;
    bool stop = false;
    while (!stop)
    {
        if (progress.IsCancelled() || !window.IsInputSliceValid(0))
            break;
        m_core_slices->UpdateBuffer(layer);
        caching.Lock();
        long const e = long(batch);
        _ProcessBatch(window, e, layer, tasks);
        if (progress.IsCancelled())
            stop = true;
        else
        {
            for (long q = 0; q < e; ++q)
                window.Shift();
            for (long q = 0; q < e; ++q)
                feed(lookAhead + q);
            prepare(lookAhead, e);
            // Only the layers of the input count, not the positions of the last batch past its end.
            progress += std::min<unsigned long long>(batch, count - static_cast<unsigned long>(layer));
            layer += e;
        }
        caching.Unlock();
    }
    bool const finished = !stop && !progress.IsCancelled() && !window.IsInputSliceValid(0);
    m_hatchers.clear();
    return finished;
}

void Operator::_ProcessBatch(I2DSliceAreaInfoCalculator& window, long count, std::int64_t first,
                             LayerTasks& tasks) const
{
    std::vector<long> layers;
    for (long q = 0; q < count; ++q)
        if (window.IsInputSliceValid(q))
            layers.push_back(q);
    if (layers.size() <= 1)
    {
        for (long q : layers)
            window.CalculateSubAreas(q);
        for (long q : layers)
            _ProcessParallelFor(window.GetAreaInfo(q), first + q, _OutputSlicesOf(*window.GetAreaInfo(q)));
        return;
    }
    // A layer's sub-areas read the rough skins of its neighbours, which are all made; it writes only its
    // own. Each layer fills slices of its own, outside the output stacks (whose caching serves one
    // thread); they are moved into the stacks in layer order once the batch is done.
    std::size_t const stacks = m_outputs.size();
    std::vector<std::unique_ptr<M2DSlice>> made(layers.size() * stacks);
    tasks.Run(layers.size(), [&](std::size_t i) {
        window.CalculateSubAreas(layers[i]);
        M2DSliceAreaInfo const* info = window.GetAreaInfo(layers[i]);
        _ProcessParallelFor(info, first + layers[i], [&, i, info] {
            std::vector<M2DSlice*> outputs;
            for (std::size_t k = 0; k < stacks; ++k)
            {
                made[i * stacks + k] = std::make_unique<M2DSlice>(info->GetInputSlice()->GetZArea());
                outputs.push_back(made[i * stacks + k].get());
            }
            return outputs;
        });
    });
    for (std::size_t i = 0; i < layers.size(); ++i)
    {
        std::vector<M2DSlice*> outputs =
            _AddOutputSlices(window.GetAreaInfo(layers[i])->GetInputSlice()->GetZArea());
        for (std::size_t k = 0; k < stacks; ++k)
        {
            outputs[k]->CopyFrom(*made[i * stacks + k], true);
            made[i * stacks + k].reset();
        }
    }
}

std::size_t Operator::_LayerThreads() const
{
    std::int64_t const threads = m_threading_parameters.GetNumThreads();
    if (threads <= 1 || m_extra_border_source != nullptr || !m_support_sources.empty())
        return 1;
    // Layers read their input slices on the workers: a stack whose caching may write slices out while
    // they are read keeps the run on one thread.
    if (auto const* stack = dynamic_cast<M2DSliceStack const*>(m_input))
    {
        I2DSliceStackCachingStrategy const* caching = stack->GetCachingStrategy();
        if (caching != nullptr &&
            dynamic_cast<M2DSliceStackCachingStrategyNoTempFiles const*>(caching) == nullptr &&
            dynamic_cast<M2DSliceStackCachingStrategyMultipleTempFiles const*>(caching) == nullptr)
            return 1;
    }
    return static_cast<std::size_t>(threads);
}

bool Operator::_WindowRunsOnWorkers() const
{
    // The built-in window keeps every layer's areas apart; a replaced one may not.
    return !m_slice_area_info_calculator_creator;
}

} // namespace M2DSliceStackPostProcess
