#pragma once

#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/mesh/SList.h"

#include <cstdint>

class MStlBase;
class MStlPointList;
class MStlTriangle;
class MStlPointCurveInfo;
class MStlPointElementPool;
class MStlPointContainer;

// The masks of the point status fields, by width - 1: 2^w - 1.
extern unsigned char const point_status_mask[8];

// The vertex of a triangle mesh: exact integer coordinates in internal units, scratch state, and the
// triangles that use it. Points live as payloads of SLIST_ELEMENT nodes from the mesh's point pool.
class MStlPoint
{
public:
    // Owner kinds (bits 3 to 5 of the flags).
    enum OwnerKind : unsigned char
    {
        OWNER_POINT_LIST = 0,
        OWNER_LINK_ADDRESS = 1,
        OWNER_SEQUENCE_NUMBER = 6
    };

    MStlPoint() = default;
    // Copies coordinates, status and multiplicity; no triangles, owner, mask index or curve info.
    MStlPoint(MStlPoint const& other);
    // Copies coordinates, status and multiplicity; drops the triangle count and array reference (used on
    // points fresh from the pool); mask index, owner and curve info stay.
    MStlPoint& operator=(MStlPoint const& other);
    // Frees the neighbour array and the curve info.
    ~MStlPoint();

    // Moves the point; with an owner, tells the listeners of event 19 and marks the mesh's validity fields
    // 0, 10 and 2 out of date. The point list is not re-sorted (move sorted points through the list).
    void Set(long x, long y, long z);
    void Set(long const* xyz) { Set(xyz[0], xyz[1], xyz[2]); }
    void Set(MMPoint3dIntegerTypes<long> const& p) { Set(p.x, p.y, p.z); }
    // Axis 0, 1, 2 for x, y, z.
    void SetCoordinate(unsigned char axis, long value);
    void SetX(long v) { SetCoordinate(0, v); }
    void SetY(long v) { SetCoordinate(1, v); }
    void SetZ(long v) { SetCoordinate(2, v); }
    // Millimetres, multiplied by the internal units per millimetre and truncated toward zero.
    void SetMM(double const* mm);
    void SetMM(MMPoint3d<double> const& mm) { SetMM(mm.Data()); }

    long GetX() const { return m_x; }
    long GetY() const { return m_y; }
    long GetZ() const { return m_z; }
    long Get(int axis) const { return axis == 0 ? m_x : (axis == 1 ? m_y : m_z); }
    void Get(MMPoint3dIntegerTypes<long>& p) const { p.Set(m_x, m_y, m_z); }
    void Get(MMPoint3d<double>& p) const
    {
        p.Set(static_cast<double>(m_x), static_cast<double>(m_y), static_cast<double>(m_z));
    }
    operator MMPoint3dIntegerTypes<long>() const { return {m_x, m_y, m_z}; }
    operator MMPoint3d<double>() const
    {
        return MMPoint3d<double>(static_cast<double>(m_x), static_cast<double>(m_y),
                                 static_cast<double>(m_z));
    }

    // Writes the coordinates with nothing else (the point lists move points this way).
    void _SetRaw(long x, long y, long z)
    {
        m_x = x;
        m_y = y;
        m_z = z;
    }

    // Sends event 19 with this point and the previous position to the owning mesh's listeners.
    void _OnCoordinatesChanged(MMPoint3dIntegerTypes<long> const& previous);

    // The mesh of the owning point list, or null (meaningful while the owner kind is 0).
    MStlBase* GetStl() const;
    MStlPointList* GetOwnerPointList() const
    {
        return GetOwnerKind() == OWNER_POINT_LIST ? reinterpret_cast<MStlPointList*>(m_owner) : nullptr;
    }
    void _SetOwner(OwnerKind kind, std::uintptr_t value)
    {
        m_flags = static_cast<unsigned char>((m_flags & ~0x38u) | (kind << 3));
        m_owner = value;
    }
    void _SetOwnerPointList(MStlPointList* list)
    {
        _SetOwner(OWNER_POINT_LIST, reinterpret_cast<std::uintptr_t>(list));
    }
    OwnerKind GetOwnerKind() const { return static_cast<OwnerKind>((m_flags >> 3) & 7u); }
    std::uintptr_t _GetOwnerValue() const { return m_owner; }

    unsigned long GetMaskIndex() const { return m_mask_index; }
    void SetMaskIndex(unsigned long index) { m_mask_index = index; }

    // A status field of `width` bits (1 to 8) at `shift`; the byte is taken as signed, so a field reaching
    // past bit 7 repeats bit 7.
    unsigned char GetStatus(unsigned char shift, unsigned char width) const
    {
        return static_cast<unsigned char>((static_cast<signed char>(m_status) >> shift) &
                                          point_status_mask[width - 1]);
    }
    // Writes a status field; value must fit the width.
    void SetStatus(unsigned char value, unsigned char shift, unsigned char width)
    {
        m_status = static_cast<unsigned char>((m_status & ~(point_status_mask[width - 1] << shift)) |
                                              (value << shift));
    }
    unsigned char GetStatusByte() const { return m_status; }
    void SetStatusByte(unsigned char status) { m_status = status; }

