#pragma once

#include "triangles/primitives/PrimitiveRecords.h"

class MStlBase;

// The records of cones, prisms and pyramids (internal units) and the functions that build them.
namespace TrevSDK::Triangles::Primitives
{

// The larger radius decides the edge count from the tolerance and both ends share it; the side gets
// ceil(slant length/edge) bands.
class CStlPrimitiveCone : public CStlPrimitiveConeLike
{
public:
    CStlPrimitiveCone(MMPoint3d<double> const& center, double bottomRadius, double topRadius, double height,
                      double tolerance, double& edgeLength);
};
// Two polygons of n sides and one radius; ceil(height/edge) side bands.
class CStlPrimitivePrism : public CStlPrimitiveConeLike
{
public:
    CStlPrimitivePrism(MMPoint3d<double> const& center, double radius, double height, std::uint64_t numSides,
                       double& edgeLength);
};
// Two polygons of n sides; ceil(height/edge) side bands (from the height, not the slant length).
class CStlPrimitivePyramid : public CStlPrimitiveConeLike
{
public:
    CStlPrimitivePyramid(MMPoint3d<double> const& center, double bottomRadius, double topRadius,
                         double height, std::uint64_t numSides, double& edgeLength);
};

void CreateConeObject(CStlPrimitiveCone& cone, MStlBase& mesh);
void CreateCylinderObject(CStlPrimitiveCylinder& cylinder, MStlBase& mesh);
void CreatePrismObject(CStlPrimitivePrism& prism, MStlBase& mesh);
void CreatePyramidObject(CStlPrimitivePyramid& pyramid, MStlBase& mesh);
// The same as CreatePyramidObject.
void PyramidObject(CStlPrimitivePyramid& pyramid, MStlBase& mesh);

// Whether the record's rims, bands and triangles stay within the library's caps.
bool ConeLikeFits(CStlPrimitiveConeLike const& record);

} // namespace TrevSDK::Triangles::Primitives
