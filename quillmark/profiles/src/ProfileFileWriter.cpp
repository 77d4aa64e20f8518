/*
 * Writes a profile database as a UTF-16 XML file, optionally narrowed by a filter of profile ids.
 * ExportDatabase fills a temporary file beside the target and renames it over the target only once
 * writing, flushing and closing have succeeded, so a failed export leaves an existing file as it
 * was. In between, Writer walks groups, profiles and entries, collects UTF-8 markup in one string
 * and converts it piece by piece to UTF-16LE, which FileSink hands to stdio. Failures during the
 * walk travel as exceptions and become a false return value.
 */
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

    /// Bytes already in the file's encoding.
    bool WriteEncoded(std::string const& bytes) { return _WriteData(bytes.data(), bytes.size()); }

protected:
    bool _WriteData(void const* data, std::size_t size) override
    {
        // With an item size of 1, fwrite returns the number of bytes taken, so a short write, as
        // on a full disk, counts as failure.
        return std::fwrite(data, 1, size, m_file) == size;
    }

private:
    // Borrowed: ExportDatabase opens it and closes it after the sink is gone.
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
        // The header goes straight to the sink and not through m_out, so it has to come before the
        // first Flush.
        if (!m_sink.WriteXMLHeader())
            throw Unwritable();
        m_out += "<FabrivoBuildParameterFile xmlns:Trev=\"urn:Trevalis\" Version=\"";
        Escape(database.m_version.ToString(), true);
        m_out += "\">";
        for (auto const& group : database.m_groups)
            WriteGroup(*group);
        m_out += "</FabrivoBuildParameterFile>";
        // Close flushes only from kFlushSize upwards, so the tail of the document is still in
        // m_out here.
        Flush();
    }

