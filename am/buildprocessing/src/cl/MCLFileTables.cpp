/*
 * Reads and writes two tables of the slice file as 64-bit integers and marker texts: one maps file
 * ids to names, the other gives for each layer the file id and offset of its data. Both readers
 * empty their table first, check the stored count before looping and stop at the first failure, so
 * a false result can leave a partly filled table.
 */
#include "am/buildprocessing/cl/MCLFileTables.h"

#include "MCLFileBytes.h"

using namespace MCLFileBytes;

namespace
{
// The sizes 9 and 12 in kMinEntryBytes are the lengths of these two markers without their
// terminating zero, so they must change together.
char const kFileInfo[] = "FILE_INFO";
char const kEndFileInfo[] = "EO_FILE_INFO";
// "FILE_INFO", id, name length, "EO_FILE_INFO": the least one entry takes.
constexpr std::uint64_t kMinEntryBytes = 9 + 8 + 8 + 12;
// File id, high part, position.
constexpr std::uint64_t kLayerEntryBytes = 24;
} // namespace

// An id already present keeps its first name, and the call returns false.
bool MCLFileExtensionTable::AddFileName(std::int64_t id, std::string const& name)
{
    return m_names.emplace(id, name).second;
}

bool MCLFileExtensionTable::GetFileName(std::string& name, std::int64_t id) const
{
    auto const found = m_names.find(id);
    if (found == m_names.end())
        return false;
    name = found->second;
    return true;
}

bool MCLFileExtensionTable::WriteToFile(MFile* file) const
{
    bool ok = WriteInt64(file, static_cast<std::int64_t>(m_names.size()));
    for (auto const& [id, name] : m_names)
    {
        // The chain short-circuits, so no further field is written after the first failure.
        ok = ok && WriteText(file, kFileInfo) && WriteInt64(file, id) &&
             WriteInt64(file, static_cast<std::int64_t>(name.size())) && WriteText(file, name) &&
             WriteText(file, kEndFileInfo);
    }
    return ok;
}

bool MCLFileExtensionTable::ReadFromFile(MFile* file)
{
    m_names.clear();
    std::int64_t count = 0;
    if (!ReadInt64(file, count) || !CountFits(file, count, kMinEntryBytes))
        return false;
    for (std::int64_t i = 0; i < count; ++i)
    {
        std::int64_t id = 0;
        std::int64_t length = 0;
        if (!ReadAndCompare(file, kFileInfo) || !ReadInt64(file, id) || !ReadInt64(file, length) ||
            !CountFits(file, length, 1))
            return false;
        std::string name(static_cast<std::size_t>(length), '\0');
        if (length > 0 && file->READ(name.data(), static_cast<unsigned long>(length)) != static_cast<unsigned long>(length))
            return false;
        // The stored length may cover zero padding: a length of 4 holding a, b and two zeros gives
        // the name ab.
        std::size_t const zero = name.find('\0');
        if (zero != std::string::npos)
            name.resize(zero);
        m_names.emplace(id, name);
        if (!ReadAndCompare(file, kEndFileInfo))
            return false;
    }
    return true;
}

bool MCLLayerTable::GetLayerDataEntry(LayerDataEntry& entry, std::uint64_t index) const
{
    if (index >= m_entries.size())
        return false;
    entry = m_entries[index];
    return true;
}

bool MCLLayerTable::WriteToFile(MFile* file) const
{
    bool ok = WriteInt64(file, static_cast<std::int64_t>(m_entries.size()));
    // The offset is written twice, first its upper 32 bits and then whole. The reader's OR just
    // sets the same upper bits again: 4294967312 is stored as 1 and 4294967312, and 1 shifted left
    // by 32 adds nothing new.
    for (LayerDataEntry const& e : m_entries)
        ok = ok && WriteInt64(file, e.GetLayerFileId()) && WriteInt64(file, e.GetLayerOffsetInFile() >> 32) &&
             WriteInt64(file, e.GetLayerOffsetInFile());
    return ok;
}

bool MCLLayerTable::ReadFromFile(MFile* file)
{
    m_entries.clear();
    std::int64_t count = 0;
    if (!ReadInt64(file, count))
        return false;
    // A count of zero or less is read as an empty table and counts as success.
    if (count <= 0)
        return true;
    if (!CountFits(file, count, kLayerEntryBytes))
        return false;
    m_entries.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i)
    {
        std::int64_t id = 0, high = 0, low = 0;
        if (!ReadInt64(file, id) || !ReadInt64(file, high) || !ReadInt64(file, low))
            return false;
        m_entries.emplace_back(id, static_cast<std::int64_t>(static_cast<std::uint64_t>(high) << 32) | low);
    }
    return true;
}
