#include "MeshElementFault.h"

#include "am/3mf/Names.h"
#include "fileio/sax/MXMLExpat.h"

#include <charconv>
#include <cstring>
#include <vector>

namespace Format_3MF
{
namespace
{

// What an open element is to the search.
enum class Kind
{
    Other,      // outside the object's mesh, or content not counted
    Model,      // the root "model"
    Resources,  // its "resources"
    Object,     // the object searched for
    Components, // its "components", whose children the object's reader reads too
    Mesh,       // the mesh searched for, and the core elements inside it
};

char const* Attribute(char const** attributes, char const* name)
{
    // Expat passes names and values in turn, ended by a null. A missing attribute gives empty
    // text, so callers need no null check.
    for (std::size_t i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
        if (std::strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    return "";
}

// Reads a part with a parser of its own, without worker threads, until the element is met.
class LineFinder : public MXMLExpat
{
public:
    explicit LineFinder(MeshElementPlace const& place) : _place(place) {}

    unsigned long Find(PartSource const& source)
    {
        _CreateParser(&LineFinder::_Start, &LineFinder::_End, nullptr);
        try
        {
            source([&](unsigned char const* data, std::size_t n) {
                // A refused block ends the search by exception, which also gets out of the
                // source's own reading loop.
                if (!_FeedParser(reinterpret_cast<char const*>(data), n, false))
                    throw Done{};
            });
            _FeedParser(nullptr, 0, true);
        }
        catch (...)
        {
            // Found, given up, or the part could not be read again: the line is what was found.
        }
        // Reached on every path, since the handler above swallows all exceptions.
        _Close();
        return _line;
    }

private:
    struct Done
    {
    };

    static void _Start(void* user, char const* name, char const** attributes)
    {
        auto* const self = static_cast<LineFinder*>(user);
        // The handlers leave by throwing Done and expat is a C library, so they are called through
        // _Guard and not directly.
        self->_Guard([&] { self->_OnStartElement(name, attributes); });
    }

    static void _End(void* user, char const*)
    {
        auto* const self = static_cast<LineFinder*>(user);
        self->_Guard([&] { self->_OnEndElement(); });
    }

    Kind _KindOf(char const* name, char const** attributes)
    {
        Kind const parent = _open.empty() ? Kind::Other : _open.back();
        if (_open.empty())
            return std::strcmp(name, "model") == 0 ? Kind::Model : Kind::Other;
        switch (parent)
        {
        case Kind::Model:
            return std::strcmp(name, "resources") == 0 ? Kind::Resources : Kind::Other;
        case Kind::Resources: {
            // Only the first object with the id is entered; after it _objectSeen makes all further
            // ones Other.
            if (_objectSeen || std::strcmp(name, "object") != 0)
                return Kind::Other;
            char const* const id = Attribute(attributes, "id");
            tReferenceID value = -1;
            auto const [end, error] = std::from_chars(id, id + std::strlen(id), value);
            // The whole attribute must be the number: "12" matches object 12, while "12a" and
            // empty text match none.
            if (error != std::errc() || *end != '\0' || value != _place.object)
                return Kind::Other;
            _objectSeen = true;
            return Kind::Object;
        }
        case Kind::Object:
            if (std::strcmp(name, "components") == 0)
                return Kind::Components;
            [[fallthrough]];
        case Kind::Components:
            // The counter moves only for elements named "mesh", directly in the object or in its
            // components. For mesh 2 the first one raises it to 1 and becomes Other, so its
            // content is not counted.
            if (std::strcmp(name, "mesh") != 0 || ++_meshes != _place.mesh)
                return Kind::Other;
            return Kind::Mesh;
        case Kind::Mesh:
            if (!InCoreNamespace(name, Attribute(attributes, "xmlns")))
                return Kind::Other;
            if (name == _place.name && ++_count == _place.ordinal)
            {
                // The parser is still at this start tag, so its current line is the element's.
                // Done then ends the reading.
                _line = GetCurrentLine();
                throw Done{};
            }
            return Kind::Mesh;
        // Whatever lies inside an Other element is Other too, so a foreign element in the mesh
        // hides its whole content from the count.
        case Kind::Other:
            break;
        }
        return Kind::Other;
    }

    void _OnStartElement(char const* name, char const** attributes)
    {
        _open.push_back(_KindOf(name, attributes));
    }

    void _OnEndElement()
    {
        Kind const closed = _open.back();
        _open.pop_back();
        // Past the end of the mesh the element is not there.
        if (closed == Kind::Mesh && !_open.empty() && _open.back() != Kind::Mesh)
            throw Done{};
    }

    // A reference, so the place must outlive the finder.
    MeshElementPlace const& _place;
    std::vector<Kind> _open;
    bool _objectSeen = false;
    std::uint64_t _meshes = 0;
    std::uint64_t _count = 0;
    unsigned long _line = 0;
};

} // namespace

MeshElementFault::MeshElementFault(MeshElementPlace where, std::string textBefore, std::string textAfter)
    : Exception(textBefore + textAfter), place(std::move(where)), before(std::move(textBefore)),
      after(std::move(textAfter))
{
}

std::string MeshElementFault::Text(unsigned long line) const
{
    return before + (line != 0 ? " (line " + std::to_string(line) + ")" : std::string()) + after;
}

bool InCoreNamespace(std::string_view name, std::string_view xmlns)
{
    return name.find(':') == std::string_view::npos && (xmlns.empty() || xmlns == Names::NamespaceCore);
}

std::string Ordinal(std::uint64_t n)
{
    char const* suffix = "th";
    // 11, 12 and 13 keep "th" in every hundred: 21st and 101st, but 11th and 112th.
    if (n % 100 < 11 || n % 100 > 13)
        switch (n % 10)
        {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    return std::to_string(n) + suffix;
}

unsigned long FindMeshElementLine(PartSource const& source, MeshElementPlace const& place)
{
    // An object of -1 or an ordinal of 0 names no element, since counting starts at 1; the part is
    // not read at all.
    if (place.object == -1 || place.ordinal == 0)
        return 0;
    return LineFinder(place).Find(source);
}

} // namespace Format_3MF
