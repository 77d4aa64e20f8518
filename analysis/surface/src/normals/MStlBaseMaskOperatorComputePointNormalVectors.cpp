/*
 * Computes a normal for each mesh point, or for border points only, and stores it in a named point
 * mask. Operate refreshes the triangle normals, obtains the mask, prepares a curvature estimator
 * if the method needs one and then visits the points. For each point the chosen method adds up
 * weighted triangle normals or fits a surface, and the result is scaled to unit length at the end,
 * so the summing methods may return any length. The shared estimator exists only while Operate
 * runs; a query outside it builds a temporary one.
 */
#include "analysis/surface/normals/MStlBaseMaskOperatorComputePointNormalVectors.h"

#include "analysis/surface/curvature/MStlBaseOperatorCurvatureEstEx.h"
#include "math/mathcore/MMScaledLength.h"
#include "triangles/data/masks/MStlNamedMask.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlPoint.h"
#include "triangles/data/mesh/MStlTriangle.h"
#include "triangles/data/topology/MStlSurfaceBorder.h"

#include <cmath>
#include <limits>

using Op = MStlBaseMaskOperatorComputePointNormalVectors;

namespace
{
using Vec = MMPoint3d<double>;

double Length(Vec const& v)
{
    return MMScaledLength(v.x, v.y, v.z);
}

// The negated test also catches NaN. On failure the vector is left as it was.
bool NormaliseFloat(MMPoint3d<float>& v)
{
    double const length = MMScaledLength(v.x, v.y, v.z);
    if (!(length > 0.0))
        return false;
    v = MMPoint3d<float>(static_cast<float>(v.x / length), static_cast<float>(v.y / length),
                         static_cast<float>(v.z / length));
    return true;
}

template <class F> void ForEachTriangleAt(MStlPoint const& vertex, F&& f)
{
    // Neighbour slots can be null and are skipped, so fewer triangles than the count may be
    // visited.
    for (std::uint32_t i = 0; i < vertex.GetNumTriangles(); ++i)
        if (DLIST_ELEMENT<MStlTriangle>* node = vertex.GetNeighbour(i))
            f(node->element);
}

// Sets ok to false for a stored normal without length, which the callers then leave out of their
// sums.
MMPoint3d<float> UnitStoredNormal(MStlTriangle const& t, bool& ok)
{
    float const* n = t.GetNormal();
    MMPoint3d<float> v(n[0], n[1], n[2]);
    ok = NormaliseFloat(v);
    return v;
}
} // namespace

Op::MStlBaseMaskOperatorComputePointNormalVectors()
{
    SetMaskName("PointNormalVectors");
}

Op::~MStlBaseMaskOperatorComputePointNormalVectors() = default;

// Each triangle counts the same whatever its size, so a flat side split into two triangles at the
// vertex pulls twice as hard as an undivided one.
void Op::ComputePointNormalVectorSimple(MMPoint3d<float>& sum, MStlPoint const& vertex)
{
    sum = MMPoint3d<float>(0, 0, 0);
    ForEachTriangleAt(vertex, [&](MStlTriangle const& t) {
        bool ok = false;
        MMPoint3d<float> const n = UnitStoredNormal(t, ok);
        if (ok)
            sum += n;
    });
}

void Op::ComputePointNormalVectorWeighed(MMPoint3d<float>& sum, MStlPoint const& vertex)
{
    sum = MMPoint3d<float>(0, 0, 0);
    // A single triangle needs no weight, since scaling would not change the direction, so its
    // stored normal is returned as it is.
    if (vertex.GetNumTriangles() == 1 && vertex.GetNeighbour(0) != nullptr)
    {
        float const* n = vertex.GetNeighbour(0)->element.GetNormal();
        sum = MMPoint3d<float>(n[0], n[1], n[2]);
        return;
    }
    ForEachTriangleAt(vertex, [&](MStlTriangle const& t) {
        bool ok = false;
        MMPoint3d<float> const n = UnitStoredNormal(t, ok);
        if (ok)
            sum += n * static_cast<float>(t.SurfaceArea());
    });
}

