#pragma once
// The two tables of a Concept Laser slice file's footer: layer files by id, and where each layer lies.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class MFile;

// Layer-file id (1 for the first layer file; -1 is the main file) to the file's bare name (UTF-8).
class MCLFileExtensionTable
{
public:
    virtual ~MCLFileExtensionTable() = default;
    // False when the id is taken (the old name stays).
    bool AddFileName(std::int64_t id, std::string const& name);
    // False when the id has no entry.
    bool GetFileName(std::string& name, std::int64_t id) const;
    std::uint64_t GetNumberOfEntries() const { return m_names.size(); }
    // False when a write fails.
    bool WriteToFile(MFile* file) const;
    // Replaces the table by the file's; false on a tag mismatch, a short read, or a count or name length
    // that the rest of the file cannot hold.
    bool ReadFromFile(MFile* file);

private:
    std::map<std::int64_t, std::string> m_names;
};

// The position of every layer record: its layer-file id and the byte offset of its begin tag.
class MCLLayerTable
{
public:
    class LayerDataEntry
    {
    public:
        LayerDataEntry() = default;
        LayerDataEntry(std::int64_t fileId, std::int64_t offset) : m_fileId(fileId), m_offset(offset) {}
        std::int64_t GetLayerFileId() const { return m_fileId; }
        std::int64_t GetLayerOffsetInFile() const { return m_offset; }

    private:
        std::int64_t m_fileId = -1;
        std::int64_t m_offset = -1;
    };

    virtual ~MCLLayerTable() = default;
    bool AddLayerDataEntry(LayerDataEntry const& entry)
    {
        m_entries.push_back(entry);
        return true;
    }
    // False when index is out of range.
    bool GetLayerDataEntry(LayerDataEntry& entry, std::uint64_t index) const;
    std::uint64_t GetNumberOfEntries() const { return m_entries.size(); }
    // False when a write fails.
    bool WriteToFile(MFile* file) const;
    // Replaces the table by the file's; false on a short read or a count the rest of the file cannot hold.
    bool ReadFromFile(MFile* file);

private:
    std::vector<LayerDataEntry> m_entries;
};
