/*
 * Runs the post-processing of a slice source: it checks the setup, then moves the input through a
 * sliding window of area information and adds a slice at each layer's z area to every output
 * stack. SetParameters must come before Operate, which prepares core sources, window, angle tables
 * and hatching steps in that order, because the later ones read the earlier ones. Each batch is
 * divided into sub areas, processed, shifted out and refilled, and a null slice at the front of
 * the window ends the run. Default threading settings are shared between operators under a mutex.
 */
#include "slices/processing/M2DSliceStackPostProcessOperator.h"

#include "slices/processing/M2DSliceLocalBuffer.h"
#include "slices/processing/M2DSliceOperatorHatching.h"
#include "slices/processing/M2DSliceStackPostProcessSources.h"

#include "common/progress/ProgressReporters.h"

#include <algorithm>
#include <mutex>

namespace M2DSliceStackPostProcess
{
namespace
{
// Guards g_defaultThreading, which operators on different threads may read and write.
std::mutex g_defaultLock;
ThreadingParameters g_defaultThreading; // enabled, -1

char const* const kProgressScope = "Trev2DSlices.M2DSliceStackOperatorPostProcess.Operator.Operate";
} // namespace

// Takes a copy of the defaults, so a later SetDefaultThreadingParameters reaches only operators
// constructed after it.
Operator::Operator() : m_threading_parameters(GetDefaultThreadingParameters()) {}

Operator::~Operator() = default;

void Operator::SetDefaultThreadingParameters(ThreadingParameters const& parameters)
{
    std::lock_guard<std::mutex> lock(g_defaultLock);
    g_defaultThreading = parameters;
}

// Returns by value: the copy is finished before the lock is released, so the caller holds no
// reference to the shared object.
ThreadingParameters Operator::GetDefaultThreadingParameters()
{
    std::lock_guard<std::mutex> lock(g_defaultLock);
    return g_defaultThreading;
}

// Keeps only the address of the parameters, so the caller's object must outlive every Operate that
// uses it. Factories and a sorter that are already present stay in place; defaults fill just the
// empty slots.
void Operator::SetParameters(Parameters const& parameters)
{
    m_parameters = &parameters;
    if (!m_starting_point_calculator_factory)
        m_starting_point_calculator_factory.reset(new DefaultStartingPointCalculatorFactory(parameters.VectorSorting));
    if (!m_contour_reordering_factory)
        m_contour_reordering_factory.reset(new DefaultContourReorderingFactory(parameters.VectorSorting));
    if (!m_sorter)
        m_sorter.reset(new DefaultSorter(parameters.VectorSorting, parameters.VectorBlockMerging));
}

// Replaces the factory outright. A null one set before SetParameters leaves the slot empty, so the
// default is then created there.
void Operator::SetStartingPointCalculatorFactory(boost::shared_ptr<IStartingPointCalculatorFactory> factory)
{
    m_starting_point_calculator_factory = std::move(factory);
}

// An empty creator is ignored, so this call cannot switch back to the built-in calculator once a
// creator is set.
void Operator::SetSliceAreaInfoCalculatorCreator(AreaInfoCalculatorCreator creator)
{
    if (creator)
        m_slice_area_info_calculator_creator = std::move(creator);
}

// Returns the reason why a run cannot start, or an empty string if it can. The order matters: the
// parameters and the input are tested for null before the later checks dereference them.
std::string Operator::_Refusal() const
{
    if (m_parameters == nullptr)
        return "Operate was called before SetParameters";
    if (std::string e = CheckParameters(*m_parameters); !e.empty())
        return e;
    if (m_input == nullptr)
        return "no input source is set";
    // An input without layers needs no output, which lets Operate succeed on it with nothing to
    // do.
    if (m_input->GetNumSlices() > 0 && m_outputs.empty())
        return "no output stack is set";
    for (M2DSliceStack const* s : m_outputs)
        if (s == nullptr)
            return "an output stack is null";
    return HatchingSteps::Refusal(*m_parameters, m_scan_area_parameters, m_outputs.size());
}

// Returns true only if the whole input was processed. A refused setup leaves its reason in
// m_last_error; a cancelled run returns false with m_last_error empty.
bool Operator::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> delegate)
{
    m_last_error = _Refusal();
    if (!m_last_error.empty())
        return false;
    Parameters const& p = *m_parameters;

    // Created on the first accepted run with the parameters and factories held at that moment; a
    // creator already present is kept.
    if (!m_border_creator)
        m_border_creator.reset(new BorderCreator(m_parameters, m_extra_border_source,
                                                 m_starting_point_calculator_factory, m_contour_reordering_factory,
                                                 m_medial_axis_calculator));
    unsigned long const count = m_input->GetNumSlices();
    if (count == 0)
        return true;

    // The hatch settings every output stack carries for the slice writers.
    MSliceFileParameters sliceParameters;
    sliceParameters.m_hatchDistanceX = p.Hatching.DistanceX;
    sliceParameters.m_hatchDistanceY = p.Hatching.DistanceY;
    // The offset is half the hatch distance, so a distance of 100 gives an offset of 50.
    sliceParameters.m_hatchOffsetX = p.Hatching.DistanceX / 2;
    sliceParameters.m_hatchOffsetY = p.Hatching.DistanceY / 2;
    sliceParameters.m_staggered = p.Hatching.Star.Staggered;
    sliceParameters.m_alternated = p.Hatching.Star.Alternated;
    sliceParameters.m_retracted = p.Hatching.Star.Retracted;
    sliceParameters.m_retractDistance = p.Hatching.Star.RetractDistance;
    sliceParameters.m_alternateXandYLayers = p.Hatching.AlternateXandYLayers;
    for (M2DSliceStack* s : m_outputs)
        s->SetSliceParameters(sliceParameters);

    // The up-skin of a layer needs the layers above it: they are read ahead.
    long const lookAhead = p.SkinFills.Enabled ? long(p.SkinFills.Up.NumLayers) : 0;
    // The distance between the first two layers stands for the whole stack. A single layer has no
    // neighbour to measure against, so 0.1 mm is used. The window, the borders and the hatching
    // steps read this value, so it has to be set before they are made.
    m_layer_thickness =
        count > 1 ? m_input->GetSliceZPosition(1) - m_input->GetSliceZPosition(0) : MmToUnits(0.1);

    std::int64_t const threads = m_threading_parameters.GetNumThreads();
    M2DSliceStackCachingLock caching;
    for (M2DSliceStack const* s : m_outputs)
        caching.Add(s);
    // The input may be any slice source; only a real stack can take part in the caching lock.
    if (auto const* stack = dynamic_cast<M2DSliceStack const*>(m_input))
        caching.Add(stack);
    unsigned long batch = 1;
    // Without threading the batch stays at one layer. With it, the caching lock advises a size
    // from the thread count: for 4 threads it is asked with 12 and 4.
    if (m_threading_parameters.Enabled)
        batch = static_cast<unsigned long>(
            caching.GetMaxAdvicedDataBuffer(static_cast<unsigned long>(3 * threads), static_cast<unsigned long>(threads)));
    // A batch of 0 would never move the window forward, and the main loop would not end.
    batch = std::max(batch, 1ul);

    // The hatching steps take pointers into the core sources and read the angle tables, so both
    // must be rebuilt for this run before _MakeHatchingSteps.
    _MakeCoreSources(batch);
    std::unique_ptr<I2DSliceAreaInfoCalculator> window(_CreateSliceAreaInfoCalculator(batch));
    _CalculateAllHatchAndPatternAngles();
    _MakeHatchingSteps();

    std::size_t const layerThreads = _LayerThreads();
    TrevSDK::Common::IncrementalProgressReporter progress(delegate, kProgressScope, count, true);
    if (layerThreads > 1 && _WindowRunsOnWorkers())
        return _OperateOnWorkers(*window, progress, batch, lookAhead, layerThreads);

    unsigned long next = 0;
    // Puts the next input layer at a window position, or a null slice once the input is used up.
    // These nulls are what later marks the end of the input.
    auto feed = [&](long position) {
        boost::shared_ptr<M2DSlice const> slice;
        if (next < count)
            slice = m_input->GetSlice(next++);
        window->SetInputSlice(slice, position);
    };
    // The first fill covers the batch and its look-ahead. With 10 layers, a batch of 4 and a
    // look-ahead of 2, layers 0 to 5 are loaded here and each later refill brings 4 more
    // positions.
    long const filled = lookAhead + long(batch);
    for (long i = 0; i < filled; ++i)
    {
        feed(i);
        window->OnLayerReady(i);
        window->CalculateRoughSkinAreas(i);
    }

    m_hatchers.clear();
    for (std::int64_t i = 0; i < threads; ++i)
        m_hatchers.push_back(std::make_unique<M2DSliceOperatorHatching>());

    std::int64_t layer = 0;
    bool stop = false;
    bool done = false;
    while (!done)
    {
        if (stop || progress.IsCancelled())
            break;
        // Position 0 holds the oldest unprocessed layer, so if it is empty no later position can
        // hold one. In the example above the third batch starts at layer 8 and holds two layers,
        // and the fourth pass ends here.
        if (!window->IsInputSliceValid(0))
        {
            done = true;
            break;
        }
        // The core buffer must start at the same layer as the window before any layer of the batch
        // is hatched.
        m_core_slices->UpdateBuffer(layer);
        caching.Lock();
        long const e = long(batch);
        // Sub areas are calculated for the whole batch before the first layer is processed. A
        // cancel sets stop instead of returning, so that the Unlock at the end of the pass is
        // still reached.
        for (long q = 0; q < e && !stop; ++q)
        {
            if (progress.IsCancelled())
                stop = true;
            else if (window->IsInputSliceValid(q))
                window->CalculateSubAreas(q);
        }
        for (long q = 0; q < e && !stop; ++q)
        {
            if (progress.IsCancelled())
                stop = true;
            else if (window->IsInputSliceValid(q))
                _ProcessParallelFor(window->GetAreaInfo(q), layer + q, _OutputSlicesOf(*window->GetAreaInfo(q)));
        }
        if (!stop)
        {
            if (progress.IsCancelled())
                stop = true;
            else
            {
                // Shifting drops the processed layers, so it waits until the whole batch is done.
                // The free positions then start at lookAhead, because the layers read ahead have
                // moved to the front.
                for (long q = 0; q < e; ++q)
                    window->Shift();
                for (long q = 0; q < e; ++q)
                    feed(lookAhead + q);
            }
        }
        for (long q = 0; q < e && !stop; ++q)
        {
            if (progress.IsCancelled())
                stop = true;
            else
            {
                window->OnLayerReady(lookAhead + q);
                // The last batch reaches past the input's end: only its layers count, so that the progress
                // ends at its maximum and gives its parent no more than its share.
                if (static_cast<unsigned long>(layer) < count)
                    ++progress;
                ++layer;
            }
        }
        // Runs after OnLayerReady has been called for all the new layers of the batch.
        for (long q = 0; q < e && !stop; ++q)
        {
            if (progress.IsCancelled())
                stop = true;
            else
                window->CalculateRoughSkinAreas(lookAhead + q);
        }
        caching.Unlock();
    }
    // A cancel that arrives after the last batch still makes the run count as unfinished.
    bool const finished = done && !progress.IsCancelled();
    m_hatchers.clear();
    return finished;
}

