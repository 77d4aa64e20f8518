/*
 * Writes a mask on the target mesh that holds its distance to a reference mesh, per point or per
 * triangle. Operate chooses between the two: the point pass measures to the nearest reference
 * vertex for method 3 and otherwise to the nearest reference triangle, while the triangle pass
 * combines the distances of corners, centre or both. Both passes share _ProjectToTriangles, which
 * does the tree search and applies the sign. SetContainers must supply both meshes first.
 */
#include "analysis/surface/compare/MStlBaseOperatorStlCompare.h"

#include "analysis/surface/M3DPointTree.h"
#include "common/progress/ProgressReporters.h"
#include "math/mathcore/MMTriangle.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/dataqueries/M3DTriangleTreeProperty.h"
#include "triangles/dataqueries/WrapperTreeUtilities.h"
#include "triangles/wrappers/StlHandles.h"

#include <cmath>
#include <limits>

namespace
{
using Handle = TrevMesh::StlBase::Handle::StlConstImpl<TrevMesh::StlBase::Handle::StlBasePolicy>;
using Property = MeshQueries::MeshQueriesForMStlCommonImp<Handle>::M3DTriangleTreeProperty;
using TriangleHandle = TrevMesh::StlBase::Handle::Triangle;
using Vec = MMPoint3d<double>;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The tree search compares squared distances, so the limit is squared as well. An infinite or NaN
// limit fails the comparison and leaves the search unbounded.
double StartSqr(float maximal)
{
    double const m = maximal;
    return m < kInfinity ? m * m : kInfinity;
}

bool HasPointAt(MStlBase const* mesh, Vec const& p)
{
    return mesh->GetPoint(static_cast<long>(p.x), static_cast<long>(p.y), static_cast<long>(p.z)) != nullptr;
}

template <class Mask> void SetLengthDimensions(Mask* mask)
{
    mask->GetUnitDimensions().SetDimensionsMm(1);
}
} // namespace

template <class T, class R>
void MStlBaseOperatorStlCompare<T, R>::SetContainers(T& target, R const& reference)
{
    // Operate and ComputeDistancesMask return false while either of these is null.
    m_target = target.GetStl();
    m_reference = reference.GetStl();
}

// Returns false and leaves distance untouched when there is no tree to search or no triangle is
// found within the maximal distance; the callers then use 0 or skip the value.
template <class T, class R>
bool MStlBaseOperatorStlCompare<T, R>::_ProjectToTriangles(double& distance, Vec const& point) const
{
    if (m_parameters.m_exactPointMatch && HasPointAt(m_reference, point))
    {
        distance = 0.0;
        return true;
    }
    Property::Tree const* tree = Property::GetInstance(Handle(const_cast<MStlBase*>(m_reference)));
    if (tree == nullptr || tree->GetTree() == nullptr || tree->GetTree()->GetRoot() == nullptr)
        return false;
    // Starting from the squared limit instead of infinity lets the search discard everything
    // farther away from the outset.
    double best = StartSqr(m_parameters.m_maximalDistance);
    TriangleHandle found = TrevMesh::StlBase::Handle::ConstantsInvalid<void>::INVALID_TRIANGLE;
    MeshQueries::WrapperTreeUtilities::NearestQueryToPoint query(point);
    tree->GetTree()->_NearestObject(tree->GetTree()->GetRoot(), query, best, found);
    if (found.triangle == nullptr)
        return false;
    distance = std::sqrt(best);
    if (m_parameters.m_signedDistances)
    {
        MStlTriangle const& t = *found.triangle;
        double bary[3] = {0, 0, 0};
        // Called for the barycentric weights, from which the closest point on the triangle is
        // rebuilt; the distance itself is already known from the search.
        Distances::Get3DSquaredPoint2Triangle(point, t.GetVertex(0), t.GetVertex(1), t.GetVertex(2), bary);
        Vec const closest = t.GetVertex(0) * bary[0] + t.GetVertex(1) * bary[1] + t.GetVertex(2) * bary[2];
        float const* nf = t.GetNormal();
        Vec const n(nf[0], nf[1], nf[2]);
        // The distance turns negative when the point lies behind the triangle, against its normal.
        // With normal (0, 0, 1), the closest point at z = 5 and the point at z = 3, 5 > 3 gives
        // -2.
        if (n.Dot(closest) > n.Dot(point))
            distance = -distance;
    }
    return true;
}

