/*
 * Builds the data blocks of each layer to be written and links them into a chain of random
 * dependencies. _GetDataBlocks collects the blocks, through the job's sorting operator if there is
 * one and through the base class otherwise, and then numbers them and draws a dependency for each
 * block but the very first. The block counter and the seed sequence live in the writer and move on
 * with each layer, so the result depends on the order in which layers are asked for.
 */
#include "am/jobfile/additiveindustries/JobSlices.h"

#include "am/jobfile/buildjob/PartBinaryFiles.h"

#include "../buildjob/FamilySlices.h"

#include "slices/processing/M2DSliceOperatorSortRegions.h"
#include "slices/slicedata/M2DSliceVectorTypeInfo.h"

#include <stdexcept>

namespace TrevAM
{
namespace AdditiveIndustries
{

using TrevAM::BuildJob::DataBlock;
using TrevAM::BuildJob::DataBlockTiming;
using TrevAM::BuildJob::DataLayer;

JobSlicesWrite::JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder)
    : TrevAM::BuildJob::JobSlicesWrite(job, source, folder), m_ai(job),
      m_seeds(job->GetDependencySeed().value_or(0))
{
    m_skipEmptyLayers = false;
}

void JobSlicesWrite::_MakeBinaryFiles(
    std::vector<boost::shared_ptr<TrevAM::BuildJob::BinaryFile>>& files) const
{
    TrevAM::BuildJob::MakePartNamedBinaryFiles(
        *m_ai, m_folder, [] { return boost::shared_ptr<TrevAM::BuildJob::BinaryFile>(new BinaryFile()); },
        files);
}

// With a seed in the job, each call takes the next number from m_seeds, so the same seed and the
// same order of calls lead to the same dependencies. Without one, the number comes from the
// system's random device and differs from run to run.
std::uint32_t JobSlicesWrite::_LayerSeed() const
{
    if (m_ai->GetDependencySeed())
        return static_cast<std::uint32_t>(m_seeds());
    try
    {
        // Both opening the device and drawing from it can throw, so both stand inside the try and
        // end in the same runtime_error.
        std::random_device device("/dev/urandom");
        return static_cast<std::uint32_t>(device());
    }
    catch (std::exception const& failure)
    {
        throw std::runtime_error(std::string("cannot read the random device for the block dependencies: ") +
                                 failure.what());
    }
}

void JobSlicesWrite::_GetDataBlocks(M2DSliceConstDataItems const& items, DataLayer& layer) const
{
    if (std::shared_ptr<I2DSliceOperatorSort> const sorting = m_ai->GetSorting())
    {
        // This branch replaces the base class's work rather than adding to it, so it has to empty
        // the list and set the layer's Z itself.
        layer.DataBlocks.clear();
        std::vector<M2DSlice const*> slices;
        slices.reserve(items.m_slices.size());
        for (auto const& slice : items.m_slices)
            slices.push_back(slice.get());
        // The first slice gives the height for the whole layer. With no slices, or a null first
        // one, layer.Z keeps the value it came with.
        if (!slices.empty() && slices.front() != nullptr)
            layer.Z = slices.front()->GetZArea().z;
        std::vector<M2DSliceVectorBlock const*> blocks;
        sorting->Sort(slices, blocks);
        layer.DataBlocks.reserve(blocks.size());
        for (M2DSliceVectorBlock const* block : blocks)
        {
            // A skipped null leaves no gap in the IDs, as numbering starts only after the list is
            // complete.
            if (block == nullptr)
                continue;
            M2DSliceConstDataItem item;
            item.SetVectorBlock(block);
            layer.DataBlocks.emplace_back(item);
            _UpdateDataBlock(layer.DataBlocks.back());
        }
    }
    else
        TrevAM::BuildJob::JobSlicesWrite::_GetDataBlocks(items, layer);

    // Drawn for a layer without blocks too, so an empty layer also uses up one number of a seeded
    // sequence.
    std::uint32_t const v = _LayerSeed();
    // minstd_rand counts modulo 2147483647, so 2147483650 becomes 3. A remainder of 0 is replaced
    // by 1, because a purely multiplicative generator would never leave 0.
    std::uint32_t const seed = v % 2147483647u;
    std::minstd_rand generator(seed == 0 ? 1u : seed);
    for (DataBlock& block : layer.DataBlocks)
    {
        std::uint64_t const id = m_blockCounter++;
        block.ID = static_cast<std::int64_t>(id);
        // Block 0 has nothing before it to wait for, and id - 1 would wrap round to the largest
        // 64-bit value. Block 5 picks from 0 to 4, which may well be a block of an earlier layer;
        // no block can wait for itself or a later one, so the dependencies never form a cycle.
        if (id == 0)
            continue;
        std::uniform_int_distribution<std::uint64_t> pick(0, id - 1);
        block.Timing.Dependencies.emplace_back(static_cast<std::int64_t>(pick(generator)),
                                               DataBlockTiming::eWait);
    }
}

void JobSlicesWrite::_UpdateDataBlock(DataBlock& block) const
{
    DataBlock::References& r = block.Refs;
    // The defaults come first, so a block without type info leaves with all references at -1 and
    // vector mode 1.
    r.Part = r.Process = r.Component = r.LaserIndex = r.Field = -1;
    block.VectorMode = 1;
    M2DSliceVectorTypeInfo const* info = block.GetVectorTypeInfo();
    if (info == nullptr)
        return;
    // Both indices from one walk over the info's few entries: GetIndex looks each name up in the locked
    // registry first, by its text when no info has set that index yet. A built-in index has one key, the
    // only one with its id.
    for (auto const& [key, value] : info->GetIndices())
    {
        if (key->id == e2DSliceVectorTypeIndexModel)
            r.Part = value;
        else if (key->id == e2DSliceVectorTypeIndexProcessParameters)
            r.Process = value;
    }
    std::int32_t const type = info->GetTypeID();
    // Needs r.Part from the loop above; it is still -1 here if the info has no model index. Only
    // the three hatching types can get mode 0, and only when the job confirms a sequence for this
    // part and facing.
    if (m_ai->HasVectorSequences() &&
        (type == e2DSliceVectorTypeHatching || type == e2DSliceVectorTypeHatchingDown ||
         type == e2DSliceVectorTypeHatchingUp))
        block.VectorMode = m_ai->GetIsVectorSequence(static_cast<long>(r.Part),
                                                     info->GetFlag(e2DSliceVectorTypeFlagIsUpFacing),
                                                     info->GetFlag(e2DSliceVectorTypeFlagIsDownFacing))
                               ? 0
                               : 1;
}

std::int64_t JobSlicesWrite::_GetTargetFile(DataBlock const& block) const
{
    return TrevAM::BuildJob::FamilySlices::ModelFile(block);
}

} // namespace AdditiveIndustries
} // namespace TrevAM
