#pragma once

// Data blocks and layers of a build job, and the binary record of a block (tag 212) with its reader.

#include "am/jobfile/buildjob/BinaryFile.h"
#include "am/jobfile/buildjob/JobModel.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceDataItems.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <vector>

namespace TrevAM
{
namespace BuildJob
{

/// When a data block may start.
class DataBlockTiming
{
public:
    enum EDataBlockStartMode : std::int32_t
    {
        eWait = 0,
        eStart = 1
    };
    struct Dependency
    {
        Dependency() = default;
        Dependency(std::int64_t id, EDataBlockStartMode mode) : StartMode(mode), ID(id) {}
        EDataBlockStartMode StartMode = eWait;
        std::int64_t ID = -1; ///< the ID of the block depended on
    };

    double StartDelay = 0;
    double EndDelay = 0;
    std::vector<Dependency> Dependencies;

    /// A delay not 0 (NaN counts) or a dependency.
    bool HasEffect() const { return !(StartDelay == 0) || !(EndDelay == 0) || !Dependencies.empty(); }
};

/// Binary type of a block record (tag 2120).
enum EBinaryType : std::int8_t
{
    eBinaryPolygon = 0,
    eBinaryVectors = 1,
    eBinaryPoints = 2,
    eBinaryChains = 3,
    eBinaryOther = 4,
};

/// One contour, vector block or point block of a layer with its references, timing, summary and the
/// place of its record in a binary file. The geometry is not owned.
class DataBlock : public M2DSliceConstDataItem
{
public:
    struct References
    {
        std::int64_t Part = -1;
        std::int64_t Component = -1;
        std::int64_t Process = -1;
        std::int64_t LaserIndex = -1;
        std::int64_t Field = -1;
    };
    struct BinaryFileReference
    {
        std::int64_t FileID = -1; ///< the binary file's number
        std::int64_t Pos = -1;    ///< byte offset of the block's tag 212 in that file
    };

    DataBlock() = default;
    explicit DataBlock(M2DSliceConstDataItem const& item) : M2DSliceConstDataItem(item) {}

    std::int64_t ID = -1;
    TrevAM::BuildJob::DataBlock::References Refs;
    DataBlockTiming Timing;
    /// For a vector block: 1 stores the vectors as chains, anything else as single vectors.
    std::int32_t VectorMode = 0;
    TrevAM::BuildJob::Summary BlockSummary;
    BinaryFileReference BinaryRef;

    /// The geometry's type info, or null when there is none; as the item's own, but the kind names
    /// the geometry's class, so no cast is tried and failed for each block read or written.
    M2DSliceVectorTypeInfo const* GetVectorTypeInfo() const
    {
        I2DSliceDataBlock const* const item = GetItem();
        if (item == nullptr)
            return nullptr;
        switch (GetKind())
        {
        case eContour:
            return &static_cast<M2DSliceContour const*>(item)->GetTypeInfo();
        case eVectorBlock:
            return &static_cast<M2DSliceVectorBlock const*>(item)->GetTypeInfo();
        case ePointBlock:
            return &static_cast<M2DSlicePointBlock const*>(item)->GetTypeInfo();
        default:
            return nullptr;
        }
    }
    /// Extremes, mark length and count, jumps of a vector block, in one pass; contours and point
    /// blocks keep empty extremes.
    void CalculateSummary();
    /// The binary type the block is written as.
    EBinaryType GetBinaryType() const;
};

/// One layer of a job.
class DataLayer
{
public:
    std::int64_t Z = 0;                ///< internal units
    double LayerScanTime = -0.0001;    ///< negative: not set, not written
    std::vector<DataBlock> DataBlocks; ///< held by value
    TrevAM::BuildJob::Summary LayerSummary;
};

/// The layers of a job.
class DataLayers
{
public:
    std::int64_t LayerThickness = -1; ///< internal units; written only when positive
    std::vector<boost::shared_ptr<DataLayer>> Layers;
};

/// Writes the record of one block.
class DataBlockBinaryWrite
{
public:
    explicit DataBlockBinaryWrite(DataBlock* block) : m_block(block) {}
    virtual ~DataBlockBinaryWrite() = default;
    /// Opens the file for writing and writes the record at its end; stores the offset of tag 212 in the
    /// block's Pos. False (Pos left -1) when the file cannot be opened or written, or a coordinate does
    /// not fit the 32-bit form.
    bool WriteBinary(BinaryFile* file);

protected:
    virtual EBinaryType _GetBinaryType() const { return m_block->GetBinaryType(); }
    /// Writes tag 212; answers the offset where it starts.
    virtual std::int64_t _WriteBinaryBlock(BinaryFile* file);
    void _WriteBinaryPolygon(BinaryFile* file);
    void _WriteBinaryChains(BinaryFile* file);
    void _WriteBinaryVectors(BinaryFile* file);
    void _WriteBinaryPoints(BinaryFile* file);

    DataBlock* m_block;
};

/// Reads the record of one block into new geometry at the end of a slice, and points the block at it.
class TagStream;

class DataBlockBinaryRead : public IBinaryFileTagHandler
{
public:
    DataBlockBinaryRead(DataBlock* block, boost::shared_ptr<BinaryFile> file, M2DSlice& slice)
        : m_block(block), m_file(std::move(file)), m_slice(slice)
    {
    }
    /// Pos must lie inside the file on a tag 212 that fits into it; every child must fit its parent,
    /// point and vector counts must fill their tag, chain counts must fit, coordinates must be finite
    /// and within the 32-bit form. False with GetError otherwise.
    bool ReadBinaryBlock();
    bool HandleTag(BinaryFileTagRead const& tag, std::vector<unsigned int> const& path) override;
    std::string const& GetError() const { return m_error; }

protected:
    bool _HandlePolygon(BinaryFileTagRead const& tag);
    bool _HandlePoints(BinaryFileTagRead const& tag);
    bool _HandleVectors(BinaryFileTagRead const& tag);
    bool _HandleChains(BinaryFileTagRead const& tag);
    bool _Fail(std::string const& reason);
    /// Reads x and y; false for a short read or a value outside the 32-bit form.
    bool _ReadPoint(TagStream& in, std::int64_t& x, std::int64_t& y);
    /// As _ReadPoint, for two words already taken from the stream.
    bool _DecodePoint(TagStream const& in, std::uint32_t const* words, std::int64_t& x, std::int64_t& y);
    /// The failure of _ReadPoint for a ReadCoordinate status.
    bool _FailPoint(int status);

    DataBlock* m_block;
    boost::shared_ptr<BinaryFile> m_file;
    M2DSlice& m_slice;
    std::string m_error;
};

/// The coordinate forms of binary files: internal units <-> float millimetres.
bool EncodeCoordinate(std::int64_t value, float& stored);
bool DecodeCoordinate(float stored, std::int64_t& value);

} // namespace BuildJob
} // namespace TrevAM
