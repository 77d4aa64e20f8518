/*
 * Implements the component that keeps a layer of vector or point blocks in memory, in a temporary
 * file or in both, with BlockTraits supplying what differs between the two kinds. Counts, type
 * infos and extents of stored blocks stay in memory as records, while the file holds the
 * coordinates as 32-bit integers. Transformations applied after writing are kept as pending and
 * run when stored values are read back. A block has to be pushed before its items, and
 * InitForOnDiskCaching has to come before pushes that go straight to disk.
 */
#include "slices/slicedata/M2DSlice.h"

#include "DiskRecordIO.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace
{
void CheckIndex(std::uint64_t i, std::uint64_t n, char const* what)
{
    if (i >= n)
        throw std::out_of_range(std::string(what) + " index " + std::to_string(i) + " out of range (" +
                                std::to_string(n) + ")");
}

// What differs between vector and point blocks.
template <class B> struct BlockTraits;
// Items are made of x, y pairs, which the loops that step by two rely on. The header opens the
// stored record and is followed by 4 bytes of z, so the first vector starts 7 + 4 = 11 bytes into
// its record, and the first point 6 + 4 = 10 bytes.
template <> struct BlockTraits<M2DSliceVectorBlock>
{
    static constexpr char const* header = "Vectors";
    static constexpr std::size_t values = 4;
    static constexpr char const* name = "vector";
    static std::uint64_t Size(M2DSliceVectorBlock const& b) { return b.size(); }
    static void Get(M2DSliceVectorBlock const& b, std::uint64_t j, std::int64_t* v)
    {
        auto const& s = b[j];
        v[0] = s.x1, v[1] = s.y1, v[2] = s.x2, v[3] = s.y2;
    }
    static void Set(M2DSliceVectorBlock& b, std::uint64_t j, std::int64_t const* v)
    {
        b[j] = M2DSliceVector(v[0], v[1], v[2], v[3]);
    }
    static void Append(M2DSliceVectorBlock& b, std::int64_t const* v) { b.emplace_back(v[0], v[1], v[2], v[3]); }
    static void Resize(M2DSliceVectorBlock& b, std::uint64_t n) { b.resize(n); }
};
template <> struct BlockTraits<M2DSlicePointBlock>
{
    static constexpr char const* header = "Points";
    static constexpr std::size_t values = 2;
    static constexpr char const* name = "point";
    static std::uint64_t Size(M2DSlicePointBlock const& b) { return b.size(); }
    static void Get(M2DSlicePointBlock const& b, std::uint64_t j, std::int64_t* v)
    {
        v[0] = b[j].x, v[1] = b[j].y;
    }
    static void Set(M2DSlicePointBlock& b, std::uint64_t j, std::int64_t const* v)
    {
        b[j].x = v[0], b[j].y = v[1];
    }
    static void Append(M2DSlicePointBlock& b, std::int64_t const* v) { b.push_back(M2DSlicePoint{v[0], v[1]}); }
    static void Resize(M2DSlicePointBlock& b, std::uint64_t n) { b.resize(n, M2DSlicePoint{}); }
};

// Both ends of a vector count. An empty block leaves the area as Reset made it.
template <class B> void BlockExtent(B const& b, M2DSliceXYArea& area)
{
    area.Reset();
    std::int64_t v[4];
    for (std::uint64_t j = 0; j < BlockTraits<B>::Size(b); ++j)
    {
        BlockTraits<B>::Get(b, j, v);
        for (std::size_t k = 0; k < BlockTraits<B>::values; k += 2)
            area.Add(v[k], v[k + 1]);
    }
}

// One name for the two counters, so that the template code below need not know the kind of block;
// the overloads for non-const infos return a reference that can be assigned or incremented.
std::uint64_t& CountOf(M2DSliceBaseInfoVectorBlock& b) { return b.numVectors; }
std::uint64_t CountOf(M2DSliceBaseInfoVectorBlock const& b) { return b.numVectors; }
std::uint64_t& CountOf(M2DSliceBaseInfoPointBlock& b) { return b.numPoints; }
std::uint64_t CountOf(M2DSliceBaseInfoPointBlock const& b) { return b.numPoints; }

// Number of stored 32-bit values of a block record.
template <class R, class B> std::size_t StoredValues(R const& r) { return CountOf(r.info) * BlockTraits<B>::values; }

// Restores a run of stored values (pairs) into coordinates.
void RestoreAll(M2DSliceUtilities::TransformationVector const& pending, std::vector<int> const& in,
                std::vector<std::int64_t>& out)
{
    out.resize(in.size());
    for (std::size_t k = 0; k + 1 < in.size(); k += 2)
        DiskRecordIO::Restore(pending, in[k], in[k + 1], out[k], out[k + 1]);
}
} // namespace