// Defers the creation of the output slices until the layer is ready to be written. The z area is
// captured by value, so the callback does not depend on info.
Operator::OutputSlices Operator::_OutputSlicesOf(M2DSliceAreaInfo const& info) const
{
    return [this, area = info.GetInputSlice()->GetZArea()] { return _AddOutputSlices(area); };
}

// The result has one slice per output stack, in the order of m_outputs.
std::vector<M2DSlice*> Operator::_AddOutputSlices(M2DSliceZArea const& area) const
{
    std::vector<M2DSlice*> outputs;
    outputs.reserve(m_outputs.size());
    for (M2DSliceStack* stack : m_outputs)
    {
        // A new empty slice at the input's z area; one already there (an input given as its own
        // output) is emptied, as adding an empty slice at its place would.
        M2DSlice* target = stack->AddSlicePosition(area);
        if (!target->IsEmpty())
            *target = M2DSlice(area);
        outputs.push_back(target);
    }
    return outputs;
}

void Operator::_MakeCoreSources(unsigned long batch)
{
    std::size_t const n = m_parameters->Core3d.size();
    m_core_slices = std::make_unique<tCoreSlices>();
    m_core_slices->m_count = n;
    m_core_slices->m_buffer_size = batch;
    m_core_slices->m_slices.assign(n, {});
    if (m_core_sources.empty())
        for (std::size_t i = 0; i < n; ++i)
            m_core_sources.push_back(boost::shared_ptr<ISource2DSlices>(
                new M2DSliceSourceQueryCoreFromAreas(m_input, std::int64_t(i))));
    for (std::size_t i = 0; i < n; ++i)
    {
        // A list shorter than the core records, or a null entry in it, falls back to a source made
        // from the input's areas; entries beyond the core records are not used.
        boost::shared_ptr<ISource2DSlices> source = i < m_core_sources.size() ? m_core_sources[i] : nullptr;
        if (!source)
            source.reset(new M2DSliceSourceQueryCoreFromAreas(m_input, std::int64_t(i)));
        std::uint64_t const group = m_parameters->Core3d[i].NumberOfLayers;
        boost::shared_ptr<ISource2DSlices> used = source;
        // A NumberOfLayers of 0 or 1 means no grouping.
        if (group >= 2)
            used.reset(new M2DSliceSourceGroupedSlices(boost::shared_ptr<ISource2DSlices const>(source), group));
        if (!M2DSliceUtilities::SourcesAreAligned(*used, *m_input))
            used.reset(new M2DSliceSourceAlignedWithOther(boost::shared_ptr<ISource2DSlices const>(source), m_input));
        m_core_slices->m_sources.push_back(used);
    }
}

