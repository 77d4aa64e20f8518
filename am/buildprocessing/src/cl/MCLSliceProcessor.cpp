// The driver of the Concept Laser slice processor: the per-slice flow, the parameters of each part,
// the split of a slice by part, the layer numbering and the scan order of the output. The geometry
// steps are in MCLSliceProcessorGeometry.cpp and MCLSliceProcessorIslands.cpp.
#include "am/buildprocessing/cl/MCLSliceProcessor.h"

#include "am/buildprocessing/cl/MCLExceptions.h"
#include "am/buildprocessing/cl/MCLFileIO.h"
#include "am/buildprocessing/cl/MCLScanOrder.h"

#include "am/common/properties/PersistentProperties.h"
#include "common/progress/ProgressReporters.h"
#include "slices/processing/M2DSliceOperatorOptimizeOrder.h"
#include "slices/processing/M2DSliceSplitAndMerge.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicedata/M2DSliceTypeEditing.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

// Numbers the parts found in a slice so that Split can separate them. Borders, areas, vectors and
// points are all read, so a part that has just one of these gets a number too.
VectorTypeFilterOnModelAndComponentIndex::VectorTypeFilterOnModelAndComponentIndex(M2DSlice const& slice)
{
    for (M2DSliceContour const* c = slice.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        _Register(c->GetTypeInfo());
    for (M2DSliceContour const* c = slice.GetAreas().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        _Register(c->GetTypeInfo());
    for (M2DSliceVectorBlock const* b = slice.GetVectors().GetFirstBlock(); b != nullptr; b = b->next)
        _Register(b->GetTypeInfo());
    for (M2DSlicePointBlock const* b = slice.GetPoints().GetFirstBlock(); b != nullptr; b = b->next)
        _Register(b->GetTypeInfo());
}

void VectorTypeFilterOnModelAndComponentIndex::_Register(M2DSliceVectorTypeInfo const& info)
{
    // emplace leaves a known part unchanged, and the size passed is the count before insertion, so
    // new parts get 0, 1, 2 without gaps.
    m_types.emplace(M2DSliceUtilities::ReduceToPartIdentity(info), m_types.size());
}

// A part the constructor did not see shares number 0 with the first one, so the filter must be
// built from the very slice that is split.
long VectorTypeFilterOnModelAndComponentIndex::GetTypeIndex(M2DSliceVectorTypeInfo const& info) const
{
    auto const found = m_types.find(M2DSliceUtilities::ReduceToPartIdentity(info));
    return found == m_types.end() ? 0 : static_cast<long>(found->second);
}

MCLSliceProcessor::MCLSliceProcessor()
{
    for (long& size : m_parameters.m_platform.m_platform)
        size = 2500000;
}

MCLSliceProcessor::~MCLSliceProcessor() = default;

void MCLSliceProcessor::SetParameters(MCLParameters const& parameters)
{
    m_parameters = parameters;
}

void MCLSliceProcessor::SetSliceThickness(long thickness, long thicknessFine)
{
    m_parameters.m_slice.m_thickness = thickness;
    m_parameters.m_slice.m_thicknessFine = thicknessFine;
}

// Extending widens the stored box: a minimum of 100 becomes 50 for a new 50 and stays 100 for a
// new 150. Otherwise the new box replaces the old one. The platform's own parameter set is
// changed, not the sets of the parts.
void MCLSliceProcessor::UpdateProcessingBoundaries(long minX, long minY, long minZ, long maxX, long maxY, long maxZ,
                                                   bool extend)
{
    MCLPostProcessParameters& post = m_parameters.m_platform.GetPostProcessParameters();
    long const mins[3] = {minX, minY, minZ};
    long const maxs[3] = {maxX, maxY, maxZ};
    for (int i = 0; i < 3; ++i)
    {
        post.m_dataMin[i] = extend ? std::min(post.m_dataMin[i], mins[i]) : mins[i];
        post.m_dataMax[i] = extend ? std::max(post.m_dataMax[i], maxs[i]) : maxs[i];
    }
}

// Throws before the geometry steps run. Sizes are tested just when their feature is enabled, while
// the multiplicity is tested unconditionally because _ProcessLayer divides by it.
void MCLSliceProcessor::_CheckParameters(MCLPostProcessParameters const& p) const
{
    auto refuse = [](char const* name) { throw std::invalid_argument(std::string(name) + " must be greater than 0"); };
    if (p.m_multiplicity.m_multiplicity == 0)
        refuse("ParametersMultiplicity");
    // The messages spell the limit out as a number, so they must change together with
    // kMaxRecordCount.
    if (p.m_insideOffsetCount > std::uint64_t(MCLFileIO::kMaxRecordCount))
        throw std::invalid_argument("InsideOffsetCount must not exceed 32767");
    if (p.m_outsideOffsetCount > std::uint64_t(MCLFileIO::kMaxRecordCount))
        throw std::invalid_argument("OutsideOffsetCount must not exceed 32767");
    if (p.m_islands.m_enabled && p.m_islands.m_sizeX <= 0)
        refuse("IslandsSizeX");
    if (p.m_islands.m_enabled && p.m_islands.m_sizeY <= 0)
        refuse("IslandsSizeY");
    if (p.m_hatching.GetEnabled() && p.m_hatching.GetDistance() <= 0)
        refuse("HatchingDistance");
    // The quadrant sizes belong to the platform and are read from m_parameters, whichever set p
    // is.
    MCLQuadrantParameters const& q = m_parameters.m_platform.m_quadrants;
    if (q.m_enabled && q.m_sizeX <= 0)
        refuse("QuadrantSizeX");
    if (q.m_enabled && q.m_sizeY <= 0)
        refuse("QuadrantSizeY");
}

void MCLSliceProcessor::Operate(std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& progress)
{
    if (!m_input || !m_output)
        throw std::invalid_argument("MCLSliceProcessor::Operate needs an input and an output slice stack");
    // Cancellable: a long stack stops at the next slice when the caller cancels.
    TrevSDK::Common::IncrementalProgressReporter reporter(progress, "void MCLSliceProcessor::Operate()",
                                                          m_input->GetNumSlices(), true);
    for (unsigned long i = 0; i < m_input->GetNumSlices(); ++i)
    {
        // Cancelling keeps the slices already processed and still copies the stack properties
        // below.
        if (reporter.IsCancelled())
            break;
        M2DSlice* input = m_input->GetSlice(i);
        M2DSlice* output = input != nullptr ? m_output->GetSliceAtPosition(input->GetZArea(), true) : nullptr;
        if (input == nullptr || output == nullptr)
            continue;
        OperateSingleSlice(*output, *input, i);
        ++reporter;
    }
    if (m_input->GetProperties() != nullptr && m_output->GetProperties() != nullptr)
        *m_output->GetProperties() = *m_input->GetProperties();
}

void MCLSliceProcessor::OperateSingleSlice(M2DSlice& output, M2DSlice& input, unsigned long index)
{
    // Every part is processed first, since the sorting and merging below work on the blocks of all
    // parts together.
    _ProcessAtHeight(input, output, index, true);
    MCLPlatformParameters const& platform = m_parameters.m_platform;
    if (platform.GetPreprocessSlices())
    {
        M2DSliceComponentVectorsUpdate guard = output.GetVectorsUpdate();
        M2DSliceUtilities::SortVectorBlocks(output.GetVectorsComponent().GetData(),
                                            boost::shared_ptr<M2DSliceUtilities::IVectorBlockCompare>(
                                                new M2DSliceUtilities::VectorBlockCompareConceptLaser(
                                                    &platform.GetPostProcessParameters().m_vectorOrder)));
    }
    if (platform.GetScanOptimization())
    {
        {
            M2DSliceComponentVectorsUpdate guard = output.GetVectorsUpdate();
            M2DSliceUtilities::MergeVectorBlocks(output.GetVectorsComponent().GetData(), M2DSliceUtilities::VectorBlockMergeCL());
        }
        M2DSliceOperatorOptimizeVectorOrder().Operate(&output);
        M2DSliceOperatorOptimizePointOrder().Operate(&output);
    }
}

// Runs in two stages. With split true it divides the slice by part and calls itself for each part
// with split false; those calls process a single part and add the result to the shared output. In
// both stages index is the position of the whole slice in the stack.
void MCLSliceProcessor::_ProcessAtHeight(M2DSlice& input, M2DSlice& output, unsigned long index, bool split)
{
    // -1 marks a part whose first layer is still to come. The marks are set just while the table
    // is empty, so first layers recorded earlier survive the following slices.
    if (m_partParameters != nullptr && m_firstLayers.GetNumEntries() == 0)
        for (auto const& [key, position] : m_partParameters->GetIndex())
            m_firstLayers.SetParameters(key, -1);

    // The whole slice is checked before its first part is processed, so an exception leaves none
    // of its parts in the output. Contours with a negative model index are let through.
    if (m_options.CheckOpenContours)
        for (M2DSliceContour const* c = input.GetBorder().GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            std::int64_t const model = c->GetTypeInfo().GetIndex(e2DSliceVectorTypeIndexModel);
            if (!c->IsClosed() && model >= 0)
                throw OpenContoursInPartException(model);
        }

    if (split)
    {
        VectorTypeFilterOnModelAndComponentIndex const filter(input);
        std::vector<M2DSlice> parts;
        M2DSliceUtilities::Split(input, parts, filter, true);
        for (M2DSlice& part : parts)
        {
            part.GetZArea() = input.GetZArea();
            _ProcessAtHeight(part, output, index, false);
        }
        return;
    }

    MCLLayer layer;
    m_current = &m_parameters.m_platform.GetPostProcessParameters();
    M2DSliceVectorTypeInfo type;
    // The first kind of content that yields a type stands for the whole input, which after the
    // split holds one part. If none does, there is nothing to process.
    if (!M2DSliceUtilities::GetType(input.GetBorder(), type) && !M2DSliceUtilities::GetType(input.GetVectors(), type) &&
        !M2DSliceUtilities::GetType(input.GetAreas(), type) && !M2DSliceUtilities::GetType(input.GetPoints(), type))
        return;

    // With part parameters, layers are counted from the first slice that holds the part: first
    // seen at slice 40, slice 43 gives 3. On that first slice the stored -1 is replaced by the
    // index and relative stays 0.
    unsigned long relative = 0;
    long const* first = m_partParameters != nullptr ? m_firstLayers.GetParameters(type) : nullptr;
    if (first != nullptr && *first != -1)
        relative = index - static_cast<unsigned long>(*first);
    else
        m_firstLayers.SetParameters(type, static_cast<long>(index));

    // Support vectors and points join the output directly, ahead of the layer processing. There is
    // no return here, so support contours go on through the normal steps.
    if (type.GetFlag(e2DSliceVectorTypeFlagIsSupport))
    {
        {
            M2DSliceComponentVectorsUpdate to = output.GetVectorsUpdate();
            M2DSliceComponentVectorsUpdate from = input.GetVectorsUpdate();
            output.GetVectorsComponent().GetData().Add(input.GetVectorsComponent().GetData(), true);
        }
        M2DSliceComponentPointsUpdate to = output.GetPointsUpdate();
        M2DSliceComponentPointsUpdate from = input.GetPointsUpdate();
        output.GetPointsComponent().GetData().Add(input.GetPointsComponent().GetData(), true);
    }
    // The result may be null for a part without a set of its own; _ProcessLayer then falls back to
    // the platform's set.
    if (m_partParameters != nullptr)
        m_current = m_partParameters->GetParameters(type);

    layer.Clear();
    layer._z = input.GetZArea().z;
    layer._border.Add(input.GetBorder());
    input.CopyVectorsTo(layer._vectors, true);
    input.CopyPointsTo(layer._points, true);
    input.CopyAreasTo(layer._areas, true);

    _ProcessLayer(layer, relative);

    // The layer is local and ends with this call, so its contours can be moved out instead of
    // copied.
    M2DSlice converted;
    _ConvertMCLLayerToM2DSlice(converted, layer, true, m_parameters.m_platform.GetPreprocessSlices());
    output.Add(converted, true);
    output.GetZArea() = input.GetZArea();
}

// Trims and offsets each layer it is given, but does the skin, core and quadrant work just on
// those chosen by multiplicity and phase. Both parameter sets are checked before the layer is
// touched.
void MCLSliceProcessor::_ProcessLayer(MCLLayer& layer, unsigned long relativeIndex)
{
    if (m_current == nullptr)
        m_current = &m_parameters.m_platform.GetPostProcessParameters();
    _CheckParameters(*m_current);
    _CheckParameters(m_parameters.m_platform.GetPostProcessParameters());
    // Steps called without the layer as an argument depend on m_layer. The local Reset clears it
    // on every way out, early return and exception included, so no pointer to a finished layer
    // remains.
    m_layer = &layer;
    struct Reset
    {
        MCLLayer*& layer;
        ~Reset() { layer = nullptr; }
    } reset{m_layer};

    _TrimPointsZavel(layer);
    _OffsetCurrentLayer();
    _CalculateAdditionalOffsets();

    // With multiplicity 3 and phase 1, relative layers 1, 4 and 7 go on and get n = 0, 1 and 2.
    // The phase must be below the multiplicity, or no layer passes.
    unsigned long const m = m_current->m_multiplicity.m_multiplicity;
    if (relativeIndex % m != m_current->m_multiplicity.m_phase)
        return;
    unsigned long const n = relativeIndex / m;
    _CreateSkinCore();
    _ProvideQuadrantsInLayer();
    for (std::uint64_t q = 0; q < layer._quadrants.size(); ++q)
        _ProcessQuadrant(n, *layer._quadrants[q], static_cast<unsigned long>(q));
    // Without preprocessing the divided borders stay contours, and _ConvertMCLLayerToM2DSlice puts
    // them into the areas of the output.
    if (m_parameters.m_platform.GetPreprocessSlices() && m_current->m_hatching.GetEnabled())
        for (auto& quadrant : layer._quadrants)
        {
            ProcessHatching(quadrant->_skin, n, m_current->m_hatching);
            ProcessHatching(quadrant->_core, n, m_current->m_hatching);
        }
}
