#pragma once

// Between a slice source and a job: the writer turns every slice index into a layer of data blocks and
// writes their geometry into the job's binary files; the reader turns the layers back into slices.

#include "am/jobfile/buildjob/Job.h"

#include "slices/slicedata/M2DSliceStack.h"

#include <cstddef>
#include <memory>
#include <string>

class ISource2DSlices;

namespace TrevAM
{
namespace BuildJob
{

class JobSlicesWrite
{
public:
    /// Neither the job nor the source is owned; both must outlive the writer.
    JobSlicesWrite(Job* job, ISource2DSlices const& source, std::string const& folder);
    virtual ~JobSlicesWrite() = default;

    /// Makes the binary files, starts the job's layer list afresh and writes every layer. False with
    /// GetError when a file cannot be opened or written, or a block has no target file.
    bool CreateBinaries();
    std::string const& GetError() const { return m_error; }

protected:
    /// Replaces the layer's blocks by one per data item (the layer's Z from the first source slice).
    virtual void _GetDataBlocks(M2DSliceConstDataItems const& items, DataLayer& layer) const;
    /// Called once the blocks' summaries are made, in the order _GetDataBlocks made the blocks, and before
    /// they go to their files: a family numbers and reorders them here. Nothing by default.
    virtual void _FinishDataBlocks(DataLayer& layer) const { (void)layer; }
    /// Fills the list with one file per part: "SomeBinary_<i>.bin" in the folder.
    virtual void _MakeBinaryFiles(std::vector<boost::shared_ptr<BinaryFile>>& files) const;
    /// References: Part 0 (or the model index), Component -1, Process 0.
    virtual void _UpdateDataBlock(DataBlock& block) const;
    /// The index of the block's binary file: its part.
    virtual std::int64_t _GetTargetFile(DataBlock const& block) const;

    // Helpers walking the job's binary files in order, opening each for writing first.
    void _OpenBinariesWrite();
    void _BinariesStartLayers();
    void _BinariesStartLayer(long z);
    void _BinariesEndLayer();
    void _BinariesEndLayers();
    void _CloseBinaries();

    /// Throws a failure of the run naming the first failed file, when there is one.
    void _CheckBinaries() const;

    Job* m_job;
    ISource2DSlices const& m_source;
    std::string m_folder;
    std::vector<boost::shared_ptr<BinaryFile>>& m_binaries;
    bool m_skipEmptyLayers = true;

private:
    void _WriteLayers();
    std::string m_error;
};

class JobSlicesRead
{
public:
    explicit JobSlicesRead(Job* job);
    virtual ~JobSlicesRead();
    JobSlicesRead(JobSlicesRead const&) = delete;
    JobSlicesRead& operator=(JobSlicesRead const&) = delete;

    /// Every layer into a slice of `stack` at its z. False with GetError when a block cannot be read.
    bool ReadSlices(M2DSliceStack& stack);
    /// One layer appended to `slice` (its z set to the layer's). False with GetError on a damaged block
    /// or a FileID that names no listed file. Ends any reading ahead.
    bool ReadLayer(DataLayer& layer, M2DSlice& slice);
    /// Layer `index` of the job, as ReadLayer gives it. Once two consecutive layers were asked for, the
    /// layers after them are parsed ahead on worker threads (as the thread settings allow); the block
    /// hooks still run here, in block order, and a layer that does not parse there is read here.
    bool ReadLayerAt(std::size_t index, M2DSlice& slice);
    /// Ends the reading ahead; needed before the job's layers or binary files change.
    void StopReadingAhead();
    std::string const& GetError() const { return m_error; }

protected:
    /// Called after a block's geometry is read; an exception fails the read with its text.
    virtual void _UpdateDataBlock(DataBlock& block) { (void)block; }

    Job* m_job;
    std::string m_error;

private:
    class LayersAhead;
    bool _ReadOneLayer(DataLayer& layer, M2DSlice& slice);
    enum class AheadResult
    {
        Read,      ///< the layer is in the slice
        Failed,    ///< a hook failed: the slice holds the layer up to that block, GetError says why
        NotParsed, ///< the workers could not parse it; the slice is untouched
    };
    /// Layer index's geometry as parsed ahead, with the block hooks run on it, appended to `slice`.
    AheadResult _TakeLayerAhead(std::size_t index, M2DSlice& slice);

    std::unique_ptr<LayersAhead> m_ahead;
    /// The layer after the one ReadLayerAt read last (none at first).
    std::size_t m_next = static_cast<std::size_t>(-1);
};

} // namespace BuildJob
} // namespace TrevAM
