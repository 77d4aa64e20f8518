#include "quillmark/profiles/ProfileFile.h"

#include "app/frameworkqt/PlatformServices.h"
#include "fileio/sax/MXMLWriter.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace ProfileParameters
{
namespace
{

// A character the file cannot carry ends the export.
struct Unwritable : std::runtime_error
{
    Unwritable() : std::runtime_error("unwritable character") {}
};

// The UTF-16 writer onto a file this export opened itself.
class FileSink : public TrevSAX::MXMLWriterBase
{
public:
    explicit FileSink(std::FILE* file) : MXMLWriterBase(TrevSAX::eXMLEncodingUTF16), m_file(file) {}

protected:
    bool _WriteData(void const* data, std::size_t size) override
    {
        return std::fwrite(data, 1, size, m_file) == size;
    }

private:
    std::FILE* m_file;
};

// Gathers UTF-8 markup and hands it to the UTF-16 writer in large pieces, each
// ending at a markup boundary so no character is split.
class Writer
{
public:
    Writer(FileSink& sink, ExportDatabaseFilter const& filter) : m_sink(sink), m_filter(filter) {}

    void Write(Database const& database)
    {
        if (!m_sink.WriteXMLHeader())
            throw Unwritable();
        m_out += "<FabrivoBuildParameterFile xmlns:Trev=\"urn:Trevalis\" Version=\"";
        Escape(database.m_version.ToString(), true);
        m_out += "\">";
        for (auto const& group : database.m_groups)
            WriteGroup(*group);
        m_out += "</FabrivoBuildParameterFile>";
        Flush();
    }

private:
    bool Listed(Profile const& profile) const
    {
        return !m_filter.applies ||
               (m_filter.ids && std::find(m_filter.ids->begin(), m_filter.ids->end(), profile.GetId()) !=
                                    m_filter.ids->end());
    }

    void WriteGroup(Group const& group)
    {
        std::string const& name = group.GetMeta().m_name;
        if (group.GetMeta().m_singleProfile)
        {
            if (!group.m_default || !Listed(*group.m_default))
                return;
            Open(name);
            WriteContent(*group.m_default);
            Close(name);
            return;
        }
        Open(name);
        Open("Default");
        if (group.m_default)
            WriteContent(*group.m_default);
        Close("Default");
        for (auto const& profile : group.m_profiles)
        {
            if (!Listed(*profile))
                continue;
            m_out += "<Profile Name=\"";
            Escape(profile->m_name, true);
            m_out += profile->m_readOnly ? "\" ReadOnly=\"True" : "\" ReadOnly=\"False";
            m_out += profile->m_canBeDeleted ? "\" CanBeDeleted=\"True\">" : "\" CanBeDeleted=\"False\">";
            WriteContent(*profile);
            Close("Profile");
        }
        Close(name);
    }

    void WriteContent(Composite const& composite)
    {
        for (auto const& entry : composite.m_entries)
            WriteEntry(*entry);
        for (auto const& raw : composite.m_raw)
            WriteRaw(*raw);
    }

    void WriteEntry(IEntry const& entry)
    {
        if (auto const* leaf = dynamic_cast<Leaf const*>(&entry))
        {
            Open(leaf->GetName());
            Escape(leaf->m_value, false);
            Close(leaf->GetName());
        }
        else if (auto const* composite = dynamic_cast<Composite const*>(&entry))
        {
            Open(composite->GetName());
            WriteContent(*composite);
            Close(composite->GetName());
        }
        else if (auto const* list = dynamic_cast<List const*>(&entry))
        {
            Open(list->GetName());
            for (auto const& item : list->m_items)
                WriteEntry(*item);
            Close(list->GetName());
        }
    }

    void WriteRaw(RawXml const& raw)
    {
        Open(raw.m_tag);
        if (!raw.m_text.empty())
            Escape(raw.m_text, false);
        else
            for (auto const& child : raw.m_children)
                WriteRaw(*child);
        Close(raw.m_tag);
    }

    void Open(std::string const& name)
    {
        m_out += '<';
        m_out += name;
        m_out += '>';
    }

    void Close(std::string const& name)
    {
        m_out += "</";
        m_out += name;
        m_out += '>';
        if (m_out.size() >= kFlushSize)
            Flush();
    }

    // Tab, line feed and carriage return become references where a reader
    // would otherwise change them (all three in attributes, CR in text).
    void Escape(std::string const& text, bool attribute)
    {
        for (char c : text)
        {
            auto const u = static_cast<unsigned char>(c);
            switch (c)
            {
            case '"': m_out += "&quot;"; continue;
            case '&': m_out += "&amp;"; continue;
            case '<': m_out += "&lt;"; continue;
            case '>': m_out += "&gt;"; continue;
            case '\r': m_out += "&#13;"; continue;
            case '\t':
            case '\n':
                if (attribute)
                {
                    m_out += c == '\t' ? "&#9;" : "&#10;";
                    continue;
                }
                break;
            default:
                if (u < 0x20)
                    throw Unwritable();
                break;
            }
            m_out += c;
        }
    }

    void Flush()
    {
        if (m_out.empty())
            return;
        // WriteDirect refuses text that is not UTF-8 (a lone surrogate included).
        if (!m_sink.WriteDirect(m_out))
            throw Unwritable();
        m_out.clear();
    }

    static constexpr std::size_t kFlushSize = 1 << 16;

    FileSink& m_sink;
    ExportDatabaseFilter const& m_filter;
    std::string m_out;
};

// Permissions the new file should have: those of the file it replaces, or
// the usual ones for a new file.
mode_t TargetMode(std::string const& path)
{
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0)
        return info.st_mode & 0777;
    return 0644;
}

} // namespace

bool ExportDatabase(Database const& database, std::string const& path)
{
    return ExportDatabase(database, path, ExportDatabaseFilter{});
}

bool ExportDatabase(Database const& database, std::string const& path, ExportDatabaseFilter const& filter)
{
    std::string const folder = PlatformServices::GetDirectoryPart(path);
    if (folder != path && !folder.empty())
        PlatformServices::CreateDirectoryT(folder);

    std::string temp = path + ".XXXXXX";
    int const fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, TargetMode(path));
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file)
    {
        ::close(fd);
        ::unlink(temp.c_str());
        return false;
    }

    bool ok = true;
    try
    {
        FileSink sink(file);
        Writer writer(sink, filter);
        writer.Write(database);
        ok = sink.Close();
    }
    catch (std::exception const&)
    {
        ok = false;
    }
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace ProfileParameters
