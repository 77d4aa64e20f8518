#pragma once

// The values of a mesh's "vertex" and "triangle" elements, made on the threads that parse their lists.

#include "fileio/sax/XMLLeafValues.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Format_3MF
{

/// The vertices or the triangles of one piece of a list, in document order.
class MeshLeafValues : public XMLLeafValues
{
public:
    enum class Kind
    {
        None,
        Vertices,
        Triangles
    };
    Kind kind = Kind::None;
    std::vector<double> coordinates;   ///< x, y, z of each vertex, in the file's unit
    std::vector<std::int64_t> corners; ///< v1, v2, v3 of each triangle
};

/// Makes a value of each vertex with its three coordinates numbers and of each triangle with its three
/// indices numbers and no property ("p1"); every other element (missing or malformed attributes, a
/// triangle property, a vertex in a piece of triangles) is read as an element, which then reports its
/// fault as before. The numbers are those the mesh reader reads from the same text.
class MeshLeafConverter : public IXMLLeafConverter
{
public:
    std::unique_ptr<XMLLeafValues> NewValues() const override;
    bool Append(XMLLeafValues& values, char const* name, char const* const* attributes) const override;
    void RemoveLast(XMLLeafValues& values) const override;
};

} // namespace Format_3MF
