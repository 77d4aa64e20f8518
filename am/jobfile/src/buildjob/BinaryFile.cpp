#include "am/jobfile/buildjob/BinaryFile.h"

#include "common/filesystem/MFile.h"
#include "common/filesystem/MFileMemory.h"
#include "common/string/StringConversion.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

namespace TrevAM
{
namespace BuildJob
{

namespace
{
// The files open for writing, process-wide, in the order of their openings. A file closes through
// the registry while the registry evicts it, so the lock is recursive.
struct OpenFileRegistry
{
    std::recursive_mutex mutex;
    std::set<std::pair<std::uint64_t, BinaryFile*>> files;
    std::uint64_t counter = 0;
};

// Write-behind bytes a file gathers before handing them to its stream. A file closed for room takes
// this much before it is opened again.
constexpr std::size_t kPendingLimit = 65536;

// The stream's own buffer when writing: the write-behind bytes reach it in runs larger than this, which
// pass straight through, and only patched sizes stay in it. A file reopened for room does not allocate
// (and touch) a large buffer each time.
constexpr unsigned long kWriteStreamBuffer = 4096;

OpenFileRegistry& Registry()
{
    static OpenFileRegistry registry;
    return registry;
}
} // namespace

std::size_t GetNumOpenWriteFiles()
{
    std::lock_guard<std::recursive_mutex> lock(Registry().mutex);
    return Registry().files.size();
}

BinaryFile::BinaryFile() = default;

BinaryFile::~BinaryFile()
{
    // Tags still open belong to an abandoned run: drop them without patching.
    bool const failed = m_failed;
    m_failed = true;
    m_layerTag.reset();
    m_layersTag.reset();
    m_failed = failed;
    if (m_file || m_writing)
        Close();
}

void BinaryFile::SetFailed(std::string const& reason)
{
    if (!m_failed)
        m_error = Name.empty() ? reason : Name + ": " + reason;
    m_failed = true;
}

bool BinaryFile::IsOpen() const
{
    return m_file && m_file->IS_OPEN();
}

void BinaryFile::StartWriteRun()
{
    if (m_file || m_writing)
        Close();
    m_createdInRun = false;
    m_failed = false;
    m_error.clear();
    m_layerTag.reset();
    m_layersTag.reset();
}

bool BinaryFile::OpenWrite()
{
    if (m_failed)
        return false;
    if (m_file && m_openIndex != 0)
        return true;
    if (m_file && !m_writing)
        Close(); // open for reading
    return _OpenStream();
}

bool BinaryFile::_OpenStream()
{
    OpenFileRegistry& registry = Registry();
    std::lock_guard<std::recursive_mutex> lock(registry.mutex);
    while (registry.files.size() > g_max_open_files)
        registry.files.begin()->second->_Close(false);

    auto file = std::make_unique<MFile>(kWriteStreamBuffer);
    if (!m_createdInRun)
    {
        // A new run starts from an empty file, never after an older job's content.
        if (!file->OPEN_WRITE(Path.c_str()) || !file->CLOSE())
        {
            SetFailed("cannot create the binary file");
            return false;
        }
        m_createdInRun = true;
    }
    if (!file->OPEN_UPDATE(Path.c_str()) || !file->SEEK(0, 2))
    {
        SetFailed("cannot open the binary file for writing");
        return false;
    }
    if (!m_writing)
    {
        // Writing starts (again) at the end of what the file holds.
        m_pending.clear();
        m_handed = file->TELL();
        m_position = m_handed;
        m_writing = true;
    }
    m_file = std::move(file);
    m_openIndex = ++registry.counter;
    registry.files.emplace(m_openIndex, this);
    return true;
}

bool BinaryFile::_WritePending(bool whole)
{
    if (m_pending.empty())
        return !m_failed;
    if (m_failed)
        return false;
    std::size_t n = m_pending.size();
    if (!whole)
    {
        // Up to the last page boundary the waiting bytes reach (see MFile::PageBytes); the rest waits for
        // the next bytes.
        long long const end =
            (m_handed + static_cast<long long>(n)) & ~static_cast<long long>(MFile::PageBytes - 1);
        if (end <= m_handed)
            return true;
        n = static_cast<std::size_t>(end - m_handed);
    }
    if (!m_file && !_OpenStream())
        return false;
    if (!m_file->SEEK(m_handed, 0) || m_file->WRITE(m_pending.data(), static_cast<unsigned long>(n)) != n)
    {
        SetFailed("writing the binary file failed");
        return false;
    }
    m_handed += static_cast<long long>(n);
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

bool BinaryFile::Close()
{
    return _Close(true);
}

bool BinaryFile::_Close(bool recordSize)
{
    if (!m_file && !m_writing)
        return false;
    // A close for room hands over what waits, up to a page boundary, while the stream is open anyway;
    // the last close makes sure every written byte reaches the file.
    bool ok = !m_writing || _WritePending(recordSize);
    if (m_file)
    {
        if (m_file->IS_OPEN())
            ok = m_file->CLOSE() && ok;
        bool const wasWriting = m_openIndex != 0;
        m_file.reset();
        m_readSize = -1;
        m_inMemory = false;
        if (wasWriting)
        {
            if (!ok)
                SetFailed("writing the binary file failed");
            std::lock_guard<std::recursive_mutex> lock(Registry().mutex);
            Registry().files.erase({m_openIndex, this});
            m_openIndex = 0;
        }
    }
    if (recordSize)
    {
        m_writing = false;
        m_pending.clear();
        m_pending.shrink_to_fit();
        UpdateCRC();
    }
    return ok;
}

void BinaryFile::UpdateCRC()
{
    struct stat info
    {
    };
    if (::stat(Path.c_str(), &info) == 0)
        FileCRC.FileSize = static_cast<std::int64_t>(info.st_size);
}

bool BinaryFile::_Write(void const* data, std::size_t size)
{
    if (m_failed)
        return false;
    if (!m_writing)
    {
        SetFailed("the binary file is not open for writing");
        return false;
    }
    auto const* bytes = static_cast<unsigned char const*>(data);
    if (m_position >= m_handed)
    {
        // Into the waiting bytes: over those already there (a patched size), then after them.
        std::size_t offset = static_cast<std::size_t>(m_position - m_handed);
        if (offset == m_pending.size() && offset != 0 && offset + size > kPendingLimit)
        {
            // Bytes that would take the waiting ones past the limit follow them once they are handed
            // over: the buffer keeps the room it has instead of growing again for a few bytes.
            if (!_WritePending(false))
                return false;
            offset = static_cast<std::size_t>(m_position - m_handed);
        }
        std::size_t const over = std::min(size, m_pending.size() - offset);
        if (over > 0)
            std::memcpy(m_pending.data() + offset, bytes, over);
        m_pending.insert(m_pending.end(), bytes + over, bytes + size);
        m_position += static_cast<long long>(size);
        if (m_pending.size() >= kPendingLimit && m_position == _WrittenEnd())
            return _WritePending(false);
        return true;
    }
    // Before the waiting bytes (a size patched in an earlier layer): the stream holds the file up to
    // them, so what lies before them goes through it, and the rest lands on the waiting bytes.
    if (!m_file && !_OpenStream())
        return false;
    std::size_t const before = std::min(size, static_cast<std::size_t>(m_handed - m_position));
    if (!m_file->SEEK(m_position, 0) || m_file->WRITE(bytes, static_cast<unsigned long>(before)) != before)
    {
        SetFailed("writing the binary file failed");
        return false;
    }
    m_position += static_cast<long long>(before);
    return before == size || _Write(bytes + before, size - before);
}

bool BinaryFile::_Read(void* data, std::size_t size)
{
    return m_file &&
           m_file->READ(static_cast<unsigned char*>(data), static_cast<unsigned long>(size)) == size;
}

bool BinaryFile::_Seek(long long position)
{
    if (m_writing)
    {
        if (position < 0 || position > _WrittenEnd())
        {
            SetFailed("seeking in the binary file failed");
            return false;
        }
        m_position = position;
        return true;
    }
    if (!m_file || !m_file->SEEK(position, 0))
    {
        if (m_openIndex != 0)
            SetFailed("seeking in the binary file failed");
        return false;
    }
    return true;
}

long long BinaryFile::_Tell()
{
    if (m_writing)
        return m_position;
    return m_file ? m_file->TELL() : -1;
}

long long BinaryFile::_Size()
{
    if (m_writing)
        return _WrittenEnd();
    if (!m_file)
        return -1;
    return m_openIndex == 0 && m_readSize >= 0 ? m_readSize : m_file->SIZE();
}

std::string BinaryFile::_GetFixedHeader() const
{
    return "TrevalisBinaryFile";
}

bool BinaryFile::WriteHeader()
{
    BinaryFileTagWrite header(this, eTagHeader);
    WriteFixedHeader();
    WriteVersion();
    WriteXmlFile();
    return header.Close();
}

bool BinaryFile::WriteFixedHeader()
{
    std::string const text = _GetFixedHeader();
    BinaryFileTagWrite tag(this, eTagHeaderText);
    _Write(text.data(), text.size());
    return tag.Close();
}

bool BinaryFile::WriteVersion()
{
    BinaryFileTagWrite tag(this, eTagVersion);
    _Write(&FileVersion.Major, 8);
    _Write(&FileVersion.Minor, 8);
    return tag.Close();
}

bool BinaryFile::WriteXmlFile()
{
    if (XmlFile.empty())
        return false;
    std::string const bytes = StringConversion::ConvertTrevStringToMultiByteString(XmlFile);
    BinaryFileTagWrite tag(this, eTagXmlFile);
    _Write(bytes.data(), bytes.size());
    return tag.Close();
}

bool BinaryFile::StartLayers()
{
    m_layersTag = std::make_unique<BinaryFileTagWrite>(this, eTagLayers);
    return !m_failed;
}

bool BinaryFile::EndLayers()
{
    bool const ok = !m_layersTag || m_layersTag->Close();
    m_layersTag.reset();
    return ok && !m_failed;
}

bool BinaryFile::StartLayer()
{
    m_layerTag = std::make_unique<BinaryFileTagWrite>(this, eTagLayer);
    return !m_failed;
}

bool BinaryFile::EndLayer()
{
    bool const ok = !m_layerTag || m_layerTag->Close();
    m_layerTag.reset();
    return ok && !m_failed;
}

bool BinaryFile::WriteLayerZ(float z)
{
    // The tag and its value in one write.
    std::uint32_t tag[3] = {eTagLayerZ, 4, 0};
    std::memcpy(&tag[2], &z, 4);
    return _Write(tag, 12);
}

bool BinaryFile::OpenRead()
{
    if (m_file || m_writing)
        Close();
    auto file = std::make_unique<MFile>(MFile::DefaultBufferSize);
    if (!file->OPEN_READ(Path.c_str()))
        return false;
    m_readSize = file->SIZE();
    m_file = std::move(file);
    return true;
}

bool BinaryFile::OpenReadInMemory(unsigned char* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(std::numeric_limits<long>::max()))
        return false;
    // A file already over memory takes the next bytes without a close, which would look the path up.
    if (!m_inMemory && (m_file || m_writing))
        Close();
    if (!m_file)
        m_file = std::make_unique<MFileMemory>();
    m_inMemory = true;
    if (!static_cast<MFileMemory&>(*m_file).OPEN_READ(static_cast<long>(size), data))
    {
        m_readSize = -1;
        return false;
    }
    m_readSize = static_cast<long long>(size);
    return true;
}

long long BinaryFile::_SharedReadSize() const
{
    return !m_writing && m_file && m_openIndex == 0 && !m_inMemory ? m_readSize : -1;
}

std::size_t BinaryFile::_ReadAt(long long offset, void* data, std::size_t n) const
{
    if (_SharedReadSize() < 0 || n > std::numeric_limits<unsigned long>::max())
        return 0;
    return m_file->READ_AT(offset, static_cast<unsigned char*>(data), static_cast<unsigned long>(n));
}

bool BinaryFile::ReadHeader()
{
    if (!m_file || !m_file->SEEK(0, 0))
        return false;
    if (long long const size = _SharedReadSize(); size >= 0)
    {
        // The few bytes of the tag's head alone: a read through the buffer would fill all of it, for
        // every file of a job, before any block is read.
        std::uint32_t head[2] = {0, 0};
        if (size < 8 || _ReadAt(0, head, 8) != 8)
            return false;
        long long const end = 8 + static_cast<long long>(head[1]);
        return end <= size && m_file->SEEK(end, 0) && head[0] == eTagHeader;
    }
    BinaryFileTagRead header(this, _Size());
    return header.IsValid() && header.GetID() == eTagHeader;
}

BinaryFileTagWrite::BinaryFileTagWrite(BinaryFile* file, std::uint32_t id) : m_file(file), m_id(id)
{
    m_sizePosition = m_file->_Tell() + 4;
    std::uint32_t const header[2] = {id, 0};
    if (m_file->_Write(header, 8))
        m_contentStart = m_sizePosition + 4;
}

BinaryFileTagWrite::~BinaryFileTagWrite()
{
    Close();
}

bool BinaryFileTagWrite::Close()
{
    if (m_contentStart < 0)
        return !m_file->HasFailed();
    long long const start = m_contentStart;
    m_contentStart = -1;
    if (m_file->HasFailed())
        return false;
    long long const end = m_file->_Tell();
    long long const size = end - start;
    if (end < 0 || size < 0 || size > static_cast<long long>(std::numeric_limits<std::uint32_t>::max()))
    {
        m_file->SetFailed("tag " + std::to_string(m_id) + " outgrows its 32-bit size");
        return false;
    }
    std::uint32_t const stored = static_cast<std::uint32_t>(size);
    return m_file->_Seek(m_sizePosition) && m_file->_WriteU32(stored) && m_file->_Seek(end);
}

BinaryFileTagRead::BinaryFileTagRead(BinaryFile* file, long long limit) : m_file(file)
{
    long long const position = file->_Tell();
    if (position < 0 || limit - position < 8)
        return;
    std::uint32_t header[2] = {0, 0};
    if (!file->_Read(header, 8))
        return;
    m_id = header[0];
    m_size = header[1];
    m_contentStart = position + 8;
    m_valid = static_cast<long long>(m_size) <= limit - m_contentStart;
}

BinaryFileTagRead::~BinaryFileTagRead()
{
    if (m_valid)
        m_file->_Seek(GetContentEnd());
}

bool BinaryFileTagRead::ParseData(IBinaryFileTagHandler* handler, std::vector<unsigned int> const& path) const
{
    if (!m_valid)
        return false;
    std::vector<unsigned int> inner(path);
    inner.push_back(m_id);
    long long position = m_contentStart;
    long long const end = GetContentEnd();
    while (position < end)
    {
        if (!m_file->_Seek(position))
            return false;
        BinaryFileTagRead child(m_file, end);
        if (!child.IsValid())
            return false;
        if (!handler->HandleTag(child, inner))
            return false;
        position = child.GetContentEnd();
    }
    return true;
}

} // namespace BuildJob
} // namespace TrevAM