#define TREV_BLOCKS_TEMPLATE template <class L, class B, class BI, class BIAll>
#define TREV_BLOCKS M2DSliceComponentBlocks<L, B, BI, BIAll>

// The blocks form a linked list, so an array of pointers is built once to reach block i directly.
// _ClearData drops it along with the blocks it points to, and _PushBlock extends it.
TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::_ValidateCachedData() const
{
    if (m_cache.valid)
        return;
    m_cache.blocks.clear();
    for (B* b = this->m_data.GetFirstBlock(); b != nullptr; b = b->next)
        m_cache.blocks.push_back(b);
    m_cache.valid = true;
}

// Looks at the layer in memory without checking that it is valid; callers decide that first.
TREV_BLOCKS_TEMPLATE B* TREV_BLOCKS::_Block(std::uint64_t i) const
{
    _ValidateCachedData();
    CheckIndex(i, m_cache.blocks.size(), "block");
    return m_cache.blocks[i];
}

TREV_BLOCKS_TEMPLATE typename TREV_BLOCKS::BlockOnDisk const& TREV_BLOCKS::_Record(std::uint64_t i) const
{
    CheckIndex(i, m_disk.records.size(), "block");
    return m_disk.records[i];
}

TREV_BLOCKS_TEMPLATE std::uint64_t TREV_BLOCKS::_GetNumBlocks() const
{
    return this->m_dataValid ? this->m_data.GetNumBlocks() : m_disk.records.size();
}

TREV_BLOCKS_TEMPLATE std::uint64_t TREV_BLOCKS::_GetNumItems(std::uint64_t i) const
{
    if (this->m_diskValid)
        return CountOf(_Record(i).info);
    return BlockTraits<B>::Size(*_Block(i));
}

TREV_BLOCKS_TEMPLATE M2DSliceVectorTypeInfo const& TREV_BLOCKS::GetTypeInfo(std::uint64_t i) const
{
    return this->m_diskValid ? _Record(i).info.typeInfo : _Block(i)->GetTypeInfo();
}

TREV_BLOCKS_TEMPLATE M2DSliceVectorTypeInfo& TREV_BLOCKS::GetTypeInfo(std::uint64_t i)
{
    if (this->m_diskValid)
    {
        CheckIndex(i, m_disk.records.size(), "block");
        // The caller may write through the returned reference, which changes the record alone. The
        // copy in memory therefore counts as stale, and reading the layer back takes the type info
        // from the record.
        this->m_dataValid = false;
        return m_disk.records[i].info.typeInfo;
    }
    return _Block(i)->GetTypeInfo();
}

// Writes to each copy that is valid, so neither goes stale. The file is not touched, because type
// infos are kept in the records and not among the stored values.
TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::SetTypeInfo(std::uint64_t i, M2DSliceVectorTypeInfo const& info)
{
    if (this->m_diskValid)
    {
        CheckIndex(i, m_disk.records.size(), "block");
        m_disk.records[i].info.typeInfo = info;
    }
    if (this->m_dataValid)
        _Block(i)->SetTypeInfo(info);
}

// For a layer on disk this is the extent kept in the record, which _OnTransform works out anew; in
// memory each call walks the whole block.
TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::GetBoundingBox(std::uint64_t i, M2DSliceXYArea& area) const
{
    if (this->m_diskValid)
        area = _Record(i).info.extent;
    else
        BlockExtent(*_Block(i), area);
}

TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::GetBaseInfo(std::uint64_t i, BI& info) const
{
    if (this->m_diskValid)
    {
        info = _Record(i).info;
        return;
    }
    B const* b = _Block(i);
    CountOf(info) = BlockTraits<B>::Size(*b);
    info.typeInfo = b->GetTypeInfo();
    BlockExtent(*b, info.extent);
}

TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::GetBaseInfo(BIAll& info) const
{
    info.extent.Reset();
    info.blocks.clear();
    if (this->m_dataValid)
        for (B const* b = this->m_data.GetFirstBlock(); b != nullptr; b = b->next)
        {
            BI one;
            CountOf(one) = BlockTraits<B>::Size(*b);
            one.typeInfo = b->GetTypeInfo();
            BlockExtent(*b, one.extent);
            info.blocks.push_back(one);
        }
    else
        for (auto const& r : m_disk.records)
            info.blocks.push_back(r.info);
    for (auto const& b : info.blocks)
        info.extent.Add(b.extent);
}

TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::_GetItem(std::uint64_t i, std::uint64_t j, std::int64_t* values) const
{
    if (this->m_dataValid)
    {
        B const* b = _Block(i);
        CheckIndex(j, BlockTraits<B>::Size(*b), BlockTraits<B>::name);
        BlockTraits<B>::Get(*b, j, values);
        return;
    }
    if (!this->m_diskValid || !this->m_file)
        throw std::runtime_error("the blocks are neither in memory nor on disk");
    BlockOnDisk const& r = _Record(i);
    CheckIndex(j, CountOf(r.info), BlockTraits<B>::name);
    std::size_t const n = BlockTraits<B>::values;
    // Each item takes n values of 4 bytes: vector 3 of a block starts 3 * 4 * 4 = 48 bytes after
    // the block's position, point 3 starts 3 * 2 * 4 = 24 bytes after it. Every call goes to the
    // file for just one item.
    this->m_file->InitForReading(r.position + static_cast<long long>(j * n * 4));
    std::vector<int> stored;
    DiskRecordIO::ReadInts(this->m_file->GetFile(), stored, n);
    std::vector<std::int64_t> restored;
    // The file holds the coordinates as first written; the transformations added since are applied
    // here.
    RestoreAll(m_disk.pending, stored, restored);
    for (std::size_t k = 0; k < n; ++k)
        values[k] = restored[k];
}

TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::InitForOnDiskCaching(boost::shared_ptr<M2DSliceTempFile> file)
{
    this->m_file = file;
    // Starts an empty record that _PushBlock and _PushItem then fill directly in the file. Its
    // start is remembered in m_position, and the layer in memory no longer counts as valid.
    this->m_position = this->m_file->InitForWriting();
    this->m_dataValid = false;
    this->m_diskValid = true;
    m_disk.Reset();
    DiskRecordIO::WriteHeader(this->m_file->GetFile(), BlockTraits<B>::header, this->m_owner->GetZArea().z);
}

TREV_BLOCKS_TEMPLATE std::uint64_t TREV_BLOCKS::_PushBlock()
{
    if (this->m_diskValid)
    {
        BlockOnDisk record;
        // The block's items are expected from here on, so nothing else may be written to this file
        // between its pushes.
        record.position = this->m_file->GetFile().TELL();
        m_disk.records.push_back(record);
        return m_disk.records.size() - 1;
    }
    B* b = this->m_data.CreateNewBlock();
    this->m_data.AppendBlock(b);
    if (m_cache.valid)
        m_cache.blocks.push_back(b);
    return this->m_data.GetNumBlocks() - 1;
}

TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::_PushItem(std::int64_t const* values)
{
    std::size_t const n = BlockTraits<B>::values;
    if (this->m_diskValid)
    {
        if (m_disk.records.empty())
            throw std::logic_error("an item pushed before its block");
        int stored[4];
        // All coordinates of the item are checked before the first is written, so one that does
        // not fit in 32 bits leaves no partial item in the file.
        for (std::size_t k = 0; k < n; ++k)
        {
            if (!DiskRecordIO::FitsInt32(values[k]))
                throw std::range_error("a coordinate does not fit the 32-bit disk record");
            stored[k] = static_cast<int>(values[k]);
        }
        DiskRecordIO::WriteInts(this->m_file->GetFile(), stored, n);
        auto& info = m_disk.records.back().info;
        for (std::size_t k = 0; k < n; k += 2)
            info.extent.Add(values[k], values[k + 1]);
        // Counted after the write, so an item whose write threw is not part of the block.
        ++CountOf(info);
    }
    if (this->m_dataValid)
    {
        B* last = this->m_data.GetLastBlock();
        if (last == nullptr)
            throw std::logic_error("an item pushed before its block");
        BlockTraits<B>::Append(*last, values);
    }
}

TREV_BLOCKS_TEMPLATE bool TREV_BLOCKS::_IsDataEmpty() const { return this->m_data.GetNumBlocks() == 0; }

TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::_ClearData()
{
    this->m_data.Clear();
    m_cache = CachedData();
}

