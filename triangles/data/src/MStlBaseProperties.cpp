/*
 * Computes and caches the measurements of a mesh: extents, counts, hidden triangles, bad edges,
 * volume and areas. Each cached group has a validity bit tied to fields of the mesh; a getter
 * checks the bit, recalculates if it is stale and then marks it valid. Results for a real
 * transform are computed afresh and not cached. Storage switch events save and restore two of the
 * bits, so that those results outlive the change. Extents, counts and geometry are read from
 * standard storage only and come out empty in other states.
 */
#include "triangles/data/MStlBaseProperties.h"

#include "common/shared/MInternalUnits.h"
#include "common/shared/MUnit.h"
#include "math/mathcore/MMTransform.h"
#include "triangles/data/MStlBase.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <vector>

void MStlBaseProperties::Extremes::Add(long x, long y, long z)
{
    // The layout is minimum then maximum per axis: x in 0 and 1, y in 2 and 3, z in 4 and 5. Code
    // elsewhere relies on this when it takes entry 4 as the lowest z.
    long const v[3] = {x, y, z};
    for (int a = 0; a < 3; ++a)
    {
        m_values[2 * a] = std::min(m_values[2 * a], v[a]);
        m_values[2 * a + 1] = std::max(m_values[2 * a + 1], v[a]);
    }
}

MStlBaseProperties::MStlBaseProperties(MStlBase* mesh) : MStlCallback(mesh), _mesh(mesh)
{
    MStlValidity& v = mesh->GetValidity();
    _extremesBit.Register(v._IndexToPtr(MStlValidity::Extremes));
    _geometryBit.Register(v._IndexToPtr(MStlValidity::Geometry));
    // The counts follow the geometry field. The hidden count depends on two fields, as a change of
    // visibility or of topology can alter it.
    _countsBit.Register(v._IndexToPtr(MStlValidity::Geometry));
    _hiddenBit.Register(v._IndexToPtr(MStlValidity::Visibility), "Stl Number of Visible Triangles");
    _hiddenBit.Register(v._IndexToPtr(MStlValidity::Topology), "Stl Number of Visible Triangles");
    _badEdgesBit.Register(v._IndexToPtr(MStlValidity::Topology));
    _EnableEvent(STL_EVENT_STORAGE_SWITCH_BEGINS);
    _EnableEvent(STL_EVENT_STORAGE_SWITCH_ENDS);
    _EnableEvent(STL_EVENT_COPIED);
}

MStlBaseProperties::~MStlBaseProperties() = default;

void MStlBaseProperties::_OnStlBaseEvent(MStlCallBackEventID id,
                                         MStlCallBackEventParameters const& parameters)
{
    switch (id)
    {
    case STL_EVENT_COPIED:
        // The mesh named in the event receives this mesh's two flags, which cannot be recalculated
        // from the triangles.
        if (parameters.m_stl != nullptr && parameters.m_stl != _mesh)
        {
            parameters.m_stl->GetProperties().SetIsSupport(_isSupport);
            parameters.m_stl->GetProperties().SetIsSupposedSolid(_isSupposedSolid);
        }
        break;
    case STL_EVENT_STORAGE_SWITCH_BEGINS:
        // The conversion invalidates fields although the shape is meant to stay the same.
        // Remembering what was valid at the start lets the end event mark it valid again without
        // recalculating; stale results stay stale.
        _savedGeometryValid = _geometryBit.IsValid();
        _savedBadEdgesValid = _badEdgesBit.IsValid();
        break;
    case STL_EVENT_STORAGE_SWITCH_ENDS:
        if (_savedGeometryValid)
            _geometryBit.SetValidated();
        if (_savedBadEdgesValid)
            _badEdgesBit.SetValidated();
        break;
    default:
        break;
    }
}

void MStlBaseProperties::ValidateExtremes() const
{
    // The first test avoids the lock when the cache is valid. The second is needed because another
    // thread may have filled the cache while this one waited. The bit is set last, once both boxes
    // are written.
    if (_extremesBit.IsValid())
        return;
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (_extremesBit.IsValid())
        return;
    _CalculateExtremes(_extremes, &_extendedExtremes, nullptr);
    _extremesBit.SetValidated();
}

void MStlBaseProperties::InvalidateExtremes()
{
    _mesh->InvalidateField(MStlValidity::Extremes);
}

