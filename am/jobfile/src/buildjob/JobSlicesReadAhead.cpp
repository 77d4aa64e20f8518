// Reading the layers of a job ahead on worker threads, for a caller that walks them in order.
//
// A worker takes each data block's record whole from its binary file (positioned reads, which do not
// disturb the reader's own use of the file) and parses it from memory into a slice of its own, through
// the same block reader as the calling thread. The job's blocks are not touched there: the worker keeps
// the item each block's read set. The calling thread then gives the blocks their items and runs the hooks
// in block order, and moves the geometry into the caller's slice. A hook that fails stops the layer at that
// block, as on one thread; a layer that does not parse there goes to the plain read on the calling thread,
// so results and messages are those of one thread.

#include "am/jobfile/buildjob/BinaryFile.h"
#include "am/jobfile/buildjob/JobSlices.h"

#include "common/threads/AllowedThreads.h"
#include "common/threads/PiecesInOrder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

namespace TrevAM
{
namespace BuildJob
{
namespace
{
// Layers after the current one below which threads cost more than they save.
constexpr std::size_t kLayersPerWorker = 4;
constexpr unsigned kMaxWorkers = 8;
// Layers a worker parses in one go (fewer hand-overs between the threads), and runs parsed ahead of the
// caller, per worker.
constexpr std::size_t kLayersPerRun = 4;
constexpr std::size_t kAheadPerWorker = 2;
// About how much memory the layers parsed ahead may take; a layer takes about twice its records' bytes.
constexpr std::uint64_t kAheadBytes = std::uint64_t(64) << 20;
constexpr std::uint64_t kBytesPerRecordByte = 2;
// The first read of a record: most blocks fit, larger ones take a second read for the rest.
constexpr std::size_t kFirstRead = 4096;
// A run reads the bytes its blocks lie in one read a file, up to this much for all its files together;
// the blocks of a file whose bytes do not fit are read one by one.
constexpr std::size_t kSpanBytes = std::size_t(4) << 20;

// How a read-ahead is laid out: layers per run, runs ahead of the caller and workers.
struct AheadPlan
{
    std::size_t layersPerRun = kLayersPerRun;
    std::size_t runsAhead = 0;
    unsigned workers = 0;
};

// The plan for `layers` layers whose binary files hold `recordBytes` bytes, on up to `workers` workers:
// what is held ahead stays within kAheadBytes, but at least one layer, and no more workers than runs.
AheadPlan PlanAhead(std::size_t layers, std::uint64_t recordBytes, unsigned workers)
{
    AheadPlan plan;
    std::uint64_t const perLayer =
        std::max<std::uint64_t>(1, kBytesPerRecordByte * recordBytes / std::max<std::size_t>(1, layers));
    if (perLayer * kLayersPerRun * 2 > kAheadBytes)
        plan.layersPerRun = 1;
    std::uint64_t const fit = kAheadBytes / (perLayer * plan.layersPerRun);
    plan.runsAhead = static_cast<std::size_t>(std::clamp<std::uint64_t>(fit, 1, kAheadPerWorker * workers));
    plan.workers = static_cast<unsigned>(std::min<std::size_t>(workers, plan.runsAhead));
    return plan;
}

// The contours, vector blocks and point blocks of a slice.
using Counts = std::array<std::uint64_t, 3>;

Counts CountsOf(M2DSlice const& slice)
{
    return {slice.GetBorder().GetNumContours(), slice.GetVectors().GetNumBlocks(),
            slice.GetPoints().GetNumBlocks()};
}

// One layer a worker parsed: its geometry, and per block the item its read set and the geometry made up
// to it.
struct AheadLayer
{
    std::unique_ptr<M2DSlice> slice;
    std::vector<M2DSliceConstDataItem> items;
    std::vector<Counts> made;
    bool ok = false;

