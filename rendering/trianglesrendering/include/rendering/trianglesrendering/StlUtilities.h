#pragma once

#include "common/shared/Color.h"
#include "math/mathcore/MBoundingBox.h"
#include "math/mathcore/MMPoint3d.h"
#include "triangles/data/storage/MStlCompact.h"

class MStlBase;
class MStlColor;
struct MStlColorTrianglePoints;
class MStlPoint;
class MStlTriangle;

namespace TrevSDK::Rendering
{

// The numeric helpers every mesh vertex source shares. The internal units per millimetre are read from
// MInternalUnits on every call, so a change of the setting takes effect at once. Nothing here keeps
// state, allocates or throws.
namespace StlUtilities
{
/// Internal units to millimetres in double precision.
double IU2Mm(long iu);
/// IU2Mm rounded to float once at the end.
float IU2Mmf(long iu);
/// Millimetres to internal units, truncated toward zero.
long Mm2IU(double mm);
/// A standard point in millimetres: float coordinate divided by the float units per millimetre.
MMPoint3d<float> GetPosition(MStlPoint const& point);

/// The mesh's extremes in internal units, minimum corner then maximum corner, unconverted.
MBoundingBox3D<long> GetStlBoundingBox(MStlBase const& mesh);
/// The mesh's extremes as a float box in millimetres (or internal units); the empty float box when the
/// converted minimum x exceeds the converted maximum x.
MBoundingBox3D<float> GetBoundingBox(MStlBase const& mesh, bool useInternalUnits);

/// Unit normal of a standard triangle from its corners in corner order; zero for a degenerate one.
MMPoint3d<float> CalculateNormal(MStlTriangle const& triangle);
/// The same for a compact triangle.
MMPoint3d<float> CalculateNormal(MStlCompact::MTriangle const& triangle);
/// The same for three corners taken in array order.
MMPoint3d<float> CalculateNormal(MMPoint3d<double> const* corners);
/// The overflow-free length of a vector given in double (0 for the zero vector).
double SafeLength(double x, double y, double z);
/// `v` divided by its overflow-free length; unchanged when that length is 0.
MMPoint3d<float> NormalizedSafe(MMPoint3d<float> const& v);
/// The mean direction of the unit normals of the triangles round `point` whose dot product with
/// `reference` exceeds `threshold` (a cosine); `reference` itself when none does or the point keeps no
/// neighbour triangles.
MMPoint3d<float> CalculateAverageNormal(MStlPoint const& point, MMPoint3d<float> const& reference,
                                        double threshold);

/// A mesh colour as RGBA floats (channel / 255, alpha 1); the undefined flag is not consulted.
Common::Color GetColor(MStlColor const& color);
/// True when all three corner colours are defined.
bool IsDefined(MStlColorTrianglePoints const& colors);
} // namespace StlUtilities

/// Field-wise equality of mesh boxes (maximum corner first, then minimum corner).
bool operator==(MBoundingBox3D<long> const& a, MBoundingBox3D<long> const& b);
bool operator!=(MBoundingBox3D<long> const& a, MBoundingBox3D<long> const& b);
/// True when minimum x is at most maximum x.
bool IsInitialized(MBoundingBox3D<long> const& box);
/// The empty mesh box: minimums 2147483647, maximums -2147483648 on every axis.
MBoundingBox3D<long> EmptyStlBoundingBox();

} // namespace TrevSDK::Rendering
