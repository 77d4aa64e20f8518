#include "AtomicXMLFile.h"

#include "fileio/sax/MXMLWriter.h"

#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using Node = IXMLDocument::Node;

namespace
{

/// Writes the elements depth first with an explicit stack: start tag,
/// attributes, text, children, end tag.
bool WriteTree(TrevSAX::MXMLWriter& writer, Node const& root)
{
    std::vector<std::pair<Node const*, std::size_t>> open;
    auto const start = [&writer, &open](Node const& node)
    {
        bool ok = writer.WriteStartTag(node.name.c_str());
        for (auto const& attribute : node.attributes)
            ok = ok && writer.WriteAttribute(attribute.name.c_str(), attribute.value.c_str());
        if (!node.value.empty())
            ok = ok && writer.WriteCharacterData(node.value);
        open.emplace_back(&node, 0);
        return ok;
    };
    if (!start(root))
        return false;
    while (!open.empty())
    {
        auto& [node, next] = open.back();
        if (next < node->children.size())
        {
            if (!start(*node->children[next++]))
                return false;
            continue;
        }
        if (!writer.WriteEndTag(node->name.c_str()))
            return false;
        open.pop_back();
    }
    return true;
}

/// A new, empty file beside `target`; its name, or empty when none could be made.
std::string CreateSiblingFile(std::string const& target)
{
    std::string name = target + ".XXXXXX";
    int const fd = ::mkstemp(name.data());
    if (fd < 0)
        return std::string();
    // mkstemp makes the file private; the saved document gets the target's mode, or the usual one.
    struct stat existing = {};
    mode_t const mode = ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644;
    ::fchmod(fd, mode);
    ::close(fd);
    return name;
}

} // namespace

bool SaveXMLTree(Node const& root, std::string const& path)
{
    std::string const temporary = CreateSiblingFile(path);
    if (temporary.empty())
        return false;
    bool saved = false;
    try
    {
        TrevSAX::MXMLWriter writer(TrevSAX::eXMLEncodingUTF16);
        if (writer.Open(temporary.c_str()))
        {
            bool const written = WriteTree(writer, root);
            saved = writer.Close() && written;
        }
    }
    catch (...)
    {
        // The writer throws for characters XML cannot carry; any failure leaves the target alone.
        saved = false;
    }
    if (saved && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}
