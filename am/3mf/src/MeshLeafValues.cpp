/*
 * Turns the attribute text of vertices and triangles into numbers gathered in flat arrays, three
 * per element. NewValues makes an empty container, Append adds one element to it and RemoveLast
 * takes the newest one back. The first vertex or triangle offered fixes the container's kind, and
 * a false from Append means that nothing was stored for that element.
 */
#include "MeshLeafValues.h"

#include "MeshNumbers.h"

#include <cstring>
#include <string_view>

namespace Format_3MF
{
namespace
{

// The values of the attributes `names` among `attributes` (name, value, ..., null); empty when absent.
template <std::size_t N>
void Find(char const* const* attributes, char const* const (&names)[N], std::string_view (&values)[N])
{
    for (std::size_t i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
        for (std::size_t k = 0; k < N; ++k)
            if (std::strcmp(attributes[i], names[k]) == 0)
            {
                // The view points into the attribute's own text, so it must be used while that
                // text lives. If a name came twice, the last value would win.
                values[k] = attributes[i + 1];
                break;
            }
}

bool AppendVertex(MeshLeafValues& values, char const* const* attributes)
{
    static char const* const names[] = {"x", "y", "z"};
    std::string_view text[3];
    Find(attributes, names, text);
    double xyz[3];
    for (int i = 0; i < 3; ++i)
        if (text[i].empty() || !ParseNumber(text[i], xyz[i]))
            return false;
    // Stored only after all three have parsed, so the array's length stays a multiple of three.
    values.coordinates.insert(values.coordinates.end(), xyz, xyz + 3);
    return true;
}

bool AppendTriangle(MeshLeafValues& values, char const* const* attributes)
{
    static char const* const names[] = {"v1", "v2", "v3", "p1"};
    std::string_view text[4];
    Find(attributes, names, text);
    // A triangle with "p1" is refused even if its corners are fine, because these values have no
    // room for a property.
    if (!text[3].empty())
        return false;
    std::int64_t v[3];
    for (int i = 0; i < 3; ++i)
        if (text[i].empty() || !ParseNumber(text[i], v[i]))
            return false;
    values.corners.insert(values.corners.end(), v, v + 3);
    return true;
}

} // namespace

std::unique_ptr<XMLLeafValues> MeshLeafConverter::NewValues() const
{
    return std::make_unique<MeshLeafValues>();
}

bool MeshLeafConverter::Append(XMLLeafValues& values, char const* name, char const* const* attributes) const
{
    auto& mesh = static_cast<MeshLeafValues&>(values);
    using Kind = MeshLeafValues::Kind;
    if (std::strcmp(name, "vertex") == 0 && mesh.kind != Kind::Triangles)
    {
        // Set before parsing, so even a refused first vertex keeps triangles out of this
        // container.
        mesh.kind = Kind::Vertices;
        return AppendVertex(mesh, attributes);
    }
    if (std::strcmp(name, "triangle") == 0 && mesh.kind != Kind::Vertices)
    {
        mesh.kind = Kind::Triangles;
        return AppendTriangle(mesh, attributes);
    }
    return false;
}

void MeshLeafConverter::RemoveLast(XMLLeafValues& values) const
{
    auto& mesh = static_cast<MeshLeafValues&>(values);
    std::vector<double>& coordinates = mesh.coordinates;
    std::vector<std::int64_t>& corners = mesh.corners;
    if (mesh.kind == MeshLeafValues::Kind::Vertices && coordinates.size() >= 3)
        coordinates.resize(coordinates.size() - 3);
    else if (mesh.kind == MeshLeafValues::Kind::Triangles && corners.size() >= 3)
        corners.resize(corners.size() - 3);
}

} // namespace Format_3MF