MMPoint3d<float> Op::_ComputeNormalEdges(MStlPoint const& vertex) const
{
    MMPoint3d<float> sum(0, 0, 0);
    Vec const p = static_cast<Vec>(vertex);
    ForEachTriangleAt(vertex, [&](MStlTriangle const& t) {
        int const j = t.GetPointIndex(&vertex);
        if (j < 0)
            return;
        // Taking the next two corners in cyclic order keeps the triangle's winding, so the cross
        // product points to the same side for each corner.
        Vec const e1 = t.GetVertex((j + 1) % 3) - p, e2 = t.GetVertex((j + 2) % 3) - p;
        double const l1 = Length(e1), l2 = Length(e2);
        // A zero-length edge at the vertex gives no direction and no weight.
        if (!(l1 > 0.0) || !(l2 > 0.0))
            return;
        Vec const c = e1.Cross(e2);
        double const lc = Length(c);
        // Edges lying on one line span no plane and would cause a division by zero.
        if (!(lc > 0.0))
            return;
        Vec const unit = c * (1.0 / lc);
        Vec term;
        switch (m_method)
        {
        case ANGLE:
            // Rounding can push the ratio slightly above 1, where asin would return NaN.
            term = unit * std::asin(std::min(1.0, lc / (l1 * l2)));
            break;
        case SELR:
            // Uses c itself, whose length is l1·l2 times the sine, so the weight comes to the sine
            // divided by l1·l2.
            term = c * (1.0 / (l2 * l2 * l1 * l1));
            break;
        case ELR:
            term = unit * (1.0 / (l2 * l1));
            break;
        default:
            term = unit * (1.0 / std::sqrt(l2 * l1));
            break; // SQELR
        }
        sum += MMPoint3d<float>(static_cast<float>(term.x), static_cast<float>(term.y),
                                static_cast<float>(term.z));
    });
    return sum;
}

// Only the first triangle at the vertex is passed on, with the vertex given as its corner. A
// vertex without a usable triangle yields a zero vector.
MMPoint3d<float> Op::_ComputeNormalCurv(MStlPoint const& vertex) const
{
    if (vertex.GetNumTriangles() == 0 || vertex.GetNeighbour(0) == nullptr)
        return {0, 0, 0};
    MStlTriangle& t = vertex.GetNeighbour(0)->element;
    int const corner = t.GetPointIndex(&vertex);
    if (corner < 0)
        return {0, 0, 0};
    std::unique_ptr<MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>> single;
    auto* estimator = m_estimator.get();
    if (estimator == nullptr)
    {
        // Outside Operate this estimator and everything it builds last for one vertex only, which
        // makes single queries costlier.
        single = std::make_unique<MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>>(
            MStlBaseContainer(t.GetStl()));
        estimator = single.get();
    }
    Vec const n = estimator->GetTrianglePointNormalByQuadricsFitting(&t, static_cast<unsigned char>(corner),
                                                                     static_cast<float>(m_curvatureRadius));
    return {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)};
}

MMPoint3d<float> Op::_ComputeNormalCurrentMethod(MStlPoint const& vertex) const
{
    // This default is what a method outside the cases returns.
    MMPoint3d<float> sum(0, 0, 1);
    switch (m_method)
    {
    case SIMPLE:
        ComputePointNormalVectorSimple(sum, vertex);
        break;
    case WEIGHED:
        ComputePointNormalVectorWeighed(sum, vertex);
        break;
    case ANGLE:
    case SELR:
    case ELR:
    case SQELR:
        sum = _ComputeNormalEdges(vertex);
        break;
    case CURV:
        sum = _ComputeNormalCurv(vertex);
        break;
    default:
        break;
    }
    return sum;
}

