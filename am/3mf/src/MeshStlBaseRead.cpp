/*
 * Builds a mesh from its vertex and triangle lists, which may arrive as single elements, as
 * ready-made values or as binary records. Vertices are converted to the mesh's units and gathered
 * in _vertices; triangles refer to them by number, so the vertices must be read first. Triangles
 * go to a target that is started with the first of them and stopped at the end of their list.
 * Property references wait in _pending until then, because they can be attached only to finished
 * triangles. The counts of elements are shared by the ways of reading XML, so that a fault names
 * the right one.
 */
#include "MeshStlBaseHandlers.h"

#include "BinaryPartData.h"
#include "MaterialsHandlers.h"
#include "MeshElementFault.h"
#include "MeshLeafValues.h"
#include "MeshNumbers.h"
#include "am/3mf/ModelFile.h"
#include "am/3mf/ModelFileStlBase.h"
#include "common/shared/MInternalUnits.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlFeature.h"
#include "triangles/data/topology/MStlSurface.h"
#include "triangles/io/MStlIndexedTriangleTarget.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace Format_3MF
{
namespace
{

// The mesh keeps coordinates of 32 bits.
constexpr double CoordinateLimit = 2147483647.0;
// Binary records are read in batches of this many.
constexpr std::uint64_t RecordBatch = 65536;

// The whole text must be a number that fits T. The error does not name an element, unlike those of
// _Coordinate and _Corner.
template <class T> T Number(std::string_view text, char const* what)
{
    T value{};
    if (!ParseNumber(text, value))
        throw Exception(std::string("3mf mesh ") + what + " \"" + std::string(text) + "\" is not a number");
    return value;
}

} // namespace

MeshStlBaseRead::MeshStlBaseRead(MeshStlBase* mesh, PackageReadContext* ctx)
    : XMLReadHandler(ctx), _mesh(mesh),
      _factor(mesh->GetModelFile()->units.factor),
      _perMm(TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm())
{
}

MeshStlBaseRead::~MeshStlBaseRead()
{
    // Finishes a list whose end tag was not handled, after a failed read for instance; otherwise
    // the target is gone already and nothing happens. An exception leaving a destructor would end
    // the program, so it is swallowed.
    try
    {
        _Stop();
    }
    catch (...)
    {
    }
}

bool MeshStlBaseRead::_Converted(double value, long& to) const
{
    // The range is checked before rounding, since llround has no defined result for a value too
    // large for it. The negated comparison also turns away a NaN. With a factor of 25.4 and 1000
    // units per millimetre, 0.5 becomes 12700; halves round away from zero.
    double const scaled = value * _factor * _perMm;
    if (!std::isfinite(value) || !(std::fabs(scaled) <= CoordinateLimit))
        return false;
    to = static_cast<long>(std::llround(scaled));
    return true;
}

long MeshStlBaseRead::_Convert(double value) const
{
    long converted = 0;
    if (!_Converted(value, converted))
        throw Exception("3mf mesh coordinate " + std::to_string(value) + " lies outside the mesh's range");
    return converted;
}

// Returns how many values were taken, from `first` on. Fewer than `count` means that the next one
// has to be read as an element.
std::size_t MeshStlBaseRead::TakeLeafValues(XMLLeafValues const& values, std::size_t first, std::size_t count)
{
    auto const* const mesh = dynamic_cast<MeshLeafValues const*>(&values);
    if (mesh == nullptr)
        return 0;
    switch (mesh->kind)
    {
    case MeshLeafValues::Kind::Vertices:
        // Three numbers make one element, so `first` = 4 starts at number 12.
        return _TakeVertices(mesh->coordinates.data() + 3 * first, count);
    case MeshLeafValues::Kind::Triangles:
        return _TakeTriangles(mesh->corners.data() + 3 * first, count);
    case MeshLeafValues::Kind::None:
        break;
    }
    return 0;
}

std::size_t MeshStlBaseRead::_TakeVertices(double const* xyz, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i, xyz += 3)
    {
        long x = 0;
        long y = 0;
        long z = 0;
        // The vertices before the faulty one stay stored and counted, but it is not counted
        // itself, as HandleTag will do that. If the third fails, 2 is returned and HandleTag then
        // reports the 3rd vertex.
        if (!_Converted(xyz[0], x) || !_Converted(xyz[1], y) || !_Converted(xyz[2], z))
            return i;
        _vertices.emplace_back(x, y, z);
        ++_vertexElements;
    }
    return count;
}