    unsigned char GetFlags() const { return m_flags; }
    bool IsTouched() const { return (m_flags & 0x40u) != 0; }
    void SetTouched(bool touched)
    {
        m_flags = static_cast<unsigned char>(touched ? (m_flags | 0x40u) : (m_flags & ~0x40u));
    }
    // Set whenever a triangle is attached to the point or detached from it, or one of its triangles is
    // turned over; cleared by the bad-edge border once it has judged the point's edges (see
    // MStlSurfaceBorderBadEdges::SetReusingVerdicts). The rebuilds of every array, which may run on
    // several threads, leave it alone.
    bool _IsNeighbourhoodChanged() const { return (m_flags & 0x01u) != 0; }
    void _SetNeighbourhoodChanged(bool changed)
    {
        m_flags = static_cast<unsigned char>(changed ? (m_flags | 0x01u) : (m_flags & ~0x01u));
    }
    bool IsUserDefined() const { return (m_flags & 0x80u) != 0; }
    void SetUserDefined(bool flag)
    {
        m_flags = static_cast<unsigned char>(flag ? (m_flags | 0x80u) : (m_flags & ~0x80u));
    }

    unsigned short GetMultiplicity() const { return m_multiplicity; }
    void SetMultiplicity(unsigned short m) { m_multiplicity = m; }
    void ResetMultiplicity() { m_multiplicity = 0; }

    // Number of triangles using the point (kept with or without the neighbour array).
    std::uint32_t GetNumTriangles() const { return m_num_triangles; }
    std::uint32_t GetNeighbourCapacity() const { return m_capacity; }
    // Neighbour entry i (below GetNumTriangles while the mesh keeps neighbour information).
    DLIST_ELEMENT<MStlTriangle>* GetNeighbour(std::uint32_t i) const { return m_neighbours[i]; }
    DLIST_ELEMENT<MStlTriangle>* const* GetNeighbours() const { return m_neighbours; }
    bool HasNeighbourArray() const { return m_neighbours != nullptr; }

    // Replaces the array by one of n entries keeping the first count entries; the count is unchanged.
    void _AllocateNeighbours(std::uint32_t n);
    // Takes `array` (room for n entries, owned by the mesh, which frees it once no point uses it) as the
    // array, dropping the one before; the count is unchanged and entries are not copied.
    void _UseNeighbourArray(DLIST_ELEMENT<MStlTriangle>** array, std::uint32_t n);
    // Whether the array is one the mesh owns.
    bool _HasLentNeighbourArray() const { return m_lent != 0; }
    // With store, appends the element (growing by 6 when full); the triangle count grows in both cases.
    void _AddNeighbourTriangle(DLIST_ELEMENT<MStlTriangle>* element, bool store);
    // Removes the element from the array (order kept; shrinks to fit when 6 entries are free); without an
    // array only the count drops. An element that is not in the array changes nothing.
    void _RemoveNeighbourTriangle(DLIST_ELEMENT<MStlTriangle>* element);
    // Drops the slack of the array.
    void TruncateTriangleArray();
    // Sets the triangle count (the mesh's neighbour switch uses it).
    void _SetNumTriangles(std::uint32_t n) { m_num_triangles = n; }
    // For filling the array from both ends at once, by two threads, once it has been made at the
    // triangle count: the front thread puts elements from slot 0 upwards, the back thread from the last
    // slot downwards, each with its own cursor (the front one is the triangle count, which reads as the
    // array's size again afterwards), false when the slot is taken or beyond the array. The ends meet
    // without touching each other's slots as long as the counts are right, which `_EndBothEnds` tells.
    void _StartBothEnds()
    {
        for (std::uint32_t i = 0; i < m_capacity; ++i)
            m_neighbours[i] = nullptr;
        m_num_triangles = 0;
        m_back_fill = 0;
    }
    bool _PutNeighbourFromFront(DLIST_ELEMENT<MStlTriangle>* element)
    {
        if (m_num_triangles >= m_capacity || m_neighbours[m_num_triangles] != nullptr)
            return false;
        m_neighbours[m_num_triangles++] = element;
        return true;
    }
    bool _PutNeighbourFromBack(DLIST_ELEMENT<MStlTriangle>* element)
    {
        if (m_back_fill >= m_capacity || m_neighbours[m_capacity - 1 - m_back_fill] != nullptr)
            return false;
        m_neighbours[m_capacity - 1 - m_back_fill++] = element;
        return true;
    }
    bool _EndBothEnds()
    {
        bool const full = std::uint64_t{m_num_triangles} + m_back_fill == m_capacity;
        m_num_triangles = m_capacity;
        m_back_fill = 0;
        return full;
    }

    // `other` takes this point's place as a corner of the element's triangle. A triangle that would
    // collapse is removed from its mesh (false). Requires this point to be a corner and to belong to a mesh.
    bool ReplaceByPointInTriangleElement(MStlPoint* other, DLIST_ELEMENT<MStlTriangle>* element);

    MStlPointCurveInfo* GetCurveInfo() const { return m_curve_info; }
    // Takes ownership of the curve info (the previous one is deleted).
    void _SetCurveInfo(MStlPointCurveInfo* info);

private:
    friend class MStlPointElementPool;
    // Moves every field from `from` (left empty) into `to`, whose own arrays must be empty.
    static void _TransferContents(MStlPoint& to, MStlPoint& from);
    void _Write(long x, long y, long z);

    long m_x = 0, m_y = 0, m_z = 0;
    unsigned long m_mask_index = 0;
    unsigned char m_status = 0;
    unsigned char m_flags = 0;
    unsigned short m_multiplicity = 0;
    // 32-bit counters: a vertex may be shared by more than 65535 triangles (a finely tessellated apex).
    std::uint32_t m_num_triangles = 0;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_back_fill : 31 = 0; // the back cursor of a fill from both ends
    std::uint32_t m_lent : 1 = 0;       // the array is the mesh's (not freed with the point)
    DLIST_ELEMENT<MStlTriangle>** m_neighbours = nullptr;
    std::uintptr_t m_owner = 0;
    MStlPointCurveInfo* m_curve_info = nullptr;
};

// Euclidean distance in internal units; differences, squares and sum in single precision.
double AFSTAND_3D(MStlPoint const* a, MStlPoint const* b);