// Returns false when the vector has no length; normal then holds the unscaled result.
bool Op::ComputeNormalCurrentMethod(MMPoint3d<float>& normal, MStlPoint const& vertex) const
{
    normal = _ComputeNormalCurrentMethod(vertex);
    return NormaliseFloat(normal);
}

template <>
void ComputeBoundBox<MStlBaseContainer>(M3DBoundingBox<long>& box, MStlBaseContainer& container,
                                        bool const& extend)
{
    long const big = std::numeric_limits<long>::max(), small = std::numeric_limits<long>::min() + 1;
    // The starting box is inverted, so the first point replaces both limits on each axis: 7
    // becomes minimum and maximum. With extend set, the given box is widened instead. Without
    // points an inverted box stays inverted.
    if (!extend)
        box = M3DBoundingBox<long>(big, small, big, small, big, small);
    MStlBase* mesh = container.GetStl();
    if (mesh == nullptr)
        return;
    for (auto it = mesh->BeginPoint(); it != mesh->EndPoint(); ++it)
        for (int axis = 0; axis < 3; ++axis)
        {
            long const v = (*it).Get(axis);
            box.m_values[2 * axis] = std::min(box.m_values[2 * axis], v);
            box.m_values[2 * axis + 1] = std::max(box.m_values[2 * axis + 1], v);
        }
}

bool Op::Operate()
{
    MStlBase* mesh = _GetStl();
    if (mesh == nullptr)
        return false;
    // Must come before the loop, because SIMPLE and WEIGHED read the stored triangle normals.
    mesh->UpdateNormals(false);
    MStlVectorMaskPoints* mask = _GetNamedVectorMaskPoints(true);
    if (mask == nullptr)
        return false;
    m_newVectorMaskPoints = mask;
    if (m_method == CURV)
    {
        // A radius of 0 asks for 1/128 of the bounding box diagonal: a box of 300 by 400 by 0 has
        // diagonal 500 and gives 3.90625. The result stays in the member, so later runs start from
        // it.
        if (m_curvatureRadius == 0.0)
        {
            MStlBaseContainer whole(mesh);
            M3DBoundingBox<long> box;
            ComputeBoundBox(box, whole, false);
            // Fails only for a mesh without points, whose box is still inverted.
            if (box.m_values[0] <= box.m_values[1])
            {
                Vec const diagonal(static_cast<double>(box.m_values[1] - box.m_values[0]),
                                   static_cast<double>(box.m_values[3] - box.m_values[2]),
                                   static_cast<double>(box.m_values[5] - box.m_values[4]));
                m_curvatureRadius = Length(diagonal) * 0.0078125;
            }
        }
        // Created once before the loop, so all points share its cached helper and adjacency data.
        m_estimator =
            std::make_unique<MStlBaseOperatorCurvatureEstEx<MStlBaseContainer>>(MStlBaseContainer(mesh));
    }
    // A point without triangles gets (0, 0, 1) instead of a computed normal.
    auto store = [&](MStlPoint const& p, bool withTriangles) {
        MMPoint3d<float> n(0, 0, 1);
        if (withTriangles)
            ComputeNormalCurrentMethod(n, p);
        mask->SetInfo(p, n);
    };
    if (m_onlyBorderPoints)
    {
        if (MStlSurfaceBorder* border = mesh->GetBorderBadEdges(true))
            for (auto* contour = border->GetFirstContour(); contour != nullptr;
                 contour = contour->GetNextContour())
            {
                auto* point = contour->GetFirstPoint();
                // The walk ends by count and not by a null pointer. A point met on two contours is
                // simply stored again, and points off the border are not written at all.
                for (unsigned long i = 0; i < contour->GetNumPoints(); ++i, point = point->GetNext())
                    store(*point->GetStlPoint(), true);
            }
    }
    else
        for (auto it = mesh->BeginPoint(); it != mesh->EndPoint(); ++it)
            store(*it, (*it).GetNumTriangles() > 0);
    // Released so that later single queries do not pick up an estimator tied to this run.
    m_estimator.reset();
    return true;
}
