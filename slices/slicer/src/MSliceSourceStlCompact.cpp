/*
 * Transforms a compact vertex in double precision and truncates each coordinate toward zero, so
 * 2.9 becomes 2 and -2.9 becomes -2.
 */
#include "math/mathcore/MMTransform.h"
#include "slices/slicer/MStlCompactOperatorSlicerTemplate.h"

MSliceSourceStlCompact::Vertex MSliceSourceStlCompactTransformed::GetVertex(MStlCompact::MVertex const* v) const
{
    double p[3];
    transform->Transform(p, static_cast<double>(v->x), static_cast<double>(v->y), static_cast<double>(v->z), false);
    return {static_cast<std::int64_t>(p[0]), static_cast<std::int64_t>(p[1]), static_cast<std::int64_t>(p[2])};
}
