/*
 * Defines interleaved vertices as plain structs: one position each, combined with every choice of
 * normal, texture coordinate and colour. Fields are declared in the order the accessors of
 * VertexLayout.h expect (position, normal, texture coordinate, colour), so a record can be passed
 * to them with its matching description. The constructors copy what they get: normals are not
 * scaled to unit length and texture coordinates are not clamped. Only VertexP also has an
 * ordering, so the other records need a comparator of their own as keys of a std::set or std::map.
 */
#pragma once

#include "common/shared/Color.h"
#include "math/mathcore/MMPoint3d.h"
#include "rendering/utilities/VertexDescription.h"

namespace TrevSDK::Rendering
{

// The eight vertex records. Each one's memory image is exactly the layout of its description, so a
// std::vector of records is a ready vertex buffer. Default construction leaves the fields uninitialised.

struct VertexP
{
    float x, y, z;

    // Defaulted rather than written out, so VertexP() and the elements of std::vector<VertexP>(n)
    // are zeroed, whereas a plain local variable starts with unset fields.
    VertexP() = default;
    VertexP(float px, float py, float pz) : x(px), y(py), z(pz) {}
    // Not explicit, so a point converts to a VertexP wherever one is expected, for instance in
    // push_back on a std::vector<VertexP>.
    VertexP(MMPoint3d<float> const& p) : x(p.x), y(p.y), z(p.z) {}
};

struct VertexPC
{
    float x, y, z;
    // Four single bytes at offset 12 bring the size to 16, a multiple of the float alignment, so
    // the compiler adds no padding.
    unsigned char r, g, b, a;

    VertexPC() = default;
    // Channels run from 0 to 255; an int passed in parentheses wraps modulo 256, so 256 is stored
    // as 0.
    VertexPC(float px, float py, float pz, unsigned char cr, unsigned char cg, unsigned char cb, unsigned char ca)
        : x(px), y(py), z(pz), r(cr), g(cg), b(cb), a(ca)
    {
    }
    VertexPC(MMPoint3d<float> const& p, Common::Color const& c)
        : x(p.x), y(p.y), z(p.z), r(c.GetRedByte()), g(c.GetGreenByte()), b(c.GetBlueByte()), a(c.GetAlphaByte())
    {
    }
};

struct VertexPN
{
    float x, y, z;
    float nx, ny, nz;

    VertexPN() = default;
    VertexPN(float px, float py, float pz, float qx, float qy, float qz)
        : x(px), y(py), z(pz), nx(qx), ny(qy), nz(qz)
    {
    }
    VertexPN(MMPoint3d<float> const& p, MMPoint3d<float> const& n)
        : x(p.x), y(p.y), z(p.z), nx(n.x), ny(n.y), nz(n.z)
    {
    }
};

struct VertexPNC
{
    float x, y, z;
    float nx, ny, nz;
    unsigned char r, g, b, a;

    VertexPNC() = default;
    VertexPNC(float px, float py, float pz, float qx, float qy, float qz, unsigned char cr, unsigned char cg,
              unsigned char cb, unsigned char ca)
        : x(px), y(py), z(pz), nx(qx), ny(qy), nz(qz), r(cr), g(cg), b(cb), a(ca)
    {
    }
    VertexPNC(MMPoint3d<float> const& p, MMPoint3d<float> const& n, Common::Color const& c)
        : x(p.x), y(p.y), z(p.z), nx(n.x), ny(n.y), nz(n.z), r(c.GetRedByte()), g(c.GetGreenByte()),
          b(c.GetBlueByte()), a(c.GetAlphaByte())
    {
    }
};

struct VertexPNT
{
    float x, y, z;
    float nx, ny, nz;
    // Behind a normal this pair starts at byte 24, in VertexPT at byte 12, so a buffer of one type
    // cannot be read as the other.
    float u, v;

    VertexPNT() = default;
    VertexPNT(float px, float py, float pz, float qx, float qy, float qz, float pu, float pv)
        : x(px), y(py), z(pz), nx(qx), ny(qy), nz(qz), u(pu), v(pv)
    {
    }
    VertexPNT(MMPoint3d<float> const& p, MMPoint3d<float> const& n, float pu, float pv)
        : x(p.x), y(p.y), z(p.z), nx(n.x), ny(n.y), nz(n.z), u(pu), v(pv)
    {
    }
};

struct VertexPNTC
{
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    // The colour starts at byte 12 + 12 + 8 = 32 and ends the record at 36 bytes.
    unsigned char r, g, b, a;

