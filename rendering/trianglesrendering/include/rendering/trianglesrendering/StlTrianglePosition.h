/*
 * Turns the corner coordinates of standard or compact triangles into float positions, three
 * vertices per call, and converts the mesh's bounding box to the same unit. The unit is chosen at
 * compile time, and the millimetre factor is asked for on every call, so nothing is carried from
 * one triangle to the next. Only x, y and z are written; the vertex's other fields are left for
 * other calculators.
 */
#pragma once

#include "rendering/trianglesrendering/StlUtilities.h"
#include "rendering/trianglesrendering/VertexCalculationContext.h"

#include "common/shared/MInternalUnits.h"
#include "math/mathcore/MBoundingBox.h"
#include "rendering/utilities/MathUtilities.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/storage/MStlCompactHybrid.h"

namespace TrevSDK::Rendering
{

/// Writes the corner positions of a triangle: in millimetres (standard points divided in single
/// precision, compact vertices in double and rounded), or with `useInternalUnits` each 64-bit coordinate
/// converted to float directly.
template <bool useInternalUnits> class StlTrianglePosition
{
public:
    template <class V>
    void Calculate(V* vertices, MStlTriangle const& triangle, VertexCalculationContext const&) const
    {
        float const units =
            useInternalUnits
                ? 1.0f
                : static_cast<float>(Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm());
        for (int k = 0; k < 3; ++k)
        {
            MStlPoint const* p = triangle.GetPoint(k);
            if constexpr (useInternalUnits)
            {
                vertices[k].x = static_cast<float>(p->GetX());
                vertices[k].y = static_cast<float>(p->GetY());
                vertices[k].z = static_cast<float>(p->GetZ());
            }
            else
            {
                // The coordinate is rounded to float before the division: 16777217 becomes
                // 16777216 first, since a float holds 24 significant bits.
                vertices[k].x = static_cast<float>(p->GetX()) / units;
                vertices[k].y = static_cast<float>(p->GetY()) / units;
                vertices[k].z = static_cast<float>(p->GetZ()) / units;
            }
        }
    }

    template <class V>
    void Calculate(V* vertices, unsigned long index, VertexCalculationContext const& context) const
    {
        MStlCompact::MTriangle const& t = context.CompactStl()->GetTriangle(index);
        double const units =
            useInternalUnits ? 1.0 : Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
        for (int k = 0; k < 3; ++k)
        {
            MStlCompact::MVertex const* v = t.corners[k];
            if constexpr (useInternalUnits)
            {
                vertices[k].x = static_cast<float>(v->x);
                vertices[k].y = static_cast<float>(v->y);
                vertices[k].z = static_cast<float>(v->z);
            }
            else
            {
                // Dividing in double leaves a single rounding at the end, so the same corner can
                // differ in its last bits from the standard-storage result.
                vertices[k].x = static_cast<float>(static_cast<double>(v->x) / units);
                vertices[k].y = static_cast<float>(static_cast<double>(v->y) / units);
                vertices[k].z = static_cast<float>(static_cast<double>(v->z) / units);
            }
        }
    }

    /// The mesh box in the calculator's unit; the empty float box for an uninitialised mesh box.
    MBoundingBox3D<float> TranslateStlBoundingBox(MBoundingBox3D<long> const& box) const
    {
        MBoundingBox3D<float> result;
        // An empty mesh box has its minimums above its maximums; added as points, those extremes
        // would span a huge box instead of an empty one.
        if (!IsInitialized(box))
            return result;
        float lo[3], hi[3];
        for (short axis = 0; axis < 3; ++axis)
        {
            lo[axis] = Convert(box.GetMin(axis));
            hi[axis] = Convert(box.GetMax(axis));
        }
        // Two opposite corners are enough to span the box on all three axes.
        result.AddPoint(lo);
        result.AddPoint(hi);
        return result;
    }

    void Prepare() {}
    void CleanUp() {}

private:
    // Millimetres are computed in double and rounded once, as for compact vertices, so a standard
    // vertex on the boundary may differ from the box in its last bits.
    static float Convert(long iu)
    {
        if constexpr (useInternalUnits)
            return static_cast<float>(iu);
        else
            return StlUtilities::IU2Mmf(iu);
    }
};

} // namespace TrevSDK::Rendering
