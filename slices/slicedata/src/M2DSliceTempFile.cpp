/*
 * Manages temporary files that hold slice data, keeping at most 20 of them open in the process.
 * Each access stamps a file as the most recent, and the one with the oldest stamp is closed when
 * there are too many; it stays on disk and is reopened by path when next used. Callers position a
 * file through InitForReading or InitForWriting before they use GetFile. GetInstance hands out one
 * shared file for appending until it has grown past the size limit.
 */
#include "slices/slicedata/M2DSliceTempFile.h"

#include "common/filesystem/MFile.h"
#include "common/filesystem/TemporaryDirectory.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>

namespace
{
constexpr std::size_t kMaxOpenFiles = 20;
constexpr unsigned long kBufferSize = 262144;
// Room set aside past a file's end for the records to come: as much as the file holds, between 1 and 8 MiB.
constexpr long long kMinReserve = 1LL << 20;
constexpr long long kMaxReserve = 8LL << 20;

// Process-wide state of the temporary files; every access holds the mutex.
struct TempFileState
{
    // Recursive because GetInstance holds it while the constructor and InitForWriting lock it
    // again.
    std::recursive_mutex mutex;
    std::set<M2DSliceTempFile const*, M2DSliceTempFile::FileCompare> open;
    std::uint64_t lastStamp = 0;
    std::string diskCacheLocation;
};

TempFileState& State()
{
    static TempFileState* state = new TempFileState(); // outlives every static file object
    return *state;
}
} // namespace

// Sorts by age, so the set begins with the file unused for longest. The address separates files
// with equal stamps.
bool M2DSliceTempFile::FileCompare::operator()(M2DSliceTempFile const* a, M2DSliceTempFile const* b) const
{
    return a->m_stamp != b->m_stamp ? a->m_stamp < b->m_stamp : std::less<M2DSliceTempFile const*>()(a, b);
}

M2DSliceTempFile::StaticData M2DSliceTempFile::m_static_data;

M2DSliceTempFile::M2DSliceTempFile()
{
    _Init();
    _OnAccess();
}

M2DSliceTempFile::~M2DSliceTempFile() { _CloseAndErase(); }

// Fixes the path for the object's lifetime; changing the cache location later affects only files
// created afterwards.
void M2DSliceTempFile::_Init()
{
    std::string location;
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        location = State().diskCacheLocation;
    }
    TrevSDK::FileIO::FileSystem::TemporaryDirectory folder =
        location.empty() ? TrevSDK::FileIO::FileSystem::TemporaryDirectory()
                         : TrevSDK::FileIO::FileSystem::TemporaryDirectory(location);
    m_path = folder.GetTemporaryFilePath();
}

void M2DSliceTempFile::_OnAccess()
{
    TempFileState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.mutex);
    // The most recent file, if open, needs neither a new stamp nor a change to the set.
    if (m_file != nullptr && m_stamp == state.lastStamp)
        return;
    // The stamp is the sort key, so the file must leave the set before it changes; otherwise the
    // set could no longer find it.
    state.open.erase(this);
    m_stamp = ++state.lastStamp;
    state.open.insert(this);
    // This file now has the highest stamp and sits at the end of the set, so it is not the one
    // closed here.
    while (state.open.size() > kMaxOpenFiles)
    {
        auto* oldest = const_cast<M2DSliceTempFile*>(*state.open.begin());
        state.open.erase(state.open.begin());
        if (oldest->m_file)
            oldest->m_file->CLOSE();
        oldest->m_file.reset();
        oldest->m_stamp = 0;
    }
    if (m_file == nullptr)
    {
        auto file = std::make_unique<MFile>(kBufferSize);
        if (!file->OPEN_UPDATE(m_path.c_str()))
        {
            // A file that failed to open must not take up one of the 20 places. Stamp 0 marks it
            // as not listed, as real stamps start at 1.
            state.open.erase(this);
            m_stamp = 0;
            throw std::runtime_error("Could not open the temporary slice file " + m_path);
        }
        m_file = std::move(file);
    }
}

