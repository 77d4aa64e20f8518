/*
 * Keeps thickness and tolerance values for the edges of a mesh, as defaults plus optional per-edge
 * masks that are made on the first per-edge write. Reads go through the mask index and fall back
 * to the default when an edge has no value of its own. The dependency class attaches one such
 * store to a mesh, widens the mesh's bounding box by the edge thickness and connects the store to
 * SAX reading and writing. The parser creates the dependency on demand when a file is read.
 */
#include "triangles/data/attributes/MStlBaseElementInfo.h"

#include "attributes/ElementInfoEdges.h"

#include "common/shared/MInternalUnits.h"
#include "fileio/sax/MSAXReader.h"
#include "math/mathcore/MMTransform.h"
#include "triangles/data/masks/MDataMask.h"
#include "triangles/data/mesh/MStlDependency.h"
#include "triangles/data/topology/MStlGraphEdge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// The default tolerance: 0.05 mm in the current unit, rounded half away from zero.
long DefaultTolerance()
{
    // With 1000 internal units per mm, for example, the result is 50.
    double const perMm = TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
    return static_cast<long>(static_cast<std::int32_t>(std::lround(perMm * 0.05)));
}

// The process-wide parser, registered while the library is loaded.
MStlBaseElementInfoParser const theParser;
} // namespace

// The default tolerance is worked out here, so a later change of the internal unit does not alter
// it in an existing object.
MStlBaseElementInfo::MStlBaseElementInfo(MStlBase* mesh) : _mesh(mesh), _defaultTolerance(DefaultTolerance())
{
}

MStlBaseElementInfo::~MStlBaseElementInfo() = default;

void MStlBaseElementInfo::SetDefaultEdgeThickness(MStlGraphEdgeThickness const& thickness)
{
    _defaultThickness = thickness;
    // Thickness widens the bounding box (see UpdateBoundingBox), so cached extremes are stale
    // after a change.
    _mesh->InvalidateField(MStlValidity::Extremes);
}

void MStlBaseElementInfo::_MakeEdgeThicknessMask()
{
    if (_thickness == nullptr)
        _thickness = std::make_unique<MDataMask<MStlGraphEdge, MStlGraphEdgeThickness>>(
            _mesh->GetMasks(), MStlGraphEdgeThickness::Unset());
}

void MStlBaseElementInfo::_MakeEdgeToleranceMask()
{
    // -1 marks an edge without a tolerance of its own; GetEdgeTolerance turns it into the default.
    if (_tolerance == nullptr)
        _tolerance = std::make_unique<MDataMask<MStlGraphEdge, long>>(_mesh->GetMasks(), -1l);
}

// Drops the per-edge values but not the defaults, so lookups give the defaults again until a
// setter makes a new mask.
void MStlBaseElementInfo::Clear()
{
    _thickness.reset();
    _tolerance.reset();
}

MStlGraphEdgeThickness const& MStlBaseElementInfo::GetEdgeThickness(MStlGraphEdge const& edge) const
{
    return GetEdgeThickness(edge.GetMaskIndex());
}

// Falls back to the default in three cases: no mask yet, an index beyond the mask, or an entry
// that is not set. The result is a reference into this object's data, so do not hold it across
// Clear or a later set.
MStlGraphEdgeThickness const& MStlBaseElementInfo::GetEdgeThickness(unsigned long maskIndex) const
{
    if (_thickness == nullptr || maskIndex >= _thickness->GetSize())
        return _defaultThickness;
    MStlGraphEdgeThickness const& own = _thickness->GetInfo(maskIndex);
    return own.IsSet() ? own : _defaultThickness;
}

void MStlBaseElementInfo::SetEdgeThickness(MStlGraphEdge const& edge, MStlGraphEdgeThickness const& thickness)
{
    SetEdgeThickness(edge.GetMaskIndex(), thickness);
}

void MStlBaseElementInfo::SetEdgeThickness(unsigned long const& maskIndex,
                                           MStlGraphEdgeThickness const& thickness)
{
    _mesh->InvalidateField(MStlValidity::Extremes);
    _MakeEdgeThicknessMask();
    // An index beyond the mask names no edge of the mesh.
    if (maskIndex < _thickness->GetSize())
        _thickness->SetInfo(maskIndex, thickness);
}

long MStlBaseElementInfo::GetEdgeTolerance(MStlGraphEdge const& edge) const
{
    return GetEdgeTolerance(edge.GetMaskIndex());
}

long MStlBaseElementInfo::GetEdgeTolerance(unsigned long maskIndex) const
{
    if (_tolerance == nullptr || maskIndex >= _tolerance->GetSize())
        return _defaultTolerance;
    long const own = _tolerance->GetInfo(maskIndex);
    // Zero counts as a real tolerance: a stored 0 is returned as 0, while a stored -1 gives the
    // default.
    return own >= 0 ? own : _defaultTolerance;
}

void MStlBaseElementInfo::SetEdgeTolerance(MStlGraphEdge const& edge, long tolerance)
{
    SetEdgeTolerance(edge.GetMaskIndex(), tolerance);
}

// A negative tolerance puts the edge back on the default. An index beyond the mask is ignored,
// though the mask is created all the same. Unlike thickness, tolerance plays no part in the
// bounding box, so nothing is invalidated.
void MStlBaseElementInfo::SetEdgeTolerance(unsigned long const& maskIndex, long tolerance)
{
    _MakeEdgeToleranceMask();
    if (maskIndex < _tolerance->GetSize())
        _tolerance->SetInfo(maskIndex, tolerance);
}