std::size_t MeshStlBaseRead::_TakeTriangles(std::int64_t const* corners, std::size_t count)
{
    // As _AddTriangle for each: up to the first index outside the vertices, which fails the read.
    auto const size = static_cast<std::uint64_t>(_vertices.size());
    std::size_t valid = 0;
    // As an unsigned number a negative index is huge (-1 becomes 2^64 - 1), so one comparison
    // catches both ends of the range.
    for (std::int64_t const* at = corners; valid < count; ++valid, at += 3)
        if (static_cast<std::uint64_t>(at[0]) >= size || static_cast<std::uint64_t>(at[1]) >= size ||
            static_cast<std::uint64_t>(at[2]) >= size)
            break;
    if (valid == 0)
        return 0;
    // Counted even when there is no mesh to fill, so that the ordinals in faults stay right.
    _triangleElements += valid;
    _Start(0);
    if (_target)
    {
        _offered += valid;
        // Grows by the triangles the target accepted, which can be fewer than were offered; _Stop
        // reports the difference.
        _added += _target->AddTriangles(_vertices, corners, valid);
    }
    return valid;
}

// Can be called before every triangle: only the first call makes a target, and only its `expected`
// counts. Without a mesh there is no target, and triangles are checked but not kept.
void MeshStlBaseRead::_Start(unsigned long long expected)
{
    if (_target || _mesh->GetMesh() == nullptr)
        return;
    _target = std::make_unique<MStlIndexedTriangleTarget>(_mesh->GetMesh());
    _target->Start(expected);
}

void MeshStlBaseRead::_Stop()
{
    if (!_target)
        return;
    // Taken out of the member first, so that if Stop throws, the destructor's call finds no target
    // and does not stop it again.
    std::unique_ptr<MStlIndexedTriangleTarget> target = std::move(_target);
    target->Stop();
    if (_offered > _added)
    {
        Object const* const owner = _mesh->GetOwningObject();
        _ctx->Warn("object " + (owner != nullptr ? FormatID(owner->GetID()) : std::string("?")) + ": " +
                   std::to_string(_offered - _added) + " of its " + std::to_string(_offered) +
                   " triangles have corners that coincide: dropped");
    }
    // Comes after Stop, because the references are matched to the triangles of the finished mesh.
    _AttachProperties();
}

void MeshStlBaseRead::_AttachProperties()
{
    if (_pending.empty() || _mesh->GetMesh() == nullptr)
        return;
    // The mesh keeps the triangles in the order they were added: the n-th of its triangles is the n-th
    // added.
    std::vector<MStlTriangle const*> triangles;
    std::vector<MStlSurface*> surfaces;
    _mesh->GetMesh()->GetMainFeature()->_CollectSurfaces(surfaces);
    for (MStlSurface const* surface : surfaces)
        for (auto const* element = surface->GetBeginTriangleConst(); element != nullptr; element = element->next)
            triangles.push_back(&element->element);
    std::vector<std::pair<std::size_t, MeshStlBase::TriangleProperty>> pending;
    // Emptied on both ways out, so that no reference is carried over to a later list.
    pending.swap(_pending);
    // The stored indices are all below _added. With any other number of triangles the n-th need
    // not be the n-th added, so the references are dropped with a warning rather than put on wrong
    // triangles.
    if (triangles.size() != _added)
    {
        _ctx->warnings.push_back({"3mf mesh: the triangle properties could not be matched to the mesh's triangles"});
        return;
    }
    for (auto const& [index, property] : pending)
        _mesh->SetTriangleProperties(triangles[index], {property});
}

