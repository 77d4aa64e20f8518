/*
 * Finds the texture coordinates of a point in a triangle by weighting those of the three corners.
 */
#include "triangles/data/attributes/MStlTextureCoordinates.h"

#include "triangles/data/mesh/MStlTriangle.h"

void MStlTextureCoordinates::InterpolateTextureCoordinatesPointInTriangle(float& u, float& v,
                                                                          MMPoint3d<float> const& point,
                                                                          MStlTriangle const& triangle,
                                                                          MStlTextureCoordinates const& c)
{
    MMPoint3d<double> const a = triangle.GetVertex(0), b = triangle.GetVertex(1), d = triangle.GetVertex(2);
    double const e0[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    double const e1[3] = {d.x - a.x, d.y - a.y, d.z - a.z};
    double const q[3] = {point.x - a.x, point.y - a.y, point.z - a.z};
    auto dot = [](double const* x, double const* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
    double const d00 = dot(e0, e0), d01 = dot(e0, e1), d11 = dot(e1, e1);
    double const d20 = dot(q, e0), d21 = dot(q, e1);
    // This is zero when the corners lie on one line or coincide. No weights exist then, so the
    // first corner's coordinates are used.
    double const den = d00 * d11 - d01 * d01;
    if (den == 0.0)
    {
        u = c.u[0];
        v = c.v[0];
        return;
    }
    // For corners (0,0,0), (2,0,0), (0,2,0) and point (1,0,0), den is 16, w1 = 8 / 16 = 0.5, w2 =
    // 0 and w0 = 0.5. Points outside the triangle get a negative weight and are extrapolated.
    double const w1 = (d11 * d20 - d01 * d21) / den;
    double const w2 = (d00 * d21 - d01 * d20) / den;
    double const w0 = 1.0 - w1 - w2;
    u = static_cast<float>(w0 * c.u[0] + w1 * c.u[1] + w2 * c.u[2]);
    v = static_cast<float>(w0 * c.v[0] + w1 * c.v[1] + w2 * c.v[2]);
}
