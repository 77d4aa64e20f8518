#pragma once

#include "triangles/primitives/PrimitiveRecords.h"

class MStlBase;

namespace TrevSDK::Triangles::Primitives
{

// A sphere, internal units.
struct CStlPrimitiveSphere : CStlPrimitivePosition
{
    double Radius = 0.0;    // radius of the sphere
    double Tolerance = 0.0; // largest distance allowed between the sphere and the facets' edges
};

// Adds the sphere: NumEdgesForAngle(pi, R, t) steps from pole to pole, rings of twice that many points
// joined band by band; the poles rely on the mesh's point sharing.
void CreateSphereObject(CStlPrimitiveSphere& sphere, MStlBase& mesh);

} // namespace TrevSDK::Triangles::Primitives
