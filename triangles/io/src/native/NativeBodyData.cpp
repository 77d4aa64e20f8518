/*
 * Saves and loads the data that belongs to mesh elements: named masks, registered points and face
 * groups. Values are stored without element numbers, so their position alone links them to a
 * point, triangle, surface or edge; only registered points carry an explicit index. The slot
 * functions therefore have to list elements in the same order when saving and when loading. A
 * table of mask kinds supplies tags and value encodings to one generic pair of save and load
 * functions. Sections and records sit between opening and closing tags, and malformed input ends
 * the load with an exception. The mesh's elements must already be loaded before these sections are
 * read.
 */
#include "native/NativeBody.h"

#include "triangles/data/attributes/MStlBaseFaceGroupInfo.h"
#include "triangles/data/masks/MStlColorMasks.h"
#include "triangles/data/masks/MStlMaskFactory.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/masks/MStlNamedMaskIterators.h"
#include "triangles/data/mesh/MRegisteredObjects.h"
#include "triangles/data/storage/MStlCompactHybrid.h"
#include "triangles/data/storage/MStlHybrid.h"
#include "triangles/data/topology/MStlGraph.h"
#include "triangles/data/topology/MStlGraphEdgeMasks.h"
#include "triangles/data/topology/MStlSurface.h"

#include <functional>
#include <type_traits>

