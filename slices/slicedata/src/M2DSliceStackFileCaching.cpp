/*
 * Decides which slice data stays in memory and which is written to temporary files. The stack has
 * a strategy create its slices; an access loads the data, records the slice as in use and may push
 * others out to disk. The variants differ in their bookkeeping: lists by last use for each data
 * kind, one list by last use shared between stacks, or sets of slices within a height range. These
 * lists and sets hold raw pointers, so _OnRemoveSlice has to run before a slice is destroyed.
 */
#include "slices/slicedata/M2DSliceStackFileCaching.h"

#include "slices/slicedata/M2DSliceStack.h"

#include <algorithm>

namespace
{
// The component of a data kind (border 0, vectors 1, points 2, areas 3).
bool LoadKind(M2DSliceStackSlice* s, int kind)
{
    switch (kind)
    {
    case 0: return s->GetBorderComponent().ValidateData();
    case 1: return s->GetVectorsComponent().ValidateData();
    case 2: return s->GetPointsComponent().ValidateData();
    default: return s->GetAreasComponent().ValidateData();
    }
}
bool KindEmpty(M2DSliceStackSlice* s, int kind)
{
    switch (kind)
    {
    case 0: return s->GetBorderComponent().IsDataEmpty();
    case 1: return s->GetVectorsComponent().IsDataEmpty();
    case 2: return s->GetPointsComponent().IsDataEmpty();
    default: return s->GetAreasComponent().IsDataEmpty();
    }
}
// Takes the file handle by reference, so the component works with the caller's own handle and not
// with a copy.
bool WriteKind(M2DSliceStackSlice* s, int kind, boost::shared_ptr<M2DSliceTempFile>& file)
{
    switch (kind)
    {
    case 0: return s->GetBorderComponent().ValidateDiskState(file);
    case 1: return s->GetVectorsComponent().ValidateDiskState(file);
    case 2: return s->GetPointsComponent().ValidateDiskState(file);
    default: return s->GetAreasComponent().ValidateDiskState(file);
    }
}
void InitKindForDisk(M2DSliceStackSlice* s, int kind, boost::shared_ptr<M2DSliceTempFile> const& file)
{
    switch (kind)
    {
    case 0: s->GetBorderComponent().InitForOnDiskCaching(file); break;
    case 1: s->GetVectorsComponent().InitForOnDiskCaching(file); break;
    case 2: s->GetPointsComponent().InitForOnDiskCaching(file); break;
    default: s->GetAreasComponent().InitForOnDiskCaching(file); break;
    }
}

// Creates the file on first use and starts a new one once the old has grown past maxSize. With a
// maxSize of 100, a file of 100 is kept and one of 101 is replaced. Replacing drops just this
// share; the old file object lives on while others hold it.
boost::shared_ptr<M2DSliceTempFile>& ValidTempFile(boost::shared_ptr<M2DSliceTempFile>& file, unsigned long maxSize)
{
    if (!file)
        file.reset(new M2DSliceTempFile());
    long long const size = file->InitForWriting();
    // The sign is tested before the cast, as a negative size would turn into a huge unsigned
    // number and force a new file.
    if (size > 0 && static_cast<unsigned long long>(size) > maxSize)
        file.reset(new M2DSliceTempFile());
    return file;
}
} // namespace

// ---- multiple files ----

unsigned long M2DSliceStackCachingStrategyMultipleTempFiles::m_cache_size_borders_default = 10;
unsigned long M2DSliceStackCachingStrategyMultipleTempFiles::m_cache_size_vectors_default = 10;
unsigned long M2DSliceStackCachingStrategyMultipleTempFiles::m_cache_size_points_default = 10;
unsigned long M2DSliceStackCachingStrategyMultipleTempFiles::m_cache_size_areas_default = 10;

// The limits are copied from the defaults at construction, one for each data kind, so later
// changes to the defaults do not reach an existing strategy.
M2DSliceStackCachingStrategyMultipleTempFiles::M2DSliceStackCachingStrategyMultipleTempFiles(M2DSliceStack* stack)
    : I2DSliceStackCachingStrategy(stack),
      m_limit{{m_cache_size_borders_default, m_cache_size_vectors_default, m_cache_size_points_default,
               m_cache_size_areas_default}}
{
}

// MSlice carries, for each kind, its list position and a listed flag, so it can be taken out of a
// list without a search. The casts to MSlice elsewhere in this strategy depend on slices being
// made here.
M2DSliceStackSlice* M2DSliceStackCachingStrategyMultipleTempFiles::_CreateSlice(std::int64_t z)
{
    return new MSlice(M2DSliceZArea(z), m_stack);
}

void M2DSliceStackCachingStrategyMultipleTempFiles::_OnRemoveSlice(M2DSliceStackSlice* slice)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto* s = static_cast<MSlice*>(slice);
    for (int k = 0; k < 4; ++k)
        if (s->listed[k])
        {
            m_list[k].erase(s->position[k]);
            s->listed[k] = false;
        }
}

