/*
 * Reads layers on the calling thread, block by block, into one slice or a stack. ReadSlices and
 * ReadLayer share _ReadOneLayer, which stops at the first failing block and leaves the message in
 * m_error.
 */
#include "am/jobfile/buildjob/JobSlices.h"

#include <exception>

namespace TrevAM
{
namespace BuildJob
{

bool JobSlicesRead::ReadSlices(M2DSliceStack& stack)
{
    // Workers copy the job's blocks, which the reads below change, so they must end first.
    StopReadingAhead();
    for (auto const& layer : m_job->GetLayers().Layers)
    {
        M2DSlice slice;
        if (!_ReadOneLayer(*layer, slice))
            return false;
        // A failed layer never gets here, but those added before it stay in the stack.
        M2DSlice* target = stack.AddSlicePosition(slice.GetZArea());
        target->Add(slice, true);
    }
    return true;
}

bool JobSlicesRead::ReadLayer(DataLayer& layer, M2DSlice& slice)
{
    StopReadingAhead();
    return _ReadOneLayer(layer, slice);
}

bool JobSlicesRead::_ReadOneLayer(DataLayer& layer, M2DSlice& slice)
{
    slice.GetZArea().z = layer.Z;
    auto const& files = m_job->GetBinaries();
    for (DataBlock& block : layer.DataBlocks)
    {
        std::int64_t const id = block.BinaryRef.FileID;
        // With two files, IDs 0 and 1 pass, -1 and 2 fail.
        if (id < 0 || id >= static_cast<std::int64_t>(files.size()))
        {
            m_error = "data block " + std::to_string(block.ID) + " names binary file " + std::to_string(id) +
                      ", which the job does not list";
            return false;
        }
        DataBlockBinaryRead reader(&block, files[static_cast<std::size_t>(id)], slice);
        if (!reader.ReadBinaryBlock())
        {
            m_error = reader.GetError();
            return false;
        }
        try
        {
            // Runs after the block's geometry is read, so a throwing hook leaves that geometry in
            // the slice.
            _UpdateDataBlock(block);
        }
        catch (std::exception const& failure)
        {
            m_error = failure.what();
            return false;
        }
    }
    return true;
}

} // namespace BuildJob
} // namespace TrevAM