void MStlBaseProperties::CalculateExtremes(Extremes& result, Extremes* extended,
                                           MMTransform const* transform) const
{
    // The cache serves only callers that want both boxes and have no real transform; others walk
    // the points again. The lock is held until both boxes are copied, so they belong together, and
    // being recursive it can be taken again in ValidateExtremes.
    if ((transform == nullptr || transform->IsIdentity()) && extended != nullptr)
    {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        ValidateExtremes();
        result = _extremes;
        *extended = _extendedExtremes;
        return;
    }
    _CalculateExtremes(result, extended, transform);
}

void MStlBaseProperties::_CalculateExtremes(Extremes& result, Extremes* extended,
                                            MMTransform const* transform) const
{
    result.Reset();
    // Compact and on-disk geometry is not held by this build's storage object: those states count as empty.
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        MStlPointList const& points = _mesh->GetPointList();
        for (auto it = points.Begin(); it != points.End(); ++it)
        {
            if (transform == nullptr)
            {
                result.Add(it->GetX(), it->GetY(), it->GetZ());
                continue;
            }
            MMPoint3d<double> q((*transform)(MMPoint3d<double>(static_cast<double>(it->GetX()),
                                                               static_cast<double>(it->GetY()),
                                                               static_cast<double>(it->GetZ())),
                                             false));
            result.Add(static_cast<long>(q.x), static_cast<long>(q.y), static_cast<long>(q.z));
        }
    }
    // The extended box starts as a copy and its six entries are then handed to the dependencies
    // for updating, so result keeps the bounds of the mesh's own points.
    if (extended != nullptr)
    {
        *extended = result;
        _mesh->GetDependencies().UpdateBoundingBox((*extended)[0], (*extended)[1], (*extended)[2],
                                                   (*extended)[3], (*extended)[4], (*extended)[5], transform);
    }
}

unsigned long MStlBaseProperties::GetNumPoints() const
{
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
        return _mesh->GetPointList().GetNumberOfPoints();
    return 0;
}

// Fills both counts in one go under one bit, so either getter also refreshes the value of the
// other.
void MStlBaseProperties::_CalculateNumTriangles() const
{
    _triangles = 0;
    _surfaces = 0;
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
    {
        _surfaces = _mesh->GetNumSurfaces();
        for (unsigned long s = 0; s < _surfaces; ++s)
            _triangles += _mesh->GetSurface(s)->GetNumTriangles();
    }
    _countsBit.SetValidated();
}

unsigned long MStlBaseProperties::GetNumTriangles() const
{
    if (!_countsBit.IsValid())
        _CalculateNumTriangles();
    return _triangles;
}

unsigned long MStlBaseProperties::GetNumSurfaces() const
{
    if (!_countsBit.IsValid())
        _CalculateNumTriangles();
    return _surfaces;
}

// Counts the triangles that are not visible, which is the number GetNumInvisibleTriangles returns.
void MStlBaseProperties::_CalculateNumVisibleTriangles() const
{
    _hidden = 0;
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            if (!node->element.IsVisible())
                ++_hidden;
        });
    _hiddenBit.SetValidated();
}

unsigned long MStlBaseProperties::GetNumInvisibleTriangles() const
{
    if (!_hiddenBit.IsValid())
        _CalculateNumVisibleTriangles();
    return _hidden;
}

namespace
{
struct HalfEdge
{
    std::uintptr_t lo, hi; // the two end points, ordered by address
    bool forward;          // runs lo -> hi
};

// Walks up to the root of a group and relinks visited nodes to their grandparents, which shortens
// later walks. With links 0 to 1 to 2 to 3, a search from 0 relinks 0 to 2, leaves 2 at 3 and
// returns 3.
std::size_t FindRoot(std::vector<std::size_t>& parent, std::size_t i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}
} // namespace