long MStlBaseElementInfo::GetMinEdgeThicknessDiameter() const
{
    // Without a mask the edges all share the default, so there is no need to walk them.
    if (_thickness == nullptr)
        return std::min(_defaultThickness.m_diameter1, _defaultThickness.m_diameter2);
    long result = std::numeric_limits<long>::max();
    ElementInfoEdges::ForEach(*_mesh, [&](unsigned long index, long const*, long const*) {
        // Edges without their own value take part with the default. With one edge at 200 and 300
        // and another on a default of 100 and 100, the minimum is 100 and the maximum 300.
        MStlGraphEdgeThickness const& t = GetEdgeThickness(index);
        result = std::min({result, t.m_diameter1, t.m_diameter2});
    });
    return result;
}

long MStlBaseElementInfo::GetMaxEdgeThicknessDiameter() const
{
    if (_thickness == nullptr)
        return std::max(_defaultThickness.m_diameter1, _defaultThickness.m_diameter2);
    long result = std::numeric_limits<long>::min();
    ElementInfoEdges::ForEach(*_mesh, [&](unsigned long index, long const*, long const*) {
        MStlGraphEdgeThickness const& t = GetEdgeThickness(index);
        result = std::max({result, t.m_diameter1, t.m_diameter2});
    });
    return result;
}

MStlBaseElementInfoStlDependency::MStlBaseElementInfoStlDependency(MStlBase* mesh)
    : IStlDependencySax(mesh), _info(mesh)
{
}

MStlBaseElementInfoStlDependency::~MStlBaseElementInfoStlDependency() = default;

MStlBaseElementInfoStlDependency* MStlBaseElementInfoStlDependency::CreateInstance(MStlBase* mesh)
{
    return GetDependency(mesh, true);
}

// Gives null for a null mesh. With create false this is a plain lookup; with create true a missing
// dependency is made and attached.
MStlBaseElementInfoStlDependency* MStlBaseElementInfoStlDependency::GetDependency(MStlBase const* mesh,
                                                                                  bool create)
{
    if (mesh == nullptr)
        return nullptr;
    return mesh->GetDependencies().GetStlDependency<MStlBaseElementInfoStlDependency>(
        GetDepTypeIndex<MStlBaseElementInfoStlDependency>(mesh), create);
}

void MStlBaseElementInfoStlDependency::DestroyInstance(MStlBase* mesh)
{
    if (mesh != nullptr)
        mesh->GetDependencies().DeleteStlDependency(GetDepTypeIndex<MStlBaseElementInfoStlDependency>(mesh));
}

// Grows the given box and never shrinks it, so the caller must pass in six values that already
// hold a valid start. Each edge end is treated as a ball with that end's own diameter.
void MStlBaseElementInfoStlDependency::UpdateBoundingBox(long& xMin, long& xMax, long& yMin, long& yMax,
                                                         long& zMin, long& zMax,
                                                         MMTransform const* transform) const
{
    auto widen = [&](long const* p, long diameter) {
        // The end point is transformed first and then widened by half the diameter. An end at x =
        // 1000 with diameter 50 pulls xMin down to at most 975 and xMax up to at least 1025.
        long const r = diameter / 2;
        double c[3] = {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
        if (transform != nullptr)
            transform->Transform(c[0], c[1], c[2], false);
        long const x = static_cast<long>(c[0]), y = static_cast<long>(c[1]), z = static_cast<long>(c[2]);
        xMin = std::min(xMin, x - r);
        xMax = std::max(xMax, x + r);
        yMin = std::min(yMin, y - r);
        yMax = std::max(yMax, y + r);
        zMin = std::min(zMin, z - r);
        zMax = std::max(zMax, z + r);
    };
    ElementInfoEdges::ForEach(*GetStl(), [&](unsigned long index, long const* first, long const* second) {
        MStlGraphEdgeThickness const& t = _info.GetEdgeThickness(index);
        widen(first, t.m_diameter1);
        widen(second, t.m_diameter2);
    });
}

std::string MStlBaseElementInfoStlDependency::GetDependencyTagSax() const
{
    // Must stay equal to the string that the parser below passes to its base, since that ties
    // saved data to its reader.
    return "ElementInfo";
}

bool MStlBaseElementInfoStlDependency::WriteSax(MSAXWriter& writer, MSaxStlOptions const&) const
{
    // The same helper class writes here and reads in PushTagHandlerSax, so the format is kept in
    // one place.
    return MStlBaseElementInfoSax(&_info).Write(writer);
}

bool MStlBaseElementInfoStlDependency::PushTagHandlerSax(MSAXReader& reader, MSaxStlOptions const&)
{
    reader.PushTagHandlerHelper(new MStlBaseElementInfoSax(&_info));
    return true;
}

MStlBaseElementInfoParser::MStlBaseElementInfoParser() : IStlDependencySaxParser("ElementInfo") {}

MStlBaseElementInfoStlDependency* MStlBaseElementInfoParser::_CreateDependency(MStlBase* mesh)
{
    // Creates the dependency if needed, so that a mesh being read has somewhere to put the values.
    return MStlBaseElementInfoStlDependency::GetDependency(mesh, true);
}