private:
    bool Listed(Profile const& profile) const
    {
        // A filter that does not apply lets each profile through; one that applies but has no id
        // list lets none through.
        return !m_filter.applies || (m_filter.ids && std::find(m_filter.ids->begin(), m_filter.ids->end(),
                                                               profile.GetId()) != m_filter.ids->end());
    }

    void WriteGroup(Group const& group)
    {
        std::string const& name = group.GetMeta().m_name;
        if (group.GetMeta().m_singleProfile)
        {
            // A single-profile group has its content directly under the group tag, and is left out
            // altogether when its profile is absent or not listed.
            if (!group.m_default || !Listed(*group.m_default))
                return;
            Open(name);
            WriteContent(*group.m_default);
            Close(name);
            return;
        }
        Open(name);
        // Written even without a default profile, and whatever the filter says; the filter governs
        // the named profiles below.
        Open("Default");
        if (group.m_default)
            WriteContent(*group.m_default);
        Close("Default");
        for (auto const& profile : group.m_profiles)
        {
            if (!Listed(*profile))
                continue;
            // A profile without a name carries no attributes (and is not read back). One named like the
            // default profile keeps its name, so that saving does not lose it.
            if (profile->m_name.empty())
                m_out += "<Profile>";
            else
            {
                m_out += "<Profile Name=\"";
                Escape(profile->m_name, true);
                // Each literal begins with the quote that ends the previous attribute, so these
                // appends depend on their order.
                m_out += profile->m_readOnly ? "\" ReadOnly=\"True" : "\" ReadOnly=\"False";
                m_out += profile->m_canBeDeleted ? "\" CanBeDeleted=\"True\">" : "\" CanBeDeleted=\"False\">";
            }
            WriteContent(*profile);
            Close("Profile");
        }
        Close(name);
    }

    void WriteContent(Composite const& composite)
    {
        // Entries and raw elements are separate lists, so the output cannot interleave them.
        for (auto const& entry : composite.m_entries)
            WriteEntry(*entry);
        for (auto const& raw : composite.m_raw)
            WriteRaw(*raw);
    }

    // The dynamic type picks the form; composites and lists recurse, and an entry of some other
    // type writes nothing.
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
        // Text takes precedence: children are written only when the text is empty.
        if (!raw.m_text.empty())
            Escape(raw.m_text, false);
        else
            for (auto const& child : raw.m_children)
                WriteRaw(*child);
        Close(raw.m_tag);
    }

    void Open(std::string const& name)
    {
        // Names are not escaped, so they must already be valid element names.
        m_out += '<';
        m_out += name;
        m_out += '>';
    }

    void Close(std::string const& name)
    {
        m_out += "</";
        m_out += name;
        m_out += '>';
        // The size is checked only after an end tag, so one long value can push a piece well past
        // kFlushSize.
        if (m_out.size() >= kFlushSize)
            Flush();
    }

    // Tab, line feed and carriage return become references where a reader
    // would otherwise change them (all three in attributes, CR in text).
    void Escape(std::string const& text, bool attribute)
    {
        std::size_t run = 0; // start of the characters not yet copied
        for (std::size_t i = 0; i < text.size(); ++i)
        {
            char const c = text[i];
            auto const u = static_cast<unsigned char>(c);
            // Bytes of multi-byte characters are 0x80 or above and are copied unchanged. Without
            // the unsigned cast they would be negative where char is signed, and would end in the
            // default case.
            if (u >= 0x20 && c != '"' && c != '&' && c != '<' && c != '>')
                continue;
            // Copies the plain run before the special character. For a&b, i = 1 appends a and sets
            // run to 2; the append after the loop adds b.
            m_out.append(text, run, i - run);
            run = i + 1;
            switch (c)
            {
            case '"':
                m_out += "&quot;";
                break;
            case '&':
                m_out += "&amp;";
                break;
            case '<':
                m_out += "&lt;";
                break;
            case '>':
                m_out += "&gt;";
                break;
            case '\r':
                m_out += "&#13;";
                break;
            case '\t':
                m_out += attribute ? "&#9;" : "\t";
                break;
            case '\n':
                m_out += attribute ? "&#10;" : "\n";
                break;
            default:
                // Other control characters, such as 0x1B, cannot appear in XML 1.0 even as
                // references.
                throw Unwritable();
            }
        }
        m_out.append(text, run, std::string::npos);
    }

    void Flush()
    {
        if (m_out.empty())
            return;
        // EncodeUTF16LE appends, so the previous piece has to be cleared first.
        m_encoded.clear();
        EncodeUTF16LE(m_out, m_encoded);
        if (!m_sink.WriteEncoded(m_encoded))
            throw Unwritable();
        m_out.clear();
    }

    static void Put(std::string& out, char32_t unit)
    {
        // Low byte first: 0x20AC becomes AC 20. The unit must fit in 16 bits, so larger code
        // points are split before they get here.
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }

    // UTF-8 to UTF-16LE in one pass. Text that is not UTF-8, a surrogate and U+FFFE or U+FFFF cannot be
    // written.
    static void EncodeUTF16LE(std::string const& text, std::string& out)
    {
        out.reserve(text.size() * 2);
        auto const* p = reinterpret_cast<unsigned char const*>(text.data());
        auto const* const end = p + text.size();
        while (p < end)
        {
            unsigned char const c = *p;
            if (c < 0x80)
            {
                out += static_cast<char>(c);
                out += '\0';
                ++p;
                continue;
            }
            int length = 0;
            char32_t code = 0;
            // The lead byte gives the length and the top bits. For E2 82 AC, code starts at 2,
            // then becomes 0x82 and finally 0x20AC. A stray continuation byte matches no pattern.
            if ((c & 0xE0) == 0xC0)
                length = 2, code = c & 0x1F;
            else if ((c & 0xF0) == 0xE0)
                length = 3, code = c & 0x0F;
            else if ((c & 0xF8) == 0xF0)
                length = 4, code = c & 0x07;
            else
                throw Unwritable();
            // Must precede the loop, which would otherwise read past the end of a truncated
            // sequence.
            if (end - p < length)
                throw Unwritable();
            for (int i = 1; i < length; ++i)
            {
                if ((p[i] & 0xC0) != 0x80)
                    throw Unwritable();
                code = (code << 6) | (p[i] & 0x3F);
            }
            // Smallest code point for each sequence length. It refuses overlong forms such as C0
            // 80, which decodes to 0 although two-byte sequences start at 0x80.
            static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
                code == 0xFFFE || code == 0xFFFF)
                throw Unwritable();
            if (code >= 0x10000)
            {
                // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D give
                // D83D and whose lower bits 0x200 give DE00.
                code -= 0x10000;
                Put(out, 0xD800 + (code >> 10));
                Put(out, 0xDC00 + (code & 0x3FF));
            }
            else
            {
                Put(out, code);
            }
            p += length;
        }
    }

    static constexpr std::size_t kFlushSize = 1 << 16;

    // Sink and filter are held by reference and must outlive the writer.
    FileSink& m_sink;
    ExportDatabaseFilter const& m_filter;
    std::string m_out;
    std::string m_encoded;
};

// Permissions the new file should have: those of the file it replaces, or
// the usual ones for a new file.
mode_t TargetMode(std::string const& path)
{
    struct stat info
    {
    };
    // The mask drops the file type and the setuid, setgid and sticky bits. A path that stat cannot
    // read is treated as new.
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

    // Same directory as the target, because rename cannot cross file systems. mkstemp replaces the
    // X characters in place, so temp then holds the real name.
    std::string temp = path + ".XXXXXX";
    int const fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, TargetMode(path));
    // Once fdopen succeeds, fclose also closes the descriptor; before that it has to be closed
    // directly.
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
    // The calls stand left of && so that they run even after an earlier failure; otherwise the
    // file would stay open.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (ok)
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
    // Also reached when the rename fails, so no temporary file is left behind.
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace ProfileParameters