// The bad-edge border of the topology code is not available to this library yet, so the edges are
// counted here directly: every triangle edge that is not paired with exactly one oppositely directed
// edge counts once, and the contours are the connected groups of such edges.
void MStlBaseProperties::_CalculateBadEdges(std::shared_ptr<TrevSDK::Common::IProgressDelegate>) const
{
    _badEdges = 0;
    _badEdgeContours = 0;
    // On-disk storage reports zero without setting the bit, so the next query comes here again.
    if (_mesh->GetHybrid().GetState() == MStlHybrid::OnDisk)
        return;
    std::vector<HalfEdge> edges;
    edges.reserve(3 * static_cast<std::size_t>(_mesh->GetNumTriangles()));
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        for (int k = 0; k < 3; ++k)
        {
            auto a = reinterpret_cast<std::uintptr_t>(node->element.GetPoint(k));
            auto b = reinterpret_cast<std::uintptr_t>(node->element.GetPoint((k + 1) % 3));
            // Ordering the ends by address gives both directions of an edge the same key. Points
            // are compared by identity, so triangles meet only where they share point objects, not
            // merely equal coordinates.
            edges.push_back(a < b ? HalfEdge{a, b, true} : HalfEdge{b, a, false});
        }
    });
    std::sort(edges.begin(), edges.end(),
              [](HalfEdge const& x, HalfEdge const& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> bad;
    for (std::size_t i = 0; i < edges.size();)
    {
        // Each run of equal keys is one edge. Two neighbours in opposite directions give n = 2 and
        // forward = 1 and pass. A border edge adds 1, two triangles running the same way add 2,
        // and an edge used by four triangles adds 4.
        std::size_t j = i;
        std::size_t forward = 0;
        while (j < edges.size() && edges[j].lo == edges[i].lo && edges[j].hi == edges[i].hi)
            forward += edges[j++].forward ? 1 : 0;
        std::size_t const n = j - i;
        if (!(n == 2 && forward == 1))
        {
            _badEdges += static_cast<unsigned long>(n);
            bad.emplace_back(edges[i].lo, edges[i].hi);
        }
        i = j;
    }
    if (!bad.empty())
    {
        std::unordered_map<std::uintptr_t, std::size_t> ids;
        std::vector<std::size_t> parent;
        // Numbers the end points 0, 1, 2 and so on as they are first met, each starting as the
        // root of its own group.
        auto id = [&](std::uintptr_t p) {
            auto [it, added] = ids.emplace(p, parent.size());
            if (added)
                parent.push_back(parent.size());
            return it->second;
        };
        for (auto const& e : bad)
        {
            // Looking up the second point may enlarge parent, but a is an index and stays usable;
            // a new point forms its own group, so a is still a root.
            std::size_t a = FindRoot(parent, id(e.first)), b = FindRoot(parent, id(e.second));
            if (a != b)
                parent[a] = b;
        }
        // Each root left is one contour. Groups join through shared points, so two triangles that
        // touch at a single point give 6 bad edges but 1 contour.
        for (std::size_t i = 0; i < parent.size(); ++i)
            _badEdgeContours += FindRoot(parent, i) == i ? 1 : 0;
    }
    _badEdgesBit.SetValidated();
}

unsigned long MStlBaseProperties::GetNumBadEdges(
    std::shared_ptr<TrevSDK::Common::IProgressDelegate> progress) const
{
    if (!_badEdgesBit.IsValid())
        _CalculateBadEdges(progress);
    return _badEdges;
}

unsigned long MStlBaseProperties::GetNumBadEdgeContours() const
{
    if (!_badEdgesBit.IsValid())
        _CalculateBadEdges(nullptr);
    return _badEdgeContours;
}

void MStlBaseProperties::_ValidateGeomProperties() const
{
    if (_geometryBit.IsValid())
        return;
    std::lock_guard<std::recursive_mutex> guard(_lock);
    if (_geometryBit.IsValid())
        return;
    _CalculateGeomProperties(_geom, nullptr);
    _geometryBit.SetValidated();
}

void MStlBaseProperties::_CalculateGeomProperties(GeomProperties& result, MMTransform const* transform) const
{
    result.Reset();
    if (_mesh->GetHybrid().GetState() != MStlHybrid::Standard)
        return;
    // Volume is the sum of signed columns between each triangle and the plane at zMin. On a closed
    // mesh the signed projected areas cancel, so the height of that plane drops out; on an open
    // mesh it affects the result.
    double const zMin = static_cast<double>(GetExtremes()[4]);
    _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
        MMPoint3d<double> p[3];
        for (int k = 0; k < 3; ++k)
        {
            p[k] = node->element.GetVertex(k);
            if (transform != nullptr)
                p[k] = (*transform)(p[k], false);
        }
        // The cross product of two sides has twice the triangle's area as its length, and the sign
        // of nz tells up from down. For (0,0,5), (2,0,5), (0,2,5) and zMin 0, nz is 4, which adds
        // volume 10, area 2, areaXY 2 and areaZ 0.
        double const ux = p[1].x - p[0].x, uy = p[1].y - p[0].y, uz = p[1].z - p[0].z;
        double const vx = p[2].x - p[0].x, vy = p[2].y - p[0].y, vz = p[2].z - p[0].z;
        double const nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
        result.m_volume += ((p[0].z + p[1].z + p[2].z) / 3.0 - zMin) * nz * 0.5;
        result.m_area += std::sqrt(nx * nx + ny * ny + nz * nz) * 0.5;
        // The absolute value counts upward and downward faces alike, so a closed box adds both its
        // top and its bottom.
        result.m_areaXY += std::fabs(nz) * 0.5;
        result.m_areaZ += std::sqrt(nx * nx + ny * ny) * 0.5;
    });
}