void MeshStlBaseRead::_ReadProperty(MSAXReader& reader)
{
    // Without "p1" a triangle has no property: most triangles, so that is looked at first.
    std::string_view const p1 = reader._AttributeView("p1");
    if (p1.empty())
        return;
    tReferenceID pid = -1;
    // Without its own "pid" the triangle falls back on the object's property group; if there is
    // none either, "p1" is ignored.
    if (!ReadAttribute(reader, "pid", pid, nullptr))
    {
        Object const* const owner = _mesh->GetOwningObject();
        if (owner == nullptr || owner->propertyGroup == nullptr)
            return;
        pid = owner->propertyGroup->GetID();
    }
    auto* const group = dynamic_cast<IPropertyGroup*>(_mesh->GetModelFile()->GetReference(pid));
    // An id that leads to no property group is passed over without an error.
    if (group == nullptr)
        return;
    std::string_view const p2 = reader._AttributeView("p2");
    std::string_view const p3 = reader._AttributeView("p3");
    MeshStlBase::TriangleProperty property;
    property.group = group;
    property.p1 = Number<std::int32_t>(p1, "p1");
    // Missing positions take the value of p1: p1="4" and p2="5" without "p3" give 4, 5, 4.
    property.p2 = p2.empty() ? property.p1 : Number<std::int32_t>(p2, "p2");
    property.p3 = p3.empty() ? property.p1 : Number<std::int32_t>(p3, "p3");
    // Must happen here, as the positions are later used to look up the group's values.
    CheckPosition(*group, property.p1, "p1");
    CheckPosition(*group, property.p2, "p2");
    CheckPosition(*group, property.p3, "p3");
    // The triangle just added is the last, so its index is _added - 1; HandleTag calls this only
    // after a successful add. If the third triangle was refused, the fourth gets index 2.
    _pending.emplace_back(_added - 1, property);
}

BinaryPartData& MeshStlBaseRead::_BinaryData(std::uint64_t position, std::uint64_t bytes)
{
    ModelFileBinary* const binary = _mesh->GetModelFile()->GetBinaryFile();
    if (binary == nullptr || binary->_GetReadData() == nullptr)
        throw Exception("3mf mesh refers to binary data, but its model part has none");
    BinaryPartData& data = *binary->_GetReadData();
    std::uint64_t const size = data.Size();
    // Written without adding position and bytes, whose sum could overflow. With a size of 100 and
    // a position of 96, 12 bytes exceed the 4 that are left.
    if (position > size || bytes > size - position)
        throw Exception("3mf mesh binary records lie past the end of the binary part");
    return data;
}

void MeshStlBaseRead::_ReadBinaryVertices(std::int64_t position, std::uint64_t count)
{
    // The limit on `count` keeps the byte count from overflowing: 2^40 records of 12 bytes stay
    // far below 2^64.
    if (position < 0 || count > (std::uint64_t(1) << 40))
        throw Exception("3mf mesh binary vertex records are out of range");
    auto const at = static_cast<std::uint64_t>(position);
    BinaryPartData& data = _BinaryData(at, count * 12);
    // Reserved only after _BinaryData has accepted the range, so a count larger than the part can
    // hold allocates nothing.
    _vertices.reserve(_vertices.size() + count);
    for (std::uint64_t done = 0; done < count;)
    {
        std::uint64_t const n = std::min(RecordBatch, count - done);
        unsigned char const* records = data.Wait(at + done * 12, n * 12);
        for (std::uint64_t i = 0; i < n; ++i, records += 12)
        {
            float xyz[3];
            // A record is three 4-byte floats. They are copied because their place in the part
            // need not be aligned for a float.
            std::memcpy(xyz, records, sizeof xyz);
            // x, y and z in this order, so that the first one out of range is the one named.
            long const x = _Convert(xyz[0]);
            long const y = _Convert(xyz[1]);
            long const z = _Convert(xyz[2]);
            _vertices.emplace_back(x, y, z);
        }
        done += n;
    }
}

