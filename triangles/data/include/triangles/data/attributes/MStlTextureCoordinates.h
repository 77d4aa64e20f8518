#pragma once

#include "math/mathcore/MMPoint3d.h"

class MStlTriangle;

// The texture coordinates of one triangle: a u and a v per corner.
struct MStlTextureCoordinates
{
    float u[3] = {0.0f, 0.0f, 0.0f}; // u of corners 0, 1, 2
    float v[3] = {0.0f, 0.0f, 0.0f}; // v of corners 0, 1, 2

    // The u and v at a point of the triangle (internal units), interpolated linearly from the corners'
    // coordinates; a degenerate triangle gives corner 0's pair.
    static void InterpolateTextureCoordinatesPointInTriangle(float& u, float& v, MMPoint3d<float> const& point,
                                                             MStlTriangle const& triangle,
                                                             MStlTextureCoordinates const& coordinates);
};
