/*
 * Creates each solid from either a centre or two axis end points, given in millimetres. A position
 * form clears the mesh, checks its arguments, scales them to internal units and calls Build, which
 * makes the record, tests it against the caps and only then adds triangles. A two-point form goes
 * through OnAxis, which runs the position form about the origin and then moves the result. A
 * return of false means that the arguments or the size were refused or the placement failed, and
 * no new solid is left in the mesh.
 */
#include "triangles/primitives/ConesAndCylinders.h"

#include "AxisFrame.h"
#include "ConeLikeObjects.h"
#include "PrimitiveArguments.h"

#include "triangles/data/mesh/MStlBase.h"

namespace TrevSDK::Triangles::Primitives
{
namespace
{
using namespace Detail;

MMPoint3d<double> Scaled(MMPoint3d<double> const& p, double k)
{
    return MMPoint3d<double>(p.x * k, p.y * k, p.z * k);
}

// Builds the record from internal units and its solid when it fits the caps.
template <class Record, class... Args>
bool Build(MStlBase& mesh, void (*object)(Record&, MStlBase&), Args&&... args)
{
    // Forwarding keeps the caller's `edge` an lvalue, which the constructors need for their
    // double& parameter.
    Record record(std::forward<Args>(args)...);
    if (!ConeLikeFits(record))
        return false;
    object(record, mesh);
    return true;
}

// The two-point form: the position form about the origin with height |end - start|, then moved onto
// the axis. `build` gets the height in millimetres.
template <class BuildAt>
bool OnAxis(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end, BuildAt build)
{
    // Clearing comes before the checks, so refused end points do not leave an earlier solid
    // behind.
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    if (!AllUsable(start, k) || !AllUsable(end, k))
        return false;
    MMPoint3d<double> const d = end - start;
    double const length = d.Length();
    // Coincident end points have length 0 and no direction, so they stop here before anything is
    // built.
    if (!(length > 0.0) || !build(length))
        return false;
    // The solid in the mesh is already in internal units, so the midpoint is scaled too: ends at z
    // = 0 and z = 10 with 10000 units per mm give 50000. Only d stays in millimetres.
    MMPoint3d<double> const origin((start.x + end.x) / 2.0 * k, (start.y + end.y) / 2.0 * k,
                                   (start.z + end.z) / 2.0 * k);
    if (!PlaceOnAxis(mesh, origin, d))
    {
        // The position form has already filled the mesh about the origin, so a failed placement
        // has to empty it again.
        mesh.ClearStl(true);
        return false;
    }
    return true;
}

// The sign is tested first, so only positive counts reach the unsigned cast. The accepted range is
// 1 to 1048576 (2^20).
bool SidesUsable(std::int64_t numSides)
{
    return numSides >= 1 && static_cast<std::uint64_t>(numSides) <= kMaxRingPoints;
}
} // namespace

bool CreateCone(MStlBase& mesh, MMPoint3d<double> const& center, double bottomRadius, double topRadius,
                double height, double tolerance, double const& edgeLength)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    // edgeLength is left out of the negative test because zero or below is a valid request for no
    // subdivision. AllUsable is still needed for it and the sizes, since NaN is not below zero and
    // would pass NoneNegative.
    if (!AllUsable(center, k) || !AllUsable({bottomRadius, topRadius, height, tolerance, edgeLength}, k) ||
        !NoneNegative({bottomRadius, topRadius, height, tolerance}))
        return false;
    // A local copy is needed because the record takes the edge length by non-const reference,
    // while the caller's value is const.
    double edge = edgeLength * k;
    return Build<CStlPrimitiveCone>(mesh, &CreateConeObject, Scaled(center, k), bottomRadius * k,
                                    topRadius * k, height * k, tolerance * k, edge);
}

// startRadius becomes the bottom radius, at -length/2 on the z axis, and endRadius the top one.
// The radii, tolerance and edge length are checked by the position form.
bool CreateCone(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                double startRadius, double endRadius, double tolerance, double const& edgeLength)
{
    return OnAxis(mesh, start, end, [&](double length) {
        return CreateCone(mesh, MMPoint3d<double>(0.0, 0.0, 0.0), startRadius, endRadius, length, tolerance,
                          edgeLength);
    });
}

bool CreateCylinder(MStlBase& mesh, MMPoint3d<double> const& center, double radius, double height,
                    double tolerance, double const& edgeLength)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    if (!AllUsable(center, k) || !AllUsable({radius, height, tolerance, edgeLength}, k) ||
        !NoneNegative({radius, height, tolerance}))
        return false;
    double edge = edgeLength * k;
    // Both faces of this record are computed from the same radius and tolerance, so their edge
    // counts agree without a sharing step.
    return Build<CStlPrimitiveCylinder>(mesh, &CreateCylinderObject, Scaled(center, k), radius * k,
                                        height * k, tolerance * k, edge);
}

bool CreateCylinder(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                    double radius, double tolerance, double const& edgeLength)
{
    return OnAxis(mesh, start, end, [&](double length) {
        return CreateCylinder(mesh, MMPoint3d<double>(0.0, 0.0, 0.0), radius, length, tolerance, edgeLength);
    });
}

bool CreatePrism(MStlBase& mesh, MMPoint3d<double> const& center, double radius, double height,
                 std::int64_t numSides, double const& edgeLength)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    // numSides is a count, not a length, so it has its own range check and is not multiplied by k.
    if (!AllUsable(center, k) || !AllUsable({radius, height, edgeLength}, k) ||
        !NoneNegative({radius, height}) || !SidesUsable(numSides))
        return false;
    double edge = edgeLength * k;
    return Build<CStlPrimitivePrism>(mesh, &CreatePrismObject, Scaled(center, k), radius * k, height * k,
                                     static_cast<std::uint64_t>(numSides), edge);
}

bool CreatePrism(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end, double radius,
                 std::int64_t numSides, double const& edgeLength)
{
    return OnAxis(mesh, start, end, [&](double length) {
        return CreatePrism(mesh, MMPoint3d<double>(0.0, 0.0, 0.0), radius, length, numSides, edgeLength);
    });
}

// A radius of 0 at one end passes the checks and gives an apex, because the polygon constructor
// then sets that face's edge count to 0.
bool CreatePyramid(MStlBase& mesh, MMPoint3d<double> const& center, double bottomRadius, double topRadius,
                   double height, std::int64_t numSides, double const& edgeLength)
{
    mesh.ClearStl(true);
    double const k = UnitsPerMm();
    if (!AllUsable(center, k) || !AllUsable({bottomRadius, topRadius, height, edgeLength}, k) ||
        !NoneNegative({bottomRadius, topRadius, height}) || !SidesUsable(numSides))
        return false;
    double edge = edgeLength * k;
    return Build<CStlPrimitivePyramid>(mesh, &CreatePyramidObject, Scaled(center, k), bottomRadius * k,
                                       topRadius * k, height * k, static_cast<std::uint64_t>(numSides), edge);
}

bool CreatePyramid(MStlBase& mesh, MMPoint3d<double> const& start, MMPoint3d<double> const& end,
                   double startRadius, double endRadius, std::int64_t numSides, double const& edgeLength)
{
    return OnAxis(mesh, start, end, [&](double length) {
        return CreatePyramid(mesh, MMPoint3d<double>(0.0, 0.0, 0.0), startRadius, endRadius, length, numSides,
                             edgeLength);
    });
}

} // namespace TrevSDK::Triangles::Primitives