    void Swap(AheadLayer& other) noexcept
    {
        slice.swap(other.slice);
        items.swap(other.items);
        made.swap(other.made);
        std::swap(ok, other.ok);
    }
};

// Consecutive layers a worker parsed.
struct AheadRun
{
    std::vector<AheadLayer> layers;
    void Swap(AheadRun& other) noexcept { layers.swap(other.layers); }
};

// Drops the geometry of `slice` after the first `keep`, last first.
void KeepFirst(M2DSlice& slice, Counts const& keep)
{
    {
        auto border = slice.GetBorderUpdate();
        M2DSliceContourLayer kept;
        for (std::uint64_t n = 0; n < keep[0]; ++n)
            kept.AppendContour(border->TakeFirstContour());
        border->Clear();
        border->Add(kept, true);
    }
    auto const trim = [](auto& blocks, std::uint64_t count) {
        while (blocks.GetNumBlocks() > count)
        {
            auto* last = blocks.GetLastBlock();
            blocks.UnlinkBlock(last);
            delete last;
        }
    };
    trim(*slice.GetVectorsUpdate(), keep[1]);
    trim(*slice.GetPointsUpdate(), keep[2]);
}

// The bytes of one binary file that a run's blocks lie in, read at once: [from, from + size) of the file,
// at `at` in the run's span buffer.
struct Span
{
    long long from = -1;
    long long last = -1; ///< the position of the run's last block in the file
    std::size_t at = 0;
    std::size_t size = 0;
};

// What a worker keeps from block to block: the run's spans, a record read apart and the file that reads
// them.
struct WorkerRoom
{
    std::vector<Span> spans;
    std::vector<unsigned char> spanBytes;
    std::vector<unsigned char> record;
    boost::shared_ptr<BinaryFile> memory = boost::shared_ptr<BinaryFile>(new BinaryFile());
};

std::uint32_t U32At(unsigned char const* at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

// The record of `block` (its tag 212 whole) for room.memory, from its file's span when that holds it,
// else read into room.record; false when it is not plainly one that fits into its file, which the calling
// thread then finds and reports.
bool TakeRecord(BinaryFile const& file, DataBlock const& block, Span const& span, WorkerRoom& room)
{
    long long const size = file._SharedReadSize();
    long long const pos = block.BinaryRef.Pos;
    if (size < 0 || pos < 0 || pos > size - 8)
        return false;
    // The bytes at hand from the record's start: in the span, or a first read of their own.
    unsigned char* head = nullptr;
    std::size_t held = 0;
    bool const inSpan =
        span.size > 0 && pos >= span.from && pos - span.from + 8 <= static_cast<long long>(span.size);
    if (inSpan)
    {
        head = room.spanBytes.data() + span.at + static_cast<std::size_t>(pos - span.from);
        held = span.size - static_cast<std::size_t>(pos - span.from);
    }
    else
    {
        held = static_cast<std::size_t>(std::min<long long>(size - pos, kFirstRead));
        room.record.resize(std::max(room.record.size(), held));
        if (file._ReadAt(pos, room.record.data(), held) != held)
            return false;
        head = room.record.data();
    }
    long long const whole = 8 + static_cast<long long>(U32At(head + 4));
    if (U32At(head) != eTagDataBlock || whole > size - pos)
        return false;
    std::size_t const bytes = static_cast<std::size_t>(whole);
    if (bytes <= held)
        return room.memory->OpenReadInMemory(head, bytes);
    // The rest of a longer record, after what a first read took, or all of it past the span's end.
    std::size_t const have = inSpan ? 0 : held;
    room.record.resize(std::max(room.record.size(), bytes));
    if (file._ReadAt(pos + static_cast<long long>(have), room.record.data() + have, bytes - have) !=
        bytes - have)
        return false;
    return room.memory->OpenReadInMemory(room.record.data(), bytes);
}
} // namespace

class JobSlicesRead::LayersAhead
{
public:
    LayersAhead(Job& job, std::size_t first, AheadPlan const& plan)
        : m_job(job), m_first(first), m_perRun(plan.layersPerRun), m_rooms(plan.workers),
          m_pieces((job.GetLayers().Layers.size() - first + m_perRun - 1) / m_perRun,
                   [this](unsigned worker, std::size_t run, AheadRun& piece) {
                       _MakeRun(m_rooms[worker], run, piece);
                   },
                   plan.runsAhead)
    {
    }

