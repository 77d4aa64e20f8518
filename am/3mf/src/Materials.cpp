/*
 * Keeps the property resources of a model consistent and converts their values to and from the
 * text of the file's attributes. Lookups work on the lists of Materials itself: a multi-property
 * group is reused when its ids match, and a texture path is chosen against the textures already
 * listed. The Format functions and EncodeColor serve the writer, DecodeColor the reader, so a
 * change of format has to be made on both sides.
 */
#include "am/3mf/Materials.h"

#include "am/3mf/ModelFile.h"
#include "am/3mf/Names.h"

#include <cstdio>
#include <set>

namespace Format_3MF
{
namespace
{

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A pair of hexadecimal digits, read up to its first character that is none.
unsigned int HexPair(char first, char second)
{
    // "1f" gives 31, "1g" gives 1 and "g1" gives 0.
    int const high = HexDigit(first);
    if (high < 0)
        return 0;
    int const low = HexDigit(second);
    return low < 0 ? static_cast<unsigned int>(high) : static_cast<unsigned int>(high * 16 + low);
}

template <class T> std::string JoinNumbers(std::vector<T> const& values)
{
    std::string text;
    for (T const value : values)
    {
        // A number never prints as empty text, so empty text means the first value: 3, 1, 2
        // becomes "3 1 2" without a space at either end.
        if (!text.empty())
            text += ' ';
        text += std::to_string(value);
    }
    return text;
}

// A name that is safe as the last component of a part name: letters, digits, '-', '_', '.', ' ' and
// bytes of UTF-8 sequences stay, everything else becomes '_'; no leading dot.
std::string SafeBaseName(std::string const& name)
{
    std::string safe;
    for (char const c : name)
    {
        auto const u = static_cast<unsigned char>(c);
        bool const keep = (u >= 0x80) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '_' || c == ' ' || c == '.';
        safe += keep ? c : '_';
    }
    // The name "../a" is "_"-replaced to ".._a" first and becomes "_a" here.
    while (!safe.empty() && (safe.front() == '.' || safe.front() == ' '))
        safe.erase(safe.begin());
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' '))
        safe.pop_back();
    return safe.empty() ? std::string("unnamed") : safe;
}

// Changes ASCII letters only, independent of the locale; bytes of UTF-8 sequences stay as they
// are.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

// Finds the group by its exact id list, order included: 3, 5 and 5, 3 are two groups. The groups
// live on the heap, so the returned pointer stays good when the list grows.
MultiPropertyGroup* Materials::GetMultiPropertyGroup(std::vector<tReferenceID> const& ids)
{
    for (auto const& group : multiProperties)
        if (group->propertyIds == ids)
            return group.get();
    auto group = std::make_unique<MultiPropertyGroup>();
    group->propertyIds = ids;
    _model->Register(*group, -1);
    multiProperties.push_back(std::move(group));
    return multiProperties.back().get();
}

std::string Materials::UniqueTexturePath(std::string const& name) const
{
    std::string const base = SafeBaseName(name);
    // Part names compare without regard to case in a package.
    std::set<std::string> taken;
    for (auto const& texture : textures)
        taken.insert(Lower(texture->path));
    std::string path = "/3D/Textures2D/" + base + ".png";
    // With "/3D/Textures2D/wood.png" taken, "Wood" gets "/3D/Textures2D/Wood(2).png", then (3) and
    // so on until one is free.
    for (int n = 2; taken.count(Lower(path)) != 0; ++n)
        path = "/3D/Textures2D/" + base + "(" + std::to_string(n) + ").png";
    return path;
}

void Materials::_OnStartWriting(PackageWriteContext*)
{
    // Base materials are not asked about: they are written in the core namespace and need no "m"
    // prefix.
    if (!colorGroups.empty() || !textures.empty() || !textureGroups.empty() || !multiProperties.empty())
        _model->AddNamespace(Names::NamespaceMaterial, "m");
}

std::string EncodeColor(unsigned int const& color)
{
    // Room for '#', six digits and the closing null; the masks below keep each channel to two
    // digits. Bits above the lowest 24 are not written.
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", color & 0xFFu, (color >> 8) & 0xFFu, (color >> 16) & 0xFFu);
    return text;
}

unsigned int DecodeColor(std::string const& text)
{
    // Text without a leading '#' is taken as 0, black, while a '#' with the wrong length throws.
    if (text.empty() || text[0] != '#')
        return 0;
    if (text.size() != 7 && text.size() != 9)
        throw Exception("3mf colour \"" + text + "\" is not of the form #rrggbb or #rrggbbaa");
    unsigned int const red = HexPair(text[1], text[2]);
    unsigned int const green = HexPair(text[3], text[4]);
    unsigned int const blue = HexPair(text[5], text[6]);
    // Red is the lowest byte: "#ff8000" gives 255 + 128 * 256 + 0 = 33023, which EncodeColor turns
    // back into the same text. The aa pair is accepted but not kept.
    return red + green * 256u + blue * 65536u;
}

std::string FormatReferenced(IReferenced const& resource)
{
    return std::to_string(resource.GetID());
}

std::string FormatUVCoordinate(float const& value)
{
    // The largest float has 39 digits before the point, so sign, point, four decimals and null fit
    // easily. 0.123456 is stored as 0.1235.
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
    return text;
}

std::string FormatIDs(std::vector<tReferenceID> const& ids)
{
    return JoinNumbers(ids);
}

std::string FormatIndices(std::vector<int> const& indices)
{
    return JoinNumbers(indices);
}

} // namespace Format_3MF
