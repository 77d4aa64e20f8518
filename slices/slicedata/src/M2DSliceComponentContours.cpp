#include "slices/slicedata/M2DSlice.h"

#include "ContourTeam.h"
#include "DiskRecordIO.h"

#include "common/logging/Logging.h"
#include "triangles/data/mesh/MeshWorkers.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#if defined(__x86_64__)
#include <immintrin.h>
#endif


namespace
{
char const kHeader[] = "Contours";

// Points lie one after another in their pool's blocks, and the blocks of a layer mostly follow each
// other in memory: asking for the memory some points ahead of a walk keeps it from waiting at the start
// of every block. (A prefetch never faults, wherever it points.)
constexpr std::uintptr_t kPrefetchAhead = 40 * sizeof(M2DSliceContourPoint);
template <int ForWriting> inline void PrefetchAhead(void const* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(reinterpret_cast<void const*>(reinterpret_cast<std::uintptr_t>(p) + kPrefetchAhead),
                       ForWriting);
#else
    (void)p;
#endif
}

void CheckIndex(std::uint64_t i, std::uint64_t n, char const* what)
{
    if (i >= n)
        throw std::out_of_range(std::string(what) + " index " + std::to_string(i) + " out of range (" +
                                std::to_string(n) + ")");
}

void ContourExtent(M2DSliceContour const& c, M2DSliceXYArea& area)
{
    area.Reset();
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t k = 0; k < c.GetNumPoints(); ++k, p = p->next)
        area.Add(p->x, p->y);
}
} // namespace

void M2DSliceLogDiskCacheFailure(char const* what)
{
    TrevSDK::Common::Logging::GetLogger("slices.slicedata")
        .Warning(TrevSDK::Common::Logging::LogMessage("the layer stays in memory: ") << what);
}