    bool Start() { return m_pieces.Start(static_cast<unsigned>(m_rooms.size())); }
    std::size_t First() const { return m_first; }
    /// Layer `index` as a worker left it (null when its run failed); layers are asked for in order, each
    /// once.
    AheadLayer* Take(std::size_t index)
    {
        std::size_t const run = (index - m_first) / m_perRun;
        if (m_held == nullptr || m_heldRun != run)
        {
            if (m_held != nullptr)
                m_pieces.GiveBack(m_heldRun);
            m_held = &m_pieces.Take(run, m_heldFailure);
            m_heldRun = run;
        }
        std::size_t const at = (index - m_first) % m_perRun;
        return m_heldFailure || at >= m_held->layers.size() ? nullptr : &m_held->layers[at];
    }

private:
    void _MakeRun(WorkerRoom& room, std::size_t run, AheadRun& piece)
    {
        std::size_t const first = m_first + run * m_perRun;
        std::size_t const count = std::min(m_perRun, m_job.GetLayers().Layers.size() - first);
        _ReadSpans(room, first, count);
        piece.layers.resize(count);
        for (std::size_t k = 0; k < count; ++k)
            _Make(room, first + k, piece.layers[k]);
    }

    // The bytes from each file's first block of the run to a first read past its last, in one read a
    // file while they fit into kSpanBytes together.
    void _ReadSpans(WorkerRoom& room, std::size_t first, std::size_t count)
    {
        auto const& files = m_job.GetBinaries();
        room.spans.assign(files.size(), Span());
        for (std::size_t l = first; l < first + count; ++l)
            for (DataBlock const& block : m_job.GetLayers().Layers[l]->DataBlocks)
            {
                std::int64_t const id = block.BinaryRef.FileID;
                long long const pos = block.BinaryRef.Pos;
                if (id < 0 || id >= static_cast<std::int64_t>(files.size()) || pos < 0)
                    continue;
                Span& span = room.spans[static_cast<std::size_t>(id)];
                span.from = span.from < 0 ? pos : std::min(span.from, pos);
                span.last = std::max(span.last, pos);
            }
        std::size_t used = 0;
        for (std::size_t id = 0; id < files.size(); ++id)
        {
            Span& span = room.spans[id];
            long long const size = files[id] ? files[id]->_SharedReadSize() : -1;
            if (span.from < 0 || size < 0 || span.from >= size)
                continue;
            long long const end = std::min(size, span.last + static_cast<long long>(kFirstRead));
            std::size_t const bytes = static_cast<std::size_t>(end - span.from);
            if (used + bytes > kSpanBytes)
                continue;
            if (room.spanBytes.size() < used + bytes)
                room.spanBytes.resize(used + bytes);
            if (files[id]->_ReadAt(span.from, room.spanBytes.data() + used, bytes) != bytes)
                continue;
            span.at = used;
            span.size = bytes;
            used += bytes;
        }
    }

    void _Make(WorkerRoom& room, std::size_t index, AheadLayer& piece)
    {
        piece.ok = false;
        piece.items.clear();
        piece.made.clear();
        piece.slice = std::make_unique<M2DSlice>();
        DataLayer const& layer = *m_job.GetLayers().Layers[index];
        auto const& files = m_job.GetBinaries();
        piece.items.reserve(layer.DataBlocks.size());
        piece.made.reserve(layer.DataBlocks.size());
        for (DataBlock const& block : layer.DataBlocks)
        {
            std::int64_t const id = block.BinaryRef.FileID;
            if (id < 0 || id >= static_cast<std::int64_t>(files.size()) ||
                !files[static_cast<std::size_t>(id)])
                return;
            if (!TakeRecord(*files[static_cast<std::size_t>(id)], block,
                            room.spans[static_cast<std::size_t>(id)], room))
                return;
            // A copy of the block at the record's place in memory: the job's own block stays as it is.
            DataBlock copy = block;
            copy.BinaryRef.Pos = 0;
            DataBlockBinaryRead reader(&copy, room.memory, *piece.slice);
            if (!reader.ReadBinaryBlock())
                return;
            piece.items.push_back(copy);
            piece.made.push_back(CountsOf(*piece.slice));
        }
        piece.ok = true;
    }

