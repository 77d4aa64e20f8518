/*
 * Compares vertices field by field, orders position-only vertices and fills in the corners of a
 * square. Equality uses == on the coordinates, not a comparison of bytes, so -0 equals 0 and a
 * vertex with a NaN is unequal even to itself.
 */
#include "rendering/utilities/Vertices.h"

namespace TrevSDK::Rendering
{

bool operator==(VertexP const& a, VertexP const& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool operator==(VertexPC const& a, VertexPC const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool operator==(VertexPN const& a, VertexPN const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz;
}

bool operator==(VertexPNC const& a, VertexPNC const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && a.r == b.r &&
           a.g == b.g && a.b == b.b && a.a == b.a;
}

bool operator==(VertexPNT const& a, VertexPNT const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && a.u == b.u &&
           a.v == b.v;
}

bool operator==(VertexPNTC const& a, VertexPNTC const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.nx == b.nx && a.ny == b.ny && a.nz == b.nz && a.u == b.u &&
           a.v == b.v && a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool operator==(VertexPT const& a, VertexPT const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v;
}

bool operator==(VertexPTC const& a, VertexPTC const& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.u == b.u && a.v == b.v && a.r == b.r && a.g == b.g &&
           a.b == b.b && a.a == b.a;
}

// Lexicographic by x, then y, then z: (1, 5, 0) comes before (2, 0, 0). Sorting or keyed
// containers need coordinates without NaN, which has no place in this order.
bool operator<(VertexP const& a, VertexP const& b)
{
    if (!(a.x == b.x))
        return a.x < b.x;
    if (!(a.y == b.y))
        return a.y < b.y;
    return a.z < b.z;
}

// Writes two triangles that share the diagonal from (-1, -1) to (1, 1), both counter-clockwise
// with y up. `out` must have room for six vertices. The sides are 2 long, centred on the origin.
void FillUnitSquare(VertexP* out, float z)
{
    static constexpr float kCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 6; ++i)
        out[i] = VertexP(kCorners[i][0], kCorners[i][1], z);
}

void FillUnitSquare(VertexP* out) { FillUnitSquare(out, 0.0f); }

} // namespace TrevSDK::Rendering