TREV_BLOCKS_TEMPLATE bool TREV_BLOCKS::_WriteDataToDisk()
{
    // The whole record is gathered first: a coordinate outside 32 bits leaves the file untouched, and the
    // coordinates go out in one transfer.
    std::size_t const n = BlockTraits<B>::values;
    std::size_t total = 0;
    for (B const* b = this->m_data.GetFirstBlock(); b != nullptr; b = b->next)
        total += BlockTraits<B>::Size(*b) * n;
    std::vector<int> stored(total);
    std::vector<BlockOnDisk> records;
    // Writing starts at the file's current place, which has to be m_position for these positions
    // to hold. For points with m_position at 1000, the first block starts at 1000 + 6 + 4 = 1010;
    // if it has 5 points, the second starts at 1010 + 5 * 2 * 4 = 1050.
    long long const first =
        this->m_position + static_cast<long long>(std::char_traits<char>::length(BlockTraits<B>::header) + 4);
    std::size_t at = 0;
    bool fits = true;
    std::int64_t v[4];
    for (B const* b = this->m_data.GetFirstBlock(); b != nullptr; b = b->next)
    {
        BlockOnDisk record;
        CountOf(record.info) = BlockTraits<B>::Size(*b);
        record.info.typeInfo = b->GetTypeInfo();
        record.position = first + static_cast<long long>(at * sizeof(int));
        for (std::uint64_t j = 0; j < BlockTraits<B>::Size(*b); ++j)
        {
            BlockTraits<B>::Get(*b, j, v);
            for (std::size_t k = 0; k < n; ++k)
            {
                fits = fits && DiskRecordIO::FitsInt32(v[k]);
                stored[at++] = static_cast<int>(v[k]);
            }
            for (std::size_t k = 0; k < n; k += 2)
                record.info.extent.Add(v[k], v[k + 1]);
        }
        records.push_back(record);
    }
    // The cut-off values gathered after a misfit are thrown away here; the old records stay as
    // they were.
    if (!fits)
        return false;
    MFile& file = this->m_file->GetFile();
    DiskRecordIO::WriteHeader(file, BlockTraits<B>::header, this->m_owner->GetZArea().z);
    DiskRecordIO::WriteInts(file, stored);
    // Written through to the file while the layer is still in memory, so a failed write keeps it.
    if (!file.FLUSH())
        throw std::runtime_error("Could not write to the temporary slice file");
    // The coordinates just written come from memory, where _OnTransform applies each
    // transformation directly, so the new records start afresh.
    m_disk.Reset();
    m_disk.records.swap(records);
    return true;
}

TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::_ReadDataFromDisk()
{
    // The file has to stand at the start of the record, since the header is skipped from the
    // current place.
    MFile& file = this->m_file->GetFile();
    DiskRecordIO::SkipHeader(file, BlockTraits<B>::header);
    // Drops the cached block pointers as well. If the read below throws, the layer in memory is
    // left empty.
    _ClearData();
    std::size_t const n = BlockTraits<B>::values;
    std::unique_ptr<int[]> const stored = DiskRecordIO::ReadElements(file, m_disk.records, StoredValues<BlockOnDisk, B>);
    // Without pending transformations the stored integers are the coordinates, and the call per
    // point is saved.
    bool const plain = m_disk.pending.GetVector().empty();
    int const* at = stored.get();
    std::int64_t v[4];
    for (auto const& record : m_disk.records)
    {
        B* b = this->m_data.CreateNewBlock();
        this->m_data.AppendBlock(b);
        b->SetTypeInfo(record.info.typeInfo);
        BlockTraits<B>::Resize(*b, CountOf(record.info));
        // The pointer at is not reset between blocks, because the values were read in record
        // order, one block after another; an empty block takes none.
        for (std::uint64_t j = 0; j < CountOf(record.info); ++j, at += n)
        {
            for (std::size_t k = 0; k < n; k += 2)
            {
                v[k] = at[k];
                v[k + 1] = at[k + 1];
                if (!plain)
                    DiskRecordIO::Restore(m_disk.pending, at[k], at[k + 1], v[k], v[k + 1]);
            }
            BlockTraits<B>::Set(*b, j, v);
        }
    }
}