void MeshStlBaseRead::_ReadBinaryTriangles(std::int64_t position, std::uint64_t count)
{
    if (position < 0 || count > (std::uint64_t(1) << 40))
        throw Exception("3mf mesh binary triangle records are out of range");
    auto const at = static_cast<std::uint64_t>(position);
    BinaryPartData& data = _BinaryData(at, count * 24);
    // Here the number of triangles is known beforehand and is passed on, where the XML ways pass
    // 0.
    _Start(count);
    std::vector<std::int64_t> corners;
    auto const size = static_cast<std::uint64_t>(_vertices.size());
    for (std::uint64_t done = 0; done < count;)
    {
        // The last batch may be smaller: 100000 records are read as 65536 and then 34464.
        // `corners` is resized to match.
        std::uint64_t const n = std::min(RecordBatch, count - done);
        corners.resize(static_cast<std::size_t>(n * 3));
        std::memcpy(corners.data(), data.Wait(at + done * 24, n * 24), static_cast<std::size_t>(n * 24));
        // The first index outside the vertices fails the read, as in the XML form.
        for (std::int64_t const v : corners)
            if (static_cast<std::uint64_t>(v) >= size)
                _CheckIndex(v);
        if (_target)
        {
            _offered += static_cast<std::size_t>(n);
            // The whole batch has been checked by now, so the target sees only indices of existing
            // vertices.
            _added += _target->AddTriangles(_vertices, corners.data(), static_cast<std::size_t>(n));
        }
        done += n;
    }
}

void MeshStlBaseRead::_CheckIndex(std::int64_t v) const
{
    std::int64_t const size = static_cast<std::int64_t>(_vertices.size());
    if (v < 0 || v >= size)
        throw Exception("3mf mesh triangle index " + std::to_string(v) + " lies outside its " +
                        std::to_string(size) + " vertices");
}

// Builds the message in two parts, so that a line number can be put between them: "... the 3rd
// vertex" and " has no "y"", for example. The place goes along so that the element can be found
// again.
void MeshStlBaseRead::_Fault(std::string const& name, std::uint64_t ordinal, std::string const& problem) const
{
    Object const* const owner = _mesh->GetOwningObject();
    MeshElementPlace place;
    place.object = owner != nullptr ? owner->GetID() : -1;
    place.name = name;
    place.ordinal = ordinal;
    place.mesh = _meshElement;
    std::string const part = "\"" + _mesh->GetModelFile()->GetName() + "\"";
    std::string const mesh = owner != nullptr
                                 ? "3mf mesh of object " + FormatID(owner->GetID()) + " in " + part
                                 : "3mf mesh in " + part;
    std::string const element = name == "vertex" || name == "triangle"
                                    ? "the " + Ordinal(ordinal) + " " + name
                                    : "the element \"" + name + "\"";
    throw MeshElementFault(place, mesh + ": " + element, problem);
}

long MeshStlBaseRead::_Coordinate(std::string_view text, char const* axis) const
{
    // Without a value the vertex cannot be left out either: every later vertex would take the number
    // of the one before it.
    if (text.empty())
        _Fault("vertex", _vertexElements, std::string(" has no \"") + axis + "\"");
    double value = 0;
    if (!ParseNumber(text, value))
        _Fault("vertex", _vertexElements,
               std::string(" has ") + axis + " = \"" + std::string(text) + "\", which is not a number");
    long converted = 0;
    // Uses _Converted rather than _Convert, whose exception would not tell which vertex is at
    // fault.
    if (!_Converted(value, converted))
        _Fault("vertex", _vertexElements,
               std::string(" has ") + axis + " = " + std::string(text) +
                   ", which lies outside the mesh's range");
    return converted;
}

