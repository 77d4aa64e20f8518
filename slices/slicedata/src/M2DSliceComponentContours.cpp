#include "slices/slicedata/M2DSlice.h"

#include "DiskRecordIO.h"

#include "common/logging/Logging.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>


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

// Gives the empty contour c its n stored pairs v as a ring of points made in place, run by run, from the
// runs its pool hands out unmade (the pool holds no other points), through the pending transformations.
// Throws std::bad_alloc when the pool cannot grow; c then holds the points made so far.
void FillContour(M2DSliceContour& c, M2DSliceContourPointPool& pool, std::uint64_t n, int const* v,
                 M2DSliceUtilities::TransformationVector const& pending)
{
    bool const plain = pending.GetVector().empty();
    M2DSliceContourPoint* first = nullptr;
    M2DSliceContourPoint* last = nullptr;
    std::uint64_t made = 0;
    auto const close = [&] {
        if (first != nullptr)
        {
            first->prev = last;
            last->next = first;
        }
        c._AdoptRing(first, made);
    };
    try
    {
        while (made < n)
        {
            M2DSliceContourPoint* run = nullptr;
            std::uint64_t const got = pool.TakeRun(n - made, run);
            for (std::uint64_t k = 0; k < got; ++k, v += 2)
            {
                std::int64_t x = v[0], y = v[1];
                if (!plain)
                    DiskRecordIO::Restore(pending, v[0], v[1], x, y);
                PrefetchAhead<1>(run + k);
                auto* p = ::new (static_cast<void*>(run + k))
                    M2DSliceContourPoint{x, y, nullptr, 0, nullptr, last, false};
                if (last == nullptr)
                    first = p;
                else
                    last->next = p;
                last = p;
            }
            made += got;
        }
    }
    catch (...)
    {
        close();
        throw;
    }
    close();
}
} // namespace

bool M2DSliceComponentContours::_WriteDataToDisk()
{
    // The whole record is gathered first (into the thread's kept buffer): a coordinate outside 32 bits
    // leaves the file untouched, and the coordinates go out in one transfer.
    std::size_t const total = 2 * m_data.GetNumPointsTotal();
    int* const values = RecordValues().Get(total);
    std::vector<ContourOnDisk> records;
    records.reserve(m_data.GetNumContours());
    long long const first = m_position + static_cast<long long>(sizeof(kHeader) - 1 + 4);
    std::size_t at = 0;
    bool fits = true;
    for (M2DSliceContour const* c = m_data.GetFirstContour(); c != nullptr; c = c->GetNextContour())
    {
        ContourOnDisk record;
        record.info.outer = c->IsOuter();
        record.info.closed = c->IsClosed();
        record.info.numPoints = c->GetNumPoints();
        record.info.typeInfo = c->GetTypeInfo();
        record.position = first + static_cast<long long>(at * sizeof(int));
        M2DSliceContourPoint const* p = c->GetFirstPoint();
        for (std::uint64_t k = 0; k < c->GetNumPoints(); ++k, p = p->next)
        {
            PrefetchAhead<0>(p);
            fits = fits && DiskRecordIO::FitsInt32(p->x) && DiskRecordIO::FitsInt32(p->y);
            values[at++] = static_cast<int>(p->x);
            values[at++] = static_cast<int>(p->y);
            record.info.extent.Add(p->x, p->y);
        }
        records.push_back(record);
    }
    if (!fits)
        return false;
    MFile& file = m_file->GetFile();
    DiskRecordIO::WriteHeader(file, kHeader, m_owner->GetZArea().z);
    DiskRecordIO::WriteInts(file, values, total);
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
    DiskRecordIO::SkipHeader(file, kHeader);
    _ClearData();
    std::vector<std::uint64_t> const starts = RecordStarts(m_disk.records);
    int* const values = RecordValues().Get(2 * starts.back());
    DiskRecordIO::ReadElementsInto(file, m_disk.records, StoredValues, values);
    std::vector<M2DSliceContour*> contours;
    contours.reserve(m_disk.records.size());
    for (auto const& record : m_disk.records)
    {
        M2DSliceContour* c = m_data.CreateNewContour();
        m_data.AppendContour(c);
        c->SetOuter(record.info.outer);
        c->SetClosed(record.info.closed);
        c->SetTypeInfo(record.info.typeInfo);
        contours.push_back(c);
    }
    M2DSliceUtilities::TransformationVector const& pending = m_disk.pending;
    M2DSliceContourPointPool* pool = m_data.GetPointPool().get();
    if (pool == nullptr || pool->GetLiveCount() != 0)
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
        FillContour(*contours[i], *pool, m_disk.records[i].info.numPoints, values + 2 * starts[i], pending);
}

bool M2DSliceComponentContours::_DoubleCheckDiskValidity() const
{
    if (!m_file)
        return false;
    if (m_disk.records.size() != m_data.GetNumContours())
        return false;
    // The kept info records are compared first; only a layer of the same shape has its coordinates read,
    // all in one transfer into the thread's kept buffer.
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
        DiskRecordIO::SkipHeader(file, kHeader);
        int* const values = RecordValues().Get(DiskRecordIO::CountElementValues(m_disk.records, StoredValues));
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