void M2DSliceComponentContours::_ValidateCachedData() const
{
    if (m_cache.valid)
        return;
    m_cache.contours.clear();
    for (M2DSliceContour* c = m_data.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        m_cache.contours.push_back(c);
    m_cache.cursor = nullptr;
    m_cache.valid = true;
}

M2DSliceContour* M2DSliceComponentContours::_Contour(std::uint64_t i) const
{
    _ValidateCachedData();
    CheckIndex(i, m_cache.contours.size(), "contour");
    return m_cache.contours[i];
}

M2DSliceComponentContours::ContourOnDisk const& M2DSliceComponentContours::_Record(std::uint64_t i) const
{
    CheckIndex(i, m_disk.records.size(), "contour");
    return m_disk.records[i];
}

std::uint64_t M2DSliceComponentContours::GetNumContours() const
{
    return m_dataValid ? m_data.GetNumContours() : m_disk.records.size();
}

bool M2DSliceComponentContours::GetIsClosed() const
{
    if (m_dataValid)
        return m_data.GetIsClosed();
    for (auto const& r : m_disk.records)
        if (!r.info.closed)
            return false;
    return true;
}

std::uint64_t M2DSliceComponentContours::GetNumPoints(std::uint64_t i) const
{
    return m_diskValid ? _Record(i).info.numPoints : _Contour(i)->GetNumPoints();
}
bool M2DSliceComponentContours::GetIsClosed(std::uint64_t i) const
{
    return m_diskValid ? _Record(i).info.closed : _Contour(i)->IsClosed();
}
bool M2DSliceComponentContours::GetIsOuter(std::uint64_t i) const
{
    return m_diskValid ? _Record(i).info.outer : _Contour(i)->IsOuter();
}
M2DSliceVectorTypeInfo const& M2DSliceComponentContours::GetTypeInfo(std::uint64_t i) const
{
    return m_diskValid ? _Record(i).info.typeInfo : _Contour(i)->GetTypeInfo();
}
M2DSliceVectorTypeInfo& M2DSliceComponentContours::GetTypeInfo(std::uint64_t i)
{
    if (m_diskValid)
    {
        CheckIndex(i, m_disk.records.size(), "contour");
        m_dataValid = false;
        return m_disk.records[i].info.typeInfo;
    }
    return _Contour(i)->GetTypeInfo();
}
void M2DSliceComponentContours::GetBoundingBox(std::uint64_t i, M2DSliceXYArea& area) const
{
    if (m_diskValid)
        area = _Record(i).info.extent;
    else
        ContourExtent(*_Contour(i), area);
}
void M2DSliceComponentContours::GetBaseInfo(std::uint64_t i, M2DSliceBaseInfoContour& info) const
{
    if (m_diskValid)
    {
        info = _Record(i).info;
        return;
    }
    M2DSliceContour const* c = _Contour(i);
    info.outer = c->IsOuter();
    info.closed = c->IsClosed();
    info.numPoints = c->GetNumPoints();
    info.typeInfo = c->GetTypeInfo();
    ContourExtent(*c, info.extent);
}
void M2DSliceComponentContours::GetBaseInfo(M2DSliceBaseInfoBorder& info) const
{
    info.extent.Reset();
    info.contours.clear();
    if (m_dataValid)
        for (M2DSliceContour const* c = m_data.GetFirstContour(); c != nullptr; c = c->GetNextContour())
        {
            M2DSliceBaseInfoContour one;
            one.outer = c->IsOuter();
            one.closed = c->IsClosed();
            one.numPoints = c->GetNumPoints();
            one.typeInfo = c->GetTypeInfo();
            ContourExtent(*c, one.extent);
            info.contours.push_back(one);
        }
    else
        for (auto const& r : m_disk.records)
            info.contours.push_back(r.info);
    for (auto const& c : info.contours)
        info.extent.Add(c.extent);
}

void M2DSliceComponentContours::SetIsClosed(std::uint64_t i, bool closed)
{
    if (m_diskValid)
    {
        CheckIndex(i, m_disk.records.size(), "contour");
        m_disk.records[i].info.closed = closed;
    }
    if (m_dataValid)
        _Contour(i)->SetClosed(closed);
}
void M2DSliceComponentContours::SetIsOuter(std::uint64_t i, bool outer)
{
    if (m_diskValid)
    {
        CheckIndex(i, m_disk.records.size(), "contour");
        m_disk.records[i].info.outer = outer;
    }
    if (m_dataValid)
        _Contour(i)->SetOuter(outer);
}
void M2DSliceComponentContours::SetTypeInfo(std::uint64_t i, M2DSliceVectorTypeInfo const& info)
{
    if (m_diskValid)
    {
        CheckIndex(i, m_disk.records.size(), "contour");
        m_disk.records[i].info.typeInfo = info;
    }
    if (m_dataValid)
        _Contour(i)->SetTypeInfo(info);
}

void M2DSliceComponentContours::GetContourPoint(std::uint64_t i, std::uint64_t j, std::int64_t& x,
                                                std::int64_t& y) const
{
    if (m_dataValid)
    {
        M2DSliceContour const* c = _Contour(i);
        CheckIndex(j, c->GetNumPoints(), "contour point");
        M2DSliceContourPoint const* p;
        if (m_cache.cursor != nullptr && m_cache.cursorContour == i && m_cache.cursorIndex + 1 == j)
            p = m_cache.cursor->next;
        else
        {
            p = c->GetFirstPoint();
            for (std::uint64_t k = 0; k < j; ++k)
                p = p->next;
        }
        m_cache.cursor = p;
        m_cache.cursorContour = i;
        m_cache.cursorIndex = j;
        x = p->x;
        y = p->y;
        return;
    }
    if (!m_diskValid || !m_file)
        throw std::runtime_error("the contours are neither in memory nor on disk");
    ContourOnDisk const& r = _Record(i);
    CheckIndex(j, r.info.numPoints, "contour point");
    m_file->InitForReading(r.position + static_cast<long long>(j) * 8);
    std::vector<int> values;
    DiskRecordIO::ReadInts(m_file->GetFile(), values, 2);
    DiskRecordIO::Restore(m_disk.pending, values[0], values[1], x, y);
}

void M2DSliceComponentContours::InitForOnDiskCaching(boost::shared_ptr<M2DSliceTempFile> file)
{
    m_file = file;
    m_position = m_file->InitForWriting();
    m_dataValid = false;
    m_diskValid = true;
    m_disk.Reset();
    DiskRecordIO::WriteHeader(m_file->GetFile(), kHeader, m_owner->GetZArea().z);
}

std::uint64_t M2DSliceComponentContours::PushContour()
{
    ContourOnDisk record;
    record.position = m_file->GetFile().TELL();
    m_disk.records.push_back(record);
    return m_disk.records.size() - 1;
}

void M2DSliceComponentContours::PushContourPoint(std::int64_t x, std::int64_t y)
{
    if (m_disk.records.empty())
        throw std::logic_error("PushContourPoint before PushContour");
    if (!DiskRecordIO::FitsInt32(x) || !DiskRecordIO::FitsInt32(y))
        throw std::range_error("a contour point does not fit the 32-bit disk record");
    int const stored[2] = {static_cast<int>(x), static_cast<int>(y)};
    DiskRecordIO::WriteInts(m_file->GetFile(), stored, 2);
    auto& info = m_disk.records.back().info;
    info.extent.Add(x, y);
    ++info.numPoints;
}

bool M2DSliceComponentContours::_IsDataEmpty() const { return m_data.GetNumContours() == 0; }

void M2DSliceComponentContours::_ClearData()
{
    m_data.Clear();
    m_cache = CachedData();
}

namespace
{
std::size_t StoredValues(M2DSliceComponentContours::ContourOnDisk const& r) { return 2 * r.info.numPoints; }

// The coordinates of the record a thread writes, reads or compares.
DiskRecordIO::ValueBuffer& RecordValues()
{
    thread_local DiskRecordIO::ValueBuffer buffer;
    return buffer;
}

// The offsets of the contours' first values in a record of `records` (and the total at the end).
std::vector<std::uint64_t> RecordStarts(std::vector<M2DSliceComponentContours::ContourOnDisk> const& records)
{
    std::vector<std::uint64_t> starts;
    starts.reserve(records.size() + 1);
    std::uint64_t at = 0;
    for (auto const& r : records)
    {
        starts.push_back(at);
        at += r.info.numPoints;
    }
    starts.push_back(at);
    return starts;
}

// The points of contour c against its stored pairs v (through the pending transformations).
bool SamePoints(M2DSliceContour const& c, int const* v, M2DSliceUtilities::TransformationVector const& pending)
{
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    std::uint64_t const n = c.GetNumPoints();
    if (pending.GetVector().empty())
    {
        // Compared in runs without a branch per point; a run with a difference ends the walk.
        constexpr std::uint64_t kRun = 64;
        for (std::uint64_t k = 0; k < n;)
        {
            std::uint64_t const end = std::min(n, k + kRun);
            bool same = true;
            for (; k < end; ++k, p = p->next, v += 2)
            {
                PrefetchAhead<0>(p);
                same &= (p->x == v[0]) & (p->y == v[1]);
            }
            if (!same)
                return false;
        }
        return true;
    }
    for (std::uint64_t k = 0; k < n; ++k, p = p->next, v += 2)
    {
        std::int64_t x, y;
        DiskRecordIO::Restore(pending, v[0], v[1], x, y);
        if (x != p->x || y != p->y)
            return false;
    }
    return true;
}

// A layer's per-contour work is shared among threads once it has this many points per thread.
constexpr std::size_t kPointsPerThread = 2048;

// The threads for the per-contour work of a layer of `contours` contours and `points` points.
unsigned ThreadsFor(std::size_t contours, std::uint64_t points)
{
    if (contours < 2 || points < 2 * kPointsPerThread)
        return 1;
    return static_cast<unsigned>(std::min<std::size_t>(
        contours, TrevSDK::Triangles::Data::WorkerThreadCount(static_cast<std::size_t>(points), kPointsPerThread)));
}

// Contour c's points into v (its stored pairs) and its extent into `extent`; false when a coordinate does not
// fit 32 bits (v then holds their truncations).
bool GatherPoints(M2DSliceContour const& c, int* v, M2DSliceXYArea& extent)
{
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    std::uint64_t const n = c.GetNumPoints();
    extent.Reset();
    if (n == 0)
        return true;
    std::int64_t minX = p->x, maxX = p->x, minY = p->y, maxY = p->y;
    for (std::uint64_t k = 0; k < n; ++k, p = p->next, v += 2)
    {
        PrefetchAhead<0>(p);
        std::int64_t const x = p->x, y = p->y;
        v[0] = static_cast<int>(x);
        v[1] = static_cast<int>(y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    extent.Add(minX, minY);
    extent.Add(maxX, maxY);
    return DiskRecordIO::FitsInt32(minX) && DiskRecordIO::FitsInt32(maxX) && DiskRecordIO::FitsInt32(minY) &&
           DiskRecordIO::FitsInt32(maxY);
}

// Gives the empty contour c its n stored pairs v as a ring of points made in place in the runs its pool
// hands out (the pool holds no other points), through the pending transformations. Throws std::bad_alloc
// when the pool cannot grow; c then holds the points made so far.
void FillContour(M2DSliceContour& c, std::uint64_t n, int const* v, M2DSliceUtilities::TransformationVector const& pending)
{
    bool const plain = pending.GetVector().empty();
    c._FillFromPool(n, [&](void* at, M2DSliceContourPoint* prev) {
        std::int64_t x = v[0], y = v[1];
        if (!plain)
            DiskRecordIO::Restore(pending, v[0], v[1], x, y);
        v += 2;
        PrefetchAhead<1>(at);
        return ::new (at) M2DSliceContourPoint{x, y, nullptr, 0, nullptr, prev, false};
    });
}

// Points taken from a pool unmade, lying one after another.
struct PointRun
{
    M2DSliceContourPoint* first;
    std::uint64_t count;
};

// Writes a point that nothing reads soon (it is one of a layer read back): on x86-64 past the caches,
// which spares reading every line of it from memory before it is written. The caller ends its points
// with FinishStreamedPoints before another thread may read them.
inline void StreamPoint(M2DSliceContourPoint* p, std::int64_t x, std::int64_t y, M2DSliceContourPoint* next,
                        M2DSliceContourPoint* prev)
{
#if defined(__x86_64__)
    static_assert(sizeof(M2DSliceContourPoint) == 7 * sizeof(long long) && offsetof(M2DSliceContourPoint, x) == 0 &&
                      offsetof(M2DSliceContourPoint, y) == 8 && offsetof(M2DSliceContourPoint, data) == 16 &&
                      offsetof(M2DSliceContourPoint, value) == 24 && offsetof(M2DSliceContourPoint, next) == 32 &&
                      offsetof(M2DSliceContourPoint, prev) == 40 && offsetof(M2DSliceContourPoint, free) == 48,
                  "the point's words as written below");
    auto* w = reinterpret_cast<long long*>(p);
    _mm_stream_si64(w, x);
    _mm_stream_si64(w + 1, y);
    _mm_stream_si64(w + 2, 0); // data
    _mm_stream_si64(w + 3, 0); // value
    _mm_stream_si64(w + 4, reinterpret_cast<long long>(next));
    _mm_stream_si64(w + 5, reinterpret_cast<long long>(prev));
    _mm_stream_si64(w + 6, 0); // not free
#else
    ::new (static_cast<void*>(p)) M2DSliceContourPoint{x, y, nullptr, 0, next, prev, false};
#endif
}

inline void FinishStreamedPoints()
{
#if defined(__x86_64__)
    _mm_sfence();
#endif
}

// Gives the empty contour c its n stored pairs v as a ring of points made in place in the runs
// [runs, runsEnd) taken before (together exactly n points), through the pending transformations. Each
// point is written once with all its fields, so that contours of one pool can be filled on several
// threads at once.
void FillContourFromRuns(M2DSliceContour& c, std::uint64_t n, PointRun const* runs, PointRun const* runsEnd,
                         int const* v, M2DSliceUtilities::TransformationVector const& pending)
{
    if (n == 0)
        return; // the contour is new, so empty already
    bool const plain = pending.GetVector().empty();
    M2DSliceContourPoint* const first = runs->first;
    M2DSliceContourPoint* prev = (runsEnd - 1)->first + ((runsEnd - 1)->count - 1);
    for (PointRun const* r = runs; r != runsEnd; ++r)
    {
        M2DSliceContourPoint* const after = r + 1 != runsEnd ? (r + 1)->first : first;
        M2DSliceContourPoint* p = r->first;
        for (std::uint64_t k = 0; k < r->count; ++k, ++p, v += 2)
        {
            std::int64_t x = v[0], y = v[1];
            if (!plain)
                DiskRecordIO::Restore(pending, v[0], v[1], x, y);
            StreamPoint(p, x, y, k + 1 < r->count ? p + 1 : after, prev);
            prev = p;
        }
    }
    FinishStreamedPoints();
    c._AdoptRing(first, n);
}

// A large record is followed by zeros up to the next page boundary of the file (MFile::PageBytes), so
// that its write ends on a whole page (and the next record starts on one). The records keep their own
// positions, so nothing reads the zeros. Small records follow each other as they are.
constexpr std::size_t kPadFrom = 64 * 1024;

std::size_t PaddingToPage(long long position, std::size_t bytes)
{
    if (bytes < kPadFrom || position < 0)
        return 0;
    std::size_t const end = (static_cast<std::size_t>(position) + bytes) % MFile::PageBytes;
    return end == 0 ? 0 : MFile::PageBytes - end;
}

// The threads for reading or comparing a large layer's record in pieces at their places in the file (the
// pieces are read as they lie, so the file keeps the machine's byte order): 1 for a small layer.
unsigned PieceThreads(ContourTeam& team, MFile const& file, std::size_t contours, std::uint64_t points)
{
    return file.GET_FILESWAP() == MSwap::SWAP_LITTLE ? team.Threads(ThreadsFor(contours, points)) : 1;
}

// A large layer's contours in the pieces that the team deals out among `threads` threads: about as many
// pieces as threads, so that each thread mostly reads and walks one run of the record; runs of consecutive
// contours of at least the threads' share of the points each (the last one may have fewer), given by
// their first contours and then the number of contours (`starts` as RecordStarts gives them).
std::vector<std::size_t> PiecesFor(std::vector<std::uint64_t> const& starts, unsigned threads)
{
    std::uint64_t const points = std::max<std::uint64_t>(1, (starts.back() + threads - 1) / threads);
    std::size_t const n = starts.size() - 1;
    std::vector<std::size_t> pieces;
    pieces.reserve(n + 1);
    pieces.push_back(0);
    for (std::size_t i = 1; i < n; ++i)
        if (starts[i] - starts[pieces.back()] >= points)
            pieces.push_back(i);
    pieces.push_back(n);
    return pieces;
}
} // namespace

bool M2DSliceComponentContours::_WriteDataToDisk()
{
    // The whole record is gathered first (into the thread's kept buffer), contour by contour at the
    // offsets of their point counts (a large layer's contours on several threads): a coordinate outside
    // 32 bits leaves the file untouched, and the coordinates go out in one transfer.
    std::vector<M2DSliceContour const*> contours;
    std::vector<ContourOnDisk> records;
    std::vector<std::size_t> starts;
    contours.reserve(m_data.GetNumContours());
    records.reserve(m_data.GetNumContours());
    starts.reserve(m_data.GetNumContours());
    long long const first = m_position + static_cast<long long>(sizeof(kHeader) - 1 + 4);
    std::size_t total = 0;
    for (M2DSliceContour const* c = m_data.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        ContourOnDisk record;
        record.info.outer = c->IsOuter();
        record.info.closed = c->IsClosed();
        record.info.numPoints = c->GetNumPoints();
        record.info.typeInfo = c->GetTypeInfo();
        record.position = first + static_cast<long long>(total * sizeof(int));
        records.push_back(record);
        contours.push_back(c);
        starts.push_back(total);
        total += 2 * c->GetNumPoints();
    }
    // Room for the header before the coordinates, so that the record can go out in one piece.
    constexpr std::size_t kHeaderInts = (sizeof(kHeader) - 1 + 4) / sizeof(int);
    static_assert(kHeaderInts * sizeof(int) == sizeof(kHeader) - 1 + 4, "the header is a whole number of values");
    MFile& file = m_file->GetFile();
    bool const asStored = file.GET_FILESWAP() == MSwap::SWAP_LITTLE;
    std::size_t const padding = asStored ? PaddingToPage(m_position, (kHeaderInts + total) * sizeof(int)) : 0;
    int* const stored = RecordValues().Get(kHeaderInts + total + (padding + sizeof(int) - 1) / sizeof(int));
    int* const values = stored + kHeaderInts;
    std::atomic<bool> fits{true};
    ContourTeam& team = ContourTeam::OfThisThread();
    team.ForEach(team.Threads(ThreadsFor(contours.size(), total / 2)), contours.size(), [&](std::size_t i) {
        if (!GatherPoints(*contours[i], values + starts[i], records[i].info.extent))
            fits.store(false, std::memory_order_relaxed);
    });
    if (!fits.load(std::memory_order_relaxed))
        return false;
    if (asStored)
    {
        // The file keeps the machine's byte order: header and coordinates are written as they lie, in one
        // transfer (a large one goes straight to the file instead of through its buffer).
        std::uint32_t const z = static_cast<std::uint32_t>(static_cast<std::uint64_t>(m_owner->GetZArea().z));
        std::memcpy(stored, kHeader, sizeof(kHeader) - 1);
        std::memcpy(stored + kHeaderInts - 1, &z, sizeof(z));
        std::memset(values + total, 0, padding);
        unsigned long const bytes = static_cast<unsigned long>((kHeaderInts + total) * sizeof(int) + padding);
        if (file.WRITE(reinterpret_cast<unsigned char const*>(stored), bytes) != bytes)
            throw std::runtime_error("Could not write to the temporary slice file");
    }
    else
    {
        DiskRecordIO::WriteHeader(file, kHeader, m_owner->GetZArea().z);
        DiskRecordIO::WriteInts(file, values, total);
    }
    // Written through to the file while the layer is still in memory, so a failed write keeps it.
    if (!file.FLUSH())
        throw std::runtime_error("Could not write to the temporary slice file");
    m_disk.Reset();
    m_disk.records.swap(records);
    return true;
}

void M2DSliceComponentContours::_ReadDataFromDisk()
{
    MFile& file = m_file->GetFile();
    _ClearData();
    std::vector<std::uint64_t> const starts = RecordStarts(m_disk.records);
    M2DSliceUtilities::TransformationVector const& pending = m_disk.pending;
    M2DSliceContourPointPool* pool = m_data.GetPointPool().get();
    bool const poolEmpty = pool != nullptr && pool->GetLiveCount() == 0;
    ContourTeam& team = ContourTeam::OfThisThread();
    unsigned const threads = poolEmpty ? PieceThreads(team, file, m_disk.records.size(), starts.back()) : 1;
    // A contour of the layer as its record describes it, not linked yet.
    auto const makeContour = [this](ContourOnDisk const& record) {
        M2DSliceContour* c = m_data.CreateNewContour(record.info.typeInfo);
        c->SetOuter(record.info.outer);
        c->SetClosed(record.info.closed);
        return c;
    };
    if (threads > 1)
    {
        // A large layer: the runs of every contour are taken here (from blocks that this thread does not
        // touch), then the pieces of the record are read, their contours made and filled on the team's
        // threads, each thread reading its own piece; the contours are linked in order at the end.
        std::vector<M2DSliceContour*> contours(m_disk.records.size(), nullptr);
        try
        {
            pool->Reserve(starts.back());
            std::vector<PointRun> runs;
            std::vector<std::size_t> firstRun;
            // A contour's runs are the blocks it touches.
            runs.reserve(2 * contours.size() + starts.back() / pool->GetElementsPerBlock());
            firstRun.reserve(contours.size() + 1);
            for (auto const& record : m_disk.records)
            {
                firstRun.push_back(runs.size());
                for (std::uint64_t made = 0; made < record.info.numPoints;)
                {
                    PointRun run{nullptr, 0};
                    run.count = pool->TakeRun(record.info.numPoints - made, run.first);
                    runs.push_back(run);
                    made += run.count;
                }
            }
            firstRun.push_back(runs.size());
            std::vector<std::size_t> const pieces = PiecesFor(starts, threads);
            team.ForEach(threads, pieces.size() - 1, [&](std::size_t j) {
                std::size_t const first = pieces[j], last = pieces[j + 1];
                int* const v = RecordValues().Get(2 * (starts[last] - starts[first]));
                DiskRecordIO::ReadElementsAt(file, m_disk.records, StoredValues, v, first, last);
                for (std::size_t i = first; i < last; ++i)
                {
                    contours[i] = makeContour(m_disk.records[i]);
                    FillContourFromRuns(*contours[i], m_disk.records[i].info.numPoints, runs.data() + firstRun[i],
                                        runs.data() + firstRun[i + 1], v + 2 * (starts[i] - starts[first]), pending);
                }
            });
        }
        catch (...)
        {
            // The pool holds this layer's points alone: those made and the runs taken unmade go back at
            // once, with the contours made.
            for (M2DSliceContour* c : contours)
                if (c != nullptr)
                {
                    c->_ForgetPoints();
                    delete c;
                }
            pool->ReleaseMemory(false);
            _ClearData();
            throw;
        }
        for (M2DSliceContour* c : contours)
            m_data.AppendContour(c);
        return;
    }
    DiskRecordIO::SkipHeader(file, kHeader);
    int* const values = RecordValues().Get(2 * starts.back());
    DiskRecordIO::ReadElementsInto(file, m_disk.records, StoredValues, values);
    std::vector<M2DSliceContour*> contours;
    contours.reserve(m_disk.records.size());
    for (auto const& record : m_disk.records)
    {
        contours.push_back(makeContour(record));
        m_data.AppendContour(contours.back());
    }
    if (!poolEmpty)
    {
        // The pool holds points of other contours: the points come through the contours.
        int const* v = values;
        for (std::size_t i = 0; i < contours.size(); ++i)
        {
            contours[i]->AppendPoints(m_disk.records[i].info.numPoints,
                                      [&pending, v](std::uint64_t k, M2DSliceContourPoint& p) {
                                          DiskRecordIO::Restore(pending, v[2 * k], v[2 * k + 1], p.x, p.y);
                                      });
            v += 2 * m_disk.records[i].info.numPoints;
        }
        return;
    }
    // The pool is empty: each point is made in place in one pass, its fields written once.
    for (std::size_t i = 0; i < contours.size(); ++i)
        FillContour(*contours[i], m_disk.records[i].info.numPoints, values + 2 * starts[i], pending);
}

bool M2DSliceComponentContours::_DoubleCheckDiskValidity() const
{
    if (!m_file)
        return false;
    if (m_disk.records.size() != m_data.GetNumContours())
        return false;
    // The kept info records are compared first; only a layer of the same shape has its coordinates read.
    std::size_t i = 0;
    for (M2DSliceContour const* c = m_data.GetFirstContour(); c != nullptr; c = c->GetNextContour(), ++i)
    {
        auto const& r = m_disk.records[i];
        if (r.info.outer != c->IsOuter() || r.info.closed != c->IsClosed() || !(r.info.typeInfo == c->GetTypeInfo()) ||
            r.info.numPoints != c->GetNumPoints())
            return false;
    }
    try
    {
        m_file->InitForReading(m_position);
        MFile& file = m_file->GetFile();
        std::vector<std::uint64_t> const starts = RecordStarts(m_disk.records);
        ContourTeam& team = ContourTeam::OfThisThread();
        unsigned const threads = PieceThreads(team, file, m_disk.records.size(), starts.back());
        if (threads <= 1)
        {
            // All coordinates in one transfer into the thread's kept buffer.
            DiskRecordIO::SkipHeader(file, kHeader);
            int* const values = RecordValues().Get(2 * starts.back());
            DiskRecordIO::ReadElementsInto(file, m_disk.records, StoredValues, values);
            int const* v = values;
            for (M2DSliceContour const* c = m_data.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            {
                if (!SamePoints(*c, v, m_disk.pending))
                    return false;
                v += 2 * c->GetNumPoints();
            }
            return true;
        }
        // A large layer: each of the team's threads reads a piece of the record and compares its contours;
        // a difference anywhere ends the comparing.
        std::vector<M2DSliceContour const*> contours;
        contours.reserve(m_disk.records.size());
        for (M2DSliceContour const* c = m_data.GetFirstContour(); c != nullptr; c = c->GetNextContour())
            contours.push_back(c);
        std::vector<std::size_t> const pieces = PiecesFor(starts, threads);
        std::atomic<bool> same{true};
        team.ForEach(threads, pieces.size() - 1, [&](std::size_t j) {
            if (!same.load(std::memory_order_relaxed))
                return;
            std::size_t const first = pieces[j], last = pieces[j + 1];
            int* const v = RecordValues().Get(2 * (starts[last] - starts[first]));
            DiskRecordIO::ReadElementsAt(file, m_disk.records, StoredValues, v, first, last);
            for (std::size_t k = first; k < last; ++k)
                if (!SamePoints(*contours[k], v + 2 * (starts[k] - starts[first]), m_disk.pending))
                {
                    same.store(false, std::memory_order_relaxed);
                    return;
                }
        });
        return same.load(std::memory_order_relaxed);
    }
    catch (std::exception const&)
    {
        return false; // an unreadable record is written again
    }
}

void M2DSliceComponentContours::_OnSetData(M2DSliceContourLayer& layer, bool move)
{
    _ClearData();
    m_data.Add(layer, move);
}

void M2DSliceComponentContours::_OnTransform(M2DSliceUtilities::iTransformation const& t)
{
    m_owner->InvalidateXYArea();
    if (m_dataValid)
    {
        M2DSliceUtilities::Transform(m_data, t, M2DSliceUtilities::TransformOptions());
        m_cache.cursor = nullptr;
    }
    if (m_diskValid)
    {
        m_disk.pending.AddTransformation(t);
        // The kept extents follow the pending transformations: read the record through them.
        try
        {
            m_file->InitForReading(m_position);
            int* const values = RecordValues().Get(DiskRecordIO::CountElementValues(m_disk.records, StoredValues));
            DiskRecordIO::ReadElementsInto(m_file->GetFile(), m_disk.records, StoredValues, values);
            int const* v = values;
            for (auto& r : m_disk.records)
            {
                r.info.extent.Reset();
                for (std::uint64_t k = 0; k < r.info.numPoints; ++k, v += 2)
                {
                    std::int64_t x, y;
                    DiskRecordIO::Restore(m_disk.pending, v[0], v[1], x, y);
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

void M2DSliceComponentBitmap::_OnTransform(M2DSliceUtilities::iTransformation const&) { m_owner->InvalidateXYArea(); }