boost::shared_ptr<M2DSliceTempFile>& M2DSliceStackCachingStrategyMultipleTempFiles::_GetValidTempFile(int kind)
{
    return ValidTempFile(m_file[kind], m_maxFileSize);
}

bool M2DSliceStackCachingStrategyMultipleTempFiles::_Prepare(M2DSliceStackSlice* slice, int kind)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // The component gets the file that is current now. Files are kept apart by kind, so each kind
    // moves on to a new file on its own.
    InitKindForDisk(slice, kind, _GetValidTempFile(kind));
    return true;
}

// Loads the data and moves the slice to the back of the list for this kind, which leaves the least
// recently used slice at the front.
void M2DSliceStackCachingStrategyMultipleTempFiles::_OnAccess(M2DSliceStackSlice const* slice, int kind)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    auto* s = static_cast<MSlice*>(const_cast<M2DSliceStackSlice*>(slice));
    LoadKind(s, kind);
    if (s->listed[kind])
        m_list[kind].erase(s->position[kind]);
    s->position[kind] = m_list[kind].insert(m_list[kind].end(), s);
    s->listed[kind] = true;
    // While caching is locked the list may grow past its limit; _OnCachingUnlocked brings it back
    // down.
    if (m_locked)
        return;
    if (m_list[kind].size() > m_limit[kind])
        _Evict(kind);
}

void M2DSliceStackCachingStrategyMultipleTempFiles::_Evict(int kind)
{
    // Locks again although _OnAccess already holds the lock, which works because the mutex is
    // recursive. _OnCachingUnlocked comes here without it.
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (m_list[kind].size() <= m_limit[kind])
        return;
    // Never down to nothing: the slice just accessed stays.
    std::size_t const keep = std::max<std::size_t>(m_limit[kind] / 2, 1);
    while (m_list[kind].size() > keep)
    {
        MSlice* s = m_list[kind].front();
        // Nothing is written for a slice that reports a return to its initial source state, or for
        // a kind without data.
        if (!s->_SetInInitialSourceState() && !KindEmpty(s, kind))
            WriteKind(s, kind, _GetValidTempFile(kind));
        s->listed[kind] = false;
        m_list[kind].pop_front();
    }
}

void M2DSliceStackCachingStrategyMultipleTempFiles::_OnCachingUnlocked()
{
    for (int k = 0; k < 4; ++k)
        _Evict(k);
}

std::uint64_t M2DSliceStackCachingStrategyMultipleTempFiles::_GetMaxAdvicedDataBuffer()
{
    // Uses the smaller of the border and vector limits; with both at the default of 10 this gives
    // 40.
    return 4 * static_cast<std::uint64_t>(std::min(m_limit[0], m_limit[1]));
}

// ---- single file ----

unsigned long M2DSliceStackCachingStrategySingleTempFile::m_num_cached_slices = 100;
// Static, so the stacks that use this strategy share one list and one limit, and an access in one
// stack can push out slices of another.
M2DSliceStackCachingStrategySingleTempFile::List M2DSliceStackCachingStrategySingleTempFile::m_recent_slices;

std::recursive_mutex& M2DSliceStackCachingStrategySingleTempFile::_Mutex()
{
    // A local static is set up on first use in a thread-safe way, so the mutex is ready whenever
    // the shared list is first touched.
    static std::recursive_mutex mutex;
    return mutex;
}

// Does not push anything out itself; a lower number takes effect at the next access.
void M2DSliceStackCachingStrategySingleTempFile::SetNumCachedSlices(unsigned long n)
{
    std::lock_guard<std::recursive_mutex> lock(_Mutex());
    m_num_cached_slices = n;
}

std::size_t M2DSliceStackCachingStrategySingleTempFile::GetNumListed()
{
    std::lock_guard<std::recursive_mutex> lock(_Mutex());
    return m_recent_slices.size();
}

M2DSliceStackSlice* M2DSliceStackCachingStrategySingleTempFile::_CreateSlice(std::int64_t z)
{
    return new MSlice(M2DSliceZArea(z), m_stack);
}

void M2DSliceStackCachingStrategySingleTempFile::_OnRemoveSlice(M2DSliceStackSlice* slice)
{
    // The shared mutex is needed even for a slice of this stack, because other stacks change the
    // same list.
    std::lock_guard<std::recursive_mutex> lock(_Mutex());
    auto* s = static_cast<MSlice*>(slice);
    if (s->listed)
    {
        m_recent_slices.erase(s->position);
        s->listed = false;
    }
}