namespace TrevSDK::Triangles::IO::Native
{
namespace
{
constexpr unsigned char TagRegisteredPoints = 0x96, TagRegisteredPointsEnd = 0x97;
constexpr unsigned char TagMasks = 0xA0, TagMasksEnd = 0xA1;
constexpr unsigned char TagFaceGroups = 0xCA, TagFaceGroupsEnd = 0xCB;
// Serves as both identifier and label of the record that carries an on-disk mesh's triangle
// colours. LoadMasks recognises the record by this identifier.
constexpr char const* MainTriangleColors = "MainTriangleList";

// The values index the four-entry arrays in SlotTables, so a new kind needs larger arrays there as
// well as a branch in _Slots.
enum class Slots
{
    Points,
    Triangles,
    Surfaces,
    Edges
};

// One mask kind of the data-mask section: its tags, its element order, its value encoding.
template <class M> struct Group
{
    unsigned char groupTag;
    unsigned char recordTag;
    Slots slots;
    // Tells the reader that a unit dimension follows the label. The writer decides by mask type
    // instead, so this flag has to agree with the type or later reads are shifted.
    bool withDimension;
    // Chooses between the colour mask iterator and the data mask iterator in MasksOf.
    bool colour;
    std::function<void(Writer&, M const&, unsigned long)> write;
    // Has to consume its value from the stream even when the flag is false, or the next slot would
    // read the wrong bytes.
    std::function<void(Reader&, M&, unsigned long, bool)> read; // the flag: the slot exists in the mask
    // Bytes that one call of read consumes; LoadGroup uses it to test the size of a record in
    // advance.
    std::uint64_t valueBytes;
};

template <class M> std::vector<M*> MasksOf(MStlBase& mesh, bool colour)
{
    std::vector<M*> masks;
    if (colour)
        for (auto it = MStlIteratorNamedStlColorMask<M>::Begin(&mesh); it != MStlIteratorNamedStlColorMask<M>::End(&mesh);
             ++it)
            masks.push_back(it);
    else
        for (auto it = MStlIteratorNamedStlDataMask<M>::Begin(&mesh); it != MStlIteratorNamedStlDataMask<M>::End(&mesh);
             ++it)
            masks.push_back(it);
    return masks;
}

std::uint64_t ColourValue(MStlColor const& c)
{
    return c.GetValue();
}

// The file gives a colour 64 bits but only the low 32 are used: 0x1FF00FF00 becomes 0xFF00FF00.
MStlColor ColourOf(std::uint64_t v)
{
    MStlColor c;
    c.SetValue(static_cast<unsigned int>(v & 0xFFFFFFFFu));
    return c;
}

// Builds a group of one 4-byte float per slot. A slot beyond the mask's size is written as 0,
// which keeps the positions of later values intact.
template <class M> Group<M> ScalarGroup(unsigned char groupTag, unsigned char recordTag, Slots slots)
{
    return {groupTag,
            recordTag,
            slots,
            true,
            false,
            [](Writer& out, M const& mask, unsigned long slot) {
                out.F32(slot < mask.GetSize() ? mask.GetInfo(slot) : 0.0f);
            },
            [](Reader& in, M& mask, unsigned long slot, bool exists) {
                float const v = in.F32();
                if (exists)
                    mask.SetInfo(slot, v);
            },
            4};
}

// Builds a group of one 8-byte index per slot. A slot the mask does not cover is written as the
// largest unsigned long rather than 0, which could be a real index.
template <class M> Group<M> IndexGroup(unsigned char groupTag, unsigned char recordTag, Slots slots)
{
    return {groupTag,
            recordTag,
            slots,
            false,
            false,
            [](Writer& out, M const& mask, unsigned long slot) {
                out.U64(slot < mask.GetSize() ? mask.GetInfo(slot) : ~0ul);
            },
            [](Reader& in, M& mask, unsigned long slot, bool exists) {
                std::uint64_t const v = in.U64();
                if (exists)
                    mask.SetInfo(slot, static_cast<unsigned long>(v));
            },
            8};
}

// Builds a group of one colour per slot, stored in 8 bytes; a slot outside the mask gets a default
// colour.
template <class M> Group<M> ColourGroup(unsigned char groupTag, unsigned char recordTag, Slots slots)
{
    return {groupTag,
            recordTag,
            slots,
            false,
            true,
            [](Writer& out, M const& mask, unsigned long slot) {
                out.U64(ColourValue(slot < mask.GetSize() ? mask.GetInfo(slot) : MStlColor()));
            },
            [](Reader& in, M& mask, unsigned long slot, bool exists) {
                MStlColor const c = ColourOf(in.U64());
                if (exists)
                    mask.SetInfo(slot, c);
            },
            8};
}
} // namespace

// --- Element slots ---

std::vector<unsigned long> NativeBody::_Slots(int kind) const
{
    // The kind arrives as an int because the enumeration is local to this source file and the
    // class header cannot name it. Surfaces have no case of their own and are handled after the
    // switch.
    switch (static_cast<Slots>(kind))
    {
    case Slots::Points:
        return _PointSlots();
    case Slots::Triangles:
        return _TriangleSlots();
    case Slots::Edges:
        return _EdgeSlots();
    default:
        break;
    }
    std::vector<unsigned long> slots;
    for (MStlSurface* surface : SurfaceOrder(_mesh))
        slots.push_back(surface->GetMaskIndex());
    return slots;
}

// Lists the mask slots of the points in storage order. For a standard mesh this is the order of
// the linked list, so loading depends on the list still being in file order; FinishLoad sorts it
// only after the positional sections have been read.
std::vector<unsigned long> NativeBody::_PointSlots() const
{
    std::vector<unsigned long> slots;
    if (_standard)
    {
        slots.reserve(_mesh.GetPointList().GetNumberOfPoints());
        for (auto* node = _mesh.GetPointList().GetFirstPoint(); node != nullptr; node = node->next)
            slots.push_back(node->element.GetMaskIndex());
        return slots;
    }
    unsigned long const n = _mesh.GetHybrid().GetNumVertices();
    slots.reserve(n);
    for (unsigned long i = 0; i < n; ++i)
        slots.push_back(i);
    return slots;
}

// Lists triangle slots in the order the values are stored. Standard meshes follow TriangleOrder,
// compact ones go surface by surface through their ranges, and the remaining storage uses plain
// indices. A compact range starting at 10 with 3 triangles contributes 10, 11 and 12.
std::vector<unsigned long> NativeBody::_TriangleSlots() const
{
    std::vector<unsigned long> slots;
    if (_standard)
    {
        for (MStlTriangle* t : TriangleOrder(_mesh))
            slots.push_back(t->GetMaskIndex());
        return slots;
    }
    MStlHybrid const& hybrid = _mesh.GetHybrid();
    if (_state == MStlHybrid::Compact)
    {
        // The order in which the surface records store the triangles, which is the order in which a
        // reader adds them.
        for (MStlSurface* surface : SurfaceOrder(_mesh))
            if (auto const* range = hybrid.GetCompact().FindSurface(surface))
                for (unsigned long i = 0; i < range->count; ++i)
                    slots.push_back(range->first + i);
        return slots;
    }
    unsigned long const n = hybrid.GetNumTriangles();
    for (unsigned long i = 0; i < n; ++i)
        slots.push_back(i);
    return slots;
}

// Works as _TriangleSlots does, with graphs in place of surfaces. In compact storage, a graph that
// has no range adds no slots.
std::vector<unsigned long> NativeBody::_EdgeSlots() const
{
    std::vector<unsigned long> slots;
    if (_standard)
    {
        for (MStlGraphEdge* e : GraphEdgeOrder(_mesh))
            slots.push_back(e->GetMaskIndex());
        return slots;
    }
    MStlHybrid const& hybrid = _mesh.GetHybrid();
    if (_state == MStlHybrid::Compact)
    {
        for (MStlGraph* graph : GraphOrder(_mesh))
            if (auto const* range = hybrid.GetCompact().FindGraph(graph))
                for (unsigned long i = 0; i < range->count; ++i)
                    slots.push_back(range->first + i);
        return slots;
    }
    unsigned long const n = hybrid.GetNumberOfEdges();
    for (unsigned long i = 0; i < n; ++i)
        slots.push_back(i);
    return slots;
}

namespace
{
// The element slots of each kind, made when a group first needs them (a walk of a million points is
// not free, and most meshes have no masks).
struct SlotTables
{
    explicit SlotTables(std::function<std::vector<unsigned long>(Slots)> maker) : make(std::move(maker)) {}
    std::function<std::vector<unsigned long>(Slots)> make;
    // Mutable because the tables are filled on demand through a const object. An entry is filled
    // once and then left alone, so references handed out by Of stay valid while the object lives.
    mutable std::vector<unsigned long> tables[4];
    mutable bool made[4] = {false, false, false, false};
    std::vector<unsigned long> const& Of(Slots s) const
    {
        int const k = static_cast<int>(s);
        // A separate flag is tested rather than an empty table, so a mesh with no elements of a
        // kind is not walked again for the next mask.
        if (!made[k])
        {
            tables[k] = make(s);
            made[k] = true;
        }
        return tables[k];
    }
};

// Writes the group's tag and mask count, then one record per mask: identifier, label, an optional
// dimension and the values in slot order. No value count is stored; the loader derives it from the
// mesh.
template <class M> void SaveGroup(Writer& out, MStlBase& mesh, Group<M> const& g, SlotTables const& slots)
{
    std::vector<M*> const masks = MasksOf<M>(mesh, g.colour);
    out.Tag(g.groupTag);
    out.U64(masks.size());
    for (M* mask : masks)
    {
        out.Tag(g.recordTag);
        out.LongString(mask->GetMaskID());
        out.LongString(mask->GetLabel());
        // Decided at compile time, since only types derived from IScalarMask are asked for unit
        // dimensions here.
        if constexpr (std::is_base_of_v<IScalarMask, M>)
            out.I64(mask->GetUnitDimensions().GetDimensionMm());
        for (unsigned long slot : slots.Of(g.slots))
            g.write(out, *mask, slot);
        // A closing tag is its opening tag plus one, so 0xA4 is closed by 0xA5. New tags have to
        // leave that next value free.
        out.Tag(static_cast<unsigned char>(g.recordTag + 1));
    }
    out.Tag(static_cast<unsigned char>(g.groupTag + 1));
}

// Mirrors SaveGroup, but creates each mask in the mesh before filling it. Any mismatch in tags,
// sizes or identifiers throws.
template <class M>
void LoadGroup(Reader& in, MStlBase& mesh, Group<M> const& g, SlotTables const& slots, bool standard)
{
    in.Tag(g.groupTag);
    // The smallest record has two tags of 1 byte and two string lengths of 8, so 18 bytes, or 26
    // with a dimension.
    std::uint64_t const count = in.Count(1 + 8 + 8 + (g.withDimension ? 8 : 0) + 1);
    for (std::uint64_t k = 0; k < count; ++k)
    {
        // Asked for inside the loop, so a group without masks never causes the mesh to be walked.
        std::vector<unsigned long> const& order = slots.Of(g.slots);
        in.Tag(g.recordTag);
        std::string const id = in.LongString();
        std::string const label = in.LongString();
        std::int64_t const dimension = g.withDimension ? in.I64() : 0;
        // Tested before the mask is created: 1000 points with 12-byte vectors need 12000 bytes,
        // and a shorter remainder fails here.
        if (order.size() * g.valueBytes > in.Remaining())
            Reader::Fail();
        // An identifier the mesh already holds cannot take a second mask.
        if (id.empty() || mesh.GetMaskFactory().GetMask(id) != nullptr)
            Reader::Fail(CodeMaskNotCreated);
        M* mask = M::_Construct(&mesh, id, label);
        // A non-null pointer is not enough; the factory must also return this very mask for the
        // identifier.
        if (mask == nullptr || mesh.GetMaskFactory().GetMask(id) != mask)
            Reader::Fail(CodeMaskNotCreated);
        if constexpr (std::is_base_of_v<IScalarMask, M>)
            mask->GetUnitDimensions().SetDimensionsMm(static_cast<int>(dimension));
        // Outside standard storage the masks are sized here, after construction and before the
        // values are read, because a slot beyond the mask's size has its value dropped. The size
        // needed is the highest slot plus one: slots 4 to 9 need 10.
        if (!standard)
        {
            unsigned long top = 0;
            for (unsigned long slot : order)
                top = std::max(top, slot + 1);
            if (g.slots == Slots::Points)
                mesh.GetMasks()._ForcePointSize(top, true);
            else if (g.slots == Slots::Triangles)
                mesh.GetMasks()._ForceTriangleSize(top, true);
            else if (g.slots == Slots::Edges)
                mesh.GetMasks()._ForceEdgeSize(top, true);
        }
        // The last argument is worked out per slot, so a value without a place in the mask is read
        // and discarded.
        for (unsigned long slot : order)
            g.read(in, *mask, slot, slot < mask->GetSize());
        in.Tag(static_cast<unsigned char>(g.recordTag + 1));
    }
    in.Tag(static_cast<unsigned char>(g.groupTag + 1));
}

// The triangle colours of an on-disk mesh live in its files, not in a mask: they travel as the record of
// the main triangle colour mask, in slot order.
void SaveOnDiskColours(Writer& out, MStlBase& mesh)
{
    MStlHybrid& hybrid = mesh.GetHybrid();
    out.Tag(0xB0);
    out.LongString(MainTriangleColors);
    out.LongString(MainTriangleColors);
    unsigned long const n = hybrid.GetNumTriangles();
    for (unsigned long i = 0; i < n; ++i)
    {
        MStlColor color;
        // A colour that cannot be fetched is written as the default, so the record still holds
        // exactly one value per triangle.
        if (!hybrid.GetColor(i, color))
            color = MStlColor();
        out.U64(color.GetValue());
    }
    out.Tag(0xB1);
}

// The mask kinds with their encodings. Within a group, four consecutive tags are used: group
// start, group end, record start and record end, as in 0xA2 to 0xA5. SaveMasks and LoadMasks fix
// the order of the groups in the file, which differs from a sort by tag.
struct Groups
{
    // Spelled out because its value is three floats, 12 bytes per point; a point outside the mask
    // gets a default vector.
    Group<MStlVectorMaskPoints> vectorPoints{
        0xBA, 0xBC, Slots::Points, true, false,
        [](Writer& out, MStlVectorMaskPoints const& m, unsigned long slot) {
            MMPoint3d<float> const v = slot < m.GetSize() ? m.GetInfo(slot) : MMPoint3d<float>();
            out.F32(v.x);
            out.F32(v.y);
            out.F32(v.z);
        },
        [](Reader& in, MStlVectorMaskPoints& m, unsigned long slot, bool exists) {
            MMPoint3d<float> v;
            v.x = in.F32();
            v.y = in.F32();
            v.z = in.F32();
            if (exists)
                m.SetInfo(slot, v);
        },
        12};
    Group<MStlScalarMaskTriangles> scalarTriangles = ScalarGroup<MStlScalarMaskTriangles>(0xA2, 0xA4, Slots::Triangles);
    Group<MStlScalarMaskPoints> scalarPoints = ScalarGroup<MStlScalarMaskPoints>(0xA6, 0xA8, Slots::Points);
    Group<MStlColorMaskPoints> colourPoints = ColourGroup<MStlColorMaskPoints>(0xAA, 0xAC, Slots::Points);
    Group<MStlColorMaskTriangles> colourTriangles = ColourGroup<MStlColorMaskTriangles>(0xAE, 0xB0, Slots::Triangles);
    // Has one entry per triangle but a colour for each of its three corners, which makes 24 bytes.
    Group<MStlColorMaskTrianglePoints> colourCorners{
        0xB2, 0xB4, Slots::Triangles, false, true,
        [](Writer& out, MStlColorMaskTrianglePoints const& m, unsigned long slot) {
            MStlColorTrianglePoints const v = slot < m.GetSize() ? m.GetInfo(slot) : MStlColorTrianglePoints();
            for (MStlColor const& c : v.m_colors)
                out.U64(c.GetValue());
        },
        [](Reader& in, MStlColorMaskTrianglePoints& m, unsigned long slot, bool exists) {
            MStlColorTrianglePoints v;
            for (MStlColor& c : v.m_colors)
                c = ColourOf(in.U64());
            if (exists)
                m.SetInfo(slot, v);
        },
        24};
    Group<MStlColorMaskSurfaces> colourSurfaces = ColourGroup<MStlColorMaskSurfaces>(0xB6, 0xB8, Slots::Surfaces);
    Group<MStlIndexMaskPoints> indexPoints = IndexGroup<MStlIndexMaskPoints>(0xCC, 0xCE, Slots::Points);
    Group<MStlIndexMaskTriangles> indexTriangles = IndexGroup<MStlIndexMaskTriangles>(0xD0, 0xD2, Slots::Triangles);
    Group<MStlIndexMaskGraphEdges> indexEdges = IndexGroup<MStlIndexMaskGraphEdges>(0xD4, 0xD6, Slots::Edges);
};
} // namespace

// Writes the groups in a fixed order that LoadMasks repeats. A group without masks still writes
// its tags and a zero count, since the reader expects to find it.
void NativeBody::SaveMasks()
{
    SlotTables const slots([this](Slots s) { return _Slots(static_cast<int>(s)); });
    Groups const g;
    _out.Tag(TagMasks);
    SaveGroup(_out, _mesh, g.vectorPoints, slots);
    SaveGroup(_out, _mesh, g.scalarTriangles, slots);
    SaveGroup(_out, _mesh, g.scalarPoints, slots);
    SaveGroup(_out, _mesh, g.colourPoints, slots);
    // The conditions are tested left to right, so StartGettingTriangleColors is called only for an
    // on-disk mesh that has no main triangle colour mask.
    bool const onDiskColours = _state == MStlHybrid::OnDisk &&
                               _mesh.GetColorMasks().GetMainTriangleColorMask() == nullptr &&
                               _mesh.GetHybrid().StartGettingTriangleColors();
    if (onDiskColours)
    {
        std::vector<MStlColorMaskTriangles*> const masks = MasksOf<MStlColorMaskTriangles>(_mesh, true);
        _out.Tag(g.colourTriangles.groupTag);
        // One more than the masks found, because the colours held in the mesh's files travel as an
        // extra first record.
        _out.U64(masks.size() + 1);
        SaveOnDiskColours(_out, _mesh);
        // These records are laid out as SaveGroup would write them, so the reader handles them
        // alike wherever they come from.
        for (MStlColorMaskTriangles* mask : masks)
        {
            _out.Tag(0xB0);
            _out.LongString(mask->GetMaskID());
            _out.LongString(mask->GetLabel());
            for (unsigned long slot : slots.Of(Slots::Triangles))
                g.colourTriangles.write(_out, *mask, slot);
            _out.Tag(0xB1);
        }
        _out.Tag(0xAF);
    }
    else
        SaveGroup(_out, _mesh, g.colourTriangles, slots);
    SaveGroup(_out, _mesh, g.colourCorners, slots);
    SaveGroup(_out, _mesh, g.colourSurfaces, slots);
    SaveGroup(_out, _mesh, g.indexPoints, slots);
    SaveGroup(_out, _mesh, g.indexTriangles, slots);
    SaveGroup(_out, _mesh, g.indexEdges, slots);
    _out.Tag(TagMasksEnd);
}

// Reads the groups in the order SaveMasks wrote them. Only the triangle colours depend on storage:
// an on-disk mesh takes them through its own branch, because the main colours do not go into a
// mask there.
void NativeBody::LoadMasks()
{
    SlotTables const slots([this](Slots s) { return _Slots(static_cast<int>(s)); });
    Groups const g;
    _in.Tag(TagMasks);
    LoadGroup(_in, _mesh, g.vectorPoints, slots, _standard);
    LoadGroup(_in, _mesh, g.scalarTriangles, slots, _standard);
    LoadGroup(_in, _mesh, g.scalarPoints, slots, _standard);
    LoadGroup(_in, _mesh, g.colourPoints, slots, _standard);
    if (_state == MStlHybrid::OnDisk)
    {
        // The main triangle colours go back into the files (as slot order), the other masks as usual.
        _in.Tag(g.colourTriangles.groupTag);
        std::uint64_t const n = slots.Of(Slots::Triangles).size();
        // The values count towards the smallest record here, as their number is already known:
        // 1000 triangles make it 18 + 8000 = 8018 bytes.
        std::uint64_t const count = _in.Count(1 + 8 + 8 + n * 8 + 1);
        for (std::uint64_t k = 0; k < count; ++k)
        {
            _in.Tag(0xB0);
            std::string const id = _in.LongString();
            std::string const label = _in.LongString();
            if (n * 8 > _in.Remaining())
                Reader::Fail();
            // Compared by identifier, not by position, so the main colours are recognised wherever
            // their record stands in the group.
            if (id == MainTriangleColors)
            {
                MStlHybrid& hybrid = _mesh.GetHybrid();
                hybrid.StartSettingTriangleColors();
                // On-disk slots are the plain indices 0 to n - 1, so the counter serves directly
                // as the triangle index.
                for (std::uint64_t i = 0; i < n; ++i)
                    hybrid.SetColor(static_cast<unsigned long>(i), ColourOf(_in.U64()));
            }
            else
            {
                if (id.empty() || _mesh.GetMaskFactory().GetMask(id) != nullptr)
                    Reader::Fail(CodeMaskNotCreated);
                MStlColorMaskTriangles* mask = MStlColorMaskTriangles::_Construct(&_mesh, id, label);
                if (mask == nullptr || _mesh.GetMaskFactory().GetMask(id) != mask)
                    Reader::Fail(CodeMaskNotCreated);
                // With contiguous slots the highest slot plus one is n, so no search for the top
                // is needed as in LoadGroup.
                _mesh.GetMasks()._ForceTriangleSize(static_cast<unsigned long>(n), true);
                for (unsigned long slot : slots.Of(Slots::Triangles))
                    g.colourTriangles.read(_in, *mask, slot, slot < mask->GetSize());
            }
            _in.Tag(0xB1);
        }
        _in.Tag(0xAF);
    }
    else
        LoadGroup(_in, _mesh, g.colourTriangles, slots, _standard);
    LoadGroup(_in, _mesh, g.colourCorners, slots, _standard);
    LoadGroup(_in, _mesh, g.colourSurfaces, slots, _standard);
    LoadGroup(_in, _mesh, g.indexPoints, slots, _standard);
    LoadGroup(_in, _mesh, g.indexTriangles, slots, _standard);
    LoadGroup(_in, _mesh, g.indexEdges, slots, _standard);
    _in.Tag(TagMasksEnd);
}

// --- Registered points ---

void NativeBody::SaveRegisteredPoints()
{
    // The pairs are collected first because their count precedes them in the file. The registry
    // can hold points of other meshes, so only those whose owner is this mesh are taken. Storage
    // other than standard writes an empty section.
    std::vector<std::pair<MStlPoint*, std::uint64_t>> pairs;
    if (_standard)
        for (auto const& [point, record] : GetObjectMap(static_cast<MStlPoint const*>(nullptr)).GetRegisteredObjects())
            if (point != nullptr && record != nullptr && point->GetStl() == &_mesh)
                pairs.emplace_back(point, record->m_id.m_value);
    // Numbering is requested only when there is a pair to write, and the object stays in scope
    // while the loop below looks up point indices.
    MStlBaseSetPointIndices numbering(&_mesh, !pairs.empty());
    _out.Tag(TagRegisteredPoints);
    _out.U64(pairs.size());
    for (auto const& [point, id] : pairs)
    {
        _out.U64(_PointIndex(point));
        _out.U64(id);
    }
    _out.Tag(TagRegisteredPointsEnd);
}

// Re-registers points under their saved identifiers, finding them through the table of points by
// index. It therefore has to run after the point list has been loaded.
void NativeBody::LoadRegisteredPoints()
{
    _in.Tag(TagRegisteredPoints);
    // A pair is 16 bytes: an 8-byte index and an 8-byte identifier.
    std::uint64_t const count = _in.Count(16);
    auto& registry = GetObjectMap(static_cast<MStlPoint const*>(nullptr));
    for (std::uint64_t i = 0; i < count; ++i)
    {
        std::uint64_t const index = _in.U64();
        std::uint64_t const id = _in.U64();
        // A pair without a point of this mesh (-1, or beyond the points read) is passed over.
        if (id != 0 && _standard && index < _points.size())
            registry.RegisterObjectWithID(_points[static_cast<std::size_t>(index)], MRegisteredID<MStlPoint>(id));
    }
    _in.Tag(TagRegisteredPointsEnd);
}

// --- Face groups ---

void NativeBody::SaveFaceGroups()
{
    // The information may be absent, which the flag records. No triangle count is written, as the
    // loader takes it from TriangleOrder.
    MStlBaseFaceGroupInfo const* groups = _mesh.GetFaceGroupInfo();
    _out.Tag(TagFaceGroups);
    _out.Bool(groups != nullptr);
    if (groups != nullptr)
        for (MStlTriangle* t : TriangleOrder(_mesh))
            _out.U64(groups->GetFaceID(*t));
    _out.Tag(TagFaceGroupsEnd);
}

void NativeBody::LoadFaceGroups()
{
    _in.Tag(TagFaceGroups);
    // Existing groups are dropped before the flag is read, so a file without face groups leaves
    // the mesh without them.
    _mesh.DeleteFaceGroupInfo();
    if (_in.Bool())
    {
        std::vector<MStlTriangle*> const triangles = TriangleOrder(_mesh);
        // Eight bytes are needed per triangle, so 500 triangles need 4000. The test precedes the
        // creation of the group information, and the ull suffix keeps the product in 64 bits.
        if (triangles.size() * 8ull > _in.Remaining())
            Reader::Fail();
        MStlBaseFaceGroupInfo* groups = _mesh._CreateFaceGroupInfo();
        for (MStlTriangle* t : triangles)
            groups->SetFaceID(*t, static_cast<unsigned long>(_in.U64()));
    }
    _in.Tag(TagFaceGroupsEnd);
}

} // namespace TrevSDK::Triangles::IO::Native