    Job& m_job;
    std::size_t const m_first;
    std::size_t const m_perRun;
    std::vector<WorkerRoom> m_rooms;
    // Last, so that its threads end before what they use goes.
    TrevSDK::Common::Threads::PiecesInOrder<AheadRun> m_pieces;
    AheadRun* m_held = nullptr; ///< the run of the layer taken last
    std::size_t m_heldRun = 0;
    std::exception_ptr m_heldFailure;
};

JobSlicesRead::JobSlicesRead(Job* job) : m_job(job) {}

JobSlicesRead::~JobSlicesRead()
{
    StopReadingAhead();
}

void JobSlicesRead::StopReadingAhead()
{
    m_ahead.reset();
}

bool JobSlicesRead::ReadLayerAt(std::size_t index, M2DSlice& slice)
{
    if (m_job == nullptr || index >= m_job->GetLayers().Layers.size())
        return false;
    bool const consecutive = index == m_next;
    m_next = index + 1;
    if (m_ahead && (!consecutive || index < m_ahead->First()))
        StopReadingAhead();
    if (m_ahead)
        switch (_TakeLayerAhead(index, slice))
        {
        case AheadResult::Read:
            return true;
        case AheadResult::Failed:
            return false;
        case AheadResult::NotParsed:
            return _ReadOneLayer(*m_job->GetLayers().Layers[index], slice);
        }
    if (consecutive)
    {
        // The layers after this one are read ahead while this one is read here.
        std::size_t const after = m_job->GetLayers().Layers.size() - index - 1;
        unsigned const workers =
            TrevSDK::Common::Threads::AllowedThreads(after, kLayersPerWorker, kMaxWorkers + 1) - 1;
        if (workers > 0)
        {
            std::uint64_t recordBytes = 0;
            for (auto const& file : m_job->GetBinaries())
                if (file)
                    recordBytes +=
                        static_cast<std::uint64_t>(std::max<long long>(0, file->_SharedReadSize()));
            m_ahead = std::make_unique<LayersAhead>(
                *m_job, index + 1, PlanAhead(m_job->GetLayers().Layers.size(), recordBytes, workers));
            if (!m_ahead->Start())
                StopReadingAhead();
        }
    }
    return _ReadOneLayer(*m_job->GetLayers().Layers[index], slice);
}

JobSlicesRead::AheadResult JobSlicesRead::_TakeLayerAhead(std::size_t index, M2DSlice& slice)
{
    AheadLayer* const got = m_ahead->Take(index);
    if (got == nullptr || !got->ok)
        return AheadResult::NotParsed;
    DataLayer& layer = *m_job->GetLayers().Layers[index];
    AheadResult result = AheadResult::Read;
    // Block by block, as one thread reads them: the block gets the item of the worker's geometry (which
    // keeps its place when moved below), then its hook runs.
    for (std::size_t k = 0; k < layer.DataBlocks.size(); ++k)
    {
        static_cast<M2DSliceConstDataItem&>(layer.DataBlocks[k]) = got->items[k];
        try
        {
            _UpdateDataBlock(layer.DataBlocks[k]);
        }
        catch (std::exception const& hook)
        {
            // As one thread stops there: the slice gets the geometry up to this block.
            m_error = hook.what();
            KeepFirst(*got->slice, got->made[k]);
            result = AheadResult::Failed;
            break;
        }
    }
    slice.GetZArea().z = layer.Z;
    slice.Add(*got->slice, true);
    return result;
}

} // namespace BuildJob
} // namespace TrevAM