void M2DSliceTempFile::_CloseAndErase()
{
    {
        std::lock_guard<std::recursive_mutex> lock(State().mutex);
        State().open.erase(this);
        m_stamp = 0;
    }
    if (m_file)
        m_file->CLOSE();
    m_file.reset();
    // With an error code, remove reports a failure without throwing, which matters because the
    // destructor comes through here.
    boost::system::error_code ec;
    boost::filesystem::remove(m_path, ec);
}

void M2DSliceTempFile::Open() { _OnAccess(); }

void M2DSliceTempFile::InitForReading(long long offset)
{
    _OnAccess();
    // Puts buffered writes out before the position moves to the record to be read.
    m_file->FLUSH();
    if (!m_file->SEEK(offset, 0))
        throw std::runtime_error("Could not seek in the temporary slice file " + m_path);
}

// Moves to the end of the file and returns that offset, which is where the next record begins.
long long M2DSliceTempFile::InitForWriting()
{
    _OnAccess();
    if (!m_file->SEEK(0, 2))
        throw std::runtime_error("Could not seek in the temporary slice file " + m_path);
    long long const end = m_file->TELL();
    _ReserveAfter(end);
    return end;
}

void M2DSliceTempFile::_ReserveAfter(long long end)
{
    // New records then go into room the file system has found at once, instead of a few blocks at a
    // time with every write, which costs a fresh file more than the copying does. Asked for again once
    // half of it is used; a file system that cannot is not asked again.
    long long const ahead = std::clamp(end, kMinReserve, kMaxReserve);
    // With end at 0.4 MiB and 1 MiB reserved, 0.4 + 0.5 is still covered. At 0.6 MiB it is not,
    // and the 0.6 MiB from 1 to 1.6 are added. The value -1 marks a file system that refused.
    if (m_reserved < 0 || end + ahead / 2 <= m_reserved)
        return;
    long long const from = std::max(end, m_reserved);
    m_reserved = m_file->RESERVE(from, end + ahead - from) ? end + ahead : -1;
}

MFile& M2DSliceTempFile::GetFile()
{
    // Reopens a file that was closed to make room. The new handle has not been positioned by an
    // earlier InitForReading or InitForWriting.
    if (m_file == nullptr)
        _OnAccess();
    return *m_file;
}

boost::shared_ptr<M2DSliceTempFile>& M2DSliceTempFile::GetInstance()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    if (!m_static_data.current)
        m_static_data.current.reset(new M2DSliceTempFile());
    long long size = m_static_data.current->InitForWriting();
    // The limit is tested before the file is handed out, so the last records may carry a file past
    // it. Replacing it drops only this reference; the old file is erased once its last user lets
    // go.
    if (size > 0 && static_cast<std::uint64_t>(size) > m_static_data.maxFileSize)
        m_static_data.current.reset(new M2DSliceTempFile());
    return m_static_data.current;
}

void M2DSliceTempFile::SetMaxFileSize(unsigned long size)
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    m_static_data.maxFileSize = size;
}

std::size_t M2DSliceTempFile::GetNumOpenFiles()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    return State().open.size();
}

namespace M2DSliceUtilities
{
std::string GetDiskCacheLocation()
{
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    return State().diskCacheLocation;
}

bool SetDiskCacheLocation(std::string const& path)
{
    boost::system::error_code ec;
    // The path is checked before the mutex is taken, so a slow disk does not hold up the other
    // files. On failure the former location stays in force.
    boost::filesystem::file_status status = boost::filesystem::status(path, ec);
    if (ec || status.type() == boost::filesystem::file_not_found || status.type() == boost::filesystem::status_error)
        return false;
    std::lock_guard<std::recursive_mutex> lock(State().mutex);
    State().diskCacheLocation = path;
    return true;
}
} // namespace M2DSliceUtilities