// Reloads the layers from first to first + m_buffer_size - 1 for each core. Layers outside the
// source become null entries rather than being skipped, so that an index always equals layer minus
// m_first_layer: first 8, size 4 and 10 slices give layers 8 and 9 and two nulls.
void Operator::tCoreSlices::UpdateBuffer(std::int64_t first)
{
    for (std::size_t i = 0; i < m_count; ++i)
    {
        auto& slices = m_slices[i];
        slices.clear();
        ISource2DSlices const& source = *m_sources[i];
        unsigned long const n = source.GetNumSlices();
        for (unsigned long q = 0; q < m_buffer_size; ++q)
        {
            std::int64_t const t = first + std::int64_t(q);
            slices.push_back(t >= 0 && std::uint64_t(t) < n ? source.GetSlice(static_cast<unsigned long>(t))
                                                            : boost::shared_ptr<M2DSlice const>());
        }
    }
    m_first_layer = first;
}

// The caller owns the returned object, whether it comes from the creator or is built here.
I2DSliceAreaInfoCalculator* Operator::_CreateSliceAreaInfoCalculator(unsigned long batch)
{
    if (m_slice_area_info_calculator_creator)
        return m_slice_area_info_calculator_creator(batch);
    Parameters const& p = *m_parameters;
    MSkinfills const& skins = p.SkinFills;
    std::int64_t const inner = p.Borders.GetInnermostBorderOffset();
    OffsetCorrection const& correction = p.Borders.OffsetCorrection;

    M2DSliceLocalBuffer::Parameters b;
    b.sliceOffset = p.Borders.BeamCompensation;
    // The core is measured from the innermost border, so an Offset of 50 and an inner offset of
    // 120 give 170.
    b.coreOffset = p.Hatching.Offset + inner;
    b.downSkinLayers = skins.Enabled ? skins.Down.NumLayers : 0;
    // Must follow the same setting as the look-ahead in Operate, which feeds that many positions
    // beyond the batch.
    b.upSkinLayers = skins.Enabled ? skins.Up.NumLayers : 0;
    b.subtractOppositeSkins = skins.Down.SubtractUpSkin;
    b.downSkinOverlap = skins.Down.Hatching.Overlap;
    b.upSkinOverlap = skins.Up.Hatching.Overlap;
    b.downSkinHatchOffset = skins.Down.Hatching.OffsetHatchings;
    b.upSkinHatchOffset = skins.Up.Hatching.OffsetHatchings;
    // The inner border offset counts only if the skin gets additional borders, since only then is
    // there a border to stay clear of.
    b.downSkinAreaOffset = skins.Down.Hatching.Offset + (skins.Down.AdditionalBorders ? inner : 0);
    b.upSkinAreaOffset = skins.Up.Hatching.Offset + (skins.Up.AdditionalBorders ? inner : 0);
    b.downSkinPenetration = skins.Down.Penetration;
    b.upSkinPenetration = skins.Up.Penetration;
    b.downSkinTolerance = skins.Down.Tolerance;
    b.upSkinTolerance = skins.Up.Tolerance;
    b.thinAreaOffset =
        correction.Enabled && correction.EnableBorderCorrectionOffset ? correction.BorderCorrectionOffset : 0;
    if (skins.Down.Hatching.SupportsInAreaCalculation)
    {
        b.supportZOffset = m_layer_thickness;
        b.supportSources = m_support_sources;
    }
    b.zWithoutDownSkin = skins.Down.NoSkinZPositions;
    auto* buffer = new M2DSliceLocalBuffer(b, batch);
    // The up record's switch rounds both skins up to whole cells of the up record's pattern grid.
    if (skins.Up.VoxeliseByPattern)
        buffer->SetContourLayerOperator(
            boost::shared_ptr<I2DSliceOperatorContourLayer>(new ContourLayerVoxeliser(skins.Up.Pattern)));
    return buffer;
}
} // namespace M2DSliceStackPostProcess