// Tells whether the disk copy would give back exactly the blocks in memory. A failed seek or read
// counts as a no rather than an error.
TREV_BLOCKS_TEMPLATE bool TREV_BLOCKS::_DoubleCheckDiskValidity() const
{
    if (!this->m_file)
        return false;
    try
    {
        this->m_file->InitForReading(this->m_position);
        MFile& file = this->m_file->GetFile();
        DiskRecordIO::SkipHeader(file, BlockTraits<B>::header);
        // Equal numbers of blocks let record i stand for block i below.
        if (m_disk.records.size() != this->m_data.GetNumBlocks())
            return false;
        std::size_t const n = BlockTraits<B>::values;
        bool const plain = m_disk.pending.GetVector().empty();
        std::vector<int> stored;
        std::int64_t v[4], w[4];
        std::size_t i = 0;
        // Block by block, so that a changed layer is usually told apart after a short read.
        for (B const* b = this->m_data.GetFirstBlock(); b != nullptr; b = b->next, ++i)
        {
            auto const& r = m_disk.records[i];
            if (!(r.info.typeInfo == b->GetTypeInfo()) || CountOf(r.info) != BlockTraits<B>::Size(*b))
                return false;
            if (CountOf(r.info) == 0)
                continue;
            DiskRecordIO::Seek(file, r.position);
            DiskRecordIO::ReadInts(file, stored, CountOf(r.info) * n);
            int const* at = stored.data();
            for (std::uint64_t j = 0; j < CountOf(r.info); ++j, at += n)
            {
                BlockTraits<B>::Get(*b, j, v);
                for (std::size_t k = 0; k < n; k += 2)
                {
                    w[k] = at[k];
                    w[k + 1] = at[k + 1];
                    // The layer in memory is already transformed, so the stored values have to be
                    // brought to the same state before they are compared.
                    if (!plain)
                        DiskRecordIO::Restore(m_disk.pending, at[k], at[k + 1], w[k], w[k + 1]);
                    if (v[k] != w[k] || v[k + 1] != w[k + 1])
                        return false;
                }
            }
        }
        return true;
    }
    catch (std::exception const&)
    {
        return false;
    }
}

TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::_OnSetData(L& layer, bool move)
{
    // _ClearData rather than a plain clear, so that no cached pointer to an old block is left.
    _ClearData();
    this->m_data.Add(layer, move);
}

TREV_BLOCKS_TEMPLATE void TREV_BLOCKS::_OnTransform(M2DSliceUtilities::iTransformation const& t)
{
    this->m_owner->InvalidateXYArea();
    if (this->m_dataValid)
        M2DSliceUtilities::Transform(this->m_data, t, M2DSliceUtilities::TransformOptions());
    if (this->m_diskValid)
    {
        // The file is not rewritten: after a shift by 10, a stored 5 stays 5 and is restored as
        // 15.
        m_disk.pending.AddTransformation(t);
        try
        {
            this->m_file->InitForReading(this->m_position);
            // The extents are worked out from all stored points, because the box of the
            // transformed points cannot in general be had from the old box, for instance after a
            // rotation.
            std::unique_ptr<int[]> const stored =
                DiskRecordIO::ReadElements(this->m_file->GetFile(), m_disk.records, StoredValues<BlockOnDisk, B>);
            int const* at = stored.get();
            for (auto& r : m_disk.records)
            {
                r.info.extent.Reset();
                for (std::uint64_t k = 0; k < CountOf(r.info) * BlockTraits<B>::values; k += 2, at += 2)
                {
                    std::int64_t x, y;
                    // Applies the whole pending list and not just t, because the stored integers
                    // contain none of it.
                    DiskRecordIO::Restore(m_disk.pending, at[0], at[1], x, y);
                    r.info.extent.Add(x, y);
                }
            }
        }
        catch (std::exception const& e)
        {
            M2DSliceLogDiskCacheFailure(e.what());
        }
    }
}

// The member templates are defined in this source file, so the two kinds in use are instantiated
// explicitly here.
template class M2DSliceComponentBlocks<M2DSliceVectorLayer, M2DSliceVectorBlock, M2DSliceBaseInfoVectorBlock,
                                       M2DSliceBaseInfoVectors>;
template class M2DSliceComponentBlocks<M2DSlicePointLayer, M2DSlicePointBlock, M2DSliceBaseInfoPointBlock,
                                       M2DSliceBaseInfoPoints>;

void M2DSliceComponentVectors::GetVector(std::uint64_t i, std::uint64_t j, std::int64_t& x1, std::int64_t& y1,
                                         std::int64_t& x2, std::int64_t& y2) const
{
    std::int64_t v[4];
    // The order x1, y1, x2, y2 is shared by BlockTraits, the disk record and PushVector.
    _GetItem(i, j, v);
    x1 = v[0], y1 = v[1], x2 = v[2], y2 = v[3];
}

void M2DSliceComponentVectors::PushVector(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    std::int64_t const v[4] = {x1, y1, x2, y2};
    _PushItem(v);
}

void M2DSliceComponentPoints::GetPoint(std::uint64_t i, std::uint64_t j, std::int64_t& x, std::int64_t& y) const
{
    std::int64_t v[2];
    _GetItem(i, j, v);
    x = v[0], y = v[1];
}

void M2DSliceComponentPoints::PushPoint(std::int64_t x, std::int64_t y)
{
    std::int64_t const v[2] = {x, y};
    // Needs a block pushed before it; the point goes to the end of the last one.
    _PushItem(v);
}