std::int64_t MeshStlBaseRead::_Corner(std::string_view text, char const* name) const
{
    if (text.empty())
        _Fault("triangle", _triangleElements, std::string(" has no \"") + name + "\"");
    std::int64_t v = 0;
    if (!ParseNumber(text, v))
        _Fault("triangle", _triangleElements,
               std::string(" has ") + name + " = \"" + std::string(text) + "\", which is not a number");
    // Measured against the vertices read so far: after 8 of them, 0 to 7 are valid and 8 is a
    // fault.
    if (v < 0 || v >= static_cast<std::int64_t>(_vertices.size()))
        _Fault("triangle", _triangleElements,
               std::string(" has ") + name + " = " + std::to_string(v) + ", which lies outside its " +
                   std::to_string(_vertices.size()) + " vertices");
    return v;
}

// The corners must have been checked, as they are cast to unsigned here. True only if the mesh
// took the triangle; a property may be recorded only then.
bool MeshStlBaseRead::_AddTriangle(std::int64_t v1, std::int64_t v2, std::int64_t v3)
{
    _Start(0);
    if (!_target)
        return false;
    ++_offered;
    // The mesh is built from the package's own vertex numbers; a triangle whose corners meet is left out.
    if (!_target->AddTriangle(_vertices, static_cast<std::size_t>(v1), static_cast<std::size_t>(v2),
                              static_cast<std::size_t>(v3)))
        return false;
    ++_added;
    return true;
}

bool MeshStlBaseRead::HandleTag(std::string const& tag, MSAXReader& reader)
{
    // Vertices and triangles come by the million: they are looked at first.
    if (tag == "vertex")
    {
        // Counted before its values are looked at, so that a fault already has this vertex's
        // ordinal, from 1.
        ++_vertexElements;
        // x, y and z in this order, so that the first faulty one is the one named.
        long const x = _Coordinate(reader._AttributeView("x"), "x");
        long const y = _Coordinate(reader._AttributeView("y"), "y");
        long const z = _Coordinate(reader._AttributeView("z"), "z");
        _vertices.emplace_back(x, y, z);
        return true;
    }
    if (tag == "triangle")
    {
        ++_triangleElements;
        std::int64_t const v1 = _Corner(reader._AttributeView("v1"), "v1");
        std::int64_t const v2 = _Corner(reader._AttributeView("v2"), "v2");
        std::int64_t const v3 = _Corner(reader._AttributeView("v3"), "v3");
        if (_AddTriangle(v1, v2, v3))
            _ReadProperty(reader);
        return true;
    }
    if (tag == "vertices" || tag == "triangles")
    {
        std::string_view const position = reader._AttributeView("binpos");
        std::string_view const count = reader._AttributeView("bincount");
        // Only both attributes together mean binary records; otherwise the list's content comes as
        // elements or ready-made values.
        if (!position.empty() && !count.empty())
        {
            auto const at = Number<std::int64_t>(position, "binpos");
            auto const n = Number<std::uint64_t>(count, "bincount");
            if (tag == "vertices")
                _ReadBinaryVertices(at, n);
            else
                _ReadBinaryTriangles(at, n);
        }
        return true;
    }
    // Content of extensions is skipped (a package that needs it lists them as required, which is
    // checked); an element of the core that no mesh holds, a misspelt "triangle" say, is a fault.
    if (!InCoreNamespace(tag, reader._AttributeView("xmlns")))
        return false;
    // The first such element ends the read, so it is the first of its name and its ordinal is 1.
    _Fault(tag, 1, " is not an element of the 3MF core");
}

void MeshStlBaseRead::HandleEndTag(std::string const& tag)
{
    // Stopping here rather than in the destructor lets an exception from finishing the mesh reach
    // the caller.
    if (tag == "triangles")
        _Stop();
}

} // namespace Format_3MF