// Gives the number of internal units in one of the given unit. An unknown unit gives 0, which the
// callers take as a sign to leave their results in internal units.
double MStlBaseProperties::UnitFactor(MUnit unit)
{
    switch (unit)
    {
    case UserUnits:
        // The global qualifier is needed because the class's own MUnit hides the global one.
        return static_cast<double>(::MUnit::GetISU());
    case Millimetres:
        return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    case Inches:
        return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm() * 25.4;
    default:
        return 0.0;
    }
}

void MStlBaseProperties::CalculateGeomProperties(GeomProperties& result, MUnit unit,
                                                 MMTransform const* transform) const
{
    // Recalculated on every call, while the cached properties stay in internal units. At 10
    // internal units per unit, a volume of 5000 becomes 5 and an area of 300 becomes 3.
    _CalculateGeomProperties(result, transform);
    double const f = UnitFactor(unit);
    if (f <= 0.0)
        return;
    result.m_volume /= f * f * f;
    result.m_area /= f * f;
    result.m_areaXY /= f * f;
    result.m_areaZ /= f * f;
}

void MStlBaseProperties::GetSupportProperties(double& height, double& area, double& volume, long base,
                                              float angle, MUnit unit, MMTransform const* transform) const
{
    // A triangle counts when its normal lies within angle degrees of straight down, so its cosine
    // against up is below -cos(angle). At 45 degrees the limit is about -0.707: a flat underside
    // at -1 counts, a wall at 0 does not.
    double const t = -std::cos(static_cast<double>(angle) * 0.017453292519943295);
    bool const identity = transform == nullptr || transform->IsIdentity();
    Extremes ext;
    if (identity)
        ext = GetExtremes();
    else
        _CalculateExtremes(ext, nullptr, transform);
    // Starts as the gap between base and the lowest mesh point, so height has a value even if no
    // triangle counts.
    height = static_cast<double>(ext[4] - base);
    area = 0.0;
    volume = 0.0;
    // The stored normals are untransformed, so up is brought back into mesh space once instead of
    // transforming every normal. If the inversion fails, plain up is kept.
    MMPoint3d<double> d(0.0, 0.0, 1.0);
    std::unique_ptr<MMTransform> inverse;
    if (!identity)
    {
        inverse.reset(transform->Clone());
        if (inverse->Invert())
            d = (*inverse)(d, true);
    }
    double const dl = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (_mesh->GetHybrid().GetState() == MStlHybrid::Standard)
        _mesh->ForEachTriangle([&](DLIST_ELEMENT<MStlTriangle>* node) {
            float const* n = node->element.GetNormal();
            double const nl = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
            // Neither vector needs unit length, hence the division. A zero normal gets 0, which is
            // not below the limit for angles from 0 to 90, and the clamp keeps rounding from
            // passing -1, so at 0 degrees nothing counts.
            double c = nl * dl == 0.0 ? 0.0 : (n[0] * d.x + n[1] * d.y + n[2] * d.z) / (nl * dl);
            c = std::clamp(c, -1.0, 1.0);
            if (!(c < t))
                return;
            MMPoint3d<double> p[3];
            for (int k = 0; k < 3; ++k)
            {
                p[k] = node->element.GetVertex(k);
                if (!identity)
                    p[k] = (*transform)(p[k], false);
            }
            // F is the triangle's mean height above base, G twice its signed projected area. With
            // F = 10 and G = -4 it adds area 2 and volume 20, a column reaching down to base.
            double const F = (p[0].z + p[1].z + p[2].z) / 3.0 - static_cast<double>(base);
            double const G = (p[2].y - p[0].y) * (p[1].x - p[0].x) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
            height = std::max(height, F);
            area += std::fabs(G) * 0.5;
            volume += std::fabs(G * F * 0.5);
        });
    double const f = UnitFactor(unit);
    if (f > 0.0)
    {
        height /= f;
        area /= f * f;
        volume /= f * f * f;
    }
}