    VertexPNTC() = default;
    VertexPNTC(float px, float py, float pz, float qx, float qy, float qz, float pu, float pv, unsigned char cr,
               unsigned char cg, unsigned char cb, unsigned char ca)
        : x(px), y(py), z(pz), nx(qx), ny(qy), nz(qz), u(pu), v(pv), r(cr), g(cg), b(cb), a(ca)
    {
    }
    // Takes the channels as separate bytes, unlike the point constructors of VertexPC and
    // VertexPNC, which read them from a Common::Color.
    VertexPNTC(MMPoint3d<float> const& p, MMPoint3d<float> const& n, float pu, float pv, unsigned char cr,
               unsigned char cg, unsigned char cb, unsigned char ca)
        : x(p.x), y(p.y), z(p.z), nx(n.x), ny(n.y), nz(n.z), u(pu), v(pv), r(cr), g(cg), b(cb), a(ca)
    {
    }
};

struct VertexPT
{
    float x, y, z;
    float u, v;

    VertexPT() = default;
    VertexPT(float px, float py, float pz, float pu, float pv) : x(px), y(py), z(pz), u(pu), v(pv) {}
    VertexPT(MMPoint3d<float> const& p, float pu, float pv) : x(p.x), y(p.y), z(p.z), u(pu), v(pv) {}
};

struct VertexPTC
{
    float x, y, z;
    float u, v;
    unsigned char r, g, b, a;

    VertexPTC() = default;
    VertexPTC(float px, float py, float pz, float pu, float pv, unsigned char cr, unsigned char cg,
              unsigned char cb, unsigned char ca)
        : x(px), y(py), z(pz), u(pu), v(pv), r(cr), g(cg), b(cb), a(ca)
    {
    }
    VertexPTC(MMPoint3d<float> const& p, float pu, float pv, unsigned char cr, unsigned char cg, unsigned char cb,
              unsigned char ca)
        : x(p.x), y(p.y), z(p.z), u(pu), v(pv), r(cr), g(cg), b(cb), a(ca)
    {
    }
};

// These compare sizes only, for example 12 + 12 + 8 + 4 = 36 for VertexPNTC. They catch padding or
// a forgotten field but not swapped fields: VertexPN and VertexPTC are both 24 bytes. The field
// order has to be kept by hand.
static_assert(sizeof(VertexP) == GetStride(GetVertexPDescription()));
static_assert(sizeof(VertexPC) == GetStride(GetVertexPCDescription()));
static_assert(sizeof(VertexPN) == GetStride(GetVertexPNDescription()));
static_assert(sizeof(VertexPNC) == GetStride(GetVertexPNCDescription()));
static_assert(sizeof(VertexPNT) == GetStride(GetVertexPNTDescription()));
static_assert(sizeof(VertexPNTC) == GetStride(GetVertexPNTCDescription()));
static_assert(sizeof(VertexPT) == GetStride(GetVertexPTDescription()));
static_assert(sizeof(VertexPTC) == GetStride(GetVertexPTCDescription()));

// Field-wise comparison in field order; floats compare with IEEE equality, so a NaN field never matches.
bool operator==(VertexP const&, VertexP const&);
bool operator==(VertexPC const&, VertexPC const&);
bool operator==(VertexPN const&, VertexPN const&);
bool operator==(VertexPNC const&, VertexPNC const&);
bool operator==(VertexPNT const&, VertexPNT const&);
bool operator==(VertexPNTC const&, VertexPNTC const&);
bool operator==(VertexPT const&, VertexPT const&);
bool operator==(VertexPTC const&, VertexPTC const&);
// Defined as the negation of ==, so the two never agree; a record with a NaN field is therefore
// unequal even to itself.
inline bool operator!=(VertexP const& a, VertexP const& b) { return !(a == b); }
inline bool operator!=(VertexPC const& a, VertexPC const& b) { return !(a == b); }
inline bool operator!=(VertexPN const& a, VertexPN const& b) { return !(a == b); }
inline bool operator!=(VertexPNC const& a, VertexPNC const& b) { return !(a == b); }
inline bool operator!=(VertexPNT const& a, VertexPNT const& b) { return !(a == b); }
inline bool operator!=(VertexPNTC const& a, VertexPNTC const& b) { return !(a == b); }
inline bool operator!=(VertexPT const& a, VertexPT const& b) { return !(a == b); }
inline bool operator!=(VertexPTC const& a, VertexPTC const& b) { return !(a == b); }

/// Order by x, then y, then z; a NaN coordinate decides as "not less" at its place.
bool operator<(VertexP const&, VertexP const&);

/// Writes the six vertices of two counter-clockwise triangles covering -1..1 in x and y at depth z.
void FillUnitSquare(VertexP* out, float z);
void FillUnitSquare(VertexP* out);

} // namespace TrevSDK::Rendering