bool M2DSliceStackCachingStrategySingleTempFile::_PrepareBorderForCaching(M2DSliceStackSlice* slice)
{
    slice->GetBorderComponent().InitForOnDiskCaching(M2DSliceTempFile::GetInstance());
    return true;
}
bool M2DSliceStackCachingStrategySingleTempFile::_PrepareVectorsForCaching(M2DSliceStackSlice* slice)
{
    slice->GetVectorsComponent().InitForOnDiskCaching(M2DSliceTempFile::GetInstance());
    return true;
}
bool M2DSliceStackCachingStrategySingleTempFile::_PreparePointsForCaching(M2DSliceStackSlice* slice)
{
    slice->GetPointsComponent().InitForOnDiskCaching(M2DSliceTempFile::GetInstance());
    return true;
}

// Works on whole slices: an access to one loads its four data kinds, and they are later written
// out together.
void M2DSliceStackCachingStrategySingleTempFile::_OnAccessSlice(M2DSliceStackSlice const* slice)
{
    auto* s = static_cast<MSlice*>(const_cast<M2DSliceStackSlice*>(slice));
    for (int k = 0; k < 4; ++k)
        LoadKind(s, k);
    std::lock_guard<std::recursive_mutex> lock(_Mutex());
    if (s->listed)
        m_recent_slices.erase(s->position);
    s->position = m_recent_slices.insert(m_recent_slices.end(), s);
    s->listed = true;
    // At least one slice stays, so the one just put at the back is not pushed out by its own
    // access, even with a limit of 0.
    std::size_t const keep = std::max<std::size_t>(m_num_cached_slices, 1);
    while (m_recent_slices.size() > keep)
    {
        // The front is the slice unused for longest. With the limit at 100, listing a 101st slice
        // pushes out exactly one.
        MSlice* old = m_recent_slices.front();
        if (!old->_SetInInitialSourceState())
            for (int k = 0; k < 4; ++k)
                if (!KindEmpty(old, k))
                    WriteKind(old, k, M2DSliceTempFile::GetInstance());
        old->listed = false;
        m_recent_slices.pop_front();
    }
}

std::uint64_t M2DSliceStackCachingStrategySingleTempFile::_GetMaxAdvicedDataBuffer()
{
    std::lock_guard<std::recursive_mutex> lock(_Mutex());
    return 4 * static_cast<std::uint64_t>(m_num_cached_slices);
}

// ---- z range ----

bool M2DSliceStackCachingStrategyZRange::SliceCompare::operator()(M2DSliceStackSlice const* a,
                                                                   M2DSliceStackSlice const* b) const
{
    // Sorts by height alone, so slices of equal height count as the same element. A slice must
    // keep its height while it is in a set, or later lookups miss it.
    return a->GetZArea().z < b->GetZArea().z;
}

M2DSliceStackSlice* M2DSliceStackCachingStrategyZRange::_CreateSlice(std::int64_t z)
{
    return new MSlice(M2DSliceZArea(z), m_stack);
}

void M2DSliceStackCachingStrategyZRange::_OnRemoveSlice(M2DSliceStackSlice* slice)
{
    // The lookup reads the slice's height, so the slice must still be alive here. Erasing one that
    // is not in a set does nothing.
    for (auto& set : m_sets)
        set.erase(slice);
}

boost::shared_ptr<M2DSliceTempFile>& M2DSliceStackCachingStrategyZRange::_GetValidTempFile(int kind)
{
    return ValidTempFile(m_file[kind], m_maxFileSize);
}

void M2DSliceStackCachingStrategyZRange::_WriteOut(M2DSliceStackSlice* slice, int kind)
{
    if (!KindEmpty(slice, kind))
        WriteKind(slice, kind, _GetValidTempFile(kind));
}

// Keeps slices by height instead of by count. An access at 100000 outside the current range sets
// it to 40000 to 160000. One at 150000 then changes nothing, while one at 170000 moves it to
// 110000 to 230000 and writes out the slices below 110000.
void M2DSliceStackCachingStrategyZRange::_OnAccess(M2DSliceStackSlice const* slice, int kind)
{
    auto* s = const_cast<M2DSliceStackSlice*>(slice);
    auto& set = m_sets[kind];
    set.insert(s);
    LoadKind(s, kind);
    std::int64_t const z = s->GetZArea().z;
    Range& r = m_range[kind];
    // Both ends belong to the range. Inside it nothing is pushed out, however many slices the set
    // holds.
    if (r.low <= z && z <= r.high)
        return;
    r.low = z - 60000;
    r.high = z + 60000;
    // The set is sorted by height, so both loops work inward from an end and stop at the first
    // slice in range. The slice just accessed lies in the middle of the new range and stays.
    while (!set.empty() && (*set.begin())->GetZArea().z < r.low)
    {
        _WriteOut(*set.begin(), kind);
        set.erase(set.begin());
    }
    while (!set.empty() && (*std::prev(set.end()))->GetZArea().z > r.high)
    {
        _WriteOut(*std::prev(set.end()), kind);
        set.erase(std::prev(set.end()));
    }
}