template <class T, class R>
bool MStlBaseOperatorStlCompare<T, R>::_OperateFromTriangles(
    MDataMask<MStlTriangle, float>& mask, std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate)
{
    // Method 0 uses the three corners, method 1 the centre, and method 2 both. The corner values
    // go into a point mask on the target, so points shared by several triangles are searched only
    // once.
    unsigned const method = m_parameters.m_method;
    MStlScalarMaskPoints* pointValues = nullptr;
    if (method == 0 || method == 2)
    {
        pointValues = MStlScalarMaskPoints::Create(m_target, m_parameters.m_maskName);
        if (pointValues == nullptr)
            return false;
    }
    TrevSDK::Common::IncrementalProgressReporter reporter(
        delegate, "bool MStlBaseOperatorStlCompare::_OperateFromTriangles()",
        m_target->GetMainFeature()->GetNumTriangles(), false);
    reporter.SendNotification("Creating distance mask", boost::any());
    // This loop has to finish before the triangle loop, which reads three of these values per
    // triangle.
    if (pointValues != nullptr)
        for (auto it = m_target->BeginPoint(); it != m_target->EndPoint(); ++it)
        {
            double d = 0.0;
            if (!_ProjectToTriangles(d, static_cast<Vec>(*it)))
                d = 0.0;
            pointValues->SetInfo(*it, static_cast<float>(d));
        }
    double const maximal = m_parameters.m_maximalDistance;
    m_target->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MStlTriangle const& t = node->element;
        double value = 0.0;
        if (pointValues != nullptr)
            for (int k = 0; k < 3; ++k)
            {
                double const v = pointValues->GetInfo(*t.GetPoint(k));
                // Keeps the value of largest magnitude together with its sign: -5, 3 and 2 give
                // -5. Of equal magnitudes the earlier one stays.
                if (!std::isnan(v) && std::fabs(v) > std::fabs(value))
                    value = v;
            }
        if (method == 1 || method == 2)
        {
            Vec const centre =
                t.GetVertex(0) / 3.0 + t.GetVertex(1) / 3.0 + t.GetVertex(2) / 3.0;
            double d = 0.0;
            // The centre replaces the corner result only when it is farther away; a centre without
            // a triangle in reach changes nothing.
            if (_ProjectToTriangles(d, centre) && std::fabs(d) > std::fabs(value))
                value = d;
        }
        // A maximal distance of zero switches this cap off.
        if (maximal != 0.0 && value > maximal)
            value = maximal;
        mask.SetInfo(t, static_cast<float>(value));
        ++reporter;
    });
    return true;
}

template <class T, class R>
bool MStlBaseOperatorStlCompare<T, R>::_OperateFromPoints(
    bool strict, std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate)
{
    MStlScalarMaskPoints* mask = MStlScalarMaskPoints::Create(m_target, m_parameters.m_maskName);
    if (mask == nullptr)
        return false;
    SetLengthDimensions(mask);
    m_outputMask = mask;
    TrevSDK::Common::IncrementalProgressReporter reporter(
        delegate, "bool MStlBaseOperatorStlCompare::_OperateFromPoints()",
        m_target->GetPointList().GetNumberOfPoints(), false);
    reporter.SendNotification("Creating distance mask", boost::any());
    for (auto it = m_target->BeginPoint(); it != m_target->EndPoint(); ++it)
    {
        MStlPoint const& p = *it;
        Vec const q = static_cast<Vec>(p);
        double d = 0.0;
        // Method 3 measures from vertex to vertex and therefore gives no negative distances. An
        // exact match keeps d at 0 without a search.
        if (m_parameters.m_method == 3)
        {
            if (!(m_parameters.m_exactPointMatch && HasPointAt(m_reference, q)))
            {
                MeshQueries::M3DPointTree const* tree =
                    MeshQueries::M3DPointTreeProperty::GetInstance(m_reference);
                MeshQueries::Vertex3D vertex;
                double const m = m_parameters.m_maximalDistance;
                double best = m < 1.7976931348623157e308 ? m * m : kInfinity;
                // When no vertex is in reach, strict ends the whole run with false, while
                // otherwise the point gets 0. The other methods do not consult strict.
                if (tree != nullptr && tree->NearestPoint(q, vertex, best) && vertex.point != nullptr)
                {
                    // The distance is recomputed from the coordinates of the vertex found, not
                    // taken from best.
                    double const dx = static_cast<double>(vertex.x - p.GetX()),
                                 dy = static_cast<double>(vertex.y - p.GetY()),
                                 dz = static_cast<double>(vertex.z - p.GetZ());
                    d = std::sqrt(dx * dx + dy * dy + dz * dz);
                }
                else if (strict)
                    return false;
            }
        }
        else if (!_ProjectToTriangles(d, q))
            d = 0.0;
        mask->SetInfo(p, static_cast<float>(d));
        ++reporter;
    }
    return true;
}

template <class T, class R> bool MStlBaseOperatorStlCompare<T, R>::Operate(bool strict)
{
    if (m_target == nullptr || m_reference == nullptr)
        return false;
    if (!m_parameters.IsTriangleMethod())
        return _OperateFromPoints(strict, m_delegate);
    MStlScalarMaskTriangles* mask = MStlScalarMaskTriangles::Create(m_target, m_parameters.m_maskName);
    if (mask == nullptr)
        return false;
    SetLengthDimensions(mask);
    if (!_OperateFromTriangles(*mask, m_delegate))
        return false;
    // Set only after the triangle pass has succeeded, so a failure there leaves the previous
    // output mask in place.
    m_outputMask = mask;
    return true;
}

// Runs the triangle pass into a mask supplied by the caller, with the caller's progress delegate.
// It sets neither the output mask nor the unit dimensions, but methods 0 and 2 still create the
// point mask on the target.
template <class T, class R>
bool MStlBaseOperatorStlCompare<T, R>::ComputeDistancesMask(
    MDataMask<MStlTriangle, float>* mask, std::shared_ptr<TrevSDK::Common::IProgressDelegate> const& delegate)
{
    if (m_target == nullptr || m_reference == nullptr || mask == nullptr)
        return false;
    return _OperateFromTriangles(*mask, delegate);
}

// The member templates are defined in this source file, so another pair of container types needs
// its own instantiation here to link.
template class MStlBaseOperatorStlCompare<MStlBaseContainer, MStlBaseContainer>;
