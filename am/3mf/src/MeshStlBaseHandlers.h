#pragma once

// The readers and writers of a mesh object's "mesh" element.

#include "PointNumbering.h"
#include "am/3mf/MeshStlBase.h"
#include "fileio/sax/XMLLeafValues.h"
#include "math/mathcore/MMPoint3d.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class MFile;
namespace Format_3MF
{
class BinaryPartData;
}
class MStlPoint;
class MStlIndexedTriangleTarget;

namespace Format_3MF
{

/// Writes "vertices" and "triangles" of a mesh, in XML or as binary records.
class MeshStlBaseWrite : public ISAXPersistHelper, public XMLWriteHandler
{
public:
    MeshStlBaseWrite(MeshStlBase const* mesh, PackageWriteContext* ctx);
    ~MeshStlBaseWrite() override;
    bool Write(MSAXWriter& writer) const override;

private:
    bool _WriteVertices(MSAXWriter& writer) const;
    bool _WriteTriangles(MSAXWriter& writer) const;
    /// Appends the markup of triangles `from` to `to` (not included) of _triangles to `out`, as the
    /// element and attribute calls write it.
    void _LayOutTriangles(std::size_t from, std::size_t to, std::string& out) const;
    MFile* _BinaryFile() const;

    MeshStlBase const* _mesh;
    mutable PointNumbering _numbering;
    mutable std::vector<MStlTriangle const*> _triangles; ///< the written triangles, in writing order
};

/// Reads the children of "mesh" into the mesh of a mesh object. Every coordinate and index is
/// checked: a vertex or triangle without one of its values, a value that is no number, not finite,
/// past the mesh's coordinate range, an index outside the element's vertices, an element of the 3MF
/// core that a mesh does not hold, or binary records past the binary part throw Exception (for
/// elements a MeshElementFault, which names the element). Elements of other namespaces are skipped.
///
/// The values of plain vertex and triangle elements made while their lists are parsed
/// (MeshLeafConverter) are taken as the elements would be; one that would fail the read is left to be
/// read as an element, which reports it.
class MeshStlBaseRead : public ISAXPersistHelper, public XMLReadHandler, public ISAXLeafValueTaker
{
public:
    MeshStlBaseRead(MeshStlBase* mesh, PackageReadContext* ctx);
    ~MeshStlBaseRead() override;
    bool HandleTag(std::string const& tag, MSAXReader& reader) override;
    void HandleEndTag(std::string const& tag) override;
    std::size_t TakeLeafValues(XMLLeafValues const& values, std::size_t first, std::size_t count) override;
    /// Which of its object's "mesh" elements this one is, from 1 (1 by default).
    void _SetMeshElement(std::uint64_t number) { _meshElement = number; }

private:
    long _Convert(double value) const;
    // The coordinate in the mesh's units into `to`; false (nothing changed) where _Convert throws.
    bool _Converted(double value, long& to) const;
    std::size_t _TakeVertices(double const* xyz, std::size_t count);
    std::size_t _TakeTriangles(std::int64_t const* corners, std::size_t count);
    void _ReadBinaryVertices(std::int64_t position, std::uint64_t count);
    void _ReadBinaryTriangles(std::int64_t position, std::uint64_t count);
    bool _AddTriangle(std::int64_t v1, std::int64_t v2, std::int64_t v3);
    // Throws unless v is a number of the vertices read.
    void _CheckIndex(std::int64_t v) const;
    // The coordinate `axis` of the vertex element being read, converted; the vertex's fault otherwise.
    long _Coordinate(std::string_view text, char const* axis) const;
    // The corner `name` of the triangle element being read, a number of the vertices read; the
    // triangle's fault otherwise.
    std::int64_t _Corner(std::string_view text, char const* name) const;
    // Throws the fault of the `ordinal`-th element named `name` of this mesh, with `problem` after the
    // element's name.
    [[noreturn]] void _Fault(std::string const& name, std::uint64_t ordinal,
                             std::string const& problem) const;
    void _ReadProperty(MSAXReader& reader);
    void _AttachProperties();
    void _Start(unsigned long long expected);
    void _Stop();
    BinaryPartData& _BinaryData(std::uint64_t position, std::uint64_t bytes);

    MeshStlBase* _mesh;
    std::vector<MMPoint3dIntegerTypes<long>> _vertices;
    std::unique_ptr<MStlIndexedTriangleTarget> _target;
    // The coordinate read times the unit's factor, then times the internal units per millimetre: in
    // this order, so that a value on a half rounds as other readers of the format round it.
    double _factor;
    double _perMm;
    // Triangles added so far, and the property references read for some of them (by that count).
    std::size_t _added = 0;
    // Triangles given to the mesh; those it refused (corners that meet) are dropped.
    std::size_t _offered = 0;
    // The "vertex" and "triangle" elements met so far, whether taken as values or as elements.
    std::uint64_t _vertexElements = 0;
    std::uint64_t _triangleElements = 0;
    std::uint64_t _meshElement = 1;
    std::vector<std::pair<std::size_t, MeshStlBase::TriangleProperty>> _pending;
};

} // namespace Format_3MF
